// CallPackagePopUp (behind PrPackagePopUp): the ink-package pop-up of one printer and one ink,
// started by the ink monitor through the launcher. It checks that the pop-up may appear (the
// printer's "IC_JP" key, its "Disable"), keeps one pop-up per printer and ink across processes
// (a named mutex), loads the model's UI resource and image modules, finds the ordering-site
// number and the web-address template and runs the first or the second form of the pop-up.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

// 0 always; every refusal ends quietly (traces only).
int CallPackagePopUp(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* modelId,
                     const wchar_t* inkNumber, const wchar_t* inkState);

// The ordering-site number: "SiteNo" of section "ShopInfo" of the common application-data
// folder's "Norda\DURADORA.DAT", else "SiteNo" of HKEY_LOCAL_MACHINE "software\Norda\TRELMO_JP"
// (the 32-bit view when the key does not open in the own one; more than 129 characters read as
// empty), else "DuradoRaSiteNum" of the model's section of the profile; empty when none. The
// printer is accepted and not used.
CStmString GetPopupSiteNo(const wchar_t* printer, const wchar_t* modelId, const wchar_t* profile);
