#include "driver/ui/sheets/SheetState.h"

#include <cstring>
#include <new>

#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/sheets/CHHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ColorCorrectionDialog.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "driver/ui/sheets/UtilServices.h"

namespace kv::driverui {

namespace {
constexpr int kHelpMenuTextId = 14996;
constexpr std::uint16_t kAutomaticLanguage = 0x7FFF;
// Flag word E: the settings' language follows the module's automatic choice (the bit the
// language group and the settings object's language change use).
constexpr std::uint32_t kFlagEAutomaticLanguage = 0x10000;
}  // namespace

int StartPageForMarker(std::uint32_t marker) {
    if (marker == kMarkerQYAD || marker == kMarkerQYAW) return 1;
    if (marker == kMarkerQYUT) return 3;
    return 0;
}

void CUserColManageDlgControl::Hide() {
    RECT placed{};
    if (window && settings && GetWindowRect(window, &placed)) ColorSettings::SetColorDialogPosition(*settings, placed);
    shown = false;
    if (window) ShowWindow(window, SW_HIDE);
}

CSheetState::CSheetState() = default;

CSheetState::~CSheetState() { Destroy(); }

void CSheetState::Destroy() {
    currentSettingsWindow.reset();
    colorWindow.reset();
    delete formObjects;
    formObjects = nullptr;
    if (!keptParts) {
        delete resources;
        delete help;
        delete theme;
    }
    resources = nullptr;
    help = nullptr;
    theme = nullptr;
    delete settings;
    settings = nullptr;
    m_pWorkingDevMode.reset();
    if (watermarkPicture) GlobalFree(watermarkPicture);
    if (watermarkWork) GlobalFree(watermarkWork);
    watermarkPicture = watermarkWork = nullptr;
}

int CSheetState::Init(int permissionFlag) {
    IModelHost& model = context.model ? *context.model : modeldata::SystemModelHost();
    IEngineHost& engine = context.engine ? *context.engine : SystemEngineHost();
    if (context.devModeBuffer) {
        m_pWorkingDevMode.reset(new (std::nothrow) DriverDevMode);
        if (!m_pWorkingDevMode) return 0;
        std::memcpy(m_pWorkingDevMode.get(), context.devModeBuffer, kDevModeSize);
    }
    // With the driver's language manager: the main page offers the module's languages.
    std::unique_ptr<CData> made = CreateCData(model, engine, m_pWorkingDevMode.get(),
                                              static_cast<PrinterHandle>(context.printer), nullptr, nullptr, 1);
    if (!made) return 0;
    settings = made.release();
    settings->RefreshDeviceString();

    // The start-page marker is taken over once and cleared in the DEVMODE.
    DriverDevMode* devMode = SheetSettings::GetWorkingDevMode(*settings);
    const std::uint32_t marker = devMode->dwStartPageMarker;
    devMode->dwStartPageMarker = 0;
    if (IsStartPageMarker(marker)) {
        toolStart = 1;
        startPageMarker = marker == kMarkerQYBS ? 0 : marker;
    }
    // A tool's sheet keeps the DEVMODE's language and has the language module select it; a plain
    // one takes the module's current language.
    languageId = SheetSettings::GetLanguageId(*settings);
    TakeLanguage();

    if (!LoadResources()) {
        delete settings;
        settings = nullptr;
        return 0;
    }
    permission = permissionFlag != 0;
    theme = new (std::nothrow) CUxThemeDll(nullptr);

    // Status monitoring: on unless the queue's "STMSetting" switches it off.
    std::uint32_t stm = 0;
    monitorFlag = settings->ReadStatusMonitorSetting(&stm) && stm == 0 ? 1 : 0;
    return 1;
}

void CSheetState::TakeLanguage() {
    CData& data = *settings;
    const auto failed = [](long hr) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(hr)) < 0; };
    if (toolStart) {
        if (modeldata::ILanguageManager* manager = data.Flnx().LanguageManager()) manager->SelectLanguage(languageId);
        return;
    }
    if (data.GetLanguageFlag7()) {
        // The settings follow the automatic choice when the module was asked for it (or cannot
        // say what it was asked for).
        std::uint16_t asked = 0;
        const bool automatic = failed(data.GetLanguageInformation2(&asked)) || asked == kAutomaticLanguage;
        data.SetFlagsE(kFlagEAutomaticLanguage, automatic ? 1 : 0);
    }
    std::uint16_t current = 0;
    if (!failed(data.GetLanguageInformation5(&current))) SheetSettings::SetLanguageId(data, current);
    else data.ReadResourceLanguage();  // the language of the UI module's version information
    if (SheetSettings::GetLanguageId(data) != languageId && data.IsWatermarkOn()) {
        data.ResetWatermarkDefaults();
        SheetSettings::MarkSettingsEdited(data);
    }
}

int CSheetState::LoadResources() {
    if (!settings) return 0;
    if (context.modules) {
        resources = new (std::nothrow) CQYRes(*context.modules, reinterpret_cast<const wchar_t*>(settings->GetPrinterName()),
                                              reinterpret_cast<const wchar_t*>(settings->GetDriverName()));
    } else {
        resources = new (std::nothrow) CQYRes(reinterpret_cast<const wchar_t*>(settings->GetPrinterName()),
                                              reinterpret_cast<const wchar_t*>(settings->GetDriverName()), context.printer);
    }
    if (!resources) return 0;
    // The help object over the settings' help file, with the sheet's text for its menu item.
    Text helpPath;
    settings->GetHelpFilePath(helpPath);
    help = new (std::nothrow) CQYHelp(reinterpret_cast<const wchar_t*>(helpPath.c_str()));
    if (!help) {
        delete resources;
        resources = nullptr;
        return 0;
    }
    const std::wstring menuText = resources->IsUsable() ? resources->LoadUiString(kHelpMenuTextId)
                                                        : std::wstring(reinterpret_cast<const wchar_t*>(helpPath.c_str()));
    help->SetMenuText(menuText.c_str());
    SheetSettings::SetUIContext(*settings, SheetSettings::kUiContextSheet);

    // The per-user message flags: the install default's when none are stored yet.
    std::uint32_t flags = 0;
    if (settings->GetMessageDialogFlag(&flags) != 0) {
        flags = SheetSettings::kMessageFlagDefault;
        InstallDefaultRecord record{};
        if (settings->GetInstallDefaultDevmode(&record)) {
            std::uint32_t stored = 0;
            std::memcpy(&stored, reinterpret_cast<const std::uint8_t*>(&record) + 28, sizeof stored);
            flags = stored;
        }
        settings->SetMessageDialogFlag(flags);
    }
    SheetSettings::SetMessageFlagsWord(*settings, flags);

    formObjects = new (std::nothrow) WinObj::CWinObj();
    spareValue = 0;
    return 1;
}

}  // namespace kv::driverui
