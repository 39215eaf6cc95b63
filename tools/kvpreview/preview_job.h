// kvpreview's work: a recorded job as the print processor leaves it for the preview (a page folder
// with the job-data file and recorded pages with full headers), and every sheet of such a job
// rendered through the job-control module's preview exports into RGB pictures: each sheet (each
// poster tile a sheet of its own) and, for a poster, the whole poster as one picture. Windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv::kvpreview {

struct Picture {
    std::wstring name;          // "sheet-001", "poster-001"
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   // rows top first, 3 bytes a pixel
};

// Writes a recorded job into `folder` from a job description ("name = value" lines of the print
// processor's stand-in, "driver_info" included): the job-data file "job.dat" (the job block,
// then a DEVMODE of 220 + 8 bytes) and one page file per entry of `pages`, each a list of red,
// green or blue boxes (left, top, right, bottom, colour 0x00BBGGRR) numbered from 1. The page
// files' paths in page order, or empty with `error` set. A box drawn as a mask is a cached
// object (a solid 1-bit picture in the colour; positions and sizes within 16 bits), which poster
// tiles show moved by their origin, as they do every picture and path.
struct SampleBox {
    std::int32_t left, top, right, bottom;
    std::uint32_t colour;
    bool mask = false;
};
std::vector<std::wstring> WriteRecordedJob(const std::wstring& folder, const std::string& description,
                                           const std::vector<std::vector<SampleBox>>& pages, std::string* error);

// The driver-information file of a sample job: the rendering stand-in of this build beside
// `binFolder`, written there as kvpreview.ini; its path.
std::wstring WriteSampleDriverInfo(const std::wstring& binFolder);

// Renders every sheet of the recorded pages (in page order) through `northcott` at `scale`;
// false with `error` when the module lacks an export, a page is refused or a rendering fails.
bool RenderJob(HMODULE northcott, const std::vector<std::wstring>& pages, float scale, std::vector<Picture>* out,
               std::string* error);

}  // namespace kv::kvpreview
