#include "station/stationutil/ZUL_PrinterReplace.h"

#include "platform/handles.h"
#include "platform/spooler.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <string>

namespace {
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;

bool SamePort(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }
}  // namespace

bool MakePortName(const std::vector<ZULQueueLinkInfo>& list, wchar_t* out) {
    wchar_t folder[1024] = {};
    int code = ZULUtilGetModulePath(ZULDataID_DriverJobOutputDir, kArchitecture, ZULModuleKind_Data, 1, folder);
    if (code != ZULERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_DriverJobOutputDir (%d)", code);
        return false;
    }
    for (int n = 1; n <= kZULMaxPortNumber; ++n) {
        std::wstring candidate = std::wstring(folder) + L"PORT" + std::to_wstring(n);
        if (candidate.size() >= static_cast<size_t>(kZULQueueTextChars)) return false;
        bool used = false;
        for (const auto& record : list) {
            if (SamePort(record.PortName, candidate.c_str())) {
                used = true;
                break;
            }
        }
        if (!used) {
            wmemcpy(out, candidate.c_str(), candidate.size() + 1);
            return true;
        }
    }
    return false;
}

bool IsExistProtName(const wchar_t* portName, bool& enumFailed) {
    enumFailed = false;
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer;
    bool listed = false;
    auto& spooler = kv::platform::CurrentSpooler();
    // A port added between the size query and the listing makes the buffer short: ask again.
    for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
        needed = 0;
        spooler.EnumPorts(nullptr, 1, nullptr, 0, &needed, &returned);
        if (needed == 0) break;
        buffer.assign(needed, 0);
        listed = spooler.EnumPorts(nullptr, 1, buffer.data(), needed, &needed, &returned) != FALSE;
        if (!listed && spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    if (!listed) {
        ZUL_LOG_W(1, L"EnumPorts [%s]", portName);
        enumFailed = true;
        return false;
    }
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        if (ports[i].pName && SamePort(ports[i].pName, portName)) return true;
    }
    return false;
}

bool LocalPortMonitorAddPort(const wchar_t* portName) {
    kv::platform::SpoolerPrinter monitor(L",XcvMonitor Local Port", SERVER_ACCESS_ADMINISTER);
    auto& spooler = monitor.spooler();
    if (!monitor) {
        ZUL_LOG_W(1, L"OpenPrinter ,XcvMonitor Local Port [%s](%d)", portName, static_cast<int>(spooler.GetLastError()));
        return false;
    }
    DWORD needed = 0, status = 0;
    DWORD bytes = static_cast<DWORD>((wcslen(portName) + 1) * sizeof(wchar_t));
    if (!spooler.XcvData(monitor.get(), L"AddPort", reinterpret_cast<PBYTE>(const_cast<wchar_t*>(portName)), bytes,
                         nullptr, 0, &needed, &status)) {
        ZUL_LOG_W(1, L"XcvData [%s](%d)", portName, static_cast<int>(spooler.GetLastError()));
        return false;
    }
    if (status != 0) ZUL_LOG_W(1, L"AddPort [%s] status (%d)", portName, static_cast<int>(status));
    return status == 0;
}

bool SetQueuePort(const wchar_t* queueName, const wchar_t* portName) {
    kv::platform::SpoolerPrinter printer(queueName, PRINTER_ALL_ACCESS);
    auto& spooler = printer.spooler();
    if (!printer) {
        ZULLogCheckBail(__FILE__, __LINE__, "bOpen != false");
        return false;
    }
    DWORD needed = 0;
    spooler.GetPrinter(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "dwNeeded != 0");
        return false;
    }
    kv::platform::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed));
    if (!block) {
        ZULLogCheckBail(__FILE__, __LINE__, "hGlobal != NULL");
        return false;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(::GlobalLock(block.get()));
    if (!info) {
        ZULLogCheckBail(__FILE__, __LINE__, "pi2 != NULL");
        return false;
    }
    bool result = false;
    if (!spooler.GetPrinter(printer.get(), 2, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bGet != FALSE");
    } else {
        info->pPortName = const_cast<LPWSTR>(portName);
        // The descriptor is left as it is (level 2 would otherwise rewrite it).
        info->pSecurityDescriptor = nullptr;
        result = spooler.SetPrinter(printer.get(), 2, reinterpret_cast<LPBYTE>(info), 0) != FALSE;
        if (!result) ZULLogCheckBail(__FILE__, __LINE__, "bSet != false");
    }
    ::GlobalUnlock(block.get());
    return result;
}

bool ChangeNULPort(std::vector<ZULQueueLinkInfo>& list) {
    ZULQueueLinkInfo* onNul = nullptr;
    for (auto& record : list) {
        if (SamePort(record.PortName, L"NUL")) {
            onNul = &record;
            break;
        }
    }
    if (!onNul) return true;
    wchar_t port[kZULQueueTextChars] = {};
    if (!MakePortName(list, port)) {
        ZUL_LOG_W(1, L"MakePortName");
        return false;
    }
    bool enumFailed = false;
    bool exists = IsExistProtName(port, enumFailed);
    if (enumFailed) return false;
    if (!exists && !LocalPortMonitorAddPort(port)) return false;
    if (SetQueuePort(onNul->QueueName, port)) {
        wcsncpy(onNul->PortName, port, kZULQueueTextChars - 1);
        onNul->PortName[kZULQueueTextChars - 1] = L'\0';
    }
    return true;
}
