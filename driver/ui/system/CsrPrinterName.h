// The display form of a printer name that the spooler gives a client-side rendered shared
// printer ("\\CSR|server\..."): "\\server\" followed by the printer's own name (printer data
// "DsSpooler" / "printerName").
#pragma once

#include <windows.h>

namespace kv::driversystem {

// Sizes in bytes. 0 with the name in out; 13 when the name is not of that form or the printer has
// no directory-service name; 87 for a null argument or a malformed name (no server, no
// backslash); 234 when out is null or *size is too small, *size then holding the bytes needed.
// *size becomes 0 when out is null and the result is 13 or 87.
DWORD GetCsrPrinterName(HANDLE printer, const wchar_t* printerName, wchar_t* out, DWORD* size);

}  // namespace kv::driversystem
