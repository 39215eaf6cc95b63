#include "driver/statusmonitor/utilities/Lmw.h"

#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/ui/system/LanguageModuleRecord.h"
#include "platform/spooler.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

// "Start" and "End" lines of a query in the bidirectional-client log.
class ClientLogScope {
public:
    explicit ClientLogScope(const wchar_t* name) : m_name(name) { RpcClientTrace((m_name + L" Start").c_str()); }
    ~ClientLogScope() { RpcClientTrace((m_name + L" End").c_str()); }

private:
    std::wstring m_name;
};

}  // namespace

CLmw::CLmw(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelName)
    : m_strPrinter(printerName), m_strDriver(driverName), m_strModel(modelName) {
    if (!m_strPrinter.IsEmpty()) {
        HANDLE handle = nullptr;
        if (m_opener.QyOpenPrinter(m_strPrinter, &handle, nullptr) == 1) m_hPrinter = handle;
    }
    m_bLoaded = LoadModule(printerName, driverName, modelName) ? 1 : 0;
}

CLmw::~CLmw() {
    LMWUnInitialize();
    if (m_hPrinter != nullptr) m_opener.QyClosePrinter(m_hPrinter);
}

CStmString CLmw::GetVifName(const wchar_t* printerName) {
    ClientLogScope log(L"CLmw::GetVifName");
    if (m_hPrinter == nullptr && printerName != nullptr && *printerName != 0) {
        HANDLE handle = nullptr;
        if (m_opener.QyOpenPrinter(printerName, &handle, nullptr) == 1) m_hPrinter = handle;
    }
    if (m_hPrinter == nullptr) return CStmString();
    // The spooler's driver information of the open queue (level 2: its data file).
    DWORD needed = 0;
    GetPrinterDriverW(m_hPrinter, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) return CStmString();
    std::vector<uint8_t> buffer(needed);
    if (!GetPrinterDriverW(m_hPrinter, nullptr, 2, buffer.data(), needed, &needed)) return CStmString();
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return CStmString(info->pDataFile);
}

CStmString CLmw::GetVifDriverDataStr(const wchar_t* section, const wchar_t* key, const wchar_t* vif) {
    ClientLogScope log(L"CLmw::GetVifDriverDataStr");
    if (vif == nullptr || *vif == 0 || section == nullptr || key == nullptr) return CStmString();
    wchar_t value[260] = {};
    GetPrivateProfileStringW(section, key, L"", value, 260, vif);
    return CStmString(value);
}

bool CLmw::GetProcAddress() {
    ClientLogScope log(L"CLmw::GetProcAddress");
    auto bind = [this](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(m_hModule.get(), name)); };
    m_pInit = reinterpret_cast<PFN_INIT>(bind("LMWInitialize"));
    if (m_pInit == nullptr) return false;
    m_pUnInit = reinterpret_cast<PFN_UNINIT>(bind("LMWUnInitialize"));
    if (m_pUnInit == nullptr) return false;
    m_pLibraryPath = reinterpret_cast<PFN_LIBPATH>(bind("LMWGetLibraryPath"));
    if (m_pLibraryPath == nullptr) return false;
    m_pInformation = reinterpret_cast<PFN_INFO>(bind("LMWGetInformation"));
    return m_pInformation != nullptr;
}

bool CLmw::LoadModule(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelName) {
    m_strPrinter = printerName;
    m_strDriver = driverName;
    m_strModel = modelName;
    m_strVif = GetVifName(printerName);
    if (m_strVif.IsEmpty()) return false;
    const CStmString file = GetVifDriverDataStr(kDriverInfoSection, L"LMWModuleI", m_strVif);
    if (file.IsEmpty()) return false;
    wchar_t folder[kStmPathChars];
    if (!GetInstallPath(folder, driverName, modelName, printerName)) return false;
    m_strModule = CStmString(folder) + file;
    if (!FileExists(m_strModule)) return false;
    if (!m_hModule) m_hModule.reset(LoadLibraryExW(m_strModule, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_hModule) return false;
    // A module lacking a function stays loaded until the destructor.
    if (!GetProcAddress()) {
        m_pInit = nullptr;
        m_pUnInit = nullptr;
        m_pLibraryPath = nullptr;
        m_pInformation = nullptr;
        return false;
    }
    return LMWInitialize(2) == 1 || LMWInitialize(1) == 1;
}

int CLmw::LMWInitialize(int mode) {
    ClientLogScope log(L"CLmw::LMWInitialize");
    if ((mode != 1 && mode != 2) || m_pInit == nullptr) return -1;
    if (mode == 2 && m_hPrinter == nullptr) return -1;
    kv::driversystem::LmwInitRecord record{};
    record.driverName = m_strDriver;
    record.infoFilePath = m_strVif;
    record.languageId = 0xFFFF;
    if (mode == 2) {
        record.reserved = 0;
        record.byPrinter = 0;
        record.printerName = m_strPrinter;
        record.printerHandle = m_hPrinter;
    }
    void* instance = nullptr;
    const int rc = m_pInit(mode, &record, &instance);
    if (rc == 1) m_hInstance = instance;
    return rc;
}

int CLmw::LMWGetLibraryPath(const wchar_t* key, wchar_t* out, DWORD* size) {
    ClientLogScope log(L"CLmw::LMWGetLibraryPath");
    if (out == nullptr || size == nullptr || m_pLibraryPath == nullptr || m_hInstance == nullptr) return -1;
    return m_pLibraryPath(m_hInstance, kDriverInfoSection, key, out, size);
}

int CLmw::LMWGetInformation(int infoClass, const void* input, int inputSize, void* out, DWORD* size) {
    ClientLogScope log(L"CLmw::LMWGetInformation");
    if (size == nullptr || m_pInformation == nullptr || m_hInstance == nullptr) return -1;
    return m_pInformation(m_hInstance, infoClass, input, inputSize, out, size);
}

void CLmw::LMWUnInitialize() {
    ClientLogScope log(L"CLmw::LMWUnInitialize");
    if (m_hInstance != nullptr && m_pUnInit != nullptr) m_pUnInit(m_hInstance);
    m_hInstance = nullptr;
    m_hModule.reset();
    m_pInit = nullptr;
    m_pUnInit = nullptr;
    m_pLibraryPath = nullptr;
    m_pInformation = nullptr;
    m_bLoaded = 0;
}

BOOL CMultiLangCtrl::GetUiResourcePath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model,
                                       const wchar_t* printer) {
    ClientLogScope log(L"CMultiLangCtrl::GetUiResourcePath");
    if (out == nullptr || size == 0) return FALSE;
    *out = 0;
    if (IsLoaded()) {
        wchar_t path[kStmPathChars] = {};
        DWORD chars = kStmPathChars;
        if (LMWGetLibraryPath(L"UlvexUIRESModuleI", path, &chars) == 1) {
            if (FileExists(path)) {
                if (std::wcslen(path) + 1 > size) return FALSE;
                std::wcscpy(out, path);
                return TRUE;
            }
            RpcClientTrace(L"error : UiResourcePath is not exist");
        }
    }
    wchar_t profile[kStmPathChars];
    if (!GetProfilePath(profile, driver, model, printer)) return FALSE;
    wchar_t dll[kStmPathChars];
    DWORD bytes = sizeof(dll);
    if (ReadLanguageResDll(dll, &bytes, profile) != 0) return FALSE;
    wchar_t folder[kStmPathChars];
    if (!GetInstallPath(folder, driver, model, printer)) return FALSE;
    if (std::wcslen(folder) + std::wcslen(dll) + 1 > size) return FALSE;
    std::wcscpy(out, folder);
    std::wcscat(out, dll);
    return TRUE;
}

BOOL CMultiLangCtrl::GetHelpPath(const wchar_t* key, wchar_t* out, DWORD* size) {
    ClientLogScope log(L"CMultiLangCtrl::GetHelpPath");
    return LMWGetLibraryPath(key, out, size) == 1 ? TRUE : FALSE;
}

BOOL CMultiLangCtrl::GetUrl(const wchar_t* qualifier, const wchar_t* addressName, wchar_t* out, DWORD* size) {
    ClientLogScope log(L"CMultiLangCtrl::GetUrl");
    if (out == nullptr || size == nullptr || *size == 0) return FALSE;
    const wchar_t* input[2] = {qualifier, addressName};
    DWORD needed = 0;
    if (LMWGetInformation(kLmwClassUrl, input, static_cast<int>(sizeof(input)), nullptr, &needed) != -6 || needed == 0)
        return FALSE;
    std::vector<wchar_t> address(needed + 1, 0);
    DWORD got = needed;
    if (LMWGetInformation(kLmwClassUrl, input, static_cast<int>(sizeof(input)), address.data(), &got) != 1) return FALSE;
    const size_t length = std::wcslen(address.data());
    if (length + 1 > *size) return FALSE;
    std::wmemcpy(out, address.data(), length + 1);
    *size = static_cast<DWORD>(length + 1);
    return TRUE;
}

int CMultiLangCtrl::GetRID(wchar_t* out, DWORD* size) {
    ClientLogScope log(L"CMultiLangCtrl::GetRID");
    return LMWGetInformation(kLmwClassRid, nullptr, 0, out, size);
}

int CMultiLangCtrl::GetREGION(wchar_t* out, DWORD* size) {
    ClientLogScope log(L"CMultiLangCtrl::GetREGION");
    return LMWGetInformation(kLmwClassRegion, nullptr, 0, out, size);
}
