// Result codes of the print-job SDK (the QRM_ exports and the per-printer object).
#pragma once

enum : int {
    QRMERROR_NO_ERROR = 0,
    QRMERROR_PARAMETER = -1,                // argument out of range, unknown id or media
    QRMERROR_CLIENT_CREATE = -3,            // open failed
    QRMERROR_REQUEST = -7,                  // a printer request of an information read failed
    QRMERROR_PREPARE_PRINT = -9,
    QRMERROR_CANCEL_PREPARE_PRINT = -10,
    QRMERROR_RESET_EVENT = -11,
    QRMERROR_SET_INFORMATION = -12,         // a setting could not be written to the printer or the queue
    QRMERROR_MAINTENANCE = -13,
    QRMERROR_BUSY = -14,
    QRMERROR_INITIALIZE = -15,
    QRMERROR_DIFFERENT_STATUS = -16,
    QRMERROR_NOTNEED_FIRMUPDATE = -17,
    QRMERROR_INK_LOW = -18,
    QRMERROR_MAINTENANCE_BOX = -19,
    QRMERROR_NO_PAPER = -20,
    QRMERROR_OFFLINE = -21,
    QRMERROR_EXIST_JOBS = -22,
    QRMERROR_PRINTER_BUSY = -23,
    QRMERROR_NOZZLECHECK_OFF = -24,
    QRMERROR_CREATE_OBJECT = -200,
    QRMERROR_LOCKED = -1000,
    QRMERROR_LOCK_INITIALIZE = -1001,       // the lock's shared objects cannot be made
    QRMERROR_LOCKED_EXCLUSIVE = -1002,
};

// Details of refusals, logged (never returned by the exports).
enum : int {
    QRMERROR_DETAIL_OUT_OF_MEMORY = -1003,
    QRMERROR_DETAIL_ID_RANGE = -2002,       // an id out of range
    QRMERROR_DETAIL_THREAD = -2006,         // a worker thread could not be started
    QRMERROR_DETAIL_STM_WRITE = -1013,      // STMSetting could not be written (initialisation)
};
