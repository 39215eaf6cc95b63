// The small utilities: right-to-left message boxes, file-name and text tests, narrow conversion,
// process start and the RPC client's trace.
#include "driver/statusmonitor/utilities/StmUtil.h"

#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Right-to-left characters in either of the two texts are enough: Hebrew stands in the second one
// first, then Arabic in the first. The reading and alignment flags are added to the type passed
// in, which comes back unchanged when both texts are left-to-right.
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
    // The extension has to end the name, and the bare word "chm" without a dot does not count as
    // one.
    EXPECT_FALSE(IsChmFile(L"help.chm.txt"));
    EXPECT_FALSE(IsChmFile(L"chm"));
    EXPECT_FALSE(IsChmFile(nullptr));
    // The count limits the comparison: 11 covers the whole name, 5 stops behind "KV470", and 7
    // reaches "P" against "o" and so finds a difference.
    EXPECT_EQ(CompareNoCaseA("KV470 Photo", "kv470 PHOTO", 11), 0);
    EXPECT_EQ(CompareNoCaseA("KV470 Photo", "kv470 other", 5), 0);
    EXPECT_NE(CompareNoCaseA("KV470 Photo", "kv470 other", 7), 0);
    char out[8];
    // A null destination asks for the size needed: six characters and the terminator make 7, the
    // same number a successful conversion returns.
    EXPECT_EQ(WideToMultiByte(nullptr, L"status", 0), 7);
    EXPECT_EQ(WideToMultiByte(out, L"status", 8), 7);
    EXPECT_STREQ(out, "status");
    // With a real buffer, size 0 is no query and gives 0.
    EXPECT_EQ(WideToMultiByte(out, L"status", 0), 0);
    // Eight bytes hold seven characters and the terminator, so the text ends behind "a long ".
    WideToMultiByte(out, L"a long status text", 8);
    EXPECT_EQ(std::string(out), "a long ");  // cut, terminated
}

TEST(StmUtil, StartProcessDoesNotWait) {
    // True says that the process was started; its exit code 3 plays no part in the result.
    EXPECT_TRUE(StartProcess(L"cmd.exe /c exit 3"));
    EXPECT_FALSE(StartProcess(L"C:\\no\\such\\program.exe"));
    EXPECT_FALSE(StartProcess(nullptr));
}

// The program and its parameters as the process start reads a command line: unquoted paths
// with blanks end where an existing file is named.
TEST(StmUtil, CommandLinesSplitLikeTheProcessStart) {
    const std::wstring program = kvtest::WriteTestFile(L"split dir\\run me.exe", "x");
    const std::wstring folder = program.substr(0, program.rfind(L'\\'));
    // The first blank of the folder path is where a split falls when no leading part of the line
    // names an existing file. The row with missing.exe expects the program to end there and the
    // rest, blank removed, to become the parameters.
    const size_t blank = folder.find(L' ');
    const struct {
        std::wstring line;
        bool ok;
        std::wstring program, parameters;
    } cases[] = {
        {L"\"" + program + L"\" /FU \"a b.tmp\"", true, program, L"/FU \"a b.tmp\""},
        {program + L" /P5 \"x\"", true, program, L"/P5 \"x\""},
        {folder + L"\\run me /I", true, folder + L"\\run me", L"/I"},  // found with ".exe"
        {program, true, program, L""},
        {L"  cmd.exe   /c exit 3", true, L"cmd.exe", L"/c exit 3"},
        {folder + L"\\missing.exe /x", true, folder.substr(0, blank), folder.substr(blank + 1) + L"\\missing.exe /x"},
        {L"\"" + program, true, program, L""},  // no closing quote
        {L"\"\" /x", false, L"", L"/x"},
        {L"   ", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const auto& c : cases) {
        // Both outputs start with old text, so the rows that expect empty strings also prove that
        // a failing call clears them.
        std::wstring p = L"old", a = L"old";
        EXPECT_EQ(SplitCommandLine(c.line.c_str(), p, a), c.ok) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(p, c.program) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(a, c.parameters) << std::string(c.line.begin(), c.line.end());
    }
    std::wstring p, a;
    EXPECT_FALSE(SplitCommandLine(nullptr, p, a));
    // The file goes first, because RemoveDirectoryW removes only an empty directory.
    DeleteFileW(program.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(StmUtil, RpcClientTraceOnlyOnceStarted) {
    const std::wstring path = kvtest::TestFolder() + L"\\rpc.log";
    // A log left by an earlier run would make the check below, that nothing is written before the
    // start, fail.
    DeleteFileW(path.c_str());
    EXPECT_EQ(RpcClientTrace(L"before start"), 0);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    StmSetRpcClientTrace(true, path.c_str());
    EXPECT_GT(RpcClientTrace(L"RpcBindingFromStringBinding"), 0);
    EXPECT_GT(RpcClientTraceStr(L"Endpoint", L"\\pipe\\kv470"), 0);
    EXPECT_GT(RpcClientTraceInt(L"Status", -5), 0);
    // Without a name there is nothing to log, and the call returns 0 although the trace is on.
    EXPECT_EQ(RpcClientTraceStr(nullptr, L"x"), 0);
    StmSetRpcClientTrace(false, nullptr);
    EXPECT_EQ(RpcClientTrace(L"after stop"), 0);
    const std::string text = kvtest::ReadTestFile(path);
    // A text file: its lines end in CR LF.
    EXPECT_NE(text.find("; RpcBindingFromStringBinding\r\n"), std::string::npos) << text;
    // Name and value are joined by " : ". The search begins at the semicolon, so whatever precedes
    // it on the line is not checked.
    EXPECT_NE(text.find("; Endpoint : \\pipe\\kv470\r\n"), std::string::npos);
    EXPECT_NE(text.find("; Status : -5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("after stop"), std::string::npos);
}

}  // namespace
