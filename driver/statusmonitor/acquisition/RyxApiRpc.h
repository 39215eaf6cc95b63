// The RPC client of the bidirectional library's server on the computer that shares a printer:
// one binding (CRpcClient) and the library's operations over it (CRyxapiRpcIF), each traced to
// the RPC client trace. A fault the RPC run time raises ends the operation with -1.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>
#include <rpc.h>

#include <cstdint>
#include <memory>

class CRpcClient {
public:
    CRpcClient() = default;
    ~CRpcClient();
    CRpcClient(const CRpcClient&) = delete;
    CRpcClient& operator=(const CRpcClient&) = delete;

    // Local RPC (no address, no endpoint) for a null server, one beginning with a dot or this
    // computer's name; else the protocol with the server as network address and the endpoint.
    // False (the last error set) when the binding cannot be made.
    bool Connect(const wchar_t* server, const wchar_t* protocol, const wchar_t* endpoint);
    RPC_BINDING_HANDLE Binding() const { return m_hBinding; }

private:
    RPC_BINDING_HANDLE m_hBinding = nullptr;
};

// This computer's name as the RPC client compares it (read once, at most 15 characters).
const wchar_t* RpcComputerName();

class CRyxapiRpcIF {
public:
    CRyxapiRpcIF();
    ~CRyxapiRpcIF();
    CRyxapiRpcIF(const CRyxapiRpcIF&) = delete;
    CRyxapiRpcIF& operator=(const CRyxapiRpcIF&) = delete;

    // 0 when the server of the printer's computer is ready: the module handle is the server's
    // value, the library handle the server's RyxInitialize answer; -1 otherwise.
    int32_t PtpInitialize(const wchar_t* printer, const wchar_t* driver, const wchar_t* valueName, HMODULE* module,
                          int32_t* library);
    int32_t PtpDestroy();
    bool CompareVersion();
    bool Connected() const { return m_lpRpcClient != nullptr; }

    int32_t PtpRyxGetAvailableChannel(uint32_t nameKind, const char* name, void* buffer, uint32_t* size);
    int32_t PtpRyxGetDeviceID(uint32_t nameKind, const char* name, void* buffer, uint32_t* size);
    int32_t PtpRyxOpenChannel(uint32_t nameKind, const char* name, uint32_t kind);
    int32_t PtpRyxCloseChannel(int32_t handle);
    int32_t PtpRyxSend(int32_t handle, const void* bytes, uint32_t length);
    int32_t PtpRyxReceive(int32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs);
    int32_t PtpRyxGetStatus(int32_t handle, void* buffer, uint32_t* size);
    int32_t PtpRyxReceiveCancel(int32_t handle);

    // The server context: the context handle and the server's library handle.
    struct ServerContext {
        void* context = nullptr;
        int64_t serverModule = 0;
    };
    ServerContext m_lpRYXAPI_Param;
    std::unique_ptr<CRpcClient> m_lpRpcClient;

private:
    int32_t InitializeSub(const wchar_t* printer, const wchar_t* driver, const wchar_t* valueName);
};
