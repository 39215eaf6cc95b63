// The red-eye module's stand-in. Every call is noted in a call log that a test reads through
// KvRedEyeCalls (one line per call, "name args"); a picture handle collects the pieces handed
// to it, and auto-removal marks every strongly red pixel of them (red above 160, green and blue
// below 90) as removed: it becomes grey 40. Rows are 24-bit, blue first. The exports are those
// of the build's .def file.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/JobControlRecords.h"

namespace {

struct Piece {
    std::int32_t x, y, width, height, stride;
    std::uint8_t* pixels;
};
struct Picture {
    std::int32_t width, height;
    std::vector<Piece> pieces;
};

std::mutex g_lock;
std::string g_calls;

void Note(const char* format, long a = 0, long b = 0, long c = 0, long d = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls += line;
    g_calls += '\n';
}

}  // namespace

extern "C" {

std::int32_t JC_CALL DRVRedEye_LoadDLL(const wchar_t* path)
{
    Note(path != nullptr && path[0] != 0 ? "LoadDLL path" : "LoadDLL none");
    return 0;
}

std::int32_t JC_CALL DRVRedEye_InitializeJob(std::int32_t reserved)
{
    Note("InitializeJob %ld", reserved);
    return 0;
}

std::int32_t JC_CALL DRVRedEye_TerminateJob(std::int32_t reserved)
{
    Note("TerminateJob %ld", reserved);
    return 0;
}

std::int32_t JC_CALL DRVRedEye_FreeDLL()
{
    Note("FreeDLL");
    return 0;
}

std::int32_t JC_CALL DRVRedEye_Start(void** handle, std::int32_t width, std::int32_t height,
                                                           std::int32_t bits, std::int32_t kind)
{
    Note("Start %ldx%ld %ld %ld", width, height, bits, kind);
    if (handle == nullptr || width <= 0 || height <= 0) return 2;
    *handle = new Picture{width, height, {}};
    return 0;
}

std::int32_t JC_CALL DRVRedEye_SetImage(void* handle, std::int32_t x, std::int32_t y,
                                                              std::int32_t width, std::int32_t height,
                                                              std::int32_t stride, std::uint8_t* pixels)
{
    Note("SetImage %ld,%ld %ldx%ld", x, y, width, height);
    if (handle == nullptr || pixels == nullptr || width <= 0 || height <= 0 || stride < 3 * width) return 2;
    static_cast<Picture*>(handle)->pieces.push_back({x, y, width, height, stride, pixels});
    return 0;
}

std::int32_t JC_CALL DRVRedEye_AutoRemove(void* handle)
{
    if (handle == nullptr) return 2;
    long removed = 0;
    for (const Piece& p : static_cast<Picture*>(handle)->pieces)
        for (std::int32_t row = 0; row < p.height; ++row) {
            std::uint8_t* px = p.pixels + static_cast<std::ptrdiff_t>(row) * p.stride;
            for (std::int32_t col = 0; col < p.width; ++col, px += 3)
                if (px[2] > 160 && px[1] < 90 && px[0] < 90) {
                    px[0] = px[1] = px[2] = 40;
                    ++removed;
                }
        }
    Note("AutoRemove %ld", removed);
    return 0;
}

std::int32_t JC_CALL DRVRedEye_End(void** handle)
{
    Note("End");
    if (handle == nullptr) return 2;
    delete static_cast<Picture*>(*handle);
    *handle = nullptr;
    return 0;
}

// The call log since the last reset, cut to `size` bytes with its terminating zero; the log's
// full length.
std::int32_t JC_CALL KvRedEyeCalls(char* buffer, std::int32_t size)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min<std::size_t>(g_calls.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(buffer, g_calls.data(), n);
        buffer[n] = 0;
    }
    return static_cast<std::int32_t>(g_calls.size());
}

void JC_CALL KvRedEyeReset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}

}  // extern "C"
