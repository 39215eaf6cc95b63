#include "driver/statusmonitor/ordering/GoNordaUrl.h"

#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kInfoSection[] = L"User Mode Printer Driver Information";
constexpr DWORD kProfileChars = 260;

CStmString ProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
    wchar_t value[kProfileChars] = {};
    GetPrivateProfileStringW(section, key, L"", value, kProfileChars, file);
    return CStmString(value);
}

// A module name from the driver's data may only name a file of the data file's folder.
bool IsBareFileName(const wchar_t* name) {
    if (name == nullptr || *name == 0 || std::wcspbrk(name, L"\\/:") != nullptr) return false;
    return std::wcscmp(name, L".") != 0 && std::wcscmp(name, L"..") != 0;
}

}  // namespace

CGoNordaUrl::CGoNordaUrl(const wchar_t* printerName) : m_strPrinter(printerName) { ReadModelName(); }

CGoNordaUrl::~CGoNordaUrl() = default;

bool CGoNordaUrl::ReadDriverData(CStmString& dataFile, CStmString& driverName) {
    if (m_strPrinter.IsEmpty()) return false;
    CQyOpenPrinter opener;
    HANDLE printer = nullptr;
    if (opener.QyOpenPrinter(m_strPrinter, &printer, nullptr) != 1) return false;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    bool found = false;
    if (needed >= sizeof(DRIVER_INFO_2W)) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
            dataFile = info->pDataFile;
            driverName = info->pName;
            found = !dataFile.IsEmpty();
        }
    }
    opener.QyClosePrinter(printer);
    return found;
}

int CGoNordaUrl::ReadModelName() {
    CStmTrace trace(L"CGoNordaUrl::ReadModelName");
    CStmString dataFile, driver;
    if (!ReadDriverData(dataFile, driver)) return 0;
    m_strDataFile = dataFile;
    CStmString model = ProfileString(kInfoSection, L"ModelNameI", dataFile);
    if (model.IsEmpty()) model = ProfileString(driver, L"DeviceName", dataFile);
    if (model.IsEmpty()) return 0;
    m_strModel = model;
    trace.Trace(L"ModelName = %s\n", model.c_str());
    return 1;
}

bool CGoNordaUrl::GetModuleName(CStmString& path) {
    CStmTrace trace(L"CGoNordaUrl::GetModuleName");
    CStmString dataFile, driver;
    if (!ReadDriverData(dataFile, driver)) return false;
    CStmString name = ProfileString(kInfoSection, L"GoNordaModuleI32", dataFile);
    if (name.IsEmpty()) name = ProfileString(kInfoSection, L"GoNordaModuleI", dataFile);
    if (name.IsEmpty()) return false;
    if (!IsBareFileName(name)) {
        trace.Trace(L"not a file name : %s\n", name.c_str());
        return false;
    }
    const std::wstring file(dataFile.c_str());
    const size_t slash = file.rfind(L'\\');
    path = CStmString((slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1)).c_str()) + name;
    return true;
}

bool CGoNordaUrl::Fetch(const wchar_t* additional, DWORD category) {
    CStmTrace trace(L"CGoNordaUrl::Fetch");
    if (m_strPrinter.IsEmpty()) return false;
    if (ReadModelName() == 0) return false;
    CStmString path;
    if (!GetModuleName(path)) return false;
    kv::platform::UniqueModule module(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) {
        trace.Trace(L"LoadLibrary Error %s\n", path.c_str());
        return false;
    }
    const auto get2 = reinterpret_cast<PFN_VQ_GetURL2W>(reinterpret_cast<void*>(GetProcAddress(module.get(), "VQ_GetURL2W")));
    const auto get1 = reinterpret_cast<PFN_VQ_GetURLW>(reinterpret_cast<void*>(GetProcAddress(module.get(), "VQ_GetURLW")));
    const auto release = reinterpret_cast<PFN_VQ_freeW>(reinterpret_cast<void*>(GetProcAddress(module.get(), "VQ_freeW")));
    wchar_t* text = nullptr;
    int length = 0;
    const BYTE kind = static_cast<BYTE>(category & 0xFF);
    if (get2 != nullptr)
        length = get2(kind, m_strPrinter, additional, &text);
    else if (get1 != nullptr)
        length = get1(kind, m_strModel, additional, &text);
    else
        return false;
    trace.Trace(L"length = %d\n", length);
    // The reply is outside input: taken only up to its terminator within its length.
    std::wstring url;
    const bool taken = TakeServiceUrl(text, length, url);
    if (text != nullptr) {
        if (release != nullptr)
            release(text);
        else
            GlobalFree(text);
    }
    if (!taken) return false;
    const size_t bytes = UrlByteSize(url.size());
    kv::platform::UniqueGlobal copy(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
    if (!copy) return false;
    std::memcpy(copy.get(), url.c_str(), url.size() * sizeof(wchar_t));
    m_hUrl = std::move(copy);
    m_urlChars = url.size();
    return true;
}

int CGoNordaUrl::GetGoNordaUrl(wchar_t* buffer, const wchar_t* additional, DWORD category, DWORD* size) {
    CStmTrace trace(L"CGoNordaUrl::GetGoNordaUrl");
    if (size == nullptr || !Fetch(additional, category)) return 1;
    uint32_t callerSize = *size;
    const int result = UrlSizeRule(m_urlChars, &callerSize);
    if (result == 0 && buffer != nullptr)
        std::memcpy(buffer, m_hUrl.get(), UrlByteSize(m_urlChars));
    *size = callerSize;
    return buffer == nullptr && result == 0 ? 2 : result;
}

int CGoNordaUrl::GetGoNordaUrl2(CStmString& url, const wchar_t* additional, DWORD category, DWORD* size) {
    CStmTrace trace(L"CGoNordaUrl::GetGoNordaUrl2");
    if (!Fetch(additional, category)) return 1;
    url = static_cast<const wchar_t*>(m_hUrl.get());
    if (size != nullptr) *size = UrlByteSize(m_urlChars);
    return 0;
}
