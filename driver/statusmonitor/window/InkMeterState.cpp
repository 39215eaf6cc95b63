/*
 * Turns the commands sent to an ink meter into stored levels, and answers from that state what
 * should be drawn. Apply checks a command before it stores it; Family, ShownLevel, InkColour,
 * WantsMark and TankGeometry then derive their results from the latest command, so a new command
 * can change the family as well as the numbers. The families that index by ink number, colour set
 * or slot need their initialising command first: it stores the index, and without a valid one
 * their level commands are refused.
 */
#include "driver/statusmonitor/window/InkMeterState.h"

#include <algorithm>

namespace {

// Red goes into the low byte, the COLORREF order: Rgb(0, 128, 128) gives 0x808000.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t kBlack = 0, kWhite = Rgb(255, 255, 255);

// Zero is refused because values[0] holds the colour number or set itself, and a level written
// there would replace it.
bool InkNumber(int32_t n) { return n >= 1 && n <= 15; }
bool ColourSet(int32_t n) { return n >= 2 && n <= 8; }

// The low half goes through uint32_t so that a negative value is not sign-extended over the high
// half: -1 contributes 0x00000000FFFFFFFF.
uint64_t ModuleFrom(const InkMeterRecord& r, int low) {
    return static_cast<uint32_t>(r.value[low]) | (static_cast<uint64_t>(static_cast<uint32_t>(r.value[low + 1])) << 32);
}

}  // namespace

bool InkMeterState::IsWarningCommand() const {
    switch (command) {
    case 2: case 7: case 11: case 15: case 30: return true;
    default: return false;
    }
}

bool InkMeterState::LabelCommand() const {
    return command == 11 || command == 15 || command == 30 || (command == 7 && Family() == InkMeterFamily::Pair);
}

// Works in two passes: the first switch validates, the second stores, so a refused command leaves
// the state as it was, `command` and `valid` included. Indexes kept from earlier commands are
// checked again, because commands 0 and 13 put an unchecked record value into values[0]. A command
// without a case is accepted and changes just `command` and `valid`, which makes the family None.
bool InkMeterState::Apply(int32_t cmd, const InkMeterRecord* record, const uint32_t* colour) {
    // Commands that read the record check it and the numbers they index first.
    const auto levels2 = [this] { return values[0] == 7 ? 6 : 5; };
    const auto needs = [&](bool indexOk) { return record != nullptr && indexOk; };
    switch (cmd) {
    case 0: case 1: case 19: if (record == nullptr) return false; break;
    // A null record is replaced by 0 here, which is no colour set, so the check fails without
    // reading through the pointer.
    case 5: if (!needs(ColourSet(record ? record->value[0] : 0))) return false; break;
    case 6: case 7: case 20: if (record == nullptr || !ColourSet(values[0])) return false; break;
    case 8: if (!ColourSet(values[0])) return false; break;
    case 9: if (!needs(InkNumber(record ? record->value[0] : 0))) return false; break;
    case 10: case 11: if (record == nullptr || !InkNumber(values[0])) return false; break;
    case 12: if (!InkNumber(values[0])) return false; break;
    case 13: case 28: if (!needs(InkNumber(record ? record->value[66] : 0))) return false; break;
    case 14: case 15: case 18: case 29: case 30: case 32: case kQyInkGrayOut:
        if (record == nullptr || !InkNumber(slot)) return false;
        break;
    case 16: case 31: if (!InkNumber(slot)) return false; break;
    case 26: if (colour == nullptr) return false; break;
    default: break;
    }
    // Must be stored before the second switch, since case 7 calls Family(), which would otherwise
    // judge by the previous command. Setting `valid` means an accepted command also revives a
    // disabled meter.
    command = cmd;
    valid = 1;
    bool clamp = true;
    switch (cmd) {
    case 0: values[0] = record->value[0]; values[1] = 0; imageModule = ModuleFrom(*record, 2); break;
    case 1: values[1] = record->value[1]; break;
    case 2: values[1] = 5; clamp = false; break;
    case 3: values[1] = 0; clamp = false; break;
    case 5:
        values[0] = record->value[0];
        imageModule = ModuleFrom(*record, 2);
        for (int i = 2; i <= 7; ++i) values[i] = 0;
        break;
    case 6:
        // Set 7 fills values 2 to 7, the other sets 2 to 6. The pair sets need that range too, as
        // their second level lies three places further on: set 3 uses values 3 and 6.
        for (int i = 2; i < 2 + levels2(); ++i) values[i] = record->value[i];
        break;
    case 7:
        for (int i = 2; i < 2 + levels2(); ++i) values[i] = Family() == InkMeterFamily::Pair ? record->value[i] : 5;
        break;
    case 8:
        for (int i = 2; i < 2 + levels2(); ++i) values[i] = 0;
        clamp = false;
        break;
    case 9: {
        const int32_t n = record->value[0];
        values[0] = n;
        imageModule = ModuleFrom(*record, 2);
        values[n] = 0;
        break;
    }
    case 10: case 11: values[values[0]] = record->value[values[0]]; break;
    case 12: values[values[0]] = 0; clamp = false; break;
    case 13: case 28:
        values[0] = record->value[0];
        slot = record->value[66];
        // The slot is at least 1, so this cannot overwrite the colour number just stored in
        // values[0].
        values[slot] = 0;
        imageModule = ModuleFrom(*record, 64);
        heightPercent = record->value[67];
        bottomAligned = record->value[68];
        clickCommandId = record->value[69];
        break;
    case 14: case 29: values[slot] = record->value[slot]; break;
    case 15: case 30: values[slot] = record->value[slot]; labelFlag = record->value[68]; break;
    case 16: case 31: values[slot] = 0; clamp = false; break;
    case 17: labelFlag = 0; clamp = false; break;
    case 18: case 32:
        values[slot] = record->value[slot];
        markValueA = record->value[68];
        markValueB = record->value[69];
        break;
    case 19:
        values[1] = record->value[1];
        markValueA = record->value[68];
        markValueB = record->value[69];
        break;
    case 20:
        for (int i = 2; i < 2 + levels2(); ++i) values[i] = record->value[i];
        markValueA = record->value[68];
        markValueB = record->value[69];
        break;
    case 26: ownBackground = 1; background = *colour; clamp = false; break;
    case 27: alternateBlack = 1; clamp = false; break;
    case kQyInkGrayOut:
        values[slot] = record->value[slot];
        markValueA = record->value[68];
        markValueB = record->value[69];
        labelFlag = 0;
        values[1] = record->value[1];
        break;
    default: clamp = false; break;
    }
    // Covers levels only; values[0] keeps its number. A record level of 130 becomes 100 and -5
    // becomes 0.
    if (clamp)
        for (int i = 1; i <= 15; ++i) values[i] = std::clamp(values[i], 0, 100);
    return true;
}

// Enabling does not bring the cleared levels back; the next level command does. The slot and
// values[0] survive, so no new initialisation is needed.
void InkMeterState::Enable(bool enabled) {
    valid = enabled ? 1 : 0;
    if (!enabled)
        for (int i = 1; i <= 15; ++i) values[i] = 0;
}

// For the segmented commands the colour set decides: 2 and 3 are Pair, 5 and 8 Quad, 4, 6 and 7
// Multi. Commands 17, 26 and 27 give None, so a meter that received one of them last shows level 0
// until another command follows.
InkMeterFamily InkMeterState::Family() const {
    switch (command) {
    case 0: case 1: case 2: case 3: case 19: return InkMeterFamily::Single;
    case 5: case 6: case 7: case 8: case 20:
        if (values[0] == 2 || values[0] == 3) return InkMeterFamily::Pair;
        if (values[0] == 5 || values[0] == 8) return InkMeterFamily::Quad;
        return InkMeterFamily::Multi;
    case 9: case 10: case 11: case 12: return InkMeterFamily::Numbered;
    case 13: case 14: case 15: case 16: case 18: return InkMeterFamily::Slot;
    default: return command >= 28 && command <= 33 ? InkMeterFamily::Framed : InkMeterFamily::None;
    }
}

InkMeterLook InkMeterState::LookOf(int32_t cmd) {
    if ((cmd >= 0 && cmd <= 3) || (cmd >= 9 && cmd <= 16) || cmd == 18 || cmd == 19) return InkMeterLook::Tank;
    if ((cmd >= 5 && cmd <= 8) || cmd == 20) return InkMeterLook::Segmented;
    if (cmd >= 28 && cmd <= 33) return InkMeterLook::Framed;
    return InkMeterLook::None;
}

// Where several inks share the meter the lowest one counts: set 6 with 80, 70, 15, 90 and 60 in
// values 2 to 6 shows 15.
int32_t InkMeterState::ShownLevel() const {
    const auto minOf = [this](int from, int to) {
        int32_t m = 100;
        for (int i = from; i <= to; ++i) m = std::min(m, values[i]);
        return m;
    };
    const int32_t set = values[0];
    switch (Family()) {
    case InkMeterFamily::Single: return values[1];
    case InkMeterFamily::Multi: return ColourSet(set) ? minOf(2, set) : 0;
    case InkMeterFamily::Pair: return std::min(values[set], values[set + 3]);
    case InkMeterFamily::Quad: return minOf(2, 5);
    case InkMeterFamily::Numbered: return InkNumber(set) ? values[set] : 0;
    case InkMeterFamily::Slot:
    case InkMeterFamily::Framed: return InkNumber(slot) ? values[slot] : 0;
    default: return 0;
    }
}

uint32_t InkMeterState::InkColour(uint32_t face) const {
    if (!valid) return face;
    const InkMeterFamily f = Family();
    if (f != InkMeterFamily::Numbered && f != InkMeterFamily::Slot && f != InkMeterFamily::Framed) return kBlack;
    static const uint32_t kColours[16] = {kBlack,          kBlack,           Rgb(0, 150, 255),   Rgb(255, 0, 255),
                                          Rgb(255, 255, 0), Rgb(128, 255, 255), Rgb(255, 128, 255), Rgb(128, 128, 0),
                                          Rgb(128, 128, 128), Rgb(255, 0, 80), Rgb(80, 0, 255),    Rgb(192, 192, 192),
                                          Rgb(196, 196, 196), Rgb(255, 150, 0), Rgb(60, 255, 0),   Rgb(187, 167, 85)};
    const int32_t v = values[0];
    // Command 27 takes effect here, for ink 1 under command 18 alone.
    if (v == 1 && command == 18 && alternateBlack) return Rgb(192, 192, 192);
    return v >= 0 && v < 16 ? kColours[v] : kBlack;
}

// An invalid meter returns before `error` is written, so the caller must initialise it. For a
// valid meter it is written even when no mark is wanted.
bool InkMeterState::WantsMark(bool* error) const {
    if (!valid) return false;
    bool err = false, want = false;
    switch (command) {
    case 2: case 7: case 11: case 15: case 30: want = true; break;
    case 3: case 8: case 12: case 16: case 31: want = err = true; break;
    case 18: case 19: case 20: case 32: want = markValueA != 0; err = markValueB != 0; break;
    case kQyInkGrayOut: want = markValueA != 0; err = markValueB != 0; break;
    default: break;
    }
    if (error != nullptr) *error = err;
    return want;
}

// Example for a slot command, client 40 x 100, height 50 percent, bottom-aligned, level 25: cap =
// min(11, 6) = 6, half = 9, h = 89, scaleHeight = 44, freeHeight = 45, top = 45, insideTop = 54
// and levelY = 75 * 44 / 100 + 54 = 87.
InkTankGeometry TankGeometry(const InkMeterState& state, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    InkTankGeometry g;
    const int32_t width = right - left, height = bottom - top;
    // Taken from the full width, before the single-tank commands narrow the rectangle; the + 1
    // keeps the cap from becoming 0 in a tiny window.
    g.cap = std::min(height / 10 + 1, width / 7 + 1);
    const int32_t cmd = state.command;
    if ((cmd >= 0 && cmd <= 3) || cmd == 19) {
        left += width / 4;
        right -= width / 4;
    }
    const int32_t half = 3 * g.cap / 2;
    const int32_t h = bottom - (top + half + 2);
    g.scaleHeight = h;
    if (state.Family() == InkMeterFamily::Slot) {
        g.scaleHeight = h * state.heightPercent / 100;
        g.freeHeight = h - g.scaleHeight;
        if (state.bottomAligned) top += g.freeHeight;
    }
    g.left = left;
    g.top = top;
    g.right = right;
    g.bottom = bottom;
    g.insideTop = top + half;
    g.levelY = (100 - state.ShownLevel()) * g.scaleHeight / 100 + top + half;
    return g;
}

int32_t SegmentCount(const InkMeterState& state) {
    switch (state.Family()) {
    case InkMeterFamily::Pair: return 2;
    case InkMeterFamily::Quad: return 4;
    // A Multi set n keeps its levels in values 2 to n, hence n - 1 segments: set 7 has 6.
    default: return state.values[0] - 1;
    }
}

// Thirds and sixths are rounded up, 3 * 34 = 102 and 6 * 17 = 102, so the segments together never
// fall short of the full width.
int32_t SegmentPercent(int32_t colourSet) {
    switch (colourSet) {
    case 2: case 3: return 50;
    case 4: return 34;
    case 5: case 8: return 25;
    case 6: return 20;
    case 7: return 17;
    default: return 0;
    }
}

uint32_t SegmentColour(int32_t colourSet, int32_t index) {
    constexpr uint32_t C = Rgb(0, 255, 255), LC = Rgb(128, 255, 255), M = Rgb(255, 0, 255), LM = Rgb(255, 128, 255),
                       Y = Rgb(255, 255, 0), DY = Rgb(128, 128, 0);
    static const uint32_t kSets[7][6] = {
        {C, LC, kWhite, kWhite, kWhite, kWhite}, {M, LM, kWhite, kWhite, kWhite, kWhite},
        {C, M, Y, kWhite, kWhite, kWhite},       {C, Y, kBlack, M, kWhite, kWhite},
        {C, LC, M, LM, Y, kWhite},               {C, LC, M, LM, DY, Y},
        {kBlack, M, C, Y, kWhite, kWhite}};
    if (colourSet < 2 || colourSet > 8 || index < 0 || index > 5) return kWhite;
    return kSets[colourSet - 2][index];
}
