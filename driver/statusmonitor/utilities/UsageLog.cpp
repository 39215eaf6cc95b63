#include "driver/statusmonitor/utilities/UsageLog.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kLogVersion[] = L"1.0.0.0";
constexpr int kTimeout = 100;

using PFN_DEVICE_ID = int(WINAPI*)(LPCWSTR printer, LPWSTR buffer, DWORD* size);
using PFN_INCREMENT = int(WINAPI*)(LPCWSTR device, LPCWSTR file, int count, const int32_t* counters, LPCWSTR version,
                                   int timeout);
using PFN_SET_VALUE = int(WINAPI*)(LPCWSTR device, LPCWSTR file, int first, int count, const int32_t* counters,
                                   LPCWSTR version, int timeout);
using PFN_CREATE = int(WINAPI*)(LPCWSTR device, LPCWSTR file, int count, const int32_t* counters, LPCWSTR version,
                                int timeout, int flags);
using PFN_READ = int(WINAPI*)(LPCWSTR device, LPCWSTR file, int* count, int32_t* buffer, void* context, int timeout);
using PFN_SERIAL = int(WINAPI*)(LPCWSTR printer, BYTE* buffer, DWORD* size, BYTE* kind, DWORD useCache);

// A module loaded for one call by its full path and freed after it.
class ScopedModule {
public:
    explicit ScopedModule(const CStmString& path)
        : m_module(path.IsEmpty() ? nullptr : LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
    template <typename F>
    F Get(const char* name) const {
        return m_module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module.get(), name))) : nullptr;
    }

private:
    kv::platform::UniqueModule m_module;
};

const wchar_t* Prefix(int kind) {
    switch (kind) {
    case 1: return L"STM_Detail_";
    case 2: return L"STM_Preferences_";
    default: return L"STM_TrayIcon_";
    }
}

}  // namespace

int CStmUsageLog::CounterCount(int kind) {
    switch (kind) {
    case 1: return 57;
    case 2: return 24;
    case 3: return 14;
    default: return 0;
    }
}

int CStmUsageLog::LastCounted() const {
    // Kind 1: 1 to 56; kind 2: 17 to 23 (its 1 to 16 are values); kind 3: 1 to 13.
    return m_nCounterCount - 1;
}

int CStmUsageLog::InitializeLogBuffer(int kind, const wchar_t* printerName) {
    CStmTrace trace(L"CStmUsageLog::InitializeLogBuffer");
    if (kind < 1 || kind > 3 || printerName == nullptr || *printerName == 0) return kUsageFailed;
    m_strPrinter = printerName;
    if (m_strDriver.IsEmpty()) {
        wchar_t driver[260] = {};
        if (!GetPrinterDriverName(printerName, driver, 260)) return kUsageFailed;
        m_strDriver = driver;
    }
    if (m_nLogKind == 0) {
        m_nLogKind = kind;
        m_nCounterCount = CounterCount(kind);
    }
    if (m_strDeviceId.IsEmpty()) {
        const int rc = GetEscapeDeviceID();
        if (rc == 0 || rc == kUsageFailed) return rc;
    }
    if (!m_bProfileSwitch) {
        const int rc = CheckQuorelDatKey();
        if (rc == kUsageNotSwitchedOn || rc == kUsageFailed) return rc;
    }
    if (m_counters.empty()) m_counters.assign(static_cast<size_t>(m_nCounterCount), 0);
    if (m_strVersion.IsEmpty()) m_strVersion = kLogVersion;
    return 0;
}

int CStmUsageLog::Increment(int kind, int index, const wchar_t* printerName) {
    const int rc = InitializeLogBuffer(kind, printerName);
    if (rc != 0) return rc;
    if (kind != m_nLogKind) return kUsageWrongKind;
    if (index < 0 || index >= m_nCounterCount) return kUsageFailed;
    ++m_counters[static_cast<size_t>(index)];
    return 0;
}

int CStmUsageLog::SetValue(int kind, int index, int value, const wchar_t* printerName) {
    if (kind != _STMLOG_MONITORINGPREFERENCE) return kUsageWrongKind;
    const int rc = InitializeLogBuffer(kind, printerName);
    if (rc != 0) return rc;
    if (kind != m_nLogKind) return kUsageWrongKind;
    if (index < 0 || index >= m_nCounterCount) return kUsageFailed;
    m_counters[static_cast<size_t>(index)] = value;
    return 0;
}

int CStmUsageLog::GetLogRuFileName(CStmString& out) {
    out.Empty();
    if (m_nLogKind < 1 || m_nLogKind > 3 || m_strDriver.IsEmpty()) return kUsageFailed;
    if (!m_strModulePath.IsEmpty()) {
        out = m_strModulePath;
        return 0;
    }
    CDatReader reader;
    CStmString vif;
    if (!reader.GetVifPathByPrinter(m_strPrinter, vif) || vif.IsEmpty()) return kUsageFailed;
    const wchar_t* slash = std::wcsrchr(vif, L'\\');
    const CStmString folder = slash ? vif.Left(static_cast<size_t>(slash - vif.c_str())) : CStmString();
    wchar_t name[260] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"AppLogModule", L"", name, 260, vif);
    if (name[0] == 0) GetPrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", L"", name, 260, vif);
    if (name[0] == 0) return kUsageFailed;
    const CStmString path = folder + L"\\" + name;
    if (!FileExists(path)) return kUsageFailed;
    m_strModulePath = path;
    out = path;
    return 0;
}

int CStmUsageLog::GetEscapeDeviceID() {
    CStmTrace trace(L"CStmUsageLog::GetEscapeDeviceID");
    CStmString path;
    if (m_strPrinter.IsEmpty() || GetLogRuFileName(path) != 0) return kUsageFailed;
    ScopedModule module(path);
    auto get = module.Get<PFN_DEVICE_ID>("GetExtEscapeDeviceID");
    if (get == nullptr) return kUsageFailed;
    DWORD size = 0;
    int rc = get(m_strPrinter, nullptr, &size);
    if (rc != AL_ERROR_BUFFER_SMALL) return rc;
    if (size == 0 || size > 4096) return kUsageFailed;
    std::wstring id(size + 1, L'\0');
    rc = get(m_strPrinter, &id[0], &size);
    if (rc == AL_SUCCESS) m_strDeviceId = id.c_str();
    return rc;
}

int CStmUsageLog::CheckQuorelDatKey() {
    CStmTrace trace(L"CStmUsageLog::CheckQuorelDatKey");
    if (m_strDriver.IsEmpty()) return kUsageFailed;
    wchar_t profile[kStmPathChars];
    if (!GetProfilePath(profile, m_strDriver, m_strDeviceId, m_strPrinter)) return kUsageFailed;
    if (GetPrivateProfileIntW(m_strDeviceId, L"STM_LOG", 0, profile) == 1) {
        m_bProfileSwitch = 1;
        return 0;
    }
    trace.Trace(L" CheckQuorelDatKey <FATAL_QUORELDAT_NOT_DESCRIBED>\r\n");
    return kUsageNotSwitchedOn;
}

int CStmUsageLog::PrGetSerialID2Private(const wchar_t* printerName, uint8_t* buffer, DWORD* size, uint8_t* kind,
                                        DWORD useCache) {
    wchar_t path[kStmPathChars];
    if (!GetPrnDllPath(path, kStmPathChars, m_strDriver, m_strDeviceId, printerName)) return kUsageFailed;
    ScopedModule module(path);
    auto serial = module.Get<PFN_SERIAL>("PrGetSerialID2");
    if (serial == nullptr) return kUsageFailed;
    return serial(printerName, buffer, size, kind, useCache);
}

int CStmUsageLog::InitializeLogFile() {
    CStmTrace trace(L"CStmUsageLog::InitializeLogFile");
    if (m_strPrinter.IsEmpty() || m_nLogKind == 0) return kUsageFailed;
    DWORD useCache = 1;
    DWORD size = 0;
    uint8_t serialKind = 0;
    int rc = PrGetSerialID2Private(m_strPrinter, nullptr, &size, &serialKind, useCache);
    if (rc == -65) {
        useCache = 0;
        rc = PrGetSerialID2Private(m_strPrinter, nullptr, &size, &serialKind, useCache);
    }
    if (rc != -59) return rc < 0 ? rc : kUsageNoSerial;
    if (size == 0 || size > 1024) return kUsageNoSerial;
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1, 0);
    rc = PrGetSerialID2Private(m_strPrinter, bytes.data(), &size, &serialKind, useCache);
    if (rc < 0) return rc;
    const size_t length = std::min<size_t>(static_cast<size_t>(rc) > 0 ? static_cast<size_t>(rc) : size, size);
    // Every byte but the last: a digit or a capital.
    for (size_t i = 0; i + 1 < length; ++i) {
        const uint8_t c = bytes[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            trace.Trace(L"InitializeLogFile : serial id refused\r\n");
            return kUsageNoSerial;
        }
    }
    wchar_t serial[1025] = {};
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(length), serial, 1024);
    m_strSerialId = serial;
    m_strSerialId.TrimRight();
    if (m_strSerialId.IsEmpty()) return kUsageNoSerial;
    m_strFileName = CStmString(Prefix(m_nLogKind)) + m_strSerialId + L".xml";
    return 0;
}

int CStmUsageLog::IncrementMultiStmFile() {
    CStmString path;
    if (GetLogRuFileName(path) != 0) return kUsageFailed;
    ScopedModule module(path);
    auto increment = module.Get<PFN_INCREMENT>("IncrementMultiLog");
    if (increment == nullptr) return kUsageFailed;
    std::vector<int32_t> write(static_cast<size_t>(m_nCounterCount), 0);
    write[0] = m_counters[0];
    const int first = m_nLogKind == 2 ? 17 : 1;
    for (int i = first; i <= LastCounted(); ++i) write[static_cast<size_t>(i)] = m_counters[static_cast<size_t>(i)];
    return increment(m_strDeviceId, m_strFileName, m_nCounterCount, write.data(), m_strVersion, kTimeout);
}

int CStmUsageLog::SetMultiStmFile() {
    if (m_nLogKind != 2) return 0;
    CStmString path;
    if (GetLogRuFileName(path) != 0) return kUsageFailed;
    ScopedModule module(path);
    auto set = module.Get<PFN_SET_VALUE>("SetMultiLogValue");
    if (set == nullptr) return kUsageFailed;
    return set(m_strDeviceId, m_strFileName, 1, 16, m_counters.data(), m_strVersion, kTimeout);
}

int CStmUsageLog::CreateLogStmFile() {
    CStmString path;
    if (GetLogRuFileName(path) != 0) return kUsageFailed;
    ScopedModule module(path);
    auto create = module.Get<PFN_CREATE>("CreateLogFile");
    if (create == nullptr) return kUsageFailed;
    return create(m_strDeviceId, m_strFileName, m_nCounterCount, m_counters.data(), m_strVersion, kTimeout, 0);
}

int CStmUsageLog::ReadLogStmFile(std::vector<int32_t>& stored) {
    CStmString path;
    if (GetLogRuFileName(path) != 0) return kUsageFailed;
    ScopedModule module(path);
    auto read = module.Get<PFN_READ>("ReadLog");
    if (read == nullptr) return kUsageFailed;
    struct {
        uint32_t a, b, c;
    } context{};
    int count = 0;
    int rc = read(m_strDeviceId, m_strFileName, &count, nullptr, &context, kTimeout);
    if (rc != AL_ERROR_BUFFER_SMALL) return rc;
    if (count <= 0 || count > 4096) return kUsageFailed;
    stored.assign(static_cast<size_t>(count), 0);
    rc = read(m_strDeviceId, m_strFileName, &count, stored.data(), &context, kTimeout);
    if (count >= 0 && static_cast<size_t>(count) < stored.size()) stored.resize(static_cast<size_t>(count));
    return rc;
}

int CStmUsageLog::MergeExistReadDataAndLatestData() {
    CStmTrace trace(L"CStmUsageLog::MergeExistReadDataAndLatestData");
    if (m_nLogKind < 1 || m_nLogKind > 3 || m_nMergeCount != 0) return kUsageFailed;
    const int rc = ReadLogStmFile(m_readCounters);
    if (rc != AL_SUCCESS) return rc;
    auto add = [this](int i) {
        if (static_cast<size_t>(i) < m_readCounters.size()) m_counters[static_cast<size_t>(i)] += m_readCounters[static_cast<size_t>(i)];
    };
    add(0);
    const int first = m_nLogKind == 2 ? 17 : 1;
    for (int i = first; i <= LastCounted(); ++i) add(i);
    ++m_nMergeCount;
    return rc;
}

int CStmUsageLog::WriteStmLogFile() {
    CStmTrace trace(L"CStmUsageLog::WriteStmLogFile");
    if (m_strDeviceId.IsEmpty() || m_nCounterCount == 0 || m_counters.empty() || m_nLogKind == 0) return kUsageFailed;
    if (InitializeLogFile() != 0) return kUsageFailed;
    if (CheckQuorelDatKey() == kUsageNotSwitchedOn) return kUsageNotSwitchedOn;
    int rc = IncrementMultiStmFile();
    switch (rc) {
    case AL_SUCCESS:
        rc = SetMultiStmFile();
        break;
    case AL_ERROR_WRONG_VERSION_OLD:
        Increment(m_nLogKind, 0, m_strPrinter);
        rc = CreateLogStmFile();
        break;
    case AL_ERROR_FILE_NOT_EXIST:
        rc = CreateLogStmFile();
        break;
    case AL_ERROR_WRONG_VERSION_LATE:
        rc = MergeExistReadDataAndLatestData();
        if (rc == AL_SUCCESS) rc = CreateLogStmFile();
        break;
    default:
        break;
    }
    if (rc != AL_SUCCESS && rc != 0) trace.Trace(L"WriteStmLogFile : %d\r\n", rc);
    return rc;
}
