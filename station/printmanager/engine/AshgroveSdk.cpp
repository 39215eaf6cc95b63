/*
 * Forwards the print manager's SDK interface to the QRM functions and returns their results
 * unchanged. The object's lifetime brackets the SDK instance, so it must outlive the printers and
 * jobs opened through it. Arguments the interface does not offer are fixed here, mostly as null.
 */
#include "station/printmanager/engine/AshgroveSdk.h"

#include "station/sdk/AshgroveApi.h"

// The result is only stored. No later call checks it, so the owner has to look at InitResult()
// before opening a printer.
CAshgroveSdk::CAshgroveSdk() : m_nInit(QRM_InitInstance()) {}

CAshgroveSdk::~CAshgroveSdk()
{
    // Zero means the instance was made; after a failed start there is nothing to end.
    if (m_nInit == 0) QRM_ExitInstance();
}

int CAshgroveSdk::OpenPrinterEx(const wchar_t* name, void** printer, QRMEventCallback onEvent,
                                QRMFinishInitializeCallback onInitialize, uint32_t flags)
{
    // Only events and the end of initialisation are reported back; the null arguments leave the
    // other callbacks out.
    return QRM_OpenPrinterEx(name, printer, onEvent, nullptr, nullptr, onInitialize, nullptr, flags);
}

int CAshgroveSdk::ClosePrinter(void* printer) { return QRM_ClosePrinter(printer); }

int CAshgroveSdk::InitializePrinter(void* printer, uint16_t flags) { return QRM_InitializePrinter(printer, flags); }

int CAshgroveSdk::GetPrinterStatus(void* printer, int32_t* status) { return QRM_GetPrinterStatus(printer, status); }

int CAshgroveSdk::BeginJob(void* printer, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback)
{
    return QRM_BeginJob(printer, devMode, jobId, callback, nullptr, nullptr);
}

int CAshgroveSdk::PrintRequest(void* printer, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId)
{
    // One copy of the page file, centred, without a page DEVMODE or drawing function.
    return QRM_PrintRequest(printer, jobId, QRM_PRINT_IMAGE_SOURCE_FILE, pageFile, nullptr, 1, pageId, nullptr, 0,
                            nullptr, nullptr);
}

int CAshgroveSdk::EndJob(void* printer, uint32_t jobId) { return QRM_EndJob(printer, jobId); }

int CAshgroveSdk::CancelJob(void* printer, uint32_t jobId) { return QRM_CancelJob(printer, jobId); }

int CAshgroveSdk::SetPrinterInformation(void* printer, int32_t id, void* record)
{
    return QRM_SetPrinterInformation(printer, id, record);
}

int CAshgroveSdk::GetPrinterInformation(void* printer, int32_t id, void* record)
{
    // The record is untyped, so the caller must pass the structure that belongs to the id.
    return QRM_GetPrinterInformation(printer, id, record);
}

int CAshgroveSdk::ResetEventEx(void* printer, int32_t eventCode, int32_t button)
{
    return QRM_ResetEventEx(printer, eventCode, button);
}
