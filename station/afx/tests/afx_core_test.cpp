// The framework's pieces that need no window: the string class, message maps, run-time
// classes, profile strings and files.
#include "station/afx/afxwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the framework's classes directly and compares what they return with literal values. The
// message-map case hands raw messages to OnWndMsg of an object whose window was never created; its
// two target classes log handler calls in one shared vector, so both the choice and the order of
// handlers can be compared. Cases that touch the registry or the temp folder build their names
// with Own and delete what they wrote. Errors are checked in three forms: a bare code mapped to a
// cause, an exception thrown and caught, and an exception object filled in by a failing Open or
// Write.
TEST(AfxString, FormatsWideStringsAndNumbersTheWindowsWay) {
    struct Case {
        const wchar_t* format;
        CString expected;
    };
    CString s;
    // The sign of -12 follows the literal hyphen, hence two in a row, and %04x writes 0xBEEF in
    // lower case.
    s.Format(L"%s-%d-%04x", L"Queue", -12, 0xBEEF);
    EXPECT_EQ(s, L"Queue--12-beef");
    s.Format(L"%c%s", L'A', L"");
    EXPECT_EQ(s, L"A");
    // Longer than the first buffer.
    std::wstring big(3000, L'x');
    // 3000 letters and two brackets make 3002, so a result cut at some fixed buffer size would
    // show in the length.
    s.Format(L"[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 3002);
    // Appending must start behind the old text: the closing bracket, last of the 3002 characters,
    // now stands just before the 7.
    s.AppendFormat(L"%d", 7);
    EXPECT_EQ(s.Right(2), L"]7");
}

TEST(AfxString, CutsAndSearchesWithinBounds) {
    CString s(L"KV470 Printer");
    EXPECT_EQ(s.Left(5), L"KV470");
    // A count beyond the 13 characters means the whole string and a negative one means nothing;
    // neither is an error.
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Right(7), L"Printer");
    EXPECT_EQ(s.Mid(6), L"Printer");
    EXPECT_EQ(s.Mid(6, 3), L"Pri");
    EXPECT_EQ(s.Mid(40), L"");
    EXPECT_EQ(s.Find(L'P'), 6);
    EXPECT_EQ(s.Find(L"470"), 2);
    // The start index is the first position tried, so 3 already lies past the match at 2.
    EXPECT_EQ(s.Find(L"470", 3), -1);
    EXPECT_EQ(s.ReverseFind(L'r'), 12);
    EXPECT_EQ(s.Find(L'x', 99), -1);
}

TEST(AfxString, EditsInPlace) {
    CString s(L"  a\\b\\c  ");
    s.Trim();
    EXPECT_EQ(s, L"a\\b\\c");
    // The replacement contains the text searched for. The search has to go on behind what it
    // inserted, or it would keep finding its own backslashes; the two originals count as 2.
    EXPECT_EQ(s.Replace(L"\\", L"\\\\"), 2);
    EXPECT_EQ(s, L"a\\\\b\\\\c");
    // Each of the two separators was doubled just before, so four characters go.
    EXPECT_EQ(s.Remove(L'\\'), 4);
    EXPECT_EQ(s, L"abc");
    s.MakeUpper();
    EXPECT_EQ(s, L"ABC");
    EXPECT_EQ(s.CompareNoCase(L"abc"), 0);
    EXPECT_LT(s.CompareNoCase(L"abd"), 0);
    // Insert gives "A-BC"; Delete with only an index takes away one character, the A.
    s.Insert(1, L"-");
    s.Delete(0);
    EXPECT_EQ(s, L"-BC");

    CString list(L"a,,b;c");
    std::vector<CString> tokens;
    int at = 0;
    // Tokenize moves the position on with each call and sets it to -1 only when no token is left,
    // so the loop must test the position and not the text. Neighbouring separators count as one:
    // the empty field in "a,,b" yields no token.
    for (CString t = list.Tokenize(L",;", at); at != -1; t = list.Tokenize(L",;", at)) tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<CString>{L"a", L"b", L"c"}));
}

TEST(AfxString, BufferKeepsWhatTheCallerWrote) {
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"hello");
    // Without a length the string ends at the first null the caller wrote. Until this call the
    // object does not know its new length.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"hello");
    p = s.GetBuffer(10);
    p[2] = 0;
    // A given length is taken as it is, even across a null: the string is now h, e, null, l, which
    // makes 4 and not 2.
    s.ReleaseBuffer(4);
    EXPECT_EQ(s.GetLength(), 4);
    CString ansi("abc");
    EXPECT_EQ(ansi, L"abc");
}

// A base with two commands and a derived class that takes one of them over and adds a range.
class CBaseTarget : public CWnd {
    DECLARE_DYNAMIC(CBaseTarget)
public:
    // Handlers of both classes append here, so one list shows which class answered and in what
    // order.
    std::vector<std::wstring> calls;
    void OnOne() { calls.push_back(L"base one"); }
    void OnTwo() { calls.push_back(L"base two"); }
    // The 42 is there to be seen again in the result that OnWndMsg hands back.
    LRESULT OnUser(WPARAM w, LPARAM) { calls.push_back(L"base user " + std::to_wstring(w)); return 42; }
    DECLARE_MESSAGE_MAP()
};
// The second name links this class to its base; IsKindOf follows these links.
IMPLEMENT_DYNAMIC(CBaseTarget, CWnd)
BEGIN_MESSAGE_MAP(CBaseTarget, CWnd)
    ON_COMMAND(1, &CBaseTarget::OnOne)
    ON_BN_CLICKED(2, &CBaseTarget::OnTwo)
    ON_MESSAGE(WM_APP + 5, &CBaseTarget::OnUser)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
    DECLARE_DYNAMIC(CDerivedTarget)
public:
    // Shares command 1 with the base's OnOne, which must then stay silent.
    void OnOneAgain() { calls.push_back(L"derived one"); }
    void OnRange(UINT id) { calls.push_back(L"range " + std::to_wstring(id)); }
    // Control 2 also has a click entry in the base map; only the notification code keeps the two
    // apart.
    void OnChange() { calls.push_back(L"change"); }
    // The handler returns nothing, so its answer travels through the result pointer.
    void OnNotifyRange(UINT id, NMHDR*, LRESULT* result) { calls.push_back(L"notify " + std::to_wstring(id)); *result = 9; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(CDerivedTarget, CBaseTarget)
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(1, &CDerivedTarget::OnOneAgain)
    ON_COMMAND_RANGE(200, 210, &CDerivedTarget::OnRange)
    ON_EN_CHANGE(2, &CDerivedTarget::OnChange)
    ON_NOTIFY_RANGE(LVN_ITEMCHANGED, 300, 301, &CDerivedTarget::OnNotifyRange)
END_MESSAGE_MAP()

TEST(AfxMessageMap, DerivedEntriesWinAndTheRestReachTheBase) {
    CDerivedTarget t;
    LRESULT r = 0;
    EXPECT_TRUE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(1, 0), 0, &r));
    // The derived map knows control 2 only for EN_CHANGE, so the click is looked up further in the
    // base map. The non-zero lParam marks a message from a control; no window stands behind the
    // number.
    EXPECT_TRUE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0x1234, &r));
    EXPECT_TRUE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(2, EN_CHANGE), 0x1234, &r));
    EXPECT_TRUE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(205, 0), 0, &r));
    // The range 200 to 210 includes both ends, so 211 is the first id outside it.
    EXPECT_FALSE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(211, 0), 0, &r));
    // The id is known in both maps but not with this code, so a matching id alone must not be
    // enough.
    EXPECT_FALSE(t.OnWndMsg(WM_COMMAND, MAKEWPARAM(2, EN_KILLFOCUS), 0x1234, &r));
    EXPECT_TRUE(t.OnWndMsg(WM_APP + 5, 3, 0, &r));
    EXPECT_EQ(r, 42);
    NMHDR header{nullptr, 301, static_cast<UINT>(LVN_ITEMCHANGED)};
    EXPECT_TRUE(t.OnWndMsg(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&header), &r));
    EXPECT_EQ(r, 9);
    // The id is changed in the header and in wParam alike, so that both name 302, one past the
    // range.
    header.idFrom = 302;
    EXPECT_FALSE(t.OnWndMsg(WM_NOTIFY, 302, reinterpret_cast<LPARAM>(&header), &r));
    // Six entries for nine messages: the three refused ones must not have called a handler.
    EXPECT_EQ(t.calls, (std::vector<std::wstring>{L"derived one", L"base two", L"change", L"range 205", L"base user 3", L"notify 301"}));
}

TEST(AfxRuntimeClass, KnowsItsBases) {
    CDerivedTarget t;
    EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CDerivedTarget)));
    EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CBaseTarget)));
    EXPECT_TRUE(t.IsKindOf(RUNTIME_CLASS(CWnd)));
    // Both targets descend from CWnd directly, so a sibling branch must not match.
    EXPECT_FALSE(t.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_STREQ(t.GetRuntimeClass()->m_lpszClassName, "CDerivedTarget");
    CDialogEx dlg;
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
    CWnd* none = nullptr;
    EXPECT_EQ(none->GetSafeHwnd(), nullptr);
}

// Names of this process: the x64 and x86 tests run side by side in one prefix.
CString Own(const wchar_t* name) { return CString(name) + CString(std::to_wstring(::GetCurrentProcessId())); }

class ProfileTest : public ::testing::Test {
protected:
    // Clearing beforehand as well keeps values of an earlier, interrupted run with the same
    // process id out of the test. A key that does not exist only gives an error code, which is
    // ignored.
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\" + key); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\" + key); }
    const CString key = Own(L"KV470 Afx Test ");
};

TEST_F(ProfileTest, RegistryProfileLivesUnderKeyAndApplication) {
    CWinApp app(L"Profile Sample");
    AfxWinInit(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_HIDE);
    app.SetRegistryKey(key);
    // Nothing is stored yet, so both reads must return the default passed in.
    EXPECT_EQ(app.GetProfileString(L"Paths", L"Hot", L"none"), L"none");
    EXPECT_EQ(app.GetProfileInt(L"Flags", L"Count", 7), 7u);
    ASSERT_TRUE(app.WriteProfileString(L"Paths", L"Hot", L"C:\\Hot Folder"));
    ASSERT_TRUE(app.WriteProfileInt(L"Flags", L"Count", 3));
    EXPECT_EQ(app.GetProfileString(L"Paths", L"Hot"), L"C:\\Hot Folder");
    EXPECT_EQ(app.GetProfileInt(L"Flags", L"Count", 7), 3u);

    wchar_t value[64] = {};
    // The size goes in as bytes, not characters.
    DWORD size = sizeof(value);
    // Reads past the framework to prove where the value lies: Software, then the key, the
    // application's name and the section.
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Software\\" + key + L"\\Profile Sample\\Paths", L"Hot", RRF_RT_REG_SZ,
                             nullptr, value, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, L"C:\\Hot Folder");
    // A text where a number is expected gives the default.
    ASSERT_TRUE(app.WriteProfileString(L"Flags", L"Count", L"abc"));
    // The default 5 differs from the 3 stored before, so a leftover number could not pass for it.
    EXPECT_EQ(app.GetProfileInt(L"Flags", L"Count", 5), 5u);
    // A null entry name deletes the whole section, so the next read falls back to its default.
    ASSERT_TRUE(app.WriteProfileString(L"Paths", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileString(L"Paths", L"Hot", L"gone"), L"gone");
}

TEST(AfxProfile, WithoutRegistryKeyAnIniFileHoldsIt) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // The temp path ends in a backslash, so the name can be added directly. A full path matters
    // here, because the Windows profile functions look for a bare file name in the Windows folder.
    CString ini = CString(folder) + Own(L"kv_afx_profile_test_") + L".ini";
    ::DeleteFileW(ini);
    CWinApp app(L"Ini Sample");
    app.m_pszProfileName = ini;
    ASSERT_TRUE(app.WriteProfileInt(L"Flags", L"reboot", 0));
    // The stored value is 0 and the default is 1, so a value that was never written would show as
    // 1.
    EXPECT_EQ(::GetPrivateProfileIntW(L"Flags", L"reboot", 1, ini), 0u);
    EXPECT_EQ(app.GetProfileInt(L"Flags", L"reboot", 1), 0u);
    ::DeleteFileW(ini);
}

TEST(AfxFile, WritesReadsSeeksAndReportsFailure) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    CString path = CString(folder) + Own(L"kv_afx_file_test_") + L".bin";
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        ASSERT_TRUE(f.Write("abcdef", 6));
    }
    {
        // modeCreate alone would empty the existing file; modeNoTruncate keeps its six bytes.
        CFile f(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.GetLength(), 6u);
        // Seek returns the new position counted from the start: 6 - 2 = 4.
        EXPECT_EQ(f.Seek(-2, CFile::end), 4u);
        char buffer[8] = {};
        // Only two bytes are left behind position 4. A short read is a success that returns the
        // smaller count, and the zeroed buffer ends the text.
        EXPECT_EQ(f.Read(buffer, 8), 2u);
        EXPECT_STREQ(buffer, "ef");
        ASSERT_TRUE(f.SetLength(3));
        EXPECT_EQ(f.GetLength(), 3u);
    }
    CFile missing;
    // The folder itself is missing, which gives a different error from a missing file in an
    // existing folder.
    EXPECT_FALSE(missing.Open(CString(folder) + L"kv_afx_missing\\x.bin", CFile::modeRead));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(CFile::Remove(path));
}

TEST(AfxFileException, SystemErrorsMapToTheirCauses) {
    struct Case {
        LONG error;
        int cause;
    } cases[] = {
        {NO_ERROR, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::invalidFile},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_NO_MORE_FILES, CFileException::directoryFull},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NO_DATA, CFileException::genericException},
        {12345, CFileException::genericException},
    };
    // The last two rows have no cause of their own and must fall through to the generic one.
    for (const auto& c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;

    // Thrown by value, caught by reference, with its run-time class and its text.
    try {
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, L"C:\\rolls\\a.bin");
        ADD_FAILURE() << "nothing thrown";
    } catch (const CException& e) {
        // Checked with ASSERT because the static_cast below is valid only for this class.
        ASSERT_TRUE(e.IsKindOf(RUNTIME_CLASS(CFileException)));
        const auto& file = static_cast<const CFileException&>(e);
        EXPECT_EQ(file.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(file.m_lOsError, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(file.m_strFileName, L"C:\\rolls\\a.bin");
        wchar_t text[256] = {};
        EXPECT_TRUE(e.GetErrorMessage(text, 256));
        // Only the file name in its brackets is compared, since the system's wording depends on
        // the language of Windows.
        EXPECT_NE(std::wstring(text).find(L"(C:\\rolls\\a.bin)"), std::wstring::npos) << text;
        wchar_t small[8] = {L'x'};
        // Eight places hold seven characters and the closing null; cutting the text still counts
        // as success.
        EXPECT_TRUE(e.GetErrorMessage(small, 8));
        EXPECT_EQ(std::wstring(small).size(), 7u) << "cut to the buffer";
    }
    CFileException none;
    wchar_t text[16] = {L'x'};
    // With no error there is no text: the call returns FALSE, yet it must overwrite the x with an
    // empty string.
    EXPECT_FALSE(none.GetErrorMessage(text, 16));
    EXPECT_EQ(text[0], L'\0');
}

TEST(AfxFileException, FailedOpensAndWritesTellTheirCauseErrorAndFile) {
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const CString path = CString(folder) + Own(L"kv_afx_exception_test_") + L".bin";
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(f.Write("abc", 3));
    }
    struct Open {
        const char* what;
        CString path;
        UINT flags;
        int cause;
        LONG error;
    } opens[] = {
        {"a missing file", CString(folder) + Own(L"kv_afx_missing_") + L".bin", CFile::modeRead,
         CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"a missing folder", CString(folder) + Own(L"kv_afx_missing_") + L"\\x.bin", CFile::modeRead,
         CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& o : opens) {
        CFile f;
        // A new object for each row, so that no cause from the row before can pass the checks.
        CFileException e;
        // Given an exception object, Open fills it in and returns FALSE instead of throwing.
        EXPECT_FALSE(f.Open(o.path, o.flags, &e)) << o.what;
        EXPECT_EQ(e.m_cause, o.cause) << o.what;
        EXPECT_EQ(e.m_lOsError, o.error) << o.what;
        EXPECT_EQ(e.m_strFileName, o.path) << o.what;
    }
    {
        // Held by another handle that shares nothing.
        CFile holder;
        ASSERT_TRUE(holder.Open(path, CFile::modeRead | CFile::shareExclusive));
        CFile f;
        CFileException e;
        // The second open is willing to share everything, but the first handle's mode decides.
        EXPECT_FALSE(f.Open(path, CFile::modeRead | CFile::shareDenyNone, &e));
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(e.m_lOsError, ERROR_SHARING_VIOLATION);
    }
    {
        // Written through a handle opened for reading.
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        CFileException e;
        // The file exists and is open; the write is refused because the handle has read access
        // only.
        EXPECT_FALSE(f.Write("d", 1, &e));
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_lOsError, ERROR_ACCESS_DENIED);
        EXPECT_EQ(e.m_strFileName, path);
    }
    {
        // A pipe whose other end has gone: the write fails with a system error of no own cause.
        const CString pipe = L"\\\\.\\pipe\\" + Own(L"kv_afx_exception_pipe_");
        // An inbound pipe is read by the server, so the client below opens it for writing.
        HANDLE server = ::CreateNamedPipeW(pipe, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        CFile f;
        ASSERT_TRUE(f.Open(pipe, CFile::modeWrite));
        ::CloseHandle(server);
        CFileException e;
        EXPECT_FALSE(f.Write("roll", 4, &e));
        EXPECT_EQ(e.m_cause, CFileException::genericException);
        // Just some system error is asked for, as the cause is what matters here.
        EXPECT_NE(e.m_lOsError, 0);
        EXPECT_EQ(e.m_strFileName, pipe);
    }
    // Each handle was closed at the end of its block, so nothing holds the file any more.
    EXPECT_TRUE(CFile::Remove(path));
}

}  // namespace
