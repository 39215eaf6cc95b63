// Dialog 6500: the defaults of the automatic paper-source choice, the paper type (list 6505,
// the paper-type group over the media of the source the automatic choice feeds from) and the
// paper size (list 6507, the paper-size group's variant for this dialog). Every choice is written into the settings at once; Cancel puts the
// settings back as they were when the dialog opened. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <memory>

#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/MediaUI.h"
#include "driver/ui/sheets/PaperSizeList.h"

namespace kv::driverui {

class CDlgAutoBinDefault : public CComDlg {
public:
    static constexpr int kTemplate = 6500;
    static constexpr int kMediaList = CMediaUI::kSourceDefaultList, kPaperList = 6507;
    static constexpr int kOk = 6501, kCancel = 6502, kHelp = 6503;
    CDlgAutoBinDefault() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    std::unique_ptr<CMediaUI> m_pMedia;
    std::unique_ptr<CPaperSizeList> m_pPaperSize;
};

INT_PTR CALLBACK AutoBinDefaultDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
