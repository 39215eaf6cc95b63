// The print modes the benchmark and the page tool run: plane counts, bit forms and scales of
// the KV470's halftone modes at their line widths (synthetic tables).
#pragma once

#include <string>
#include <vector>

#include "driver/gd/halftone/standard/std_fixture.h"

namespace zamh_std::fixture {

inline const std::vector<Mode>& PrintModes() {
  static const std::vector<Mode> modes = [] {
    std::vector<Mode> m;
    auto add = [&](const char* name, int planes, int bitForm, int scale, int h, int v, std::uint32_t width,
                   std::uint32_t edge = 0) {
      Mode x;
      x.name = name;
      x.planes = planes;
      x.bitForm = bitForm;
      x.scaleCode = scale;
      x.horizontal = h;
      x.vertical = v;
      x.width = width;
      x.edgeField = edge;
      x.gridNodes = 17;
      x.matrixWidth = 128;
      x.matrixHeight = 64;
      m.push_back(x);
    };
    add("draft-4", 4, 2, 0, 360, 360, 30000);
    add("draft-half", 4, 2, -1, 720, 360, 32000, 3);
    add("normal-6", 6, 2, 0, 720, 720, 44640);
    add("fine-8", 8, 2, 0, 1440, 720, 64000);
    add("fine-8-x2", 8, 2, 1, 1440, 720, 64000);
    add("photo-10", 10, 2, 0, 1440, 1440, 64000);
    add("mono-1", 1, 2, 0, 720, 720, 44640);
    add("bit1-8", 8, 1, 0, 1440, 1440, 64000);
    add("extra-66", 6, 66, 0, 720, 720, 44640);
    m.back().inputKind = 3;  // the forms with two extra planes are screened for input kind 3
    return m;
  }();
  return modes;
}

inline const Mode* FindPrintMode(const std::string& name) {
  for (const Mode& m : PrintModes())
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace zamh_std::fixture
