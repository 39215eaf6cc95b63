// A spooler job of a fake spooler's queue, for the tests that need jobs in a queue.
#pragma once

#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>

namespace stmtest {

// The job's spooler id (0 when the queue does not open).
inline DWORD AddFakeJob(kv::platform::FakeSpooler& spooler, const std::wstring& queue, const wchar_t* document,
                        const wchar_t* datatype) {
    HANDLE h = nullptr;
    EXPECT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(queue.c_str()), &h, nullptr));
    if (h == nullptr) return 0;
    DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(datatype)};
    const DWORD id = spooler.StartDocPrinter(h, 1, reinterpret_cast<LPBYTE>(&doc));
    spooler.ClosePrinter(h);
    return id;
}

// Adds `queue` to the fake spooler with the driver's EMF despooling switched on (its
// "EMFDespoolingSetting" in PrinterDriverData); the test fails when the queue does not open.
inline void AddEmfDespoolingQueue(kv::platform::FakeSpooler& spooler, const std::wstring& queue) {
    spooler.AddPrinter(queue);
    HANDLE h = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(queue.c_str()), &h, nullptr));
    DWORD on = 1;
    spooler.SetPrinterDataEx(h, L"PrinterDriverData", L"EMFDespoolingSetting", REG_BINARY, reinterpret_cast<LPBYTE>(&on), 4);
    spooler.ClosePrinter(h);
}

}  // namespace stmtest
