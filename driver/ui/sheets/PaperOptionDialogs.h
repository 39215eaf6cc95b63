// Three small paper option dialogs of the document settings: the paper loaded in the printer when
// the chosen paper cannot be fed from the current source (template 5500), the trim index on a
// three-position track bar (template 5700) and the roll mode with one option each (template 5810).
// Each change goes into the settings at once; the framework puts the DEVMODE back on Cancel.
// Windows only.
#pragma once

#ifdef _WIN32
#include <memory>

#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

class CPaperSizeList;

// Roll flags of the settings: mode 0 while 256 is set; 32 the option of mode 0, 64 of mode 1.
inline constexpr std::uint32_t kRollMode0 = 0x100, kRollOption0 = 0x20, kRollOption1 = 0x40;

// The paper loaded in the printer: the paper-size list in its physical-paper form; a choice makes
// its paper the physical paper, OK applies the chosen entry with feed type 2.
class CDlgPhysPapSet : public CComDlg {
public:
    static constexpr int kTemplate = 5500;
    static constexpr int kList = 5503, kOk = 5504, kCancel = 5505;
    CDlgPhysPapSet();
    ~CDlgPhysPapSet() override;
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    CPaperSizeList* List() const { return m_pList.get(); }

private:
    std::unique_ptr<CPaperSizeList> m_pList;
};

class CDlgTrim : public CComDlg {
public:
    static constexpr int kTemplate = 5700;
    static constexpr int kSlider = 5706, kFirstLabel = 5701, kPictureA = 5704, kPictureB = 5705;
    static constexpr int kOk = 5709, kCancel = 5710, kHelp = 5711;
    CDlgTrim() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    void OnScroll();
};

class CDlgRollOpt : public CComDlg {
public:
    static constexpr int kTemplate = 5810;
    static constexpr int kMode0 = 5812, kMode1 = 5813, kOption0 = 5814, kOption1 = 5815;
    static constexpr int kOk = 5816, kCancel = 5817, kHelp = 5818;
    CDlgRollOpt() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnCommand(WORD id, WORD code);
    using CComDlg::OnMessage;

private:
    void ShowGroups();
};

// Tells the open sheet to redraw its page from the settings.
void NotifySheetChanged(CSheetState* state);

INT_PTR CALLBACK PhysicalPaperDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TrimDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RollOptionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
