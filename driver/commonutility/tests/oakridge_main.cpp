// The driver-side utility library's Windows tests: one program, which also serves as the other
// process of the multi-process cases (--child=...).
#include "driver/commonutility/Oakridge.h"
#include "driver/commonutility/tests/oakridge_fixture.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// What a child process does; its exit code is the result.
int RunChildAction(const std::wstring& action) {
    if (action == L"brs") {
        wchar_t compressed[1024] = {}, expanded[1024] = {};
        uint8_t exists = 0;
        return GetBRSFile(oaktest::Argument(L"queue").c_str(), 102, 202, compressed, expanded, &exists);
    }
    if (action == L"lock-hold" || action == L"lock-crash") {
        // Takes the lock, says so, waits to be told to go on, then unlocks (or ends holding it).
        ZULStmOffHandle handle = LockStmOff();
        if (handle == nullptr) return 2;
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, oaktest::Argument(L"ready").c_str());
        HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, oaktest::Argument(L"go").c_str());
        if (ready == nullptr || go == nullptr) return 3;
        SetEvent(ready);
        WaitForSingleObject(go, 60000);
        if (action == L"lock-crash") TerminateProcess(GetCurrentProcess(), 9);
        return UnLockStmOff(handle) ? 0 : 4;
    }
    return 100;
}

}  // namespace

int main(int argc, char** argv) {
    ZULSetFolderRootForTests(oaktest::Root());
    ZULSetPrinterDBObjectTagForTests(L"_oak" + oaktest::Argument(L"run") + (oaktest::Argument(L"run").empty() ? oaktest::Pid() : L""));
    const std::wstring child = oaktest::Argument(L"child");
    if (!child.empty()) return RunChildAction(child);
    oaktest::InstallSuite();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
