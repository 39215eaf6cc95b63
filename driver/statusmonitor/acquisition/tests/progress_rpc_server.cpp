// The job-progress server of a "sharing computer", for the job-progress RPC road's test: a
// process of its own, because its interface has the bidirectional library server's id and a
// process serves one of the two. It serves our IDL over local RPC on the endpoint it is given,
// over the job-progress module stand-in with one job, signals the ready event once it listens,
// and ends when the stop event is set, writing what reached it (and the stand-in's log) to the
// log file.
//   KvProgressServer <endpoint> <ready event> <stop event> <log file> <job id> <done> <total> <document>
#include "KvProgressRpc.h"
#include "driver/statusmonitor/acquisition/ProgressModule.h"
#include "layers/companions/jobprogress/jobprogress_control.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

namespace {

struct ServerContext {
    CProgressModule module;
    void* instance = nullptr;
    HANDLE open = nullptr;
};

std::mutex g_lock;
std::string g_log;  // what reached the server, one line a call

void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_lock);
    g_log += line;
    g_log += "\n";
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string Hex(const byte* bytes, unsigned long size) {
    std::string out;
    char two[3];
    for (unsigned long i = 0; i < size; ++i) {
        std::snprintf(two, sizeof(two), "%02x", bytes[i]);
        out += two;
    }
    return out;
}

ServerContext* Of(KV_PROGRESS_CONTEXT context) { return static_cast<ServerContext*>(context); }

}  // namespace

extern "C" {

LONG __cdecl KvSrv_QYMA_RPC_Unused0(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused3(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused4(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused5(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused9(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused10(handle_t) { return 0; }
LONG __cdecl KvSrv_QYMA_RPC_Unused14(handle_t) { return 0; }

LONG __cdecl KvSrv_QYMA_RPC_Load(handle_t, KV_PROGRESS_CONTEXT* context, const wchar_t* printer, const wchar_t* moduleFile,
                                 hyper* instance) {
    Log("Load %s %s", Narrow(printer).c_str(), Narrow(moduleFile).c_str());
    auto* served = new ServerContext;
    // This computer's own module: the queue name without the server part takes the local road.
    const wchar_t* queue = std::wcsrchr(printer, L'\\');
    served->instance = served->module.QYMA_Load(moduleFile, queue != nullptr ? queue + 1 : printer, 0, nullptr);
    if (served->instance == nullptr) {
        delete served;
        *context = nullptr;
        *instance = 0;
        return 0;
    }
    *context = served;
    *instance = reinterpret_cast<intptr_t>(served->instance);
    return 1;
}
LONG __cdecl KvSrv_QYMA_RPC_Free(KV_PROGRESS_CONTEXT* context) {
    Log("Free");
    ServerContext* served = Of(*context);
    const int result = served->module.QYMA_Free(served->instance);
    delete served;
    *context = nullptr;
    return result;
}
LONG __cdecl KvSrv_QYMA_RPC_Open(KV_PROGRESS_CONTEXT context, const wchar_t* printer, const wchar_t* port, ULONG level,
                                 ULONG size, const byte* openJobId, hyper* handle) {
    Log("Open %s %s %lu %lu %s", Narrow(printer).c_str(), Narrow(port).c_str(), level, size, Hex(openJobId, size).c_str());
    DWORD job = 0;
    if (size >= 4) std::memcpy(&job, openJobId, 4);
    ServerContext* served = Of(context);
    served->open = served->module.QYMA_Open(printer, port, level, job);
    *handle = reinterpret_cast<intptr_t>(served->open);
    return served->open != nullptr;
}
LONG __cdecl KvSrv_QYMA_RPC_Close(KV_PROGRESS_CONTEXT context) {
    ServerContext* served = Of(context);
    const BOOL closed = served->module.QYMA_Close(served->open);
    if (closed) served->open = nullptr;
    return closed;
}
LONG __cdecl KvSrv_QYMA_RPC_Test(KV_PROGRESS_CONTEXT context) { return Of(context)->module.QYMA_Test(Of(context)->open); }
ULONG __cdecl KvSrv_QYMA_RPC_GetCurrentJob(KV_PROGRESS_CONTEXT context) {
    return Of(context)->module.QYMA_GetCurrentJob(Of(context)->open);
}
LONG __cdecl KvSrv_QYMA_RPC_TestJob(KV_PROGRESS_CONTEXT context, ULONG job) {
    return Of(context)->module.QYMA_TestJob(Of(context)->open, job);
}
LONG __cdecl KvSrv_QYMA_RPC_SetJobInfo(KV_PROGRESS_CONTEXT context, ULONG job, ULONG type, ULONG size, const byte* data) {
    Log("SetJobInfo %lu %lu %lu %s", job, type, size, Hex(data, size).c_str());
    return Of(context)->module.QYMA_SetJobInfo(Of(context)->open, job, type, data);
}
LONG __cdecl KvSrv_QYMA_RPC_GetJobInfo(KV_PROGRESS_CONTEXT context, ULONG job, ULONG type, ULONG size, byte* buffer,
                                       ULONG* got) {
    Log("GetJobInfo %lu %lu %lu", job, type, size);
    DWORD answered = 0;
    const BOOL result = Of(context)->module.QYMA_GetJobInfo(Of(context)->open, job, type, buffer, size, &answered);
    *got = answered;
    return result;
}
LONG __cdecl KvSrv_QYMA_RPC_StartProgress(KV_PROGRESS_CONTEXT context, ULONG job) {
    return Of(context)->module.QYMA_StartProgress(Of(context)->open, job);
}
LONG __cdecl KvSrv_QYMA_RPC_EndProgress(KV_PROGRESS_CONTEXT context, ULONG job) {
    return Of(context)->module.QYMA_EndProgress(Of(context)->open, job);
}
void __RPC_USER KV_PROGRESS_CONTEXT_rundown(KV_PROGRESS_CONTEXT context) { delete Of(context); }

}  // extern "C"

int wmain(int argc, wchar_t** argv) {
    if (argc != 9) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (ready == nullptr || stop == nullptr) return 3;
    // The stand-in's job, as the test describes it.
    HMODULE standIn = LoadLibraryW(CProgressModule::LocalModulePath(kProgressModuleDefault));
    if (standIn == nullptr) return 4;
    auto control = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(standIn, name)); };
    reinterpret_cast<PFN_KvJobProgressReset>(control("KvJobProgressReset"))();
    KvJobProgressJob job{};
    job.moduleJobId = static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10));
    job.progress[0] = static_cast<DWORD>(std::wcstoul(argv[6], nullptr, 10));
    job.progress[1] = static_cast<DWORD>(std::wcstoul(argv[7], nullptr, 10));
    std::wcsncpy(job.document, argv[8], 79);
    job.passes = 1;
    reinterpret_cast<PFN_KvJobProgressAddJob>(control("KvJobProgressAddJob"))(&job);
    if (RpcServerUseProtseqEpW(reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(L"ncalrpc")), RPC_C_PROTSEQ_MAX_REQS_DEFAULT,
                               reinterpret_cast<RPC_WSTR>(argv[1]), nullptr) != RPC_S_OK ||
        RpcServerRegisterIf(KvSrv_KvProgressRpc_v1_0_s_ifspec, nullptr, nullptr) != RPC_S_OK ||
        RpcServerListen(1, RPC_C_LISTEN_MAX_CALLS_DEFAULT, TRUE) != RPC_S_OK)
        return 5;
    SetEvent(ready);
    WaitForSingleObject(stop, INFINITE);
    RpcMgmtStopServerListening(nullptr);
    RpcMgmtWaitServerListen();
    char moduleLog[4096] = {};
    reinterpret_cast<PFN_KvJobProgressLog>(control("KvJobProgressLog"))(moduleLog, sizeof(moduleLog));
    FILE* out = _wfopen(argv[4], L"wb");
    if (out == nullptr) return 6;
    std::fputs(g_log.c_str(), out);
    std::fputs("-- module --\n", out);
    std::fputs(moduleLog, out);
    std::fclose(out);
    CloseHandle(ready);
    CloseHandle(stop);
    return 0;
}
