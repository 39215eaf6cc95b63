#include "driver/statusmonitor/ordering/SameDriverOrder.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/launcher.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <vector>

std::wstring SameDriverOrderOptions(bool smart, const wchar_t* mode, const wchar_t* printer, const wchar_t* port,
                                    const wchar_t* driver, const wchar_t* model) {
    auto text = [](const wchar_t* s) { return std::wstring(s != nullptr ? s : L""); };
    const std::wstring p = text(printer);
    return std::wstring(smart ? L" /ASMRT" : L" /A") + L" /T \"" + text(mode) + L"\" /P" + std::to_wstring(p.size()) +
           L" \"" + p + L"\" /O\"" + text(port) + L"\" /D \"" + text(driver) + L"\" /M \"" + text(model) + L"\"";
}

int ExecuteInkOrderWithSameDrivers(const wchar_t* driver, const wchar_t* model, const wchar_t* mode) {
    CStmTrace trace(L"ExecuteInkOrderWithSameDrivers");
    trace.Trace(L"%s %s %s\n", driver != nullptr ? driver : L"", model != nullptr ? model : L"", mode != nullptr ? mode : L"");
    if (mode == nullptr || std::wcscmp(mode, L"MENU") != 0 || driver == nullptr) return 0;
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    bool smart = false;
    if (HasIoUrlKey(driver)) {
        CDatReader reader;
        const CStmString library =
            reader.GetPrivateRegStringByDriver(driver, CStmString(kStmDriverKeyPrefix) + driver, L"SMRT_TRELMO");
        trace.Trace(L"dll name = %s\n", library.c_str());
        smart = !library.IsEmpty() && FileExists(library);
    }
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return 0;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed, &count))
        return 0;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pDriverName == nullptr || std::wcscmp(printers[i].pDriverName, driver) != 0) continue;
        kv::platform::LaunchRequest request;
        request.file = program;  // the program's own path, started as a file (never re-split at a blank)
        request.parameters = SameDriverOrderOptions(smart, mode, printers[i].pPrinterName, printers[i].pPortName, driver, model);
        DWORD error = 0;
        if (!kv::platform::Launch(request, &error)) trace.Trace(L"start failed : %d\n", static_cast<int>(error));
    }
    return 1;
}
