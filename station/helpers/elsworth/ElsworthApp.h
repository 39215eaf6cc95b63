// Elsworth, the elevated admin operations: started by the maintenance tool (elevated, verb
// "runas") with an operation id and one parameter, it moves the spooler's default spool folder
// (1) or installs a custom-paper package for every registered printer (2), and reports through
// its exit code. No window; it neither asks for elevation nor checks it.
#pragma once

#include "station/afx/afxwin.h"

#include <string>
#include <vector>

// Exit codes besides operation 2's bits (1 an error, 2 installed).
enum : int {
    kElsworthBadParameter = -1004,    // fewer than two arguments, an empty parameter, an unknown id
    kElsworthRegistryWrite = -1013,   // operation 1: the value could not be written
    kElsworthRegistryOpen = -1014,    // operation 1: the key could not be opened for writing
};

class CElsworthApp : public CWinApp {
public:
    enum Operation { ACCESS_SPOOL_FOLDER = 1, ACCESS_UPDATE_MEDIA_INFO = 2 };

    explicit CElsworthApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The operation of the arguments (after the program's name); the result is stored.
    int Run(const std::vector<std::wstring>& arguments);
    int Result() const { return m_nResult; }

    int ChangeSpoolFolder(const std::wstring& folder);
    int UpdateMediaInfo(const std::wstring& packagePath);

    // The key operation 1 writes: HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Print\Printers"
    // (tests name a key of their own).
    HKEY m_hSpoolRoot = HKEY_LOCAL_MACHINE;
    std::wstring m_strSpoolKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers";

private:
    int m_nResult = 0;
    bool m_bComInitialised = false;
};
