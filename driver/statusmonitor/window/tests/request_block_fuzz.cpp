// The status window's request block from outside (WM_COPYDATA of any process).
#include "driver/statusmonitor/window/RequestBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StmRequest request;
    ParseRequestBlock(data, size, request);
    return 0;
}
