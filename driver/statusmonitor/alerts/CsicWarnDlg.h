// The non-genuine-cartridge warnings: one modal dialog family in six designs (standard and
// "FY11" templates, messages, layout and text-style strings of the UI resource module). The
// warning names the flagged cartridges and asks whether printing goes on:
//   1 OK, 2 Cancel or close, 16 job status or a further wait (passed on to the owner), or no wait
//   pending when it opened with a progress meter; -1 the dialog could not be made.
// While open with a progress meter it is the meter's notice window (given back at the end).
#pragma once

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>

// Control ids of the warning templates.
constexpr int kCsicWrOk = 32102;
constexpr int kCsicWrCancel = IDCANCEL;
constexpr int kCsicWrHelp = 32103;
constexpr int kCsicWrHowToBuy = 32104;
constexpr int kCsicWrText1 = 32110;
constexpr int kCsicWrSpare = 32111;
constexpr int kCsicWrText3 = 32112;  // texts 4 to 6 follow
constexpr int kCsicWrInkText = 32900;  // + slot
constexpr UINT kCsicWrCaption = 32122;

// What one design of the family differs in.
struct CsicWrDesign {
    const wchar_t* className;
    int32_t templateId;       // the standard template
    int32_t fy11TemplateId;   // 0: none
    int32_t texts;            // texts from text 3 on with the standard template (3: texts 3-5)
    int32_t fy11Texts;        // the same with the FY11 template
    UINT messages[5];         // title, text 3, 4, 5, 6
    UINT fy11Messages[3];     // title, text 3, 4
    UINT iconPosition, iconSize, background, helpFile;
    UINT styles[6];           // style groups of text 1, the ink texts, texts 3 to 6
    int32_t iconX, iconY;     // the default icon position
    int32_t fy11InkText;      // the text that may hold "%ink%" with the FY11 template (3 or 4)
    bool howToBuy;            // a How-to-buy button (address string 33012)
    bool cancelCounts;        // Cancel counts usage counter 30
    bool systemIcon;          // WM_PAINT draws the system information icon
};

class CCsicFY06WrDlg : public CStmDialog {
public:
    CCsicFY06WrDlg();
    ~CCsicFY06WrDlg() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    const CsicWrDesign& Design() const { return *m_pDesign; }
    bool UsesFy11Template() const { return m_bFy11; }
    // True when the UI resource module holds the standard or the FY11 template of the design.
    static bool TemplateExists(const CsicWrDesign& design);

    HWND m_hOwner = nullptr;
    int32_t m_bHelp = 0;
    int32_t m_nInkFlags[kCsicCartridgeMax] = {};
    HWND m_hSavedNotice = nullptr;
    CProgressMeter* m_pProgressMeter = nullptr;
    CStyledText m_Text1, m_Spare, m_InkText[kCsicCartridgeMax], m_Text[4];  // m_Text: texts 3 to 6
    HWND m_hOk = nullptr, m_hCancel = nullptr, m_hHelpBtn = nullptr, m_hHowToBuyBtn = nullptr;
    CStmString m_strTitle, m_strInkName[kCsicCartridgeMax], m_strText[4];
    int32_t m_bCustomLook = 1;
    CStmString m_strHelpFile;
    CStmString m_strHowToBuy;
    kv::platform::UniqueBrush m_hBackBrush;  // the design's background (WM_CTLCOLORDLG)
    WORD m_wIconId = 0;
    HMODULE m_hIconModule = nullptr;
    int32_t m_nIconX = 0, m_nIconY = 0, m_nIconW = 32, m_nIconH = 32;

protected:
    explicit CCsicFY06WrDlg(const CsicWrDesign& design);

private:
    BOOL OnInitDialog();
    void MakeMsgString();
    void FillInkNames();
    void SetControlAttributes();
    void ShowControls();
    void OnPaint();
    void OnHelp();
    void EndWarning(INT_PTR result);
    int32_t InkSlots() const;
    // Texts from text 3 on that this template shows.
    int32_t ShownTexts() const;

    const CsicWrDesign* m_pDesign;
    bool m_bFy11 = false;
};

class CCsicFY06WrDlg2 : public CCsicFY06WrDlg { public: CCsicFY06WrDlg2(); };
class CCsicFY06WrDlg3 : public CCsicFY06WrDlg { public: CCsicFY06WrDlg3(); };
class CCsicFY06WrDlg4 : public CCsicFY06WrDlg { public: CCsicFY06WrDlg4(); };
class CCsicFY06WrDlg5 : public CCsicFY06WrDlg { public: CCsicFY06WrDlg5(); };
class CCsicFY06WrDlg6 : public CCsicFY06WrDlg { public: CCsicFY06WrDlg6(); };
class CCsicFY12WrDlg6 : public CCsicFY06WrDlg { public: CCsicFY12WrDlg6(); };

// The designs: 0 CCsicFY06WrDlg ... 5 CCsicFY06WrDlg6, 6 CCsicFY12WrDlg6.
const CsicWrDesign& CsicWrDesignOf(int index);

// The warning of the display type, as the chooser and the genuine-cartridge check pick it: the
// design only when the UI resource module holds one of its templates, else the default one.
// `fy12` picks CCsicFY12WrDlg6 for display type 5. `running` points at the dialog while it runs.
struct CsicWarningCall {
    int32_t dispType = -1;
    bool fy12 = false;
    int32_t helpFlag = 0;
    HWND owner = nullptr;
    CProgressMeter* meter = nullptr;
    const int32_t* results = nullptr;  // 20 per-ink results
    CCsicFY06WrDlg** running = nullptr;
};
// The warning's answer (1, 2, 16, or -1 when even the default one could not be made).
INT_PTR CsicRunWarning(const CsicWarningCall& call);
