#include "common/ZULFolders.h"

#include "common/ZULErrors.h"

#include "platform/emulated_forms.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

namespace {

std::mutex g_lock;
std::wstring g_root;

bool Is64BitWindows() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
}

int ShellFolder(int csidl, std::wstring& out) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return ZULERROR_SYSTEM;
    out = path;
    return ZULERROR_NO_ERROR;
}

// The process's root, kept by the emulated platform (none without it).
std::wstring ProcessRoot() {
    const KvPlatformForms* forms = kv::platform::EmulatedForms();
    if (!KV_FORMS_HAS(forms, GetTestFolderRoot)) return {};
    std::wstring root(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = forms->GetTestFolderRoot(&root[0], static_cast<DWORD>(root.size()));
        if (length < root.size()) {
            root.resize(length);
            return root;
        }
        root.assign(length + 1, L'\0');
    }
}

bool TestFolder(const wchar_t* leaf, std::wstring& out) {
    std::wstring root;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        root = g_root;
    }
    if (root.empty()) root = ProcessRoot();
    if (root.empty()) return false;
    out = root + L"\\" + leaf;
    return true;
}

std::wstring Trimmed(std::wstring root) {
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
    return root;
}

}  // namespace

int ZULGetProgramFileX86Folder(std::wstring& out) {
    if (TestFolder(L"ProgramFiles", out)) return ZULERROR_NO_ERROR;
    return ShellFolder(Is64BitWindows() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES, out);
}

int ZULGetCommonAppDataFolder(std::wstring& out) {
    if (TestFolder(L"ProgramData", out)) return ZULERROR_NO_ERROR;
    return ShellFolder(CSIDL_COMMON_APPDATA, out);
}

int ZULGetSystemDrive(std::wstring& out) {
    wchar_t path[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || n < 2 || path[1] != L':') return ZULERROR_SYSTEM;
    out.assign(path, 2);
    return ZULERROR_NO_ERROR;
}

void ZULSetFolderRootForTests(const std::wstring& root) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_root = Trimmed(root);
}

bool ZULSetProcessFolderRootForTests(const std::wstring& root) {
    const KvPlatformForms* forms = kv::platform::EmulatedForms();
    if (!KV_FORMS_HAS(forms, SetTestFolderRoot)) return false;
    return forms->SetTestFolderRoot(Trimmed(root).c_str()) != FALSE;
}

std::wstring ZULFolderRootForTests() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_root;
}

std::wstring ZULProcessFolderRootForTests() { return ProcessRoot(); }
