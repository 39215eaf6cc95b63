// The demo's ink-package step: the pop-up the ink monitor starts for an ink running low, shown
// through the status module's PrPackagePopUp for the status step's queue, as a person sees it
// (its screen written), then ticked "do not show again" and closed.
#pragma once

#include "tools/demo/demo_steps.h"

#include <windows.h>

#include <string>

namespace kvdemo {

struct PackageRun {
    bool shown = false;          // the pop-up appeared
    std::wstring title;          // its title
    bool webButton = false;      // the second form (ordering online) was shown
    bool ended = false;          // PrPackagePopUp returned after Close
    DWORD isPopup = 0;           // "IsPopup" of the ink's key afterwards (the tick)
    std::wstring screenPng;      // the screen, empty when not written
};

// `folder`: the driver's folder holding the profile "KVDEMOSTM.INI" and the modules.
bool ShowInkPackagePopUp(HMODULE tellvane, const std::wstring& printer, const std::wstring& driver,
                         const std::wstring& folder, PackageRun& run, const Say& say, std::string* error);

}  // namespace kvdemo
