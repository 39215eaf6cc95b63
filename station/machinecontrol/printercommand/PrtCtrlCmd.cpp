#include "station/machinecontrol/printercommand/PrtCtrlCmd.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

// The index of an element name "<key>_<n>" (n spelled as std::to_wstring spells it), or -1.
long ElementIndex(const std::wstring& name, const std::wstring& key)
{
    if (name.size() <= key.size() + 1 || name.size() > key.size() + 10 || name.compare(0, key.size(), key) != 0 ||
        name[key.size()] != L'_' || (name[key.size() + 1] == L'0' && name.size() > key.size() + 2)) {
        return -1;
    }
    long index = 0;
    for (size_t i = key.size() + 1; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return -1;
        index = index * 10 + (name[i] - L'0');
    }
    return index;
}

// The lowest n for which the list has no element "<key>_<n>", in one pass over the list's keys
// (each element of a long array once probed every lower name over the whole list). The elements
// of a reply's array stand in the list as 0, 1, 2, ... in that order, so the pass counts them;
// only a list whose elements are out of that order is walked once more into a table of them.
int FirstFreeElementIndex(const CCmdNode& list, const std::wstring& key)
{
    long next = 0;
    bool inOrder = true;
    for (const auto& entry : list.Entries()) {
        const long index = ElementIndex(entry.first, key);
        if (index < 0) continue;
        if (index != next) {
            inOrder = false;
            break;
        }
        ++next;
    }
    if (inOrder) return static_cast<int>(next);
    std::vector<char> taken(list.Count() + 1, 0);
    for (const auto& entry : list.Entries()) {
        const long index = ElementIndex(entry.first, key);
        if (index >= 0 && static_cast<size_t>(index) < taken.size()) taken[static_cast<size_t>(index)] = 1;
    }
    size_t n = 0;
    while (n < taken.size() && taken[n]) ++n;
    return static_cast<int>(n);
}
// Keys that the builder and the parser recognise without regard to letter case.
bool KeyIs(const std::wstring& key, const wchar_t* role)
{
    const size_t n = std::wcslen(role);
    if (key.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::towlower(key[i]) != std::towlower(role[i])) {
            return false;
        }
    }
    return true;
}

bool IsRepeated(uint16_t kind) { return kind == MCCmdKind_Dynamic || kind == MCCmdKind_Array; }

CCmdNode* ChildByRole(CCmdNode& node, const wchar_t* role)
{
    for (auto& entry : node.Entries()) {
        if (KeyIs(entry.first, role)) {
            return entry.second.get();
        }
    }
    return nullptr;
}

uint64_t LittleEndian(const std::vector<uint8_t>& bytes, size_t maxBytes)
{
    uint64_t value = 0;
    const size_t n = std::min(bytes.size(), maxBytes);
    for (size_t i = 0; i < n; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Builds the subtree of a definition node into a command node. The kind that decides whether a
// default is dropped is the parent's when the parent is a dynamic or array field.
void BuildChildren(const CDefNode& definition, CCmdNode& out, uint16_t parentKind)
{
    for (const auto& entry : definition.Entries()) {
        CPrtCtrlCmdData value = CPrtCtrlCmdData::FromElement(entry.second->GetValue());
        const uint16_t counting = IsRepeated(parentKind) ? parentKind : value.Kind();
        if (IsRepeated(counting)) {
            value.EmptyValue();
        }
        const uint16_t ownKind = value.Kind();
        CCmdNode child(std::move(value));
        BuildChildren(*entry.second, child, ownKind);
        out.Add(entry.first, std::move(child));
    }
}

// Reloads every value of a node's subtree from its definition element (values inside dynamic
// and array fields emptied).
void Reload(CCmdNode& node, uint16_t parentKind)
{
    CPrtCtrlCmdData value = CPrtCtrlCmdData::FromElement(node.ValuePtr()->GetElement());
    const uint16_t counting = IsRepeated(parentKind) ? parentKind : value.Kind();
    if (IsRepeated(counting)) {
        value.EmptyValue();
    }
    const uint16_t ownKind = value.Kind();
    node.SetValue(std::move(value));
    for (auto& entry : node.Entries()) {
        Reload(*entry.second, ownKind);
    }
}

// Sum of the value lengths below a node, except Command, Reply, Terminate and SizeData children.
uint64_t TotalLength(const CCmdNode& node)
{
    uint64_t total = 0;
    for (const auto& entry : node.Entries()) {
        if (KeyIs(entry.first, L"Command") || KeyIs(entry.first, L"Reply") || KeyIs(entry.first, L"Terminate") ||
            KeyIs(entry.first, L"SizeData")) {
            continue;
        }
        total += entry.second->ValuePtr()->Bytes().size() + TotalLength(*entry.second);
    }
    return total;
}

void ComputeLengths(CCmdNode& node)
{
    for (auto& entry : node.Entries()) {
        ComputeLengths(*entry.second);
    }
    CCmdNode* size = ChildByRole(node, L"SizeData");
    if (size == nullptr) {
        return;
    }
    const uint16_t kind = size->ValuePtr()->Kind();
    if (kind != MCCmdKind_Byte && kind != MCCmdKind_Word) {
        return;
    }
    uint64_t length = 0;
    if (ChildByRole(node, L"Command") != nullptr) {
        length = TotalLength(node);
    } else if (CCmdNode* fields = ChildByRole(node, L"FieldDef")) {
        length = TotalLength(*fields);
    }
    uint8_t bytes[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    size->ValuePtr()->SetValue(CMCByte(bytes, kind == MCCmdKind_Word ? 2 : 1));
}

void Concatenate(const CCmdNode& node, std::vector<uint8_t>& out)
{
    for (const auto& entry : node.Entries()) {
        if (KeyIs(entry.first, L"Reply")) {
            continue;
        }
        const auto& bytes = entry.second->ValuePtr()->Bytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
        Concatenate(*entry.second, out);
    }
}

constexpr int kMaxDepth = 32;
}  // namespace

CPrtCtrlCmd::CPrtCtrlCmd(const CDefNode& definition)
{
    CPrtCtrlCmdData rootValue = CPrtCtrlCmdData::FromElement(definition.GetValue());
    const uint16_t kind = rootValue.Kind();
    m_root.SetValue(std::move(rootValue));
    BuildChildren(definition, m_root, kind);
}

uint32_t CPrtCtrlCmd::GetCommandKind() const
{
    switch (m_root.ValuePtr()->Kind()) {
    case MCCmdKind_Dorvan: return MCCommandKind_PrinterLanguage;
    case MCCmdKind_Remote: return MCCommandKind_Remote;
    case MCCmdKind_D4: return MCCommandKind_D4;
    default: return 0;
    }
}

CCmdNode* CPrtCtrlCmd::GetFieldDef() { return m_root.FindPtr(L"FieldDef"); }

CCmdNode& CPrtCtrlCmd::GetField(CCmdNode* fieldList, const std::wstring& key)
{
    CCmdNode* list = fieldList ? fieldList : GetFieldDef();
    if (list == nullptr) {
        throw -1;
    }
    return list->Find(key);
}

CCmdNode* CPrtCtrlCmd::AddField(CCmdNode* node, const std::wstring& key)
{
    CCmdNode* owner = NodeOrRoot(node);
    CCmdNode* list = owner->FindPtr(L"FieldDef");
    if (list == nullptr) {
        return nullptr;
    }
    CCmdNode* tmpl = list->FindPtr(key);
    if (tmpl == nullptr) {
        return nullptr;
    }
    CCmdNode instance(*tmpl);
    Reload(instance, 0);
    if (instance.ValuePtr()->Kind() == MCCmdKind_Array) {
        return &list->Add(key + L"_" + std::to_wstring(FirstFreeElementIndex(*list, key)), std::move(instance));
    }
    *tmpl = std::move(instance);
    return tmpl;
}

CCmdNode* CPrtCtrlCmd::GetArrayElement(CCmdNode* node, const std::wstring& fieldKey, int index)
{
    CCmdNode* list = NodeOrRoot(node)->FindPtr(L"FieldDef");
    if (list == nullptr || index < 0) {
        return nullptr;
    }
    CCmdNode* tmpl = list->FindPtr(fieldKey);
    if (tmpl == nullptr || tmpl->ValuePtr()->Kind() != MCCmdKind_Array) {
        return nullptr;
    }
    return list->FindPtr(fieldKey + L"_" + std::to_wstring(index));
}

int CPrtCtrlCmd::GetArrayCount(CCmdNode* node, const std::wstring& key)
{
    CCmdNode* list = NodeOrRoot(node)->FindPtr(L"FieldDef");
    if (list == nullptr) {
        return 0;
    }
    int n = 0;
    while (list->Has(key + L"_" + std::to_wstring(n))) {
        ++n;
    }
    return n;
}

CPrtCtrlCmdData* CPrtCtrlCmd::GetParam(CCmdNode* node, const std::wstring& key)
{
    CCmdNode* child = NodeOrRoot(node)->FindPtr(key);
    return child ? child->ValuePtr() : nullptr;
}

CPrtCtrlCmdData* CPrtCtrlCmd::GetFieldParam(CCmdNode* node, const std::wstring& fieldKey,
                                            const std::wstring& paramKey, int index)
{
    CCmdNode* list = NodeOrRoot(node)->FindPtr(L"FieldDef");
    if (list == nullptr) {
        return nullptr;
    }
    CCmdNode* field = list->FindPtr(fieldKey);
    if (field == nullptr) {
        return nullptr;
    }
    switch (field->ValuePtr()->Kind()) {
    case MCCmdKind_Static:
    case MCCmdKind_Dynamic:
        return GetParam(field, paramKey);
    case MCCmdKind_Array: {
        if (index < 0) {
            return nullptr;
        }
        CCmdNode* instance = list->FindPtr(fieldKey + L"_" + std::to_wstring(index));
        return instance ? GetParam(instance, paramKey) : nullptr;
    }
    default:
        return nullptr;
    }
}

bool CPrtCtrlCmd::GetByteData(CCmdNode* node, CMCByte& out)
{
    CCmdNode* target = NodeOrRoot(node);
    if (target == &m_root) {
        ComputeLengths(m_root);
    }
    std::vector<uint8_t> bytes;
    Concatenate(*target, bytes);
    out = CMCByte(std::move(bytes));
    return true;
}

bool CPrtCtrlCmd::GetParamNames(CCmdNode* node, std::vector<std::wstring>& names)
{
    names.clear();
    for (const auto& entry : NodeOrRoot(node)->Entries()) {
        if (entry.second->ValuePtr()->Kind() != 0) {
            names.push_back(entry.first);
        }
    }
    return !names.empty();
}

bool CPrtCtrlCmd::GetFieldsWithData(CCmdNode* node, std::vector<std::wstring>& names)
{
    names.clear();
    CCmdNode* list = NodeOrRoot(node)->FindPtr(L"FieldDef");
    if (list != nullptr) {
        for (auto& entry : list->Entries()) {
            CMCByte bytes;
            GetByteData(entry.second.get(), bytes);
            if (!bytes.IsEmpty()) {
                names.push_back(entry.first);
            }
        }
    }
    return !names.empty();
}

size_t CPrtCtrlCmd::ParseReply(CCmdNode* node, const uint8_t* reply, size_t length)
{
    if (reply == nullptr) {
        length = 0;
    }
    return ParseNode(*NodeOrRoot(node), reply, length, length, 0);
}

size_t CPrtCtrlCmd::ParseNode(CCmdNode& node, const uint8_t* data, size_t available, uint64_t remaining, int depth)
{
    if (depth > kMaxDepth) {
        return 0;
    }
    size_t consumed = 0;
    bool commandMatched = false;
    const bool hasTerminate = ChildByRole(node, L"Terminate") != nullptr;
    auto& entries = node.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!(remaining > 0 || (commandMatched && hasTerminate))) {
            break;
        }
        const std::wstring& key = entries[i].first;
        CCmdNode& child = *entries[i].second;
        const size_t actual = available - consumed;
        const size_t left = static_cast<size_t>(std::min<uint64_t>(remaining, actual));
        if (KeyIs(key, L"FieldDef")) {
            const size_t n = ParseFieldList(node, child, data + consumed, actual, left, depth + 1);
            consumed += n;
            remaining -= std::min<uint64_t>(remaining, n);
            continue;
        }
        if (KeyIs(key, L"Command")) {
            const auto& value = child.ValuePtr()->Bytes();
            if (!value.empty()) {
                if (left < value.size() || std::memcmp(data + consumed, value.data(), value.size()) != 0) {
                    break;
                }
                consumed += value.size();
                remaining -= value.size();
            }
            commandMatched = true;
            continue;
        }
        if (KeyIs(key, L"Terminate")) {
            const size_t advance = static_cast<size_t>(std::min<uint64_t>(child.ValuePtr()->MaxSize(), actual));
            consumed += advance;
            remaining -= std::min<uint64_t>(remaining, advance);
            break;
        }
        CMCByteCommand* value = child.ValuePtr()->GetCommand();
        if (value == nullptr || remaining == 0) {
            break;
        }
        const uint64_t n = value->ReadValue(left > 0 ? data + consumed : nullptr, left);
        if (n > left) {
            break;
        }
        consumed += static_cast<size_t>(n);
        remaining -= n;
        if (KeyIs(key, L"SizeData")) {
            remaining = LittleEndian(value->Bytes(), 4);
        }
    }
    return consumed;
}

size_t CPrtCtrlCmd::ParseFieldList(CCmdNode& owner, CCmdNode& fieldList, const uint8_t* data, size_t available,
                                   uint64_t remaining, int depth)
{
    size_t consumed = 0;
    const size_t templates = fieldList.Count();
    std::vector<std::wstring> keys;
    keys.reserve(templates);
    for (size_t i = 0; i < templates; ++i) {
        keys.push_back(fieldList.KeyAt(i));
    }
    for (size_t i = 0; i < templates && remaining > 0 && consumed < available; ++i) {
        CCmdNode& tmpl = fieldList.GetAt(i);
        const uint16_t kind = tmpl.ValuePtr()->Kind();
        const size_t actual = available - consumed;
        const size_t left = static_cast<size_t>(std::min<uint64_t>(remaining, actual));
        if (kind == MCCmdKind_Dynamic) {
            CCmdNode* header = tmpl.FindPtr(L"Header");
            if (header == nullptr) {
                continue;
            }
            // The header's bytes come from its definition: values inside dynamic fields are empty.
            const CPrtCtrlCmdData definition = CPrtCtrlCmdData::FromElement(header->ValuePtr()->GetElement());
            const auto& expected = definition.Bytes();
            if (!expected.empty() &&
                (left < expected.size() || std::memcmp(data + consumed, expected.data(), expected.size()) != 0)) {
                continue;
            }
            CCmdNode* instance = AddField(&owner, keys[i]);
            if (instance == nullptr) {
                continue;
            }
            const size_t n = ParseNode(*instance, data + consumed, actual, left, depth + 1);
            consumed += n;
            remaining -= std::min<uint64_t>(remaining, n);
        } else if (kind == MCCmdKind_Array) {
            CCmdNode* size = ChildByRole(owner, L"SizeData");
            if (size == nullptr) {
                continue;
            }
            int64_t count = static_cast<int64_t>(LittleEndian(size->ValuePtr()->Bytes(), 8));
            if (CCmdNode* add = ChildByRole(owner, L"AddData")) {
                count -= static_cast<int64_t>(add->ValuePtr()->MaxSize());
            }
            while (count > 0 && remaining > 0 && consumed < available) {
                CCmdNode* instance = AddField(&owner, keys[i]);
                if (instance == nullptr) {
                    break;
                }
                const size_t now = available - consumed;
                const size_t budget = static_cast<size_t>(
                    std::min<uint64_t>({static_cast<uint64_t>(count), remaining, static_cast<uint64_t>(now)}));
                const size_t n = ParseNode(*instance, data + consumed, now, budget, depth + 1);
                if (n == 0) {
                    break;
                }
                consumed += n;
                remaining -= std::min<uint64_t>(remaining, n);
                count -= static_cast<int64_t>(n);
            }
        } else if (kind == MCCmdKind_Static) {
            const size_t n = ParseNode(tmpl, data + consumed, actual, left, depth + 1);
            consumed += n;
            remaining -= std::min<uint64_t>(remaining, n);
        }
    }
    return consumed;
}

bool GetParamUInt16(CPrtCtrlCmd* command, const std::wstring& key, uint16_t& out)
{
    if (command == nullptr) {
        return false;
    }
    CPrtCtrlCmdData* param = command->GetParam(nullptr, key);
    if (param == nullptr || param->GetCommand() == nullptr) {
        return false;
    }
    out = param->GetCommand()->ToUInt16(0);
    return true;
}

bool GetParamString(CPrtCtrlCmd* command, CCmdNode* node, const std::wstring& key, std::string& out)
{
    if (command == nullptr) {
        return false;
    }
    CPrtCtrlCmdData* param = command->GetParam(node, key);
    if (param == nullptr || param->GetCommand() == nullptr) {
        return false;
    }
    out = param->GetCommand()->ToString();
    return true;
}

bool SetParamBytes(CPrtCtrlCmd* command, const std::wstring& key, const CMCByte& value)
{
    if (command == nullptr) {
        return false;
    }
    CPrtCtrlCmdData* param = command->GetParam(nullptr, key);
    if (param == nullptr) {
        return false;
    }
    param->SetValueLimited(value);
    return true;
}

bool SetParamByte(CPrtCtrlCmd* command, const std::wstring& key, uint8_t value)
{
    return SetParamBytes(command, key, CMCByte(&value, 1));
}

bool SetParamUInt32(CPrtCtrlCmd* command, uint32_t value)
{
    return SetParamBytes(command, L"m1", CMCByte::FromUInt32(value));
}

bool SetParamUInt16(CPrtCtrlCmd* command, const std::wstring& key, uint16_t value, int order)
{
    return SetParamBytes(command, key, CMCByte::FromUInt16(value, order));
}
