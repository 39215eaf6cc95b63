// The job-parameter builder's binding of the driver-side utility library (driver-information key
// "ZULCommonUtility"), loaded on first use and kept until the builder goes, and its file-path
// look-ups over the process list. Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/FilePathCache.h"
#include "platform/handles.h"

namespace kv::driversystem {

class CVESKParam {
public:
    CVESKParam() = default;
    ~CVESKParam();  // frees the library (logged)
    CVESKParam(const CVESKParam&) = delete;
    CVESKParam& operator=(const CVESKParam&) = delete;

    // The library's handle: loaded on the first call with a settings object whose driver
    // information names it; the same handle afterwards, null after a failure (retried then).
    // The builder keeps it: the caller never frees it.
    HMODULE GetUtilModuleHandle(driverui::CData* settings);

    // The path look-ups of the process list with this builder's library (see FilePathCache).
    int UpdateBRSFilePath(driverui::CData* settings, const PathText& name, std::int32_t media, std::int32_t range,
                          bool& existExpand, bool& abort, PathText& compressed, PathText& expanded);
    int UpdateColorBasePath(driverui::CData* settings, const PathText& name, std::int32_t media, std::int32_t range,
                            bool& abort, PathText& path);
    int UpdateGrayAdjustmentPath(driverui::CData* settings, const PathText& name, std::int32_t media, std::int32_t range,
                                 bool& abort, PathText& module, PathText& file);
    void DisableBRSFilePath(const PathText& name, std::int32_t media, std::int32_t range);
    void DisableCBFilePath(const PathText& name, std::int32_t media, std::int32_t range);

private:
    platform::UniqueModule m_utilModule;
};

}  // namespace kv::driversystem
