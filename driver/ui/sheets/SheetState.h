// What one open property sheet keeps: the settings object being edited, the resource set, the
// visual-styles holder, the sheet context of the entry point (the DEVMODE buffer handed back and
// the printer), the start-page marker, the permission flag, the command services' storage, the
// companion-window records and the form-object registry. Also the settings operations the
// sheets use that read or write the DEVMODE's own fields (`SheetSettings`). Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/EditionPolicy.h"

namespace kv::modeldata {
class IModelHost;
}

namespace kv::driverui {

class CQYHelp;
class CQYRes;
class CUxThemeDll;
struct ResourceModulePaths;
namespace WinObj {
class CWinObj;
}

// Start-page markers of the DEVMODE (byte 952), first character in the most significant byte.
inline constexpr std::uint32_t MakeMarker(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 | static_cast<unsigned char>(b) << 16 |
           static_cast<unsigned char>(c) << 8 | static_cast<unsigned char>(d);
}
inline constexpr std::uint32_t kMarkerQYBS = MakeMarker('Q', 'Y', 'B', 'S');
inline constexpr std::uint32_t kMarkerQYAD = MakeMarker('Q', 'Y', 'A', 'D');
inline constexpr std::uint32_t kMarkerQYUT = MakeMarker('Q', 'Y', 'U', 'T');
inline constexpr std::uint32_t kMarkerQYAW = MakeMarker('Q', 'Y', 'A', 'W');
inline constexpr bool IsStartPageMarker(std::uint32_t v) {
    return v == kMarkerQYBS || v == kMarkerQYAD || v == kMarkerQYUT || v == kMarkerQYAW;
}
// The page a remembered marker asks for: 1 the main page ('QYAD', 'QYAW'), 3 the third page
// ('QYUT'), 0 none.
int StartPageForMarker(std::uint32_t marker);

// The settings operations of the sheets over the DEVMODE's own fields.
namespace SheetSettings {
inline constexpr std::uint32_t kMessageFlagDefault = 0x20;
inline constexpr std::uint32_t kBalloonsOff = 0x100;
inline constexpr std::uint32_t kDriverChoiceWarningOff = 0x400000;  // flag word B
inline constexpr std::uint16_t kUiContextSheet = 2;
// The current 1016-byte DEVMODE (public part followed by the private part).
inline DriverDevMode* GetWorkingDevMode(CData& d) { return d.GetDevModeBlock(); }
// Copies 1016 bytes over the current DEVMODE.
inline void SetDevMode(CData& d, const void* source) { d.SetDevModeBlock(source); }
inline std::uint16_t GetLanguageId(const CData& d) { return d.GetUiLanguage(); }
inline void SetLanguageId(CData& d, std::uint16_t id) { d.SetUiLanguage(id); }
// Flag word B (DEVMODE byte 460).
inline std::uint32_t GetFlagsBWord(const CData& d) { return d.GetDevModeBlock()->dwStateFlags460; }
inline void SetFlagsBWord(CData& d, std::uint32_t v) { d.GetDevModeBlock()->dwStateFlags460 = v; }
// The settings' message-flag word (byte 944); bit 0x20 is cleared in what is returned.
inline std::uint32_t GetMessageFlagsInSettings(const CData& d) { return d.GetDevModeBlock()->dwMessageDialogFlags & ~0x20u; }
inline int TestMessageFlagsInSettings(const CData& d, std::uint32_t mask) { return (d.GetDevModeBlock()->dwMessageDialogFlags & mask) != 0; }
inline void SetMessageFlagsWord(CData& d, std::uint32_t word) {
    if (word != GetMessageFlagsInSettings(d)) d.GetDevModeBlock()->dwMessageDialogFlags = word;
}
inline void MarkSettingsEdited(CData& d) { d.SetFavoriteChanged(); }
inline std::uint16_t GetUIContext(const CData& d) { return d.GetSheetState(); }
inline void SetUIContext(CData& d, std::uint16_t v) { d.SetSheetState(v); }
}  // namespace SheetSettings

// A modeless companion window of the sheet.
class CDlgControl {
public:
    virtual ~CDlgControl() = default;
    HWND window = nullptr;
    bool shown = false;
};

// The colour-correction window: hiding it keeps its place in the settings.
class CUserColManageDlgControl : public CDlgControl {
public:
    explicit CUserColManageDlgControl(CData* data) : settings(data) {}
    void Hide();
    CData* settings;
};

// The entry point's sheet context: the DEVMODE buffer the sheet hands back (1016 bytes) and the
// printer; the hosts the settings object is built over (null: the system's); the resource
// modules (null: as the driver-information file names them).
struct CSheetContext {
    DriverDevMode* devModeBuffer = nullptr;
    HANDLE printer = nullptr;
    modeldata::IModelHost* model = nullptr;
    IEngineHost* engine = nullptr;
    const ResourceModulePaths* modules = nullptr;
};

class CSheetState {
public:
    CSheetState();
    ~CSheetState();
    CSheetState(const CSheetState&) = delete;
    CSheetState& operator=(const CSheetState&) = delete;

    // Builds the settings object and the resource set; 1 or 0. permission: 1 when the user may
    // change the settings (0 for the device sheet).
    int Init(int permissionFlag);
    int LoadResources();
    // The language step of Init: a tool's sheet has the language module select the DEVMODE's
    // language; a plain one marks whether the module follows its automatic choice and takes the
    // module's current language (the UI module's language without one), resetting the stamp
    // mark's language-dependent defaults when the language changed.
    void TakeLanguage();
    // Deletes what the sheet owns (the resource set and theme holder unless keptParts).
    void Destroy();

    CData* settings = nullptr;          // owned
    CQYRes* resources = nullptr;        // owned unless keptParts
    CQYHelp* help = nullptr;            // owned unless keptParts
    CUxThemeDll* theme = nullptr;       // owned unless keptParts
    CSheetContext context;
    int monitorFlag = 0;                // status monitoring on for this queue
    std::uint32_t startPageMarker = 0;  // remembered for the entry point's start-page choice
    int toolStart = 0;                  // opened by a tool with a start-page marker
    bool permission = true;             // settings may be changed
    HGLOBAL watermarkPicture = nullptr, watermarkWork = nullptr;
    std::uint16_t commandWord = 0;
    std::array<wchar_t, 260> toolPath{};
    std::array<wchar_t, 260> linkedDriverName{};
    std::uint32_t spareValue = 0;
    std::unique_ptr<CDlgControl> currentSettingsWindow;
    std::unique_ptr<CUserColManageDlgControl> colorWindow;
    WinObj::CWinObj* formObjects = nullptr;  // owned
    HWND mainPage = nullptr;
    bool keptParts = false;
    int paperTypeItemHeight = -1;       // remembered height of list 2103's selection field
    bool silentFlag1 = false, silentFlag2 = false;
    std::uint16_t languageId = 0;       // the settings' language when the sheet opened
    const CEditionPolicy* edition = &ModuleEdition();  // what this module's edition does differently

private:
    // The settings work on a copy of the context's DEVMODE: the buffer changes only on apply.
    std::unique_ptr<DriverDevMode> m_pWorkingDevMode;
};

}  // namespace kv::driverui
#endif
