// Control interface of the Function Discovery stand-in (KvFunDisc.dll): the PnP instances a
// test lays out, what the caller asked, and the objects it has not released.
#pragma once

#include <windows.h>

extern "C" {

// One PnP instance: its friendly name and its addresses (count 0: the instance has no address
// property). Instances are listed in the order they were added.
void KvFunDiscAddDevice(const wchar_t* friendlyName, const wchar_t* const* addresses, DWORD count);
// Forgets the instances, the queries and the category asked.
void KvFunDiscReset(void);
// Queries executed, and the category of the last one created (empty before any).
int KvFunDiscQueryCount(void);
void KvFunDiscLastCategory(wchar_t* out, DWORD capacity);
// Objects handed out and not yet released.
LONG KvFunDiscLiveObjects(void);
// Registers the stand-in as the Function Discovery class of this process (CoRegisterClassObject,
// the calling thread's apartment, multithreaded in the tests); KvFunDiscRevoke undoes it.
HRESULT KvFunDiscRegister(void);
void KvFunDiscRevoke(void);

}
