// The road through the bidirectional library's RPC server of a printer shared from another
// computer: the test serves the interface (our IDL) in its own process over the emulated
// library, and the emulated platform binds the "remote" computer's pipe locally. The status
// module's binding then reads channels, device id and status through the server; a server of a
// Windows version that does not fit, a computer that does not answer, or this computer's own
// name leave the RPC road unused. The job-progress server (the same interface id) runs in a
// helper process of its own (KvProgressServer.exe).
#include "KvRyxApiRpc.h"
#include "driver/statusmonitor/acquisition/ProgressModule.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/acquisition/tests/fake_jobs.h"
#include "driver/statusmonitor/acquisition/tests/test_printer.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "layers/platformemu/platformemu_control.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The library behind the test's server.
struct Library {
    HMODULE module = LoadLibraryW(L"KV470RYX.dll");
    template <class F>
    F Get(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};
const Library& Lib() {
    static Library library;
    return library;
}

// What the server answers for its Windows version, and what it was asked.
std::atomic<unsigned long> g_serverMajor{5}, g_serverMinor{0};
std::atomic<int> g_versionQuestions{0}, g_initializations{0}, g_releases{0};
std::wstring g_initializedPrinter;
std::atomic<bool> g_overstateSize{false};  // the server claims more status bytes than it sent

// The server's queue for a "\\computer\queue" name: the queue.
std::string LocalName(const char* name) {
    const std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

extern "C" {

LONG __cdecl KvSrv_RYXAPI_RPC_InitializeW(handle_t, KV_RYXAPI_CONTEXT* context, hyper* serverModule,
                                          const wchar_t* printer, const wchar_t*, const wchar_t*) {
    ++g_initializations;
    g_initializedPrinter = printer != nullptr ? printer : L"";
    *context = reinterpret_cast<void*>(static_cast<intptr_t>(0x470));
    *serverModule = reinterpret_cast<intptr_t>(Lib().module);
    return Lib().Get<int32_t(WINAPI*)()>("RyxInitialize")();
}
LONG __cdecl KvSrv_RYXAPI_RPC_Release(KV_RYXAPI_CONTEXT* context) {
    ++g_releases;
    *context = nullptr;
    return Lib().Get<int32_t(WINAPI*)()>("RyxRelease")();
}
LONG __cdecl KvSrv_RYXAPI_RPC_GetAvailableChannel(KV_RYXAPI_CONTEXT, ULONG kind, const char* name, ULONG capacity,
                                                  byte* buffer, ULONG* size) {
    uint32_t s = *size;
    const int32_t r = Lib().Get<int32_t(WINAPI*)(uint32_t, const char*, void*, uint32_t*)>("RyxGetAvailableChannel")(
        kind, LocalName(name).c_str(), capacity != 0 ? buffer : nullptr, &s);
    *size = s;
    return r;
}
LONG __cdecl KvSrv_RYXAPI_RPC_GetDeviceID(KV_RYXAPI_CONTEXT, ULONG kind, const char* name, ULONG capacity, byte* buffer,
                                          ULONG* size) {
    uint32_t s = *size;
    const int32_t r = Lib().Get<int32_t(WINAPI*)(uint32_t, const char*, void*, uint32_t*)>("RyxGetDeviceID")(
        kind, LocalName(name).c_str(), capacity != 0 ? buffer : nullptr, &s);
    *size = s;
    return r;
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxOpenChannel(KV_RYXAPI_CONTEXT, ULONG kind, const char* name, ULONG channel) {
    return Lib().Get<int32_t(WINAPI*)(uint32_t, const char*, uint32_t)>("RyxOpenChannel")(kind, LocalName(name).c_str(),
                                                                                          channel);
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxCloseChannel(KV_RYXAPI_CONTEXT, LONG handle) {
    return Lib().Get<int32_t(WINAPI*)(uint32_t)>("RyxCloseChannel")(static_cast<uint32_t>(handle));
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxSend(KV_RYXAPI_CONTEXT, LONG handle, ULONG length, const byte* bytes) {
    return Lib().Get<int32_t(WINAPI*)(uint32_t, const void*, uint32_t)>("RyxSend")(static_cast<uint32_t>(handle), bytes,
                                                                                   length);
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxReceive(KV_RYXAPI_CONTEXT, LONG handle, ULONG capacity, byte* buffer, ULONG* size,
                                         ULONG timeout) {
    uint32_t s = *size;
    const int32_t r = Lib().Get<int32_t(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t)>("RyxReceive")(
        static_cast<uint32_t>(handle), capacity != 0 ? buffer : nullptr, &s, timeout);
    *size = s;
    return r;
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxGetStatus(KV_RYXAPI_CONTEXT, LONG handle, ULONG capacity, byte* buffer, ULONG* size) {
    uint32_t s = *size;
    const int32_t r = Lib().Get<int32_t(WINAPI*)(uint32_t, void*, uint32_t*)>("RyxGetStatus")(
        static_cast<uint32_t>(handle), capacity != 0 ? buffer : nullptr, &s);
    *size = r >= 0 && g_overstateSize ? s + 1000 : s;
    return r;
}
LONG __cdecl KvSrv_RYXAPI_RPC_RyxReceiveCancel(KV_RYXAPI_CONTEXT, LONG handle) {
    return Lib().Get<int32_t(WINAPI*)(uint32_t)>("RyxReceiveCancel")(static_cast<uint32_t>(handle));
}
LONG __cdecl KvSrv_RYXAPI_RPC_GetServerOsVer(handle_t, ULONG* platform, ULONG* major, ULONG* minor) {
    ++g_versionQuestions;
    *platform = VER_PLATFORM_WIN32_NT;
    *major = g_serverMajor;
    *minor = g_serverMinor;
    return 0;
}
void __RPC_USER KV_RYXAPI_CONTEXT_rundown(KV_RYXAPI_CONTEXT) {}

}  // extern "C"

namespace {

using stmtest::Narrow;

const std::wstring kPipe = L"kvryx_" + stmtest::kPid;
const std::wstring kRemote = L"KVSHARE" + stmtest::kPid;

// The test's server, listening for the process's life.
bool StartServer() {
    static const bool started = [] {
        if (RpcServerUseProtseqEpW(reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(L"ncalrpc")), RPC_C_PROTSEQ_MAX_REQS_DEFAULT,
                                   reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(kPipe.c_str())), nullptr) != RPC_S_OK)
            return false;
        if (RpcServerRegisterIf(KvSrv_KvRyxApiRpc_v1_0_s_ifspec, nullptr, nullptr) != RPC_S_OK) return false;
        return RpcServerListen(1, RPC_C_LISTEN_MAX_CALLS_DEFAULT, TRUE) == RPC_S_OK;
    }();
    return started;
}

class RpcRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartServer());
        ASSERT_TRUE(printer.queue->Ok());
        ASSERT_EQ(KvPeServeRpcServerLocally(kRemote.c_str()), KVPE_OK);
        ASSERT_EQ(KvPeSetWindowsVersion(6, 1, 7601, VER_PLATFORM_WIN32_NT), KVPE_OK);
        g_serverMajor = 5;
        g_serverMinor = 0;
        g_versionQuestions = 0;
        g_initializations = 0;
        g_releases = 0;
        RyxApiBase();  // made first: its client switches the trace as the user's setting says
        StmSetRpcClientTrace(true, trace.c_str());
        DeleteFileW(trace.c_str());
    }
    void TearDown() override {
        StmSetRpcClientTrace(false, nullptr);
        KvPeServeRpcServerLocally(nullptr);
        KvPeSetWindowsVersion(0, 0, 0, 0);
        StmContext().printerName = printer.queue->Name().c_str();
    }
    std::wstring Shared(const std::wstring& computer) const { return L"\\\\" + computer + L"\\" + printer.queue->Name(); }
    std::string Trace() const { return kvtest::ReadTestFile(trace); }

    stmtest::TestPrinter printer{L"Rpc", "KV470RYX.dll", L"KV470RYX.dll",
                                 "REGENTER = DRV, \"STMSRV_RYXINTERNALNAME\", \"" + Narrow(kPipe) + "\"\r\n"};
    std::wstring trace = kvtest::TestFolder() + L"\\rpc_client.log";
};

TEST_F(RpcRoad, ASharedPrinterIsServedThroughTheServerOfItsComputer) {
    const std::wstring name = Shared(kRemote);
    StmContext().printerName = name.c_str();
    {
        CRyxApiChannel channel(1, name.c_str(), 0x10000005);  // the command channel
        ASSERT_EQ(RyxApiBase()->m_bPtp, 1u) << Trace();
        EXPECT_TRUE(channel.Enabled());
        EXPECT_EQ(g_initializations.load(), 1);
        EXPECT_EQ(g_initializedPrinter, name);
        EXPECT_EQ(RyxApiBase()->m_hInst, Lib().module) << "the server's library handle";
        // The channel list, the device id and a status read come from the emulated printer.
        EXPECT_EQ(RyxApiBase()->m_nChannels, 3);
        EXPECT_TRUE(channel.Selected());
        using DeviceIdFn = int32_t(WINAPI*)(uint32_t, const char*, void*, uint32_t*);
        std::vector<char> id(1024, 0);
        uint32_t size = static_cast<uint32_t>(id.size() - 1);
        ASSERT_GE(Lib().Get<DeviceIdFn>("RyxGetDeviceID")(1, printer.queue->AnsiName().c_str(), id.data(), &size), 0);
        const CStmString served = channel.GetDeviceID(1, name.c_str());
        EXPECT_EQ(Narrow(std::wstring(served.c_str())), std::string(id.data()));
        EXPECT_FALSE(served.IsEmpty());
        const int32_t handle = channel.OpenChannel();
        ASSERT_GT(handle, 0);
        uint32_t needed = 0;
        EXPECT_EQ(channel.RyxGetStatus(handle, nullptr, &needed), RYXER_BUFFERSIZE);
        std::vector<uint8_t> reply(needed + 1, 0);
        uint32_t got = needed;
        ASSERT_GT(channel.RyxGetStatus(handle, reply.data(), &got), 0);
        reply.resize(got);
        std::vector<uint8_t> expected(4096);
        const int32_t n = KvEmuStatusReply(printer.queue->AnsiName().c_str(), expected.data(), 4096);
        ASSERT_GT(n, 0);
        expected.resize(static_cast<size_t>(n));
        EXPECT_EQ(reply, expected);
        // A server that claims more bytes than the buffer holds: the size stays the buffer's.
        g_overstateSize = true;
        uint32_t claimed = needed;
        std::vector<uint8_t> again(needed, 0);
        EXPECT_GT(channel.RyxGetStatus(handle, again.data(), &claimed), 0);
        g_overstateSize = false;
        EXPECT_EQ(claimed, needed);
        channel.CloseChannel();
    }
    EXPECT_EQ(RyxApiBase()->m_bPtp, 0u) << "the last attachment released the server";
    EXPECT_EQ(g_releases.load(), 1);
    const std::string text = Trace();
    EXPECT_NE(text.find("Enter  : RYXAPI_RPC_RyxGetStatus"), std::string::npos) << text;
    EXPECT_NE(text.find("Exit CRyxapiRpcIF::CompareVersion(3) result : 1"), std::string::npos) << text;
}

// The roads not taken: a server of another Windows version, a computer that does not answer
// (its fault ends the call), this computer's own name, a local queue name.
TEST_F(RpcRoad, TheServerIsUsedOnlyWhereItFits) {
    wchar_t computer[16] = {};
    DWORD length = 16;
    GetComputerNameW(computer, &length);
    const struct {
        std::wstring computer;  // empty: the queue's own name
        unsigned long major, minor;
        bool serve;             // the emulated platform binds the computer to the test's server
        int questions;          // version questions the server answered
        const char* traced;
    } cases[] = {
        {kRemote, 6, 1, true, 1, "Illegal S/C version"},
        {kRemote, 10, 0, true, 1, "Illegal S/C version"},
        {L"KVGONE" + stmtest::kPid, 5, 0, false, 0, "Error  : RYXAPI_RPC_GetServerOsVer"},
        {computer, 5, 0, true, 0, nullptr},
        {L"", 5, 0, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        const std::wstring name = c.computer.empty() ? printer.queue->Name() : Shared(c.computer);
        StmContext().printerName = name.c_str();
        g_serverMajor = c.major;
        g_serverMinor = c.minor;
        g_versionQuestions = 0;
        DeleteFileW(trace.c_str());
        KvPeServeRpcServerLocally(nullptr);
        // Served: bound to the test's server; else the binding goes to the named computer.
        if (c.serve) KvPeServeRpcServerLocally(c.computer.empty() ? kRemote.c_str() : c.computer.c_str());
        {
            CRyxApi api;
            EXPECT_EQ(RyxApiBase()->m_bPtp, 0u) << Narrow(name);
        }
        EXPECT_EQ(g_versionQuestions.load(), c.questions) << Narrow(name);
        EXPECT_EQ(g_initializations.load(), 0) << Narrow(name);
        if (c.traced != nullptr) {
            EXPECT_NE(Trace().find(c.traced), std::string::npos) << Narrow(name) << "\n" << Trace();
        }
    }
}

// The job-progress road: an EMF job despooled on the sharing computer is followed through that
// computer's job-progress server, a process of its own over the job-progress module stand-in.
// The hand-shake goes through two named events; the server's end is waited for.
class ProgressServer {
public:
    ProgressServer(const std::wstring& endpoint, DWORD job, DWORD done, DWORD total, const std::wstring& document) {
        const std::wstring tag = stmtest::kPid + L"_" + std::to_wstring(++s_count);
        m_ready = CreateEventW(nullptr, TRUE, FALSE, (L"KvProgressReady_" + tag).c_str());
        m_stop = CreateEventW(nullptr, TRUE, FALSE, (L"KvProgressStop_" + tag).c_str());
        m_log = kvtest::TestFolder() + L"\\progress_server_" + tag + L".log";
        DeleteFileW(m_log.c_str());
        std::wstring command = L"\"" + std::wstring(CProgressModule::LocalModulePath(L"KvProgressServer.exe").c_str()) +
                               L"\" " + endpoint + L" KvProgressReady_" + tag + L" KvProgressStop_" + tag + L" \"" + m_log +
                               L"\" " + std::to_wstring(job) + L" " + std::to_wstring(done) + L" " +
                               std::to_wstring(total) + L" \"" + document + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process)) {
            CloseHandle(m_process.hThread);
            // Ready, or ended before it listened.
            const HANDLE either[] = {m_ready, m_process.hProcess};
            m_listening = WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
        }
    }
    ~ProgressServer() {
        Stop();
        CloseHandle(m_ready);
        CloseHandle(m_stop);
    }
    bool Listening() const { return m_listening; }
    // Stops the server, waits for its end; its exit code.
    DWORD Stop() {
        if (m_process.hProcess == nullptr) return m_exit;
        SetEvent(m_stop);
        WaitForSingleObject(m_process.hProcess, INFINITE);
        GetExitCodeProcess(m_process.hProcess, &m_exit);
        CloseHandle(m_process.hProcess);
        m_process.hProcess = nullptr;
        return m_exit;
    }
    std::string Log() const { return kvtest::ReadTestFile(m_log); }

private:
    static inline int s_count = 0;
    HANDLE m_ready = nullptr, m_stop = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_listening = false;
    DWORD m_exit = 1;
    std::wstring m_log;
};

TEST(ProgressRpcRoad, AnEmfJobOfASharedPrinterIsFollowedThroughItsComputersServer) {
    const std::wstring remote = L"KVPROG" + stmtest::kPid;
    const std::wstring endpoint = L"kvprog_" + stmtest::kPid;
    const std::wstring shared = L"\\\\" + remote + L"\\KV470 progress";
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    ASSERT_NO_FATAL_FAILURE(stmtest::AddEmfDespoolingQueue(spooler, shared));
    const DWORD emf = stmtest::AddFakeJob(spooler, shared, L"photo", L"NT EMF 1.008");
    ASSERT_EQ(KvPeServeRpcServerLocally(remote.c_str()), KVPE_OK);
    struct Unserve {
        ~Unserve() { KvPeServeRpcServerLocally(nullptr); }
    } unserve;

    const DWORD job = 40 + emf, done = 3, total = 7;
    ProgressServer server(endpoint, job, done, total, L"Proof print");
    ASSERT_TRUE(server.Listening());
    const uint32_t wait = 0x24, progress[2] = {5, 9};
    {
        CProgressModule module;
        void* instance = module.QYMA_Load(kProgressModuleDefault, shared.c_str(), emf, endpoint.c_str());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(module.GetRoad(), CProgressModule::kRpc);
        const HANDLE open = module.QYMA_Open(shared.c_str(), L"USB001", 2, 0x0102A0B0);
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(module.QYMA_Test(open));
        EXPECT_EQ(module.QYMA_GetCurrentJob(open), job);
        // The module's answers come back through the server.
        uint32_t read[2] = {};
        DWORD got = 0;
        ASSERT_TRUE(module.QYMA_GetJobInfo(open, job, 103, read, sizeof(read), &got));
        EXPECT_EQ(got, 8u);
        EXPECT_EQ(read[0], done);
        EXPECT_EQ(read[1], total);
        wchar_t document[80] = {};
        ASSERT_TRUE(module.QYMA_GetJobInfo(open, job, 23, document, sizeof(document), &got));
        EXPECT_EQ(std::wstring(document), L"Proof print");
        // A read without a buffer reads into the placeholder's 15 bytes.
        EXPECT_TRUE(module.QYMA_GetJobInfo(open, job, 3, nullptr, 0, &got));
        EXPECT_EQ(got, 4u);
        // Written job information: its size by type, or the placeholder.
        EXPECT_TRUE(module.QYMA_SetJobInfo(open, job, 203, &wait));
        EXPECT_TRUE(module.QYMA_SetJobInfo(open, job, 103, progress));
        EXPECT_TRUE(module.QYMA_SetJobInfo(open, job, 23, L"ignored"));
        EXPECT_TRUE(module.QYMA_SetJobInfo(open, job, 201, nullptr)) << "the placeholder stands in for no data";
        EXPECT_TRUE(module.QYMA_StartProgress(open, job));
        EXPECT_TRUE(module.QYMA_TestJob(open, job));
        EXPECT_FALSE(module.QYMA_TestJob(open, job)) << "the job's one pass is over";
        EXPECT_TRUE(module.QYMA_EndProgress(open, job));
        EXPECT_TRUE(module.QYMA_Close(open));
        EXPECT_EQ(module.QYMA_Free(instance), 1);
        EXPECT_FALSE(module.QYMA_Test(open)) << "the client is dropped after the server's instance is freed";
    }
    ASSERT_EQ(server.Stop(), 0u);
    const std::string log = server.Log();
    const std::string queue = "KV470 progress";
    const std::string expected = "Load " + Narrow(shared) + " qyipgi10.dll\n"
                                 "Open " + queue + " USB001 2 4 b0a00201\n"
                                 "GetJobInfo " + std::to_string(job) + " 103 8\n"
                                 "GetJobInfo " + std::to_string(job) + " 23 160\n"
                                 "GetJobInfo " + std::to_string(job) + " 3 15\n"
                                 "SetJobInfo " + std::to_string(job) + " 203 4 24000000\n"
                                 "SetJobInfo " + std::to_string(job) + " 103 8 0500000009000000\n"
                                 "SetJobInfo " + std::to_string(job) + " 23 15 51594d415f44554d4d595f44415441\n"
                                 "SetJobInfo " + std::to_string(job) + " 201 15 51594d415f44554d4d595f44415441\n"
                                 "Free\n"
                                 "-- module --\n"
                                 "Open 2 16949424\n";
    EXPECT_EQ(log.substr(0, expected.size()), expected) << log;
    const std::string j = std::to_string(job);
    for (const std::string& line : {"SetJobInfo " + j + " 203 0x24", "SetJobInfo " + j + " 103 0x5", "StartProgress " + j,
                                   "EndProgress " + j, std::string("Close")})
        EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
}

// Without a server on the sharing computer the job has no instance, and no local module stands in.
TEST(ProgressRpcRoad, AServerThatIsNotThereGivesNoInstance) {
    const std::wstring remote = L"KVNOPROG" + stmtest::kPid;
    const std::wstring shared = L"\\\\" + remote + L"\\KV470 progress";
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
    ASSERT_NO_FATAL_FAILURE(stmtest::AddEmfDespoolingQueue(spooler, shared));
    const DWORD emf = stmtest::AddFakeJob(spooler, shared, L"photo", L"NT EMF 1.008");
    ASSERT_EQ(KvPeServeRpcServerLocally(remote.c_str()), KVPE_OK);  // bound locally, where nobody listens
    CProgressModule module;
    EXPECT_EQ(module.QYMA_Load(kProgressModuleDefault, shared.c_str(), emf, (L"kvnoprog_" + stmtest::kPid).c_str()), nullptr);
    EXPECT_EQ(module.GetRoad(), CProgressModule::kRpc);
    EXPECT_EQ(module.QYMA_Open(shared.c_str(), L"USB001", 2, 1), nullptr);
    EXPECT_FALSE(module.QYMA_Test(nullptr));
    KvPeServeRpcServerLocally(nullptr);
}

}  // namespace
