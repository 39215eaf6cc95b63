#include "station/stationutil/ZULDriverExLinkUtil.h"

#include "common/ZULLog.h"
#include "platform/spooler.h"
#include "common/ZULModulePath.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The value lives under the queue's driver data key (where SetPrinterData keeps its values).
constexpr wchar_t kDriverDataKey[] = L"PrinterDriverData";

bool OpenQueue(const wchar_t* name, ACCESS_MASK access, kv::platform::SpoolerPrinter& printer) {
    printer = kv::platform::SpoolerPrinter(name, access);
    return static_cast<bool>(printer);
}

void CopyText(wchar_t* to, const wchar_t* from) {
    if (from == nullptr) from = L"";
    lstrcpynW(to, from, kZULQueueTextChars);
}

bool Definition(int key, std::wstring& out) {
    wchar_t value[kZULDefinitionBufferSize] = {};
    if (ZULUtilGetDefinitionValue(key, value) != 0) return false;
    out = value;
    return true;
}

bool ByDefinition(int key, const wchar_t* linkId, wchar_t* out) {
    std::wstring driver;
    if (!Definition(key, driver)) return false;
    std::vector<ZULQueueLinkInfo> list;
    if (!ZULGetPrinterList(driver.c_str(), list)) return false;
    return ZULFindPrinterByLinkID(linkId, list, out);
}

}  // namespace

bool ZULSetLinkID(const wchar_t* queueName, const wchar_t* linkId) {
    if (queueName == nullptr || linkId == nullptr) return false;
    kv::platform::SpoolerPrinter printer;
    if (!OpenQueue(queueName, PRINTER_ALL_ACCESS, printer)) {
        ZUL_LOG_W(1, L"OpenPrinter (%d) [%s][%s]", static_cast<int>(printer.spooler().GetLastError()), queueName, linkId);
        return false;
    }
    const DWORD bytes = static_cast<DWORD>(wcslen(linkId) * sizeof(wchar_t));
    const DWORD result = printer.spooler().SetPrinterDataEx(printer.get(), kDriverDataKey, kZULDriverExLinkIdValue,
                                                            REG_SZ, reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(linkId)),
                                                            bytes);
    if (result != ERROR_SUCCESS) {
        ZUL_LOG_W(1, L"SetPrinterData (%d) [%s][%s]", static_cast<int>(result), queueName, linkId);
        return false;
    }
    return true;
}

bool ZULGetLinkID(const wchar_t* queueName, wchar_t* out) {
    if (queueName == nullptr || out == nullptr) return false;
    kv::platform::SpoolerPrinter printer;
    if (!OpenQueue(queueName, PRINTER_READ, printer)) {
        ZUL_LOG_W(2, L"OpenPrinter (%d) [%s]", static_cast<int>(printer.spooler().GetLastError()), queueName);
        return false;
    }
    // One character more than the caller's buffer may hold, so the text is always terminated.
    wchar_t value[kZULLinkIdMaxBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0, needed = 0;
    const DWORD result = printer.spooler().GetPrinterDataEx(printer.get(), kDriverDataKey, kZULDriverExLinkIdValue,
                                                            &type, reinterpret_cast<LPBYTE>(value), kZULLinkIdMaxBytes,
                                                            &needed);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        ZUL_LOG_W(2, L"GetPrinterData (%d)[%s]", static_cast<int>(result), queueName);
        return false;
    }
    CopyText(out, value);
    return true;
}

bool ZULGetPrinterList(const wchar_t* driverName, std::vector<ZULQueueLinkInfo>& list) {
    list.clear();
    if (driverName == nullptr) return false;
    // The queue list can change between the size query and the listing (another program adds
    // or removes a queue): the listing then asks for more room, or fails while a queue is half
    // gone, and is made again from a new size query.
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer;
    auto& spooler = kv::platform::CurrentSpooler();
    for (int attempt = 0;; ++attempt) {
        const DWORD room = static_cast<DWORD>(buffer.size());
        if (spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, room ? buffer.data() : nullptr, room, &needed,
                                 &returned)) {
            if (room != 0) break;
            if (needed == 0) {
                ZUL_LOG_W(1, L"EnumPrinters() No Printer [%s]", driverName);
                return false;
            }
        } else if (attempt >= 8) {
            ZUL_LOG_W(1, L"Error [%s]", driverName);
            return false;
        } else if (spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            needed = 0;
        }
        try {
            buffer.resize(needed);
        } catch (...) {
            ZUL_LOG_W(1, L"Error [%s]", driverName);
            return false;
        }
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        const PRINTER_INFO_2W& p = printers[i];
        if (p.pDriverName == nullptr || p.pPrinterName == nullptr || wcscmp(p.pDriverName, driverName) != 0) continue;
        ZULQueueLinkInfo info;
        std::memset(&info, 0, sizeof(info));
        CopyText(info.QueueName, p.pPrinterName);
        CopyText(info.PortName, p.pPortName);
        wchar_t linkId[kZULQueueTextChars] = {};
        if (ZULGetLinkID(p.pPrinterName, linkId)) CopyText(info.LinkId, linkId);
        // Behind every record whose name does not compare greater.
        auto at = std::upper_bound(list.begin(), list.end(), info, [](const ZULQueueLinkInfo& a, const ZULQueueLinkInfo& b) {
            return CompareStringOrdinal(a.QueueName, -1, b.QueueName, -1, TRUE) == CSTR_LESS_THAN;
        });
        list.insert(at, info);
    }
    return true;
}

bool ZULFindPrinterByLinkID(const wchar_t* linkId, const std::vector<ZULQueueLinkInfo>& list, wchar_t* out) {
    // An empty link id joins nothing: a queue without one is linked to no other.
    if (linkId == nullptr || out == nullptr || linkId[0] == L'\0') return false;
    for (const ZULQueueLinkInfo& info : list) {
        if (wcscmp(info.LinkId, linkId) == 0) {
            CopyText(out, info.QueueName);
            return true;
        }
    }
    return false;
}

bool ZULGetDriverPrinterByLinkID(const wchar_t* linkId, wchar_t* out) {
    return ByDefinition(ZULDefinition_DriverName, linkId, out);
}

bool ZULGetExDriverPrinterByLinkID(const wchar_t* linkId, wchar_t* out) {
    return ByDefinition(ZULDefinition_DriverNameEx, linkId, out);
}

bool ZULGetUnlinkedExDriverPrinterList(std::vector<ZULQueueLinkInfo>& list) {
    std::wstring driverEx;
    if (!Definition(ZULDefinition_DriverNameEx, driverEx)) return false;
    std::vector<ZULQueueLinkInfo> exQueues;
    if (!ZULGetPrinterList(driverEx.c_str(), exQueues)) return false;
    for (const ZULQueueLinkInfo& ex : exQueues) {
        wchar_t partner[kZULQueueTextChars] = {};
        if (!ZULGetDriverPrinterByLinkID(ex.LinkId, partner)) list.push_back(ex);
    }
    return true;
}
