// The status values of a printer's target key (HKEY_CURRENT_USER): "Status" (the last reply),
// "Channel", "ComStatus", "ComStatus2", "ComStatus3". The printer is looked up by its name in
// the local list, or by its path in the network list when the name is empty.
#pragma once

#include <windows.h>

#include <cstdint>

// The DWORD "ComStatus"; 2 when missing; 1 when there is no target key or it does not open.
DWORD GetComStatus(const wchar_t* printerName, const wchar_t* printerPath);
void SetRegComStatus1(const wchar_t* printerName, const wchar_t* printerPath, DWORD value);
void SetRegComStatus2(const wchar_t* printerName, const wchar_t* printerPath, DWORD value);
void SetRegComStatus3(const wchar_t* printerName, const wchar_t* printerPath, DWORD value);
// 0 written; 1 no target key; 2 the key does not open.
int SetRegStatus(const wchar_t* printerName, const wchar_t* printerPath, const uint8_t* reply, uint32_t size,
                 uint32_t channelKind);
// The target key's path of the printer into path (260 characters); false when there is none.
bool StatusTargetKey(const wchar_t* printerName, const wchar_t* printerPath, wchar_t* path);
// The entry of the printer: found, else created (the defaults of the printer's own status module
// join when that module exists). 0 on success.
int RegisterTargetPrinter(const wchar_t* printerName, const wchar_t* portName, const wchar_t* modelId, bool* network,
                          wchar_t* path, bool* created);
