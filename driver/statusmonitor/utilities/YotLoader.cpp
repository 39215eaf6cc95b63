#include "driver/statusmonitor/utilities/YotLoader.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include <winspool.h>

#include <cwchar>
#include <vector>

namespace {

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return out != nullptr;
}

#if UINTPTR_MAX == 0xFFFFFFFFu
constexpr wchar_t kQydmModuleName[] = L"qyset32.dll";
#else
constexpr wchar_t kQydmModuleName[] = L"qyset64.dll";
#endif

// A file name of the driver-information file joined with the driver's directory (a name with a
// folder stands as it is); empty without a directory.
CStmString InDriverDirectory(const wchar_t* printerName, const CStmString& file) {
    if (file.IsEmpty()) return CStmString();
    if (std::wcschr(file, L'\\') != nullptr || std::wcschr(file, L'/') != nullptr) return file;
    const CStmString directory = CDatReader::GetDriverDirectory(printerName);
    if (directory.IsEmpty()) return CStmString();
    return directory + L"\\" + file;
}

// The help file of the printer's driver (spooler driver information, level 3); empty on failure.
CStmString SpoolerHelpFile(const wchar_t* printerName) {
    if (printerName == nullptr || *printerName == 0) return CStmString();
    CQyOpenPrinter opener;
    HANDLE printer = nullptr;
    if (opener.QyOpenPrinter(printerName, &printer, nullptr) != 1) return CStmString();
    CStmString help;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    if (needed >= sizeof(DRIVER_INFO_3W)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
            if (info->pHelpFile != nullptr) help = info->pHelpFile;
        }
    }
    opener.QyClosePrinter(printer);
    return help;
}

}  // namespace

CYotLoader::CYotLoader() {
    const CStmString path = ModulePath();
    if (!path.IsEmpty()) m_bUsable = Load(path);
}

CYotLoader::~CYotLoader() {
    // An instance that was never made is empty; the module ignores it. The module goes after it.
    if (m_hModule && m_pDispose != nullptr) m_pDispose(&m_Instance);
}

CStmString CYotLoader::ModulePath() {
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory), sizeof(directory), &needed) ||
        directory[0] == 0)
        return CStmString();
    // Systems before major version 5 kept their drivers in "\2\"; none of them runs this module.
    return CStmString(directory) + L"\\3\\" + kYotModuleName;
}

bool CYotLoader::Load(const wchar_t* path) {
    if (m_hModule || path == nullptr || *path == 0) return false;
    m_hModule.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_hModule) return false;
    const HMODULE module = m_hModule.get();
    if (!Bind(module, "YOTPreset_CreateInstance", m_pCreate) || !Bind(module, "YOT_DisposeInstance", m_pDispose) ||
        !Bind(module, "YOTPreset_PrinterSpecifiesW", m_pPrinterSpecifies) || !Bind(module, "YOT_GetStringW", m_pGetString))
        return false;
    return m_pCreate(&m_Instance, kYotPresetVersion) == YOTERROR_NOERROR;
}

CStmString CYotLoader::GetMediaName(const wchar_t* printerName, int32_t driverMediaId) {
    if (!m_bUsable || printerName == nullptr || *printerName == 0) return CStmString();
    uint8_t record[kYotPrinterInfoSize] = {};
    if (m_pPrinterSpecifies(&m_Instance, record, printerName) != YOTERROR_NOERROR) return CStmString();
    wchar_t name[kYotStringChars] = {};
    if (m_pGetString(&m_Instance, name, kYotStringMedia, driverMediaId) != YOTERROR_NOERROR) return CStmString();
    name[kYotStringChars - 1] = 0;
    return CStmString(name);
}

CQyDmApi::CQyDmApi(const wchar_t* driverName, const wchar_t* modelName, const wchar_t* printerName,
                   const wchar_t* fourthName)
    : m_strDriver(driverName), m_strModel(modelName), m_strPrinter(printerName), m_strFourth(fourthName) {
    wchar_t folder[kStmPathChars];
    if (!GetInstallPath(folder, driverName, modelName, printerName)) return;
    const CStmString path = CStmString(folder) + kQydmModuleName;
    m_hModule.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (m_hModule) m_bReady = BindFunctions();
}

CQyDmApi::~CQyDmApi() {
    if (m_hDC != nullptr && m_pDeleteDC != nullptr) m_pDeleteDC(m_hSettings, m_hDC);
    if (m_hSettings != nullptr) Close();  // the module itself goes after
}

bool CQyDmApi::BindFunctions() {
    const HMODULE module = m_hModule.get();
    return Bind(module, "QYDM_OpenW", m_pOpen) && Bind(module, "QYDM_GetDriverInfo", m_pGetDriverInfo) &&
           Bind(module, "QYDM_GetCommandLevel", m_pGetCommandLevel) && Bind(module, "QYDM_GetRange", m_pGetRange) &&
           Bind(module, "QYDM_GetData", m_pGetData) && Bind(module, "QYDM_SetData", m_pSetData) &&
           Bind(module, "QYDM_CreateDC", m_pCreateDC) && Bind(module, "QYDM_ResetDC", m_pResetDC) &&
           Bind(module, "QYDM_DeleteDC", m_pDeleteDC) && Bind(module, "QYDM_GetDevMode", m_pGetDevMode) &&
           Bind(module, "QYDM_UpdateDevMode", m_pUpdateDevMode) && Bind(module, "QYDM_Close", m_pClose);
}

void CQyDmApi::Close() {
    if (m_hSettings != nullptr && m_pClose != nullptr) m_pClose(m_hSettings);
    m_hSettings = nullptr;
}

CStmString CQyDmApi::GetHelpFilePath(const wchar_t* profile) {
    CStmString key;
    if (profile != nullptr && *profile != 0) {
        wchar_t value[kStmPathChars] = {};
        DWORD bytes = sizeof(value);
        if (ReadLanguageValue(L"VifHelpFile", value, &bytes, profile) == 0) key = value;
    }
    if (!key.IsEmpty()) {
        CMultiLangCtrl lmw(m_strPrinter, m_strDriver, m_strModel);
        if (lmw.IsLoaded()) {
            wchar_t path[kStmPathChars] = {};
            DWORD chars = kStmPathChars;
            if (lmw.GetHelpPath(key, path, &chars)) return CStmString(path);
        }
        CDatReader reader;
        CStmString vif;
        if (reader.GetVifPathByPrinter(m_strPrinter, vif)) {
            const CStmString name = CLmw::GetVifDriverDataStr(kDriverInfoSection, key, vif);
            wchar_t folder[kStmPathChars];
            if (!name.IsEmpty() && GetInstallPath(folder, m_strDriver, m_strModel, m_strPrinter))
                return CStmString(folder) + name;
        }
    }
    return SpoolerHelpFile(m_strPrinter);
}

CStmString GetDriverMediaNameByYot(const wchar_t* printerName, uint8_t mediaByte, int (*toDriverId)(int, int*)) {
    if (toDriverId == nullptr || printerName == nullptr || *printerName == 0) return CStmString();
    int driverId = 0;
    if (toDriverId(mediaByte, &driverId) != 0) return CStmString();
    CYotLoader yot;
    return yot.GetMediaName(printerName, driverId);
}

CStmString GetDriverMediaNameByYot(const wchar_t* printerName, uint8_t mediaByte) {
    CDatReader reader;
    CStmString vif;
    if (printerName == nullptr || !reader.GetVifPathByPrinter(printerName, vif)) return CStmString();
    const CStmString path =
        InDriverDirectory(printerName, CLmw::GetVifDriverDataStr(kDriverInfoSection, L"ZULCommonUtility", vif));
    if (path.IsEmpty()) return CStmString();
    const kv::platform::UniqueModule module(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return CStmString();
    int (*toDriverId)(int, int*) = nullptr;
    if (!Bind(module.get(), "GetDriverMediaID", toDriverId)) return CStmString();
    return GetDriverMediaNameByYot(printerName, mediaByte, toDriverId);
}
