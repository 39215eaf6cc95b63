/*
 * Turns a status record, alone or together with lock and maintenance state, into one SDK state
 * code; the record is consulted last.
 */
#include "station/sdk/QRMPrinterState.h"

#include "station/sdk/QRMLockRules.h"

int32_t QRMToPrinterState(bool connected, const QRMPrinterStatusRecord& status)
{
    // Also keeps the table index within its nine entries: an eState of -1 or 9 gives offline.
    if (!connected || !status.stStateValid || status.eState < 0 || status.eState > 8) return QRM_PRINTER_STATUS_OFFLINE;
    static const int32_t states[9] = {
        QRM_PRINTER_STATUS_ERROR,       QRM_PRINTER_STATUS_MAINTENANCE, QRM_PRINTER_STATUS_PRINTING,
        QRM_PRINTER_STATUS_READY,       QRM_PRINTER_STATUS_OFFLINE,     QRM_PRINTER_STATUS_MAINTENANCE,
        QRM_PRINTER_STATUS_BUSY,        QRM_PRINTER_STATUS_BUSY,        QRM_PRINTER_STATUS_POWERSAVE,
    };
    return states[status.eState];
}

int32_t QRMObjectPrinterState(int lockState, uint32_t lockBits, int32_t runningMaintenanceId, bool connected,
                              const QRMPrinterStatusRecord& status)
{
    // Tested ahead of the connection, so another process's lock shows even while the printer is
    // disconnected.
    if (lockState == QRM_LOCK_STATE_LOCKED_BY_OTHER) {
        return (lockBits & QRM_LOCK_TARGET_EXCLUSIVE) ? QRM_PRINTER_STATUS_LOCKED_EXCLUSIVE : QRM_PRINTER_STATUS_LOCKED;
    }
    if (runningMaintenanceId == 5) return QRM_PRINTER_STATUS_FIRMWAREUPDATE;
    if (runningMaintenanceId == 0 || runningMaintenanceId == 2 || runningMaintenanceId == 3) {
        return QRM_PRINTER_STATUS_MAINTENANCE;
    }
    // Other ids, such as 1 or 4, leave the state to the record.
    return QRMToPrinterState(connected, status);
}
