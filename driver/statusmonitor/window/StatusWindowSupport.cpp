// CDetail's support and ordering actions: the support link (the maker's support tool or its
// page), the ink-order buttons and their text, and what each opens through the launcher.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/handles.h"
#include "platform/launcher.h"

// ---- support and ordering actions ----

namespace {

// A value of the key or of any of its subkeys ("E" first), in the 64-bit view, then the 32-bit
// one; a file path that does not exist counts as empty when checkFile is set.
CStmString FindSupportValue(const std::wstring& path, const wchar_t* value, bool checkFile) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        kv::platform::UniqueHKey root;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, root.put()) != ERROR_SUCCESS) continue;
        auto read = [&](const wchar_t* subkey) {
            CStmString found;
            for (REGSAM v : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
                kv::platform::UniqueHKey sub;
                if (RegOpenKeyExW(root.get(), subkey, 0, KEY_READ | v, sub.put()) != ERROR_SUCCESS) continue;
                wchar_t text[MAX_PATH + 1] = {};
                DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
                if (RegQueryValueExW(sub.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
                    type == REG_SZ)
                    found = text;
                sub.reset();
                if (!found.IsEmpty() && checkFile && GetFileAttributesW(found.c_str()) == INVALID_FILE_ATTRIBUTES)
                    found = CStmString();
                if (!found.IsEmpty()) break;
            }
            return found;
        };
        CStmString result = read(L"E");
        for (DWORD i = 0; result.IsEmpty(); ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(root.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            result = read(name);
        }
        return result;
    }
    return CStmString();
}

}  // namespace

CStmString CDetail::GetELinkURL() {
    const std::wstring driver = TellvaneApp().m_BaseInfo.DriverName().c_str();
    CStmString target = FindSupportValue(L"software\\Norda\\" + driver + L" RIdozer", L"KeyFile", true);
    if (!target.IsEmpty()) {
        m_nSupportKind = 1;
        return target;
    }
    target = FindSupportValue(L"software\\Norda\\" + driver + L" TS_URL", L"TSupportURL", false);
    if (!target.IsEmpty()) m_nSupportKind = 2;
    return target;
}

void CDetail::InitSupportLink() {
    m_strSupportTarget = GetELinkURL();
    bool available = !m_strSupportTarget.IsEmpty();
    CDisableStmFunc disable;
    if (available && disable.Load(m_strPrinter.c_str()) == 0 && disable.D8 == 1) available = false;
    kv::platform::UniqueHKey html;
    const bool htm = RegOpenKeyExW(HKEY_CLASSES_ROOT, L".HTM", 0, KEY_READ, html.put()) == ERROR_SUCCESS;
    html.reset();
    m_View.m_Support.m_bSupportEnableAllowed = htm ? 1 : 0;
    m_View.m_Support.m_bSupportShown = available ? 1 : 0;
}

void CDetail::InitInkOrderButton() {
    bool available = HasIoUrlKey(TellvaneApp().m_BaseInfo.DriverName().c_str());
    CDisableStmFunc disable;
    if (available && disable.Load(m_strPrinter.c_str()) == 0 && disable.D9 == 1) available = false;
    m_View.m_Buttons.m_bBuyInkAllowed = available ? 1 : 0;
    m_View.m_JobProgress.m_bBuyInkAllowed = available ? 1 : 0;
}

void CDetail::SetInkOrderButtonText() {
    const std::wstring path = L"Software\\Norda\\" + std::wstring(TellvaneApp().m_BaseInfo.DriverName().c_str()) + L" IO_URL";
    CStmRegKey key(HKEY_LOCAL_MACHINE, path.c_str(), false, KEY_READ);
    if (!key.IsOpen()) return;
    const CStmString text = key.GetString(L"Custom_BtnWhereToBuy", L"", MAX_PATH);
    if (text.IsEmpty()) return;
    for (int id : {388, 389})
        if (HWND button = GetDlgItem(m_hWnd, id)) SetWindowTextW(button, text.c_str());
}

void CDetail::OnSupportBtn() {
    if (m_strSupportTarget.IsEmpty() || m_nSupportKind == 0) return;
    CStmString target = m_strSupportTarget;
    const CTellvaneApp& app = TellvaneApp();
    if (m_nSupportKind == 2) {
        // The page's address comes from the URL service of the status module this window runs
        // in; without it (or when it fails) nothing opens.
        using UrlFn = int(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, DWORD*, wchar_t**);
        using FreeFn = void(WINAPI*)(wchar_t*);
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&FindSupportValue), &self);
        auto lookUp = self != nullptr ? reinterpret_cast<UrlFn>(GetProcAddress(self, "PrGetGoNordaUrl2")) : nullptr;
        auto release = self != nullptr ? reinterpret_cast<FreeFn>(GetProcAddress(self, "PrGoNordaUrlFree")) : nullptr;
        if (lookUp == nullptr) return;
        wchar_t* url = nullptr;
        DWORD size = 0;
        if (lookUp(m_strPrinter.c_str(), app.m_BaseInfo.DriverName().c_str(), m_strPort.c_str(), m_strModel.c_str(), 6,
                   nullptr, &size, &url) != 0 || url == nullptr)
            return;
        target = url;
        if (release != nullptr) release(url);
        const bool ask = GetPrivateProfileIntW(m_strModel.c_str(), L"SupportDialog", 0, m_strDat.c_str()) == 1;
        if (ask) {
            const bool lang4 = app.m_nLanguage == 4;
            CStmString text, caption;
            text.LoadString(lang4 ? 1629 : 1610, m_hResource);
            caption.LoadString(lang4 ? 1628 : 1611, m_hResource);
            if (StmMessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        }
    }
    kv::platform::LaunchRequest request;
    request.file = target.c_str();
    DWORD error = 0;
    if (!kv::platform::Launch(request, &error)) {
        CStmString text, caption;
        text.LoadString(1225, m_hResource);
        caption.LoadString(app.m_nLanguage == 4 ? 1627 : 1609, m_hResource);
        const std::wstring shown = std::wstring(text.c_str()) + (m_nSupportKind == 1 ? L" 3" : L" 4");
        StmMessageBox(m_hWnd, shown.c_str(), caption.c_str(), MB_OK);
    }
    CountUsage(m_View.m_nDialogType == STM_DLGTYPE_PROGRESS ? 22 : 15);
}

void CDetail::OnInkOrderBtn(int button) {
    // The purchase page's address and the confirmation come from the status module this window
    // runs in (its URL service and its purchase message); without them nothing opens.
    using UrlFn = int(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, DWORD*, wchar_t**);
    using FreeFn = void(WINAPI*)(wchar_t*);
    using ConfirmFn = INT_PTR(WINAPI*)(HWND, HMODULE, LPCWSTR);
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&FindSupportValue), &self);
    if (self == nullptr) return;
    auto lookUp = reinterpret_cast<UrlFn>(GetProcAddress(self, "PrGetGoNordaUrl2"));
    auto release = reinterpret_cast<FreeFn>(GetProcAddress(self, "PrGoNordaUrlFree"));
    auto confirm = reinterpret_cast<ConfirmFn>(GetProcAddress(self, "PrBuyInkMsgDlg2"));
    if (lookUp == nullptr) return;
    const CTellvaneApp& app = TellvaneApp();
    wchar_t* block = nullptr;
    DWORD size = 0;
    const int result = lookUp(m_strPrinter.c_str(), app.m_BaseInfo.DriverName().c_str(), m_strPort.c_str(),
                              m_strModel.c_str(), 2, button == 0 ? L"CLK=1" : L"CLK=3", &size, &block);
    const std::wstring url = block != nullptr ? block : L"";
    if (block != nullptr && release != nullptr) release(block);
    if (result != 0) return;
    m_bPurchase = 1;
    const INT_PTR answer = confirm != nullptr ? confirm(m_hWnd, m_hResource, m_strPrinter.c_str()) : IDOK;
    if (answer == 1 && !url.empty()) {
        kv::platform::LaunchRequest request;
        request.verb = L"open";
        request.file = url;
        kv::platform::Launch(request);
    }
    m_bPurchase = 0;
    CountUsage(m_View.m_nDialogType == STM_DLGTYPE_PROGRESS ? 25 : 19);
}
