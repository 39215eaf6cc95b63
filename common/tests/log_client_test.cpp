// The debug-log client against the logger layer's reader: records, line forms, the check
// macros, a stalled logger and writers in another process.
#include "common/ZULLog.h"

#include "layers/logger/log_reader.h"
#include "platform/clock.h"
#include "tools/kit/ChildRun.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace {

DWORD RunChild(const std::wstring& args) { return kv::kit::RunThisProgram(args, 60000); }

// Runs first, while no reader exists in this process (the client keeps the channel mutex open
// once it has found it, so a reader of this process could not be restarted afterwards).
TEST(LogClientWithoutLogger, ReturnsAtOnceAndWritesNothing) {
    kv::platform::ManualClock clock;
    kv::platform::ScopedClock use(clock);
    EXPECT_EQ(ZULLogPrintA(3, 512, "value=%d", 42), 8);
    EXPECT_EQ(ZULLogPrintW(3, 512, L"%s", L"wide"), 4);
    ZUL_LOG(1, "nobody reads %s", "this");
    EXPECT_EQ(clock.SleptMs(), 0u) << "no wait for a buffer that nobody frees";
    // The channel mutex itself may exist (another process that logged keeps its handle), but
    // without a reader no per-record handle stays open.
    EXPECT_EQ(CZULLogClient::GetInstance()->m_hBufferReady, nullptr);
}

TEST(LogClientWithoutLogger, RefusesNullFormatsAndEmptyBuffers) {
    EXPECT_EQ(ZULLogPrintA(3, 512, nullptr), 0);
    EXPECT_EQ(ZULLogPrintA(3, 0, "x"), 0);
    EXPECT_EQ(ZULLogPrintW(3, -5, L"x"), 0);
    EXPECT_EQ(ZULFormatStringA(nullptr), nullptr);
    EXPECT_EQ(ZULFormatStringW(nullptr), nullptr);
    char* a = ZULFormatStringA("%s-%d", "a", 7);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "a-7");
    free(a);
    wchar_t* w = ZULFormatStringW(L"%s-%S-%d", L"w", "n", 8);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, L"w-n-8");
    free(w);
}

class LogClient : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_reader = new kvlayers::LogReader;
        DWORD error = 0;
        s_started = s_reader->Start(nullptr, &error);
    }
    static void TearDownTestSuite() {
        delete s_reader;
        s_reader = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_started) << "the debug-log reader could not start";
        s_reader->Clear();
        s_reader->SetAcceptRecords(true);
    }
    // The first record whose text satisfies the predicate, waiting for it a little.
    static bool Find(const std::function<bool(const kvlayers::LogRecord&)>& pred, kvlayers::LogRecord* out = nullptr) {
        if (!s_reader->WaitFor(pred, std::chrono::seconds(10))) return false;
        for (const auto& r : s_reader->Records())
            if (pred(r)) {
                if (out) *out = r;
                return true;
            }
        return false;
    }
    static bool FindLine(const std::string& text, kvlayers::LogRecord* out = nullptr) {
        return Find([&](const kvlayers::LogRecord& r) { return r.text == text; }, out);
    }

    static kvlayers::LogReader* s_reader;
    static bool s_started;
};
kvlayers::LogReader* LogClient::s_reader = nullptr;
bool LogClient::s_started = false;

TEST_F(LogClient, MessageLineCarriesLevelIdsFileLineAndRoutine) {
    int line = __LINE__ + 1;
    ZUL_LOG(3, "value=%d [%s]", 42, "KV470");
    std::string expected = "[ZUL]log_client_test.cpp(" + std::to_string(line) +
                           ")\tLogClient_MessageLineCarriesLevelIdsFileLineAndRoutine_Test::TestBody\tvalue=42 [KV470]\n";
    kvlayers::LogRecord record;
    ASSERT_TRUE(FindLine(expected, &record));
    EXPECT_EQ(record.level, 3);
    EXPECT_EQ(record.processId, GetCurrentProcessId());
    EXPECT_EQ(record.threadId, GetCurrentThreadId());
    // The channel's mutex stays open; everything else is closed between records.
    CZULLogClient* client = CZULLogClient::GetInstance();
    EXPECT_NE(client->m_hMutex, nullptr);
    EXPECT_EQ(client->m_hBufferReady, nullptr);
    EXPECT_EQ(client->m_hDataReady, nullptr);
    EXPECT_EQ(client->m_hMap, nullptr);
    EXPECT_EQ(client->m_pBuffer, nullptr);
}

TEST_F(LogClient, LevelsKeepTheirLowEightBits) {
    const struct { int given; int stored; } cases[] = {{0, 0}, {1, 1}, {99, 99}, {255, 255}, {256 + 5, 5}, {-1, 255}};
    for (const auto& c : cases) {
        std::string text = "level case " + std::to_string(c.given);
        CZULLogClient::GetInstance()->WriteA(c.given, text.c_str());
        kvlayers::LogRecord record;
        ASSERT_TRUE(FindLine(text, &record)) << c.given;
        EXPECT_EQ(record.level, c.stored) << c.given;
    }
}

TEST_F(LogClient, LinesAreCutAt511Characters) {
    std::string exact(511, 'x');
    EXPECT_EQ(ZULLogPrintA(3, 512, "%s", exact.c_str()), 511);
    ASSERT_TRUE(FindLine(exact));
    std::string longer(600, 'y');
    EXPECT_EQ(ZULLogPrintA(3, 512, "%s", longer.c_str()), -1);
    ASSERT_TRUE(FindLine(std::string(511, 'y')));
    // The message alone is cut at 511 before it goes into the line, which is cut again.
    ZUL_LOG(3, "%s", std::string(700, 'z').c_str());
    kvlayers::LogRecord record;
    ASSERT_TRUE(Find([](const kvlayers::LogRecord& r) { return r.text.find("zzzz") != std::string::npos; }, &record));
    EXPECT_EQ(record.text.size(), 511u);
    EXPECT_EQ(record.text.compare(0, 5, "[ZUL]"), 0);
}

TEST_F(LogClient, RecordTextIsCutAt4086Bytes) {
    std::string huge(5000, 'h');
    CZULLogClient::GetInstance()->WriteA(3, huge.c_str());
    ASSERT_TRUE(FindLine(std::string(4086, 'h')));
}

TEST_F(LogClient, WideTextIsWrittenInTheAnsiCodePage) {
    int line = __LINE__ + 1;
    ZUL_LOG_W(2, L"caf\u00e9 %s %d", L"\u4e2d", 7);
    std::string tail = std::string("caf") + (GetACP() == 1252 ? "\xe9" : "");
    kvlayers::LogRecord record;
    ASSERT_TRUE(Find([&](const kvlayers::LogRecord& r) {
        return r.text.find("log_client_test.cpp(" + std::to_string(line) + ")") != std::string::npos;
    }, &record));
    EXPECT_EQ(record.level, 2);
    EXPECT_NE(record.text.find("LogClient_WideTextIsWrittenInTheAnsiCodePage_Test::TestBody\t"), std::string::npos);
    EXPECT_NE(record.text.find(tail), std::string::npos) << record.text;
    EXPECT_NE(record.text.find(" ? 7\n"), std::string::npos) << "a character outside the code page is replaced";

    CZULLogClient::GetInstance()->WriteW(4, L"");
    ASSERT_TRUE(Find([](const kvlayers::LogRecord& r) { return r.level == 4 && r.text.empty(); }));
}

int BailRoutine(int index, int* bailLine, int* valueLine) {
    int nResult = ZULERROR_PARAMETER;
    *bailLine = __LINE__ + 1;
    ZUL_CHECK_BAIL(index != 1);
    *valueLine = __LINE__ + 1;
    ZUL_CHECK_BAIL_VALUE((index >= 0) && (index < 10), index);
    nResult = ZULERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

int ThrowRoutine(int index, int* throwLine, int* valueLine) {
    int nResult = ZULERROR_NO_ERROR;
    try {
        *throwLine = __LINE__ + 1;
        ZUL_CHECK_THROW(index != 1, ZULERROR_SYSTEM);
        *valueLine = __LINE__ + 1;
        ZUL_CHECK_THROW_VALUE(index < 10, ZULERROR_PARAMETER, index);
        if (index == -20) throw std::runtime_error("other");
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_UNEXPECTED)
    return nResult;
}

TEST_F(LogClient, CheckMacrosLogTheConditionAndLeave) {
    int bailLine = 0, bailValueLine = 0;
    const std::string file = __FILE__;
    EXPECT_EQ(BailRoutine(3, &bailLine, &bailValueLine), ZULERROR_NO_ERROR);
    EXPECT_EQ(BailRoutine(1, &bailLine, &bailValueLine), ZULERROR_PARAMETER);
    kvlayers::LogRecord record;
    ASSERT_TRUE(FindLine("[ZUL]" + file + "(" + std::to_string(bailLine) + ")\tindex != 1\tbail\n", &record));
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(BailRoutine(12, &bailLine, &bailValueLine), ZULERROR_PARAMETER);
    ASSERT_TRUE(FindLine("[ZUL]" + file + "(" + std::to_string(bailValueLine) + ")\t(index >= 0) && (index < 10)\tbail\t[12]\n"));

    int throwLine = 0, throwValueLine = 0;
    EXPECT_EQ(ThrowRoutine(1, &throwLine, &throwValueLine), ZULERROR_SYSTEM);
    ASSERT_TRUE(FindLine("[ZUL]" + file + "(" + std::to_string(throwLine) + ")\tindex != 1\t-1999\n"));
    EXPECT_EQ(ThrowRoutine(11, &throwLine, &throwValueLine), ZULERROR_PARAMETER);
    ASSERT_TRUE(FindLine("[ZUL]" + file + "(" + std::to_string(throwValueLine) + ")\tindex < 10\t-1004\t[11]\n"));
    EXPECT_EQ(ThrowRoutine(-20, &throwLine, &throwValueLine), ZULERROR_UNEXPECTED);
    EXPECT_EQ(ThrowRoutine(5, &throwLine, &throwValueLine), ZULERROR_NO_ERROR);
}

TEST_F(LogClient, StalledLoggerDropsTheRecordAfterTheWaitAndReleasesTheChannel) {
    s_reader->SetAcceptRecords(false);
    {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock use(clock);
        EXPECT_EQ(ZULLogPrintA(3, 512, "lost while stalled"), 18);
        EXPECT_EQ(clock.SleptMs(), 10000u) << "one full wait for the buffer, then the record is dropped";
        EXPECT_EQ(ZULLogPrintA(3, 512, "lost again"), 10);
        EXPECT_EQ(clock.SleptMs(), 20000u) << "the next call tries again";
    }
    s_reader->SetAcceptRecords(true);
    ZULLogPrintA(3, 512, "after the stall");
    ASSERT_TRUE(FindLine("after the stall"));
    for (const auto& r : s_reader->Records()) EXPECT_EQ(r.text.find("lost"), std::string::npos) << r.text;
}

TEST_F(LogClient, WritersInAnotherProcessAndRacingThreads) {
    ASSERT_EQ(RunChild(L"--child-log"), 0u);
    ASSERT_TRUE(Find([](const kvlayers::LogRecord& r) { return r.text.find("child thread 0") != std::string::npos; }));
    ASSERT_TRUE(Find([](const kvlayers::LogRecord& r) { return r.text.find("child thread 1") != std::string::npos; }));
    ASSERT_TRUE(Find([](const kvlayers::LogRecord& r) { return r.text.find("child main done") != std::string::npos; }));
    DWORD childPid = 0;
    std::vector<uint32_t> threads;
    for (const auto& r : s_reader->Records()) {
        if (r.text.find("child ") == std::string::npos) continue;
        EXPECT_NE(r.processId, GetCurrentProcessId());
        if (childPid == 0) childPid = r.processId;
        EXPECT_EQ(r.processId, childPid);
        threads.push_back(r.threadId);
    }
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], threads[1]);
}

// A program on the emulated platform's free clock, where every timed wait that nothing ends at
// once returns at its first look: its records wait for the reader's turn (the reader takes each
// record and only then frees the buffer), so a reader that has not yet had its turn loses none
// of them. The reader here frees the buffer a moment after the child has begun to write, as a
// reader on a loaded machine does; before, the child's writes looked once, found the buffer
// taken and dropped the records.
TEST_F(LogClient, AWriterOnTheFreeClockWaitsForTheReadersTurn) {
    const std::wstring started = L"KvLogFreeClockChild" + std::to_wstring(GetCurrentProcessId());
    HANDLE writing = CreateEventW(nullptr, TRUE, FALSE, started.c_str());
    ASSERT_NE(writing, nullptr);
    s_reader->SetAcceptRecords(false);
    SetEnvironmentVariableW(L"KVPLATFORMEMU_CLOCK", L"free");
    std::thread child([&] { EXPECT_EQ(RunChild(L"--child-free-clock " + started), 0u) << "the child's clock is the free one"; });
    const bool began = WaitForSingleObject(writing, 30000) == WAIT_OBJECT_0;
    SetEnvironmentVariableW(L"KVPLATFORMEMU_CLOCK", nullptr);  // inherited once the child runs
    Sleep(200);  // the reader's turn comes late
    s_reader->SetAcceptRecords(true);
    child.join();
    CloseHandle(writing);
    ASSERT_TRUE(began) << "the child began to write";
    for (int i = 1; i <= 3; ++i) {
        const std::string text = "free clock record " + std::to_string(i);
        EXPECT_TRUE(Find([&](const kvlayers::LogRecord& r) { return r.text.find(text) != std::string::npos; })) << text;
    }
}

// In the child (started with KVPLATFORMEMU_CLOCK=free): the emulated platform loaded from the
// program's folder, then three records written back to back once the parent was told.
int ChildFreeClock(const wchar_t* startedEvent) {
    const std::wstring self = kv::kit::ThisProgram();
    const std::wstring module = self.substr(0, self.rfind(L'\\') + 1) + L"KvPlatformEmu.dll";
    if (LoadLibraryW(module.c_str()) == nullptr) return 2;
    // The free clock's sleep moves its time at once; a real one would take the time.
    const uint64_t before = kv::platform::NowMs(), realBefore = GetTickCount64();
    kv::platform::SleepMs(3000);
    if (kv::platform::NowMs() - before < 3000 || GetTickCount64() - realBefore >= 2000) return 3;
    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, startedEvent);
    if (started == nullptr) return 4;
    SetEvent(started);
    CloseHandle(started);
    for (int i = 1; i <= 3; ++i) ZUL_LOG(5, "free clock record %d", i);
    return 0;
}

// In the child: two threads make the process's first log calls at the same moment, then the
// main thread logs once more (which needs the channel mutex released after each record).
int ChildLog() {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([go, i] {
            WaitForSingleObject(go, INFINITE);
            ZUL_LOG(5, "child thread %d", i);
        });
    Sleep(50);
    SetEvent(go);
    for (auto& t : threads) t.join();
    CloseHandle(go);
    ZUL_LOG(5, "child main done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--child-log") return ChildLog();
    if (argc == 3 && std::string(argv[1]) == "--child-free-clock") {
        const std::string event = argv[2];
        return ChildFreeClock(std::wstring(event.begin(), event.end()).c_str());
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
