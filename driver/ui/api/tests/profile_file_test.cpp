// The text profile parser: value lists, sections and keys, the #if chains, line breaks and
// 0x1A bytes, double-byte characters of a double-byte code page, enumeration on a copy, and
// (Windows) the file buffer.
#include "driver/ui/api/CodePage.h"
#include "driver/ui/api/QyUtilProfileFile.h"
#if defined(_WIN32)
#include "driver/ui/api/QyUtilFileBuffer.h"

#include <windows.h>

#include <fstream>
#endif

#include <gtest/gtest.h>

#include <string>

using namespace kv::driverui;

namespace {

// "[section]key=<v1><v2>..." for every section and key, in map order.
std::string Dump(const QyUtilProfileFile& file)
{
    std::string out;
    for (const auto& [section, keys] : file) {
        out += "[" + section + "]";
        for (const auto& [key, values] : keys) {
            out += key + "=";
            // Each value gets its own brackets, so an empty list and an empty value stay apart:
            // "Key=" dumps as "Key=;" and "Key=," as "Key=<><>;".
            for (const auto& v : values) out += "<" + v + ">";
            out += ";";
        }
    }
    return out;
}

// Passes the string's own size instead of relying on a terminator, so NUL bytes inside a case's
// text reach the parser. An empty string becomes length 0, which the parser answers with 2.
std::int32_t Parse(QyUtilProfileFile& file, const std::string& text)
{
    return file.Parse(text.data(), static_cast<std::int32_t>(text.size()));
}

// Sets the lead-byte code page for one scope and puts the former one back, also when an ASSERT
// leaves the test early. Scopes in one function nest, because they are destroyed in reverse order.
struct CodePageScope {
    // The initializer reads the old page before the body sets the new one; the other way round,
    // the destructor would restore the wrong page.
    explicit CodePageScope(std::uint32_t cp) : previous(LeadByteCodePage()) { SetLeadByteCodePage(cp); }
    ~CodePageScope() { SetLeadByteCodePage(previous); }
    std::uint32_t previous;
};

// One parse: the input, the expected return code and the expected Dump afterwards. The content is
// compared for failing codes too, because keys stored before the failing line remain.
struct Case {
    const char* name;
    std::string text;
    std::int32_t code;
    std::string content;
};

}  // namespace

// Each list is written as the value of one key, and the whole map is compared. An unquoted value
// ends at a blank, comma or semicolon, and only a comma starts another value: "x y" gives just x,
// while "1," gives 1 and an empty value. Inside quotes a comma is text and a doubled quote stands
// for one.
TEST(ProfileFile, ValueListsAsWritten)
{
    const CodePageScope western(1252);
    const struct {
        std::string written;
        std::string values;
    } cases[] = {
        {"a, \"b,c\" ,d", "<a><b,c><d>"},
        {"1,", "<1><>"},
        {",", "<><>"},
        {"", ""},
        {"x y", "<x>"},
        {"\"say \"\"hi\"\"\"", "<say \"hi\">"},
        {"1 ; a comment", "<1>"},
        {";x", ""},
        {"\"open, to the end", "<open, to the end>"},
        {"\"\",x", "<><x>"},
        {"a,,b", "<a><><b>"},
        {"a , b ,  ", "<a><b><>"},
        {"a;b", "<a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        QyUtilProfileFile file;
        // ASSERT leaves the whole test, so the first list that fails to parse hides the ones after
        // it; the trace names that list.
        ASSERT_EQ(Parse(file, "[S]\nKey=" + c.written + "\n"), 0);
        EXPECT_EQ(Dump(file), "[S]Key=" + c.values + ";");
    }
}

// A malformed header or key line gives 3; a directive error, or a key repeated within one section,
// gives 7. WIN32 is the symbol that holds, MAC and MACOSX do not, whatever platform runs the test.
TEST(ProfileFile, SectionsKeysDirectivesAndLineBreaks)
{
    const CodePageScope western(1252);
    // The NUL case states its length of 12, since a string built from the literal alone would end
    // after "a=1". Keys differ by case and sort by unsigned byte: B (0x42), a (0x61), b (0x62),
    // then 0xC0.
    const Case cases[] = {
        {"only comments and headers", "; note\r\n\r\n[A]\n  [B]\n\n", 0, ""},
        {"header with blanks and ;", "[Name ; x]\nk=1", 0, "[Name ; x]k=<1>;"},
        {"header without ]", "[Name\nk=1", 3, ""},
        {"text after ]", "[A]junk\nk=1", 0, "[A]k=<1>;"},
        {"keys before any header", "k=1\n[S]\nk=2\n", 0, "[]k=<1>;[S]k=<2>;"},
        {"duplicate under two same headers", "[A]\nk=1\n[A]\nk=2\n", 7, "[A]k=<1>;"},
        {"one key in two sections", "[A]\nk=1\n[B]\nk=2\n", 0, "[A]k=<1>;[B]k=<2>;"},
        {"two headers, one section", "[A]\na=1\n[B]\n[A]\nb=2\n", 0, "[A]a=<1>;b=<2>;"},
        {"keys in byte order", "[S]\nb=1\nB=2\na=3\n\xC0=4\n", 0, "[S]B=<2>;a=<3>;b=<1>;\xC0=<4>;"},
        {"key value", "k value\n", 3, ""},
        {"key;x", "k;x=1\n", 3, ""},
        {"lone key", "k\n", 3, ""},
        {"blanks around =", "  k  =  v  \n", 0, "[]k=<v>;"},
        {"empty key ignored", "=x\n", 0, ""},
        {"empty list", "Key=\n", 0, "[]Key=;"},
        {"two empty values", "Key=,\n", 0, "[]Key=<><>;"},
        {"a failure keeps what came before", "a=1\n[bad\nb=2\n", 3, "[]a=<1>;"},
        {"if/else, the first counts", "#if WIN32\nk=1\n#else\nk=2\n#endif\n", 0, "[]k=<1>;"},
        {"inactive lines are not examined", "#if MACOSX\n[broken\nk=x y z\n#else\nk=2\n#endif", 0, "[]k=<2>;"},
        {"if WIN32 / elif MAC / else", "#if WIN32\na=1\n#elif MAC\nb=2\n#else\nc=3\n#endif\nd=4", 0,
         "[]a=<1>;d=<4>;"},
        {"if MAC / elif WIN32 / else", "#if MAC\na=1\n#elif WIN32\nb=2\n#else\nc=3\n#endif", 0, "[]b=<2>;"},
        {"if MACOSX / elif MAC / else", "#if MACOSX\na=1\n#elif MAC\nb=2\n#else\nc=3\n#endif", 0, "[]c=<3>;"},
        {"directives with blanks and comments", "  #  if   WIN32 ; x\nk=1\n# endif WIN32 trailing\n", 0, "[]k=<1>;"},
        {"a block left open", "#if WIN32\nk=1", 0, "[]k=<1>;"},
        {"directives inside an inactive block", "#if MAC\n#if WIN32\n", 7, ""},
        {"endif first", "#endif\nk=1\n", 7, ""},
        {"else after else", "#if WIN32\n#else\n#else\n", 7, ""},
        {"if inside a block", "#if WIN32\n#if WIN32\n", 7, ""},
        {"elif after else", "#if WIN32\n#else\n#elif MAC\n", 7, ""},
        {"upper-case directive", "#IF WIN32\n", 7, ""},
        {"missing symbol", "#if\n", 7, ""},
        {"unknown symbol", "#if LINUX\n", 7, ""},
        {"a # comment", "# just a remark\n", 7, ""},
        {"else without symbol", "#if MAC\na=1\n#else\nb=2\n#endif", 0, "[]b=<2>;"},
        {"0x1A inside a line vanishes", "A=1\x1A\r\n", 0, "[]A=<1>;"},
        {"last line without a break", "A=1\nB=2", 0, "[]A=<1>;B=<2>;"},
        {"last line followed by 0x1A only", "A=1\nB=2\x1A\x1A", 0, "[]A=<1>;B=<2>;"},
        {"CR alone breaks a line", "a=1\rb=2\r\rc=3", 0, "[]a=<1>;b=<2>;c=<3>;"},
        {"a NUL ends a line's text", std::string("a=1\0junk\nb=2", 12), 0, "[]a=<1>;b=<2>;"},
        {"only 0x1A", "\x1A\x1A", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QyUtilProfileFile file;
        // EXPECT lets the remaining cases run after a mismatch and still shows the content that
        // belongs to a wrong code.
        EXPECT_EQ(Parse(file, c.text), c.code);
        EXPECT_EQ(Dump(file), c.content);
    }
}

TEST(ProfileFile, NoInputAndAReparseReplacesEverything)
{
    QyUtilProfileFile file;
    ASSERT_EQ(Parse(file, "[A]\nk=1\n"), 0);
    EXPECT_EQ(file.Parse(nullptr, 5), 2);
    EXPECT_TRUE(file.empty()) << "a parse empties the map first";
    ASSERT_EQ(Parse(file, "[A]\nk=1\n"), 0);
    // A zero or negative length gives 2 even though the text pointer is valid.
    EXPECT_EQ(file.Parse("k=1", 0), 2);
    EXPECT_EQ(file.Parse("k=1", -1), 2);
    // The calls with no input left the map empty, so it is filled again to give the next parse
    // something to replace.
    ASSERT_EQ(Parse(file, "[A]\nk=1\n"), 0);
    ASSERT_EQ(Parse(file, "[B]\nj=2\n"), 0);
    EXPECT_EQ(Dump(file), "[B]j=<2>;");
    // The directive state starts again too: an open block of the last text does not carry over.
    ASSERT_EQ(Parse(file, "#if MAC\n"), 0);
    // If the open MAC block were still in force, this #if would count as nested and give 7.
    EXPECT_EQ(Parse(file, "#if WIN32\nk=1\n"), 0);
}

// Under code page 932 the bytes 0x81 and 0x82 are lead bytes, and the byte after one belongs to
// the character, whatever it would mean alone. In k="\x82"b",c the second quote is a trail byte,
// so the value runs on to the third quote and c follows as a second value.
TEST(ProfileFile, DoubleByteCharactersStayWhole)
{
    const CodePageScope japanese(932);
    // A CR taken as a trail byte leaves the LF after it to break the line, whereas a taken LF
    // joins two lines. A lead byte at the very end has no partner and is read as a key without
    // "=", hence 3.
    const Case cases[] = {
        {"lead byte before a quote in a quoted value", "k=\"\x82\"b\",c", 0, "[]k=<\x82\"b><c>;"},
        {"lead byte before a comma in an unquoted value", "k=\x82,x", 0, "[]k=<\x82,x>;"},
        {"lead byte before = in a key", "\x82=1=2", 0, "[]\x82=1=<2>;"},
        {"lead byte before ] in a header", "[\x82]]\nk=1", 0, "[\x82]]k=<1>;"},
        {"lead byte before LF joins the lines", "k=\x82\nx=1\n", 0, "[]k=<\x82\nx=1>;"},
        {"lead byte before CR", "k=\x81\r\nx=1\n", 0, "[]k=<\x81\r>;x=<1>;"},
        {"lead byte before 0x1A keeps it", "k=\x82\x1A\n", 0, "[]k=<\x82\x1A>;"},
        {"lead byte as the last byte", "k=1\n\x82", 3, "[]k=<1>;"},
        {"lead byte before a blank in a value", "k=\x82 x", 0, "[]k=<\x82 x>;"},
        {"lead byte before ; is not a comment", "k=\x82;x", 0, "[]k=<\x82;x>;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QyUtilProfileFile file;
        EXPECT_EQ(Parse(file, c.text), c.code);
        EXPECT_EQ(Dump(file), c.content);
    }
    EXPECT_TRUE(IsLeadByte("\x82x"));
    EXPECT_FALSE(IsLeadByte("\x82")) << "no trail byte";
    // Only the first byte pointed at is examined, not the rest of the string.
    EXPECT_FALSE(IsLeadByte("a\x82"));
    EXPECT_FALSE(IsLeadByte(nullptr));
    // The same bytes in a single-byte code page are bytes of their own.
    const CodePageScope western(1252);
    QyUtilProfileFile file;
    // With 1252 in force the comma separates again: two values, where 932 gave the single value
    // "\x82,x".
    EXPECT_EQ(Parse(file, "k=\x82,x"), 0);
    EXPECT_EQ(Dump(file), "[]k=<\x82><x>;");
}

TEST(ProfileFile, LookupAndEnumerationOnACopy)
{
    QyUtilProfileFile file;
    ASSERT_EQ(Parse(file, "[S]\nb=2,3\na=1\n[T]\nx=\n"), 0);
    // Both start out opposite to a plain miss: found must be turned to false, and the value list
    // must survive untouched.
    ProfileValues values{"kept"};
    bool found = true;
    EXPECT_EQ(file.GetValues("S", "c", values, found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(values, ProfileValues{"kept"}) << "left as it was";
    EXPECT_EQ(file.GetValues("s", "a", values, found), 0);
    EXPECT_FALSE(found) << "case-sensitive";
    EXPECT_EQ(file.GetValues("S", "b", values, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(values, (ProfileValues{"2", "3"}));

    bool hasKeys = false;
    ASSERT_EQ(file.BeginSection("S", hasKeys), 0);
    ASSERT_TRUE(hasKeys);
    // The content changes meanwhile; the enumeration goes on over its copy.
    ASSERT_EQ(Parse(file, "[Other]\nz=9\n"), 0);
    std::string key;
    // Starts as true so that the first NextKey has to clear it.
    bool isLast = true;
    // Keys come in map order, so a precedes b although b was written first.
    ASSERT_EQ(file.NextKey(key, values, isLast), 0);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(values, ProfileValues{"1"});
    EXPECT_FALSE(isLast);
    ASSERT_EQ(file.NextKey(key, values, isLast), 0);
    EXPECT_EQ(key, "b");
    // The flag arrives together with the last key, not through a further call that finds nothing.
    EXPECT_TRUE(isLast);

    // A section that does not exist leaves the last copy in place.
    ASSERT_EQ(file.BeginSection("S", hasKeys), 0);
    EXPECT_FALSE(hasKeys);
    ASSERT_EQ(file.BeginSection("Other", hasKeys), 0);
    EXPECT_TRUE(hasKeys);
    ASSERT_EQ(file.BeginSection("Missing", hasKeys), 0);
    EXPECT_FALSE(hasKeys);
    // The copy taken for "Other" is still at its start, so its single key comes out as both first
    // and last.
    ASSERT_EQ(file.NextKey(key, values, isLast), 0);
    EXPECT_EQ(key, "z");
    EXPECT_TRUE(isLast);
}

// Calls the tokenizer directly to pin down where the cursor stops: past a run of blanks, but on a
// closing quote or stop byte, which is left for the caller to look at.
TEST(ProfileFile, ReadTokenForms)
{
    std::string out = "old";
    const char* cursor = nullptr;
    // Null text gives 2, and the old output is cleared all the same.
    EXPECT_EQ(ReadToken(out, nullptr, ',', false, false, '\0', &cursor), 2);
    EXPECT_TRUE(out.empty());
    const char* text = "ab  cd";
    ASSERT_EQ(ReadToken(out, text, ',', true, false, '\0', &cursor), 0);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(cursor, text + 4) << "past the blank run";
    text = "a\"\"b\"c";
    // The doubled quote at offsets 1 and 2 becomes one character, and the single quote at offset 4
    // ends the token.
    ASSERT_EQ(ReadToken(out, text, '"', false, true, '\0', &cursor), 0);
    EXPECT_EQ(out, "a\"b");
    EXPECT_EQ(*cursor, '"');
    text = "ab;c";
    ASSERT_EQ(ReadToken(out, text, ',', true, false, ';', &cursor), 0);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(cursor, text + 2) << "on the stop byte";
    const char* spaces = " \t\v\f\r\nx";
    EXPECT_EQ(SkipSpaces(spaces), spaces + 6);
    const char* high = " \xA0x";
    // The skip stops on 0xA0, although Windows-1252 has a no-break space there.
    EXPECT_EQ(SkipSpaces(high), high + 1) << "a byte of 128 or more is no white space";
    EXPECT_EQ(SkipSpaces(nullptr), nullptr);
}

#if defined(_WIN32)
TEST(ProfileFileBuffer, ReadsAWholeFileAndReportsMissingOnes)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::wstring path = std::wstring(folder) + L"kv_profile_buffer_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    {
        // Binary mode writes the line breaks unchanged: 5 bytes for the header line and 7 for the
        // key line make the 12 expected below. The inner block closes the stream before the file
        // is read.
        std::ofstream out(path.c_str(), std::ios::binary);
        out << "[S]\r\nk=1,2\r\n";
    }
    EXPECT_TRUE(FileExists(path.c_str()));
    {
        const std::uint8_t* data = nullptr;
        std::int32_t length = 0;
        QyUtilFileBuffer buffer(path.c_str(), &data, &length);
        ASSERT_EQ(length, 12);
        QyUtilProfileFile file;
        ASSERT_EQ(file.Parse(reinterpret_cast<const char*>(data), length), 0);
        EXPECT_EQ(Dump(file), "[S]k=<1><2>;");
    }
    {
        // The temporary stream truncates the file and closes it again at the end of this
        // statement.
        std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc);
        const std::uint8_t* data = nullptr;
        // Starts at -1 so that the 0 below must have been written by the constructor.
        std::int32_t length = -1;
        QyUtilFileBuffer buffer(path.c_str(), &data, &length);
        EXPECT_EQ(length, 0);
        QyUtilProfileFile file;
        EXPECT_EQ(file.Parse(reinterpret_cast<const char*>(data), length), 2) << "an empty file";
    }
    // Both blocks have ended, so the streams are closed and the buffers destroyed before the file
    // is deleted.
    DeleteFileW(path.c_str());
    EXPECT_FALSE(FileExists(path.c_str()));
    // Stays 0 if nothing is thrown, which fails the final check: a missing file has to surface as
    // an exception from the constructor, carrying code 5.
    std::int32_t code = 0;
    try {
        const std::uint8_t* data = nullptr;
        std::int32_t length = 0;
        QyUtilFileBuffer buffer(path.c_str(), &data, &length);
    } catch (const QyUtilException& e) {
        code = e.Code();
    }
    EXPECT_EQ(code, 5);
}
#endif
