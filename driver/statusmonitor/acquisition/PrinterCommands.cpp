/*
 * Builds printer commands as raw bytes and, for a network printer, hides them in the object
 * identifier of an SNMP GetRequest. BuildForRoad picks the form; both network forms append the
 * encoded command to a private object identifier and share MakeSnmpPacket. UnwrapSnmpReply goes
 * the other way and takes the printer's answer out of the GetResponse. Nothing here sends or keeps
 * state.
 */
#include "driver/statusmonitor/acquisition/PrinterCommands.h"

namespace {

// The length field counts the parameters alone, not the four head bytes, and goes out low byte
// first.
CommandBytes Command(char a, char b, std::initializer_list<uint8_t> params) {
    CommandBytes out = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(params.size() & 0xFF),
                        static_cast<uint8_t>(params.size() >> 8)};
    out.insert(out.end(), params.begin(), params.end());
    return out;
}

std::vector<uint32_t> Enterprise(const SnmpCommandSettings& s) { return {1, 3, 6, 1, 4, 1, s.enterpriseNumber}; }

}  // namespace

CommandBytes CleaningErrorCommand(uint8_t type) { return Command('c', 'c', {type}); }
CommandBytes CartridgeInfoIA00Command() { return Command('i', 'a', {0}); }
CommandBytes AppletDataCommand() { return Command('c', 'd', {0}); }
CommandBytes StatusProbeCommand() { return Command('s', 't', {1}); }
CommandBytes ReplacementResetCommand() { return Command('e', 'x', {0, 0, 0, 0, 0x19, 0}); }
CommandBytes InkCartridgeInfoCommand(uint8_t slot) { return Command('i', 'i', {1, slot}); }

CommandBytes ResetRJCommand(uint32_t flags, uint8_t jobNameType, const uint8_t* table, size_t n) {
    // The 6 covers the zero byte, the job name type and the four flag bytes: a table of 64 bytes
    // gives 70, sent as 46 00. The length counts n even for a null table, so a null table goes
    // with n = 0.
    const size_t params = n + 6;
    CommandBytes out = {'r', 'j', static_cast<uint8_t>(params & 0xFF), static_cast<uint8_t>(params >> 8), 0, jobNameType,
                        static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags >> 16),
                        static_cast<uint8_t>(flags >> 24)};
    if (table != nullptr) out.insert(out.end(), table, table + n);
    return out;
}

std::vector<uint32_t> D4CommandOid(const SnmpCommandSettings& s) {
    auto oid = Enterprise(s);
    oid.insert(oid.end(), {1, 2, 2, 44, 1, 1, 2, 1});
    return oid;
}

std::vector<uint32_t> LegacyCommandOid(const SnmpCommandSettings& s) {
    auto oid = Enterprise(s);
    oid.insert(oid.end(), {1, 2, 2, 40, 1, 1, 2});
    return oid;
}

std::vector<uint8_t> EncodeCommandBytes(const CommandBytes& command) {
    std::vector<uint8_t> out;
    for (uint8_t b : command) AppendSubId(out, b);
    return out;
}

std::vector<uint8_t> MakeSnmpPacket(const SnmpCommandSettings& s, const std::vector<uint8_t>& oidBytes) {
    CSnmpMessage m;
    // An empty vector is the failure result, here and when encoding fails, so callers test for it
    // before sending.
    if (!m.SetCommunity(s.community)) return {};
    m.version = 0;
    m.pduTag = SNMP_GET_REQUEST;
    m.requestId = 1;
    m.bindings = std::make_unique<CBerObject>(BER_SEQUENCE);
    CBerObject& binding = m.bindings->AddChild(std::make_unique<CBerObject>(BER_SEQUENCE));
    binding.AddChild(std::make_unique<CBerObject>(BER_OBJECT_ID, oidBytes));
    // A GetRequest carries no value, so the binding's second child is NULL; the printer puts its
    // answer in that place.
    binding.AddChild(std::make_unique<CBerObject>(BER_NULL));
    if (m.Encode() != 0) return {};
    return m.packet;
}

std::vector<uint8_t> BuildNetWkMibD4(const SnmpCommandSettings& s, const CommandBytes& command) {
    std::vector<uint8_t> oid = EncodeObjectId(D4CommandOid(s));
    const std::vector<uint8_t> cmd = EncodeCommandBytes(command);
    oid.insert(oid.end(), cmd.begin(), cmd.end());
    return MakeSnmpPacket(s, oid);
}

std::vector<uint8_t> BuildNetWk(const SnmpCommandSettings& s, const CommandBytes& command) {
    std::vector<uint8_t> oid = EncodeObjectId(LegacyCommandOid(s));
    const uint32_t length = static_cast<uint32_t>(command.size());
    // L + 3 counts the sub-identifiers that follow it: 8, 0, L and the L command bytes. The
    // five-byte status probe gives 8, 8, 0, 5 and then its bytes.
    for (uint32_t sub : {length + 3, 8u, 0u, length}) AppendSubId(oid, sub);
    const std::vector<uint8_t> cmd = EncodeCommandBytes(command);
    oid.insert(oid.end(), cmd.begin(), cmd.end());
    return MakeSnmpPacket(s, oid);
}

std::vector<uint8_t> BuildForRoad(CommandRoad road, const SnmpCommandSettings& s, const CommandBytes& command) {
    switch (road) {
    case CommandRoad::D4: return BuildNetWkMibD4(s, command);
    case CommandRoad::Legacy: return BuildNetWk(s, command);
    default: return command;
    }
}

bool DeviceIdListsD4(const std::string& deviceId) {
    const size_t at = deviceId.find("CMD:");
    if (at == std::string::npos) return false;
    const size_t start = at + 4;
    const size_t end = deviceId.find(';', start);
    // From "MFG:X;CMD:AB,D4;CLS:P" this takes "AB,D4". A field without a closing semicolon runs to
    // the end of the id.
    const std::string field = deviceId.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return field.find("D4") != std::string::npos;
}

int32_t UnwrapSnmpReply(const uint8_t* packet, size_t n, std::vector<uint8_t>& reply, uint8_t& errorStatus) {
    // Cleared first, so a result of 0 comes with an empty reply. errorStatus keeps the caller's
    // value when the packet does not decode.
    reply.clear();
    CSnmpMessage m;
    if (m.Decode(packet, n) != 0) return 0;  // "Packet result error"
    errorStatus = m.errorStatus;
    if (m.errorStatus != 0 || m.errorIndex != 0) return 0;
    const auto& list = m.bindings->Children();
    if (list.size() != 1) return 0;
    const auto& binding = list[0]->Children();
    if (binding.empty()) return 0;
    // The value is the binding's last child. Content 00 73 74 gives the reply 73 74 and the result
    // 2.
    const std::vector<uint8_t>& value = binding.back()->Content();
    if (value.size() <= 1) return 0;
    reply.assign(value.begin() + 1, value.end());
    return static_cast<int32_t>(reply.size());
}
