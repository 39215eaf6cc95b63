// Control of the job-progress module stand-in (qyipgi10.dll): named exports of the same module,
// for tests that load it from the folder where the status monitor finds it. State is per process.
#pragma once

#include <windows.h>

#include <cstdint>

// One job of the stand-in's printer.
struct KvJobProgressJob {
    DWORD moduleJobId;     // the module's job id (QYMA_GetCurrentJob); also the spooler's here
    DWORD identId;         // information type 3
    wchar_t document[80];  // type 23
    WORD paper[3];         // type 21
    wchar_t paperSource[80], mediaType[80], paperSize[80];  // types 24, 25, 26
    DWORD status;          // type 101: 0x10 paused (commands 1 and 2 set and clear it), 8 busy
    DWORD sheets[2];       // type 102
    DWORD progress[2];     // type 103
    DWORD info104;         // type 104, when has104
    DWORD has104;
    BYTE host[34];         // type 4
    DWORD wait;            // type 203: wait-reason bits (a write of 203 clears the bits written)
    DWORD inkSet[16];      // type 22 (64 bytes)
    DWORD passes;          // QYMA_TestJob answers 1 this many times, then the job has ended
    DWORD noHost;          // type 4 is refused (a job without host data)
};

extern "C" {
typedef void(__cdecl* PFN_KvJobProgressReset)(void);
typedef void(__cdecl* PFN_KvJobProgressAddJob)(const KvJobProgressJob* job);
// Sets the job's wait bits (type 203) or ends it (passes 0) while it runs.
typedef void(__cdecl* PFN_KvJobProgressSetWait)(DWORD moduleJobId, DWORD bits);
typedef void(__cdecl* PFN_KvJobProgressFinish)(DWORD moduleJobId);
// QYMA_Open gives no handle while refusing is set.
typedef void(__cdecl* PFN_KvJobProgressRefuseOpen)(int refuse);
// After the last job has ended, QYMA_Test and QYMA_GetCurrentJob go on reporting it this many times.
typedef void(__cdecl* PFN_KvJobProgressRepeatLast)(int times);
// The calls other than the polling ones ("Open <level> <job>", "SetJobInfo <job> <type> <value>",
// "StartProgress <job>", "EndProgress <job>", "Close"), one per line.
typedef int(__cdecl* PFN_KvJobProgressLog)(char* out, int size);
// How many reads of the information type were made.
typedef int(__cdecl* PFN_KvJobProgressReads)(DWORD type);
}
