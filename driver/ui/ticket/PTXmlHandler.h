// The Print Schema document handler of the print-ticket provider: the one object through which
// the keyword managers touch the call's document (a PrintTicket or a PrintCapabilities document).
// It keeps the document, its root element and the table of namespace prefixes in force, offers
// the small set of DOM operations of the Print Schema layer, and on top of them the builders and
// readers of Feature, Option, ScoredProperty, Property, ParameterDef, ParameterInit, ParameterRef
// and Value elements.
//
// Names are matched by namespace URI in scope: an element is a framework element when its prefix
// resolves (at that element) to the framework namespace, whatever prefix the document chose, also
// the default namespace or a binding below the root; a qualified-name value ("psk:ISOA4") is
// resolved at the element that carries it. What the handler writes uses the first prefix of the
// table for the namespace: the document's own when it declares one, else a default prefix the
// handler declares on the root (a different free prefix when the document uses that one for
// another namespace).
//
// Plain C++ over XmlDom.h; element pointers are the document's (never released by callers).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/ui/ticket/PTKeywordName.h"
#include "driver/ui/ticket/PtResult.h"
#include "driver/ui/ticket/XmlDom.h"

namespace kv::ticket {

using XmlDocumentPtr = std::shared_ptr<XmlDocument>;
using XmlElement = XmlNode;
using XmlNodeList = std::vector<XmlNode*>;

// The namespace table: (prefix, URI) pairs in insertion order, each with its declared flag.
class CXmlNamespaceMap {
public:
    PtHr Add(const char16_t* prefix, const char16_t* uri, int declared);
    PtHr MarkDeclared(const Text& prefix, const Text& uri);
    PtHr GetPrefix(const Text& uri, Text& prefixOut, int* declaredOut) const;
    PtHr GetUri(const Text& prefix, Text& uriOut) const;
    bool HasPrefix(const Text& prefix) const;
    std::size_t Size() const { return pairs_.size(); }
    const std::pair<Text, Text>& At(std::size_t i) const { return pairs_[i]; }
    int DeclaredAt(std::size_t i) const { return declared_.at(pairs_[i]); }

private:
    std::vector<std::pair<Text, Text>> pairs_;
    std::map<std::pair<Text, Text>, int> declared_;
};

class CXmlHandlerBase {
public:
    virtual ~CXmlHandlerBase() = default;

protected:
    XmlDocumentPtr document_;
    XmlElement* root_ = nullptr;
    std::unique_ptr<CXmlNamespaceMap> namespaces_;
};

class CPTXmlHandler : public CXmlHandlerBase {
public:
    // Document and namespaces ------------------------------------------------------------------
    static PtHr CreateDocument(XmlDocumentPtr& documentOut);
    PtHr CreatePrintCapabilitiesRoot(XmlDocument* document, XmlElement*& rootOut);
    PtHr AttachDocument(const XmlDocumentPtr& document);
    PtHr LoadNamespaceDeclarations();
    PtHr RegisterDefaultNamespaces();
    PtHr DeclareDefaultNamespaces();
    PtHr DeclareNamespace(const char16_t* prefix, const char16_t* uri);
    PtHr GetQualifiedName(const Text& localName, const Text& uri, Text& qnameOut) const;
    static PtHr SplitQualifiedName(const Text& qname, Text& prefixOut, Text& localOut);

    XmlDocument* Document() const { return document_.get(); }
    XmlElement* Root() const { return root_; }
    const CXmlNamespaceMap* Namespaces() const { return namespaces_.get(); }

    // Nodes --------------------------------------------------------------------------------------
    PtHr CreateFrameworkElement(XmlDocument* document, const Text& localName, XmlElement*& elementOut);
    PtHr AppendChild(XmlNode* parent, XmlNode* child);
    PtHr ReplaceChild(XmlNode* parent, XmlNode* newChild, XmlNode* oldChild);
    PtHr ReplaceOrAppendChild(XmlNode* parent, XmlNode* newChild, XmlNode* oldChild);
    PtHr RemoveChild(XmlNode* parent, XmlNode* child);

    // Attributes and text ------------------------------------------------------------------------
    PtHr SetAttribute(XmlElement* element, const Text& name, const char16_t* uri, const Text& value);
    PtHr GetAttribute(XmlNode* node, const Text& name, const char16_t* uri, Text& valueOut) const;
    PtHr IsAttributeEqual(XmlNode* node, const Text& name, const char16_t* uri, const char16_t* valueLocal,
                          const char16_t* valueUri) const;
    PtHr GetFrameworkElementsByTagName(XmlNode* element, const Text& localName, XmlNodeList& listOut) const;
    PtHr AppendText(XmlElement* element, const Text& text, const char16_t* uri);
    static PtHr GetNodeText(XmlNode* node, Text& textOut);

    // The namespace URI of a qualified-name value written at `at`: its prefix resolved in scope
    // there, else through the table; false when neither knows it.
    bool ResolveValuePrefix(const XmlNode* at, const Text& prefix, Text& uriOut) const;

    // Print Schema elements ----------------------------------------------------------------------
    PtHr CreatePrintSchemaElement(const Text& elementName, const char16_t* nameLocal, const char16_t* nameUri,
                                  XmlElement*& elementOut, XmlNode* parent, int mode);
    PtHr CreateFeature(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut,
                       int mode);
    PtHr CreateProperty(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut);
    PtHr CreateOption(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut);
    PtHr CreateScoredProperty(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                              XmlElement*& elementOut);
    PtHr CreateParameterDef(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                            XmlElement*& elementOut);
    PtHr AddParameterRef(XmlNode* parent, const char16_t* nameLocal);
    PtHr SetConstrained(XmlElement* element, const char16_t* valueLocal, const char16_t* valueUri);
    PtHr AddDisplayName(XmlNode* parent, const char16_t* text);

    PtHr CreateValue(XmlNode* parent, const char16_t* xsdType, XmlElement*& valueOut);
    PtHr AddValue(XmlNode* parent, const char16_t* text, const char16_t* textUri, const char16_t* xsdType);
    PtHr AddIntegerValue(XmlNode* parent, std::int32_t n);
    PtHr AddBooleanValue(XmlNode* parent, int flag);
    PtHr GetValue(XmlNode* node, Text& textOut, const char16_t* xsdType) const;
    PtHr GetIntegerValue(XmlNode* node, std::int32_t* valueOut) const;

    PtHr FindPrintSchemaElement(XmlNode* parent, const Text& elementName, const char16_t* nameLocal,
                                const char16_t* nameUri, XmlElement*& elementOut) const;
    PtHr FindFeature(const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut) const;
    PtHr FindParameterInit(const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut) const;
    PtHr FindOption(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut) const;
    PtHr FindScoredProperty(XmlNode* parent, const char16_t* nameLocal, XmlElement*& elementOut) const;
    PtHr GetChildName(XmlNode* parent, const Text& elementName, Text& nameLocalOut, Text& nameUriOut) const;
    PtHr GetKeywordNames(XmlNode* element, const Text& localName, std::vector<PTKeywordName>& namesOut) const;
};

// The decimal text of an integer value, read as the provider reads it: leading white space and
// one sign, digits up to the first other character, no digits 0; values beyond the 32-bit range
// saturate at its ends.
std::int32_t ParseIntegerText(const Text& text);

}  // namespace kv::ticket
