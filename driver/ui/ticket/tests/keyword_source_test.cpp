// The paper-source features over the KV470 data set: source 0 the borderless roll (id 257,
// RollPaperBorderless), source 1 its bordered twin (id 256, RollPaper) of the same feed kind, and
// source 2 the sheet feed (id 4, Manual), which has no twin.
#include <gtest/gtest.h>

#include "driver/ui/ticket/KwSource.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

// Byte offset of the 16-bit source index, past the 220 bytes of the public DEVMODEW and so in the
// driver's own data. It holds an index (0, 1 or 2), not a source id such as 257.
constexpr std::size_t kSourceIndexAt = 324;

// Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed call
// without a document it returns an empty string, and searches for expected text then fail too.
std::string CapsOf(ProviderWorld& w) {
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    EXPECT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    return caps ? Narrow(caps->Serialize()) : std::string();
}

// The quote and bracket after the name make the match exact, so a longer name with the same
// beginning is not taken. The result lacks the closing tag and is empty when the feature is
// absent.
std::string FeatureOf(const std::string& doc, const std::string& qname) {
    const auto at = doc.find("<psf:Feature name=\"" + qname + "\">");
    if (at == std::string::npos) return {};
    return doc.substr(at, doc.find("</psf:Feature>", at) - at);
}

// The KV470 queue with the given source current.
void OnSource(ProviderWorld& w, int currentSource) {
    // Requeue makes the source current in the queue's DEVMODE, and the check confirms that it
    // took. A failing ASSERT leaves just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    w.Requeue([&](CData& d) { d.SetSourceIndex(currentSource, 0); });
    ASSERT_EQ(DmShort(w.queueDevMode, kSourceIndexAt), currentSource);
}
// The roll's bordered twin made a feed kind of its own: the borderless roll then has no twin.
void WithoutTheRollsTwin(ProviderWorld& w) {
    // Clears bit 0x2 in the word at 0x0C of source 1 and keeps its other bits. Source 1 remains in
    // the model but no longer pairs with source 0. Requeue follows so that the queue is set up
    // again on the edited model.
    const std::size_t bordered = w.Layout().Source(1) + 0x0C;
    modeldata::StoreU32(&w.ModelFile()[bordered], modeldata::LoadU32(&w.ModelFile()[bordered]) & ~0x2u);
    w.Requeue();
}

// Serves both as ticket input and as the text expected in a written ticket, so it has to match the
// serializer's output character for character. It does not fit capabilities, where the option has
// attributes and children.
std::string Bin(const std::string& qname) {
    return "<psf:Feature name=\"psk:PageInputBin\"><psf:Option name=\"" + qname + "\"/></psf:Feature>";
}
std::string Borderless(const std::string& qname) {
    return "<psf:Feature name=\"psk:PageBorderless\"><psf:Option name=\"" + qname + "\"/></psf:Feature>";
}
const std::string kQy = " xmlns:qy=\"" + Narrow(kNsPrivate) + "\"";

TEST(InputBinTest, OffersTheBorderedSourcesOnly) {
    ProviderWorld w;
    ASSERT_EQ(DmShort(w.queueDevMode, kSourceIndexAt), 0) << "the KV470 queue prints on the borderless roll";
    const std::string bin = FeatureOf(CapsOf(w), "psk:PageInputBin");
    // Without this check the search for RollPaperBorderless below would also pass on a missing
    // feature.
    ASSERT_FALSE(bin.empty());
    EXPECT_NE(bin.find("<psf:Option name=\"qyns200:RollPaper\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                       "<psf:Value xsi:type=\"xsd:string\">UI1532</psf:Value>"),
              std::string::npos)
        << bin;
    EXPECT_NE(bin.find("<psf:Option name=\"psk:Manual\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\">"
                       "<psf:Value xsi:type=\"xsd:string\">UI1531</psf:Value>"),
              std::string::npos)
        << bin;
    EXPECT_EQ(bin.find("RollPaperBorderless"), std::string::npos) << "the borderless twin is not a bin of its own";
    // While the borderless source is current, the bin is its bordered twin.
    XmlDocumentPtr ticket;
    // The queue is on source 0 (id 257), yet the ticket names RollPaper, the name of source 1 (id
    // 256).
    ASSERT_EQ(w.ToTicket(w.queueDevMode, ticket), kPtOk);
    EXPECT_NE(Narrow(ticket->Serialize()).find("<psf:Feature name=\"psk:PageInputBin\"><psf:Option name=\"qyns200:RollPaper\"/>"),
              std::string::npos)
        << Narrow(ticket->Serialize());
}

TEST(InputBinTest, TicketsSelectSourcesById) {
    // The same ticket can end on different sources. RollPaper from source 0 stays at 0, since that
    // source already reads as the RollPaper bin, but from the sheet feed it selects source 1.
    // RollPaperBorderless is accepted by id although it is not offered as a bin. Names that match
    // no source still convert with kPtOk and leave the source as it was.
    struct Case {
        const char* what;
        int current;
        std::string body;
        int source;
    } cases[] = {
        {"the bordered roll", 0, Bin("qy:RollPaper"), 0},  // already the current bin: nothing changes
        {"the borderless roll by its id", 1, Bin("qy:RollPaperBorderless"), 0},
        {"the sheet feed from the roll", 1, Bin("psk:Manual"), 2},
        {"the roll from the sheet feed", 2, Bin("qy:RollPaper"), 1},
        {"a bin the model lacks", 1, Bin("psk:Cassette"), 1},
        {"a name outside the table", 1, Bin("psk:Nowhere"), 1},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        ASSERT_NO_FATAL_FAILURE(OnSource(w, c.current));
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body, kQy), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kSourceIndexAt), c.source) << c.what;
    }
}

TEST(InputBinTest, KV470SourcesAreTheirOwnBins) {
    // The KV470's sheet feed carries no feed-kind bits: it is its own bin.
    ProviderWorld w;
    ASSERT_NO_FATAL_FAILURE(OnSource(w, 2));
    const std::string bin = FeatureOf(CapsOf(w), "psk:PageInputBin");
    EXPECT_NE(bin.find("<psf:Option name=\"psk:Manual\""), std::string::npos) << bin;
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(w.queueDevMode, ticket), kPtOk);
    EXPECT_NE(Narrow(ticket->Serialize()).find(Bin("psk:Manual")), std::string::npos);
    std::vector<std::uint8_t> dm;
    // Starting from the sheet feed, the borderless id goes straight to source 0, without a stop at
    // the bordered twin.
    ASSERT_EQ(w.ToDevMode(Ticket(Bin("qy:RollPaperBorderless"), kQy), dm), kPtOk);
    EXPECT_EQ(DmShort(dm, kSourceIndexAt), 0) << "the roll is selected by its id";
}

// A borderless roll with no bordered source of its feed kind (the KV470's roll without its twin):
// it is in no bin, and it prints borderless only. From it a ticket still chooses any offered bin;
// asking for None leaves the roll (PageBorderless switches only between twins), which validation
// reports.
TEST(InputBinTest, FromTheBorderlessOnlyRoll) {
    // Conversion and validation are checked separately. ToDevMode returns kPtOk even when it
    // ignores the request; ValidatePrintTicket is what reports kPtConflictResolved. Naming the
    // roll by its own id shows the difference: the source stays 0 as asked, but the roll is in no
    // bin, so validation reports a conflict and the ticket loses PageInputBin.
    struct Case {
        const char* what;
        std::string body;
        int source;
        PtHr validation;
        std::string writtenBack;  // "" when no PageInputBin is written
    } cases[] = {
        {"Manual, the offered bin", Bin("psk:Manual"), 2, kPtNoConflict, Bin("psk:Manual")},
        {"the roll by its own id", Bin("qy:RollPaperBorderless"), 0, kPtConflictResolved, ""},
        {"a bin the model lacks", Bin("psk:Cassette"), 0, kPtConflictResolved, ""},
        {"None on the roll", Borderless("psk:None"), 0, kPtConflictResolved, Borderless("psk:Borderless")},
        {"Borderless on the roll", Borderless("psk:Borderless"), 0, kPtNoConflict, Borderless("psk:Borderless")},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        WithoutTheRollsTwin(w);
        // Clearing the twin's bit must not move the queue off source 0, or the cases would start
        // from the wrong source.
        ASSERT_EQ(DmShort(w.queueDevMode, kSourceIndexAt), 0) << "the KV470 queue prints on the roll";
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body, kQy), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kSourceIndexAt), c.source) << c.what;
        // Validation rewrites the ticket in place, so the document checked afterwards is the same
        // one that was passed in.
        auto ticket = std::make_shared<XmlDocument>();
        ASSERT_EQ(ticket->Load(Ticket(c.body, kQy)), XmlParseError::None);
        CPTCallContext call = w.Call();
        EXPECT_EQ(call.ValidatePrintTicket(ticket), c.validation) << c.what;
        const std::string text = Narrow(ticket->Serialize());
        if (!c.writtenBack.empty()) {
            EXPECT_NE(text.find(c.writtenBack), std::string::npos) << c.what << "\n" << text;
        } else {
            EXPECT_EQ(text.find("psk:PageInputBin"), std::string::npos) << c.what << ": the roll is in no bin\n" << text;
        }
    }
}

TEST(BorderlessTest, OffersBorderlessWhereATwinExists) {
    struct Case {
        const char* what;
        bool twins;
        int current;
        // Compared as a whole vector, so the order counts as well: Borderless comes before None.
        std::vector<std::string> options;
    } cases[] = {
        {"bordered roll with its twin", true, 1, {"psk:Borderless", "psk:None"}},
        {"borderless roll current", true, 0, {"psk:Borderless", "psk:None"}},
        {"the sheet feed has no twin", true, 2, {"psk:None"}},
        {"the roll without its twin", false, 1, {"psk:None"}},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        // The model edit comes first because it requeues by itself; OnSource then selects and
        // checks the source the case is about.
        if (!c.twins) WithoutTheRollsTwin(w);
        ASSERT_NO_FATAL_FAILURE(OnSource(w, c.current));
        const std::string feature = FeatureOf(CapsOf(w), "psk:PageBorderless");
        std::vector<std::string> names;
        // Same scan as for the media options: 18 characters lead up to the name. A missing feature
        // gives no names and fails the comparison, since each case expects at least None.
        for (auto p = feature.find("<psf:Option name=\""); p != std::string::npos; p = feature.find("<psf:Option name=\"", p + 1))
            names.push_back(feature.substr(p + 18, feature.find('"', p + 18) - p - 18));
        EXPECT_EQ(names, c.options) << c.what << "\n" << feature;
    }
}

// PageBorderless moves between the indexes of the roll's two sources: Borderless takes 1 to 0,
// None takes 0 to 1. A request that matches the current state leaves the index alone.
TEST(BorderlessTest, TicketsSwitchToTheTwin) {
    struct Case {
        const char* what;
        int current;
        std::string body;
        int source;
    } cases[] = {
        {"Borderless", 1, Borderless("psk:Borderless"), 0},
        {"private Level1 is Borderless", 1, Borderless("qy:Level1"), 0},
        {"None on the borderless roll", 0, Borderless("psk:None"), 1},
        {"None while bordered changes nothing", 1, Borderless("psk:None"), 1},
        {"private Level0 is refused", 1, Borderless("qy:Level0"), 1},
        {"Borderless while borderless changes nothing", 0, Borderless("psk:Borderless"), 0},
    };
    for (const Case& c : cases) {
        ProviderWorld w;
        ASSERT_NO_FATAL_FAILURE(OnSource(w, c.current));
        std::vector<std::uint8_t> dm;
        ASSERT_EQ(w.ToDevMode(Ticket(c.body, kQy), dm), kPtOk) << c.what;
        EXPECT_EQ(DmShort(dm, kSourceIndexAt), c.source) << c.what;
    }
    // After the switch the bin still reads as the bordered roll, the borderless feature as Borderless.
    ProviderWorld w;
    // Starts on the bordered roll so that the ticket has to cause a real switch, from 1 to 0. The
    // ticket is then written from the converted dm, not from the queue's DEVMODE, which still
    // holds source 1.
    ASSERT_NO_FATAL_FAILURE(OnSource(w, 1));
    std::vector<std::uint8_t> dm;
    ASSERT_EQ(w.ToDevMode(Ticket(Borderless("psk:Borderless")), dm), kPtOk);
    XmlDocumentPtr ticket;
    ASSERT_EQ(w.ToTicket(dm, ticket), kPtOk);
    const std::string text = Narrow(ticket->Serialize());
    EXPECT_NE(text.find(Borderless("psk:Borderless")), std::string::npos) << text;
    // Source 0 is described by two features together: the bin gives the roll, and PageBorderless
    // tells it apart from its bordered twin.
    EXPECT_NE(text.find(Bin("qyns200:RollPaper")), std::string::npos) << text;
}

}  // namespace
}  // namespace kv::ticket

namespace kv::ticket {
namespace {

using namespace test;

// Asking for Borderless on the sheet feed is not an error: validation replaces the option with
// None, the one choice offered there, and reports the change. A ticket that already says None
// comes through with the same option and no conflict.
TEST(BorderlessTest, ValidationResolvesBorderlessWithoutATwin) {
    ProviderWorld w;
    w.Requeue([](CData& d) { d.SetSourceIndex(2, 0); });  // the KV470's sheet feed has no borderless twin
    struct Case {
        const char* what;
        std::string body;
        PtHr expected;
        std::string writtenBack;
    } cases[] = {
        {"Borderless without a twin", "<psf:Feature name=\"psk:PageBorderless\"><psf:Option name=\"psk:Borderless\"/></psf:Feature>",
         kPtConflictResolved, "<psf:Feature name=\"psk:PageBorderless\"><psf:Option name=\"psk:None\"/></psf:Feature>"},
        {"None stands", "<psf:Feature name=\"psk:PageBorderless\"><psf:Option name=\"psk:None\"/></psf:Feature>", kPtNoConflict,
         "<psf:Feature name=\"psk:PageBorderless\"><psf:Option name=\"psk:None\"/></psf:Feature>"},
    };
    for (const Case& c : cases) {
        // The world is shared by both cases, but each gets its own ticket and call context, so the
        // option rewritten in the first cannot show up in the second.
        auto ticket = std::make_shared<XmlDocument>();
        ASSERT_EQ(ticket->Load(Ticket(c.body)), XmlParseError::None);
        CPTCallContext call = w.Call();
        EXPECT_EQ(call.ValidatePrintTicket(ticket), c.expected) << c.what;
        EXPECT_NE(Narrow(ticket->Serialize()).find(c.writtenBack), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace kv::ticket
