// The job alerts that watch the printer's status for as long as the job waits: each opens a
// polling object of its own (as the status window's: its thread reads the status at the
// monitoring interval, stores it in the printer's target key and posts the result), stays
// hidden, and on each stored status shows itself or ends:
//   CPwAlertDlg          (wait 0x10000, template 150)  the PW bit 0x08 of the printer-body byte clear;
//   CAsfTrayAlertDlg2    (wait 0x8000, template 142)   the ASF-tray paper path;
//   CCdDvdTrayAlertDlg2  (wait 0x4000, template 141)   the disc-tray paper path;
//   CInkSetDlg2          (wait 0x8, template 110)      an ink set ('1' or 'Q' in field 0x27) that stays.
// Once shown, the condition going away ends the alert with 1 at the next poll; Stop cancels the
// job with the class's reason and ends with 2; Continue and Resume end with 1.
#pragma once

#include "driver/statusmonitor/alerts/AlertDlgBase.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cstdint>
#include <memory>

constexpr DWORD kWaitInkSet = 0x8;
constexpr DWORD kWaitCdDvdTray = 0x4000;
constexpr DWORD kWaitAsfTray = 0x8000;
constexpr DWORD kWaitPower = 0x10000;

class CWatchAlertDlg : public CAlertDlgBase {
public:
    CWatchAlertDlg(int32_t templateId, DWORD reason) : CAlertDlgBase(templateId, 0), m_dwReason(reason) {}
    ~CWatchAlertDlg() override;

    // The creator's entry: printer (or, without it, the port as a network printer), model id.
    INT_PTR DoModal(const wchar_t* printer, const wchar_t* port, const wchar_t* modelId, CProgressMeter* meter,
                    DWORD jobId);
    void DeleteObj() override;
    BOOL OnInitDialog() override;
    LRESULT OnResultRyxStatus(WPARAM wParam, LPARAM lParam) override;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The polling intervals the alert gives its polling object (seconds).
    int32_t m_nLocalPeriod = 0, m_nNetworkPeriod = 0;
    std::unique_ptr<CDetailRyxStatus> m_pDetail;
    CStmString m_strPrinter, m_strModel, m_strPort;
    int32_t m_nRetryCount = 0;

protected:
    // The class's texts and usage counter at the start.
    virtual void OnStart() {}
    // A poll failed while hidden: true ends the alert (the trays end at once, the others after
    // the fourth failure).
    virtual bool EndsOnFailure();
    // 1 show, 0 end with 1, -1 nothing (wait for the next poll).
    virtual int Decide(const CStatusReply& reply) = 0;
    // The texts of an alert about to show; false ends it with 1 instead.
    virtual bool OnShowing(const CStatusReply&) { return true; }
    virtual bool OnCommand(int id) = 0;
    void Stop(std::initializer_list<int> buttons, DWORD cancelReason);
    void Show(const CStatusReply& reply);

    DWORD m_dwReason;
};

class CPwAlertDlg : public CWatchAlertDlg {
public:
    CPwAlertDlg() : CWatchAlertDlg(150, kWaitPower) {}

protected:
    int Decide(const CStatusReply& reply) override;
    bool OnShowing(const CStatusReply& reply) override;
    bool OnCommand(int id) override;
};

class CTrayAlertDlg : public CWatchAlertDlg {
public:
    CTrayAlertDlg(int32_t templateId, DWORD reason) : CWatchAlertDlg(templateId, reason) {}

protected:
    bool EndsOnFailure() override { return true; }
    bool OnCommand(int id) override;
};

class CAsfTrayAlertDlg2 : public CTrayAlertDlg {
public:
    CAsfTrayAlertDlg2() : CTrayAlertDlg(142, kWaitAsfTray) {}

protected:
    void OnStart() override;
    int Decide(const CStatusReply& reply) override;
};

class CCdDvdTrayAlertDlg2 : public CTrayAlertDlg {
public:
    CCdDvdTrayAlertDlg2() : CTrayAlertDlg(141, kWaitCdDvdTray) {}

protected:
    void OnStart() override;
    int Decide(const CStatusReply& reply) override;
};

class CInkSetDlg2 : public CWatchAlertDlg {
public:
    CInkSetDlg2() : CWatchAlertDlg(110, kWaitInkSet) {}

    uint8_t m_byInkSet = 0;  // the first ink set seen

protected:
    int Decide(const CStatusReply& reply) override;
    bool OnShowing(const CStatusReply& reply) override;
    bool OnCommand(int id) override;
};
