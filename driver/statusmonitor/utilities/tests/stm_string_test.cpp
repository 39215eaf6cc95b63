// CStmString: sharing and copy-before-write, the shared empty buffer, the text operations,
// formatting and its size bound, replacing (every build).
#include "driver/statusmonitor/utilities/StmString.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

std::wstring W(const CStmString& s) { return std::wstring(s.c_str(), s.GetLength()); }

size_t Bound(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = CStmString::FormatLength(format, args);
    va_end(args);
    return n;
}

TEST(StmString, TheSharedEmptyBufferIsNeverCounted) {
    const StmStringHeader* empty = CStmString().Header();
    EXPECT_EQ(empty->refs, -1);
    {
        CStmString a;
        CStmString b(a);
        CStmString c;
        c = a;
        c = L"";
        CStmString d(static_cast<const wchar_t*>(nullptr));
        EXPECT_EQ(a.Header(), empty);
        EXPECT_EQ(b.Header(), empty);
        EXPECT_EQ(c.Header(), empty);
        EXPECT_EQ(d.Header(), empty);
        d.Empty();
        c += L"";
    }
    EXPECT_EQ(empty->refs, -1);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(CStmString().c_str()[0], L'\0');
}

TEST(StmString, CopiesShareUntilOneChanges) {
    CStmString a(L"cartridge");
    CStmString b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.Header()->refs, 2);
    b.SetAt(0, L'C');
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ(W(a), L"cartridge");
    EXPECT_EQ(W(b), L"Cartridge");
    EXPECT_EQ(a.Header()->refs, 1);
    CStmString c;
    c = a;
    EXPECT_EQ(a.Header()->refs, 2);
    c += L"s";  // a shared buffer is never written
    EXPECT_EQ(W(a), L"cartridge");
    EXPECT_EQ(W(c), L"cartridges");
    EXPECT_EQ(c.Header()->capacity, 10);  // exactly the joined length
}

TEST(StmString, AppendsInPlaceOnlyWhenThereIsRoom) {
    CStmString s(L"ink");
    wchar_t* buffer = s.GetBuffer(10);
    EXPECT_EQ(s.GetLength(), 3u);
    buffer[3] = L'!';
    buffer[4] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(W(s), L"ink!");
    const wchar_t* before = s.c_str();
    s += L"abc";
    EXPECT_EQ(s.c_str(), before);  // capacity 10 holds 7
    s += L"defghij";
    EXPECT_NE(s.c_str(), before);
    EXPECT_EQ(W(s), L"ink!abcdefghij");
}

TEST(StmString, GetBufferReleaseBufferTakesTheFirstZero) {
    CStmString s;
    wchar_t* buffer = s.GetBuffer(10);
    buffer[0] = L'a';
    buffer[1] = L'b';
    buffer[2] = L'c';
    buffer[3] = 0;
    s.ReleaseBuffer(9);  // the length argument is not used
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(W(s), L"abc");
}

TEST(StmString, PiecesAndTrimming) {
    const CStmString seven(L"ABCDEFG");
    EXPECT_EQ(W(seven.Mid(5, 10)), L"FG");
    EXPECT_EQ(W(seven.Mid(9)), L"");
    EXPECT_EQ(W(seven.Mid(2)), L"CDEFG");
    EXPECT_EQ(W(seven.Mid(7, 1)), L"");
    EXPECT_EQ(W(CStmString(L"abc").Left(100)), L"abc");
    EXPECT_EQ(W(seven.Left(2)), L"AB");
    EXPECT_EQ(W(seven.Right(3)), L"EFG");
    EXPECT_EQ(seven.Right(100).c_str(), seven.c_str());  // the whole string is shared
    CStmString padded(L" \t name \r\n");
    CStmString shared(padded);
    padded.TrimRight();
    EXPECT_EQ(W(padded), L" \t name");
    padded.TrimLeft();
    EXPECT_EQ(W(padded), L"name");
    EXPECT_EQ(W(shared), L" \t name \r\n");
    EXPECT_EQ(W(CStmString(L"a") + CStmString(L"b")), L"ab");
    EXPECT_EQ(W(L"x" + CStmString(L"y")), L"xy");
    EXPECT_EQ((CStmString() + L"").Header(), CStmString().Header());
}

TEST(StmString, NarrowText) {
    EXPECT_EQ(W(CStmString("plain text")), L"plain text");
    EXPECT_EQ(CStmString(static_cast<const char*>(nullptr)).GetLength(), 0u);
    CStmString s(L"old");
    s = "";
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StmString, Formatting) {
    CStmString s;
    s.Format(L"%s=%d, %S (%c) %5.1f%%", L"count", 42, "narrow", L'x', 2.5);
    EXPECT_EQ(W(s), L"count=42, narrow (x)   2.5%");
    s.Format(nullptr);
    EXPECT_EQ(W(s), L"count=42, narrow (x)   2.5%");  // unchanged
    s.Format(L"%08X;%-4d|", 0xBEEFu, 7);
    EXPECT_EQ(W(s), L"0000BEEF;7   |");
}

TEST(StmString, FormatBoundIsLinearInTheText) {
    EXPECT_EQ(Bound(L"%s", static_cast<const wchar_t*>(nullptr)), 6u);
    EXPECT_EQ(Bound(L"%s", L""), 1u);
    EXPECT_EQ(Bound(L"%10s", L"abc"), 10u);
    EXPECT_EQ(Bound(L"%.2s", L"abcdef"), 2u);
    EXPECT_EQ(Bound(L"%S|%hs", "abcd", "xy"), 4u + 1u + 2u);
    EXPECT_EQ(Bound(L"%d%x", 1, 2), 64u);
    EXPECT_EQ(Bound(L"%40.10d", 1), 50u);
    EXPECT_EQ(Bound(L"%f", 1.0), 128u);
    EXPECT_EQ(Bound(L"%c%C", L'a', L'b'), 4u);
    EXPECT_EQ(Bound(L"%#x", 1), 34u);
    EXPECT_EQ(Bound(L"%*d", 40, 1), 40u);
    EXPECT_EQ(Bound(L"100%%"), 4u);
    // 10 000 literal characters cost 10 000, not 50 million.
    const std::wstring text(10000, L'a');
    EXPECT_EQ(Bound(text.c_str()), 10000u);
    CStmString s;
    s.Format(L"%s", text.c_str());
    EXPECT_EQ(s.GetLength(), 10000u);
}

TEST(StmString, ReplaceInOnePass) {
    CStmString s(L"%ink%abcde%ink%");
    EXPECT_EQ(s.Replace(L"%ink%", L"Black"), 15u);
    EXPECT_EQ(W(s), L"BlackabcdeBlack");
    CStmString unchanged(L"no placeholder");
    const wchar_t* before = unchanged.c_str();
    EXPECT_EQ(unchanged.Replace(L"%btn%", L"OK"), 0u);
    EXPECT_EQ(unchanged.c_str(), before);
    // A replacement that holds the searched text ends (it is not searched again).
    CStmString loop(L"a\\b\\c");
    EXPECT_EQ(loop.Replace(L"\\", L"\\\\"), 7u);
    EXPECT_EQ(W(loop), L"a\\\\b\\\\c");
    CStmString gone(L"SOFTWARE\\Key");
    EXPECT_EQ(gone.Replace(L"SOFTWARE\\Key", L""), 0u);
    EXPECT_TRUE(gone.IsEmpty());
    CStmString shared(L"x%cnt%");
    CStmString copy(shared);
    EXPECT_EQ(copy.Replace(L"%cnt%", L"3"), 2u);
    EXPECT_EQ(W(shared), L"x%cnt%");
}

}  // namespace
