#include "driver/statusmonitor/acquisition/ProgressModule.h"

#include "KvProgressRpc.h"
#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/acquisition/RyxApiRpc.h"

#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Stands in for job information the RPC road has no size for, and for a missing buffer.
constexpr char kDummyData[] = "QYMA_DUMMY_DATA";
constexpr DWORD kDummySize = sizeof(kDummyData) - 1;

// The size of QYMA_SetJobInfo's data on the RPC road (0: the placeholder is sent).
DWORD JobInfoSize(DWORD type) {
    if (type == 103) return 8;
    if (type == 104 || (type >= 200 && type <= 203)) return 4;
    return 0;
}

// A procedure of the job-progress server; a fault the RPC run time raises gives 0.
template <class F>
int32_t ServerCall(F&& call) {
    const int32_t result = CallRpcGuarded(call);
    return result == kStmFaultResult ? 0 : result;
}

// "\\server\queue" without its leading server part.
const wchar_t* QueueOf(const wchar_t* printerName) {
    if (printerName[0] != L'\\' || printerName[1] != L'\\') return printerName;
    const wchar_t* slash = std::wcschr(printerName + 2, L'\\');
    return slash != nullptr ? slash + 1 : printerName;
}

}  // namespace

CProgressModule::~CProgressModule() {
    // The server's instance is freed by the server; a local module goes with m_hLocal.
    if (Served()) ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_Free(&m_pContext)); });
}

CStmString CProgressModule::LocalModulePath(const wchar_t* moduleFile) {
    if (moduleFile == nullptr) return CStmString();
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CStmString(moduleFile);
    wchar_t* slash = std::wcsrchr(program, L'\\');
    if (slash == nullptr) return CStmString(moduleFile);
    slash[1] = 0;
    return CStmString(program) + moduleFile;
}

CStmString CProgressModule::ServerOf(const wchar_t* printerName) {
    if (printerName == nullptr || printerName[0] != L'\\' || printerName[1] != L'\\') return CStmString();
    const wchar_t* start = printerName + 2;
    const wchar_t* end = std::wcschr(start, L'\\');
    if (end == nullptr || end - start > 259) return CStmString();
    return CStmString(std::wstring(start, end).c_str());
}

bool CProgressModule::IsEmfJob(const wchar_t* printerName, DWORD jobId) {
    if (printerName == nullptr || *printerName == 0) return false;
    CQyOpenPrinter guard;
    HANDLE queue = nullptr;
    if (guard.QyOpenPrinter(printerName, &queue, nullptr) != 1) return false;
    auto& spooler = kv::platform::CurrentSpooler();
    bool emf = false;
    DWORD needed = 0;
    // Level 1 carries the data type as level 2 does.
    spooler.GetJob(queue, jobId, 1, nullptr, 0, &needed);
    if (needed >= sizeof(JOB_INFO_1W)) {
        std::vector<uint8_t> buffer(needed);
        if (spooler.GetJob(queue, jobId, 1, buffer.data(), needed, &needed)) {
            const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
            emf = job->pDatatype != nullptr && std::wcsstr(job->pDatatype, L"EMF") != nullptr;
        }
    }
    guard.QyClosePrinter(queue);
    return emf;
}

bool CProgressModule::IsEmfDespooling(const wchar_t* printerName) {
    if (printerName == nullptr || *printerName == 0) return false;
    CQyOpenPrinter guard;
    HANDLE queue = nullptr;
    if (guard.QyOpenPrinter(printerName, &queue, nullptr) != 1) return false;
    auto& spooler = kv::platform::CurrentSpooler();
    bool despooling = false;
    DWORD type = 0, needed = 0;
    const DWORD rc = spooler.GetPrinterDataEx(queue, L"PrinterDriverData", L"EMFDespoolingSetting", &type, nullptr, 0, &needed);
    if (rc == ERROR_MORE_DATA && needed > 0) {
        std::vector<uint8_t> data(needed);
        if (spooler.GetPrinterDataEx(queue, L"PrinterDriverData", L"EMFDespoolingSetting", &type, data.data(), needed,
                                     &needed) == ERROR_SUCCESS &&
            needed >= 4) {
            DWORD first = 0;
            std::memcpy(&first, data.data(), 4);
            despooling = first != 0;
        }
    }
    guard.QyClosePrinter(queue);
    return despooling;
}

void* CProgressModule::QYMA_Load(const wchar_t* moduleFile, const wchar_t* printerName, DWORD jobId,
                                 const wchar_t* pipeName) {
    CStmTrace trace(L"CProgressModule::QYMA_Load");
    const CStmString server = ServerOf(printerName);
    if (!server.IsEmpty() && IsEmfJob(printerName, jobId) && IsEmfDespooling(printerName)) {
        // The job is despooled on the sharing computer: its job-progress server answers.
        if (m_nRoad == kLocal) {
            m_hLocal.reset();
            m_hModule = nullptr;
        }
        m_nRoad = kRpc;
        if (Served()) return m_hModule;
        const CStmString endpoint =
            CStmString(L"\\pipe\\") + ((pipeName != nullptr && *pipeName != 0) ? pipeName : kProgressPipeDefault);
        auto client = std::make_unique<CRpcClient>();
        if (!client->Connect(server.c_str(), L"ncacn_np", endpoint.c_str())) {
            trace.Trace(L"Error Connect %s %s\n", server.c_str(), endpoint.c_str());
            return nullptr;
        }
        hyper instance = 0;
        void* context = nullptr;
        const int32_t result = CallRpcGuarded([&] {
            return static_cast<int32_t>(QYMA_RPC_Load(client->Binding(), &context, printerName,
                                                      moduleFile != nullptr ? moduleFile : L"", &instance));
        });
        if (result == kStmFaultResult || context == nullptr || instance == 0) {
            trace.Trace(L"Error QYMA_RPC_Load %s %s\n", server.c_str(), endpoint.c_str());
            return nullptr;
        }
        m_lpRpcClient = std::move(client);
        m_pContext = context;
        m_hModule = reinterpret_cast<HMODULE>(static_cast<intptr_t>(instance));
        return m_hModule;
    }
    if (m_nRoad == kRpc) {
        // Leaving the server's road: its instance is released, never taken for a module.
        if (Served()) ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_Free(&m_pContext)); });
        m_lpRpcClient.reset();
        m_pContext = nullptr;
        m_hModule = nullptr;
        m_hOpen = nullptr;
    }
    m_nRoad = kLocal;
    if (m_hModule != nullptr) return m_hModule;
    const CStmString path = LocalModulePath(moduleFile);
    if (path.IsEmpty()) return nullptr;
    m_hLocal.reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    m_hModule = m_hLocal.get();
    if (m_hModule == nullptr) trace.Trace(L"LoadLibrary %s : %d\n", path.c_str(), static_cast<int>(GetLastError()));
    return m_hModule;
}

int CProgressModule::QYMA_Free(void* instance) {
    if (m_nRoad == kRpc) {
        if (!Served() || instance == nullptr || instance != m_hModule) return 0;
        const int32_t result = ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_Free(&m_pContext)); });
        if (result == 1) {
            m_lpRpcClient.reset();
            m_pContext = nullptr;
            m_hModule = nullptr;
            m_hOpen = nullptr;
        }
        return result;
    }
    if (instance == nullptr || instance != m_hModule) return 0;
    m_hLocal.reset();
    m_hModule = nullptr;
    return 1;
}

HANDLE CProgressModule::QYMA_Open(const wchar_t* printerName, const wchar_t* portName, DWORD level, DWORD openJobId) {
    if (printerName == nullptr || portName == nullptr) return nullptr;
    if (m_nRoad == kRpc) {
        if (!Served()) return nullptr;
        hyper handle = 0;
        const int32_t result = CallRpcGuarded([&] {
            return static_cast<int32_t>(QYMA_RPC_Open(m_pContext, QueueOf(printerName), portName, level, sizeof(openJobId),
                                                      reinterpret_cast<const byte*>(&openJobId), &handle));
        });
        if (result == kStmFaultResult || handle == 0) return nullptr;
        m_hOpen = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
        return m_hOpen;
    }
    auto fn = Entry<PFN_QYMA_Open>(53);
    return fn ? fn(printerName, portName, level, sizeof(openJobId), &openJobId) : nullptr;
}
BOOL CProgressModule::QYMA_Close(HANDLE handle) {
    if (m_nRoad == kRpc) {
        if (!Served()) return FALSE;
        const int32_t result = ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_Close(m_pContext)); });
        if (result == 1) m_hOpen = nullptr;
        return result;
    }
    auto fn = Entry<PFN_QYMA_Close>(4);
    return fn ? fn(handle) : FALSE;
}
BOOL CProgressModule::QYMA_Test(HANDLE handle) {
    if (m_nRoad == kRpc) return Served() ? ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_Test(m_pContext)); }) : FALSE;
    auto fn = Entry<PFN_QYMA_Test>(5);
    return fn ? fn(handle) : FALSE;
}
DWORD CProgressModule::QYMA_GetCurrentJob(HANDLE handle) {
    if (m_nRoad == kRpc)
        return Served() ? static_cast<DWORD>(
                              ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_GetCurrentJob(m_pContext)); }))
                        : 0;
    auto fn = Entry<PFN_QYMA_GetCurrentJob>(102);
    return fn ? fn(handle) : 0;
}
BOOL CProgressModule::QYMA_TestJob(HANDLE handle, DWORD job) {
    if (m_nRoad == kRpc)
        return Served() ? ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_TestJob(m_pContext, job)); }) : FALSE;
    auto fn = Entry<PFN_QYMA_TestJob>(103);
    return fn ? fn(handle, job) : FALSE;
}
BOOL CProgressModule::QYMA_SetJobInfo(HANDLE handle, DWORD job, DWORD type, const void* data) {
    if (m_nRoad == kRpc) {
        if (!Served()) return FALSE;
        DWORD size = JobInfoSize(type);
        const void* bytes = data;
        if (size == 0 || data == nullptr) {
            size = kDummySize;
            bytes = kDummyData;
        }
        return ServerCall([&] {
            return static_cast<int32_t>(
                QYMA_RPC_SetJobInfo(m_pContext, job, type, size, static_cast<const byte*>(bytes)));
        });
    }
    auto fn = Entry<PFN_QYMA_SetJobInfo>(200);
    return fn ? fn(handle, job, type, data) : FALSE;
}
BOOL CProgressModule::QYMA_GetJobInfo(HANDLE handle, DWORD job, DWORD type, void* buffer, DWORD size, DWORD* got) {
    if (m_nRoad == kRpc) {
        if (!Served()) return FALSE;
        char dummy[kDummySize] = {};
        byte* into = static_cast<byte*>(buffer);
        if (buffer == nullptr) {
            into = reinterpret_cast<byte*>(dummy);
            size = kDummySize;
        }
        unsigned long answered = 0;
        const BOOL result = ServerCall([&] {
            return static_cast<int32_t>(QYMA_RPC_GetJobInfo(m_pContext, job, type, size, into, &answered));
        });
        if (got != nullptr) *got = answered;
        return result;
    }
    auto fn = Entry<PFN_QYMA_GetJobInfo>(202);
    return fn ? fn(handle, job, type, buffer, size, got) : FALSE;
}
BOOL CProgressModule::QYMA_StartProgress(HANDLE handle, DWORD job) {
    if (m_nRoad == kRpc)
        return Served() ? ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_StartProgress(m_pContext, job)); }) : FALSE;
    auto fn = Entry<PFN_QYMA_StartProgress>(300);
    return fn ? fn(handle, job) : FALSE;
}
BOOL CProgressModule::QYMA_EndProgress(HANDLE handle, DWORD job) {
    if (m_nRoad == kRpc)
        return Served() ? ServerCall([&] { return static_cast<int32_t>(QYMA_RPC_EndProgress(m_pContext, job)); }) : FALSE;
    auto fn = Entry<PFN_QYMA_EndProgress>(301);
    return fn ? fn(handle, job) : FALSE;
}
