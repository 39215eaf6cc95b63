// The print-ticket provider's document model: a small namespace-aware XML tree in plain C++.
//
// Print tickets and PrintCapabilities documents reach the provider as XML text (the text of the
// print system's DOM document) and leave it the same way; in between the provider works on this
// tree. The parser is a parser of outside input: it refuses a document type declaration (so no
// entity, internal or external, is ever defined or opened), knows only the five predefined
// entities and character references, and refuses documents nested deeper than kXmlMaxDepth or
// larger than kXmlMaxChars, with a clear error and nothing half-built handed out.
//
// Namespaces are resolved in scope: the namespace URI of an element or of a qualified-name value
// comes from the xmlns declarations of the element and its ancestors, at the moment it is asked
// (so a declaration added to the root later counts).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ticket {

using Text = std::u16string;

inline constexpr std::size_t kXmlMaxDepth = 256;               // element nesting the parser takes
inline constexpr std::size_t kXmlMaxAttributes = 4096;        // attributes of one element
inline constexpr std::size_t kXmlMaxChars = 64u * 1024u * 1024u;  // UTF-16 units of one document

enum class XmlKind { Document, Element, Text, Comment, ProcessingInstruction };

struct XmlAttribute {
    Text name;   // qualified name as written ("xmlns:psk", "name", "xsi:type")
    Text value;  // unescaped value
};

class XmlDocument;

class XmlNode {
public:
    XmlNode(XmlDocument* owner, XmlKind kind) : owner_(owner), kind_(kind) {}
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode();

    XmlKind Kind() const { return kind_; }
    bool IsElement() const { return kind_ == XmlKind::Element; }
    XmlDocument* Owner() const { return owner_; }
    XmlNode* Parent() const { return parent_; }

    // Element: the qualified tag name; processing instruction: the target.
    const Text& Name() const { return name_; }
    void SetName(Text n) { name_ = std::move(n); }
    // Text and comment: the content; processing instruction: the data.
    const Text& Value() const { return value_; }
    void SetValue(Text v) { value_ = std::move(v); }

    Text Prefix() const;     // the part of the tag name before its first colon, "" without one
    Text LocalName() const;  // the part after it, the whole name without one

    // Attributes (elements only), in document order.
    const std::vector<XmlAttribute>& Attributes() const { return attrs_; }
    const XmlAttribute* FindAttribute(std::u16string_view name) const;
    void SetAttribute(const Text& name, const Text& value);  // replaces one of the same name
    bool RemoveAttribute(std::u16string_view name);

    // Children.
    std::size_t ChildCount() const { return children_.size(); }
    XmlNode* Child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    XmlNode* FirstElementChild() const;
    // Moves `child` (a node of the same document, detached or elsewhere in the tree, never an
    // ancestor of this node) to the end of this node's children; false when it cannot.
    bool AppendChild(XmlNode* child);
    // Puts `child` in place of `old` (a child of this node), deleting `old`; false when it cannot.
    bool ReplaceChild(XmlNode* child, XmlNode* old);
    // Removes and deletes a child; false when it is not a child of this node.
    bool RemoveChild(XmlNode* child);

    // The namespace URI that `prefix` ("" for the default namespace) has in scope at this node;
    // false when it is not bound. "xml" is always bound.
    bool ResolvePrefix(std::u16string_view prefix, Text& uri) const;
    // The element's namespace URI in scope ("" when none or unbound).
    Text NamespaceUri() const;

    // The text content: the node's own text, or the texts of all its descendants in order.
    Text TextContent() const;

private:
    friend class XmlDocument;
    std::unique_ptr<XmlNode> Detach();  // takes the node out of its parent or the orphan list

    XmlDocument* owner_;
    XmlKind kind_;
    XmlNode* parent_ = nullptr;
    Text name_;
    Text value_;
    std::vector<XmlAttribute> attrs_;
    std::vector<std::unique_ptr<XmlNode>> children_;
};

// Result of parsing a document.
enum class XmlParseError {
    None,
    Malformed,        // not well-formed XML
    DocumentType,     // a document type declaration (refused whatever it holds)
    UnknownEntity,    // an entity reference other than the five predefined ones
    TooDeep,          // nesting deeper than kXmlMaxDepth
    TooLarge,         // more than kXmlMaxChars, or kXmlMaxAttributes on one element
    NoRoot,           // no document element
};

class XmlDocument {
public:
    XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument();

    // The document node (its children: processing instructions, comments, the root element).
    XmlNode* Node() { return &node_; }
    const XmlNode* Node() const { return &node_; }
    XmlNode* DocumentElement() const { return node_.FirstElementChild(); }

    // New nodes, detached (owned by the document until linked into the tree).
    XmlNode* CreateElement(const Text& qualifiedName);
    XmlNode* CreateText(const Text& text);
    XmlNode* CreateComment(const Text& text);
    XmlNode* CreateProcessingInstruction(const Text& target, const Text& data);

    // Replaces the whole content by the document in `text`; on failure the document is empty.
    XmlParseError Load(std::u16string_view text);
    // The document as XML text (UTF-16, no byte-order mark).
    Text Serialize() const;

    std::size_t DetachedCount() const { return orphans_.size(); }

private:
    friend class XmlNode;
    void Clear();
    XmlNode node_;
    std::vector<std::unique_ptr<XmlNode>> orphans_;
};

// Text of outside bytes as UTF-16: UTF-8 (a byte-order mark skipped), anything invalid U+FFFD.
Text Utf8ToText(std::string_view bytes);
std::string TextToUtf8(std::u16string_view text);

const char* XmlParseErrorText(XmlParseError e);

}  // namespace kv::ticket
