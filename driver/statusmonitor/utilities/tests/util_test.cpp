// The small utilities: right-to-left message boxes, file-name and text tests, narrow conversion,
// process start and the RPC client's trace.
#include "driver/statusmonitor/utilities/StmUtil.h"

#include "station/common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(StmUtil, RightToLeftTextsTurnTheMessageBox) {
    EXPECT_EQ(StmMessageBoxType(L"Paper out", L"\x05D4\x05D3\x05E4\x05E1\x05EA", MB_OK), UINT(MB_OK | MB_RTLREADING | MB_RIGHT));
    EXPECT_EQ(StmMessageBoxType(L"\x0627\x0644\x062D\x0628\x0631", L"KV470", MB_ICONSTOP),
              UINT(MB_ICONSTOP | MB_RTLREADING | MB_RIGHT));
    EXPECT_EQ(StmMessageBoxType(L"Paper out", L"KV470", MB_OK), UINT(MB_OK));
    EXPECT_FALSE(HasRightToLeftChars(nullptr));
    EXPECT_FALSE(HasRightToLeftChars(L""));
}

TEST(StmUtil, TextsAndNames) {
    EXPECT_TRUE(IsChmFile(L"C:\\Help\\KV470.CHM"));
    EXPECT_TRUE(IsChmFile(L"help.chm"));
    EXPECT_FALSE(IsChmFile(L"help.chm.txt"));
    EXPECT_FALSE(IsChmFile(L"chm"));
    EXPECT_FALSE(IsChmFile(nullptr));
    EXPECT_EQ(CompareNoCaseA("KV470 Photo", "kv470 PHOTO", 11), 0);
    EXPECT_EQ(CompareNoCaseA("KV470 Photo", "kv470 other", 5), 0);
    EXPECT_NE(CompareNoCaseA("KV470 Photo", "kv470 other", 7), 0);
    char out[8];
    EXPECT_EQ(WideToMultiByte(nullptr, L"status", 0), 7);
    EXPECT_EQ(WideToMultiByte(out, L"status", 8), 7);
    EXPECT_STREQ(out, "status");
    EXPECT_EQ(WideToMultiByte(out, L"status", 0), 0);
    WideToMultiByte(out, L"a long status text", 8);
    EXPECT_EQ(std::string(out), "a long ");  // cut, terminated
}

TEST(StmUtil, StartProcessDoesNotWait) {
    EXPECT_TRUE(StartProcess(L"cmd.exe /c exit 3"));
    EXPECT_FALSE(StartProcess(L"C:\\no\\such\\program.exe"));
    EXPECT_FALSE(StartProcess(nullptr));
}

TEST(StmUtil, RpcClientTraceOnlyOnceStarted) {
    const std::wstring path = kvtest::TestFolder() + L"\\rpc.log";
    DeleteFileW(path.c_str());
    EXPECT_EQ(RpcClientTrace(L"before start"), 0);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    StmSetRpcClientTrace(true, path.c_str());
    EXPECT_GT(RpcClientTrace(L"RpcBindingFromStringBinding"), 0);
    EXPECT_GT(RpcClientTraceStr(L"Endpoint", L"\\pipe\\kv470"), 0);
    EXPECT_GT(RpcClientTraceInt(L"Status", -5), 0);
    EXPECT_EQ(RpcClientTraceStr(nullptr, L"x"), 0);
    StmSetRpcClientTrace(false, nullptr);
    EXPECT_EQ(RpcClientTrace(L"after stop"), 0);
    const std::string text = kvtest::ReadTestFile(path);
    // A text file: its lines end in CR LF.
    EXPECT_NE(text.find("; RpcBindingFromStringBinding\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; Endpoint : \\pipe\\kv470\r\n"), std::string::npos);
    EXPECT_NE(text.find("; Status : -5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("after stop"), std::string::npos);
}

}  // namespace
