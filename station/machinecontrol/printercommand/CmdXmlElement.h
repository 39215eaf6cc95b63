// The command table's document as an immutable element tree: what the table reader keeps of
// each XML element (name, attributes, text, child elements; comments are dropped). Elements
// are shared by reference count between the table and the command objects made from it.
#pragma once

#include "station/machinecontrol/MCByte.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CCmdXmlElement {
public:
    using Ptr = std::shared_ptr<const CCmdXmlElement>;

    const std::wstring& Name() const { return m_name; }
    // The attribute's value; "" when absent (as an attribute written empty).
    std::wstring Attribute(const wchar_t* name) const;
    bool HasAttribute(const wchar_t* name) const;
    // The element's text (its character data, surrounding white space removed), as UTF-8 bytes.
    const std::string& Text() const { return m_text; }
    const std::vector<Ptr>& Children() const { return m_children; }
    // The first child element of that name, or null.
    Ptr FindChild(const wchar_t* name) const;

    // Parses a UTF-8 document; null with a message in *error when it is not well-formed.
    // Windows builds read it with the system's MSXML DOM parser (CPrtCtrlCmdXML), the native
    // build with the built-in reader.
    static Ptr Parse(const std::string& utf8Text, std::string* error = nullptr);
    // The built-in reader (all builds).
    static Ptr ParseBuiltIn(const std::string& utf8Text, std::string* error = nullptr);

    static Ptr Make(std::wstring name, std::vector<std::pair<std::wstring, std::wstring>> attributes,
                    std::string text, std::vector<Ptr> children);

    // The element converted into its value by the table's rules, made once and shared.
    const CMCByteCommand& Converted() const;

private:
    friend class CCmdXmlBuilder;
    mutable std::once_flag m_convertOnce;
    mutable std::unique_ptr<CMCByteCommand> m_converted;
    std::wstring m_name;
    std::vector<std::pair<std::wstring, std::wstring>> m_attributes;
    std::string m_text;
    std::vector<Ptr> m_children;
};
