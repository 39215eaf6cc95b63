// PageImageableSize over the KV470 data set: A4 (2100 x 2970, 0.1 mm) on the sheet source with
// the KV470's margin set of 43 / 360 inch (30 in 0.1 mm) all round, in both orientations.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwImageable.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

std::string Imageable(int w, int h, int ow, int oh, int ew, int eh) {
    auto p = [](const char* name, int v) {
        return "<psf:Property name=\"psk:" + std::string(name) + "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(v) +
               "</psf:Value></psf:Property>";
    };
    return "<psf:Property name=\"psk:PageImageableSize\">" + p("ImageableSizeWidth", w) + p("ImageableSizeHeight", h) +
           "<psf:Property name=\"psk:ImageableArea\">" + p("OriginWidth", ow) + p("OriginHeight", oh) + p("ExtentWidth", ew) +
           p("ExtentHeight", eh) + "</psf:Property></psf:Property>";
}

constexpr int kA4 = 9;

TEST(ImageableSizeTest, A4InBothOrientations) {
    struct Case {
        const char* what;
        std::int16_t orientation;
        std::string expected;
    } cases[] = {
        {"portrait", 1, Imageable(210000, 297000, 3000, 3000, 204000, 291000)},
        {"landscape: the top margin is the origin width", 2, Imageable(297000, 210000, 3000, 3000, 291000, 204000)},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.Requeue([&](CData& d) {
            d.SetSourceIndex(2, 0);
            const int paper = d.FindModelPaperByCode(kA4);
            ASSERT_GE(paper, 0);
            d.SetPaperIndex(paper);
            d.SetPaperCodeField(kA4);
            d.SetOrientation(c.orientation);
        });
        ASSERT_EQ(DmShort(w.queueDevMode, 78), kA4) << c.what;
        CPTCallContext call = w.Call();
        XmlDocumentPtr caps;
        ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
        const std::string text = Narrow(caps->Serialize());
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text.substr(text.find("PageImageableSize") - 30, 900);
    }
}

TEST(ImageableSizeTest, TicketsNeitherReadNorWriteIt) {
    ProviderWorld w;
    const std::string body = Imageable(1, 2, 3, 4, 5, 6);
    std::vector<std::uint8_t> with, without;
    ASSERT_EQ(w.ToDevMode(Ticket(body), with), kPtOk);
    ASSERT_EQ(w.ToDevMode(Ticket(""), without), kPtOk);
    EXPECT_EQ(with, without);
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(w.queueDevMode, ticket), kPtOk);
    EXPECT_EQ(Narrow(ticket->Serialize()).find("PageImageableSize"), std::string::npos);
}

TEST(ImageableSizeTest, APaperTheSourceCannotFeedFailsTheProperty) {
    ProviderWorld w;
    w.Requeue([](CData& d) { d.SetSourceIndex(2, 0); });
    // A paper code no model or user paper has.
    std::vector<std::uint8_t> dm = w.queueDevMode;
    CPTHandler factory(w.env);
    auto context = factory.CreateHandlerContext(nullptr, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    CData* settings = nullptr;
    ASSERT_EQ(context->Hub()->EnsureSettings(&settings), kPtOk);
    settings->SetPaperSizeField(4321);
    CPageImageableSize imageable(context.get());
    XmlDocumentPtr caps;
    ASSERT_EQ(factory.CreatePrintCapabilities(context.get(), &caps), kPtOk);
    EXPECT_EQ(imageable.WriteCapabilities(&caps), kPtFail);
    EXPECT_EQ(imageable.WriteCapabilities(nullptr), kPtInvalidArg);
}

}  // namespace
}  // namespace kv::ticket

namespace kv::ticket {
namespace {

using namespace test;

// The unit conversions of the paper-size utility (0.1 mm results).
TEST(PaperSizeUtilityTest, Conversions) {
    struct Case {
        const char* what;
        std::int32_t (*convert)(std::int64_t);
        std::int64_t in;
        std::int32_t out;
    } cases[] = {
        {"1/360 inch: A4 width", From360ToTenthMm, 2976, 2100},
        {"1/360 inch: 43", From360ToTenthMm, 43, 30},
        {"0.01 inch width 400: 1440 snaps to 1446", InchWidthToTenthMm, 400, 1020},
        {"0.01 inch width 0", InchWidthToTenthMm, 0, 0},
        {"0.01 inch width 830: the widest class", InchWidthToTenthMm, 830, 2100},
        {"0.01 inch height 600", InchHeightToTenthMm, 600, 1524},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

// The margins of the sheet source's A4 under the settings' margin rules.
TEST(PaperSizeUtilityTest, MarginRules) {
    struct Case {
        const char* what;
        std::uint32_t paperFlags;  // dwPaperFlags888
        std::int32_t expected[4];
    } cases[] = {
        {"plain", 0, {30, 30, 30, 30}},
        {"fit to the printed paper: no margins", 0x1 | 0x2, {0, 0, 0, 0}},
        {"scaled: no margins", 0x8, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        auto d = w.world.Make();
        d->SetSourceIndex(2, 0);
        const int a4 = d->FindModelPaperByCode(9);
        ASSERT_GE(a4, 0);
        d->SetPaperIndex(a4);
        d->SetBitsWord(CData::Bits::PaperFlags888, c.paperFlags);
        CQYInkPaperSizeUtility sizes(d.get());
        std::int32_t m[4] = {-1, -1, -1, -1};
        ASSERT_EQ(sizes.GetPaperMargins(9, m), kPtOk) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], c.expected[i]) << c.what << " " << i;
        std::int32_t size[2] = {};
        ASSERT_EQ(sizes.GetPaperSize(9, size), kPtOk);
        EXPECT_EQ(size[0], 2100);
        EXPECT_EQ(size[1], 2970);
        EXPECT_EQ(sizes.GetPaperMargins(4321, m), kPtFalse) << "a code the source cannot feed";
    }
    CQYInkPaperSizeUtility none(nullptr);
    std::int32_t m[4] = {};
    EXPECT_EQ(none.GetPaperMargins(9, m), kPtFail);
}

}  // namespace
}  // namespace kv::ticket
