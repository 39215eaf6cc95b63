// The per-call worker over the KV470 data set: versions and binding, ticket -> DEVMODE for the
// keywords served, DEVMODE -> ticket, the round trips, capabilities and validation.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "driver/ui/ticket/KwParameters.h"
#include "driver/ui/ticket/KwSimpleFeatures.h"
#include "driver/ui/ticket/tests/ProviderFixture.h"

namespace kv::ticket {
namespace {

using namespace test;

// Encodes a whole DEVMODE buffer as the text that the PageDevmodeSnapshot parameter carries. The
// tests use it to build good and damaged snapshot parameters, to check the default in the
// capabilities, and to put every byte of a DEVMODE into the round-trip table.
std::string Snapshot(const std::vector<std::uint8_t>& dm) { return Narrow(EncodeSnapshot(dm.data(), dm.size())); }

// Covers the two calls that come before any conversion. Version 1 is the one listed, but binding
// is looser than the list: 1, 0 and -3 all bind with the same result, while 2 is refused as not
// supported.
TEST(ProviderWorkerTest, VersionsAndBinding) {
    ProviderWorld w;
    CPTCallContext call = w.Call();
    std::vector<std::int32_t> versions;
    ASSERT_EQ(call.GetSupportedVersions(&versions), kPtOk);
    EXPECT_EQ(versions, std::vector<std::int32_t>{1});
    EXPECT_EQ(call.GetSupportedVersions(nullptr), kPtInvalidArg);
    // Both outputs start at 9 so that the later check for a shim of 0 proves BindPrinter wrote it,
    // rather than finding a variable that happened to be zero.
    std::uint32_t shim = 9, flags = 9;
    std::vector<Text> ns;
    EXPECT_EQ(call.BindPrinter(2, &shim, &flags, &ns), kPtVersionNotSupported);
    for (std::int32_t v : {1, 0, -3}) {
        ASSERT_EQ(call.BindPrinter(v, &shim, &flags, &ns), kPtOk) << v;
        // The order of the namespaces counts as well as their number: the private one comes first
        // and the bpe one second.
        ASSERT_EQ(ns.size(), 2u);
        EXPECT_EQ(Narrow(ns[0]), kPriv);
        EXPECT_EQ(Narrow(ns[1]), Narrow(kNsBpe));
        EXPECT_EQ(shim, 0u);
    }
    // The version is one that has just bound successfully, so the refusal can come only from the
    // null shim pointer.
    EXPECT_EQ(call.BindPrinter(1, nullptr, &flags, &ns), kPtInvalidArg);
}

// One ticket body and the 16-bit DEVMODE field it should change. The offset is in bytes from the
// start of the DEVMODE, so public fields such as the copies and words of the driver's private part
// are checked in the same way.
struct KeywordCase {
    const char* what;
    std::string body;
    std::size_t offset;
    int expected;
};

TEST(ProviderWorkerTest, TicketKeywordsReachTheDevMode) {
    ProviderWorld w;
    // The copy counts pin both ends of the range 1 to 9999. 0 and -5 rise to 1, and 40000, which
    // does not fit a signed 16-bit field, falls to 9999. 4294967298 is 2^32 + 2, so a parser that
    // wrapped at 32 bits would yield 2 copies; the expected 9999 shows that the overflow saturates
    // instead.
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
        // The root declares the prefix qy for the private namespace, which the red eye case uses.
        // The driver itself writes that namespace with the prefix qyns200, so this case passes
        // only if names are matched by namespace and not by prefix.
        ASSERT_EQ(w.ToDevMode(Ticket(c.body, " xmlns:qy=\"" + kPriv + "\""), dm), kPtOk) << c.what;
        ASSERT_EQ(dm.size(), kDriverDevModeSize) << c.what;
        EXPECT_EQ(DmShort(dm, c.offset), c.expected) << c.what;
        // Every successful conversion marks its result with the ticket flag in the 32-bit word at
        // byte 460. This is why comparisons with a DEVMODE that did not come from a ticket go
        // through WithoutTicketFlag first.
        EXPECT_NE(DmLong(dm, 460) & kTicketDevModeFlag, 0u) << c.what;
    }
}

// Three kinds of request must leave the settings alone: unknown keywords, no keywords, and a known
// feature with an option that is refused. ReversePortrait is not mapped to a near match; the
// queue's own orientation stands.
TEST(ProviderWorkerTest, UnsupportedEmptyAndRefusedOptionsKeepTheInput) {
    ProviderWorld w;
    std::vector<std::uint8_t> unknown, empty, reverse;
    ASSERT_EQ(w.ToDevMode(Ticket("<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>"
                                 "<psf:Feature name=\"foo:Bar\" xmlns:foo=\"urn:foo\"/>"),
                          unknown),
              kPtOk);
    ASSERT_EQ(w.ToDevMode(Ticket(""), empty), kPtOk) << "a ticket without keywords converts like one of unknown keywords";
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageOrientation", "ReversePortrait")), reverse), kPtOk);
    // The queue's DEVMODE never went through a ticket, so the flag is masked for this comparison.
    // The two checks after it compare converted results with each other and can therefore demand
    // equality of all bytes, flag included.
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
    // Equality of the whole buffers also catches an order dependence in fields that no keyword
    // names. The copies check after it rules out the trivial pass in which both conversions
    // ignored their input.
    EXPECT_EQ(one, two);
    EXPECT_EQ(DmShort(one, kDmCopies), 7);
}

// A DEVMODE states its own length in dmSize (byte 68) and dmDriverExtra (byte 70), and callers
// hand over a buffer of separate size. The conversions must compare the two before they read, in
// both directions.
TEST(ProviderWorkerTest, CallerDevModesAreReadWithinTheirSize) {
    ProviderWorld w;
    std::vector<std::uint8_t> dm;
    // 60 bytes end before dmSize at byte 68, so the block cannot even say how long it is.
    std::vector<std::uint8_t> shortBlock(w.queueDevMode.begin(), w.queueDevMode.begin() + 60);
    EXPECT_EQ(w.ToDevMode(Ticket(""), dm, shortBlock), kPtInvalidArg);
    std::vector<std::uint8_t> lying(w.queueDevMode.begin(), w.queueDevMode.begin() + 500);  // claims 1016
    EXPECT_EQ(w.ToDevMode(Ticket(""), dm, lying), kPtInvalidArg);
    XmlDocumentPtr ticket;
    // The other direction applies the same rule to the same truncated block, and an empty block is
    // an invalid argument there too, not a request for the queue's defaults.
    EXPECT_EQ(w.ToTicket(lying, ticket), kPtInvalidArg);
    EXPECT_EQ(w.ToTicket({}, ticket), kPtInvalidArg);
    // A bare public DEVMODE (dmDriverExtra 0) of another driver is fine.
    std::vector<std::uint8_t> pub(w.queueDevMode.begin(), w.queueDevMode.begin() + 220);
    std::uint16_t zero = 0;
    std::memcpy(pub.data() + 70, &zero, 2);
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageOrientation", "Landscape")), dm, pub), kPtOk);
    // The input had 220 bytes and the result has the driver's full size, so the private part is
    // supplied by the conversion and does not depend on the caller having one.
    ASSERT_EQ(dm.size(), kDriverDevModeSize);
    EXPECT_EQ(DmShort(dm, kDmOrientation), 2);
}

// Shows what the snapshot is for: a ticket written from one DEVMODE restores all of it, even the
// private settings that no keyword expresses, when it is converted against a different DEVMODE.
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
    // No input DEVMODE is passed, so the conversion starts from the queue's. That one differs from
    // `mine` in orientation, copies and collation, so equality below means the ticket alone
    // carried the settings.
    ASSERT_EQ(w.ToDevMode(ticket->Serialize(), back), kPtOk);
    EXPECT_EQ(WithoutTicketFlag(back), WithoutTicketFlag(mine));
    // A ticket keyword wins over the snapshot it travels with.
    std::u16string edited = ticket->Serialize();
    // The search text covers the whole value from bracket to closing tag, so it cannot match a
    // longer number or a piece of the snapshot. Replacing the two characters \">5\" with \">8\"
    // leaves the snapshot saying 5 while the keyword says 8, and the result must be 8.
    auto at = edited.find(u">5</psf:Value>");
    ASSERT_NE(at, std::u16string::npos);
    edited.replace(at, 2, u">8");
    ASSERT_EQ(w.ToDevMode(edited, back), kPtOk);
    EXPECT_EQ(DmShort(back, kDmCopies), 8);
    EXPECT_EQ(DmShort(back, kDmOrientation), 2);
}

// Ticket -> DEVMODE -> ticket for every option the capabilities offer ------------------------------

// An element's qualified name or qualified-name value resolved at `at`, written with the
// provider's default prefix of its namespace (whatever prefix the document uses).
std::string Expanded(const XmlNode* at, const Text& qname) {
    // Names come back unchanged when they have no prefix or a prefix that is not declared at `at`.
    // A namespace outside the default table becomes {uri}local, so two names compare equal only
    // when their namespaces do, whatever prefixes the documents chose.
    const auto colon = qname.find(u':');
    Text uri;
    if (colon == Text::npos || !at->ResolvePrefix(qname.substr(0, colon), uri)) return Narrow(qname);
    for (const auto& ns : kPtDefaultNamespaces)
        if (uri == ns.uri) return Narrow(ns.prefix) + ":" + Narrow(qname.substr(colon + 1));
    return "{" + Narrow(uri) + "}" + Narrow(qname.substr(colon + 1));
}
// Returns an empty string for an element without a name attribute. Several bpe options are
// nameless, and callers rely on the empty result instead of testing for the attribute.
std::string NameOf(const XmlNode* e) {
    const XmlAttribute* a = e->FindAttribute(u"name");
    return a ? Expanded(e, a->value) : std::string();
}
// Accepts a null pointer and text nodes, answering false, so callers can pass any child straight
// in. The namespace is compared by its URI, which keeps foreign elements with the same local name
// out.
bool Is(const XmlNode* e, const char16_t* local) {
    return e && e->IsElement() && e->LocalName() == local && e->NamespaceUri() == kNsFramework;
}
// Looks at direct children only, in document order. The pointers belong to the document, which
// must stay alive as long as the list is used.
std::vector<const XmlNode*> Children(const XmlNode* e, const char16_t* local) {
    std::vector<const XmlNode*> out;
    for (std::size_t i = 0; i < e->ChildCount(); ++i)
        if (Is(e->Child(i), local)) out.push_back(e->Child(i));
    return out;
}
// What makes an option the one it is: its name and its scored properties (values or the
// parameters they refer to), in document order.
std::string OptionIdentity(const XmlNode* option) {
    // A nameless option adds nothing here, and the scored property then starts with a space of its
    // own. That is why texts such as \"bpe:JobBPECalibrationDue  [bpe:TimeStamp=true]\" have two
    // spaces, and the rows of kOutcomes have to spell them the same way.
    std::string id = NameOf(option);
    // Held in a std::function because it calls itself for scored properties nested in others; the
    // closing bracket is added after the nested ones, so the depth shows in the text. An option
    // that refers to a parameter reads like \"psk:Application
    // [psk:DestinationColorProfileURI->psk:PageDestinationColorProfileURI]\".
    std::function<void(const XmlNode*)> scored = [&](const XmlNode* e) {
        for (const XmlNode* s : Children(e, u"ScoredProperty")) {
            id += " [" + NameOf(s);
            for (const XmlNode* v : Children(s, u"Value")) id += "=" + Narrow(v->TextContent());
            for (const XmlNode* r : Children(s, u"ParameterRef")) id += "->" + NameOf(r);
            scored(s);
            id += "]";
        }
    };
    scored(option);
    return id;
}
std::string Escaped(const Text& t) {
    std::string out;
    // These three replacements are enough for both uses in this document, element text and
    // attribute values in double quotes. A '>' may stand as it is in either place.
    for (char c : Narrow(t)) {
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}
// An element as text, without its psf:Property children (display names, bits per pixel) and
// without its constrained attribute: what a ticket carries of a capabilities option.
std::string TicketForm(const XmlNode* e) {
    // Names keep the prefixes of the capabilities document, so the text is valid only under a root
    // that declares the same ones. RunRoundTrips copies those declarations into each ticket it
    // builds.
    std::string text = "<" + Narrow(e->Name());
    for (const XmlAttribute& a : e->Attributes())
        if (a.name != u"constrained") text += " " + Narrow(a.name) + "=\"" + Escaped(a.value) + "\"";
    text += ">";
    for (std::size_t i = 0; i < e->ChildCount(); ++i) {
        const XmlNode* c = e->Child(i);
        // The recursion drops psf:Property at every depth, not just directly below the option.
        // Text is escaped again because the reader has already turned entities into plain
        // characters.
        if (c->Kind() == XmlKind::Text) text += Escaped(c->Value());
        else if (c->IsElement() && !Is(c, u"Property")) text += TicketForm(c);
    }
    return text + "</" + Narrow(e->Name()) + ">";
}
// The psf:DefaultValue of a ParameterDef.
const XmlNode* DefaultValueOf(const XmlNode* def) {
    // Both sides of the comparison go through Expanded at the same node, so the test holds even if
    // the document binds the framework namespace to another prefix. A default without a psf:Value
    // child counts as missing, and the caller then gets null.
    for (const XmlNode* p : Children(def, u"Property"))
        if (NameOf(p) == Expanded(p, u"psf:DefaultValue") && !Children(p, u"Value").empty()) return Children(p, u"Value")[0];
    return nullptr;
}
// Finds the first match among the direct children of `root`. The name has to be in the form NameOf
// returns, with default prefixes, and not as the document happens to write it.
const XmlNode* FindByName(const XmlNode* root, const char16_t* local, const std::string& name) {
    for (const XmlNode* e : Children(root, local))
        if (NameOf(e) == name) return e;
    return nullptr;
}
// Collects the parameters an option needs, at any depth and in document order. A parameter
// referred to twice is listed twice.
std::vector<std::string> ParameterRefsOf(const XmlNode* e) {
    std::vector<std::string> refs;
    std::function<void(const XmlNode*)> walk = [&](const XmlNode* n) {
        for (std::size_t i = 0; i < n->ChildCount(); ++i) {
            const XmlNode* c = n->Child(i);
            if (Is(c, u"ParameterRef")) refs.push_back(NameOf(c));
            else if (c->IsElement()) walk(c);
        }
    };
    walk(e);
    return refs;
}

// The byte offsets at which two DEVMODEs differ, with both bytes; "" when they are equal.
// The queues of the round trips: which source, colour, and whether two-sided printing is possible
// (the roll or the sheet source made two-sided, duplex method 2 with its unit) or on (then
// collated, as two-sided jobs are).
enum WorldKind : unsigned { kOnRoll = 1, kOneSided = 2, kTwoSidedOn = 4 };
// One queue to run every offered option against. `setUp` changes a fresh ProviderWorld before its
// capabilities are read, and `kind` holds the WorldKind bits that the `when` of an outcome row is
// tested against, so it has to describe what `setUp` really does.
struct RoundTripWorld {
    const char* what;
    unsigned kind;
    std::function<void(ProviderWorld&)> setUp;
};

// Makes two-sided printing possible on one source without switching it on; the queue still prints
// one-sided until PrintingTwoSided is applied. The bits are ORed in, so whatever else the model
// and the capabilities hold is kept.
void TwoSidedSource(ProviderWorld& w, std::uint16_t source) {
    w.OrModelWord(w.Layout().Source(source) + 8, 0x100000);
    w.OrCapsE(0x4 | 0x20);
}
void OnSheetInColour(CData& d) {
    d.SetSourceIndex(2, 0);
    d.SetColorMode(1);
}
// Collation is set together with duplex because two-sided jobs are collated here. With duplex
// alone the queue's starting state would not be one that a two-sided job has.
void PrintingTwoSided(CData& d) {
    d.SetDuplex(2);
    d.SetCollateField(1);
}

// Options that do not come back as they were asked for, and why. `when` names the queues (any
// when 0); `written` is the option written back ("" for none); `sameDevMode` whether converting
// the ticket written back still gives the same DEVMODE.
struct RoundTripOutcome {
    unsigned when;
    const char* asked;
    const char* written;
    bool sameDevMode;
    const char* why;
};
// `asked` must equal the text from NameOf and OptionIdentity character by character. A row whose
// `written` repeats `asked` still has an effect: it skips the check that parameter values come
// back, as the first row needs, or it expects the DEVMODE to differ, as the two media rows do. A
// row matching in none of the queues makes the test fail.
const RoundTripOutcome kOutcomes[] = {
    {0, "psk:PageDestinationColorProfile psk:Application [psk:DestinationColorProfileURI->psk:PageDestinationColorProfileURI]",
     "psk:PageDestinationColorProfile psk:Application [psk:DestinationColorProfileURI->psk:PageDestinationColorProfileURI]", true,
     "the empty default location stores no profile name: the location written back is the colour directory's file of the "
     "profile the settings hold"},
    {0, "bpe:JobBPECalibrationDue  [bpe:TimeStamp=true]", "bpe:JobBPECalibrationDue  [bpe:TimeStamp=false]", true,
     "the driver keeps no calibration state: a calibration is never due"},
    {0, "bpe:JobAPPrinterUtilityPath  [bpe:FullyQualifiedPath=]", "", true, "the empty utility path is never written"},
    {kOneSided, "psk:JobBindAllDocuments psk:BindRight [psk:BindingGutter->psk:JobBindAllDocumentsGutter]",
     "psk:JobBindAllDocuments psk:BindLeft [psk:BindingGutter->psk:JobBindAllDocumentsGutter]", true,
     "one-sided, a binding is not applied and reads as BindLeft"},
    {kOneSided, "psk:JobBindAllDocuments psk:BindTop [psk:BindingGutter->psk:JobBindAllDocumentsGutter]",
     "psk:JobBindAllDocuments psk:BindLeft [psk:BindingGutter->psk:JobBindAllDocumentsGutter]", true,
     "one-sided, a binding is not applied and reads as BindLeft"},
    {kTwoSidedOn, "psk:JobBindAllDocuments psk:BindTop [psk:BindingGutter->psk:JobBindAllDocumentsGutter]",
     "psk:JobBindAllDocuments psk:BindLeft [psk:BindingGutter->psk:JobBindAllDocumentsGutter]", true,
     "a top binding does not combine with the long-edge flip of a portrait page"},
    {0, "psk:PageMediaType qyns200:MediaOEM2", "psk:PageMediaType qyns200:MediaOEM2", false,
     "a media asked alone takes its default mode entry with no quality level chosen (word 330 is 0); the ticket written "
     "back names that entry's quality, Normal, and asking for it records level 2"},
    {0, "psk:PageMediaType qyns200:MediaOEM3", "psk:PageMediaType qyns200:MediaOEM3", false,
     "a media asked alone takes its default mode entry with no quality level chosen (word 330 is 0); the ticket written "
     "back names that entry's quality, Normal, and asking for it records level 2"},
};

// For every option the capabilities of each queue offer: a ticket asking for it (with the
// defaults of the parameters it refers to) -> DEVMODE -> ticket gives the option back, or what
// kOutcomes says, and the ticket written back converts to the same DEVMODE. Prints a digest of
// every case and its DEVMODE, which the x64 and x86 builds print alike. Marks the outcome rows
// that applied in `used`.
void RunRoundTrips(const std::vector<RoundTripWorld>& worlds, std::vector<bool>& used) {
    // The ASSERT macros leave only this function, so after a fatal failure the calling test goes
    // on with `used` partly filled and may then also report rows as unused. The first failure is
    // the one to look at.
    std::string table;  // every case and what came back, the same in each build
    int options = 0, asExpected = 0;
    for (const RoundTripWorld& world : worlds) {
        // Each queue gets a world of its own, so the model bits and settings of one setUp cannot
        // leak into the next.
        ProviderWorld w;
        world.setUp(w);
        XmlDocumentPtr caps;
        {
            CPTCallContext call = w.Call();
            ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk) << world.what;
        }
        const XmlNode* root = caps->DocumentElement();
        std::string declarations;
        // The option text is copied with the prefixes of the capabilities, so every prefixed
        // declaration of their root goes into the ticket too. Without them the copied names would
        // not resolve, and the options would be taken for unknown ones.
        for (const XmlAttribute& a : root->Attributes())
            if (a.name.rfind(u"xmlns:", 0) == 0) declarations += " " + Narrow(a.name) + "=\"" + Narrow(a.value) + "\"";
        for (const XmlNode* feature : Children(root, u"Feature")) {
            for (const XmlNode* option : Children(feature, u"Option")) {
                // The option as a ticket asks for it, with the defaults of the parameters it uses.
                std::string body = "<psf:Feature name=\"" + Narrow(feature->FindAttribute(u"name")->value) + "\">" +
                                   TicketForm(option) + "</psf:Feature>";
                // Keeps the name of each parameter in NameOf form next to the value sent, so that
                // it can be looked up and compared in the ticket written back, which may use other
                // prefixes.
                std::vector<std::pair<std::string, std::string>> inits;  // parameter, value
                for (const std::string& ref : ParameterRefsOf(option)) {
                    const XmlNode* def = FindByName(root, u"ParameterDef", ref);
                    // An option that refers to a parameter the capabilities do not define, or
                    // define without a default, is an error in the capabilities themselves, so the
                    // run stops here rather than sending half a request.
                    ASSERT_TRUE(def) << world.what << ": " << ref;
                    const XmlNode* value = DefaultValueOf(def);
                    ASSERT_TRUE(value) << world.what << ": " << ref;
                    const Text value_text = value->TextContent();
                    inits.emplace_back(ref, Narrow(value_text));
                    // The ParameterInit takes the name and the xsi:type as the definition writes
                    // them, which is valid because the ticket's root repeats the same
                    // declarations.
                    body += "<psf:ParameterInit name=\"" + Narrow(def->FindAttribute(u"name")->value) + "\"><psf:Value xsi:type=\"" +
                            Narrow(value->FindAttribute(u"xsi:type")->value) + "\">" + Escaped(value_text) +
                            "</psf:Value></psf:ParameterInit>";
                }
                const std::string asked = NameOf(feature) + " " + OptionIdentity(option);
                const RoundTripOutcome* known = nullptr;
                // The loop does not stop at a match, so every row that fits is marked as used and
                // the last one decides. BindTop has two rows, but their `when` bits differ and
                // each queue in the lists carries just one of them.
                for (std::size_t k = 0; k < std::size(kOutcomes); ++k)
                    if ((kOutcomes[k].when == 0 || (kOutcomes[k].when & world.kind)) && asked == kOutcomes[k].asked) {
                        known = &kOutcomes[k];
                        used[k] = true;
                    }
                // An option without a row has to come back exactly as asked. For a row with an
                // empty `written`, the expected text is empty, which matches `got` when the
                // feature is missing from the ticket.
                const std::string expected = known ? known->written : asked;
                const std::string why = std::string(world.what) + ": " + asked + (known ? std::string(" (") + known->why + ")" : "");
                const std::u16string ticketText =
                    Wide("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket" + declarations + " version=\"1\">" + body +
                         "</psf:PrintTicket>");
                std::vector<std::uint8_t> dm;
                ASSERT_EQ(w.ToDevMode(ticketText, dm), kPtOk) << why;
                XmlDocumentPtr back;
                ASSERT_EQ(w.ToTicket(dm, back), kPtOk) << why;
                // `got` stays empty unless the feature holds exactly one option. A missing feature
                // is legitimate and is judged by the comparison below, but a feature present with
                // no option or with several fails at once.
                const XmlNode* written = FindByName(back->DocumentElement(), u"Feature", NameOf(feature));
                const auto writtenOptions = written ? Children(written, u"Option") : std::vector<const XmlNode*>();
                std::string got;
                if (writtenOptions.size() == 1) got = NameOf(feature) + " " + OptionIdentity(writtenOptions[0]);
                else EXPECT_FALSE(written) << why << ": one option is written";
                EXPECT_EQ(got, expected) << why;
                // Parameter values are compared only for options without a row, since a row may
                // stand for a changed value. The empty profile location, for instance, comes back
                // as the path of a file in the colour directory.
                if (!known)
                    for (const auto& [parameter, value] : inits) {
                        const XmlNode* init = FindByName(back->DocumentElement(), u"ParameterInit", parameter);
                        EXPECT_TRUE(init) << why << " writes " << parameter;
                        if (init) {
                            EXPECT_EQ(Narrow(init->TextContent()), value) << why << ", " << parameter;
                        }
                    }
                // The ticket written back converts to the same DEVMODE.
                std::vector<std::uint8_t> again;
                ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk) << why;
                const std::string differences = Differences(WithoutTicketFlag(again), WithoutTicketFlag(dm));
                // Rows that admit a different DEVMODE are checked the other way round: equality is
                // then the failure. A row that no longer describes a real difference therefore
                // cannot linger and hide a later change.
                if (!known || known->sameDevMode) EXPECT_EQ(differences, "") << why;
                else EXPECT_NE(differences, "") << why << ": the known difference is gone; drop its row";
                // Each line holds the queue, the request, the answer and the complete DEVMODE as
                // snapshot text, so a change in a single byte of any result changes the digest.
                table += std::string(world.what) + " | " + asked + " | " + got + " | " + Snapshot(WithoutTicketFlag(dm)) + "\n";
                ++options;
                if (!known) ++asExpected;
            }
        }
    }
    // The comparison is strict and in whole numbers: with 10 options the bound is 30 / 4 = 7, so
    // at least 8 must come back as asked. It also fails for a run that found no options, because 0
    // is not greater than 0.
    EXPECT_GT(asExpected, options * 3 / 4) << "most options come back as they were";
    // The table's digest, for comparing the x64 and x86 runs (both print it).
    std::uint64_t digest = 1469598103934665603ull;
    // Xors in a byte, then multiplies, wrapping at 64 bits, so the order of the lines matters as
    // well as their content. Reading through unsigned char keeps bytes above 127 from being
    // sign-extended, which would make the digest depend on the signedness of char.
    for (unsigned char c : table) digest = (digest ^ c) * 1099511628211ull;
    std::printf("round trips: %d options (%d as asked), digest %016llx\n", options, asExpected,
                static_cast<unsigned long long>(digest));
    ::testing::Test::RecordProperty("round_trip_digest", std::to_string(digest));
}

TEST(ProviderWorkerTest, EveryOfferedOptionComesBackFromItsDevMode) {
    // One list serves both runs. The one-sided and the two-sided queues reach different rows, so
    // only after the second run must every entry be true.
    std::vector<bool> used(std::size(kOutcomes));
    RunRoundTrips({{"the KV470 queue (roll)", kOnRoll | kOneSided, [](ProviderWorld&) {}},
                   {"a two-sided sheet source in colour", kOneSided,
                    [](ProviderWorld& w) {
                        // The source changed here has to be the one OnSheetInColour selects, index
                        // 2 in both. Duplex stays off, which is why this queue is still marked
                        // kOneSided although its source can print two-sided.
                        TwoSidedSource(w, 2);
                        w.Requeue(OnSheetInColour);
                    }},
                   {"the sheet source in colour", kOneSided, [](ProviderWorld& w) { w.Requeue(OnSheetInColour); }},
                   {"the roll with margins", kOneSided, [](ProviderWorld& w) { w.Requeue([](CData& d) { d.SetSourceIndex(1, 0); }); }}},
                  used);
    RunRoundTrips({{"a two-sided roll printing two-sided", kOnRoll | kTwoSidedOn,
                    [](ProviderWorld& w) {
                        TwoSidedSource(w, 0);
                        w.Requeue(PrintingTwoSided);
                    }},
                   {"a two-sided sheet source in colour printing two-sided", kTwoSidedOn,
                    [](ProviderWorld& w) {
                        // The two-sided counterpart of the sheet queue above: same source and
                        // colour, but with duplex switched on in the queue's settings, so its kind
                        // is kTwoSidedOn and the one-sided binding rows no longer apply.
                        TwoSidedSource(w, 2);
                        w.Requeue([](CData& d) {
                            OnSheetInColour(d);
                            PrintingTwoSided(d);
                        });
                    }}},
                  used);
    // Fails for a row that no queue reached, for example after an option was renamed or dropped
    // from the capabilities, so that the table cannot collect dead exceptions.
    for (std::size_t k = 0; k < used.size(); ++k) EXPECT_TRUE(used[k]) << "no queue gives the outcome of " << kOutcomes[k].asked;
}

TEST(ProviderWorkerTest, WritingTwiceKeepsOneOfEachAndDropsTheOldContent) {
    ProviderWorld w;
    XmlDocumentPtr ticket = std::make_shared<XmlDocument>();
    // The starting ticket is untidy on purpose: two options and a stray property in a feature the
    // driver writes, next to a feature of a foreign namespace that it does not know.
    ASSERT_EQ(ticket->Load(Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/>"
                                  "<psf:Option name=\"psk:Landscape\"/><psf:Property name=\"psk:X\"/></psf:Feature>"
                                  "<psf:Feature name=\"foo:Keep\" xmlns:foo=\"urn:foo\"><psf:Option name=\"foo:A\"/></psf:Feature>")),
              XmlParseError::None);
    // The first pass replaces what the caller put in, and the second meets the driver's own
    // output. Counts of one after both show that writing replaces keywords and does not append
    // them.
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
    // The queue is portrait, so the Landscape option can only be left over from the starting
    // ticket. Its absence shows that the old content of the feature was cleared, not merely added
    // to.
    EXPECT_EQ(count("<psf:Option name=\"psk:Landscape\"/>"), 0u) << text;
    EXPECT_EQ(count("<psf:Feature name=\"foo:Keep\" xmlns:foo=\"urn:foo\"><psf:Option name=\"foo:A\"/></psf:Feature>"), 1u)
        << "foreign content survives untouched: " << text;
}

// A damaged snapshot must not fail the ticket. It is passed over as if absent, and the keywords
// beside it still work on the queue's DEVMODE.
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
        // Writes only the low byte of the little-endian orientation word. Portrait is 1, so the
        // high byte is already 0 and the word becomes 2, landscape. Nothing else may differ from
        // the queue's DEVMODE.
        expected[kDmOrientation] = 2;
        EXPECT_EQ(WithoutTicketFlag(dm), WithoutTicketFlag(expected)) << c.what;
    }
    std::vector<std::uint8_t> block;
    std::string big = Snapshot(std::vector<std::uint8_t>(20000, 0x41));
    // The decoder may accept or refuse a text of 20000 bytes; the test leaves that open. The rule
    // it does hold is the bound on the output, so that the length of a ticket's text cannot decide
    // how much is stored.
    EXPECT_TRUE(DecodeSnapshot(Wide(big), block) || block.size() <= kDriverDevModeSize);
    EXPECT_LE(block.size(), kDriverDevModeSize) << "at most one DEVMODE is decoded";
}

TEST(ProviderWorkerTest, CapabilitiesDescribeTheServedKeywords) {
    ProviderWorld w;
    CPTCallContext call = w.Call();
    XmlDocumentPtr caps;
    ASSERT_EQ(call.GetPrintCapabilities(nullptr, &caps, TestAlloc, TestFree), kPtOk);
    std::string text = Narrow(caps->Serialize());
    // The XML declaration and the root have to open the document exactly, with a CR LF between
    // them and the default namespaces in the order of their table.
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<psf:PrintCapabilities";
    for (const auto& ns : kPtDefaultNamespaces) head += " xmlns:" + Narrow(ns.prefix) + "=\"" + Narrow(ns.uri) + "\"";
    head += " version=\"1\">";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    // The fragments take in neighbouring elements, so a match proves order and nesting as well as
    // presence. The first one, for example, fixes that the selection type precedes the display
    // name and that Portrait is the first option.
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

    // With empty display texts the DisplayName property is left out altogether, not written with
    // an empty value, while the features themselves remain.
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
    // <x/> is well-formed, so loading succeeds, and the refusal has to come from the capabilities
    // request. The queue's DEVMODE is also cut to 30 bytes, too short to hold its own length
    // fields.
    ASSERT_EQ(bad->Load(u"<x/>"), XmlParseError::None);
    w.world.engine.printers[driverui::test::kPrinterHandle].devMode.resize(30);  // the queue's DEVMODE unreadable
    CPTCallContext again = w.Call();
    EXPECT_EQ(again.GetPrintCapabilities(bad, &caps, TestAlloc, TestFree), kPtFail);
}

// The expected result code and a piece of the ticket after validation. ValidatePrintTicket
// rewrites the document it is given, so `mustContain` shows what the request was turned into, not
// what was asked.
struct ValidateCase {
    const char* what;
    std::string body;
    PtHr expected;
    const char* mustContain;
};

TEST(ProviderWorkerTest, ValidationTellsWhetherEveryRequestStood) {
    ProviderWorld w;
    // A conflict means that a served request was changed: 40000 copies become 9999, and
    // ReversePortrait falls back to the queue's Portrait. Unknown keywords are no conflict,
    // because they were never weighed against the settings, and they stay in the ticket as they
    // were.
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
        // Of these cases only the first asks for collation, so for the others the feature can come
        // only from validation completing the ticket with the current settings.
        EXPECT_NE(text.find("name=\"psk:DocumentCollate\""), std::string::npos) << c.what << ": missing features are added";
    }
}

}  // namespace
}  // namespace kv::ticket

namespace kv::ticket {
namespace {

using namespace test;

// Builds the two parts that belong together, the option referring to the location parameter and
// the parameter with its value. The location is inserted as it is, so it must already be valid as
// XML text.
std::string ProfileTicket(const std::string& uri) {
    return "<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:Application\">"
           "<psf:ScoredProperty name=\"psk:DestinationColorProfileURI\"><psf:ParameterRef name=\"psk:PageDestinationColorProfileURI\"/>"
           "</psf:ScoredProperty></psf:Option></psf:Feature>"
           "<psf:ParameterInit name=\"psk:PageDestinationColorProfileURI\"><psf:Value xsi:type=\"xsd:string\">" + uri +
           "</psf:Value></psf:ParameterInit>";
}

// The text of the ParameterInit of the profile location in a ticket ("-" when there is none).
std::string ProfileLocationOf(const XmlDocumentPtr& ticket) {
    const std::string text = Narrow(ticket->Serialize());
    const std::string open = "<psf:ParameterInit name=\"psk:PageDestinationColorProfileURI\"><psf:Value xsi:type=\"xsd:string\">";
    const auto at = text.find(open);
    // An empty value is serialized as a self-closed element, which does not match the opening
    // text, so it also reads as \"-\". A \"?\" stands for a value that begins but has no closing
    // tag.
    if (at == std::string::npos) return "-";
    const auto end = text.find("</psf:Value>", at);
    return end == std::string::npos ? "?" : text.substr(at + open.size(), end - at - open.size());
}

TEST(ProviderWorkerTest, DestinationProfileSetsTheApplicationFlag) {
    ProviderWorld w;
    std::vector<std::uint8_t> app, driver, bare;
    ASSERT_EQ(w.ToDevMode(Ticket(ProfileTicket("file:///C:/color/Mine.icc")), app), kPtOk);
    EXPECT_NE(DmLong(app, 748) & 0x200, 0u);
    // Starts from `app`, in which bit 0x200 is set, and not from the queue's DEVMODE, where it is
    // clear. Only so does the check below prove that DriverConfiguration clears the bit.
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageDestinationColorProfile", "DriverConfiguration")), driver, app), kPtOk);
    EXPECT_EQ(DmLong(driver, 748) & 0x200, 0u);
    // Application without the scored property changes nothing.
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageDestinationColorProfile", "Application")), bare), kPtOk);
    EXPECT_EQ(DmLong(bare, 748) & 0x200, 0u);
    // Validation leaves a ticket that has the feature untouched.
    auto own = std::make_shared<XmlDocument>();
    ASSERT_EQ(own->Load(Ticket(ProfileTicket("file:///C:/color/Mine.icc"))), XmlParseError::None);
    CPTCallContext call = w.Call();
    EXPECT_EQ(call.ValidatePrintTicket(own), kPtNoConflict);
    EXPECT_NE(Narrow(own->Serialize()).find("psk:Application"), std::string::npos);
}

// Ticket -> DEVMODE -> ticket keeps the application's profile: the option, its reference to the
// location parameter, and the stored profile's file in the colour directory, which converts to the
// same DEVMODE again; DriverConfiguration written over such a ticket takes the location away.
TEST(ProviderWorkerTest, ApplicationProfileSurvivesTheRoundTrip) {
    ProviderWorld w;
    const std::string folder = "file:///C:/windows/system32/spool/drivers/color/";
    // The written location keeps just the file name; the folder of the ticket is replaced by the
    // colour directory. So D:/My%20Profiles/Pro%20%235.icm comes back as Pro%20%235.icm below that
    // folder, escapes included, and a plain Windows path is accepted like a file URI.
    const struct {
        const char* location;  // in the ticket
        const char* written;   // the location written back
    } cases[] = {
        {"file:///C:/color/Mine.icc", "Mine.icc"},
        {"file:///D:/My%20Profiles/Pro%20%235.icm", "Pro%20%235.icm"},  // the DEVMODE holds 15 characters
        {"E:\\plain\\Path.icc", "Path.icc"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> dm, again;
        ASSERT_EQ(w.ToDevMode(Ticket(ProfileTicket(c.location)), dm), kPtOk) << c.location;
        XmlDocumentPtr back;
        ASSERT_EQ(w.ToTicket(dm, back), kPtOk) << c.location;
        const std::string text = Narrow(back->Serialize());
        EXPECT_NE(text.find("<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:Application\">"
                            "<psf:ScoredProperty name=\"psk:DestinationColorProfileURI\">"
                            "<psf:ParameterRef name=\"psk:PageDestinationColorProfileURI\"/></psf:ScoredProperty></psf:Option>"),
                  std::string::npos)
            << c.location << ": " << text;
        EXPECT_EQ(ProfileLocationOf(back), folder + c.written) << c.location;
        ASSERT_EQ(w.ToDevMode(back->Serialize(), again), kPtOk) << c.location;
        // The location now names another folder than the one first asked for, yet the DEVMODE is
        // the same. One pass is therefore enough to reach a stable ticket, and repeated
        // conversions do not drift.
        EXPECT_EQ(Differences(WithoutTicketFlag(again), WithoutTicketFlag(dm)), "") << c.location;
    }
    // The queue's own DEVMODE says DriverConfiguration, and a location the ticket held goes.
    std::vector<std::uint8_t> driver;
    ASSERT_EQ(w.ToDevMode(Ticket(Feature("PageDestinationColorProfile", "DriverConfiguration")), driver), kPtOk);
    auto ticket = std::make_shared<XmlDocument>();
    // The ticket asks for the application's profile while the DEVMODE says the opposite. The
    // DEVMODE wins, and the parameter has to go with the option, or the ticket would carry a
    // location that nothing refers to.
    ASSERT_EQ(ticket->Load(Ticket(ProfileTicket("file:///C:/color/Mine.icc"))), XmlParseError::None);
    CPTCallContext call = w.Call();
    ASSERT_EQ(call.ConvertDevModeToPrintTicket(static_cast<std::uint32_t>(driver.size()), driver.data(), ticket), kPtOk);
    const std::string text = Narrow(ticket->Serialize());
    EXPECT_NE(text.find("<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:DriverConfiguration\"/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(ProfileLocationOf(ticket), "-") << text;
}

TEST(ProviderWorkerTest, BpeKeywordsAreFixed) {
    ProviderWorld w;
    // Declared on the root by hand, so that the bpe names in the ticket bodies below resolve.
    const std::string bpe = " xmlns:bpe=\"" + Narrow(kNsBpe) + "\"";
    auto ticket = std::make_shared<XmlDocument>();
    // The ticket arrives with a utility path, which must vanish, and with two empty calibration
    // options, which must shrink to a single one with the time stamp 0.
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
    // The starting ticket had no calibration-due feature, so this one is added by the conversion,
    // with the fixed answer false.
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
    // The offered utility path is empty and therefore written self-closed. In the round trips the
    // same option reads \"[bpe:FullyQualifiedPath=]\" and has an outcome row, because it is never
    // written into a ticket.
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
    // Compares every byte, ticket flag included, since both results were converted from tickets.
    // Asking for a calibration leaves no trace in the DEVMODE.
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
    // The one keyword the driver serves comes after 100000 unknown features, so the conversion has
    // to get through all of them and may not give up early or treat their number as an error.
    ASSERT_EQ(w.ToDevMode(Ticket(many + Feature("PageOrientation", "Landscape")), dm), kPtOk);
    EXPECT_EQ(DmShort(dm, kDmOrientation), 2);
    // A 20 MB snapshot text: one DEVMODE's worth is decoded, the rest never is.
    std::string snapshot = Narrow(EncodeSnapshot(w.queueDevMode.data(), w.queueDevMode.size()));
    // Pads the valid snapshot to 20,971,520 characters. The filler 'A' is itself a base64
    // character, so the excess does not give itself away as foreign text and the length limit has
    // to do the work.
    snapshot.resize(20u * 1024u * 1024u, 'A');
    ASSERT_EQ(w.ToDevMode(Ticket("<psf:ParameterInit name=\"qy:PageDevmodeSnapshot\"><psf:Value>" + snapshot +
                                 "</psf:Value></psf:ParameterInit>",
                                 " xmlns:qy=\"" + kPriv + "\""),
                          dm),
              kPtOk);
    EXPECT_EQ(dm.size(), kDriverDevModeSize);
    // Nesting beyond the reader's bound is refused as a ticket format.
    std::string deep;
    // The 10000 levels are properly closed, so the text is well-formed and the depth is the only
    // ground for refusing it. The reader reports that as an error of its own, before any
    // conversion starts.
    for (int i = 0; i < 10000; ++i) deep += "<psf:Feature name=\"psk:N\">";
    for (int i = 0; i < 10000; ++i) deep += "</psf:Feature>";
    XmlDocument doc;
    EXPECT_EQ(doc.Load(Ticket(deep)), XmlParseError::TooDeep);
}

}  // namespace
}  // namespace kv::ticket
