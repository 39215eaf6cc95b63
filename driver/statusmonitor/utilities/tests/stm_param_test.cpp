// The parameter block's lines: order, the flags written only at 1, the line bound, texts that
// would inject options, the file's UTF-16 bytes (every build); the file itself on Windows.
#include "driver/statusmonitor/utilities/StmParam.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/files.h"
#endif

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Lines(const CStmParam& p) {
    std::vector<std::wstring> lines;
    EXPECT_TRUE(p.FormatLines(lines));
    return lines;
}

TEST(StmParam, PrinterPortSplAndMonGiveFourLinesInOrder) {
    CStmParam p;
    p.m_strPrinter = L"KV470 Photo";
    p.m_strPort = L"USB001";
    p.m_bSPL = 1;
    p.m_bMON = 1;
    EXPECT_EQ(Lines(p), (std::vector<std::wstring>{L"/P \"KV470 Photo\"\n", L"/O \"USB001\"\n", L"/SPL\n", L"/MON\n"}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(p.FormatFile(bytes));
    const std::string all = "/P \"KV470 Photo\"\n/O \"USB001\"\n/SPL\n/MON\n";
    ASSERT_EQ(bytes.size(), 2 * all.size());  // no byte-order mark, no carriage return
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(bytes[2 * i], static_cast<uint8_t>(all[i]));
        EXPECT_EQ(bytes[2 * i + 1], 0);
    }
}

TEST(StmParam, SomeFlagsCountOnlyAtOne) {
    CStmParam p;
    p.m_bDP = 2;
    p.m_bS = 2;
    p.m_bASMRT = 3;
    p.m_bA = 1;
    const wchar_t hwnd[] = L"0x1234";
    p.m_pszHwnd = hwnd;
    p.m_strQYM = L"q";
    p.m_strRP = L"rp";
    p.m_bPN = 1;
    EXPECT_EQ(Lines(p), (std::vector<std::wstring>{L"/S\n", L"/QYM \"q\"\n", L"/HWND \"0x1234\"\n", L"/A\n",
                                                   L"/RP \"rp\"\n", L"/PN\n"}));
    p.Clear();
    EXPECT_TRUE(Lines(p).empty());
}

TEST(StmParam, LongLinesAndInjectingTextsAreRefused) {
    const struct {
        std::wstring printer;
        bool ok;
    } cases[] = {
        {std::wstring(269, L'a'), true},   // "/P \"" + 269 + "\"\n" = 275
        {std::wstring(270, L'a'), false},
        {std::wstring(300, L'a'), false},
        {L"KV\" /MON \"x", false},
        {L"KV\n/MON", false},
        {L"KV\r", false},
    };
    for (const auto& c : cases) {
        CStmParam p;
        p.m_strPrinter = c.printer.c_str();
        std::vector<std::wstring> lines;
        EXPECT_EQ(p.FormatLines(lines), c.ok) << c.printer.size();
        EXPECT_EQ(lines.empty(), !c.ok);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(p.FormatFile(bytes), c.ok);
    }
}

#ifdef _WIN32
TEST(StmParam, TheFileIsWrittenAndDeletedInTheTemporaryFolder) {
    CStmParam p;
    ASSERT_TRUE(p.CreateParamFileName());
    ASSERT_FALSE(p.m_strParamFile.IsEmpty());
    p.m_strPrinter = L"KV470";
    ASSERT_TRUE(p.WriteParamFile());
    const CStmString path = p.m_strTempFolder + p.m_strParamFile;
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    wchar_t text[32] = {};
    DWORD read = 0;
    ReadFile(f, text, sizeof(text) - sizeof(wchar_t), &read, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::wstring(text), L"/P \"KV470\"\n");
    EXPECT_TRUE(p.DeleteParamFile(p.m_strParamFile));  // found through the folder
    EXPECT_FALSE(p.DeleteParamFile(p.m_strParamFile));
    p.m_strPrinter = L"a\"b";
    EXPECT_FALSE(p.WriteParamFile());
}

TEST(TempFile, WrittenOnceAndDeletedAndAFailedWriteLeavesNoFile) {
    CTempFile file;
    DWORD written = 9;
    EXPECT_FALSE(file.Write("x", 0, &written));
    EXPECT_FALSE(file.Write("x", 1, nullptr));
    ASSERT_TRUE(file.Write("KV470", 5, &written));
    EXPECT_EQ(written, 5u);
    ASSERT_NE(file.Name(), nullptr);
    const std::wstring first = file.Name();
    HANDLE f = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char text[8] = {};
    DWORD read = 0;
    ReadFile(f, text, 7, &read, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(text, read), "KV470");
    EXPECT_TRUE(file.Delete());
    EXPECT_EQ(GetFileAttributesW(first.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(file.Delete());  // nothing there
    file.Attach(GlobalAlloc(GMEM_FIXED, 16), 16);
    {
        kv::platform::FailingFiles failing;
        kv::platform::ScopedFiles scoped(failing);
        failing.FailCall(kv::platform::FailingFiles::Op::WriteFile, 1, ERROR_DISK_FULL);
        EXPECT_FALSE(file.Write("KV470", 5, &written));
        EXPECT_EQ(written, 0u);
    }
    ASSERT_NE(file.Name(), nullptr);
    EXPECT_EQ(GetFileAttributesW(file.Name()), INVALID_FILE_ATTRIBUTES);  // deleted after the failed write
    file.Release();
    EXPECT_EQ(file.Name(), nullptr);
}
#endif

}  // namespace
