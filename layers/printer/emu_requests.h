// The command families of the emulated KV470 that serve machine control's requests: identity,
// settings, cartridge chips, correction areas, histories, media table, heater, job information
// and the NVRAM (D4 and factory-over-D4 commands), and the side effects of the remote-mode and
// printer-language commands that change the printer (settings, clock, NVRAM writes).
#pragma once

#include "layers/printer/emu_printer.h"
#include "layers/printer/remote_commands.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv470emu {

// True when the command is one of these families; the reply is then in `out`. Remote-mode
// streams are only looked at for their effects and always answer false, so the printer's own
// remote family still gives its replies.
bool AnswerRequests(const char* printer, PrinterState& state, uint32_t channelKind, const uint8_t* data, size_t size,
                    Reply& out);

// The effects of remote-mode commands that a print job carried (the power-off and sleep timers);
// the caller holds the printer's state.
void ApplyJobCommands(const char* printer, const std::vector<RemoteCommand>& commands);

}  // namespace kv470emu
