/*
 * Loads the utility library on demand and lends it to the process-wide path cache. Each Update
 * method first gets the handle from GetUtilModuleHandle, wraps it in a UtilityPathLibrary and
 * passes the look-up on to ProcessPathCache. The Disable methods go straight to the cache and need
 * neither settings nor library. The object owns the module, while the path entries belong to the
 * cache shared by the process.
 */
#include "driver/ui/system/CVESKParam.h"

#include <string>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/system/UtilityPathLibrary.h"

namespace kv::driversystem {

namespace {

constexpr std::uint16_t kKeyUtilityModule = 120;  // "ZULCommonUtility"
constexpr int kCheckFailed = -1999;

void Log(const char* function, const wchar_t* message) { KV_DRV_LOG_W(3, function, message); }

}  // namespace

CVESKParam::~CVESKParam() {
    // The explicit reset frees the module before the log line is written; the member's own
    // destructor would run after it.
    if (m_utilModule) {
        m_utilModule.reset();
        Log("CVESKParam::~CVESKParam", L"Free utility module");
    }
}

HMODULE CVESKParam::GetUtilModuleHandle(driverui::CData* settings) {
    constexpr const char* kFunction = "CVESKParam::GetUtilModuleHandle";
    // A loaded module is returned before settings is looked at, so later calls may pass null
    // settings.
    if (m_utilModule) return m_utilModule.get();
    if (!settings) {
        KV_DRV_LOG_CHECK("lpDT != NULL", kCheckFailed);
        return nullptr;
    }
    modeldata::Text path;
    // MAX_PATH is 260, so a path of 259 characters is the longest accepted.
    if (!settings->GetModulePathByKey(kKeyUtilityModule, path) || path.empty() || path.size() >= MAX_PATH) {
        KV_DRV_LOG_CHECK("bRetGetModule != FALSE", kCheckFailed);
        return nullptr;
    }
    // The text is widened unit by unit, without any change of encoding.
    const std::wstring file(path.begin(), path.end());
    m_utilModule.reset(LoadLibraryW(file.c_str()));
    if (m_utilModule) {
        Log(kFunction, L"Load utility module");
    } else {
        KV_DRV_LOG_CHECK("hModule != NULL", kCheckFailed);
        Log(kFunction, L"Free utility module @ Error");
    }
    return m_utilModule.get();
}

int CVESKParam::UpdateBRSFilePath(driverui::CData* settings, const PathText& name, std::int32_t media, std::int32_t range,
                                  bool& existExpand, bool& abort, PathText& compressed, PathText& expanded) {
    HMODULE module = GetUtilModuleHandle(settings);
    // The wrapper is built even around a null handle, but the cache then gets a null pointer in
    // its place. It lives on the stack, so the pointer is good for this call only.
    UtilityPathLibrary library(module);
    return ProcessPathCache().UpdateBRSFilePath(module ? &library : nullptr, name, media, range, existExpand, abort, compressed,
                                                expanded);
}

int CVESKParam::UpdateColorBasePath(driverui::CData* settings, const PathText& name, std::int32_t media, std::int32_t range,
                                    bool& abort, PathText& path) {
    HMODULE module = GetUtilModuleHandle(settings);
    UtilityPathLibrary library(module);
    return ProcessPathCache().UpdateColorBasePath(module ? &library : nullptr, name, media, range, abort, path);
}

int CVESKParam::UpdateGrayAdjustmentPath(driverui::CData* settings, const PathText& name, std::int32_t media,
                                         std::int32_t range, bool& abort, PathText& module, PathText& file) {
    HMODULE handle = GetUtilModuleHandle(settings);
    UtilityPathLibrary library(handle);
    return ProcessPathCache().UpdateGrayAdjustmentPath(handle ? &library : nullptr, name, media, range, abort, module, file);
}

void CVESKParam::DisableBRSFilePath(const PathText& name, std::int32_t media, std::int32_t range) {
    ProcessPathCache().DisableBRSFilePath(name, media, range);
}

void CVESKParam::DisableCBFilePath(const PathText& name, std::int32_t media, std::int32_t range) {
    ProcessPathCache().DisableCBFilePath(name, media, range);
}

}  // namespace kv::driversystem
