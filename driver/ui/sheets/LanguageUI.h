// The language group of the main page: label 2845 "Language" and the drop-down list 2846 of the
// languages the driver's language module offers (each "own name (English name)"), with "Auto
// Select" (value 0x7FFF) first when the module offers the automatic choice. The choice is applied
// to the settings when the sheet's settings are applied. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

class CLanguageUI {
public:
    static constexpr int kLabel = 2845, kList = 2846;
    static constexpr int kAutoSelectText = 2882;  // "Auto Select"

    CLanguageUI(HWND page, CSheetState* state);
    // Fills the list (at page initialisation): 1 when it was filled. Without languages to offer,
    // the label and the list are disabled and hidden; a sheet opened by a tool with a start-page
    // marker shows them disabled.
    int Fill();
    // Selects the entry of the settings' language (at every page refresh).
    void Select();
    // The sheet's apply step: the selected language (0x7FFF for "Auto Select") becomes the
    // settings' language, unless the sheet was opened by a tool. The settings' result; 0 when
    // nothing was applied.
    long Apply();
    // CBN_DROPDOWN fits the drop-down part to the widest text; never changes the settings (0).
    int OnCommand(WORD notification);

    // The text of a language's entry: "own name (English name)", at most 259 characters.
    static std::wstring EntryText(std::uint16_t languageId);

private:
    std::vector<std::uint16_t> ReadLanguages();

    CDlgItemBase m_base;
    CQYComboBox m_combo;
    bool m_bAutomaticEntry = false;  // "Auto Select" is the list's first item
};

}  // namespace kv::driverui
#endif
