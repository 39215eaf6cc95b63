// The print manager's records of job folders and of the job list, and the SDK calls its engine
// makes, behind one small interface (bound to Ashgrove's functions in the program, scripted in
// tests).
#pragma once

#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMRequestStatus.h"  // the completion results

#include <windows.h>

#include <cstdint>

// One job folder as the controller knows it.
struct JOB_FOLDER_INFO {
    wchar_t strPath[260];       // the job folder
    SYSTEMTIME stSubmitted;     // from job.datRN (each field 0 when missing)
    SYSTEMTIME stCreated;       // the folder's creation time (UTC); the sort key
    int32_t nPageCount;         // pages 1 to N without a gap
    int32_t bEndOfDocument;     // 1 when "jobend.dat" exists
};

// One row of the job list.
struct JOB_LIST_INFO {
    int32_t nSpoolJobID;
    wchar_t strDocumentName[260];
    int32_t bPrinting;
    int32_t bCancel;
    int32_t nPagePrinted;
    int32_t nPageAll;
    int32_t nPaperWidthMM;
    SYSTEMTIME stSubmitted;  // UTC
};

// One paper type of the standard driver (from GetYotItemList): its display name and item id.
struct PAPER_TYPE_INFO {
    wchar_t strName[260];
    uint32_t nId;
};

// The SDK calls of the print road.
class IPrintSdk {
public:
    virtual ~IPrintSdk() = default;
    virtual int BeginJob(void* printer, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback) = 0;
    // One copy of the page file, centred, without a page DEVMODE.
    virtual int PrintRequest(void* printer, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId) = 0;
    virtual int EndJob(void* printer, uint32_t jobId) = 0;
    virtual int CancelJob(void* printer, uint32_t jobId) = 0;
    virtual int SetPrinterInformation(void* printer, int32_t id, void* record) = 0;
};

// The further SDK calls of the controller and the printer jobs: opening and closing a printer,
// its initialisation and its status.
class IPrintManagerSdk : public IPrintSdk {
public:
    // QRM_OpenPrinterEx without print, maintenance and state-change callbacks.
    virtual int OpenPrinterEx(const wchar_t* name, void** printer, QRMEventCallback onEvent,
                              QRMFinishInitializeCallback onInitialize, uint32_t flags) = 0;
    virtual int ClosePrinter(void* printer) = 0;
    virtual int InitializePrinter(void* printer, uint16_t flags) = 0;
    virtual int GetPrinterStatus(void* printer, int32_t* status) = 0;
    // The status dialog's and the ink information dialog's calls: an information record read
    // (ids 9, 107, 108), an event answered with a button (1 to 4).
    virtual int GetPrinterInformation(void* printer, int32_t id, void* record) = 0;
    virtual int ResetEventEx(void* printer, int32_t eventCode, int32_t button) = 0;
};

// The window messages of the print manager's engine.
constexpr UINT WM_GARROWAY_PRINT_RESULT = 0x402;  // main window: SDK handle, new PRINT_RESULT_INFO; dialog: 0, 0
constexpr UINT WM_GARROWAY_JOB_UPDATE = 0x403;    // main window: SDK handle, 0

// Posted with 0x402 to the main window after a print pass (the window deletes it): the pass's
// result and the document name of a job cancelled for it, else empty.
struct PRINT_RESULT_INFO {
    int32_t nResult;
    wchar_t strDocumentName[260];
};
// The result a printer job reports (with the document name) for a job that the SDK completed
// as failed, or as cancelled when no cancel was asked for: its folder and pages are kept.
constexpr int32_t kPrintResultJobFailed = -2;
