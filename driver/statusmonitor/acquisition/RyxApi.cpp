#include "driver/statusmonitor/acquisition/RyxApi.h"

#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <string>

namespace {

constexpr wchar_t kDriverKey[] = L"Software\\Norda\\Ulvex\\Driver\\";
constexpr wchar_t kDefaultLibrary[] = L"RYXAPI.DLL";

std::string Ansi(const wchar_t* text, bool& ok) {
    ok = false;
    if (text == nullptr) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr) <= 0) return std::string();
    out.resize(static_cast<size_t>(n - 1));
    ok = true;
    return out;
}

bool FileExists(const CStmString& path) {
    const DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CStmString Join(CStmString folder, const wchar_t* name) {
    if (folder.IsEmpty()) return CStmString();
    if (folder.c_str()[folder.GetLength() - 1] != L'\\') folder += L"\\";
    return folder + name;
}

bool HasFolder(const wchar_t* name) { return wcschr(name, L'\\') != nullptr || wcschr(name, L'/') != nullptr; }

// Holds the library section for one call and its traces.
class SectionScope {
public:
    SectionScope(CStmTrace& trace, const wchar_t* name) : m_trace(trace), m_name(name) {
        m_trace.Trace(L"--> Lock IN G_RyxapiSection%s\n", m_name);
        RyxapiSection().Lock();
        m_trace.Trace(L"<-- Lock OUT G_RyxapiSection%s\n", m_name);
    }
    ~SectionScope() {
        m_trace.Trace(L"--> UnLock IN G_RyxapiSection%s\n", m_name);
        RyxapiSection().Unlock();
        m_trace.Trace(L"<-- UnLock OUT G_RyxapiSection%s\n", m_name);
    }

private:
    CStmTrace& m_trace;
    const wchar_t* m_name;
};

class SectionHold {
public:
    explicit SectionHold(CStmCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~SectionHold() { m_cs.Unlock(); }

private:
    CStmCriticalSection& m_cs;
};

// A guarded library call; the trace names the entry point when it faults.
template <class F>
int32_t Guarded(CStmTrace& trace, const wchar_t* entry, F&& f) {
    const int32_t r = CallFaultGuarded(f);
    if (r == kStmFaultResult) trace.Trace(L"Exception Error : %s\n", entry);
    return r;
}

}  // namespace

bool CStmCriticalSection::Init() {
    InitializeCriticalSection(&m_cs);
    m_bInit = true;
    m_bEntered = false;
    return m_bInit;
}

void CStmCriticalSection::Lock() {
    if (!m_bInit) return;
    EnterCriticalSection(&m_cs);
    m_bEntered = true;
}

void CStmCriticalSection::Unlock() {
    if (!m_bInit) return;
    m_bEntered = false;
    LeaveCriticalSection(&m_cs);
}

void CStmCriticalSection::Delete() {
    if (!m_bInit) return;
    DeleteCriticalSection(&m_cs);
    m_bInit = false;
    m_bEntered = false;
    m_cs = CRITICAL_SECTION{};
}

CStmCriticalSection& RyxapiSection() {
    // Made on first use and never deleted, so no call can outlive it.
    static CStmCriticalSection* section = [] {
        auto* s = new CStmCriticalSection;
        CStmTrace trace(L"G_RyxapiSection");
        trace.Trace(L"InitializeCriticalSection G_RyxapiSection\n");
        s->Init();
        return s;
    }();
    return *section;
}

CRyxApiBase::CRyxApiBase() {
    CStmTrace trace(L"CRyxApiBase::CRyxApiBase");
    if (!m_CsRyxGetAvailableChannel.Init()) trace.Trace(L"m_CsRyxGetAvailableChannel failed\n");
    if (!m_CsRyxGetDeviceID.Init()) trace.Trace(L"m_CsRyxGetDeviceID failed\n");
}

CRyxApiBase::~CRyxApiBase() {
    m_nRefs = 0;
    Destroy();
}

CRyxApiBase* RyxApiBase() {
    static CRyxApiBase base;
    return &base;
}

CStmString CRyxApiBase::LibraryPath(const wchar_t* printer, const wchar_t* driver) {
    if (printer == nullptr || *printer == 0) return CStmString();
    CDatReader reader;
    const CStmString key = CStmString(kDriverKey) + (driver != nullptr ? driver : L"");
    const CStmString install = reader.GetPrivateRegString(printer, key, L"InstallPath");
    const CStmString value = reader.GetPrivateRegString(printer, key, L"RYXAPI32");
    if (!value.IsEmpty()) {
        if (HasFolder(value)) return FileExists(value) ? value : CStmString();
        const CStmString path = Join(install, value);
        return FileExists(path) ? path : CStmString();
    }
    // No value: the default name, in the install folder or the driver's directory only.
    for (const CStmString& folder : {install, CDatReader::GetDriverDirectory(printer)}) {
        const CStmString path = Join(folder, kDefaultLibrary);
        if (!path.IsEmpty() && FileExists(path)) return path;
    }
    return CStmString();
}

bool CRyxApiBase::Bind() {
    auto bind = [this](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(m_hInst, name)));
        return fn != nullptr;
    };
    // All twelve, RyxSetOption and RyxGetOption included (bound, never called).
    bool all = true;
    all &= bind(pRyxInitialize, "RyxInitialize");
    all &= bind(pRyxRelease, "RyxRelease");
    all &= bind(pRyxGetDeviceID, "RyxGetDeviceID");
    all &= bind(pRyxGetAvailableChannel, "RyxGetAvailableChannel");
    all &= bind(pRyxOpenChannel, "RyxOpenChannel");
    all &= bind(pRyxCloseChannel, "RyxCloseChannel");
    all &= bind(pRyxSetOption, "RyxSetOption");
    all &= bind(pRyxGetOption, "RyxGetOption");
    all &= bind(pRyxReceiveCancel, "RyxReceiveCancel");
    all &= bind(pRyxGetStatus, "RyxGetStatus");
    all &= bind(pRyxReceive, "RyxReceive");
    all &= bind(pRyxSend, "RyxSend");
    return all;
}

bool CRyxApiBase::AllEntryPoints() const {
    return pRyxInitialize && pRyxRelease && pRyxGetDeviceID && pRyxGetAvailableChannel && pRyxOpenChannel &&
           pRyxCloseChannel && pRyxSetOption && pRyxGetOption && pRyxReceiveCancel && pRyxGetStatus && pRyxReceive &&
           pRyxSend;
}

int CRyxApiBase::Initialize() {
    CStmTrace trace(L"CRyxApiBase::Initialize");
    if (!m_CsRyxGetAvailableChannel.Initialized() || !m_CsRyxGetDeviceID.Initialized()) return 0;
    if (m_hInst == nullptr) {
        const CStmContext& context = StmContext();
        if (m_RpcIF.PtpInitialize(context.printerName, context.driverName, L"RYXAPI32", &m_hInst, &m_hRyxApi) == 0) {
            trace.Trace(L"PtpInitialize success, m_hInst = %#x, m_hRyxApi = %d\n",
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_hInst)), m_hRyxApi);
            m_bPtp = 1;
            m_bEnable = 1;
            return 1;
        }
        m_hInst = nullptr;
        m_hRyxApi = -1;  // a server's refusal is no library handle
        trace.Trace(L"Load local RYXAPI\n");
        const CStmString path = LibraryPath(context.printerName, context.driverName);
        if (!path.IsEmpty()) m_hLibrary.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        m_hInst = m_hLibrary.get();
    }
    if (m_hInst != nullptr && m_hRyxApi < 0) {
        if (!Bind()) {
            m_bEnable = 0;
            return 0;
        }
        m_hRyxApi = Guarded(trace, L"RyxInitialize", [this] { return pRyxInitialize(); });
        if (m_hRyxApi == 0) m_bEnable = 1;
        trace.Trace(L"After:RyxInitialize(), m_hRyxApi : %d, m_bEnable : %d\n", m_hRyxApi, m_bEnable);
    }
    return static_cast<int>(m_bEnable);
}

void CRyxApiBase::Destroy() {
    if (m_nRefs != 0) return;
    CStmTrace trace(L"CRyxApiBase::Destroy");
    m_Channels.clear();
    m_nChannels = -1;
    if (m_bPtp) {
        m_RpcIF.PtpDestroy();
        m_hRyxApi = -1;
        m_bEnable = 0;
        m_hInst = nullptr;
        m_bPtp = 0;
        return;
    }
    if (m_hRyxApi >= 0 && pRyxRelease != nullptr) {
        const int32_t r = Guarded(trace, L"RyxRelease", [this] { return pRyxRelease(); });
        if (r >= 0) {
            m_hRyxApi = -1;
            m_bEnable = 0;
        }
    }
    m_hLibrary.reset();
    m_hInst = nullptr;
    m_hRyxApi = -1;
    m_bEnable = 0;
}

int32_t CRyxApiBase::RyxGetAvailableChannel(uint32_t nameKind, const wchar_t* printer) {
    CStmTrace trace(L"CRyxApiBase::RyxGetAvailableChannel");
    SectionHold hold(m_CsRyxGetAvailableChannel);
    if (!m_bEnable) return trace.Trace(L"leave : CRyxApiBase::RyxGetAvailableChannel : 1\n"), -1;
    if (printer == nullptr || *printer == 0) return trace.Trace(L"leave : CRyxApiBase::RyxGetAvailableChannel : 2\n"), -1;
    if (m_nChannels > 0 && !m_Channels.empty()) {
        trace.Trace(L"leave : CRyxApiBase::RyxGetAvailableChannel : 3\n");
        return m_nChannels;
    }
    bool ok = false;
    const std::string name = Ansi(printer, ok);
    if (!ok) {
        trace.Trace(L"PrinterName Convert Error : %d\n", static_cast<int>(GetLastError()));
        trace.Trace(L"leave : CRyxApiBase::RyxGetAvailableChannel : 4\n");
        return -1;
    }
    m_Channels.clear();
    m_nChannels = -1;
    // The two calls (size, then the list): the server's procedure, or the library's entry point
    // under the library section.
    auto call = [&](void* buffer, uint32_t* size) -> int32_t {
        if (m_bPtp) return m_RpcIF.PtpRyxGetAvailableChannel(nameKind, name.c_str(), buffer, size);
        SectionScope section(trace, L" CRyxApiBase::RyxGetAvailableChannel");
        return Guarded(trace, L"RyxGetAvailableChannel",
                       [&] { return pRyxGetAvailableChannel(nameKind, name.c_str(), buffer, size); });
    };
    uint32_t size = 0;
    int32_t r = call(nullptr, &size);
    if (r == RYXER_BUFFERSIZE && size > 0) {
        std::vector<uint8_t> buffer(size + 1, 0);
        r = call(buffer.data(), &size);
        if (r > 0) {
            const size_t fits = std::min<size_t>(static_cast<size_t>(r), buffer.size() / sizeof(RYX_CHANNEL_ENTRY));
            m_Channels.resize(fits);
            std::memcpy(m_Channels.data(), buffer.data(), fits * sizeof(RYX_CHANNEL_ENTRY));
            m_nChannels = static_cast<int32_t>(fits);
        }
    }
    if (m_nChannels <= 0) {
        m_Channels.clear();
        m_nChannels = -1;
    }
    trace.Trace(L"leave : CRyxApiBase::RyxGetAvailableChannel : 5\n");
    return m_nChannels;
}

CStmString CRyxApiBase::RyxGetDeviceID(uint32_t nameKind, const wchar_t* printer) {
    CStmTrace trace(L"CRyxApiBase::RyxGetDeviceID");
    SectionHold hold(m_CsRyxGetDeviceID);
    if (!m_bEnable) return trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID : 1\n"), CStmString();
    if (printer == nullptr || *printer == 0) return trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID : 2\n"), CStmString();
    if (!m_strDeviceID.IsEmpty()) {
        trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID : 3\n");
        return m_strDeviceID;
    }
    bool ok = false;
    const std::string name = Ansi(printer, ok);
    if (!ok) {
        trace.Trace(L"PrinterName Convert Error : %d\n", static_cast<int>(GetLastError()));
        trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID : 4\n");
        return CStmString();
    }
    m_strDeviceID.Empty();
    auto call = [&](void* buffer, uint32_t* size) -> int32_t {
        if (m_bPtp) return m_RpcIF.PtpRyxGetDeviceID(nameKind, name.c_str(), buffer, size);
        SectionScope section(trace, L" CRyxApiBase::RyxGetDeviceID");
        return Guarded(trace, L"RyxGetDeviceID", [&] { return pRyxGetDeviceID(nameKind, name.c_str(), buffer, size); });
    };
    uint32_t size = 0;
    int32_t r = call(nullptr, &size);
    if (r == RYXER_BUFFERSIZE && size > 0) {
        std::vector<char> buffer(size + 1, 0);
        r = call(buffer.data(), &size);
        if (r >= 0) m_strDeviceID = buffer.data();  // ended within the buffer's extra byte
    }
    if (m_bPtp) {
        trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID\n");
        return m_strDeviceID;
    }
    trace.Trace(L"leave : CRyxApiBase::RyxGetDeviceID : 5\n");
    return m_strDeviceID;
}

int32_t CRyxApiBase::RyxOpenChannel(uint32_t nameKind, const wchar_t* printer, uint32_t kind) {
    CStmTrace trace(L"CRyxApiBase::RyxOpenChannel");
    if (!m_bEnable || printer == nullptr || *printer == 0) return -1;
    bool ok = false;
    const std::string name = Ansi(printer, ok);
    if (!ok) return -1;
    if (m_bPtp) return m_RpcIF.PtpRyxOpenChannel(nameKind, name.c_str(), kind);
    SectionScope section(trace, L" CRyxApiBase::RyxOpenChannel");
    return Guarded(trace, L"RyxOpenChannel", [&] { return pRyxOpenChannel(nameKind, name.c_str(), kind); });
}

CRyxApi::CRyxApi() : m_pBase(RyxApiBase()) {
    ++m_pBase->m_nRefs;
    if (m_pBase->m_bEnable == 0) m_pBase->Initialize();
    if (!m_pBase->m_bPtp) m_pBase->m_bEnable = (m_pBase->m_bEnable != 0 && m_pBase->AllEntryPoints()) ? 1 : 0;
}

CRyxApi::~CRyxApi() {
    if (m_pBase == nullptr) return;
    if (m_pBase->m_nRefs > 0) --m_pBase->m_nRefs;
    m_pBase->Destroy();
}

int32_t CRyxApi::RyxCloseChannel(int32_t handle) {
    if (m_pBase == nullptr) return kRyxNoBase;
    CStmTrace trace(L"CRyxApi::RyxCloseChannel");
    if (m_pBase->m_bPtp) return m_pBase->m_RpcIF.PtpRyxCloseChannel(handle);
    if (m_pBase->pRyxCloseChannel == nullptr) return -1;
    return Guarded(trace, L"RyxCloseChannel", [&] { return m_pBase->pRyxCloseChannel(static_cast<uint32_t>(handle)); });
}

int32_t CRyxApi::RyxSend(int32_t handle, const void* bytes, uint32_t length) {
    if (m_pBase == nullptr) return kRyxNoBase;
    CStmTrace trace(L"CRyxApi::RyxSend");
    if (m_pBase->m_bPtp) return m_pBase->m_RpcIF.PtpRyxSend(handle, bytes, length);
    if (m_pBase->pRyxSend == nullptr) return -1;
    return Guarded(trace, L"RyxSend", [&] { return m_pBase->pRyxSend(static_cast<uint32_t>(handle), bytes, length); });
}

int32_t CRyxApi::RyxReceive(int32_t handle, void* buffer, uint32_t* size) {
    if (m_pBase == nullptr) return kRyxNoBase;
    CStmTrace trace(L"CRyxApi::RyxReceive");
    if (m_pBase->m_bPtp) return m_pBase->m_RpcIF.PtpRyxReceive(handle, buffer, size, kRyxReceiveTimeoutMs);
    if (m_pBase->pRyxReceive == nullptr) return -1;
    return Guarded(trace, L"RyxReceive",
                   [&] { return m_pBase->pRyxReceive(static_cast<uint32_t>(handle), buffer, size, kRyxReceiveTimeoutMs); });
}

int32_t CRyxApi::RyxGetStatus(int32_t handle, void* buffer, uint32_t* size) {
    if (m_pBase == nullptr) return kRyxNoBase;
    CStmTrace trace(L"CRyxApi::RyxGetStatus");
    if (m_pBase->m_bPtp) return m_pBase->m_RpcIF.PtpRyxGetStatus(handle, buffer, size);
    if (m_pBase->pRyxGetStatus == nullptr) return -1;
    return Guarded(trace, L"RyxGetStatus", [&] { return m_pBase->pRyxGetStatus(static_cast<uint32_t>(handle), buffer, size); });
}

int32_t CRyxApi::RyxReceiveCancel(int32_t handle) {
    if (m_pBase == nullptr) return kRyxNoBase;
    CStmTrace trace(L"CRyxApi::RyxReceiveCancel");
    if (m_pBase->m_bPtp) return m_pBase->m_RpcIF.PtpRyxReceiveCancel(handle);
    if (m_pBase->pRyxReceiveCancel == nullptr) return -1;
    return Guarded(trace, L"RyxReceiveCancel", [&] { return m_pBase->pRyxReceiveCancel(static_cast<uint32_t>(handle)); });
}

CStmString CRyxApi::GetDeviceID(uint32_t nameKind, const wchar_t* printer) {
    if (m_pBase == nullptr || printer == nullptr || *printer == 0) return CStmString();
    m_strDeviceID = m_pBase->RyxGetDeviceID(nameKind, printer);
    return m_strDeviceID;
}

CRyxApiChannel::CRyxApiChannel(uint32_t nameKind, const wchar_t* printer, uint32_t channelKind) {
    if (!Enabled() || nameKind > 1) return;
    m_nNameKind = nameKind;
    m_strPrinter = printer;
    if (channelKind != 0) SelectChannel(channelKind, 3);
}

CRyxApiChannel::~CRyxApiChannel() = default;

int CRyxApiChannel::RyxGetAvailableChannel() {
    const int32_t n = m_pBase->RyxGetAvailableChannel(m_nNameKind, m_strPrinter);
    if (n <= 0) {
        m_pChannels = nullptr;
        m_nChannels = -1;
        return 0;
    }
    m_pChannels = m_pBase->m_Channels.data();
    m_nChannels = n;
    CStmTrace trace(L"CRyxApiChannel::RyxGetAvailableChannel");
    for (int32_t i = 0; i < n; ++i)
        trace.Trace(L"Channel = %#x, Mode = %#x\n", m_pChannels[i].dwChannel, m_pChannels[i].wMode);
    return 1;
}

int CRyxApiChannel::SelectChannel(uint32_t kind, uint16_t wantedMode) {
    if (m_hChannel >= 0) return -1;
    if (m_pChannels == nullptr && !RyxGetAvailableChannel()) {
        CStmTrace trace(L"CRyxApiChannel::SelectChannel");
        trace.Trace(L"failed RyxGetAvailableChannel()\n");
        m_bSelected = false;
        return -1;
    }
    m_Selected = RYX_CHANNEL_ENTRY{};
    for (int32_t i = 0; i < m_nChannels; ++i)
        if (m_pChannels[i].dwChannel == kind) {
            if ((m_pChannels[i].wMode & wantedMode) == wantedMode) m_Selected = m_pChannels[i];
            break;
        }
    m_bSelected = m_Selected.dwChannel == kind;
    return m_bSelected ? 1 : 0;
}

uint32_t CRyxApiChannel::EnumStatusChannel(int index) {
    static const uint32_t kinds[] = {0x4, 0x10000005, 0x10010003, 0x10000003, 0x2000001, 0};
    return index >= 0 && index < 6 ? kinds[index] : 0;
}

int32_t CRyxApiChannel::OpenChannel() {
    if (!m_bSelected) return 0;
    if (m_pBase == nullptr) return 0;
    if (m_strPrinter.IsEmpty()) return -1;
    m_hChannel = m_pBase->RyxOpenChannel(m_nNameKind, m_strPrinter, m_Selected.dwChannel);
    return m_hChannel;
}

void CRyxApiChannel::CloseChannel() {
    if (m_hChannel >= 0) RyxCloseChannel(m_hChannel);
    m_hChannel = -1;
}
