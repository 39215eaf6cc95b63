// The spooler checks of the station utility functions.
#include "common/ZULStationUtil.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULRegKey.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <string>

bool ZULUtilIsSpoolerQueueEmpty(HANDLE printer) {
    if (printer == nullptr) return false;
    // At most one job, into no buffer: a queue with a job asks for bytes. (Level 1 answers the
    // question as level 2 does and is what every spooler form knows.)
    DWORD needed = 0, returned = 0;
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    BOOL ok = spooler.EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned);
    // Some spoolers answer an empty queue with "buffer too small" and 0 bytes needed.
    if (!ok && spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    return needed == 0;
}

bool IsNeedSpoolFileSizeCheck() {
    wchar_t library[kZULPathBufferSize] = {};
    std::wstring settings;
    if (ZULUtilGetModulePathForSDK(ZULModuleID_QRM_SDK, 0, ZULModuleKind_Module, 0, library) == ZULERROR_NO_ERROR)
        settings = std::wstring(library) + L".ini";
    if (!settings.empty() && GetPrivateProfileIntW(L"spoolfile", L"AlwaysCheck", 0, settings.c_str()) != 0) return true;

    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 5) return true;
#pragma GCC diagnostic pop

    std::wstring spoolDirectory;
    {
        CZULRegKey key;
        if (!key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers", KEY_READ)) {
            ZUL_LOG(1, "reg.open %d", static_cast<int>(GetLastError()));
            return false;
        }
        if (!key.GetString(L"DefaultSpoolDirectory", spoolDirectory)) {
            ZUL_LOG(1, "reg.getString %d", static_cast<int>(GetLastError()));
            spoolDirectory.clear();
        }
    }
    if (spoolDirectory.size() < 3) return false;
    std::wstring root = spoolDirectory.substr(0, 3);
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1)) return false;
    return std::wstring(fileSystem) == L"FAT32";
}
