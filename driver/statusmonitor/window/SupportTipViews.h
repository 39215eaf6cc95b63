// Two small views of the status window. CSupportView: the support button 386 and, in the
// progress form, button 387 that shows or hides the ink-tank view. CTipView: rotating tips of the
// UI resource module (caption 317, text 318, link 320, icon 319) in the progress forms, a tip
// standing about 15 seconds (timer 1 of the text control, 3 seconds a tick, five ticks), with
// reserved tips for low ink (appended) and non-genuine cartridges (put in front).
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"
#include "platform/handles.h"

#include <cstdint>
#include <vector>

class CJobProgressView;

class CSupportView : public CStatusView {
public:
    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus*, CProgressInfo*) override { return true; }
    void SetInkTankViewCtrlButtonText();

    int32_t m_nViewMode = 0;  // the dialog type
    int32_t m_bSupportEnableAllowed = 0, m_bSupportShown = 0;
    int32_t m_bInkViewButtonAllowed = 0, m_bInkViewState = 1;
    CStmControl m_hInkTankViewCtrlBtn;
};

struct TipEntry {
    int32_t textId = 0;
    int32_t actionId = 0;
};

constexpr UINT_PTR kTipTimer = 1;
constexpr UINT kTipTimerMs = 3000;

class CTipView : public CStatusView {
public:
    CTipView() = default;
    ~CTipView() override;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    void Terminate() override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void GetSize(int32_t& width, int32_t& height) const override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;

    void SetDisplayTips(bool on);
    bool DisplayTips() const { return m_bDisplayTips != 0; }
    void ChangeNextTip();
    CStmString GetTipString() const;
    // The action string id of the shown tip (0 with none).
    int32_t CurrentAction() const;
    void SetProgressView(CJobProgressView* view) { m_pProgressView = view; }

    CStmControl m_Caption, m_Text, m_Link, m_Icon;
    kv::platform::UniqueIcon m_hIcon;  // shown by m_Icon (STM_SETICON), which never destroys it
    std::vector<TipEntry> m_tips;
    int32_t m_bDisplayTips = 0;
    int32_t m_nCompactHeight = 0;
    WNDPROC m_pOldTextProc = nullptr;
    UINT_PTR m_nTimer = 0;
    int32_t m_nCountdown = 0;
    int32_t m_iNowIndex = -1;
    uint32_t m_dwReserved = 0;  // 0x1 low-ink tip listed, 0x2 non-genuine tip listed
    TipEntry m_LowInk, m_NonGenuine, m_Third;
    uint32_t m_dwLastJobId = 0;
    int32_t m_bJobSeen = 0, m_bTimeLeftValid = 0;
    uint32_t m_dwSecondsLeft = 0;
    CJobProgressView* m_pProgressView = nullptr;

    void StartTipTimer();
    void StopTipTimer();
    // One tick of the rotation (WM_TIMER of timer 1 on the text control).
    void OnTipTimer();

private:
    static LRESULT CALLBACK TipTextWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowTipControls();
    void ShowTip();
    void RestartAtFront();
    void AddLowInk();
    void AddNonGenuine();
    bool Remove(int32_t textId);
};
