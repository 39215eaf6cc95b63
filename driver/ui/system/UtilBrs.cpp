#include "driver/ui/system/UtilBrs.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "driver/ui/common/DrvLog.h"

namespace kv::driversystem {
namespace {

constexpr std::uint16_t kKeyBrsModule = 42;      // "BRSModule"
constexpr wchar_t kPrinterKeyRoot[] = L"SOFTWARE\\Norda\\PRINTER";
constexpr wchar_t kSpoolerLibrary[] = L"QYISPL20.DLL";

// text into (buffer, size), terminated; false when it does not fit or is empty.
int Put(const std::u16string& text, wchar_t* buffer, std::size_t size) {
    if (!buffer || size == 0 || text.empty() || text.size() + 1 > size) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<wchar_t>(text[i]);
    buffer[text.size()] = 0;
    return 1;
}
int Put(const std::wstring& text, wchar_t* buffer, std::size_t size) {
    return Put(std::u16string(text.begin(), text.end()), buffer, size);
}

}  // namespace

namespace UtilCommon {

HANDLE CUtilData::GetPrinterHandle() { return m_settings ? static_cast<HANDLE>(m_settings->GetPrinterHandle()) : nullptr; }

long CUtilData::SetRegistryItem(std::uint16_t item, const void* data, std::uint32_t size) {
    if (!m_settings || !data) return ERROR_INVALID_PARAMETER;
    return m_settings->Registry().SetItem(item, data, size);
}

long CUtilData::GetRegistryItem(std::uint16_t item, void* data, std::uint32_t* size) {
    if (!m_settings || !size) return ERROR_INVALID_PARAMETER;
    std::vector<std::uint8_t> value;
    const long r = m_settings->Registry().GetItem(item, value);
    if (r != 0) return r;
    if (!data || value.size() > *size) {
        *size = static_cast<std::uint32_t>(value.size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value.data(), value.size());
    *size = static_cast<std::uint32_t>(value.size());
    return 0;
}

int CUtilData::GetBrsModulePath(wchar_t* buffer, std::size_t size) {
    driverui::Text path;
    return m_settings && m_settings->ReadDriverInfoKeyPath(kKeyBrsModule, path) ? Put(path, buffer, size) : 0;
}

int CUtilData::GetSystemDirectoryPath(wchar_t* buffer, std::size_t size) {
    if (!m_settings || !buffer || size < 2) return 0;
    wchar_t dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    std::wstring path(dir, n);
    if (path.back() != L'\\') path += L'\\';
    return Put(path, buffer, size);
}

int CUtilData::GetPrinterName(wchar_t* buffer, std::size_t size) {
    driverui::Text printer, driver;
    return m_settings && m_settings->GetPrinterAndDriverName(printer, driver) ? Put(printer, buffer, size) : 0;
}

int CUtilData::GetDriverName(wchar_t* buffer, std::size_t size) {
    // The queue's driver, not a name a DEVMODE carries.
    driverui::Text printer, driver;
    return m_settings && m_settings->GetPrinterAndDriverName(printer, driver) ? Put(driver, buffer, size) : 0;
}

int CUtilData::GetDriverInfoFilePath(wchar_t* buffer, std::size_t size) {
    driverui::Text path;
    return m_settings && m_settings->GetDriverInfoFilePath(path) ? Put(path, buffer, size) : 0;
}

int CUtilData::GetUtilModuleIPath(wchar_t* buffer, std::size_t size) {
    if (!m_settings) return 0;
    // "UtilModuleI" of the driver-information file, beside the driver.
    const driverui::Text section(u"User Mode Printer Driver Information"), key(u"UtilModuleI");
    const driverui::Text name = m_settings->GetDriverInfoString(section, key, nullptr, nullptr);
    if (name.empty() || name == u"ERROR_DEFAULT") return 0;
    driverui::Text info;
    if (!m_settings->GetDriverInfoFilePath(info)) return 0;
    const std::size_t slash = info.find_last_of(u"\\/");
    return Put(info.substr(0, slash == driverui::Text::npos ? 0 : slash + 1) + name, buffer, size);
}

int CUtilData::GetModelName(wchar_t* buffer, std::size_t size) {
    driverui::Text name;
    return m_settings && m_settings->GetModelName(name) ? Put(name, buffer, size) : 0;
}

int CUtilData::HasCapability(std::uint32_t mask) { return m_settings ? m_settings->HasCapability(mask) : 0; }
int CUtilData::HasCapability3(std::uint32_t mask) { return m_settings ? m_settings->HasCapability3(mask) : 0; }
int CUtilData::HasModelFlag(std::uint32_t mask) { return m_settings ? m_settings->HasModelFlag(mask) : 0; }
int CUtilData::HasModelFlag2(std::uint32_t mask) { return m_settings ? m_settings->HasModelFlag2(mask) : 0; }

int CUtilData::EnsurePrinterRegistryKey(int scope) {
    return m_settings ? m_settings->EnsurePrinterRegistryKey(scope == 1 || scope == 2 ? scope : 4) : 0;
}

}  // namespace UtilCommon

// CBRSResponseClient ---------------------------------------------------------------------------

std::uint16_t CBRSResponseClient::RequestBRSResponse(HANDLE handle, int useSpooler) {
    if (!handle || !m_data) return 1;
    m_bUseSpooler = useSpooler;
    if (!m_szModulePath[0] && !m_data->GetUtilModuleIPath(m_szModulePath, kResponsePathChars)) {
        m_szModulePath[0] = 0;
        KV_DRV_LOG_CHECK("GetUtilModuleIPath", 0);
        return 1;
    }
    if (!m_szModelName[0] && !m_data->GetModelName(m_szModelName, kModelNameChars)) {
        m_szModelName[0] = 0;
        KV_DRV_LOG_CHECK("GetModelName", 0);
        return 1;
    }
    if (!m_hModule) {
        m_hModule.reset(LoadLibraryW(m_szModulePath));
        if (!m_hModule) {
            KV_DRV_LOG_CHECK("hModule != NULL", 0);
            return 1;
        }
    }
    auto response = reinterpret_cast<UtGetBRSResponseFn>(GetProcAddress(m_hModule.get(), "UtGetBRSResponseW"));
    if (!response) {
        KV_DRV_LOG_CHECK("lpfnUtGetBRSResponseW != NULL", 0);
        return 1;
    }
    wchar_t printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    if (!m_data->GetPrinterName(printer, MAX_PATH) || !m_data->GetDriverName(driver, MAX_PATH)) return 1;
    wchar_t keyPath[kResponsePathChars] = {};
    const int n = std::swprintf(keyPath, kResponsePathChars, L"%ls\\%ls", kPrinterKeyRoot, driver);
    if (n <= 0 || static_cast<std::size_t>(n) >= kResponsePathChars) return 1;
    if (m_bUseSpooler) {
        if (!m_hSpooler) {
            wchar_t system[MAX_PATH] = {};
            if (!m_data->GetSystemDirectoryPath(system, MAX_PATH)) return 1;
            m_hSpooler.reset(LoadLibraryW((std::wstring(system) + kSpoolerLibrary).c_str()));
            if (!m_hSpooler) {
                KV_DRV_LOG_CHECK("hSpooler != NULL", 0);
                return 1;
            }
            m_pfn301 = reinterpret_cast<SplOrdinalFn>(GetProcAddress(m_hSpooler.get(), MAKEINTRESOURCEA(301)));
            m_pfn302 = reinterpret_cast<SplOrdinalFn>(GetProcAddress(m_hSpooler.get(), MAKEINTRESOURCEA(302)));
        }
        if (!m_pfn301 || !m_pfn302) return 1;
        m_pfn301();
    }
    const int result = response(printer, driver, 0, m_szModelName, keyPath, handle);
    if (m_bUseSpooler) m_pfn302();
    return result == 0 ? 0 : 1;
}

// CUtilBRS -------------------------------------------------------------------------------------

namespace UtilCommon {

CUtilBRS::CUtilBRS(driverui::CData* settings) {
    std::unique_ptr<IUtilData> data(new (std::nothrow) CUtilData(settings));
    Make(std::move(data));
}

CUtilBRS::CUtilBRS(std::unique_ptr<IUtilData> data) { Make(std::move(data)); }

void CUtilBRS::Make(std::unique_ptr<IUtilData> data) {
    if (!data) return;
    std::unique_ptr<CBRSResponseClient> response(new (std::nothrow) CBRSResponseClient(data.get()));
    std::unique_ptr<CBRSModuleQuery> query(new (std::nothrow) CBRSModuleQuery(data.get()));
    if (!response || !query) return;   // all three stay missing
    m_data = std::move(data);
    m_response = std::move(response);
    m_query = std::move(query);
}

std::uint16_t CUtilBRS::RequestBRSResponse(HANDLE handle, int useSpooler) {
    return m_response ? m_response->RequestBRSResponse(handle, useSpooler) : 0;
}

std::uint16_t CUtilBRS::ExpandModuleData(const void* source, void* destination, std::int32_t* size) {
    if (!m_query) return 0;
    return static_cast<std::uint16_t>(m_query->ExpandModuleData(source, destination, size));
}

}  // namespace UtilCommon
}  // namespace kv::driversystem
