#include "station/helpers/elsworth/ElsworthApp.h"

#include "platform/handles.h"
#include "common/ZULLog.h"
#include "station/stationutil/ZULCustomPaperAddIn.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cwchar>

BOOL CElsworthApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    m_bComInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    std::vector<std::wstring> arguments;
    if (m_lpCmdLine && *m_lpCmdLine) {
        int count = 0;
        LPWSTR* argv = ::CommandLineToArgvW(m_lpCmdLine, &count);
        const kv::platform::UniqueLocal owned(argv);
        if (argv)
            for (int i = 0; i < count; ++i) arguments.emplace_back(argv[i]);
    }
    Run(arguments);
    // No window: the program ends; ExitInstance gives the result.
    return FALSE;
}

int CElsworthApp::ExitInstance() {
    if (m_bComInitialised) ::CoUninitialize();
    m_bComInitialised = false;
    CWinApp::ExitInstance();
    return m_nResult;
}

int CElsworthApp::Run(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 2) {
        ZUL_LOG(1, "Paramater1");
        return m_nResult = kElsworthBadParameter;
    }
    // Text that is not a number gives 0, as the C library reads it.
    const int id = static_cast<int>(std::wcstol(arguments[0].c_str(), nullptr, 10));
    const std::wstring& parameter = arguments[1];
    switch (id) {
    case ACCESS_SPOOL_FOLDER:
        if (parameter.empty()) {
            ZUL_LOG(1, "Paramater ACCESS_SPOOL_FOLDER");
            return m_nResult = kElsworthBadParameter;
        }
        return m_nResult = ChangeSpoolFolder(parameter);
    case ACCESS_UPDATE_MEDIA_INFO:
        if (parameter.empty()) {
            ZUL_LOG(1, "Paramater ACCESS_UPDATE_MEDIA_INFO");
            return m_nResult = kElsworthBadParameter;
        }
        return m_nResult = UpdateMediaInfo(parameter);
    default:
        ZUL_LOG(1, "Paramater nID = %d", id);
        return m_nResult = kElsworthBadParameter;
    }
}

int CElsworthApp::ChangeSpoolFolder(const std::wstring& folder) {
    kv::platform::UniqueHKey key;
    const LONG opened = ::RegOpenKeyExW(m_hSpoolRoot, m_strSpoolKey.c_str(), 0, KEY_SET_VALUE, key.put());
    if (opened != ERROR_SUCCESS) {
        ZUL_LOG(1, "reg.open %d", static_cast<int>(opened));
        return kElsworthRegistryOpen;
    }
    // Every character and the terminating null.
    const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    const LONG written = ::RegSetValueExW(key.get(), L"DefaultSpoolDirectory", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(folder.c_str()), bytes);
    if (written != ERROR_SUCCESS) {
        ZUL_LOG(1, "reg.setString %d", static_cast<int>(written));
        return kElsworthRegistryWrite;
    }
    return 0;
}

int CElsworthApp::UpdateMediaInfo(const std::wstring& packagePath) {
    try {
        // The add-in unpacks the package and takes profile names that stay inside its folder
        // only, so an elevated run touches no file the package names elsewhere.
        CZULCustomPaperAddIn addIn(packagePath.c_str());
        bool installed = false;
        int result = 0;
        const int code = addIn.AddIn(installed);
        if (code != 0) {
            ZUL_LOG(1, "AddIn %d", code);
            result = 1;
        }
        if (installed) {
            ZUL_LOG(3, "Installed");
            result += 2;
        }
        return result;
    } catch (...) {
        ZUL_LOG(1, "CZULCustomPaperAddIn Init");
        return 1;
    }
}
