// Result codes of the common utility library. Every routine returns a plain int: 0 on success,
// a negative code on failure.
#pragma once

enum : int {
    ZULERROR_NO_ERROR = 0,
    // A null node or node list inside the XML layer.
    ZULERROR_XML_NODE = -1,
    // A file could not be created, written or moved (the driver-side callers of this library).
    ZULERROR_FILE_OPERATION = -1001,
    // A required value is empty, or a file cannot be loaded as a document.
    ZULERROR_EMPTY_VALUE = -1002,
    // Out of memory, or an unexpected exception.
    ZULERROR_OUT_OF_MEMORY = -1003,
    ZULERROR_UNEXPECTED = -1003,
    // A parameter or an id not found or out of range.
    ZULERROR_PARAMETER = -1004,
    // A file that should exist does not (used by the driver-side callers of this library).
    ZULERROR_FILE_NOT_EXISTS = -1012,
    // A module could not be loaded or lacks an entry point (machine control for the driver side).
    ZULERROR_LOAD_MODULE = -1018,
    // A property-list value of the wrong type, or a malformed entry.
    ZULERROR_INVALID_TYPE = -1019,
    // A system call, or an installed file, failed.
    ZULERROR_SYSTEM = -1999,
    // A paper-definition file of another model or format version.
    ZULERROR_INVALID_FORMAT = -5001,
    // A key absent from a property list.
    ZULERROR_XML_NOT_FOUND = -5002,
};

// The printer model that this suite serves; part of named objects and checked in data files.
#define ZULModelName L"KV470"
#define ZULModelNameA "KV470"
// The maker's word in folder and registry paths.
#define ZULFirmName L"Quintara"
