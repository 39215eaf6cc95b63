// Where the emulated KV470 keeps a printer: its state (".state") and its machine memory
// (".memory"), files of the state folder (KV470EMU_DIR, else "%TEMP%\kv470emu") named by the
// printer, every character but letters, digits, '-', '_' and '.' as '_'. The emulator maps them;
// the queue kits remove those an ended process left.
#pragma once

#include <windows.h>

#include <string>

namespace kv470emu {

// The printer name made safe for a file and an object name.
inline std::wstring SafeStateName(const std::wstring& printer)
{
    std::wstring out;
    for (wchar_t c : printer) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'-' || c == L'_' || c == L'.';
        out.push_back(plain ? c : L'_');
    }
    return out.empty() ? L"_" : out;
}

inline std::wstring StateFolder()
{
    wchar_t buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"KV470EMU_DIR", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        return buffer;
    }
    n = GetTempPathW(MAX_PATH, buffer);
    std::wstring folder = (n > 0 && n < MAX_PATH) ? std::wstring(buffer) : std::wstring(L".\\");
    if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
    return folder + L"kv470emu";
}

// The printer's (queue's) files: "<folder>\<safe name><extension>".
inline std::wstring StateFile(const std::wstring& printer, const wchar_t* extension = L".state")
{
    return StateFolder() + L"\\" + SafeStateName(printer) + extension;
}

// Removes the printer's state and memory files that an ended process left, so that a printer of a
// name used again (Wine gives process ids again, and queues are named by them) starts from the
// defaults. A live process that uses the printer holds its state file open (without delete
// sharing) until it ends, so that file stays; and the memory file, which the emulator maps with
// its handle closed (Wine deletes such a file from under the mapping), goes only once the state
// file has gone: every use of the memory comes after the state file is opened. True when neither
// file is left.
inline bool RemoveStaleState(const std::wstring& printer)
{
    const std::wstring state = StateFile(printer);
    if (!DeleteFileW(state.c_str()) && GetFileAttributesW(state.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const std::wstring memory = StateFile(printer, L".memory");
    return DeleteFileW(memory.c_str()) || GetFileAttributesW(memory.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace kv470emu
