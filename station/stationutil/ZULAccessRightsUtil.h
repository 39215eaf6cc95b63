// Access rights: one account granted an access mask on a printer queue or a file-system object,
// by rewriting the object's discretionary access list.
#pragma once

#include <windows.h>

#include <vector>

// What the station grants everyone ("S-1-1-0"):
//   printer queues: use and administer (printing, and the printer-data writes of the registration
//   code and the SDK, which open with PRINTER_ACCESS_ADMINISTER); not delete, and not the rights
//   to change the queue's permissions or owner.
//   the hot folder: modify (read, write, run, delete inside), not permissions or owner.
constexpr DWORD ZULAccessMaskQueue = READ_CONTROL | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
constexpr DWORD ZULAccessMaskHotFolder = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
#define ZULAccountEveryone L"S-1-1-0"

// Grants the account (SID string) the mask on the object: a file-system path when
// isFileSystemObject, else a printer queue. true when the new list was stored; on any failure the
// object keeps its old list (one level-1 log line tells which call failed).
bool AddAccessRights(bool isFileSystemObject, const wchar_t* objectName, const wchar_t* accountSid, DWORD accessMask);
// The registration programs' form: everyone, the queue mask, on a printer queue.
bool AddAccessRights(const wchar_t* printerName);

// The rewrite itself, on a descriptor in memory: the old list's explicit entries for other
// accounts, then one allowed entry for the account (object and container inherit), then the
// old inherited entries unchanged; the inheritance control carried over. The new descriptor is
// self-relative, in out. false when a call failed (logged with the object name).
bool ZULRewriteDacl(PSECURITY_DESCRIPTOR oldDescriptor, PSID account, DWORD accessMask, std::vector<BYTE>& out,
                    const wchar_t* objectName = L"", const wchar_t* accountSid = L"");
