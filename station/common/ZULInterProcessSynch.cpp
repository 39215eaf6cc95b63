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
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1,
                                                             &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    m_hMutex = CreateMutexW(&attributes, FALSE, m_wstrGuardName.c_str());
    if (m_hMutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        m_hMutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, m_wstrGuardName.c_str());
    if (descriptor) LocalFree(descriptor);
    return m_hMutex != nullptr;
}

CZULInterProcessSynch::CZULInterProcessSynch() {
    if (!MakeGuardMutex()) throw 0;
    if (!CreateObject(ZULDefinition_StmOffUuid, true)) {
        ZUL_LOG(5, "Create mutex failed.");
        if (m_hMutex) CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        throw 0;
    }
    m_nKeyId = ZULDefinition_StmOffUuid;
}

CZULInterProcessSynch::CZULInterProcessSynch(NoCounter) {
    if (!MakeGuardMutex()) throw 0;
}

CZULInterProcessSynch::~CZULInterProcessSynch() {
    if (m_pCounter) UnmapViewOfFile(const_cast<int32_t*>(m_pCounter));
    if (m_hMapping) CloseHandle(m_hMapping);
    if (m_hMutex) CloseHandle(m_hMutex);
}

bool CZULInterProcessSynch::CreateObject(int keyId, bool readOnly) {
    m_bReadOnly = readOnly;
    std::wstring value, driver;
    if (!Definition(keyId, value) || !Definition(ZULDefinition_DriverName, driver)) return false;
    m_wstrCounterName = value + L"_" + driver;
    ZUL_LOG_W(5, L"Object namse:%s", m_wstrCounterName.c_str());
    if (m_pCounter) UnmapViewOfFile(const_cast<int32_t*>(m_pCounter));
    m_pCounter = nullptr;
    if (m_hMapping) CloseHandle(m_hMapping);
    m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, readOnly ? PAGE_READONLY : PAGE_READWRITE, 0, sizeof(int32_t),
                                    m_wstrCounterName.c_str());
    if (m_hMapping == nullptr) return false;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    m_bCreatedNew = !existed;
    void* view = MapViewOfFile(m_hMapping, readOnly ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, 0, 0, sizeof(int32_t));
    if (view == nullptr) return false;
    m_pCounter = static_cast<volatile int32_t*>(view);
    m_nKeyId = keyId;
    if (existed) return true;
    if (!readOnly) {
        Guard guard(m_hMutex);
        *m_pCounter = 0;
        return true;
    }
    UnmapViewOfFile(view);
    m_pCounter = nullptr;
    ZUL_LOG(5, "First open @ readonly");
    return true;
}

bool CZULInterProcessSynch::IsLockedObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || m_hMapping == nullptr || m_hMutex == nullptr) return false;
    if (!m_bReadOnly && m_pCounter == nullptr) return false;
    if (m_pCounter == nullptr) {
        // A counter that this object made new has never been raised by anyone.
        if (m_bCreatedNew) {
            ZUL_LOG(5, "First open @ readonly");
            return false;
        }
        void* view = MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, sizeof(int32_t));
        if (view == nullptr) return false;
        m_pCounter = static_cast<volatile int32_t*>(view);
    }
    int32_t value = 0;
    {
        Guard guard(m_hMutex);
        value = *m_pCounter;
    }
    ZUL_LOG(5, "bRet=%d", value > 0 ? 1 : 0);
    return value > 0;
}

bool CZULInterProcessSynch::LockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || m_hMapping == nullptr || m_pCounter == nullptr || m_hMutex == nullptr || m_bReadOnly) return false;
    Guard guard(m_hMutex);
    *m_pCounter = *m_pCounter + 1;
    return true;
}

bool CZULInterProcessSynch::UnLockObject() {
    ZUL_LOG(5, "");
    if (m_nKeyId == -1 || m_hMapping == nullptr || m_pCounter == nullptr || m_hMutex == nullptr || m_bReadOnly) return false;
    Guard guard(m_hMutex);
    if (*m_pCounter > 0) *m_pCounter = *m_pCounter - 1;
    return true;
}
