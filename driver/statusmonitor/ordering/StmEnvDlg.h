// The monitoring preferences of one printer: StatusMonitorSetting and the dialog CStmEnvDlg
// (template 100): the notification list, sound and simple-status options, the tray icon and its
// picture, stored in the printer's target key under HKEY_CURRENT_USER.
#pragma once

#include "driver/statusmonitor/ordering/PreferenceLists.h"
#include "driver/statusmonitor/ordering/SharedServices.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "platform/handles.h"

#include <windows.h>

#include <string>
#include <vector>

// 0 after OK, 1 after Cancel (also when a dialog of the printer is open already: it comes to
// the front), -3 for any other end, -1 when the settings do not load.
int StatusMonitorSetting(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model,
                         const wchar_t* profile, const wchar_t* resourcePath);

struct CNotifyItem {
    int32_t number = 0;
    int32_t value = 0;
    std::wstring name;  // "%03d"
    std::wstring text;
};

class CStmEnvDlg : public CStmDialog {
public:
    static constexpr int32_t kTemplate = 100;

    CStmEnvDlg();
    ~CStmEnvDlg() override;

    virtual bool IsLoaded() const { return m_bLoaded; }
    virtual int GetTrayIconEnable() const { return m_nTrayIcon; }
    virtual int GetFromReg();
    virtual int SetToReg();
    virtual void LoadSettings();
    // 1: controls to members; 0: members to controls.
    virtual void GetCheckStates(int read);
    INT_PTR DoModal() override;
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    CStmString m_strModel, m_strPort, m_strPrinter, m_strDriver, m_strProfile, m_strResourcePath, m_strTargetKey;
    bool m_bDuplicate = false;

    // Shared printers (SharedPrinter.cpp): the states of the two shared-printer services (-2 no
    // service manager, -1 not installed, 0 status unknown, 1 installed, 2 running); installing
    // (1) or removing (0) one; refreshing it from a newer source; whether the model lets the
    // shared check box be used; the receiver program of the newest agent.
    int ChkSRP();
    int ChkRyxSrp();
    int SetSRP(int install);
    int SetRyxSrp(int install);
    int UpdateSRP();
    int UpdateRyxSrp();
    int GetSRPDestination(const wchar_t* source, wchar_t* destination);
    int GetRyxSrpDestination(const wchar_t* source, wchar_t* destination);
    bool IsEnableSharedCheck();
    void SetSAgent7(int on);
    CSharedService Service(bool ryx) const;
    CStmString m_strStmSrvName, m_strRyxSrvName;  // the driver key's internal service names
    int m_nSharedStart = 0;                        // the shared check state as read at start
    bool m_bSharedInUse = true;                    // false: control 208 hidden, nothing runs
    bool m_bSmartType = false;                     // "QYWTYPE"
    int m_nAgentKind = 1;                          // of CCheckBid, found at start

protected:
    virtual void OnInitDialog();
    void CreateNtfyList();
    void OnIconItemChanged(const NMLISTVIEW* change);
    void OnTrayIconCheck();
    void OnDefault();
    void OnOK();
    void OnDestroy();
    void InitSharedCheck();
    void OnSharedCheck();
    void ApplySharedCheck();  // the shared part of OK
    void ShowPreview();
    int ProfileInt(const wchar_t* key, int fallback) const;
    // Help: the file ("HelpFile" of the profile's language section below the install folder,
    // else the driver's help file), the HTML Help session and the file's own window type,
    // fetched at the opening and set again before each display of the preferences' topic.
    void InitHelp();
    void OnHelp();
    void EndHelp();
    CStmString m_strHelpFile;
    DWORD_PTR m_helpCookie = 0;
    bool m_bHelpStarted = false;
    bool m_bHelpType = false;  // the file's window type was read
    struct HelpType {
        std::wstring type, caption, toc, index, file, home;
        DWORD validMembers = 0, properties = 0, exStyles = 0, toolBarFlags = 0;
        BOOL notExpanded = FALSE;
        int navigationTab = 0, showState = SW_SHOWNORMAL;
        RECT rect{};
    } m_helpType;

    std::vector<CNotifyItem> m_items;  // element 0 stays empty
    kv::platform::UniqueModule m_resourceModule;  // the UI resource module m_hResource names
    kv::platform::UniqueModule m_tableModule;     // the table module, when one was loaded
    HMODULE m_hTable = nullptr;                   // the table module, else the resource module
    kv::platform::UniqueBitmap m_hPreview[4];     // 501, 502, 503, 500 (shown by 207, which never deletes them)
    kv::platform::UniqueIcon m_hIcons[2];         // 611 and 612, shown by 204 and 201 likewise
    int m_nChosen = 0;
    int m_nTrayIcon = 0, m_nSound = 0, m_nSimple = 0, m_nShared = 0;
    bool m_bNoSound = false, m_bNoSimple = false, m_bNoStartYear = false;
    bool m_bLoaded = false;
    kv::platform::UniqueHandle m_hMapping;  // the open preference dialogs' map
    CNotifyList m_notify;
    CIconList m_icons;
    CStmUsageLog m_log;
};

// The extended preferences (template 101) of a driver that offers online ink ordering: the
// ink-order pop-up (31036), the promotion banner (31037), consent to send usage information
// (31039) and the ink-package check at start (31038).
class CStmEnvDlg2 : public CStmEnvDlg {
public:
    static constexpr int32_t kTemplate2 = 101;

    CStmEnvDlg2() { m_nTemplateId = kTemplate2; }
    int GetFromReg() override;
    int SetToReg() override;
    void GetCheckStates(int read) override;

protected:
    void OnInitDialog() override;

    int32_t m_bNoIoKey = 0, m_bBannerEnabled = 0, m_nIoPopup = 0, m_nBanner = 0;
    int32_t m_bUsageHidden = 0, m_bUsageEnabled = 0, m_nUsage = 0, m_bNoPackage = 1, m_nPackage = 1;
};
