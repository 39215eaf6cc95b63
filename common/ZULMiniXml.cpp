#include "common/ZULMiniXml.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>

namespace {

bool DecodeUtf8(const char* data, size_t size, std::wstring& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
    out.clear();
    out.reserve(size);
    while (i < size) {
        uint32_t c = p[i];
        size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (extra > 0 && i + extra >= size) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c == 0) return false;
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += extra + 1;
    }
    return true;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c >= 0x80;
}
bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.'; }

class Parser {
public:
    explicit Parser(const std::wstring& text) : m_t(text) {}

    std::unique_ptr<ZULMiniXmlNode> Run() {
        auto document = std::make_unique<ZULMiniXmlNode>();
        std::vector<ZULMiniXmlNode*> stack{document.get()};
        bool rootSeen = false;
        while (m_i < m_t.size()) {
            if (m_t[m_i] != L'<') {
                std::wstring text;
                if (!Text(text)) return nullptr;
                bool blank = true;
                for (wchar_t c : text) blank = blank && IsSpace(c);
                if (stack.size() == 1) {
                    if (!blank) return nullptr;
                } else if (!blank) {
                    Add(stack.back(), ZULMiniXmlNode::Text, L"", text);
                }
                continue;
            }
            if (Starts(L"<?")) {
                m_i += 2;
                std::wstring name = Name();
                if (name.empty()) return nullptr;
                size_t end = m_t.find(L"?>", m_i);
                if (end == std::wstring::npos) return nullptr;
                std::wstring content = m_t.substr(m_i, end - m_i);
                m_i = end + 2;
                if (name == L"xml") {
                    if (m_sawNode) return nullptr;  // the declaration comes first or not at all
                } else {
                    Add(stack.back(), ZULMiniXmlNode::ProcessingInstruction, name, content);
                }
                m_sawNode = true;
                continue;
            }
            m_sawNode = true;
            if (Starts(L"<!--")) {
                size_t end = m_t.find(L"-->", m_i + 4);
                if (end == std::wstring::npos) return nullptr;
                Add(stack.back(), ZULMiniXmlNode::Comment, L"", m_t.substr(m_i + 4, end - m_i - 4));
                m_i = end + 3;
                continue;
            }
            if (Starts(L"<![CDATA[")) {
                if (stack.size() == 1) return nullptr;
                size_t end = m_t.find(L"]]>", m_i + 9);
                if (end == std::wstring::npos) return nullptr;
                Add(stack.back(), ZULMiniXmlNode::CData, L"", m_t.substr(m_i + 9, end - m_i - 9));
                m_i = end + 3;
                continue;
            }
            if (Starts(L"<!DOCTYPE")) {
                if (stack.size() != 1 || rootSeen || !SkipDoctype()) return nullptr;
                continue;
            }
            if (Starts(L"</")) {
                m_i += 2;
                std::wstring name = Name();
                SkipSpace();
                if (m_i >= m_t.size() || m_t[m_i] != L'>') return nullptr;
                ++m_i;
                if (stack.size() == 1 || stack.back()->name != name) return nullptr;
                stack.pop_back();
                continue;
            }
            // A start tag.
            ++m_i;
            auto element = std::make_unique<ZULMiniXmlNode>();
            element->kind = ZULMiniXmlNode::Element;
            element->name = Name();
            if (element->name.empty()) return nullptr;
            bool selfClosing = false;
            for (;;) {
                bool spaced = SkipSpace();
                if (m_i >= m_t.size()) return nullptr;
                if (m_t[m_i] == L'>') {
                    ++m_i;
                    break;
                }
                if (Starts(L"/>")) {
                    m_i += 2;
                    selfClosing = true;
                    break;
                }
                if (!spaced) return nullptr;
                std::wstring attribute = Name();
                if (attribute.empty()) return nullptr;
                SkipSpace();
                if (m_i >= m_t.size() || m_t[m_i] != L'=') return nullptr;
                ++m_i;
                SkipSpace();
                if (m_i >= m_t.size() || (m_t[m_i] != L'"' && m_t[m_i] != L'\'')) return nullptr;
                wchar_t quote = m_t[m_i++];
                size_t end = m_t.find(quote, m_i);
                if (end == std::wstring::npos) return nullptr;
                std::wstring raw = m_t.substr(m_i, end - m_i);
                m_i = end + 1;
                if (raw.find(L'<') != std::wstring::npos) return nullptr;
                std::wstring value;
                if (!Decode(raw, value)) return nullptr;
                for (const auto& a : element->attributes)
                    if (a.first == attribute) return nullptr;
                element->attributes.emplace_back(attribute, value);
            }
            if (stack.size() == 1) {
                if (rootSeen) return nullptr;
                rootSeen = true;
            }
            ZULMiniXmlNode* raw = element.get();
            stack.back()->children.push_back(std::move(element));
            if (!selfClosing) {
                if (stack.size() > ZULMiniXmlDocument::kMaxDepth) return nullptr;
                stack.push_back(raw);
            }
        }
        if (stack.size() != 1 || !rootSeen) return nullptr;
        return document;
    }

private:
    bool Starts(const wchar_t* s) const { return m_t.compare(m_i, std::char_traits<wchar_t>::length(s), s) == 0; }
    bool SkipSpace() {
        size_t from = m_i;
        while (m_i < m_t.size() && IsSpace(m_t[m_i])) ++m_i;
        return m_i > from;
    }
    std::wstring Name() {
        size_t from = m_i;
        if (m_i < m_t.size() && IsNameStart(m_t[m_i])) {
            ++m_i;
            while (m_i < m_t.size() && IsNameChar(m_t[m_i])) ++m_i;
        }
        return m_t.substr(from, m_i - from);
    }
    bool Text(std::wstring& out) {
        size_t end = m_t.find(L'<', m_i);
        if (end == std::wstring::npos) end = m_t.size();
        std::wstring raw = m_t.substr(m_i, end - m_i);
        m_i = end;
        return Decode(raw, out);
    }
    bool SkipDoctype() {
        m_i += 9;
        int depth = 0;
        while (m_i < m_t.size()) {
            wchar_t c = m_t[m_i++];
            if (c == L'"' || c == L'\'') {
                size_t end = m_t.find(c, m_i);
                if (end == std::wstring::npos) return false;
                m_i = end + 1;
            } else if (c == L'[') {
                ++depth;
            } else if (c == L']') {
                if (--depth < 0) return false;
            } else if (c == L'>' && depth == 0) {
                return true;
            }
        }
        return false;
    }
    static bool Decode(const std::wstring& raw, std::wstring& out) {
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != L'&') {
                out += raw[i];
                continue;
            }
            size_t end = raw.find(L';', i);
            if (end == std::wstring::npos || end - i > 12) return false;
            std::wstring name = raw.substr(i + 1, end - i - 1);
            i = end;
            if (name == L"lt") out += L'<';
            else if (name == L"gt") out += L'>';
            else if (name == L"amp") out += L'&';
            else if (name == L"quot") out += L'"';
            else if (name == L"apos") out += L'\'';
            else if (name.size() >= 2 && name[0] == L'#') {
                bool hex = name[1] == L'x';
                size_t k = hex ? 2 : 1;
                if (k >= name.size()) return false;
                uint32_t code = 0;
                for (; k < name.size(); ++k) {
                    wchar_t c = name[k];
                    uint32_t digit;
                    if (c >= L'0' && c <= L'9') digit = static_cast<uint32_t>(c - L'0');
                    else if (hex && c >= L'a' && c <= L'f') digit = static_cast<uint32_t>(c - L'a' + 10);
                    else if (hex && c >= L'A' && c <= L'F') digit = static_cast<uint32_t>(c - L'A' + 10);
                    else return false;
                    code = code * (hex ? 16 : 10) + digit;
                    if (code > 0x10FFFF) return false;
                }
                if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
                if (sizeof(wchar_t) == 2 && code >= 0x10000) {
                    code -= 0x10000;
                    out += static_cast<wchar_t>(0xD800 + (code >> 10));
                    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                } else {
                    out += static_cast<wchar_t>(code);
                }
            } else {
                return false;
            }
        }
        return true;
    }

    void Add(ZULMiniXmlNode* parent, ZULMiniXmlNode::Kind kind, const std::wstring& name, const std::wstring& value) {
        auto node = std::make_unique<ZULMiniXmlNode>();
        node->kind = kind;
        node->name = name;
        node->value = value;
        parent->children.push_back(std::move(node));
    }

    const std::wstring& m_t;
    size_t m_i = 0;
    bool m_sawNode = false;
};

class MiniNode : public ZULXmlNode {
public:
    MiniNode(const ZULMiniXmlNode* parent, size_t index) : m_parent(parent), m_index(index) {}
    std::unique_ptr<ZULXmlNode> FirstChild() const override {
        const ZULMiniXmlNode* self = Self();
        if (self->children.empty()) return nullptr;
        return std::make_unique<MiniNode>(self, 0);
    }
    std::unique_ptr<ZULXmlNode> NextSibling() const override {
        if (m_index + 1 >= m_parent->children.size()) return nullptr;
        return std::make_unique<MiniNode>(m_parent, m_index + 1);
    }
    bool IsElement() const override { return Self()->kind == ZULMiniXmlNode::Element; }
    std::wstring BaseName() const override {
        if (!IsElement()) return std::wstring();
        const std::wstring& name = Self()->name;
        size_t colon = name.find(L':');
        return colon == std::wstring::npos ? name : name.substr(colon + 1);
    }
    std::wstring TagName() const override { return IsElement() ? Self()->name : std::wstring(); }
    bool NodeValue(std::wstring& out) const override {
        if (IsElement()) return false;
        out = Self()->value;
        return true;
    }
    bool Attribute(const wchar_t* name, std::wstring& out) const override {
        if (!IsElement() || name == nullptr) return false;
        for (const auto& attribute : Self()->attributes) {
            if (attribute.first == name) {
                out = attribute.second;
                return true;
            }
        }
        return false;
    }

private:
    const ZULMiniXmlNode* Self() const { return m_parent->children[m_index].get(); }
    const ZULMiniXmlNode* m_parent;
    size_t m_index;
};

}  // namespace

bool ZULMiniXmlDocument::Parse(const char* data, size_t size) {
    m_root.reset();
    if (data == nullptr || size > kMaxSize) return false;
    std::wstring text;
    if (!DecodeUtf8(data, size, text)) return false;
    m_root = Parser(text).Run();
    return m_root != nullptr;
}

bool ZULMiniXmlDocument::LoadFile(const std::wstring& path) {
    m_root.reset();
    std::string narrow;
    for (wchar_t c : path) narrow += static_cast<char>(c);  // native test paths are ASCII
    FILE* f = std::fopen(narrow.c_str(), "rb");
    if (f == nullptr) return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > kMaxSize) break;
    }
    std::fclose(f);
    return Parse(bytes.data(), bytes.size());
}

std::unique_ptr<ZULXmlNode> ZULMiniXmlDocument::DocumentElement() const {
    if (!m_root) return nullptr;
    for (size_t i = 0; i < m_root->children.size(); ++i)
        if (m_root->children[i]->kind == ZULMiniXmlNode::Element) return std::make_unique<MiniNode>(m_root.get(), i);
    return nullptr;
}
