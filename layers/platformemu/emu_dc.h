// The emulated platform's recording device context: a memory DC on a 24-bit DIB section of the
// page area, whose pages are kept for tests and whose documents go into the spooler form's job
// table and then to the emulated printer of the queue (with job information).
#pragma once

#include <windows.h>

namespace kvpe {

HDC WINAPI EmuCreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);
HDC WINAPI EmuResetDCW(HDC dc, const DEVMODEW* devmode);
int WINAPI EmuStartDocW(HDC dc, const DOCINFOW* info);
int WINAPI EmuStartPage(HDC dc);
int WINAPI EmuEndPage(HDC dc);
int WINAPI EmuEndDoc(HDC dc);
BOOL WINAPI EmuDeleteDC(HDC dc);
int WINAPI EmuGetDeviceCaps(HDC dc, int index);

}  // namespace kvpe
