// Registering the printers that are plugged in: the new-printer search, the printer queue
// creation with the EX-driver partner queues, printer replacement and the deletion of printers
// that cannot be reached (the registration programs' and the maintenance tool's source unit
// "ZUL_PrinterReplace"; its printer ports are in ZUL_PrinterReplace.h).
//
// Every printer of the model has a standard-driver queue, which prints, and an EX-driver queue
// ("Quintara KV470 EX" in the shipped module list: the definition value driver_name_ex) on a port
// of its own, joined by a link id (ZULDriverExLinkUtil.h). Results: 0, or
// -2, -3, -8, -12, -15, -16, -100, -202 as listed at each function.
#pragma once

#include "common/PrinterDBAccessor.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <windows.h>

#include <string>
#include <vector>

// The spooler's limit on printer names (characters): EX names are cut to it.
constexpr size_t kZULMaxPrinterNameChars = 220;
// Wait before the search: the spooler makes a just-plugged printer's queue after its device.
constexpr uint32_t kZULNewPrinterWaitMs = 5000;

// ---- new-printer search ----
// The printers of the model whose standard queue exists, which are present on USB, answer, and
// are not registered yet (by queue name), in queue enumeration order then USB list order. With
// add, each is entered in the database. Always 0.
int FindNewPrinter(CPrinterDBAccessor* db, bool add, std::vector<ZULPrinterInfo>& list);
// The queue's driver is the model's standard driver (definition key 1).
bool IsTargetModel(const wchar_t* queueName);
// Paper type, buzzer and power save from the printer's values to the SDK's (700, 0, 0 when a
// value has no conversion). Always 0.
int ConvertPrinterInfoFWtoQRMSDK(ZULPrinterInfo& info);

// ---- replacement and deletion ----
// The registered printers that cannot be reached (no machine-control instance, no status).
int ZUL_PR_GetReplaceCandidatePrinterInfoList(std::vector<ZULPrinterInfo>& list);
// Replaces the candidate (found by its SerialNo) by the first new printer: the new printer's
// queue takes the old queue's name and link id, the database entry the new serial and USB id.
// out receives the old record. 0, -8 (candidate unknown, new printer's status unreadable, no
// buffer), -2 (old record unreadable, no new printer, database not updated, replacement
// abandoned), -15, -16 (new printer busy), or a queue or EX-pass result.
int ZUL_PR_SetReplacePrinterSerial(const ZULPrinterInfo& candidate, ZULPrinterInfo& out);
// Deletes the queues and records of the printers that cannot be reached; count and list: them.
int ZUL_PR_DeletePrinter(int& count, std::vector<ZULPrinterInfo>& list);
// 0, -3 (cannot open), -12 (cannot delete).
int DeletePrinterQueue(const wchar_t* queueName);
// 0, -3 (cannot open or read), -8 (no buffer), -12 (name not taken, e.g. a queue of that name
// exists).
int RenamePrinterQueue(const wchar_t* queueName, const wchar_t* newName);

// ---- queue creation ----
// New printers entered and initialised, then the EX pass and the removal of unlinked EX queues.
// count: new printers, else EX queues made or linked.
int ZUL_PR_AddNewPrinter(int& count);
// Periodic nozzle check on, installed custom papers written. 0, -15, -12.
int WriteInitialSetting(const wchar_t* queueName);
// Gives every standard queue an EX partner (made, or an unlinked one of its name adopted).
// 0, -202 (access rights, no free port, a queue that could not be made), -100 (no free name).
int AddPrinterEx(int& count);
// Makes one EX queue on the port for the standard queue. false leaves the spooler's last error
// (ERROR_PRINTER_ALREADY_EXISTS when the name is taken).
bool AddPrinterExQueue(const wchar_t* name, const wchar_t* port, const ZULQueueLinkInfo& standard);
// The standard queue's attributes onto the EX queue.
bool CopyAttribute(HANDLE exQueue, const ZULQueueLinkInfo& standard);
// Deletes the EX queues that no standard queue is linked to; count: how many were listed.
int DeleteUnlinkedExDriverPrinters(int& count);

// The EX queue's name for a standard queue's name: "Quintara KV470" replaced by
// "Quintara KV470 EX", else " EX" appended; with suffix n > 1 " (n)" follows. Cut so that the
// whole stays within the spooler's limit.
std::wstring ZULMakeExQueueName(const std::wstring& standardName, int suffix);
