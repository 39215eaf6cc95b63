// The per-call worker over the KV470 data set: versions and binding, ticket -> DEVMODE for the
// keywords served, DEVMODE -> ticket, the round trips, capabilities and validation.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwParameters.h"
#include "driver/ui/ticket/KwSimpleFeatures.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

std::string Snapshot(const std::vector<std::uint8_t>& dm) { return Narrow(EncodeSnapshot(dm.data(), dm.size())); }

TEST(ProviderWorkerTest, VersionsAndBinding) {
    ProviderWorld w;
    CPTCallContext call = w.Call();
    std::vector<std::int32_t> versions;
    ASSERT_EQ(call.GetSupportedVersions(&versions), kPtOk);
    EXPECT_EQ(versions, std::vector<std::int32_t>{1});
    EXPECT_EQ(call.GetSupportedVersions(nullptr), kPtInvalidArg);
    std::uint32_t shim = 9, flags = 9;
    std::vector<Text> ns;
    EXPECT_EQ(call.BindPrinter(2, &shim, &flags, &ns), kPtVersionNotSupported);
    for (std::int32_t v : {1, 0, -3}) {
        ASSERT_EQ(call.BindPrinter(v, &shim, &flags, &ns), kPtOk) << v;
        ASSERT_EQ(ns.size(), 2u);
        EXPECT_EQ(Narrow(ns[0]), kPriv);
        EXPECT_EQ(Narrow(ns[1]), Narrow(kNsBpe));
        EXPECT_EQ(shim, 0u);
    }
    EXPECT_EQ(call.BindPrinter(1, nullptr, &flags, &ns), kPtInvalidArg);
}

struct KeywordCase {
    const char* what;
    std::string body;
    std::size_t offset;
    int expected;
};

TEST(ProviderWorkerTest, TicketKeywordsReachTheDevMode) {
    ProviderWorld w;
    const KeywordCase cases[] = {
        {"landscape", Feature("PageOrientation", "Landscape"), kDmOrientation, 2},
        {"portrait", Feature("PageOrientation", "Portrait"), kDmOrientation, 1},
        {"copies 3", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">3</psf:Value></psf:ParameterInit>", kDmCopies, 3},
        {"copies 40000 clamp", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">40000</psf:Value></psf:ParameterInit>", kDmCopies, 9999},
        {"copies 0", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">0</psf:Value></psf:ParameterInit>", kDmCopies, 1},
        {"copies -5", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">-5</psf:Value></psf:ParameterInit>", kDmCopies, 1},
        {"copies overflow text", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">4294967298</psf:Value></psf:ParameterInit>", kDmCopies, 9999},
        {"uncollated", Feature("DocumentCollate", "Uncollated"), kDmCollate, 0},
        {"collated", Feature("DocumentCollate", "Collated"), kDmCollate, 1},
        {"red eye on", "<psf:Feature name=\"qy:PageFixRedEye\"><psf:Option name=\"psk:On\"/></psf:Feature>", kRedEyeWordOffset, 1},
    };
    for (const KeywordCase& c : cases) {
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body, " xmlns:qy=\"" + kPriv + "\""), dm), kPtOk) << c.what;
        ASSERT_EQ(dm.size(), kDriverDevModeSize) << c.what;
        EXPECT_EQ(DmShort(dm, c.offset), c.expected) << c.what;
        EXPECT_NE(DmLong(dm, 460) & kTicketDevModeFlag, 0u) << c.what;
    }
}

std::vector<std::uint8_t> WithoutTicketFlag(std::vector<std::uint8_t> dm) {
    std::uint32_t flags = DmLong(dm, 460) & ~kTicketDevModeFlag;
    std::memcpy(dm.data() + 460, &flags, 4);
    return dm;
}

TEST(ProviderWorkerTest, UnsupportedEmptyAndRefusedOptionsKeepTheInput) {
    ProviderWorld w;
    std::vector<std::uint8_t> unknown, empty, reverse;
    ASSERT_EQ(w.ToDevMode(Ticket("<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>"
                                 "<psf:Feature name=\"foo:Bar\" xmlns:foo=\"urn:foo\"/>"),
                          unknown),
              kPtOk);
    ASSERT_EQ(w.ToDevMode(Ticket(""), empty), kPtOk) << "a ticket without keywords converts like one of unknown keywords";
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageOrientation", "ReversePortrait")), reverse), kPtOk);
    EXPECT_EQ(WithoutTicketFlag(unknown), WithoutTicketFlag(w.queueDevMode));
    EXPECT_EQ(empty, unknown);
    EXPECT_EQ(reverse, unknown);
}

TEST(ProviderWorkerTest, DocumentOrderDoesNotMatter) {
    ProviderWorld w;
    const std::string a = Feature("PageOrientation", "Landscape");
    const std::string b = "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">7</psf:Value></psf:ParameterInit>";
    const std::string c = Feature("DocumentCollate", "Uncollated");
    std::vector<std::uint8_t> one, two;
    ASSERT_EQ(w.ToDevMode(Ticket(a + b + c), one), kPtOk);
    ASSERT_EQ(w.ToDevMode(Ticket(c + b + a), two), kPtOk);
    EXPECT_EQ(one, two);
    EXPECT_EQ(DmShort(one, kDmCopies), 7);
}

TEST(ProviderWorkerTest, CallerDevModesAreReadWithinTheirSize) {
    ProviderWorld w;
    std::vector<std::uint8_t> dm;
    std::vector<std::uint8_t> shortBlock(w.queueDevMode.begin(), w.queueDevMode.begin() + 60);
    EXPECT_EQ(w.ToDevMode(Ticket(""), dm, shortBlock), kPtInvalidArg);
    std::vector<std::uint8_t> lying(w.queueDevMode.begin(), w.queueDevMode.begin() + 500);  // claims 1016
    EXPECT_EQ(w.ToDevMode(Ticket(""), dm, lying), kPtInvalidArg);
    XmlDocumentPtr ticket;
    EXPECT_EQ(w.ToTicket(lying, ticket), kPtInvalidArg);
    EXPECT_EQ(w.ToTicket({}, ticket), kPtInvalidArg);
    // A bare public DEVMODE (dmDriverExtra 0) of another driver is fine.
    std::vector<std::uint8_t> pub(w.queueDevMode.begin(), w.queueDevMode.begin() + 220);
    std::uint16_t zero = 0;
    std::memcpy(pub.data() + 70, &zero, 2);
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageOrientation", "Landscape")), dm, pub), kPtOk);
    ASSERT_EQ(dm.size(), kDriverDevModeSize);
    EXPECT_EQ(DmShort(dm, kDmOrientation), 2);
}

TEST(ProviderWorkerTest, DevModeToTicketAndBackIsByteEqual) {
    ProviderWorld w;
    // A DEVMODE with settings of its own: landscape, 5 copies, uncollated.
    std::vector<std::uint8_t> mine;
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageOrientation", "Landscape") + Feature("DocumentCollate", "Uncollated") +
                                 "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">5</psf:Value></psf:ParameterInit>"),
                          mine),
              kPtOk);
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(mine, ticket), kPtOk);
    std::string text = Narrow(ticket->Serialize());
    EXPECT_NE(text.find("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>"), std::string::npos) << text;
    EXPECT_NE(text.find("<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">5</psf:Value>"), std::string::npos) << text;
    EXPECT_NE(text.find("<psf:ParameterInit name=\"qyns200:PageDevmodeSnapshot\"><psf:Value>"), std::string::npos) << text;
    EXPECT_NE(text.find("<psf:Feature name=\"qyns200:PageFixRedEye\"><psf:Option name=\"psk:Off\"/>"), std::string::npos) << text;
    // Back against the queue's (portrait, one copy) DEVMODE.
    std::vector<std::uint8_t> back;
    ASSERT_EQ(w.ToDevMode(ticket->Serialize(), back), kPtOk);
    EXPECT_EQ(WithoutTicketFlag(back), WithoutTicketFlag(mine));
    // A ticket keyword wins over the snapshot it travels with.
    std::u16string edited = ticket->Serialize();
    auto at = edited.find(u">5</psf:Value>");
    ASSERT_NE(at, std::u16string::npos);
    edited.replace(at, 2, u">8");
    ASSERT_EQ(w.ToDevMode(edited, back), kPtOk);
    EXPECT_EQ(DmShort(back, kDmCopies), 8);
    EXPECT_EQ(DmShort(back, kDmOrientation), 2);
}

TEST(ProviderWorkerTest, WritingTwiceKeepsOneOfEachAndDropsTheOldContent) {
    ProviderWorld w;
    XmlDocumentPtr ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>"
                                  "<psf:Option name=\"psk:Landscape\"/><psf:Property name=\"psk:X\"/></psf:Feature>"
                                  "<psf:Feature name=\"foo:Keep\" xmlns:foo=\"urn:foo\"><psf:Option name=\"foo:A\"/></psf:Feature>")),
              XmlParseError::None);
    for (int i = 0; i < 2; ++i) {
        CPTCallContext call = w.Call();
        ASSERT_EQ(call.ConvertDevModeToPrintTicket(kDriverDevModeSize, w.queueDevMode.data(), ticket), kPtOk);
    }
    std::string text = Narrow(ticket->Serialize());
    auto count = [&](const std::string& s) {
        std::size_t n = 0;
        for (auto p = text.find(s); p != std::string::npos; p = text.find(s, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("name=\"psk:PageOrientation\""), 1u) << text;
    EXPECT_EQ(count("name=\"psk:JobCopiesAllDocuments\""), 1u) << text;
    EXPECT_EQ(count("PageDevmodeSnapshot"), 1u) << text;
    EXPECT_EQ(count("<psf:Option name=\"psk:Landscape\"/>"), 0u) << text;
    EXPECT_EQ(count("<psf:Feature name=\"foo:Keep\" xmlns:foo=\"urn:foo\"><psf:Option name=\"foo:A\"/></psf:Feature>"), 1u)
        << "foreign content survives untouched: " << text;
}

TEST(ProviderWorkerTest, SnapshotTextsTheImportRefuses) {
    ProviderWorld w;
    const std::vector<std::uint8_t>& q = w.queueDevMode;
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not base64", "@@@@"},
        {"shorter than its header", Snapshot(std::vector<std::uint8_t>(q.begin(), q.begin() + 70))},
        {"shorter than its dmSize", Snapshot(std::vector<std::uint8_t>(q.begin(), q.begin() + 100))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dm;
        std::string body = "<psf:ParameterInit name=\"qy:PageDevmodeSnapshot\"><psf:Value>" + c.text +
                           "</psf:Value></psf:ParameterInit>" + Feature("PageOrientation", "Landscape");
        ASSERT_EQ(w.ToDevMode(Ticket(body, " xmlns:qy=\"" + kPriv + "\""), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kDmOrientation), 2) << c.what << ": the other keywords still apply";
        std::vector<std::uint8_t> expected = q;
        expected[kDmOrientation] = 2;
        EXPECT_EQ(WithoutTicketFlag(dm), WithoutTicketFlag(expected)) << c.what;
    }
    std::vector<std::uint8_t> block;
    std::string big = Snapshot(std::vector<std::uint8_t>(20000, 0x41));
    EXPECT_TRUE(DecodeSnapshot(Wide(big), block) || block.size() <= kDriverDevModeSize);
    EXPECT_LE(block.size(), kDriverDevModeSize) << "at most one DEVMODE is decoded";
}

TEST(ProviderWorkerTest, CapabilitiesDescribeTheServedKeywords) {
    ProviderWorld w;
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    std::string text = Narrow(caps->Serialize());
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<psf:PrintCapabilities";
    for (const auto& ns : kPtDefaultNamespaces) head += " xmlns:" + Narrow(ns.prefix) + "=\"" + Narrow(ns.uri) + "\"";
    head += " version=\"1\">";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    for (const char* part : {
             "<psf:Feature name=\"psk:PageOrientation\"><psf:Property name=\"psf:SelectionType\"><psf:Value xsi:type=\"xsd:QName\">psk:PickOne</psf:Value></psf:Property>"
             "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">PT18014</psf:Value></psf:Property>"
             "<psf:Option name=\"psk:Portrait\" constrained=\"psk:None\">",
             "<psf:Option name=\"psk:Landscape\" constrained=\"psk:None\">",
             "<psf:Feature name=\"psk:DocumentCollate\">",
             "<psf:Feature name=\"psk:PageICMRenderingIntent\">",
             "<psf:Feature name=\"qyns200:PageFixRedEye\">",
             "<psf:ParameterDef name=\"psk:JobCopiesAllDocuments\"><psf:Property name=\"psf:DataType\"><psf:Value xsi:type=\"xsd:QName\">xsd:integer</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:UnitType\"><psf:Value xsi:type=\"xsd:string\">copies</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:Multiple\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">9999</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:MinValue\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:DefaultValue\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property>"
             "<psf:Property name=\"psf:Mandatory\"><psf:Value xsi:type=\"xsd:QName\">psk:Unconditional</psf:Value></psf:Property>",
             "<psf:ParameterDef name=\"qyns200:PageDevmodeSnapshot\"><psf:Property name=\"psf:DataType\">",
             "<psf:Property name=\"psf:MaxLength\"><psf:Value xsi:type=\"xsd:integer\">174760</psf:Value></psf:Property></psf:ParameterDef>",
         })
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    EXPECT_NE(text.find("<psf:Value xsi:type=\"xsd:string\">" + Snapshot(w.queueDevMode) + "</psf:Value>"), std::string::npos)
        << "the snapshot's default is the queue's DEVMODE";

    w.emptyTexts = true;
    CPTCallContext bare = w.Call();
    ASSERT_EQ(bare.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    text = Narrow(caps->Serialize());
    EXPECT_EQ(text.find("DisplayName"), std::string::npos) << text;
    EXPECT_NE(text.find("<psf:Feature name=\"psk:PageOrientation\">"), std::string::npos);
}

TEST(ProviderWorkerTest, CapabilitiesWithATicketStartFromTheConvertedSettings) {
    ProviderWorld w;
    CPTCallContext call = w.Call();
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(Feature("PageOrientation", "Landscape"))), XmlParseError::None);
    XmlDocumentPtr caps;
    ASSERT_EQ(call.GetPrintCapabilities(ticket, &caps, TestAlloc, TestFree), kPtOk);
    EXPECT_NE(Narrow(caps->Serialize()).find("<psf:Feature name=\"psk:PageOrientation\">"), std::string::npos);
    // A broken ticket fails the request.
    auto bad = std::make_shared<XmlDocument>();
    ASSERT_EQ(bad->Load(u"<x/>"), XmlParseError::None);
    w.world.engine.printers[driverui::test::kPrinterHandle].devMode.resize(30);  // the queue's DEVMODE unreadable
    CPTCallContext again = w.Call();
    EXPECT_EQ(again.GetPrintCapabilities(bad, &caps, TestAlloc, TestFree), kPtFail);
}

struct ValidateCase {
    const char* what;
    std::string body;
    PtHr expected;
    const char* mustContain;
};

TEST(ProviderWorkerTest, ValidationTellsWhetherEveryRequestStood) {
    ProviderWorld w;
    const ValidateCase cases[] = {
        {"offered options", Feature("PageOrientation", "Landscape") + Feature("DocumentCollate", "Collated"), kPtNoConflict,
         "<psf:Option name=\"psk:Landscape\"/>"},
        {"copies within range", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">12</psf:Value></psf:ParameterInit>",
         kPtNoConflict, ">12</psf:Value>"},
        {"40000 copies", "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">40000</psf:Value></psf:ParameterInit>",
         kPtConflictResolved, ">9999</psf:Value>"},
        {"reverse portrait", Feature("PageOrientation", "ReversePortrait"), kPtConflictResolved, "<psf:Option name=\"psk:Portrait\"/>"},
        {"unknown keywords only", "<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>", kPtNoConflict,
         "<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>"},
    };
    for (const ValidateCase& c : cases) {
        auto ticket = std::make_shared<XmlDocument>();
        ASSERT_EQ(ticket->Load(Ticket(c.body)), XmlParseError::None);
        CPTCallContext call = w.Call();
        EXPECT_EQ(call.ValidatePrintTicket(ticket), c.expected) << c.what;
        std::string text = Narrow(ticket->Serialize());
        EXPECT_NE(text.find(c.mustContain), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("name=\"psk:DocumentCollate\""), std::string::npos) << c.what << ": missing features are added";
    }
}

}  // namespace
}  // namespace kv::ticket

namespace kv::ticket {
namespace {

using namespace test;

std::string ProfileTicket(const std::string& uri) {
    return "<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:Application\">"
           "<psf:ScoredProperty name=\"psk:DestinationColorProfileURI\"><psf:ParameterRef name=\"psk:PageDestinationColorProfileURI\"/>"
           "</psf:ScoredProperty></psf:Option></psf:Feature>"
           "<psf:ParameterInit name=\"psk:PageDestinationColorProfileURI\"><psf:Value xsi:type=\"xsd:string\">" + uri +
           "</psf:Value></psf:ParameterInit>";
}

TEST(ProviderWorkerTest, DestinationProfileSetsTheApplicationFlag) {
    ProviderWorld w;
    std::vector<std::uint8_t> app, driver, bare;
    ASSERT_EQ(w.ToDevMode(Ticket(ProfileTicket("file:///C:/color/Mine.icc")), app), kPtOk);
    EXPECT_NE(DmLong(app, 748) & 0x200, 0u);
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageDestinationColorProfile", "DriverConfiguration")), driver, app), kPtOk);
    EXPECT_EQ(DmLong(driver, 748) & 0x200, 0u);
    // Application without the scored property changes nothing.
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageDestinationColorProfile", "Application")), bare), kPtOk);
    EXPECT_EQ(DmLong(bare, 748) & 0x200, 0u);
    // Written back, the feature always says DriverConfiguration.
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(app, ticket), kPtOk);
    EXPECT_NE(Narrow(ticket->Serialize()).find("<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:DriverConfiguration\"/>"),
              std::string::npos);
    // Validation leaves a ticket that has the feature untouched.
    auto own = std::make_shared<XmlDocument>();
    ASSERT_EQ(own->Load(Ticket(ProfileTicket("file:///C:/color/Mine.icc"))), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(own), kPtNoConflict);
    EXPECT_NE(Narrow(own->Serialize()).find("psk:Application"), std::string::npos);
}

TEST(ProviderWorkerTest, BpeKeywordsAreFixed) {
    ProviderWorld w;
    const std::string bpe = " xmlns:bpe=\"" + Narrow(kNsBpe) + "\"";
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket("<psf:Feature name=\"bpe:JobAPPrinterUtilityPath\"><psf:Option/></psf:Feature>"
                                  "<psf:Feature name=\"bpe:JobBPELastCalibration\"><psf:Option/><psf:Option/></psf:Feature>",
                                  bpe)),
              XmlParseError::None);
    CPTCallContext call = w.Call();
    ASSERT_EQ(call.ConvertDevModeToPrintTicket(kDriverDevModeSize, w.queueDevMode.data(), ticket), kPtOk);
    std::string text = Narrow(ticket->Serialize());
    EXPECT_EQ(text.find("JobAPPrinterUtilityPath"), std::string::npos) << "the utility path is removed: " << text;
    EXPECT_NE(text.find("<psf:Feature name=\"bpe:JobBPELastCalibration\"><psf:Option><psf:ScoredProperty name=\"bpe:TimeStamp\">"
                        "<psf:Value xsi:type=\"xsd:integer\">0</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<psf:Feature name=\"bpe:JobBPECalibrationDue\"><psf:Option><psf:ScoredProperty name=\"bpe:TimeStamp\">"
                        "<psf:Value xsi:type=\"xsd:boolean\">false</psf:Value>"),
              std::string::npos)
        << text;
    // Capabilities: two calibration-due options, the first constrained to the device settings.
    XmlDocumentPtr caps;
    CPTCallContext capsCall = w.Call();
    ASSERT_EQ(capsCall.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    std::string c = Narrow(caps->Serialize());
    EXPECT_NE(c.find("<psf:Option constrained=\"psk:DeviceSettings\"><psf:ScoredProperty name=\"bpe:TimeStamp\"><psf:Value xsi:type=\"xsd:boolean\">true"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("<psf:ScoredProperty name=\"bpe:FullyQualifiedPath\"><psf:Value xsi:type=\"xsd:string\"/>"), std::string::npos) << c;
    EXPECT_NE(c.find("<psf:ParameterDef name=\"psk:PageDestinationColorProfileURI\">"), std::string::npos) << c;
    EXPECT_NE(c.find("<psf:Option name=\"psk:Application\" constrained=\"psk:None\">"), std::string::npos) << c;
    // A calibration option that asks for anything converts like a ticket without it.
    std::vector<std::uint8_t> with, without;
    ASSERT_EQ(w.ToDevMode(Ticket("<psf:Feature name=\"bpe:JobBPECalibrationDue\"><psf:Option><psf:ScoredProperty name=\"bpe:TimeStamp\">"
                                 "<psf:Value xsi:type=\"xsd:boolean\">true</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>",
                                 bpe),
                          with),
              kPtOk);
    ASSERT_EQ(w.ToDevMode(Ticket(""), without), kPtOk);
    EXPECT_EQ(with, without);
}

}  // namespace
}  // namespace kv::ticket

namespace kv::ticket {
namespace {

using namespace test;

TEST(ProviderWorkerTest, LargeTicketsConvertWithinBounds) {
    ProviderWorld w;
    std::string many;
    many.reserve(100000 * 70);
    for (int i = 0; i < 100000; ++i)
        many += "<psf:Feature name=\"psk:Unknown" + std::to_string(i) + "\"><psf:Option name=\"psk:X\"/></psf:Feature>";
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(w.ToDevMode(Ticket(many + Feature("PageOrientation", "Landscape")), dm), kPtOk);
    EXPECT_EQ(DmShort(dm, kDmOrientation), 2);
    // A 20 MB snapshot text: one DEVMODE's worth is decoded, the rest never is.
    std::string snapshot = Narrow(EncodeSnapshot(w.queueDevMode.data(), w.queueDevMode.size()));
    snapshot.resize(20u * 1024u * 1024u, 'A');
    ASSERT_EQ(w.ToDevMode(Ticket("<psf:ParameterInit name=\"qy:PageDevmodeSnapshot\"><psf:Value>" + snapshot +
                                 "</psf:Value></psf:ParameterInit>",
                                 " xmlns:qy=\"" + kPriv + "\""),
                          dm),
              kPtOk);
    EXPECT_EQ(dm.size(), kDriverDevModeSize);
    // Nesting beyond the reader's bound is refused as a ticket format.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<psf:Feature name=\"psk:N\">";
    for (int i = 0; i < 10000; ++i) deep += "</psf:Feature>";
    XmlDocument doc;
    EXPECT_EQ(doc.Load(Ticket(deep)), XmlParseError::TooDeep);
}

}  // namespace
}  // namespace kv::ticket
