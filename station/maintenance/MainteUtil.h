// The maintenance tool's shared functions on Windows: message boxes by string id, the registered
// printers, and the saved error history.
#pragma once

#include "layers/afx/afxwin.h"
#include "station/common/PrinterDBAccessor.h"
#include "station/maintenance/MainteHistory.h"

#include <vector>

// A message box with the text and caption of the string table (an id without a string gives an
// empty text), owned by the owner's window (none when null); the button pressed.
int ShowMessageBox(CWnd* owner, UINT textId, UINT captionId, UINT type);
// The same with a text the caller built.
int ShowMessageBoxText(UINT captionId, CWnd* owner, const CString& text, UINT type);

// The registered printers in database order; false (logged) when the list cannot be read.
bool LoadRegisteredPrinterInfo(CPrinterDBAccessor* database, std::vector<ZULPrinterInfo>& list);

// Writes the rows as the history file (UTF-16 LE with its byte-order mark), replacing the file.
bool WriteErrorHistory(const CString& path, const std::vector<ErrorHistoryRow>* fatal,
                       const std::vector<ErrorHistoryRow>* normal);
