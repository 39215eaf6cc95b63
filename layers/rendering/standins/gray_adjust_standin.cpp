// Stand-in for the gray-adjustment module band output loads by ordinals (1 to 7): it records
// every call, lightens each band it is given (every channel halfway to white, so the effect
// shows on the printed page) and returns the results a test injected.
//   7 (area, area + 12, area + 16, adjustment file)   the page's first call
//   1 (area, area + 12, area + 16, handle out)         opens the page
//   2 (handle, pixels, input, output)                  one band, 3 bytes per pixel
//   3 (handle)                                         closes the page
//   4, 5, 6                                            present, not called by band output
#include <cstdint>
#include <string>

#include "layers/rendering/standins/standin_record.h"

using kvrender::standin::Record;

namespace {

std::uint64_t g_pages = 0;

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

}  // namespace

extern "C" {

int GrayOpenFile(void*, void*, void*, const wchar_t* path) { return Record().Call(7, Narrow(path)); }

int GrayOpenPage(void*, void*, void*, std::uint64_t* handle)
{
    const int rc = Record().Call(1);
    if (rc == 0 && handle) *handle = 0x6A00 + ++g_pages;
    return rc;
}

int GrayBand(std::uint64_t handle, int pixels, const std::uint8_t* input, std::uint8_t* output)
{
    const int rc = Record().Call(2, std::to_string(pixels) + (handle ? "" : " no handle"));
    if (rc != 0 || !input || !output || pixels <= 0) return rc;
    for (int i = 0; i < 3 * pixels; ++i) output[i] = static_cast<std::uint8_t>(255 - (255 - input[i]) / 2);
    return 0;
}

int GrayClosePage(std::uint64_t) { return Record().Call(3); }

int GrayEntry4(void) { return Record().Call(4); }
int GrayEntry5(void) { return Record().Call(5); }
int GrayEntry6(void) { return Record().Call(6); }

}  // extern "C"
