#include "platform/html_help.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

namespace {

// The emulated module's export of the given name, when the module is loaded.
FARPROC EmulatedExport(const char* name) {
    HMODULE module = GetModuleHandleW(KV_PLATFORM_EMU_MODULE);
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

}  // namespace

HtmlHelpFunction BindHtmlHelp() {
    if (FARPROC emulated = EmulatedExport("KvEmuHtmlHelpW"))
        return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(emulated));
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\hhctrl.ocx");
    HMODULE control = LoadLibraryW(path);  // kept loaded: its windows live on
    if (control == nullptr) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(control, "HtmlHelpW")));
}

bool IsHtmlHelpRegistered() {
    if (FARPROC emulated = EmulatedExport("KvEmuHtmlHelpRegistered"))
        return reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(emulated))() != FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace kv::platform
