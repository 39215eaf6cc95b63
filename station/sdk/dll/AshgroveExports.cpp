// The 24 QRM_ exports of Ashgrove.dll: the API layer's checks in each call's order (every
// refusal is -1; the detail codes -2000 ... -2006 are only logged), then the SDK main object
// and the printer objects.
#include "station/sdk/AshgroveApi.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMLockRules.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMSDKMain.h"
#include "station/sdk/QRMYotAccessor.h"
#include "station/sdk/dll/AshgroveApp.h"

#include <objbase.h>

#include <cwchar>

namespace {

constexpr const wchar_t* kSDKVersion = L"4.3.0.4350";

uint32_t HandleNumber(const void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// The printer object of a handle (held for the call), or -1 with its detail logged.
int Printer(const void* handle, std::shared_ptr<CQRMPrinter>& out)
{
    const int result = AshgroveSDK().GetPrinterObject(HandleNumber(handle), out);
    if (result != QRMERROR_NO_ERROR || !out) {
        ZUL_LOG(2, "Error : %d : PrinterHandle=%d", QRMERROR_DETAIL_HANDLE_RANGE, static_cast<int>(HandleNumber(handle)));
        return QRMERROR_PARAMETER;
    }
    return QRMERROR_NO_ERROR;
}

int Out(int result, const std::shared_ptr<CQRMPrinter>& printer)
{
    if (result == QRMERROR_NO_ERROR) ZUL_LOG(5, "NO ERROR");
    ZUL_LOG_W(3, L"OUT %d [%ls]", result, printer ? printer->PrinterName().c_str() : L"");
    return result;
}

bool ValidReadId(int32_t id)
{
    return (id >= 0 && id <= 7) || id == 9 || id == 100 || id == 101 || id == 102 || id == 107 || id == 108;
}
bool ValidWriteId(int32_t id)
{
    return id == 2 || id == 5 || id == 6 || id == 8 || id == 10 || (id >= 100 && id <= 106);
}
bool ValidMaintenanceId(int32_t id) { return (id >= 0 && id <= 6) || id == 100 || id == 101; }

}  // namespace

extern "C" {

int __cdecl QRM_InitInstance(void)
{
    ZUL_LOG(3, "IN");
    CoInitialize(nullptr);
    return QRMERROR_NO_ERROR;
}

int __cdecl QRM_ExitInstance(void)
{
    ZUL_LOG(3, "IN");
    CoUninitialize();
    return QRMERROR_NO_ERROR;
}

int __cdecl QRM_OpenPrinterEx(const wchar_t* printerName, void** handle, QRMEventCallback onEvent,
                              QRMFinishPrintCallback onPrint, QRMFinishMaintenanceCallback onMaintenance,
                              QRMFinishInitializeCallback onInitialize, QRMChangeStateCallback2 onChangeState,
                              uint32_t flags)
{
    const int result = AshgroveSDK().OpenPrinter(printerName, handle, onEvent, onPrint, onMaintenance, onInitialize,
                                                 onChangeState, flags);
    if (flags & 0x4) AshgroveApp().CloseInstanceMutex();
    if (result == QRMERROR_NO_ERROR) AshgroveApp().PrinterOpened();
    return result;
}

int __cdecl QRM_OpenPrinter(const wchar_t* printerName, void** handle, QRMEventCallback onEvent,
                            QRMFinishPrintCallback onPrint, QRMFinishMaintenanceCallback onMaintenance,
                            QRMFinishInitializeCallback onInitialize)
{
    return QRM_OpenPrinterEx(printerName, handle, onEvent, onPrint, onMaintenance, onInitialize, nullptr, 0);
}

int __cdecl QRM_ClosePrinter(void* handle)
{
    ZUL_LOG(3, "IN Handle[%d]", static_cast<int>(HandleNumber(handle)));
    const int result = AshgroveSDK().ClosePrinter(HandleNumber(handle));
    if (result == QRMERROR_NO_ERROR) AshgroveApp().PrinterClosed();
    return result;
}

int __cdecl QRM_EnumRegisteredPrinters(QRMRegisteredPrinter* buffer, uint32_t size, uint32_t* needed)
{
    return AshgroveSDK().EnumRegisteredPrinters(buffer, size, needed);
}

int __cdecl QRM_GetSDKVersion(wchar_t* buffer)
{
    if (buffer == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    wcsncpy(buffer, kSDKVersion, 16);
    buffer[15] = L'\0';
    ZUL_LOG_W(3, L"OUT %d SDKVersion[%ls]", 0, buffer);
    return QRMERROR_NO_ERROR;
}

int __cdecl QRM_GetPrinterStatus(void* handle, int32_t* state)
{
    ZUL_LOG(3, "IN Handle[%d]", static_cast<int>(HandleNumber(handle)));
    if (state == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->GetStatus(state), printer);
}

int __cdecl QRM_GetPrinterInformation(void* handle, int32_t id, void* record)
{
    ZUL_LOG(3, "IN Handle[%d] InfoID[%d] Parameter[%p]", static_cast<int>(HandleNumber(handle)), id, record);
    if (!ValidReadId(id)) {
        ZUL_LOG(2, "Error : %d : PrinterInfoID=%d", QRMERROR_DETAIL_ID_RANGE, id);
        return QRMERROR_PARAMETER;
    }
    if (record == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->GetPrinterInformation(id, record), printer);
}

int __cdecl QRM_SetPrinterInformation(void* handle, int32_t id, void* record)
{
    ZUL_LOG(3, "IN Handle[%d] InfoID[%d] Parameter[%p]", static_cast<int>(HandleNumber(handle)), id, record);
    if (!ValidWriteId(id)) {
        ZUL_LOG(2, "Error : %d : PrinterInfoID=%d", QRMERROR_DETAIL_ID_RANGE, id);
        return QRMERROR_PARAMETER;
    }
    if (record == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->SetPrinterInformation(HandleNumber(handle), id, record), printer);
}

int __cdecl QRM_PreparePrint(void* handle)
{
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->PreparePrint(1), printer);
}

// Exported under its type-encoded name only (Ashgrove.def).
int __cdecl AshgroveCancelPreparePrint(void* const handle)
{
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->PreparePrint(0), printer);
}

int __cdecl QRM_ResetEventEx(void* handle, int32_t eventCode, int32_t button)
{
    ZUL_LOG(3, "IN Handle[%d] EventCode[%d] Button[%d]", static_cast<int>(HandleNumber(handle)), eventCode, button);
    return AshgroveSDK().ResetEvent(HandleNumber(handle), eventCode, button);
}

int __cdecl QRM_ResetEvent(void* handle, int32_t eventCode) { return QRM_ResetEventEx(handle, eventCode, 1); }

int __cdecl QRM_PerformMaintenance(void* handle, int32_t id, void* parameter, void* result)
{
    ZUL_LOG(3, "IN Handle[%d] MaintenanceID[%d] Parameter[%p] Return[%p]", static_cast<int>(HandleNumber(handle)), id,
            parameter, result);
    if (!ValidMaintenanceId(id)) {
        ZUL_LOG(2, "Error : %d : MaintenanceID=%d", QRMERROR_DETAIL_ID_RANGE, id);
        return QRMERROR_PARAMETER;
    }
    if ((id == 0 || id == 101) && parameter == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    if ((id == 2 || id == 3) && result == nullptr) {
        ZUL_LOG(2, "Error : %d : Parameter=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->PerformMaintenance(HandleNumber(handle), id, parameter, result, false, false), printer);
}

int __cdecl QRM_InitializePrinter(void* handle, uint16_t flags)
{
    ZUL_LOG(3, "IN Handle[%d] Flag[%04x]", static_cast<int>(HandleNumber(handle)), flags);
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return Out(printer->InitializePrinter(HandleNumber(handle), flags), printer);
}

int __cdecl QRM_BeginJob(void* handle, DEVMODEW* devmode, uint32_t* jobId, QRMPrintCompletionCallback callback,
                         HDC printDC, QRMPrintSettingEX* settings)
{
    ZUL_LOG(3, "IN Handle[%d] pDevmode[%p] pJobID[%p] NotifyPrintCompletionEx[%p] pPrintDC[%p] pExReserve[%p]",
            static_cast<int>(HandleNumber(handle)), static_cast<void*>(devmode), static_cast<void*>(jobId),
            reinterpret_cast<void*>(callback), static_cast<void*>(printDC), static_cast<void*>(settings));
    if (handle == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != in_pPrinterHandle");
        return QRMERROR_PARAMETER;
    }
    if (jobId == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != out_pJobID");
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->BeginJob(HandleNumber(handle), devmode, jobId, callback, printDC, settings);
    ZUL_LOG_W(3, L"BeginJob() in_pPrinterHandle[%d] out_pJobID[%d] nResult[%d] [%ls]",
              static_cast<int>(HandleNumber(handle)), static_cast<int>(*jobId), result, printer->PrinterName().c_str());
    CQRMYotAccessor::OutputLogDevmode(devmode, printer->PrinterName().c_str(), AshgroveSDK().Flags());
    return result;
}

int __cdecl QRM_PrintRequest(void* handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* placement,
                             uint32_t copies, uint32_t* printId, DEVMODEW* devmode, uint8_t callbackOnly,
                             QRMOptionalDrawCallback draw, void* context)
{
    ZUL_LOG(3, "IN Handle[%d]", static_cast<int>(HandleNumber(handle)));
    if (jobId == 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "CQRMJob::UNREGISTERD_JOB_ID < in_nJobID");
        return QRMERROR_PARAMETER;
    }
    if (!callbackOnly) {
        if (kind >= 2) {
            ZULLogCheckBail(__FILE__, __LINE__, "in_eImageSource < 2");
            return QRMERROR_PARAMETER;
        }
        if (image == nullptr) {
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != in_pImage");
            return QRMERROR_PARAMETER;
        }
        if (kind == QRM_PRINT_IMAGE_SOURCE_FILE &&
            GetFileAttributesW(static_cast<const wchar_t*>(image)) == INVALID_FILE_ATTRIBUTES) {
            ZULLogCheckBail(__FILE__, __LINE__, "CFile::GetStatus((wchar_t*)in_pImage, st)");
            return QRMERROR_PARAMETER;
        }
    }
    if (copies < 1 || copies > 999) {
        ZULLogCheckBail(__FILE__, __LINE__, "((0 < in_nCopies) && (in_nCopies <= 999))");
        return QRMERROR_PARAMETER;
    }
    if (printId == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != out_pPrintID");
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->PrintRequest(HandleNumber(handle), jobId, kind, image, placement, copies, printId,
                                             devmode, callbackOnly != 0, draw, context);
    ZUL_LOG_W(3, L"PrintRequest() in_pPrinterHandle[%x] in_nJobID[%d] in_nCopies[%d] out_pPrintID[%d] nResult[%d] [%ls]",
              HandleNumber(handle), static_cast<int>(jobId), static_cast<int>(copies), static_cast<int>(*printId), result,
              printer->PrinterName().c_str());
    CQRMYotAccessor::OutputLogDevmode(devmode, printer->PrinterName().c_str(), AshgroveSDK().Flags());
    return result;
}

int __cdecl QRM_EndJob(void* handle, uint32_t jobId)
{
    if (jobId == 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "in_nJobID > CQRMJob::UNREGISTERD_JOB_ID");
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->EndJob(HandleNumber(handle), jobId);
    ZUL_LOG_W(3, L"EndJob() in_pPrinterHandle[%x] in_nJobID[%d] nResult[%d] [%ls]", HandleNumber(handle),
              static_cast<int>(jobId), result, printer->PrinterName().c_str());
    return result;
}

int __cdecl QRM_CancelJob(void* handle, uint32_t jobId)
{
    if (jobId == 0) {
        ZULLogCheckBail(__FILE__, __LINE__, "in_nJobID > CQRMJob::UNREGISTERD_JOB_ID");
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->CancelJob(HandleNumber(handle), jobId);
    ZUL_LOG_W(3, L"CancelJob() in_pPrinterHandle[%x] in_nJobID[%d] nResult[%d] [%ls]", HandleNumber(handle),
              static_cast<int>(jobId), result, printer->PrinterName().c_str());
    return result;
}

int __cdecl QRM_GetPrintingInformation(void* handle, QRMPrintingInformation* info)
{
    if (info == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != out_pPrintingInfo");
        return QRMERROR_PARAMETER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->GetPrintingInformation(HandleNumber(handle), info);
    ZUL_LOG_W(3, L"GetPrintingInformation() in_pPrinterHandle[%x] nSDKTotal[%d] nInSpooler[%d] nResult[%d] [%ls]",
              HandleNumber(handle), static_cast<int>(info->nSDKTotal), static_cast<int>(info->nInSpooler), result,
              printer->PrinterName().c_str());
    return result;
}

int __cdecl QRM_Lock(void* handle, uint32_t target)
{
    ZUL_LOG(3, "IN Handle[%d] eTarget[%x]", static_cast<int>(HandleNumber(handle)), target);
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    uint32_t current = 0;
    const int result = printer->Lock(target, &current);
    ZUL_LOG_W(3, L"Lock() in_pPrinterHandle[%x] in_eTarget[%d] uCurrent[%d] nResult[%d] [%ls]", HandleNumber(handle),
              static_cast<int>(target), static_cast<int>(current), result, printer->PrinterName().c_str());
    return result;
}

int __cdecl QRM_Unlock(void* handle, uint32_t target)
{
    ZUL_LOG(3, "IN Handle[%d] eTarget[%x]", static_cast<int>(HandleNumber(handle)), target);
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    const int result = printer->Unlock(target);
    ZUL_LOG_W(3, L"Unlock() in_pPrinterHandle[%x] in_eTarget[%d] nResult[%d] [%ls]", HandleNumber(handle),
              static_cast<int>(target), result, printer->PrinterName().c_str());
    return result;
}

int __cdecl QRM_CheckLock(void* handle, uint32_t target, int32_t* state)
{
    ZUL_LOG(3, "IN Handle[%d] eTarget[%x] peLockState[%p]", static_cast<int>(HandleNumber(handle)), target,
            static_cast<void*>(state));
    std::shared_ptr<CQRMPrinter> printer;
    if (Printer(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    if (state == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != out_peLockState");
        return QRMERROR_PARAMETER;
    }
    if (target != 1 && target != 2 && target != 4 && target != 8) {
        ZUL_LOG(1, "parameter error:%04x", target);
        return QRMERROR_PARAMETER;
    }
    uint32_t bits = 0;
    *state = printer->CheckLock(target, &bits);
    ZUL_LOG_W(3, L"CheckLock() in_pPrinterHandle[%x] in_eTarget[%d] nState[%d]", HandleNumber(handle),
              static_cast<int>(target), *state);
    return QRMERROR_NO_ERROR;
}

}  // extern "C"
