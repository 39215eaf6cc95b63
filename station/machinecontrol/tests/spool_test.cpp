// Raw jobs through the spool thread, against the controllable spooler and an emulated printer.
#include "layers/printer/kv470emu_control.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/PrinterQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using kv::platform::FakeSpooler;

namespace {
using Bytes = std::vector<uint8_t>;

// Sends raw jobs through CPrinterQueue, whose spool threads call a fake spooler that passes
// accepted bytes on to the emulated printer. A job is opened, fed, ended and closed, but the
// thread works on its own, so tests use WaitFor until LiveSpoolObjects falls to 0 before they read
// the results. WaitFor polls in real time, at most 2000 times 5 ms or about ten seconds, and tests
// the condition once more at the end. The waits inside the spool code run on a manual clock.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

class Spool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps the printer names of test processes running side by side apart.
        m_name = L"KV470 spool " + std::to_wstring(GetCurrentProcessId());
        // Narrows character by character, which is enough because the name holds only ASCII.
        m_ansi = std::string(m_name.begin(), m_name.end());
        KvEmuReset(m_ansi.c_str());
        m_spooler.AddPrinter(m_name);
        // Bytes the fake spooler accepts go on to the emulator, so a test can compare both ends of
        // the path.
        m_spooler.SetWriteSink([this](const std::wstring&, const uint8_t* data, DWORD size) {
            KvEmuFeedJob(m_ansi.c_str(), data, size);
        });
        ASSERT_EQ(MCERROR_NO_ERROR, m_queue.Initialize());
    }
    // Lets go any spooler call still held, so a test that stopped early does not leave a spool
    // thread blocked.
    void TearDown() override { m_spooler.Release(); }

    CSpoolerObject* Open()
    {
        CSpoolerObject* job = nullptr;
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function returning
        // void. Tests check the pointer themselves.
        EXPECT_EQ(MCERROR_NO_ERROR, m_queue.CreateSpoolObject(m_name.c_str(), job));
        return job;
    }
    Bytes EmulatorBytes() const
    {
        Bytes out(4096);
        // Cuts the buffer to the number of bytes the emulator reports. The ordered job below is
        // 390 bytes long, well within 4096.
        out.resize(static_cast<size_t>(KvEmuJobBytes(m_ansi.c_str(), out.data(), 4096)));
        return out;
    }

    std::wstring m_name;
    std::string m_ansi;
    FakeSpooler m_spooler;
    kv::platform::ScopedSpooler m_scopedSpooler{m_spooler};
    kv::platform::ManualClock m_clock;
    kv::platform::ScopedClock m_scopedClock{m_clock};
    // Declared last and so destroyed first, while the spooler and clock its threads use are still
    // in place.
    CPrinterQueue m_queue;
};
}  // namespace

TEST_F(Spool, RawJobReachesThePrinterInOrder)
{
    m_spooler.SetWriteLimit(7);  // the spooler takes part of each write; the rest follows
    CSpoolerObject* job = Open();
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(1, m_queue.LiveSpoolObjects());
    Bytes expected;
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.StartDoc(job, L"file job"));
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.StartPage(job));
    for (int i = 0; i < 20; ++i) {
        // Piece i is 10 + i bytes of the value i, so a lost, repeated or swapped part changes the
        // comparison. With the limit of 7, the first piece goes out as 7 and then 3 bytes.
        Bytes piece(static_cast<size_t>(10 + i), static_cast<uint8_t>(i));
        expected.insert(expected.end(), piece.begin(), piece.end());
        ASSERT_EQ(MCERROR_NO_ERROR, m_queue.WriteBytes(job, CMCByte(piece)));
    }
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.EndPage(job));
    EXPECT_EQ(MCERROR_NO_ERROR, m_queue.EndDoc(job));
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.Close(job));
    // Close returning success does not mean that the thread is done; the job's record and handles
    // are final only when the live count is back at 0.
    ASSERT_TRUE(WaitFor([&] { return m_queue.LiveSpoolObjects() == 0; }));
    const auto jobs = m_spooler.Jobs();
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(L"file job", jobs[0].document);
    EXPECT_EQ(L"RAW", jobs[0].datatype);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_EQ(1, jobs[0].pages);
    EXPECT_EQ(expected, jobs[0].bytes);
    EXPECT_EQ(expected, EmulatorBytes());
    EXPECT_EQ(0u, m_spooler.OpenHandles());
    EXPECT_GT(m_clock.SleptMs(), 0u);  // the 100 ms waits for the rest of a write
}

// Each row makes one spooler call fail with a system error and gives the code the job must report.
// The calls run on the spool thread, so the results in between are not checked; EndDoc is where
// the failure is read.
TEST_F(Spool, AFailingSpoolerCallFailsTheJob)
{
    const struct {
        FakeSpooler::Op op;
        DWORD error;
        int expected;
    } cases[] = {{FakeSpooler::Op::StartDoc, ERROR_ACCESS_DENIED, MCERROR_INVALID_PRINTER},
                 {FakeSpooler::Op::Write, ERROR_DISK_FULL, MCERROR_SPOOL_WRITE},
                 {FakeSpooler::Op::EndDoc, ERROR_NOT_ENOUGH_MEMORY, MCERROR_OTHER},
                 {FakeSpooler::Op::StartPage, ERROR_INVALID_HANDLE, MCERROR_ARGUMENT}};
    for (const auto& c : cases) {
        // Set before the job is opened, so the thread cannot pass the call before the failure is
        // in place.
        m_spooler.FailNext(c.op, c.error);
        CSpoolerObject* job = Open();
        ASSERT_NE(nullptr, job);
        m_queue.StartDoc(job, L"failing");
        m_queue.StartPage(job);
        const uint8_t data[4] = {1, 2, 3, 4};
        m_queue.Write(job, data, 4);
        m_queue.EndPage(job);
        EXPECT_EQ(c.expected, m_queue.EndDoc(job));
        // Once failed, the job takes no more data.
        EXPECT_EQ(c.expected, m_queue.Write(job, data, 4));
        // A failed job still has to be closed, and closing it succeeds.
        ASSERT_EQ(MCERROR_NO_ERROR, m_queue.Close(job));
        // Waiting inside the loop keeps a late call of this job from using up the failure meant
        // for the next one.
        ASSERT_TRUE(WaitFor([&] { return m_queue.LiveSpoolObjects() == 0; }));
    }
    EXPECT_EQ(0u, m_spooler.OpenHandles());
}

// With a threshold of 1000, the first 600 bytes are held back. The next 600 bring the total to
// 1200 and release both pieces.
TEST_F(Spool, BufferingHoldsWritesUntilTheThreshold)
{
    CSpoolerObject* job = Open();
    ASSERT_NE(nullptr, job);
    const uint32_t threshold = 1000;
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.SetTransferMode(job, &threshold));
    m_queue.StartDoc(job, L"buffered");
    Bytes first(600, 0xA1), second(600, 0xB2);
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.WriteBytes(job, CMCByte(first)));
    // A real pause, because the thread runs in real time: it gives a premature write the chance to
    // happen before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, m_spooler.Calls(FakeSpooler::Op::Write));
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.WriteBytes(job, CMCByte(second)));
    // Two calls for two pieces: the held data is not merged into one write.
    ASSERT_TRUE(WaitFor([&] { return m_spooler.Calls(FakeSpooler::Op::Write) == 2; }));
    // Buffering again, ended by the document end before the threshold.
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.SetTransferMode(job, &threshold));
    Bytes third(10, 0xC3);
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.WriteBytes(job, CMCByte(third)));
    // Ten bytes are far below the threshold, so the end of the document has to flush them or they
    // would be lost.
    EXPECT_EQ(MCERROR_NO_ERROR, m_queue.EndDoc(job));
    m_queue.Close(job);
    ASSERT_TRUE(WaitFor([&] { return m_queue.LiveSpoolObjects() == 0; }));
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(expected, m_spooler.Jobs().at(0).bytes);
}

TEST_F(Spool, ArgumentsAndQueries)
{
    EXPECT_EQ(MCERROR_ARGUMENT, m_queue.StartDoc(nullptr, L"x"));
    EXPECT_EQ(MCERROR_ARGUMENT, m_queue.Write(nullptr, "x", 1));
    EXPECT_EQ(MCERROR_ARGUMENT, m_queue.EndDoc(nullptr));
    EXPECT_EQ(MCERROR_ARGUMENT, m_queue.Close(nullptr));
    EXPECT_EQ(MCERROR_ARGUMENT, m_queue.SetTransferMode(nullptr, nullptr));
    // A non-null value that is never dereferenced; it shows that a failed creation sets the
    // pointer to null itself.
    CSpoolerObject* none = reinterpret_cast<CSpoolerObject*>(1);
    EXPECT_EQ(MCERROR_INVALID_PRINTER, m_queue.CreateSpoolObject(L"no such printer", none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0, m_queue.LiveSpoolObjects());

    CSpoolerObject* job = Open();
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(MCERROR_ARGUMENT, job->AddSpoolData(999, nullptr, 0));
    EXPECT_EQ(MCERROR_ARGUMENT, job->AddSpoolData(1007, nullptr, 0));
    DWORD needed = 0;
    // Asking with no buffer gives MCERROR_MEMORY and fills in the size needed, so a caller can
    // allocate and ask again.
    EXPECT_EQ(MCERROR_MEMORY, m_queue.GetPrinter(job, 2, nullptr, 0, needed));
    EXPECT_GT(needed, 0u);
    m_queue.StartDoc(job, L"listed");
    // StartDoc returns before the thread has the spooler's job number. SetJob below needs that
    // number, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return job->JobId() != 0; }));
    DWORD returned = 0;
    std::vector<BYTE> buffer(512);
    ASSERT_EQ(MCERROR_NO_ERROR, m_queue.EnumJobs(job, 0, 10, 1, buffer.data(), 512, needed, returned));
    EXPECT_EQ(1u, returned);
    EXPECT_EQ(MCERROR_NO_ERROR, m_queue.SetJob(job, job->JobId(), JOB_CONTROL_PAUSE));
    EXPECT_EQ(MCERROR_MEMORY, m_queue.SetJob(job, 9999, JOB_CONTROL_PAUSE));  // any other error
    m_queue.EndDoc(job);
    m_queue.Close(job);
    ASSERT_TRUE(WaitFor([&] { return m_queue.LiveSpoolObjects() == 0; }));
}

TEST_F(Spool, QueueCanGoWhileASpoolThreadHangs)
{
    std::shared_ptr<std::atomic<int>> counter;
    {
        CPrinterQueue queue;
        ASSERT_EQ(MCERROR_NO_ERROR, queue.Initialize());
        // Shared ownership keeps the counter alive after the queue is destroyed, so the thread can
        // still count itself out and the test can still read it.
        counter = queue.LiveCounter();
        CSpoolerObject* job = nullptr;
        ASSERT_EQ(MCERROR_NO_ERROR, queue.CreateSpoolObject(m_name.c_str(), job));
        // Blocks the spool thread inside StartDoc, so the Close that follows cannot bring it to an
        // end.
        m_spooler.HoldCalls(FakeSpooler::Op::StartDoc);
        queue.StartDoc(job, L"hung");
        queue.Close(job);
        const uint64_t before = m_clock.SleptMs();
        queue.Finalize();  // gives up after 100 waits of 100 ms (on the test clock)
        EXPECT_EQ(10000u, m_clock.SleptMs() - before);
        // Finalize has returned but the thread is still there, and the queue is now destroyed
        // while it hangs.
        EXPECT_EQ(1, counter->load());
    }
    m_spooler.Release();  // the thread goes on after its owner is gone
    ASSERT_TRUE(WaitFor([&] { return counter->load() == 0; }));
    EXPECT_EQ(0u, m_spooler.OpenHandles());
}
