// SDK printer states and the state a status record gives.
#pragma once

#include "station/machinecontrol/PrinterStatusRecord.h"

#include <cstdint>

enum : int32_t {
    QRM_PRINTER_STATUS_READY = 0,
    QRM_PRINTER_STATUS_PRINTING = 1,
    QRM_PRINTER_STATUS_ERROR = 2,
    QRM_PRINTER_STATUS_BUSY = 3,
    QRM_PRINTER_STATUS_POWERSAVE = 4,         // ready to print
    QRM_PRINTER_STATUS_OFFLINE = 5,           // no valid status
    QRM_PRINTER_STATUS_MAINTENANCE = 6,
    QRM_PRINTER_STATUS_FIRMWAREUPDATE = 100,
    QRM_PRINTER_STATUS_LOCKED_EXCLUSIVE = 200,  // another process holds the lock with the exclusive target
    QRM_PRINTER_STATUS_LOCKED = 201,            // another process holds the lock without it
};

// The state from the connected flag and the record's state field.
int32_t QRMToPrinterState(bool connected, const QRMPrinterStatusRecord& status);
// The object's state: another process's lock first (lockState 2 with its bits), then a
// running firmware update (100) or cleaning / nozzle check (6), then the printer's.
int32_t QRMObjectPrinterState(int lockState, uint32_t lockBits, int32_t runningMaintenanceId, bool connected,
                              const QRMPrinterStatusRecord& status);
