// The DEVMODE rules of the print pipeline: joining pages that differ only in paper length, the
// log fields, and a page's time-out, over DEVMODEs of every length.
#include "station/sdk/QRMDevmodeRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace qrmdevmode;

namespace {
std::vector<uint8_t> Devmode(uint16_t driverExtra = 796)
{
    std::vector<uint8_t> d(kPublicSize + driverExtra, 0);
    const char16_t name[] = u"KV470 Printer";
    std::memcpy(&d[kDeviceName], name, sizeof(name));
    const uint16_t size = kPublicSize;
    std::memcpy(&d[kSize], &size, 2);
    std::memcpy(&d[kDriverExtra], &driverExtra, 2);
    auto put16 = [&](size_t at, uint16_t v) {
        if (at + 2 <= d.size()) std::memcpy(&d[at], &v, 2);
    };
    put16(kPaperSize, 9);
    put16(kPaperLength, 2970);
    put16(kPaperWidth, 2100);
    put16(kCopies, 1);
    put16(kPrivateVersion, 0x1000);
    put16(kQualityClass, 1);
    return d;
}
DevmodeView View(const std::vector<uint8_t>& d) { return DevmodeView(d.data(), d.size()); }
void Put16(std::vector<uint8_t>& d, size_t at, uint16_t v) { std::memcpy(&d[at], &v, 2); }
}  // namespace

TEST(DevmodeRules, PagesMayChangeOnlyPaperSizeLengthAndTheFieldsThatFollowThem)
{
    const std::vector<uint8_t> r = Devmode();
    struct Row {
        const char* what;
        size_t offset;
        uint16_t value;
        bool same;
    };
    const Row rows[] = {
        {"paper length", kPaperLength, 3500, true},  {"paper size", kPaperSize, 256, true},
        {"private 292", 292, 7, true},              {"private 892", 892, 7, true},
        {"private 848", 848, 7, true},              {"paper width", kPaperWidth, 2000, false},
        {"copies", kCopies, 3, false},              {"quality class", kQualityClass, 2, false},
        {"private 296", 296, 7, false},              {"last byte", 1014, 7, false},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> n = r;
        Put16(n, row.offset, row.value);
        std::vector<Difference> differences;
        EXPECT_EQ(IsSameWithoutPaperLength(View(n), View(r), &differences), row.same) << row.what;
        if (!row.same) {
            ASSERT_FALSE(differences.empty()) << row.what;
            EXPECT_EQ(differences[0].kind, Difference::Byte) << row.what;
            EXPECT_EQ(differences[0].offset, row.offset) << row.what;
        }
    }
}

TEST(DevmodeRules, VersionSizesAndNamesRefuseBeforeTheBytes)
{
    const std::vector<uint8_t> r = Devmode();
    std::vector<uint8_t> n = r;
    Put16(n, kPrivateVersion, 0x0900);
    std::vector<Difference> d;
    EXPECT_FALSE(IsSameWithoutPaperLength(View(n), View(r), &d));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].kind, Difference::Version);

    n = r;
    n[kDeviceName] = 'X';
    d.clear();
    EXPECT_FALSE(IsSameWithoutPaperLength(View(n), View(r), &d));
    EXPECT_EQ(d[0].kind, Difference::DeviceName);

    const std::vector<uint8_t> shorter = Devmode(100);
    d.clear();
    EXPECT_FALSE(IsSameWithoutPaperLength(View(shorter), View(r), &d));
    EXPECT_EQ(d[0].kind, Difference::DriverExtra);
    EXPECT_FALSE(IsSameWithoutPaperLength(DevmodeView(nullptr, 0), View(r), nullptr));
}

TEST(DevmodeRules, ShortDevmodesAreReadOnlyAsFarAsTheyReach)
{
    // A DEVMODE that ends before the private fields: equal copies compare equal without any
    // read past their end (ASan checks), and one without the version word never joins.
    for (uint16_t extra : {0, 2, 10, 80, 120}) {
        const std::vector<uint8_t> a = Devmode(extra), b = Devmode(extra);
        const bool hasVersion = extra >= 2;
        EXPECT_EQ(IsSameWithoutPaperLength(View(a), View(b), nullptr), hasVersion && a == b) << extra;
        const std::vector<long long> fields = LogFields(View(a));
        ASSERT_EQ(fields.size(), 28u);
        EXPECT_EQ(fields[2], static_cast<long long>(kPublicSize));
        EXPECT_EQ(fields[16] == kAbsent, extra < 112) << "quality class at 330";
    }
    // A buffer shorter than it declares is read only as far as it goes.
    std::vector<uint8_t> full = Devmode();
    const DevmodeView cut(full.data(), 300);
    EXPECT_EQ(cut.Length(), 300u);
    EXPECT_EQ(cut.U16(kQualityClass), 0);
}

TEST(DevmodeRules, PageTimeoutIn64BitsClamped)
{
    std::vector<uint8_t> d = Devmode();
    Put16(d, kPaperWidth, 3048);
    Put16(d, kPaperLength, 2540);
    Put16(d, kQualityClass, 2);
    PageTimeout t = CalcPageTimeout(View(d), 85, 1600);
    EXPECT_EQ(t.timeoutMs, 80360);  // 12 x 304 x 254 x 85 / 1000 + 1600
    EXPECT_EQ(t.lengthMm, 254);
    Put16(d, kQualityClass, 7);
    EXPECT_EQ(CalcPageTimeout(View(d), 85, 1600).quality, 5);
    // A long roll and a large coefficient overflow 32 bits: clamped, never negative.
    Put16(d, kPaperLength, 32000);
    Put16(d, kPaperWidth, 32000);
    t = CalcPageTimeout(View(d), 2000000, 1600);
    EXPECT_EQ(t.timeoutMs, INT32_MAX);
    t = CalcPageTimeout(View(d), -2000000, 0);
    EXPECT_EQ(t.timeoutMs, 0);
}
