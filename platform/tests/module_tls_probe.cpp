// KvModuleTlsProbe.dll: a module that needs the static runtime's thread records (a thread_local,
// std::call_once, a thread of its own), as the suite's modules do when they are used.
#include <windows.h>

#include <mutex>
#include <thread>

namespace {
thread_local int t_calls = 0;
std::once_flag g_once;
int g_onceRuns = 0;
}  // namespace

extern "C" int KvProbeUseThreads()
{
    std::call_once(g_once, [] { ++g_onceRuns; });
    int inThread = 0;
    std::thread worker([&inThread] { inThread = ++t_calls; });
    worker.join();
    return ++t_calls + inThread + g_onceRuns;  // 1 + 1 + 1 on a fresh load
}
