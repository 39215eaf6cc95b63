// The native build's XML parser: what it accepts and what it refuses.
#include "common/ZULMiniXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool Parses(const std::string& text) {
    ZULMiniXmlDocument doc;
    return doc.Parse(text.data(), text.size());
}

TEST(MiniXml, AcceptsAndRefuses) {
    const struct { const char* text; bool ok; } cases[] = {
        {"<a/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a b='1' c=\"2\">t</a>", true},
        {"<!DOCTYPE a [ <!ELEMENT a (#PCDATA)> <!ENTITY x \"]>\"> ]><a/>", true},
        {"<a><!-- c --><![CDATA[<not a tag>]]><?pi data?></a>", true},
        {"<a>&lt;&#65;&#x42;&amp;</a>", true},
        {"<p:a xmlns:p=\"u\"><p:b/></p:a>", true},
        {"", false},
        {"<a>", false},
        {"<a></b>", false},
        {"<a/><b/>", false},              // two roots
        {"text<a/>", false},
        {"<a b='1' b='2'/>", false},      // attribute twice
        {"<a b=1/>", false},              // unquoted
        {"<a>&unknown;</a>", false},
        {"<a>&#0;</a>", false},
        {"<a>&#x110000;</a>", false},
        {"<a/><?xml version=\"1.0\"?>", false},
        {"<a><!-- open</a>", false},
        {"<a>\xC3</a>", false},            // cut UTF-8 sequence
        {"<a>\xC0\x80</a>", false},        // over-long form
    };
    for (const auto& c : cases) EXPECT_EQ(Parses(c.text), c.ok) << c.text;
}

TEST(MiniXml, KeepsTheNodesTheDomParserKeeps) {
    const char text[] = "<root>\n  <a x=\"&quot;q&quot;\">one &amp; two</a>\n  <!--note-->\n  <p:b/>\n</root>";
    ZULMiniXmlDocument doc;
    ASSERT_TRUE(doc.Parse(text, strlen(text)));
    auto root = doc.DocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->TagName(), L"root");
    auto a = root->FirstChild();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->BaseName(), L"a");
    std::wstring value;
    auto text1 = a->FirstChild();
    ASSERT_TRUE(text1);
    EXPECT_FALSE(text1->IsElement());
    ASSERT_TRUE(text1->NodeValue(value));
    EXPECT_EQ(value, L"one & two");
    auto comment = a->NextSibling();  // blank text between is dropped
    ASSERT_TRUE(comment);
    ASSERT_TRUE(comment->NodeValue(value));
    EXPECT_EQ(value, L"note");
    auto b = comment->NextSibling();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->BaseName(), L"b");
    EXPECT_EQ(b->TagName(), L"p:b");
    EXPECT_FALSE(b->NextSibling());
    EXPECT_FALSE(b->NodeValue(value));
}

TEST(MiniXml, NestingIsBounded) {
    std::string deep;
    for (size_t i = 0; i < ZULMiniXmlDocument::kMaxDepth + 10; ++i) deep += "<a>";
    for (size_t i = 0; i < ZULMiniXmlDocument::kMaxDepth + 10; ++i) deep += "</a>";
    EXPECT_FALSE(Parses(deep));
}

}  // namespace
