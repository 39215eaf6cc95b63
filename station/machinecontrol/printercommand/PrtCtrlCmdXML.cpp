// The command table's document read with the system's MSXML DOM parser (Windows builds).
#include "common/ZULXMLAccess.h"
#include "station/machinecontrol/printercommand/CmdXmlElement.h"

#include <vector>

namespace {
std::string Utf8(const wchar_t* text, UINT length)
{
    if (text == nullptr || length == 0) {
        return std::string();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    }
    return out;
}

std::wstring Wide(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The reader of the command table: owns COM for the thread while it reads.
class CPrtCtrlCmdXML : public CXMLAccess {
public:
    CCmdXmlElement::Ptr Load(const std::string& utf8Text, std::string* error)
    {
        ZULComPtr<IXMLDOMDocument> document;
        if (FAILED(ZULCreateDOMDocument(document))) {
            if (error) *error = "no DOM document";
            return nullptr;
        }
        document->put_validateOnParse(VARIANT_TRUE);
        document->put_async(VARIANT_FALSE);
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0) {
            MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), &wide[0], n);
        }
        // The declaration names an encoding that a text of wide characters no longer has.
        if (wide.compare(0, 5, L"<?xml") == 0) {
            const size_t end = wide.find(L"?>");
            if (end != std::wstring::npos) wide.erase(0, end + 2);
        }
        ZULBstr text(wide.c_str());
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (FAILED(document->loadXML(text.Get(), &loaded)) || loaded != VARIANT_TRUE) {
            if (error) *error = "not well-formed";
            return nullptr;
        }
        ZULComPtr<IXMLDOMElement> root;
        if (FAILED(document->get_documentElement(root.put())) || !root) {
            if (error) *error = "no document element";
            return nullptr;
        }
        return Build(root.get(), 0);
    }

private:
    CCmdXmlElement::Ptr Build(IXMLDOMNode* node, int depth)
    {
        if (depth > 64) {
            throw -1;
        }
        ZULBstr name;
        node->get_nodeName(name.Out());
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        ZULComPtr<IXMLDOMNamedNodeMap> map;
        if (SUCCEEDED(node->get_attributes(map.put())) && map) {
            long count = 0;
            map->get_length(&count);
            for (long i = 0; i < count; ++i) {
                ZULComPtr<IXMLDOMNode> attribute;
                if (FAILED(map->get_item(i, attribute.put())) || !attribute) continue;
                ZULBstr key, value;
                attribute->get_nodeName(key.Out());
                attribute->get_text(value.Out());
                attributes.emplace_back(Wide(key.Get()), Wide(value.Get()));
            }
        }
        std::string text;
        std::vector<CCmdXmlElement::Ptr> children;
        ZULComPtr<IXMLDOMNodeList> list;
        if (SUCCEEDED(node->get_childNodes(list.put())) && list) {
            long count = 0;
            list->get_length(&count);
            for (long i = 0; i < count; ++i) {
                ZULComPtr<IXMLDOMNode> child;
                if (FAILED(list->get_item(i, child.put())) || !child) continue;
                DOMNodeType type = NODE_INVALID;
                child->get_nodeType(&type);
                if (type == NODE_ELEMENT) {
                    children.push_back(Build(child.get(), depth + 1));
                } else if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
                    ZULBstr value;
                    child->get_text(value.Out());
                    text += Utf8(value.Get(), SysStringLen(value.Get()));
                }
            }
        }
        return CCmdXmlElement::Make(Wide(name.Get()), std::move(attributes), std::move(text), std::move(children));
    }
};
}  // namespace

CCmdXmlElement::Ptr CCmdXmlElement::Parse(const std::string& utf8Text, std::string* error)
{
    try {
        CPrtCtrlCmdXML reader;
        return reader.Load(utf8Text, error);
    } catch (...) {
        if (error) *error = "unreadable document";
        return nullptr;
    }
}
