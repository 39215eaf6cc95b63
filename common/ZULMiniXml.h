// A small, strict XML parser for the native build: elements, attributes, text with the five
// named and the numeric character references, CDATA, comments and processing instructions. A
// document type declaration is skipped (nothing external is ever read). Whitespace-only text is
// dropped, as the platform's DOM parser does by default. Malformed input, nesting deeper than
// the limit, or more than the size limit fails the parse.
#pragma once

#include "common/ZULXmlNode.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct ZULMiniXmlNode {
    enum Kind { Element, Text, CData, Comment, ProcessingInstruction } kind = Element;
    std::wstring name;   // element or instruction name
    std::wstring value;  // text, CDATA, comment or instruction content
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<std::unique_ptr<ZULMiniXmlNode>> children;
};

class ZULMiniXmlDocument : public ZULXmlDocument {
public:
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxSize = 64u << 20;

    // Parses UTF-8 text (a byte-order mark is skipped); false for malformed input.
    bool Parse(const char* data, size_t size);
    bool LoadFile(const std::wstring& path);
    std::unique_ptr<ZULXmlNode> DocumentElement() const override;
    const ZULMiniXmlNode* Root() const { return m_root.get(); }

private:
    std::unique_ptr<ZULMiniXmlNode> m_root;  // the document node; its element child is the root
};
