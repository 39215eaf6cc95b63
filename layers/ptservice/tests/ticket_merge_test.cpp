// The merge of a delta ticket over a base: replacement by kind and name whatever the prefixes,
// appending what the base lacks, the refusal of text that is no framework PrintTicket.
#include <gtest/gtest.h>

#include "driver/ui/ticket/PtNamespaces.h"
#include "layers/ptservice/TicketMerge.h"

namespace kv::layers {
namespace {

using ticket::TextToUtf8;
using ticket::Utf8ToText;

// Taken from the constant that the merge itself compares the root's namespace with, so the test
// tickets cannot drift away from it.
const std::string kPsf = TextToUtf8(ticket::kNsFramework), kPsk = TextToUtf8(ticket::kNsKeywords);

// `f` and `k` are the prefixes bound to the framework and the keywords. A body must be built with
// the same two, or its names would not resolve.
std::u16string Ticket(const std::string& body, const std::string& f = "psf", const std::string& k = "psk") {
    return Utf8ToText("<" + f + ":PrintTicket xmlns:" + f + "=\"" + kPsf + "\" xmlns:" + k + "=\"" + kPsk +
                      "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">" +
                      body + "</" + f + ":PrintTicket>");
}
// Serves both as input and as the text searched for in a result, which works because the
// serialised form of such an element is the same as this spelling.
std::string Feature(const std::string& name, const std::string& option, const std::string& f = "psf", const std::string& k = "psk") {
    return "<" + f + ":Feature name=\"" + k + ":" + name + "\"><" + f + ":Option name=\"" + k + ":" + option + "\"/></" + f +
           ":Feature>";
}
// The xsi and xsd prefixes used here are declared by the root that Ticket writes.
std::string Copies(int n, const std::string& f = "psf", const std::string& k = "psk") {
    return "<" + f + ":ParameterInit name=\"" + k + ":JobCopiesAllDocuments\"><" + f + ":Value xsi:type=\"xsd:integer\">" +
           std::to_string(n) + "</" + f + ":Value></" + f + ":ParameterInit>";
}

// A refused merge fails the test but does not stop it; the result is then empty, as MergeTickets
// leaves `out` alone.
std::string Merge(const std::u16string& base, const std::u16string& delta) {
    std::u16string out;
    EXPECT_EQ(MergeTickets(base, delta, out), TicketMergeResult::Merged);
    return TextToUtf8(out);
}

// The search moves on by one character after a hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// The delta shares orientation and copies with the base, lacks the media size and brings a
// collation feature of its own, so one merge covers replacing, keeping and appending.
TEST(TicketMergeTest, DeltaReplacesByKindAndNameAndAppendsTheRest) {
    const std::u16string base = Ticket(Feature("PageOrientation", "Portrait") + Feature("PageMediaSize", "ISOA4") + Copies(1));
    const std::string merged = Merge(base, Ticket(Feature("PageOrientation", "Landscape") + Copies(3) + Feature("DocumentCollate", "Collated")));
    EXPECT_EQ(Count(merged, "psk:PageOrientation"), 1u) << merged;
    EXPECT_NE(merged.find(Feature("PageOrientation", "Landscape")), std::string::npos) << merged;
    EXPECT_NE(merged.find(Feature("PageMediaSize", "ISOA4")), std::string::npos) << "what the delta does not name stays";
    EXPECT_EQ(Count(merged, "JobCopiesAllDocuments"), 1u);
    EXPECT_NE(merged.find(">3</psf:Value>"), std::string::npos);
    EXPECT_NE(merged.find(Feature("DocumentCollate", "Collated")), std::string::npos) << "what the base lacks is appended";
    // The replaced element keeps its place.
    EXPECT_LT(merged.find("PageOrientation"), merged.find("PageMediaSize"));
}

// Elements are matched on four parts: namespace and local name of the element, and namespace and
// local name of its name attribute. Each merge below varies one side of that key.
TEST(TicketMergeTest, NamesMatchByNamespaceNotByPrefix) {
    const std::u16string base = Ticket(Feature("PageOrientation", "Portrait"));
    // The delta binds the framework to "f" and the keywords to "k".
    const std::string merged = Merge(base, Ticket(Feature("PageOrientation", "Landscape", "f", "k"), "f", "k"));
    // The search leaves out the prefix so that a leftover "psk:PageOrientation" would be counted
    // beside "k:PageOrientation".
    EXPECT_EQ(Count(merged, "PageOrientation"), 1u) << merged;
    EXPECT_NE(merged.find("k:Landscape"), std::string::npos) << merged;
    // The base's root does not bind "k", so the copy has to declare it. Bindings the root already
    // has with the same URI, such as xsi, are not repeated.
    EXPECT_NE(merged.find("xmlns:k=\"" + kPsk + "\""), std::string::npos) << "the copy declares the delta's prefixes: " << merged;
    // Same local name in another namespace is another keyword.
    const std::string other = Merge(base, Ticket("<psf:Feature name=\"x:PageOrientation\" xmlns:x=\"urn:other\"><psf:Option/></psf:Feature>"));
    // "x" resolves to urn:other and "psk" to the keywords, so the keys differ and the delta's
    // feature is appended: two hits. The closing quote limits the search to whole attribute
    // values.
    EXPECT_EQ(Count(other, "PageOrientation\""), 2u) << other;
    // A Property and a Feature of one name are two things.
    const std::string kinds = Merge(base, Ticket("<psf:Property name=\"psk:PageOrientation\"/>"));
    EXPECT_NE(kinds.find(Feature("PageOrientation", "Portrait")), std::string::npos) << kinds;
    // The match on the whole element also shows that the copy got no extra declarations, since the
    // base's root binds the same prefixes to the same URIs.
    EXPECT_NE(kinds.find("<psf:Property name=\"psk:PageOrientation\"/>"), std::string::npos) << kinds;
}

// When a ticket is merged with itself, each named child is replaced by its own copy, so the second
// round must give the very same text.
TEST(TicketMergeTest, TheResultLoadsAgainAndMergingItselfChangesNothing) {
    const std::u16string base = Ticket(Feature("PageOrientation", "Portrait") + Copies(2));
    std::u16string once;
    ASSERT_EQ(MergeTickets(base, base, once), TicketMergeResult::Merged);
    std::u16string twice;
    ASSERT_EQ(MergeTickets(once, once, twice), TicketMergeResult::Merged);
    // The comparison is with the first result, not with `base`, because only the former is already
    // in serialised form.
    EXPECT_EQ(once, twice);
    ticket::XmlDocument doc;
    EXPECT_EQ(doc.Load(once), ticket::XmlParseError::None);
}

// Puts each bad text once on the base side and once on the delta side, with a good ticket
// opposite, so the result code must name the side at fault.
TEST(TicketMergeTest, RefusesWhatIsNoFrameworkTicket) {
    const std::u16string good = Ticket(Feature("PageOrientation", "Portrait"));
    struct Case {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"malformed", u"<psf:PrintTicket"},
        {"another root", Utf8ToText("<psf:PrintCapabilities xmlns:psf=\"" + kPsf + "\"/>")},
        {"root of another namespace", u"<psf:PrintTicket xmlns:psf=\"urn:other\"/>"},
        {"document type", Utf8ToText("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><psf:PrintTicket xmlns:psf=\"" + kPsf +
                                     "\">&e;</psf:PrintTicket>")},
        {"empty", u""},
    };
    for (const Case& c : cases) {
        std::u16string out = u"unchanged";
        EXPECT_EQ(MergeTickets(c.text, good, out), TicketMergeResult::BaseFormat) << c.what;
        EXPECT_EQ(MergeTickets(good, c.text, out), TicketMergeResult::DeltaFormat) << c.what;
        // The merged text is assigned only after both tickets have passed their checks, so neither
        // refusal may touch the preset value.
        EXPECT_EQ(out, u"unchanged") << c.what;
    }
}

}  // namespace
}  // namespace kv::layers
