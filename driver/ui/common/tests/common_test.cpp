// The bounded string helpers and the log formatters of the driver configuration module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/common/SafeString.h"
#include "common/ZULLog.h"

namespace kv::driverui {
namespace {

// Runs each case against a prefilled buffer and compares the result, the text left behind and the
// hook's counter, so a cut that is not reported cannot pass.
TEST(SafeString, CopiesAreTerminatedAndReportWhetherTheTextFitted) {
    struct Case { const wchar_t* source; std::size_t size; int result; const wchar_t* kept; bool hook; };
    const Case cases[] = {
        {L"abc", 4, 1, L"abc", false},
        {L"abcd", 4, 0, L"abc", true},   // cut: the last slot is the terminator
        {L"", 1, 1, L"", false},
        {L"abc", 0, 0, L"####", true},   // size 0 writes nothing
    };
    for (const Case& c : cases) {
        // Four marks and a terminator: the case with size 0 leaves them all, and the fifth slot
        // lets the comparison of "####" end.
        wchar_t buffer[5] = {L'#', L'#', L'#', L'#', 0};
        const unsigned long before = BoundedFailureCount();
        EXPECT_EQ(SafeStrCopyW(buffer, c.size, c.source), c.result) << c.size;
        EXPECT_STREQ(buffer, c.kept) << c.size;
        EXPECT_EQ(BoundedFailureCount() != before, c.hook) << c.size;
    }
    wchar_t buffer[8];
    // The limit of 3 ends the copy before the source does, and that counts as a full success.
    EXPECT_EQ(SafeStrNCopyW(buffer, 8, L"abcdef", 3), 1);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(SafeStrNCopyW(buffer, 8, L"abc", kMaxBoundedSource + 1), 0);
    EXPECT_EQ(buffer[0], 0) << "a source limit out of range empties the destination";
    char narrow[3];
    // Size 3 has room for two letters and the terminator, so "xyz" keeps "xy".
    EXPECT_EQ(SafeStrCopyA(narrow, 3, "xyz"), 0);
    EXPECT_STREQ(narrow, "xy");
    char16_t text[4];
    // Three characters and the terminator fill the four slots exactly.
    EXPECT_EQ(SafeStrCopyU16(text, 4, u"KV4"), 1);
    EXPECT_EQ(std::u16string(text), u"KV4");
}

TEST(SafeString, FormatAndLength) {
    wchar_t buffer[6];
    // "12-34" has five characters, which with the terminator fill the six slots.
    EXPECT_EQ(SafeFormatW(buffer, 6, L"%d-%d", 12, 34), 1) << "exactly size-1 characters fit";
    EXPECT_STREQ(buffer, L"12-34");
    // "123-456" needs eight slots, so five characters are kept and the result is 0.
    EXPECT_EQ(SafeFormatW(buffer, 6, L"%d-%d", 123, 456), 0);
    EXPECT_EQ(std::wstring(buffer), L"123-4");
    EXPECT_EQ(SafeStrLenW(L"abc", 4), 3u);
    // The maximum must cover the terminator too: "abc" is measured with 4 but not with 3.
    EXPECT_EQ(SafeStrLenW(L"abc", 3), 0u) << "no terminator within the maximum";
    EXPECT_EQ(SafeStrLenW(nullptr, 4), 0u);
}


TEST(SafeString, NarrowCopiesLengthsAndLimits) {
    struct Case { const char* source; std::size_t size; std::size_t m; int result; const char* kept; };
    const Case cases[] = {
        {"abcdef", 10, 0, 1, ""},     // m = 0: empty and fitted
        {"abcdef", 10, 3, 1, "abc"},  // the first three letters fit
        {"abcdef", 4, 6, 0, "abc"},   // six letters into four slots: cut
        {"ab", 10, 6, 1, "ab"},       // the terminator comes first
    };
    for (const Case& c : cases) {
        char buffer[10];
        // Filled without any terminator, so the comparison below relies on the one the copy
        // writes.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(SafeStrNCopyA(buffer, c.size, c.source, c.m), c.result) << c.m << " into " << c.size;
        EXPECT_STREQ(buffer, c.kept) << c.m << " into " << c.size;
    }
    // Four letters and no terminator, so a maximum of 4 covers the whole array and finds no end.
    char buffer[4] = {'x', 'y', 'z', 'w'};
    const unsigned long before = BoundedFailureCount();
    EXPECT_EQ(SafeStrLenA(buffer, 4), 0u) << "no terminator within the maximum";
    // The same 0 as the line above but no failure, which is why the counter is compared next.
    EXPECT_EQ(SafeStrLenA("", 4), 0u);
    EXPECT_EQ(BoundedFailureCount(), before + 1) << "only the unterminated buffer runs the hook";
    EXPECT_EQ(SafeStrLenA("abc", kMaxBoundedSize + 1), 0u);
    EXPECT_EQ(SafeStrLenA("abc", 10), 3u);
}

TEST(SafeString, AppendKeepsTheTextAndTheLastByte) {
    std::vector<char> full(kSafeCatSize, 'a');
    // The terminator sits in the last slot, so one slot is free for the append: enough for an
    // empty source, too little for "b".
    full[519] = 0;  // 519 characters
    EXPECT_EQ(SafeStrCatA(full.data(), ""), 1) << "an empty source fits";
    const std::vector<char> before = full;
    // The "b" goes into that slot for a moment and is then replaced by the terminator, which is
    // how the buffer ends up unchanged.
    EXPECT_EQ(SafeStrCatA(full.data(), "b"), 0);
    EXPECT_EQ(full, before) << "a full buffer stays as it was";

    std::vector<char> buffer(kSafeCatSize, 0);
    // Three bytes, so the terminator is copied along with "KV".
    std::memcpy(buffer.data(), "KV", 3);
    EXPECT_EQ(SafeStrCatA(buffer.data(), "470"), 1);
    EXPECT_STREQ(buffer.data(), "KV470");
    const std::string tail(600, 'z');
    // After "KV470" 514 of the 600 letters fit, which makes 519 characters and the terminator.
    EXPECT_EQ(SafeStrCatA(buffer.data(), tail.c_str()), 0);
    EXPECT_EQ(std::strlen(buffer.data()), 519u) << "as much of the source as fits";
    EXPECT_EQ(std::string(buffer.data(), 5), "KV470");

    std::vector<char> unterminated(kSafeCatSize, 'q');
    const unsigned long failures = BoundedFailureCount();
    EXPECT_EQ(SafeStrCatA(unterminated.data(), "x"), 0);
    EXPECT_EQ(unterminated, std::vector<char>(kSafeCatSize, 'q')) << "nothing written without a terminator";
    EXPECT_EQ(BoundedFailureCount(), failures + 1);
}

TEST(SafeString, WideBufferSetsAndFormatsWithinItsSize) {
    // An empty buffer is a state the caller may have, not a bounded failure, so Set and Format
    // return 0 and the counter stays still.
    CWideBuffer empty(0);
    const unsigned long before = BoundedFailureCount();
    EXPECT_EQ(empty.Set(L"x"), 0);
    EXPECT_EQ(empty.Format(L"%d", 1), 0);
    EXPECT_EQ(BoundedFailureCount(), before) << "an empty buffer fails without the hook";
    EXPECT_EQ(empty.m_pText, nullptr);
    EXPECT_EQ(CWideBuffer(-3).m_nChars, 0);

    CWideBuffer name(6);
    EXPECT_EQ(name.m_nChars, 6);
    EXPECT_EQ(name.m_nBytes, static_cast<int>(6 * sizeof(wchar_t)));
    EXPECT_EQ(name.Set(L"KV470"), 1);
    EXPECT_STREQ(name.m_pText, L"KV470");
    // A null source is refused before the array is cleared, so the text set above is still there.
    EXPECT_EQ(name.Set(nullptr), 0);
    // Cut to five characters this is "KV470" again, so the result of 0 is what shows the cut.
    EXPECT_EQ(name.Set(L"KV470 Printer"), 0);
    EXPECT_STREQ(name.m_pText, L"KV470");
    EXPECT_EQ(name.Format(L"%d/%d", 1, 2), 1);
    // Compares all six slots, not just the text: without the clearing, letters of "KV470" would
    // remain behind "1/2".
    EXPECT_EQ(std::wstring(name.m_pText, 6), std::wstring(L"1/2\0\0\0", 6)) << "the whole array is cleared first";
    // Seven digits meet six slots, so "12345" and the terminator remain.
    EXPECT_EQ(name.Format(L"%d", 1234567), 0);
    EXPECT_STREQ(name.m_pText, L"12345");
}

TEST(SafeString, FormatAnsiAllocCutsAt511) {
    char* text = FormatAnsiAlloc("%s(%d)", "psh_main", 42);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "psh_main(42)");
    std::free(text);
    const std::string longText(700, 'k');
    // 700 letters do not fit in 512 bytes; the caller gets the cut text and no sign of the cut.
    text = FormatAnsiAlloc("%s", longText.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 511u);
    std::free(text);
    EXPECT_EQ(FormatAnsiAlloc(nullptr), nullptr);
}

#ifndef _WIN32
// The sink is a plain function without a context argument, so the lines it collects have to be
// global.
std::vector<std::pair<int, std::string>> g_lines;
void Sink(int level, const char* text) { g_lines.emplace_back(level, text); }

TEST(DrvLog, LinesOfTheModulesFormReachTheChannel) {
    g_lines.clear();
    ZULSetNativeLogSink(Sink);
    // The calls run first and the sink is removed before the assertions, since a failing ASSERT
    // leaves the test at once and would leave the sink installed.
    EXPECT_GT(KV_DRV_LOG_W(5, "ZULGetSummaryInfo", L"In."), 0);
    EXPECT_GT(KV_DRV_LOG_CHECK("GetCustomMediaHandle() != NULL", -1002), 0);
    // Eight bytes hold seven characters, "longer " with its blank, and the line is sent although
    // it was cut.
    EXPECT_EQ(DebugLogPrintfA(3, 8, "%s", "longer than eight"), -1) << "cut to the buffer";
    EXPECT_EQ(DbgLogPrintfW(3, 0, L"x"), 0) << "nothing sent for a size of 0";
    EXPECT_EQ(DbgLogPrintfW(3, 16, nullptr), 0);
    ZULSetNativeLogSink(nullptr);
    // Five calls give three lines: the size of 0 and the null format send nothing.
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0].first, 5);
    // Searching backwards from position 0 can match just at the start, so this tests the prefix
    // and the bare file name.
    EXPECT_EQ(g_lines[0].second.rfind("[QYD]common_test.cpp(", 0), 0u) << g_lines[0].second;
    EXPECT_NE(g_lines[0].second.find(")\tZULGetSummaryInfo\tIn.\n"), std::string::npos) << g_lines[0].second;
    EXPECT_EQ(g_lines[1].first, 1);
    EXPECT_NE(g_lines[1].second.find("\tGetCustomMediaHandle() != NULL\t-1002\n"), std::string::npos) << g_lines[1].second;
    EXPECT_EQ(g_lines[2].second, "longer ");
}
#else
// No sink collects lines in this build, so the test looks at return values alone; the -1 for a cut
// line comes from the formatting and does not depend on a reader.
TEST(DrvLog, FormattersWithoutAReaderDropTheLine) {
    EXPECT_GT(KV_DRV_LOG_W(5, "ZULGetSummaryInfo", L"In."), 0);
    EXPECT_EQ(DebugLogPrintfA(3, 8, "%s", "longer than eight"), -1);
    EXPECT_EQ(DbgLogPrintfW(3, -1, L"x"), 0);
}
#endif

}  // namespace
}  // namespace kv::driverui
