// The paper-path and media job alerts on the alert base. Four read one status through the
// base's status channel, stay hidden until it arrives and then show themselves or end:
//   CMediaCheckAlertDlg (wait 0x2, template 18707)   any reply longer than 10 bytes shows it;
//   CRollPaperAlertDlg  (wait 0x10, template 115)    the status reports the roll paper path;
//   CPhotoAlertDlg      (wait 0x200, template 127)   the photo paper-path flag (no parser sets it);
//   CReelWaitDlg        (wait 0x40000, template 147) the reel bit 0x20 of the printer-body byte.
// CScrapeDlg (wait 0x100, template 125) shows itself at once. Stop cancels the job with the
// alert's cancel reason and ends with 2; Resume and Continue end with 1.
// Beside them CMainteWaitDlg::CheckMainteGenuineErr, the maintenance boxes' genuineness bits.
#pragma once

#include "driver/statusmonitor/alerts/AlertDlgBase.h"

#include <cstdint>

// The wait reasons of the progress meter these alerts run for.
constexpr DWORD kWaitMediaCheck = 0x2;
constexpr DWORD kWaitRollPaper = 0x10;
constexpr DWORD kWaitScrape = 0x100;
constexpr DWORD kWaitPhoto = 0x200;
constexpr DWORD kWaitReel = 0x40000;

// Bit of the driver's "MESDLG_FLAG" the scrape notice's check box sets.
constexpr DWORD kMesDlgScrapeShown = 0x200000;

// What the four status-channel alerts share: the wait they run for, their status failures and
// the step once the status is known.
class CStatusAlertDlg : public CAlertDlgBase {
public:
    CStatusAlertDlg(int32_t templateId, DWORD reason, int32_t retries)
        : CAlertDlgBase(templateId, 1), m_dwReason(reason), m_nMaxRetries(retries) {}

    BOOL OnInitDialog() override;
    LRESULT OnResultRyxStatus(WPARAM wParam, LPARAM lParam) override;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t m_nRetryCount = 0;

protected:
    // The class's step at the start (before the window is hidden).
    virtual void OnStart() {}
    // True when the reply (longer than 10 bytes) asks for the alert.
    virtual bool Wanted(const std::vector<uint8_t>& reply) = 0;
    // The texts of an alert about to show, and its focus once shown.
    virtual void OnShown() {}
    virtual void OnShownFocus() {}
    // The class's buttons: true when the command was one of them.
    virtual bool OnCommand(int id) = 0;
    // Disables the buttons, cancels the job with the reason and ends with 2.
    void Stop(std::initializer_list<int> buttons, DWORD cancelReason);
    void Failure();

    DWORD m_dwReason;
    int32_t m_nMaxRetries;  // failures retried before one ends the alert with 1
};

class CReelWaitDlg : public CStatusAlertDlg {
public:
    CReelWaitDlg() : CStatusAlertDlg(147, kWaitReel, 3) {}

protected:
    bool Wanted(const std::vector<uint8_t>& reply) override;
    void OnShown() override;
    bool OnCommand(int id) override;
};

class CRollPaperAlertDlg : public CStatusAlertDlg {
public:
    CRollPaperAlertDlg() : CStatusAlertDlg(115, kWaitRollPaper, 3) {}

protected:
    void OnStart() override;
    bool Wanted(const std::vector<uint8_t>& reply) override;
    void OnShownFocus() override;
    bool OnCommand(int id) override;
};

class CPhotoAlertDlg : public CStatusAlertDlg {
public:
    CPhotoAlertDlg() : CStatusAlertDlg(127, kWaitPhoto, 0) {}

protected:
    bool Wanted(const std::vector<uint8_t>& reply) override;
    void OnShownFocus() override;
    bool OnCommand(int id) override;
};

class CMediaCheckAlertDlg : public CStatusAlertDlg {
public:
    CMediaCheckAlertDlg() : CStatusAlertDlg(18707, kWaitMediaCheck, 3) {}

protected:
    void OnStart() override;
    bool Wanted(const std::vector<uint8_t>& reply) override;
    bool OnCommand(int id) override;
};

class CScrapeDlg : public CAlertDlgBase {
public:
    CScrapeDlg() : CAlertDlgBase(125, 0) {}

    BOOL OnInitDialog() override;
    void EndDialog(INT_PTR result) override;
    LRESULT OnResultRyxStChannel(WPARAM, LPARAM) override { return 0; }
    LRESULT OnResultRyxStatus(WPARAM, LPARAM) override { return 0; }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hText = nullptr;  // control 31315, then the check box 31373
};

class CMainteWaitDlg {
public:
    // out[0]: the first box is not genuine (bit 0 of the masked value); out[1]: the second
    // (bit 2, the other bit the mask 5 keeps).
    static void CheckMainteGenuineErr(uint16_t value, uint16_t mask, int32_t out[2]);
};
