/*
 * Small independent conversions and comparisons: firmware versions are compared by the characters
 * at fixed positions, paper widths by the size class they fall in, and ids, language codes and
 * regions by fixed mappings. The only state is the region table, built on first use and unchanged
 * afterwards. Unknown input is reported differently by each function, so check which value stands
 * for "not found".
 */
#include "common/ZULStationUtil.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"

#include <cwchar>
#include <map>
#include <mutex>

namespace {

// Walks from the start so that it never reads past the terminator. A position beyond the end reads
// as '0', which lets short version texts be compared.
wchar_t At(const wchar_t* text, size_t index) {
    for (size_t i = 0; i <= index; ++i)
        if (text[i] == L'\0') return L'0';
    return text[index];
}

// Orders digits before capitals before small letters: '9' is 9, 'A' is 10, 'Z' is 35 and 'a' is 97
// - 61 = 36.
int Digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
    return static_cast<int>(c) - 61;
}

int Decimal(wchar_t c) { return (c >= L'0' && c <= L'9') ? c - L'0' : 0; }

// Returns 1 when the first is greater, 2 when the second is, and 0 when they are equal.
int Compare(int a, int b) { return a > b ? 1 : (a < b ? 2 : 0); }

// Picks the nearest of five widths; each limit lies midway between two neighbours. 1622 gives
// 1446, while 1623, exactly halfway, goes up to 1800.
int WidthClass(int width) {
    if (width < 1623) return 1446;
    if (width < 1977) return 1800;
    if (width < 2516) return 2154;
    if (width < 2927) return 2877;
    return 2976;
}

}  // namespace

int ZULUtilCompareFirmwareVersion(const wchar_t* a, const wchar_t* b) {
    // A null text gives the same answer as equal versions.
    if (a == nullptr || b == nullptr) return 0;
    // The characters are weighed in the order 2, 5, 6, and only then 3 and 4 as one two-digit
    // number. "AB210C1" against "AB209C2" gives 2, because position 6 decides before 10 and 09 are
    // looked at.
    int r = Compare(Decimal(At(a, 2)), Decimal(At(b, 2)));
    if (r == 0) r = Compare(Digit(At(a, 5)), Digit(At(b, 5)));
    if (r == 0) r = Compare(Digit(At(a, 6)), Digit(At(b, 6)));
    if (r == 0) r = Compare(Decimal(At(a, 3)) * 10 + Decimal(At(a, 4)), Decimal(At(b, 3)) * 10 + Decimal(At(b, 4)));
    return r;
}

bool ZULUtilIsSamePaperWidth(int width, int paperWidth) {
    int firstClass = width == 0 ? 0 : WidthClass(width);
    // Scales to ten times the target unit, then rounds to the nearest whole number. A paper width
    // of 1270 gives 18000, then 1800, which matches any width of the 1800 class.
    long long t = static_cast<long long>(static_cast<double>(paperWidth) * 3600.0 / 254.0);
    long long converted = (t < 0 ? t - 5 : t + 5) / 10;
    // Zero is a class of its own and matches only zero.
    if (converted == 0) return firstClass == 0;
    return firstClass != 0 && WidthClass(static_cast<int>(converted)) == firstClass;
}

// Ids 80 to 95 move as a block to 720 to 735; 0, 1 and 50 have values of their own.
int ZULUtilConvertPrintModeIDForSDK(uint32_t id, uint32_t* sdkId) {
    uint32_t result;
    if (id == 0) result = 700;
    else if (id == 1) result = 701;
    else if (id == 50) result = 702;
    else if (id >= 80 && id <= 95) result = id + 640;
    else {
        ZUL_LOG(2, "Param (%d)", static_cast<int>(id));
        // An unknown id still ends in ZULERROR_NO_ERROR, so the caller has to look for this value.
        result = static_cast<uint32_t>(-1);
    }
    if (sdkId) *sdkId = result;
    return ZULERROR_NO_ERROR;
}

int ZULUtilGetLanguageID(const wchar_t* in_strLangCode, int* languageId) {
    static const struct { const wchar_t* code; int id; } kLanguages[] = {
        {L"en", 1033}, {L"it", 1040}, {L"ja", 1041}, {L"fr", 1036}, {L"de", 1031}, {L"nl", 1043},
        {L"es", 3082}, {L"pt", 1046}, {L"tr", 1055}, {L"ru", 1049}, {L"zh-CN", 2052}, {L"zh-TW", 1028},
        {L"ko", 1042},
    };
    int nResult = ZULERROR_PARAMETER;
    ZUL_CHECK_BAIL(in_strLangCode != NULL);
    // From here on the only failure is a code not in the table. The comparison is exact, so "EN"
    // or "en-US" is not found and the output stays untouched.
    nResult = ZULERROR_SYSTEM;
    for (const auto& l : kLanguages)
        if (wcscmp(l.code, in_strLangCode) == 0) {
            if (languageId) *languageId = l.id;
            nResult = ZULERROR_NO_ERROR;
            break;
        }
ZUL_EXIT:
    return nResult;
}

// Returns 0 for an id not in the table. Some ids stand in more than one row, so the order of rows
// matters: 104 is listed under 3 and later under 7, and gives 3.
int ZULGetLocalSubsidiary(int geoId) {
    // Windows geographical location ids and the maker's regional codes: 1 Japan, 2 North
    // America, 3 Latin America, 4 Europe, 5 United Kingdom and Ireland, 6 Oceania, 7 East Asia,
    // 8 South-East Asia, 9 South Asia, 10 Middle East and Africa, 11 Russia and neighbours.
    static const std::pair<int, int> kTable[] = {
        {122, 1},                                                                            // Japan
        {244, 2}, {39, 2}, {166, 2}, {5, 2}, {195, 2}, {321, 2},                             // North America
        {11, 3}, {246, 3}, {32, 3}, {46, 3}, {51, 3}, {54, 3}, {66, 3}, {72, 3}, {99, 3},    // Latin America
        {101, 3}, {104, 3}, {124, 3}, {137, 3}, {164, 3}, {169, 3}, {185, 3}, {187, 3}, {202, 3}, {249, 3},
        {30, 3}, {26, 3}, {65, 3}, {59, 3}, {25, 3}, {312, 3}, {317, 3},
        {94, 4}, {84, 4}, {118, 4}, {217, 4}, {14, 4}, {21, 4}, {147, 4}, {176, 4}, {223, 4}, {221, 4},
        {61, 4}, {77, 4}, {177, 4}, {98, 4}, {75, 4}, {191, 4}, {193, 4}, {212, 4}, {200, 4}, {108, 4},
        {140, 4}, {141, 4}, {110, 4}, {145, 4}, {158, 4}, {214, 4}, {270, 4}, {271, 4}, {235, 4}, {253, 4},
        {6, 4}, {19, 4}, {25, 4}, {36, 4}, {67, 4}, {143, 4}, {206, 4}, {1, 4}, {114, 4},
        {242, 5}, {68, 5}, {324, 5}, {352, 5},                                              // UK and Ireland
        {12, 6}, {183, 6}, {78, 6}, {174, 6}, {194, 6}, {226, 6}, {231, 6}, {323, 6},        // Oceania
        {45, 7}, {104, 7}, {134, 7}, {237, 7}, {134, 7}, {154, 7},                           // East Asia
        {215, 8}, {167, 8}, {201, 8}, {111, 8}, {227, 8}, {251, 8}, {40, 8}, {138, 8}, {27, 8}, {37, 8},
        {113, 9}, {190, 9}, {29, 9}, {23, 9}, {165, 9}, {178, 9}, {3, 9},                    // South Asia
        {205, 10}, {224, 10}, {117, 10}, {161, 10}, {121, 10}, {126, 10}, {136, 10}, {164, 10}, {67, 10},
        {209, 10}, {234, 10}, {261, 10}, {4, 10}, {209, 10}, {129, 10}, {149, 10}, {159, 10}, {175, 10},
        {188, 10}, {222, 10}, {236, 10}, {240, 10}, {248, 10}, {264, 10}, {7, 10}, {8, 10}, {13, 10},
        {35, 10}, {38, 10}, {49, 10}, {56, 10}, {62, 10}, {71, 10}, {73, 10}, {87, 10}, {89, 10}, {97, 10},
        {203, 11}, {137, 11}, {29, 11}, {87, 11}, {130, 11}, {152, 11}, {228, 11}, {238, 11}, {247, 11},
        {210, 11}, {17, 11}, {20, 11}, {41, 11},
    };
    static std::once_flag once;
    static const std::map<int, int>* table = nullptr;
    try {
        // Building happens once even with several threads calling. If it throws, the flag stays
        // unset and the next call tries again.
        std::call_once(once, [] {
            static std::map<int, int> built;
            for (const auto& row : kTable) built.emplace(row.first, row.second);  // the first row of an id wins
            // Published only after the map is filled; later calls just read it and need no lock.
            table = &built;
        });
    } catch (...) {
        ZUL_LOG(3, "catch error...");
        return 0;
    }
    if (table == nullptr) return 0;
    auto found = table->find(geoId);
    return found == table->end() ? 0 : found->second;
}
