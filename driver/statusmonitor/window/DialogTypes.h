// The status window's dialog types and the view controller's plain rules, in every build: which
// views a type shows, enables and in which mode, the Close rule, the correction that keeps the
// window on the work area, the window title and its iconic progress prefix, and the main and
// sub button decisions for a new status.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t STM_DLGTYPE_POPUP = 1;
constexpr int32_t STM_DLGTYPE_DETAIL = 2;
constexpr int32_t STM_DLGTYPE_PROGRESS = 3;
constexpr int32_t STM_DLGTYPE_HIDEPROGRESS = 4;
constexpr int32_t STM_DLGTYPE_SIMPLE = 6;
constexpr int32_t STM_DLGTYPE_ZMODE = 7;
constexpr int32_t STM_DLGTYPE_SIMPLEPOPUP = 8;

constexpr int32_t kButtonClose = 1600;      // the plain close type
constexpr int32_t kButtonStop = 1601;       // IDS_STOP
constexpr int32_t kButtonInkCancel = 1606;  // IDS_INK_CANCEL
constexpr int32_t kButtonInkStopReset = 1612;  // IDS_INK_STOPRESET
constexpr int32_t kButton1614 = 1614;
constexpr int32_t kButton1823 = 1823;
constexpr int32_t kSubButton1616 = 1616;

// The views in the controller's order.
enum StmView { kViewStatusMessage, kViewJobProgress, kViewSupport, kViewInkTank, kViewMaintenanceTank, kViewButton,
               kViewTip, kViewSimple, kViewCount };

// How a type sets one view: the mode (0: unchanged or none), then show and enable.
struct StmViewSetting {
    int32_t mode = 0;
    bool show = false;
    bool enable = false;
};

struct StmDialogTypeRow {
    int32_t type = STM_DLGTYPE_DETAIL;  // the type the row is for (every other value: 2)
    StmViewSetting views[kViewCount];
    bool setButtons = false;      // the button view gets SetButtons (main, sub)
    bool setMainButton = false;   // the simple view gets SetMainButton (main)
    bool closeByRuleA = false;    // Close by the main type (rule A); else: below
    bool closeGrayed = false;     // Close always grayed
    bool minimize = false;        // SC_MINIMIZE enabled and WS_MINIMIZEBOX set
    bool stopBecomesClose = false;  // a stored main type 1601 becomes 1600 first
    const char* trace = "";
};

// Types other than 1, 3, 4, 6, 7 and 8 behave as 2.
int32_t NormalizeDialogType(int32_t type);
// The row of a type; `csicKind` the profile's CsicKind, `inkState` the support view's ink-view
// state.
StmDialogTypeRow DialogTypeRow(int32_t type, int32_t csicKind, bool inkState);
// Rule A: Close enabled for 1600, and for 1614 when compile switch 3 is 1.
bool CloseEnabledByRuleA(int32_t mainType, int32_t compileSwitch3);
// Close of a type with a main button type.
bool CloseEnabled(int32_t type, int32_t mainType, int32_t compileSwitch3);
// How far the window moves up so its bottom stays on the screen (0: not moved). The screen
// height is that of the full screen (SM_CYFULLSCREEN + SM_CYCAPTION), replaced by the work
// area's height when the work area has a right or bottom edge and a positive height.
int32_t PositionCorrection(int32_t fullScreenHeight, int32_t workTop, int32_t workRight, int32_t workBottom,
                           int32_t windowBottom, int32_t type);
// The title without its right-to-left mark: type 3 "printer - port", type 7 the printer, every
// other type `appName` ": " and the printer (the port without one).
std::wstring WindowTitle(int32_t type, const std::wstring& printer, const std::wstring& port,
                         const std::wstring& appName);
// With the right-to-left mark (U+200E after the title, 260 characters at most).
std::wstring MarkedTitle(const std::wstring& title, bool rtl);
// "(%d%%) " of done of total (64-bit, so large jobs do not overflow); empty when total is 0.
std::wstring IconicProgressPrefix(uint64_t done, uint64_t total);

// The main and sub buttons for a new status.
struct StmButtonInput {
    int32_t type = STM_DLGTYPE_DETAIL;
    int32_t main = kButtonClose, sub = 0;  // the status row's values 13 and 14
    bool jobKnown = false;
    int32_t compareJobId = 0;  // CompareJobID's answer (0 no job information, 1 same, 2 other)
    int32_t compileSwitch3 = 0;
    int32_t statusNumber = 0;
    bool printingSpoolJob = false;
};
struct StmButtonDecision {
    int32_t main = kButtonClose, sub = 0;
    bool jobMismatch = false;
    bool applies = false;  // false for types 3 and 4: the buttons are left alone
};
StmButtonDecision DecideButtons(const StmButtonInput& in);
