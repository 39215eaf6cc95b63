// The request status word of the print pipeline (pages, documents, jobs, notification jobs):
// its bits, the transitions of each status operation and the predicates the print processor's
// threads decide by. Plain C++: the request classes apply them under their status lock.
#pragma once

#include <cstdint>

enum : uint32_t {
    REQ_STATUS_SPOOLING = 0x1,           // the data is being handed to the spooler
    REQ_STATUS_PRINTING = 0x2,           // the printer reports the request's document printing
    REQ_STATUS_RETRY = 0x10,             // a printer error with job retry hit the request
    REQ_STATUS_ABORT = 0x20,             // a printer error with job abort hit the request
    REQ_STATUS_CANCEL_REQUEST = 0x100,   // the application asked to cancel
    REQ_STATUS_CANCELING = 0x200,        // the cancel was carried out; the end is not yet seen
    REQ_STATUS_COMPLETE = 0x10000,       // ended: printed
    REQ_STATUS_CANCELED = 0x20000,       // ended: canceled
    REQ_STATUS_ERROR = 0x40000,          // ended: failed
    REQ_STATUS_END_MASK = 0xF0000,
    REQ_STATUS_NOTIFIED = 0x1000000,     // the end has been processed
};

// Completion results of QRMPrintCompletionData.
enum : int32_t {
    QRM_PRINT_COMPLETE_RESULT_SUCCESS = 0,
    QRM_PRINT_COMPLETE_RESULT_CANCEL = 1,
    QRM_PRINT_COMPLETE_RESULT_FAILED = 2,
};

namespace qrmstatus {

// Transitions (the new word from the old one).
constexpr uint32_t Printing(uint32_t s) { return (s & ~0xDu) | REQ_STATUS_PRINTING; }
constexpr uint32_t CancelRequest(uint32_t s) { return (s & ~0xE00u) | REQ_STATUS_CANCEL_REQUEST; }
constexpr uint32_t Canceling(uint32_t s) { return (s & ~0xD00u) | REQ_STATUS_CANCELING; }
constexpr uint32_t RetryEvent(uint32_t s) { return (s & ~0xE0u) | REQ_STATUS_RETRY; }
constexpr uint32_t AbortEvent(uint32_t s) { return (s & ~0xD0u) | REQ_STATUS_ABORT; }
constexpr uint32_t Complete(uint32_t s) { return (s & ~0xE000Fu) | REQ_STATUS_COMPLETE; }
constexpr uint32_t CompleteCancel(uint32_t s) { return (s & ~0xD000Fu) | REQ_STATUS_CANCELED; }
constexpr uint32_t CompleteError(uint32_t s) { return (s & ~0xB000Fu) | REQ_STATUS_ERROR; }
constexpr uint32_t Notified(uint32_t s) { return s | REQ_STATUS_NOTIFIED; }

// Predicates.
constexpr bool IsEnded(uint32_t s) { return (s & REQ_STATUS_END_MASK) != 0; }
constexpr bool IsNotStarted(uint32_t s) { return s == 0; }
constexpr bool IsPrinting(uint32_t s) { return (s & REQ_STATUS_PRINTING) != 0 && !IsEnded(s); }
constexpr bool IsCancelRequested(uint32_t s) { return (s & REQ_STATUS_CANCEL_REQUEST) != 0 && !IsEnded(s); }
constexpr bool IsCanceling(uint32_t s) { return (s & REQ_STATUS_CANCELING) != 0 && !IsEnded(s); }
constexpr bool IsNotified(uint32_t s) { return (s & REQ_STATUS_NOTIFIED) != 0; }
constexpr bool IsWaitingNotify(uint32_t s) { return IsEnded(s) && !IsNotified(s); }
constexpr bool IsEventOccured(uint32_t s) { return (s & (REQ_STATUS_RETRY | REQ_STATUS_ABORT)) != 0; }
constexpr bool IsAbortEvent(uint32_t s) { return (s & REQ_STATUS_ABORT) != 0; }
constexpr bool IsWaitRePrint(uint32_t s)
{
    return (s & REQ_STATUS_RETRY) != 0 && !IsCancelRequested(s) && !IsCanceling(s);
}

}  // namespace qrmstatus
