// Bringing a printer's open promotion dialog in front: it is found among the top-level windows by
// its window property ("QYSO_PROMODLG_EAI", then "QYSO_PROMODLG_WW") and its title (the dialog's
// caption string, " : " and the printer name).
#pragma once

#include <windows.h>

// The open promotion dialog of the printer (texts of `texts`, caption strings `eaiTitle` and
// `wwTitle`), or null.
HWND FindPromotionDialog(HMODULE texts, UINT eaiTitle, UINT wwTitle, const wchar_t* printer);
// Brings it to the foreground (when that fails: topmost and at once not topmost, shown without
// activation); nothing when there is none. True when one was found.
bool ActivatePromotionDialog(HMODULE texts, UINT eaiTitle, UINT wwTitle, const wchar_t* printer);
