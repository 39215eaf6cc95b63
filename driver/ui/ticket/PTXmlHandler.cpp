/*
 * Builds, searches and edits Print Schema XML through one attached document and a table of its
 * namespace prefixes. AttachDocument takes a document, reads the xmlns declarations of its root
 * into the table and adds the default ones; the creating methods then take their prefixes from
 * that table. Searches compare namespace URIs instead of prefixes, so documents with other
 * prefixes are understood too. Results have three states: kPtOk, kPtFalse for something not found,
 * and failures; most creating methods turn kPtFalse into kPtFail.
 */
#include "driver/ui/ticket/PTXmlHandler.h"

#include <climits>

#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

namespace {

constexpr char16_t kDeclarationData[] = u"version=\"1.0\" encoding=\"UTF-8\"";

}  // namespace

// ---------------------------------------------------------------------------------------------
// CXmlNamespaceMap

PtHr CXmlNamespaceMap::Add(const char16_t* prefix, const char16_t* uri, int declared) {
    if (!prefix || !uri) return kPtInvalidArg;
    std::pair<Text, Text> pair{prefix, uri};
    // A pair already in the table keeps its flag, so adding a declared pair again with 0 does not
    // make it undeclared.
    if (declared_.count(pair)) return kPtOk;
    // The vector keeps the order of registration for the lookups and the map keeps the flags. Each
    // pair must be in both, since GetPrefix reads the flag with at(), which throws for an unknown
    // key.
    pairs_.push_back(pair);
    declared_[pair] = declared;
    return kPtOk;
}

PtHr CXmlNamespaceMap::MarkDeclared(const Text& prefix, const Text& uri) {
    auto it = declared_.find({prefix, uri});
    if (it == declared_.end()) return kPtFalse;
    it->second = 1;
    return kPtOk;
}

// One URI may be listed under several prefixes; the first one registered wins, and the flag
// returned belongs to that pair. With (a, U) added before (b, U), looking up U gives a.
PtHr CXmlNamespaceMap::GetPrefix(const Text& uri, Text& prefixOut, int* declaredOut) const {
    for (const auto& p : pairs_)
        if (p.second == uri) {
            prefixOut = p.first;
            if (declaredOut) *declaredOut = declared_.at(p);
            return kPtOk;
        }
    return kPtFalse;
}

PtHr CXmlNamespaceMap::GetUri(const Text& prefix, Text& uriOut) const {
    for (const auto& p : pairs_)
        if (p.first == prefix) {
            uriOut = p.second;
            return kPtOk;
        }
    return kPtFalse;
}

bool CXmlNamespaceMap::HasPrefix(const Text& prefix) const {
    for (const auto& p : pairs_)
        if (p.first == prefix) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Document and namespaces

PtHr CPTXmlHandler::CreateDocument(XmlDocumentPtr& documentOut) {
    // Cleared first, so a caller never keeps an old document after a failure.
    documentOut.reset();
    // Exceptions, such as a failed allocation, end here as kPtFail, in line with the result codes
    // used elsewhere.
    try {
        auto doc = std::make_shared<XmlDocument>();
        XmlNode* pi = doc->CreateProcessingInstruction(u"xml", kDeclarationData);
        // The XML declaration has to come before the root element, so it is appended while the
        // document is still empty.
        if (!doc->Node()->AppendChild(pi)) return kPtFail;
        documentOut = std::move(doc);
        return kPtOk;
    } catch (...) {
        return kPtFail;
    }
}

PtHr CPTXmlHandler::CreatePrintCapabilitiesRoot(XmlDocument* document, XmlElement*& rootOut) {
    rootOut = nullptr;
    if (!document) return kPtInvalidArg;
    XmlElement* root = nullptr;
    // The element belongs to the document passed in, but its prefix comes from this handler's
    // table, which must already know the framework namespace. The prefix is not declared on the
    // new root here.
    PtHr hr = CreateFrameworkElement(document, u"PrintCapabilities", root);
    if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    if (!document->Node()->AppendChild(root)) return kPtFail;
    rootOut = root;
    return kPtOk;
}

PtHr CPTXmlHandler::AttachDocument(const XmlDocumentPtr& document) {
    if (!document) return kPtInvalidArg;
    // The old state goes first: root_ is a plain pointer into the document that document_ keeps
    // alive, and the prefix table describes that same document.
    document_.reset();
    root_ = nullptr;
    namespaces_.reset();
    document_ = document;
    root_ = document_->DocumentElement();
    PtHr hr = root_ ? LoadNamespaceDeclarations() : kPtFail;
    // A root without attributes gives kPtFalse, which is no failure; DeclareDefaultNamespaces then
    // creates the table itself. A document without a root element does fail, and the handler is
    // left detached.
    if (PtFailed(hr)) {
        root_ = nullptr;
        document_.reset();
        namespaces_.reset();
        return hr;
    }
    return DeclareDefaultNamespaces();
}

PtHr CPTXmlHandler::LoadNamespaceDeclarations() {
    if (!root_) return kPtFail;
    const auto& attrs = root_->Attributes();
    // Returns before a table exists, so namespaces_ can still be null after a result that is not a
    // failure.
    if (attrs.empty()) return kPtFalse;
    namespaces_ = std::make_unique<CXmlNamespaceMap>();
    for (const XmlAttribute& a : attrs) {
        std::size_t colon = a.name.find(u':');
        if (colon == Text::npos) continue;  // no prefix: the default namespace does not count
        if (a.name.compare(0, colon, u"xmlns") != 0 || colon != 5) continue;
        Text local = a.name.substr(colon + 1);
        // A declaration without a prefix name or with an empty URI cannot serve to build a
        // qualified name.
        if (local.empty() || a.value.empty()) continue;
        // Entered as declared, since the root already carries the attribute; DeclareNamespace will
        // not write it again.
        PtHr hr = namespaces_->Add(local.c_str(), a.value.c_str(), 1);
        if (PtFailed(hr)) return hr;
    }
    return kPtOk;
}

PtHr CPTXmlHandler::RegisterDefaultNamespaces() {
    // Works without a document: the prefixes become usable for names, but flag 0 records that no
    // root declares them yet.
    if (!namespaces_) namespaces_ = std::make_unique<CXmlNamespaceMap>();
    for (const auto& ns : kPtDefaultNamespaces) {
        PtHr hr = namespaces_->Add(ns.prefix, ns.uri, 0);
        if (PtFailed(hr)) return hr;
    }
    return kPtOk;
}

PtHr CPTXmlHandler::DeclareDefaultNamespaces() {
    if (!root_) return kPtFail;
    if (!namespaces_) namespaces_ = std::make_unique<CXmlNamespaceMap>();
    for (const auto& ns : kPtDefaultNamespaces) {
        // Unlike RegisterDefaultNamespaces this writes to the root, so a document and its root
        // must be attached.
        PtHr hr = DeclareNamespace(ns.prefix, ns.uri);
        if (PtFailed(hr)) return hr;
    }
    return kPtOk;
}

PtHr CPTXmlHandler::DeclareNamespace(const char16_t* prefix, const char16_t* uri) {
    if (!prefix || !uri) return kPtInvalidArg;
    if (!namespaces_ || !document_ || !root_) return kPtFail;
    Text existing;
    int declared = 0;
    PtHr hr = namespaces_->GetPrefix(uri, existing, &declared);
    if (PtFailed(hr)) return hr;
    // A URI that is declared under some other prefix is kept as it is. If the root binds p to the
    // framework URI, names are written with p and no second declaration is added.
    if (hr == kPtOk && declared) return kPtOk;
    // The document may use the asked-for prefix for another namespace (on the root or below it):
    // take the first free prefix of the form prefix, prefix1, prefix2, ...
    Text chosen = prefix;
    // If psk is taken, psk1 is tried next, then psk2. The search gives up with kPtFail once the
    // plain prefix and the numbers 1 to 1000 are all in use.
    for (int n = 1;; ++n) {
        Text bound;
        bool taken = false;
        Text tableUri;
        // A prefix bound to this same URI is not taken, so it can be chosen again.
        if (namespaces_->GetUri(chosen, tableUri) == kPtOk && tableUri != uri) taken = true;
        if (const XmlAttribute* a = root_->FindAttribute(u"xmlns:" + chosen))
            if (a->value != uri) taken = true;
        if (!taken) break;
        if (n > 1000) return kPtFail;
        chosen = Text(prefix) + Utf8ToText(std::to_string(n));
    }
    // A new pair starts as undeclared and is marked only after the attribute is on the root. If
    // the pair was registered before, Add changes nothing and MarkDeclared sets its flag.
    hr = namespaces_->Add(chosen.c_str(), uri, 0);
    if (PtFailed(hr)) return hr;
    root_->SetAttribute(u"xmlns:" + chosen, uri);
    return namespaces_->MarkDeclared(chosen, uri) == kPtOk ? kPtOk : kPtFail;
}

// Joins the table's prefix for the URI to the name: Feature becomes psf:Feature if the table holds
// psf for that URI. An unknown URI is a failure here, because a name without its namespace would
// mean something else.
PtHr CPTXmlHandler::GetQualifiedName(const Text& localName, const Text& uri, Text& qnameOut) const {
    if (!namespaces_) return kPtFail;
    Text prefix;
    PtHr hr = namespaces_->GetPrefix(uri, prefix, nullptr);
    if (hr == kPtFalse) return kPtFail;
    if (PtFailed(hr)) return hr;
    qnameOut = prefix + u":" + localName;
    return kPtOk;
}

PtHr CPTXmlHandler::SplitQualifiedName(const Text& qname, Text& prefixOut, Text& localOut) {
    // Splits at the first colon: psk:Portrait gives psk and Portrait, and a:b:c gives a and b:c.
    // Without a colon the prefix is empty and the whole text is the local name.
    std::size_t colon = qname.find(u':');
    if (colon == Text::npos) {
        prefixOut.clear();
        localOut = qname;
    } else {
        prefixOut = qname.substr(0, colon);
        localOut = qname.substr(colon + 1);
    }
    return kPtOk;
}

bool CPTXmlHandler::ResolveValuePrefix(const XmlNode* at, const Text& prefix, Text& uriOut) const {
    if (prefix.empty()) return false;  // an unqualified name has no namespace
    // The declarations in scope at the node come first, since an inner element may bind the prefix
    // differently from the root. The table serves only as the fallback, also when no node is
    // given.
    if (at && at->ResolvePrefix(prefix, uriOut)) return true;
    return namespaces_ && namespaces_->GetUri(prefix, uriOut) == kPtOk;
}

// ---------------------------------------------------------------------------------------------
// Nodes

PtHr CPTXmlHandler::CreateFrameworkElement(XmlDocument* document, const Text& localName, XmlElement*& elementOut) {
    elementOut = nullptr;
    // A null document means the attached one. The new element has no parent yet; the caller has to
    // insert it.
    XmlDocument* doc = document ? document : document_.get();
    if (!doc) return kPtFail;
    Text qname;
    PtHr hr = GetQualifiedName(localName, kNsFramework, qname);
    if (hr != kPtOk) return hr;
    elementOut = doc->CreateElement(qname);
    return elementOut ? kPtOk : kPtFail;
}

PtHr CPTXmlHandler::AppendChild(XmlNode* parent, XmlNode* child) {
    if (!parent || !child) return kPtInvalidArg;
    return parent->AppendChild(child) ? kPtOk : kPtFail;
}

PtHr CPTXmlHandler::ReplaceChild(XmlNode* parent, XmlNode* newChild, XmlNode* oldChild) {
    if (!parent || !newChild || !oldChild) return kPtFail;
    return parent->ReplaceChild(newChild, oldChild) ? kPtOk : kPtFail;
}

PtHr CPTXmlHandler::ReplaceOrAppendChild(XmlNode* parent, XmlNode* newChild, XmlNode* oldChild) {
    if (!parent || !newChild) return kPtInvalidArg;
    // Lets a caller put in an element whether or not an old one was found: a null old child means
    // append.
    return oldChild ? ReplaceChild(parent, newChild, oldChild) : AppendChild(parent, newChild);
}

PtHr CPTXmlHandler::RemoveChild(XmlNode* parent, XmlNode* child) {
    if (!parent || !child) return kPtInvalidArg;
    return parent->RemoveChild(child) ? kPtOk : kPtFail;
}

// ---------------------------------------------------------------------------------------------
// Attributes and text

PtHr CPTXmlHandler::SetAttribute(XmlElement* element, const Text& name, const char16_t* uri, const Text& value) {
    if (!element || name.empty()) return kPtInvalidArg;
    if (!document_ || !namespaces_) return kPtFail;
    if (!element->IsElement()) return kPtFail;
    Text qname = name;
    // Only the attribute name is qualified here. A value that is itself a qualified name must
    // arrive with its prefix, as SetConstrained and CreateValue pass it.
    if (uri) {
        PtHr hr = GetQualifiedName(name, uri, qname);
        if (hr != kPtOk) return hr;
    }
    element->SetAttribute(qname, value);
    return kPtOk;
}

PtHr CPTXmlHandler::GetAttribute(XmlNode* node, const Text& name, const char16_t* uri, Text& valueOut) const {
    if (!node || name.empty()) return kPtInvalidArg;
    if (!node->IsElement()) return kPtFalse;
    for (const XmlAttribute& a : node->Attributes()) {
        std::size_t colon = a.name.find(u':');
        // Without a URI only an attribute written without a prefix matches: asking for name does
        // not find x:name.
        if (!uri) {
            if (colon == Text::npos && a.name == name) {
                valueOut = a.value;
                return kPtOk;
            }
            continue;
        }
        if (colon == Text::npos || a.name.compare(colon + 1, Text::npos, name) != 0) continue;
        Text prefix = a.name.substr(0, colon), bound;
        // A declaration such as xmlns:type has the local part type, but it is not an attribute of
        // that name.
        if (prefix == u"xmlns") continue;
        if (ResolveValuePrefix(node, prefix, bound) && bound == uri) {
            valueOut = a.value;
            return kPtOk;
        }
    }
    return kPtFalse;
}

PtHr CPTXmlHandler::IsAttributeEqual(XmlNode* node, const Text& name, const char16_t* uri, const char16_t* valueLocal,
                                     const char16_t* valueUri) const {
    if (!node || name.empty()) return kPtInvalidArg;
    Text value;
    PtHr hr = GetAttribute(node, name, uri, value);
    // A null valueLocal asks for the absence of the attribute: kPtOk means that the element does
    // not have it. The element test is needed because GetAttribute also answers kPtFalse for nodes
    // that are not elements.
    if (!valueLocal) {
        if (PtFailed(hr)) return hr;
        return hr == kPtFalse && node->IsElement() ? kPtOk : kPtFalse;
    }
    if (hr != kPtOk) return hr;
    // Without a value URI the whole text is compared, prefix included. With one, the local part
    // and the resolved namespace must both agree, so a:Portrait and b:Portrait are equal if a and
    // b are bound to the same URI, and a value without a prefix never matches.
    if (!valueUri) return value == valueLocal ? kPtOk : kPtFalse;
    Text prefix, local, bound;
    SplitQualifiedName(value, prefix, local);
    if (local != valueLocal) return kPtFalse;
    if (!ResolveValuePrefix(node, prefix, bound)) return kPtFalse;
    return bound == valueUri ? kPtOk : kPtFalse;
}

PtHr CPTXmlHandler::GetFrameworkElementsByTagName(XmlNode* element, const Text& localName, XmlNodeList& listOut) const {
    // The list is replaced, not extended. It takes matches at every depth below the element, but
    // not the element itself.
    listOut.clear();
    if (!element) return kPtFail;
    // Document order, iteratively: a stack of (node, next child index).
    std::vector<std::pair<XmlNode*, std::size_t>> stack{{element, 0}};
    while (!stack.empty()) {
        // Both names refer into the top stack entry. The emplace_back below may move the stack's
        // storage, so next is advanced before it and neither name is used after it.
        auto& [node, next] = stack.back();
        if (next >= node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        XmlNode* c = node->Child(next++);
        if (!c->IsElement()) continue;
        if (c->LocalName() == localName && c->NamespaceUri() == kNsFramework) listOut.push_back(c);
        // Elements that do not match are entered as well, since matches may lie deeper; a match is
        // searched for nested ones.
        stack.emplace_back(c, 0);
    }
    return kPtOk;
}

PtHr CPTXmlHandler::AppendText(XmlElement* element, const Text& text, const char16_t* uri) {
    if (!element) return kPtInvalidArg;
    if (!document_) return kPtFail;
    Text written = text;
    if (uri && namespaces_) {
        Text prefix;
        if (namespaces_->GetPrefix(uri, prefix, nullptr) != kPtOk) return kPtFail;
        written = prefix + u":" + text;
    }
    if (written.empty()) return kPtOk;  // an empty text adds no node
    // The text node is created by the document that owns the element, which need not be the
    // attached one.
    XmlNode* t = element->Owner()->CreateText(written);
    return element->AppendChild(t) ? kPtOk : kPtFail;
}

PtHr CPTXmlHandler::GetNodeText(XmlNode* node, Text& textOut) {
    if (!node) return kPtInvalidArg;
    Text t = node->TextContent();
    // Empty content is kPtFalse and leaves textOut as it was.
    if (t.empty()) return kPtFalse;
    textOut = std::move(t);
    return kPtOk;
}

// ---------------------------------------------------------------------------------------------
// Print Schema elements

PtHr CPTXmlHandler::CreatePrintSchemaElement(const Text& elementName, const char16_t* nameLocal,
                                             const char16_t* nameUri, XmlElement*& elementOut, XmlNode* parent,
                                             int mode) {
    elementOut = nullptr;
    // Mode 2 appends the element to the parent and so needs one; in other modes the parent is not
    // used and the caller inserts the element.
    if (elementName.empty() || (mode == 2 && !parent)) return kPtInvalidArg;
    XmlElement* element = nullptr;
    PtHr hr = CreateFrameworkElement(nullptr, elementName, element);
    if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    if (!element) return kPtFail;
    // A null name gives an element without a name attribute; a name without a URI is written with
    // no prefix.
    if (nameLocal) {
        Text name = nameLocal;
        if (nameUri) {
            hr = GetQualifiedName(nameLocal, nameUri, name);
            if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
        }
        hr = SetAttribute(element, u"name", nullptr, name);
        if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    }
    // Appended only when the name is set, so a failure in the earlier steps leaves nothing half
    // built under the parent.
    if (mode == 2) {
        hr = AppendChild(parent, element);
        if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    }
    elementOut = element;
    return kPtOk;
}

PtHr CPTXmlHandler::CreateFeature(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                                  XmlElement*& elementOut, int mode) {
    // The mode is passed through, so a feature can be built detached and put in place later, for
    // example by ReplaceOrAppendChild. The creators below fix it at 2 and need a parent.
    return CreatePrintSchemaElement(u"Feature", nameLocal, nameUri, elementOut, parent, mode);
}
PtHr CPTXmlHandler::CreateProperty(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                                   XmlElement*& elementOut) {
    return CreatePrintSchemaElement(u"Property", nameLocal, nameUri, elementOut, parent, 2);
}
PtHr CPTXmlHandler::CreateOption(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                                 XmlElement*& elementOut) {
    return CreatePrintSchemaElement(u"Option", nameLocal, nameUri, elementOut, parent, 2);
}
PtHr CPTXmlHandler::CreateScoredProperty(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                                         XmlElement*& elementOut) {
    return CreatePrintSchemaElement(u"ScoredProperty", nameLocal, nameUri, elementOut, parent, 2);
}
PtHr CPTXmlHandler::CreateParameterDef(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                                       XmlElement*& elementOut) {
    return CreatePrintSchemaElement(u"ParameterDef", nameLocal, nameUri, elementOut, parent, 2);
}

PtHr CPTXmlHandler::AddParameterRef(XmlNode* parent, const char16_t* nameLocal) {
    if (!parent || !nameLocal) return kPtInvalidArg;
    XmlElement* ref = nullptr;
    // The reference is always named in the keywords namespace, so a parameter from another
    // namespace cannot be referred to this way.
    PtHr hr = CreatePrintSchemaElement(u"ParameterRef", nameLocal, kNsKeywords, ref, parent, 2);
    return hr == kPtFalse ? kPtFail : hr;
}

PtHr CPTXmlHandler::SetConstrained(XmlElement* element, const char16_t* valueLocal, const char16_t* valueUri) {
    if (!element || !valueLocal || !valueUri) return kPtInvalidArg;
    if (!namespaces_) return kPtFail;
    Text qname;
    // The attribute value is a qualified name, so the table must hold a prefix for valueUri;
    // otherwise nothing is written.
    PtHr hr = GetQualifiedName(valueLocal, valueUri, qname);
    if (hr != kPtOk) return kPtFail;
    return SetAttribute(element, u"constrained", nullptr, qname);
}

PtHr CPTXmlHandler::AddDisplayName(XmlNode* parent, const char16_t* text) {
    if (!parent || !text) return kPtInvalidArg;
    if (!namespaces_) return kPtFail;
    XmlElement* property = nullptr;
    PtHr hr = CreateProperty(parent, u"DisplayName", kNsKeywords, property);
    if (hr != kPtOk) return hr;
    // The display text goes in with a null URI, so no prefix is put before it.
    hr = AddValue(property, text, nullptr, u"string");
    return hr == kPtOk ? kPtOk : kPtFail;
}

PtHr CPTXmlHandler::CreateValue(XmlNode* parent, const char16_t* xsdType, XmlElement*& valueOut) {
    valueOut = nullptr;
    if (!parent) return kPtInvalidArg;
    XmlElement* value = nullptr;
    PtHr hr = CreateFrameworkElement(nullptr, u"Value", value);
    if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    if (xsdType) {
        Text type;
        // The type is qualified in both name and value: the attribute belongs to the schema
        // instance namespace and its content, such as xsd:integer, to the schema namespace. Both
        // need a prefix in the table.
        hr = GetQualifiedName(xsdType, kNsSchema, type);
        if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
        hr = SetAttribute(value, u"type", kNsSchemaInstance, type);
        if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    }
    hr = AppendChild(parent, value);
    if (hr != kPtOk) return hr == kPtFalse ? kPtFail : hr;
    valueOut = value;
    return kPtOk;
}

PtHr CPTXmlHandler::AddValue(XmlNode* parent, const char16_t* text, const char16_t* textUri, const char16_t* xsdType) {
    if (!parent || !text) return kPtInvalidArg;
    XmlElement* value = nullptr;
    PtHr hr = CreateValue(parent, xsdType, value);
    if (hr != kPtOk) return hr;
    hr = AppendText(value, text, textUri);
    if (hr != kPtOk) {
        // The Value is already under the parent when its text fails, so it is taken out again. An
        // empty text is no failure and leaves a Value without a text node.
        parent->RemoveChild(value);
        return hr == kPtFalse ? kPtFail : hr;
    }
    return kPtOk;
}

PtHr CPTXmlHandler::AddIntegerValue(XmlNode* parent, std::int32_t n) {
    Text digits = Utf8ToText(std::to_string(n));
    return AddValue(parent, digits.c_str(), nullptr, u"integer");
}

PtHr CPTXmlHandler::AddBooleanValue(XmlNode* parent, int flag) {
    return AddValue(parent, flag ? u"true" : u"false", nullptr, u"boolean");
}

PtHr CPTXmlHandler::GetValue(XmlNode* node, Text& textOut, const char16_t* xsdType) const {
    if (!node) return kPtInvalidArg;
    XmlNodeList values;
    PtHr hr = GetFrameworkElementsByTagName(node, u"Value", values);
    if (PtFailed(hr)) return hr;
    // No Value at all is kPtFalse, while Values of which none has the requested type are kPtFail.
    // Callers can thus tell an absent value from one of the wrong type.
    if (values.empty()) return kPtFalse;
    XmlNode* taken = nullptr;
    if (!xsdType) {
        // Without a type the first Value in document order is taken, at any depth below the node.
        taken = values.front();
    } else {
        for (XmlNode* v : values) {
            hr = IsAttributeEqual(v, u"type", kNsSchemaInstance, xsdType, kNsSchema);
            if (hr == kPtOk) {
                taken = v;
                break;
            }
            if (PtFailed(hr)) return hr;
        }
    }
    if (!taken) return kPtFail;
    Text text;
    // An empty Value still counts as found: the result is kPtOk and textOut keeps what the caller
    // had in it.
    if (GetNodeText(taken, text) == kPtOk) textOut = std::move(text);
    return kPtOk;
}

std::int32_t ParseIntegerText(const Text& text) {
    // Reads leading blanks, one sign and then digits up to the first other character: " -12x"
    // gives -12, and a text without digits gives 0. No error is reported; numbers out of range end
    // at the nearest limit.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // Held at 2147483648, one above INT32_MAX, so that the next multiplication by ten cannot
        // overflow 64 bits and -2147483648 can still be reached. 99999999999 thus gives
        // 2147483647, and with a minus sign -2147483648.
        if (v > static_cast<std::int64_t>(INT32_MAX) + 1) v = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    if (negative) return static_cast<std::int32_t>(-v);
    return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

PtHr CPTXmlHandler::GetIntegerValue(XmlNode* node, std::int32_t* valueOut) const {
    Text text;
    // An absent or wrongly typed value is reported before valueOut is checked, and leaves it
    // unchanged. An empty integer Value passes and is parsed as 0.
    PtHr hr = GetValue(node, text, u"integer");
    if (hr != kPtOk) return hr;
    if (!valueOut) return kPtInvalidArg;
    *valueOut = ParseIntegerText(text);
    return kPtOk;
}

PtHr CPTXmlHandler::FindPrintSchemaElement(XmlNode* parent, const Text& elementName, const char16_t* nameLocal,
                                           const char16_t* nameUri, XmlElement*& elementOut) const {
    elementOut = nullptr;
    if (elementName.empty()) return kPtInvalidArg;
    // Without a parent the search covers the whole attached document from its root.
    XmlNode* from = parent ? parent : root_;
    if (!from) return kPtFail;
    XmlNodeList list;
    PtHr hr = GetFrameworkElementsByTagName(from, elementName, list);
    if (PtFailed(hr)) return hr;
    for (XmlNode* e : list) {
        // A null nameLocal finds the first element that has no name attribute, following the
        // absence rule of IsAttributeEqual.
        hr = IsAttributeEqual(e, u"name", nullptr, nameLocal, nameUri);
        if (hr == kPtOk) {
            elementOut = e;
            return kPtOk;
        }
        if (PtFailed(hr)) return hr;
    }
    return kPtFalse;
}

PtHr CPTXmlHandler::FindFeature(const char16_t* nameLocal, const char16_t* nameUri, XmlElement*& elementOut) const {
    // The null parent makes this a search from the root, so a feature nested in another one is
    // found too.
    return FindPrintSchemaElement(nullptr, u"Feature", nameLocal, nameUri, elementOut);
}
PtHr CPTXmlHandler::FindParameterInit(const char16_t* nameLocal, const char16_t* nameUri,
                                      XmlElement*& elementOut) const {
    return FindPrintSchemaElement(nullptr, u"ParameterInit", nameLocal, nameUri, elementOut);
}
PtHr CPTXmlHandler::FindOption(XmlNode* parent, const char16_t* nameLocal, const char16_t* nameUri,
                               XmlElement*& elementOut) const {
    // A null parent must be refused here: FindPrintSchemaElement would take it as the root and
    // could return an option of some other feature.
    if (!parent) {
        elementOut = nullptr;
        return kPtInvalidArg;
    }
    return FindPrintSchemaElement(parent, u"Option", nameLocal, nameUri, elementOut);
}
PtHr CPTXmlHandler::FindScoredProperty(XmlNode* parent, const char16_t* nameLocal, XmlElement*& elementOut) const {
    if (!parent) {
        elementOut = nullptr;
        return kPtInvalidArg;
    }
    // The property name is looked up in the keywords namespace only.
    return FindPrintSchemaElement(parent, u"ScoredProperty", nameLocal, kNsKeywords, elementOut);
}

PtHr CPTXmlHandler::GetChildName(XmlNode* parent, const Text& elementName, Text& nameLocalOut,
                                 Text& nameUriOut) const {
    if (!parent) return kPtInvalidArg;
    XmlNodeList list;
    PtHr hr = GetFrameworkElementsByTagName(parent, elementName, list);
    if (PtFailed(hr)) return hr;
    if (list.empty()) return kPtFalse;
    for (XmlNode* e : list) {
        Text name;
        // Elements without a name are passed over; the first named one decides the result.
        if (GetAttribute(e, u"name", nullptr, name) != kPtOk) continue;
        Text prefix, local, uri;
        SplitQualifiedName(name, prefix, local);
        if (!namespaces_) return kPtFail;
        // A name whose prefix cannot be resolved, or that has none, ends the search with a
        // failure, and the two outputs keep their old content.
        if (!ResolveValuePrefix(e, prefix, uri)) return kPtFail;
        nameLocalOut = local;
        nameUriOut = uri;
        return kPtOk;
    }
    return kPtFalse;
}

PtHr CPTXmlHandler::GetKeywordNames(XmlNode* element, const Text& localName,
                                    std::vector<PTKeywordName>& namesOut) const {
    if (!element || localName.empty()) return kPtInvalidArg;
    // Looks at direct children only, unlike the searches by tag name, so names from nested
    // features are not mixed in.
    for (std::size_t i = 0; i < element->ChildCount(); ++i) {
        XmlNode* c = element->Child(i);
        // Framework elements only (by namespace in scope), like every finder of the handler.
        if (!c->IsElement() || c->LocalName() != localName || c->NamespaceUri() != kNsFramework) continue;
        Text name;
        if (GetAttribute(c, u"name", nullptr, name) != kPtOk) continue;
        Text prefix, local, uri;
        SplitQualifiedName(name, prefix, local);
        if (!namespaces_) return kPtFail;
        // An unresolvable name is skipped here, where GetChildName fails, so one bad entry does
        // not hide the others.
        if (!ResolveValuePrefix(c, prefix, uri)) continue;
        // Names are added to what the vector already holds, duplicates included. Finding none is
        // still kPtOk, so callers have to look at the vector.
        namesOut.push_back({local, uri});
    }
    return kPtOk;
}

}  // namespace kv::ticket
