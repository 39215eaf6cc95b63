// Ibbotson, the firmware updater: updates the firmware of every registered printer through the
// print-job SDK (maintenance id 100) in one run, behind a small dialog that says so, and lists
// the printers that failed at the end; silent on request. One per session (-1005 otherwise).
#pragma once

#include "station/afx/afxwin.h"
#include "platform/handles.h"
#include "station/helpers/ibbotson/IbbotsonResource.h"
#include "station/stationutil/ZULFirmUpdate.h"

#include <string>
#include <vector>

constexpr int kIbbotsonAlreadyStarted = -1005;
constexpr UINT_PTR kIbbotsonTopMostTimer = 1;

// The texts of a language id (string ids): title, explanation, failure heading.
struct IbbotsonTexts {
    UINT title;
    UINT explanation;
    UINT failure;
};
IbbotsonTexts IbbotsonTextsFor(WORD languageId);
// Empty: 1033, not silent; exactly "/SILENT": 1033, silent; else the leading decimal digits
// (0 when there are none), not silent.
void IbbotsonParseCommandLine(const wchar_t* commandLine, WORD& languageId, bool& silent);
// "Local\ZULFIRMUPDATER_" followed by the definition value driver_name.
std::wstring IbbotsonMutexName();

class CIbbotsonDlg : public CDialogEx {
    DECLARE_DYNAMIC(CIbbotsonDlg)
public:
    // unit: the update unit to use (null: the process's).
    CIbbotsonDlg(WORD languageId, bool silent, CZULFirmUpdate* unit = nullptr, CWnd* parent = nullptr);

    int Started() const { return m_nStarted; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnWindowPosChanging(WINDOWPOS* position);
    void OnTimer(UINT_PTR id);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnDestroy();
    LRESULT OnZULFinishFirmupdate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    WORD m_wLanguage;
    bool m_bSilent;
    CZULFirmUpdate* m_pUnit;
    int m_nStarted = 0;
    UINT_PTR m_nTimer = 0;
};

class CIbbotsonApp : public CWinApp {
public:
    explicit CIbbotsonApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Creates the single-instance mutex; true when it cannot be created or another holds it.
    bool IsAlreadyStarted(const std::wstring& mutexName);

    CZULFirmUpdate* m_pFirmUpdate = nullptr;  // tests: the unit to use (else the process's)
    int m_nExitCode = 0;
    kv::platform::UniqueHandle m_hMutex;
};
