// The suite's DLLs loaded and unloaded again and again in one process, as a long-running program
// loads them (an application opening the printing preferences, the spooler, the SDK's clients,
// the station's programs): each unload gives back the TLS indexes its runtime took, so the
// process never runs out of them (it aborted after some 1,088 loads), and an index a module
// still uses is never given back.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kLoads = 1500;  // more than the 1,088 indexes a process has

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The TLS indexes the process can still take.
int FreeTlsIndexes()
{
    std::vector<DWORD> taken;
    for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
    for (DWORD index : taken) TlsFree(index);
    return static_cast<int>(taken.size());
}

std::wstring Beside(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// Keeps the libraries the module brought into the process loaded (one more reference each, held
// to the end of the test program), as they are in a program that uses them: each load of the
// module is then the module's alone.
void KeepWhatItBrought(HMODULE module)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE) << GetLastError();
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        if (entry.hModule != module) LoadLibraryW(entry.szExePath);
    }
    CloseHandle(snapshot);
}

template <typename Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Module {
    const wchar_t* name64;
    const wchar_t* name32;
};

// Deliverables a long-running program loads and unloads again and again, one of each kind (each
// load maps the whole module afresh, some 1-4 ms under Wine): the driver's configuration module
// (an application's printing preferences, the spooler; edition B, which holds all of edition A's
// libraries), its raster module (loaded for each job), the SDK (for each client session) and the
// station's machine-control library.
const Module kDeliverables[] = {
    {L"Taviskex64.dll", L"Taviskex32.dll"},
    {L"Radwell.dll", L"Radwell32.dll"},
    {L"Ashgrove.dll", L"Ashgrove.dll"},
    {L"Dunmere.dll", L"Dunmere.dll"},
};

TEST(ModuleTls, EachDeliverableLoadedAndUnloadedAgainAndAgainKeepsTheProcesssTlsIndexes)
{
    for (const Module& m : kDeliverables) {
        const std::wstring path = Beside(sizeof(void*) == 8 ? m.name64 : m.name32);
        SCOPED_TRACE(Narrow(path));
        HMODULE first = LoadLibraryW(path.c_str());
        ASSERT_NE(first, nullptr) << GetLastError();
        ASSERT_NO_FATAL_FAILURE(KeepWhatItBrought(first));
        FreeLibrary(first);
        const int before = FreeTlsIndexes();
        int loaded = 0;
        for (; loaded < kLoads; ++loaded) {
            HMODULE module = LoadLibraryW(path.c_str());
            if (!module) break;
            FreeLibrary(module);
        }
        EXPECT_EQ(loaded, kLoads) << "a load failed: " << GetLastError();
        EXPECT_EQ(FreeTlsIndexes(), before) << "indexes lost over " << loaded << " loads";
        HMODULE again = LoadLibraryW(path.c_str());
        EXPECT_NE(again, nullptr) << "the module no longer loads: " << GetLastError();
        if (again) FreeLibrary(again);
    }
}

using UseFn = int (*)(int);
using CallsFn = int (*)();
using ReportFn = void (*)(int*);

// A module whose code used its thread records (a thread_local, a once flag, now and then a thread
// with a thread_local of its own) before each unload: each load is a fresh module, the thread
// library still finds the unloading thread's record in the module's last static destructor, and
// the index goes back after it.
TEST(ModuleTls, AModuleThatUsedItsThreadRecordsGivesItsIndexBackAfterItsLastDestructor)
{
    const std::wstring probe = Beside(L"KvModuleTlsProbe.dll");
    HMODULE first = LoadLibraryW(probe.c_str());
    ASSERT_NE(first, nullptr) << GetLastError();
    ASSERT_NO_FATAL_FAILURE(KeepWhatItBrought(first));
    FreeLibrary(first);
    const int before = FreeTlsIndexes();
    int staleUses = 0, wrongExits = 0;
    for (int i = 0; i < kLoads; ++i) {
        HMODULE module = LoadLibraryW(probe.c_str());
        ASSERT_NE(module, nullptr) << "load " << i << ": " << GetLastError();
        const int workers = i % 100 == 0 ? 1 : 0;  // a thread costs more than a load
        const int uses = Export<UseFn>(module, "KvProbeUseThreads")(workers);
        int exitReport = 0;
        Export<ReportFn>(module, "KvProbeReportExit")(&exitReport);
        FreeLibrary(module);
        if (uses != 2 + workers) ++staleUses;
        if (exitReport != 1) ++wrongExits;
        if (i == 0) {
            EXPECT_EQ(uses, 3) << "a fresh module: one call of this thread and of its worker, one run of its once flag";
            EXPECT_EQ(exitReport, 1) << "0: the module was not unloaded; 2: its static destructor found no record of "
                                        "this thread, the module's index was already given back";
        }
    }
    EXPECT_EQ(staleUses, 0) << "loads that found an earlier load's state";
    EXPECT_EQ(wrongExits, 0) << "unloads whose last destructor did not find its thread's record";
    EXPECT_EQ(FreeTlsIndexes(), before);
}

// A module that stays loaded keeps its index and its thread's records while other modules are
// loaded and unloaded around it and other code takes the indexes they gave back (an index given
// back by the wrong module would leave it a fresh record: its thread_local would start again).
TEST(ModuleTls, AModuleThatStaysLoadedKeepsItsThreadRecordsWhileOthersComeAndGo)
{
    // A second copy of the probe, under a name of its own, so that it is a module of its own.
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring kept =
        std::wstring(folder) + L"KvModuleTlsProbeKept" + std::to_wstring(GetCurrentProcessId()) + L".dll";
    ASSERT_TRUE(CopyFileW(Beside(L"KvModuleTlsProbe.dll").c_str(), kept.c_str(), FALSE)) << GetLastError();
    HMODULE stays = LoadLibraryW(kept.c_str());
    ASSERT_NE(stays, nullptr) << GetLastError();
    const auto calls = Export<CallsFn>(stays, "KvProbeThreadLocalCalls");
    EXPECT_EQ(calls(), 1);

    const std::wstring probe = Beside(L"KvModuleTlsProbe.dll");
    const std::wstring configuration = Beside(sizeof(void*) == 8 ? L"Tavisk64.dll" : L"Tavisk32.dll");
    for (int i = 0; i < 200; ++i) {
        HMODULE module = LoadLibraryW(probe.c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        Export<UseFn>(module, "KvProbeUseThreads")(i % 50 == 0 ? 1 : 0);
        FreeLibrary(module);
        HMODULE other = LoadLibraryW(configuration.c_str());
        ASSERT_NE(other, nullptr) << GetLastError();
        FreeLibrary(other);
        const DWORD taken = TlsAlloc();
        ASSERT_NE(taken, TLS_OUT_OF_INDEXES);
        TlsSetValue(taken, reinterpret_cast<void*>(static_cast<ULONG_PTR>(i + 1)));
        TlsFree(taken);
    }
    EXPECT_EQ(calls(), 2) << "the staying module's thread_local of this thread kept its count";
    int exitReport = 0;
    Export<ReportFn>(stays, "KvProbeReportExit")(&exitReport);
    FreeLibrary(stays);
    EXPECT_EQ(exitReport, 1);
    DeleteFileW(kept.c_str());
}

}  // namespace
