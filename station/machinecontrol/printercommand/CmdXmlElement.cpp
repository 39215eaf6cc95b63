#include "station/machinecontrol/printercommand/CmdXmlElement.h"

#include <boost/property_tree/detail/rapidxml.hpp>

#include <cstring>

namespace rx = boost::property_tree::detail::rapidxml;

namespace {
std::wstring Widen(const char* text, size_t length)
{
    // Names and attribute values of the table are ASCII; other bytes are kept one to one.
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    }
    return out;
}

std::string Trim(const std::string& text)
{
    const char* ws = " \t\r\n";
    const size_t first = text.find_first_not_of(ws);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}
}  // namespace

class CCmdXmlBuilder {
public:
    static CCmdXmlElement::Ptr Build(const rx::xml_node<char>* node, int depth)
    {
        if (depth > 64) {
            throw rx::parse_error("elements nested too deeply", nullptr);
        }
        auto element = std::make_shared<CCmdXmlElement>();
        element->m_name = Widen(node->name(), node->name_size());
        for (auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
            element->m_attributes.emplace_back(Widen(a->name(), a->name_size()), Widen(a->value(), a->value_size()));
        }
        std::string text;
        for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
            switch (child->type()) {
            case rx::node_element:
                element->m_children.push_back(Build(child, depth + 1));
                break;
            case rx::node_data:
            case rx::node_cdata:
                text.append(child->value(), child->value_size());
                break;
            default:
                break;  // comments, declarations, processing instructions
            }
        }
        element->m_text = Trim(text);
        return element;
    }
};

std::wstring CCmdXmlElement::Attribute(const wchar_t* name) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name) {
            return attribute.second;
        }
    }
    return std::wstring();
}

bool CCmdXmlElement::HasAttribute(const wchar_t* name) const
{
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name) {
            return true;
        }
    }
    return false;
}

CCmdXmlElement::Ptr CCmdXmlElement::FindChild(const wchar_t* name) const
{
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

CCmdXmlElement::Ptr CCmdXmlElement::Make(std::wstring name,
                                         std::vector<std::pair<std::wstring, std::wstring>> attributes,
                                         std::string text, std::vector<Ptr> children)
{
    auto element = std::make_shared<CCmdXmlElement>();
    element->m_name = std::move(name);
    element->m_attributes = std::move(attributes);
    element->m_text = Trim(text);
    element->m_children = std::move(children);
    return element;
}

#ifndef _WIN32
CCmdXmlElement::Ptr CCmdXmlElement::Parse(const std::string& utf8Text, std::string* error)
{
    return ParseBuiltIn(utf8Text, error);
}
#endif

CCmdXmlElement::Ptr CCmdXmlElement::ParseBuiltIn(const std::string& utf8Text, std::string* error)
{
    std::vector<char> buffer(utf8Text.begin(), utf8Text.end());
    buffer.push_back('\0');
    try {
        rx::xml_document<char> document;
        document.parse<rx::parse_validate_closing_tags>(buffer.data());
        const rx::xml_node<char>* root = nullptr;
        for (auto* node = document.first_node(); node != nullptr; node = node->next_sibling()) {
            if (node->type() == rx::node_element) {
                root = node;
                break;
            }
        }
        if (root == nullptr) {
            if (error) *error = "no document element";
            return nullptr;
        }
        return CCmdXmlBuilder::Build(root, 0);
    } catch (const rx::parse_error& e) {
        if (error) *error = e.what();
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
    }
    return nullptr;
}
