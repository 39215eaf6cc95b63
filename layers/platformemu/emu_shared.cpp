/*
 * Keeps one SharedState in a memory-mapped file, so that processes naming the same control folder
 * see the same data. A SharedAccess opens or reopens the file as needed, then holds a named mutex
 * until it is destroyed, and its state may be used only in between. The handles are kept in one
 * Objects per process, whose opening and closing is guarded by a critical section. Without a
 * control folder, the process gets a private one under the temp path that CloseShared removes.
 */
#include "layers/platformemu/emu_shared.h"

#include <cwctype>
#include <string>

namespace kvpe {

namespace {
constexpr DWORD kMagic = 0x4b565045;  // "KVPE"
constexpr DWORD kVersion = 3;

// folder and failed go together: after a failed open, the same folder is not tried again at each
// access, but a different folder is.
struct Objects {
    bool opened = false;
    bool failed = false;
    bool privateFolder = false;
    std::wstring folder;
    std::wstring file;
    HANDLE mutex = nullptr;
    HANDLE fileHandle = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    SharedState* state = nullptr;
};

CRITICAL_SECTION* OpenLock()
{
    static CRITICAL_SECTION* lock = [] {
        auto* cs = new CRITICAL_SECTION;  // kept for the life of the process
        InitializeCriticalSection(cs);
        return cs;
    }();
    return lock;
}

Objects& TheObjects()
{
    static Objects* objects = new Objects();  // kept for the life of the process
    return *objects;
}

// An unset, empty or overlong variable leads to a private folder. Trailing slashes are dropped so
// that both spellings give one mutex name. The private path ends like kvplatformemu\p1234 for
// process 1234.
std::wstring Folder(bool& privateFolder)
{
    wchar_t buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        privateFolder = false;
        std::wstring folder(buffer);
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
        return folder;
    }
    privateFolder = true;
    n = GetTempPathW(MAX_PATH, buffer);
    std::wstring folder = (n > 0 && n < MAX_PATH) ? std::wstring(buffer) : std::wstring(L".\\");
    if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
    CreateDirectoryW((folder + L"kvplatformemu").c_str(), nullptr);
    return folder + L"kvplatformemu\\p" + std::to_wstring(GetCurrentProcessId());
}

// A name for the folder's mutex: the folder folded and hashed (FNV-1a).
std::wstring MutexName(const std::wstring& folder)
{
    uint64_t h = 1469598103934665603ull;
    for (wchar_t c : folder) {
        h ^= static_cast<uint64_t>(std::towlower(c == L'/' ? L'\\' : c));
        h *= 1099511628211ull;
    }
    wchar_t text[32];
    swprintf(text, 32, L"%016llx", static_cast<unsigned long long>(h));
    return std::wstring(L"Local\\KvPlatformEmu_") + text;
}

void CloseObjects(Objects& o)
{
    // The view, mapping and file are closed before the delete, and the file goes before its
    // folder, since RemoveDirectoryW needs an empty one. A folder set by the variable is left in
    // place for other processes.
    if (o.state) UnmapViewOfFile(o.state);
    if (o.mapping) CloseHandle(o.mapping);
    if (o.fileHandle != INVALID_HANDLE_VALUE) CloseHandle(o.fileHandle);
    if (o.mutex) CloseHandle(o.mutex);
    if (o.opened && o.privateFolder) {
        DeleteFileW(o.file.c_str());
        RemoveDirectoryW(o.folder.c_str());
    }
    o = Objects();
}

bool Open(Objects& o)
{
    o.folder = Folder(o.privateFolder);
    // The result is not checked because the folder may well exist already; if it could not be
    // made, opening the file below fails.
    CreateDirectoryW(o.folder.c_str(), nullptr);
    o.mutex = CreateMutexW(nullptr, FALSE, MutexName(o.folder).c_str());
    if (o.mutex == nullptr) return false;
    o.file = o.folder + L"\\platformemu.state";
    o.fileHandle = CreateFileW(o.file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (o.fileHandle == INVALID_HANDLE_VALUE) return false;
    // A shorter file is grown to the size of SharedState here, so the whole view can be mapped.
    o.mapping = CreateFileMappingW(o.fileHandle, nullptr, PAGE_READWRITE, 0, sizeof(SharedState), nullptr);
    if (o.mapping == nullptr) return false;
    o.state = static_cast<SharedState*>(MapViewOfFile(o.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedState)));
    if (o.state == nullptr) return false;
    if (o.privateFolder) {
        // A private folder may be left over from an earlier process of the same id.
        WaitForSingleObject(o.mutex, INFINITE);
        ResetState(*o.state);
        ReleaseMutex(o.mutex);
    }
    return true;
}
}  // namespace

// Zeroing also clears sessionSet, which makes the active session 1 again. On a mapped state, the
// caller must hold the mutex.
void ResetState(SharedState& s)
{
    ZeroMemory(&s, sizeof(s));
    s.magic = kMagic;
    s.version = kVersion;
    s.size = sizeof(SharedState);
    s.nextJobId = 1;
    s.geoId = GEOID_NOT_AVAILABLE;
}

SharedAccess::SharedAccess()
{
    Objects& o = TheObjects();
    EnterCriticalSection(OpenLock());
    // The variable is read at each access: a test may set it to share a folder with the
    // processes it starts, and the state follows.
    bool privateFolder = false;
    const std::wstring folder = Folder(privateFolder);
    if (o.opened && lstrcmpiW(folder.c_str(), o.folder.c_str()) != 0) {
        CloseObjects(o);
    }
    if (!o.opened && !(o.failed && lstrcmpiW(folder.c_str(), o.folder.c_str()) == 0)) {
        o.failed = false;
        if (Open(o)) {
            o.opened = true;
        } else {
            o.failed = true;
        }
    }
    LeaveCriticalSection(OpenLock());
    if (!o.opened) return;
    // An abandoned mutex is owned all the same, so the state is used even if its last holder ended
    // without releasing it. After a timeout of 30 seconds or a failed open there is no state,
    // which is why callers test state() for null.
    const DWORD wait = WaitForSingleObject(o.mutex, 30000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
    m_mutex = o.mutex;
    m_state = o.state;
    // A file that is new or has another layout fails this check and is started afresh while the
    // mutex is held.
    if (m_state->magic != kMagic || m_state->version != kVersion || m_state->size != sizeof(SharedState)) {
        ResetState(*m_state);
    }
}

SharedAccess::~SharedAccess()
{
    if (m_mutex != nullptr) ReleaseMutex(m_mutex);
}

// No SharedAccess may be alive during this call, since its state would be unmapped under it. A
// later SharedAccess opens everything again, and a private folder then starts empty.
void CloseShared()
{
    EnterCriticalSection(OpenLock());
    CloseObjects(TheObjects());
    LeaveCriticalSection(OpenLock());
}

}  // namespace kvpe
