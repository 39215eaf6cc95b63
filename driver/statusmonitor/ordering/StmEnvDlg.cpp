#include "driver/statusmonitor/ordering/StmEnvDlg.h"

#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/TrayIconEntry.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "driver/statusmonitor/utilities/YotLoader.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/ordering/OrderUrls.h"
#include "driver/statusmonitor/ordering/SharedPrinter.h"
#include "driver/statusmonitor/acquisition/CheckBid.h"

#include "platform/html_help.h"
#include "platform/launcher.h"
#include "platform/system_state.h"

#include <htmlhelp.h>

#include <cstring>
#include <cwchar>

namespace {

std::wstring Three(int number) {
    wchar_t name[16] = {};
    swprintf(name, 16, L"%03d", number);
    return name;
}

// 0 or 1; any other value reads as 0.
int Bool(DWORD value) { return value == 1 ? 1 : 0; }

}  // namespace

CStmEnvDlg::CStmEnvDlg() { m_nTemplateId = kTemplate; }

CStmEnvDlg::~CStmEnvDlg() = default;

int CStmEnvDlg::ProfileInt(const wchar_t* key, int fallback) const {
    if (m_strProfile.IsEmpty()) return fallback;
    return static_cast<int>(GetPrivateProfileIntW(m_strModel, key, fallback, m_strProfile));
}

void CStmEnvDlg::LoadSettings() {
    CStmTrace trace(L"CStmEnvDlg::LoadSettings");
    m_resourceModule.reset(LoadLibraryExW(m_strResourcePath, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    m_hResource = m_resourceModule.get();
    if (m_hResource == nullptr) {
        StmMessageBox(nullptr, L"Cannot link Resource Dll", kStmProductCaption, MB_OK);
        return;
    }
    TellvaneApp().SetResourceModule(m_hResource);
    wchar_t table[MAX_PATH] = {};
    if (GetBmpDllPath(table, MAX_PATH, m_strDriver, m_strModel, m_strPrinter) && table[0] != 0)
        m_tableModule.reset(LoadLibraryExW(table, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    m_hTable = m_tableModule ? m_tableModule.get() : m_hResource;
    {
        CDatReader reader;
        const std::wstring key = std::wstring(kStmDriverKeyPrefix) + m_strDriver.c_str();
        m_strStmSrvName = reader.GetPrivateRegString(m_strPrinter, key.c_str(), L"STMSRV_INTERNALNAME");
        m_strRyxSrvName = reader.GetPrivateRegString(m_strPrinter, key.c_str(), L"STMSRV_RYXINTERNALNAME");
    }
    m_bLoaded = true;
}

int CStmEnvDlg::GetFromReg() {
    wchar_t path[MAX_PATH] = {};
    bool network = false, created = false;
    if (RegisterTargetPrinter(m_strPrinter.IsEmpty() ? nullptr : m_strPrinter.c_str(), m_strPort, m_strModel, &network, path,
                              &created) != 0 ||
        path[0] == 0)
        return 0;
    m_strTargetKey = path;
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS)) return 0;
    // A missing value is written back at once with the model's default.
    auto value = [&](const wchar_t* name) {
        const DWORD missing = 0xFFFFFFFF;
        DWORD v = key.GetDWORD(name, missing);
        if (v == missing) {
            v = static_cast<DWORD>(ProfileInt(name, 0));
            key.SetDWORD(name, v);
        }
        return v;
    };
    m_nSound = m_bNoSound ? 0 : Bool(value(L"SoundNotifyEnable"));
    m_nSimple = m_bNoSimple ? 0 : Bool(value(L"EnableSimpleStatus"));
    m_nTrayIcon = Bool(value(L"TrayIconEnable"));
    const DWORD selected = value(L"TrayIconSelected");
    m_nChosen = selected >= 1 && selected <= 3 ? static_cast<int>(selected) : 0;
    {
        CCheckBid bid(m_strDriver, m_strPrinter);
        m_nAgentKind = bid.Kind();
        m_nShared = m_nSharedStart = bid.IsAllowMonitoring() ? 1 : 0;
    }
    GetCheckStates(0);
    return 1;
}

void CStmEnvDlg::GetCheckStates(int read) {
    if (m_hWnd == nullptr) return;
    struct Box {
        int id;
        int* member;
    } boxes[] = {{202, &m_nSound}, {31708, &m_nSimple}, {206, &m_nTrayIcon}, {208, &m_nShared}};
    for (const Box& b : boxes) {
        if (read == 1)
            *b.member = IsDlgButtonChecked(m_hWnd, b.id) == BST_CHECKED ? 1 : 0;
        else
            CheckDlgButton(m_hWnd, b.id, *b.member == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CStmEnvDlg::CreateNtfyList() {
    bool written = false;
    if (!m_strTargetKey.IsEmpty()) InitNotifyItems(m_strTargetKey, m_strModel, m_strProfile, &written);
    CStmRegKey notify;
    if (!m_strTargetKey.IsEmpty()) notify.Create(HKEY_CURRENT_USER, m_strTargetKey + L"\\Notify", KEY_ALL_ACCESS);
    static const std::vector<STM_MONITOR_SETTING> kNone;
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(m_strPrinter, nullptr);
    const std::vector<STM_MONITOR_SETTING>& rows = manager != nullptr ? manager->Tables().monitorSetting : kNone;
    m_items.assign(1, CNotifyItem{});
    int32_t index = 0;
    wchar_t text[260] = {};
    int32_t number = 0;
    while (GetNotifyItemByIndex(m_hResource, &index, text, &number, rows) == 0) {
        CNotifyItem item;
        item.number = number;
        item.name = Three(number);
        item.text = text;
        const DWORD missing = 0xFFFFFFFF;
        DWORD v = notify.IsOpen() ? notify.GetDWORD(item.name.c_str(), missing) : missing;
        if (v == missing) {
            v = static_cast<DWORD>(ProfileInt((L"ITEM" + item.name).c_str(), 0));
            if (notify.IsOpen()) notify.SetDWORD(item.name.c_str(), v);
        }
        item.value = Bool(v);
        m_notify.InsertRow(item.text.c_str(), item.value, item.number);
        m_items.push_back(item);
        if (index == 0) break;
    }
}

void CStmEnvDlg::ShowPreview() {
    const int slot = m_nTrayIcon == 1 && m_nChosen >= 0 && m_nChosen <= 2 ? m_nChosen : 3;
    SendDlgItemMessageW(m_hWnd, 207, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hPreview[slot].get()));
}

void CStmEnvDlg::OnInitDialog() {
    HWND existing = nullptr;
    const int check = MultiExecuteCheck(m_strPrinter, m_strPort, 0, m_hWnd, &existing, m_hMapping.put());
    if (check != kStmMapRegistered) {
        if (existing != nullptr && IsWindow(existing)) SetForegroundWindow(existing);
        m_bDuplicate = true;
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    m_bSmartType = ProfileInt(L"QYWTYPE", 0) != 0;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    const bool newer = kv::platform::WindowsVersion(version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                       ((version.dwMajorVersion >= 5 && version.dwMinorVersion >= 1) || version.dwMajorVersion >= 6);
    if (ProfileInt(L"ShowSharedChk", 0) == 0 && newer) {
        ShowWindow(GetDlgItem(m_hWnd, 208), SW_HIDE);
        m_bSharedInUse = false;
    }
    CStmString title;
    title.LoadString(1360, m_hResource);
    title += L" : ";
    title += m_strPrinter.IsEmpty() ? m_strPort : m_strPrinter;
    SetWindowTextW(m_hWnd, title);
    m_bNoSound = ProfileInt(L"SOUND", 0) == 0;
    m_bNoSimple = ProfileInt(L"SimpleStatus", 0) == 0;
    m_bNoStartYear = ProfileInt(L"StartPointYear", 0) == 0;
    GetFromReg();
    m_notify.Create(GetDlgItem(m_hWnd, 200), m_hResource, m_hTable);
    CreateNtfyList();
    m_notify.FitColumns();
    HWND chooser = GetDlgItem(m_hWnd, 205);
    SetWindowLongPtrW(chooser, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_icons));
    m_icons.m_pOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(chooser, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CIconList::SubclassProc)));
    m_icons.Create(chooser, m_hTable, m_hResource, m_nTrayIcon == 1, m_nChosen);
    const int ids[4] = {501, 502, 503, 500};
    for (int i = 0; i < 4; ++i)
        m_hPreview[i].reset(static_cast<HBITMAP>(LoadPicture(m_hTable, m_hResource, ids[i], IMAGE_BITMAP, 0, 0)));
    ShowPreview();
    m_hIcons[0].reset(static_cast<HICON>(LoadPicture(m_hTable, m_hResource, 611, IMAGE_ICON, 16, 16)));
    SendDlgItemMessageW(m_hWnd, 204, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcons[0].get()), 0);
    if (m_bNoSound) {
        ShowWindow(GetDlgItem(m_hWnd, 202), SW_HIDE);
        ShowWindow(GetDlgItem(m_hWnd, 201), SW_HIDE);
    } else {
        m_hIcons[1].reset(static_cast<HICON>(LoadPicture(m_hTable, m_hResource, 612, IMAGE_ICON, 16, 16)));
        SendDlgItemMessageW(m_hWnd, 201, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcons[1].get()), 0);
    }
    if (m_bNoSimple) ShowWindow(GetDlgItem(m_hWnd, 31708), SW_HIDE);
    if (m_bNoStartYear) ShowWindow(GetDlgItem(m_hWnd, 31039), SW_HIDE);
    InitSharedCheck();
    InitHelp();
    GetCheckStates(0);
}

namespace {

constexpr DWORD kPreferencesHelpContext = 0x3000;
constexpr int kUsageHelp = 19;

std::wstring TypeText(LPCTSTR text, BOOL unicode) {
    if (text == nullptr) return {};
    if (unicode) return reinterpret_cast<const wchar_t*>(text);
    const char* narrow = reinterpret_cast<const char*>(text);
    return std::wstring(narrow, narrow + std::strlen(narrow));
}

}  // namespace

void CStmEnvDlg::InitHelp() {
    CStmTrace trace(L"CStmEnvDlg::InitHelp");
    m_strHelpFile = L"";
    wchar_t name[MAX_PATH] = {};
    DWORD size = sizeof(name);
    if (ReadLanguageValue(L"HelpFile", name, &size, m_strProfile) != 0) name[0] = 0;
    wchar_t install[MAX_PATH] = {};
    if (name[0] != 0 && GetInstallPath(install, m_strDriver, m_strModel, m_strPrinter)) {
        std::wstring path = install;
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        m_strHelpFile = (path + name).c_str();
    } else {
        CQyDmApi api(m_strDriver, m_strModel, m_strPrinter, m_strPort);
        m_strHelpFile = api.GetHelpFilePath(m_strProfile);
    }
    trace.Trace(L"HelpFile = %s\n", m_strHelpFile.c_str());
    const auto help = kv::platform::BindHtmlHelp();
    if (help == nullptr) return;
    help(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&m_helpCookie));
    m_bHelpStarted = true;
    if (!IsChmFile(m_strHelpFile)) return;
    // The file's own window type; its texts belong to the control, so they are copied now.
    const std::wstring typeName = std::wstring(m_strHelpFile.c_str()) + L">main";
    HH_WINTYPE* type = nullptr;
    const HWND got = help(m_hWnd, typeName.c_str(), HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&type));
    if (got == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)) || type == nullptr) return;
    const BOOL unicode = type->fUniCodeStrings;
    m_helpType.type = TypeText(type->pszType, unicode);
    m_helpType.caption = TypeText(type->pszCaption, unicode);
    m_helpType.toc = TypeText(type->pszToc, unicode);
    m_helpType.index = TypeText(type->pszIndex, unicode);
    m_helpType.file = TypeText(type->pszFile, unicode);
    m_helpType.home = TypeText(type->pszHome, unicode);
    m_helpType.validMembers = type->fsValidMembers;
    m_helpType.properties = type->fsWinProperties;
    m_helpType.exStyles = type->dwExStyles;
    m_helpType.toolBarFlags = type->fsToolBarFlags;
    m_helpType.notExpanded = type->fNotExpanded;
    m_helpType.navigationTab = type->curNavType;
    m_helpType.showState = type->nShowState;
    m_helpType.rect = type->rcWindowPos;
    m_bHelpType = true;
}

void CStmEnvDlg::OnHelp() {
    CStmTrace trace(L"CStmEnvDlg::OnHelp");
    if (!m_strHelpFile.IsEmpty()) {
        if (IsChmFile(m_strHelpFile)) {
            if (const auto help = kv::platform::BindHtmlHelp()) {
                if (m_bHelpType) {
                    auto text = [](const std::wstring& s) { return s.empty() ? nullptr : reinterpret_cast<LPCTSTR>(s.c_str()); };
                    HH_WINTYPE record{};
                    record.cbStruct = sizeof(record);
                    record.fUniCodeStrings = TRUE;
                    record.pszType = text(m_helpType.type);
                    record.pszCaption = text(m_helpType.caption);
                    record.pszToc = text(m_helpType.toc);
                    record.pszIndex = text(m_helpType.index);
                    record.pszFile = text(m_helpType.file);
                    record.pszHome = text(m_helpType.home);
                    record.fsValidMembers = m_helpType.validMembers;
                    record.fsWinProperties = m_helpType.properties;
                    record.dwExStyles = m_helpType.exStyles;
                    record.fsToolBarFlags = m_helpType.toolBarFlags;
                    record.fNotExpanded = m_helpType.notExpanded;
                    record.curNavType = m_helpType.navigationTab;
                    record.nShowState = m_helpType.showState;
                    record.rcWindowPos = m_helpType.rect;
                    record.hwndCaller = m_hWnd;
                    help(m_hWnd, nullptr, HH_SET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&record));
                }
                help(m_hWnd, m_strHelpFile, HH_HELP_CONTEXT, kPreferencesHelpContext);
            }
        } else {
            kv::platform::OpenHelpTopic(m_hWnd, m_strHelpFile.c_str(), kPreferencesHelpContext, false);
        }
    }
    m_log.Increment(2, kUsageHelp, m_strPrinter);
}

void CStmEnvDlg::EndHelp() {
    if (!m_bHelpStarted) return;
    m_bHelpStarted = false;
    if (const auto help = kv::platform::BindHtmlHelp()) help(nullptr, nullptr, HH_UNINITIALIZE, m_helpCookie);
}

void CStmEnvDlg::OnIconItemChanged(const NMLISTVIEW* change) {
    if (change == nullptr || (change->uNewState & LVIS_SELECTED) == 0 || (change->uOldState & LVIS_SELECTED) != 0) return;
    GetCheckStates(1);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = change->iItem;
    SendMessageW(m_icons.m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    m_nChosen = item.iImage;
    m_icons.m_nChosen = m_nChosen;
    m_icons.m_bEnabled = m_nTrayIcon == 1;
    ShowPreview();
    m_icons.Refresh();
    GetCheckStates(0);
}

void CStmEnvDlg::OnTrayIconCheck() {
    GetCheckStates(1);
    m_icons.m_nChosen = m_nChosen;
    if (m_nTrayIcon == 1)
        m_icons.Enable();
    else
        m_icons.Disable();
    ShowPreview();
    GetCheckStates(0);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStmEnvDlg::OnDefault() {
    GetCheckStates(1);
    m_nSound = m_bNoSound ? 0 : Bool(static_cast<DWORD>(ProfileInt(L"SoundNotifyEnable", 0)));
    m_nSimple = m_bNoSimple ? 0 : Bool(static_cast<DWORD>(ProfileInt(L"EnableSimpleStatus", 0)));
    for (int row = 0; row < m_notify.Rows(); ++row)
        m_notify.SetRowState(row, ProfileInt((L"ITEM" + Three(m_notify.RowItem(row))).c_str(), 0) == 1 ? 1 : 0);
    GetCheckStates(0);
}

int CStmEnvDlg::SetToReg() {
    if (m_strTargetKey.IsEmpty()) return 0;  // never the root of HKEY_CURRENT_USER
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, m_strTargetKey, KEY_ALL_ACCESS)) return 0;
    GetCheckStates(1);
    key.SetDWORD(L"SoundNotifyEnable", static_cast<DWORD>(m_nSound));
    key.SetDWORD(L"EnableSimpleStatus", static_cast<DWORD>(m_nSimple));
    key.SetDWORD(L"TrayIconEnable", static_cast<DWORD>(m_nTrayIcon));
    key.SetDWORD(L"TrayIconSelected", static_cast<DWORD>(m_nChosen));
    CStmUsageLog& log = m_log;
    log.SetValue(2, 8, m_nSimple, m_strPrinter);
    log.SetValue(2, 9, m_nTrayIcon, m_strPrinter);
    for (int i = 0; i < 3; ++i) log.SetValue(2, 10 + i, m_nChosen == i ? 1 : 0, m_strPrinter);
    CStmRegKey notify;
    notify.Create(HKEY_CURRENT_USER, m_strTargetKey + L"\\Notify", KEY_ALL_ACCESS);  // true only when new
    if (!notify.IsOpen()) return 0;
    static const std::pair<int, int> counted[] = {{12, 1}, {11, 2}, {9, 3}, {501, 4}, {15, 5}, {16, 6}, {13, 7}};
    for (int row = 0; row < m_notify.Rows(); ++row) {
        const int number = m_notify.RowItem(row);
        for (CNotifyItem& item : m_items) {
            if (item.name.empty() || item.number != number) continue;
            item.value = m_notify.RowState(row);
            notify.SetDWORD(item.name.c_str(), static_cast<DWORD>(item.value));
            for (const auto& [n, usage] : counted)
                if (n == number) log.SetValue(2, usage, item.value, m_strPrinter);
        }
    }
    return 1;
}

void CStmEnvDlg::OnOK() {
    GetCheckStates(1);
    SetToReg();
    ApplySharedCheck();
    m_log.WriteStmLogFile();
    EndDialog(m_hWnd, IDOK);
}

void CStmEnvDlg::OnDestroy() {
    m_items.clear();
    EndHelp();
    if (!m_bDuplicate && m_hMapping) DeleteMapPrinter(m_hMapping.get(), m_strPrinter, m_strPort, 0);
    m_hMapping.reset();
}

INT_PTR CStmEnvDlg::DoModal() {
    m_log.Increment(2, 17, m_strPrinter);
    return CStmDialog::DoModal();
}

INT_PTR CStmEnvDlg::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == 200 && header->code == NM_CLICK)
            m_notify.OnClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam));
        if (header->idFrom == 200 && header->code == LVN_KEYDOWN)
            m_notify.OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam));
        if (header->idFrom == 205 && header->code == LVN_ITEMCHANGED)
            OnIconItemChanged(reinterpret_cast<const NMLISTVIEW*>(lParam));
        if (header->idFrom == 205 && (header->code == NM_SETFOCUS || header->code == NM_KILLFOCUS)) {
            m_icons.m_bFocus = header->code == NM_SETFOCUS;
            m_icons.Refresh();
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 202:
        case 31708: GetCheckStates(1); return TRUE;
        case 206: OnTrayIconCheck(); return TRUE;
        case 208: OnSharedCheck(); return TRUE;
        case 203: OnDefault(); return TRUE;
        case 9: OnHelp(); return TRUE;
        case IDOK: OnOK(); return TRUE;
        case IDCANCEL: EndDialog(m_hWnd, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE:
        EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- The extended preferences ---------------------------------------------------------------

namespace {

constexpr wchar_t kConsentKey[] = L"SOFTWARE\\NORDA\\UsageInformation";
constexpr DWORD kAbsent = 0xFFFFFFFF;

// The driver's ink-order key (plain, else the registry layer): opened, and a value read.
bool IoKeyValue(const wchar_t* driver, const wchar_t* name, DWORD* dword, CStmString* text) {
    CStmString path;
    if (!OrderingKeyPath(driver, path)) return false;
    CStmRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ)) {
        if (dword != nullptr) *dword = key.GetDWORD(name, 0);
        if (text != nullptr) *text = key.GetString(name, L"", 260 * sizeof(wchar_t));
        return true;
    }
    CVantryRegKey layered;
    if (!layered.Open(path, KEY_READ)) return false;
    if (dword != nullptr) *dword = layered.GetDWORD(name, 0);
    if (text != nullptr) *text = layered.GetString(name, L"", 260 * sizeof(wchar_t));
    return true;
}

DWORD ReadConsent() {
    CVantryRegKey consent;
    if (!consent.Open(kConsentKey, KEY_READ)) return kAbsent;
    return consent.GetDWORD(L"Accept", kAbsent);
}

void WriteConsent(DWORD value) {
    CVantryRegKey consent;
    if (!consent.Open(kConsentKey, KEY_ALL_ACCESS)) consent.Create(kConsentKey, KEY_ALL_ACCESS);
    consent.SetAccept(value);
}

}  // namespace

void CStmEnvDlg2::OnInitDialog() {
    CStmTrace trace(L"CStmEnvDlg2::OnInitDialog");
    CStmString url;
    const bool present = IoKeyValue(m_strDriver, L"INK_OrderURL", nullptr, &url);
    CStmString banner, usage;
    banner.LoadString(250, m_hResource);
    usage.LoadString(251, m_hResource);
    SetDlgItemTextW(m_hWnd, 31037, banner);
    SetDlgItemTextW(m_hWnd, 31039, usage);
    if (present) {
        trace.Trace(L"IO_URL open success\n");
        if (url.IsEmpty()) ShowWindow(GetDlgItem(m_hWnd, 31036), SW_HIDE);
    } else {
        trace.Trace(L"IO_URL open error\n");
        m_bNoIoKey = 1;
        ShowWindow(GetDlgItem(m_hWnd, 31036), SW_HIDE);
        m_bUsageHidden = 1;
        ShowWindow(GetDlgItem(m_hWnd, 31039), SW_HIDE);
    }
    if (GetDlgItem(m_hWnd, 31038) != nullptr) {
        m_bNoPackage = 0;
        CStmString package;
        package.LoadString(260, m_hResource);
        SetDlgItemTextW(m_hWnd, 31038, package);
        EnableWindow(GetDlgItem(m_hWnd, 31038), TRUE);
    }
    CStmEnvDlg::OnInitDialog();
    EnableWindow(GetDlgItem(m_hWnd, 31037), m_bBannerEnabled != 0);
    EnableWindow(GetDlgItem(m_hWnd, 31039), m_bUsageEnabled != 0);
}

int CStmEnvDlg2::GetFromReg() {
    CStmTrace trace(L"CStmEnvDlg2::GetFromReg");
    CStmEnvDlg::GetFromReg();
    CStmRegKey key;
    if (m_strTargetKey.IsEmpty() || !key.Open(HKEY_CURRENT_USER, m_strTargetKey, KEY_ALL_ACCESS)) return 0;
    if (m_bNoIoKey == 0) {
        DWORD popup = key.GetDWORD(L"IoEnablePopup", kAbsent);
        if (popup == kAbsent) {
            popup = 0;
            IoKeyValue(m_strDriver, L"EnablePopup", &popup, nullptr);
            key.SetDWORD(L"IoEnablePopup", popup);
        }
        m_nIoPopup = popup == 1 ? 1 : 0;
    }
    TellvaneApp().ReadProfileValue(m_strModel, m_strProfile);
    const bool firstStartRules = GetPromotionDlgSetting(m_strModel, m_strProfile) == 1;
    const DWORD bannerValue = key.GetDWORD(L"SO_GetBanner", kAbsent);
    if (bannerValue == 0 || bannerValue == 1) {
        trace.Trace(L"SO_GetBanner value is ok\n");
        m_bBannerEnabled = 1;
        m_nBanner = static_cast<int32_t>(bannerValue);
    } else {
        trace.Trace(L"SO_GetBanner not found or illegal value\n");
        m_bBannerEnabled = 0;
        if (firstStartRules && GetPromotionBannerFlags(m_strPrinter) == 2) {
            key.SetDWORD(L"First_time_start", 1);
            key.SetDWORD(L"SO_GetBanner", 1);
            m_bBannerEnabled = m_nBanner = 1;
        }
    }
    if (m_bUsageHidden == 0) {
        const DWORD accept = ReadConsent();
        trace.Trace(L"dwRetAccept = %d", static_cast<int>(accept));
        if (accept == 0 || accept == 1) {
            m_bUsageEnabled = 1;
            m_nUsage = static_cast<int32_t>(accept);
        } else {
            m_bUsageEnabled = 0;
            if (firstStartRules && GetPromotionBannerFlags(m_strPrinter) == 2) {
                key.SetDWORD(L"First_time_start", 1);
                WriteConsent(0);
                m_bUsageEnabled = 1;
                m_nUsage = 0;
            }
        }
    } else {
        m_bUsageEnabled = m_nUsage = 0;
    }
    if (firstStartRules && key.GetDWORD(L"First_time_start", kAbsent) == kAbsent) {
        trace.Trace(L"EAI Fast Monitoring!\n");
        key.SetDWORD(L"First_time_start", 1);
        key.SetDWORD(L"SO_GetBanner", 1);
        m_nBanner = m_bBannerEnabled = 1;
        const DWORD accept = ReadConsent();
        if (accept == 0 || accept == 1) {
            m_nUsage = static_cast<int32_t>(accept);
        } else if (accept == kAbsent) {
            WriteConsent(0);
            m_nUsage = 0;
        }
        m_bUsageEnabled = 1;
    }
    if (m_bNoPackage == 0) {
        DWORD envCheck = 0;
        const int checked = CheckIniFlagIC_JP(m_strDriver, &envCheck);
        m_nPackage = checked < 0 || envCheck == 1 ? 1 : 0;
    }
    GetCheckStates(0);
    return 1;
}

void CStmEnvDlg2::GetCheckStates(int read) {
    CStmEnvDlg::GetCheckStates(read);
    if (m_hWnd == nullptr) return;
    struct Box {
        int id;
        int32_t* member;
    } boxes[] = {{31036, &m_nIoPopup}, {31037, &m_nBanner}, {31039, &m_nUsage}, {31038, &m_nPackage}};
    for (const Box& b : boxes) {
        if (GetDlgItem(m_hWnd, b.id) == nullptr) continue;
        if (read == 1)
            *b.member = IsDlgButtonChecked(m_hWnd, b.id) == BST_CHECKED ? 1 : 0;
        else
            CheckDlgButton(m_hWnd, b.id, *b.member == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
}

int CStmEnvDlg2::SetToReg() {
    CStmTrace trace(L"CStmEnvDlg2::SetToReg");
    CStmEnvDlg::SetToReg();
    CStmRegKey key;
    if (m_strTargetKey.IsEmpty() || !key.Open(HKEY_CURRENT_USER, m_strTargetKey, KEY_ALL_ACCESS)) return 0;
    GetCheckStates(1);
    if (m_bNoIoKey == 0) {
        key.SetDWORD(L"IoEnablePopup", static_cast<DWORD>(m_nIoPopup));
        m_log.SetValue(2, 14, m_nIoPopup, m_strPrinter);
    }
    if (m_bBannerEnabled != 0) {
        trace.Trace(L"FALSE != m_bIoPromoChkEnable\n");
        key.SetDWORD(L"SO_GetBanner", static_cast<DWORD>(m_nBanner));
        m_log.SetValue(2, 15, m_nBanner, m_strPrinter);
        const DWORD shown = key.GetDWORD(L"SO_ShowPromotionDlg", kAbsent);
        if (m_nBanner == 1) {
            TellvaneApp().ReadProfileValue(m_strModel, m_strProfile);
            if (GetPromotionDlgSetting(m_strModel, m_strProfile) == 1) {
                if (shown != kAbsent && shown != 1) key.SetDWORD(L"SO_ShowPromotionDlg", 0);
            } else if (shown != 1) {
                key.SetDWORD(L"SO_ShowPromotionDlg", 0);
            }
        } else if (shown != kAbsent && shown != 1) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, m_strTargetKey, L"SO_ShowPromotionDlg");
        }
    }
    if (m_bUsageHidden == 0 && m_bUsageEnabled != 0) {
        trace.Trace(L"FALSE != m_bIoStatChkEnable\n");
        WriteConsent(static_cast<DWORD>(m_nUsage));
        m_log.SetValue(2, 16, m_nUsage, m_strPrinter);
    }
    if (m_bNoPackage != 0) return 1;
    CStmRegKey ic;
    ic.Create(HKEY_CURRENT_USER, m_strTargetKey + L"\\IC_JP", KEY_ALL_ACCESS);  // true only when new
    if (!ic.IsOpen()) return 0;
    ic.SetDWORD(L"EnvCheck", static_cast<DWORD>(m_nPackage));
    return 1;
}

int StatusMonitorSetting(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model,
                         const wchar_t* profile, const wchar_t* resourcePath) {
    CStmTrace trace(L"StatusMonitorSetting");
    // The extended dialog for a driver that offers online ink ordering.
    bool extended = false;
    if (HasIoUrlKey(driver)) {
        CDatReader reader;
        const CStmString library =
            reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, L"SMRT_TRELMO");
        trace.Trace(L"Smart TRELMO dll = %s\n", library.c_str());
        if (!library.IsEmpty()) {
            extended = FileExists(library);
        } else if (profile != nullptr && *profile != 0) {
            wchar_t site[260] = {};
            GetPrivateProfileStringW(model, L"DuradoRaSiteNum", L"", site, 260, profile);
            extended = site[0] != 0;
        }
    }
    CStmEnvDlg plain;
    CStmEnvDlg2 full;
    CStmEnvDlg& dialog = extended ? static_cast<CStmEnvDlg&>(full) : plain;
    dialog.m_strModel = model;
    dialog.m_strPort = port;
    dialog.m_strPrinter = printer;
    dialog.m_strDriver = driver;
    dialog.m_strProfile = profile;
    dialog.m_strResourcePath = resourcePath;
    dialog.LoadSettings();
    if (!dialog.IsLoaded()) return -1;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        SetTrayIconRunEntry(dialog.GetTrayIconEnable(), printer, driver, port, model);
        LaunchTrayIcon(dialog.GetTrayIconEnable(), printer, driver, port, model);
        return 0;
    }
    return result == IDCANCEL ? 1 : -3;
}
