// kvchain's Windows form prints from the blocks of the driver it installs for a queue of the
// prefix: for every media and colour, its command stream equals, byte for byte, the one it
// prints from the job-parameter builder's core blocks (the native form's) on the same page in
// the mode the installed driver's DEVMODE gives.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/handles.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs kvchain with the arguments, its output into `log`; the exit code, or -1 when it did not start.
int RunChain(const std::wstring& arguments, const std::wstring& log) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    kv::platform::UniqueHandle out(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return -1;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out.get();
    start.hStdError = out.get();
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + ProgramFolder() + L"kvchain.exe\" " + arguments;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, ProgramFolder().c_str(), &start,
                        &process))
        return -1;
    kv::platform::UniqueHandle thread(process.hThread), owner(process.hProcess);
    WaitForSingleObject(owner.get(), INFINITE);   // the program ends by itself; ctest bounds the test
    DWORD code = 0;
    GetExitCodeProcess(owner.get(), &code);
    return static_cast<int>(code);
}

TEST(KvchainInstalledDriver, EveryMediaAndColourPrintsTheBuildersStreamFromTheInstalledDriversBlocks) {
    const std::wstring folder = ProgramFolder();
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    for (const int media : {1, 2, 3})
        for (const int colour : {0, 3}) {
            const std::wstring job = L" --media " + std::to_wstring(media) + L" --colour " + std::to_wstring(colour) +
                                     L" --photo 300x96";
            SCOPED_TRACE(std::string(job.begin(), job.end()));
            const std::wstring installed = folder + L"kvchain_installed_" + id + L".prn";
            const std::wstring core = folder + L"kvchain_builder_" + id + L".prn";
            const std::wstring log = folder + L"kvchain_installed_" + id + L".log";
            const std::wstring coreLog = folder + L"kvchain_builder_" + id + L".log";
            ASSERT_EQ(RunChain(job + L" --out \"" + installed + L"\"", log), 0) << ReadAll(log);
            const std::string said = ReadAll(log);
            EXPECT_NE(said.find("blocks of the installed driver"), std::string::npos) << said;
            // The mode the installed driver's DEVMODE printed in, as the program reports it.
            ASSERT_EQ(said.rfind("mode ", 0), 0u) << said;
            const int mode = std::stoi(said.substr(5));
            ASSERT_TRUE(mode == 64 || mode == 80 || mode == 112) << said;
            ASSERT_EQ(RunChain(job + L" --blocks builder --mode " + std::to_wstring(mode) + L" --out \"" + core + L"\"", coreLog),
                      0)
                << ReadAll(coreLog);
            const std::string a = ReadAll(installed), b = ReadAll(core);
            EXPECT_GT(a.size(), 1000u);
            EXPECT_TRUE(a == b) << "the installed driver's stream (" << a.size() << " bytes) differs from the builder's ("
                                << b.size() << " bytes)";
            DeleteFileW(installed.c_str());
            DeleteFileW(core.c_str());
            DeleteFileW(log.c_str());
            DeleteFileW(coreLog.c_str());
        }
}

}  // namespace
