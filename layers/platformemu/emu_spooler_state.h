// The emulated spooler's shared parts, for its source files only: the table of the callers'
// printer handles and the system handles behind them, the failures a test injected by call
// name, the queue operations Wine's spooler lacks, and small helpers.
#pragma once

#include "layers/platformemu/emu_shared.h"

#include "platform/handles.h"

#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvpe {

struct OpenHandle {
    std::wstring printer;
    DWORD job = 0;      // the document in progress
    bool feed = true;   // its bytes and its end go to the emulated printer as a raw job
    bool device = false;  // the document is a recording device context's
    // The system's handle behind it: the caller's own value until its queue is renamed, then
    // one opened on the new name (the old one closed, so the old queue can go).
    HANDLE real = nullptr;
    DWORD access = 0;   // the access it was opened with (0: no defaults)
};

// Guards the handle table, the change watches, the level-3 descriptors and the scripted document
// sheet.
extern std::mutex g_lock;
std::map<HANDLE, OpenHandle>& Handles();

// The system's handle behind a caller's (the caller's own when none other); RealLocked under g_lock.
HANDLE RealLocked(HANDLE printer);
HANDLE Real(HANDLE printer);
// Whether a caller's handle of that value is served by another system handle; under g_lock.
bool FollowedLocked(HANDLE value);
// Opens a system handle whose value no caller's followed handle bears; under g_lock.
HANDLE OpenUnheldLocked(LPWSTR name, LPPRINTER_DEFAULTSW defaults);
// System handles kept open (unused) while a followed handle bears their value; under g_lock.
std::vector<kv::platform::UniquePrinter>& Parked();
// Closes parked handles no followed handle stands on any more; under g_lock.
void ReleaseParkedLocked();
bool FindHandle(HANDLE printer, OpenHandle& out);

SharedJob* FindJob(SharedState& s, DWORD id);
// Sets the last error and answers FALSE.
BOOL Fail(DWORD error);
bool SameName(const std::wstring& a, const WCHAR* b);
template <size_t N>
void CopyText(WCHAR (&to)[N], const WCHAR* from)
{
    lstrcpynW(to, from ? from : L"", static_cast<int>(N));
}
// The text in the system's ANSI code page.
std::string Narrow(const std::wstring& text);

// Counts the call; true (with the last error set) when the test made it fail.
bool Injected(const WCHAR* call);

// Whether the scripted document sheet hides the queue's default DEVMODE (emu_spooler_devmode.cpp).
bool HideDefaultDevMode();

// What Wine's spooler lacks (emu_spooler_queues.cpp): level-3 descriptors, renaming a queue.
BOOL GetLevel3(HANDLE printer, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL SetLevel3(HANDLE printer, LPBYTE buffer);
bool QueueExists(const WCHAR* name);
// The spooler keeps the queue under its old name: the renamed queue is made anew, with the old
// one's settings, printer data and descriptor, and the old one deleted.
BOOL RenameQueue(HANDLE printer, const std::wstring& oldName, const WCHAR* newName);

}  // namespace kvpe
