// The print-quality level dialog (template 5010): the model's quality levels as positions of a
// track bar, of which only the levels the current media offers in the current colour mode can be
// chosen; the chosen level's name; one quality option box. A level that the current paper source
// cannot print moves the source (the user is told, or asked first). Works on the live settings;
// Cancel puts the DEVMODE copy back. Windows only.
#pragma once

#ifdef _WIN32
#include <string>
#include <vector>

#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

class CDlgDetailRes : public CComDlg {
public:
    static constexpr int kTemplate = 5010;
    static constexpr int kLevelText = 5011, kPicture = 5012, kOption = 5013, kSlider = 5014;
    static constexpr int kOk = 5022, kCancel = 5023, kHelp = 5024;
    static constexpr int kPictureBitmap = 5040;

    struct Level {
        bool available = false;
        int label = 0;
    };

    CDlgDetailRes() : CComDlg(kTemplate) {}
    void OnInitHook() override;
    void OnOK() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    // The level the settings print with now (1 and up; 0 when the model data gives none).
    int CurrentLevel();
    const std::vector<Level>& Levels() const { return m_levels; }

private:
    bool BuildLevels();
    void RefreshSlider();
    void RefreshOption();
    void RefreshAndNotify();
    int OnScroll(int code, int thumb);
    void ApplyLevel(int level);
    std::wstring QualityName(std::uint16_t entry, int colorMode);

    int m_nLevelCount = 0;
    std::vector<Level> m_levels;
};

INT_PTR CALLBACK DetailResDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
