// The page geometry and the printing information over the KV470 printer in memory: the DEVMODE's
// pairs height first by orientation, the origin scaled to the print resolution on the sheet
// source, the paper in pixels on the roll, poster layouts on a roll that can be trimmed (the
// driver's information context through the host seam), the margins on the far sides, and both
// forms of YOT_GetPrintingInfo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

// A host whose information context answers fixed device values, or none.
class CapsHost : public MemoryYotHost {
public:
    bool ReadDeviceCaps(const Text& driver, const Text& printer, const std::uint8_t*, std::int32_t caps[6]) override {
        ++contexts;
        if (!contextMade) return false;
        lastDriver = driver;
        lastPrinter = printer;
        const std::int32_t v[6] = {11000, 8000, 10800, 7800, 720, 720};
        std::memcpy(caps, v, sizeof v);
        return true;
    }
    bool contextMade = true;
    int contexts = 0;
    Text lastDriver, lastPrinter;
};

class PrintingInfo : public ::testing::Test {
protected:
    void Bind() {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst_.PrinterSpecifiesW(&type, u"KV470"), 0);
    }
    CDataWrapperForYot& W() { return *inst_.Wrapper(); }
    DriverDevMode& D() { return *W().Data()->GetDevModeBlock(); }
    void Geometry(CDataWrapperForYot::PageGeometry& g, bool asMargins = false) {
        ASSERT_EQ(W().GetPageGeometry(asMargins, g), 0);
    }
    // Page fields of the DEVMODE, stored width first.
    void SetPage() {
        D().szArea848[0] = 5000;  // width
        D().szArea848[1] = 7000;  // height
        D().dwOption792 = 4800;
        D().dwOption796 = 6800;
        D().ptArea800[0] = 360;
        D().ptArea800[1] = 360;
        D().dwResolutionX = 1440;
        D().dwResolutionY = 720;
    }
    CapsHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(PrintingInfo, SheetSourceGeometryByOrientation) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    W().Data()->SetDefaultSource(4);
    SetPage();
    CDataWrapperForYot::PageGeometry g{};
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.physical[0], 7000);
    EXPECT_EQ(g.physical[1], 5000);
    EXPECT_EQ(g.printable[0], 6800);
    EXPECT_EQ(g.printable[1], 4800);
    EXPECT_EQ(g.resolution[0], 720);
    EXPECT_EQ(g.resolution[1], 1440);
    // Not a roll: the paper is the physical page, the origin in print dots.
    EXPECT_EQ(g.paper[0], 7000);
    EXPECT_EQ(g.paper[1], 5000);
    std::int32_t origin[2] = {};
    W().Data()->GetPrintableOrigin(origin);
    EXPECT_EQ(g.origin[0], origin[1] * 2);  // 720 / 360
    EXPECT_EQ(g.origin[1], origin[0] * 4);  // 1440 / 360
    EXPECT_EQ(host_.contexts, 0);           // no trimmed roll: no information context
    // The far margins.
    CDataWrapperForYot::PageGeometry m{};
    ASSERT_NO_FATAL_FAILURE(Geometry(m, true));
    EXPECT_EQ(m.origin[0], 7000 - 6800 - g.origin[0]);
    EXPECT_EQ(m.origin[1], 5000 - 4800 - g.origin[1]);
    // Landscape keeps the stored order.
    D().dmOrientation = 2;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.physical[0], 5000);
    EXPECT_EQ(g.printable[1], 6800);
    EXPECT_EQ(g.resolution[0], 1440);
    // A zero logical resolution cannot scale the origin: 6, everything zero.
    D().ptArea800[0] = 0;
    D().ptArea800[1] = 0;
    EXPECT_EQ(W().GetPageGeometry(false, g), YOTERROR_LIMIT);
    EXPECT_EQ(g.physical[0], 0);
    // No print resolution: origin and paper stay zero, the device values are read.
    SetPage();
    D().dmOrientation = 1;
    D().dwResolutionX = 0;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 0);
    EXPECT_EQ(g.origin[0], 0);
    EXPECT_EQ(g.physical[0], 7000);
}

TEST_F(PrintingInfo, RollPaperInPixels) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    W().Data()->SetDefaultSource(257);
    SetPage();
    D().dmPaperSize = 9;  // A4: 2976 x 4209 of 1/360 inch
    CDataWrapperForYot::PageGeometry g{};
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 4209 * 2);  // height at 720 dpi
    EXPECT_EQ(g.paper[1], 2976 * 4);  // width at 1440 dpi
    D().dmOrientation = 2;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 2976 * 2);
    EXPECT_EQ(g.paper[1], 4209 * 4);
    // The user-defined size in 0.1 mm.
    D().dmOrientation = 1;
    D().dmPaperSize = 256;
    D().wUserPaperUnit = 1;
    D().dwUserPaperWidth = 254;
    D().dwUserPaperHeight = 508;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 1440);  // 2 inches at 720 dpi
    EXPECT_EQ(g.paper[1], 1440);  // 1 inch at 1440 dpi
    // In 0.01 inch.
    D().wUserPaperUnit = 2;
    D().dwUserPaperWidth = 100;
    D().dwUserPaperHeight = 300;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 2160);
    EXPECT_EQ(g.paper[1], 1440);
}

// A roll that can be trimmed: capability E 1 and the roll's second-word capability 0x800.
class TrimmedRoll : public PrintingInfo {
protected:
    void SetUp() override {
        std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(file);
        const std::size_t capsE = layout.Dat() + modeldata::dat_header::kCaps3 + 4;
        modeldata::StoreU32(&file[capsE], modeldata::LoadU32(&file[capsE]) | 1);
        modeldata::StoreU32(&file[layout.Source(0) + 12], 0x800);
        ASSERT_NO_FATAL_FAILURE(Bind());
        W().Data()->SetDefaultSource(257);
        ASSERT_TRUE(W().Data()->IsRollTrimAvailable());
        SetPage();
        D().dmPaperSize = 256;
        D().wUserPaperUnit = 1;
    }
    void Size(std::int32_t heightPixels, std::int32_t widthPixels) {
        // 0.1 mm for the given pixels at 720 x 1440 dpi.
        D().dwUserPaperHeight = static_cast<std::uint32_t>(heightPixels * 254 / 720);
        D().dwUserPaperWidth = static_cast<std::uint32_t>(widthPixels * 254 / 1440);
    }
};

TEST_F(TrimmedRoll, PosterLayoutsAndTheInformationContext) {
    CDataWrapperForYot::PageGeometry g{};
    Size(2500 * 72, 2000 * 72);
    D().wLayout = -2;  // 3 x 3 sheets
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 3 * 2500 * 72);
    EXPECT_EQ(g.paper[1], 3 * 2000 * 72);
    // The device values come from the driver's information context.
    EXPECT_EQ(g.physical[0], 11000);
    EXPECT_EQ(g.printable[1], 7800);
    EXPECT_EQ(g.logical[0], 720);
    EXPECT_EQ(host_.lastPrinter, Text(modeldata::test::kPrinter));
    EXPECT_FALSE(host_.lastDriver.empty());
    // Poster of 2 sheets: 2500 x 2000 -> scaled by 4000 / 2500.
    D().wLayout = -4;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], 4000 * 72);
    EXPECT_EQ(g.paper[1], 3200 * 72);
    // 2970 x 2100: the long side squared is more than twice the short side squared: 2970 / 2100.
    Size(2970 * 48, 2100 * 48);
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.paper[0], (2970 * 48LL * 2970 * 48 + 2100 * 24) / (2100 * 48));
    // No context: -1 in the six device values; as margins none is asked for.
    host_.contextMade = false;
    ASSERT_NO_FATAL_FAILURE(Geometry(g));
    EXPECT_EQ(g.physical[0], -1);
    EXPECT_EQ(g.logical[1], -1);
    const int asked = host_.contexts;
    ASSERT_NO_FATAL_FAILURE(Geometry(g, true));
    EXPECT_EQ(host_.contexts, asked);
    EXPECT_EQ(g.physical[0], 7000);
}

TEST_F(PrintingInfo, BothFormsOfTheRecord) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    SetPage();
    D().dmOrientation = 2;
    YotPrintingInfoA a{};
    ASSERT_EQ(inst_.GetPrintingInfoA(&a), 0);
    EXPECT_EQ(a.head.lOrientation, 2);
    EXPECT_EQ(a.head.lPhysicalSize[0], 5000);
    EXPECT_EQ(a.tail.lMediaType, static_cast<std::int32_t>(D().dmMediaType));
    EXPECT_EQ(a.tail.lItem50, 0);  // item 50 not granted to 2600
    const std::string identity(a.szModelIdentity);
    EXPECT_EQ(identity.size(), 10u);
    EXPECT_EQ(identity.substr(0, 2), "0x");
    EXPECT_EQ(identity.find_first_not_of("0123456789abcdefx"), std::string::npos);
    std::string driver;
    ASSERT_EQ(W().GetDriverNameA(driver), 0);
    EXPECT_EQ(std::string(a.szDriverName), driver);
    std::int32_t flags = 0, alternative = 0;
    ASSERT_EQ(W().GetSourceFlags(D().dmDefaultSource, flags, alternative), 0);
    EXPECT_EQ(a.head.lRollSource, (flags & 0x2) ? 1 : 0);

    YotPrintingInfoW w;
    std::memset(&w, 0xAB, sizeof w);
    ASSERT_EQ(inst_.GetPrintingInfoW(&w), 0);
    EXPECT_EQ(std::memcmp(&w.head, &a.head, sizeof a.head), 0);
    EXPECT_EQ(std::memcmp(&w.tail, &a.tail, sizeof a.tail), 0);
    EXPECT_EQ(std::u16string(w.szModelIdentity), std::u16string(identity.begin(), identity.end()));
    std::u16string wideDriver;
    ASSERT_EQ(W().GetDriverNameW(wideDriver), 0);
    EXPECT_EQ(std::u16string(w.szDriverName), wideDriver);
    const YotPrintingInfoW zero{};
    EXPECT_EQ(std::memcmp(w.reserved, zero.reserved, sizeof w.reserved), 0);
    // A failed fill leaves the wide record zero; no record: 5; unbound: 8.
    W().Data()->SetDefaultSource(4);
    D().ptArea800[0] = 0;
    D().ptArea800[1] = 0;
    std::memset(&w, 0xAB, sizeof w);
    EXPECT_EQ(inst_.GetPrintingInfoW(&w), YOTERROR_PRINTER);
    EXPECT_EQ(std::memcmp(&w, &zero, sizeof w), 0);
    EXPECT_EQ(inst_.GetPrintingInfoA(nullptr), YOTERROR_INVALIDARG);
    YotInstance unbound(host_, 2600);
    EXPECT_EQ(unbound.GetPrintingInfoA(&a), YOTERROR_NOTREADY);
}

TEST_F(PrintingInfo, PageAsAClampedUserSize) {
    ASSERT_NO_FATAL_FAILURE(Bind());
    ASSERT_EQ(W().SetItemValue(1, 257, 0, false), 0);  // the roll: user sizes 1016 .. 6096 wide
    SetPage();
    std::int32_t lo[2] = {}, hi[2] = {};
    ASSERT_EQ(W().GetUserPaperLimits(lo, hi), 0);
    ASSERT_GT(hi[0], 0);
    struct Case {
        const char* what;
        std::int32_t width, height, dpiX, dpiY;  // stored width first, dots
        std::int16_t orientation;
        std::int32_t length, widthOut;           // 0.1 mm; -1: the limit
        std::int32_t result;
    };
    const Case cases[] = {
        // 8000 dots at 1440 dpi = 141.1 mm; 7000 dots at 720 dpi = 246.9 mm.
        {"portrait", 8000, 7000, 1440, 720, 1, 2469, 1411, 0},
        {"landscape reads the paper's own way", 8000, 7000, 1440, 720, 2, 2469, 1411, 0},
        {"narrower than the smallest width", 100, 7000, 1440, 720, 1, 2469, -2, 0},
        {"wider than the largest width", 60000, 7000, 1440, 720, 1, 2469, -3, 0},  // 1058 mm, past 36 in
        {"no resolution", 5000, 7000, 0, 720, 1, 0, 0, YOTERROR_LIMIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D().szArea848[0] = c.width;
        D().szArea848[1] = c.height;
        D().dwResolutionX = static_cast<std::uint32_t>(c.dpiX);
        D().dwResolutionY = static_cast<std::uint32_t>(c.dpiY);
        D().dmOrientation = c.orientation;
        std::int32_t size[2] = {-9, -9};
        ASSERT_EQ(W().GetClampedUserPaperSize(false, size), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(size[0], c.length);
        EXPECT_EQ(size[1], c.widthOut == -2 ? lo[0] : c.widthOut == -3 ? hi[0] : c.widthOut);
    }
    std::int32_t size[2] = {};
    EXPECT_EQ(W().GetClampedUserPaperSize(true, size), YOTERROR_NOTSUPPORTED);
}

}  // namespace
}  // namespace kv::driverui::test
