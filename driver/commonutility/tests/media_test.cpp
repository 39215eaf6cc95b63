// Cut lengths, id conversions and the custom media of the fixture's paper definitions.
#include "driver/commonutility/CustomMedia.h"
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "common/ZULCustomMediaParser.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

const std::wstring kPrintMode = L"ProgramData\\Quintara\\KV470\\PrintMode.xml";
const std::wstring kPaperDefinition = L"ProgramData\\Quintara\\KV470\\maintenance\\PaperDefinition.xml";

class Media : public testing::Test {
protected:
    void TearDown() override {
        oaktest::WriteFile(kPrintMode, oaktest::Fixture("PrintMode.xml"));
        oaktest::WriteFile(kPaperDefinition, oaktest::Fixture("PaperDefinition.xml"));
    }
};

TEST_F(Media, CutLengthsOfTheFixture) {
    const struct {
        int media;
        int result, cut, top, bottom;
    } cases[] = {
        {103, 0, 120, 30, 40},  // its first paper entry
        {104, 0, 200, 30, 40},
        {101, 0, 70, 30, 40},   // no entry: the default
        {555, 0, 70, 30, 40},   // unknown media
    };
    for (const auto& c : cases) {
        int cut = 0, top = 0, bottom = 0;
        EXPECT_EQ(GetCrossPageCutLength(c.media, 70, &cut, &top, &bottom), c.result) << c.media;
        EXPECT_EQ(cut, c.cut) << c.media;
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
    }
}

TEST_F(Media, CutLengthWithoutOrWithBrokenFile) {
    oaktest::RemoveFile(kPrintMode);
    int cut = 0, top = 0, bottom = 0;
    EXPECT_EQ(GetCrossPageCutLength(103, 70, &cut, &top, &bottom), -1012);
    EXPECT_EQ(cut, 70);
    EXPECT_EQ(top, 35);
    EXPECT_EQ(bottom, 35);
    const struct {
        const char* setting;
        int result;
    } broken[] = {
        {"<cut_length default=\"70\" ex_printarea_max_top=\"\" ex_printarea_max_bottom=\"4\"/>", -1002},
        {"<cut_length default=\"70\" ex_printarea_max_top=\"3\" ex_printarea_max_bottom=\"4\"><paper media_sys_id=\"3\" length=\"\"/></cut_length>",
         -1002},
        {"<paper_length default=\"1\" width_error_range=\"1\"/>", -1999},
    };
    for (const auto& b : broken) {
        std::string file = oaktest::Fixture("PrintMode.xml");
        const size_t from = file.find("<setting>"), to = file.find("</setting>");
        file.replace(from, to - from, std::string("<setting>") + b.setting);
        oaktest::WriteFile(kPrintMode, file);
        EXPECT_EQ(GetCrossPageCutLength(103, 70, &cut, &top, &bottom), b.result) << b.setting;
    }
}

TEST_F(Media, IdConversions) {
    int id = 0;
    ASSERT_EQ(GetDriverMediaID(50, &id), 0);
    EXPECT_EQ(id, 103);
    ASSERT_EQ(GetDriverMediaID(120, &id), 0);  // custom range: by its offset
    EXPECT_EQ(id, 520);
    ASSERT_EQ(ConvertID(2, 2, 203, 4, &id), 0);
    EXPECT_EQ(id, 7);
    ASSERT_EQ(ConvertID(1, 2, 102, 3, &id), 0);
    EXPECT_EQ(id, 12);
    EXPECT_NE(ConvertID(1, 9, 102, 3, &id), 0);
    EXPECT_NE(GetDriverMediaID(50, nullptr), 0);
}

TEST_F(Media, CustomMediaSummaries) {
    ZULCustomMediaHandle handle = GetCustomMediaHandle();
    ASSERT_NE(handle, nullptr);
    uint32_t count = 0;
    uint8_t exists = 0;
    ASSERT_EQ(GetCustomMediaSummaryInfo(handle, nullptr, &count, &exists), 0);  // only the count and the flag
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(exists, 1);
    stCustomMediaSummary summaries[3] = {};
    ASSERT_EQ(GetCustomMediaSummaryInfo(handle, summaries, &count, &exists), 0);
    // User-interface order: the hidden base medium has no number of its own.
    bool sawBase = false;
    for (const auto& s : summaries) {
        if (s.nMediaNumber == 80) {
            sawBase = true;
            EXPECT_EQ(s.unFlags, 3u);
            EXPECT_EQ(s.nBaseMediaID, 80);
        }
        if (s.nMediaNumber == 100) {
            EXPECT_EQ(s.unFlags, 0u);
            EXPECT_EQ(s.nBaseMediaID, 80);
        }
    }
    EXPECT_TRUE(sawBase);
    CloseCustomMediaHandle(handle);
    CloseCustomMediaHandle(nullptr);
    EXPECT_EQ(GetCustomMediaSummaryInfo(nullptr, nullptr, &count, &exists), -1004);

    oaktest::RemoveFile(kPaperDefinition);
    handle = GetCustomMediaHandle();
    count = 7;
    ASSERT_EQ(GetCustomMediaSummaryInfo(handle, summaries, &count, &exists), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(exists, 0);
    CloseCustomMediaHandle(handle);
}

TEST_F(Media, CustomMediaNamesByLanguage) {
    ZULCustomMediaHandle handle = GetCustomMediaHandle();
    ASSERT_NE(handle, nullptr);
    const struct {
        int media;
        const wchar_t* lcid;
        int result;
        const wchar_t* name;
    } cases[] = {
        {500, L"1033", 0, L"Studio Matte"},
        {500, L"1028", 0, L"\x9727\x9762\x76F8\x7D19"},
        {500, L"3076", 0, L"\x9727\x9762\x76F8\x7D19"},  // Hong Kong: the driver maps it to 1028
        {500, L"2057", 0, L"Studio Matte"},                // English (UK): same primary language
        {501, L"2057", 0, L"Gallery Gloss"},
        {501, L"1041", 0, L"\x30AE\x30E3\x30E9\x30EA\x30FC\x5149\x6CA2"},
        {501, L"1036", -1004, L""},                        // no French name, no English fallback
        {104, L"1033", 0, L""},                            // a hidden base medium has no name
        {502, L"1033", -1004, L""},                        // no such definition
    };
    for (const auto& c : cases) {
        wchar_t name[256] = L"sentinel";
        uint8_t exists = 0;
        EXPECT_EQ(GetCustomMediaMediaNameInfo(handle, c.media, c.lcid, name, &exists), c.result) << c.media << " "
                                                                                                 << oaktest::Narrow(c.lcid);
        EXPECT_EQ(exists, 1);
        if (c.result == 0) {
            EXPECT_STREQ(name, c.name) << c.media << " " << oaktest::Narrow(c.lcid);
        }
    }
    wchar_t name[256] = {};
    uint8_t exists = 0;
    EXPECT_EQ(GetCustomMediaMediaNameInfo(nullptr, 500, L"1033", name, &exists), -1004);
    CloseCustomMediaHandle(handle);

    oaktest::RemoveFile(kPaperDefinition);
    handle = GetCustomMediaHandle();
    wcscpy(name, L"sentinel");
    exists = 1;
    EXPECT_EQ(GetCustomMediaMediaNameInfo(handle, 500, L"1033", name, &exists), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_STREQ(name, L"");
    CloseCustomMediaHandle(handle);
}

TEST_F(Media, MappingTableAndPrimaryLanguage) {
    int mapped = 0;
    EXPECT_TRUE(kv::oakridge::GetDriverMappingLCID(3076, mapped));
    EXPECT_EQ(mapped, 1028);
    EXPECT_TRUE(kv::oakridge::GetDriverMappingLCID(5124, mapped));
    EXPECT_EQ(mapped, 1028);
    EXPECT_TRUE(kv::oakridge::GetDriverMappingLCID(4100 | 0x10000, mapped));  // low 16 bits compared
    EXPECT_EQ(mapped, 2052);
    EXPECT_FALSE(kv::oakridge::GetDriverMappingLCID(1033, mapped));
    // Languages 3076 with names only for 1028 and 1033 gives the 1028 name.
    std::wstring name;
    ASSERT_TRUE(kv::oakridge::FindMediaName({{1033, L"en"}, {1028, L"tw"}}, 3076, name));
    EXPECT_EQ(name, L"tw");
    ASSERT_TRUE(kv::oakridge::FindMediaName({{1033, L"en"}, {3081, L"au"}}, 2057, name));
    EXPECT_EQ(name, L"en");  // the lowest id of primary language 9
    EXPECT_FALSE(kv::oakridge::FindMediaName({{1041, L"ja"}}, 2057, name));
}

TEST_F(Media, ColourProfilesOfCustomMedia) {
    wchar_t profile[256] = {};
    ASSERT_EQ(GetCustomMediaICCProfileInfo(500, 202, profile), 0);
    EXPECT_STREQ(profile, L"StudioMatte_N.icc");
    ASSERT_EQ(GetCustomMediaICCProfileInfo(501, 203, profile), 0);
    EXPECT_STREQ(profile, L"GalleryGloss_Q.icc");
    EXPECT_NE(GetCustomMediaICCProfileInfo(501, 201, profile), 0);
}

}  // namespace
