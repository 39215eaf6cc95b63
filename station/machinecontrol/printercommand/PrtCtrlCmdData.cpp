#include "station/machinecontrol/printercommand/PrtCtrlCmdData.h"

#include <algorithm>
#include <cwchar>

uint16_t MCKindOfType(const std::wstring& type)
{
    static const struct {
        const wchar_t* name;
        uint16_t kind;
    } kKinds[] = {
        {L"dorvan", MCCmdKind_Dorvan}, {L"remote", MCCmdKind_Remote},  {L"d4", MCCmdKind_D4},
        {L"byte", MCCmdKind_Byte},     {L"word", MCCmdKind_Word},      {L"string", MCCmdKind_String},
        {L"static", MCCmdKind_Static}, {L"dynamic", MCCmdKind_Dynamic}, {L"array", MCCmdKind_Array},
    };
    for (const auto& k : kKinds) {
        if (type == k.name) {
            return k.kind;
        }
    }
    return MCCmdKind_None;
}

namespace {
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

uint64_t ParseDecimal(const std::wstring& text)
{
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            break;
        }
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > 0xFFFFFFFFull) {
            return 0xFFFFFFFFull;
        }
    }
    return value;
}
}  // namespace

const CMCByteCommand& CCmdXmlElement::Converted() const
{
    std::call_once(m_convertOnce, [this] {
        auto command = std::make_unique<CMCByteCommand>();
        command->SetName(HasAttribute(L"name") ? Attribute(L"name") : Name());
        command->SetKind(MCKindOfType(Attribute(L"type")));
        std::string text = Text();
        if (text.empty() && HasAttribute(L"datasize")) {
            text = "00";
        }
        const std::wstring datatype = Attribute(L"datatype");
        CMCByte value;
        if (datatype == L"hex") {
            value = CMCByte::FromHex(text);
        } else if (datatype == L"string") {
            value = CMCByte::FromString(text);
        }
        command->SetValue(value.GetDataPtr(), static_cast<size_t>(value.GetSize()));
        const uint64_t maxSize = ParseDecimal(Attribute(L"maxsize"));
        command->SetMaxSize(maxSize != 0 ? maxSize : value.GetSize());
        if (HasAttribute(L"terminate")) {
            command->SetTerminator(CMCByte::FromHex(Narrow(Attribute(L"terminate"))));
        }
        m_converted = std::move(command);
    });
    return *m_converted;
}

CPrtCtrlCmdData CPrtCtrlCmdData::FromElement(const CCmdXmlElement::Ptr& element)
{
    CPrtCtrlCmdData data;
    data.m_element = element;
    data.m_command = element ? std::make_unique<CMCByteCommand>(element->Converted())
                             : std::make_unique<CMCByteCommand>();
    return data;
}

void CPrtCtrlCmdData::SetValue(const CMCByte& bytes)
{
    if (!m_command) {
        m_command = std::make_unique<CMCByteCommand>();
    }
    m_command->SetValue(bytes.GetDataPtr(), static_cast<size_t>(bytes.GetSize()));
}

void CPrtCtrlCmdData::SetValueLimited(const CMCByte& bytes)
{
    if (m_command && m_command->GetMaxSize() != 0) {
        const uint64_t length = std::min<uint64_t>(m_command->GetMaxSize(), bytes.GetSize());
        m_command->SetValue(bytes.GetDataPtr(), static_cast<size_t>(length));
        return;
    }
    SetValue(bytes);
}

void CPrtCtrlCmdData::EmptyValue()
{
    if (m_command) {
        m_command->SetValue(nullptr, 0);
    }
}

void CPrtCtrlCmdData::Assign(const CPrtCtrlCmdData& other)
{
    if (this == &other) {
        return;
    }
    m_command = other.m_command ? std::make_unique<CMCByteCommand>(*other.m_command) : nullptr;
    m_element = other.m_element;
}

void CPrtCtrlCmdData::SetCommand(const CMCByteCommand* command)
{
    m_command = command ? std::make_unique<CMCByteCommand>(*command) : nullptr;
}

const std::vector<uint8_t>& CPrtCtrlCmdData::Bytes() const
{
    static const std::vector<uint8_t> kEmpty;
    return m_command ? m_command->Bytes() : kEmpty;
}
