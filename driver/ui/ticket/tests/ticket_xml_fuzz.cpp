// Fuzz target of the ticket reader: outside bytes (UTF-8) are parsed; a document that loads is
// attached to the Print Schema document handler, its keywords listed and read the way the
// keyword managers read them, and the text written back must load again and write the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "driver/ui/ticket/PTXmlHandler.h"

using namespace kv::ticket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    auto doc = std::make_shared<XmlDocument>();
    if (doc->Load(text) != XmlParseError::None) return 0;
    CPTXmlHandler h;
    if (PtFailed(h.AttachDocument(doc))) return 0;
    for (const char16_t* kind : {u"Feature", u"ParameterInit", u"Property"}) {
        std::vector<PTKeywordName> names;
        if (PtFailed(h.GetKeywordNames(h.Root(), kind, names))) continue;
        for (const PTKeywordName& n : names) {
            XmlElement* e = nullptr;
            if (h.FindPrintSchemaElement(nullptr, kind, n.localName.c_str(), n.namespaceUri.c_str(), e) != kPtOk) abort();
            Text local, uri, value;
            h.GetChildName(e, u"Option", local, uri);
            std::int32_t v = 0;
            h.GetIntegerValue(e, &v);
            h.GetValue(e, value, u"base64");
        }
    }
    // A write through the handler, then the round trip of the text.
    XmlElement* f = nullptr;
    if (h.CreateFeature(h.Root(), u"PageOrientation", u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords", f, 2) == kPtOk) {
        XmlElement* o = nullptr;
        h.CreateOption(f, u"Landscape", u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords", o);
    }
    Text once = doc->Serialize();
    XmlDocument again;
    if (again.Load(once) != XmlParseError::None) abort();
    if (again.Serialize() != once) abort();
    return 0;
}
