#include "driver/statusmonitor/interface/D4Answers.h"

#include "driver/statusmonitor/acquisition/PrinterCommands.h"
#include "driver/statusmonitor/acquisition/SnmpMessage.h"

#include <cstring>

std::vector<uint8_t> BuildD4CommandPacket(const uint8_t* command, size_t length) {
    if (command == nullptr || length == 0) return {};
    const SnmpCommandSettings settings;
    std::vector<uint8_t> oid = EncodeObjectId(D4CommandOid(settings));
    const std::vector<uint8_t> bytes = EncodeCommandBytes(CommandBytes(command, command + length));
    if (oid.size() + bytes.size() > kD4MaxObjectIdBytes) return {};
    oid.insert(oid.end(), bytes.begin(), bytes.end());
    return MakeSnmpPacket(settings, oid);
}

bool D4AnswerOfResponse(const uint8_t* packet, size_t length, std::vector<uint8_t>& answer) {
    answer.clear();
    if (packet == nullptr || length == 0) return false;
    CSnmpMessage message;
    if (message.Decode(packet, length) != 0 || message.bindings == nullptr) return false;
    if (message.errorStatus != 0 || message.errorIndex != 0) return false;
    bool found = false;
    for (const auto& binding : message.bindings->Children()) {
        const auto& parts = binding->Children();
        if (parts.size() < 2) continue;
        const std::vector<uint8_t>& value = parts[1]->Content();
        if (value.size() < 2) continue;
        answer.assign(value.begin() + 1, value.end());  // the last binding with an answer counts
        found = true;
    }
    return found;
}

bool FirmwareVersionOfReply(const uint8_t* reply, size_t length, std::vector<uint8_t>& version) {
    static const uint8_t kRefused[] = {0x76, 0x69, 0x3A, 0x00, 0x3A, 0x4E, 0x41, 0x3B, 0x0C};
    static const uint8_t kBusy[] = {0x76, 0x69, 0x3A, 0x00, 0x3A, 0x42, 0x55, 0x53, 0x59, 0x3B, 0x0C};
    static const uint8_t kPsHeader[] = {'@', 'B', 'D', 'C', ' ', 'P', 'S', 0x0D, 0x0A};
    version.clear();
    if (reply == nullptr) return false;
    // The data answer comes after the printer's reply header; the version's offsets count from
    // its "vi:" ("vi:00:", the version, ";" 0C).
    if (length >= sizeof(kPsHeader) && std::memcmp(reply, kPsHeader, sizeof(kPsHeader)) == 0) {
        reply += sizeof(kPsHeader);
        length -= sizeof(kPsHeader);
    }
    if (length >= sizeof(kRefused) && std::memcmp(reply, kRefused, sizeof(kRefused)) == 0) return false;
    if (length >= sizeof(kBusy) && std::memcmp(reply, kBusy, sizeof(kBusy)) == 0) return false;
    if (length < 8) return false;
    version.assign(reply + 6, reply + length - 2);
    return true;
}
