// The spooler's library bound on first use: a program that never talks to a queue never loads
// it, and the first spooler call loads it. The binding itself: exact arguments and results
// through the bound form, the caller's last error kept, and a missing library or function
// answered with the function's own failure value and ERROR_MOD_NOT_FOUND / ERROR_PROC_NOT_FOUND.
//
// This program holds no other test that calls the spooler: the first test must see a process
// that has not loaded the spooler's library yet.
#include "platform/emulated_forms.h"
#include "platform/spooler.h"
#include "platform/spooler_library.h"
#include "platform/system_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kv::platform::BindFailure;
using kv::platform::BoundFunction;
using kv::platform::SystemLibrary;

bool SpoolerLoaded() { return GetModuleHandleW(L"winspool.drv") != nullptr; }

TEST(SpoolerLibrary, LoadedAtTheFirstSpoolerCallAndNotBefore)
{
    ASSERT_FALSE(SpoolerLoaded()) << "the spooler's library was loaded before main";
    // The seams' records take the spooler functions' addresses without loading anything.
    const KvPlatformForms& forms = kv::platform::CurrentForms();
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    ASSERT_NE(nullptr, forms.OpenPrinterW);
    EXPECT_FALSE(SpoolerLoaded()) << "the seams loaded the spooler's library without a call";

    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(spooler.OpenPrinter(const_cast<LPWSTR>(L"KV no such queue"), &printer, &defaults));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), spooler.GetLastError())
        << "the system's own answer comes through the bound form";
    ASSERT_TRUE(SpoolerLoaded()) << "the first spooler call loads the library";
    EXPECT_EQ(GetModuleHandleW(L"winspool.drv"), kv::platform::SpoolerLibrary().Module());

    // A call through the system's declaration goes through the same binding.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(::OpenPrinterW(const_cast<LPWSTR>(L"KV no such queue"), &printer, &defaults));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), GetLastError());
}

// Functions of kernel32 and of a library that does not exist, bound as the spooler's are.
SystemLibrary g_kernel{L"kernel32.dll"};
SystemLibrary g_missing{L"kv_no_such_library.dll"};
constexpr char kGetCurrentProcessId[] = "GetCurrentProcessId";
constexpr char kLstrlenW[] = "lstrlenW";
constexpr char kMultiByteToWideChar[] = "MultiByteToWideChar";
constexpr char kNoSuchExport[] = "KvNoSuchExport";
constexpr char kCloseHandle[] = "CloseHandle";
constexpr char kCreateFileW[] = "CreateFileW";
constexpr char kGetPrinterDataExW[] = "GetPrinterDataExW";
constexpr char kGetCurrentThreadId[] = "GetCurrentThreadId";
SystemLibrary g_kernelForThreads{L"kernel32.dll"};

TEST(SystemLibrary, BoundFunctionsPassArgumentsAndResultsAndKeepTheLastError)
{
    using Pid = BoundFunction<decltype(&::GetCurrentProcessId), g_kernel, kGetCurrentProcessId, BindFailure::Zero>;
    SetLastError(1234);
    EXPECT_EQ(::GetCurrentProcessId(), Pid::Call());
    EXPECT_EQ(1234u, GetLastError()) << "binding at the first call leaves the caller's last error";

    using Length = BoundFunction<decltype(&::lstrlenW), g_kernel, kLstrlenW, BindFailure::Zero>;
    EXPECT_EQ(5, Length::Call(L"hello"));
    EXPECT_EQ(0, Length::Call(L""));

    // Six arguments: on a 32-bit stack the bound form takes them off as the function does.
    using Widen = BoundFunction<decltype(&::MultiByteToWideChar), g_kernel, kMultiByteToWideChar, BindFailure::Zero>;
    wchar_t out[8] = {};
    EXPECT_EQ(4, Widen::Call(CP_ACP, 0, "abc", -1, out, 8));
    EXPECT_EQ(std::wstring(L"abc"), out);
    static_assert(sizeof(void*) == 8 || kv::platform::StackBytes<decltype(&::MultiByteToWideChar)>::value == 24);
}

TEST(SystemLibrary, MissingLibraryOrFunctionAnswersWithTheFunctionsFailure)
{
    struct Case {
        const char* what;
        std::function<long long()> call;  // the result, widened
        long long failure;
        DWORD error;
    };
    using MissingClose = BoundFunction<decltype(&::CloseHandle), g_missing, kCloseHandle, BindFailure::Zero>;
    using MissingCreate = BoundFunction<decltype(&::CreateFileW), g_missing, kCreateFileW, BindFailure::MinusOne>;
    using MissingData = BoundFunction<decltype(&::GetPrinterDataExW), g_missing, kGetPrinterDataExW, BindFailure::ErrorCode>;
    using MissingHr = BoundFunction<HRESULT(WINAPI*)(LPCWSTR), g_missing, kNoSuchExport, BindFailure::HResult>;
    using NoExport = BoundFunction<decltype(&::CloseHandle), g_kernel, kNoSuchExport, BindFailure::Zero>;
    using NoExportData = BoundFunction<decltype(&::GetPrinterDataExW), g_kernel, kNoSuchExport, BindFailure::ErrorCode>;
    DWORD type = 0, needed = 0;
    BYTE data[4];
    const std::vector<Case> cases = {
        {"BOOL, no library", [] { return static_cast<long long>(MissingClose::Call(nullptr)); }, FALSE,
         ERROR_MOD_NOT_FOUND},
        {"handle, no library",
         [] {
             return static_cast<long long>(reinterpret_cast<INT_PTR>(
                 MissingCreate::Call(L"x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
         },
         -1, ERROR_MOD_NOT_FOUND},
        {"error code, no library",
         [&] {
             return static_cast<long long>(MissingData::Call(nullptr, L"k", L"v", &type, data, sizeof data, &needed));
         },
         ERROR_MOD_NOT_FOUND, ERROR_MOD_NOT_FOUND},
        {"HRESULT, no library", [] { return static_cast<long long>(MissingHr::Call(L"x")); },
         static_cast<long long>(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)), ERROR_MOD_NOT_FOUND},
        {"BOOL, no export", [] { return static_cast<long long>(NoExport::Call(nullptr)); }, FALSE, ERROR_PROC_NOT_FOUND},
        {"error code, no export",
         [&] {
             return static_cast<long long>(NoExportData::Call(nullptr, L"k", L"v", &type, data, sizeof data, &needed));
         },
         ERROR_PROC_NOT_FOUND, ERROR_PROC_NOT_FOUND},
    };
    for (const Case& c : cases) {
        for (int call = 0; call < 2; ++call) {  // the answer holds at every call, not only the first
            SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(c.failure, c.call()) << c.what << ", call " << call;
            EXPECT_EQ(c.error, GetLastError()) << c.what << ", call " << call;
        }
    }
    EXPECT_EQ(nullptr, g_missing.Module());
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), g_kernel.Module());
}

TEST(SystemLibrary, FirstCallsFromManyThreadsBindOnce)
{
    using Tid = BoundFunction<decltype(&::GetCurrentThreadId), g_kernelForThreads, kGetCurrentThreadId, BindFailure::Zero>;
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            if (Tid::Call() != ::GetCurrentThreadId()) ++wrong;
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(GetModuleHandleW(L"kernel32.dll"), g_kernelForThreads.Module());
}

}  // namespace
