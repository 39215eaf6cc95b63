// Garroway.exe as the edition-B driver starts it: "-STM -P:" and a queue name hands the printer
// over (to no running print manager here) and ends with -100 before any single-instance check,
// so it never becomes the print manager itself; a start while another print manager of the
// session runs ends with -101.
#include "station/printmanager/startup/GarrowayRules.h"
#include "station/printmanager/startup/GarrowayStartup.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring BesideThisProgram(const wchar_t* name)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Runs the program; its exit code, or a value no run gives when it could not be started.
long RunGarroway(const std::wstring& arguments)
{
    const std::wstring exe = BesideThisProgram(KV_GARROWAY_EXE);
    std::wstring line = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 77777;
    // A guard only: the hand-over ends at once.
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 66666;
    if (waited == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &code);
    else ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<long>(static_cast<int>(code));
}

TEST(GarrowayProgram, AStartWithAPrinterToShowHandsOverAndEnds)
{
    EXPECT_EQ(RunGarroway(L"-STM \"-P:KV470 nobody's queue\""), -100);
    EXPECT_EQ(RunGarroway(L"/stm /p:other"), -100) << "options in any case, after - or /";
    EXPECT_EQ(::FindWindowW(L"GarrowayWindowClassKV470", nullptr), nullptr) << "it never became the print manager";
}

TEST(GarrowayProgram, ASecondStartEndsAtOnce)
{
    // This process holds the print manager's single-instance object, as a running one does.
    garroway::CSingleInstance running;
    ASSERT_FALSE(running.IsExecuted());
    EXPECT_EQ(RunGarroway(L""), garroway::kExitExecuted);
    EXPECT_EQ(::FindWindowW(L"GarrowayWindowClassKV470", nullptr), nullptr);
}

}  // namespace
