// Keep-awake while the printer works: one process-wide count of accepted printer work, and a
// thread that tells the system it is required while the count is above 0.
#pragma once

// Raises the count; the first raise starts the keep-awake thread.
void QRMKeepAwakeRequest();
// Lowers the count by 1 when above 0 (clear: sets it to 0), then wakes the keep-awake thread.
void QRMKeepAwakeRelease(bool clear);
// The count now (tests and logs).
int QRMKeepAwakeCount();
// Keep-awake threads running now.
int QRMKeepAwakeThreads();
