#include "driver/statusmonitor/interface/ReplyFields.h"

#include <cstring>

const uint32_t kStatusGetterChannels[5] = {0x00000004, 0x10000005, 0x10010003, 0x10000003, 0x02000001};

std::string DeviceIdModel(const char* deviceId, size_t length) {
    if (deviceId == nullptr) return std::string();
    const std::string text(deviceId, strnlen(deviceId, length));
    const size_t start = text.find("MDL:");
    if (start == std::string::npos) return std::string();
    const size_t end = text.find(';', start + 4);
    if (end == std::string::npos) return std::string();
    return text.substr(start + 4, end - start - 4);
}

bool ChooseChannel(const uint8_t* list, size_t bytes, int32_t rows, const uint32_t* targets, size_t targetCount,
                   uint16_t modeBit, ChannelChoice& out) {
    if (list == nullptr || rows <= 0) return false;
    size_t count = bytes / 8;
    if (static_cast<size_t>(rows) < count) count = static_cast<size_t>(rows);
    for (size_t t = 0; t < targetCount; ++t) {
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* row = list + i * 8;
            uint32_t number;
            uint16_t mode;
            std::memcpy(&number, row, 4);
            std::memcpy(&mode, row + 4, 2);
            if (number == targets[t] && (mode & modeBit) != 0) {
                out.channel = number;
                out.mode = mode;
                return true;
            }
        }
    }
    return false;
}
