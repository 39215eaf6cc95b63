// Holds a printer's cross-process state in a process of its own:
//   sdk_lock_holder PRINTER TARGET READY_EVENT   takes SDK lock target TARGET, sets the event,
//                                                waits until it is killed
//   sdk_lock_holder PRINTER stm READY_EVENT      turns the status monitor off, sets the event,
//                                                turns it on again when READY_EVENT_release is set
//   sdk_lock_holder --db ROOT TAG QUEUE SERIAL   registers a printer in the test's database (the
//                                                folder root and object tag of the test) and ends
//   sdk_lock_holder --mutex NAME READY_EVENT     holds the named mutex, sets the event, lets it go
//                                                and ends when READY_EVENT_release is set
#include "common/PrinterDBAccessor.h"
#include "common/ZULFolders.h"
#include "station/sdk/QRMLock.h"
#include "station/sdk/QRMSTMCounter.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {
bool Signal(const wchar_t* name)
{
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (ready == nullptr) return false;
    SetEvent(ready);
    CloseHandle(ready);
    return true;
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 6 && std::wstring(argv[1]) == L"--db") {
        ZULSetFolderRootForTests(argv[2]);
        ZULSetPrinterDBObjectTagForTests(argv[3]);
        CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
        if (db == nullptr) return 7;
        ZULPrinterInfo info{};
        wcsncpy(info.wstrQueueName, argv[4], 511);
        wcsncpy(info.wstrSerialNo, argv[5], 511);
        wcsncpy(info.wstrUSBID, L"KV47000001SERIAL01", 511);
        return db->AddPrinterInfo(info) ? 0 : 8;
    }
    if (argc == 4 && std::wstring(argv[1]) == L"--mutex") {
        const std::wstring release = std::wstring(argv[3]) + L"_release";
        HANDLE released = OpenEventW(SYNCHRONIZE, FALSE, release.c_str());
        HANDLE held = CreateMutexW(nullptr, TRUE, argv[2]);
        if (released == nullptr || held == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 9;
        if (!Signal(argv[3])) return 4;
        WaitForSingleObject(released, 60000);
        ReleaseMutex(held);
        CloseHandle(held);
        CloseHandle(released);
        return 0;
    }
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: sdk_lock_holder PRINTER TARGET|stm READY_EVENT\n");
        return 2;
    }
    if (std::wstring(argv[2]) == L"stm") {
        CQRMSTMCounter counter(argv[1]);
        if (counter.Switch(1, 1) != 0) return 3;
        const std::wstring release = std::wstring(argv[3]) + L"_release";
        HANDLE released = OpenEventW(SYNCHRONIZE, FALSE, release.c_str());
        if (released == nullptr || !Signal(argv[3])) return 4;
        WaitForSingleObject(released, 60000);
        CloseHandle(released);
        return counter.Switch(1, 0) == 0 ? 0 : 6;
    }
    try {
        CQRMLock lock(argv[1]);
        uint32_t bits = 0;
        const int result = lock.Lock(static_cast<eTarget>(wcstoul(argv[2], nullptr, 0)), &bits);
        if (result != 0) return 3;
        if (!Signal(argv[3])) return 4;
        Sleep(INFINITE);
    } catch (int) {
        return 5;
    }
    return 0;
}
