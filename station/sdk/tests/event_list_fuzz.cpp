// Fuzzes the events of a status: any status record, poll flags, spool size and limits, and the
// comparison of the result with a list made from the same bytes.
#include "station/sdk/QRMStatusEvents.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QRMEventInput in;
    const size_t head = 1 + 4 + 8 + 4 + 4 + 4 + 4;
    if (size < head) return 0;
    const uint8_t flags = data[0];
    in.answering = flags & 1;
    in.firmwareUpdating = flags & 2;
    in.spoolCheck = flags & 4;
    in.openFlags = (flags >> 3) & 7;
    std::memcpy(&in.warningFlagBits, data + 1, 4);
    std::memcpy(&in.spoolSize, data + 5, 8);
    std::memcpy(&in.sizeWarning, data + 13, 4);
    std::memcpy(&in.sizeError, data + 17, 4);
    std::memcpy(&in.lastConnectionError, data + 21, 4);
    const size_t rest = size - head;
    std::memcpy(&in.status, data + head, rest < sizeof(in.status) ? rest : sizeof(in.status));
    const QRMEventList list = CQRMStatusEvents::CreateEventList(in);
    // At most: one error event, the spool event, 16 warnings of four events each, low ink,
    // the spool warning and 12310.
    if (list.events.size() > 1 + 1 + 16 * 4 + 3) std::abort();
    for (const auto& e : list.events) {
        if (e.EventCode <= 0) std::abort();
    }
    const QRMEventChanges changes = CQRMStatusEvents::CompareEventLists(list.events, list.events);
    if (!changes.occurred.empty() || !changes.cleared.empty() || changes.current.size() != list.events.size())
        std::abort();
    const QRMEventChanges fromNothing = CQRMStatusEvents::CompareEventLists({}, list.events);
    if (fromNothing.occurred.size() != list.events.size()) std::abort();
    return 0;
}
