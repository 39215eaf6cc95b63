// The print manager's SDK calls bound to Ashgrove.dll's exports (the program links its import
// library): the instance for the life of the object, and each call passed on as it is.
#pragma once

#include "station/printmanager/engine/JobRecords.h"

class CAshgroveSdk : public IPrintManagerSdk {
public:
    // QRM_InitInstance; its result in InitResult().
    CAshgroveSdk();
    // QRM_ExitInstance when the instance was made.
    ~CAshgroveSdk() override;
    CAshgroveSdk(const CAshgroveSdk&) = delete;
    CAshgroveSdk& operator=(const CAshgroveSdk&) = delete;
    int InitResult() const { return m_nInit; }

    int OpenPrinterEx(const wchar_t* name, void** printer, QRMEventCallback onEvent,
                      QRMFinishInitializeCallback onInitialize, uint32_t flags) override;
    int ClosePrinter(void* printer) override;
    int InitializePrinter(void* printer, uint16_t flags) override;
    int GetPrinterStatus(void* printer, int32_t* status) override;
    int BeginJob(void* printer, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback) override;
    int PrintRequest(void* printer, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId) override;
    int EndJob(void* printer, uint32_t jobId) override;
    int CancelJob(void* printer, uint32_t jobId) override;
    int SetPrinterInformation(void* printer, int32_t id, void* record) override;
    int GetPrinterInformation(void* printer, int32_t id, void* record) override;
    int ResetEventEx(void* printer, int32_t eventCode, int32_t button) override;

private:
    int m_nInit;
};
