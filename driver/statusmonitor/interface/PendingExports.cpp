// Exports whose work is not part of this module yet. Each refuses with its family's failure
// answer (region -1, pop-ups 1, dialogs IDOK, promotion queries 0), so a caller
// takes the road it takes for a printer that cannot answer.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"

// ---- Window start ------------------------------------------------------------------------------

int WINAPI PrDisplaySpoolJob(LPCWSTR printer, HWND) { return printer == nullptr || *printer == 0 ? -1 : 0; }

// ---- Region ------------------------------------------------------------------------

int WINAPI PrGetREGION(LPCWSTR, wchar_t*, DWORD*) { return -1; }

// ---- Pop-ups and messages ------------------------------------------------------------------------

INT_PTR WINAPI PrMaintenancePopUpFY11(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) { return 1; }
INT_PTR WINAPI PrBuyInkMsgDlg(HMODULE, LPCWSTR) { return IDOK; }
INT_PTR WINAPI PrBuyInkMsgDlg2(HWND, HMODULE, LPCWSTR) { return IDOK; }
INT_PTR WINAPI PrBuyInkMsgDlgEx(HMODULE, LPCWSTR, int) { return IDOK; }
INT_PTR WINAPI PrBuyInkMsgDlg2Ex(HWND, HMODULE, LPCWSTR, int) { return IDOK; }

// ---- Promotion -----------------------------------------------------------------------------------

int WINAPI PrIsRetryPromotion(LPCWSTR) { return 0; }
int WINAPI PrIsAcceptPromotion(LPCWSTR) { return 0; }
int WINAPI PrIsAcceptPromotion2(LPCWSTR, int) { return 0; }
int WINAPI PrResetPromotionCondition(LPCWSTR) { return 0; }
