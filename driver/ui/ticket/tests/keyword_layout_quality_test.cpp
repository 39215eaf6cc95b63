// Pages per sheet and output quality over the KV470 data set: the N-up options and their
// presentation direction, and the quality levels of the mode-entry records of the current media.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwNUp.h"
#include "driver/ui/ticket/KwQuality.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

std::string CapsText(ProviderWorld& w) {
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    EXPECT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    return caps ? Narrow(caps->Serialize()) : std::string();
}

std::string PagesOption(int pages) {
    return "<psf:Option><psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">" +
           std::to_string(pages) + "</psf:Value></psf:ScoredProperty>";
}
std::string NUp(int pages, const std::string& direction = "") {
    std::string s = "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\">" + PagesOption(pages) + "</psf:Option>";
    if (!direction.empty())
        s += "<psf:Feature name=\"psk:PresentationDirection\"><psf:Option name=\"psk:" + direction + "\"/></psf:Feature>";
    return s + "</psf:Feature>";
}

constexpr std::size_t kLayout = 872, kDirection = 874;

// N-up on the KV470's sheet feed (source 2), a bordered source that is its own bin.
void OnSheetSource(ProviderWorld& w) {
    w.Requeue([](CData& d) { d.SetSourceIndex(2, 0); });
    ASSERT_EQ(DmShort(w.queueDevMode, 324), 2);
}

TEST(NUpTest, CapabilitiesOfferThreeNamelessOptionsAndTheDirections) {
    ProviderWorld w;
    ASSERT_NO_FATAL_FAILURE(OnSheetSource(w));
    const std::string caps = CapsText(w);
    const auto feature = caps.find("<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\">");
    ASSERT_NE(feature, std::string::npos) << caps;
    std::size_t at = feature;
    for (int pages : {1, 2, 4}) {
        const std::string option = "<psf:Option constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                                   "<psf:Value xsi:type=\"xsd:string\">8/" + std::to_string(pages) + "</psf:Value></psf:Property>"
                                   "<psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">" +
                                   std::to_string(pages) + "</psf:Value></psf:ScoredProperty></psf:Option>";
        auto next = caps.find(option, at);
        ASSERT_NE(next, std::string::npos) << pages << "\n" << caps.substr(feature, 2000);
        at = next;
    }
    const auto direction = caps.find("<psf:Feature name=\"psk:PresentationDirection\">", at);
    ASSERT_NE(direction, std::string::npos);
    EXPECT_NE(caps.find("<psf:Value xsi:type=\"xsd:string\">8/201</psf:Value>", direction), std::string::npos);
    at = direction;
    for (const char* d : {"RightBottom", "BottomRight", "LeftBottom", "BottomLeft"}) {
        auto next = caps.find(std::string("<psf:Option name=\"psk:") + d + "\" constrained=\"psk:None\">", at);
        ASSERT_NE(next, std::string::npos) << d;
        at = next;
    }
}

TEST(NUpTest, UnavailableOnASourceWithCapability1000) {
    ProviderWorld w;
    w.OrModelWord(w.Layout().Source(0) + 8, 0x1000);
    w.OrModelWord(w.Layout().Source(1) + 8, 0x1000);
    w.OrModelWord(w.Layout().Source(2) + 8, 0x1000);
    ASSERT_NO_FATAL_FAILURE(OnSheetSource(w));
    const std::string caps = CapsText(w);
    const auto feature = caps.find("<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\">");
    ASSERT_NE(feature, std::string::npos);
    const std::string rest = caps.substr(feature, caps.find("</psf:Feature>", feature) - feature);
    EXPECT_NE(rest.find("<psf:Value xsi:type=\"xsd:integer\">1</psf:Value>"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("<psf:Value xsi:type=\"xsd:integer\">2</psf:Value>"), std::string::npos) << rest;
    EXPECT_EQ(caps.find("PresentationDirection"), std::string::npos);
}

TEST(NUpTest, TicketsSetLayoutAndDirection) {
    struct Case {
        const char* what;
        std::string body;
        int startLayout;
        int layout, direction;
    } cases[] = {
        {"2 pages, no direction", NUp(2), 1, 2, 0},
        {"4 pages, LeftBottom", NUp(4, "LeftBottom"), 1, 3, 1},
        {"4 pages, BottomRight", NUp(4, "BottomRight"), 1, 3, 2},
        {"4 pages, BottomLeft", NUp(4, "BottomLeft"), 1, 3, 3},
        {"2 pages, unknown direction", NUp(2, "Sideways"), 1, 2, 0},
        {"1 page ends two-up", NUp(1), 2, 1, 0},
        {"9 pages ends four-up", NUp(9), 3, 1, 0},
        {"1 page keeps a poster", NUp(1), -2, -2, 0},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.Requeue([&](CData& d) {
            d.SetLayoutField(static_cast<std::int16_t>(c.startLayout));
            d.SetLayoutWord874(3);
        });
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kLayout), c.layout) << c.what;
        EXPECT_EQ(DmShort(dm, kDirection), c.direction) << c.what;
    }
    // An option without PagesPerSheet changes nothing.
    ProviderWorld w;
    CPTHandler factory(w.env);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket("<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option/></psf:Feature>")),
              XmlParseError::None);
    auto context = factory.CreateHandlerContext(ticket, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    CJobNUpAllDocumentsContiguously nup(context.get());
    EXPECT_EQ(nup.ApplyToDevMode(), kPtFalse);
}

TEST(NUpTest, WrittenBackWithTheDirection) {
    struct Case {
        int layout, word;
        std::string expected;
    } cases[] = {
        {2, 0, NUp(2, "RightBottom")}, {3, 1, NUp(4, "LeftBottom")}, {3, 2, NUp(4, "BottomRight")}, {2, 3, NUp(2, "BottomLeft")},
        {1, 3, NUp(1)},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        std::vector<std::uint8_t> dm = w.queueDevMode;
        const std::int16_t layout = static_cast<std::int16_t>(c.layout);
        const std::uint16_t word = static_cast<std::uint16_t>(c.word);
        std::memcpy(dm.data() + kLayout, &layout, 2);
        std::memcpy(dm.data() + kDirection, &word, 2);
        XmlDocumentPtr ticket;
        ASSERT_EQ(w.ToTicket(dm, ticket), kPtOk) << c.layout;
        EXPECT_NE(Narrow(ticket->Serialize()).find(c.expected), std::string::npos)
            << c.layout << "/" << c.word << "\n" << Narrow(ticket->Serialize());
    }
}

// Mode entries 0 to 2 made one run of the current media in colour with levels 1, -4 and 3.
void MakeLevelRun(ProviderWorld& w, std::uint32_t media) {
    const std::int16_t levels[] = {1, -4, 3};
    for (std::uint16_t e = 0; e < 3; ++e) {
        const std::size_t at = w.Layout().ModeEntry(e);
        modeldata::StoreU32(&w.ModelFile()[at + 0x08], media);
        std::memcpy(&w.ModelFile()[at + 0x02], &levels[e], 2);
        const std::int16_t colour = 1;
        std::memcpy(&w.ModelFile()[at + 0x0C], &colour, 2);
    }
}

TEST(QualityTest, LevelsOfTheCurrentMediaRun) {
    ProviderWorld w;
    auto probe = w.world.Make();
    const std::uint32_t media = probe->GetMediaType();
    probe.reset();
    MakeLevelRun(w, media);
    w.Requeue([](CData& d) {
        d.SetColorMode(1);
        d.SetQuality(2);
    });
    const std::string caps = CapsText(w);
    const auto feature = caps.find("<psf:Feature name=\"psk:PageOutputQuality\">");
    ASSERT_NE(feature, std::string::npos) << caps;
    const std::string text = caps.substr(feature, caps.find("</psf:Feature>", feature) - feature);
    std::size_t at = 0;
    for (const char* level : {"Level1", "Level2", "Level3"}) {
        auto next = text.find(std::string("<psf:Option name=\"qyns200:") + level + "\" constrained=\"psk:None\">", at);
        ASSERT_NE(next, std::string::npos) << level << "\n" << text;
        at = next;
    }
    EXPECT_EQ(text.find("AdvancedSetting"), std::string::npos) << "quality 2 is not the advanced setting";
    EXPECT_NE(text.find("PT18032"), std::string::npos);
}

TEST(QualityTest, AdvancedSettingIsOfferedAndWrittenForQualityZero) {
    ProviderWorld w;
    w.Requeue([](CData& d) { d.SetQuality(0); });
    const std::string caps = CapsText(w);
    EXPECT_NE(caps.find("<psf:Option name=\"qyns200:AdvancedSetting\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                        "<psf:Value xsi:type=\"xsd:string\">PT18033</psf:Value>"),
              std::string::npos)
        << caps;
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(w.queueDevMode, ticket), kPtOk);
    EXPECT_NE(Narrow(ticket->Serialize()).find("<psf:Feature name=\"psk:PageOutputQuality\"><psf:Option name=\"qyns200:AdvancedSetting\"/>"),
              std::string::npos)
        << Narrow(ticket->Serialize());
    // Without the Print-Ticket texts the option is never offered.
    w.emptyTexts = true;
    EXPECT_EQ(CapsText(w).find("AdvancedSetting"), std::string::npos);
}

TEST(QualityTest, TicketLevelsTheMediaDoesNotOfferKeepTheQuality) {
    ProviderWorld w;
    w.Requeue([](CData& d) { d.SetQuality(2); });
    struct Case {
        const char* option;
    } cases[] = {{"AdvancedSetting"}, {"Level0"}, {"Level7"}, {"Level4"}};  // the KV470 has levels 1-3
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dm;
        const std::string body = "<psf:Feature name=\"psk:PageOutputQuality\"><psf:Option name=\"qy:" + std::string(c.option) +
                                 "\"/></psf:Feature>";
        ASSERT_EQ(w.ToDevMode(Ticket(body, " xmlns:qy=\"" + kPriv + "\""), dm), kPtOk) << c.option;
        EXPECT_EQ(DmLong(dm, 352), DmLong(w.queueDevMode, 352)) << c.option << ": the quality stays";
    }
}

TEST(QualityTest, NoUsableRecordFailsTheFeatureOnly) {
    ProviderWorld w;
    // Every mode entry names a media the settings do not hold.
    std::uint32_t count = 0;
    {
        auto probe = w.world.Make();
        probe->CCfgDat::GetModeEntryCount(&count);
    }
    for (std::uint16_t e = 0; e < count; ++e) {
        const std::size_t at = w.Layout().ModeEntry(e);
        if (at + 0x0C > w.ModelFile().size()) break;
        modeldata::StoreU32(&w.ModelFile()[at + 0x08], 0x7777);
    }
    w.Requeue([](CData& d) { d.SetQuality(2); });
    CPTHandler factory(w.env);
    auto context = factory.CreateHandlerContext(nullptr, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    CPageOutputQuality quality(context.get());
    XmlDocumentPtr caps;
    ASSERT_EQ(factory.CreatePrintCapabilities(context.get(), &caps), kPtOk);
    EXPECT_EQ(quality.WriteCapabilities(&caps), kPtFail);
}

}  // namespace
}  // namespace kv::ticket
