// The promotion dialogs of a printer: CQyPromoDlg (template 17600: two styled texts and two
// link labels, the first opening the offer's web address, the second the monitoring
// preferences) and the worldwide CQyPromoDlg2 (template 17671: plain texts). At most one of
// each form per title is open across processes: the dialog carries a window property, and a
// new request finds it by that property and its title. Two dialogs meet through two posted
// messages: WM_PROMO_SYNC_SERVER names a window that waits for this dialog's answer, which
// gets WM_PROMO_SYNC_CLIENT (the button, the check box) when this one ends.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "driver/statusmonitor/window/LinkLabel.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <functional>

constexpr UINT WM_PROMO_SYNC_SERVER = WM_APP + 10;
constexpr UINT WM_PROMO_SYNC_CLIENT = WM_APP + 11;
constexpr int kPromoAccept = 17601;
constexpr int kPromoDecline = 17602;

class CQyPromoDlgBase : public CStmDialog {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t m_bMsgChk = 0;
    HWND m_hSyncWnd = nullptr;
    HWND m_hServerWnd = nullptr;

protected:
    CQyPromoDlgBase(const wchar_t* property, UINT captionString, HMODULE strings, CStmUsageLog* log);
    // keepOpen: an open dialog of the title is brought to the front and the request answers 2;
    // otherwise the open one is closed by the new one.
    INT_PTR Run(const wchar_t* printer, bool keepOpen);
    virtual void SetTexts(HWND hwnd) = 0;
    virtual INT_PTR OnOtherCommand(HWND, WORD) { return 0; }
    virtual void CountDecline() {}
    void End(HWND hwnd, INT_PTR result);
    CStmString String(UINT id) const;

    const wchar_t* m_pszProperty;
    UINT m_nCaption;
    HMODULE m_hStrings;
    CStmUsageLog* m_pLog;
    int32_t m_bHiding = 0;
    int32_t m_bReplace = 0;
    CStmString m_strPrinter;
    CStmString m_strTitle;
};

class CQyPromoDlg : public CQyPromoDlgBase {
public:
    static constexpr int32_t kTemplate = 17600;
    // The shell open of the offer's address and the preferences of the printer: replaceable for
    // tests of the dialog alone; the export sets them.
    using OpenAddress = std::function<bool(const wchar_t* address)>;
    using OpenPreferences = std::function<void(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                                               const wchar_t* model)>;

    CQyPromoDlg(HMODULE resources, HMODULE strings, CStmUsageLog* log);
    INT_PTR DoModal(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    OpenAddress m_openAddress;
    OpenPreferences m_openPreferences;
    CStmString m_strLinkTarget;

private:
    void SetTexts(HWND hwnd) override;
    INT_PTR OnOtherCommand(HWND hwnd, WORD id) override;
    void CountDecline() override;

    CStyledText m_text1, m_text2;
    CLinkLabel m_link1, m_link2;
    CStmString m_strDriver, m_strPort, m_strModel;
};

class CQyPromoDlg2 : public CQyPromoDlgBase {
public:
    static constexpr int32_t kTemplate = 17671;

    CQyPromoDlg2(HMODULE resources, HMODULE strings, CStmUsageLog* log);
    // mode 1 keeps an open dialog of the title (answer 2); any other mode replaces it.
    INT_PTR DoModal(const wchar_t* printer, int mode);

private:
    void SetTexts(HWND hwnd) override;
};
