// Fuzz target of the qualified-name reader: outside text as a name attribute or a QName value.
// The prefix holds no colon, prefix and local name put together give the text back, and a value
// of that text matches its own local name in the namespace its prefix is bound to, and no other.
#include <cstdlib>
#include <string_view>

#include "driver/ui/ticket/PTXmlHandler.h"
#include "driver/ui/ticket/PtNamespaces.h"

using namespace kv::ticket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    Text prefix, local;
    if (CPTXmlHandler::SplitQualifiedName(text, prefix, local) != kPtOk) abort();
    if (prefix.find(u':') != Text::npos) abort();
    if ((prefix.empty() && text.find(u':') != 0 ? local : prefix + u":" + local) != text) abort();
    // The text as the name of an option in a ticket whose psk prefix is bound.
    XmlDocumentPtr document;
    if (CPTXmlHandler::CreateDocument(document) != kPtOk || !document) abort();
    CPTXmlHandler xml;
    XmlElement* root = nullptr;
    if (xml.CreatePrintCapabilitiesRoot(document.get(), root) != kPtOk || !root) return 0;
    if (xml.AttachDocument(document) != kPtOk) return 0;
    if (xml.SetAttribute(root, u"name", nullptr, text) != kPtOk) return 0;
    const bool keywords = prefix == u"psk";
    if ((xml.IsAttributeEqual(root, u"name", nullptr, local.c_str(), kNsKeywords) == kPtOk) != keywords) abort();
    if (xml.IsAttributeEqual(root, u"name", nullptr, (local + u"x").c_str(), kNsKeywords) == kPtOk) abort();
    return 0;
}
