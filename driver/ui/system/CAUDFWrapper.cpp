#include "driver/ui/system/CAUDFWrapper.h"

namespace kv::driversystem {

HRESULT CAUDFWrapper::LoadModule(const wchar_t* driverInfoFile) {
    if (!driverInfoFile || !*driverInfoFile) return E_FAIL;
    wchar_t name[MAX_PATH] = {};
    // The x86 build loads its own module (key "Vantry01"), as the driver's registry access does.
#ifdef _WIN64
    constexpr const wchar_t* kKey = L"Vantry0164";
#else
    constexpr const wchar_t* kKey = L"Vantry01";
#endif
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", kKey, L"Error", name, MAX_PATH, driverInfoFile);
    if (lstrcmpW(name, L"Error") == 0 || name[0] == 0) return E_FAIL;
    const std::wstring file(driverInfoFile);
    const std::wstring path = file.substr(0, file.find_last_of(L"\\/") + 1) + name;
    if (path.size() >= MAX_PATH) return E_FAIL;
    m_module.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_module) return E_FAIL;
    auto bind = [this](int ordinal) { return GetProcAddress(m_module.get(), MAKEINTRESOURCEA(ordinal)); };
    m_create = reinterpret_cast<CreateFn>(bind(2));
    m_open = reinterpret_cast<OpenFn>(bind(4));
    m_deleteKey = bind(6);
    m_close = reinterpret_cast<CloseFn>(bind(7));
    m_enumKey = bind(9);
    m_query = reinterpret_cast<QueryFn>(bind(11));
    m_deleteValue = reinterpret_cast<DeleteValueFn>(bind(13));
    m_set = reinterpret_cast<SetFn>(bind(15));
    m_flush = bind(17);
    m_queryInfo = bind(19);
    m_checkAccess = reinterpret_cast<CheckAccessFn>(bind(20));
    return S_OK;
}

LONG CAUDFWrapper::CreateKey(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* key, DWORD* disposition) {
    if (!m_create) return ERROR_INVALID_FUNCTION;
    return m_create(root, subKey, 0, nullptr, 0, access, nullptr, key, disposition);
}

LONG CAUDFWrapper::OpenKey(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* key) {
    if (!m_open) return ERROR_INVALID_FUNCTION;
    return m_open(root, subKey, 0, access, key);
}

LONG CAUDFWrapper::CloseKey(HKEY key) { return m_close ? m_close(key) : ERROR_INVALID_FUNCTION; }

LONG CAUDFWrapper::QueryValue(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (!m_query) return ERROR_INVALID_FUNCTION;
    return m_query(key, name, nullptr, type, data, size);
}

LONG CAUDFWrapper::DeleteValue(HKEY key, const wchar_t* name) {
    return m_deleteValue ? m_deleteValue(key, name) : ERROR_INVALID_FUNCTION;
}

LONG CAUDFWrapper::SetValue(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    if (!m_set) return ERROR_INVALID_FUNCTION;
    return m_set(key, name, 0, type, data, size);
}

LONG CAUDFWrapper::CheckAccess(REGSAM access, DWORD* first, DWORD* second) {
    if (!m_checkAccess) return ERROR_INVALID_FUNCTION;
    return m_checkAccess(access, first, second);
}

}  // namespace kv::driversystem
