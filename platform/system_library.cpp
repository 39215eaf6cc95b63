#include "platform/system_library.h"

#include <string>

namespace kv::platform {

HMODULE SystemLibrary::Module()
{
    std::call_once(m_once, [this] {
        wchar_t folder[MAX_PATH];
        const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        const std::wstring path = std::wstring(folder, n) + L"\\" + m_fileName;
        // Kept loaded for the life of the process: functions bound to it may be called until
        // the very end (a destructor closing a printer), as with a module the program imports.
        m_module = ::LoadLibraryW(path.c_str());
    });
    if (m_module == nullptr) ::SetLastError(ERROR_MOD_NOT_FOUND);
    return m_module;
}

FARPROC SystemLibrary::Export(const char* name)
{
    HMODULE module = Module();
    if (module == nullptr) return nullptr;
    const FARPROC found = ::GetProcAddress(module, name);
    if (found == nullptr) ::SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}

}  // namespace kv::platform
