// The request status word: each operation's transition and the predicates, as a table.
#include "station/sdk/QRMRequestStatus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Transition {
    const char* name;
    uint32_t before;
    std::function<uint32_t(uint32_t)> op;
    uint32_t after;
};

TEST(RequestStatus, Transitions) {
    using namespace qrmstatus;
    const Transition rows[] = {
        {"printing clears spooling", REQ_STATUS_SPOOLING, Printing, 0x2},
        {"printing keeps a retry", REQ_STATUS_RETRY | REQ_STATUS_SPOOLING, Printing, 0x12},
        {"printing clears the unused 0x4 and 0x8", 0xC, Printing, 0x2},
        {"canceling after the request", CancelRequest(0), Canceling, 0x200},
        {"the request after canceling", Canceling(0), CancelRequest, 0x100},
        {"retry clears abort", REQ_STATUS_ABORT, RetryEvent, 0x10},
        {"abort clears retry", REQ_STATUS_RETRY, AbortEvent, 0x20},
        {"cancel end keeps notified", REQ_STATUS_NOTIFIED | REQ_STATUS_PRINTING, CompleteCancel,
         REQ_STATUS_NOTIFIED | REQ_STATUS_CANCELED},
        {"complete over canceled", REQ_STATUS_CANCELED, Complete, REQ_STATUS_COMPLETE},
        {"error over complete keeps events and cancel", REQ_STATUS_COMPLETE | REQ_STATUS_RETRY | REQ_STATUS_CANCELING,
         CompleteError, REQ_STATUS_ERROR | REQ_STATUS_RETRY | REQ_STATUS_CANCELING},
        {"complete clears 0x80000", 0x80000 | REQ_STATUS_SPOOLING, Complete, REQ_STATUS_COMPLETE},
        {"notified adds only its bit", REQ_STATUS_ERROR, Notified, REQ_STATUS_ERROR | REQ_STATUS_NOTIFIED},
    };
    for (const Transition& r : rows) EXPECT_EQ(r.op(r.before), r.after) << r.name;
}

TEST(RequestStatus, Predicates) {
    using namespace qrmstatus;
    struct Row {
        uint32_t s;
        bool printing, cancelRequested, canceling, notified, waitingNotify, event, abort, waitRePrint;
    };
    const Row rows[] = {
        {0, false, false, false, false, false, false, false, false},
        {0x2, true, false, false, false, false, false, false, false},
        {0x10002, false, false, false, false, true, false, false, false},
        {0x100, false, true, false, false, false, false, false, false},
        {0x10100, false, false, false, false, true, false, false, false},
        {0x200, false, false, true, false, false, false, false, false},
        {0x10, false, false, false, false, false, true, false, true},
        {0x10110, false, false, false, false, true, true, false, true},
        {0x110, false, true, false, false, false, true, false, false},
        {0x210, false, false, true, false, false, true, false, false},
        {0x20, false, false, false, false, false, true, true, false},
        {0x1040000, false, false, false, true, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(IsNotStarted(r.s), r.s == 0);
        EXPECT_EQ(IsPrinting(r.s), r.printing);
        EXPECT_EQ(IsCancelRequested(r.s), r.cancelRequested);
        EXPECT_EQ(IsCanceling(r.s), r.canceling);
        EXPECT_EQ(IsNotified(r.s), r.notified);
        EXPECT_EQ(IsWaitingNotify(r.s), r.waitingNotify);
        EXPECT_EQ(IsEventOccured(r.s), r.event);
        EXPECT_EQ(IsAbortEvent(r.s), r.abort);
        EXPECT_EQ(IsWaitRePrint(r.s), r.waitRePrint);
    }
}

}  // namespace
