// One element value of a command object: the element's bytes with its max size, terminator,
// name and kind, and the definition element it came from.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/printercommand/CmdXmlElement.h"

#include <memory>

class IPrtCtrlCmdDataIF {
public:
    virtual ~IPrtCtrlCmdDataIF() = default;
    virtual const CMCByteCommand* GetCommand() const = 0;
    virtual void SetValue(const CMCByte& bytes) = 0;
    virtual void SetValueLimited(const CMCByte& bytes) = 0;
};

class CPrtCtrlCmdData : public IPrtCtrlCmdDataIF {
public:
    CPrtCtrlCmdData() = default;
    CPrtCtrlCmdData(const CPrtCtrlCmdData& other) { Assign(other); }
    CPrtCtrlCmdData& operator=(const CPrtCtrlCmdData& other)
    {
        Assign(other);
        return *this;
    }
    CPrtCtrlCmdData(CPrtCtrlCmdData&&) = default;
    CPrtCtrlCmdData& operator=(CPrtCtrlCmdData&&) = default;
    ~CPrtCtrlCmdData() override = default;

    // The value of a definition element by the table's conversion rules.
    static CPrtCtrlCmdData FromElement(const CCmdXmlElement::Ptr& element);

    const CMCByteCommand* GetCommand() const override { return m_command.get(); }
    CMCByteCommand* GetCommand() { return m_command.get(); }
    // Value := copy of the bytes; creates an empty command when there is none.
    void SetValue(const CMCByte& bytes) override;
    // With a command of non-zero max size: the first min(max size, length) bytes; else SetValue.
    void SetValueLimited(const CMCByte& bytes) override;
    // Empties the value (max size, name and kind stay).
    void EmptyValue();
    void Reset() { m_command.reset(); m_element.reset(); }
    void Assign(const CPrtCtrlCmdData& other);
    const CCmdXmlElement::Ptr& GetElement() const { return m_element; }
    void SetElement(CCmdXmlElement::Ptr element) { m_element = std::move(element); }
    void SetCommand(const CMCByteCommand* command);

    uint16_t Kind() const { return m_command ? m_command->GetKind() : 0; }
    const std::vector<uint8_t>& Bytes() const;
    uint64_t MaxSize() const { return m_command ? m_command->GetMaxSize() : 0; }

private:
    std::unique_ptr<CMCByteCommand> m_command;
    CCmdXmlElement::Ptr m_element;
};

// Kind code of a type attribute ("dorvan" 1 ... "array" 35; 0 for anything else).
uint16_t MCKindOfType(const std::wstring& type);
