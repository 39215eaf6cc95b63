// PageMediaSize over the KV470 data set on its sheet source (limits 1016 x 1270 to 6096 x 9144,
// 0.1 mm): the sizes offered, CustomMediaSize with its parameters, and tickets that name a size.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwMediaSize.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

constexpr std::size_t kDmPaperSize = 78, kUserWidth = 768, kUserHeight = 772, kUserUnit = 776;

std::string Scored(const char* name, int v) {
    return "<psf:ScoredProperty name=\"psk:" + std::string(name) + "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(v) +
           "</psf:Value></psf:ScoredProperty>";
}
std::string Size(const std::string& option, int w, int h) {
    return "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:" + option + "\">" + Scored("MediaSizeWidth", w) +
           Scored("MediaSizeHeight", h) + "</psf:Option></psf:Feature>";
}
std::string Custom(int w, int h) {
    auto init = [](const char* name, int v) {
        return "<psf:ParameterInit name=\"psk:" + std::string(name) + "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(v) +
               "</psf:Value></psf:ParameterInit>";
    };
    return "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:CustomMediaSize\">"
           "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeWidth\"/></psf:ScoredProperty>"
           "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeHeight\"/></psf:ScoredProperty>"
           "</psf:Option></psf:Feature>" +
           init("PageMediaSizeMediaSizeWidth", w) + init("PageMediaSizeMediaSizeHeight", h);
}

void OnSheet(ProviderWorld& w, int code) {
    w.Requeue([&](CData& d) {
        d.SetSourceIndex(2, 0);
        const int paper = d.FindModelPaperByCode(code);
        ASSERT_GE(paper, 0);
        d.SetPaperIndex(paper);
        d.SetPaperCodeField(static_cast<std::uint16_t>(code));
    });
    ASSERT_EQ(DmShort(w.queueDevMode, kDmPaperSize), code);
}

TEST(MediaSizeTest, CapabilitiesCarrySizesAndTheCustomParameters) {
    ProviderWorld w;
    ASSERT_NO_FATAL_FAILURE(OnSheet(w, 9));
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    const std::string text = Narrow(caps->Serialize());
    EXPECT_NE(text.find("<psf:Option name=\"psk:ISOA4\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                        "<psf:Value xsi:type=\"xsd:string\">UI9</psf:Value></psf:Property>" +
                        Scored("MediaSizeWidth", 210000) + Scored("MediaSizeHeight", 297000) + "</psf:Option>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<psf:Option name=\"psk:CustomMediaSize\" constrained=\"psk:None\">"), std::string::npos);
    EXPECT_NE(text.find("<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeWidth\"/>"),
              std::string::npos);
    auto def = [&](const char* name, int minimum, int maximum) {
        return "<psf:ParameterDef name=\"psk:" + std::string(name) + "\">"
               "<psf:Property name=\"psf:DataType\"><psf:Value xsi:type=\"xsd:QName\">xsd:integer</psf:Value></psf:Property>"
               "<psf:Property name=\"psf:UnitType\"><psf:Value xsi:type=\"xsd:string\">microns</psf:Value></psf:Property>"
               "<psf:Property name=\"psf:Multiple\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:Property>"
               "<psf:Property name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(maximum) + "</psf:Value></psf:Property>"
               "<psf:Property name=\"psf:MinValue\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(minimum) + "</psf:Value></psf:Property>";
    };
    EXPECT_NE(text.find(def("PageMediaSizeMediaSizeWidth", 101600, 609600)), std::string::npos) << text;
    EXPECT_NE(text.find(def("PageMediaSizeMediaSizeHeight", 127000, 914400)), std::string::npos) << text;
}

TEST(MediaSizeTest, TicketSizesReachTheSettings) {
    struct Case {
        const char* what;
        int start;
        std::string body;
        int paper;              // dmPaperSize after
        int width, height;      // user-defined size after (0.1 mm), -1 unchanged
    } cases[] = {
        {"custom size", 9, Custom(210000, 297000), 256, 2100, 2970},
        {"custom size clamped to the source", 9, Custom(90000000, 100), 256, 6096, 1270},
        {"A4 of its own size", 1, Size("ISOA4", 210000, 297000), 9, -1, -1},
        {"A4 within 0.1 mm", 1, Size("ISOA4", 210050, 296950), 9, -1, -1},
        {"A4 two millimetres off: stored as the user size", 1, Size("ISOA4", 212000, 297000), 9, 2120, 2970},
        {"A4 while A4 is current changes nothing", 9, Size("ISOA4", 212000, 297000), 9, -1, -1},
        {"a size the table lacks", 9, Size("Nowhere", 1, 1), 9, -1, -1},
        // A paper named without its sizes is that paper; the custom size needs its sizes.
        {"A3 named without sizes", 9, Feature("PageMediaSize", "ISOA3"), 8, -1, -1},
        {"Tabloid named without sizes", 9, Feature("PageMediaSize", "NorthAmericaTabloid"), 262, -1, -1},
        {"A0 without sizes: not on the sheet feed", 9, Feature("PageMediaSize", "ISOA0"), 9, -1, -1},
        {"the custom size without sizes changes nothing", 9, Feature("PageMediaSize", "CustomMediaSize"), 9, -1, -1},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        ASSERT_NO_FATAL_FAILURE(OnSheet(w, c.start));
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kDmPaperSize), c.paper) << c.what;
        if (c.width < 0) {
            EXPECT_EQ(DmLong(dm, kUserWidth), DmLong(w.queueDevMode, kUserWidth)) << c.what;
            EXPECT_EQ(DmLong(dm, kUserHeight), DmLong(w.queueDevMode, kUserHeight)) << c.what;
        } else {
            EXPECT_EQ(DmLong(dm, kUserWidth), static_cast<std::uint32_t>(c.width)) << c.what;
            EXPECT_EQ(DmLong(dm, kUserHeight), static_cast<std::uint32_t>(c.height)) << c.what;
            EXPECT_EQ(DmShort(dm, kUserUnit), 1) << c.what;
        }
    }
}

TEST(MediaSizeTest, WrittenBackWithOrWithoutTheParameters) {
    ProviderWorld w;
    ASSERT_NO_FATAL_FAILURE(OnSheet(w, 9));
    // A standard paper: its sizes, and the stale custom parameters go.
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(Custom(1000, 1000))), XmlParseError::None);
    CPTCallContext call = w.Call();
    ASSERT_EQ(call.ConvertDevModeToPrintTicket(kDriverDevModeSize, w.queueDevMode.data(), ticket), kPtOk);
    std::string text = Narrow(ticket->Serialize());
    EXPECT_NE(text.find(Size("ISOA4", 210000, 297000)), std::string::npos) << text;
    EXPECT_EQ(text.find("PageMediaSizeMediaSizeWidth"), std::string::npos) << text;
    // The custom size: its parameter references and inits, which convert back to the same size.
    std::vector<std::uint8_t> custom;
    ASSERT_EQ(w.ToDevMode(Ticket(Custom(250000, 400000)), custom), kPtOk);
    XmlDocumentPtr back;
    ASSERT_EQ(w.ToTicket(custom, back), kPtOk);
    text = Narrow(back->Serialize());
    const std::string custom2 = Custom(250000, 400000);
    EXPECT_NE(text.find(custom2.substr(custom2.find("<psf:ParameterInit"))), std::string::npos) << text.substr(text.find("PageMediaSize") - 40, 900);
    EXPECT_NE(text.find(custom2.substr(0, custom2.find("<psf:ParameterInit"))), std::string::npos);
    std::vector<std::uint8_t> again;
    ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk);
    EXPECT_EQ(DmLong(again, kUserWidth), 2500u);
    EXPECT_EQ(DmLong(again, kUserHeight), 4000u);
}

// A user paper of the user settings file through the whole provider: offered under its private
// name with its own size and name, a ticket naming it makes a DEVMODE of its code, and that DEVMODE
// gives back a ticket naming it again; a user-paper name no user paper has changes nothing.
TEST(MediaSizeTest, AUserPaperThroughTheWholeProvider) {
    ProviderWorld w;
    {
        auto data = w.world.Make();
        ASSERT_TRUE(data);
        modeldata::UserPaperRequest paper;
        paper.name = u"Gallery 500 x 700";
        paper.unit = 1;
        paper.width = 5000;
        paper.height = 7000;
        ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
    }
    XmlDocumentPtr caps;
    {
        CPTCallContext call = w.Call();
        ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    }
    const std::string text = Narrow(caps->Serialize());
    const std::string offered = "<psf:Option name=\"qyns200:QYUserDefinePaper768\" constrained=\"psk:None\">"
                                "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">Gallery 500 x 700</psf:Value>"
                                "</psf:Property>" + Scored("MediaSizeWidth", 500000) + Scored("MediaSizeHeight", 700000) + "</psf:Option>";
    EXPECT_NE(text.find(offered), std::string::npos) << text.substr(text.find("psk:PageMediaSize"), 600);

    const std::string qy = " xmlns:qy=\"" + kPriv + "\"";
    const std::string asked = "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"qy:QYUserDefinePaper768\">" +
                              Scored("MediaSizeWidth", 500000) + Scored("MediaSizeHeight", 700000) + "</psf:Option></psf:Feature>";
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(w.ToDevMode(Ticket(asked, qy), dm), kPtOk);
    EXPECT_EQ(DmShort(dm, kDmPaperSize), 768);
    XmlDocumentPtr back;
    ASSERT_EQ(w.ToTicket(dm, back), kPtOk);
    const std::string written = Narrow(back->Serialize());
    EXPECT_NE(written.find("<psf:Option name=\"qyns200:QYUserDefinePaper768\">" + Scored("MediaSizeWidth", 500000) +
                           Scored("MediaSizeHeight", 700000) + "</psf:Option>"),
              std::string::npos)
        << written;
    std::vector<std::uint8_t> again;
    ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk);
    EXPECT_EQ(DmShort(again, kDmPaperSize), 768);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(asked, qy)), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(ticket), kPtNoConflict);

    // Names of no user paper: the code the queue had stays.
    for (const char* name : {"qy:QYUserDefinePaper999", "qy:PaperQY768"}) {
        const std::string other = "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"" + std::string(name) + "\">" +
                                  Scored("MediaSizeWidth", 500000) + Scored("MediaSizeHeight", 700000) + "</psf:Option></psf:Feature>";
        std::vector<std::uint8_t> kept;
        ASSERT_EQ(w.ToDevMode(Ticket(other, qy), kept), kPtOk) << name;
        EXPECT_EQ(DmShort(kept, kDmPaperSize), DmShort(w.queueDevMode, kDmPaperSize)) << name;
    }
}

// User papers of each kind through the provider on each source: a paper in 0.1 mm and one in
// 0.01 inch (its width on the roll's width class), and one wider than the sheet feed takes. Where
// the source feeds it, the capabilities offer it with its size, a ticket naming it (with or
// without its sizes) makes a DEVMODE of its code, validation lets it stand, and the ticket written
// from that DEVMODE names it again and converts to the same DEVMODE. Where the source does not
// feed it, it is not offered, the DEVMODE keeps the queue's paper and validation reports the
// conflict it resolved.
TEST(MediaSizeTest, UserPapersOfEachKindOnEachSource) {
    struct Paper {
        const char* name;
        std::int16_t unit;
        std::uint32_t width, height;  // in the paper's unit
        int microns[2];               // as the provider gives them
        bool onSheet;                 // the sheet feed takes it
    } papers[] = {
        {"Gallery 500 x 700", 1, 5000, 7000, {500000, 700000}, true},
        {"Studio 8 x 12 in", 2, 800, 1200, {203000, 304800}, true},  // 8 in on the roll's width class: 203 mm
        {"Banner 700 x 1000", 1, 7000, 10000, {700000, 1000000}, false},  // wider than the sheet feed takes
    };
    const std::string qy = " xmlns:qy=\"" + kPriv + "\"";
    for (bool sheet : {false, true}) {
        ProviderWorld w;
        std::vector<int> codes;
        {
            auto data = w.world.Make();
            ASSERT_TRUE(data);
            for (const Paper& p : papers) {
                modeldata::UserPaperRequest request;
                request.name = Wide(p.name);
                request.unit = p.unit;
                request.width = p.width;
                request.height = p.height;
                ASSERT_EQ(data->AddUserPaper(request, 0, false, 0), 1) << p.name;
            }
            for (std::uint16_t j = 0; j < data->UserPaperCount(); ++j) {
                std::int32_t code = 0;
                ASSERT_TRUE(data->GetUserPaperCode(j, &code));
                codes.push_back(code);
            }
        }
        ASSERT_EQ(codes.size(), 3u);
        if (sheet) OnSheet(w, 9);
        XmlDocumentPtr caps;
        {
            CPTCallContext call = w.Call();
            ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
        }
        const std::string capsText = Narrow(caps->Serialize());
        for (std::size_t i = 0; i < 3; ++i) {
            const Paper& p = papers[i];
            const bool fed = !sheet || p.onSheet;
            const std::string where = std::string(p.name) + (sheet ? " on the sheet feed" : " on the roll");
            const std::string local = "QYUserDefinePaper" + std::to_string(codes[i]);
            const std::string sizes = Scored("MediaSizeWidth", p.microns[0]) + Scored("MediaSizeHeight", p.microns[1]);
            const std::string offered = "<psf:Option name=\"qyns200:" + local + "\" constrained=\"psk:None\">"
                                        "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">" +
                                        p.name + "</psf:Value></psf:Property>" + sizes + "</psf:Option>";
            EXPECT_EQ(capsText.find(offered) != std::string::npos, fed) << where;
            for (bool withSizes : {true, false}) {
                SCOPED_TRACE(where + (withSizes ? ", named with its sizes" : ", named alone"));
                const std::string asked = "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"qy:" + local + "\">" +
                                          (withSizes ? sizes : std::string()) + "</psf:Option></psf:Feature>";
                std::vector<std::uint8_t> dm;
                ASSERT_EQ(w.ToDevMode(Ticket(asked, qy), dm), kPtOk);
                EXPECT_EQ(DmShort(dm, kDmPaperSize), fed ? codes[i] : DmShort(w.queueDevMode, kDmPaperSize));
                auto ticket = std::make_shared<XmlDocument>();
                ASSERT_EQ(ticket->Load(Ticket(asked, qy)), XmlParseError::None);
                {
                    CPTCallContext call = w.Call();
                    EXPECT_EQ(call.ValidatePrintTicket(ticket), fed ? kPtNoConflict : kPtConflictResolved);
                }
                if (!fed) continue;
                XmlDocumentPtr back;
                ASSERT_EQ(w.ToTicket(dm, back), kPtOk);
                const std::string written = Narrow(back->Serialize());
                EXPECT_NE(written.find("<psf:Option name=\"qyns200:" + local + "\">" + sizes + "</psf:Option>"), std::string::npos)
                    << written;
                std::vector<std::uint8_t> again;
                ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk);
                EXPECT_EQ(Differences(WithoutTicketFlag(again), WithoutTicketFlag(dm)), "");
            }
        }
    }
}

// A document's DEVMODE of a user paper deleted since: the ticket written from it and the DEVMODE
// it converts to carry the paper the settings fall back to (A4), and a ticket still naming the
// deleted paper is validated as a conflict resolved.
TEST(MediaSizeTest, ADeletedUserPaperFallsBack) {
    ProviderWorld w;
    std::int32_t code = 0;
    {
        auto data = w.world.Make();
        ASSERT_TRUE(data);
        modeldata::UserPaperRequest paper;
        paper.name = u"Gallery 500 x 700";
        paper.width = 5000;
        paper.height = 7000;
        ASSERT_EQ(data->AddUserPaper(paper, 0, false, 0), 1);
        ASSERT_TRUE(data->GetUserPaperCode(0, &code));
    }
    const std::string qy = " xmlns:qy=\"" + kPriv + "\"";
    const std::string asked = "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"qy:QYUserDefinePaper" +
                              std::to_string(code) + "\"/></psf:Feature>";
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(w.ToDevMode(Ticket(asked, qy), dm), kPtOk);
    ASSERT_EQ(DmShort(dm, kDmPaperSize), code);
    {
        auto data = w.world.Make();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->DeleteUserPaperByCode(static_cast<std::int16_t>(code)), 1);
    }
    XmlDocumentPtr back;
    ASSERT_EQ(w.ToTicket(dm, back), kPtOk);
    const std::string written = Narrow(back->Serialize());
    EXPECT_NE(written.find(Size("ISOA4", 210000, 297000)), std::string::npos) << written;
    EXPECT_EQ(written.find("QYUserDefinePaper"), std::string::npos) << written;
    std::vector<std::uint8_t> converted;
    ASSERT_EQ(w.ToDevMode(Ticket(""), converted, dm), kPtOk);
    EXPECT_EQ(DmShort(converted, kDmPaperSize), 9);
    auto ticket = std::make_shared<XmlDocument>();
    ASSERT_EQ(ticket->Load(Ticket(asked, qy)), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(ticket), kPtConflictResolved);
    EXPECT_EQ(Narrow(ticket->Serialize()).find("QYUserDefinePaper"), std::string::npos);
}

TEST(MediaSizeTest, UserPaperNames) {
    struct Case {
        const char* name;
        PtHr expected;
        std::int32_t code;
    } cases[] = {
        {"QYUserDefinePaper300", kPtOk, 300},
        {"QYUserDefinePaper0768", kPtOk, 768},
        {"QYUserDefinePaper2147483647", kPtOk, 2147483647},
        {"QYUserDefinePaper", kPtFail, 0},            // no digits
        {"QYUserDefinePaper12x", kPtFail, 0},         // more than the code
        {"QYUserDefinePaper-5", kPtFail, 0},
        {"QYUserDefinePaper2147483648", kPtFail, 0},  // beyond a code
        {"PaperQY5", kPtFail, 0},                     // letters of the prefix, not the prefix
        {"QYPaperUserDefine5", kPtFail, 0},
        {"Paper7", kPtFail, 0},
        {"X7", kPtFail, 0},
        {"qyuserdefinepaper5", kPtFail, 0},           // names are case-sensitive
    };
    for (const Case& c : cases) {
        std::int32_t code = -1;
        EXPECT_EQ(CQYInkPageMediaSize::ParseUserPaperName({Wide(c.name), kNsPrivate}, &code), c.expected) << c.name;
        if (c.expected == kPtOk) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
    EXPECT_EQ(CQYInkPageMediaSize::ParseUserPaperName({u"x", kNsPrivate}, nullptr), kPtInvalidArg);
}

}  // namespace
}  // namespace kv::ticket
