/*
 * Builds the display name in the caller's buffer: it parses the server, asks the spooler for the
 * size of the printer's own name, and reads that name in directly behind the server part.
 */
#include "driver/ui/system/CsrPrinterName.h"

#include "driver/ui/system/CsrNameParse.h"

#include <winspool.h>

#include <cwchar>
#include <string>

namespace kv::driversystem {

DWORD GetCsrPrinterName(HANDLE printer, const wchar_t* printerName, wchar_t* out, DWORD* size) {
    auto fail = [&](DWORD code) {
        if (size && !out) *size = 0;
        return code;
    };
    if (!printer || !printerName || !size) return fail(ERROR_INVALID_PARAMETER);
    std::u16string server;
    if (const std::uint32_t parsed = ParseCsrServer(reinterpret_cast<const char16_t*>(printerName), server))
        return fail(parsed);
    const std::wstring serverName(server.begin(), server.end());
    DWORD type = 0, dataSize = 0;
    // The null buffer asks for the size alone, so ERROR_MORE_DATA is an expected answer here. An
    // empty value counts as no name.
    const DWORD probe = GetPrinterDataExW(printer, L"DsSpooler", L"printerName", &type, nullptr, 0, &dataSize);
    if ((probe != ERROR_SUCCESS && probe != ERROR_MORE_DATA) || dataSize == 0) return fail(ERROR_INVALID_DATA);
    // For server "srv" and 10 bytes of data this is 10 + 8 + 6 = 24: 12 for the head, 10 for the
    // data and 2 for a terminator.
    const DWORD needed = dataSize + 2 * static_cast<DWORD>(serverName.size() + 1) + 6;
    if (!out || *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // "\\" server "\" then the printer's own name read in place behind it.
    std::wstring head = L"\\\\" + serverName + L"\\";
    std::wmemcpy(out, head.c_str(), head.size());
    const DWORD room = *size - static_cast<DWORD>(head.size() * sizeof(wchar_t));
    DWORD read = 0;
    const DWORD rc = GetPrinterDataExW(printer, L"DsSpooler", L"printerName", &type,
                                       reinterpret_cast<BYTE*>(out + head.size()), room, &read);
    // The value may come without its terminator: the name always ends within the buffer.
    const std::size_t chars = head.size() + read / sizeof(wchar_t);
    // With 24 bytes and 10 read the index is 6 + 5 = 11, which is also the last slot.
    out[std::min<std::size_t>(chars, *size / sizeof(wchar_t) - 1)] = 0;
    return rc;
}

}  // namespace kv::driversystem
