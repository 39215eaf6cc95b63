#include "station/sdk/QRMPrinterInfoRules.h"

#include <cmath>
#include <cstring>

namespace qrminfo {
namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32); }
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

namespace {
// 1/360 inch to whole millimetres as the width classes are turned into millimetres.
int32_t Millimetres(int32_t width)
{
    int32_t t = static_cast<int32_t>(width * 10 * 0.7055555555555555);
    t += t < 0 ? -5 : 5;
    const int32_t u = static_cast<int32_t>(t * 0.1);
    return static_cast<int32_t>(std::lround(u / 10.0));
}
}  // namespace

int32_t PaperWidthMillimetres(int32_t width)
{
    if (width == 0) return 0;
    // A roll wider than the widest class by more than half a class step is none of the photo
    // widths: it reads as its own width (a 44 in roll as 1118 mm, not 210).
    if (width > kWidestWidthClass + (kWidestWidthClass - 2877) / 2 &&
        width <= kWidestRollWidth)
        return Millimetres(width);
    int32_t widthClass;
    if (width < 1623) widthClass = 1446;
    else if (width < 1977) widthClass = 1800;
    else if (width < 2516) widthClass = 2154;
    else if (width < 2927) widthClass = 2877;
    else widthClass = kWidestWidthClass;
    return Millimetres(widthClass);
}

QRMInkInfo InkRemaining(const QRMPrinterStatusRecord& status)
{
    QRMInkInfo out{};
    for (int i = 0; i < 6; ++i) {
        out.InkRemainingAmount[i] = status.ink[i].state == 0 ? status.ink[i].rawValue : -1;
    }
    out.InkRemainingAmount[6] = -1;
    out.InkRemainingAmount[7] = -1;
    return out;
}

int32_t MaintenanceTank(const QRMPrinterStatusRecord& status)
{
    return status.tankState == 0 ? status.tankRawValue : -1;
}

bool EnergySavingOfSleepTime(uint32_t sleepTime, uint32_t* energySaving)
{
    switch (sleepTime) {
    case 0:
    case 1: *energySaving = 1; return true;
    case 2: *energySaving = 2; return true;
    case 3: *energySaving = 3; return true;
    case 6: *energySaving = 4; return true;
    case 12: *energySaving = 5; return true;
    case 24: *energySaving = 6; return true;
    default: *energySaving = 3; return false;
    }
}

bool SleepTimeOfEnergySaving(uint32_t energySaving, uint32_t* sleepTime)
{
    static const uint32_t codes[7] = {1, 1, 2, 3, 6, 12, 24};
    if (energySaving > 6) {
        *sleepTime = 3;
        return false;
    }
    *sleepTime = codes[energySaving];
    return true;
}

bool IsValidGap(int32_t gap) { return gap >= -6 && gap <= 6 && gap % 2 == 0; }

bool IsValidPaperFeed(int32_t pf)
{
    if (pf < -16 || pf > 16) return false;
    const int32_t size = pf < 0 ? -pf : pf;
    return !(size >= 5 && size % 2 == 1);
}

bool IsValidPaperWidthClass(int32_t widthClass) { return (widthClass >= 0 && widthClass <= 6) || widthClass == 255; }

void MediaTableFromPrinter(uint8_t index, const uint8_t (&b)[112], QRMMediaTableInfo& e)
{
    // b[k] is the printer record's byte k + 1 (the index is its byte 0).
    std::memset(&e, 0, sizeof(e));
    e.Index = index;
    const uint8_t* r = b - 1;  // record offsets as the table gives them
    e.A = r[1];
    for (int i = 0; i < 7; ++i) e.B[i] = r[2 + i];
    e.C = U16(r + 9);
    for (int i = 0; i < 7; ++i) e.D[i] = U16(r + 11 + 2 * i);
    for (int i = 0; i < 7; ++i) e.E[i] = U16(r + 25 + 2 * i);
    e.F = r[39];
    e.G = r[40];
    for (int i = 0; i < 8; ++i) e.H[i] = U16(r + 41 + 2 * i);
    for (int i = 0; i < 8; ++i) e.I[i] = U16(r + 57 + 2 * i);
    e.J = r[73];
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < 7; ++i) e.K[g][i] = r[74 + 7 * g + i];
    }
    e.L = r[102];
    e.M = r[103];
    e.N = r[104];
    e.O = U32(r + 105);
    e.P = U32(r + 109);
}

void MediaTableToPrinter(const QRMMediaTableInfo& e, uint8_t (&r)[113])
{
    std::memset(r, 0, sizeof(r));
    r[0] = e.Index;
    r[1] = e.A;
    for (int i = 0; i < 7; ++i) r[2 + i] = e.B[i];
    Put16(r + 9, e.C);
    for (int i = 0; i < 7; ++i) Put16(r + 11 + 2 * i, e.D[i]);
    for (int i = 0; i < 7; ++i) Put16(r + 25 + 2 * i, e.E[i]);
    r[39] = e.F;
    r[40] = e.G;
    for (int i = 0; i < 8; ++i) Put16(r + 41 + 2 * i, e.H[i]);
    for (int i = 0; i < 8; ++i) Put16(r + 57 + 2 * i, e.I[i]);
    r[73] = e.J;
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < 7; ++i) r[74 + 7 * g + i] = e.K[g][i];
    }
    r[102] = e.L;
    r[103] = e.M;
    r[104] = e.N;
    Put32(r + 105, e.O);
    Put32(r + 109, e.P);
}

void CsicFromPrinter(const uint8_t (&b)[216], QRMCSICInfo& out)
{
    for (int i = 0; i < 25; ++i) out.Value[i] = U32(b + 4 * i);
    for (int i = 0; i < 12; ++i) out.Value64[i] = U64(b + 100 + 8 * i);
    for (int i = 0; i < 20; ++i) out.Flag[i] = b[196 + i];
}

}  // namespace qrminfo
