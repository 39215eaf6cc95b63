#include "driver/statusmonitor/interface/StatusHelpers.h"

#include "platform/spooler.h"

#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/interface/ReplyFields.h"
#include "driver/statusmonitor/interface/StatusText.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "platform/handles.h"

#include <shlobj.h>
#include <winspool.h>

#include <cwchar>
#include <string>

namespace {

constexpr DWORD kMissing = 0xFFFFFFFF;

CStmString LoadText(HMODULE module, UINT id, int room) {
    std::wstring text(static_cast<size_t>(room) + 1, L'\0');
    const int n = module != nullptr ? LoadStringW(module, id, &text[0], room + 1) : 0;
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return CStmString(text.c_str());
}

}  // namespace

CStmString ReadModelName(const wchar_t* printerName) {
    CDatReader reader;
    CStmString vif;
    if (printerName == nullptr || !reader.GetVifPathByPrinter(printerName, vif) || vif.IsEmpty()) return CStmString();
    wchar_t name[MAX_PATH] = {};
    const wchar_t* section = L"User Mode Printer Driver Information";
    GetPrivateProfileStringW(section, L"ModelNameI", L"", name, MAX_PATH, vif);
    if (name[0] == 0) GetPrivateProfileStringW(section, L"DeviceName", L"", name, MAX_PATH, vif);
    return CStmString(name);
}

int GetNotifyItemByIndex(HMODULE strings, int32_t* index, wchar_t* text, int32_t* notifyId,
                         const std::vector<STM_MONITOR_SETTING>& monitorSetting) {
    if (index == nullptr) return 1;
    const int count = static_cast<int>(std::wcstol(LoadText(strings, 1000, 7), nullptr, 10));
    if (count <= 0 || *index < 0 || *index >= count) {
        *index = 0;
        return 1;
    }
    int32_t seen = 0;
    for (const STM_MONITOR_SETTING& row : monitorSetting) {
        if (row.nSettingId == 0) break;
        if (row.nSettingId == -1) continue;
        if (seen++ != *index) continue;
        const UINT id = row.nSettingId > 0 ? static_cast<UINT>(row.nSettingId) : static_cast<UINT>(1001 + *index);
        if (notifyId != nullptr) *notifyId = row.nNotifyItem;
        if (text != nullptr) {
            const CStmString item = LoadText(strings, id, 259);
            std::wcsncpy(text, item, 259);
            text[259] = 0;
        }
        ++*index;
        return 0;
    }
    *index = 0;
    return 1;
}

int GetUserNation() {
    CStmRegKey debug;
    if (debug.Open(HKEY_CURRENT_USER, L"Software\\Norda\\Ulvex\\Debug", KEY_READ)) {
        const CStmString nation = debug.GetString(L"Debug_Nation", L"");
        if (!nation.IsEmpty()) return static_cast<int>(std::wcstol(nation, nullptr, 10));
    }
    CStmRegKey geo;
    if (!geo.Open(HKEY_CURRENT_USER, L"Control Panel\\International\\Geo", KEY_READ)) return -1;
    const CStmString nation = geo.GetString(L"Nation", L"");
    return nation.IsEmpty() ? -1 : static_cast<int>(std::wcstol(nation, nullptr, 10));
}

int CheckModelID(const wchar_t* printerName, const wchar_t* modelId) {
    CStmTrace trace(L"CheckModelID");
    CRyxApi library;
    if (!library.Enabled()) {
        trace.Trace(L"Error : ryxapi is disable\n");
        return -1;
    }
    if (printerName == nullptr || *printerName == 0 || modelId == nullptr) return -1;
    const CStmString id = library.GetDeviceID(1, printerName);
    std::string ansi;
    for (const wchar_t* p = id.c_str(); *p != 0; ++p) ansi += static_cast<char>(*p < 0x80 ? *p : '?');
    const std::string model = DeviceIdModel(ansi.data(), ansi.size());
    if (model.empty()) return -1;
    return _wcsicmp(CStmString(model.c_str()), modelId) == 0 ? 1 : -1;
}

int CheckIniFlagIC_JP(const wchar_t* driverName, DWORD* envCheck) {
    CStmTrace trace(L"CheckIniFlagIC_JP");
    const CStmString userKey = TellvaneApp().m_BaseInfo.CurrentUserKey() + L"\\IC_JP";
    {
        CStmRegKey user;
        if (user.Open(HKEY_CURRENT_USER, userKey, KEY_READ)) {
            trace.Trace(L"HKCU IC_JP already exist\n");
            if (envCheck != nullptr) *envCheck = user.GetDWORD(L"EnvCheck", 1);
            return 1;
        }
    }
    CStmString machinePath;
    machinePath.Format(L"software\\Norda\\%s IC_JP", driverName != nullptr ? driverName : L"");
    CStmRegKey machine;
    if (!machine.Open(HKEY_LOCAL_MACHINE, machinePath, KEY_READ)) {
        trace.Trace(L"Open error : HKLM IC_JP\n");
        return -1;
    }
    const DWORD initialize = machine.GetDWORD(L"Initialize", 0), disable = machine.GetDWORD(L"Disable", 0);
    CStmRegKey user;
    user.Create(HKEY_CURRENT_USER, userKey, KEY_ALL_ACCESS);
    if (!user.IsOpen()) {
        trace.Trace(L"Open error : HKCU IC_JP\n");
        return -1;
    }
    user.SetDWORD(L"Initialize", initialize);
    user.SetDWORD(L"Disable", disable);
    user.SetDWORD(L"EnvCheck", 1);
    if (envCheck != nullptr) *envCheck = 1;
    if (user.GetDWORD(L"Initialize", 0) != 0) {
        for (;;) {
            const CStmString first = user.EnumKey(0);
            if (first.IsEmpty() || !user.DeleteKeyTree(first)) break;
        }
        user.SetDWORD(L"Initialize", 0);
    }
    return 0;
}

int GetPromotionDlgSetting(const wchar_t* model, const wchar_t* profile) {
    if (model == nullptr || profile == nullptr || *profile == 0) return 0;
    const CTellvaneApp& app = TellvaneApp();
    const CStmString& region = !app.m_strREGION.IsEmpty() ? app.m_strREGION : app.m_strRID;
    if (app.m_nModelYear >= 12 && !region.IsEmpty()) {
        CStmString section;
        section.Format(L"%s:%s", model, region.c_str());
        const UINT value = GetPrivateProfileIntW(section, L"PromotionDlg", 0, profile);
        if (value != 0) return static_cast<int>(value);
    }
    return static_cast<int>(GetPrivateProfileIntW(model, L"PromotionDlg", 0, profile));
}

int GetPromotionBannerFlags(const wchar_t* printerName) {
    wchar_t path[MAX_PATH] = {};
    if (printerName == nullptr || GetTargetPrnKey(printerName, false, path, MAX_PATH) != 0) {
        CStmTrace trace(L"GetPromotionBannerFlags");
        trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        return 0;
    }
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, KEY_READ)) return 0;
    const DWORD a = key.GetDWORD(L"SO_GetBanner", kMissing), b = key.GetDWORD(L"SO_ShowPromotionDlg", kMissing);
    if (a == 1 && b != kMissing) return 1;
    if (a == 0 && b != kMissing && b != 1) return 0;
    return 2;
}

namespace {

// Calls fn for each job of the queue (level 1, one at a time, through the spooler seam) until it
// answers true.
template <class F>
bool AnyJob(HANDLE printer, F&& fn) {
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    for (DWORD i = 0;; ++i) {
        DWORD needed = 0, count = 0;
        spooler.EnumJobs(printer, i, 1, 1, nullptr, 0, &needed, &count);
        if (needed == 0) return false;
        std::vector<BYTE> buffer(needed);
        if (!spooler.EnumJobs(printer, i, 1, 1, buffer.data(), needed, &needed, &count) || count == 0) return false;
        if (fn(*reinterpret_cast<const JOB_INFO_1W*>(buffer.data()))) return true;
    }
}

}  // namespace

bool PrintingSpoolJob(const wchar_t* printerName) {
    CQyOpenPrinter opener;
    HANDLE printer = nullptr;
    if (printerName == nullptr || opener.QyOpenPrinter(printerName, &printer, nullptr) != 1 || printer == nullptr)
        return false;
    const bool printing = AnyJob(printer, [](const JOB_INFO_1W& job) { return (job.Status & JOB_STATUS_PRINTING) != 0; });
    opener.QyClosePrinter(printer);
    return printing;
}

bool AllJobsDeleted(HANDLE printer) {
    if (printer == nullptr) return false;
    return !AnyJob(printer, [](const JOB_INFO_1W& job) {
        return (job.Status & (JOB_STATUS_DELETED | JOB_STATUS_DELETING)) == 0;
    });
}

CStmString GetSiteNum(const wchar_t* printerName, const wchar_t* modelId, const wchar_t* profile) {
    CStmTrace trace(L"GetSiteNum");
    if (printerName == nullptr || modelId == nullptr || profile == nullptr) return CStmString();
    wchar_t site[MAX_PATH] = {};
    wchar_t common[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common))) {
        const std::wstring file = std::wstring(common) + L"\\Norda\\DURADORA.DAT";
        GetPrivateProfileStringW(L"ShopInfo", L"SiteNo", L"", site, MAX_PATH, file.c_str());
    }
    if (site[0] == 0) {
        for (REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_32KEY}}) {
            kv::platform::UniqueHKey key;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\Norda\\TRELMO_JP", 0, KEY_READ | view, key.put()) !=
                ERROR_SUCCESS)
                continue;
            DWORD bytes = sizeof(site) - sizeof(wchar_t), type = 0;
            if (RegQueryValueExW(key.get(), L"SiteNo", nullptr, &type, reinterpret_cast<BYTE*>(site), &bytes) != ERROR_SUCCESS ||
                type != REG_SZ)
                site[0] = 0;
            break;
        }
    }
    if (site[0] == 0) {
        CDatReader reader;
        CStmString vif;
        if (reader.GetVifPathByPrinter(printerName, vif) && !vif.IsEmpty())
            GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"DuradoRaSiteNum", L"", site, MAX_PATH, vif);
        if (site[0] == 0 && *profile != 0) GetPrivateProfileStringW(modelId, L"DuradoRaSiteNum", L"", site, MAX_PATH, profile);
    }
    if (site[0] == 0) return CStmString();
    CStmString result = CStmString(L"s=") + site;
    trace.Trace(L"csSiteNo = %s\n", result.c_str());
    return result;
}

bool HasIoUrlKey(const wchar_t* driverName) {
    if (driverName == nullptr) return false;
    wchar_t path[260] = {};
    if (std::swprintf(path, 260, L"Software\\Norda\\%ls IO_URL", driverName) < 0) return false;
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS) return true;
    CVantryRegKey layered;
    return layered.Open(path, KEY_READ);
}

CStmString GetCsicHelpPath(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelId,
                           const wchar_t* profile) {
    if (printerName == nullptr || profile == nullptr || *profile == 0) return CStmString();
    wchar_t key[kStmPathChars] = {};
    DWORD bytes = sizeof(key);
    if (ReadLanguageValue(L"VifCsicHelp", key, &bytes, profile) != 0 || key[0] == 0) return CStmString();
    {
        CMultiLangCtrl lmw(printerName, driverName, ReadModelName(printerName));
        if (lmw.IsLoaded()) {
            wchar_t path[kStmPathChars] = {};
            DWORD chars = kStmPathChars;
            if (lmw.GetHelpPath(key, path, &chars)) return CStmString(path);
        }
    }
    CDatReader reader;
    CStmString vif;
    if (!reader.GetVifPathByPrinter(printerName, vif) || vif.IsEmpty()) return CStmString();
    const CStmString name = CLmw::GetVifDriverDataStr(kDriverInfoSection, key, vif);
    wchar_t folder[kStmPathChars] = {};
    if (name.IsEmpty() || !GetInstallPath(folder, driverName, modelId, printerName)) return CStmString();
    return CStmString(folder) + name;
}

int MonitorWorkCorner(bool found, bool primary, const RECT& work, bool end, int32_t* x, int32_t* y) {
    int32_t px = 0, py = 0;
    if (found && !primary) {
        px = end ? work.right : work.left;
        py = end ? work.bottom : work.top;
    }
    if (x != nullptr) *x = px;
    if (y == nullptr) return 0;
    *y = py;
    return 1;
}

namespace {

int ForegroundMonitorCorner(bool end, int32_t* x, int32_t* y) {
    const HWND foreground = GetForegroundWindow();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const bool found = foreground != nullptr &&
                       GetMonitorInfoW(MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST), &info) != 0;
    return MonitorWorkCorner(found, (info.dwFlags & MONITORINFOF_PRIMARY) != 0, info.rcWork, end, x, y);
}

}  // namespace

int GetForegroundMonitorWorkOrigin(int32_t* x, int32_t* y) { return ForegroundMonitorCorner(false, x, y); }
int GetForegroundMonitorWorkEnd(int32_t* x, int32_t* y) { return ForegroundMonitorCorner(true, x, y); }

void DelOldIconRegFile(HKEY, const wchar_t*, const wchar_t* valueName) {
    if (valueName == nullptr) return;
    CStmRegKey run;
    run.Create(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_READ);
    if (!run.IsOpen()) return;
    const CStmString entry = run.GetString(valueName, L"");
    const std::wstring file = ParameterFileOfRunEntry(entry.c_str());
    if (!file.empty() && GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(file.c_str());
}
