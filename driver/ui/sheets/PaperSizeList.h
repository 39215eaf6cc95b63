// The paper-size group: the owner-drawn list of the paper sizes that the model offers for the
// current paper source, followed by the user-defined papers saved for the printer. It fills the
// list, keeps it in step with the settings, reacts to a new choice (the user-defined paper
// dialog, the source and duplex consequences, the loading advice) and draws its items. Main page
// list 2124 with its label 2123; the physical-paper list 5503 and list 6507 are variants of it.
// Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

// The sheet source that stands for a source: the first source compatible with it that is not a
// roll source; the source itself when there is none.
int GetSheetSourceFor(CData& data, int source);
// The roll variant of a source: the first source compatible with it that has roll capability
// 0x400000 or 0x40000; the source itself when there is none.
int GetRollSourceFor(CData& data, int source);
// The roll-cut kind of the paper at a paper-list position (model papers first, then the
// user-defined papers): its kind byte when the paper has paper capability 1024, else -1.
int GetRollCutKindAt(CData& data, int position);

// The special-paper check of the groups: the settings re-validate the special paper mode; when
// it was on and is now off, string 2337 is shown with the driver name as caption.
void CheckSpecialPaperMode(CDlgItemBase& base);
// The duplex check after a paper or source change: when two-sided printing is chosen but the
// paper or the source does not allow it, the notice 2277 / 2278 is shown, duplex flag 36 of flag
// word C cleared and one-sided printing chosen. 1 when it was canceled.
int CheckDuplexAfterChange(CDlgItemBase& base, int source);

class CPaperSizeList {
public:
    static constexpr int kMainList = 2124, kMainLabel = 2123, kPhysicalList = 5503, kDialogList = 6507;

    CPaperSizeList(HWND dialog, CSheetState* state, int controlId);
    // Builds the entries and refills the list when they changed; selects the current item.
    void Fill();
    // 1 when the settings changed.
    int OnCommand(WORD notification);
    // The physical-paper list's choice: feed type 2 and the chosen paper as the physical paper.
    void OnPhysicalPaperChange();
    void DrawItem(const DRAWITEMSTRUCT* item);
    bool IsExtendedLayout() const;

    // The list's source mask of the current source.
    std::uint32_t SourceMask();
    // The item text of an entry value (with its tray suffix where the list shows one).
    std::wstring EntryText(int value, bool withSuffix);

private:
    std::vector<int> BuildEntries();
    bool ModelPaperListed(std::uint16_t paper, std::uint32_t mask);
    bool UserPaperListed(std::uint16_t user, std::uint32_t mask);
    std::wstring ModelPaperName(std::uint16_t paper);
    std::wstring UserPaperName(std::uint16_t user);
    // The tray suffix (" (Upper Tray)") of a model paper, "" when none applies.
    std::wstring TraySuffix(std::uint16_t paper);
    void SelectCurrent();
    void UpdateLabel();
    // The source check of a new paper: 1 when the source was changed.
    int CheckMediaForPaper(int value, const std::wstring& itemText);
    // The loading advice after a change from oldValue to the current paper.
    void ShowLoadingAdvice(int oldValue);
    std::uint32_t PaperFlagsOf(int value);
    bool Usable(int value, std::uint32_t mask);
    int PaperCount();
    std::wstring Load(int id);
    std::wstring DriverName();

    CDlgItemBase m_base;
    CQYComboBox m_combo;
    int m_nLabel;
    bool m_bMainList, m_bPhysicalList, m_bDialogList;
    bool m_bExtendedSeen = false, m_bSuffixSeen = false;
};

}  // namespace kv::driverui
#endif
