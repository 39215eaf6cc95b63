// The document model: what the parser takes, what it refuses, how namespaces resolve in scope
// and that the text it writes reads back the same.
#include <gtest/gtest.h>

#include "driver/ui/ticket/XmlDom.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket {
namespace {

using test::Narrow;
using test::Wide;

// One row of the parser table. The label in what only names the row when a check fails; text is an
// ordinary C string, so it ends at its first NUL.
struct ParseCase {
    const char* what;
    const char* text;
    XmlParseError expected;
};

// Parses each row into a fresh document, so no row can lean on what an earlier one left behind.
TEST(XmlDomTest, ParserAcceptsAndRefusesAsExpected) {
    // The expected code matters as much as the refusal. Both DOCTYPE rows answer DocumentType,
    // though the first also uses &e;, which without a DOCTYPE answers UnknownEntity. Control
    // characters fail literally and as references: &#30; is decimal, so U+001E, while &#9; is a
    // tab and passes.
    const ParseCase cases[] = {
        {"plain root", "<a/>", XmlParseError::None},
        {"declaration, comment, root", "<?xml version=\"1.0\"?><!-- c --><a x='1'>t</a>", XmlParseError::None},
        {"character references", "<a>&#65;&#x42;&lt;&amp;</a>", XmlParseError::None},
        {"CDATA", "<a><![CDATA[<not markup>]]></a>", XmlParseError::None},
        {"empty text", "", XmlParseError::NoRoot},
        {"only a declaration", "<?xml version=\"1.0\"?>", XmlParseError::NoRoot},
        {"unclosed", "<a><b></a>", XmlParseError::Malformed},
        {"two roots", "<a/><b/>", XmlParseError::Malformed},
        {"text outside root", "<a/>junk", XmlParseError::Malformed},
        {"attribute twice", "<a x='1' x='2'/>", XmlParseError::Malformed},
        {"attribute unquoted", "<a x=1/>", XmlParseError::Malformed},
        {"attribute without space", "<a x='1'y='2'/>", XmlParseError::Malformed},
        {"lt in attribute", "<a x='<'/>", XmlParseError::Malformed},
        {"declaration not first", "<!-- c --><?xml version=\"1.0\"?><a/>", XmlParseError::Malformed},
        {"internal subset", "<!DOCTYPE a [<!ENTITY e 'boom'>]><a>&e;</a>", XmlParseError::DocumentType},
        {"external entity", "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>", XmlParseError::DocumentType},
        {"undefined entity", "<a>&e;</a>", XmlParseError::UnknownEntity},
        {"null character reference", "<a>&#0;</a>", XmlParseError::Malformed},
        {"surrogate reference", "<a>&#xD800;</a>", XmlParseError::Malformed},
        {"huge reference", "<a>&#x110000;</a>", XmlParseError::Malformed},
        {"unterminated comment", "<a><!-- </a>", XmlParseError::Malformed},
        {"control character", "<a x='1\x01'/>", XmlParseError::Malformed},
        {"control character reference", "<a>&#30;</a>", XmlParseError::Malformed},
        {"tab reference", "<a>&#9;</a>", XmlParseError::None},
        {"prefix starting with a digit", "<a xmlns:1p='urn:x'/>", XmlParseError::Malformed},
        {"two colons", "<a:b:c xmlns:a='urn:x'/>", XmlParseError::Malformed},
        {"empty local name", "<a: />", XmlParseError::Malformed},
    };
    {
        // The NUL case stands apart from the table because a C string cannot carry it. The
        // explicit length keeps the text whole; built from the pointer alone it would stop at
        // "<a>x".
        XmlDocument doc;
        EXPECT_EQ(doc.Load(std::u16string(u"<a>x\0y</a>", 11)), XmlParseError::Malformed) << "NUL character";
    }
    for (const ParseCase& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.Load(Wide(c.text)), c.expected) << c.what;
        // A refused text must leave no root, so a caller that goes on with the document finds no
        // half-built tree.
        if (c.expected != XmlParseError::None) {
            EXPECT_EQ(doc.DocumentElement(), nullptr) << c.what;
        }
    }
}

// Checks both sides of the depth limit. The first text is well formed, with 10000 start tags and
// as many end tags, so nothing but its depth can be the reason for the refusal.
TEST(XmlDomTest, NestingBeyondTheLimitIsRefusedWithoutRecursion) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    for (int i = 0; i < 10000; ++i) deep += "</a>";
    XmlDocument doc;
    EXPECT_EQ(doc.Load(Wide(deep)), XmlParseError::TooDeep);

    // Exactly kXmlMaxDepth nested elements must still load, and into the document that has just
    // refused the deep text: a failed Load may not spoil the next one.
    std::string ok;
    for (std::size_t i = 0; i < kXmlMaxDepth; ++i) ok += "<a>";
    for (std::size_t i = 0; i < kXmlMaxDepth; ++i) ok += "</a>";
    EXPECT_EQ(doc.Load(Wide(ok)), XmlParseError::None);
}

TEST(XmlDomTest, TooManyAttributesAreRefused) {
    std::string many = "<a";
    // The <= writes one attribute more than the limit. The names a0, a1, a2 and so on differ,
    // since a repeated name would be refused as Malformed before the limit was shown.
    for (std::size_t i = 0; i <= kXmlMaxAttributes; ++i) many += " a" + std::to_string(i) + "='1'";
    many += "/>";
    XmlDocument doc;
    EXPECT_EQ(doc.Load(Wide(many)), XmlParseError::TooLarge);
}

// TextContent joins the text before and after the empty b, which gives "tail" right behind the
// U+263A sign.
TEST(XmlDomTest, TextAndAttributesAreUnescapedAndWrittenBack) {
    XmlDocument doc;
    ASSERT_EQ(doc.Load(Wide("<a v='x &quot;y&quot; &amp; z'>1 &lt; 2 &#x263A;<b/>tail</a>")), XmlParseError::None);
    XmlNode* a = doc.DocumentElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Narrow(a->FindAttribute(u"v")->value), "x \"y\" & z");
    EXPECT_EQ(Narrow(a->TextContent()), "1 < 2 \xE2\x98\xBAtail");
    // The round trip compares two serialized texts, not the source, because the writer may choose
    // other quotes or references than the input had.
    std::u16string text = doc.Serialize();
    XmlDocument again;
    ASSERT_EQ(again.Load(text), XmlParseError::None);
    EXPECT_EQ(again.Serialize(), text);
}

// Unprefixed b takes the default urn:d although it rebinds p itself; c, one level below, sees the
// nearer urn:q instead of urn:p; xmlns='' on x removes the default again.
TEST(XmlDomTest, NamespacesResolveInScopeAndFollowLaterDeclarations) {
    XmlDocument doc;
    ASSERT_EQ(doc.Load(Wide("<r xmlns='urn:d' xmlns:p='urn:p'><p:a><b xmlns:p='urn:q'><p:c/></b></p:a>"
                            "<x xmlns=''/></r>")),
              XmlParseError::None);
    XmlNode* r = doc.DocumentElement();
    XmlNode* a = r->Child(0);
    XmlNode* b = a->Child(0);
    XmlNode* c = b->Child(0);
    XmlNode* x = r->Child(1);
    EXPECT_EQ(Narrow(r->NamespaceUri()), "urn:d");
    EXPECT_EQ(Narrow(a->NamespaceUri()), "urn:p");
    EXPECT_EQ(Narrow(b->NamespaceUri()), "urn:d");
    EXPECT_EQ(Narrow(c->NamespaceUri()), "urn:q");
    EXPECT_EQ(Narrow(x->NamespaceUri()), "");
    std::u16string uri;
    EXPECT_FALSE(c->ResolvePrefix(u"z", uri));
    // The new prefix is declared on the root, three levels above c, after c was loaded. Resolution
    // must therefore see the tree as it is now, not bindings fixed while parsing.
    r->SetAttribute(u"xmlns:z", u"urn:z");
    EXPECT_TRUE(c->ResolvePrefix(u"z", uri));
    EXPECT_EQ(Narrow(uri), "urn:z");
}

// The edits build on each other, and the child indexes below hold only in this order.
TEST(XmlDomTest, TreeEditsMoveReplaceAndRemoveNodes) {
    XmlDocument doc;
    ASSERT_EQ(doc.Load(Wide("<r><a/><b/></r>")), XmlParseError::None);
    XmlNode* r = doc.DocumentElement();
    XmlNode* n = doc.CreateElement(u"n");
    // A created element belongs to the document at once and counts as detached until it is put
    // into the tree. The count of 0 after ReplaceChild shows that the replaced a is not kept as
    // detached either.
    EXPECT_EQ(doc.DetachedCount(), 1u);
    ASSERT_TRUE(r->ReplaceChild(n, r->Child(0)));
    EXPECT_EQ(doc.DetachedCount(), 0u);
    // At this point r is the parent of n, so accepting the call would close a cycle.
    EXPECT_FALSE(n->AppendChild(r)) << "an ancestor cannot become a child";
    ASSERT_TRUE(n->AppendChild(r->Child(1)));  // b moves below n
    EXPECT_EQ(Narrow(doc.Serialize()), "<r><n><b/></n></r>");
    EXPECT_TRUE(n->RemoveChild(n->Child(0)));
    EXPECT_FALSE(r->RemoveChild(doc.CreateElement(u"stranger")));
    XmlDocument other;
    EXPECT_FALSE(r->AppendChild(other.CreateElement(u"foreign"))) << "nodes stay in their document";
    EXPECT_EQ(Narrow(doc.Serialize()), "<r><n/></r>");
}

TEST(XmlDomTest, Utf8ConversionReplacesInvalidSequences) {
    // The literal is split after \xBF because a hex escape takes in all hex digits that follow,
    // and the letter a is one. The leading byte order mark is dropped.
    EXPECT_EQ(Narrow(Utf8ToText("\xEF\xBB\xBF" "a\xC3\xA9")), "a\xC3\xA9");
    // C0 and AF can start no sequence and are replaced singly; ED A0 80 would encode a surrogate
    // and costs three replacements; F0 9F 98 is a valid beginning cut short and costs one.
    std::u16string bad = Utf8ToText("a\xC0\xAF" "b\xED\xA0\x80" "c\xF0\x9F\x98");
    EXPECT_EQ(bad, std::u16string(u"a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFDc\uFFFD"));
    EXPECT_EQ(Utf8ToText("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
}

}  // namespace
}  // namespace kv::ticket
