// Small readers of the status module's texts: two-digit byte values of the launcher's pop-up
// parameters and the parameter file named by an old tray-icon start entry.
#pragma once

#include <cstdint>
#include <string>

// 1 and the value of two characters in base 10 or 16; 0 when a character is not a digit of the
// base or the base is another.
int ParseTwoDigitByte(const wchar_t* two, uint8_t* out, int base);
// The path in double quotation marks after the entry's "/F" option (also "/FU"): the tray
// program's parameter file. Empty without "/F" or without a quoted path after it.
std::wstring ParameterFileOfRunEntry(const std::wstring& entry);
