// The program tools/tests/gtest_guard_test.py runs to see what tools/gtest-guard.py makes of real
// runs: cases that pass, skip or are disabled, and disabled ones that end the process with exit
// code 0 in the middle of the run, from the case's own thread or from another, that wait to be
// killed from outside, or that start this program again on one case; and one that names the Wine
// desktop it runs on (tools/wine-run's own-display runs).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

#include "platform/handles.h"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Under 32-bit Wine a process that ends while one of its threads is still starting (created, but
// not yet through its start-up with Wine's server) dies on a segmentation fault, exit code 139,
// after it has printed everything: the signal by which the server ends that thread finds the
// thread's segment registers not yet set up, and Wine's signal handler faults. GoogleTest starts
// such a thread itself, the watcher of a thread's results, when a thread first reports a result
// (a skip, a failure), and this program's cases end within a millisecond of it. So the program
// ends only once every thread it has is running: a thread counts itself in when it starts (this
// program's TLS callback, which Windows and Wine call in the new thread before its start routine)
// and out when it ends, and the end waits until the count covers every thread of the process.
std::atomic<long> g_runningThreads{0};

void NTAPI CountThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) ++g_runningThreads;
    if (reason == DLL_THREAD_DETACH) --g_runningThreads;
}

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK kv_probe_count_thread = CountThread;

// The threads of this process that the system lists, this one among them; 0 when it cannot tell.
long ThreadsOfThisProcess() {
    const kv::platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    long count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    return count;
}

// Returns once every other thread of the process has started; a thread that never counts itself
// in (one started without its attach) is given up on after some ten seconds.
void WaitUntilEveryThreadRuns() {
    for (int look = 0; look < 10000 && ThreadsOfThisProcess() - 1 > g_runningThreads; ++look) Sleep(1);
}

// Every ending of the program through GoogleTest's own end (each iteration's tear-down).
class EveryThreadRunsAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override { WaitUntilEveryThreadRuns(); }
};

[[maybe_unused]] ::testing::Environment* const kEveryThreadRunsAtTheEnd =
    ::testing::AddGlobalTestEnvironment(new EveryThreadRunsAtTheEnd);
#endif

[[noreturn]] void EndTheProcessWithZero() {
    std::fflush(stdout);
#ifdef _WIN32
    WaitUntilEveryThreadRuns();
    ExitProcess(0);
#else
    _exit(0);
#endif
}

TEST(Probe, Adds) { EXPECT_EQ(2 + 2, 4); }

TEST(Probe, Concatenates) { EXPECT_EQ(std::string("kv") + "470", "kv470"); }

TEST(Probe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

TEST(Probe, DISABLED_IsDisabled) { FAIL() << "a disabled case ran"; }

TEST(ProbeEnd, DISABLED_EndsTheProcess) { EndTheProcessWithZero(); }

TEST(ProbeEnd, DISABLED_EndsTheProcessFromAnotherThread) {
    std::thread([] { EndTheProcessWithZero(); }).detach();
    std::this_thread::sleep_for(std::chrono::seconds(60));
    FAIL() << "the process was not ended";
}

// Prints a line and waits until it is killed; fails after a minute.
TEST(ProbeEnd, DISABLED_WaitsToBeKilled) {
    std::printf("probe: waiting to be killed\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    FAIL() << "the process was not killed";
}

// Runs this program again on Probe.Adds, its output on the same standard output.
TEST(ProbeChild, RunsThisProgramOnOneCase) {
#ifdef _WIN32
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=Probe.Adds";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::fflush(stdout);
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
#else
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    std::fflush(stdout);
    EXPECT_EQ(std::system((std::string("'") + self + "' --gtest_filter=Probe.Adds").c_str()), 0);
#endif
}

#ifdef _WIN32
// The desktop this program runs on and its command line, for tools/wine-run's own-display runs.
TEST(ProbeDesktop, DISABLED_NamesItsDesktop) {
    wchar_t name[256] = {};
    ASSERT_TRUE(GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name, sizeof(name), nullptr));
    std::printf("probe: desktop %ls\n", name);
    std::printf("probe: command line %ls\n", GetCommandLineW());
}

#endif

}  // namespace
