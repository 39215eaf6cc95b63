// The colour-correction dialog (template 5060): the modeless companion of the main page in which
// the colour-management mode is chosen and fine-tuned on the live settings: the automatic photo
// correction (scene and two photo options), the colour controls (mode, gamma, six sliders, the
// colour circle with its density, the preview pictures), ICM's mode and the print options (web
// smoothing, fix red-eye). Every change goes straight into the settings; the main page and the
// current-settings window are told to redraw. Windows only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "driver/ui/sheets/ColorControlValues.h"
#include "driver/ui/sheets/ComDlg.h"

namespace kv::driverui {

class CData;
class CIcmStep2UI;

// The settings' words the dialog reads and writes that the engine keeps no operation for, by
// their place in the DEVMODE: the scene (352), the photo options (356, 360, 364), the image option
// word (370, bit 1 web smoothing), the fix-red-eye word (422) and the adjustment method (400:
// 0 colour circle, 1 slide bar; the DEVMODE layout names no word for it, and 400 is the first
// free word of the print-mode block, so a favourite keeps it with the colour values).
namespace ColorSettings {
int GetScene(const CData& d);
int GetPhotoOption1(const CData& d);
int GetPhotoOption1Level(const CData& d);
void SetPhotoOption1Level(CData& d, int level);
int GetPhotoOption2(const CData& d);
int TestImageOptionFlag(const CData& d, unsigned mask);
void SetImageOptionFlag(CData& d, unsigned mask, bool on);
int GetFixRedEye(const CData& d);
void SetFixRedEye(CData& d, int value);
int GetAdjustMethod(const CData& d);
void SetAdjustMethod(CData& d, int method);
// One choice with its dependent rules; a colour-management mode of 4 also clears fix red-eye.
void SetUIItem(CData& d, int item, int value);
// The remembered screen rectangle (driver registry item 184); false when none is kept.
bool GetColorDialogPosition(CData& d, RECT& rect);
void SetColorDialogPosition(CData& d, const RECT& rect);
}  // namespace ColorSettings

class CDlgUserColManage : public CComDlg {
public:
    static constexpr int kTemplate = 5060;
    // Modes and photo correction.
    static constexpr int kGroup = 5061, kPhotoMode = 5062, kColorControls = 5063, kIcm = 5064, kNoAdjustment = 5065;
    static constexpr int kSceneLabel = 5070, kScene = 5071, kOption1 = 5072, kOption1Standard = 5073, kOption1High = 5074;
    static constexpr int kOption2 = 5075, kOption2Standard = 5076, kOption2High = 5077, kScenePicture = 5078;
    // Colour controls.
    static constexpr int kGammaLabel = 5066, kGamma = 5067, kModeLabel = 5079, kMode = 5080;
    static constexpr int kMethodGroup = 5158, kMethodCircle = 5159, kMethodSlideBar = 5160;
    static constexpr int kOriginal = 5161, kArrow = 5162, kAdjusted = 5163, kCircle = 5164;
    static constexpr int kOriginalCaption = 5165, kAdjustedCaption = 5166;
    static constexpr int kCoordinateX = 5174, kSpinX = 5175, kCoordinateY = 5177, kSpinY = 5178;
    static constexpr int kReset = 5187;
    // ICM, options and buttons.
    static constexpr int kIcmModeLabel = 5130, kIcmMode = 5131, kMarker = 5068;
    static constexpr int kWebPicture = 5121, kWebSmoothing = 5122, kFinestPicture = 5123, kFinestDetail = 5124;
    static constexpr int kGlossPicture = 5125, kGlossLabel = 5126, kGloss = 5127;
    static constexpr int kRedEye = 5185, kRedEyePicture = 5186;
    static constexpr int kClose = 5128, kHelp = 5129, kSizeMarker = 5120, kWideGroup = 5142;
    static constexpr int kCircleCursor = 5279;

    // One adjustment: brightness, contrast, saturation, cyan, magenta, yellow (items 0-5) and the
    // circle's density (item 10000).
    struct Slider {
        int label, edit, sign, track, plus, minus, item;
        std::uint16_t flags = 0;  // 1 enabled, 2 negative, 4 text set by the dialog
        bool negativePending = false;
    };
    static constexpr int kDensityItem = 10000;

    CDlgUserColManage();
    ~CDlgUserColManage() override;
    void OnInitHook() override;
    void OnOK() override;
    void OnCommand(WORD id, WORD code);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    // The widths measured at start: full, narrow and wide (dialog, then group 5061).
    struct Widths {
        int dialog = 0, group = 0, narrowDialog = 0, narrowGroup = 0, wideDialog = 0, wideGroup = 0;
    };
    const Widths& MeasuredWidths() const { return m_widths; }
    CirclePoint Circle() const { return m_circle; }
    // The rectangle WM_USER 1 moves the window to before it is kept on screen.
    RECT PlacementRect();

private:
    CData& Data() { return *m_pState->settings; }
    void RefreshAll();
    void ApplyWidth();
    void RefreshPhoto();
    void RefreshColorControls();
    void RefreshIcm();
    void RefreshGloss();
    void RefreshFinestDetail();
    void RefreshOptions();
    bool PhotoCommand(int id, int code);
    bool ColorCommand(int id, int code);
    bool IcmCommand(int id, int code);
    void Notify();

    // Colour controls.
    Slider* FindSlider(int control, bool byTrack);
    bool SliderEnabled(const Slider& s);
    void ShowSlider(Slider& s, bool shown);
    void DisplaySlider(Slider& s);
    int SliderValue(const Slider& s);
    void ApplyValue(int item, int value);
    void SetEditText(Slider& s, const std::u16string& text);
    void OnSliderEdit(Slider& s, int code);
    void OnSliderMoved(HWND track);
    void OnSignClicked(Slider& s);
    bool CircleActive();
    bool SlideBarActive();
    void ApplyPoint(CirclePoint point, bool force, bool refreshEdits);
    void RefreshCircleControls();
    void WriteCoordinateEdits();
    void OnCoordinateEdit(int id, int code);
    void OnSpin(int id);
    bool HitCircle(POINT screen, CirclePoint& point);
    void OnMouse(UINT message, WPARAM keys, LPARAM at);
    void SetCursorFor(POINT screen);
    void DrawSign(const DRAWITEMSTRUCT* item, Slider& s);
    void DrawCircle(const DRAWITEMSTRUCT* item);
    void DrawPreview(const DRAWITEMSTRUCT* item, bool adjusted);
    void OnDrawItem(const DRAWITEMSTRUCT* item);
    void Place();
    RECT DefaultRect();

    std::array<Slider, 7> m_sliders;
    Widths m_widths;
    CirclePoint m_circle;
    int m_previewState = 0, m_lastPreviewState = 0;
    HCURSOR m_savedCursor = nullptr;
    bool m_cursorSaved = false, m_cursorReset = true;
    bool m_settingCoordinate = false;
    HWND m_notify = nullptr;
    std::unique_ptr<CIcmStep2UI> m_pIcm;
};

INT_PTR CALLBACK ColorCorrectionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kv::driverui
#endif
