// The printer events of one status poll: the event entry, what one status (or a failed poll)
// raises, and how a new list compares with the events already reported. Plain C++: the status
// monitor's polling thread calls it with the printer object's state.
#pragma once

#include "station/machinecontrol/PrinterStatusRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// One printer event (twelve 32-bit values).
struct QRMEventEntry {
    int32_t EventCode;
    int32_t Parameter[8];
    int32_t IsWarning;        // 1 warnings, 0 errors
    int32_t IsSoftEvent;      // 1: raised by the library itself
    int32_t IsResetRequired;  // 1: stays until the client answers it
};
static_assert(sizeof(QRMEventEntry) == 48, "event entry");

// Open flag bits of a printer handle that the events depend on.
enum : uint32_t {
    QRM_OPEN_FLAG_NONGENUINE_EVENT = 0x2,  // report non-genuine ink as event 22206
    QRM_OPEN_FLAG_OFFLINE_AUTO_CLEAR = 0x4,  // event 35101 clears at the first answering poll
};

// What one poll knows.
struct QRMEventInput {
    bool answering = false;          // the status request succeeded with a status record
    bool firmwareUpdating = false;   // a firmware update runs on the printer object
    int32_t lastConnectionError = 0; // machine control's last connection error
    QRMPrinterStatusRecord status{};
    uint32_t warningFlagBits = 0;    // the bits of warning 11 (1, 2, 4, 8)
    bool spoolCheck = false;         // the spool-size check runs
    uint64_t spoolSize = 0;          // largest foreign spool size, bytes
    uint32_t sizeWarning = 0;        // settings (0: the built-in limit)
    uint32_t sizeError = 0;
    uint32_t openFlags = 0;
    std::wstring printerName;        // for the log lines
};

struct QRMEventList {
    std::vector<QRMEventEntry> events;
    bool clearInkChangedFlag = false;  // the printer is to clear its ink-changed flag
    int32_t serviceCode = 0;           // the status's service code (65535 for an unknown error)
};

// The comparison of a new list with the current one.
struct QRMEventChanges {
    std::vector<QRMEventEntry> occurred;
    std::vector<QRMEventEntry> cleared;
    std::vector<QRMEventEntry> current;  // the new list followed by the kept software events
};

class CQRMStatusEvents {
public:
    // The spool sizes that raise 15201 and 25202 when the settings give none.
    static constexpr uint64_t kDefaultSizeWarning = 0xA0000000ull;
    static constexpr uint64_t kDefaultSizeError = 0xC0000000ull;

    struct InkLists {
        std::vector<int32_t> a, b, c, d, nonGenuine;  // slot numbers
    };

    static QRMEventList CreateEventList(const QRMEventInput& input);
    // Whether a poll counts as answering: a poll whose request succeeded still does not while
    // the only current event is 35101 of a printer that was answering at open, no firmware
    // update runs, and the handle did not ask for the automatic clear (open flag 0x4); the
    // client's answer to 35101 ends it.
    static bool PollAnswering(bool requestSucceeded, bool firmwareUpdating, const std::vector<QRMEventEntry>& current,
                              bool offlineAtOpen, uint32_t openFlags);
    // Sorts one ink slot into the lists of the ink error.
    static void CheckInkError(int slot, const QRMPrinterStatusRecord& status, InkLists& lists);
    static QRMEventChanges CompareEventLists(const std::vector<QRMEventEntry>& current,
                                             const std::vector<QRMEventEntry>& fresh);
    // The log name of an ink slot: "Y", "LC", "C", "LM", "BK", "M", "U" for any other.
    static const char* InkSlotName(int slot);
};
