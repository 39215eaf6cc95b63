/*
 * Turns one printer status record into event entries and works out which of them are new or gone
 * since the last poll. CQRMStatusMonitor::CheckStatus calls the parts in order: PollAnswering
 * decides whether the poll counts, CreateEventList builds the fresh list, and CompareEventLists
 * sets it against the active one. The merged list that comes back is the active list of the next
 * poll. The functions are static and keep no state between calls, so the caller holds the active
 * list and does the locking.
 */
#include "station/sdk/QRMStatusEvents.h"

#include "common/ZULLog.h"

#include <cstring>

namespace {

// The empty braces zero the parameters and IsSoftEvent. CompareEventLists relies on both: unused
// parameters compare equal from poll to poll, and the entry is not kept as a software event once
// the status stops raising it.
QRMEventEntry Event(int32_t code, int32_t isWarning = 0, int32_t isResetRequired = 0)
{
    QRMEventEntry e{};
    e.EventCode = code;
    e.IsWarning = isWarning;
    e.IsResetRequired = isResetRequired;
    return e;
}

// An event whose parameters are slot numbers plus 1.
QRMEventEntry SlotEvent(int32_t code, const std::vector<int32_t>& slots, int32_t isWarning = 0,
                        int32_t isResetRequired = 0)
{
    QRMEventEntry e = Event(code, isWarning, isResetRequired);
    // At most eight slots fit. The plus 1 lets a zero parameter mean "no slot": slots {0, 4} give
    // parameters 1, 5 and then six zeros.
    for (size_t i = 0; i < slots.size() && i < 8; ++i) e.Parameter[i] = slots[i] + 1;
    return e;
}

int32_t FatalEvent(int32_t serviceCode)
{
    switch (serviceCode) {
    case 4354:
        return 32101;
    case 5458:
        return 32102;
    case 5170:
        return 32103;
    case 5138:
        return 32104;
    default:
        // 39901 also stands for an unknown error code in CreateEventList. Parameter 0 tells the
        // two apart: the record's own service code here, 65535 there.
        return 39901;
    }
}

bool SameEntry(const QRMEventEntry& a, const QRMEventEntry& b)
{
    // The identity of an event is its code plus all eight parameters. The warning, software and
    // reset marks take no part in it.
    return a.EventCode == b.EventCode && std::memcmp(a.Parameter, b.Parameter, sizeof(a.Parameter)) == 0;
}

}  // namespace

const char* CQRMStatusEvents::InkSlotName(int slot)
{
    static const char* const names[6] = {"Y", "LC", "C", "LM", "BK", "M"};
    return slot >= 0 && slot < 6 ? names[slot] : "U";
}

// The slot indexes the record unchecked, so the caller keeps it within 0 to 5. A slot lands in one
// list at most, and CreateEventList picks the event from the lists that are not empty.
void CQRMStatusEvents::CheckInkError(int slot, const QRMPrinterStatusRecord& status, InkLists& lists)
{
    const QRMInkSlot& ink = status.ink[slot];
    switch (ink.state) {
    case 5:
        lists.a.push_back(slot);
        break;
    case 2:
    case 3:
    case 4:
        lists.b.push_back(slot);
        break;
    case 0:
        // State 0 counts only with a raw value of 0; with any other raw value the slot goes into
        // no list and raises nothing.
        if (ink.rawValue == 0) lists.c.push_back(slot);
        break;
    case 1:
        // Non-genuine needs the replace flag and at least one nonzero info2 value. A slot in state
        // 1 that lacks either goes into list d.
        if (ink.replaceFlag != 0 && (ink.info2First != 0 || ink.info2Second != 0)) {
            lists.nonGenuine.push_back(slot);
        } else {
            lists.d.push_back(slot);
        }
        break;
    default:
        break;
    }
}

QRMEventList CQRMStatusEvents::CreateEventList(const QRMEventInput& in)
{
    QRMEventList out;
    const QRMPrinterStatusRecord& st = in.status;
    const wchar_t* name = in.printerName.c_str();
    // Copied whatever the error code is, so the caller can pass it on with any event; only an
    // unknown error code replaces it below.
    out.serviceCode = st.fatalServiceCode;
    // Without an answer the status is not evaluated. During a firmware update the list stays
    // empty, so the silence is not reported as 35101 and CompareEventLists clears the status
    // events raised earlier.
    if (!in.answering) {
        if (!in.firmwareUpdating) {
            QRMEventEntry e = Event(35101, 0, 1);
            // The connection error is part of the event's identity: if it changes between two
            // polls, the old 35101 is cleared and a new one occurs.
            e.Parameter[0] = in.lastConnectionError;
            out.events.push_back(e);
        }
        return out;
    }

    bool spoolError = false;
    // The record holds one error code, so this switch adds one event at most. The spool, warning
    // and state checks below run whatever it finds.
    switch (st.errorCode) {
    case 0:
        break;
    case MCPrtErr_Fatal: {
        ZUL_LOG_W(3, L"ERRORCODE : MCPrtErr_Fatal nServiceCode[%d] [%ls]", st.fatalServiceCode, name);
        QRMEventEntry e = Event(FatalEvent(st.fatalServiceCode));
        e.Parameter[0] = st.fatalServiceCode;
        out.events.push_back(e);
        break;
    }
    case 10:
        out.events.push_back(Event(21304));
        break;
    case 11:
        out.events.push_back(Event(21305));
        break;
    case 12:
        out.events.push_back(Event(21303));
        break;
    case 13:
        out.events.push_back(Event(21302));
        break;
    case MCPrtErr_InkError: {
        InkLists lists;
        for (int slot = 0; slot < 6; ++slot) CheckInkError(slot, st, lists);
        // One ink event is raised per poll, from the first list that is not empty in the order a,
        // b, c, d. With slot 1 in state 5 and slot 3 in state 2, only 22201 with parameter 2 goes
        // out. A single non-genuine slot takes precedence over all four lists.
        if (lists.nonGenuine.empty()) {
            if (!lists.a.empty()) {
                out.events.push_back(SlotEvent(22201, lists.a));
            } else if (!lists.b.empty()) {
                out.events.push_back(SlotEvent(22203, lists.b));
            } else if (!lists.c.empty()) {
                out.events.push_back(SlotEvent(22202, lists.c));
            } else if (!lists.d.empty()) {
                out.events.push_back(SlotEvent(22204, lists.d));
            }
        } else if (in.openFlags & QRM_OPEN_FLAG_NONGENUINE_EVENT) {
            out.events.push_back(SlotEvent(22206, lists.nonGenuine, 0, 1));
        } else {
            // The client did not ask for 22206, so no event is raised; CheckStatus sends the
            // printer the request that cancels its ink-changed flag instead.
            out.clearInkChangedFlag = true;
        }
        break;
    }
    case 21:
        out.events.push_back(Event(22205));
        break;
    case MCPrtErr_Residual_PaperJam:
        // A jam code other than 0 or 1 raises no event.
        if (st.paperJamCode == 0) out.events.push_back(Event(21101));
        if (st.paperJamCode == 1) out.events.push_back(Event(21102));
        break;
    case 31:
        out.events.push_back(Event(21105));
        break;
    case 32:
        out.events.push_back(Event(21108));
        break;
    case 33:
        out.events.push_back(Event(21104));
        break;
    case 34:
        out.events.push_back(Event(21103));
        break;
    case 35:
        out.events.push_back(Event(21106));
        break;
    case 36:
        out.events.push_back(Event(21109, 0, 1));
        break;
    case 40:
        out.events.push_back(Event(22402));
        break;
    case MCPrtErr_NoMainteBox:
        if (st.tankState == 2 || st.tankState == 3) out.events.push_back(Event(22403));
        if (st.tankState == 4) out.events.push_back(Event(22401));
        break;
    case 42:
        out.events.push_back(Event(22404));
        break;
    case MCPrtErr_AID:
        switch (st.aidStop) {
        case 1:
            out.events.push_back(Event(22301));
            break;
        case 2:
            out.events.push_back(Event(22302));
            break;
        case 3:
            out.events.push_back(Event(22303));
            break;
        case 5:
            out.events.push_back(Event(22305));
            break;
        case 6:
            out.events.push_back(Event(22306));
            break;
        case 7:
            out.events.push_back(Event(22311));
            break;
        default:
            break;
        }
        break;
    case 70:
        out.events.push_back(Event(21301));
        break;
    default: {
        // 65535 replaces the record's service code both in the list and in parameter 0.
        out.serviceCode = 65535;
        QRMEventEntry e = Event(39901);
        e.Parameter[0] = out.serviceCode;
        out.events.push_back(e);
        ZUL_LOG_W(1, L"ERRORCODE : Unknown 0x%X [%ls]", static_cast<unsigned>(st.errorCode), name);
        break;
    }
    }

    // A setting of 0 selects the built-in limit: 3221225472 bytes for the error, 2684354560 for
    // the warning. Reaching a limit exactly already counts.
    const uint64_t sizeError = in.sizeError ? in.sizeError : kDefaultSizeError;
    const uint64_t sizeWarning = in.sizeWarning ? in.sizeWarning : kDefaultSizeWarning;
    if (in.spoolCheck && in.spoolSize >= sizeError) {
        out.events.push_back(Event(25202));
        spoolError = true;
        ZUL_LOG_W(3, L"Job Size Errror JobSize[%llu] [%ls]", static_cast<unsigned long long>(in.spoolSize), name);
    }

    // Low-ink codes are gathered first so that one 12201 names all the slots. The codes do not
    // follow slot order: 4, 3, 2 are slots 0, 1, 2, while 5, 6, 7 are slots 3, 4, 5. Codes 4 and 7
    // together give parameters 1 and 6.
    std::vector<int32_t> lowInk;
    // The count comes from the record, so it is capped at 16 before it bounds the reads of
    // warningCodes.
    const int count = st.warningCount < 16 ? st.warningCount : 16;
    for (int i = 0; i < count; ++i) {
        const int32_t code = st.warningCodes[i];
        switch (code) {
        case 0:
            break;
        case 2:
            lowInk.push_back(2);
            break;
        case 3:
            lowInk.push_back(1);
            break;
        case 4:
            lowInk.push_back(0);
            break;
        case 5:
            lowInk.push_back(3);
            break;
        case 6:
            lowInk.push_back(4);
            break;
        case 7:
            lowInk.push_back(5);
            break;
        case 8:
            out.events.push_back(Event(12401, 1));
            break;
        case 10:
            out.events.push_back(Event(12307, 1));
            break;
        case 11: {
            // Code 11 alone does not say what is wrong; the flag bits do, with one event for each
            // set bit. Bits 1 and 4 (value 5) give 12101 and 12103, and no set bit gives no event.
            static const int32_t bits[4][2] = {{1, 12101}, {2, 12102}, {4, 12103}, {8, 12104}};
            for (const auto& bit : bits) {
                if (in.warningFlagBits & static_cast<uint32_t>(bit[0])) out.events.push_back(Event(bit[1], 1));
            }
            break;
        }
        case 12:
            out.events.push_back(Event(11311, 1));
            break;
        default:
            ZUL_LOG_W(1, L"WarningCODE : Unknown 0x%X [%ls]", static_cast<unsigned>(code), name);
            break;
        }
    }
    if (!lowInk.empty()) out.events.push_back(SlotEvent(12201, lowInk, 1));
    // The warning is left out when 25202 was raised above. With the built-in limits, 3000000000
    // bytes give 15201 only.
    if (in.spoolCheck && !spoolError && in.spoolSize >= sizeWarning) {
        out.events.push_back(Event(15201, 1));
        ZUL_LOG_W(3, L"Job Size Warning JobSize[%llu] [%ls]", static_cast<unsigned long long>(in.spoolSize), name);
    }
    if (st.stStateValid && st.eState == 5) out.events.push_back(Event(12310, 1));
    return out;
}

bool CQRMStatusEvents::PollAnswering(bool requestSucceeded, bool firmwareUpdating,
                                     const std::vector<QRMEventEntry>& current, bool offlineAtOpen, uint32_t openFlags)
{
    if (!requestSucceeded) return false;
    // The list must hold 35101 and nothing else. An empty list, as at the first poll, or a second
    // event beside it lets the poll count as answering.
    const bool onlyOffline = current.size() == 1 && current[0].EventCode == 35101;
    return firmwareUpdating || !onlyOffline || offlineAtOpen || (openFlags & QRM_OPEN_FLAG_OFFLINE_AUTO_CLEAR) != 0;
}

// Occurred goes by whole entries, while the fate of an old entry depends first on its code. If
// 12201 with parameter 1 becomes 12201 with 1 and 6, the old entry is cleared and the new one
// occurs in the same comparison.
QRMEventChanges CQRMStatusEvents::CompareEventLists(const std::vector<QRMEventEntry>& current,
                                                    const std::vector<QRMEventEntry>& fresh)
{
    QRMEventChanges out;
    for (const auto& entry : fresh) {
        bool known = false;
        for (const auto& old : current) known = known || SameEntry(old, entry);
        if (!known) out.occurred.push_back(entry);
    }
    std::vector<QRMEventEntry> kept;
    for (const auto& old : current) {
        bool sameCode = false, same = false;
        for (const auto& entry : fresh) {
            sameCode = sameCode || entry.EventCode == old.EventCode;
            same = same || SameEntry(old, entry);
        }
        if (sameCode) {
            if (!same) out.cleared.push_back(old);  // the code stays with other parameters
        } else if (old.IsSoftEvent) {
            // CreateEventList does not raise software events, so their absence from the fresh list
            // does not mean they ended. They stay current until something other than a poll
            // removes them.
            kept.push_back(old);
        } else {
            out.cleared.push_back(old);
        }
    }
    out.current = fresh;
    out.current.insert(out.current.end(), kept.begin(), kept.end());
    return out;
}
