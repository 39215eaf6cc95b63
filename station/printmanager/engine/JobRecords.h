// The print manager's records of job folders and of the job list, and the SDK calls its engine
// makes, behind one small interface (bound to Ashgrove's functions in the program, scripted in
// tests).
#pragma once

#include "station/sdk/Ashgrove.h"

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
