// The error-text table of a locale, found in the registry by tag, then by language name.
#include "common/ZULErrorTblUtil.h"

#include "common/ZULRegKey.h"


#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kKey[] = L"SOFTWARE\\KV470 StationUtil Test\\ErrorTable";

class ErrorTableLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        ZULSetErrorTableKeyForTests(kKey);
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        ZULSetErrorTableKeyForTests(L"");
    }
    void Store(const wchar_t* name, const wchar_t* value) {
        CZULRegKey key;
        ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kKey));
        ASSERT_TRUE(key.SetString(name, value));
    }
};

TEST_F(ErrorTableLanguage, FullTagFirstThenTheLanguageName) {
    struct Case {
        uint32_t lcid;
        const wchar_t* valueName;  // the only value stored
        bool found;
    } cases[] = {
        {0x0411, L"ErrorTable_ja-JP", true},
        {0x0411, L"ErrorTable_jp", true},   // "ja" is looked up as "jp"
        {0x0411, L"ErrorTable_ja", false},
        {0x0809, L"ErrorTable_en-US", true},
        {0x0809, L"ErrorTable_en", true},
        {0x0809, L"ErrorTable_en-GB", false},
        {0x0407, L"ErrorTable_de", true},
    };
    for (const auto& c : cases) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        ASSERT_NO_FATAL_FAILURE(Store(c.valueName, L"C:\\tables\\found.xml"));
        CZULErrorTblUtil table;
        table.SetTablePath(L"C:\\tables\\before.xml");
        EXPECT_EQ(table.SetLCID(c.lcid), c.found) << std::hex << c.lcid << " ";
        EXPECT_EQ(table.TablePath(), c.found ? L"C:\\tables\\found.xml" : L"C:\\tables\\before.xml");
    }
}

TEST_F(ErrorTableLanguage, TheFullTagWinsOverTheLanguageName) {
    ASSERT_NO_FATAL_FAILURE(Store(L"ErrorTable_ja-JP", L"C:\\tables\\ja-JP.xml"));
    ASSERT_NO_FATAL_FAILURE(Store(L"ErrorTable_jp", L"C:\\tables\\jp.xml"));
    CZULErrorTblUtil table;
    ASSERT_TRUE(table.SetLCID(0x0411));
    EXPECT_EQ(table.TablePath(), L"C:\\tables\\ja-JP.xml");
}

TEST_F(ErrorTableLanguage, NoTagOrNoKeyKeepsTheTable) {
    ASSERT_NO_FATAL_FAILURE(Store(L"ErrorTable_zh-HK", L"C:\\tables\\hk.xml"));
    CZULErrorTblUtil table;
    table.SetTablePath(L"C:\\tables\\before.xml");
    EXPECT_FALSE(table.SetLCID(0x0C04)) << "Chinese (Hong Kong) has no tag";
    EXPECT_EQ(table.TablePath(), L"C:\\tables\\before.xml");
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_FALSE(table.SetLCID(0x0411)) << "no key";
    EXPECT_EQ(table.TablePath(), L"C:\\tables\\before.xml");
}

}  // namespace
