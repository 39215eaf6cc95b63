/*
 * Reads XML text into a tree of nodes, lets callers edit the tree, and writes it back as text. A
 * document owns its nodes: a new one waits in orphans_ until AppendChild or ReplaceChild moves it
 * into a parent's children_, so a node sits in one owning list at a time and callers hold plain
 * pointers. Load empties the document, checks the characters and runs the parser, which builds the
 * tree through the same Create and AppendChild calls; a failed load leaves the document empty.
 * Names are stored with their prefix, and namespaces are worked out on demand from the xmlns
 * attributes of the ancestors. The tree holds UTF-16, and two free functions convert to and from
 * UTF-8.
 */
#include "driver/ui/ticket/XmlDom.h"

#include <algorithm>

namespace kv::ticket {

namespace {

// The xml prefix is bound to this by the namespace standard, so ResolvePrefix answers it without
// looking for a declaration.
const Text kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Works on single UTF-16 units. Everything from 0xC0 up passes, surrogates included, so a
// character beyond U+FFFF is accepted as its two halves. The colon passes too; ReadName decides
// where it may stand.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0xC0;
}
bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}

// Values from 0x10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits
// 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00. Callers must have ruled out
// surrogate values and anything above 0x10FFFF, since neither is checked here.
void AppendCodePoint(Text& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The parser: one pass over the text with an explicit stack of open elements (no recursion, so
// the nesting limit is the only bound on depth).
class Parser {
public:
    // Holds a reference and a view, so the document and the text must outlive the parser. The
    // position is not reset, which makes an instance good for one Run.
    Parser(XmlDocument& doc, std::u16string_view text) : doc_(doc), s_(text) {}

    XmlParseError Run() {
        // The document node is the bottom entry and stays there, so a size of 1 means outside the
        // root, and the last entry is the parent of whatever is read next.
        std::vector<XmlNode*> open{doc_.Node()};
        while (pos_ < s_.size()) {
            if (s_[pos_] != u'<') {
                Text text;
                XmlParseError e = ReadText(text);
                if (e != XmlParseError::None) return e;
                if (open.size() == 1) {
                    // Outside the root only white space may stand.
                    if (!std::all_of(text.begin(), text.end(), IsSpace)) return XmlParseError::Malformed;
                    continue;
                }
                // White space between elements is kept as text nodes, so the layout survives a
                // load and save. Code that walks children must expect such nodes.
                open.back()->AppendChild(doc_.CreateText(text));
                continue;
            }
            // The longer openings are tested before the bare "<!" and the plain "<", because each
            // of them would also match those. A new construct has to be placed with the same care.
            if (Starts(u"<?")) {
                XmlParseError e = ReadProcessingInstruction(open.back(), open.size() == 1);
                if (e != XmlParseError::None) return e;
            } else if (Starts(u"<!--")) {
                // The search starts after the opening four characters, so the dashes of the
                // opening cannot also serve as the closing ones: "<!-->" alone is an unfinished
                // comment.
                std::size_t end = s_.find(u"-->", pos_ + 4);
                if (end == std::u16string_view::npos) return XmlParseError::Malformed;
                open.back()->AppendChild(doc_.CreateComment(Text(s_.substr(pos_ + 4, end - pos_ - 4))));
                pos_ = end + 3;
            } else if (Starts(u"<![CDATA[")) {
                // CDATA is character data, which may not stand outside the root element.
                if (open.size() == 1) return XmlParseError::Malformed;
                std::size_t end = s_.find(u"]]>", pos_ + 9);
                if (end == std::u16string_view::npos) return XmlParseError::Malformed;
                // The content becomes an ordinary text node with no reference decoding. The CDATA
                // form itself is not remembered, so Serialize writes the same characters with
                // escapes.
                open.back()->AppendChild(doc_.CreateText(Text(s_.substr(pos_ + 9, end - pos_ - 9))));
                pos_ = end + 3;
            } else if (Starts(u"<!DOCTYPE") || Starts(u"<!doctype")) {
                // Refusing the declaration means a document cannot define entities of its own, so
                // ReadReference needs to know just the five predefined ones.
                return XmlParseError::DocumentType;
            } else if (Starts(u"<!")) {
                return XmlParseError::Malformed;
            } else if (Starts(u"</")) {
                pos_ += 2;
                Text name;
                if (!ReadName(name)) return XmlParseError::Malformed;
                SkipSpace();
                if (pos_ >= s_.size() || s_[pos_] != u'>') return XmlParseError::Malformed;
                ++pos_;
                // The names are compared with their prefixes, as XML asks, even if two prefixes
                // mean the same namespace. The size test comes first so that a stray closing tag
                // cannot pop the document node.
                if (open.size() == 1 || open.back()->Name() != name) return XmlParseError::Malformed;
                open.pop_back();
            } else {
                if (open.size() == 1 && doc_.DocumentElement()) return XmlParseError::Malformed;  // a second root
                // The stack includes the document node, so its size equals the depth the new
                // element would have: 1 for the root. The parser does not recurse, but
                // SerializeNode, CollectText and the freeing of a tree do, and this limit bounds
                // them for loaded documents.
                if (open.size() > kXmlMaxDepth) return XmlParseError::TooDeep;
                ++pos_;
                Text name;
                if (!ReadName(name)) return XmlParseError::Malformed;
                // Until the closing bracket of the tag is reached the element waits in the
                // document's orphan list, so the early returns below leak nothing; Load clears it
                // away.
                XmlNode* e = doc_.CreateElement(name);
                bool empty = false;
                for (;;) {
                    // White space is needed before an attribute but not before the end of the tag,
                    // so the endings are tested first. Thus <a/> and <a b="1" > pass, while <a
                    // b="1"c="2"> is refused.
                    bool sawSpace = SkipSpace();
                    if (pos_ >= s_.size()) return XmlParseError::Malformed;
                    if (s_[pos_] == u'>') { ++pos_; break; }
                    if (Starts(u"/>")) { pos_ += 2; empty = true; break; }
                    if (!sawSpace) return XmlParseError::Malformed;
                    Text an, av;
                    if (!ReadName(an)) return XmlParseError::Malformed;
                    SkipSpace();
                    if (pos_ >= s_.size() || s_[pos_] != u'=') return XmlParseError::Malformed;
                    ++pos_;
                    SkipSpace();
                    XmlParseError ae = ReadAttributeValue(av);
                    if (ae != XmlParseError::None) return ae;
                    if (e->Attributes().size() >= kXmlMaxAttributes) return XmlParseError::TooLarge;
                    // SetAttribute would replace the earlier value without a word, so a repeat has
                    // to be caught before it.
                    if (e->FindAttribute(an)) return XmlParseError::Malformed;  // attribute given twice
                    e->SetAttribute(an, av);
                }
                open.back()->AppendChild(e);
                // An empty-element tag has no closing tag to pop it, so it does not go on the
                // stack.
                if (!empty) open.push_back(e);
            }
        }
        // Anything above the document node is an element whose closing tag did not come before the
        // text ended.
        if (open.size() != 1) return XmlParseError::Malformed;
        // Reached for an empty text and for one with nothing but white space, comments or
        // processing instructions.
        if (!doc_.DocumentElement()) return XmlParseError::NoRoot;
        return XmlParseError::None;
    }

private:
    // A piece cut short by the end of the text compares unequal, so no length test is needed. The
    // position must not be past the end, where substr throws.
    bool Starts(std::u16string_view p) const { return s_.substr(pos_, p.size()) == p; }
    // Returns whether it moved, which the attribute loop uses to insist on a separator.
    bool SkipSpace() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
        return pos_ != start;
    }
    // A qualified name: at most one colon, and the prefix and the local name each start with a
    // letter or underscore (so every name read back is one the writer can write again).
    bool ReadName(Text& name) {
        // On failure the position may already have moved on; callers give up the parse then, so it
        // is not restored.
        if (pos_ >= s_.size() || !IsNameStart(s_[pos_])) return false;
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        name.assign(s_.substr(start, pos_ - start));
        std::size_t colon = name.find(u':');
        if (colon == Text::npos) return name[0] != u':';
        // With a colon, both halves must be non-empty and no second colon may follow: "a:b"
        // passes, while ":b", "a:" and "a:b:c" do not.
        if (colon == 0 || colon + 1 >= name.size() || name.find(u':', colon + 1) != Text::npos) return false;
        // The local part must start like a name of its own, so "a:1b" fails although a digit is
        // allowed further on.
        char16_t first = name[colon + 1];
        return IsNameStart(first) && first != u':';
    }
    // An entity or character reference at pos_ ('&'), appended unescaped.
    XmlParseError ReadReference(Text& out) {
        std::size_t end = s_.find(u';', pos_);
        // Allows up to eleven characters between the ampersand and the semicolon. The longest
        // plain form, &#x10FFFF;, has eight, which leaves some room for leading zeros, and a lone
        // ampersand far from a semicolon is refused.
        if (end == std::u16string_view::npos || end - pos_ > 12) return XmlParseError::Malformed;
        std::u16string_view ref = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (ref == u"lt") out.push_back(u'<');
        else if (ref == u"gt") out.push_back(u'>');
        else if (ref == u"amp") out.push_back(u'&');
        else if (ref == u"quot") out.push_back(u'"');
        else if (ref == u"apos") out.push_back(u'\'');
        else if (!ref.empty() && ref[0] == u'#') {
            // Only a lower-case x marks a hexadecimal reference, as in XML; the digits themselves
            // may be of either case.
            bool hex = ref.size() > 1 && ref[1] == u'x';
            std::size_t i = hex ? 2 : 1;
            if (i >= ref.size()) return XmlParseError::Malformed;
            std::uint32_t cp = 0;
            for (; i < ref.size(); ++i) {
                char16_t c = ref[i];
                std::uint32_t d;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
                else return XmlParseError::Malformed;
                // For &#x41; the value goes from 4 to 4 * 16 + 1 = 65, the letter A. Testing the
                // limit after every digit also keeps the 32-bit value from wrapping, since it is
                // at most 0x10FFFF before each multiplication.
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF) return XmlParseError::Malformed;
            }
            // Only characters XML allows (as the text itself must hold).
            if ((cp < 0x20 && cp != 0x9 && cp != 0xA && cp != 0xD) || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
                cp == 0xFFFF)
                return XmlParseError::Malformed;
            AppendCodePoint(out, cp);
        } else {
            return XmlParseError::UnknownEntity;
        }
        return XmlParseError::None;
    }
    XmlParseError ReadText(Text& text) {
        // The loop looks at the source, not at the decoded result, so a &lt; yields a < in the
        // text without ending it.
        while (pos_ < s_.size() && s_[pos_] != u'<') {
            if (s_[pos_] == u'&') {
                XmlParseError e = ReadReference(text);
                if (e != XmlParseError::None) return e;
            } else {
                text.push_back(s_[pos_++]);
            }
        }
        return XmlParseError::None;
    }
    XmlParseError ReadAttributeValue(Text& value) {
        // Either quote may open the value and the same one must close it; the other kind is then
        // an ordinary character.
        if (pos_ >= s_.size() || (s_[pos_] != u'"' && s_[pos_] != u'\'')) return XmlParseError::Malformed;
        char16_t quote = s_[pos_++];
        while (pos_ < s_.size() && s_[pos_] != quote) {
            char16_t c = s_[pos_];
            if (c == u'<') return XmlParseError::Malformed;
            if (c == u'&') {
                // A white-space character written as a reference is appended as it is, while a
                // literal one below becomes a space. Escape relies on this difference to carry
                // tabs and line breaks through a save and load.
                XmlParseError e = ReadReference(value);
                if (e != XmlParseError::None) return e;
            } else {
                value.push_back(IsSpace(c) ? u' ' : c);  // attribute-value normalisation
                ++pos_;
            }
        }
        if (pos_ >= s_.size()) return XmlParseError::Malformed;
        ++pos_;
        return XmlParseError::None;
    }
    // Also takes the XML declaration, which is kept as an ordinary node so that Serialize writes
    // it back. Its data is stored and not interpreted, so an encoding named there has no effect on
    // the parse.
    XmlParseError ReadProcessingInstruction(XmlNode* parent, bool topLevel) {
        pos_ += 2;
        Text target;
        if (!ReadName(target)) return XmlParseError::Malformed;
        std::size_t end = s_.find(u"?>", pos_);
        if (end == std::u16string_view::npos) return XmlParseError::Malformed;
        // The separator after the target is not part of the data; SerializeNode puts a single
        // space back.
        std::u16string_view data = s_.substr(pos_, end - pos_);
        while (!data.empty() && IsSpace(data.front())) data.remove_prefix(1);
        bool isDeclaration = target == u"xml";
        pos_ = end + 2;
        // The declaration must be the first node of the document: one inside an element, or after
        // a comment or another instruction, is refused.
        if (isDeclaration && (!topLevel || parent->ChildCount() != 0)) return XmlParseError::Malformed;
        parent->AppendChild(doc_.CreateProcessingInstruction(target, Text(data)));
        return XmlParseError::None;
    }

    XmlDocument& doc_;
    std::u16string_view s_;
    std::size_t pos_ = 0;
};

// The greater-than sign is escaped everywhere, so "]]>", which XML forbids in character data,
// cannot appear in written text.
void Escape(Text& out, const Text& s, bool attribute) {
    for (char16_t c : s) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"':
            if (attribute) out += u"&quot;";
            else out.push_back(c);
            break;
        case u'\t': case u'\n': case u'\r':
            // Written raw, these would come back from ReadAttributeValue as spaces, so a line feed
            // goes out as &#10; and is read back as a line feed. In element text they need no such
            // care.
            if (attribute) {
                out += u"&#";
                out += c == u'\t' ? u"9" : c == u'\n' ? u"10" : u"13";
                out.push_back(u';');
            } else {
                out.push_back(c);
            }
            break;
        default: out.push_back(c);
        }
    }
}

// Appends the node and its subtree to the output in document order. It recurses once per level, so
// a tree built by hand uses stack in proportion to its depth.
void SerializeNode(const XmlNode& n, Text& out) {
    switch (n.Kind()) {
    case XmlKind::Document:
        for (std::size_t i = 0; i < n.ChildCount(); ++i) SerializeNode(*n.Child(i), out);
        break;
    case XmlKind::Text: Escape(out, n.Value(), false); break;
    // XML has no escapes inside comments and processing instructions, so their text is written
    // exactly as stored.
    case XmlKind::Comment: out += u"<!--" + n.Value() + u"-->"; break;
    case XmlKind::ProcessingInstruction:
        out += u"<?" + n.Name();
        if (!n.Value().empty()) out += u" " + n.Value();
        out += u"?>";
        // Puts each top-level instruction on a line of its own. The parser skips white space
        // outside the root, so these breaks do not pile up over repeated loads and saves.
        if (!n.Parent() || n.Parent()->Kind() == XmlKind::Document) out += u"\r\n";
        break;
    case XmlKind::Element:
        out += u"<" + n.Name();
        for (const XmlAttribute& a : n.Attributes()) {
            // Values are written between double quotes whichever kind was read, which is why
            // Escape treats that quote specially and leaves the apostrophe alone.
            out += u" " + a.name + u"=\"";
            Escape(out, a.value, true);
            out.push_back(u'"');
        }
        // No children means the short form, so <a></a> is written back as <a/>.
        if (n.ChildCount() == 0) {
            out += u"/>";
        } else {
            out.push_back(u'>');
            for (std::size_t i = 0; i < n.ChildCount(); ++i) SerializeNode(*n.Child(i), out);
            out += u"</" + n.Name() + u">";
        }
        break;
    }
}

// Joins the text nodes below a node in document order; comments and processing instructions add
// nothing.
void CollectText(const XmlNode& n, Text& out) {
    if (n.Kind() == XmlKind::Text) {
        out += n.Value();
        return;
    }
    if (n.Kind() != XmlKind::Element && n.Kind() != XmlKind::Document) return;
    for (std::size_t i = 0; i < n.ChildCount(); ++i) CollectText(*n.Child(i), out);
}

}  // namespace

XmlNode::~XmlNode() = default;

Text XmlNode::Prefix() const {
    std::size_t c = name_.find(u':');
    return c == Text::npos ? Text() : name_.substr(0, c);
}

Text XmlNode::LocalName() const {
    std::size_t c = name_.find(u':');
    return c == Text::npos ? name_ : name_.substr(c + 1);
}

// Compares the name as written, prefix included, without resolving namespaces. The pointer refers
// into the attribute list, so do not hold it across a SetAttribute or RemoveAttribute.
const XmlAttribute* XmlNode::FindAttribute(std::u16string_view name) const {
    for (const XmlAttribute& a : attrs_)
        if (a.name == name) return &a;
    return nullptr;
}

// A known name keeps its place and gets the new value; a new one goes to the end. The written
// order of attributes therefore stays stable under edits.
void XmlNode::SetAttribute(const Text& name, const Text& value) {
    for (XmlAttribute& a : attrs_)
        if (a.name == name) {
            a.value = value;
            return;
        }
    attrs_.push_back({name, value});
}

bool XmlNode::RemoveAttribute(std::u16string_view name) {
    auto it = std::find_if(attrs_.begin(), attrs_.end(), [&](const XmlAttribute& a) { return a.name == name; });
    if (it == attrs_.end()) return false;
    attrs_.erase(it);
    return true;
}

// Passes over the white-space text and comments that a loaded tree keeps between elements.
XmlNode* XmlNode::FirstElementChild() const {
    for (const auto& c : children_)
        if (c->IsElement()) return c.get();
    return nullptr;
}

// Takes the node out of whichever list owns it and hands the ownership to the caller, who must
// store it or the node dies with its subtree. Null means neither list holds it, as for the
// document node, which is a member of the document and not a list entry.
std::unique_ptr<XmlNode> XmlNode::Detach() {
    std::vector<std::unique_ptr<XmlNode>>& list = parent_ ? parent_->children_ : owner_->orphans_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            // The pointer is moved out before the erase, which would otherwise destroy the node.
            std::unique_ptr<XmlNode> mine = std::move(*it);
            list.erase(it);
            parent_ = nullptr;
            return mine;
        }
    return nullptr;
}

bool XmlNode::AppendChild(XmlNode* child) {
    // The refusals come before Detach, so a false result from them leaves the child where it was.
    // Nodes of another document are refused because each document frees its own.
    if (!child || child->owner_ != owner_ || child->Kind() == XmlKind::Document) return false;
    if (kind_ != XmlKind::Element && kind_ != XmlKind::Document) return false;
    // Appending a node to itself or to one of its descendants would make a cycle that owns itself
    // and hangs from no document.
    for (const XmlNode* a = this; a; a = a->parent_)
        if (a == child) return false;
    // A child that already has a parent is moved, not copied; appending an existing child again
    // puts it last.
    std::unique_ptr<XmlNode> mine = child->Detach();
    if (!mine) return false;
    mine->parent_ = this;
    children_.push_back(std::move(mine));
    return true;
}

bool XmlNode::ReplaceChild(XmlNode* child, XmlNode* old) {
    // The same checks as for appending, plus that the old node really is a child of this one.
    // Replacing a node by itself is refused, since detaching it would remove the very slot to
    // fill.
    if (!child || !old || old->parent_ != this || child->owner_ != owner_ || child == old) return false;
    for (const XmlNode* a = this; a; a = a->parent_)
        if (a == child) return false;
    // `child` may sit inside `old`; take it out first.
    std::unique_ptr<XmlNode> mine = child->Detach();
    if (!mine) return false;
    // The slot is looked up after the detach because a child that was an earlier sibling has just
    // shifted the positions.
    for (auto& slot : children_)
        if (slot.get() == old) {
            mine->parent_ = this;
            // Assigning to the slot destroys the old node with what is left of its subtree, so
            // pointers to it are dead once this returns true.
            slot = std::move(mine);
            return true;
        }
    // `old` went away with `child`'s move (cannot happen: old is our child), keep the node.
    owner_->orphans_.push_back(std::move(mine));
    return false;
}

bool XmlNode::RemoveChild(XmlNode* child) {
    if (!child || child->parent_ != this) return false;
    // The ownership Detach returns is dropped at the end of the statement, so the child and its
    // subtree are destroyed, not kept as orphans.
    return child->Detach() != nullptr;
}

// Walks from this node up to the top, and the nearest declaration wins, as XML scoping asks. The
// output is set only on success.
bool XmlNode::ResolvePrefix(std::u16string_view prefix, Text& uri) const {
    if (prefix == u"xml") {
        uri = kXmlNamespace;
        return true;
    }
    // The prefix psk is looked up as the attribute xmlns:psk, and an empty prefix as plain xmlns.
    Text attr = prefix.empty() ? Text(u"xmlns") : u"xmlns:" + Text(prefix);
    for (const XmlNode* n = this; n; n = n->parent_) {
        if (!n->IsElement()) continue;
        if (const XmlAttribute* a = n->FindAttribute(attr)) {
            // xmlns:p="" does not bind a prefix; xmlns="" removes the default namespace.
            if (a->value.empty()) return false;
            uri = a->value;
            return true;
        }
    }
    return false;
}

// An empty result covers no namespace, an undeclared prefix and a node that is not an element. The
// answer depends on the ancestors, so an element created with a prefix resolves it once attached
// below the declaration, unless it carries one itself.
Text XmlNode::NamespaceUri() const {
    Text uri;
    if (IsElement() && ResolvePrefix(Prefix(), uri)) return uri;
    return Text();
}

Text XmlNode::TextContent() const {
    // Text, comments and processing instructions give their own stored value; CollectText would
    // drop the last two.
    if (kind_ != XmlKind::Element && kind_ != XmlKind::Document) return value_;
    Text out;
    CollectText(*this, out);
    return out;
}

// The document node is a member and is given this document's address as its owner, as is every
// node the Create methods make, so the document has to stay where it was built.
XmlDocument::XmlDocument() : node_(this, XmlKind::Document) {}

XmlDocument::~XmlDocument() { Clear(); }

// Destroys both the attached tree and the unattached nodes, which makes every pointer to them
// invalid; the document node itself stays.
void XmlDocument::Clear() {
    node_.children_.clear();
    orphans_.clear();
}

// The new node has no parent yet and lives in orphans_ until it is attached. The pointer stays
// good while that list grows, because the list holds owning pointers and not the nodes. The name
// is stored as given, without the checks ReadName makes.
XmlNode* XmlDocument::CreateElement(const Text& qualifiedName) {
    auto n = std::make_unique<XmlNode>(this, XmlKind::Element);
    n->name_ = qualifiedName;
    orphans_.push_back(std::move(n));
    return orphans_.back().get();
}

XmlNode* XmlDocument::CreateComment(const Text& text) {
    auto n = std::make_unique<XmlNode>(this, XmlKind::Comment);
    n->value_ = text;
    orphans_.push_back(std::move(n));
    return orphans_.back().get();
}

// Takes plain characters, not markup: escaping is done on writing, so text escaped beforehand
// would come out escaped twice.
XmlNode* XmlDocument::CreateText(const Text& text) {
    auto n = std::make_unique<XmlNode>(this, XmlKind::Text);
    n->value_ = text;
    orphans_.push_back(std::move(n));
    return orphans_.back().get();
}

XmlNode* XmlDocument::CreateProcessingInstruction(const Text& target, const Text& data) {
    auto n = std::make_unique<XmlNode>(this, XmlKind::ProcessingInstruction);
    n->name_ = target;
    n->value_ = data;
    orphans_.push_back(std::move(n));
    return orphans_.back().get();
}

XmlParseError XmlDocument::Load(std::u16string_view text) {
    // The old tree goes even if the new text is then refused. The text must therefore not be a
    // view into this document's own nodes.
    Clear();
    if (text.size() > kXmlMaxChars) return XmlParseError::TooLarge;
    // A byte order mark is dropped, as the parser would take it for text before the root and
    // refuse the document.
    if (!text.empty() && text.front() == 0xFEFF) text.remove_prefix(1);
    // Characters XML does not allow (control characters but tab, line feed and carriage return;
    // U+FFFE, U+FFFF) are refused: a NUL would cut names short wherever they become C strings.
    for (char16_t c : text)
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return XmlParseError::Malformed;
    XmlParseError e = Parser(*this, text).Run();
    // A parse that stops midway has already attached part of the tree; it is removed so that
    // callers see a whole document or an empty one.
    if (e != XmlParseError::None) Clear();
    orphans_.clear();
    return e;
}

Text XmlDocument::Serialize() const {
    Text out;
    // Writes what the tree holds, so an XML declaration appears just when the tree has that node.
    SerializeNode(node_, out);
    return out;
}

// Does not fail: bytes that are not valid UTF-8 become U+FFFD and decoding goes on where it can.
// The three bytes E2 82 AC carry the bits 2, 02 and 2C, which join to 0x20AC.
Text Utf8ToText(std::string_view b) {
    Text out;
    out.reserve(b.size());
    std::size_t i = 0;
    if (b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < b.size()) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the input gives one replacement character for the whole
        // tail.
        if (i + len > b.size()) { out.push_back(0xFFFD); break; }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(b[i + k]);
            if ((d & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest value each length may encode, indexed by the length. It turns away overlong
        // forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach.
        static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips one byte, not the whole claimed length, so a good character after a bad lead
            // byte survives: C3 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += len;
    }
    return out;
}

// The reverse of Utf8ToText, without a byte order mark. Surrogate pairs are joined first, since
// UTF-8 encodes the character and not its halves.
std::string TextToUtf8(std::u16string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::uint32_t cp = t[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is then
            // stepped over so that it is not taken for a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form and is replaced.
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

const char* XmlParseErrorText(XmlParseError e) {
    switch (e) {
    case XmlParseError::None: return "no error";
    case XmlParseError::Malformed: return "the document is not well-formed XML";
    case XmlParseError::DocumentType: return "the document has a document type declaration";
    case XmlParseError::UnknownEntity: return "the document refers to an undefined entity";
    case XmlParseError::TooDeep: return "the document is nested too deeply";
    case XmlParseError::TooLarge: return "the document is too large";
    case XmlParseError::NoRoot: return "the document has no root element";
    }
    // Reached for a value outside the enumeration. The returned strings are literals, so callers
    // do not free them.
    return "unknown error";
}

}  // namespace kv::ticket
