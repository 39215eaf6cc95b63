/*
 * Fills, draws and serves a combo box of paper sizes that plays one of three roles, chosen by its
 * control id: main list, physical-paper list or dialog list. Each row carries a number that is
 * also the paper list position in the settings: a model paper's index, or the number of model
 * papers plus a saved paper's index. Fill derives the rows from the source mask and rebuilds the
 * box when they differ. A choice in OnCommand settles the source first, then the physical paper,
 * and stores the position before the feed mode, advice, duplex and special-paper checks that read
 * it.
 */
#include "driver/ui/sheets/PaperSizeList.h"

#include <algorithm>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/PaperSizeValues.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/UserPaperDialog.h"
#include "driver/ui/system/UiHelpers.h"

namespace kv::driverui {

namespace {
constexpr int kSpecialPaperOff = 2337;
constexpr int kDuplexUnitFixed = 3;
constexpr std::uint32_t kExtendedLayoutBits = 0x2 | 0x8;  // flag word F
constexpr std::uint32_t kDuplexFlag36 = 36;               // flag word C
constexpr std::uint32_t kRollCaps = kSourceExpandingBorderless | kSourcePlainBorderless;
constexpr std::size_t kUserNameChars = 64;
constexpr std::size_t kUserPaperRollCutKind = 0x2F;  // the byte a model paper's record has there too

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t has 16 bits on Windows.
// A null pointer gives an empty string.
std::wstring Wide(const char16_t* s) {
    std::wstring w;
    for (; s && *s; ++s) w.push_back(static_cast<wchar_t>(*s));
    return w;
}

std::wstring DriverNameOf(CData& data) { return Wide(data.GetDriverName()); }
std::wstring LoadText(CDlgItemBase& base, int id) { return base.resources ? base.resources->LoadUiString(id) : std::wstring(); }
}  // namespace

// The first source in index order that is compatible and not a roll wins, even over the given
// source: if 1 and 3 are compatible sheet sources, asking for 3 gives 1. With no match the source
// itself comes back, so the result may still be a roll. A negative index passes through before it
// could be cast to a large unsigned one.
int GetSheetSourceFor(CData& data, int source) {
    if (source < 0) return source;
    for (std::uint16_t i = 0; i < data.SourceCount(); ++i)
        if (data.AreSourcesCompatible(static_cast<std::uint16_t>(source), i) && !data.IsRollSource(i)) return i;
    return source;
}

// The counterpart of GetSheetSourceFor, with the same rules for a negative index and for no match;
// here the candidate must pass the borderless roll capability test.
int GetRollSourceFor(CData& data, int source) {
    if (source < 0) return source;
    for (std::uint16_t i = 0; i < data.SourceCount(); ++i)
        if (data.AreSourcesCompatible(static_cast<std::uint16_t>(source), i) && data.HasSourceCapability(i, kRollCaps)) return i;
    return source;
}

void CheckSpecialPaperMode(CDlgItemBase& base) {
    if (!base.settings) return;
    CData& data = *base.settings;
    // Read before the call below, because the message is due when the mode goes from 1 to
    // something else, not when it was off already.
    const bool wasOn = data.GetSpecialPaperModeField() == 1;
    data.SetSpecialPaperMode(-1);
    if (!wasOn || data.GetSpecialPaperModeField() == 1) return;
    const std::wstring text = LoadText(base, kSpecialPaperOff), caption = DriverNameOf(data);
    base.MessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Gives the cut kind of the paper at a list position, or -1 when the position is negative, the
// paper lacks the roll-cut flag or the saved record can't be read. With 40 model papers, position
// 42 is saved paper 2. The -1 goes on to FeedModeForRollCut.
int GetRollCutKindAt(CData& data, int position) {
    const int papers = data.PaperCount();
    if (position < 0) return -1;
    if (position < papers) {
        const auto paper = static_cast<std::uint16_t>(position);
        return data.HasPaperCapability(paper, kPaperRollCut) ? data.GetPaperBorderlessClass(paper) : -1;
    }
    const auto user = static_cast<std::uint16_t>(position - papers);
    if (!data.TestUserPaperFlags14(user, kPaperRollCut)) return -1;
    std::uint8_t record[modeldata::kUserPaperSize] = {};
    if (!data.GetUserPaper(user, record, sizeof record)) return -1;
    return record[kUserPaperRollCutKind];
}

// Returns 1 when it had to switch two-sided printing off, otherwise 0. It reads the paper from the
// settings, so the new list position must be stored before the call. A negative source puts no
// limit on duplex, which leaves the paper alone to decide.
int CheckDuplexAfterChange(CDlgItemBase& base, int source) {
    if (!base.settings) return 0;
    CData& data = *base.settings;
    if (!data.IsDuplexOn()) return 0;
    const int kind = data.GetDuplexKind();
    const int position = data.GetPaperListPosition();
    const int papers = data.PaperCount();
    const bool paperAllows = position < papers ? data.IsModelPaperDuplexCapable(static_cast<std::uint16_t>(position)) != 0
                                               : data.IsUserPaperDuplexCapable(static_cast<std::uint16_t>(position - papers)) != 0;
    const bool sourceAllows = source < 0 || data.SourceAllowsDuplexKind(static_cast<std::uint16_t>(source), kind) != 0;
    if (paperAllows && sourceAllows) return 0;
    // The text depends on the duplex kind read above, before ChangeDuplex replaces it. The
    // settings change once the user has closed the box.
    const std::wstring text = LoadText(base, DuplexCanceledTextId(kind)), caption = DriverNameOf(data);
    base.MessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    data.SetFlagsC(kDuplexFlag36, 0);
    data.ChangeDuplex(1);  // one-sided
    return 1;
}

// The control id fixes the role for the object's life. An id that is none of the three gets source
// mask 0 and no label.
CPaperSizeList::CPaperSizeList(HWND dialog, CSheetState* state, int controlId)
    : m_base(dialog, state),
      m_combo(dialog, controlId),
      m_nLabel(controlId == kMainList ? kMainLabel : 0),
      m_bMainList(controlId == kMainList),
      m_bPhysicalList(controlId == kPhysicalList),
      m_bDialogList(controlId == kDialogList) {
    if (state && state->paperTypeItemHeight > 0 && m_combo.Window()) {
        // For a combo box, index -1 is the selection field and 0 the rows of the list; each has
        // its own height.
        SendMessageW(m_combo.Window(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), state->paperTypeItemHeight);
        SendMessageW(m_combo.Window(), CB_SETITEMHEIGHT, 0, state->paperTypeItemHeight);
    }
    // Must come before Fill, which selects the row by the list position set here.
    if (m_bDialogList && m_base.settings) {
        CData& data = *m_base.settings;
        data.SetPaperListPosition(data.FindPaperIndexByCode(data.GetPaperSize()));
    }
    Fill();
}

// Either bit is enough. In this state the main list drops the tray suffix from its rows, its
// closed box shows document and physical paper together, and OnCommand doesn't ask for the loaded
// paper.
bool CPaperSizeList::IsExtendedLayout() const {
    return m_base.settings && (m_base.settings->GetFlagsF() & kExtendedLayoutBits) != 0;
}

int CPaperSizeList::PaperCount() { return m_base.settings ? m_base.settings->PaperCount() : 0; }

std::wstring CPaperSizeList::Load(int id) { return LoadText(m_base, id); }
std::wstring CPaperSizeList::DriverName() { return DriverNameOf(*m_base.settings); }

// The mask decides which papers are listed. The current source is first replaced by its compatible
// sheet source, so a roll source lists the papers of its sheet counterpart if it has one.
// SourceMaskBit's second argument picks the form, false being the printed-paper bit; the main list
// uses the other form unless the sheet source has kSourceFirstForm. Without a current source the
// mask is 0.
std::uint32_t CPaperSizeList::SourceMask() {
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    if (current < 0) return 0;
    if (m_bMainList) {
        const int s = GetSheetSourceFor(data, current);
        return SourceMaskBit(s, !data.HasSourceCapability(static_cast<std::uint16_t>(s), kSourceFirstForm));
    }
    if (m_bPhysicalList) return SourceMaskBit(GetSheetSourceFor(data, current), false);
    if (m_bDialogList) {
        // The dialog list starts from the first source with this capability, whichever source is
        // current, and falls back to the current one.
        int chosen = current;
        for (std::uint16_t i = 0; i < data.SourceCount(); ++i)
            if (data.HasSourceCapability2(i, kSourceFirstForm)) {
                chosen = i;
                break;
            }
        return SourceMaskBit(GetSheetSourceFor(data, chosen), false);
    }
    return 0;
}

bool CPaperSizeList::ModelPaperListed(std::uint16_t paper, std::uint32_t mask) {
    CData& data = *m_base.settings;
    if (!data.IsPaperUsable(paper, mask)) return false;
    // The dialog list leaves out the user-defined entry, whose choice opens a further dialog in
    // OnCommand, and returns before the duplex condition of the other lists is reached.
    if (m_bDialogList) return data.GetPaperIdAtListPosition(paper) != kUserDefinedName;
    if (data.GetDuplexUnitState() == kDuplexUnitFixed) return data.IsModelPaperDuplexCapable(paper) != 0;
    return true;
}

bool CPaperSizeList::UserPaperListed(std::uint16_t user, std::uint32_t mask) {
    CData& data = *m_base.settings;
    if (!data.TestUserPaperAvailability(user, mask)) return false;
    if (data.GetDuplexUnitState() == kDuplexUnitFixed) return data.IsUserPaperDuplexCapable(user) != 0;
    return true;
}

// Model papers come first and saved papers after them, numbered on from the model count: with 30
// model papers, saved paper 2 is entry 32. The count must be the full PaperCount, not the number
// of listed papers, or the values would no longer match the list positions in the settings. The
// dialog list gets no saved papers.
std::vector<int> CPaperSizeList::BuildEntries() {
    std::vector<int> entries;
    if (!m_base.settings) return entries;
    CData& data = *m_base.settings;
    const std::uint32_t mask = SourceMask();
    const int papers = PaperCount();
    for (int i = 0; i < papers; ++i)
        if (ModelPaperListed(static_cast<std::uint16_t>(i), mask)) entries.push_back(i);
    if (!m_bDialogList)
        for (std::uint16_t j = 0; j < data.UserPaperCount(); ++j)
            if (UserPaperListed(j, mask)) entries.push_back(papers + j);
    return entries;
}

// With own name 100 and alternative 200, measure 1 gives 100 and any other measure 200. The
// alternative starts at -1, so a lookup that leaves it untouched falls back to the paper's own
// name.
std::wstring CPaperSizeList::ModelPaperName(std::uint16_t paper) {
    CData& data = *m_base.settings;
    std::int32_t own = 0, alternative = -1;
    data.GetPaperId(paper, &own);
    data.GetPaperAltNameId(paper, &alternative);
    // A paper without an alternative name keeps its own in both measurement systems.
    const int id = data.GetLocaleMeasure() == 1 || alternative < 0 ? own : alternative;
    return Load(id);
}

std::wstring CPaperSizeList::UserPaperName(std::uint16_t user) {
    // One zeroed unit more than the longest name, so 64 characters still end in a terminator.
    char16_t name[kUserNameChars + 1] = {};
    if (!m_base.settings->GetUserPaperName(user, name, kUserNameChars + 1)) return {};
    std::wstring text = Wide(name);
    if (text.size() > kUserNameChars) text.resize(kUserNameChars);
    return text;
}

// The tray flags come from the entry found for the paper's code, which need not have the index
// passed in. If no entry is found they stay 0, and TraySuffixId decides from the rest. Id 0 means
// no suffix, and then no brackets are added either.
std::wstring CPaperSizeList::TraySuffix(std::uint16_t paper) {
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    const int code = data.GetPaperIdAtListPosition(paper);
    std::uint16_t entry = 0;
    std::uint32_t entryFlags = 0;
    if (data.FindModelPaperEntry(2, code, &entry)) {
        if (data.TestPaperFlags18(entry, kPaperUpperTray)) entryFlags |= kPaperUpperTray;
        if (data.TestPaperFlags18(entry, kPaperLowerTray)) entryFlags |= kPaperLowerTray;
    }
    const int id = TraySuffixId(data.HasCapability2(0x10000) != 0, data.HasCapability4(4) != 0,
                                current >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceTray),
                                data.GetPaperGroupFlags(code) != 0, entryFlags);
    return id ? L" (" + Load(id) + L")" : std::wstring();
}

std::wstring CPaperSizeList::EntryText(int value, bool withSuffix) {
    const int papers = PaperCount();
    if (value >= papers) return UserPaperName(static_cast<std::uint16_t>(value - papers));
    const auto paper = static_cast<std::uint16_t>(value);
    return ModelPaperName(paper) + (withSuffix ? TraySuffix(paper) : std::wstring());
}

// Compares the wanted rows with those in the box and rebuilds on a difference, so an unchanged
// list isn't emptied and refilled. Count, layout state, suffix state and each row's value take
// part in the comparison.
void CPaperSizeList::Fill() {
    HWND list = m_combo.Window();
    if (!list || !m_base.settings) return;
    const std::vector<int> entries = BuildEntries();
    const bool extended = IsExtendedLayout();
    const bool suffix = m_bPhysicalList || (m_bMainList && !extended);
    const int papers = PaperCount();
    bool same = SendMessageW(list, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(entries.size()) && extended == m_bExtendedSeen &&
                suffix == m_bSuffixSeen;
    for (std::size_t i = 0; same && i < entries.size(); ++i) {
        same = SendMessageW(list, CB_GETITEMDATA, i, 0) == entries[i];
        // A saved paper can be renamed while its value stays the same, so its text is compared
        // too.
        if (same && entries[i] >= papers) {
            wchar_t text[kUserNameChars + 2] = {};
            // A longer text would overrun the buffer. It is not fetched, and the empty buffer then
            // differs from any name that isn't empty.
            if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) <= static_cast<LRESULT>(kUserNameChars))
                SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            same = UserPaperName(static_cast<std::uint16_t>(entries[i] - papers)) == text;
        }
    }
    if (!same) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        m_bExtendedSeen = extended;
        m_bSuffixSeen = suffix;
        for (int value : entries) {
            const std::wstring text = EntryText(value, suffix);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // The value goes to the index the box returned, which is right wherever the box put
            // the row. A negative index means that adding failed.
            if (at >= 0) m_combo.SetItemValue(static_cast<int>(at), value);
        }
    }
    // Done for an unchanged list as well, because the position or the source may have changed
    // while the rows stayed the same.
    SelectCurrent();
    UpdateLabel();
}

// The physical list ignores the stored position: it preselects the first model paper of the
// region's kind, 1 outside the letter region and 2 inside it, or the first row if none matches.
// The other lists follow the stored position.
void CPaperSizeList::SelectCurrent() {
    CData& data = *m_base.settings;
    HWND list = m_combo.Window();
    if (m_bPhysicalList) {
        const std::uint32_t kind = data.IsOutsideLetterRegion() ? 1 : 2;
        LRESULT chosen = 0;
        const int papers = PaperCount();
        for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            const auto value = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            if (value < papers && data.IsPaperOfKind(static_cast<std::uint16_t>(value), kind)) {
                chosen = i;
                break;
            }
        }
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        return;
    }
    // The settings' paper may be missing from the rows for this source; then no row is selected,
    // rather than a wrong one.
    if (m_combo.SelectByValue(data.GetPaperListPosition()) < 0) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Has an effect in the main list alone, since the other roles carry label id 0.
void CPaperSizeList::UpdateLabel() {
    if (!m_nLabel) return;
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    const bool page = current >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceRollPage);
    SetDlgItemTextW(m_base.window, m_nLabel, Load(page ? kPageSizeLabelText : kPaperSizeLabelText).c_str());
}

bool CPaperSizeList::Usable(int value, std::uint32_t mask) {
    CData& data = *m_base.settings;
    const int papers = PaperCount();
    return value < papers ? data.IsPaperUsable(static_cast<std::uint16_t>(value), mask) != 0
                          : data.TestUserPaperAvailability(static_cast<std::uint16_t>(value - papers), mask) != 0;
}

// Checks the chosen paper against the current source and, on a conflict, tells the user and
// selects another source. A roll source gives way to its sheet counterpart if that one accepts the
// paper; otherwise the default source is taken. Returns 1 if the source was replaced, 0 if it
// could stay.
int CPaperSizeList::CheckMediaForPaper(int value, const std::wstring& itemText) {
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    const bool extended = IsExtendedLayout();
    const int code = data.GetPaperIdAtListPosition(value);
    SelectionRequest request{};
    // The paper is asked about in both roles at once; the answer then has a separate conflict bit
    // for each.
    request.flags = kRequestDocumentPaper | kRequestPrintedPaper;
    request.documentPaper = static_cast<std::uint16_t>(code);
    request.printedPaper = static_cast<std::uint16_t>(code);
    const std::uint32_t answer = data.CheckSourceConflicts(request);
    const bool usable = Usable(value, SourceMask());
    // The document-paper bit counts if the paper is usable or the layout is extended, the
    // printed-paper bit otherwise.
    if (!(answer & (usable || extended ? kConflictDocumentPaper : kConflictPrintedPaper))) return 0;
    bool sheetFree = false;
    const int sheet = current >= 0 ? GetSheetSourceFor(data, current) : current;
    // A current source that isn't a roll skips this trial, leaves sheetFree false and so ends at
    // the default source.
    if (current >= 0 && data.IsRollSource(static_cast<std::uint16_t>(current))) {
        SelectionRequest withSource = request;
        withSource.flags |= kRequestSource;
        withSource.source = static_cast<std::uint16_t>(sheet);
        const std::uint32_t sheetAnswer = data.CheckSourceConflicts(withSource);
        const bool sheetUsable = Usable(value, SourceMaskBit(sheet, !data.HasSourceCapability(static_cast<std::uint16_t>(sheet), kSourceFirstForm)));
        // The same choice of bit as above, written the other way round: the printed paper counts
        // when the paper is neither usable on the sheet source nor the layout extended.
        sheetFree = !(sheetAnswer & (!sheetUsable && !extended ? kConflictPrintedPaper : kConflictDocumentPaper));
    }
    std::wstring text;
    int chosen = sheet;
    if (sheetFree) {
        const int name = data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceExpandingBorderless) ? kBorderlessExpandingName
                                                                                                                   : kBorderlessPlainName;
        const std::wstring borderless = Load(name);
        text = FillPlaceholders(Load(kBorderlessOffText), {itemText, borderless, borderless});
    } else {
        chosen = data.GetDefaultSourceIndex();
        std::int32_t number = 0;
        data.GetSourceNameNumber(static_cast<std::uint16_t>(chosen), &number);
        text = FillPlaceholders(Load(kSourceReplacedText), {itemText, Load(kSourceNameBase + number)});
    }
    const std::wstring caption = DriverName();
    m_base.ShowMessage(text.c_str(), text.size(), caption.c_str(), caption.size(), 3);
    data.SelectPaperSource(chosen, 1);
    return 1;
}

// A negative position, meaning no earlier paper, gives no flags.
std::uint32_t CPaperSizeList::PaperFlagsOf(int value) {
    CData& data = *m_base.settings;
    const int papers = PaperCount();
    std::uint32_t flags = 0;
    if (value < 0) return 0;
    if (value < papers) data.GetPaperFlags18(static_cast<std::uint16_t>(value), &flags);
    else data.GetUserPaperFlags18(static_cast<std::uint16_t>(value - papers), &flags);
    return flags;
}

// The new paper is read from the settings, so callers store their change first and pass the
// position that held before it. The dialog list gives no advice, and in the extended layout the
// physical list alone does.
void CPaperSizeList::ShowLoadingAdvice(int oldValue) {
    if (m_bDialogList) return;
    if (IsExtendedLayout() && !m_bPhysicalList) return;
    CData& data = *m_base.settings;
    const int value = data.GetPaperListPosition();
    const int papers = PaperCount();
    const int current = data.GetSourceIndex();
    LoadingAdviceInput in;
    in.twoTrays = data.HasCapability2(0x10000) != 0;
    in.envelopeModel = data.HasCapability2(0x10000 | 0x4000000 | 0x200000) != 0;
    in.caps4Bit1 = data.HasCapability4(1) != 0;
    in.caps4Bit2 = data.HasCapability4(2) != 0;
    in.caps4Bit4 = data.HasCapability4(4) != 0;
    in.oldPaperFlags = PaperFlagsOf(oldValue);
    in.newPaperFlags = PaperFlagsOf(value);
    in.userDefined = value >= papers;
    const int code = data.GetPaperIdAtListPosition(value);
    std::uint16_t entry = 0;
    if (!in.userDefined) {
        in.hasEntry = data.FindModelPaperEntry(2, code, &entry) != 0;
        if (in.hasEntry) {
            std::uint32_t hint = 0;
            data.GetPaperHandlingHint(entry, &hint);
            in.entryKind = static_cast<int>(hint);
            if (data.TestPaperFlags18(entry, kPaperUpperTray)) in.entryFlags |= kPaperUpperTray;
            if (data.TestPaperFlags18(entry, kPaperLowerTray)) in.entryFlags |= kPaperLowerTray;
        }
    } else {
        const auto user = static_cast<std::uint16_t>(value - papers);
        in.hasEntry = true;  // a saved paper is its own entry
        std::uint32_t hint = 0;
        data.GetUserPaperValue2E(user, &hint);
        in.entryKind = static_cast<int>(hint);
        std::uint8_t extent[8] = {};
        if (data.GetUserPaperExtentRaw(user, extent, sizeof extent)) {
            // Builds each number from its low byte upwards: 10 27 00 00 in hex is 0x2710, or
            // 10000. The top byte is cast first because shifting it as a signed int could reach
            // the sign bit. Equal extents don't count as narrow.
            const std::uint32_t w = extent[0] | extent[1] << 8 | extent[2] << 16 | static_cast<std::uint32_t>(extent[3]) << 24;
            const std::uint32_t l = extent[4] | extent[5] << 8 | extent[6] << 16 | static_cast<std::uint32_t>(extent[7]) << 24;
            in.narrow = w < l;
        }
    }
    if (current >= 0) data.GetSourceCaps(static_cast<std::uint16_t>(current), &in.sourceCaps);
    in.messageFlags = SheetSettings::GetMessageFlagsInSettings(data);
    const std::wstring name = DriverName();
    for (const LoadingNote& note : ChooseLoadingAdvice(in)) {
        const std::wstring text = Load(note.text);
        if (note.plainBox) {
            m_base.MessageBox(text.c_str(), name.c_str(), MB_OK | MB_ICONINFORMATION);
            continue;
        }
        // A note without a caption of its own takes the driver's name, as the plain boxes do.
        const std::wstring caption = note.caption ? Load(note.caption) : name;
        m_base.ShowMessage(text.c_str(), text.size(), caption.c_str(), caption.size(), note.kind);
    }
}

// Returns 1 when the caller should refresh the sheet and 0 when nothing was chosen or the paper
// stayed the same. Opening the drop-down merely adjusts its width. The physical list branches off
// early and leaves the rest of the sequence to the other roles.
int CPaperSizeList::OnCommand(WORD notification) {
    if (!m_base.settings) return 0;
    if (notification == CBN_DROPDOWN) {
        m_base.FitDropDownWidth(m_combo);
        return 0;
    }
    if (notification != CBN_SELCHANGE) return 0;
    if (m_bPhysicalList) {
        OnPhysicalPaperChange();
        return 1;
    }
    CData& data = *m_base.settings;
    HWND list = m_combo.Window();
    LRESULT item = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (item == CB_ERR) return 0;
    int value = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    const int papers = PaperCount();
    const int previous = data.GetPaperListPosition();
    const bool custom = value < papers && data.GetPaperIdAtListPosition(value) == kUserDefinedName;
    // Choosing the current paper again does nothing, but the user-defined entry must open its
    // dialog each time, even if it is already selected.
    if (value == previous && !custom) return 0;
    if (custom) {
        const INT_PTR chosen = m_base.DialogBox(CDlgUser::kTemplate, GetAncestor(m_base.window, GA_ROOT), UserPaperDialogProc,
                                                reinterpret_cast<LPARAM>(m_base.state));
        // A positive result counts rows down from the user-defined entry: row 5 with result 2
        // selects row 7. Any other result, or a row past the end, leaves the user-defined entry
        // itself as the choice.
        if (chosen != -1 && chosen > 0) {
            const LRESULT moved = item + chosen;
            if (moved < SendMessageW(list, CB_GETCOUNT, 0, 0)) {
                item = moved;
                SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
                value = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
            }
        }
    }
    std::wstring itemText;
    if (value >= papers) {
        itemText = UserPaperName(static_cast<std::uint16_t>(value - papers));
    } else {
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
        if (length > 0) {
            std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
            itemText = text.data();
        }
    }
    // This may select another source, so the source index is read after it and not before.
    CheckMediaForPaper(value, itemText);
    // A size the current source cannot feed (its printed-paper bit, 2s): the paper loaded in the
    // printer is asked for; Cancel there takes the choice back.
    const int source = data.GetSourceIndex();
    // Saved papers and the extended layout skip this question.
    if (value < papers && !IsExtendedLayout() && !data.IsPaperUsable(static_cast<std::uint16_t>(value), SourceMaskBit(source, false))) {
        const INT_PTR ended = m_base.DialogBox(CDlgPhysPapSet::kTemplate, GetAncestor(m_base.window, GA_ROOT), PhysicalPaperDialogProc,
                                               reinterpret_cast<LPARAM>(m_base.state));
        // The list position hasn't been stored yet, so putting the row back is enough to undo the
        // paper choice. The 1 still makes the caller refresh.
        if (ended == IDCANCEL) {
            m_combo.SelectByValue(previous);
            return 1;
        }
    }
    // From here on the choice is in force; the steps below read the paper back from the settings
    // and depend on this coming first.
    data.SetPaperListPosition(value);
    // A roll paper's cut kind chooses the feed mode (kind 1 single sheets: 3; kinds 2 and 3: 2).
    const int feedMode = FeedModeForRollCut(GetRollCutKindAt(data, data.GetPaperListPosition()));
    // A negative mode means that the cut kind asks for none, and the present feed mode stays.
    if (feedMode >= 0) data.SetFeedMode(feedMode);
    // Handled before the calls below can open a message box, as SendMessage waits for the window
    // to finish.
    SendMessageW(m_base.window, WM_USER, 0, 0);
    ShowLoadingAdvice(previous);
    CheckDuplexAfterChange(m_base, data.GetSourceIndex());
    std::uint16_t range[2] = {0, 0};
    data.GetPaperDependentRange(range);
    const std::uint16_t ranged = data.GetRangedValue();
    // With a range of 50 to 200, a value of 250 becomes 200. An inverted range is skipped because
    // std::clamp is undefined for it.
    if (range[0] <= range[1]) data.SetRangedValue(std::clamp(ranged, range[0], range[1]));
    CheckSpecialPaperMode(m_base);
    return 1;
}

// Reached both by a selection and by the dialog's OK, so it may run twice for the same paper. It
// writes the feed type and the physical paper but leaves the document's list position to the main
// list. Without a selected row it changes nothing.
void CPaperSizeList::OnPhysicalPaperChange() {
    CData& data = *m_base.settings;
    const LRESULT value = m_combo.GetSelectedValue();
    if (value < 0) return;
    const int previous = data.GetPaperListPosition();
    data.SetPaperFeedType(2);
    data.SetPhysicalPaperId(data.GetPaperIdAtListPosition(static_cast<int>(value)));
    ShowLoadingAdvice(previous);
}

void CPaperSizeList::DrawItem(const DRAWITEMSTRUCT* item) {
    // An item id of -1 is sent for an empty box or one without a selection, and has no text to
    // draw.
    if (!item || !m_base.settings || static_cast<int>(item->CtlID) != m_combo.Id() || item->itemID == static_cast<UINT>(-1)) return;
    CData& data = *m_base.settings;
    HWND list = m_combo.Window();
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, item->itemID, 0);
    std::wstring own;
    if (length > 0) {
        std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
        SendMessageW(list, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
        own = text.data();
    }
    if (m_bMainList && IsExtendedLayout() && (item->itemState & ODS_COMBOBOXEDIT)) {
        // The edit part shows the document's size and the paper it is printed on.
        const int code = data.GetPaperCodeField();
        std::wstring physical;
        // Codes below 0x300 are looked up among the model papers, the others among the saved ones:
        // 767 is a model code, 768 a saved paper's. If nothing matches, the part after the arrow
        // stays empty.
        if (code < 0x300) {
            const int paper = data.FindModelPaperByCode(code);
            // The suffix is added here by hand, since the main list's rows go without it in this
            // layout.
            if (paper >= 0) physical = EntryText(paper, false) + TraySuffix(static_cast<std::uint16_t>(paper));
        } else {
            for (std::uint16_t j = 0; j < data.UserPaperCount(); ++j) {
                std::int32_t c = 0;
                if (data.GetUserPaperCode(j, &c) && c == code) physical = UserPaperName(j);
            }
        }
        const std::wstring shown = own + L" -> " + physical;
        m_combo.DrawItem(item, shown.c_str(), static_cast<int>(shown.size()));
    } else {
        m_combo.DrawItem(item, nullptr, 0);
    }
    // The dividing line belongs to the dropped-down rows, not to the closed box.
    if (item->itemState & ODS_COMBOBOXEDIT) return;
    if (own != Load(kUserDefinedName)) return;
    // The line that parts the model's sizes from the saved papers below them.
    const std::uint32_t mask = SourceMask();
    // One saved paper available for this mask is enough to draw the line; with none there is
    // nothing to part.
    for (std::uint16_t j = 0; j < data.UserPaperCount(); ++j)
        if (data.TestUserPaperAvailability(j, mask)) {
            driversystem::DrawDottedUnderline(item);
            return;
        }
}

}  // namespace kv::driverui
