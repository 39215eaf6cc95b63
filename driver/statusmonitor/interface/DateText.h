// Dates of the cartridge checks as the status module stores them: "%04d,%04d,%04d" of year,
// month and day.
#pragma once

#include <cstdint>

struct StmDate {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
};

// The number before the first comma is the year, the one between the first and the second the
// month, the rest the day (decimal; what is not a number reads as 0).
void ParseDateText(const wchar_t* text, StmDate& out);
