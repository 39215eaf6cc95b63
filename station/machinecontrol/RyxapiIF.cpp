/*
 * Finds, loads and binds the bidirectional library that a printer queue names, and forwards calls
 * to it. Load asks LibraryPath for a checked full path, then looks under a lock for an existing
 * binding of that file; only a new file is loaded and passed to Bind. Bindings are shared between
 * queues and stay until the process ends, including those that lack a function. The forwarding
 * methods therefore test their pointer and answer RYXER_NOT_BOUND when it is null.
 */
#include "station/machinecontrol/RyxapiIF.h"

#include "platform/handles.h"
#include "common/ZULLog.h"

#include <map>
#include <mutex>
#include <vector>

namespace {
// Guards the map from Bindings() and also the loading itself, so two threads cannot load and bind
// the same file twice.
std::mutex& BindingLock()
{
    static std::mutex lock;
    return lock;
}

// One binding per library file (full path, compared without regard to case), for the process.
std::map<std::wstring, std::shared_ptr<IRyxapiIF>>& Bindings()
{
    // Allocated and never deleted, so no static destructor removes the bindings at exit while
    // another thread may still use them.
    static auto* bindings = new std::map<std::wstring, std::shared_ptr<IRyxapiIF>>();
    return *bindings;
}

// Works on its own copy: the lowered text serves as the map key, while the path keeps its spelling
// for loading.
std::wstring Lower(std::wstring text)
{
    for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// A library name from printer data must be a bare file name.
bool IsBareFileName(const std::wstring& name)
{
    // Separators and the colon would let the name leave the driver's directory. Two dots are
    // refused anywhere, so "a..b.dll" fails too.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos || name.find(L"..") != std::wstring::npos) {
        return false;
    }
    return true;
}

kv::platform::UniquePrinter OpenQueue(const wchar_t* name)
{
    HANDLE handle = nullptr;
    // The handle is reset to null on failure so that the caller's test for an empty queue works.
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) handle = nullptr;
    return kv::platform::UniquePrinter(handle);
}
}  // namespace

// The path is empty on every failure, and filled only once the name, the directory and the total
// length have all passed.
int CRyxapiIF::LibraryPath(const wchar_t* printer, std::wstring& path)
{
    path.clear();
    if (printer == nullptr) {
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    const kv::platform::UniquePrinter queue = OpenQueue(printer);
    if (!queue) {
        ZUL_LOG_W(1, L"queue not openable [%s]", printer);
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    std::wstring file;
    // The three value names are tried in this order, and the first that can be read decides; later
    // ones are not consulted.
    for (const wchar_t* value : {L"RYXAPIB6Name", L"RYXAPIB4Name", L"RYXAPIBName"}) {
        BYTE buffer[520] = {};
        DWORD type = 0;
        DWORD needed = 0;
        // Two bytes of the zeroed buffer are held back from the call, so the text ends in a zero
        // even if the stored data has no terminator.
        if (GetPrinterDataW(queue.get(), const_cast<LPWSTR>(value), &type, buffer, sizeof(buffer) - 2, &needed) ==
            ERROR_SUCCESS) {
            file.assign(reinterpret_cast<const wchar_t*>(buffer));
            break;
        }
    }
    if (file.empty()) {
        ZUL_LOG_W(1, L"no bidirectional library named [%s]", printer);
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    if (!IsBareFileName(file)) {
        ZUL_LOG_W(1, L"refused library name \"%s\" [%s]", file.c_str(), printer);
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    DWORD needed = 0;
    // This first call passes no buffer and is expected to fail; it only reports the size needed.
    GetPrinterDriverW(queue.get(), nullptr, 2, nullptr, 0, &needed);
    std::wstring directory;
    if (needed > 0) {
        std::vector<BYTE> info(needed, 0);
        if (GetPrinterDriverW(queue.get(), nullptr, 2, info.data(), needed, &needed)) {
            const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
            if (driver->pDriverPath != nullptr) {
                // The strings of DRIVER_INFO_2W lie inside the info buffer, so the path is copied
                // before that buffer goes out of scope.
                directory = driver->pDriverPath;
                const size_t slash = directory.find_last_of(L"\\/");
                directory = slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);
                if (directory.size() > 519) directory.resize(519);
            }
        }
    }
    if (directory.empty()) {
        // Without the driver's directory the name would be looked up on the search path.
        ZUL_LOG_W(1, L"driver directory unknown [%s]", printer);
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    path = directory + file;
    // MAX_PATH is 260 and counts the terminator, so 259 characters is the longest path accepted. A
    // directory cut to 519 above also ends here.
    if (path.size() >= MAX_PATH) {
        path.clear();
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    return RYXAPI_EXCEPTION_NOERROR;
}

// A result of 2 still hands out an object, on which the functions bound before the missing one
// work. With a result of 1, out is empty.
int CRyxapiIF::Load(const wchar_t* printer, std::shared_ptr<IRyxapiIF>& out)
{
    out.reset();
    std::wstring path;
    const int located = LibraryPath(printer, path);
    if (located != RYXAPI_EXCEPTION_NOERROR) {
        return located;
    }
    // Taken after LibraryPath, so the slow spooler queries do not hold up other threads. It stays
    // held through Bind, so nobody finds a half-bound entry.
    std::lock_guard<std::mutex> lock(BindingLock());
    const std::wstring key = Lower(path);
    auto found = Bindings().find(key);
    if (found != Bindings().end()) {
        out = found->second;
        // Bind fills the pointers in table order and stops at the first gap, so a non-null
        // m_sendThrough, the last entry, proves that all were found. The cast is valid because
        // Load is the only place that adds entries, and it adds CRyxapiIF objects.
        return static_cast<CRyxapiIF*>(out.get())->m_sendThrough != nullptr ? RYXAPI_EXCEPTION_NOERROR
                                                                            : RYXAPI_EXCEPTION_FUNCTION_MISSING;
    }
    // With a full path, this flag makes the search for the library's own dependencies begin in the
    // library's directory instead of the program's. A failed load is not remembered, so the next
    // call tries again.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        ZUL_LOG_W(1, L"library not loadable \"%s\" (%u)", path.c_str(), GetLastError());
        return RYXAPI_EXCEPTION_NOT_LOADED;
    }
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<CRyxapiIF> binding(new CRyxapiIF());
    binding->m_library = library;
    const int bound = binding->Bind();
    // Stored even if a function was missing, so the file is not loaded again and later calls get
    // the same answer of 2.
    Bindings().emplace(key, binding);
    out = binding;
    return bound;
}

// Looks up each export by its exact, case-sensitive name. Keep RyxSendThrough last, because Load
// uses its pointer as the sign of a complete binding. The casts hide the signatures from the
// compiler, so a wrong Fn type would go unnoticed until the call.
int CRyxapiIF::Bind()
{
    struct Slot {
        const char* name;
        FARPROC* target;
    } slots[] = {
        {"RyxInitialize", reinterpret_cast<FARPROC*>(&m_initialize)},
        {"RyxRelease", reinterpret_cast<FARPROC*>(&m_release)},
        {"RyxGetDeviceID", reinterpret_cast<FARPROC*>(&m_getDeviceId)},
        {"RyxGetAvailableChannel", reinterpret_cast<FARPROC*>(&m_getAvailableChannel)},
        {"RyxOpenChannel", reinterpret_cast<FARPROC*>(&m_openChannel)},
        {"RyxCloseChannel", reinterpret_cast<FARPROC*>(&m_closeChannel)},
        {"RyxSetOption", reinterpret_cast<FARPROC*>(&m_setOption)},
        {"RyxGetOption", reinterpret_cast<FARPROC*>(&m_getOption)},
        {"RyxReceiveCancel", reinterpret_cast<FARPROC*>(&m_receiveCancel)},
        {"RyxGetStatus", reinterpret_cast<FARPROC*>(&m_getStatus)},
        {"RyxSend", reinterpret_cast<FARPROC*>(&m_send)},
        {"RyxReceive", reinterpret_cast<FARPROC*>(&m_receive)},
        {"RyxSendThrough", reinterpret_cast<FARPROC*>(&m_sendThrough)},
    };
    for (const Slot& slot : slots) {
        *slot.target = GetProcAddress(m_library, slot.name);
        if (*slot.target == nullptr) {
            ZUL_LOG(1, "function missing: %s", slot.name);
            return RYXAPI_EXCEPTION_FUNCTION_MISSING;
        }
    }
    return RYXAPI_EXCEPTION_NOERROR;
}

CRyxapiIF::~CRyxapiIF()
{
    // Bindings live until the process ends; the library is left to the process's end too, so
    // no thread can still be inside it when it goes.
}

// This and the methods below pass their arguments and the library's result through unchanged. If
// RyxSend were missing, RyxGetStatus would still work, while RyxReceive and RyxSendThrough would
// answer -13.
int CRyxapiIF::RyxInitialize() { return m_initialize ? m_initialize() : RYXER_NOT_BOUND; }
int CRyxapiIF::RyxRelease() { return m_release ? m_release() : RYXER_NOT_BOUND; }
int CRyxapiIF::RyxGetDeviceID(uint32_t a, void* b, void* c, void* d)
{
    return m_getDeviceId ? m_getDeviceId(a, b, c, d) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxGetAvailableChannel(uint32_t selector, void* printer, void* entries, uint32_t* size)
{
    return m_getAvailableChannel ? m_getAvailableChannel(selector, printer, entries, size) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxOpenChannel(uint32_t selector, const char* printer, uint32_t kind)
{
    return m_openChannel ? m_openChannel(selector, printer, kind) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxCloseChannel(uint32_t handle) { return m_closeChannel ? m_closeChannel(handle) : RYXER_NOT_BOUND; }
int CRyxapiIF::RyxSend(uint32_t handle, const void* data, uint32_t length)
{
    return m_send ? m_send(handle, data, length) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxSendThrough(uint32_t handle, const void* data, uint32_t length)
{
    return m_sendThrough ? m_sendThrough(handle, data, length) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxReceive(uint32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs)
{
    return m_receive ? m_receive(handle, buffer, size, timeoutMs) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxGetStatus(uint32_t handle, void* a, void* b)
{
    return m_getStatus ? m_getStatus(handle, a, b) : RYXER_NOT_BOUND;
}
int CRyxapiIF::RyxReceiveCancel(uint32_t handle) { return m_receiveCancel ? m_receiveCancel(handle) : RYXER_NOT_BOUND; }
int CRyxapiIF::RyxSetOption(uint32_t a, uint32_t b, void* c) { return m_setOption ? m_setOption(a, b, c) : RYXER_NOT_BOUND; }
int CRyxapiIF::RyxGetOption(uint32_t a, uint32_t b, void* c, void* d)
{
    return m_getOption ? m_getOption(a, b, c, d) : RYXER_NOT_BOUND;
}

int CRyxapiIF::SendThroughSpooler(const wchar_t* printer, const void* data, int length)
{
    // The spooler's bidirectional interface is not offered on every system; without it the
    // object cannot be created.
    (void)printer;
    (void)data;
    (void)length;
    // The same value as RYXER_NOT_BOUND, so callers can treat both cases alike.
    return -13;
}
