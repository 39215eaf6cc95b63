// The little the property-list reader needs of an XML document, so that it runs over the
// platform's DOM parser on Windows and over the small parser of ZULMiniXml elsewhere (the native
// build's tests and fuzz targets). Children are the document's nodes as the DOM parser keeps
// them: elements, non-blank text, CDATA, comments and processing instructions.
#pragma once

#include <memory>
#include <string>

class ZULXmlNode {
public:
    virtual ~ZULXmlNode() = default;
    virtual std::unique_ptr<ZULXmlNode> FirstChild() const = 0;
    virtual std::unique_ptr<ZULXmlNode> NextSibling() const = 0;
    virtual bool IsElement() const = 0;
    // The element's name without a namespace prefix; "" for other nodes.
    virtual std::wstring BaseName() const = 0;
    // The element's full name with its prefix; "" for other nodes.
    virtual std::wstring TagName() const = 0;
    // The node's value (text of a text, CDATA or comment node); false when it has none (elements).
    virtual bool NodeValue(std::wstring& out) const = 0;
    // The value of an element's attribute; false when the node is no element or has no such
    // attribute.
    virtual bool Attribute(const wchar_t* name, std::wstring& out) const { return false; }
};

class ZULXmlDocument {
public:
    virtual ~ZULXmlDocument() = default;
    // Null when the document has no document element.
    virtual std::unique_ptr<ZULXmlNode> DocumentElement() const = 0;
};
