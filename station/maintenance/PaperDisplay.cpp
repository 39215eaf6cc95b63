#include "station/maintenance/PaperDisplay.h"

#include "station/stationutil/ZULLengthUtil.h"

#include <cmath>
#include <cwchar>

namespace {

// Rounded to the nearest integer, halves away from zero.
int64_t Round(double value) { return static_cast<int64_t>(std::llround(value)); }

}  // namespace

PaperDisplay MakePaperDisplay(int measureUnit, int32_t widthMm, int32_t remainCm, int32_t maxMetres)
{
    PaperDisplay d{};
    if (measureUnit == 1) {
        d.WidthUnitId = 1202;
        d.LengthUnitId = 1203;
        if (widthMm == 0) {
            d.WidthText = L"-";
        } else {
            const int64_t mils = Round(widthMm * 10000.0 / 254.0);
            const int64_t tenths = Round(static_cast<double>(mils) / 100.0);
            wchar_t text[32];
            std::swprintf(text, 32, L"%.1f", static_cast<double>(tenths) / 10.0);
            d.WidthText = text;
        }
        const int64_t maxMils = Round(maxMetres * 10000000.0 / 254.0);
        d.MaxLength = static_cast<int32_t>(maxMils / 1000 / 12);
        const int64_t remainMils = Round(remainCm * 100000.0 / 254.0);
        d.Remaining = static_cast<int32_t>(Round(static_cast<double>(remainMils) / 1000.0 / 12.0));
    } else {
        d.WidthUnitId = 1200;
        d.LengthUnitId = 1201;
        d.WidthText = widthMm == 0 ? L"-" : std::to_wstring(widthMm);
        d.MaxLength = maxMetres;
        d.Remaining = static_cast<int32_t>(Round(remainCm / 100.0));
    }
    if (d.Remaining > d.MaxLength) d.Remaining = d.MaxLength;
    return d;
}

std::optional<int32_t> PaperRemainToWrite(const std::wstring& text, int32_t maxLength, int measureUnit)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    if (value > maxLength) return std::nullopt;
    if (measureUnit == 1) return ZULUtilFeetToCentimetres(static_cast<uint32_t>(value));
    return static_cast<int32_t>(value * 100);
}

std::wstring RegisteredPaperWidthText(int32_t width360, int measureUnit)
{
    const int64_t mils = static_cast<int64_t>(width360) * 1000 / 360;
    const int32_t tenthsMm = ZULUtilMulRound(mils * 10, 0.0254);
    const int64_t mm = Round(tenthsMm / 10.0);
    if (mm == 0) return L"-";
    if (measureUnit != 1) return std::to_wstring(mm);
    const int32_t mils2 = ZULUtilMulRound(mm * 10000, 1.0 / 254.0);
    const int64_t tenthsInch = Round(mils2 / 100.0);
    wchar_t text[32];
    std::swprintf(text, 32, L"%.1f", static_cast<double>(tenthsInch) / 10.0);
    return text;
}
