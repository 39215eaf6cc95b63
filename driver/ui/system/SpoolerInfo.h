// The spooler's variable-size records as the driver's services read them through the spooler seam:
// a level of GetPrinter / GetJob / GetPrinterDriver in a buffer of its own. Windows builds.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "platform/spooler.h"

namespace kv::driversystem {

// Calls call(buffer, size, &needed) for the size, then for the record; empty on failure.
template <typename Call>
std::vector<BYTE> ReadSpoolerLevel(Call call) {
    DWORD needed = 0;
    call(nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!call(buffer.data(), needed, &needed)) return {};
    return buffer;
}

inline std::vector<BYTE> ReadPrinterInfo2(HANDLE printer) {
    platform::Spooler& spooler = platform::CurrentSpooler();
    return ReadSpoolerLevel([&](BYTE* b, DWORD size, DWORD* needed) { return spooler.GetPrinter(printer, 2, b, size, needed); });
}

inline std::vector<BYTE> ReadDriverInfo2(HANDLE printer) {
    platform::Spooler& spooler = platform::CurrentSpooler();
    return ReadSpoolerLevel(
        [&](BYTE* b, DWORD size, DWORD* needed) { return spooler.GetPrinterDriver(printer, nullptr, 2, b, size, needed); });
}

inline std::vector<BYTE> ReadJobInfo2(HANDLE printer, DWORD jobId) {
    platform::Spooler& spooler = platform::CurrentSpooler();
    return ReadSpoolerLevel(
        [&](BYTE* b, DWORD size, DWORD* needed) { return spooler.GetJob(printer, jobId, 2, b, size, needed); });
}

}  // namespace kv::driversystem
