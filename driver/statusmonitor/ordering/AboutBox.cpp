/*
 * Fills the controls of the dialog with version texts and hides those that do not apply.
 * OnInitDialog drives the work: the model profile is read first, because it also decides whether
 * DriverString and DriverInt read the registry key or go through CDatReader. The library name
 * found that way then steers the library and receiver lines and the closing notice. File versions
 * pass through GetFileVersionString, whose result of 0 leaves a control's text alone.
 */
#include "driver/statusmonitor/ordering/AboutBox.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "platform/handles.h"

#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kVersionChars = 260;

const CBaseInfo& Info() { return TellvaneApp().m_BaseInfo; }

// Gets the module that holds this code by looking up the address of this very function, so the
// answer is right whether the code sits in a program or a DLL. The reference count is left
// unchanged, so the caller must not free the handle.
HMODULE ThisModule() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &self);
    return self;
}

}  // namespace

// Reads the ProductVersion string from the file's version resource. The out buffer must hold
// kVersionChars characters whatever the length of the text, because wcsncpy pads the rest with
// zeros. It is emptied before the path is checked, so a reused buffer never keeps an earlier
// version after a failure.
int GetFileVersionString(const wchar_t* path, wchar_t* out) {
    if (out == nullptr) return 0;
    out[0] = 0;
    if (path == nullptr || *path == 0) return 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return 0;
    // GMEM_FIXED makes the returned handle the memory address itself, so it can be used as a
    // pointer without GlobalLock.
    kv::platform::UniqueGlobal block(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
    if (!block) return 0;
    void* data = block.get();
    if (!GetFileVersionInfoW(path, 0, size, data)) return 0;
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    // The length is in bytes and must cover one language and code page pair. Only the first pair
    // of the table is used.
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        translation == nullptr || length < sizeof(Translation))
        return 0;
    wchar_t query[64] = {};
    // The pair becomes eight hex digits: language 0x0409 with code page 0x04B0 gives
    // \StringFileInfo\040904B0\ProductVersion.
    swprintf(query, 64, L"%ls%04X%04X\\ProductVersion", L"\\StringFileInfo\\", translation->language, translation->codePage);
    wchar_t* version = nullptr;
    if (!VerQueryValueW(data, query, reinterpret_cast<void**>(&version), &length) || version == nullptr || length == 0)
        return 0;
    // wcsncpy adds no terminator when the source fills the count, so at most 259 characters are
    // copied and the last slot is set to zero by hand.
    wcsncpy(out, version, kVersionChars - 1);
    out[kVersionChars - 1] = 0;
    return out[0] != 0 ? 1 : 0;
}

CAboutBox::CAboutBox() { m_nTemplateId = kTemplate; }

// Both ways of closing hand the same code to EndDialog and EndRun, IDCANCEL for WM_CLOSE and IDOK
// for the button. Keep the two calls paired when adding another way out.
INT_PTR CAboutBox::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_CLOSE:
        EndDialog(m_hWnd, IDCANCEL);
        EndRun(IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(m_hWnd, IDOK);
            EndRun(IDOK);
            return TRUE;
        }
        return 0;
    default:
        return 0;
    }
}

void CAboutBox::BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    CStmModelessDialog::BindControls(hwnd, wParam, lParam);
    // Slot i holds control 289 + i, so slot 8 is control 297. Control() subtracts the same base
    // without a range check, so ids must stay within 289 to 297.
    for (int i = 0; i < kControls; ++i) m_controls[i] = GetDlgItem(hwnd, kFirstControl + i);
}

void CAboutBox::ShowVersion(int id, const wchar_t* version) {
    const CStmString text = CStmString(L"Ver. ") + version;
    SetWindowTextW(Control(id), text);
}

void CAboutBox::Hide(int id) { ShowWindow(Control(id), SW_HIDE); }

// Depends on m_bRegistryBase, so ShowProfileVersion has to run first. A key that does not open
// gives an empty string, which callers treat as a missing value.
CStmString CAboutBox::DriverString(const wchar_t* name) {
    const CStmString key = CStmString(kStmDriverKeyPrefix) + Info().DriverName();
    if (m_bRegistryBase) {
        CStmRegKey driver;
        if (!driver.Open(HKEY_LOCAL_MACHINE, key, KEY_READ)) return CStmString();
        // The size is passed in bytes: 260 characters of two bytes make 520.
        return driver.GetString(name, L"", kVersionChars * sizeof(wchar_t));
    }
    CDatReader reader;
    return reader.GetPrivateRegString(Info().PrinterName(), key, name);
}

int32_t CAboutBox::DriverInt(const wchar_t* name) {
    const CStmString key = CStmString(kStmDriverKeyPrefix) + Info().DriverName();
    if (m_bRegistryBase) {
        CStmRegKey driver;
        if (!driver.Open(HKEY_LOCAL_MACHINE, key, KEY_READ)) return 0;
        return static_cast<int32_t>(driver.GetDWORD(name, 0));
    }
    CDatReader reader;
    return reader.GetPrivateRegInt(Info().PrinterName(), key, name);
}

// When no profile is found it returns early and m_bRegistryBase keeps its initial false, so later
// lookups go through CDatReader.
void CAboutBox::ShowProfileVersion() {
    wchar_t profile[MAX_PATH] = {};
    if (!GetProfilePath(profile, Info().DriverName(), Info().ModelId(), Info().PrinterName()) || profile[0] == 0) return;
    wchar_t version[kVersionChars] = {};
    // The default N/A doubles as the marker for a missing entry, so a profile that literally says
    // N/A is also not shown.
    GetPrivateProfileStringW(Info().ModelId(), L"QYWVER", L"N/A", version, kVersionChars, profile);
    if (std::wcscmp(version, L"N/A") != 0) ShowVersion(289, version);
    m_bRegistryBase = GetPrivateProfileIntW(Info().ModelId(), L"RegistryBaseSTM", 0, profile) == 1;
}

// An empty or unreadable value falls back to the plain library name, so callers always get a name
// to compare.
CStmString CAboutBox::GetRyxapiName() {
    CStmString name = DriverString(L"RYXAPI32");
    if (name.GetLength() > kVersionChars) name = name.Left(kVersionChars);
    return name.IsEmpty() ? CStmString(L"RYXAPI.DLL") : name;
}

bool CAboutBox::IsRegAddNetEnabled() { return !DriverString(L"ADDNETWORK_NAME").IsEmpty(); }

// Besides its answer it sets m_bShowWithoutVersion, which ShowRyxapiVersion reads right
// afterwards.
bool CAboutBox::IsDispRyxapiVer(const wchar_t* name, DWORD version) {
    m_bShowWithoutVersion = false;
    const int v = static_cast<int>(version);
    // The agent type matters for version 4 and up, or for version 0 when the name is RYXAPI4.DLL.
    // With version 3 the driver key is not read here, and agent 0 and no added network go into the
    // decision.
    const bool needsAgent = v >= 4 || (v == 0 && name != nullptr && _wcsicmp(name, L"RYXAPI4.DLL") == 0);
    const uint32_t agent = needsAgent ? static_cast<uint32_t>(DriverInt(L"SAgentType")) : 0;
    const bool addNetwork = needsAgent && agent != 0 && IsRegAddNetEnabled();
    const RyxapiDisplay display = DecideRyxapiDisplay(v, name, agent, addNetwork);
    m_bShowWithoutVersion = display.withoutBase;
    return display.show;
}

void CAboutBox::ShowRyxapiVersion(const wchar_t* name) {
    const DWORD version = GetRyxApiVersion(Info().DriverName(), nullptr);
    auto hide = [this] {
        Hide(292);
        Hide(296);
    };
    if (!IsDispRyxapiVer(name, version)) return hide();
    CStmRegKey info;
    if (!info.Open(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RYXAPIInfo", KEY_READ)) return hide();
    const DWORD bytes = kVersionChars * sizeof(wchar_t);
    CStmString base = info.GetString(L"RYXAPIVersion", L"", bytes);
    // The older-style lookup order matters: Version is consulted only if RYXAPIVersion is empty.
    if (base.IsEmpty()) base = info.GetString(L"Version", L"", bytes);
    // A missing base version hides the line unless the display decision allowed showing it without
    // one.
    if (base.IsEmpty() && !m_bShowWithoutVersion) return hide();
    const bool addNetwork = IsRegAddNetEnabled();
    const std::wstring text =
        RyxapiVersionText(static_cast<int>(version), name, base.c_str(), info.GetString(L"RYXAPI4Version", L"", bytes).c_str(),
                          info.GetString(L"RYXAPI2Version", L"", bytes).c_str(), addNetwork);
    if (!text.empty()) ShowVersion(292, text.c_str());
}

void CAboutBox::ShowReceiverVersion(const wchar_t* name) {
    if (name == nullptr || _wcsicmp(name, L"RYXAPI3.DLL") != 0) {
        Hide(293);
        Hide(297);
        return;
    }
    wchar_t path[MAX_PATH] = {}, version[kVersionChars] = {};
    if (GetRyxServerPath(path, Info().DriverName(), Info().ModelId(), Info().PrinterName()) &&
        GetFileVersionString(path, version))
        ShowVersion(293, version);
}

// The profile step must stay first since it sets m_bRegistryBase, on which GetRyxapiName and the
// two calls after it depend. The window is shown last, once its texts and hidden controls are
// settled.
void CAboutBox::OnInitDialog() {
    ShowProfileVersion();
    wchar_t path[MAX_PATH] = {}, version[kVersionChars] = {};
    if (GetDriverFilePath(path, kStmViewProgramValue, kStmViewProgramDefault, Info().DriverName(), Info().ModelId(),
                          Info().PrinterName()) &&
        GetFileVersionString(path, version))
        ShowVersion(290, version);
    if (GetModuleFileNameW(ThisModule(), path, MAX_PATH) != 0 && GetFileVersionString(path, version))
        ShowVersion(291, version);
    const CStmString name = GetRyxapiName();
    ShowRyxapiVersion(name);
    ShowReceiverVersion(name);
    // The plain library's environment query, from the system folder only (never a file of the
    // program's or the current folder).
    bool notice = false;
    if (_wcsicmp(name, L"RYXAPI.DLL") == 0) {
        kv::platform::UniqueModule library(LoadLibraryExW(L"RYXAPI.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        // The notice appears only if the library loads but lacks this export. A library that
        // cannot be loaded gives no notice.
        notice = library && GetProcAddress(library.get(), "RyxGetEnvInfo") == nullptr;
    }
    ShowWindow(Control(294), notice ? SW_SHOW : SW_HIDE);
    ShowWindow(Control(295), notice ? SW_SHOW : SW_HIDE);
    ShowWindow(m_hWnd, SW_SHOW);
}
