// The ink-tank view's rules over the printer's answers, plain C++ in every build: the cartridge
// code labels from the cartridge-code reply ("ia:00;" then one code per ink, "," between them
// and ";" after the last; "NAVL" for a slot without one) and the level a reply's ink byte gives
// a meter. The view has twenty name and code labels: more inks are not shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kInkTankMaxInks = 20;

// The text of each ink's code label (empty when the piece holds "NAVL"), for `inks` inks (at
// most 20). An empty reply gives empty labels; each piece stops at the list's ";", so a reply with
// fewer codes than inks leaves the remaining labels empty.
std::vector<std::wstring> CartridgeCodeLabels(const std::wstring& reply, int inks);

// A reply's level byte as the meter's record takes it: 0xFE gives 100, 0xFD, 0xFB and 0xFA give
// 0, each marking the ink not usable (no update command); any other value is used, limited to
// 100.
struct InkLevel {
    int32_t value = 0;
    bool usable = true;
};
InkLevel InkLevelOf(uint8_t replyByte);
// The number of inks the view loops over: the table module's maximum ink count when set, else
// its ink count, at most 20.
int InkTankInkCount(int32_t inkCountMax, int32_t inkCount);
