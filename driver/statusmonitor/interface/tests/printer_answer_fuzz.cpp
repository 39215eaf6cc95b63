// Fuzz target: the printer's answers as the status module reads them: the device id's model
// field, the channel list, an SNMP response's D4 answer and a firmware-version reply; each read
// from a copy of exactly the bytes given.
#include "driver/statusmonitor/interface/AppletAnswers.h"
#include "driver/statusmonitor/interface/CdSerial.h"
#include "driver/statusmonitor/interface/D4Answers.h"
#include "driver/statusmonitor/interface/ReplyFields.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.empty() ? nullptr : bytes.data();

    const std::string model = DeviceIdModel(reinterpret_cast<const char*>(p), size);
    if (model.size() > size || model.find(';') != std::string::npos) std::abort();

    ChannelChoice choice;
    const int32_t rows = size > 0 ? static_cast<int32_t>(bytes[0]) - 8 : 0;
    if (ChooseChannel(p, size, rows, kStatusGetterChannels, 5, 0x0004, choice) && (choice.mode & 0x0004) == 0)
        std::abort();

    std::vector<uint8_t> answer;
    if (D4AnswerOfResponse(p, size, answer) && (answer.empty() || answer.size() >= size)) std::abort();

    std::vector<uint8_t> version;
    // The version is the reply less its "vi:00:" and ";" 0C, and less the reply header when it
    // has one.
    const bool headed = size >= 9 && std::memcmp(p, "@BDC PS\r\n", 9) == 0;
    if (FirmwareVersionOfReply(p, size, version) && version.size() + 8 + (headed ? 9 : 0) != size) std::abort();

    // The applet answers: data and blocks only from the answer's bytes.
    IsParamError(p, size);
    uint32_t id = 0;
    CheckVersion(p, size, &id, size % 2 == 0);
    std::vector<uint8_t> out(70000);
    for (size_t offset : {size_t{13}, size_t{14}}) {
        uint32_t room = static_cast<uint32_t>(out.size());
        if (GetData(out.data(), &room, p, size, offset, offset + 2) == 1 &&
            (offset + 2 + (p[offset] | p[offset + 1] << 8)) > size)
            std::abort();
    }
    uint32_t room = 128;
    GetDataEx(out.data(), &room, p, size);
    uint32_t blocks = 0;
    ExpansionBlockCount(p, size, blocks);

    // The serial of a "cd" reply lies within the reply.
    CdSerial serial;
    if (FindCdSerial(p, size, 0, serial) == 0 && (serial.bytes.size() != 10 && serial.bytes.size() != 18))
        std::abort();
    AcceptableSerial(p, size);

    // A command of the input's bytes: a packet is built only within the identifier's bound.
    const std::vector<uint8_t> packet = BuildD4CommandPacket(p, size);
    if (!packet.empty() && size > kD4MaxObjectIdBytes) std::abort();
    return 0;
}
