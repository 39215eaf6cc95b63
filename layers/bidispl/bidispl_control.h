// Control interface of the spooler bidirectional stand-in (KvBidiSpl.dll): the answers a printer
// gives to each schema, refused bindings, and what the caller did.
#pragma once

#include <windows.h>

extern "C" {

// The answer of a printer to a schema: one output entry of the type (4 string, 5 text, 7 BLOB, or
// any other number) holding the bytes. A schema without an answer gives no entry.
void KvBidiSplSetAnswer(const wchar_t* printer, const wchar_t* schema, DWORD type, const void* data, ULONG size);
// Binding a printer: 0 any access is granted, 1 administrator access is refused (E_ACCESSDENIED),
// 2 every access is refused (E_ACCESSDENIED), 3 the printer is unknown (HRESULT of
// ERROR_INVALID_PRINTER_NAME).
void KvBidiSplSetBinding(const wchar_t* printer, int refusal);
// Forgets answers, bindings and counts.
void KvBidiSplReset(void);
// Binding attempts with an access (1 administrator, 2 user); requests sent; objects not released.
int KvBidiSplBindCount(DWORD access);
int KvBidiSplSendCount(void);
LONG KvBidiSplLiveObjects(void);
// Registers the stand-in's two classes as the bidirectional object and request of this process
// (the calling thread's apartment), so that CoCreateInstance makes them; KvBidiSplRevoke undoes it.
HRESULT KvBidiSplRegister(void);
void KvBidiSplRevoke(void);

}
