// CAboutBox: the status window's About box (template 104), modeless on the framework's own
// loop: the versions of the model profile, the status-window program, the status module, the
// bidirectional library (its fourth- or second-generation version where both apply) and, with
// the third-generation library, the receiver program.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

// 1 with the file's product version (at most 260 characters), else 0 with an empty text.
int GetFileVersionString(const wchar_t* path, wchar_t* out);

class CAboutBox : public CStmModelessDialog {
public:
    static constexpr int32_t kTemplate = 104;
    static constexpr int kFirstControl = 289;
    static constexpr int kControls = 9;  // 289 .. 297

    CAboutBox();
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    virtual void OnInitDialog();

    CStmString GetRyxapiName();
    bool IsDispRyxapiVer(const wchar_t* name, DWORD version);
    bool IsRegAddNetEnabled();

private:
    void ShowProfileVersion();
    void ShowRyxapiVersion(const wchar_t* name);
    void ShowReceiverVersion(const wchar_t* name);
    void ShowVersion(int id, const wchar_t* version);
    void Hide(int id);
    HWND Control(int id) const { return m_controls[id - kFirstControl]; }
    // A value of the driver key (registry-based mode: the key itself; else the DAT template).
    CStmString DriverString(const wchar_t* name);
    int32_t DriverInt(const wchar_t* name);

    HWND m_controls[kControls] = {};
    bool m_bShowWithoutVersion = false;
    bool m_bRegistryBase = false;
};
