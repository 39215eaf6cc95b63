// The colour features over the KV470 data set: what PageOutputColor and PageColorManagement
// offer for the current media and colour mode, what a ticket's option does to the DEVMODE, and
// what is written back.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwColor.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

// Serialises the capabilities for the queue's current settings, as no ticket is passed. The check
// is an EXPECT because ASSERT macros cannot be used in a function that returns a value; on failure
// the text may be empty, which callers catch by asserting that the feature is not empty.
std::string Capabilities(ProviderWorld& w) {
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    EXPECT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    return caps ? Narrow(caps->Serialize()) : std::string();
}

// The element of a feature, from its start tag to its end tag.
std::string FeatureText(const std::string& doc, const std::string& qname) {
    // The match is exact: the name must be the only attribute of the start tag, followed directly
    // by the closing bracket.
    const std::string open = "<psf:Feature name=\"" + qname + "\">";
    auto at = doc.find(open);
    if (at == std::string::npos) return {};
    // Features can nest, so the end tag wanted is the first one met at depth 0. With one feature
    // inside another, the inner start tag raises the depth to 1, the inner end tag lowers it to 0,
    // and the next end tag closes the outer feature.
    int depth = 0;
    for (auto p = at; p < doc.size();) {
        auto nextOpen = doc.find("<psf:Feature", p + 1), nextClose = doc.find("</psf:Feature>", p + 1);
        // A feature that is never closed gives an empty text, the same as one that is not found.
        if (nextClose == std::string::npos) return {};
        if (nextOpen != std::string::npos && nextOpen < nextClose) {
            ++depth;
            p = nextOpen;
        } else if (depth > 0) {
            --depth;
            p = nextClose;
        } else {
            // 14 is the length of the end tag, which belongs to the returned text.
            return doc.substr(at, nextClose + 14 - at);
        }
    }
    return {};
}

// The option names of a feature in document order.
std::vector<std::string> OptionNames(const std::string& feature) {
    std::vector<std::string> names;
    for (auto p = feature.find("<psf:Option name=\""); p != std::string::npos; p = feature.find("<psf:Option name=\"", p + 1)) {
        // 18 is the length of the searched start, so this is the first character of the name.
        // Options without a name are passed over, and those of nested features are included.
        auto start = p + 18;
        names.push_back(feature.substr(start, feature.find('"', start) - start));
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(OutputColorTest, OffersWhatTheMediaRecordsAllow) {
    struct Case {
        const char* what;
        std::uint32_t capsE;
        Names expected;
    } cases[] = {
        {"colour and monochrome", 0, {"psk:Color", "psk:Monochrome"}},
        {"no monochrome output", kModelNoMonochrome, {"psk:Color"}},
        {"advanced black-and-white", kModelAdvancedBlackAndWhite, {"psk:Color", "psk:Monochrome", "qyns200:AdvancedBlackAndWhite"}},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        // The model file has to be patched before Requeue, which builds the queue's DEVMODE from
        // it. A value of 0 leaves the model as it is.
        w.OrCapsE(c.capsE);
        w.Requeue();
        const std::string feature = FeatureText(Capabilities(w), "psk:PageOutputColor");
        ASSERT_FALSE(feature.empty()) << c.what;
        // The vectors are compared element by element, so the order of the options counts as well
        // as their presence.
        EXPECT_EQ(OptionNames(feature), c.expected) << c.what << "\n" << feature;
        EXPECT_NE(feature.find("<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">PT18019</psf:Value>"),
                  std::string::npos)
            << c.what;
    }
    // A new world, because those in the loop had their model files patched.
    ProviderWorld w;
    const std::string feature = FeatureText(Capabilities(w), "psk:PageOutputColor");
    // This compares serialised text, so the order of attributes and properties and the absence of
    // white space between elements are part of what is expected.
    EXPECT_NE(feature.find("<psf:Option name=\"psk:Color\" constrained=\"psk:None\">"
                           "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">1/2</psf:Value></psf:Property>"
                           "<psf:Property name=\"psf:DeviceBitsPerPixel\"><psf:Value xsi:type=\"xsd:integer\">0</psf:Value></psf:Property>"
                           "<psf:Property name=\"psf:DriverBitsPerPixel\"><psf:Value xsi:type=\"xsd:integer\">24</psf:Value></psf:Property>"
                           "</psf:Option>"),
              std::string::npos)
        << feature;
}

TEST(OutputColorTest, TicketOptionsSetTheColourMode) {
    // The private colour mode is checked beside dmColor because dmColor is 2 for both colour and
    // advanced black-and-white. When the model lacks the latter, the result is colour (1), not the
    // monochrome the queue started with. A value of -1 means that the option is ignored.
    struct Case {
        const char* what;
        std::uint32_t capsE;
        std::string option;
        int colorMode;  // wColorMode
        int dmColor;
    } cases[] = {
        {"monochrome", 0, "psk:Monochrome", 0, 1},
        {"colour", 0, "psk:Color", 1, 2},
        {"advanced black-and-white", kModelAdvancedBlackAndWhite, "qy:AdvancedBlackAndWhite", 2, 2},
        {"advanced black-and-white the model lacks", 0, "qy:AdvancedBlackAndWhite", 1, 2},
        {"level name of another feature", 0, "psk:Grayscale", -1, -1},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.OrCapsE(c.capsE);
        // Start from monochrome, so that every change is visible.
        w.Requeue([](CData& d) { d.SetColorMode(0); });
        std::vector<std::uint8_t> dm;
        // The ticket binds its own prefix, qy, to the private namespace, while the capabilities
        // use qyns200. The option is therefore recognised by its namespace and not by its prefix.
        ASSERT_EQ(w.ToDevMode(Ticket("<psf:Feature name=\"psk:PageOutputColor\"><psf:Option name=\"" + c.option +
                                         "\"/></psf:Feature>",
                                     " xmlns:qy=\"" + kPriv + "\""),
                              dm),
                  kPtOk)
            << c.what;
        // An ignored option leaves the starting state, monochrome: colour mode 0 and dmColor 1.
        const int mode = c.colorMode < 0 ? 0 : c.colorMode, color = c.dmColor < 0 ? 1 : c.dmColor;
        EXPECT_EQ(DmShort(dm, 340), mode) << c.what;
        EXPECT_EQ(DmShort(dm, kDmColor), color) << c.what;
    }
}

TEST(OutputColorTest, MonochromeRefusedByTheMediaIsResolved) {
    ProviderWorld w;
    // The current media type refuses monochrome (attribute 0x80).
    auto probe = w.world.Make();
    // The media records of the model file are addressed by index, so the id in the DEVMODE is
    // first turned into one; a negative result would mean that the media is not found.
    const int media = probe->FindMediaById(probe->GetMediaType());
    ASSERT_GE(media, 0);
    w.OrModelWord(w.Layout().MediaType(static_cast<std::uint16_t>(media)) + 0x08, 0x80);
    // The queue is rebuilt after the patch and set to colour, so the Monochrome in the ticket is
    // the only thing that clashes with the media.
    w.Requeue([](CData& d) { d.SetColorMode(1); });
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(Feature("PageOutputColor", "Monochrome"))), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(ticket), kPtConflictResolved);
    // Validation rewrites the ticket it is given: the same document now asks for Color.
    EXPECT_NE(Narrow(ticket->Serialize()).find(Feature("PageOutputColor", "Color")), std::string::npos)
        << Narrow(ticket->Serialize());
    // A KV470 queue set to grayscale prints in monochrome and reads back as Monochrome.
    ProviderWorld plain;
    plain.Requeue([](CData& d) { d.SetColorMode(0); });
    // Confirms that the queue really is in monochrome, so that the Monochrome read back below
    // comes from this setting.
    ASSERT_EQ(DmShort(plain.queueDevMode, 340), 0);
    XmlDocumentPtr back;
    ASSERT_EQ(plain.ToTicket(plain.queueDevMode, back), kPtOk);
    EXPECT_NE(Narrow(back->Serialize()).find(Feature("PageOutputColor", "Monochrome")), std::string::npos);
}

TEST(ColorManagementTest, OfferedByColourModeAndAdjustment) {
    // Two independent rules meet here: monochrome leaves at most Driver, and an adjustment value
    // of 4 takes Driver away. With both in force no option remains.
    struct Case {
        const char* what;
        int colorMode;
        int adjust;  // wColorManagement
        Names expected;
    } cases[] = {
        {"colour", 1, 0, {"psk:None", "psk:Driver", "psk:System"}},
        {"monochrome", 0, 0, {"psk:Driver"}},
        {"colour without adjustment", 1, 4, {"psk:None", "psk:System"}},
        {"monochrome without adjustment", 0, 4, {}},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.Requeue([&](CData& d) {
            d.SetColorMode(c.colorMode);
            d.SetColorManagementField(static_cast<std::uint16_t>(c.adjust));
        });
        const std::string feature = FeatureText(Capabilities(w), "psk:PageColorManagement");
        // The feature element is written even when it has no options, so the last case must still
        // find it and then get an empty list.
        ASSERT_FALSE(feature.empty()) << c.what;
        EXPECT_EQ(OptionNames(feature), c.expected) << c.what << "\n" << feature;
    }
}

TEST(ColorManagementTest, TicketChoicesAndWhatIsWrittenBack) {
    ProviderWorld w;
    // The dmICMMethod field bit must be set, or the ticket's choice would be ignored. Method 3 is
    // the starting point that the choices below keep or change.
    w.Requeue([](CData& d) {
        d.SetColorMode(1);
        d.SetFields(d.GetFields() | kDmIcmMethod);
        d.CDevMode::SetIcmMethod(3);
    });
    // None: the driver method with colour adjustment off, read back as None.
    std::vector<std::uint8_t> none;
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageColorManagement", "None")), none), kPtOk);
    // None is held in two fields: the adjustment at offset 344 becomes 4 while dmICMMethod stays
    // 3. Reading back has to look at the adjustment to tell it from Driver.
    EXPECT_EQ(DmShort(none, 344), 4);
    EXPECT_EQ(DmLong(none, kDmIcmMethodAt), 3u);
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(none, ticket), kPtOk);
    EXPECT_NE(Narrow(ticket->Serialize()).find(Feature("PageColorManagement", "None")), std::string::npos);
    // System: dmICMMethod 2.
    std::vector<std::uint8_t> system;
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageColorManagement", "System")), system), kPtOk);
    EXPECT_EQ(DmLong(system, kDmIcmMethodAt), 2u);
    // Driver never switches System back.
    std::vector<std::uint8_t> driver;
    // The DEVMODE made by the System ticket is passed as the input in place of the queue's, so the
    // conversion starts from method 2.
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageColorManagement", "Driver")), driver, system), kPtOk);
    EXPECT_EQ(DmLong(driver, kDmIcmMethodAt), 2u);
}

TEST(ColorManagementTest, IgnoredInMonochromeAndWithoutTheIcmField) {
    // Each case has one obstacle: the monochrome rows have the field bit set, and the row without
    // the bit is in colour.
    struct Case {
        const char* what;
        int colorMode;
        bool icmField;
        std::string ticket;
    } cases[] = {
        {"monochrome: PageOutputColor has the last word", 0, true, Feature("PageColorManagement", "System")},
        {"monochrome, None", 0, true, Feature("PageColorManagement", "None")},
        {"no dmICMMethod field", 1, false, Feature("PageColorManagement", "System")},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.Requeue([&](CData& d) {
            d.SetColorMode(c.colorMode);
            d.SetFields(c.icmField ? d.GetFields() | kDmIcmMethod : d.GetFields() & ~kDmIcmMethod);
            d.CDevMode::SetIcmMethod(3);
        });
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.ticket), dm), kPtOk) << c.what;
        // Both fields are compared with the queue's own values because the choices act on
        // different ones: System would change dmICMMethod to 2, and None would change the
        // adjustment at offset 344 to 4.
        EXPECT_EQ(DmLong(dm, kDmIcmMethodAt), DmLong(w.queueDevMode, kDmIcmMethodAt)) << c.what;
        EXPECT_EQ(DmShort(dm, 344), DmShort(w.queueDevMode, 344)) << c.what;
    }
}

}  // namespace
}  // namespace kv::ticket
