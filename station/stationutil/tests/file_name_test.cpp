// File names with ids and the error-table language tags.
#include "station/stationutil/ZULErrorTblLanguage.h"
#include "station/stationutil/ZULFileNameUtil.h"

#include "common/ZULErrors.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

TEST(FileNameWithIds, InsertsTextAndNumbersBeforeTheExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* text;
        int32_t n1, n2;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\data\\gray\\name.ext", L"A", 3, 12, L"C:\\data\\gray\\name_A_3_12.ext"},
        {L"C:\\data\\GrayAdjust.dat", L"S0001", 700, -1, L"C:\\data\\GrayAdjust_S0001_700_-1.dat"},
        {L"noext", L"x", 0, 0, L"noext_x_0_0"},
        {L"C:\\a.b\\file", L"t", 1, 2, L"C:\\a.b\\file_t_1_2"},
        {L"C:\\d\\archive.tar.gz", L"", 5, 6, L"C:\\d\\archive.tar__5_6.gz"},
        {L"\\\\server\\share\\f.txt", L"q", 9, 8, L"\\\\server\\share\\f_q_9_8.txt"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[1024] = {};
        wcscpy(buffer, c.path);
        EXPECT_EQ(ZULUtilMakeFileNameWithIDs(c.n1, c.n2, c.text, buffer), ZULERROR_NO_ERROR) << c.path;
        EXPECT_STREQ(buffer, c.expected);
    }
    wchar_t empty[1024] = {};
    EXPECT_EQ(ZULUtilMakeFileNameWithIDs(1, 2, L"x", empty), ZULERROR_PARAMETER);
    EXPECT_EQ(ZULUtilMakeFileNameWithIDs(1, 2, L"x", nullptr), ZULERROR_PARAMETER);
}

TEST(FileNameWithIds, ALongResultIsCutToTheBuffer) {
    wchar_t buffer[1024];
    std::wstring folder = L"C:\\" + std::wstring(700, L'f') + L"\\";
    std::wstring path = folder + std::wstring(250, L'n') + L".ext";
    wcscpy(buffer, path.c_str());
    ASSERT_EQ(ZULUtilMakeFileNameWithIDs(1, 2, std::wstring(600, L't').c_str(), buffer), ZULERROR_NO_ERROR);
    EXPECT_EQ(wcslen(buffer), 1023u);
    // The folder part (with its backslashes) is cut at 255 characters.
    EXPECT_EQ(std::wstring(buffer).substr(0, 258), L"C:\\" + std::wstring(254, L'f') + L"n");
}

TEST(ErrorTableLanguage, TagByPrimaryLanguageAndChineseByWholeId) {
    struct Case {
        uint32_t lcid;
        const wchar_t* tag;  // null: none
    } cases[] = {
        {0x0411, L"ja-JP"}, {0x0409, L"en-US"}, {0x0809, L"en-US"}, {0x0C09, L"en-US"}, {0x0407, L"de-DE"},
        {0x0807, L"de-DE"}, {0x040A, L"es-ES"}, {0x0C0A, L"es-ES"}, {0x040C, L"fr-FR"}, {0x0410, L"it-IT"},
        {0x0412, L"ko-KR"}, {0x0413, L"nl-NL"}, {0x0416, L"pt-BR"}, {0x0816, L"pt-BR"}, {0x0419, L"ru-RU"},
        {0x041F, L"tr-TR"}, {0x0404, L"zh-TW"}, {0x0804, L"zh-CN"}, {0x0C04, nullptr},  {0x1004, nullptr},
        {0x0405, nullptr},  {0x0000, nullptr},
    };
    for (const auto& c : cases) {
        wchar_t tag[16] = L"unchanged";
        int r = GetErrorTableLanguageTag(c.lcid, tag);
        if (c.tag) {
            EXPECT_EQ(r, ZULERROR_NO_ERROR) << std::hex << c.lcid;
            EXPECT_STREQ(tag, c.tag) << std::hex << c.lcid;
        } else {
            EXPECT_EQ(r, ZULERROR_SYSTEM) << std::hex << c.lcid;
            EXPECT_STREQ(tag, L"unchanged");
        }
    }
}

}  // namespace
