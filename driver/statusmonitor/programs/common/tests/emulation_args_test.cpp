// The status emulation's command line and target key.
#include "driver/statusmonitor/programs/common/EmulationArgs.h"

#include <gtest/gtest.h>

namespace {

// Covers the A, F and P forms, with text before the first marker, a missing separator, a
// two-character separator, file names with a path, an unclosed quote and an empty printer.
TEST(EmulationArgs, TheThreeFormsAndTheirFailures) {
    struct Case {
        const wchar_t* line;
        bool ok;
        char form;
        const wchar_t *printer, *module, *file, *separator;
    } cases[] = {
        {L"*A\"mod.dll\" \"KVS1.tmp\" *T\"@\"", true, 'A', L"", L"mod.dll", L"KVS1.tmp", L"@"},
        {L"x *F\"KVS2.tmp\" *T\"#\"", true, 'F', L"", L"", L"KVS2.tmp", L"#"},
        {L"*F\"KVS2.tmp\" *X", true, 'F', L"", L"", L"KVS2.tmp", L""},
        {L"*P\"\\\\srv\\q\" *A\"m\"", true, 'P', L"\\\\srv\\q", L"m", L"", L""},
        {L"*P\"q\"", true, 'P', L"q", L"", L"", L""},
        {L"*F\"KVS2.tmp\" *T\"@@\"", false, 'F', L"", L"", L"KVS2.tmp", L""},
        {L"*F\"KVS2.tmp\"", false, 'F', L"", L"", L"KVS2.tmp", L""},
        {L"*F\"..\\boot.ini\" *T\"@\"", false, 'F', L"", L"", L"", L""},
        {L"*F\"C:\\Windows\\x.ini\" *T\"@\"", false, 'F', L"", L"", L"", L""},
        {L"*A\"m\" \"open *T\"@\"", false, 'A', L"", L"m", L"", L""},
        {L"no markers", false, 0, L"", L"", L"", L""},
        {L"*P\"\"", false, 'P', L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        // A fresh object for each line keeps fields set by one case from showing up in the next.
        EmulationArgs a;
        EXPECT_EQ(ParseEmulationArgs(c.line, a), c.ok) << c.line;
        // For a refused line only the result is checked; the field columns of those rows are not
        // compared.
        if (!c.ok) continue;
        EXPECT_EQ(a.form, c.form) << c.line;
        EXPECT_EQ(a.printer, c.printer) << c.line;
        EXPECT_EQ(a.module, c.module) << c.line;
        EXPECT_EQ(a.paramFile, c.file) << c.line;
        EXPECT_EQ(a.separator, c.separator) << c.line;
    }
}

// Builds the key text and splits it again. The printer's backslashes become commas, and "@" marks
// where that part starts. Splitting removes the quotes and the "@", and also answers the comma
// part by itself.
TEST(EmulationArgs, TheTargetKeyOfTheParameterFile) {
    const std::wstring text = EmulationKeyText(L"KV470 Driver", L"\\\\srv\\KV470");
    EXPECT_EQ(text, L"\"SOFTWARE\\Norda\\PRINTER\\KV470 Driver\\@,,srv,KV470\"");
    std::wstring key, comma;
    ASSERT_TRUE(SplitEmulationKey(text, L"@", key, comma));
    EXPECT_EQ(key, L"SOFTWARE\\Norda\\PRINTER\\KV470 Driver\\,,srv,KV470");
    EXPECT_EQ(comma, L",,srv,KV470");
    // A separator that does not occur in the text is refused, and so is an empty one.
    EXPECT_FALSE(SplitEmulationKey(text, L"#", key, comma));
    EXPECT_FALSE(SplitEmulationKey(text, L"", key, comma));
    EXPECT_FALSE(SplitEmulationKey(L"\"SOFTWARE\\x@abc", L"@", key, comma)) << "no closing quote";
}

}  // namespace
