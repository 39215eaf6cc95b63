// The path functions of the driver-side utility library (driver-information key
// "ZULCommonUtility") as the process list asks them: bound by name from a loaded module, each
// answer in a buffer of 1024 characters. Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>

#include "driver/ui/system/FilePathCache.h"

namespace kv::driversystem {

class UtilityPathLibrary : public IPathLibrary {
public:
    // The module stays owned by the caller; a function it lacks answers failure (-1).
    explicit UtilityPathLibrary(HMODULE module);
    bool HasFunctions() const { return m_brs && m_colorBase && m_grayAdjust; }

    int GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& compressed, PathText& expanded,
                   bool& existExpand) override;
    int GetColorBaseFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& path) override;
    int GetGrayAdjustFilePath(const PathText& printer, std::int32_t media, std::int32_t range, PathText& module,
                              PathText& file) override;

private:
    using BrsFn = int (*)(const wchar_t*, int, int, wchar_t*, wchar_t*, std::uint8_t*);
    using ColorBaseFn = int (*)(const wchar_t*, int, int, wchar_t*);
    using GrayAdjustFn = int (*)(const wchar_t*, int, int, wchar_t*, wchar_t*);
    BrsFn m_brs = nullptr;
    ColorBaseFn m_colorBase = nullptr;
    GrayAdjustFn m_grayAdjust = nullptr;
};

}  // namespace kv::driversystem
