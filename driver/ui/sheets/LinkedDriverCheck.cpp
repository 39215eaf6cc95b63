// Edition A's step of Apply on the property sheet: the edition-B queue linked to the printer is
// looked up through the utility library of driver-information key 120, and when one is found the
// warning that its driver should be used runs (template 6950), unless the user turned it off.
// Only edition A's module takes this file from the library (through EditionA.cpp).
#include <windows.h>

#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/common/SafeString.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/UtilServices.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr std::uint16_t kUtilityLibraryKey = 120;  // ZULCommonUtility
constexpr int kLinkedDriverChars = 512;
constexpr int kRegisterAgainMessage = 6971;
using GetLinkExDriverFn = int (*)(const wchar_t* printer, wchar_t* name);

std::wstring Wide(const modeldata::Text& t) { return std::wstring(t.begin(), t.end()); }

}  // namespace

// Looks the name up in a block that runs once and is left by break, so a failed step falls through
// with name still empty; that empty string is the one sign of "not found" for the code after it.
// The settings are dereferenced without a test, so the sheet state must hold them before this step
// runs.
void CComPropSheet::CheckLinkedDriver() {
    CData& data = *m_pState->settings;
    wchar_t name[kLinkedDriverChars] = {};
    do {
        modeldata::Text path;
        if (!data.ReadDriverInfoKeyPath(kUtilityLibraryKey, path)) {
            KV_DRV_LOG_CHECK("bRetGetModule != FALSE", 0);
            break;
        }
        // The library stays loaded just until the block is left, so the export has to be called
        // inside it; the result survives because it sits in the local name buffer.
        platform::UniqueModule library(LoadLibraryW(Wide(path).c_str()));
        if (!library) {
            KV_DRV_LOG_CHECK("hZulModule != NULL", 0);
            break;
        }
        auto query = reinterpret_cast<GetLinkExDriverFn>(GetProcAddress(library.get(), "ZULGetLinkExDriver"));
        if (!query) {
            KV_DRV_LOG_CHECK("fpGetExDriverName != NULL", 0);
            break;
        }
        wchar_t printer[kLinkedDriverChars] = {};
        SafeStrCopyW(printer, kLinkedDriverChars, reinterpret_cast<const wchar_t*>(data.GetPrinterName()));
        const int result = query(printer, name);
        if (result != 0) {
            KV_DRV_LOG_CHECK("nRet == ZULERROR_NO_ERROR", result);
            // A failing call may have written part of a name; clearing it makes the test below
            // take the not-found path.
            name[0] = L'\0';
            break;
        }
        name[kLinkedDriverChars - 1] = L'\0';
    } while (false);

    // A lookup that failed and one that gave an empty name both end here: message 6971 is shown if
    // there are resources, and the warning command does not run.
    if (SafeStrLenW(name, kLinkedDriverChars) == 0) {
        KV_DRV_LOG_W(3, "CComPropSheet::OnNotifyApply", L"Ex driver was not found.");
        if (m_pState->resources) {
            const std::wstring text = m_pState->resources->LoadUiString(kRegisterAgainMessage);
            ::MessageBoxW(m_hWnd, text.c_str(), reinterpret_cast<const wchar_t*>(data.GetPrinterName()), MB_OK);
        }
        return;
    }
    // Tested after the not-found branch, so turning the warning off does not silence message 6971.
    if (SheetSettings::GetFlagsBWord(data) & SheetSettings::kDriverChoiceWarningOff) {
        KV_DRV_LOG_W(3, "CComPropSheet::OnNotifyApply", L"DONT_DISP_WNGMESSAGE_AGAIN flag on.");
        return;
    }
    wchar_t line[kDrvLogLineSize];
    swprintf(line, kDrvLogLineSize, L"Display dialog -Don't use [%ls]-", name);
    KV_DRV_LOG_W(3, "CComPropSheet::OnNotifyApply", line);
    std::unique_ptr<UtilCommon::CUtilComIns> services(new (std::nothrow) UtilCommon::CUtilComIns(m_pState));
    if (!services) {
        KV_DRV_LOG_CHECK("pIUtilComIns is NULL", 0);
        return;
    }
    services->SetLinkedDriverName(name);
    // The command gets a bare pointer to services, which is declared earlier and therefore
    // destroyed after the command.
    std::unique_ptr<UtilImp::CDrvChoiseWrnUIImp> command(new (std::nothrow) UtilImp::CDrvChoiseWrnUIImp(m_hWnd, services.get()));
    if (!command) {
        KV_DRV_LOG_CHECK("lpclsCOrgDrvUseWarningDlg is NULL", 0);
        return;
    }
    command->Execute();
}

}  // namespace kv::driverui
