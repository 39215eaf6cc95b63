// Fennick as the status module binds it: every export by name, the getters' protocol, the
// tables' bytes, and the pictures by id.
#include "driver/statusmonitor/tables/FennickTables.h"
#include "layers/driverinstall/module_names.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kModule = kv::layers::modules::kFennick;

class Fennick : public testing::Test {
protected:
    static void SetUpTestSuite() { s_module = LoadLibraryW(kModule); }
    static void TearDownTestSuite() {
        if (s_module) FreeLibrary(s_module);
    }
    void SetUp() override { ASSERT_NE(s_module, nullptr); }
    template <class Fn>
    static Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(s_module, name));
    }
    // The whole table through the protocol: size and count first, then a buffer of exactly that size.
    template <class Row>
    static std::vector<Row> Table(const char* name, int32_t* countOut = nullptr) {
        auto get = Bind<PFN_STM_TABLE>(name);
        EXPECT_NE(get, nullptr) << name;
        if (!get) return {};
        uint32_t size = 0;
        int32_t count = 0;
        EXPECT_EQ(get(nullptr, &size, &count), 1) << name;
        EXPECT_EQ(size, count * sizeof(Row)) << name;
        std::vector<Row> rows(count);
        EXPECT_EQ(get(rows.data(), &size, &count), 1) << name;
        if (countOut) *countOut = count;
        return rows;
    }
    static inline HMODULE s_module = nullptr;
};

TEST_F(Fennick, ConstantsAndCartridgeBits) {
    EXPECT_EQ(Bind<PFN_STM_CONSTANT>("GetPrinterTypeID")(), 810);
    EXPECT_EQ(Bind<PFN_STM_CONSTANT>("GetCountryID")(), 2);
    for (const char* name : {"GetInkCount", "GetInkCountMax", "GetInkCountRemain"}) EXPECT_EQ(Bind<PFN_STM_CONSTANT>(name)(), 6) << name;
    EXPECT_EQ(Bind<PFN_STM_CONSTANT>("GetInkGrayOut")(), 32);
    EXPECT_EQ(Bind<PFN_STM_CONSTANT>("RCALLCOLOR")(), 63);
    auto third = Bind<PFN_STM_BITS>("GETW3RDPARTY");
    auto mask = Bind<PFN_STM_BITS>("GETWRCMASK");
    auto refilled = Bind<PFN_STM_BITS>("GETWREFILLED");
    ASSERT_TRUE(third && mask && refilled);
    const struct {
        uint32_t word;
        uint16_t third, low;
    } cases[] = {{0x003F0000u, 63, 0}, {0x00400000u, 0, 0}, {0x41u, 0, 1}, {0xFFFFFFFFu, 63, 63}, {0x00150025u, 0x15, 0x25}};
    for (const auto& c : cases) {
        EXPECT_EQ(third(c.word), c.third) << std::hex << c.word;
        EXPECT_EQ(mask(c.word), c.low) << std::hex << c.word;
        EXPECT_EQ(refilled(c.word), c.low) << std::hex << c.word;
    }
}

TEST_F(Fennick, GetterProtocol) {
    const struct {
        const char* name;
        uint32_t size;
        int32_t count;
    } tables[] = {
        {"GetStatusCode", 2120, 53},       {"GetStatusInfo", 3248, 58},         {"GetInkCartTable", 112, 7},
        {"GetInkCsicCartTable", 112, 7},   {"GetInkIOCartSxTable", 112, 7},     {"GetInkIOCartTable", 48, 3},
        {"GetInkStatusInfo", 84, 7},       {"GetColorNotifyTable", 112, 7},     {"GetMonitorSettingInfo", 72, 9},
        {"GetPrinterBmpTable", 80, 4},     {"GetCsicCheck", 84, 7},             {"GetInkConditionIDTable", 224, 7},
        {"GetInkErrReportIDTable", 1240, 31}, {"GetInkWrnReportIDTable", 520, 13}, {"GetCartColorCode", 12, 6},
    };
    for (const auto& t : tables) {
        auto get = Bind<PFN_STM_TABLE>(t.name);
        ASSERT_NE(get, nullptr) << t.name;
        uint32_t size = 0;
        int32_t count = 0;
        ASSERT_EQ(get(nullptr, &size, &count), 1) << t.name;
        EXPECT_EQ(size, t.size) << t.name;
        EXPECT_EQ(count, t.count) << t.name;
        std::vector<uint8_t> buffer(t.size + 8, 0xCD);
        for (uint32_t wrong : {t.size - 1, t.size + 1, 0u}) {
            uint32_t s = wrong;
            int32_t c = -7;
            EXPECT_EQ(get(buffer.data(), &s, &c), 0) << t.name << " " << wrong;
            EXPECT_EQ(s, wrong);
            EXPECT_EQ(c, -7);
            EXPECT_EQ(buffer[0], 0xCD) << t.name;
        }
        uint32_t s = t.size;
        int32_t c = 0;
        ASSERT_EQ(get(buffer.data(), &s, &c), 1) << t.name;
        EXPECT_EQ(c, t.count);
        // Exactly the table's bytes: nothing behind them.
        for (size_t i = t.size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xCD) << t.name;
    }
    int32_t fixed[16];
    std::memset(fixed, 0xCD, sizeof(fixed));
    ASSERT_EQ(Bind<PFN_STM_FIXED>("GetCheckBeforePrintingTable")(fixed), 1);
    const int32_t check[15] = {14, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(fixed, check, 60), 0);
    EXPECT_EQ(fixed[15], static_cast<int32_t>(0xCDCDCDCD));
    std::memset(fixed, 0xCD, sizeof(fixed));
    ASSERT_EQ(Bind<PFN_STM_FIXED>("GetCompileSw")(fixed), 1);
    const int32_t sw[10] = {5, 0, 0, 1, 0, 2, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(fixed, sw, 40), 0);
    EXPECT_EQ(fixed[10], static_cast<int32_t>(0xCDCDCDCD));
}

// The pattern match as the reply conversion applies it, over state, error and warning.
uint16_t MatchStatus(const std::vector<STM_STATUS_CODE>& rows, uint16_t state, uint16_t error, uint16_t warning) {
    const uint16_t fields[3] = {state, error, warning};
    for (const auto& row : rows) {
        bool match = row.qwDetail == 0;
        for (int i = 0; i < 3 && match; ++i) match = row.wPattern[i] == STM_PATTERN_ANY || row.wPattern[i] == fields[i];
        if (match) return row.wStatusNumber;
    }
    return 0;
}

TEST_F(Fennick, StatusCodeRows) {
    const auto rows = Table<STM_STATUS_CODE>("GetStatusCode");
    ASSERT_EQ(rows.size(), 53u);
    const uint16_t tail[9] = {0xFFFE, 0xFFFE, 0xFFFF, 0xFFFE, 0xFFFE, 0xFFFE, 0xFFFF, 0xFFFE, 0xFFFF};
    for (const auto& row : rows) {
        EXPECT_EQ(std::memcmp(row.wPattern + 3, tail, sizeof(tail)), 0);
        for (uint8_t b : row.reserved) EXPECT_EQ(b, 0);
    }
    EXPECT_EQ(rows[0].wPattern[0], 0x00);
    EXPECT_EQ(rows[0].wPattern[1], STM_PATTERN_NONE);
    EXPECT_EQ(rows[0].wStatusNumber, 21);
    EXPECT_EQ(rows[9].qwDetail, 0x7FF00000000000ull);
    EXPECT_EQ(rows[9].wStatusNumber, 116);
    EXPECT_EQ(rows[11].qwDetail, 0x11111111111ull);
    EXPECT_EQ(rows[11].wStatusNumber, 2);
    EXPECT_EQ(rows[51].wPattern[0], 0x0F);
    EXPECT_EQ(rows[51].wStatusNumber, 102);
    // Rows without a detail value, matched in order: the last one takes every other reply.
    EXPECT_EQ(MatchStatus(rows, 0x00, STM_PATTERN_NONE, STM_PATTERN_NONE), 21);
    EXPECT_EQ(MatchStatus(rows, 0x00, 0x02, 0x10), 34);
    EXPECT_EQ(MatchStatus(rows, 0x00, 0x77, STM_PATTERN_NONE), 9);
    EXPECT_EQ(MatchStatus(rows, 0x03, STM_PATTERN_NONE, 0x45), 148);
    EXPECT_EQ(MatchStatus(rows, 0x07, STM_PATTERN_NONE, STM_PATTERN_NONE), 10);
    EXPECT_EQ(MatchStatus(rows, 0x05, STM_PATTERN_NONE, STM_PATTERN_NONE), 21);
}

TEST_F(Fennick, StatusInfoRows) {
    const auto rows = Table<STM_STATUS_INFO>("GetStatusInfo");
    ASSERT_EQ(rows.size(), 58u);
    for (const auto& row : rows) {
        const int32_t tail[6] = {65535, 0, 0, 0, 1600, 0};
        EXPECT_EQ(std::memcmp(row.nColumn + 8, tail, sizeof(tail)), 0);
    }
    const int32_t first[8] = {1, 14, 12, 12, 3506, 3006, 40511, 2};
    EXPECT_EQ(std::memcmp(rows[0].nColumn, first, sizeof(first)), 0);
    const int32_t ends[3][8] = {{1, -1, 12, 12, 3514, 3014, 0, 2}, {2, -1, 11, 1, 3528, 2002, 40700, 1}, {0, -1, 11, 1, 3514, 3014, 0, 2}};
    EXPECT_EQ(std::memcmp(rows[53].nColumn, ends[0], sizeof(ends[0])), 0);
    EXPECT_EQ(std::memcmp(rows[55].nColumn, ends[1], sizeof(ends[1])), 0);
    EXPECT_EQ(std::memcmp(rows[57].nColumn, ends[2], sizeof(ends[2])), 0);
    // "No status yet" (1000), which the status window forces, has a row on the status channel
    // (kind 1) and on the others (kind 0), each before its kind's default row.
    const int32_t none[2][8] = {{1, 1000, 1, 1, 3527, 2001, 0, 1}, {0, 1000, 1, 1, 3527, 2001, 0, 1}};
    EXPECT_EQ(std::memcmp(rows[52].nColumn, none[0], sizeof(none[0])), 0);
    EXPECT_EQ(std::memcmp(rows[56].nColumn, none[1], sizeof(none[1])), 0);
    // Source kind 2 has one row of its own (22) and its default row.
    int kind2 = 0;
    for (const auto& row : rows)
        if (row.nColumn[0] == 2) ++kind2;
    EXPECT_EQ(kind2, 2);
}

TEST_F(Fennick, CartridgeTables) {
    const auto cart = Table<STM_INK_CART>("GetInkCartTable");
    const auto csic = Table<STM_INK_CART>("GetInkCsicCartTable");
    const auto sx = Table<STM_INK_CART>("GetInkIOCartSxTable");
    const auto io = Table<STM_INK_CART>("GetInkIOCartTable");
    const int32_t colourIndex[6] = {4, 5, 2, 6, 0, 3}, colourCode[6] = {5, 6, 3, 7, 1, 4};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(cart[slot].nCartridgeCode, 4150 + slot);
        EXPECT_EQ(csic[slot].nCartridgeCode, 30665 + slot);
        EXPECT_EQ(sx[slot].nCartridgeCode, 31400 + slot);
        for (const auto* t : {&cart, &csic, &sx}) {
            EXPECT_EQ((*t)[slot].nColorIndex, colourIndex[slot]);
            EXPECT_EQ((*t)[slot].nColorCode, colourCode[slot]);
            EXPECT_EQ((*t)[slot].nSlot, slot);
        }
    }
    for (const auto* t : {&cart, &csic, &sx, &io}) {
        const STM_INK_CART& end = t->back();
        EXPECT_EQ(end.nCartridgeCode, -1);
        EXPECT_EQ(end.nColorIndex, 17);
        EXPECT_EQ(end.nColorCode, 0);
        EXPECT_EQ(end.nSlot, -1);
    }
    EXPECT_EQ(io[0].nCartridgeCode, 31398);
    EXPECT_EQ(io[1].nCartridgeCode, 31398);

    const auto names = Table<STM_INK_STATUS_INFO>("GetInkStatusInfo");
    const struct {
        int32_t code;
        const char* name;
    } inks[7] = {{5, "Y"}, {6, "LC"}, {3, "C"}, {7, "LM"}, {1, "BK"}, {4, "M"}, {0, ""}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(names[i].nColorCode, inks[i].code);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(names[i].wszName[k], k < static_cast<int>(std::strlen(inks[i].name)) ? inks[i].name[k] : 0) << i;
    }

    const auto notify = Table<STM_COLOR_NOTIFY>("GetColorNotifyTable");
    EXPECT_EQ(notify[2].nSlot, 2);
    EXPECT_EQ(notify[2].nValue1, 1);
    EXPECT_EQ(notify[2].wDefaultCartridgeCode, 3);
    EXPECT_EQ(notify[2].wValue3, 1);
    EXPECT_EQ(notify[2].nNotifyValue, 2);
    EXPECT_EQ(notify[6].nSlot, -1);
    EXPECT_EQ(notify[6].wDefaultCartridgeCode, 255);
    EXPECT_EQ(notify[6].wValue3, 65535);

    const auto colours = Table<STM_CART_COLOR_CODE>("GetCartColorCode");
    const uint8_t expected[12] = {5, 3, 6, 4, 3, 1, 7, 5, 1, 0, 4, 2};
    ASSERT_EQ(colours.size(), 6u);
    EXPECT_EQ(std::memcmp(colours.data(), expected, 12), 0);

    const auto csicCheck = Table<STM_CSIC_CHECK>("GetCsicCheck");
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(csicCheck[slot].nCartridgeBit, 1 << slot);
        EXPECT_EQ(csicCheck[slot].nSlot, slot);
        EXPECT_EQ(csicCheck[slot].nCartridgeIndex, slot);
    }
    EXPECT_EQ(csicCheck[6].nCartridgeBit, -1);
    EXPECT_EQ(csicCheck[6].nSlot, -2);
}

TEST_F(Fennick, SettingAndPictureTables) {
    const auto settings = Table<STM_MONITOR_SETTING>("GetMonitorSettingInfo");
    const int32_t pairs[9][2] = {{1001, 12}, {1002, 11}, {1011, 17}, {1003, 9}, {1004, 501}, {1008, 15}, {1010, 16}, {1005, 13}, {0, 0}};
    ASSERT_EQ(settings.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(settings[i].nSettingId, pairs[i][0]);
        EXPECT_EQ(settings[i].nNotifyItem, pairs[i][1]);
    }
    const auto pictures = Table<STM_PRINTER_BMP>("GetPrinterBmpTable");
    const int32_t kinds[4][2] = {{1, 511}, {2, 512}, {3, 510}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pictures[i].nPictureKind, kinds[i][0]);
        EXPECT_EQ(pictures[i].nBitmapId, kinds[i][1]);
        EXPECT_EQ(pictures[i].nValue[0], 1);
        EXPECT_EQ(pictures[i].nValue[1], 0);
        EXPECT_EQ(pictures[i].nValue[2], 0);
    }
}

TEST_F(Fennick, InkMeterTables) {
    const auto conditions = Table<STM_INK_CONDITION_ID>("GetInkConditionIDTable");
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(conditions[slot].nMeterId, 390 + slot);
        EXPECT_EQ(conditions[slot].nSecondId, 359 + slot);
        EXPECT_EQ(conditions[slot].nValue4, 0);
        EXPECT_EQ(conditions[slot].nValue8, 28);
        EXPECT_EQ(conditions[slot].nValue12, 0);
        EXPECT_EQ(conditions[slot].qwMessage, 29u);
        EXPECT_EQ(conditions[slot].nInitValue, 100);
    }
    const STM_INK_CONDITION_ID zero{};
    EXPECT_EQ(std::memcmp(&conditions[6], &zero, sizeof(zero)), 0);

    const auto errors = Table<STM_INK_REPORT_ID>("GetInkErrReportIDTable");
    const struct {
        int bit;  // -1: bit 44 + slot
        uint64_t message;
        int32_t carries, f1, f2;
    } groups[5] = {{1, 32, 1, 1, 1}, {2, 32, 1, 1, 1}, {0, 31, 0, 0, 1}, {3, 32, 1, 0, 1}, {-1, 32, 1, 0, 1}};
    for (int g = 0; g < 5; ++g) {
        for (int slot = 0; slot < 6; ++slot) {
            const STM_INK_REPORT_ID& row = errors[g * 6 + slot];
            const uint64_t mask = groups[g].bit < 0 ? (1ull << (44 + slot)) : (1ull << (4 * slot + groups[g].bit));
            EXPECT_EQ(row.qwMask, mask) << g << " " << slot;
            EXPECT_EQ(row.nMeterId, 390 + slot);
            EXPECT_EQ(row.qwMessage, groups[g].message);
            EXPECT_EQ(row.nCarriesData, groups[g].carries);
            EXPECT_EQ(row.nFlag1, groups[g].f1);
            EXPECT_EQ(row.nFlag2, groups[g].f2);
            EXPECT_EQ(row.nValue12, 0);
            EXPECT_EQ(row.nValue36, 0);
        }
    }
    EXPECT_EQ(errors[0].qwMask, 0x2u);
    EXPECT_EQ(errors[5].qwMask, 0x200000u);
    const STM_INK_REPORT_ID none{};
    EXPECT_EQ(std::memcmp(&errors[30], &none, sizeof(none)), 0);

    const auto warnings = Table<STM_INK_REPORT_ID>("GetInkWrnReportIDTable");
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(warnings[slot].qwMask, 1ull << (4 * slot + 1));
        EXPECT_EQ(warnings[6 + slot].qwMask, 1ull << (4 * slot));
        for (const auto& row : {warnings[slot], warnings[6 + slot]}) {
            EXPECT_EQ(row.nMeterId, 390 + slot);
            EXPECT_EQ(row.qwMessage, 30u);
            EXPECT_EQ(row.nCarriesData, 1);
            EXPECT_EQ(row.nFlag1, 0);
            EXPECT_EQ(row.nFlag2, 0);
        }
    }
    EXPECT_EQ(std::memcmp(&warnings[12], &none, sizeof(none)), 0);
}

TEST_F(Fennick, BitmapsById) {
    const struct {
        int id, width, height, bpp;
    } bitmaps[] = {{400, 32, 16, 4},    {460, 73, 42, 8},    {465, 103, 43, 8},  {476, 45, 64, 24},  {486, 57, 45, 8},
                   {500, 105, 77, 4},   {503, 105, 77, 8},   {595, 120, 42, 8},  {17540, 120, 42, 8}, {920, 16, 16, 4},
                   {923, 16, 16, 8},    {925, 16, 16, 24},   {927, 16, 16, 32},  {1911, 32, 32, 8},  {15000, 30, 30, 4},
                   {15003, 28, 28, 4}};
    for (const auto& b : bitmaps) {
        HRSRC resource = FindResourceW(s_module, MAKEINTRESOURCEW(b.id), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
        ASSERT_NE(resource, nullptr) << b.id;
        const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(s_module, resource)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->biWidth, b.width) << b.id;
        EXPECT_EQ(info->biHeight, b.height) << b.id;
        EXPECT_EQ(info->biBitCount, b.bpp) << b.id;
        HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(s_module, MAKEINTRESOURCEW(b.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(loaded, nullptr) << b.id;
        BITMAP bm{};
        GetObjectW(loaded, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, b.width);
        EXPECT_EQ(bm.bmHeight, b.height);
        DeleteObject(loaded);
    }
}

TEST_F(Fennick, IconGroupsById) {
    const struct {
        int id;
        std::vector<std::pair<int, int>> sizes;  // width, height
    } groups[] = {{480, {{16, 16}, {32, 32}, {50, 50}, {45, 64}, {45, 50}}}, {611, {{32, 32}, {16, 16}}},
                  {621, {{32, 32}, {16, 16}, {48, 48}}}, {640, {{32, 32}}}, {792, {{32, 32}}},
                  {702, {{16, 16}, {32, 32}, {16, 16}, {32, 32}}}, {843, {{32, 32}, {111, 88}}},
                  {15113, {{32, 32}, {32, 32}}}, {31706, {{24, 24}, {48, 48}, {32, 32}}}, {32126, {{109, 72}}}};
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bits;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    for (const auto& g : groups) {
        HRSRC resource = FindResourceW(s_module, MAKEINTRESOURCEW(g.id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
        ASSERT_NE(resource, nullptr) << g.id;
        const auto* dir = static_cast<const uint8_t*>(LockResource(LoadResource(s_module, resource)));
        uint16_t count = 0;
        std::memcpy(&count, dir + 4, 2);
        ASSERT_EQ(count, g.sizes.size()) << g.id;
        for (size_t i = 0; i < count; ++i) {
            GroupEntry e;
            std::memcpy(&e, dir + 6 + i * sizeof(GroupEntry), sizeof(e));
            EXPECT_EQ(e.width, g.sizes[i].first) << g.id;
            EXPECT_EQ(e.height, g.sizes[i].second) << g.id;
        }
        HICON icon = static_cast<HICON>(LoadImageW(s_module, MAKEINTRESOURCEW(g.id), IMAGE_ICON, 32, 32, 0));
        if (g.sizes[0].first == 32 || g.sizes.size() > 1) {
            EXPECT_NE(icon, nullptr) << g.id;
        }
        if (icon) DestroyIcon(icon);
    }
    // The icons 700 to 702 come in 4 and 8 bits per pixel.
    HRSRC resource = FindResourceW(s_module, MAKEINTRESOURCEW(700), MAKEINTRESOURCEW(14));
    ASSERT_NE(resource, nullptr);
    const auto* dir = static_cast<const uint8_t*>(LockResource(LoadResource(s_module, resource)));
    std::vector<int> bits;
    for (int i = 0; i < 4; ++i) {
        GroupEntry e;
        std::memcpy(&e, dir + 6 + i * sizeof(GroupEntry), sizeof(e));
        bits.push_back(e.bits);
    }
    EXPECT_EQ(bits, (std::vector<int>{4, 4, 8, 8}));
}

}  // namespace
