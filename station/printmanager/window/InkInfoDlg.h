// The ink information dialog (dialog 132): the six cartridges' manufacturer, ink type, code and
// production date, read from the printer through the SDK on a worker thread of its own, each
// slot shown once read. One lives in every printer's status dialog.
#pragma once

#include "station/afx/afxwin.h"
#include "station/printmanager/engine/JobRecords.h"
#include "station/printmanager/window/GarrowayResource.h"

#include <mutex>
#include <string>
#include <thread>

constexpr UINT WM_INKINFO_UPDATE = WM_USER + 1;  // 0x401: the worker read a slot

class CInkInfoDlg : public CDialogEx {
public:
    explicit CInkInfoDlg(IPrintManagerSdk& sdk);
    ~CInkInfoDlg() override;

    // Stores the values and creates the dialog hidden, owned by the desktop; logged on failure.
    BOOL CreateDlg(const std::wstring& printerName, void* sdkPrinter, int dateOrder);
    // Shows the dialog and reads the cartridges anew (a reading under way is stopped first).
    void DispWindow();
    // Clears the shown flag and hides the dialog (the status dialog's answer buttons).
    void Hide();
    bool ShownFlag() const { return m_bShown != 0; }
    // Waits for the worker (tests).
    void WaitForWorker();

    static UINT GetInkInfoThreadProc(CInkInfoDlg* dialog);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT OnUpdate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ReadCartridges();
    void StopWorker();
    bool StopAsked();

    IPrintManagerSdk& m_sdk;
    // Manufacturer, ink type, cartridge code and production date of slots 0-5, written by the
    // worker and shown on the window thread, under m_textLock.
    std::mutex m_textLock;
    std::wstring m_texts[4][6];
    std::wstring m_strPrinterName;
    void* m_hSdkPrinter = nullptr;
    int m_nDateOrder = 0;
    int m_bShown = 0;
    std::mutex m_lock;  // guards the stop flag
    int m_bStop = 0;
    std::thread m_worker;
};
