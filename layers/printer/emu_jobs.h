// The emulated printer's reading of the jobs it receives: every job byte goes through the
// whole-job decoder as it arrives; each page can leave a preview PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "layers/printer/job_decoder.h"

namespace kv470emu {

// Feeds job bytes of a printer to its decoder (one decoder per printer in this process); the
// remote-mode commands these bytes completed are added to `commands` when given.
void DecodeJobBytes(const char* printer, const uint8_t* data, uint32_t size,
                    std::vector<RemoteCommand>* commands = nullptr);

}  // namespace kv470emu
