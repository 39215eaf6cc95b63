#include "driver/ui/system/CQYLMW.h"

namespace kv::driversystem {

CQYLMW::~CQYLMW() {
    if (m_context && m_unInitialize && m_unInitialize(m_context) == kLmwOk) m_context = nullptr;
}

HRESULT CQYLMW::ToHResult(int result) {
    switch (result) {
    case kLmwOk: return S_OK;
    case kLmwSizeOnly: return S_FALSE;
    case kLmwInvalidArgument: return E_INVALIDARG;
    case kLmwOutOfMemory: return E_OUTOFMEMORY;
    default: return E_FAIL;
    }
}

HRESULT CQYLMW::SetNames(const wchar_t* driverName, const wchar_t* infoFilePath) {
    if (!driverName || !infoFilePath) return E_INVALIDARG;
    m_driverName = driverName;
    m_infoFilePath = infoFilePath;
    return S_OK;
}

HRESULT CQYLMW::LoadModule() {
    if (m_infoFilePath.empty()) return E_FAIL;
    if (!m_module) {
        wchar_t name[32] = {};
        GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"LMWModuleI", L"Error", name, 32,
                                 m_infoFilePath.c_str());
        if (lstrcmpW(name, L"Error") == 0 || name[0] == 0) return E_FAIL;
        const std::wstring folder = m_infoFilePath.substr(0, m_infoFilePath.find_last_of(L'\\') + 1);
        const std::wstring path = folder + name;
        if (path.size() >= MAX_PATH) return E_FAIL;
        m_module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!m_module) return E_FAIL;
        HMODULE m = m_module.get();
        m_initialize = reinterpret_cast<InitializeFn>(GetProcAddress(m, "LMWInitialize"));
        m_unInitialize = reinterpret_cast<UnInitializeFn>(GetProcAddress(m, "LMWUnInitialize"));
        m_getLibraryPath = reinterpret_cast<LibraryPathFn>(GetProcAddress(m, "LMWGetLibraryPath"));
        m_getLibraryPath2 = reinterpret_cast<LibraryPathFn>(GetProcAddress(m, "LMWGetLibraryPath2"));
        m_getInformation = reinterpret_cast<InformationFn>(GetProcAddress(m, "LMWGetInformation"));
        m_createLangInformation = reinterpret_cast<LanguageFn>(GetProcAddress(m, "LMWCreateLangInformation"));
        m_createRegionInformation = reinterpret_cast<RegionFn>(GetProcAddress(m, "LMWCreateRegionInformation"));
        m_destroyLangInformation = reinterpret_cast<ContextFn>(GetProcAddress(m, "LMWDestroyLangInfomation"));
        m_changeLanguage = reinterpret_cast<LanguageFn>(GetProcAddress(m, "LMWChangeLanguage"));
        m_cleanUp = reinterpret_cast<ContextFn>(GetProcAddress(m, "LMWCleanUp"));
    }
    HRESULT hr = E_FAIL;
    if (m_byPrinter && !m_printerName.empty()) {
        const LmwInitRecord record{m_driverName.c_str(), m_infoFilePath.c_str(), 0xFFFF, 0, 1, m_printerName.c_str(),
                                   m_printer};
        hr = InitializeContext(kLmwForPrinter, &record);
    }
    if (FAILED(hr)) {
        const LmwInitRecord record{m_driverName.c_str(), m_infoFilePath.c_str(), 0xFFFF, 0, 0, nullptr, nullptr};
        hr = InitializeContext(kLmwForDriver, &record);
    }
    if (SUCCEEDED(hr)) m_loaded = true;
    return hr;
}

HRESULT CQYLMW::InitializeContext(int mode, const LmwInitRecord* record) {
    if (m_context && m_unInitialize && m_unInitialize(m_context) == kLmwOk) m_context = nullptr;
    if (!m_initialize || m_context) return ToHResult(kLmwFailed);
    return ToHResult(m_initialize(mode, record, &m_context));
}

HRESULT CQYLMW::GetLibraryPath(const wchar_t* key, wchar_t* out, DWORD* size) {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    if (!m_getLibraryPath || !m_context) return E_FAIL;
    return ToHResult(m_getLibraryPath(m_context, L"User Mode Printer Driver Information", key, out, size));
}

HRESULT CQYLMW::GetLibraryPath2(const wchar_t* key, wchar_t* out, DWORD* size) {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    if (!m_getLibraryPath2 || !m_context) return E_FAIL;
    return ToHResult(m_getLibraryPath2(m_context, L"User Mode Printer Driver Information", key, out, size));
}

HRESULT CQYLMW::GetInformation(int type, const void* request, int requestSize, void* out, DWORD* size) {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    if (!m_getInformation || !m_context) return E_FAIL;
    return ToHResult(m_getInformation(m_context, type, request, requestSize, out, size));
}

HRESULT CQYLMW::CleanUp() {
    if (!m_cleanUp || !m_context) return E_FAIL;
    return ToHResult(m_cleanUp(m_context));
}

HRESULT CQYLMW::ChangeLanguage(unsigned language) {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    return ToHResult(m_changeLanguage && m_context ? m_changeLanguage(m_context, language) : kLmwFailed);
}

HRESULT CQYLMW::DestroyLangInformation() {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    return ToHResult(m_destroyLangInformation && m_context ? m_destroyLangInformation(m_context) : kLmwFailed);
}

HRESULT CQYMLManager::Initialize(const wchar_t* driverName, const wchar_t* infoFilePath, const wchar_t* printerName,
                                 HANDLE printer) {
    const HRESULT hr = SetNames(driverName, infoFilePath);
    if (FAILED(hr)) return hr;
    m_printerName = printerName ? printerName : L"";
    m_printer = printer;
    m_byPrinter = printerName != nullptr;
    return S_OK;
}

HRESULT CQYMLManager::SelectLanguage(std::uint16_t language) {
    const HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    const LmwInitRecord record{m_driverName.c_str(), m_infoFilePath.c_str(), language, 0, 0, nullptr, nullptr};
    return InitializeContext(kLmwForDriver, &record);
}

}  // namespace kv::driversystem
