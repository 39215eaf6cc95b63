// Modules loaded and unloaded again and again in one process keep the process's TLS indexes:
// the suite's configuration modules of both editions and the SDK as an application loads them,
// and a test module that uses the static runtime's thread records before each unload.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// TLS indexes the process can still take.
int FreeTlsIndexes()
{
    std::vector<DWORD> taken;
    for (DWORD i; (i = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(i);
    for (DWORD i : taken) TlsFree(i);
    return static_cast<int>(taken.size());
}

using UseFn = int (*)();

// Loads the module `times` times, calls `use` (when named) each time, unloads it; the indexes
// lost, counted after a first load (the system libraries it brings stay loaded).
int IndexesLost(const wchar_t* module, const char* use, int times, int* result)
{
    HMODULE first = LoadLibraryW(module);
    if (!first) {
        ADD_FAILURE() << "cannot load " << std::string(module, module + wcslen(module)) << ": " << GetLastError();
        return -1;
    }
    FreeLibrary(first);
    const int before = FreeTlsIndexes();
    for (int i = 0; i < times; ++i) {
        HMODULE m = LoadLibraryW(module);
        if (!m) return -1;
        if (use) {
            const auto fn = reinterpret_cast<UseFn>(GetProcAddress(m, use));
            if (fn) *result = fn();
        }
        FreeLibrary(m);
    }
    return before - FreeTlsIndexes();
}

TEST(ModuleTls, ModulesLoadedAgainAndAgainGiveTheirTlsIndexesBack) {
    const wchar_t* tavisk = sizeof(void*) == 8 ? L"Tavisk64.dll" : L"Tavisk32.dll";
    const wchar_t* taviskex = sizeof(void*) == 8 ? L"Taviskex64.dll" : L"Taviskex32.dll";
    for (const wchar_t* module : {tavisk, taviskex, L"Ashgrove.dll"}) {
        SCOPED_TRACE(std::string(module, module + wcslen(module)));
        EXPECT_EQ(IndexesLost(module, nullptr, 20, nullptr), 0);
    }
}

TEST(ModuleTls, AModuleThatUsedThreadRecordsGivesItsIndexBack) {
    int result = 0;
    EXPECT_EQ(IndexesLost(L"KvModuleTlsProbe.dll", "KvProbeUseThreads", 50, &result), 0);
    EXPECT_EQ(result, 3) << "each load is a fresh module: its thread_local, its once and its thread";
}

}  // namespace
