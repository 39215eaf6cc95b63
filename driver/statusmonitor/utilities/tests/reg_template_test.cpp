// The model data file's registry template: lines, entries, fields, macros, OS tags and lookups
// (every build).
#include "driver/statusmonitor/utilities/RegTemplate.h"

#include "driver/statusmonitor/utilities/kit/model_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the reading of an ini-like text and the registry template built from it. CTextFile finds
// sections and keys and cuts values into fields; CRegTemplate::Parse combines the text with a
// described system into paths and entries, which GetString and GetDWORD then look up. The system
// is passed in as data, so the tests can play Windows versions and builds other than the one they
// run on. A lookup that finds nothing, or a value of the other type, gives an empty text or -1.
std::wstring W(const CStmString& s) { return std::wstring(s.c_str(), s.GetLength()); }

// The length comes from strlen, so the terminating zero is not part of the text.
CTextFile FileOf(const char* text) {
    CTextFile file;
    file.SetText(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    return file;
}

// A fixed Windows 10, whatever the tests run on. build64 = false changes just that flag:
// driverDirectory still names x64.
CRegTemplateEnvironment Windows10(bool build64 = true) {
    CRegTemplateEnvironment e;
    e.driverDirectory = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";
    e.systemDirectory = L"C:\\windows\\system32";
    e.platformId = 2;
    e.majorVersion = 10;
    e.minorVersion = 0;
    e.build64 = build64;
    return e;
}

TEST(TextFile, LinesEntriesAndFields) {
    CTextFile file = FileOf("  [Sec]  \r\n; only a comment\r\nkey = v1 ; cut\r\nnoequals\r\n = empty key\r\nKEY=second\r\n[Next]\r\nkey=x\r\n");
    // Section and key names are compared without regard to case, and the blanks around [Sec] are
    // ignored.
    ASSERT_TRUE(file.FindSection(L"sec"));
    CStmString value;
    ASSERT_TRUE(file.FindKey(L"Key", value));
    EXPECT_EQ(W(value), L"v1");
    // Each search goes on behind the last hit: the same key gives v1, with the blanks and the part
    // from the semicolon removed, then second, then nothing.
    ASSERT_TRUE(file.FindKey(L"key", value));
    EXPECT_EQ(W(value), L"second");
    EXPECT_FALSE(file.FindKey(L"key", value));  // the next section ends the search
    EXPECT_FALSE(file.FindSection(L"Missing"));

    // Fields count from 0 and keep their blanks. A comma inside quotes does not split, so "a,b",c
    // has the fields "a,b" and c. A doubled quote becomes one while the outer quotes stay. An
    // unclosed quote or an index past the end gives an empty field.
    const struct {
        const wchar_t* value;
        int n;
        const wchar_t* field;
    } fields[] = {{L"DRV, \"Name\", 12", 0, L"DRV"},  {L"DRV, \"Name\", 12", 1, L" \"Name\""}, {L"DRV, \"Name\", 12", 2, L" 12"},
                  {L"DRV, \"Name\", 12", 3, L""},     {L"\"a,b\",c", 0, L"\"a,b\""},          {L"\"a,b\",c", 1, L"c"},
                  {L"\"say \"\"x\"\"\"", 0, L"\"say \"x\"\""}, {L"\"open, x", 0, L""},       {L"a", 1, L""},
                  {L"MNU, \"Separators\", \"1,3\"", 2, L" \"1,3\""}, {L"MNU, \"Separators\", \"1,3\", NT", 3, L" NT"}};
    for (const auto& f : fields) EXPECT_EQ(W(CTextFile::GetField(CStmString(f.value), f.n)), f.field) << f.n;
    EXPECT_EQ(W(CTextFile::Unquote(CStmString(L"\"x\""))), L"x");
    // A text without quotes yields nothing, not itself.
    EXPECT_EQ(W(CTextFile::Unquote(CStmString(L"x"))), L"");
    // The types are the registry's numbers, 1 for REG_SZ and 4 for REG_DWORD. Quotes or a
    // directory macro make a text, so "12" is one and 12 is a number.
    EXPECT_EQ(CTextFile::GetValueType(CStmString(L"driverdir+\"x\"")), 1);
    EXPECT_EQ(CTextFile::GetValueType(CStmString(L"\"12\"")), 1);
    EXPECT_EQ(CTextFile::GetValueType(CStmString(L"12")), 4);
}

TEST(RegTemplate, TheModelDataFilesValues) {
    CTextFile file = FileOf(kModelData);
    CRegTemplate t;
    ASSERT_TRUE(t.Parse(file, Windows10()));
    // The lookup path leaves out the root key HKEY_LOCAL_MACHINE.
    const wchar_t* drv = L"software\\norda\\ulvex\\driver\\KV470 PHOTO";  // compared without regard to case
    EXPECT_EQ(W(t.GetString(drv, L"InstallPath")), L"C:\\windows\\system32\\spool\\drivers\\x64\\3");
    EXPECT_EQ(W(t.GetString(drv, L"profile")), L"C:\\windows\\system32\\spool\\drivers\\x64\\3\\KV470.INI");
    EXPECT_EQ(W(t.GetString(drv, L"BmpDll")), L"C:\\windows\\system32\\spool\\drivers\\x64\\3\\Fennick.dll");
    EXPECT_EQ(W(t.GetString(drv, L"MapFileName")), L"KV470StmMap");
    EXPECT_EQ(t.GetDWORD(drv, L"ModelID"), 31);
    EXPECT_EQ(t.GetDWORD(drv, L"Timer"), 5);          // the WIN2KLATER line right after replaces it
    EXPECT_EQ(t.GetDWORD(drv, L"Interval"), -1);      // WIN9X only
    EXPECT_EQ(W(t.GetString(drv, L"Quoted")), L"12");  // a quoted number is a text
    // -1 stands for a value of the wrong type as well as for a missing one, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(t.GetDWORD(drv, L"Quoted"), -1);
    // "a;b" is cut at the semicolon: what is left ("a) is no text but a number without digits.
    EXPECT_EQ(t.GetDWORD(drv, L"Comment"), 0);
    EXPECT_EQ(W(t.GetString(drv, L"Comment")), L"");
    EXPECT_EQ(W(t.GetString(drv, L"Broken")), L"");    // a suffix that is not quoted
    EXPECT_EQ(t.GetDWORD(drv, L"Twice"), 1);          // separated by another entry: the first is found
    // The doubled quotes inside the value have become single ones and the outer pair is gone.
    EXPECT_EQ(W(t.GetString(L"Software\\Norda\\Ulvex\\Profile", L"Name")), L"He said \"hi\"");
    EXPECT_EQ(t.GetDWORD(drv, L"Late"), -1);          // after section Install
    EXPECT_EQ(W(t.GetString(L"Software\\Norda", L"x")), L"");  // not under HKEY_LOCAL_MACHINE
    EXPECT_EQ(t.Paths().size(), 2u);
    // Both entries are kept, though the lookup above gave the first. Replacement, as with Timer,
    // applies to a line right after the one with the same name.
    size_t twice = 0;
    for (const auto& e : t.Entries()) twice += W(e.strValueName) == L"Twice" ? 1 : 0;
    EXPECT_EQ(twice, 2u);

    CTextFile again = FileOf(kModelData);
    CRegTemplate t32;
    ASSERT_TRUE(t32.Parse(again, Windows10(false)));
    // The 32-bit build gets the w32x86 directory although driverDirectory names x64.
    EXPECT_EQ(W(t32.GetString(drv, L"BmpDll")), L"C:\\windows\\system32\\spool\\drivers\\w32x86\\3\\Fennick32.dll");
}

TEST(RegTemplate, OlderSystemsKeepTheFirstLine) {
    CRegTemplateEnvironment nt4 = Windows10();
    // With version 4 the WIN2KLATER line does not fit, so nothing replaces the first Timer value:
    // 10 here, 5 on Windows 10.
    nt4.majorVersion = 4;
    CTextFile file = FileOf(kModelData);
    CRegTemplate t;
    ASSERT_TRUE(t.Parse(file, nt4));
    EXPECT_EQ(t.GetDWORD(L"Software\\Norda\\Ulvex\\Driver\\KV470 Photo", L"Timer"), 10);
}

TEST(RegTemplate, OsTags) {
    CRegTemplateEnvironment e = Windows10();
    // Tags are checked against version 10.0: an empty tag and ALL fit, WINNT40 does not, and the
    // BUILD tags depend on build64 rather than on the version.
    const struct {
        const wchar_t* tag;
        bool fits;
    } tags[] = {{L"", true}, {L"all", true}, {L"WINNT", true}, {L"WIN2000", true}, {L"win2klater", true}, {L"WINNT40", false},
                {L"WIN9X", false}, {L"BUILD64", true}, {L"BUILD32", false}, {L"WIN11", false}};
    for (const auto& t : tags) EXPECT_EQ(CRegTemplate::MatchOsTag(CStmString(t.tag), e), t.fits) << std::wstring(t.tag).size();
    // WIN2KLATER begins after Windows 2000 itself: 5.0 does not fit, 5.1 does.
    e.majorVersion = 5;
    e.minorVersion = 0;
    EXPECT_FALSE(CRegTemplate::MatchOsTag(CStmString(L"WIN2KLATER"), e));
    e.minorVersion = 1;
    EXPECT_TRUE(CRegTemplate::MatchOsTag(CStmString(L"WIN2KLATER"), e));
}

TEST(RegTemplate, TemplatesThatCannotBeOpened) {
    // Parse needs both a REGPATH and a REGENTER in section Install; these texts lack at least one
    // of them there.
    const char* texts[] = {
        "[Install]\nREGENTER = DRV, \"A\", 1\n",                                              // no REGPATH
        "[Install]\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\X\"\n",                     // no REGENTER
        "[Other]\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\X\"\nREGENTER = DRV, \"A\", 1\n",
        "",
    };
    for (const char* text : texts) {
        CTextFile file = FileOf(text);
        CRegTemplate t;
        EXPECT_FALSE(t.Parse(file, Windows10())) << text;
        EXPECT_TRUE(t.Paths().empty());
        // A template that failed to parse can still be asked and answers as if the value were
        // missing.
        EXPECT_EQ(t.GetDWORD(L"Software\\X", L"A"), -1);
    }
    // Without a driver directory no value is read.
    CRegTemplateEnvironment none = Windows10();
    // The same data parses with a directory, so the empty one is what makes Parse fail.
    none.driverDirectory.clear();
    CTextFile file = FileOf(kModelData);
    CRegTemplate t;
    EXPECT_FALSE(t.Parse(file, none));
}

TEST(RegTemplate, Macros) {
    const CRegTemplateEnvironment e = Windows10();
    // A macro alone gives the bare directory, in upper or lower case.
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"driverdir"), e)), e.driverDirectory);
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"SYSTEMDIR"), e)), e.systemDirectory);
    // The quoted suffix is trimmed before it is joined on: " \a.ini " adds \a.ini.
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"DRIVERDIR+\" \\a.ini \""), e)), e.driverDirectory + L"\\a.ini");
    // Text ahead of the macro is dropped.
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"x DRIVERDIR+\"\\b\""), e)), e.driverDirectory + L"\\b");
    // The plus must follow the macro and the quote must follow the plus at once; with no plus, or
    // a blank after it, the result is empty and not the bare directory.
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"DRIVERDIR \"\\b\""), e)), L"");
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"DRIVERDIR+ \"\\b\""), e)), L"");
    // Without a macro the quotes are taken off and the text stays as it is.
    EXPECT_EQ(W(CRegTemplate::ExpandPathMacro(CStmString(L"\"plain\""), e)), L"plain");
}

}  // namespace
