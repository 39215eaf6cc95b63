/*
 * Resets and copies a reply record: assignment restores the defaults first, then takes over the
 * three lists and the plain fields, and the copy constructor relies on that same assignment.
 */
#include "driver/statusmonitor/acquisition/StatusReply.h"

CStatusReply::CStatusReply() { Clear(); }

CStatusReply::CStatusReply(const CStatusReply& other) : CStatusReply() { *this = other; }

void CStatusReply::Clear() {
    static_cast<StatusReplyValues&>(*this) = StatusReplyValues();
    Status.AddTail(0xFF);
    Error.AddTail(0xFF);
}

CStatusReply& CStatusReply::operator=(const CStatusReply& other) {
    if (&other == this) return *this;
    Clear();
    Status.Copy(other.Status);
    Error.Copy(other.Error);
    Warning.Copy(other.Warning);
    static_cast<StatusReplyValues&>(*this) = other;
    return *this;
}
