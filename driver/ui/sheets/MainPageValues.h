// Values of the main page's small groups, plain C++: the copies field and the two pictures.
#pragma once

#include <string>

namespace kv::driverui {

inline constexpr int kMinCopies = 1, kMaxCopies = 9999;

struct CopiesEntry {
    int value = 1;         // the count to keep: the typed one clamped to 1..9999, else the stored one
    bool rewrite = false;  // the field must be rewritten with value's text
};
// What the copies field's text means: a signed number clamped to 1..9999 (not a number: the
// stored count); rewrite when the text is not value's decimal text.
CopiesEntry ReadCopiesText(const std::wstring& text, int stored);

// The orientation picture (bitmaps 2630-2645): monochrome, landscape, print-option bit 8, flag
// word A bit 0x100.
int OrientationPictureId(bool monochrome, bool landscape, bool printOption8, bool flagA100);
// The collate picture (bitmaps 2646-2653).
int CollatePictureId(bool monochrome, bool collate, bool reverse);

}  // namespace kv::driverui
