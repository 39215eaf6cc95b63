// The trace log: switch, byte-order mark, nesting, prefix, hex lines and dumps, several writers.
#include "driver/statusmonitor/utilities/StmTrace.h"

#include "platform/handles.h"
#include "common/tests/test_files.h"

#include "driver/statusmonitor/utilities/tests/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class TraceLog : public testing::Test {
protected:
    void SetUp() override {
        m_path = kvtest::TestFolder() + L"\\Ulvex4.LOG";
        DeleteFileW(m_path.c_str());
        StmSetTraceLogPathForTests(m_path.c_str());
        StmSetTraceEnabled(true);
    }
    void TearDown() override {
        StmSetTraceEnabled(false);
        StmSetTraceLogPathForTests(nullptr);
    }
    // The log as text, after its mark.
    std::wstring Text() {
        const std::string bytes = kvtest::ReadTestFile(m_path);
        if (bytes.size() < 2) return L"";
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    }
    // The lines without their prefixes ("pid;tid;time; ").
    std::vector<std::wstring> Bodies() {
        std::vector<std::wstring> out;
        const std::wstring text = Text();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(L'\n', at);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(at, end - at);
            const size_t colon = line.find(L':');
            const size_t body = colon == std::wstring::npos ? std::wstring::npos : line.find(L"; ", colon);
            out.push_back(body == std::wstring::npos ? line : line.substr(body + 2));
            at = end + 1;
        }
        return out;
    }
    std::wstring m_path;
};

TEST_F(TraceLog, OffWritesNothing) {
    StmSetTraceEnabled(false);
    {
        CStmTrace scope(L"CDetail::OnInitDialog");
        scope.Trace(L"line\n");
        EXPECT_TRUE(scope.LogPath().IsEmpty());
        TraceToFile(scope, L"text\n");
    }
    EXPECT_EQ(GetFileAttributesW(m_path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(StmTraceDepth(), 0);
}

TEST_F(TraceLog, SwitchFromTheRegistry) {
    kv::platform::UniqueHKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Norda\\Ulvex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    RegDeleteValueW(key.get(), L"log");
    EXPECT_FALSE(StmReadTraceSwitch());
    DWORD value = 0;
    RegSetValueExW(key.get(), L"log", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    EXPECT_FALSE(StmReadTraceSwitch());
    value = 1;
    RegSetValueExW(key.get(), L"log", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    EXPECT_TRUE(StmReadTraceSwitch());
    RegDeleteValueW(key.get(), L"log");
}

TEST_F(TraceLog, ScopesNestAndTheMarkComesOnce) {
    {
        CStmTrace outer(L"CPrinterStatus::Update");
        outer.Trace(L"outer %d\n", 1);
        {
            CStmTrace inner(L"CStatusReply::Parse");
            inner.Trace(L"inner\n");
            EXPECT_EQ(StmTraceDepth(), 2);
        }
        outer.Trace(L"back\n");
    }
    EXPECT_EQ(StmTraceDepth(), 0);
    const std::vector<std::wstring> expected = {L"", L"---", L"CPrinterStatus::Update", L"  outer 1", L"  ",
                                                L"  ---", L"  CStatusReply::Parse", L"    inner", L"  back"};
    EXPECT_EQ(Bodies(), expected);
    const std::string bytes = kvtest::ReadTestFile(m_path);
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
}

TEST_F(TraceLog, PrefixOfALine) {
    EXPECT_EQ(std::wstring(CStmTrace::Prefix(0x1A2B, 0x0C, 3725042).c_str()), L"1A2B;000C;   62:05.042; ");
    EXPECT_EQ(std::wstring(CStmTrace::Prefix(0x12345, 1, 59999).c_str()), L"12345;0001;    0:59.999; ");
}

TEST_F(TraceLog, HexLineAndDump) {
    CStmTrace scope(L"CCommandChannel::Send");
    const uint8_t bytes[20] = {0x40, 0x42, 0x44, 0x43, 0x20, 0x53, 0x54, 0x32, 0x0D, 0x0A, 0, 1, 2, 3, 0x7E, 0x7F, 'a', 'b', 'c', 'd'};
    scope.TraceHex(bytes, 3, L"send command data:");
    scope.TraceHex(bytes, 0, L"none:");
    scope.TraceHex(nullptr, 3, L"none:");
    scope.TraceHex(bytes, 3, L"");
    TraceHexDump(scope, bytes, 20, L"*** SEND ***\n");
    TraceHexDump(scope, bytes, 0, L"*** RECIEVE ***\n");
    TraceHexDump(scope, nullptr, 4, L"x");
    const std::wstring text = Text();
    EXPECT_NE(text.find(L";   send command data:40 42 44\n"), std::wstring::npos);  // inside the scope
    EXPECT_EQ(text.find(L"none:"), std::wstring::npos);
    const std::wstring header = L"Addr     : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F : 0123456789ABCDEF\n"
                                L"---------+-------------------------------------------------+-----------------\n";
    const std::wstring dump = L"\n*** SEND ***\n" + header +
                              L"00000000 : 40 42 44 43 20 53 54 32 0D 0A 00 01 02 03 7E 7F : @BDC ST2......~.\n"
                              L"00000010 : 61 62 63 64                                     : abcd\n\n";
    EXPECT_NE(text.find(dump), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L"\n*** RECIEVE ***\n" + header + L"\n"), std::wstring::npos);
}

TEST_F(TraceLog, LinesOfManyThreadsAreAllKept) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            CStmTrace scope(L"Worker::Run");
            for (int i = 0; i < 25; ++i) {
                scope.Trace(L"thread %d line %d\n", t, i);
                TraceToFile(scope, L"file %d %d\n", t, i);
            }
        });
    }
    for (auto& th : threads) th.join();
    const std::wstring text = Text();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) {
            EXPECT_NE(text.find(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L"\n"), std::wstring::npos);
            EXPECT_NE(text.find(L"file " + std::to_wstring(t) + L" " + std::to_wstring(i) + L"\n"), std::wstring::npos);
        }
}

// The other process of the test below: writes its lines into the log named in the environment.
TEST(TraceLogChild, WritesItsLines) {
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KV_TRACETEST_LOG", path, MAX_PATH) == 0) GTEST_SKIP() << "run by TraceLog.LinesOfTwoProcesses";
    StmSetTraceLogPathForTests(path);
    StmSetTraceEnabled(true);
    {
        CStmTrace scope(L"Child::Run");
        for (int i = 0; i < 50; ++i) {
            scope.Trace(L"child line %d\n", i);
            TraceToFile(scope, L"child file %d\n", i);
        }
    }
    StmSetTraceEnabled(false);
    StmSetTraceLogPathForTests(nullptr);
}

TEST_F(TraceLog, LinesOfTwoProcessesAreAllKept) {
    SetEnvironmentVariableW(L"KV_TRACETEST_LOG", m_path.c_str());
    const kv::platform::UniqueHandle child = stmtest::StartThisProgram(L"TraceLogChild.WritesItsLines");
    ASSERT_TRUE(child);
    SetEnvironmentVariableW(L"KV_TRACETEST_LOG", nullptr);
    {
        CStmTrace scope(L"Parent::Run");
        for (int i = 0; i < 50; ++i) {
            scope.Trace(L"parent line %d\n", i);
            TraceToFile(scope, L"parent file %d\n", i);
        }
    }
    ASSERT_EQ(WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
    const std::wstring text = Text();
    for (const wchar_t* who : {L"parent", L"child"})
        for (int i = 0; i < 50; ++i) {
            EXPECT_NE(text.find(std::wstring(who) + L" line " + std::to_wstring(i) + L"\n"), std::wstring::npos) << i;
            EXPECT_NE(text.find(std::wstring(who) + L" file " + std::to_wstring(i) + L"\n"), std::wstring::npos) << i;
        }
}

}  // namespace
