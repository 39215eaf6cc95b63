// File names of files kept per printer and paper.
#pragma once

#include <cstdint>

// Inserts "_<text>_<number1>_<number2>" between the file name and its extension of the path in
// the buffer (1024 wide characters, changed in place): "C:\d\name.ext" with A, 3, 12 gives
// "C:\d\name_A_3_12.ext". 0, or -1004 for a null or empty path (or a null text).
int ZULUtilMakeFileNameWithIDs(int32_t number1, int32_t number2, const wchar_t* text, wchar_t* path);
