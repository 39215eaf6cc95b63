// CJobProgressView: the job's progress in the progress forms of the status window: the printer
// picture 378, an animated printer 304 (images 589-591, a blinking pause icon while paused), the
// document name 300, the page count 301, the job's media 306, the time left 302, the progress bar
// 305, the stop 308 and pause 309 buttons and the buy-ink button 389.
#pragma once

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/window/LinkLabel.h"
#include "driver/statusmonitor/window/StatusView.h"
#include "driver/statusmonitor/window/StmControl.h"

#include <cstdint>

// The images of the status module's pictures: the second resource module when one is loaded,
// else the view's context (the UI resource module).
HMODULE StmImageModule(HMODULE context);

class CJobProgressView : public CStatusView {
public:
    CJobProgressView() = default;
    ~CJobProgressView() override = default;

    bool Initialize(HWND dialog, HMODULE context, LPARAM extra) override;
    void Terminate() override;
    bool EnableWindow(bool enable) override;
    bool ShowWindow(bool show) override;
    void Move(int32_t x, int32_t y) override;
    bool SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) override;
    void OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) override;

    void UpdateProgress(const PROGRESS_JOB_INFO& record);
    // 300, 301, 302, 304, 305, 306, 308 and 309; kItemUnknown for other ids.
    uint32_t GetItemState(int32_t id) const;
    bool SetItemState(int32_t id, uint32_t bits);

    CStatusPicture m_Printer;
    CStmControl m_Document, m_Pages, m_TimeLeft;
    CStatusPicture m_Animation;
    CLevelBar m_Bar;
    CStmControl m_Media, m_Stop, m_Pause;
    CIconButton m_BuyInk;
    uint16_t m_wMedia[3] = {};
    uint32_t m_dwLastJobId = 0;
    int32_t m_bJobSeen = 0;
    int32_t m_bBuyInkAllowed = 0;
};
