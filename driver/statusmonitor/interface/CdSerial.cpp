#include "driver/statusmonitor/interface/CdSerial.h"

#include <cstdio>
#include <cstring>
#include <string>

void CdCommand(uint8_t dataNumber, uint8_t out[5]) {
    out[0] = 0x63;
    out[1] = 0x64;
    out[2] = 0x01;
    out[3] = 0x00;
    out[4] = dataNumber;
}

bool AcceptableSerial(const uint8_t* serial, size_t length) {
    if (serial == nullptr || length < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const uint8_t c = serial[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

int32_t FindCdSerial(const uint8_t* reply, size_t length, uint8_t dataNumber, CdSerial& out) {
    out = CdSerial{};
    if (reply == nullptr) return -60;
    char tag[8];
    std::snprintf(tag, sizeof(tag), "cd:%02u", static_cast<unsigned>(dataNumber));
    const size_t tagLength = std::strlen(tag);
    const std::string text(reinterpret_cast<const char*>(reply), length);
    const size_t at = text.find(tag);
    if (at == std::string::npos) return -60;
    const size_t after = at + tagLength;
    if (text.compare(after, 3, ":NA") == 0) return -60;
    if (text.compare(after, 5, ":BUSY") == 0) return -61;
    if (after + 2 > length) return -60;
    const size_t blockLength = static_cast<size_t>(reply[after] | reply[after + 1] << 8);
    if (blockLength == 0) return -60;
    const uint8_t* block = reply + after + 2;
    const size_t held = length - after - 2;  // the block's bytes the reply holds
    size_t position = 31, count = 18;
    uint8_t kind = kSerialLongForm;
    if (blockLength + 1 < held && block[blockLength] == '/') {
        kind = kSerialShortForm;
        count = 10;
        position = block[blockLength + 1] >= 17 ? 46 : 31;
    }
    if (position + count > held) return -60;
    out.bytes.assign(block + position, block + position + count);
    out.kind = kind;
    return 0;
}
