// Result codes of machine control. Every routine returns a plain int: 0 on success, a negative
// code on failure.
#pragma once

enum : int {
    MCERROR_NO_ERROR = 0,
    MCERROR_PRINTER_ERROR = -1000,       // the printer reports the error state
    MCERROR_DATA_INCONSISTENT = -1002,   // correction data inconsistent
    MCERROR_MEMORY = -1003,              // out of memory
    MCERROR_ARGUMENT = -1004,            // bad argument
    MCERROR_NOT_INITIALIZED = -1005,     // not initialised
    MCERROR_NO_COMMAND = -1006,          // no handler or command
    MCERROR_BAD_HEX = -1013,             // a hex text holds a character that is not ASCII
    MCERROR_OTHER = -1099,               // any other failure
    MCERROR_NO_RESOURCE = -1101,         // command-table resource or bidirectional library missing
    MCERROR_UNEXPECTED_REPLY = -1104,    // a reply of an unexpected form
    MCERROR_INVALID_PRINTER = -1105,     // invalid printer name; thread or document not started
    MCERROR_SPOOL_WRITE = -1106,         // spooler write failed; NVRAM read-back mismatch
    MCERROR_RETRY = -1107,               // retryable channel error
    MCERROR_NO_CHANNEL = -1108,          // channel kind not available
    MCERROR_LIBRARY = -1109,             // the library's own failure -9
    MCERROR_RESULT_OTHER = -1110,        // reply result other than OK, NA, BUSY
    MCERROR_RESULT_NA = -1111,           // the printer answered "NA"
    MCERROR_RESULT_BUSY = -1112,         // the printer answered "BUSY"
    MCERROR_USB_ABSENT = -1113,          // the printer's USB device is absent
};
