// The merge of a delta print ticket over a base ticket, as the print-ticket service makes it
// before it asks the provider to validate the result: each element child of the delta's root (a
// Feature, ParameterInit or Property) takes the place of the base root's child of the same kind
// and name, or is appended when the base has none. Kinds and names are compared by namespace
// URI in scope, so the two tickets may use different prefixes; the copied element declares the
// delta's bindings it needs. Plain C++ over the provider's document model.
#pragma once

#include <string>

#include "driver/ui/ticket/XmlDom.h"

namespace kv::layers {

enum class TicketMergeResult {
    Merged,
    BaseFormat,   // the base is no framework PrintTicket (or not well-formed, or has a DTD)
    DeltaFormat,  // the same for the delta
};

// The merged ticket's text in `merged` (untouched unless Merged).
TicketMergeResult MergeTickets(std::u16string_view base, std::u16string_view delta, std::u16string& merged);

}  // namespace kv::layers
