// The printer's target key in the current user's local target list, made or found for the
// tray-icon start-up: "Name", "Setting" 0 and "Timer" 10.
#pragma once

#include <cstddef>

constexpr size_t kTargetPathChars = 260;

// Finds the key that names the printer (compared without case; the lowest such number), else
// makes the key of the first free number, and writes "Name", "Setting" 0 and "Timer" 10 into
// it (its other values stay). The key's full path goes into the buffer; its length, or -1 when
// the list or the key cannot be made, a write fails or the path does not fit.
int CreateMonitoringReg(const wchar_t* printer, wchar_t* path, size_t pathChars);
