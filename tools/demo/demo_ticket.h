// The print-ticket step of the demonstration: the KV470 driver (Tavisk) installed for a queue of
// its own, its print-ticket provider reached through the print-ticket service stand-in, and the
// provider's answers for the queue (capabilities, a ticket to DEVMODE, the queue's DEVMODE to a
// ticket, a validation that resolves a conflict).
#pragma once

#include <string>

#include "tools/demo/demo_steps.h"

namespace kvdemo {

struct TicketRun {
    std::size_t capabilityChars = 0;
    int capabilityFeatures = 0;
    short orientation = 0;
    short copies = 0;
    long validateResult = 0;
};

bool RunTicketStep(TicketRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
