// XML access over the platform's DOM parser.
#include "common/ZULXMLAccess.h"

#include "common/tests/test_files.h"

#include <gtest/gtest.h>

namespace {

const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <section a=\"1\" empty=\"\">\n"
    "    <!-- a comment between children -->\n"
    "    <Entry name=\"upper\"/>\n"
    "    <entry name=\"first\"><entry name=\"grandchild\"/></entry>\n"
    "    <entry name=\"second\">text of the second</entry>\n"
    "  </section>\n"
    "  <other><section a=\"2\"/></other>\n"
    "</root>\n";

TEST(XMLAccess, MissingOrBrokenFilesLoadAsFalse) {
    CXMLAccess xml;
    EXPECT_FALSE(xml.SetDocumentURL((kvtest::TestFolder() + L"\\absent.xml").c_str()));
    std::wstring broken = kvtest::WriteTestFile(L"broken.xml", "<root><open></root>");
    EXPECT_FALSE(xml.SetDocumentURL(broken.c_str()));
    // A document that failed to load has no document element: no list, no exception.
    EXPECT_EQ(xml.GetElementsByTagName(L"root"), nullptr);
    // The first 60 bytes are the declaration line (39), the root line (7) and 14 of the section
    // line, so the text stops right after the opening quote of attribute a.
    std::wstring truncated = kvtest::WriteTestFile(L"truncated.xml", std::string(kDocument, 60));
    EXPECT_FALSE(xml.SetDocumentURL(truncated.c_str()));
}

TEST(XMLAccess, LooksUpSectionsChildrenAttributesAndText) {
    CXMLAccess xml;
    ASSERT_TRUE(xml.SetDocumentURL(kvtest::WriteTestFile(L"doc.xml", kDocument).c_str()));

    // One section lies under root with a=1 and one under other with a=2. The first in document
    // order is the a=1 one, which the checks below use.
    ZULComPtr<IXMLDOMNodeList> sections(xml.GetElementsByTagName(L"section"));
    ASSERT_TRUE(sections);
    long count = 0;
    sections->get_length(&count);
    EXPECT_EQ(count, 2) << "all descendants of that name";
    ZULComPtr<IXMLDOMNode> section = ZULFirstNode(sections.get());
    ASSERT_TRUE(section);
    EXPECT_EQ(xml.GetNodeAttribute(section.get(), L"a"), L"1");
    EXPECT_EQ(xml.GetNodeAttribute(section.get(), L"empty"), L"");
    // An absent attribute and an empty one both read as an empty string, so a caller cannot tell
    // them apart this way.
    EXPECT_EQ(xml.GetNodeAttribute(section.get(), L"absent"), L"");
    EXPECT_EQ(xml.GetAttribute(nullptr, L"a"), L"");

    // Direct children only, compared case-sensitively, past the comment.
    ZULComPtr<IXMLDOMElement> first(xml.FindChildElement(section.get(), L"entry"));
    ASSERT_TRUE(first);
    EXPECT_EQ(xml.GetAttribute(first.get(), L"name"), L"first");
    ZULComPtr<IXMLDOMElement> upper(xml.FindChildElement(section.get(), L"Entry"));
    ASSERT_TRUE(upper);
    EXPECT_EQ(xml.GetAttribute(upper.get(), L"name"), L"upper");
    EXPECT_EQ(xml.FindChildElement(section.get(), L"ENTRY"), nullptr);
    ZULComPtr<IXMLDOMNode> root = ZULFirstNode(ZULComPtr<IXMLDOMNodeList>(xml.GetElementsByTagName(L"other")).get());
    ASSERT_TRUE(root);
    EXPECT_EQ(xml.FindChildElement(root.get(), L"entry"), nullptr) << "a grandchild is not a child";

    ZULComPtr<IXMLDOMNodeList> entries(xml.GetElementsByTagName(L"entry"));
    ZULComPtr<IXMLDOMNode> second;
    // Index 2 is the third lower-case entry in document order: first is 0, its nested grandchild
    // is 1, second is 2. Entry with a capital is not in the list.
    entries->get_item(2, second.put());
    ASSERT_TRUE(second);
    EXPECT_EQ(xml.GetNodeText(second.get()), L"text of the second");
}

TEST(XMLAccess, NullNodesRaiseTheLayersCode) {
    CXMLAccess xml;
    ASSERT_TRUE(xml.SetDocumentURL(kvtest::WriteTestFile(L"doc2.xml", kDocument).c_str()));
    // The inner catch checks the value and throws it again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        try { xml.GetNodeText(nullptr); } catch (int code) {
            EXPECT_EQ(code, -1);
            throw;
        },
        int);
    EXPECT_THROW(xml.FindChildElement(nullptr, L"entry"), int);
    // This call is expected to raise ZULComError where the two above raise an int, so a caller
    // that guards against both needs two handlers.
    EXPECT_THROW(xml.GetNodeAttribute(nullptr, L"a"), ZULComError);
    CXMLAccess empty;
    EXPECT_THROW(empty.GetElementsByTagName(L"root"), ZULComError) << "no document yet";
}

TEST(XMLAccess, LeavesAnotherConcurrencyModelAlone) {
    HRESULT outer = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_TRUE(SUCCEEDED(outer));
    {
        CXMLAccess xml;  // its CoInitialize fails with RPC_E_CHANGED_MODE and is not balanced
        EXPECT_TRUE(xml.SetDocumentURL(kvtest::WriteTestFile(L"doc3.xml", kDocument).c_str()));
    }
    // Still initialised as before: a further call only reports that.
    HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE shows that the thread still holds its first initialisation. Had the destructor of
    // xml released it, this call would have started afresh and returned S_OK.
    EXPECT_EQ(again, S_FALSE);
    // A call that returned S_FALSE counts too, so the two successful CoInitializeEx calls need two
    // releases.
    CoUninitialize();
    CoUninitialize();
}

TEST(XMLAccess, CreatesADocumentByProgramId) {
    CoInitialize(nullptr);
    {
        // The inner block makes the smart pointer release the document before CoUninitialize,
        // since COM objects must not be used after it.
        ZULComPtr<IXMLDOMDocument> document;
        ASSERT_EQ(ZULCreateDOMDocument(document), S_OK);
        ASSERT_TRUE(document);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ZULBstr text(L"<a><b/></a>");
        EXPECT_EQ(document->loadXML(text.Get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
    }
    CoUninitialize();
}

}  // namespace
