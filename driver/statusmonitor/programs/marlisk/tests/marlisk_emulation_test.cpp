// Marlisk.exe "/BSR", the status emulation, run as a process: one status read through the
// status module that the driver's DAT file names, and the values it leaves in the registry.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"

#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::layers::modules::kMarlisk;
using kv::layers::modules::kVantry;

DWORD RunMarlisk(const std::wstring& options) {
    std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" " + options;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
    kv::platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    WaitForSingleObject(pi.hProcess, 120000);  // the program's own end
    DWORD code = 259;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

std::vector<BYTE> Read(const std::wstring& key, const wchar_t* name, DWORD* type) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return {};
    kv::platform::UniqueHKey owner(raw);
    std::vector<BYTE> data(2048);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(raw, name, nullptr, type, data.data(), &size) != ERROR_SUCCESS) return {};
    data.resize(size);
    return data;
}

// The text of a REG_SZ value (written without its terminator; the registry may hand one back).
std::wstring Text(const std::vector<BYTE>& bytes) {
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
}

class MarliskEmulation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printer = new stmtest::TellvanePrinter(L"PgBsr", "KV470", "", "[KV470]\r\nPRNDLL = \"KvStmRecord.dll\"\r\n");
        stmtest::CopyBesideProgram(L"KvStmRecord.dll", printer->Folder());
        stmtest::CopyBesideProgram(L"KvStmRecordBare.dll", printer->Folder());
        stmtest::CopyBesideProgram(kVantry, printer->Folder());
    }
    static void TearDownTestSuite() {
        DeleteKey();
        stmtest::DeleteTargetKeysOf(printer->Name());
        delete printer;
        printer = nullptr;
    }
    static std::wstring Key() { return L"SOFTWARE\\Norda\\PRINTER\\" + printer->driver + L"\\" + printer->Name(); }
    static void DeleteKey() {
        HKEY raw = nullptr;
        const std::wstring parent = L"SOFTWARE\\Norda\\PRINTER\\" + printer->driver;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
        RegDeleteTreeW(raw, printer->Name());
        RegDeleteKeyW(raw, printer->Name());
        RegCloseKey(raw);
    }
    void SetUp() override {
        DeleteKey();
        DeleteFileW((printer->Folder() + L"\\KvStmRecord.ini").c_str());
    }
    static stmtest::TellvanePrinter* printer;
};
stmtest::TellvanePrinter* MarliskEmulation::printer = nullptr;

TEST_F(MarliskEmulation, AStatusReadLeavesTheReplyAndFlagTwo) {
    EXPECT_EQ(RunMarlisk(L"/BSR /P \"" + std::wstring(printer->Name()) + L"\""), 0u);
    DWORD type = 0;
    const auto status = Read(Key(), L"RYX_STATUS", &type);
    EXPECT_EQ(std::string(status.begin(), status.end()), "ST2 KV470 emulated");
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    const auto flag = Read(Key(), L"RYX_FLAG", &type);
    ASSERT_EQ(flag.size(), 4u);
    EXPECT_EQ(flag[0], 2);
    EXPECT_EQ(Read(Key(), L"RYX_TIME", &type).size(), 16u);
    EXPECT_EQ(Text(Read(Key(), L"RYX_DEBUG", &type)), L"Success to get Status");
}

TEST_F(MarliskEmulation, FailuresLeaveFlagOneAndTheirText) {
    struct Case {
        const wchar_t* module;
        const wchar_t* result;
        const wchar_t* text;
    } cases[] = {
        {L"KvStmRecord.dll", L"0", L"Failed to get Status"},
        {L"KvStmRecordBare.dll", nullptr, L"Failed to get Quorel Status Func Address"},
        {L"KvStmMissing.dll", nullptr, L"Failed to load Quorel Status Func DLL"},
    };
    CStmString dat;
    ASSERT_TRUE(CDatReader().GetDatFilePath(printer->Name(), dat));
    for (const Case& c : cases) {
        DeleteKey();
        WritePrivateProfileStringW(L"KV470", L"PRNDLL", (std::wstring(L"\"") + c.module + L"\"").c_str(), dat.c_str());
        WritePrivateProfileStringW(L"Results", L"PrGetPrinterStatus2", c.result, (printer->Folder() + L"\\KvStmRecord.ini").c_str());
        EXPECT_EQ(RunMarlisk(L"/BSR /P \"" + std::wstring(printer->Name()) + L"\""), 0u) << c.module;
        DWORD type = 0;
        const auto flag = Read(Key(), L"RYX_FLAG", &type);
        ASSERT_EQ(flag.size(), 4u) << c.module;
        EXPECT_EQ(flag[0], 1) << c.module;
        EXPECT_EQ(Text(Read(Key(), L"RYX_DEBUG", &type)), c.text) << c.module;
        EXPECT_TRUE(Read(Key(), L"RYX_STATUS", &type).empty()) << c.module;
    }
    WritePrivateProfileStringW(L"KV470", L"PRNDLL", L"\"KvStmRecord.dll\"", dat.c_str());
}

}  // namespace
