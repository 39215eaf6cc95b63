#include "platform/device_context.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

HDC CreatePrinterDC(const wchar_t* driver, const wchar_t* device, const DEVMODEW* devmode)
{
    return CurrentForms().CreateDCW(driver, device, nullptr, devmode);
}
HDC ResetPrinterDC(HDC dc, const DEVMODEW* devmode) { return CurrentForms().ResetDCW(dc, devmode); }
int StartPrinterDoc(HDC dc, const DOCINFOW* info) { return CurrentForms().StartDocW(dc, info); }
int StartPrinterPage(HDC dc) { return CurrentForms().StartPage(dc); }
int EndPrinterPage(HDC dc) { return CurrentForms().EndPage(dc); }
int EndPrinterDoc(HDC dc) { return CurrentForms().EndDoc(dc); }
BOOL DeletePrinterDC(HDC dc) { return CurrentForms().DeleteDC(dc); }
int PrinterDeviceCaps(HDC dc, int index) { return CurrentForms().GetDeviceCaps(dc, index); }

}  // namespace kv::platform
