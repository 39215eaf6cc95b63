/*
 * Carries one printer's SDK lock across processes. Construction opens or creates a named mutex and
 * a small named mapping; Lock, Unlock and UnlockAll then take the mutex through Held and let the
 * qrmlock functions work on the mapped words. CheckLock only copies the words under the mutex and
 * judges the copy afterwards. The holder is known by its process id, so several lock objects of
 * one process on the same printer act as one holder. Without a mapped view these calls return
 * early and touch no shared words.
 */
#include "station/sdk/QRMLock.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"

#include <sddl.h>

#include <cwchar>
#include <vector>

namespace {
constexpr const wchar_t* kMaker = L"Quintara";
constexpr const wchar_t* kModel = L"KV470";

// Fills the three %ls fields with maker, model and printer name, in that order. Processes find
// each other's objects by this text alone, so a change to it separates them from programs that
// still use the old one.
std::wstring FormatName(const wchar_t* format, const std::wstring& printer)
{
    std::vector<wchar_t> buffer(1024);
    swprintf(buffer.data(), buffer.size(), format, kMaker, kModel, printer.c_str());
    return buffer.data();
}

// Every account may wait on and release the mutex (SYNCHRONIZE | MUTEX_MODIFY_STATE) and map
// the words for reading and writing (SECTION_QUERY | SECTION_MAP_WRITE | SECTION_MAP_READ);
// none may change the objects' security.
constexpr const wchar_t* kMutexAccessList = L"D:(A;;0x00100001;;;WD)";
constexpr const wchar_t* kMappingAccessList = L"D:(A;;0x000F0007;;;WD)";
}  // namespace

std::wstring QRMLockMutexName(const std::wstring& printer)
{
    return FormatName(L"Local\\%ls_%ls_QRMSDKLockMutex_%ls", printer);
}

std::wstring QRMLockMappingName(const std::wstring& printer)
{
    return FormatName(L"Local\\%ls_%ls_QRMSDKLockSharedMemory_%ls", printer);
}

// Scoped ownership of the mutex: leaving the block gives it back on every path. The destructor
// releases only what the wait acquired, since a thread cannot release a mutex it does not own.
class CQRMLock::Held {
public:
    explicit Held(HANDLE mutex) : m_mutex(mutex)
    {
        const DWORD wait = WaitForSingleObject(m_mutex, INFINITE);  // abandoned counts as acquired
        m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~Held()
    {
        if (m_held) ReleaseMutex(m_mutex);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    HANDLE m_mutex;
    bool m_held = false;
};

CQRMLock::CQRMLock(const wchar_t* printerName)
    : m_strPrinterName(printerName ? printerName : L""), m_dwProcessId(GetCurrentProcessId())
{
    const int nResult = Initialize();
    ZUL_CHECK_THROW_VALUE(nResult == QRMERROR_NO_ERROR, nResult, nResult);
}

CQRMLock::~CQRMLock() { Finalize(); }

// Keeps the mutex from its creation until the words are filled in, so that a process waiting in
// its own set-up does not meet the mapping before its creator has written {0, 0}. An object that
// already has its mapping returns at once.
int CQRMLock::Initialize()
{
    if (m_hLockMap) return QRMERROR_NO_ERROR;
    int nResult = QRMERROR_NO_ERROR;
    {
        kv::platform::UniqueLocal mutexDescriptor, mappingDescriptor;
        BOOL bInit = ConvertStringSecurityDescriptorToSecurityDescriptorW(
            kMutexAccessList, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(mutexDescriptor.put()), nullptr);
        BOOL bSet = bInit && ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                 kMappingAccessList, SDDL_REVISION_1,
                                 reinterpret_cast<PSECURITY_DESCRIPTOR*>(mappingDescriptor.put()), nullptr);
        SECURITY_ATTRIBUTES mutexAttributes{sizeof(SECURITY_ATTRIBUTES), mutexDescriptor.get(), FALSE};
        SECURITY_ATTRIBUTES mappingAttributes{sizeof(SECURITY_ATTRIBUTES), mappingDescriptor.get(), FALSE};
        bool existed = false;
        nResult = QRMERROR_LOCK_INITIALIZE;
        ZUL_CHECK_BAIL_VALUE(bInit != FALSE, QRMERROR_LOCK_INITIALIZE);
        ZUL_CHECK_BAIL_VALUE(bSet != FALSE, QRMERROR_LOCK_INITIALIZE);
        // The access asked for is what the access list grants, so a process of another
        // account opens the objects another made.
        m_pLockMapMutex.reset(CreateMutexExW(&mutexAttributes, QRMLockMutexName(m_strPrinterName).c_str(),
                                             CREATE_MUTEX_INITIAL_OWNER, SYNCHRONIZE | MUTEX_MODIFY_STATE));
        ZUL_CHECK_BAIL_VALUE(m_pLockMapMutex.get() != nullptr, QRMERROR_LOCK_INITIALIZE);
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            // Opened, not created: initial ownership was not given; take the mutex for the set-up.
            const DWORD wait = WaitForSingleObject(m_pLockMapMutex.get(), INFINITE);
            (void)wait;
        }
        {
            const std::wstring mappingName = QRMLockMappingName(m_strPrinterName);
            m_hLockMap.reset(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, mappingName.c_str()));
            existed = static_cast<bool>(m_hLockMap);
            if (!existed) {
                m_hLockMap.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &mappingAttributes, PAGE_READWRITE, 0,
                                                    sizeof(QRMLockWords), mappingName.c_str()));
                // Creation also succeeds when the name already exists, and then hands back the
                // existing mapping. The error code tells the two cases apart, so that words
                // already in use are not zeroed below.
                existed = GetLastError() == ERROR_ALREADY_EXISTS;
            }
        }
        // Released by hand here and after the mapping of the view, because the check that follows
        // leaves the block on failure. A mutex kept by this thread would hold up every other
        // process that waits for it.
        if (!m_hLockMap) ReleaseMutex(m_pLockMapMutex.get());
        ZUL_CHECK_BAIL_VALUE(m_hLockMap.get() != nullptr, QRMERROR_LOCK_INITIALIZE);
        m_pLockMapView.reset(MapViewOfFile(m_hLockMap.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(QRMLockWords)));
        if (!m_pLockMapView) ReleaseMutex(m_pLockMapMutex.get());
        ZUL_CHECK_BAIL_VALUE(m_pLockMapView.get() != nullptr, QRMERROR_LOCK_INITIALIZE);
        if (!existed) *m_pLockMapView.as<QRMLockWords>() = QRMLockWords{0, 0};
        ReleaseMutex(m_pLockMapMutex.get());
        nResult = QRMERROR_NO_ERROR;
    }
ZUL_EXIT:
    if (nResult != QRMERROR_NO_ERROR) {
        ZUL_LOG_W(0, L"%ls shared memory error:%x", m_strPrinterName.c_str(), GetLastError());
        // Takes down whatever was made before the failure. The guard at the top goes by m_hLockMap
        // alone, so a mapping left without its view would pass for a finished set-up on the next
        // call.
        Finalize();
    }
    return nResult;
}

int CQRMLock::Finalize()
{
    // Unlocking needs both the view and the mutex, so it comes before either is dropped. All
    // targets held under this process id are given up here.
    if (m_pLockMapView) {
        UnlockAll();
        m_pLockMapView.reset();
    }
    m_hLockMap.reset();
    m_pLockMapMutex.reset();
    return QRMERROR_NO_ERROR;
}

bool CQRMLock::IsProcessAlive(uint32_t processId)
{
    kv::platform::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (!process) {
        // A process of another account that this one may not open still runs: only a process
        // that is gone counts as ended.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A process handle becomes signalled when the process ends, so a zero-length wait that does
    // not succeed means it is still running.
    return WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0;
}

int CQRMLock::Lock(eTarget target, uint32_t* current)
{
    if (!m_pLockMapView) return QRMERROR_PARAMETER;
    uint32_t bits = 0;
    int nResult;
    {
        // The liveness check runs inside the mutex as well, so two processes cannot both find the
        // same holder ended and both take the words over.
        Held held(m_pLockMapMutex.get());
        nResult = qrmlock::Lock(*m_pLockMapView.as<QRMLockWords>(), m_dwProcessId, target,
                                [this](uint32_t id) { return IsProcessAlive(id); }, bits);
    }
    if (nResult == QRMERROR_PARAMETER) ZUL_LOG(1, "parameter error:%04x", static_cast<unsigned>(target));
    // Filled in on refusal too: a process that holds 4 and asks for 2 gets QRMERROR_LOCKED with
    // current 4.
    if (current) *current = bits;
    return nResult;
}

void CQRMLock::UnlockAll()
{
    if (!m_pLockMapView) return;
    Held held(m_pLockMapMutex.get());
    qrmlock::UnlockAll(*m_pLockMapView.as<QRMLockWords>(), m_dwProcessId);
}

int CQRMLock::Unlock(eTarget target)
{
    if (!m_pLockMapView) return QRMERROR_PARAMETER;
    int nResult;
    {
        Held held(m_pLockMapMutex.get());
        nResult = qrmlock::Unlock(*m_pLockMapView.as<QRMLockWords>(), m_dwProcessId, target);
    }
    if (nResult == QRMERROR_PARAMETER) ZUL_LOG(1, "parameter error:%04x", static_cast<unsigned>(target));
    return nResult;
}

// Copies the two words under the mutex and checks the owner's liveness on the copy, so opening a
// process holds nobody up. The answer describes that moment only; a caller that needs a target
// must still call Lock and heed its result.
int CQRMLock::CheckLock(uint32_t targets, uint32_t* current)
{
    if (!m_pLockMapView) {
        if (current) *current = 0;
        return QRM_LOCK_STATE_UNLOCKED;
    }
    QRMLockWords words{};
    {
        Held held(m_pLockMapMutex.get());
        words = *m_pLockMapView.as<QRMLockWords>();
    }
    uint32_t bits = 0;
    const eLockState state = qrmlock::CheckLock(words, m_dwProcessId, targets,
                                                [this](uint32_t id) { return IsProcessAlive(id); }, bits);
    if (current) *current = bits;
    return state;
}
