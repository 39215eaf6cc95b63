/*
 * Keeps launches, prepared launch answers and notification icons in fixed-size tables of the
 * shared state, each launch, icon and icon call marked with the process it came from. A test
 * stores an answer with KvPeAnswerSharedLaunch, SharedLaunchAnswer finds it by file name and
 * parameters, and StartAnsweredProcess turns its exit code into a real process that has ended with
 * it. EmuShellNotifyIconW lets Answer change the icon table and then journals the call with its
 * result. The state is reached through a SharedAccess object, and pointers into it are used only
 * while that object lives.
 */
#include "layers/platformemu/emu_journal.h"

#include "layers/platformemu/emu_shared.h"

#include <cstddef>
#include <cwchar>
#include <string>

namespace kvpe {
namespace {

// Returns a pointer into path, not a copy: "C:\a\b.exe" gives "b.exe", a name without separators
// is returned whole, and a path that ends in one gives "". path must not be null.
const WCHAR* FileNamePart(const WCHAR* path)
{
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p != 0; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    return name;
}

// An icon is known by its window and id together; the process is not compared. The pointer leads
// into the table itself, where a NIM_DELETE moves entries, so it must not be kept.
KvPeNotifyIcon* FindIcon(SharedState& s, ULONGLONG window, UINT id)
{
    for (DWORD i = 0; i < s.iconCount && i < kMaxNotifyIcons; ++i)
        if (s.icons[i].window == window && s.icons[i].id == id) return &s.icons[i];
    return nullptr;
}

// The fields of the record the call sets (NIF_MESSAGE, NIF_ICON, NIF_TIP).
void ApplyFields(KvPeNotifyIcon& icon, const NOTIFYICONDATAW& data)
{
    if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
    // The flag with a null icon handle clears hasIcon, while without the flag the earlier value
    // stays.
    if (data.uFlags & NIF_ICON) icon.hasIcon = data.hIcon != nullptr;
    if (data.uFlags & NIF_TIP) lstrcpynW(icon.tip, data.szTip, 128);
    // Flags add up over the calls: an add with NIF_MESSAGE (1) and a later change with NIF_TIP (4)
    // leave 5. Other flags of the call are not kept here.
    icon.flags |= data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

// The shell's answer to one call on the icon table.
BOOL Answer(SharedState& s, DWORD message, const NOTIFYICONDATAW& data)
{
    const ULONGLONG window = reinterpret_cast<ULONG_PTR>(data.hWnd);
    KvPeNotifyIcon* icon = FindIcon(s, window, data.uID);
    switch (message) {
    case NIM_ADD:
        // Checked before the failures a test asked for, so a duplicate icon or a full table does
        // not use one up.
        if (icon != nullptr || s.iconCount >= kMaxNotifyIcons) return FALSE;
        // With iconFailures at 2, the next two adds that would have succeeded return FALSE and the
        // third goes through.
        if (s.iconFailures > 0) {
            --s.iconFailures;
            return FALSE;
        }
        // The slot may still hold a deleted icon, as a deletion only lowers the count. It is
        // emptied before use because ApplyFields sets just the flagged fields.
        icon = &s.icons[s.iconCount++];
        *icon = KvPeNotifyIcon{};
        icon->processId = GetCurrentProcessId();
        icon->window = window;
        icon->id = data.uID;
        ApplyFields(*icon, data);
        return TRUE;
    case NIM_MODIFY:
        if (icon == nullptr) return FALSE;
        ApplyFields(*icon, data);
        return TRUE;
    case NIM_DELETE: {
        if (icon == nullptr) return FALSE;
        const DWORD at = static_cast<DWORD>(icon - s.icons);
        // Closes the gap and keeps the order of adding: deleting index 1 of 4 moves 2 to 1 and 3
        // to 2, and the count becomes 3. An icon's index can therefore change, but not its window
        // and id.
        for (DWORD i = at; i + 1 < s.iconCount; ++i) s.icons[i] = s.icons[i + 1];
        --s.iconCount;
        return TRUE;
    }
    case NIM_SETFOCUS:
        return icon != nullptr;
    case NIM_SETVERSION:
        if (icon == nullptr) return FALSE;
        icon->version = data.uVersion;
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// When the table is full or there is no state, the entry is dropped without a sign to the caller.
void JournalSharedEntry(const KvPeSharedLaunch& entry)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr || s->launchCount >= kMaxSharedLaunches) return;
    KvPeSharedLaunch& kept = s->launches[s->launchCount++];
    kept = entry;
    // Set after the copy, which would otherwise bring along whatever process id the entry held.
    kept.processId = GetCurrentProcessId();
}

void JournalSharedLaunch(const KvPeLaunch& launch)
{
    KvPeSharedLaunch entry{};
    entry.launch = launch;
    JournalSharedEntry(entry);
}

// Gives the caller a real process that has already ended with exitCode, so waiting on it and
// asking for its code work as for any other. On true the caller owns both handles in info; on
// false info is unchanged.
bool StartAnsweredProcess(DWORD exitCode, PROCESS_INFORMATION& info)
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // A loaded machine can make the command interpreter end otherwise (it failed to start up);
    // the answer is only given once a child has ended with the answered code.
    const std::wstring line =
        L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit " + std::to_wstring(static_cast<int>(exitCode));
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A fresh copy for each attempt, because CreateProcessW may write into the command line it
        // is given.
        std::wstring command = line;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child))
            return false;
        DWORD ended = STILL_ACTIVE;
        // The code went into the command line as a signed number and reads back as the same DWORD:
        // 4294967295 is passed as -1 and compares equal here. The wait has no time limit.
        if (WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(child.hProcess, &ended) &&
            ended == exitCode) {
            info = child;
            return true;
        }
        // This child ended with another code, so its handles are closed before the next attempt;
        // only the handles of a matching child leave the function.
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    return false;
}

// Compares the file's name part without regard to case and the parameters exactly. exitCode is
// written only when an answer matches.
bool SharedLaunchAnswer(const WCHAR* file, const WCHAR* parameters, DWORD& exitCode)
{
    if (file == nullptr) return false;
    const WCHAR* name = FileNamePart(file);
    // Null parameters count as "", so they match an answer stored for "".
    const WCHAR* given = parameters != nullptr ? parameters : L"";
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return false;
    bool answered = false, exact = false;
    for (DWORD i = 0; i < s->answerCount && i < kMaxSharedAnswers; ++i) {
        const SharedAnswer& a = s->answers[i];
        if (_wcsicmp(a.file, name) != 0) continue;
        if (a.byParameters && wcscmp(a.parameters, given) != 0) continue;
        // An answer for these very parameters beats one for the file alone, whatever their order;
        // among equals the later wins. With setup.exe answering 1, then 2 for "/q", then 3, a
        // launch with "/q" gets 2 and one with "/x" gets 3.
        if (exact && !a.byParameters) continue;
        answered = true;
        exact = a.byParameters != 0;
        exitCode = a.exitCode;
    }
    return answered;
}

// A call with null data or without a state returns early and leaves no trace in the journal. Any
// other call is journaled, refused ones included, while there is room.
BOOL WINAPI EmuShellNotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The first form's size up to the whole record; anything else is not a record (the call is
    // journaled with its size only).
    const bool record = data->cbSize >= NOTIFYICONDATAW_V1_SIZE && data->cbSize <= sizeof(NOTIFYICONDATAW);
    const BOOL result = record ? Answer(*s, message, *data) : FALSE;
    if (!record) SetLastError(ERROR_INVALID_PARAMETER);
    // A full journal stops only the recording; the icon table has already been changed by then.
    if (s->iconCallCount < kMaxNotifyIconCalls) {
        KvPeNotifyIconCall& call = s->iconCalls[s->iconCallCount++];
        call = KvPeNotifyIconCall{};
        call.processId = GetCurrentProcessId();
        call.message = message;
        call.size = data->cbSize;
        call.result = result;
        // With a size that fits no record, the other members cannot be relied on to exist, so they
        // are not read and stay zero in the entry.
        if (!record) return result;
        call.window = reinterpret_cast<ULONG_PTR>(data->hWnd);
        call.id = data->uID;
        call.flags = data->uFlags;
        if (data->uFlags & NIF_MESSAGE) call.callbackMessage = data->uCallbackMessage;
        call.hasIcon = (data->uFlags & NIF_ICON) && data->hIcon != nullptr;
        if (data->uFlags & NIF_TIP) lstrcpynW(call.tip, data->szTip, 128);
    }
    return result;
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

int KvPeSharedLaunchCount(void)
{
    SharedAccess access;
    return access.state() != nullptr ? static_cast<int>(access.state()->launchCount) : KVPE_NO_STATE;
}

int KvPeGetSharedLaunch(DWORD index, KvPeSharedLaunch* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    if (index >= access.state()->launchCount) return KVPE_NOT_FOUND;
    *out = access.state()->launches[index];
    return KVPE_OK;
}

// Removes the prepared answers along with the launches, so a test has to give its answers again
// afterwards.
int KvPeClearSharedLaunches(void)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    s->launchCount = 0;
    s->answerCount = 0;
    ZeroMemory(s->launches, sizeof s->launches);
    ZeroMemory(s->answers, sizeof s->answers);
    return KVPE_OK;
}

int KvPeAnswerSharedLaunch(const WCHAR* fileName, const WCHAR* parameters, DWORD exitCode)
{
    // Too long a text is refused, not cut, since a cut one would never match: at most 259
    // characters for the file, path included, and 1023 for the parameters.
    if (fileName == nullptr || fileName[0] == 0 || wcslen(fileName) >= 260 ||
        (parameters != nullptr && wcslen(parameters) >= 1024))
        return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    if (s->answerCount >= kMaxSharedAnswers) return KVPE_FULL;
    SharedAnswer& a = s->answers[s->answerCount++];
    a = SharedAnswer{};
    // Only the name part is stored, because SharedLaunchAnswer looks up by name part:
    // "C:\x\setup.exe" is kept as "setup.exe".
    lstrcpynW(a.file, FileNamePart(fileName), 260);
    // Null parameters make an answer for any launch of the file, while "" makes one only for
    // launches without parameters.
    a.byParameters = parameters != nullptr;
    if (parameters != nullptr) lstrcpynW(a.parameters, parameters, 1024);
    a.exitCode = exitCode;
    return KVPE_OK;
}

int KvPeNotifyIconCount(void)
{
    SharedAccess access;
    return access.state() != nullptr ? static_cast<int>(access.state()->iconCount) : KVPE_NO_STATE;
}

// Hands out a copy, which a later change or deletion of the icon does not alter.
int KvPeGetNotifyIcon(DWORD index, KvPeNotifyIcon* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    if (index >= access.state()->iconCount) return KVPE_NOT_FOUND;
    *out = access.state()->icons[index];
    return KVPE_OK;
}

int KvPeFindNotifyIcon(HWND window, UINT id, KvPeNotifyIcon* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    const KvPeNotifyIcon* icon = FindIcon(*access.state(), reinterpret_cast<ULONG_PTR>(window), id);
    if (icon == nullptr) return KVPE_NOT_FOUND;
    *out = *icon;
    return KVPE_OK;
}

int KvPeNotifyIconCallCount(void)
{
    SharedAccess access;
    return access.state() != nullptr ? static_cast<int>(access.state()->iconCallCount) : KVPE_NO_STATE;
}

int KvPeGetNotifyIconCall(DWORD index, KvPeNotifyIconCall* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    if (index >= access.state()->iconCallCount) return KVPE_NOT_FOUND;
    *out = access.state()->iconCalls[index];
    return KVPE_OK;
}

int KvPeFailNotifyIconAdds(DWORD count)
{
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    // Replaces the number still pending and does not add to it, so 0 cancels the failures.
    access.state()->iconFailures = count;
    return KVPE_OK;
}

// Also drops the pending failures, so the next add is not refused on their account.
int KvPeClearNotifyIcons(void)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    s->iconCount = 0;
    s->iconCallCount = 0;
    s->iconFailures = 0;
    ZeroMemory(s->icons, sizeof s->icons);
    ZeroMemory(s->iconCalls, sizeof s->iconCalls);
    return KVPE_OK;
}

}  // extern "C"
