// The printer-adjustment menu (162) and two of its working screens: print head alignment (132)
// and paper feed adjustment (178). Each working screen shows the loaded paper, prints its
// adjustment pattern through the SDK, waits under the progress dialog for the completion, and
// writes the adjustment number the operator read off the pattern.
#pragma once

#include "station/maintenance/ProgressDlg.h"
#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

class CAdjustmentDlg : public CZULBaseDlg {
public:
    CAdjustmentDlg() : CZULBaseDlg(162) {}
    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    int m_nMeasureUnit = 0;  // 0 metric, 1 inch
    int m_nLCID = 0;

protected:
    void OnBnClickedGap();
    void OnBnClickedPaperFeed();
    void OnBnClickedGray();
    DECLARE_MESSAGE_MAP()
};

// What both working screens share: the loaded paper's name at the start, the pattern print
// under the progress dialog and its completion.
class CAdjustmentScreenDlg : public CZULBaseDlg {
public:
    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    int m_nLCID = 0;
    int m_nAdjustmentIndex = 0;  // index in list 1046
    CString m_strPaperTypeName;

protected:
    CAdjustmentScreenDlg(UINT templateId, UINT captionId, UINT progressTitleId, int32_t maintenanceId,
                         UINT patternMessageId, int initialIndex)
        : CZULBaseDlg(templateId), m_nAdjustmentIndex(initialIndex), m_captionId(captionId),
          m_progressTitleId(progressTitleId), m_maintenanceId(maintenanceId), m_patternMessageId(patternMessageId),
          m_initialIndex(initialIndex) {}
    // Reads the paper record and the paper type's name; false (the screen closing itself, after
    // its message) when the screen cannot start.
    bool ReadLoadedPaper(const char* unknownLog);
    void PrintPattern();
    LRESULT OnFinishProcess(WPARAM kind, LPARAM record);
    // The result of a Set: 513 and the list back at "0", 400 offline, else 514.
    void ShowSetResult(int code);
    void Show(UINT textId);
    void Close() { PostMessage(WM_COMMAND, IDOK, 0); }

    QRMPaperInfo m_paper{};
    CProgressDlg m_progress;
    const UINT m_captionId;

private:
    const UINT m_progressTitleId;
    const int32_t m_maintenanceId;
    const UINT m_patternMessageId;
    const int m_initialIndex;
};

class CGapDlg : public CAdjustmentScreenDlg {
public:
    CGapDlg() : CAdjustmentScreenDlg(132, 191, 190, 4, 518, 3) {}

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonPrint() { PrintPattern(); }
    void OnBnClickedButtonSetting();
    DECLARE_MESSAGE_MAP()
};

class CPFDlg : public CAdjustmentScreenDlg {
public:
    CPFDlg() : CAdjustmentScreenDlg(178, 210, 211, 6, 541, 10) {}
    int m_nMeasureUnit = 0;
    CString m_strWidth;
    CString m_strWidthUnit;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonPfPrint() { PrintPattern(); }
    void OnBnClickedButtonPfSetting();
    DECLARE_MESSAGE_MAP()
};
