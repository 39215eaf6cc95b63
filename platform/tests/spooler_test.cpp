// The controllable spooler: jobs, their bytes and states, failures and held calls.
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <thread>

using kv::platform::FakeSpooler;

TEST(FakeSpooler, KeepsJobsTheirBytesAndStates)
{
    FakeSpooler spooler;
    spooler.AddPrinter(L"P");
    HANDLE h = nullptr;
    EXPECT_FALSE(spooler.OpenPrinter(const_cast<LPWSTR>(L"Q"), &h, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), spooler.GetLastError());
    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(L"P"), &h, nullptr));
    DOC_INFO_1W doc = {const_cast<LPWSTR>(L"doc"), nullptr, const_cast<LPWSTR>(L"RAW")};
    const DWORD id = spooler.StartDocPrinter(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(0u, id);
    spooler.SetWriteLimit(2);
    char data[] = "abcde";
    DWORD written = 0;
    ASSERT_TRUE(spooler.WritePrinter(h, data, 5, &written));
    EXPECT_EQ(2u, written);
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(spooler.EnumJobs(h, 0, 10, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), spooler.GetLastError());
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(spooler.EnumJobs(h, 0, 10, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(1u, returned);
    EXPECT_EQ(std::wstring(L"doc"), reinterpret_cast<JOB_INFO_1W*>(buffer.data())->pDocument);
    ASSERT_TRUE(spooler.EndDocPrinter(h));
    ASSERT_TRUE(spooler.SetJob(h, id, 0, nullptr, JOB_CONTROL_DELETE));
    ASSERT_TRUE(spooler.ClosePrinter(h));
    const auto jobs = spooler.Jobs();
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(std::vector<uint8_t>({'a', 'b'}), jobs[0].bytes);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_NE(0u, jobs[0].status & JOB_STATUS_DELETED);
    EXPECT_EQ(0u, spooler.OpenHandles());
}

TEST(FakeSpooler, FailuresAndHeldCalls)
{
    FakeSpooler spooler;
    spooler.AddPrinter(L"P");
    HANDLE h = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(L"P"), &h, nullptr));
    spooler.FailNext(FakeSpooler::Op::EndDoc, ERROR_NOT_ENOUGH_MEMORY);
    DOC_INFO_1W doc = {const_cast<LPWSTR>(L"doc"), nullptr, const_cast<LPWSTR>(L"RAW")};
    ASSERT_NE(0u, spooler.StartDocPrinter(h, 1, reinterpret_cast<LPBYTE>(&doc)));
    EXPECT_FALSE(spooler.EndDocPrinter(h));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), spooler.GetLastError());
    EXPECT_TRUE(spooler.EndDocPrinter(h));

    spooler.HoldCalls(FakeSpooler::Op::Close);
    std::thread closer([&] { spooler.ClosePrinter(h); });
    while (spooler.Calls(FakeSpooler::Op::Close) == 0) std::this_thread::yield();
    EXPECT_EQ(1u, spooler.OpenHandles());
    spooler.Release();
    closer.join();
    EXPECT_EQ(0u, spooler.OpenHandles());
}

// The owner of a queue handle closes through the spooler it came from, whether it opened the
// queue itself or took over a handle the caller opened (or added); a released or moved-from
// owner closes nothing.
TEST(SpoolerPrinter, ClosesThroughItsSpoolerWhatItOpensOrTakesOver)
{
    using kv::platform::SpoolerPrinter;
    FakeSpooler spooler;
    spooler.AddPrinter(L"P");
    {
        SpoolerPrinter opened(spooler, L"P", PRINTER_ACCESS_USE);
        ASSERT_TRUE(opened);
        EXPECT_EQ(&spooler, &opened.spooler());
        EXPECT_EQ(1u, spooler.OpenHandles());
    }
    EXPECT_EQ(0u, spooler.OpenHandles());
    EXPECT_EQ(1u, spooler.Calls(FakeSpooler::Op::Close));

    HANDLE h = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(L"P"), &h, nullptr));
    {
        SpoolerPrinter adopted(spooler, h);
        EXPECT_EQ(h, adopted.get());
        EXPECT_EQ(&spooler, &adopted.spooler());
        EXPECT_EQ(1u, spooler.OpenHandles());
    }
    EXPECT_EQ(0u, spooler.OpenHandles()) << "a handle taken over is closed with its owner";
    EXPECT_EQ(2u, spooler.Calls(FakeSpooler::Op::Close));

    ASSERT_TRUE(spooler.OpenPrinter(const_cast<LPWSTR>(L"P"), &h, nullptr));
    {
        SpoolerPrinter given(spooler, h);
        EXPECT_EQ(h, given.release());
        EXPECT_FALSE(given);
    }
    EXPECT_EQ(1u, spooler.OpenHandles()) << "a released handle stays open";
    {
        SpoolerPrinter first(spooler, h);
        SpoolerPrinter second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(h, second.get());
        SpoolerPrinter none(spooler, nullptr);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(0u, spooler.OpenHandles());
    EXPECT_EQ(3u, spooler.Calls(FakeSpooler::Op::Close)) << "one close per handle, none for the empty owners";
}
