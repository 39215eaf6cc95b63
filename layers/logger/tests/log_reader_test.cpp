// The reader receives records written by another process through the four named objects,
// exactly as the system's log client writes them.
#include "layers/logger/log_channel.h"
#include "layers/logger/log_reader.h"
#include "tools/kit/ChildRun.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A minimal writer, the way a module of the system writes one record: take the mutex, wait for
// the buffer, fill the record, signal the data.
bool WriteRawRecord(int level, const char* text) {
    HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kvlayers::kLogMutexName);
    if (!mutex) return false;
    bool written = false;
    if (WaitForSingleObject(mutex, 10000) == WAIT_OBJECT_0) {
        HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogBufferReadyName);
        HANDLE data = OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogDataReadyName);
        HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kvlayers::kLogBufferName);
        void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        if (ready && data && view && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0) {
            auto* bytes = static_cast<unsigned char*>(view);
            bytes[0] = static_cast<unsigned char>(level);
            DWORD pid = GetCurrentProcessId(), tid = GetCurrentThreadId();
            std::memcpy(bytes + 1, &pid, 4);
            std::memcpy(bytes + 5, &tid, 4);
            strncpy(reinterpret_cast<char*>(bytes + 9), text, kvlayers::kLogTextCapacity - 1);
            bytes[kvlayers::kLogRecordSize - 1] = 0;
            SetEvent(data);
            written = true;
        }
        if (view) UnmapViewOfFile(view);
        for (HANDLE h : {mapping, data, ready})
            if (h) CloseHandle(h);
        ReleaseMutex(mutex);
    }
    CloseHandle(mutex);
    return written;
}

DWORD RunChild(const std::wstring& args) { return kv::kit::RunThisProgram(args, 60000); }

TEST(LogReader, ReceivesRecordsOfAnotherProcess) {
    kvlayers::LogReader reader;
    DWORD error = 0;
    ASSERT_TRUE(reader.Start(nullptr, &error)) << "error " << error;

    ASSERT_EQ(RunChild(L"--child-write 99"), 0u);
    ASSERT_EQ(RunChild(L"--child-write 1"), 0u);

    auto from = [](int level) {
        return [level](const kvlayers::LogRecord& r) {
            return r.level == level && r.text == "[ZUL]child.cpp(7)\tChild::Write\thello from the child\n";
        };
    };
    ASSERT_TRUE(reader.WaitFor(from(99), std::chrono::seconds(10)));
    ASSERT_TRUE(reader.WaitFor(from(1), std::chrono::seconds(10)));
    auto records = reader.Records();
    ASSERT_GE(records.size(), 2u);
    for (const auto& r : records) {
        if (r.text.find("hello from the child") == std::string::npos) continue;
        EXPECT_NE(r.processId, GetCurrentProcessId()) << "written by the child, not by the reader's process";
        EXPECT_NE(r.threadId, 0u);
    }
}

TEST(LogReader, SecondReaderIsRefusedAndObjectsVanishWithTheReader) {
    {
        kvlayers::LogReader first;
        ASSERT_TRUE(first.Start());
        kvlayers::LogReader second;
        DWORD error = 0;
        EXPECT_FALSE(second.Start(nullptr, &error));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    // No reader: a writer finds no channel and writes nothing.
    EXPECT_FALSE(WriteRawRecord(3, "nobody listens"));
}

TEST(LogReader, StalledReaderLeavesWritersWaiting) {
    kvlayers::LogReader reader;
    ASSERT_TRUE(reader.Start());
    reader.SetAcceptRecords(false);
    HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogBufferReadyName);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    reader.SetAcceptRecords(true);
    EXPECT_EQ(WaitForSingleObject(ready, 1000), static_cast<DWORD>(WAIT_OBJECT_0));
    SetEvent(ready);  // give back what the probe took
    CloseHandle(ready);
    EXPECT_TRUE(WriteRawRecord(5, "after the stall"));
    EXPECT_TRUE(reader.WaitFor([](const kvlayers::LogRecord& r) { return r.text == "after the stall"; },
                               std::chrono::seconds(5)));
}

TEST(LogReader, RecordWrittenJustBeforeTheStopIsKept) {
    for (int round = 0; round < 20; ++round) {
        kvlayers::LogReader reader;
        ASSERT_TRUE(reader.Start());
        ASSERT_TRUE(WriteRawRecord(3, "last words"));
        reader.Stop();
        auto records = reader.Records();
        ASSERT_EQ(records.size(), 1u) << "round " << round;
        EXPECT_EQ(records[0].text, "last words");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child-write") {
        int level = std::atoi(argv[2]);
        return WriteRawRecord(level, "[ZUL]child.cpp(7)\tChild::Write\thello from the child\n") ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
