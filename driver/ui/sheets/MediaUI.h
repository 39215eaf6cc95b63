// The paper-type group: the list of the media the model knows (base media of the model data,
// then the custom media the user added), named by the custom-media store of the driver-side
// utility library or, for base media, by the driver's media-name strings; the user's choice is
// selected in the settings. Main page list 2103; list 6505 of dialog 6500 offers the media of the
// automatic source choice's source and starts from the stored default media (registry item 276).
// Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

class CMediaUI {
public:
    static constexpr int kMainPageList = 2103;
    static constexpr int kSourceDefaultList = 6505;  // dialog 6500
    static constexpr int kMediaNameBase = 1100;  // string 1100 + the media's name number

    CMediaUI(HWND dialog, CSheetState* state, int controlId);
    // Fills the list and selects the current media: 1, or 0 without a list or settings object.
    int Initialize();
    // Selects the item of the settings' current media.
    void SelectCurrent();
    // 1 when the settings changed (a new media was chosen).
    int OnCommand(WORD notification);

    // The list's text of media index i ("" when the media is not listed). Exposed for tests.
    std::wstring MediaText(unsigned index);
    // List 6505: the id of the source whose media it offers.
    int SourceIdForList();

private:
    bool IsListed(unsigned index);
    int CurrentMediaIndex();

    CDlgItemBase m_base;
    CQYComboBox m_combo;
    bool m_bMainList;
    bool m_bSourceList;
    int m_nSourceId = 0;  // list 6505: the source whose media are offered
};

}  // namespace kv::driverui
#endif
