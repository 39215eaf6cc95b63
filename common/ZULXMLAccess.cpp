/*
 * Loads an XML file into an MSXML document and looks up elements, texts and attributes in it. The
 * constructor initialises COM and makes an empty holder; SetDocumentURL fills that holder, which
 * GetElementsByTagName needs. The other look-ups start from a node the caller passes in and only
 * require that the holder exists. The two free functions at the end cut a tag search down to its
 * first node.
 */
#include "common/ZULXMLAccess.h"

#include <objbase.h>
#include <ole2.h>

HRESULT ZULCreateDOMDocument(ZULComPtr<IXMLDOMDocument>& document) {
    document.reset();
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"MSXML.DOMDocument", &clsid);
    if (FAILED(hr)) return hr;
    ZULComPtr<IUnknown> unknown;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(unknown.put()));
    if (FAILED(hr)) return hr;
    // The object is created as a plain IUnknown and put into the running state before its DOM
    // interface is asked for.
    hr = OleRun(unknown.get());
    if (FAILED(hr)) return hr;
    IXMLDOMDocument* raw = nullptr;
    hr = unknown->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&raw));
    if (FAILED(hr)) return hr;
    // Takes over the reference QueryInterface added, so no Release follows here.
    document.reset(raw);
    return S_OK;
}

CXMLAccess::CXMLAccess() : m_pDocument(std::make_unique<ZULComPtr<IXMLDOMDocument>>()) {
    // On a thread already in the multithreaded apartment this fails with RPC_E_CHANGED_MODE; the
    // flag then stays false and the destructor leaves COM alone.
    HRESULT hr = CoInitialize(nullptr);
    // S_FALSE: already initialised on this thread, which still must be balanced.
    m_bComInitialized = SUCCEEDED(hr);
}

CXMLAccess::~CXMLAccess() {
    // The document must go before CoUninitialize, which may unload the library its code lives in.
    if (m_pDocument) m_pDocument->reset();
    m_pDocument.reset();
    if (m_bComInitialized) CoUninitialize();
}

IXMLDOMDocument* CXMLAccess::Document() const { return m_pDocument ? m_pDocument->get() : nullptr; }

BOOL CXMLAccess::SetDocumentURL(const wchar_t* path) {
    if (!m_pDocument) throw -1;
    if (FAILED(ZULCreateDOMDocument(*m_pDocument))) return FALSE;
    IXMLDOMDocument* document = m_pDocument->get();
    HRESULT hr = document->put_validateOnParse(VARIANT_TRUE);
    if (FAILED(hr)) throw ZULComError(hr);
    // Must be set before load: an asynchronous load could return before parsing ends, and its
    // result would say nothing about the file.
    hr = document->put_async(VARIANT_FALSE);
    if (FAILED(hr)) throw ZULComError(hr);
    ZULBstr source(path);
    VARIANT location;
    VariantInit(&location);
    location.vt = VT_BSTR;
    // The variant only borrows the string held by source, so it is not cleared here.
    location.bstrVal = source.Get();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = document->load(location, &loaded);
    if (FAILED(hr)) throw ZULComError(hr);
    // A file that cannot be read or parsed gives S_FALSE, which FAILED lets through, so only this
    // flag reports it.
    return loaded == VARIANT_TRUE ? TRUE : FALSE;
}

IXMLDOMNodeList* CXMLAccess::GetElementsByTagName(const wchar_t* tag) {
    if (!m_pDocument) throw -1;
    IXMLDOMDocument* document = m_pDocument->get();
    if (document == nullptr) throw ZULComError(E_POINTER);
    ZULComPtr<IXMLDOMElement> root;
    HRESULT hr = document->get_documentElement(root.put());
    if (FAILED(hr)) throw ZULComError(hr);
    if (!root) return nullptr;
    ZULBstr name(tag);
    IXMLDOMNodeList* list = nullptr;
    // Searches below the root, so asking for the root's own tag does not return the root.
    hr = root->getElementsByTagName(name.Get(), &list);
    if (FAILED(hr)) throw ZULComError(hr);
    return list;
}

std::wstring CXMLAccess::GetNodeText(IXMLDOMNode* node) {
    if (!m_pDocument || node == nullptr) throw -1;
    ZULVariant value;
    HRESULT hr = node->get_nodeTypedValue(value.Out());
    if (FAILED(hr) || value.Get().vt != VT_BSTR) throw -1;
    return value.Get().bstrVal ? std::wstring(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : std::wstring();
}

std::wstring CXMLAccess::GetAttribute(IXMLDOMElement* element, const wchar_t* name) {
    if (!m_pDocument) throw -1;
    if (element == nullptr) return std::wstring();
    ZULBstr attribute(name);
    ZULVariant value;
    HRESULT hr = element->getAttribute(attribute.Get(), value.Out());
    if (FAILED(hr)) throw ZULComError(hr);
    // An absent attribute comes back as VT_NULL with a success code and ends here as "".
    if (value.Get().vt != VT_BSTR || value.Get().bstrVal == nullptr) return std::wstring();
    return std::wstring(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
}

std::wstring CXMLAccess::GetNodeAttribute(IXMLDOMNode* node, const wchar_t* name) {
    if (!m_pDocument) throw -1;
    if (node == nullptr) throw ZULComError(E_POINTER);
    ZULComPtr<IXMLDOMElement> element;
    HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.put()));
    // A text node, for example, has no element interface; element stays null and GetAttribute
    // answers "".
    if (FAILED(hr) && hr != E_NOINTERFACE) throw ZULComError(hr);
    return GetAttribute(element.get(), name);
}

IXMLDOMElement* CXMLAccess::FindChildElement(IXMLDOMNode* node, const wchar_t* name) {
    if (!m_pDocument || node == nullptr) throw -1;
    ZULComPtr<IXMLDOMNodeList> children;
    HRESULT hr = node->get_childNodes(children.put());
    if (FAILED(hr) || !children) throw -1;
    long count = 0;
    hr = children->get_length(&count);
    if (FAILED(hr)) throw ZULComError(hr);
    for (long i = 0; i < count; ++i) {
        ZULComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, child.put());
        if (FAILED(hr) || !child) throw -1;
        DOMNodeType type = NODE_INVALID;
        hr = child->get_nodeType(&type);
        if (FAILED(hr)) throw ZULComError(hr);
        if (type == NODE_COMMENT) continue;
        ZULBstr childName;
        hr = child->get_nodeName(childName.Out());
        if (FAILED(hr)) throw ZULComError(hr);
        if (wcscmp(childName.c_str(), name ? name : L"") != 0) continue;
        IXMLDOMElement* element = nullptr;
        hr = child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
        if (SUCCEEDED(hr)) return element;
        // A node of another kind can bear the same name, such as a processing instruction with
        // that target; the search then goes on.
        if (hr != E_NOINTERFACE) throw ZULComError(hr);
    }
    return nullptr;
}

ZULComPtr<IXMLDOMNode> ZULFirstNode(IXMLDOMNodeList* list) {
    ZULComPtr<IXMLDOMNode> node;
    if (list == nullptr) return node;
    long count = 0;
    if (FAILED(list->get_length(&count)) || count <= 0) return node;
    if (FAILED(list->get_item(0, node.put()))) node.reset();
    return node;
}

ZULComPtr<IXMLDOMNode> ZULFirstElementByTag(CXMLAccess& xml, const wchar_t* tag) {
    // The wrapper releases the list on return, while the node keeps its own reference. Exceptions
    // from the tag search pass through.
    ZULComPtr<IXMLDOMNodeList> list(xml.GetElementsByTagName(tag));
    return ZULFirstNode(list.get());
}
