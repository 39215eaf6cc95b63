// The maintenance tool's shared functions on Windows: message boxes by string id, the registered
// printers, and the saved error history.
#pragma once

#include "station/afx/afxwin.h"
#include "common/PrinterDBAccessor.h"
#include "station/maintenance/MainteHistory.h"
#include "station/maintenance/YotItemList.h"

#include <string>
#include <vector>

// A message box with the text and caption of the string table (an id without a string gives an
// empty text), owned by the owner's window (none when null); the button pressed.
int ShowMessageBox(CWnd* owner, UINT textId, UINT captionId, UINT type);
// The same with a text the caller built.
int ShowMessageBoxText(UINT captionId, CWnd* owner, const CString& text, UINT type);

// The registered printers in database order; false (logged) when the list cannot be read.
bool LoadRegisteredPrinterInfo(CPrinterDBAccessor* database, std::vector<ZULPrinterInfo>& list);

// Appends the paper types that the printer's driver offers, with their names in the language,
// through the printer-information SDK; false when the printer cannot be specified or its range
// not read (the list then holds what it held).
bool GetYotItemList(const CString& queueName, int languageId, std::vector<YotItem>& list);
// The name of the paper type in the printer's list; empty when the list cannot be read (false)
// or holds no such id (true).
bool FindPaperTypeName(const CString& queueName, int languageId, int32_t paperType, CString& name);

// Appends the files of the printer that belong to the data entry (the entry's folder, not
// recursive: regular files whose names contain "<entry's base name>_<serial number>" in any
// letter case). 0; the module list's error; -1004 for a null record; -1999 a failure listing.
int FindPrintSettingFiles(int dataId, const ZULPrinterInfo* printer, std::vector<std::wstring>& paths);
// Removes the printer's stored gray-adjustment, BRS cache and colour-base files (each failure
// logged, the next file follows). 0; -1004 for a null record; -1999 an unexpected failure.
int DeletePrintSettingFiles(const ZULPrinterInfo* printer);

// Whether the queues hold no job: source 1 every local queue, 0 the registered printers. True
// when the check could be made, *empty then 1 when every queue was empty (stops at the first
// queue with a job, 0).
bool CheckSpoolEmptyAll(int* empty, int source);

// Starts the program elevated ("runas", shown) with the parameters and waits for its end; true
// with its exit code when it was started, false (exit code untouched) when the shell could not
// start it or the user declined the elevation.
bool RunApplication(DWORD* exitCode, const CString& path, const CString& parameters);

// Writes the rows as the history file (UTF-16 LE with its byte-order mark), replacing the file.
bool WriteErrorHistory(const CString& path, const std::vector<ErrorHistoryRow>* fatal,
                       const std::vector<ErrorHistoryRow>* normal);

class CMCVariant;
class IMachineCtrlIF;

// The largest length in metres of the paper (driver id) at the width in mm: the module's paper
// table for a standard paper, the paper's own definition for a custom paper; false (logged) when
// it cannot be read (*maxLength then untouched).
bool GetPaperMaxLength(int32_t paperType, int32_t paperWidth, int32_t* maxLength);

// Reads the printer's error history through machine control: kind 1 the fatal page, 0 the normal
// pages. 0 with the entries in the result's data block; Reserve's error; the request's error;
// -1003 when the reply carries another tag.
int GetErrorHistoryFromMC(IMachineCtrlIF* machine, int kind, CMCVariant& result);

class CZULErrorTblUtil;
// Fills a normal row's error id and details from the error table by the entry's code (both empty
// when the code is outside the table or the table cannot be read).
void ConvertHistoryDataNormal(const CZULErrorTblUtil* table, uint32_t errorCode, ErrorHistoryRow& row);
