// Oakridge as the driver modules reach it: its path from the driver-information file's key,
// loaded by that path, every export bound by name.
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "platform/handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The checks run from finding the library to calling it. Those later steps depend on are ASSERTs
// and end the test, while the rest are EXPECTs and let it go on.
TEST(OakridgeModule, LoadedByItsDriverInformationKeyWithEveryExport) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    // Cuts at the last backslash, which goes too: C:\t\module_test.exe leaves C:\t, so the DLL
    // name is added below with its own separator.
    folder.erase(folder.find_last_of(L'\\'));
    std::string ini = oaktest::Fixture("DriverInfo.ini");
    oaktest::ReplaceAll(ini, "@OAKRIDGE@", oaktest::Narrow(folder) + "\\Oakridge.dll");
    const std::wstring iniPath = oaktest::WriteFile(L"driver\\KV470.INF.ini", ini);
    wchar_t path[MAX_PATH] = {};
    // The default is empty, so a missing key or section leaves path[0] zero and the next check
    // stops the test before LoadLibraryW gets an empty name.
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", kOakridgeDriverInfoKey, L"", path, MAX_PATH, iniPath.c_str());
    ASSERT_NE(path[0], 0);
    // The owner must outlive every function pointer taken below, since the pointers lead into the
    // loaded image.
    kv::platform::UniqueModule owner(LoadLibraryW(path));
    ASSERT_TRUE(owner);
    HMODULE module = owner.get();
    const char* names[] = {"GetHotFolderInfo", "WriteHotFolderJobInfo", "ZULGetLinkExDriver", "IsUsePrintManager",
                           "GetExDriverToolPath", "GetBRSFile", "GetColorBaseFile", "GetGrayAdjustFilePath", "CheckPrintSetting",
                           "GetCrossPageCutLength", "GetDriverMediaID", "ConvertID", "GetMaintenanceToolPath",
                           "GetCustomMediaHandle", "CloseCustomMediaHandle", "GetCustomMediaSummaryInfo",
                           "GetCustomMediaMediaNameInfo", "GetCustomMediaICCProfileInfo", "GetCustomMediaFileCachePath",
                           "LockStmOff", "UnLockStmOff"};
    // EXPECT with the name streamed lets one run list every missing export instead of stopping at
    // the first.
    for (const char* name : names) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // A few calls through the bound forms: what needs no installation answers as specified.
    auto unlock = reinterpret_cast<PFN_UnLockStmOff>(GetProcAddress(module, "UnLockStmOff"));
    auto open = reinterpret_cast<PFN_GetCustomMediaHandle>(GetProcAddress(module, "GetCustomMediaHandle"));
    auto close = reinterpret_cast<PFN_CloseCustomMediaHandle>(GetProcAddress(module, "CloseCustomMediaHandle"));
    auto summary = reinterpret_cast<PFN_GetCustomMediaSummaryInfo>(GetProcAddress(module, "GetCustomMediaSummaryInfo"));
    auto write = reinterpret_cast<PFN_WriteHotFolderJobInfo>(GetProcAddress(module, "WriteHotFolderJobInfo"));
    // Must end the test on a null pointer, because the calls below go straight through these
    // pointers.
    ASSERT_TRUE(unlock && open && close && summary && write);
    EXPECT_FALSE(unlock(nullptr));
    uint32_t count = 0;
    uint8_t exists = 0;
    EXPECT_EQ(summary(nullptr, nullptr, &count, &exists), -1004);
    // The opened handle is given back through the library's own close function.
    ZULCustomMediaHandle handle = open();
    EXPECT_NE(handle, nullptr);
    close(handle);
    EXPECT_EQ(write(nullptr), -1003);
}

}  // namespace
