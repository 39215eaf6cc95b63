#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"

#include "common/ZULLog.h"

#include <cstring>
#include <new>

namespace {
uint32_t ParseId(const std::wstring& text, bool& ok)
{
    ok = !text.empty();
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > 0xFFFFFFFFull) {
            ok = false;
            break;
        }
    }
    return static_cast<uint32_t>(value);
}

std::wstring KeyOf(const CCmdXmlElement& element)
{
    return element.HasAttribute(L"name") ? element.Attribute(L"name") : element.Name();
}

CDefNode BuildTree(const CCmdXmlElement::Ptr& element, int depth)
{
    CDefNode node(element);
    if (depth > 32) {
        return node;
    }
    for (const auto& child : element->Children()) {
        node.Add(KeyOf(*child), BuildTree(child, depth + 1));
    }
    return node;
}

bool StartsWith(const uint8_t* data, size_t length, const char* prefix, size_t prefixLength)
{
    return length >= prefixLength && std::memcmp(data, prefix, prefixLength) == 0;
}
}  // namespace

std::mutex& CPrtCtrlCmdDefMgr::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<CPrtCtrlCmdDefMgr>& CPrtCtrlCmdDefMgr::Instance()
{
    static std::unique_ptr<CPrtCtrlCmdDefMgr> instance;
    return instance;
}

CPrtCtrlCmdDefMgr* CPrtCtrlCmdDefMgr::GetInstance()
{
    std::unique_ptr<CPrtCtrlCmdDefMgr>& instance = Instance();
    if (!instance) {
        instance.reset(new (std::nothrow) CPrtCtrlCmdDefMgr());
        if (!instance) {
            ZUL_LOG(0, "failed to create instance.");
        }
    }
    return instance.get();
}

bool CPrtCtrlCmdDefMgr::IsInitialized()
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    return manager != nullptr && manager->m_initialized;
}

bool CPrtCtrlCmdDefMgr::Initialize(const std::string& utf8Text)
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    if (manager == nullptr || manager->m_initialized) {
        return false;
    }
    try {
        return manager->Build(utf8Text);
    } catch (...) {
        manager->m_commands = {};
        manager->m_replies = {};
        return false;
    }
}

void CPrtCtrlCmdDefMgr::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(Mutex());
    ZUL_LOG(5, "IN");
    Instance().reset();
    ZUL_LOG(5, "OUT");
}

bool CPrtCtrlCmdDefMgr::Build(const std::string& utf8Text)
{
    std::string error;
    CCmdXmlElement::Ptr document = CCmdXmlElement::Parse(utf8Text, &error);
    if (!document) {
        ZUL_LOG(1, "command table not loadable: %s", error.c_str());
        return false;
    }
    const wchar_t* sections[2] = {L"CommandDefine", L"ReplyDefine"};
    for (uint32_t cls = 0; cls < 5; ++cls) {
        for (int s = 0; s < 2; ++s) {
            const CCmdXmlElement::Ptr section = document->FindChild(sections[s]);
            if (!section) {
                continue;
            }
            const uint32_t wanted = s == 0 ? cls : 0x100 + cls;
            DefinitionMap& map = s == 0 ? m_commands[cls] : m_replies[cls];
            for (const auto& element : section->Children()) {
                bool ok = false;
                const uint32_t id = ParseId(element->Attribute(L"id"), ok);
                if (!ok || (id >> 16) != wanted || map.count(id) != 0) {
                    continue;
                }
                Definition definition;
                definition.tree = std::make_shared<const CDefNode>(BuildTree(element, 0));
                if (s == 1) {
                    for (const auto& entry : definition.tree->Entries()) {
                        const CPrtCtrlCmdData value = CPrtCtrlCmdData::FromElement(entry.second->GetValue());
                        if (entry.first == L"Command") {
                            definition.match.header = value.Bytes();
                        } else if (entry.first == L"SizeData") {
                            definition.match.hasSize = true;
                            definition.match.sizeLength = std::min<size_t>(value.Bytes().size(), 4);
                        } else if (entry.first == L"AddData") {
                            definition.match.addData = value.Bytes();
                        }
                    }
                }
                map.emplace(id, std::move(definition));
            }
        }
    }
    m_document = document;
    m_initialized = true;
    return true;
}

bool CPrtCtrlCmdDefMgr::CreateCommand(uint32_t id, std::unique_ptr<CPrtCtrlCmd>& out)
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    const uint32_t cls = (id >> 16) & 0xFF;
    if (manager == nullptr || cls > 4) {
        return false;
    }
    const auto found = manager->m_commands[cls].find(id);
    if (found == manager->m_commands[cls].end()) {
        return false;
    }
    out.reset(new (std::nothrow) CPrtCtrlCmd(*found->second.tree));
    return out != nullptr;
}

bool CPrtCtrlCmdDefMgr::CreateReply(uint32_t id, std::unique_ptr<CPrtCtrlCmd>& out)
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    // Reply ids carry 0x100 above the class in their high half.
    const uint32_t replyClass = (id >> 16) - 0x100;
    if (manager == nullptr || (id >> 16) < 0x100 || replyClass > 4) {
        return false;
    }
    const auto found = manager->m_replies[replyClass].find(id);
    if (found == manager->m_replies[replyClass].end()) {
        return false;
    }
    out.reset(new (std::nothrow) CPrtCtrlCmd(*found->second.tree));
    return out != nullptr;
}

int CPrtCtrlCmdDefMgr::GuessReplyClass(const uint8_t* reply, size_t length)
{
    static const char kLb[] = "@BDC LB\r";
    static const char kPs[] = "@BDC PS\r";
    if (length < 3) {
        return 0;
    }
    if (reply[0] >= 'a' && reply[0] <= 'z') {
        return 2;
    }
    if (reply[0] != '@') {
        return (reply[0] == '|' && reply[1] == '|') ? 4 : 0;
    }
    if (length > 9 && StartsWith(reply, length, kLb, 8)) {
        return 2;
    }
    if (length <= 11) {
        return 4;
    }
    if (!StartsWith(reply, length, kPs, 8)) {
        return 4;
    }
    const uint8_t a = reply[9];
    const uint8_t b = reply[10];
    if ((a == 'V' && b == 'I') || (a == 'S' && b == 'T')) {
        return 1;
    }
    return 4;
}

bool CPrtCtrlCmdDefMgr::Matches(const ReplyMatch& match, const uint8_t* reply, size_t length, size_t& replyLength)
{
    if (length < match.header.size() ||
        (!match.header.empty() && std::memcmp(reply, match.header.data(), match.header.size()) != 0)) {
        return false;
    }
    size_t end = match.header.size();
    uint64_t size = 0;
    if (match.hasSize) {
        for (size_t i = 0; i < match.sizeLength && end + i < length; ++i) {
            size |= static_cast<uint64_t>(reply[end + i]) << (8 * i);
        }
        end += match.sizeLength;
    }
    if (!match.addData.empty() && end < length) {
        if (length - end < match.addData.size() ||
            std::memcmp(reply + end, match.addData.data(), match.addData.size()) != 0) {
            return false;
        }
    }
    replyLength = end + static_cast<size_t>(size);
    return true;
}

bool CPrtCtrlCmdDefMgr::FindReply(const uint8_t* reply, size_t length, uint32_t& replyId, size_t& replyLength)
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    if (manager == nullptr || reply == nullptr || length == 0) {
        return false;
    }
    const int guess = GuessReplyClass(reply, length);
    int order[8];
    int count = 0;
    auto push = [&](int cls) {
        for (int i = 0; i < count; ++i) {
            if (order[i] == cls) return;
        }
        order[count++] = cls;
    };
    push(guess);
    if (guess == 4) {
        push(3);
    }
    for (int cls : {2, 4, 1, 3, 0}) {
        push(cls);
    }
    for (int i = 0; i < count; ++i) {
        for (const auto& entry : manager->m_replies[static_cast<size_t>(order[i])]) {
            size_t matched = 0;
            if (Matches(entry.second.match, reply, length, matched)) {
                replyId = entry.first;
                replyLength = matched;
                return true;
            }
        }
    }
    return false;
}

std::pair<size_t, size_t> CPrtCtrlCmdDefMgr::DefinitionCounts()
{
    std::lock_guard<std::mutex> lock(Mutex());
    CPrtCtrlCmdDefMgr* manager = GetInstance();
    std::pair<size_t, size_t> counts{0, 0};
    if (manager != nullptr) {
        for (const auto& map : manager->m_commands) counts.first += map.size();
        for (const auto& map : manager->m_replies) counts.second += map.size();
    }
    return counts;
}
