#include "layers/logger/log_channel.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvlayers::ParsedLogRecord r;
    if (kvlayers::ParseLogRecord(data, size, r)) {
        volatile size_t sum = 0;
        for (size_t i = 0; i < r.textLength; ++i) sum = sum + static_cast<unsigned char>(r.text[i]);
        (void)sum;
    }
    return 0;
}
