// The paper settings screen's lengths: the width, remaining length and range as the screen shows
// them in metric or inch units, and the remaining length an entry writes. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct PaperDisplay {
    std::wstring WidthText;   // "-" without paper; mm, or inches with one decimal
    unsigned WidthUnitId;     // string 1200 "[mm]" or 1202 "[inch]"
    unsigned LengthUnitId;    // string 1201 "[m]" or 1203 "[ft]"
    int32_t MaxLength;        // largest remaining length that may be entered, in m or ft
    int32_t Remaining;        // remaining length in m or ft, never above MaxLength
};

// Width in mm, remaining length in cm, maximum in metres; measureUnit 0 metric, 1 inch.
PaperDisplay MakePaperDisplay(int measureUnit, int32_t widthMm, int32_t remainCm, int32_t maxMetres);

// The remaining length in cm that an entry writes: none (refused before any printer call) when
// the text is no whole number or lies outside 0 to the maximum.
std::optional<int32_t> PaperRemainToWrite(const std::wstring& text, int32_t maxLength, int measureUnit);

// The paper width of a registered printer's record (in 1/360 inch) as the replacement chooser
// lists it: millimetres "%d", or inches with one decimal; "-" when it rounds to 0 mm.
std::wstring RegisteredPaperWidthText(int32_t width360, int measureUnit);
