// The rules of the paper-size list and the borderless group that need no window: the source mask
// of a fill, the tray suffix of a paper's name, the loading advice shown after a paper change,
// the feed mode a roll paper's cut kind gives, the duplex notice and the expansion note. Plain
// C++, built natively too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kv::driverui {

// String ids of the paper-size list and the borderless group.
inline constexpr int kPaperSizeLabelText = 2210, kPageSizeLabelText = 2211;
inline constexpr int kUpperTrayText = 3016, kLowerTrayText = 3017;
inline constexpr int kPortraitAdviceText = 2257;
inline constexpr int kDuplexAutoCanceledText = 2277, kDuplexCanceledText = 2278;
inline constexpr int kSourceReplacedText = 2270, kBorderlessOffText = 2273;
inline constexpr int kBorderlessExpandingName = 2977, kBorderlessPlainName = 2978;
inline constexpr int kSourceNameBase = 1530;
inline constexpr int kUserDefinedName = 256;  // "User Defined", also the paper id of the custom size

// Paper capabilities and flags the groups test.
inline constexpr std::uint32_t kPaperUpperTray = 0x100000, kPaperLowerTray = 0x200000;
inline constexpr std::uint32_t kPaperPortraitOnly = 0x100, kPaperJapaneseEnvelope = 0x8000;
inline constexpr std::uint32_t kPaperRollCut = 1024;
// Source capabilities.
inline constexpr std::uint32_t kSourceFirstForm = 0x2000, kSourceRollPage = 0x4000, kSourceTray = 0x20000;
inline constexpr std::uint32_t kSourceExpandingBorderless = 0x400000, kSourcePlainBorderless = 0x40000;
// The message flag that silences the plain loading notes.
inline constexpr std::uint32_t kMessageNoLoadingNotes = 0x100000;

// A message text with each "%s" of the pattern replaced by the next value, in order ("%s" past
// the last value gives nothing); no other part of the pattern is read as a format.
std::wstring FillPlaceholders(const std::wstring& pattern, std::initializer_list<std::wstring> values);

// The bit of a source in a fill's source mask: bit 2s, or 2s + 1 for its second form; 0 for a
// source outside the 16 the mask can hold.
std::uint32_t SourceMaskBit(int source, bool secondForm);

// The tray suffix of a paper's name: the string id of "Upper Tray" / "Lower Tray", 0 for none.
// twoTrays: model capability 0x10000; trayless: model capability 4; trayedSource: the current
// source has capability 0x20000; inBothTrays: the size is offered in both trays; entryFlags: the
// flags of the paper's entry for the current source (0 when it has none).
int TraySuffixId(bool twoTrays, bool trayless, bool trayedSource, bool inBothTrays, std::uint32_t entryFlags);

// The feed mode a roll paper's cut kind gives: kind 1 → 3, kinds 2 and 3 → 2; -1 for no change.
int FeedModeForRollCut(int cutKind);

// The notice of a canceled double-sided printing: 2277 while the automatic form (duplex kind 2)
// was chosen, else 2278.
inline int DuplexCanceledTextId(int duplexKind) { return duplexKind == 2 ? kDuplexAutoCanceledText : kDuplexCanceledText; }

// The expansion amount's note is shown when the amount changed and is not "Max" (2).
inline bool ShowsExpansionNote(int before, int after) { return after != before && after != 2; }

// One note of the loading advice: a plain message box (portrait only) or the message dialog of
// a kind with its caption and text string ids.
struct LoadingNote {
    bool plainBox = false;
    int caption = 0;  // string id (0: the driver's name)
    int text = 0;     // string id
    int kind = 0;     // message kind of the message dialog
    bool operator==(const LoadingNote& o) const {
        return plainBox == o.plainBox && caption == o.caption && text == o.text && kind == o.kind;
    }
};

// What the loading advice needs to know of the model, the source and the papers.
struct LoadingAdviceInput {
    // The model: capability 0x10000 of the second word (two trays), one of 0x10000, 0x4000000,
    // 0x200000 of that word; capabilities 1, 2 and 4 of the fourth word.
    bool twoTrays = false;
    bool envelopeModel = false;
    bool caps4Bit1 = false, caps4Bit2 = false, caps4Bit4 = false;
    // The papers' flag words (before and after the change).
    std::uint32_t oldPaperFlags = 0, newPaperFlags = 0;
    // The new paper: user-defined, its entry for the current source (model papers), the entry's
    // kind (2 Western envelope, 4 and 5 other kinds), narrower than long (user-defined sizes).
    bool userDefined = false;
    bool hasEntry = true;
    int entryKind = 0;
    bool narrow = false;
    std::uint32_t entryFlags = 0;  // the entry's tray flags (0x100000 upper, 0x200000 lower)
    // The current source's capabilities.
    std::uint32_t sourceCaps = 0;
    // The settings' message flags.
    std::uint32_t messageFlags = 0;
};

// The text of the advice table of two-tray models: source case (0 to 4) by paper case (0 to 3);
// 0 where the table has none.
int TwoTrayAdviceText(int sourceCase, int paperCase);

// The notes to show after a paper change, in order.
std::vector<LoadingNote> ChooseLoadingAdvice(const LoadingAdviceInput& in);

}  // namespace kv::driverui
