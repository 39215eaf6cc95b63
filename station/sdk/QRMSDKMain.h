// The process-wide object behind the SDK's exports: the registered printers read from the
// database, the handle table, the printer objects (one per queue, shared by the handles of
// that queue) and the callback manager.
//
// Printer objects are held by shared references: a call that looked a handle up keeps its
// object alive while it runs, so a refresh of the list or a close on another thread never
// destroys an object in use; an object is destroyed outside the main object's lock, so a
// close made from a callback cannot deadlock.
#pragma once

#include "common/PrinterDBAccessor.h"
#include "common/ZULErrorTblUtil.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMCallbackMgr.h"
#include "station/sdk/QRMPrinter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

enum : int {
    QRMERROR_UNKNOWN_PRINTER = -2,  // the name is not among the registered printers
    QRMERROR_DETAIL_HANDLE_RANGE = -2000,
    QRMERROR_DETAIL_NULL_ARGUMENT = -2001,
    QRMERROR_DETAIL_HANDLE_CLOSED = -2003,
};

class CQRMSDKMain {
public:
    CQRMSDKMain();
    ~CQRMSDKMain();
    CQRMSDKMain(const CQRMSDKMain&) = delete;
    CQRMSDKMain& operator=(const CQRMSDKMain&) = delete;

    int OpenPrinter(const wchar_t* printerName, void** handle, QRMEventCallback onEvent, QRMFinishPrintCallback onPrint,
                    QRMFinishMaintenanceCallback onMaintenance, QRMFinishInitializeCallback onInitialize,
                    QRMChangeStateCallback2 onChangeState, uint32_t flags);
    int ClosePrinter(uint32_t handle);
    // The printer object of an open handle (held for the caller), or -1.
    int GetPrinterObject(uint32_t handle, std::shared_ptr<CQRMPrinter>& out);
    // Replaces the printer list when the database changed (the objects and handles go).
    bool CheckPrinterDB();
    bool LoadRegisteredPrinterInfo(std::vector<ZULPrinterInfo>& out);
    int EnumRegisteredPrinters(QRMRegisteredPrinter* buffer, uint32_t size, uint32_t* needed);
    // Closes every printer (library exit).
    void CloseAll();
    // QRM_ResetEvent(Ex): the button must be one the error table allows for the code.
    int ResetEvent(uint32_t handle, int32_t eventCode, int32_t button);
    // Gives back a lock target of a handle's printer (the callbacks' post-process).
    int Unlock(uint32_t handle, uint32_t target);
    const CZULErrorTblUtil& ErrorTable() const { return m_errorTable; }

    uint32_t Flags() const { return m_nFlag; }
    size_t PrinterObjectCount();
    CQRMCallbackMgr& CallbackMgr() { return m_callbackMgr; }
    // Told +1 when a printer object outlives its last close (kept until a later call on another
    // thread) and -1 when it is destroyed: the library stays loaded for its threads meanwhile.
    void SetGraveyardHold(std::function<void(int)> hold) { m_graveyardHold = std::move(hold); }

private:
    int FindRegistered(const wchar_t* name);  // under m_lock
    // fromDelivery: called by the delivery thread between deliveries.
    void ClearGraveyard(bool fromDelivery = false);

    CQRMCallbackMgr m_callbackMgr;  // outlives the printers (declared first, destroyed last)
    CZULErrorTblUtil m_errorTable;  // the process's error-text table
    std::mutex m_lock;              // the API lock: everything below
    uint32_t m_nLastHandle = 0;
    std::map<uint32_t, std::shared_ptr<CQRMPrinter>> m_handles;  // a closed handle maps to null
    std::vector<std::shared_ptr<CQRMPrinter>> m_printers;
    // Printer objects whose last handle was closed on one of their own print threads or on the
    // callback thread (from a completion callback): destroyed by the next call on another thread.
    std::vector<std::shared_ptr<CQRMPrinter>> m_graveyard;
    std::function<void(int)> m_graveyardHold;
    std::map<CQRMPrinter*, int> m_references;  // open handles per object
    std::vector<ZULPrinterInfo> m_registered;
    CPrinterDBAccessor* m_pPrinterDBAccessor = nullptr;
    uint32_t m_nFlag = 0;
};
