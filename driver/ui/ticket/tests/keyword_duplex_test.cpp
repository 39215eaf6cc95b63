// Two-sided printing and binding over the KV470 data set: the KV470's sources print one-sided
// only; a model made duplex capable (roll source capability 0x100000, method 2 and the duplex
// unit in capability word E) offers both edges and the binding edges with the gutter.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwDuplexBinding.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

std::string CapabilitiesOf(ProviderWorld& w) {
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    EXPECT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    return caps ? Narrow(caps->Serialize()) : std::string();
}

// The roll source two-sided, duplex method 2 and the duplex unit (capability word E 0x4 and 0x20).
void MakeDuplexCapable(ProviderWorld& w, std::uint32_t moreCapsE = 0) {
    w.OrModelWord(w.Layout().Source(0) + 8, 0x100000);
    w.OrCapsE(0x4 | 0x20 | moreCapsE);
}

std::string GutterInit(int microns) {
    return "<psf:ParameterInit name=\"psk:JobBindAllDocumentsGutter\"><psf:Value xsi:type=\"xsd:integer\">" +
           std::to_string(microns) + "</psf:Value></psf:ParameterInit>";
}
std::string Binding(const std::string& option, bool withGutter = true) {
    return "<psf:Feature name=\"psk:JobBindAllDocuments\"><psf:Option name=\"psk:" + option + "\">" +
           (withGutter ? "<psf:ScoredProperty name=\"psk:BindingGutter\"><psf:ParameterRef name=\"psk:JobBindAllDocumentsGutter\"/></psf:ScoredProperty>"
                       : "") +
           "</psf:Option></psf:Feature>";
}

TEST(DuplexTest, OneSidedSourcesOfferOneSidedOnly) {
    ProviderWorld w;
    const std::string caps = CapabilitiesOf(w);
    EXPECT_NE(caps.find("<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Property name=\"psf:SelectionType\">"
                        "<psf:Value xsi:type=\"xsd:QName\">psk:PickOne</psf:Value></psf:Property>"
                        "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">PT18003</psf:Value></psf:Property>"
                        "<psf:Option name=\"psk:OneSided\" constrained=\"psk:None\">"),
              std::string::npos)
        << caps;
    EXPECT_EQ(caps.find("TwoSided"), std::string::npos);
    // Every two-sided request is ignored, and the settings read back as one-sided.
    for (const char* option : {"TwoSidedLongEdge", "TwoSidedShortEdge"}) {
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(Feature("JobDuplexAllDocumentsContiguously", option)), dm), kPtOk) << option;
        EXPECT_EQ(DmShort(dm, kDmDuplex), 1) << option;
    }
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(Feature("JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge"))), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(ticket), kPtConflictResolved) << "duplex on a one-sided source is resolved";
    EXPECT_NE(Narrow(ticket->Serialize()).find(Feature("JobDuplexAllDocumentsContiguously", "OneSided")), std::string::npos);
}

TEST(DuplexTest, CapableModelOffersBothEdges) {
    ProviderWorld w;
    MakeDuplexCapable(w);
    w.Requeue();
    const std::string caps = CapabilitiesOf(w);
    const auto one = caps.find("<psf:Option name=\"psk:OneSided\""), shortEdge = caps.find("<psf:Option name=\"psk:TwoSidedShortEdge\""),
               longEdge = caps.find("<psf:Option name=\"psk:TwoSidedLongEdge\"");
    ASSERT_NE(one, std::string::npos) << caps;
    ASSERT_NE(shortEdge, std::string::npos) << caps;
    ASSERT_NE(longEdge, std::string::npos) << caps;
    EXPECT_LT(one, shortEdge);
    EXPECT_LT(shortEdge, longEdge) << "OneSided, TwoSidedShortEdge, TwoSidedLongEdge";
    struct Case {
        const char* option;
        int dmDuplex;
    } cases[] = {{"TwoSidedLongEdge", 2}, {"TwoSidedShortEdge", 3}, {"OneSided", 1}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(Feature("JobDuplexAllDocumentsContiguously", c.option)), dm), kPtOk) << c.option;
        EXPECT_NE(DmShort(dm, kDmDuplex), 0) << c.option;
        if (c.dmDuplex == 1) EXPECT_EQ(DmShort(dm, kDmDuplex), 1);
        else EXPECT_TRUE(DmShort(dm, kDmDuplex) == 2 || DmShort(dm, kDmDuplex) == 3) << c.option << " turns duplex on";
        EXPECT_EQ((DmLong(dm, 896) & 0x80) != 0, c.dmDuplex != 1) << c.option << ": the duplex-on status bit";
    }
    // Written back, the ticket says what the settings hold.
    for (const Case& c : cases) {
        ProviderWorld q;
        MakeDuplexCapable(q);
        q.Requeue([&](CData& d) { d.SetDuplex(c.dmDuplex); });
        XmlDocumentPtr ticket;
        ASSERT_EQ(q.ToTicket(q.queueDevMode, ticket), kPtOk);
        EXPECT_NE(Narrow(ticket->Serialize()).find(Feature("JobDuplexAllDocumentsContiguously", c.option)), std::string::npos)
            << c.option;
    }
}

// The duplex value goes through the settings object's duplex change, so its binding rules hold
// at once: the short-edge flip of a portrait page binds at the top, the long-edge flip at the
// side, and the ticket written back converts to the same duplex and binding.
TEST(DuplexTest, TheFlipEdgeOfAPortraitPageSetsItsBinding) {
    struct Case {
        const char* option;
        int dmDuplex;
        int bindingEdge;  // wBindingEdge: 0 left, 2 top
        const char* binding;
    } cases[] = {{"TwoSidedShortEdge", 3, 2, "BindTop"}, {"TwoSidedLongEdge", 2, 0, "BindLeft"}, {"OneSided", 1, 0, "BindLeft"}};
    for (const Case& c : cases) {
        ProviderWorld w;
        MakeDuplexCapable(w);
        w.Requeue();
        ASSERT_EQ(DmShort(w.queueDevMode, 76), 1) << "a portrait page";  // dmOrientation
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(Feature("JobDuplexAllDocumentsContiguously", c.option)), dm), kPtOk) << c.option;
        EXPECT_EQ(DmShort(dm, kDmDuplex), c.dmDuplex) << c.option;
        EXPECT_EQ(DmShort(dm, 900), c.bindingEdge) << c.option;
        XmlDocumentPtr back;
        ASSERT_EQ(w.ToTicket(dm, back), kPtOk) << c.option;
        const std::string text = Narrow(back->Serialize());
        EXPECT_NE(text.find(Feature("JobDuplexAllDocumentsContiguously", c.option)), std::string::npos) << c.option << "\n" << text;
        if (c.dmDuplex != 1) {
            EXPECT_NE(text.find("<psf:Option name=\"psk:" + std::string(c.binding) + "\">"), std::string::npos) << c.option;
        }
        std::vector<std::uint8_t> again;
        ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk) << c.option;
        EXPECT_EQ(DmShort(again, kDmDuplex), c.dmDuplex) << c.option;
        EXPECT_EQ(DmShort(again, 900), c.bindingEdge) << c.option;
    }
}

TEST(DuplexTest, ADuplexUnitTheStatusMonitorReportsCounts) {
    // Method 2 on a two-sided roll, the unit's registry state given; the status monitor answers
    // with its kind (2 reports the unit), or there is none.
    struct Case {
        const char* what;
        std::uint32_t unitState;  // driver registry item 265
        int monitorAnswer;        // the module's answer (1: its record; 0: no program applies)
        std::uint32_t monitorKind;
        bool twoSided;
    } cases[] = {
        {"no unit in the registry, a monitor of kind 2", 0, 1, 2, true},
        {"no unit in the registry, a monitor of kind 1", 0, 1, 1, false},
        {"no unit in the registry, no monitor", 0, 0, 2, false},
        {"the unit in the registry, no monitor", 1, 0, 2, true},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        w.OrModelWord(w.Layout().Source(0) + 8, 0x100000);
        w.OrCapsE(0x4);
        w.world.engine.statusAnswer = c.monitorAnswer;
        w.world.engine.statusRecord.kind = c.monitorKind;
        w.Requeue([&](CData& d) { d.SetDuplexUnitInfo(c.unitState); });
        const std::string caps = CapabilitiesOf(w);
        EXPECT_EQ(caps.find("psk:TwoSidedLongEdge") != std::string::npos, c.twoSided) << c.what;
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(Feature("JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge")), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kDmDuplex), c.twoSided ? 2 : 1) << c.what;
        XmlDocumentPtr ticket;
        ASSERT_EQ(w.ToTicket(dm, ticket), kPtOk) << c.what;
        EXPECT_NE(Narrow(ticket->Serialize()).find(Feature("JobDuplexAllDocumentsContiguously", c.twoSided ? "TwoSidedLongEdge" : "OneSided")),
                  std::string::npos)
            << c.what;
    }
}

TEST(DuplexTest, SquarePaperMakesTwoSidedUnavailable) {
    ProviderWorld w;
    MakeDuplexCapable(w);
    // The queue's paper made square in the model data.
    int paper = -1;
    {
        auto probe = w.world.Make();
        paper = probe->FindModelPaperByCode(probe->GetPaperCodeField());
    }
    ASSERT_GE(paper, 0);
    const std::size_t size = w.Layout().Paper(static_cast<std::uint16_t>(paper)) + 0x08;
    modeldata::StoreU32(&w.ModelFile()[size + 4], modeldata::LoadU32(&w.ModelFile()[size]));
    w.Requeue();
    const std::string caps = CapabilitiesOf(w);
    ASSERT_NE(caps.find("psk:JobDuplexAllDocumentsContiguously"), std::string::npos);
    EXPECT_EQ(caps.find("TwoSided"), std::string::npos) << caps;
}

TEST(BindingTest, OneSidedOffersBindLeftWithTheGutterParameter) {
    ProviderWorld w;
    const std::string caps = CapabilitiesOf(w);
    EXPECT_NE(caps.find("<psf:Option name=\"psk:BindLeft\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                        "<psf:Value xsi:type=\"xsd:string\">9/0</psf:Value></psf:Property>"
                        "<psf:ScoredProperty name=\"psk:BindingGutter\"><psf:ParameterRef name=\"psk:JobBindAllDocumentsGutter\"/>"
                        "</psf:ScoredProperty></psf:Option></psf:Feature>"),
              std::string::npos)
        << caps;
    EXPECT_EQ(caps.find("psk:BindRight"), std::string::npos);
    EXPECT_EQ(caps.find("psk:BindTop"), std::string::npos);
    const auto def = caps.find("<psf:ParameterDef name=\"psk:JobBindAllDocumentsGutter\">");
    ASSERT_NE(def, std::string::npos);
    EXPECT_GT(def, caps.find("<psf:Feature name=\"psk:JobBindAllDocuments\">")) << "the feature comes before its parameter";
    const std::string expected =
        "<psf:ParameterDef name=\"psk:JobBindAllDocumentsGutter\">"
        "<psf:Property name=\"psf:DataType\"><psf:Value xsi:type=\"xsd:QName\">xsd:integer</psf:Value></psf:Property>"
        "<psf:Property name=\"psf:UnitType\"><psf:Value xsi:type=\"xsd:string\">microns</psf:Value></psf:Property>"
        "<psf:Property name=\"psf:Multiple\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property>"
        "<psf:Property name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">30000</psf:Value></psf:Property>"
        "<psf:Property name=\"psf:MinValue\"><psf:Value xsi:type=\"xsd:integer\">3000</psf:Value></psf:Property>"
        "<psf:Property name=\"psf:DefaultValue\"><psf:Value xsi:type=\"xsd:integer\">";
    EXPECT_EQ(caps.compare(def, expected.size(), expected), 0) << caps.substr(def, 900);
    EXPECT_NE(caps.find("<psf:Property name=\"psf:Mandatory\"><psf:Value xsi:type=\"xsd:QName\">psk:Conditional</psf:Value></psf:Property></psf:ParameterDef>",
                        def),
              std::string::npos);
    // With duplex off a binding ticket changes nothing.
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(w.ToDevMode(Ticket(Binding("BindTop") + GutterInit(12345)), dm), kPtOk);
    EXPECT_EQ(DmShort(dm, 900), DmShort(w.queueDevMode, 900));
    EXPECT_EQ(DmShort(dm, 902), DmShort(w.queueDevMode, 902));
}

TEST(BindingTest, TwoSidedTakesTheEdgeAndTheGutter) {
    struct Case {
        const char* what;
        bool metric;
        std::string body;
        int edge;    // wBindingEdge, -1 unchanged
        int gutter;  // wBindingMargin, -1 unchanged
    } cases[] = {
        {"right, 12.3 mm", true, Binding("BindRight") + GutterInit(12345), 1, 123},
        {"right, inch unit: (123 x 100 + 127) / 254", false, Binding("BindRight") + GutterInit(12345), 1, 48},
        {"gutter clamped to 30", true, Binding("BindRight") + GutterInit(50), 1, 30},
        {"gutter clamped to 300", true, Binding("BindRight") + GutterInit(900000), 1, 300},
        {"no gutter property: not applied", true, Binding("BindRight", false) + GutterInit(12345), -1, -1},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        MakeDuplexCapable(w);
        w.Requeue([&](CData& d) {
            d.SetDuplex(2);
            d.SetBindingEdgeField(0);
            d.SetStatusFlags(0x10, c.metric ? 1 : 0);
            d.SetBindingMarginField(c.metric ? 50 : 20);
        });
        ASSERT_EQ(DmShort(w.queueDevMode, kDmDuplex), 2) << c.what;
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, 900), c.edge < 0 ? DmShort(w.queueDevMode, 900) : c.edge) << c.what;
        EXPECT_EQ(DmShort(dm, 902), c.gutter < 0 ? DmShort(w.queueDevMode, 902) : c.gutter) << c.what;
    }
}

TEST(BindingTest, WrittenBackWithTheGutterInMicrons) {
    struct Case {
        bool metric;
        std::uint16_t gutter;
        int microns;
    } cases[] = {{true, 123, 12300}, {false, 48, 12192}};
    for (const Case& c : cases) {
        ProviderWorld w;
        MakeDuplexCapable(w);
        w.Requeue([&](CData& d) {
            d.SetDuplex(2);
            d.SetBindingEdgeField(1);
            d.SetStatusFlags(0x10, c.metric ? 1 : 0);
            d.SetBindingMarginField(c.gutter);
        });
        XmlDocumentPtr ticket;
        ASSERT_EQ(w.ToTicket(w.queueDevMode, ticket), kPtOk);
        const std::string text = Narrow(ticket->Serialize());
        EXPECT_NE(text.find(Binding("BindRight")), std::string::npos) << text;
        EXPECT_NE(text.find(GutterInit(c.microns)), std::string::npos) << c.gutter << "\n" << text;
        // And back: the same edge and gutter.
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(ticket->Serialize(), dm), kPtOk);
        EXPECT_EQ(DmShort(dm, 900), 1);
        EXPECT_EQ(DmShort(dm, 902), c.gutter);
    }
}

TEST(BindingTest, ABrokenGutterReferenceFailsTheKeyword) {
    ProviderWorld w;
    MakeDuplexCapable(w);
    w.Requeue([](CData& d) { d.SetDuplex(2); });
    CPTHandler factory(w.env);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(Binding("BindRight"))), XmlParseError::None);  // no ParameterInit
    auto context = factory.CreateHandlerContext(ticket, driverui::test::kPrinterHandle, 0, nullptr);
    ASSERT_TRUE(context);
    CJobBindingAllDocumentsContiguously binding(context.get());
    EXPECT_EQ(binding.ApplyToDevMode(), kPtFail);
    auto bare = std::make_shared<XmlDocument>();
    ASSERT_EQ(bare->Load(Ticket(Binding("BindRight", false))), XmlParseError::None);
    auto context2 = factory.CreateHandlerContext(bare, driverui::test::kPrinterHandle, 0, nullptr);
    CJobBindingAllDocumentsContiguously binding2(context2.get());
    EXPECT_EQ(binding2.ApplyToDevMode(), kPtFalse);
    auto none = std::make_shared<XmlDocument>();
    ASSERT_EQ(none->Load(Ticket("")), XmlParseError::None);
    auto context3 = factory.CreateHandlerContext(none, driverui::test::kPrinterHandle, 0, nullptr);
    CJobBindingAllDocumentsContiguously binding3(context3.get());
    EXPECT_EQ(binding3.ApplyToDevMode(), kPtFalse) << "no binding feature: nothing to do";
}

}  // namespace
}  // namespace kv::ticket
