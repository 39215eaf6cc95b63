#include "driver/statusmonitor/acquisition/RyxApiRpc.h"

#include "KvRyxApiRpc.h"
#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/rpc_binding.h"
#include "platform/system_state.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

// The run time's memory of the generated stubs.
extern "C" void* __RPC_USER MIDL_user_allocate(size_t size) { return std::malloc(size); }
extern "C" void __RPC_USER MIDL_user_free(void* p) { std::free(p); }

namespace {

constexpr wchar_t kDriverKey[] = L"Software\\Norda\\Ulvex\\Driver\\";

RPC_WSTR Rpc(const wchar_t* text) { return reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(text)); }

// One procedure with its traces: "Enter"/"Leave" around it, "Error" with -1 when the run time
// raises a fault.
template <class F>
int32_t Procedure(const wchar_t* operation, const wchar_t* procedure, F&& call) {
    RpcClientTrace(operation);
    RpcClientTraceStr(L"Enter ", procedure);
    const int32_t result = CallRpcGuarded(call);
    if (result == kStmFaultResult) {
        RpcClientTraceStr(L"Error ", procedure);
        return -1;
    }
    RpcClientTraceStr(L"Leave ", procedure);
    return result;
}

std::wstring TraceFile() {
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder)) && folder[0] != 0)
        return std::wstring(folder) + L"\\Norda\\Ulvex\\RYXAPI_RPC_C.LOG";
    return L"C:\\RYXAPI_RPC_C.LOG";
}

bool TraceSwitchedOn() {
    DWORD value = 0, size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Norda\\Ulvex", L"RpcClientLog", RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS &&
           value != 0;
}

}  // namespace

const wchar_t* RpcComputerName() {
    static const std::wstring name = [] {
        wchar_t buffer[16] = {};
        DWORD size = 16;
        if (!GetComputerNameW(buffer, &size)) buffer[0] = 0;
        return std::wstring(buffer);
    }();
    return name.c_str();
}

CRpcClient::~CRpcClient() {
    if (m_hBinding != nullptr) RpcBindingFree(&m_hBinding);
}

bool CRpcClient::Connect(const wchar_t* server, const wchar_t* protocol, const wchar_t* endpoint) {
    const bool local = server == nullptr || server[0] == L'.' || std::wcscmp(server, RpcComputerName()) == 0;
    RPC_WSTR binding = nullptr;
    RPC_STATUS status = local ? RpcStringBindingComposeW(nullptr, Rpc(L"ncalrpc"), nullptr, nullptr, nullptr, &binding)
                              : RpcStringBindingComposeW(nullptr, Rpc(protocol), Rpc(server), Rpc(endpoint), nullptr, &binding);
    if (status == RPC_S_OK) {
        if (m_hBinding != nullptr) RpcBindingFree(&m_hBinding);
        status = kv::platform::BindFromStringBinding(binding, &m_hBinding);
        RpcStringFreeW(&binding);
    }
    if (status != RPC_S_OK) {
        m_hBinding = nullptr;
        SetLastError(status);
        return false;
    }
    return true;
}

CRyxapiRpcIF::CRyxapiRpcIF() {
    StmSetRpcClientTrace(TraceSwitchedOn(), TraceFile().c_str());
    RpcClientTrace(L"***** RYXAPI_RPC_CLIENT START ******");
}

CRyxapiRpcIF::~CRyxapiRpcIF() {
    PtpDestroy();
    RpcClientTrace(L"***** RYXAPI_RPC_CLIENT END ******");
}

int32_t CRyxapiRpcIF::PtpInitialize(const wchar_t* printer, const wchar_t* driver, const wchar_t* valueName,
                                    HMODULE* module, int32_t* library) {
    RpcClientTrace(L"CRyxapiRpcIF::PtpInitialize");
    if (printer == nullptr || driver == nullptr || *printer == 0 || *driver == 0) return -1;
    // The server: the computer of a "\\server\queue" name.
    std::wstring server;
    if (printer[0] == L'\\' && printer[1] == L'\\') {
        const wchar_t* end = std::wcschr(printer + 2, L'\\');
        if (end != nullptr) server.assign(printer + 2, std::min<size_t>(static_cast<size_t>(end - printer - 2), 259));
    }
    if (server.empty() || _wcsicmp(server.c_str(), RpcComputerName()) == 0) return -1;
    CDatReader reader;
    const CStmString key = CStmString(kDriverKey) + driver;
    CStmString pipe = reader.GetPrivateRegString(printer, key, L"STMSRV_RYXINTERNALNAME");
    // A connection's driver files are the local driver's: read them by the driver when the
    // printer's own lookup finds none.
    if (pipe.IsEmpty()) pipe = reader.GetPrivateRegStringByDriver(driver, key, L"STMSRV_RYXINTERNALNAME");
    if (pipe.IsEmpty()) return -1;
    auto client = std::make_unique<CRpcClient>();
    const std::wstring endpoint = std::wstring(L"\\pipe\\") + pipe.c_str();
    if (!client->Connect(server.c_str(), L"ncacn_np", endpoint.c_str())) {
        RpcClientTrace(L"Error m_lpRpcClient->Connect");
        return -1;
    }
    m_lpRpcClient = std::move(client);
    if (!CompareVersion()) {
        RpcClientTrace(L"Illegal S/C version");
        m_lpRpcClient.reset();
        return -1;
    }
    const int32_t result = InitializeSub(printer, driver, valueName);
    if (library != nullptr) *library = result;
    if (result != 0) {
        m_lpRpcClient.reset();
        m_lpRYXAPI_Param = ServerContext();
        return result;
    }
    if (module != nullptr) *module = reinterpret_cast<HMODULE>(static_cast<intptr_t>(m_lpRYXAPI_Param.serverModule));
    return 0;
}

int32_t CRyxapiRpcIF::InitializeSub(const wchar_t* printer, const wchar_t* driver, const wchar_t* valueName) {
    RPC_BINDING_HANDLE binding = m_lpRpcClient->Binding();
    ServerContext& param = m_lpRYXAPI_Param;
    return Procedure(L"CRyxapiRpcIF::InitializeSub", L"RYXAPI_RPC_Initialize(W)", [&]() -> int32_t {
        hyper serverModule = 0;
        const LONG r = RYXAPI_RPC_InitializeW(binding, &param.context, &serverModule, printer, driver,
                                              valueName != nullptr ? valueName : L"");
        param.serverModule = serverModule;
        return r;
    });
}

bool CRyxapiRpcIF::CompareVersion() {
    if (!m_lpRpcClient) return false;
    OSVERSIONINFOW client{};
    if (!kv::platform::WindowsVersion(client)) return false;
    RPC_BINDING_HANDLE binding = m_lpRpcClient->Binding();
    ULONG platform = 0, major = 0, minor = 0;
    const int32_t r = Procedure(L"CRyxapiRpcIF::CompareVersion", L"RYXAPI_RPC_GetServerOsVer", [&]() -> int32_t {
        return RYXAPI_RPC_GetServerOsVer(binding, &platform, &major, &minor);
    });
    if (r < 0) return false;
    RpcClientTraceInt(L"Client PlatformId", static_cast<int>(client.dwPlatformId));
    RpcClientTraceInt(L"Client MajorVersion", static_cast<int>(client.dwMajorVersion));
    RpcClientTraceInt(L"Client MinorVersion", static_cast<int>(client.dwMinorVersion));
    RpcClientTraceInt(L"Server PlatformId", static_cast<int>(platform));
    RpcClientTraceInt(L"Server MajorVersion", static_cast<int>(major));
    RpcClientTraceInt(L"Server MinorVersion", static_cast<int>(minor));
    auto later = [](DWORD a, DWORD b) { return a > 5 || (a == 5 && b > 0); };
    auto five = [](DWORD a, DWORD b) { return a == 5 && b == 0; };
    const bool ok = client.dwPlatformId == VER_PLATFORM_WIN32_NT && platform == VER_PLATFORM_WIN32_NT &&
                    ((five(client.dwMajorVersion, client.dwMinorVersion) && later(major, minor)) ||
                     (later(client.dwMajorVersion, client.dwMinorVersion) && five(major, minor)));
    RpcClientTraceInt(L"Exit CRyxapiRpcIF::CompareVersion(3) result", ok ? 1 : 0);
    return ok;
}

int32_t CRyxapiRpcIF::PtpDestroy() {
    if (!m_lpRpcClient) {
        RpcClientTrace(L"Before PtpInitialeze success(or After PtpDestroy)");
        return -1;
    }
    ServerContext& param = m_lpRYXAPI_Param;
    const int32_t r = Procedure(L"CRyxapiRpcIF::PtpDestroy", L"RYXAPI_RPC_Release",
                                [&]() -> int32_t { return RYXAPI_RPC_Release(&param.context); });
    m_lpRpcClient.reset();
    m_lpRYXAPI_Param = ServerContext();
    return r;
}

namespace {
// A buffer procedure's call: a null buffer asks for the size with a one-byte stand-in.
template <class F>
int32_t SizedCall(void* buffer, uint32_t* size, F&& call) {
    byte standIn = 0;
    ULONG inOut = size != nullptr ? *size : 0;
    const ULONG capacity = buffer != nullptr ? inOut : 0;
    const int32_t r = call(capacity, buffer != nullptr ? static_cast<byte*>(buffer) : &standIn, &inOut);
    // A size the server gives beyond the buffer it filled is not believed: the caller reads no
    // more than the buffer (a larger size stands only with the too-small-buffer answer).
    if (r >= 0 && buffer != nullptr && inOut > capacity) inOut = capacity;
    if (size != nullptr) *size = inOut;
    return r;
}
}  // namespace

int32_t CRyxapiRpcIF::PtpRyxGetAvailableChannel(uint32_t nameKind, const char* name, void* buffer, uint32_t* size) {
    if (name == nullptr || !m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    const int32_t r = Procedure(L"CRyxapiRpcIF::PtpRyxGetAvailableChannel", L"RYXAPI_RPC_GetAvailableChannel", [&]() {
        return SizedCall(buffer, size, [&](ULONG capacity, byte* b, ULONG* s) -> int32_t {
            return RYXAPI_RPC_GetAvailableChannel(context, nameKind, name, capacity, b, s);
        });
    });
    RpcClientTraceInt(L"Channel count", r);
    if (buffer != nullptr && size != nullptr && r > 0) {
        RpcClientTraceInt(L"count", r);
        const auto* entries = static_cast<const uint8_t*>(buffer);
        for (int32_t i = 0; i < r && static_cast<uint32_t>(i + 1) * 8 <= *size; ++i) {
            DWORD channel = 0;
            WORD mode = 0, card = 0;
            std::memcpy(&channel, entries + i * 8, 4);
            std::memcpy(&mode, entries + i * 8 + 4, 2);
            std::memcpy(&card, entries + i * 8 + 6, 2);
            RpcClientTraceInt(L"Channel", static_cast<int>(channel));
            RpcClientTraceInt(L"Mode", mode);
            RpcClientTraceInt(L"CardInfo", card);
        }
    }
    return r;
}

int32_t CRyxapiRpcIF::PtpRyxGetDeviceID(uint32_t nameKind, const char* name, void* buffer, uint32_t* size) {
    if (name == nullptr || !m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxGetDeviceID", L"RYXAPI_RPC_GetDeviceID", [&]() {
        return SizedCall(buffer, size, [&](ULONG capacity, byte* b, ULONG* s) -> int32_t {
            return RYXAPI_RPC_GetDeviceID(context, nameKind, name, capacity, b, s);
        });
    });
}

int32_t CRyxapiRpcIF::PtpRyxOpenChannel(uint32_t nameKind, const char* name, uint32_t kind) {
    if (name == nullptr || !m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxOpenChannel", L"RYXAPI_RPC_RyxOpenChannel",
                     [&]() -> int32_t { return RYXAPI_RPC_RyxOpenChannel(context, nameKind, name, kind); });
}

int32_t CRyxapiRpcIF::PtpRyxCloseChannel(int32_t handle) {
    if (!m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxCloseChannel", L"RYXAPI_RPC_RyxCloseChannel",
                     [&]() -> int32_t { return RYXAPI_RPC_RyxCloseChannel(context, handle); });
}

int32_t CRyxapiRpcIF::PtpRyxSend(int32_t handle, const void* bytes, uint32_t length) {
    if (!m_lpRpcClient || (bytes == nullptr && length != 0)) return -1;
    void* context = m_lpRYXAPI_Param.context;
    const byte standIn = 0;
    const byte* data = bytes != nullptr ? static_cast<const byte*>(bytes) : &standIn;
    return Procedure(L"CRyxapiRpcIF::PtpRyxSend", L"RYXAPI_RPC_RyxSend",
                     [&]() -> int32_t { return RYXAPI_RPC_RyxSend(context, handle, length, data); });
}

int32_t CRyxapiRpcIF::PtpRyxReceive(int32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs) {
    if (!m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxReceive", L"RYXAPI_RPC_RyxReceive", [&]() {
        return SizedCall(buffer, size, [&](ULONG capacity, byte* b, ULONG* s) -> int32_t {
            return RYXAPI_RPC_RyxReceive(context, handle, capacity, b, s, timeoutMs);
        });
    });
}

int32_t CRyxapiRpcIF::PtpRyxGetStatus(int32_t handle, void* buffer, uint32_t* size) {
    if (!m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxGetStatus", L"RYXAPI_RPC_RyxGetStatus", [&]() {
        return SizedCall(buffer, size, [&](ULONG capacity, byte* b, ULONG* s) -> int32_t {
            return RYXAPI_RPC_RyxGetStatus(context, handle, capacity, b, s);
        });
    });
}

int32_t CRyxapiRpcIF::PtpRyxReceiveCancel(int32_t handle) {
    if (!m_lpRpcClient) return -1;
    void* context = m_lpRYXAPI_Param.context;
    return Procedure(L"CRyxapiRpcIF::PtpRyxReceiveCancel", L"RYXAPI_RPC_RyxReceiveCancel",
                     [&]() -> int32_t { return RYXAPI_RPC_RyxReceiveCancel(context, handle); });
}
