#include "common/ZULInterProcessSynch.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <sddl.h>

#include <cstring>

namespace {

bool Definition(int keyId, std::wstring& out) {
    wchar_t value[kZULDefinitionBufferSize] = {};
    if (ZULUtilGetDefinitionValue(keyId, value) != ZULERROR_NO_ERROR) return false;
    out = value;
    return true;
}

// Holds the guard mutex for a scope (no time-out).
struct Guard {
    HANDLE mutex;
    bool held;
    explicit Guard(HANDLE m) : mutex(m) {
        DWORD w = WaitForSingleObject(mutex, INFINITE);
        held = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    }
    ~Guard() {
        if (held) ReleaseMutex(mutex);
    }
};

// The owner list of the read-write side.
constexpr uint32_t kOwnerListMagic = 0x4F4D5453;  // "STMO"
constexpr uint32_t kMaxOwners = 63;

struct OwnerList {
    uint32_t magic;
    uint32_t count;
    uint8_t owners[kMaxOwners][16];
};
static_assert(sizeof(OwnerList) == 1016, "owner list layout");

uint64_t ProcessStartTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Whether the process that took a hold still runs: the same id and start time, not ended. A
// process this account may not open is taken as running.
bool OwnerRuns(uint32_t pid, uint64_t startTime) {
    kv::platform::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE && ProcessStartTime(process.get()) == startTime;
}

}  // namespace

struct CZULInterProcessSynch::Owner {
    uint32_t pid;
    uint32_t holds;
    uint64_t startTime;
};

bool CZULInterProcessSynch::MakeGuardMutex() {
    std::wstring stmOff, driver;
    if (!Definition(ZULDefinition_StmOffUuid, stmOff) || !Definition(ZULDefinition_DriverName, driver)) return false;
    m_wstrGuardName = L"GUARD_" + stmOff + L"_" + driver;
    ZUL_LOG_W(5, L"Guard object namse:%s", m_wstrGuardName.c_str());
    // Every account may wait on and release the guard; only the system and administrators may
    // change it.
    kv::platform::UniqueLocal descriptor;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1,
                                                             descriptor.put(), nullptr))
        attributes.lpSecurityDescriptor = descriptor.get();
    m_hMutex.reset(CreateMutexW(&attributes, FALSE, m_wstrGuardName.c_str()));
    if (!m_hMutex && GetLastError() == ERROR_ACCESS_DENIED)
        m_hMutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, m_wstrGuardName.c_str()));
    return static_cast<bool>(m_hMutex);
}

CZULInterProcessSynch::CZULInterProcessSynch() {
    if (!MakeGuardMutex()) throw 0;
    if (!CreateObject(ZULDefinition_StmOffUuid, true)) {
        ZUL_LOG(5, "Create mutex failed.");
        throw 0;  // the members close what was opened
    }
    m_nKeyId = ZULDefinition_StmOffUuid;
}

CZULInterProcessSynch::CZULInterProcessSynch(NoCounter) {
    if (!MakeGuardMutex()) throw 0;
}

CZULInterProcessSynch::~CZULInterProcessSynch() = default;

bool CZULInterProcessSynch::CreateObject(int keyId, bool readOnly) {
    m_bReadOnly = readOnly;
    std::wstring value, driver;
    if (!Definition(keyId, value) || !Definition(ZULDefinition_DriverName, driver)) return false;
    m_wstrCounterName = value + L"_" + driver;
    ZUL_LOG_W(5, L"Object namse:%s", m_wstrCounterName.c_str());
    m_counter.reset();
    m_hMapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, readOnly ? PAGE_READONLY : PAGE_READWRITE, 0,
                                        sizeof(int32_t), m_wstrCounterName.c_str()));
    if (!m_hMapping) return false;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    m_bCreatedNew = !existed;
    m_counter.reset(MapViewOfFile(m_hMapping.get(), readOnly ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, 0, 0, sizeof(int32_t)));
    if (!m_counter) return false;
    m_nKeyId = keyId;
    if (!readOnly) OpenOwnerList();
    if (existed) return true;
    if (!readOnly) {
        Guard guard(m_hMutex.get());
        *Counter() = 0;
        return true;
    }
    m_counter.reset();
    ZUL_LOG(5, "First open @ readonly");
    return true;
}

bool CZULInterProcessSynch::IsLockedObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || !m_hMapping || !m_hMutex) return false;
    if (!m_bReadOnly && !m_counter) return false;
    if (!m_counter) {
        // A counter that this object made new has never been raised by anyone.
        if (m_bCreatedNew) {
            ZUL_LOG(5, "First open @ readonly");
            return false;
        }
        m_counter.reset(MapViewOfFile(m_hMapping.get(), FILE_MAP_READ, 0, 0, sizeof(int32_t)));
        if (!m_counter) return false;
    }
    int32_t value = 0;
    {
        Guard guard(m_hMutex.get());
        value = *Counter();
    }
    ZUL_LOG(5, "bRet=%d", value > 0 ? 1 : 0);
    return value > 0;
}

void CZULInterProcessSynch::OpenOwnerList() {
    if (m_ownerView) return;
    const std::wstring name = m_wstrCounterName + L"_OWNERS";
    m_ownerMapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(OwnerList), name.c_str()));
    if (!m_ownerMapping) {
        ZUL_LOG(2, "No owner list (%d)", static_cast<int>(GetLastError()));
        return;
    }
    m_ownerView.reset(MapViewOfFile(m_ownerMapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(OwnerList)));
    if (!m_ownerView) {
        m_ownerMapping.reset();
        return;
    }
    Guard guard(m_hMutex.get());
    auto* list = m_ownerView.as<OwnerList>();
    if (list->magic != kOwnerListMagic || list->count > kMaxOwners) {
        std::memset(list, 0, sizeof(*list));
        list->magic = kOwnerListMagic;
    }
}

void CZULInterProcessSynch::DropDeadOwners() {
    auto* list = m_ownerView.as<OwnerList>();
    if (list == nullptr || !m_counter) return;
    for (uint32_t i = 0; i < list->count;) {
        Owner owner;
        std::memcpy(&owner, list->owners[i], sizeof(owner));
        if (OwnerRuns(owner.pid, owner.startTime)) {
            ++i;
            continue;
        }
        ZUL_LOG(2, "Dropped %d hold(s) of ended process %u", static_cast<int>(owner.holds), owner.pid);
        const int32_t count = *Counter() - static_cast<int32_t>(owner.holds);
        *Counter() = count > 0 ? count : 0;
        std::memcpy(list->owners[i], list->owners[list->count - 1], sizeof(Owner));
        --list->count;
    }
}

CZULInterProcessSynch::Owner* CZULInterProcessSynch::OwnEntry(bool add) {
    auto* list = m_ownerView.as<OwnerList>();
    if (list == nullptr) return nullptr;
    const uint32_t pid = GetCurrentProcessId();
    const uint64_t start = ProcessStartTime(GetCurrentProcess());
    for (uint32_t i = 0; i < list->count; ++i) {
        auto* owner = reinterpret_cast<Owner*>(list->owners[i]);
        if (owner->pid == pid && owner->startTime == start) return owner;
    }
    if (!add || list->count >= kMaxOwners) return nullptr;
    auto* owner = reinterpret_cast<Owner*>(list->owners[list->count++]);
    owner->pid = pid;
    owner->holds = 0;
    owner->startTime = start;
    return owner;
}

int CZULInterProcessSynch::OwnHolds() {
    if (!m_ownerView || !m_hMutex) return -1;
    Guard guard(m_hMutex.get());
    Owner* owner = OwnEntry(false);
    return owner ? static_cast<int>(owner->holds) : 0;
}

bool CZULInterProcessSynch::LockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || !m_hMapping || !m_counter || !m_hMutex || m_bReadOnly) return false;
    Guard guard(m_hMutex.get());
    DropDeadOwners();
    *Counter() = *Counter() + 1;
    if (Owner* owner = OwnEntry(true)) ++owner->holds;
    return true;
}

bool CZULInterProcessSynch::UnLockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || !m_hMapping || !m_counter || !m_hMutex || m_bReadOnly) return false;
    Guard guard(m_hMutex.get());
    DropDeadOwners();
    if (*Counter() > 0) *Counter() = *Counter() - 1;
    if (Owner* owner = OwnEntry(false)) {
        if (owner->holds > 0) --owner->holds;
    }
    return true;
}
