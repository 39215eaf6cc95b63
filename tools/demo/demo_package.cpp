/*
 * Shows the ink monitor's pop-up as a user would meet it, answers it by clicking its controls, and
 * records what was seen and what it left in the registry. The profile entry, the image module and
 * the ink's key must be in place before the pop-up starts. The pop-up then runs on a second thread
 * while the calling thread looks for its window. That thread is joined before the result is read,
 * and only afterwards do the local guards delete the registry keys and restore the profile.
 */
#include "tools/demo/demo_package.h"

#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "layers/driverinstall/driver_install.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kvdemo {

namespace {

constexpr wchar_t kTitle[] = L"Ink Package";  // string 31131 of the UI resource module
constexpr wchar_t kImages[] = L"KvInkPkg.dll";  // the profile's BMPDLL

// Returning FALSE stops the enumeration at the first match. The process id is compared too,
// because another program may show a window with the same title. Without a match `out` stays
// untouched, so the caller's handle remains null and it tries again.
BOOL CALLBACK FindPopUp(HWND w, LPARAM out) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t title[64] = {};
    GetWindowTextW(w, title, 64);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && wcscmp(title, kTitle) == 0) {
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool ShowInkPackagePopUp(HMODULE tellvane, const std::wstring& printer, const std::wstring& driver,
                         const std::wstring& folder, PackageRun& run, const Say& say, std::string* error) {
    const auto popUp = reinterpret_cast<decltype(&::PrPackagePopUp)>(
        reinterpret_cast<void*>(GetProcAddress(tellvane, "PrPackagePopUp")));
    const std::wstring profile = folder + L"\\KVDEMOSTM.INI";
    const std::wstring images = folder + L"\\" + kImages;
    // "BMPDLL" is the profile's "BmpDll": the pictures' module stands in for the table module
    // while the pop-up runs, and the table module is named again after it.
    wchar_t tables[MAX_PATH] = {};
    // Read before the entry is overwritten below. Profile key names ignore case, so "BmpDll" and
    // "BMPDLL" are one entry.
    GetPrivateProfileStringW(L"KV470", L"BmpDll", L"", tables, MAX_PATH, profile.c_str());
    struct PutBack {
        std::wstring profile, tables;
        ~PutBack() { WritePrivateProfileStringW(L"KV470", L"BmpDll", tables.c_str(), profile.c_str()); }
    } putBack{profile, tables};
    if (popUp == nullptr || !WritePrivateProfileStringW(L"KV470", L"BMPDLL", kImages, profile.c_str()) ||
        !kv::layers::InstallFile(ProgramFolder() + kImages, images)) {
        *error = "the ink-package pop-up's image module cannot be installed";
        return false;
    }
    // The ink's key as the status window leaves it for the ink monitor: ink 01, black.
    wchar_t target[MAX_PATH] = {};
    // Zero means success from both calls: an existing key is used, and one is added only when the
    // lookup fails.
    if (GetTargetPrnKey(printer.c_str(), false, target, MAX_PATH) != 0 &&
        AddTargetPrnKey(printer.c_str(), false, target, MAX_PATH) != 0) {
        *error = "the status queue has no target key";
        return false;
    }
    const std::wstring icjp = std::wstring(target) + L"\\IC_JP";
    {
        kv::platform::UniqueHKey key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (icjp + L"\\PopupInk01").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            key.put(), nullptr) != ERROR_SUCCESS) {
            *error = "the ink's key cannot be made";
            return false;
        }
        // The size counts the terminating null: three wide characters, 6 bytes.
        RegSetValueExW(key.get(), L"Color", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"BK"), 3 * sizeof(wchar_t));
    }
    // Removes the whole IC_JP branch on return, after IsPopup has been read from it.
    struct Remove {
        std::wstring path;
        ~Remove() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    } remove{icjp};

    std::atomic<bool> done{false};
    // The call returns only when the pop-up is over, so it needs its own thread. The lambda
    // captures locals by reference, hence the join before any return.
    std::thread shown([&] {
        popUp(printer.c_str(), driver.c_str(), L"USB001", L"KV470", L"01", L"L");
        done = true;
    });
    HWND dlg = nullptr;
    const DWORD start = GetTickCount();  // a guard against a hang only
    // Also ends when the call returns without having shown a window.
    while (dlg == nullptr && !done && GetTickCount() - start < 20000) {
        EnumWindows(&FindPopUp, reinterpret_cast<LPARAM>(&dlg));
        if (dlg == nullptr) Sleep(10);
    }
    run.shown = dlg != nullptr;
    if (run.shown) {
        wchar_t title[64] = {};
        GetWindowTextW(dlg, title, 64);
        run.title = title;
        run.webButton = GetDlgItem(dlg, 31145) != nullptr;
        if (stmtest::CaptureScreen(dlg, L"kvdemo_package_popup"))
            run.screenPng = stmtest::ScreensFolder() + L"\\kvdemo_package_popup.png";
        // SendMessageW waits for the other thread to handle each click, so the tick is set before
        // Close is pressed.
        SendMessageW(GetDlgItem(dlg, 31144), BM_CLICK, 0, 0);  // do not show again
        SendMessageW(GetDlgItem(dlg, 31142), BM_CLICK, 0, 0);  // Close
    }
    shown.join();
    run.ended = done;
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, (icjp + L"\\PopupInk01").c_str(), L"IsPopup", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) == ERROR_SUCCESS)
        run.isPopup = value;
    say("the ink monitor's package pop-up (PrPackagePopUp, ink 01 low): " +
        (run.shown ? "\"" + Narrow(run.title) + "\" shown" + (run.webButton ? " with ordering online" : "") +
                         ", ticked \"do not show again\" and closed: IsPopup " + std::to_string(run.isPopup) +
                         (run.screenPng.empty() ? std::string(", no screen") : ", the screen in " + Narrow(run.screenPng))
                   : std::string("not shown")));
    if (!run.shown) {
        *error = "the ink-package pop-up did not appear";
        return false;
    }
    return true;
}

}  // namespace kvdemo
