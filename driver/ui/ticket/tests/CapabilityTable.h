// The capability table of the print-ticket tests: every option of every feature a PrintCapabilities
// document offers, each made into a ticket that asks for it alone (with its scored properties, and
// for a parameterised option the parameters' default values), and the option a written-back
// ticket carries for a feature. Plain C++ over the provider's document model, so the native
// provider tests and the Wine tests of an installed queue share it.
#pragma once

#include <string>
#include <vector>

#include "driver/ui/ticket/XmlDom.h"
#include "driver/ui/ticket/tests/TicketText.h"

namespace kv::ticket::test {

// A qualified name resolved to its namespace.
struct QualifiedName {
    std::string uri, local;
    bool operator==(const QualifiedName& o) const { return uri == o.uri && local == o.local; }
    std::string Text() const { return local + " {" + uri + "}"; }
};

struct OfferedOption {
    QualifiedName feature, option;
    std::string ticketBody;  // the Feature element (and ParameterInits) of a ticket asking for it
};

namespace capability_table_detail {

inline QualifiedName Resolve(const XmlNode* at, const Text& qname) {
    const auto colon = qname.find(u':');
    Text prefix = colon == Text::npos ? Text() : qname.substr(0, colon);
    Text uri;
    at->ResolvePrefix(prefix, uri);
    return {Narrow(uri), Narrow(colon == Text::npos ? qname : qname.substr(colon + 1))};
}

inline std::string Attribute(const XmlNode* n, const char16_t* name) {
    const XmlAttribute* a = n->FindAttribute(name);
    return a ? Narrow(a->value) : std::string();
}

// A value's text without the white space around it (MSXML writes values indented).
inline std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

inline std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// An element as ticket text, its names written with the namespaces bound in the ticket
// (psf, psk, xsi, xsd and the bindings the capabilities declare, which the ticket copies).
inline std::string Write(const XmlNode* n) {
    if (!n->IsElement()) return Escape(Trimmed(Narrow(n->Value())));
    std::string s = "<" + Narrow(n->Name());
    for (const XmlAttribute& a : n->Attributes())
        if (Narrow(a.name).rfind("xmlns", 0) != 0) s += " " + Narrow(a.name) + "=\"" + Escape(Narrow(a.value)) + "\"";
    s += ">";
    for (std::size_t i = 0; i < n->ChildCount(); ++i) s += Write(n->Child(i));
    return s + "</" + Narrow(n->Name()) + ">";
}

inline bool Is(const XmlNode* n, const char* local) {
    return n->IsElement() && Narrow(n->LocalName()) == local && n->NamespaceUri() == kNsFramework;
}

// An option's identity: its name, or for an option without one (pages per sheet) its scored
// properties' values, as "PagesPerSheet=2".
inline QualifiedName OptionIdentity(const XmlNode* option) {
    const std::string name = Attribute(option, u"name");
    if (!name.empty()) return Resolve(option, Wide(name));
    std::string values;
    for (std::size_t p = 0; p < option->ChildCount(); ++p) {
        const XmlNode* scored = option->Child(p);
        if (!Is(scored, "ScoredProperty")) continue;
        values += (values.empty() ? "" : ",") + Resolve(scored, Wide(Attribute(scored, u"name"))).local + "=" +
                  Trimmed(Narrow(scored->TextContent()));
    }
    return {"", values};
}

}  // namespace capability_table_detail

// The namespace declarations of the capabilities' root that a ticket made from them needs besides
// the usual four.
inline std::string ExtraDeclarations(const XmlDocument& caps) {
    std::string decl;
    for (const XmlAttribute& a : caps.DocumentElement()->Attributes()) {
        const std::string name = Narrow(a.name);
        if (name.rfind("xmlns:", 0) != 0) continue;
        const std::string prefix = name.substr(6);
        if (prefix == "psf" || prefix == "psk" || prefix == "xsi" || prefix == "xsd") continue;
        decl += " " + name + "=\"" + Narrow(a.value) + "\"";
    }
    return decl;
}

// Every option of every feature at the top of the capabilities, in document order.
inline std::vector<OfferedOption> OfferedOptions(const XmlDocument& caps) {
    namespace d = capability_table_detail;
    std::vector<OfferedOption> out;
    const XmlNode* root = caps.DocumentElement();
    // The parameters' default values, by the parameter's qualified name.
    auto defaultOf = [&](const std::string& qname) {
        for (std::size_t i = 0; i < root->ChildCount(); ++i) {
            const XmlNode* def = root->Child(i);
            if (!d::Is(def, "ParameterDef") || d::Attribute(def, u"name") != qname) continue;
            for (std::size_t k = 0; k < def->ChildCount(); ++k)
                if (d::Is(def->Child(k), "Property") && d::Attribute(def->Child(k), u"name") == "psf:DefaultValue")
                    return d::Trimmed(Narrow(def->Child(k)->TextContent()));
        }
        return std::string();
    };
    for (std::size_t i = 0; i < root->ChildCount(); ++i) {
        const XmlNode* feature = root->Child(i);
        if (!d::Is(feature, "Feature")) continue;
        const std::string featureName = d::Attribute(feature, u"name");
        for (std::size_t k = 0; k < feature->ChildCount(); ++k) {
            const XmlNode* option = feature->Child(k);
            if (!d::Is(option, "Option")) continue;
            const std::string optionName = d::Attribute(option, u"name");
            std::string body = "<psf:Feature name=\"" + featureName + "\"><psf:Option" +
                               (optionName.empty() ? std::string() : " name=\"" + optionName + "\"") + ">";
            std::string inits;
            for (std::size_t p = 0; p < option->ChildCount(); ++p) {
                const XmlNode* scored = option->Child(p);
                if (!d::Is(scored, "ScoredProperty")) continue;
                body += d::Write(scored);
                for (std::size_t r = 0; r < scored->ChildCount(); ++r) {
                    const XmlNode* ref = scored->Child(r);
                    if (!d::Is(ref, "ParameterRef")) continue;
                    const std::string parameter = d::Attribute(ref, u"name");
                    inits += "<psf:ParameterInit name=\"" + parameter + "\"><psf:Value xsi:type=\"xsd:integer\">" +
                             defaultOf(parameter) + "</psf:Value></psf:ParameterInit>";
                }
            }
            body += "</psf:Option></psf:Feature>" + inits;
            out.push_back({d::Resolve(feature, Wide(featureName)), d::OptionIdentity(option), body});
        }
    }
    return out;
}

// The option a ticket carries for a feature at its top; empty when it has none.
inline QualifiedName OptionOf(const XmlDocument& ticket, const QualifiedName& feature) {
    namespace d = capability_table_detail;
    const XmlNode* root = ticket.DocumentElement();
    for (std::size_t i = 0; root && i < root->ChildCount(); ++i) {
        const XmlNode* f = root->Child(i);
        if (!d::Is(f, "Feature") || !(d::Resolve(f, Wide(d::Attribute(f, u"name"))) == feature)) continue;
        for (std::size_t k = 0; k < f->ChildCount(); ++k)
            if (d::Is(f->Child(k), "Option")) return d::OptionIdentity(f->Child(k));
    }
    return {};
}

// The local names of a feature's options in the capabilities, in order.
inline std::vector<std::string> OptionNames(const std::vector<OfferedOption>& offered, const std::string& featureLocal) {
    std::vector<std::string> names;
    for (const OfferedOption& o : offered)
        if (o.feature.local == featureLocal) names.push_back(o.option.local);
    return names;
}

}  // namespace kv::ticket::test
