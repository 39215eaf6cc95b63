// Log-line formatting in the native build: the wide format conventions, cutting, routine names.
#include "common/ZULLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> g_records;
void Sink(int level, const char* text) { g_records.emplace_back(level, text); }

struct SinkScope {
    SinkScope() {
        g_records.clear();
        ZULSetNativeLogSink(&Sink);
    }
    ~SinkScope() { ZULSetNativeLogSink(nullptr); }
};

TEST(LogFormat, QualifiedNamesFromPrettyFunctionNames) {
    const struct { const char* pretty; const char* name; } cases[] = {
        {"int CFoo::Bar(int)", "CFoo::Bar"},
        {"CPrinterDBAccessor::CPrinterDBAccessor()", "CPrinterDBAccessor::CPrinterDBAccessor"},
        {"static CZULLogClient* CZULLogClient::GetInstance()", "CZULLogClient::GetInstance"},
        {"int ZULUtilGetModulePath(int, int, int, int, wchar_t*)", "ZULUtilGetModulePath"},
        {"std::vector<int, std::allocator<int> > ns::Make(const char*)", "ns::Make"},
        {"void ns::C<T>::f() [with T = int]", "ns::C<T>::f"},
        {"bool CFoo::operator()(int) const", "CFoo::operator()"},
        {"int {anonymous}::Helper(int)", "Helper"},
        {"void {anonymous}::C::F()", "C::F"},
        {"TestBody", "TestBody"},
    };
    for (const auto& c : cases) {
        char out[256];
        ZULQualifiedName(c.pretty, out, sizeof(out));
        EXPECT_STREQ(out, c.name) << c.pretty;
    }
    char tiny[5];
    EXPECT_EQ(ZULQualifiedName("void Abcdefgh()", tiny, sizeof(tiny)), 4u);
    EXPECT_STREQ(tiny, "Abcd");
    EXPECT_STREQ(ZULBaseFileName("..\\..\\Common\\Utility\\DB\\PrinterDBAccessor.cpp"), "PrinterDBAccessor.cpp");
    EXPECT_STREQ(ZULBaseFileName("/work/main/common/ZULLog.cpp"), "ZULLog.cpp");
    EXPECT_STREQ(ZULBaseFileName("plain.cpp"), "plain.cpp");
}

TEST(LogFormat, WideFormatsUseTheWindowsConventions) {
    wchar_t* w = ZULFormatStringW(L"%s|%S|%c|%5d|%I64d|%%|%ls", L"wide", "narrow", L'c', 42, static_cast<long long>(1) << 40, L"l");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, L"wide|narrow|c|   42|1099511627776|%|l");
    free(w);
}

TEST(LogFormat, CutsAndTerminates) {
    char buffer[8];
    va_list none;
    auto format = [&](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        int n = ZULVFormatA(buffer, sizeof(buffer), fmt, args);
        va_end(args);
        return n;
    };
    (void)none;
    EXPECT_EQ(format("%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(format("%s", "12345678"), -1);
    EXPECT_STREQ(buffer, "1234567");
    wchar_t* w = ZULFormatStringW(L"%s", std::wstring(600, L'w').c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::wstring(w), std::wstring(511, L'w'));
    free(w);
}

TEST(LogFormat, MessageAndCheckLinesReachTheSink) {
    SinkScope scope;
    int line = __LINE__ + 1;
    ZUL_LOG(3, "n=%d", 5);
    ZUL_LOG_W(2, L"w=%s", L"x\u00e9");
    ZULLogCheckThrowValue("a\\b.cpp", 9, "x < 1", -1004, 3);
    ASSERT_EQ(g_records.size(), 3u);
    EXPECT_EQ(g_records[0].first, 3);
    EXPECT_EQ(g_records[0].second, "[ZUL]log_format_test.cpp(" + std::to_string(line) +
                                       ")\tLogFormat_MessageAndCheckLinesReachTheSink_Test::TestBody\tn=5\n");
    EXPECT_EQ(g_records[1].first, 2);
    EXPECT_NE(g_records[1].second.find("\tw=x?\n"), std::string::npos) << g_records[1].second;
    EXPECT_EQ(g_records[2].second, "[ZUL]a\\b.cpp(9)\tx < 1\t-1004\t[3]\n");
}

}  // namespace
