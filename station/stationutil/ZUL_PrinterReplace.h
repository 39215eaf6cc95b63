// Printer ports of the EX-driver queues: each prints to a local port of its own, a file path in
// the driver job output folder ("<folder>PORT1" to "<folder>PORT256"), made through the
// spooler's local port monitor. Port names compare without regard to case.
#pragma once

#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <vector>

constexpr int kZULMaxPortNumber = 256;

// The first "<driver job folder>PORT<n>" (n = 1..256) that no record of the list uses, into out
// (512 wide characters). false when the folder cannot be read or all 256 are used.
bool MakePortName(const std::vector<ZULQueueLinkInfo>& list, wchar_t* out);
// Whether the spooler has a port of that name. enumFailed is set (and false returned) when the
// ports could not be listed: callers take that as a failure, not as a missing port.
bool IsExistProtName(const wchar_t* portName, bool& enumFailed);
// Creates the port through the local port monitor ("AddPort"); false also when it exists.
bool LocalPortMonitorAddPort(const wchar_t* portName);
// Moves the queue to the port.
bool SetQueuePort(const wchar_t* queueName, const wchar_t* portName);
// Moves the first queue of the list that sits on "NUL" to a port of its own (made and created
// when needed) and updates its record. true when no queue was on "NUL" or the move was tried
// (a failed move of the queue itself is logged); false when no port could be made or created.
bool ChangeNULPort(std::vector<ZULQueueLinkInfo>& list);
