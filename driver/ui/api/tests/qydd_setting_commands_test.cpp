// The setting commands of the driver-data command API that run the shared procedures, over the
// KV470 printer in memory: paper selection and the paper area in both record forms, the papers
// of a source with its user-defined limits, the automatic mode selection, the ink information and
// the rendering area. Refused records change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/api/QyddCommands.h"
#include "driver/ui/api/QyddProcedures.h"
#include "driver/ui/api/tests/MemoryYotHost.h"

namespace kv::driverui::test {
namespace {

constexpr std::size_t kHeader = QYDD_WORK_HEADER;
constexpr std::uint32_t kDmLength = 0x4, kDmWidth = 0x8;

class QyddSetting : public ::testing::Test {
public:
    void SetUp() override { MakeBlock(); }
    void MakeBlock() {
        storage_.assign((kHeader + kDevModeSize) / 8 + 2, 0);
        std::int16_t offset = static_cast<std::int16_t>(kHeader);
        std::memcpy(B() + QYDD_DEVMODE_OFFSET, &offset, 2);
        std::strcpy(reinterpret_cast<char*>(B() + QYDD_DRIVER), "KV470");
        std::strcpy(reinterpret_cast<char*>(B() + QYDD_PRINTER), "KV470");
        auto data = host_.world.Make();
        ASSERT_NE(data, nullptr);
        std::memcpy(B() + kHeader, data->GetDevModeBlock(), kDevModeSize);
        ASSERT_EQ(QyddOpen(B()), 0);
    }
    void TearDown() override { QyddClose(host_, B()); }
    std::uint8_t* B() { return reinterpret_cast<std::uint8_t*>(storage_.data()); }
    DriverDevMode& D() { return *reinterpret_cast<DriverDevMode*>(B() + kHeader); }
    std::vector<std::uint8_t> Bytes() { return std::vector<std::uint8_t>(B() + kHeader, B() + kHeader + kDevModeSize); }
    template <class T>
    std::int32_t Get(std::int32_t cmd, T* out) {
        return QyddRun(host_, B(), cmd, reinterpret_cast<std::intptr_t>(out), QyddOperation::Get);
    }
    template <class T>
    std::int32_t Set(std::int32_t cmd, T* in) {
        return QyddRun(host_, B(), cmd, reinterpret_cast<std::intptr_t>(in), QyddOperation::Set);
    }
    std::int32_t SetValue(std::int32_t cmd, std::intptr_t v) { return QyddRun(host_, B(), cmd, v, QyddOperation::Set); }
    template <class T>
    std::int32_t Range(std::int32_t cmd, T* out) {
        return QyddRun(host_, B(), cmd, reinterpret_cast<std::intptr_t>(out), QyddOperation::GetRange);
    }
    std::int32_t SelectEx(std::int32_t code, std::int32_t width = 0, std::int32_t length = 0, std::int32_t size = 20) {
        QYDD_PAPERSIZEEX r{1, size, width, length, code};
        return Set(203, &r);
    }
    QYDD_PAPERINFOEX InfoEx() {
        QYDD_PAPERINFOEX r{};
        r.dwVersion = 1;
        r.dwSize = 36;
        EXPECT_EQ(Get(203, &r), 0);
        return r;
    }
    MemoryYotHost host_;
    std::vector<std::uint64_t> storage_;
};

TEST_F(QyddSetting, PaperSelectedAndItsAreaByOrientation) {
    ASSERT_EQ(SetValue(40, 4), 0);  // the sheet source
    ASSERT_EQ(SelectEx(9), 0);      // A4
    EXPECT_EQ(D().dmPaperSize, 9);
    EXPECT_EQ(D().dmPaperWidth, 2100);
    EXPECT_EQ(D().dmPaperLength, 2970);
    const QYDD_PAPERINFOEX portrait = InfoEx();
    EXPECT_EQ(portrait.dwVersion, 1);
    EXPECT_EQ(portrait.dwSize, 36);
    EXPECT_EQ(portrait.nPaper, 9);
    EXPECT_NEAR(portrait.nPaperWidth, 2100, 1);
    EXPECT_NEAR(portrait.nPaperLength, 2970, 1);
    EXPECT_LE(portrait.nPrintWidth, portrait.nPaperWidth);
    EXPECT_LE(portrait.nPrintLength, portrait.nPaperLength);
    // Landscape: the pairs exchanged.
    ASSERT_EQ(SetValue(20, 2), 0);
    const QYDD_PAPERINFOEX landscape = InfoEx();
    EXPECT_EQ(landscape.nPaperWidth, portrait.nPaperLength);
    EXPECT_EQ(landscape.nPaperLength, portrait.nPaperWidth);
    EXPECT_EQ(landscape.nPrintWidth, portrait.nPrintLength);
    EXPECT_EQ(landscape.nLeft, portrait.nTop);
    // The 16-bit form gives the same figures.
    QYDD_PAPERINFO small{};
    ASSERT_EQ(Get(30, &small), 0);
    EXPECT_EQ(small.nPaperWidth, landscape.nPaperWidth);
    EXPECT_EQ(small.nPrintLength, landscape.nPrintLength);
    EXPECT_EQ(small.wPaper, 9);
}

TEST_F(QyddSetting, RefusedPaperRecordsChangeNothing) {
    ASSERT_EQ(SetValue(40, 4), 0);
    ASSERT_EQ(SelectEx(9), 0);
    const auto before = Bytes();
    struct Case {
        const char* what;
        std::int32_t result;
        std::int32_t (*run)(QyddSetting&);
    };
    const Case cases[] = {
        {"size 24", -2, [](QyddSetting& t) { return t.SelectEx(8, 0, 0, 24); }},
        {"version 2", -2, [](QyddSetting& t) { QYDD_PAPERSIZEEX r{2, 20, 0, 0, 8}; return t.Set(203, &r); }},
        {"no record", -2, [](QyddSetting& t) { return t.SetValue(203, 0); }},
        {"a code no paper has", -2, [](QyddSetting& t) { return t.SelectEx(12345); }},
        {"16-bit negative width", -2,
         [](QyddSetting& t) { QYDD_PAPERSIZE r{-1, 100, 8}; return t.Set(30, &r); }},
        {"info of size 35", -2,
         [](QyddSetting& t) { QYDD_PAPERINFOEX r{}; r.dwVersion = 1; r.dwSize = 35; return t.Get(203, &r); }},
        {"range of size 36", -2,
         [](QyddSetting& t) { QYDD_PAPERRANGEEX r{}; r.dwVersion = 1; r.dwSize = 36; return t.Range(203, &r); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(*this), c.result) << c.what;
        EXPECT_EQ(Bytes(), before) << c.what;
    }
}

// Borderless on roll paper widens a paper of fixed size by the side margins of a source with
// margins (the sheet feed's 3 mm): the block's DEVMODE carries the extent the paper chain gives
// for the settings the command reached, the one a program that hands the DEVMODE in again gets.
TEST_F(QyddSetting, BorderlessRollLayoutGivesThePaperChainsExtent) {
    struct Case {
        const char* what;
        std::int32_t (*run)(QyddSetting&);
        std::int16_t width, length;
    };
    const Case cases[] = {
        {"A3 by its record", [](QyddSetting& t) { return t.SelectEx(8); }, 3030, 4200},
        {"A3 by the 16-bit record", [](QyddSetting& t) { QYDD_PAPERSIZE r{0, 0, 8}; return t.Set(30, &r); }, 3030, 4200},
        {"the bordered roll, which ends the layout", [](QyddSetting& t) { return t.SetValue(40, 256); }, 2100, 2970},
    };
    for (const Case& c : cases) {
        QyddClose(host_, B());
        ASSERT_NO_FATAL_FAILURE(MakeBlock());
        ASSERT_EQ(SetValue(40, 4), 0) << c.what;  // the sheet feed, A4
        QyddClose(host_, B());
        D().dwStateFlags456 &= ~0x4u;        // no expansion of the page
        D().dwStateFlags468 |= 0x8 | 0x100;  // borderless, on roll paper
        ASSERT_EQ(QyddOpen(B()), 0);
        ASSERT_EQ(c.run(*this), 0) << c.what;
        EXPECT_EQ(D().dmPaperWidth, c.width) << c.what;
        EXPECT_EQ(D().dmPaperLength, c.length) << c.what;
        auto again = host_.world.Make();
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->ImportDevMode(&D(), kDevModeSize), 1) << c.what;
        EXPECT_EQ(again->GetPaperWidth(), D().dmPaperWidth) << c.what << ": the DEVMODE handed in again";
        EXPECT_EQ(again->GetPaperLength(), D().dmPaperLength) << c.what;
    }
}

TEST_F(QyddSetting, UserDefinedSizesOnTheRoll) {
    ASSERT_EQ(SetValue(40, 257), 0);
    // The roll's limits (0.1 mm): 1016 .. 9144 wide (36 in), 1270 .. 180000 long.
    QYDD_PAPERRANGEEX r{};
    r.dwVersion = 1;
    r.dwSize = 40;
    ASSERT_EQ(Range(203, &r), 0);
    EXPECT_EQ(r.nMaxWidth, 9144);
    EXPECT_EQ(r.nMinWidth, 1016);
    EXPECT_EQ(r.nMaxLength, 180000);
    EXPECT_EQ(r.nMinLength, 1270);
    ASSERT_GT(r.nCount, 0);
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(r.nCount), 0);
    r.pPapers = reinterpret_cast<std::uintptr_t>(codes.data());
    ASSERT_EQ(Range(203, &r), 0);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 256), codes.end());
    // A width exactly at the largest is taken; one tenth of a millimetre more is refused.
    ASSERT_EQ(SelectEx(256, 9144, 5000), 0);
    EXPECT_EQ(D().dwUserPaperWidth, 9144u);
    EXPECT_EQ(D().wUserPaperUnit, 1);
    const auto before = Bytes();
    EXPECT_EQ(SelectEx(256, 9145, 5000), -2);
    EXPECT_EQ(Bytes(), before);
    // A length past the public fields: kept in the user size, the public fields cleared.
    ASSERT_EQ(SelectEx(256, 4000, 40000), 0);
    EXPECT_EQ(D().dwUserPaperHeight, 40000u);
    EXPECT_EQ(D().dmPaperLength, 0);
    EXPECT_EQ(D().dmPaperWidth, 0);
    EXPECT_FALSE(D().dmFields & kDmLength);
    EXPECT_FALSE(D().dmFields & kDmWidth);
    // The 16-bit forms cannot carry it: six -1, code 0, -9; the range cuts the largest length.
    QYDD_PAPERINFO small{};
    EXPECT_EQ(Get(30, &small), -9);
    EXPECT_EQ(small.nPaperLength, -1);
    EXPECT_EQ(small.nLeft, -1);
    EXPECT_EQ(small.wPaper, 0);
    QYDD_PAPERRANGE range{};
    ASSERT_EQ(Range(30, &range), 0);
    EXPECT_EQ(range.nMaxLength, 32767);
    EXPECT_EQ(range.nMaxWidth, 9144);
    EXPECT_EQ(range.nCount, r.nCount);
}

TEST_F(QyddSetting, AutomaticModeSelection) {
    std::int16_t highest = -1;
    ASSERT_EQ(Range(70, &highest), 0);
    int count = 0;
    {
        auto data = host_.world.Make(&D());
        EXPECT_EQ(highest, qydd::HighestLevel(*data, count));
    }
    ASSERT_GE(highest, 1);
    const auto before = Bytes();
    QYDD_AUTOMODE r{1, static_cast<std::int16_t>(highest + 1), static_cast<std::int16_t>(D().dmMediaType), 2};
    EXPECT_EQ(Set(70, &r), -2);  // above the highest level: no search
    r.nMode = 2;
    r.nLevel = 1;
    EXPECT_EQ(Set(70, &r), -2);
    EXPECT_EQ(SetValue(70, 0), -2);
    EXPECT_EQ(Bytes(), before);
    // Automatic: the entry of the level asked (quality word 1 is level 2, 2 is level 1) in the
    // colour asked; the command reads it back as automatic with that level.
    struct Case {
        std::int16_t color, level;
        std::int16_t colorMode, modeWord, levelBack;
    };
    const Case cases[] = {{2, 1, 1, 2, 1}, {2, 2, 1, 1, 2}, {2, 3, 1, 3, 0}, {1, 1, 0, 2, 1}};
    for (const Case& c : cases) {
        QYDD_AUTOMODE ask{1, c.level, static_cast<std::int16_t>(D().dmMediaType), c.color};
        ASSERT_EQ(Set(70, &ask), 0) << c.color << "/" << c.level;
        EXPECT_EQ(D().wQualityMode, 1);
        EXPECT_EQ(D().wColorMode, c.colorMode);
        EXPECT_EQ(D().wModeWord330, c.modeWord) << c.color << "/" << c.level;
        QYDD_AUTOMODE back{};
        ASSERT_EQ(Get(70, &back), 0);
        EXPECT_EQ(back.nMode, 1);
        EXPECT_EQ(back.nColor, c.color);
        EXPECT_EQ(back.nLevel, c.levelBack) << c.color << "/" << c.level;
    }
    // Manual: the quality strategy off, the favourite marked changed.
    r.nMode = 0;
    ASSERT_EQ(Set(70, &r), 0);
    EXPECT_EQ(D().wQualityMode, 0);
    EXPECT_EQ(D().wFavoriteState, 5);
    QYDD_AUTOMODE now{};
    ASSERT_EQ(Get(70, &now), 0);
    EXPECT_EQ(now.nMode, 0);
    EXPECT_EQ(now.nMedia, static_cast<std::int16_t>(D().dmMediaType));
    EXPECT_EQ(now.nColor, qydd::ApiColor(D()));
}

TEST_F(QyddSetting, InkInformationFromTheModelHeader) {
    // The header's word at 120 names ink record 0; its first word is the ink-set value.
    QyddClose(host_, B());
    std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const ModelFileLayout layout(file);
    modeldata::StoreU16(&file[layout.Dat() + 0x78], 0);
    modeldata::StoreU16(&file[layout.Dat() + modeldata::kDatHeaderSize], 0x2A);
    ASSERT_NO_FATAL_FAILURE(MakeBlock());
    QYDD_INKINFO r{};
    ASSERT_EQ(Get(223, &r), 0);
    EXPECT_EQ(r.dwVersion, 1);
    EXPECT_EQ(r.dwSize, 24);
    EXPECT_EQ(r.nInkSet, 0x2A);
    EXPECT_EQ(r.dwMediaType, static_cast<std::int32_t>(D().dmMediaType));
    EXPECT_EQ(r.nModeWord, D().wModeWord348);
    // An index past the records: 0.
    QyddClose(host_, B());
    modeldata::StoreU16(&file[layout.Dat() + 0x78], 0x7FFF);
    ASSERT_NO_FATAL_FAILURE(MakeBlock());
    ASSERT_EQ(Get(223, &r), 0);
    EXPECT_EQ(r.nInkSet, 0);
    EXPECT_EQ(Get<QYDD_INKINFO>(223, nullptr), -2);
    EXPECT_EQ(SetValue(223, 1), -1);
}

TEST_F(QyddSetting, RenderingArea) {
    ASSERT_EQ(SetValue(40, 4), 0);
    ASSERT_EQ(SelectEx(9), 0);
    QYDD_AREA a{};
    a.dwVersion = 1;
    a.dwSize = 47;
    EXPECT_EQ(Get(230, &a), -2);
    a.dwSize = 48;
    ASSERT_EQ(Get(230, &a), 0);
    // A sheet source: the device area without its margins, from the top left corner.
    EXPECT_EQ(a.nLeft, 0);
    EXPECT_EQ(a.nTop, 0);
    EXPECT_EQ(a.nWidth, D().szArea848[0] - D().rcArea856[0] - D().rcArea856[2]);
    EXPECT_EQ(a.nLength, D().szArea848[1] - D().rcArea856[1] - D().rcArea856[3]);
    EXPECT_EQ(a.nResolutionX, static_cast<std::int32_t>(D().dwResolutionX));
    EXPECT_EQ(a.ptArea[0], D().ptArea800[0]);
    ASSERT_EQ(SetValue(20, 2), 0);
    QYDD_AREA turned = a;
    ASSERT_EQ(Get(230, &turned), 0);
    EXPECT_EQ(turned.nWidth, D().szArea848[1] - D().rcArea856[1] - D().rcArea856[3]);
    // Two pages per sheet: eight -1 and -9.
    D().wLayout = 2;
    ASSERT_EQ(Get(230, &a), -9);
    for (std::int32_t v : {a.nLeft, a.nTop, a.nWidth, a.nLength, a.ptArea[0], a.ptArea[1], a.nResolutionX, a.nResolutionY})
        EXPECT_EQ(v, -1);
}

TEST_F(QyddSetting, TextsInBothForms) {
    // The UI resource module's strings (those of the data set's module).
    Text module;
    ASSERT_TRUE(host_.world.Make()->GetUIResModulePath(module));
    for (auto [id, text] : std::initializer_list<std::pair<std::uint32_t, const char16_t*>>{
             {1530, u"Roll Paper"}, {1531, u"Manual Feed (Sheet)"}, {1100, u"Premium Glossy Photo Paper"},
             {1102, u"Fine Art Matte Paper"}, {9, u"A4 210 x 297 mm"}, {1403, u"Fine"}})
        host_.world.model.strings[{module, id}] = text;
    struct Case {
        std::int32_t kind, id;
        const char16_t* text;  // nullptr: only the answer is checked
        std::int32_t result;
    };
    const Case cases[] = {
        {2, 257, u"Roll Paper", 0},
        {2, 4, u"Manual Feed (Sheet)", 0},
        {2, 999, nullptr, -2},
        {3, 700, u"Premium Glossy Photo Paper", 0},
        {3, 702, u"Fine Art Matte Paper", 0},
        {3, 12345, u"Premium Glossy Photo Paper", 0},  // an unknown media: string 1100
        {1, 9, u"A4 210 x 297 mm", 0},
        {7, 1403, u"Fine", 0},
        {7, 0, u"", 0},
        {99, 0, nullptr, -2},
    };
    for (const bool wide : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.id) + (wide ? " wide" : " ansi"));
            std::vector<std::uint8_t> buffer(600, 0xCC);
            QYDD_STRING r{1, 32, 0, c.kind, c.id, 0, reinterpret_cast<std::uintptr_t>(buffer.data())};
            ASSERT_EQ(Get(wide ? 1024 : 213, &r), c.result);
            if (!c.text) continue;
            EXPECT_EQ(r.cbText, wide ? 256 : 128);
            if (wide) {
                EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())), c.text);
            } else {
                const std::string ansi(reinterpret_cast<const char*>(buffer.data()));
                EXPECT_EQ(std::u16string(ansi.begin(), ansi.end()), c.text);
            }
            EXPECT_EQ(buffer[static_cast<std::size_t>(r.cbText)], 0xCC) << "nothing past the buffer";
        }
    }
    // A null buffer only gives the size; the wide form needs its header, the ANSI form writes it.
    QYDD_STRING r{1, 32, 0, 7, 0, 0, 0};
    ASSERT_EQ(Get(213, &r), 0);
    EXPECT_EQ(r.cbText, 128);
    ASSERT_EQ(Get(1024, &r), 0);
    EXPECT_EQ(r.cbText, 256);
    QYDD_STRING shortHeader{1, 31, 0, 7, 0, 0, 0};
    EXPECT_EQ(Get(1024, &shortHeader), -2);
    ASSERT_EQ(Get(213, &shortHeader), 0);
    EXPECT_EQ(shortHeader.dwSize, 32);
    EXPECT_EQ(Get<QYDD_STRING>(213, nullptr), -2);
    // Kind 4: the help file's path, 260 characters in ANSI.
    QYDD_STRING help{1, 32, 0, 4, 0, 0, 0};
    const std::int32_t rc = Get(213, &help);
    EXPECT_TRUE(rc == 0 || rc == -7);
    EXPECT_EQ(help.cbText, 260);
}

}  // namespace
}  // namespace kv::driverui::test
