// The Print Schema document handler: namespace tables and declarations, qualified names, the
// element builders and readers, and the finders, on tickets with the usual, foreign and default
// namespace bindings.
#include <gtest/gtest.h>

#include "driver/ui/ticket/PTXmlHandler.h"
#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket {
namespace {

using test::Feature;
using test::Narrow;
using test::Ticket;
using test::Wide;

// A parse error is recorded with EXPECT_EQ because gtest's ASSERT macros return without a value
// and so cannot be used in a function that returns one. Malformed text therefore marks the test as
// failed, yet the document still comes back and the caller runs on with it.
XmlDocumentPtr Parse(const std::u16string& text) {
    auto doc = std::make_shared<XmlDocument>();
    EXPECT_EQ(doc->Load(text), XmlParseError::None) << Narrow(text);
    return doc;
}

// The xmlns declarations of the root, in order, as "prefix=uri".
std::vector<std::string> RootDeclarations(const XmlDocument& doc) {
    std::vector<std::string> out;
    // The root must exist, since it is dereferenced without a check. The prefix test also accepts
    // a plain default declaration, and each entry keeps the whole attribute name, for example
    // "xmlns:bpe=" followed by the URI.
    for (const XmlAttribute& a : doc.DocumentElement()->Attributes())
        if (a.name.rfind(u"xmlns", 0) == 0) out.push_back(Narrow(a.name) + "=" + Narrow(a.value));
    return out;
}

TEST(NamespaceMapTest, AddKeepsFirstFlagAndLooksUpFromTheFront) {
    CXmlNamespaceMap m;
    EXPECT_EQ(m.Add(nullptr, u"u", 0), kPtInvalidArg);
    EXPECT_EQ(m.Add(u"a", u"urn:1", 0), kPtOk);
    // Two prefixes now share one URI. The lookup by URI below must give "a", the one added first,
    // with its flag of 0.
    EXPECT_EQ(m.Add(u"b", u"urn:1", 1), kPtOk);
    EXPECT_EQ(m.Add(u"a", u"urn:1", 1), kPtOk);  // already there: flag stays 0
    std::u16string p, u;
    // Starting at -1 shows that the 0 expected below was really written by the lookup.
    int declared = -1;
    EXPECT_EQ(m.GetPrefix(u"urn:1", p, &declared), kPtOk);
    EXPECT_EQ(Narrow(p), "a");
    EXPECT_EQ(declared, 0);
    // An unknown URI is a plain miss, kPtFalse, not an error, and the flag pointer may be null.
    EXPECT_EQ(m.GetPrefix(u"urn:none", p, nullptr), kPtFalse);
    EXPECT_EQ(m.GetUri(u"b", u), kPtOk);
    EXPECT_EQ(Narrow(u), "urn:1");
    EXPECT_EQ(m.MarkDeclared(u"a", u"urn:1"), kPtOk);
    // The mark needs the exact pair: "urn:1" is known, but not under "z".
    EXPECT_EQ(m.MarkDeclared(u"z", u"urn:1"), kPtFalse);
    EXPECT_EQ(m.GetPrefix(u"urn:1", p, &declared), kPtOk);
    EXPECT_EQ(declared, 1);
}

TEST(PTXmlHandlerTest, AttachingDeclaresOnlyTheMissingDefaultNamespaces) {
    // The extra root attribute binds the private namespace to "mine". The six declarations
    // expected below are that one, four others and the added bpe. Declaring the private namespace
    // again under its default prefix would make seven.
    auto doc = Parse(Ticket("", " xmlns:mine=\"" + test::kPriv + "\""));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    std::vector<std::string> decl = RootDeclarations(*doc);
    ASSERT_EQ(decl.size(), 6u);
    EXPECT_EQ(decl[5], "xmlns:bpe=" + Narrow(kNsBpe));
    std::u16string q;
    // The name is built with the prefix the document itself uses for the URI, here "mine". A URI
    // with no binding fails instead of giving a name without a prefix.
    ASSERT_EQ(h.GetQualifiedName(u"PageDevmodeSnapshot", kNsPrivate, q), kPtOk);
    EXPECT_EQ(Narrow(q), "mine:PageDevmodeSnapshot");
    EXPECT_EQ(h.GetQualifiedName(u"X", u"urn:unknown", q), kPtFail);
}

TEST(PTXmlHandlerTest, AttachingABareRootDeclaresAllSixInOrder) {
    auto doc = Parse(u"<PrintTicket/>");
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    std::vector<std::string> expected;
    // The expected list is built from the default table, so the vector comparison checks the
    // count, the order and the exact prefix and URI pairs together.
    for (const auto& ns : kPtDefaultNamespaces) expected.push_back("xmlns:" + Narrow(ns.prefix) + "=" + Narrow(ns.uri));
    EXPECT_EQ(RootDeclarations(*doc), expected);
    EXPECT_EQ(h.AttachDocument(nullptr), kPtInvalidArg);
}

TEST(PTXmlHandlerTest, ARebindingOfADefaultPrefixIsNotOverwritten) {
    // The ticket uses "psk" for a namespace of its own and declares the keywords under "k".
    auto doc = Parse(Wide("<psf:PrintTicket xmlns:psf=\"" + test::kPsf + "\" xmlns:psk=\"urn:own\" xmlns:k=\"" +
                          test::kPsk + "\"><psf:Feature name=\"psk:Thing\"/></psf:PrintTicket>"));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    // Rebinding psk on the root would silently change the meaning of name="psk:Thing", so the
    // ticket's own declaration has to survive.
    EXPECT_EQ(Narrow(doc->DocumentElement()->FindAttribute(u"xmlns:psk")->value), "urn:own");
    std::u16string q;
    ASSERT_EQ(h.GetQualifiedName(u"PageMediaSize", kNsKeywords, q), kPtOk);
    EXPECT_EQ(Narrow(q), "k:PageMediaSize");
    // A default prefix taken by another namespace gets a free one.
    auto doc2 = Parse(Wide("<r xmlns:bpe=\"urn:other\"/>"));
    // The same handler is attached to a second document. Bindings must not carry over: in the
    // first one bpe was free for the default namespace, while here "bpe:" would mean urn:other.
    ASSERT_EQ(h.AttachDocument(doc2), kPtOk);
    EXPECT_EQ(Narrow(doc2->DocumentElement()->FindAttribute(u"xmlns:bpe")->value), "urn:other");
    ASSERT_EQ(h.GetQualifiedName(u"JobBPECalibrationDue", kNsBpe, q), kPtOk);
    EXPECT_EQ(Narrow(q), "bpe1:JobBPECalibrationDue");
}

// The four tickets say the same thing with different bindings, so all of them must give identical
// results. Names inside attribute values are resolved through the declarations in scope at their
// element. In the last case the kw prefix exists only from the Feature downwards, so a lookup
// limited to the root's declarations would miss it.
TEST(PTXmlHandlerTest, FindersMatchByNamespaceInScope) {
    const std::string body = Feature("PageOrientation", "Landscape");
    struct Case {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"usual prefixes", Ticket(body)},
        {"own prefixes",
         Wide("<f:PrintTicket xmlns:f=\"" + test::kPsf + "\" xmlns:k=\"" + test::kPsk +
              "\"><f:Feature name=\"k:PageOrientation\"><f:Option name=\"k:Landscape\"/></f:Feature></f:PrintTicket>")},
        {"framework as default namespace",
         Wide("<PrintTicket xmlns=\"" + test::kPsf + "\" xmlns:psk=\"" + test::kPsk +
              "\"><Feature name=\"psk:PageOrientation\"><Option name=\"psk:Landscape\"/></Feature></PrintTicket>")},
        {"keywords bound below the root",
         Wide("<psf:PrintTicket xmlns:psf=\"" + test::kPsf + "\"><psf:Feature xmlns:kw=\"" + test::kPsk +
              "\" name=\"kw:PageOrientation\"><psf:Option name=\"kw:Landscape\"/></psf:Feature></psf:PrintTicket>")},
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.text);
        CPTXmlHandler h;
        ASSERT_EQ(h.AttachDocument(doc), kPtOk) << c.what;
        XmlElement* f = nullptr;
        ASSERT_EQ(h.FindFeature(u"PageOrientation", kNsKeywords, f), kPtOk) << c.what;
        std::u16string local, uri;
        ASSERT_EQ(h.GetChildName(f, u"Option", local, uri), kPtOk) << c.what;
        EXPECT_EQ(Narrow(local), "Landscape") << c.what;
        EXPECT_EQ(Narrow(uri), test::kPsk) << c.what;
        // The same local name under another namespace is a miss, not an error.
        EXPECT_EQ(h.FindFeature(u"PageOrientation", kNsPrivate, f), kPtFalse) << c.what;
        std::vector<PTKeywordName> names;
        ASSERT_EQ(h.GetKeywordNames(h.Root(), u"Feature", names), kPtOk);
        ASSERT_EQ(names.size(), 1u) << c.what;
        // Names come back as local name plus URI, without the prefix, which is why one expected
        // value fits every case.
        EXPECT_EQ(names[0], (PTKeywordName{u"PageOrientation", kNsKeywords})) << c.what;
    }
}

TEST(PTXmlHandlerTest, FindersSeeNestedFeaturesAndNamelessOptions) {
    auto doc = Parse(Ticket("<psf:Feature name=\"psk:Outer\"><psf:Option/><psf:Option name=\"psk:Second\"/>"
                            "<psf:Feature name=\"psk:Inner\"/></psf:Feature><psf:Feature name=\"zz:Unbound\"/>"));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    XmlElement* outer = nullptr;
    XmlElement* e = nullptr;
    ASSERT_EQ(h.FindFeature(u"Outer", kNsKeywords, outer), kPtOk);
    // The search goes below direct children: Inner sits inside Outer and is still found from the
    // handler.
    EXPECT_EQ(h.FindFeature(u"Inner", kNsKeywords, e), kPtOk);
    // A null name asks for an option without a name attribute, so the first, bare option is
    // returned.
    EXPECT_EQ(h.FindOption(outer, nullptr, nullptr, e), kPtOk);
    EXPECT_EQ(e->FindAttribute(u"name"), nullptr);
    std::u16string local, uri;
    // Reading the child's name skips the nameless option and takes the first one that has a name.
    ASSERT_EQ(h.GetChildName(outer, u"Option", local, uri), kPtOk);
    EXPECT_EQ(Narrow(local), "Second");
    std::vector<PTKeywordName> names;
    ASSERT_EQ(h.GetKeywordNames(h.Root(), u"Feature", names), kPtOk);
    ASSERT_EQ(names.size(), 1u) << "the unbound prefix is skipped, the nested feature is no direct child";
    EXPECT_EQ(Narrow(names[0].localName), "Outer");
    XmlElement* unbound = nullptr;
    // With a null URI nothing is resolved, so "Unbound" does not match the attribute text
    // "zz:Unbound".
    ASSERT_EQ(h.FindFeature(u"Unbound", nullptr, unbound), kPtFalse);
    EXPECT_EQ(h.FindFeature(u"zz:Unbound", nullptr, unbound), kPtOk) << "without a URI the text is compared";
    EXPECT_EQ(h.GetChildName(unbound, u"Option", local, uri), kPtFalse);
}

TEST(PTXmlHandlerTest, BuildersWriteQualifiedNamesAndTypedValues) {
    auto doc = Parse(Ticket(""));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    XmlElement* f = nullptr;
    XmlElement* o = nullptr;
    ASSERT_EQ(h.CreateFeature(h.Root(), u"JobCopiesAllDocuments", kNsKeywords, f, 2), kPtOk);
    // A null name creates the option without a name attribute, so constrained is its only
    // attribute in the expected text.
    ASSERT_EQ(h.CreateOption(f, nullptr, nullptr, o), kPtOk);
    ASSERT_EQ(h.AddIntegerValue(o, -1), kPtOk);
    // The input is a number, and 2 is written as "true", not as "2".
    ASSERT_EQ(h.AddBooleanValue(o, 2), kPtOk);
    // The value's text is a qualified name here, so the URI is turned into a prefix and the text
    // becomes "psk:ISOA4".
    ASSERT_EQ(h.AddValue(o, u"ISOA4", kNsKeywords, u"QName"), kPtOk);
    ASSERT_EQ(h.AddDisplayName(f, u"Copies"), kPtOk);
    ASSERT_EQ(h.SetConstrained(o, u"None", kNsKeywords), kPtOk);
    EXPECT_EQ(h.AddParameterRef(f, u"JobCopiesAllDocuments"), kPtOk);
    std::string text = Narrow(doc->Serialize());
    // One unbroken substring pins prefixes, types, attributes and child order. Children appear in
    // the order they were added.
    EXPECT_NE(text.find("<psf:Feature name=\"psk:JobCopiesAllDocuments\"><psf:Option constrained=\"psk:None\">"
                        "<psf:Value xsi:type=\"xsd:integer\">-1</psf:Value><psf:Value xsi:type=\"xsd:boolean\">true"
                        "</psf:Value><psf:Value xsi:type=\"xsd:QName\">psk:ISOA4</psf:Value></psf:Option>"
                        "<psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">Copies</psf:Value>"
                        "</psf:Property><psf:ParameterRef name=\"psk:JobCopiesAllDocuments\"/></psf:Feature>"),
              std::string::npos)
        << text;
    std::u16string v;
    // The option holds three values, and the type picks the second one although the integer comes
    // first.
    EXPECT_EQ(h.GetValue(o, v, u"boolean"), kPtOk);
    EXPECT_EQ(Narrow(v), "true");
    // The two misses differ: asking for a type that none of the values has is kPtFail, while an
    // element with no Value child gives kPtFalse.
    EXPECT_EQ(h.GetValue(o, v, u"base64"), kPtFail);
    EXPECT_EQ(h.GetValue(h.Root()->Child(0)->Child(0)->Child(0), v, nullptr), kPtFalse) << "a Value has no Value below";
    std::int32_t n = 0;
    EXPECT_EQ(h.GetIntegerValue(o, &n), kPtOk);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(h.AppendText(o, u"x", u"urn:unknown"), kPtFail);
    EXPECT_EQ(h.CreateValue(nullptr, nullptr, o), kPtInvalidArg);
}

TEST(PTXmlHandlerTest, IntegerTextIsReadLikeTheDriverAndSaturates) {
    // Leading space and a sign are accepted, and reading stops at the first character that is no
    // digit, so " 42abc" gives 42. Text without digits gives 0, which a caller cannot tell from a
    // real "0". Out-of-range numbers stick to the nearest limit: 4294967297 is 2^32 + 1 and would
    // become 1 if it wrapped at 32 bits. The twenty-digit case does not fit 64 bits either.
    struct {
        const char16_t* text;
        std::int32_t expected;
    } cases[] = {
        {u" 42abc", 42},         {u"-7", -7},           {u"+5", 5},
        {u"abc", 0},             {u"", 0},              {u"2147483647", 2147483647},
        {u"2147483648", 2147483647}, {u"-2147483648", INT32_MIN}, {u"-99999999999999999999", INT32_MIN},
        {u"4294967297", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIntegerText(c.text), c.expected) << Narrow(c.text);
}

TEST(PTXmlHandlerTest, EmptyValueLeavesTheOutputUnchanged) {
    auto doc = Parse(Ticket("<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\"/>"
                            "</psf:ParameterInit>"));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    XmlElement* p = nullptr;
    ASSERT_EQ(h.FindParameterInit(u"JobCopiesAllDocuments", kNsKeywords, p), kPtOk);
    // The call below succeeds on an empty Value without touching the string, so a caller that
    // reuses a variable would still see its earlier content.
    std::u16string v = u"keep";
    EXPECT_EQ(h.GetValue(p, v, u"integer"), kPtOk);
    EXPECT_EQ(Narrow(v), "keep");
}

TEST(PTXmlHandlerTest, SplitAndAttributeComparison) {
    std::u16string p, l;
    // The split is at the first colon, so the rest keeps its own. Without a colon the prefix is
    // empty, and the "a" left from the first call must be cleared.
    CPTXmlHandler::SplitQualifiedName(u"a:b:c", p, l);
    EXPECT_EQ(Narrow(p) + "|" + Narrow(l), "a|b:c");
    CPTXmlHandler::SplitQualifiedName(u"plain", p, l);
    EXPECT_EQ(Narrow(p) + "|" + Narrow(l), "|plain");
    auto doc = Parse(Ticket("<psf:Option/><psf:Option name=\"psk:X\"/>"));
    CPTXmlHandler h;
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    XmlNode* first = h.Root()->Child(0);
    XmlNode* second = h.Root()->Child(1);
    // A null expected name means that the attribute must be absent: the bare option matches, the
    // named one does not.
    EXPECT_EQ(h.IsAttributeEqual(first, u"name", nullptr, nullptr, nullptr), kPtOk);
    EXPECT_EQ(h.IsAttributeEqual(second, u"name", nullptr, nullptr, nullptr), kPtFalse);
    EXPECT_EQ(h.IsAttributeEqual(second, u"name", nullptr, u"X", kNsKeywords), kPtOk);
    // Local names are compared case-sensitively.
    EXPECT_EQ(h.IsAttributeEqual(second, u"name", nullptr, u"x", kNsKeywords), kPtFalse);
}

TEST(PTXmlHandlerTest, NewDocumentStartsWithTheDeclaration) {
    XmlDocumentPtr doc;
    ASSERT_EQ(CPTXmlHandler::CreateDocument(doc), kPtOk);
    CPTXmlHandler h;
    // The root is created before the document is attached, so the default prefixes have to be
    // registered first to give it its psf prefix.
    ASSERT_EQ(h.RegisterDefaultNamespaces(), kPtOk);
    XmlElement* root = nullptr;
    ASSERT_EQ(h.CreatePrintCapabilitiesRoot(doc.get(), root), kPtOk);
    ASSERT_EQ(h.AttachDocument(doc), kPtOk);
    ASSERT_EQ(h.SetAttribute(root, u"version", nullptr, u"1"), kPtOk);
    std::string text = Narrow(doc->Serialize());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<psf:PrintCapabilities xmlns:psf=", 0), 0u) << text;
    // The version attribute was set after attaching, so it follows the last namespace declaration.
    // The "/>" shows that the root has no children.
    EXPECT_NE(text.find("xmlns:bpe=\"" + Narrow(kNsBpe) + "\" version=\"1\"/>"), std::string::npos) << text;
}

}  // namespace
}  // namespace kv::ticket
