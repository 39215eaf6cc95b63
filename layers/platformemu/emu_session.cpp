/*
 * Plays a console session with a logged-on user and listed processes, all read from the shared
 * state that the KvPe functions at the end fill in. Queries about sessions and processes copy what
 * they need while a SharedAccess holds that state. Token calls hand out real handles of this
 * process and remember, in a table private to the process, which Identity each one stands for.
 * Later calls look the handle up there, so a token has to come from one of the token functions
 * here before it can name a user or start a program. Both kinds of start meet in Start, which
 * journals the command line before running anything.
 */
#include "layers/platformemu/emu_session.h"

#include "layers/platformemu/emu_journal.h"
#include "layers/platformemu/emu_shared.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <string>

namespace kvpe {
namespace {

// What a token of this process stands for.
struct Identity {
    DWORD tokenProcess = 0;  // 0: a session's user token
    DWORD session = 0;
    std::wstring user, domain, sid;
    // Copied from the listed process when its token is opened; a session's user token leaves it
    // false. EmuStartProcessAsUser then fails with access denied before anything is journaled.
    bool refusesStarts = false;
};

// Guards Tokens(). It is not recursive, so a function that calls IdentityOf may lock it only after
// that call has returned. It is not taken while a SharedAccess is alive, which keeps the two locks
// from nesting.
std::mutex g_tokenLock;
std::map<HANDLE, Identity>& Tokens()
{
    static auto* tokens = new std::map<HANDLE, Identity>();  // kept for the life of the process
    return *tokens;
}

// A real token handle (this process's own) that stands for the identity.
BOOL MakeToken(const Identity& identity, PHANDLE token)
{
    // Being a real handle, it can be closed with CloseHandle like any other token, and full access
    // lets EmuDuplicatePrimaryToken pass it to DuplicateTokenEx.
    HANDLE handle = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &handle)) return FALSE;
    std::lock_guard<std::mutex> lock(g_tokenLock);
    Tokens()[handle] = identity;  // a handle value closed and given again stands for the new one
    *token = handle;
    return TRUE;
}

// Copies the identity out under the lock, so the caller can use it after the lock is gone. A
// handle that was not registered here gives false, even if it is a valid Windows token.
bool IdentityOf(HANDLE token, Identity& out)
{
    std::lock_guard<std::mutex> lock(g_tokenLock);
    const auto found = Tokens().find(token);
    if (found == Tokens().end()) return false;
    out = found->second;
    return true;
}

// The session is 1 until KvPeSetSessionUser has set one. The separate flag is needed because 0 is
// itself a session number that can be set.
DWORD ActiveSession(const SharedState& s) { return s.sessionSet ? s.activeSession : 1; }

// The result points into the shared state, so it may be used only while the caller's SharedAccess
// lives. Of entries with the same id, the first one counts.
const KvPeUserProcess* FindProcess(const SharedState& s, DWORD pid)
{
    // The second bound keeps the scan inside the array even if the count in the shared file is
    // larger than the array.
    for (DWORD i = 0; i < s.userProcessCount && i < kMaxUserProcesses; ++i)
        if (s.userProcesses[i].processId == pid) return &s.userProcesses[i];
    return nullptr;
}

// The user of a session: the logged-on user of the active one, else that of the first listed
// process in it; false for a session nothing is known of.
bool SessionUser(const SharedState& s, DWORD session, std::wstring& user, std::wstring& domain)
{
    // The active session counts as known even when no user was set; the names are then empty and
    // the result is still true.
    if (session == ActiveSession(s)) {
        user = s.sessionUser;
        domain = s.sessionDomain;
        return true;
    }
    for (DWORD i = 0; i < s.userProcessCount && i < kMaxUserProcesses; ++i) {
        if (s.userProcesses[i].session != session) continue;
        user = s.userProcesses[i].user;
        domain = s.userProcesses[i].domain;
        return true;
    }
    return false;
}

// Refuses text that does not fit instead of cutting it: "abc" needs room for 4 characters with its
// terminator, so chars of 3 fails. The required size is not reported.
BOOL Copy(const std::wstring& text, LPWSTR out, DWORD chars)
{
    if (out == nullptr || text.size() >= chars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    lstrcpynW(out, text.c_str(), static_cast<int>(chars));
    return TRUE;
}

// The program and the rest of a command line (a quoted program, else up to the first blank).
void SplitLine(const std::wstring& line, std::wstring& program, std::wstring& rest)
{
    // For "a b.exe" in quotes followed by two blanks and /q, the closing quote is at 8, so program
    // is the 7 characters from 1, end is 9, and the rest starts at 11 with /q. Without a closing
    // quote the whole remainder is the program and the rest is empty.
    size_t end = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        program = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        end = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        end = line.find_first_of(L" \t");
        if (end == std::wstring::npos) end = line.size();
        program = line.substr(0, end);
    }
    const size_t from = line.find_first_not_of(L" \t", end);
    rest = from == std::wstring::npos ? std::wstring() : line.substr(from);
}

// Journals the start, then runs it: answered (a stand-in that ends with the code) or for real as
// an ordinary child of this process in its own environment.
BOOL Start(const wchar_t* verb, const Identity* identity, LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup,
           LPPROCESS_INFORMATION info)
{
    if (commandLine == nullptr || info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring program, rest;
    SplitLine(commandLine, program, rest);
    // Zeroed first, so a start without an identity is journaled with empty user and domain,
    // session 0 and token process 0. Text longer than a field is cut to fit by lstrcpynW, in the
    // journal only; the child gets the full line.
    KvPeSharedLaunch entry{};
    lstrcpynW(entry.launch.verb, verb, 16);
    lstrcpynW(entry.launch.file, program.c_str(), 260);
    lstrcpynW(entry.launch.parameters, rest.c_str(), 1024);
    entry.launch.show = (startup != nullptr && (startup->dwFlags & STARTF_USESHOWWINDOW)) ? startup->wShowWindow : SW_SHOWNORMAL;
    if (startup != nullptr && startup->lpDesktop != nullptr) lstrcpynW(entry.desktop, startup->lpDesktop, 64);
    if (identity != nullptr) {
        lstrcpynW(entry.user, identity->user.c_str(), 64);
        lstrcpynW(entry.domain, identity->domain.c_str(), 64);
        entry.session = identity->session;
        entry.tokenProcess = identity->tokenProcess;
    }
    DWORD exitCode = 0;
    // The answer is looked up before journaling because the entry records whether there was one.
    // Journaling in turn comes before the start, so a start that fails still leaves its entry.
    entry.launch.answered = SharedLaunchAnswer(program.c_str(), rest.c_str(), exitCode);
    JournalSharedEntry(entry);
    if (entry.launch.answered) return StartAnsweredProcess(exitCode, *info) ? TRUE : FALSE;
    // Only the flags and the window state are carried over. The desktop is journaled but not
    // applied, and the identity does not change the account the child runs under.
    STARTUPINFOW own{};
    own.cb = sizeof own;
    if (startup != nullptr) {
        own.dwFlags = startup->dwFlags;
        own.wShowWindow = startup->wShowWindow;
    }
    // The environment pointer passed is null, so the flag describing its encoding is removed.
    // CreateProcessW may write to the command line, which is why it must be a writable buffer.
    return CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, flags & ~static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT),
                          nullptr, nullptr, &own, info);
}

}  // namespace

DWORD WINAPI EmuActiveConsoleSessionId(void)
{
    SharedAccess access;
    return access.state() != nullptr ? ActiveSession(*access.state()) : 1;
}

// Answers three classes: session id, user name and domain name. The buffer comes from LocalAlloc,
// and the caller gives it back through EmuFreeSessionMemory. The session must be known for the id
// class too.
BOOL WINAPI EmuQuerySessionInformationW(DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes)
{
    if (buffer == nullptr || bytes == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring user, domain;
    {
        SharedAccess access;
        if (access.state() == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        // Resolved before the lookup, so class 4 returns the real number. KvPeSetSessionUser
        // refuses this value as a session, which keeps it free for this meaning.
        if (session == 0xFFFFFFFF) session = ActiveSession(*access.state());  // the current session
        if (!SessionUser(*access.state(), session, user, domain)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    if (infoClass == 4) {  // WTSSessionId
        auto* id = static_cast<DWORD*>(LocalAlloc(LMEM_FIXED, sizeof(DWORD)));
        if (id == nullptr) return FALSE;
        *id = session;
        *buffer = reinterpret_cast<LPWSTR>(id);
        *bytes = sizeof(DWORD);
        return TRUE;
    }
    if (infoClass != 5 && infoClass != 7) {  // WTSUserName, WTSDomainName
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::wstring& text = infoClass == 5 ? user : domain;
    // Counted in bytes with the terminator: a name of 3 characters gives (3 + 1) * 2 = 8.
    const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    auto* out = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, size));
    if (out == nullptr) return FALSE;
    memcpy(out, text.c_str(), size);
    *buffer = out;
    *bytes = size;
    return TRUE;
}

void WINAPI EmuFreeSessionMemory(PVOID memory)
{
    if (memory != nullptr) LocalFree(memory);
}

// The strings are copied inside the inner scope, so the shared mutex is released before MakeToken
// runs. tokenProcess stays 0, which marks the token in the journal as a session's.
BOOL WINAPI EmuQuerySessionUserToken(ULONG session, PHANDLE token)
{
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Identity identity;
    {
        SharedAccess access;
        const SharedState* s = access.state();
        // Only the active session's logged-on user has a token, unless the test refuses it.
        if (s == nullptr || session != ActiveSession(*s) || s->sessionUser[0] == 0 || s->sessionTokenRefused) {
            SetLastError(ERROR_NO_TOKEN);
            return FALSE;
        }
        identity.session = session;
        identity.user = s->sessionUser;
        identity.domain = s->sessionDomain;
        identity.sid = s->sessionSid;
    }
    return MakeToken(identity, token);
}

BOOL WINAPI EmuListProcessIds(DWORD* ids, DWORD bytes, DWORD* returned)
{
    if (ids == nullptr || returned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SharedAccess access;
    const SharedState* s = access.state();
    DWORD n = 0;
    // Writes as many whole ids as fit and still succeeds: with 10 bytes and three processes it
    // writes two ids and returns 8. A returned size equal to the buffer size can therefore mean
    // that more exist. Without shared state the list is empty.
    for (DWORD i = 0; s != nullptr && i < s->userProcessCount && i < kMaxUserProcesses && (n + 1) * sizeof(DWORD) <= bytes; ++i)
        ids[n++] = s->userProcesses[i].processId;
    *returned = n * sizeof(DWORD);
    return TRUE;
}

// The requested access is ignored, and only processes listed by KvPeSetUserProcesses can be
// opened; any other id fails as an invalid parameter.
BOOL WINAPI EmuOpenProcessTokenById(DWORD pid, DWORD, PHANDLE token)
{
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Identity identity;
    {
        SharedAccess access;
        const KvPeUserProcess* p = access.state() != nullptr ? FindProcess(*access.state(), pid) : nullptr;
        if (p == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        identity.tokenProcess = pid;
        identity.session = p->session;
        identity.user = p->user;
        identity.domain = p->domain;
        identity.sid = p->sid;
        identity.refusesStarts = p->refusesStarts != FALSE;
    }
    return MakeToken(identity, token);
}

BOOL WINAPI EmuSessionOfProcess(DWORD pid, DWORD* session)
{
    SharedAccess access;
    const KvPeUserProcess* p = access.state() != nullptr ? FindProcess(*access.state(), pid) : nullptr;
    if (p == nullptr || session == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *session = p->session;
    return TRUE;
}

BOOL WINAPI EmuGetTokenAccountW(HANDLE token, LPWSTR name, DWORD nameChars, LPWSTR domain, DWORD domainChars)
{
    Identity identity;
    if (!IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The name is written first, so it may already be filled in when the domain does not fit and
    // the call fails.
    return Copy(identity.user, name, nameChars) && Copy(identity.domain, domain, domainChars);
}

// An identity set without a SID fails the same way as an unknown handle, so the caller does not
// get an empty string.
BOOL WINAPI EmuGetTokenUserSidW(HANDLE token, LPWSTR sid, DWORD chars)
{
    Identity identity;
    if (!IdentityOf(token, identity) || identity.sid.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Copy(identity.sid, sid, chars);
}

BOOL WINAPI EmuDuplicatePrimaryToken(HANDLE token, PHANDLE primary)
{
    Identity identity;
    if (primary == nullptr || !IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HANDLE copy = nullptr;
    if (!DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, &copy)) return FALSE;
    std::lock_guard<std::mutex> lock(g_tokenLock);
    // The copy is a new handle value and needs its own entry; without it, EmuStartProcessAsUser
    // would reject the duplicate. It carries refusesStarts along.
    Tokens()[copy] = identity;
    *primary = copy;
    return TRUE;
}

BOOL WINAPI EmuStartProcessAsUser(HANDLE token, LPWSTR commandLine, DWORD flags, LPVOID, LPSTARTUPINFOW startup,
                                  LPPROCESS_INFORMATION info)
{
    Identity identity;
    if (!IdentityOf(token, identity)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (identity.refusesStarts) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return Start(L"asuser", &identity, commandLine, flags, startup, info);
}

BOOL WINAPI EmuStartProcess(LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info)
{
    return Start(L"process", nullptr, commandLine, flags, startup, info);
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

int KvPeSetSessionUser(DWORD session, const WCHAR* user, const WCHAR* domain, const WCHAR* sid)
{
    // Too long a name is rejected before anything changes, so the copies below cannot cut it: 63
    // characters fit in a field of 64, 95 in the SID's 96. Null means empty, and an empty user
    // leaves the session without a token.
    if ((user != nullptr && wcslen(user) >= 64) || (domain != nullptr && wcslen(domain) >= 64) ||
        (sid != nullptr && wcslen(sid) >= 96) || session == 0xFFFFFFFF)
        return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    s->sessionSet = 1;
    s->activeSession = session;
    lstrcpynW(s->sessionUser, user != nullptr ? user : L"", 64);
    lstrcpynW(s->sessionDomain, domain != nullptr ? domain : L"", 64);
    lstrcpynW(s->sessionSid, sid != nullptr ? sid : L"", 96);
    return KVPE_OK;
}

int KvPeRefuseSessionToken(BOOL refuse)
{
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    access.state()->sessionTokenRefused = refuse ? 1 : 0;
    return KVPE_OK;
}

int KvPeSetUserProcesses(const KvPeUserProcess* processes, DWORD count)
{
    if (count > 0 && processes == nullptr) return KVPE_BAD_ARGUMENT;
    if (count > kMaxUserProcesses) return KVPE_FULL;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    // The new list replaces the old one entirely; a count of 0 just empties it.
    ZeroMemory(s->userProcesses, sizeof s->userProcesses);
    for (DWORD i = 0; i < count; ++i) {
        s->userProcesses[i] = processes[i];
        // The caller's arrays may lack a terminator, and the readers above treat these fields as
        // strings, so the last character is forced to null.
        s->userProcesses[i].user[63] = 0;
        s->userProcesses[i].domain[63] = 0;
        s->userProcesses[i].sid[95] = 0;
    }
    s->userProcessCount = count;
    return KVPE_OK;
}

}  // extern "C"
