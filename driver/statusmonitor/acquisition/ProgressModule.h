// CProgressModule: the job-progress module's functions for the job-progress meter, from the
// module loaded locally (bound by ordinal) or, for an EMF job despooled on the computer that
// shares the printer, from that computer's job-progress server.
#pragma once

#include "driver/statusmonitor/acquisition/RyxApiRpc.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <memory>

// The module's functions (ordinals in brackets). Results: not 0 success, except the handles.
using PFN_QYMA_Open = HANDLE(WINAPI*)(LPCWSTR printer, LPCWSTR port, DWORD level, DWORD size, const void* openJobId);  // 53
using PFN_QYMA_Close = BOOL(WINAPI*)(HANDLE handle);                                                                   // 4
using PFN_QYMA_Test = BOOL(WINAPI*)(HANDLE handle);                                                                    // 5
using PFN_QYMA_GetCurrentJob = DWORD(WINAPI*)(HANDLE handle);                                                          // 102
using PFN_QYMA_TestJob = BOOL(WINAPI*)(HANDLE handle, DWORD job);                                                      // 103
using PFN_QYMA_SetJobInfo = BOOL(WINAPI*)(HANDLE handle, DWORD job, DWORD type, const void* data);                     // 200
using PFN_QYMA_GetJobInfo = BOOL(WINAPI*)(HANDLE handle, DWORD job, DWORD type, void* buffer, DWORD size, DWORD* got); // 202
using PFN_QYMA_StartProgress = BOOL(WINAPI*)(HANDLE handle, DWORD job);                                                // 300
using PFN_QYMA_EndProgress = BOOL(WINAPI*)(HANDLE handle, DWORD job);                                                  // 301

// The default module of the meter and the pipe of the job-progress server.
constexpr wchar_t kProgressModuleDefault[] = L"qyipgi10.dll";
constexpr wchar_t kProgressPipeDefault[] = L"NORDA_PM_RPCV2_01";

class CProgressModule {
public:
    enum Road : int32_t { kLocal = 0, kRpc = 1 };

    CProgressModule() = default;
    ~CProgressModule();
    CProgressModule(const CProgressModule&) = delete;
    CProgressModule& operator=(const CProgressModule&) = delete;

    // The instance (the module handle on the local road, the server's instance value on the RPC
    // road), null on failure. A failed connection to the server does not fall back to the local
    // module. On the RPC road the server keeps the open handle: the handle arguments of the
    // calls after QYMA_Open are not sent, and a fault the RPC run time raises gives 0.
    void* QYMA_Load(const wchar_t* moduleFile, const wchar_t* printerName, DWORD jobId, const wchar_t* pipeName);
    int QYMA_Free(void* instance);
    HANDLE QYMA_Open(const wchar_t* printerName, const wchar_t* portName, DWORD level, DWORD openJobId);
    BOOL QYMA_Close(HANDLE handle);
    BOOL QYMA_Test(HANDLE handle);
    DWORD QYMA_GetCurrentJob(HANDLE handle);
    BOOL QYMA_TestJob(HANDLE handle, DWORD job);
    BOOL QYMA_SetJobInfo(HANDLE handle, DWORD job, DWORD type, const void* data);
    BOOL QYMA_GetJobInfo(HANDLE handle, DWORD job, DWORD type, void* buffer, DWORD size, DWORD* got);
    BOOL QYMA_StartProgress(HANDLE handle, DWORD job);
    BOOL QYMA_EndProgress(HANDLE handle, DWORD job);

    int32_t GetRoad() const { return m_nRoad; }
    // The full path the local road loads: the running program's folder and the file name.
    static CStmString LocalModulePath(const wchar_t* moduleFile);
    // The server part of "\\server\queue" (at most 259 characters; empty otherwise or longer).
    static CStmString ServerOf(const wchar_t* printerName);
    // The job's data type holds "EMF" (guarded open, spooler job information).
    static bool IsEmfJob(const wchar_t* printerName, DWORD jobId);
    // The queue's printer data "EMFDespoolingSetting": its first 32-bit word is not 0.
    static bool IsEmfDespooling(const wchar_t* printerName);

private:
    template <class Fn>
    Fn Entry(int ordinal) const {
        return m_hModule == nullptr || m_nRoad != kLocal ? nullptr
                                    : reinterpret_cast<Fn>(reinterpret_cast<void*>(
                                          ::GetProcAddress(m_hModule, MAKEINTRESOURCEA(ordinal))));
    }

    bool Served() const { return m_nRoad == kRpc && m_lpRpcClient != nullptr && m_pContext != nullptr; }

    std::unique_ptr<CRpcClient> m_lpRpcClient;  // the RPC road's client (owned)
    HANDLE m_hOpen = nullptr;                    // the last QYMA_Open's handle on the RPC road
    HMODULE m_hModule = nullptr;                 // the local module, or the server's instance value
    kv::platform::UniqueModule m_hLocal;         // the local module, loaded and freed here
    int32_t m_nRoad = kLocal;
    void* m_pContext = nullptr;                  // the server context (procedure 1)
};
