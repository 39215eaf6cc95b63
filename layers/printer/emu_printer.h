// The emulated KV470: what it answers to the bytes a channel sends. One handler per command
// family (D4 commands, factory commands over D4, remote-mode commands, printer-language
// sequences); a later family joins by adding its handler to the dispatch in emu_printer.cpp.
#pragma once

#include "layers/printer/emu_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv470emu {

using Bytes = std::vector<uint8_t>;

// A reply the printer gives, with the forms it can take under a "BUSY" or "NA" answer.
struct Reply {
    bool present = false;
    Bytes bytes;
    Bytes busy;  // the command's "BUSY" form
    Bytes na;    // the command's "NA" form
};

// The printer's answer to the bytes of one send on a channel of that kind.
Reply Answer(PrinterState& state, uint32_t channelKind, const uint8_t* data, size_t size);

// The binary status reply for the current state ("st" with payload 01); with driverFields the
// form with the fields that the driver keeps besides machine control's (payload 03), which
// machine control's decoder, knowing only its own fields, refuses.
Bytes StatusReply(const PrinterState& state, bool driverFields = false);
// The ASCII form: "@BDC ST\r\n", items ST, ER, WR, IQ, INK, then 0x0C (also "st" with payload 02).
Bytes AsciiStatusReply(const PrinterState& state);

// The working state of maintenance and jobs (see KvEmuSetWorkPolls): a cleaning or nozzle check
// begins, the pending spooler job is printed, and a status request passes.
void StartWork(PrinterState& state);
void PrintPendingJob(PrinterState& state);
void TickWork(PrinterState& state);

}  // namespace kv470emu
