// A command object: a working copy of one definition of the command table, as a tree of named
// elements with current values. A request sets parameters by name and takes the bytes; a reply
// object cuts a received reply into named values, including repeated and optional fields.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/printercommand/CmdXmlElement.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdData.h"
#include "station/machinecontrol/printercommand/VectorMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using CCmdNode = CVectorMap<CPrtCtrlCmdData>;
using CDefNode = CVectorMap<CCmdXmlElement::Ptr>;

// Bidirectional command kinds (the channel kind a command needs).
enum : uint32_t {
    MCCommandKind_Remote = 0x10010003,
    MCCommandKind_PrinterLanguage = 0x10010004,
    MCCommandKind_D4 = 0x10000005,
};

class IPrtCtrlCmdIF {
public:
    virtual ~IPrtCtrlCmdIF() = default;
    virtual bool GetByteData(CCmdNode* node, CMCByte& out) = 0;
    virtual size_t ParseReply(CCmdNode* node, const uint8_t* reply, size_t length) = 0;
    virtual uint32_t GetCommandKind() const = 0;
};

class CPrtCtrlCmd : public IPrtCtrlCmdIF {
public:
    CPrtCtrlCmd() = default;
    // Builds a command object from a definition tree of the table.
    explicit CPrtCtrlCmd(const CDefNode& definition);
    CPrtCtrlCmd(const CPrtCtrlCmd& other) : m_root(other.m_root) {}
    CPrtCtrlCmd& operator=(const CPrtCtrlCmd& other)
    {
        Assign(other);
        return *this;
    }
    ~CPrtCtrlCmd() override = default;

    // The instance key_index of an array field in the node's field list; null when absent.
    CCmdNode* GetArrayElement(CCmdNode* node, const std::wstring& fieldKey, int index);
    // The field of a field list (null: the root's); raises the int -1 when missing.
    CCmdNode& GetField(CCmdNode* fieldList, const std::wstring& key);
    // The root's field list, or null.
    CCmdNode* GetFieldDef();
    // A fresh instance of a field of the node's field list (see the parse of field lists).
    CCmdNode* AddField(CCmdNode* node, const std::wstring& key);
    // Number of instances key_0, key_1 ... of an array field of the node's field list.
    int GetArrayCount(CCmdNode* node, const std::wstring& key);
    // Value of the node's child of that key, or null.
    CPrtCtrlCmdData* GetParam(CCmdNode* node, const std::wstring& key);
    // Static and dynamic fields: the param of the field; array fields: the param of instance
    // key_index. Null when absent or of another kind.
    CPrtCtrlCmdData* GetFieldParam(CCmdNode* node, const std::wstring& fieldKey, const std::wstring& paramKey,
                                   int index);
    // Cuts the reply into the node's values; returns the bytes consumed (never above length).
    size_t ParseReply(CCmdNode* node, const uint8_t* reply, size_t length) override;
    // The command bytes (length fields computed first when node is the root).
    bool GetByteData(CCmdNode* node, CMCByte& out) override;
    bool GetParamNames(CCmdNode* node, std::vector<std::wstring>& names);
    bool GetFieldsWithData(CCmdNode* node, std::vector<std::wstring>& names);
    uint32_t GetCommandKind() const override;
    void Assign(const CPrtCtrlCmd& other) { m_root.Assign(other.m_root); }

    CCmdNode& Root() { return m_root; }
    const CCmdNode& Root() const { return m_root; }

private:
    CCmdNode* NodeOrRoot(CCmdNode* node) { return node ? node : &m_root; }
    size_t ParseNode(CCmdNode& node, const uint8_t* data, size_t available, uint64_t remaining, int depth);
    size_t ParseFieldList(CCmdNode& owner, CCmdNode& fieldList, const uint8_t* data, size_t available,
                          uint64_t remaining, int depth);

    CCmdNode m_root;
};

// Helpers over a command object; each answers false for a null command.
bool GetParamUInt16(CPrtCtrlCmd* command, const std::wstring& key, uint16_t& out);
bool GetParamString(CPrtCtrlCmd* command, CCmdNode* node, const std::wstring& key, std::string& out);
bool SetParamByte(CPrtCtrlCmd* command, const std::wstring& key, uint8_t value);
bool SetParamUInt32(CPrtCtrlCmd* command, uint32_t value);
bool SetParamUInt16(CPrtCtrlCmd* command, const std::wstring& key, uint16_t value, int order);
bool SetParamBytes(CPrtCtrlCmd* command, const std::wstring& key, const CMCByte& value);
