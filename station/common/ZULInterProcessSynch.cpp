#include "station/common/ZULInterProcessSynch.h"

#include "station/common/ZULErrors.h"
#include "station/common/ZULLog.h"
#include "station/common/ZULModulePath.h"

#include <sddl.h>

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

}  // namespace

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

bool CZULInterProcessSynch::LockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || !m_hMapping || !m_counter || !m_hMutex || m_bReadOnly) return false;
    Guard guard(m_hMutex.get());
    *Counter() = *Counter() + 1;
    return true;
}

bool CZULInterProcessSynch::UnLockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || !m_hMapping || !m_counter || !m_hMutex || m_bReadOnly) return false;
    Guard guard(m_hMutex.get());
    if (*Counter() > 0) *Counter() = *Counter() - 1;
    return true;
}
