// Holds a printer's SDK lock in a process of its own: sdk_lock_holder PRINTER TARGET READY_EVENT.
// Takes the target, sets the named event, and waits until it is killed.
#include "station/sdk/QRMLock.h"

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: sdk_lock_holder PRINTER TARGET READY_EVENT\n");
        return 2;
    }
    try {
        CQRMLock lock(argv[1]);
        uint32_t bits = 0;
        const int result = lock.Lock(static_cast<eTarget>(wcstoul(argv[2], nullptr, 0)), &bits);
        if (result != 0) return 3;
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        if (ready == nullptr) return 4;
        SetEvent(ready);
        CloseHandle(ready);
        Sleep(INFINITE);
    } catch (int) {
        return 5;
    }
    return 0;
}
