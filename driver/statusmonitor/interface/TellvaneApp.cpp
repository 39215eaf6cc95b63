/*
 * Collects what identifies one printer, derives its paths, and loads its model's profile values
 * for the acquisition's context. SetPrinterInformation comes first, because SetResourceModule,
 * ReadProfileValue and FillContext read its results through m_BaseInfo. ReadProfileValue has to
 * precede FillContext, which otherwise copies the members' initial values. Both loads latch once
 * complete, and later calls then leave the stored values alone.
 */
#include "driver/statusmonitor/interface/TellvaneApp.h"

#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <cwchar>
#include <vector>

namespace {

bool Empty(const wchar_t* text) { return text == nullptr || *text == 0; }

// An empty section or profile yields the fallback without a lookup; ReadProfileValue relies on
// this when it passes an empty `plain`. The cast turns the API's unsigned result back into a
// signed number.
int32_t ProfileInt(const wchar_t* section, const wchar_t* key, int32_t fallback, const wchar_t* profile) {
    if (Empty(section) || Empty(profile)) return fallback;
    return static_cast<int32_t>(GetPrivateProfileIntW(section, key, fallback, profile));
}

// The guard matters because a null section would make the API list section names instead of
// reading a value. Values longer than 259 characters are cut to fit the buffer.
CStmString ProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* profile) {
    if (Empty(section) || Empty(profile)) return CStmString();
    wchar_t value[260] = {};
    GetPrivateProfileStringW(section, key, L"", value, 260, profile);
    return CStmString(value);
}

// A module-information answer of at most `keep` characters: asked with that room, again with
// the size the module wants when it answers -6.
template <class Ask>
CStmString AskShort(Ask ask, size_t keep) {
    std::vector<wchar_t> buffer(keep + 1, 0);
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    int rc = ask(buffer.data(), &size);
    if (rc == -6 && size != 0) {
        // `size` counts bytes, so it is halved; the two extra elements cover an odd byte and the
        // terminator. An answer of 10 bytes gives 7 characters, offered to the module as 14 bytes.
        buffer.assign(size / sizeof(wchar_t) + 2, 0);
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        rc = ask(buffer.data(), &size);
    }
    // A second -6 also ends here, so there is one retry at most and failure reads as an empty
    // string.
    if (rc != 1) return CStmString();
    // Ends the text even if the module filled the whole buffer; wcslen below depends on it. The
    // cut to `keep` can only apply after a retry, since the first buffer holds no more than `keep`
    // characters.
    buffer.back() = 0;
    if (std::wcslen(buffer.data()) > keep) buffer[keep] = 0;
    return CStmString(buffer.data());
}

}  // namespace

CBaseInfo::~CBaseInfo() {
    m_hMapFile.reset();  // before the registry layer closes
    VantryRegistry::Close();
}

// Works in stages, with m_nState recording how far it got. Until the state is 1, another call
// starts over and replaces the stored names; after that the arguments are not even compared, so a
// different printer's names are ignored.
int CBaseInfo::SetPrinterInformation(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* portName,
                                     const wchar_t* modelId, const wchar_t* profile, const wchar_t* resourcePath,
                                     int32_t* created) {
    CStmTrace trace(L"CBaseInfo::SetPrinterInformation");
    if (m_nState == 1) {
        trace.Trace(L"CBaseInfo::SetPrinterInformation:immediate return because of 2nd time call\n");
        return 1;
    }
    m_nState = -1;
    if (Empty(printerName) || Empty(driverName) || Empty(portName) || Empty(modelId)) return -1;
    m_strPrinter = printerName;
    m_strDriver = driverName;
    m_strPort = portName;
    m_strModel = modelId;
    if (VantryRegistry::Initialize(2, driverName) != 1) return -1;
    m_nState = 0;
    if (!Empty(profile)) {
        m_strProfile = profile;
    } else {
        wchar_t path[kStmPathChars] = {};
        const BOOL found = GetProfilePath(path, driverName, modelId, printerName);
        trace.Trace(L"ProfileName : %s\n", path);
        // Leaves before the target key is registered: `created` is untouched and the user key and
        // install path are not looked up until a later call finds a profile.
        if (!found || path[0] == 0) {
            m_strProfile.Empty();
            return 0;
        }
        m_strProfile = path;
    }
    // Only the UI resource path raises the state to 1. Without it the remaining paths are still
    // filled in and the result is 0.
    if (!Empty(resourcePath)) {
        m_strUiResource = resourcePath;
        m_nState = 1;
    } else {
        wchar_t path[kStmPathChars] = {};
        CMultiLangCtrl lmw(printerName, driverName, modelId);
        if (lmw.GetUiResourcePath(path, kStmPathChars, driverName, modelId, printerName) && path[0] != 0) {
            m_strUiResource = path;
            m_nState = 1;
        }
    }
    wchar_t bmp[kStmPathChars] = {};
    if (GetBmpDllPath(bmp, kStmPathChars, driverName, modelId, printerName) && bmp[0] != 0)
        m_strBmpRes = bmp;
    else
        m_strBmpRes.Empty();
    trace.Trace(L"BmpResName : %s\n", m_strBmpRes.c_str());
    wchar_t key[MAX_PATH] = {};
    bool network = false, made = false;
    RegisterTargetPrinter(printerName, portName, modelId, &network, key, &made);
    // Written only as 1, so the caller has to clear it beforehand to tell the two outcomes apart.
    if (created != nullptr && made) *created = 1;
    m_strCurrentUserKey = key;
    trace.Trace(L"CurrentUserKey : %s\n", key);
    wchar_t install[kStmPathChars] = {};
    if (GetInstallPath(install, driverName, modelId, printerName) && install[0] != 0)
        m_strInstallPath = install;
    else
        m_strInstallPath.Empty();
    trace.Trace(L"InstallPath : %s\n", m_strInstallPath.c_str());
    m_strStmDriverKey = CStmString(kStmDriverKeyPrefix) + driverName;
    trace.Trace(L"StmDriverKey : %s\n", m_strStmDriverKey.c_str());
    // Works on a copy, so m_strInstallPath keeps its form. "C:\Drv" with UTILITY "a.dll" gives
    // "C:\Drv\a.dll"; without a UTILITY value the result is just the folder, so a non-empty name
    // does not prove a DLL was configured.
    CStmString utility = m_strInstallPath;
    const size_t length = std::wcslen(utility);
    if (length == 0 || utility.c_str()[length - 1] != L'\\') utility += L"\\";
    m_strUtility = utility + ProfileText(modelId, L"UTILITY", m_strProfile);
    trace.Trace(L"UtilityDllName : %s\n", m_strUtility.c_str());
    return m_nState;
}

// Nothing called from here may reach TellvaneApp(), whose static is still being initialised at
// this point.
CTellvaneApp::CTellvaneApp() {
    CommonKey().Empty();
    StmReadTraceSwitch();  // HKCU "Software\Norda\Ulvex" value "log"
    m_bWinNT = 1;          // every system this module runs on
    CStmTrace trace(L"CTellvaneApp::CTellvaneApp");
    RyxapiSection();  // initialised once for the process, never deleted
    trace.Trace(L"InitializeCriticalSection G_RyxapiSection\n");
}

CTellvaneApp::~CTellvaneApp() = default;  // the table manager lives with the process

// The module is stored before the manager is tried, so it stays in m_hResource even when null is
// returned. An existing manager is kept whatever module is passed.
HMODULE CTellvaneApp::SetResourceModule(HMODULE module) {
    m_hResource = module;
    if (m_pPrinterDependInfoManager == nullptr) {
        m_pPrinterDependInfoManager = GetPrinterDependInfoManager(m_BaseInfo.BmpResName());
        if (m_pPrinterDependInfoManager == nullptr) return nullptr;
    }
    return module;
}

void CTellvaneApp::ReadProfileValue(const wchar_t* modelId, const wchar_t* profile) {
    CStmTrace trace(L"CTellvaneApp::ReadProfileValue");
    if (m_bProfileRead == 1) {
        trace.Trace(L"ReadProfileValue : immediate return\n");
        return;
    }
    {
        CMultiLangCtrl lmw(m_BaseInfo.PrinterName(), m_BaseInfo.DriverName(), modelId);
        if (m_strRID.IsEmpty()) m_strRID = AskShort([&](wchar_t* out, DWORD* size) { return lmw.GetRID(out, size); }, 3);
        if (m_strREGION.IsEmpty())
            m_strREGION = AskShort([&](wchar_t* out, DWORD* size) { return lmw.GetREGION(out, size); }, 2);
        if (m_strInkChangeProgram.IsEmpty() && !m_BaseInfo.InstallPath().IsEmpty()) {
            const CStmString vif = lmw.GetVifName(m_BaseInfo.PrinterName());
            if (!vif.IsEmpty()) {
                const CStmString exe = CLmw::GetVifDriverDataStr(L"InkChg", L"INKCHGEXE", vif);
                if (!exe.IsEmpty()) m_strInkChangeProgram = m_BaseInfo.InstallPath() + exe;
            }
        }
    }
    // From model year 12 a regional section is tried first, with REGION preferred to RID: model
    // "M" and region "US" give "M:US" with "M" as `plain`. For year 11, or with neither code,
    // `regional` is "M" and `plain` stays empty.
    m_nModelYear = ProfileInt(modelId, L"ModelYear", 0, profile);
    CStmString regional, plain;
    if (m_nModelYear >= 12 && !m_strREGION.IsEmpty())
        regional.Format(L"%s:%s", modelId, m_strREGION.c_str());
    else if (m_nModelYear >= 12 && !m_strRID.IsEmpty())
        regional.Format(L"%s:%s", modelId, m_strRID.c_str());
    if (!regional.IsEmpty())
        plain = modelId;
    else
        regional = modelId;
    m_nInkColorNum = ProfileInt(modelId, L"INKCOLORNUM", 4, profile);
    m_nSetupUtility = ProfileInt(modelId, L"SetupUtility", 0, profile);
    m_nLanguage = ProfileInt(regional, L"Language", 0, profile);
    // Zero counts as not given, so an explicit 0 in the regional section also falls through to the
    // plain one.
    if (m_nLanguage == 0) m_nLanguage = ProfileInt(plain, L"Language", 0, profile);
    m_nSendRScommand = ProfileInt(modelId, L"SendRScommand", 0, profile);
    m_nCommErrDisableTime = ProfileInt(modelId, L"CommErrDisableTime", 0, profile);
    m_nMaintenanceTankNum = ProfileInt(modelId, L"MaintenanceTankNum", 0, profile);
    m_nInkTankViewCtrl = ProfileInt(modelId, L"InkTankViewCtrl", 0, profile);
    m_nLoadingLanguage = ProfileInt(regional, L"LoadingLanguage", 0, profile);
    if (m_nLoadingLanguage == 0) m_nLoadingLanguage = ProfileInt(plain, L"LoadingLanguage", 0, profile);
    m_nCsicKind = ProfileInt(modelId, L"CsicKind", 0, profile);
    m_strMaintenanceBox1 = ProfileText(modelId, L"MAINTENANCEBOX1", profile);
    m_strMaintenanceBox2 = ProfileText(modelId, L"MAINTENANCEBOX2", profile);
    m_nDisableCdCmd = ProfileInt(modelId, L"DisableCdCmd", 0, profile);
    m_nGetStrFromYot = ProfileInt(modelId, L"GetStrFromYot", 0, profile);
    // Set whether or not any key was found, so a call with an empty profile name would fix the
    // fallbacks for good.
    m_bProfileRead = 1;
}

// Touches only the fields below; whatever else the context holds is left as the caller set it.
void CTellvaneApp::FillContext(CStmContext& context) const {
    context.printerName = m_BaseInfo.PrinterName();
    context.driverName = m_BaseInfo.DriverName();
    context.portName = m_BaseInfo.PortName();
    context.utilityPath = m_BaseInfo.UtilityDllName();
    context.inkColorNum = m_nInkColorNum;
    context.profile.setupUtility = m_nSetupUtility;
    context.profile.maintenanceTankNum = m_nMaintenanceTankNum;
    context.profile.loadingLanguage = m_nLoadingLanguage;
    context.profile.maintenanceBox1 = m_strMaintenanceBox1;
    context.profile.maintenanceBox2 = m_strMaintenanceBox2;
    context.profile.getStrFromYot = m_nGetStrFromYot;
}

void CTellvaneApp::SetWrongPrinterName(const CStmString& name) {
    std::lock_guard<std::mutex> lock(m_wrongPrinterLock);
    m_strWrongPrinter = name;
}

// Returns by value because the copy is made while the lock is held; a reference would let the
// caller read the string during a replacement.
CStmString CTellvaneApp::WrongPrinterName() {
    std::lock_guard<std::mutex> lock(m_wrongPrinterLock);
    return m_strWrongPrinter;
}

// Initialisation of the local static is thread-safe. As the object is never deleted, ~CBaseInfo
// does not run for it, and its map handle stays open until reset or process exit.
CTellvaneApp& TellvaneApp() {
    static auto* app = new CTellvaneApp();  // for the life of the process
    return *app;
}

// Kept outside the application object so that the constructor can clear it without re-entering
// TellvaneApp(). Callers get the string itself, and changes are seen by every other user.
CStmString& CommonKey() {
    static auto* key = new CStmString();
    return *key;
}
