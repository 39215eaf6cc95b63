/*
 * Moves two parameters between print tickets and the driver settings: the copy count as an integer
 * and the whole DEVMODE as base64 text. Each keyword class describes its parameter in the
 * capabilities, writes the current value into a ticket and reads it back. The copy count goes
 * through a handler that works on the settings, while the snapshot goes straight to the hub, with
 * EncodeSnapshot and DecodeSnapshot converting between bytes and text. Both ticket writers replace
 * an existing ParameterInit or append a new one.
 */
#include "driver/ui/ticket/KwParameters.h"

#include <cstring>

#include "driver/ui/ticket/Base64.h"

namespace kv::ticket {

// ---------------------------------------------------------------------------------------------
// JobCopiesAllDocuments

PtHr CQYInkJobCopiesAllDocuments::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    displayName = resources_->LoadPrintTicketString(18030);
    maximum = 9999;
    minimum = 1;
    defaultValue = 1;
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkJobCopiesAllDocuments::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    settings_->SetCopies(value);
    return kPtOk;
}

PtHr CQYInkJobCopiesAllDocuments::GetValue(std::int32_t* value) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    if (!value) return kPtInvalidArg;
    *value = settings_->GetCopies();
    return kPtOk;
}

CJobCopiesAllDocuments::CJobCopiesAllDocuments(CPTHandlerContext* context) {
    Construct(context, u"JobCopiesAllDocuments", kNsKeywords, [] { return std::make_unique<CQYInkJobCopiesAllDocuments>(); });
}

// InitializeRange must run first, since the limits, the default and the display name written here
// are read from the handler. The first property that cannot be written ends the call with kPtFail.
PtHr CJobCopiesAllDocuments::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    auto* h = dynamic_cast<CQYInkJobCopiesAllDocuments*>(handler_.get());
    if (!initialised_ || !h || !*capabilities || h->InitializeRange() != kPtOk) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* def = nullptr;
    if (xml_->CreateParameterDef(root, name_.c_str(), namespaceUri_.c_str(), def) != kPtOk) return kPtFail;
    auto property = [&](const char16_t* name, XmlElement*& out) {
        return xml_->CreateProperty(def, name, kNsFramework, out) == kPtOk;
    };
    XmlElement* p = nullptr;
    if (!property(u"DataType", p) || xml_->AddValue(p, u"integer", kNsSchema, u"QName") != kPtOk) return kPtFail;
    if (!property(u"UnitType", p) || xml_->AddValue(p, u"copies", nullptr, u"string") != kPtOk) return kPtFail;
    if (!property(u"Multiple", p) || xml_->AddIntegerValue(p, 1) != kPtOk) return kPtFail;
    if (!property(u"MaxValue", p) || xml_->AddIntegerValue(p, h->maximum) != kPtOk) return kPtFail;
    if (!property(u"MinValue", p) || xml_->AddIntegerValue(p, h->minimum) != kPtOk) return kPtFail;
    if (!property(u"DefaultValue", p) || xml_->AddIntegerValue(p, h->defaultValue) != kPtOk) return kPtFail;
    if (!property(u"Mandatory", p) || xml_->AddValue(p, u"Unconditional", kNsKeywords, u"QName") != kPtOk) return kPtFail;
    if (!h->displayName.empty() && xml_->AddDisplayName(def, h->displayName.c_str()) != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CJobCopiesAllDocuments::ApplyToDevMode() {
    if (!initialised_ || !handler_) return kPtFail;
    XmlElement* init = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), init);
    if (hr != kPtOk) return hr;
    std::int32_t value = 0;
    hr = xml_->GetIntegerValue(init, &value);
    if (hr != kPtOk) return hr;
    // Zero and negative counts are raised to the advertised minimum, so a ticket asking for 0 or
    // -3 copies sets 1.
    if (value <= 0) value = 1;
    return handler_->SetValue(value, 0);
}

// The count is read and the new element given its value before the old one is looked up, so a
// failure on the way leaves the ticket's existing parameter in place.
PtHr CJobCopiesAllDocuments::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_ || !handler_) return kPtFail;
    std::int32_t copies = 0;
    if (handler_->GetValue(&copies) != kPtOk) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* init = nullptr;
    if (xml_->CreatePrintSchemaElement(u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), init, nullptr, 1) != kPtOk)
        return kPtFail;
    if (xml_->AddIntegerValue(init, copies) != kPtOk) return kPtFail;
    XmlElement* old = nullptr;
    if (PtFailed(xml_->FindPrintSchemaElement(nullptr, u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), old)))
        return kPtFail;
    PtHr hr = old ? xml_->ReplaceChild(old->Parent(), init, old) : xml_->AppendChild(root, init);
    return hr == kPtOk ? kPtOk : kPtFail;
}

// Attaches the ticket, applies it to the settings and writes the settings back into it. Attaching
// comes first because ApplyToDevMode takes no ticket and searches whatever xml_ holds. Its result
// is not used: a ticket without the parameter still receives one, with the count already in the
// settings.
PtHr CJobCopiesAllDocuments::Validate(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    PtHr hr = xml_->AttachDocument(ticket);
    if (PtFailed(hr)) return hr;
    ApplyToDevMode();
    return WriteToTicket(ticket) == kPtOk ? kPtOk : kPtFail;
}

// ---------------------------------------------------------------------------------------------
// PageDevmodeSnapshot

Text EncodeSnapshot(const std::uint8_t* bytes, std::size_t size) {
    // Callers take an empty text as failure. The size limit keeps the int arithmetic in range:
    // 0x10000000 bytes need about 358 million characters, well below the largest int.
    if (!bytes || size == 0 || size > 0x10000000) return Text();
    int capacity = Base64TextCapacity(static_cast<int>(size));
    Text text(static_cast<std::size_t>(capacity), u'\0');
    // capacity goes in as the room available and comes back as the length written, to which the
    // text is then cut.
    if (!EncodeBase64(bytes, static_cast<int>(size), text.data(), &capacity)) return Text();
    text.resize(static_cast<std::size_t>(capacity));
    return text;
}

bool DecodeSnapshot(const Text& text, std::vector<std::uint8_t>& block) {
    std::size_t l = text.size();
    // Four characters carry three bytes, and a shorter tail carries proportionally fewer: 10
    // characters give 6 + 1 = 7 bytes. A single character gives 0 and is refused below. The text
    // of a 1016-byte block has 1356 characters, which yields 1017 and is then capped.
    std::size_t capacity = l / 4 * 3 + (l % 4) * 3 / 4;
    if (capacity > kDriverDevModeSize) capacity = kDriverDevModeSize;
    if (l == 0 || capacity == 0) return false;
    block.assign(capacity, 0);
    int written = static_cast<int>(capacity);
    int chars = l > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(l);
    if (!DecodeBase64(text.data(), chars, block.data(), &written)) return false;
    block.resize(static_cast<std::size_t>(written));
    // The block must hold a full public header before dmSize is read from it. The size it states
    // is then checked both ways: no smaller than the header, and no larger than the bytes actually
    // decoded.
    if (block.size() < kDmHeaderBytes) return false;
    std::uint16_t dmSize = 0;
    std::memcpy(&dmSize, block.data() + kDmSizeOffset, 2);
    return dmSize >= kDmHeaderBytes && block.size() >= dmSize;
}

// No handler factory is passed, so the methods of this class work through hub_ and xml_ and do not
// touch handler_.
CPageDevmodeSnapshot::CPageDevmodeSnapshot(CPTHandlerContext* context) {
    Construct(context, u"PageDevmodeSnapshot", kNsPrivate, nullptr);
}

// The advertised default is the DEVMODE read from the printer, whereas WriteToTicket encodes the
// one the hub currently holds. If the read reports no failure but leaves the buffer empty, the
// encoded text is empty and the call fails there.
PtHr CPageDevmodeSnapshot::WriteCapabilities(XmlDocumentPtr* capabilities) {
    if (!capabilities) return kPtInvalidArg;
    if (!initialised_ || !*capabilities) return kPtFail;
    XmlElement* root = (*capabilities)->DocumentElement();
    if (!root) return kPtFail;
    XmlElement* def = nullptr;
    PtHr hr = xml_->CreateParameterDef(root, name_.c_str(), namespaceUri_.c_str(), def);
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    XmlElement* p = nullptr;
    auto property = [&](const char16_t* name) { return xml_->CreateProperty(def, name, kNsFramework, p) == kPtOk; };
    if (!property(u"DataType") || xml_->AddValue(p, u"string", kNsSchema, u"QName") != kPtOk) return kPtFail;
    if (!property(u"UnitType") || xml_->AddValue(p, u"base64", nullptr, u"string") != kPtOk) return kPtFail;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> queue;
    hr = hub_->ReadPrinterDevMode(&size, &queue);
    if (PtFailed(hr)) return hr;
    Text text = EncodeSnapshot(queue.data(), queue.size());
    if (text.empty()) return kPtFail;
    if (!property(u"DefaultValue") || xml_->AddValue(p, text.c_str(), nullptr, u"string") != kPtOk) return kPtFail;
    if (!property(u"Mandatory") || xml_->AddValue(p, u"Optional", kNsKeywords, u"QName") != kPtOk) return kPtFail;
    if (!property(u"MinLength") || xml_->AddIntegerValue(p, 0) != kPtOk) return kPtFail;
    // At four characters for three bytes, 174760 characters have room for 131070 bytes.
    if (!property(u"MaxLength") || xml_->AddIntegerValue(p, kSnapshotMaxLength) != kPtOk) return kPtFail;
    return kPtOk;
}

PtHr CPageDevmodeSnapshot::WriteToTicket(const XmlDocumentPtr& ticket) {
    if (!ticket) return kPtInvalidArg;
    if (!initialised_) return kPtFail;
    XmlElement* root = ticket->DocumentElement();
    if (!root) return kPtFail;
    // The size is asked for first because the buffer must be allocated before GetDevMode fills it;
    // a size of 0 is treated as failure.
    std::uint32_t n = hub_->GetDevModeSize();
    if (n == 0) return kPtFail;
    std::vector<std::uint8_t> block(n, 0);
    PtHr hr = hub_->GetDevMode(n, block.data());
    if (PtFailed(hr)) return hr;
    Text text = EncodeSnapshot(block.data(), block.size());
    if (text.empty()) return kPtFail;
    // The new parameter is built whole before it takes the old one's place.
    XmlElement* init = nullptr;
    hr = xml_->CreatePrintSchemaElement(u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), init, nullptr, 1);
    if (hr != kPtOk) return PtFailed(hr) ? hr : kPtFail;
    if (xml_->AddValue(init, text.c_str(), nullptr, nullptr) != kPtOk) return kPtFail;
    XmlElement* old = nullptr;
    hr = xml_->FindPrintSchemaElement(nullptr, u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), old);
    if (PtFailed(hr)) return hr;
    hr = old ? xml_->ReplaceChild(old->Parent(), init, old) : xml_->AppendChild(root, init);
    return hr == kPtOk ? kPtOk : kPtFail;
}

// The text is decoded and its header checked before the hub sees it, so a block that
// DecodeSnapshot refuses leaves the current DEVMODE unchanged.
PtHr CPageDevmodeSnapshot::ApplyToDevMode() {
    if (!initialised_) return kPtFail;
    XmlElement* init = nullptr;
    PtHr hr = xml_->FindPrintSchemaElement(nullptr, u"ParameterInit", name_.c_str(), namespaceUri_.c_str(), init);
    if (hr != kPtOk) return hr;
    Text text;
    hr = xml_->GetValue(init, text, nullptr);
    if (hr != kPtOk) return hr;
    std::vector<std::uint8_t> block;
    if (!DecodeSnapshot(text, block)) return kPtFail;
    if (!hub_) return kPtFail;
    return hub_->ImportDevMode(block.data(), block.size()) == kPtOk ? kPtOk : kPtFail;
}

}  // namespace kv::ticket
