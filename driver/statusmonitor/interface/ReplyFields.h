// Fields of the printer's answers as the status module reads them: the model field of an IEEE
// 1284 device id and the choice of a channel from the bidirectional library's channel list.
// Everything is read within the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text after "MDL:" up to the next ";"; empty without "MDL:" or without a ";" after it.
std::string DeviceIdModel(const char* deviceId, size_t length);

// A channel of the library's list (8-byte rows: number, mode, card information).
struct ChannelChoice {
    uint32_t channel = 0;
    uint16_t mode = 0;
};

// The first target (in the order given) that has a row in the list whose number equals it and
// whose mode has `modeBit` set; rows counted up to `rows` and within `bytes`. False when no
// target has one.
bool ChooseChannel(const uint8_t* list, size_t bytes, int32_t rows, const uint32_t* targets, size_t targetCount,
                   uint16_t modeBit, ChannelChoice& out);

// The status channels the status getter opens, in order of preference.
extern const uint32_t kStatusGetterChannels[5];
