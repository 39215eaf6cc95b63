// The station utility functions: tables of cases.
#include "common/ZULErrors.h"
#include "common/ZULStationUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(StationUtil, FirmwareVersions) {
    const struct { const wchar_t* a; const wchar_t* b; int result; } cases[] = {
        {L"KV1001A", L"KV1001A", 0},
        {L"KV2001A", L"KV1001A", 1},   // index 2 decides first
        {L"KV1001A", L"KV2991Z", 2},
        {L"KV1002A", L"KV1001A", 1},   // then index 5
        {L"KV1001a", L"KV1001Z", 1},   // a lower-case letter beats any upper-case letter
        {L"KV10019", L"KV1001A", 2},   // a digit is below a letter
        {L"KV10A1B", L"KV10A1C", 2},   // then index 6
        {L"KV1101A", L"KV1091A", 1},   // then indexes 3 and 4 as a number: 10 > 09
        {L"KV1091A", L"KV1101A", 2},
        {L"KV1", L"KV1001A", 2},       // a short string reads as zeros, never past its end
    };
    for (const auto& c : cases) EXPECT_EQ(ZULUtilCompareFirmwareVersion(c.a, c.b), c.result) << "A=" << c.a << " B=" << c.b;
}

TEST(StationUtil, PaperWidthClasses) {
    const struct { int width; int paper; bool same; } cases[] = {
        {1800, 1270, true},   // 1270 tenths of a millimetre are 1800/360 inch
        {1446, 0, false},
        {0, 0, true},
        {0, 1270, false},
        {1446, 1016, true},   // 1440
        {1622, 1145, false},  // 1145 -> 1623: the next class
        {1623, 1145, true},
        {2154, 1520, true},   // 2154
        {2877, 2032, true},   // 2880
        {2976, 2100, true},   // 2976
        {2877, 2100, false},
        {1800, -1270, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZULUtilIsSamePaperWidth(c.width, c.paper), c.same) << c.width << " / " << c.paper;
}

TEST(StationUtil, PrinterPaperIdsForTheSdk) {
    const struct { uint32_t id; uint32_t sdk; } cases[] = {
        {0, 700}, {1, 701}, {50, 702}, {80, 720}, {95, 735}, {96, static_cast<uint32_t>(-1)}, {2, static_cast<uint32_t>(-1)},
    };
    for (const auto& c : cases) {
        uint32_t sdk = 12345;
        EXPECT_EQ(ZULUtilConvertPrintModeIDForSDK(c.id, &sdk), 0);
        EXPECT_EQ(sdk, c.sdk) << c.id;
    }
}

TEST(StationUtil, LanguageIds) {
    const struct { const wchar_t* code; int result; int id; } cases[] = {
        {L"en", 0, 1033}, {L"ja", 0, 1041}, {L"es", 0, 3082}, {L"zh-CN", 0, 2052}, {L"zh-TW", 0, 1028},
        {L"ko", 0, 1042}, {L"EN", ZULERROR_SYSTEM, -1}, {L"zh_CN", ZULERROR_SYSTEM, -1}, {L"", ZULERROR_SYSTEM, -1},
    };
    for (const auto& c : cases) {
        int id = -1;
        EXPECT_EQ(ZULUtilGetLanguageID(c.code, &id), c.result) << c.code;
        EXPECT_EQ(id, c.id) << c.code;
    }
    int id = 0;
    EXPECT_EQ(ZULUtilGetLanguageID(nullptr, &id), ZULERROR_PARAMETER);
}

TEST(StationUtil, RegionalCodes) {
    const struct { int geo; int code; } cases[] = {{122, 1}, {244, 2}, {39, 2}, {11, 3}, {246, 3}, {-5, 0}, {999999, 0}};
    for (const auto& c : cases) EXPECT_EQ(ZULGetLocalSubsidiary(c.geo), c.code) << c.geo;
}

}  // namespace
