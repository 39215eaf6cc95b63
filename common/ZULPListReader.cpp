/*
 * Reads an XML property list into a tree of typed values and offers typed lookups in its
 * dictionaries. Load or LoadText must succeed first and leaves a parsed document in the reader;
 * ReadPList then walks the children of the "plist" root through ParseNode, which recurses by way
 * of ParseDict and ParseArray. The walk sees only the ZULXmlNode interface, backed by MSXML on
 * Windows and by the small native parser elsewhere. A value that cannot be built makes its
 * enclosing container fail, and so on outwards. The static-style getters work on a finished
 * dictionary and do not touch the document.
 */
#include "common/ZULPListReader.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>

#ifdef _WIN32
#include "common/ZULXMLAccess.h"
#else
#include "common/ZULMiniXml.h"
#endif

namespace {

// Raised by a value builder whose text the conversion refuses; the enclosing container fails.
struct ConversionRefused {};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The text of a value element: the node value of its first child; an absent child, or one whose
// value is empty or null, is no text.
bool ReadText(const ZULXmlNode* node, std::wstring& out) {
    // Later children are not read, so text that continues after a comment is cut at the comment.
    // Callers pass an empty string and can use it as the empty text when this returns false.
    if (node == nullptr) return false;
    std::unique_ptr<ZULXmlNode> child = node->FirstChild();
    if (!child) return false;
    if (!child->NodeValue(out)) return false;
    return !out.empty();
}

#ifdef _WIN32

// Adapts an MSXML node to the common interface and holds its own reference to it. A failed step to
// a child or sibling throws, so that it is not mistaken for the end of a list; failed queries
// about the node itself answer false or an empty string.
class MsxmlNode : public ZULXmlNode {
public:
    explicit MsxmlNode(ZULComPtr<IXMLDOMNode> node) : m_node(std::move(node)) {}
    std::unique_ptr<ZULXmlNode> FirstChild() const override {
        ZULComPtr<IXMLDOMNode> child;
        HRESULT hr = m_node->get_firstChild(child.put());
        if (FAILED(hr)) throw ZULComError(hr);
        return child ? std::make_unique<MsxmlNode>(std::move(child)) : nullptr;
    }
    std::unique_ptr<ZULXmlNode> NextSibling() const override {
        ZULComPtr<IXMLDOMNode> next;
        HRESULT hr = m_node->get_nextSibling(next.put());
        if (FAILED(hr)) throw ZULComError(hr);
        return next ? std::make_unique<MsxmlNode>(std::move(next)) : nullptr;
    }
    bool IsElement() const override {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(m_node->get_nodeType(&type))) return false;
        return type == NODE_ELEMENT;
    }
    // The name without its namespace prefix, whereas TagName keeps the prefix: "x:dict" gives
    // "dict" here and "x:dict" there.
    std::wstring BaseName() const override {
        if (!IsElement()) return std::wstring();
        ZULBstr name;
        if (FAILED(m_node->get_baseName(name.Out()))) return std::wstring();
        return name.c_str();
    }
    std::wstring TagName() const override {
        if (!IsElement()) return std::wstring();
        ZULBstr name;
        if (FAILED(m_node->get_nodeName(name.Out()))) return std::wstring();
        return name.c_str();
    }
    bool NodeValue(std::wstring& out) const override {
        ZULVariant value;
        if (FAILED(m_node->get_nodeValue(value.Out()))) return false;
        VARIANT& v = value.Get();
        // The DOM gives a null value for an element, and the call does not report that as a
        // failure, so the variant's type has to be tested.
        if (v.vt == VT_NULL || v.vt == VT_EMPTY) return false;
        if (v.vt != VT_BSTR && FAILED(VariantChangeType(&v, &v, 0, VT_BSTR))) return false;
        // A null BSTR stands for the empty string. The stored length is used so that the copy does
        // not depend on a terminator.
        out = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
        return true;
    }
    bool Attribute(const wchar_t* name, std::wstring& out) const override {
        if (name == nullptr || !IsElement()) return false;
        ZULComPtr<IXMLDOMElement> element;
        if (FAILED(m_node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.put()))) || !element)
            return false;
        ZULBstr attributeName(name);
        ZULVariant value;
        // Compared with S_OK because a missing attribute yields S_FALSE, which FAILED would let
        // through.
        if (element->getAttribute(attributeName.Get(), value.Out()) != S_OK) return false;
        VARIANT& v = value.Get();
        if (v.vt != VT_BSTR) return false;
        out = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
        return true;
    }

private:
    ZULComPtr<IXMLDOMNode> m_node;
};

class MsxmlDocument : public ZULXmlDocument {
public:
    ZULComPtr<IXMLDOMDocument> document;
    std::unique_ptr<ZULXmlNode> DocumentElement() const override {
        ZULComPtr<IXMLDOMElement> root;
        HRESULT hr = document->get_documentElement(root.put());
        if (FAILED(hr)) throw ZULComError(hr);
        if (!root) return nullptr;
        ZULComPtr<IXMLDOMNode> node;
        if (FAILED(root->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(node.put())))) return nullptr;
        return std::make_unique<MsxmlNode>(std::move(node));
    }
};

// Returns null when the document cannot be created or configured. COM must already be initialized
// on this thread, which the reader's constructor attempts.
std::unique_ptr<MsxmlDocument> NewDocument() {
    auto holder = std::make_unique<MsxmlDocument>();
    if (FAILED(ZULCreateDOMDocument(holder->document))) return nullptr;
    IXMLDOMDocument* d = holder->document.get();
    // Synchronous loading makes the load calls return after parsing has ended, so their result can
    // be tested at once.
    if (FAILED(d->put_validateOnParse(VARIANT_TRUE)) || FAILED(d->put_async(VARIANT_FALSE))) return nullptr;
    // A document type declaration names its definition by URL: never fetch it.
    d->put_resolveExternals(VARIANT_FALSE);
    return holder;
}

#endif

#ifdef _WIN32
// The variant conversion of a text to a number type (VT_I4, VT_R8).
bool TextToVariant(const std::wstring& text, VARTYPE type, VARIANT& to) {
    ZULBstr source(text.c_str());
    VARIANT from;
    VariantInit(&from);
    VariantInit(&to);
    from.vt = VT_BSTR;
    // The variant borrows the string that source owns, so it must not be cleared here; clearing it
    // would free the string twice. The numeric results own no memory and need no clearing either.
    from.bstrVal = source.Get();
    return SUCCEEDED(VariantChangeType(&to, &from, 0, type));
}
#endif

}  // namespace

bool ZULPListTextToInt(const std::wstring& text, int32_t& out) {
#ifdef _WIN32
    VARIANT to;
    if (!TextToVariant(text, VT_I4, to)) return false;
    out = to.lVal;
    return true;
#else
    double value = 0;
    if (!ZULPListTextToReal(text, value)) return false;
    double rounded = std::nearbyint(value);  // to even, as the variant conversion rounds
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and is accepted, while
    // 2147483647.5 rounds to 2147483648 and is refused. Testing before the cast matters because
    // converting an out-of-range double is undefined.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
    out = static_cast<int32_t>(rounded);
    return true;
#endif
}

bool ZULPListTextToReal(const std::wstring& text, double& out) {
#ifdef _WIN32
    VARIANT to;
    if (!TextToVariant(text, VT_R8, to)) return false;
    out = to.dblVal;
    return true;
#else
    // Blanks around, a sign, digits with an optional fraction and exponent; nothing else.
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    // The sign lies inside the range handed to strtod; the leading blanks do not.
    size_t start = i;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i, ++digits;
    if (i < n && text[i] == L'.') {
        ++i;
        while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i, ++digits;
    }
    // Digits are counted on both sides of the point, so "5." and ".5" pass while "." and "-" are
    // refused.
    if (digits == 0) return false;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
        size_t exponent = 0;
        while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i, ++exponent;
        // An exponent mark needs digits. Without this test "1e" would be read as 1, since strtod
        // stops at the last valid character.
        if (exponent == 0) return false;
    }
    size_t end = i;
    while (i < n && IsBlank(text[i])) ++i;
    // Text left over after the closing blanks, as in "12 3", refuses the whole value.
    if (i != n) return false;
    std::string narrow;
    // Narrowing loses nothing: the scan has let through only ASCII digits, signs, the point and
    // the exponent letter.
    for (size_t k = start; k < end; ++k) narrow += static_cast<char>(text[k]);
    out = std::strtod(narrow.c_str(), nullptr);
    // A value too large for a double, such as "1e999", becomes infinity and is refused, though out
    // has been overwritten by then.
    return std::isfinite(out);
#endif
}

// Lenient, unlike the two conversions above: it reads leading digits and ignores what follows. "
// -12abc" gives -12, and text without leading digits gives 0.
int64_t ZULPListLeadingDecimal(const std::wstring& text) {
    size_t i = 0, n = text.size();
    while (i < n && (IsBlank(text[i]) || text[i] == L'\v' || text[i] == L'\f')) ++i;
    bool negative = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    while (i < n && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i++] - L'0');
        // Capping at each digit keeps the next multiplication by ten well inside 64 bits.
        // "99999999999" ends as 4294967295, and with a minus sign as -4294967295.
        if (value > 0xFFFFFFFFLL) value = 0xFFFFFFFFLL;  // saturates instead of overflowing
    }
    return negative ? -value : value;
}

CZULPListReader::CZULPListReader() {
#ifdef _WIN32
    // Success includes the case where COM was already initialized on the thread, which must also
    // be balanced by CoUninitialize. A failure must not be, hence the flag.
    m_bComInitialized = SUCCEEDED(CoInitialize(nullptr));
#endif
}

CZULPListReader::~CZULPListReader() {
    // The document is released before COM is shut down. Left to the member's own destructor, its
    // release would come after CoUninitialize.
    m_pDocument.reset();
#ifdef _WIN32
    if (m_bComInitialized) CoUninitialize();
#endif
}

bool CZULPListReader::Load(const wchar_t* path) {
    if (path == nullptr) return false;
#ifdef _WIN32
    std::unique_ptr<MsxmlDocument> document = NewDocument();
    if (!document) return false;
    ZULBstr source(path);
    VARIANT location;
    VariantInit(&location);
    location.vt = VT_BSTR;
    location.bstrVal = source.Get();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Both tests are needed: a file that is not well-formed can give a success code with the flag
    // left false.
    if (FAILED(document->document->load(location, &loaded)) || loaded != VARIANT_TRUE) return false;
    // The member is replaced after a successful load, so a failed one keeps the previous document
    // readable.
    m_pDocument = std::move(document);
    return true;
#else
    auto document = std::make_unique<ZULMiniXmlDocument>();
    if (!document->LoadFile(path)) return false;
    m_pDocument = std::move(document);
    return true;
#endif
}

bool CZULPListReader::LoadText(const char* data, size_t size) {
    if (data == nullptr) return false;
#ifdef _WIN32
    std::unique_ptr<MsxmlDocument> document = NewDocument();
    if (!document) return false;
    // The first call measures and the second converts. The length is passed explicitly, so no
    // terminator is counted, and zero is handled apart because the function rejects a zero length.
    int wide = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(size), nullptr, 0);
    std::wstring text(static_cast<size_t>(wide), L'\0');
    if (wide > 0) MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(size), &text[0], wide);
    ZULBstr source(text.c_str());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(document->document->loadXML(source.Get(), &loaded)) || loaded != VARIANT_TRUE) return false;
    m_pDocument = std::move(document);
    return true;
#else
    auto document = std::make_unique<ZULMiniXmlDocument>();
    if (!document->Parse(data, size)) return false;
    m_pDocument = std::move(document);
    return true;
#endif
}

// Appends to out without clearing it. Values read before a failure stay in it, so a nonzero result
// can come with a partly filled array.
int CZULPListReader::ReadPList(CPListArray& out) {
    int nResult = ZULERROR_NO_ERROR;
    try {
        if (!m_pDocument) throw -1;
        std::unique_ptr<ZULXmlNode> pHeadElement = m_pDocument->DocumentElement();
        ZUL_CHECK_THROW(pHeadElement != NULL, ZULERROR_EMPTY_VALUE);
        // A document with another root element counts as success with nothing added.
        if (pHeadElement->TagName() != L"plist") return ZULERROR_NO_ERROR;
        for (std::unique_ptr<ZULXmlNode> child = pHeadElement->FirstChild(); child; child = child->NextSibling()) {
            std::unique_ptr<IPListObject> value = ParseNode(child.get(), 1);
            // A null value ends the reading without an error and keeps what came before. A comment
            // directly below the root has this effect too, since ParseNode accepts elements only.
            if (!value) break;
            out.push_back(std::move(value));
        }
    } catch (const std::bad_alloc&) {
        // Reported apart from other failures; this works because ParseDict and ParseArray rethrow
        // bad_alloc while turning other exceptions into null.
        nResult = ZULERROR_OUT_OF_MEMORY;
    } catch (...) {
        nResult = ZULERROR_EMPTY_VALUE;
    }
    return nResult;
}

// Chooses the builder by element name and returns null for anything it does not know. The
// outermost container has depth 1 and its contents depth 2, so kMaxDepth nested containers are
// accepted and one more is refused, which bounds the recursion.
std::unique_ptr<IPListObject> CZULPListReader::ParseNode(const ZULXmlNode* node, int depth) {
    if (node == nullptr || !node->IsElement()) return nullptr;
    const std::wstring name = node->BaseName();
    if (name == L"dict" || name == L"array") {
        if (depth > kMaxDepth) {
            ZULLogCheckThrowValue(__FILE__, __LINE__, "depth <= kMaxDepth", ZULERROR_INVALID_TYPE, depth);
            return nullptr;
        }
        // An empty container has no first child; the null pointer then skips the loop and gives an
        // empty dictionary or array, not a failure.
        std::unique_ptr<ZULXmlNode> first = node->FirstChild();
        return name == L"dict" ? ParseDict(first.get(), depth + 1) : ParseArray(first.get(), depth + 1);
    }
    if (name == L"string") return ParseString(node);
    if (name == L"integer") return ParseInteger(node);
    if (name == L"real") return ParseReal(node);
    // The element's name is the value; its content is not read.
    if (name == L"true") return std::make_unique<CPListNumber<unsigned char>>(PListObjectType_Bool, 1);
    if (name == L"false") return std::make_unique<CPListNumber<unsigned char>>(PListObjectType_Bool, 0);
    if (name == L"date") return ParseDate(node);
    if (name == L"data") return ParseData(node);
    return nullptr;
}

// Takes the siblings strictly in pairs, key then value. Non-element nodes are not skipped as in
// ParseArray, so a comment between the pairs makes the whole dictionary fail.
std::unique_ptr<IPListObject> CZULPListReader::ParseDict(const ZULXmlNode* first, int depth) {
    try {
        auto pDict = std::make_unique<CPListDictionary>();
        // Owns the node that pCurrent points to from the second pair on; the first node belongs to
        // the caller.
        std::unique_ptr<ZULXmlNode> keyNode;
        const ZULXmlNode* pCurrent = first;
        while (pCurrent != nullptr) {
            std::unique_ptr<std::wstring> pKey = ParseKey(pCurrent);
            ZUL_CHECK_THROW((pKey != NULL) && !(pKey->empty()), ZULERROR_INVALID_TYPE);
            std::unique_ptr<ZULXmlNode> pTemp = pCurrent->NextSibling();
            // A last key without a value fails the dictionary.
            ZUL_CHECK_THROW(pTemp, ZULERROR_INVALID_TYPE);
            std::unique_ptr<IPListObject> pValue = ParseNode(pTemp.get(), depth);
            ZUL_CHECK_THROW(pValue != NULL, ZULERROR_INVALID_TYPE);
            bool inserted = pDict->Insert(std::move(*pKey), std::move(pValue));
            ZUL_CHECK_THROW(inserted, ZULERROR_INVALID_TYPE);  // a key twice in one dictionary
            // This frees the old key node, which pCurrent still points to, so pCurrent must be set
            // again before its next use.
            keyNode = pTemp->NextSibling();
            pCurrent = keyNode.get();
        }
        return pDict;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The partly filled dictionary is freed during unwinding, and null makes the enclosing
        // container fail in turn.
        return nullptr;
    }
}

std::unique_ptr<IPListObject> CZULPListReader::ParseArray(const ZULXmlNode* first, int depth) {
    try {
        auto pArray = std::make_unique<CPListArray>();
        std::unique_ptr<ZULXmlNode> next;
        for (const ZULXmlNode* pCurrent = first; pCurrent != nullptr; pCurrent = next.get()) {
            // Comments and other non-elements are passed over, but an element that gives no value
            // fails the whole array.
            if (pCurrent->IsElement()) {
                std::unique_ptr<IPListObject> pValue = ParseNode(pCurrent, depth);
                ZUL_CHECK_THROW(pValue != NULL, ZULERROR_INVALID_TYPE);
                pArray->push_back(std::move(pValue));
            }
            // The sibling is fetched before the assignment frees the old node, so pCurrent is
            // still valid during the call. The loop header then moves it to the new node.
            next = pCurrent->NextSibling();
        }
        return pArray;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<std::wstring> CZULPListReader::ParseKey(const ZULXmlNode* node) {
    std::wstring text;
    if (!ReadText(node, text)) return nullptr;
    return std::make_unique<std::wstring>(std::move(text));
}

std::unique_ptr<IPListObject> CZULPListReader::ParseString(const ZULXmlNode* node) {
    std::wstring text;
    // The result is ignored on purpose: an element without text is a valid empty string, whereas
    // an empty number gives null.
    ReadText(node, text);
    return std::make_unique<CPListString>(std::move(text));
}

std::unique_ptr<IPListObject> CZULPListReader::ParseInteger(const ZULXmlNode* node) {
    std::wstring text;
    if (!ReadText(node, text)) return nullptr;
    int32_t value = 0;
    // Inside a container a refused text and an empty element both end in a failed container.
    // Directly below the root they differ: the raise makes ReadPList return an error, while null
    // just ends its loop with success.
    if (!ZULPListTextToInt(text, value)) throw ConversionRefused{};
    return std::make_unique<CPListNumber<int>>(PListObjectType_Int, value);
}

std::unique_ptr<IPListObject> CZULPListReader::ParseReal(const ZULXmlNode* node) {
    std::wstring text;
    if (!ReadText(node, text)) return nullptr;
    double value = 0;
    if (!ZULPListTextToReal(text, value)) throw ConversionRefused{};
    return std::make_unique<CPListNumber<double>>(PListObjectType_Real, value);
}

std::unique_ptr<IPListObject> CZULPListReader::ParseData(const ZULXmlNode* node) {
    std::wstring text;
    std::vector<uint8_t> bytes;
    if (ReadText(node, text)) {
#ifdef _WIN32
        // The first call gives the byte count for the system code page, the second fills the
        // buffer. With an explicit length no terminator is added to the data.
        int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            bytes.resize(static_cast<size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<char*>(bytes.data()), n,
                                nullptr, nullptr);
        }
#else
        // One byte per wide character; those outside 1 to 127 become a question mark.
        for (wchar_t c : text) bytes.push_back(c > 0 && c < 0x80 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
#endif
    }
    return std::make_unique<CPListData>(std::move(bytes));
}

// The text is not checked to be a date, and an element without text gives an empty one.
std::unique_ptr<IPListObject> CZULPListReader::ParseDate(const ZULXmlNode* node) {
    std::wstring text;
    ReadText(node, text);
    return std::make_unique<CPListDate>(std::move(text));
}

// On failure out is empty. A missing key and a value of another type have separate codes, so a
// caller can treat an optional key differently from a wrong one.
int CZULPListReader::GetPListString(const CPListDictionary& in_oProperties, const std::wstring& key, std::wstring& out) {
    out.clear();
    int nResult = ZULERROR_NO_ERROR;
    try {
        auto found = in_oProperties.find(key);
        if (!(found != in_oProperties.cend())) {
            ZULLogCheckBail(__FILE__, __LINE__, "found != in_oProperties.cend()");
            ZUL_LOG_W(1, L"%s is not found.", key.c_str());
            return ZULERROR_XML_NOT_FOUND;
        }
        const IPListObject* pObj = found->second.get();
        // The type code is compared exactly, which refuses a date although its class derives from
        // CPListString. It also justifies the static_cast below.
        ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Str, ZULERROR_INVALID_TYPE);
        out = static_cast<const CPListString*>(pObj)->Value();
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_EMPTY_VALUE)
    return nResult;
}

// The pointer handed out is borrowed from in_oProperties and is valid only while that dictionary
// exists; it is null on failure.
int CZULPListReader::GetPListDictionary(const CPListDictionary& in_oProperties, const std::wstring& key,
                                        const CPListDictionary*& out) {
    out = nullptr;
    int nResult = ZULERROR_NO_ERROR;
    try {
        auto found = in_oProperties.find(key);
        if (!(found != in_oProperties.cend())) {
            ZULLogCheckBail(__FILE__, __LINE__, "found != in_oProperties.cend()");
            ZUL_LOG_W(1, L"%s is not found.", key.c_str());
            return ZULERROR_XML_NOT_FOUND;
        }
        const IPListObject* pObj = found->second.get();
        ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Dict, ZULERROR_INVALID_TYPE);
        out = dynamic_cast<const CPListDictionary*>(pObj);
        ZUL_CHECK_THROW(out != NULL, ZULERROR_INVALID_TYPE);
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_EMPTY_VALUE)
    return nResult;
}

// Accepts strings, integers and booleans; other types, reals included, give ZULERROR_INVALID_TYPE
// with out at 0.
int CZULPListReader::GetPListValue(const CPListDictionary& in_oProperties, const std::wstring& key, uint32_t& out) {
    out = 0;
    auto found = in_oProperties.find(key);
    if (!(found != in_oProperties.cend())) {
        ZULLogCheckBail(__FILE__, __LINE__, "found != in_oProperties.cend()");
        return ZULERROR_XML_NOT_FOUND;
    }
    const IPListObject* pObj = found->second.get();
    // The cast alone would also match a date, so the type code is tested as well.
    if (const auto* s = dynamic_cast<const CPListString*>(pObj); s != nullptr && pObj->Type() == PListObjectType_Str) {
        // The conversion wraps negative numbers: "-1" becomes 4294967295. A string without leading
        // digits gives 0 and still counts as success.
        out = static_cast<uint32_t>(ZULPListLeadingDecimal(s->Value()));
        return ZULERROR_NO_ERROR;
    }
    if (const auto* i = dynamic_cast<const CPListNumber<int>*>(pObj); i != nullptr && pObj->Type() == PListObjectType_Int) {
        out = static_cast<uint32_t>(i->Value());
        return ZULERROR_NO_ERROR;
    }
    if (const auto* b = dynamic_cast<const CPListNumber<unsigned char>*>(pObj); b != nullptr && pObj->Type() == PListObjectType_Bool) {
        out = b->Value() != 0 ? 1u : 0u;
        return ZULERROR_NO_ERROR;
    }
    return ZULERROR_INVALID_TYPE;
}

int CZULPListReader::GetPListValue(const CPListDictionary& in_oProperties, const std::wstring& key, uint8_t& out) {
    // The 32-bit type selects the other overload; a uint8_t here would make the function call
    // itself.
    uint32_t value = 0;
    int result = GetPListValue(in_oProperties, key, value);
    // Keeps the low eight bits without a range check: 300 gives 44 and -1 gives 255. After a
    // failure value is 0, so out is 0 too.
    out = static_cast<uint8_t>(value & 0xFF);
    return result;
}
