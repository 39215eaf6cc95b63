// The device-context seam: the printer device context the print pipeline draws its pages on.
// The system form is GDI's (CreateDC on the printer's driver and queue, ResetDC, StartDoc ...
// DeleteDC). With the emulated platform loaded (platform/emulated_forms.h) the module's
// recording form serves instead: a memory DC on a 24-bit DIB section of the page area, whose
// pages are kept and whose documents go into the spooler form's job table and to the emulated
// printer (layers/platformemu). Drawing on the DC (BitBlt, TextOut ...) is GDI's in both forms.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

HDC CreatePrinterDC(const wchar_t* driver, const wchar_t* device, const DEVMODEW* devmode);
// The DC itself, or null when the DEVMODE was refused.
HDC ResetPrinterDC(HDC dc, const DEVMODEW* devmode);
// The spooler job id, or 0 or less on failure.
int StartPrinterDoc(HDC dc, const DOCINFOW* info);
int StartPrinterPage(HDC dc);
int EndPrinterPage(HDC dc);
int EndPrinterDoc(HDC dc);
BOOL DeletePrinterDC(HDC dc);
int PrinterDeviceCaps(HDC dc, int index);

}  // namespace kv::platform
#endif
