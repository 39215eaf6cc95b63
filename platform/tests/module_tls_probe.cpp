// KvModuleTlsProbe.dll: a test module that needs the thread library's records as the suite's
// modules do (a thread_local, std::call_once, a thread of its own with a thread_local that has a
// destructor), and reports what its static destructor found when it is unloaded.
#include <windows.h>

#include <mutex>
#include <thread>

namespace {

// The calls of each thread. The calling thread's holds no destructor: a thread_local with one
// keeps its module loaded until the thread ends (the C++ runtime takes a reference for it).
thread_local int t_calls = 0;

// The worker's, with a destructor, run when the worker ends.
struct WorkerRecord {
    int calls = 0;
    ~WorkerRecord() { calls = 0; }  // one of its own: the runtime runs it as the worker ends
};
thread_local WorkerRecord t_worker;

std::once_flag g_once;
int g_onceRuns = 0;

// The thread that last used the module, and where the module's static destructor reports at
// unload whether the thread library still finds that thread's record (the same thread id: 1)
// or has to make a new one (2: the module's TLS index was given back before its destructors).
std::thread::id g_user;
int* g_exitReport = nullptr;

struct AtUnload {
    ~AtUnload()
    {
        if (g_exitReport) *g_exitReport = std::this_thread::get_id() == g_user ? 1 : 2;
    }
} g_atUnload;

}  // namespace

// Uses the thread records: its thread_local, a once flag and `workers` threads of its own, each
// with a thread_local of its own. A fresh load returns 2 + workers on its first call: 1 call of
// this thread, 1 run of the once flag, 1 call of each worker.
extern "C" int KvProbeUseThreads(int workers)
{
    g_user = std::this_thread::get_id();
    std::call_once(g_once, [] { ++g_onceRuns; });
    int inWorkers = 0;
    for (int i = 0; i < workers; ++i) {
        std::thread worker([&inWorkers] { inWorkers += ++t_worker.calls; });
        worker.join();
    }
    return ++t_calls + g_onceRuns + inWorkers;
}

// The calls of the calling thread so far (its thread_local).
extern "C" int KvProbeThreadLocalCalls()
{
    g_user = std::this_thread::get_id();
    return ++t_calls;
}

// The module's static destructor reports at unload to `report`.
extern "C" void KvProbeReportExit(int* report) { g_exitReport = report; }
