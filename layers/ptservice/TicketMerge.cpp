#include "layers/ptservice/TicketMerge.h"

#include <utility>
#include <vector>

#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::layers {

namespace {

using ticket::Text;
using ticket::XmlDocument;
using ticket::XmlKind;
using ticket::XmlNode;
using ticket::XmlParseError;

bool IsFrameworkTicket(const XmlDocument& doc) {
    const XmlNode* root = doc.DocumentElement();
    return root && root->LocalName() == u"PrintTicket" && root->NamespaceUri() == ticket::kNsFramework;
}

// An element's kind and name: (element URI, local name, name-attribute URI, its local part).
struct Key {
    Text uri, local, nameUri, nameLocal;
    bool operator==(const Key& o) const {
        return uri == o.uri && local == o.local && nameUri == o.nameUri && nameLocal == o.nameLocal;
    }
};

bool KeyOf(const XmlNode& e, Key& key) {
    key.uri = e.NamespaceUri();
    key.local = e.LocalName();
    const ticket::XmlAttribute* name = e.FindAttribute(u"name");
    if (!name) return false;  // nameless children are always appended
    const auto colon = name->value.find(u':');
    const Text prefix = colon == Text::npos ? Text() : name->value.substr(0, colon);
    key.nameLocal = colon == Text::npos ? name->value : name->value.substr(colon + 1);
    if (!e.ResolvePrefix(prefix, key.nameUri)) key.nameUri.clear();
    return true;
}

// The namespace bindings in scope at a node: nearest declaration of each prefix wins.
std::vector<std::pair<Text, Text>> BindingsInScope(const XmlNode& node) {
    std::vector<std::pair<Text, Text>> out;
    for (const XmlNode* n = &node; n && n->IsElement(); n = n->Parent()) {
        for (const ticket::XmlAttribute& a : n->Attributes()) {
            Text prefix;
            if (a.name == u"xmlns") prefix.clear();
            else if (a.name.rfind(u"xmlns:", 0) == 0) prefix = a.name.substr(6);
            else continue;
            bool seen = false;
            for (const auto& b : out) seen = seen || b.first == prefix;
            if (!seen) out.emplace_back(prefix, a.value);
        }
    }
    return out;
}

// A deep copy of `from` (another document's node) owned by `to`, detached.
XmlNode* Copy(XmlDocument& to, const XmlNode& from) {
    XmlNode* n = nullptr;
    switch (from.Kind()) {
    case XmlKind::Element:
        n = to.CreateElement(from.Name());
        for (const ticket::XmlAttribute& a : from.Attributes()) n->SetAttribute(a.name, a.value);
        break;
    case XmlKind::Text: n = to.CreateText(from.Value()); break;
    case XmlKind::Comment: n = to.CreateComment(from.Value()); break;
    case XmlKind::ProcessingInstruction: n = to.CreateProcessingInstruction(from.Name(), from.Value()); break;
    case XmlKind::Document: return nullptr;
    }
    // The tree is at most as deep as the parser allows, so the recursion is bounded.
    for (std::size_t i = 0; i < from.ChildCount(); ++i)
        if (XmlNode* c = Copy(to, *from.Child(i))) n->AppendChild(c);
    return n;
}

}  // namespace

TicketMergeResult MergeTickets(std::u16string_view baseText, std::u16string_view deltaText, std::u16string& merged) {
    XmlDocument base, delta;
    if (base.Load(baseText) != XmlParseError::None || !IsFrameworkTicket(base)) return TicketMergeResult::BaseFormat;
    if (delta.Load(deltaText) != XmlParseError::None || !IsFrameworkTicket(delta)) return TicketMergeResult::DeltaFormat;
    XmlNode* baseRoot = base.DocumentElement();
    const XmlNode* deltaRoot = delta.DocumentElement();
    for (std::size_t i = 0; i < deltaRoot->ChildCount(); ++i) {
        const XmlNode* d = deltaRoot->Child(i);
        if (!d->IsElement()) continue;
        XmlNode* copy = Copy(base, *d);
        // The delta's bindings the copy relies on travel with it, unless the copy declares the
        // prefix itself.
        for (const auto& [prefix, uri] : BindingsInScope(*d)) {
            const Text attr = prefix.empty() ? Text(u"xmlns") : Text(u"xmlns:") + prefix;
            Text baseUri;
            if (copy->FindAttribute(attr) || (baseRoot->ResolvePrefix(prefix, baseUri) && baseUri == uri)) continue;
            copy->SetAttribute(attr, uri);
        }
        Key key;
        XmlNode* old = nullptr;
        if (KeyOf(*d, key)) {  // resolved where the delta wrote it
            for (std::size_t j = 0; j < baseRoot->ChildCount() && !old; ++j) {
                XmlNode* b = baseRoot->Child(j);
                Key other;
                if (b->IsElement() && KeyOf(*b, other) && other == key) old = b;
            }
        }
        if (old) baseRoot->ReplaceChild(copy, old);
        else baseRoot->AppendChild(copy);
    }
    merged = base.Serialize();
    return TicketMergeResult::Merged;
}

}  // namespace kv::layers
