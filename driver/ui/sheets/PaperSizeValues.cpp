/*
 * Decides, without touching a window, which notes follow a paper change, and holds the small list
 * rules that go with it. ChooseLoadingAdvice leads: for two-tray models it reduces the paper and
 * the source to a column and a row of one text table, for other models it tests the envelope and
 * entry flags directly. Nothing here keeps state, so results depend on the arguments alone.
 */
#include "driver/ui/sheets/PaperSizeValues.h"

namespace kv::driverui {

namespace {
constexpr int kJapaneseEnvelopeCaption = 2275, kJapaneseEnvelopeText = 2276;
constexpr int kUserDefinedCaption = 2293, kUserDefinedText = 2294;
constexpr int kPlainCaption = 2295, kPlainText = 2297;
constexpr int kWesternEnvelopeCaption = 2298, kWesternEnvelopeText = 2299;
constexpr int kWesternEnvelopeEntry = 2;

// Texts of the two-tray advice: rows are the source cases, columns the paper cases.
constexpr int kTwoTrayTexts[5][4] = {
    {2296, 0, 0, 0},
    {2297, 2299, 2276, 2294},
    {2335, 0, 0, 0},
    {2336, 2334, 2331, 2332},
    {0, 2333, 2330, 0},
};

// Entry kind 4 gives message kind 13, kind 5 gives 12, and the rest fall back to 9.
int PlainPaperKind(int entryKind) { return entryKind == 4 ? 13 : entryKind == 5 ? 12 : 9; }

// The paper case of the two-tray table with its caption and kind; false when the paper shows
// nothing.
bool TwoTrayPaperCase(const LoadingAdviceInput& in, int& paperCase, LoadingNote& note) {
    if (!in.hasEntry) return false;
    // The order ranks the cases: a Japanese envelope wins over user-defined, which wins over the
    // entry kind.
    if (in.newPaperFlags & kPaperJapaneseEnvelope) {
        paperCase = 2;
        note.caption = kJapaneseEnvelopeCaption;
        note.kind = 5;
    } else if (in.userDefined) {
        paperCase = 3;
        note.caption = kUserDefinedCaption;
        note.kind = in.narrow ? 10 : 14;
    } else if (in.entryKind == kWesternEnvelopeEntry) {
        paperCase = 1;
        note.caption = kWesternEnvelopeCaption;
        note.kind = 11;
    } else {
        // The silencing flag is tested in this branch alone, so envelope and user-defined notes
        // still appear when it is set.
        if (in.messageFlags & kMessageNoLoadingNotes) return false;
        paperCase = 0;
        note.caption = kPlainCaption;
        note.kind = PlainPaperKind(in.entryKind);
    }
    return true;
}

// The source case of the two-tray table; the kind it brings (0: the paper case's); false when
// the source shows nothing.
bool TwoTraySourceCase(const LoadingAdviceInput& in, int& sourceCase, int& kind) {
    kind = 0;
    const std::uint32_t s = in.sourceCaps;
    // The model-specific pairs come before the tray test, so a source that also has the tray
    // capability is still given row 2 or 4.
    if (in.caps4Bit2 && (s & 0x2000000)) {
        sourceCase = 2;
        kind = 23;
        return true;
    }
    if (in.caps4Bit1 && (s & 4)) {
        sourceCase = 4;
        kind = (in.newPaperFlags & kPaperJapaneseEnvelope) ? 25 : 24;
        return true;
    }
    if (s & kSourceTray) {
        if (in.caps4Bit4) {
            sourceCase = 3;
            return true;
        }
        if (in.entryFlags & kPaperUpperTray) {
            sourceCase = 0;
            kind = 8;
            return true;
        }
        if (in.entryFlags & kPaperLowerTray) {
            sourceCase = 1;
            return true;
        }
        // A tray source whose entry names neither tray stops here and does not reach the
        // borderless tests below.
        return false;
    }
    if (s & kSourcePlainBorderless) {
        sourceCase = 0;
        kind = 8;
        return true;
    }
    if (s & 0x80000) {
        sourceCase = 1;
        return true;
    }
    return false;
}
}  // namespace

std::wstring FillPlaceholders(const std::wstring& pattern, std::initializer_list<std::wstring> values) {
    std::wstring out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Inserted values are not scanned again, so a "%s" inside a printer name stays as text.
        // Pattern "%s: %d" with the value "A" gives "A: %d".
        if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] == L's') {
            if (next != values.end()) out += *next++;
            ++i;
            continue;
        }
        out.push_back(pattern[i]);
    }
    return out;
}

std::uint32_t SourceMaskBit(int source, bool secondForm) {
    if (source < 0 || source >= 16) return 0;
    // Each source owns two neighbouring bits: source 3 gives 0x40, or 0x80 for its second form.
    // Source 15 reaches bit 31, hence the unsigned 1.
    return 1u << (2 * source + (secondForm ? 1 : 0));
}

int TraySuffixId(bool twoTrays, bool trayless, bool trayedSource, bool inBothTrays, std::uint32_t entryFlags) {
    if (!twoTrays || trayless || !trayedSource || !inBothTrays) return 0;
    if (entryFlags & kPaperUpperTray) return kUpperTrayText;
    if (entryFlags & kPaperLowerTray) return kLowerTrayText;
    return 0;
}

int FeedModeForRollCut(int cutKind) {
    if (cutKind == 1) return 3;
    if (cutKind == 2 || cutKind == 3) return 2;
    return -1;
}

int TwoTrayAdviceText(int sourceCase, int paperCase) {
    if (sourceCase < 0 || sourceCase > 4 || paperCase < 0 || paperCase > 3) return 0;
    return kTwoTrayTexts[sourceCase][paperCase];
}

std::vector<LoadingNote> ChooseLoadingAdvice(const LoadingAdviceInput& in) {
    std::vector<LoadingNote> notes;
    // Added before the tray logic, so this note stays in the list even when a later step returns
    // early.
    if (in.newPaperFlags & kPaperPortraitOnly) notes.push_back({true, 0, kPortraitAdviceText, 0});
    if (in.twoTrays) {
        int paperCase = 0, sourceCase = 0, sourceKind = 0;
        LoadingNote note;
        if (!TwoTrayPaperCase(in, paperCase, note) || !TwoTraySourceCase(in, sourceCase, sourceKind)) return notes;
        note.text = TwoTrayAdviceText(sourceCase, paperCase);
        if (!note.text) return notes;
        // A source kind replaces the paper's. Plain paper of entry kind 4 starts with 13, but from
        // the upper tray it ends as text 2296 with kind 8.
        if (sourceKind) note.kind = sourceKind;
        notes.push_back(note);
        return notes;
    }
    const bool envelope = (in.newPaperFlags & kPaperJapaneseEnvelope) != 0;
    // Shown on the change from another paper to an envelope; an envelope model repeats it when the
    // old paper was an envelope too.
    if (envelope && (!(in.oldPaperFlags & kPaperJapaneseEnvelope) || in.envelopeModel))
        notes.push_back({false, kJapaneseEnvelopeCaption, kJapaneseEnvelopeText, 5});
    if (!in.envelopeModel || envelope || !in.hasEntry) return notes;
    if (in.userDefined)
        notes.push_back({false, kUserDefinedCaption, kUserDefinedText, in.narrow ? 10 : 14});
    else if (in.entryKind == kWesternEnvelopeEntry)
        notes.push_back({false, kWesternEnvelopeCaption, kWesternEnvelopeText, 11});
    else if (!(in.messageFlags & kMessageNoLoadingNotes))
        notes.push_back({false, kPlainCaption, kPlainText, PlainPaperKind(in.entryKind)});
    return notes;
}

}  // namespace kv::driverui
