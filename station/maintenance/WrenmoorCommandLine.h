// The maintenance tool's start-up values and the reading of its command line, in plain C++ so
// that every rule is tested natively too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the command line (and after it the user's locale) settles before the main dialog opens.
struct WrenmoorStartValues {
    std::wstring PrinterName;   // "/P": queue name, case kept; empty when not given
    int32_t LCID = 0;           // "/L": language id (hexadecimal on the line); 0 = not given
    int32_t DateFormat = 3;     // "/D": 0 month-day-year, 1 day-month-year, 2 year-month-day; 3 = not given
    int32_t MeasureUnit = 2;    // "/U": 0 metric, 1 inch; 2 = not given
};

// Reads the arguments after the program's name, left to right. Options ("/P", "/L", "/D", "/U")
// are compared after upper-casing and take the next argument as their value; an option without
// a value (the last argument) is ignored, any other argument skipped; a later value wins.
void ParseWrenmoorCommandLine(const std::vector<std::wstring>& arguments, WrenmoorStartValues& values);

// Upper case of the basic Latin letters (the options and their keywords are ASCII).
std::wstring WrenmoorUpper(std::wstring text);
