// The job's registry: the registry-service module (module key 112) bound at job start by its
// ordinals 4 (open a key), 7 (close a key) and 11 (query a value), and ReadPMFlag, which decides
// from the printer's "PMFlag" value whether the replay works band by band. Windows only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "driver/gd/jobcontrol/JobContext.h"
#include "platform/handles.h"

namespace kv::jobcontrol {

using JcRegOpenFn = LONG(WINAPI*)(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
using JcRegQueryFn = LONG(WINAPI*)(HKEY key, LPCWSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
using JcRegCloseFn = LONG(WINAPI*)(HKEY key);

// m_regModule: the module and its three entry points.
class JcRegModule {
public:
    // Loads the module that the driver-information file names under key 112 and resolves the
    // three ordinals; false (nothing kept loaded) when the key, the file or an entry is missing.
    bool Bind(const std::u16string& driverInfoPath);
    void Unbind();
    bool Bound() const { return static_cast<bool>(m_module); }

    JcRegOpenFn open = nullptr;    // ordinal 4
    JcRegCloseFn close = nullptr;  // ordinal 7
    JcRegQueryFn query = nullptr;  // ordinal 11

private:
    kv::platform::UniqueModule m_module;
};

// 1 when the replay works band by band, 0 when not: a poster job always does; otherwise the
// printer's key "SOFTWARE\Norda\PRINTER\<m_szPrinterKey>" under HKEY_LOCAL_MACHINE, value
// "PMFlag": bit 0x4 of its first byte switches it off; without the value output flag 0x200 does.
std::int32_t ReadPMFlag(const CJobCon* job);

}  // namespace kv::jobcontrol
#endif
