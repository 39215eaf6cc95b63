// The KV470 driver's generated status-monitor files read back by the set-up program's reader:
// every key line of the INF and of the driver data file's template comes back in file order with
// its values as written (double quotes kept, a comma inside quotes part of the value), and the
// values the readers interpret come out as the data meant them.
#include "driver/statusmonitor/programs/common/InfFile.h"
#include "driver/statusmonitor/programs/common/SetupRules.h"

#include "kv470_environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

std::string Narrow(const CStmString& text) {
    std::string out;
    for (const wchar_t c : std::wstring(text.c_str())) out.push_back(static_cast<char>(c));
    return out;
}

struct File {
    const char* name;
    const char* text;
};

TEST(StmEnvironment, EveryKeyLineOfTheInfAndTheTemplateComesBackAsWritten) {
    const File files[] = {{"KV470STM.INF", kStmEnvironmentInf}, {"KV470STM.DAT", kStmEnvironmentDat}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        std::vector<std::string> sections;
        for (const StmEnvironmentEntry& e : kStmEnvironmentEntries)
            if (std::strcmp(e.file, file.name) == 0 && (sections.empty() || sections.back() != e.section))
                sections.push_back(e.section);
        ASSERT_FALSE(sections.empty());
        for (const std::string& section : sections) {
            SCOPED_TRACE(section);
            CInfFile inf;
            ASSERT_TRUE(inf.OpenText(reinterpret_cast<const uint8_t*>(file.text), std::strlen(file.text),
                                     Wide(section.c_str()).c_str()));
            for (const StmEnvironmentEntry& e : kStmEnvironmentEntries) {
                if (std::strcmp(e.file, file.name) != 0 || section != e.section) continue;
                CStmString key;
                ASSERT_TRUE(inf.ReadNext(key)) << "missing " << e.key;
                EXPECT_EQ(Narrow(key), e.key);
                for (int i = 0; i < kInfValues; ++i)
                    EXPECT_EQ(Narrow(inf.Value(i + 1)), e.values[i] ? e.values[i] : "") << e.key << " value " << i + 1;
            }
            CStmString after;
            EXPECT_FALSE(inf.ReadNext(after)) << "a line the data does not hold: " << Narrow(after);
        }
    }
}

TEST(StmEnvironment, TheInfNamesTheDriverAndTheTemplatesValuesExpand) {
    CInfFile inf;
    ASSERT_TRUE(inf.OpenText(reinterpret_cast<const uint8_t*>(kStmEnvironmentInf), std::strlen(kStmEnvironmentInf), L"Install"));
    ASSERT_TRUE(inf.Read(L"DRVNAME"));
    EXPECT_EQ(std::wstring(StripQuotes(inf.Value(1)).c_str()), Wide(kStmEnvironmentDriver));
    // The driver key's values as the set-up program writes them.
    struct Case {
        const wchar_t* name;
        std::wstring expanded;
        bool number;
    } cases[] = {
        {L"\"InstallPath\"", L"D:\\drv", false},
        {L"\"Profile\"", L"D:\\drv\\KV470STM.INI", false},
        {L"\"RYXAPI_VERSION\"", L"7", true},
        {L"\"ModelID\"", Wide(kStmEnvironmentModel), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        bool found = false;
        ASSERT_TRUE(inf.OpenText(reinterpret_cast<const uint8_t*>(kStmEnvironmentInf), std::strlen(kStmEnvironmentInf), L"Install"));
        CStmString key;
        while (!found && inf.ReadNext(key))
            found = std::wstring(key.c_str()) == L"REGENTER" && std::wstring(inf.Value(2).c_str()) == c.name;
        ASSERT_TRUE(found);
        unsigned long number = 0;
        const std::wstring data = inf.Value(3).c_str();
        EXPECT_EQ(InfDataIsNumber(data, number), c.number);
        if (c.number) EXPECT_EQ(std::to_wstring(number), c.expanded);
        else EXPECT_EQ(ExpandInfValue(data, L"D:\\drv", L"C:\\sys"), c.expanded);
    }
}

}  // namespace
