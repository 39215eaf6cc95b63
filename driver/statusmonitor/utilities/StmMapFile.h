// The map files: shared tables (named file mappings on the paging file) by which status windows
// and preference dialogs of every process find out whether a window of the same kind already
// shows a printer. Two layouts: "StmV5MapFile_Ink" (1066-byte records, three window slots) and
// "StmV7MapFile_Ink" (1094-byte records, four). 500 records each; a record's first UTF-16 unit
// is 255 at the end of the used records, 0 for a free record inside them, else the record is in
// use.
//
// Every walk of a table holds that table's named mutex (the map name followed by "_Lock",
// waited on for at most kStmMapLockWaitMs), so two processes registering at the same moment
// see each other; record names are compared within their 520 characters only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr wchar_t kStmMapV5[] = L"StmV5MapFile_Ink";
constexpr wchar_t kStmMapV7[] = L"StmV7MapFile_Ink";
constexpr size_t kStmMapRecords = 500;
constexpr size_t kStmMapRecordV5 = 1066;
constexpr size_t kStmMapRecordV7 = 1094;
constexpr size_t kStmMapNameChars = 520;  // 1040 bytes, the terminator included
constexpr DWORD kStmMapLockWaitMs = 5000;

// Window types: 0 preferences dialog, 1 status window, 2, 3 and 5 the status-monitor programs.
enum StmMapResult { kStmMapRegistered = 0, kStmMapShown = 1, kStmMapFailed = 2 };

HANDLE CreateMapFileV5(const wchar_t* name);
HANDLE CreateMapFileV7(const wchar_t* name);
int CheckMapPrinter(HANDLE mapping, const wchar_t* keyName, int type, HWND own, HWND* window);
int CheckMapPrinterV5(HANDLE mapping, const wchar_t* keyName, int type, HWND own, HWND* window);
void DeleteMapPrinterV5(HANDLE mapping, const wchar_t* keyName, int type);
void DeleteMapPrinterV7(HANDLE mapping, const wchar_t* keyName, int type);

// The MapFileName of the printer's driver key, else "StmV5MapFile_Ink"; its length, 0 when it
// cannot be copied into the 260 characters of out.
int GetMapFileName(const wchar_t* keyName, wchar_t* out);
bool GetMapFileNameFromDriverKey(const wchar_t* printerName, wchar_t* out);
// 2 without an out mapping, without a map-file name or with a name that is neither layout's;
// otherwise the check's result, the mapping handle in mapping (null after 2).
int MultiExecuteCheck(const wchar_t* printerName, const wchar_t* portName, int type, HWND own, HWND* window,
                      HANDLE* mapping);
void DeleteMapPrinter(HANDLE mapping, const wchar_t* printerName, const wchar_t* portName, int type);
