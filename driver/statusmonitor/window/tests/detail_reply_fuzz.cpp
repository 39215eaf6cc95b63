// The command channels' replies to the status window (the printer's answers, outside input).
#include "driver/statusmonitor/window/DetailRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAppletReply(data, size);
    ReadCleaningReply(data, size);
    ReadResetReply(data, size);
    CartridgeReplyHasList(data, size);
    CommandReplyEnablesButtons(data, size);
    return 0;
}
