// Access to the suite's XML files through the system's MSXML DOM parser.
//
// CXMLAccess owns one document, loads one file synchronously (validating on parse) and offers
// the few look-ups the readers need. Node, element and list results are COM pointers whose
// reference the caller owns (wrap them in ZULComPtr).
//
// Failures raise, for the callers' throw-family handlers:
//   int -1          no document holder, a null node where one is required, a missing child list
//                   or item, a node text that cannot be read as a string;
//   ZULComError     a failing DOM call (HRESULT inside), or no document where one is required.
// ZULCreateDOMDocument returns its HRESULT, SetDocumentURL FALSE, GetAttribute "".
//
// An object belongs to the thread that made it: it initialises COM there and balances it in its
// destructor.
#pragma once

#include "common/ZULComPtr.h"

#include <windows.h>
#include <msxml2.h>

#include <memory>
#include <string>

// Creates an empty DOM document from the programmatic id "MSXML.DOMDocument" into the pointer
// (released first). On failure the pointer stays null and the HRESULT is returned.
HRESULT ZULCreateDOMDocument(ZULComPtr<IXMLDOMDocument>& document);

class CXMLAccess {
public:
    CXMLAccess();
    virtual ~CXMLAccess();
    CXMLAccess(const CXMLAccess&) = delete;
    CXMLAccess& operator=(const CXMLAccess&) = delete;

    // Creates the document and loads the file; TRUE when it loaded (well-formed and valid).
    BOOL SetDocumentURL(const wchar_t* path);
    // All descendants of the document element with this tag, in document order; null when the
    // document has no document element.
    IXMLDOMNodeList* GetElementsByTagName(const wchar_t* tag);
    // The node's typed value as a string.
    std::wstring GetNodeText(IXMLDOMNode* node);
    // The attribute's value; "" for a null element or an absent attribute.
    std::wstring GetAttribute(IXMLDOMElement* element, const wchar_t* name);
    // As GetAttribute, for a node that is an element.
    std::wstring GetNodeAttribute(IXMLDOMNode* node, const wchar_t* name);
    // The first direct child whose node name equals the name exactly (comments skipped); null
    // when there is none.
    IXMLDOMElement* FindChildElement(IXMLDOMNode* node, const wchar_t* name);

    // The loaded document (null before SetDocumentURL), for readers that walk it themselves.
    IXMLDOMDocument* Document() const;

private:
    bool m_bComInitialized = false;
    std::unique_ptr<ZULComPtr<IXMLDOMDocument>> m_pDocument;
};

// Convenience for the readers: the first node of a list (null for a null or empty list) and the
// first element of that tag below the document element.
ZULComPtr<IXMLDOMNode> ZULFirstNode(IXMLDOMNodeList* list);
ZULComPtr<IXMLDOMNode> ZULFirstElementByTag(CXMLAccess& xml, const wchar_t* tag);
