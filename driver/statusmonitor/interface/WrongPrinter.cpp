/*
 * Finds another installed printer that uses the same driver and answers a status read, and returns
 * its name. Local and connected printers are tried one by one in the order Windows lists them, and
 * the first with a positive read length wins. An empty name means there was none or the listing
 * failed.
 */
#include "driver/statusmonitor/interface/WrongPrinter.h"

#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <vector>

CStmString SelectWrongPrinter(const wchar_t* printerName, const wchar_t* driverName) {
    CStmTrace trace(L"SelectWrongPrinter");
    if (driverName == nullptr) return CStmString();
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    // Called without a buffer just to learn the size.
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return CStmString();
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return CStmString();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& p = printers[i];
        if (p.pPrinterName == nullptr || p.pDriverName == nullptr) continue;
        if (_wcsicmp(p.pDriverName, driverName) != 0) {
            trace.Trace(L"invalid my target driver. (drvname:%s)\n", p.pDriverName);
            continue;
        }
        // With a null printerName no printer is left out.
        if (printerName != nullptr && _wcsicmp(p.pPrinterName, printerName) == 0) {
            trace.Trace(L"invalid my target printer. (prnname:%s)\n", p.pPrinterName);
            continue;
        }
        BYTE* reply = nullptr;
        CGetPrinterStatus getter;
        const int32_t read = getter.ProcMain(p.pPrinterName, &reply, nullptr);
        // Only the read length matters here, so the reply is freed before the result is judged.
        if (reply != nullptr) GlobalFree(reply);
        if (read > 0) return CStmString(p.pPrinterName);
    }
    return CStmString();
}
