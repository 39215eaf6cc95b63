// Reader of XML property lists (a "plist" root holding dictionaries, arrays, strings, numbers,
// booleans, dates and data) into the value tree of ZULPListObject.h, and the typed accessors
// that pull values out of dictionaries.
//
// On Windows the file goes through the platform's DOM parser (validating on parse, external
// resources never fetched); in the native build through ZULMiniXml. Values nest at most
// kMaxDepth deep; a deeper container fails like any malformed one.
#pragma once

#include "common/ZULPListObject.h"
#include "common/ZULXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CZULPListReader {
public:
    static constexpr int kMaxDepth = 64;

    // Initialises COM for the thread (Windows) and remembers whether to balance it.
    CZULPListReader();
    virtual ~CZULPListReader();
    CZULPListReader(const CZULPListReader&) = delete;
    CZULPListReader& operator=(const CZULPListReader&) = delete;

    // Loads the file synchronously; false when the document cannot be created or loaded.
    bool Load(const wchar_t* path);
    // Loads UTF-8 text in place of a file (tests and fuzzing).
    bool LoadText(const char* data, size_t size);
    // The loaded document (null before a load succeeded), for readers of other XML files that
    // walk its nodes themselves; it lives as long as this object.
    const ZULXmlDocument* Document() const { return m_pDocument.get(); }

    // Reads the whole document into the array: 0; -1002 no document or document element, or an
    // unexpected exception; -1003 memory exhausted. A root other than "plist" gives 0 and an empty
    // array; reading stops at the first root child that gives no value.
    virtual int ReadPList(CPListArray& out);

    // 0 and the string; -5002 key absent; -1019 not a string (a date is refused).
    static int GetPListString(const CPListDictionary& in_oProperties, const std::wstring& key, std::wstring& out);
    // 0 and a pointer into the tree (lives as long as the tree); -5002; -1019 not a dictionary.
    static int GetPListDictionary(const CPListDictionary& in_oProperties, const std::wstring& key,
                                  const CPListDictionary*& out);
    // 0 and a number: an integer as it is, a boolean 0 or 1, a string read as a decimal number
    // (leading white space and sign accepted, stops at the first non-digit, no digits give 0);
    // -5002 key absent; -1019 any other type. The byte form keeps the low 8 bits.
    static int GetPListValue(const CPListDictionary& in_oProperties, const std::wstring& key, uint32_t& out);
    static int GetPListValue(const CPListDictionary& in_oProperties, const std::wstring& key, uint8_t& out);

protected:
    virtual std::unique_ptr<IPListObject> ParseNode(const ZULXmlNode* node, int depth);
    virtual std::unique_ptr<IPListObject> ParseDict(const ZULXmlNode* first, int depth);
    virtual std::unique_ptr<IPListObject> ParseArray(const ZULXmlNode* first, int depth);
    virtual std::unique_ptr<std::wstring> ParseKey(const ZULXmlNode* node);
    virtual std::unique_ptr<IPListObject> ParseString(const ZULXmlNode* node);
    virtual std::unique_ptr<IPListObject> ParseInteger(const ZULXmlNode* node);
    virtual std::unique_ptr<IPListObject> ParseReal(const ZULXmlNode* node);
    virtual std::unique_ptr<IPListObject> ParseData(const ZULXmlNode* node);
    virtual std::unique_ptr<IPListObject> ParseDate(const ZULXmlNode* node);

private:
    bool m_bComInitialized = false;
    std::unique_ptr<ZULXmlDocument> m_pDocument;
};

// The text conversions of the reader, exposed for the tests: a decimal text to a 32-bit integer
// or a double the way the platform's variant conversion does it (false when refused), and the
// accessors' lenient decimal reading.
bool ZULPListTextToInt(const std::wstring& text, int32_t& out);
bool ZULPListTextToReal(const std::wstring& text, double& out);
int64_t ZULPListLeadingDecimal(const std::wstring& text);
