/*
 * Turns a dialog type number into the settings of the window's views, its Close state, its title
 * and its buttons. These are plain functions without shared state, so results depend on the
 * arguments alone. DialogTypeRow holds the table, and CloseEnabled reads its flags from there
 * instead of repeating the type cases. DecideButtons works separately on a new status and adjusts
 * the main and sub button in steps whose order decides which rule wins.
 */
#include "driver/statusmonitor/window/DialogTypes.h"

#include <cstdio>

int32_t NormalizeDialogType(int32_t type) {
    switch (type) {
    case 1: case 3: case 4: case 6: case 7: case 8: return type;
    default: return STM_DLGTYPE_DETAIL;
    }
}

// Every case sets all eight views, so no view keeps its default setting. The arguments of `set`
// are mode, show, enable. Only the ink tank setting depends on the parameters: csicKind matters
// for type 1 alone, inkState for types 3 and 4 alone.
StmDialogTypeRow DialogTypeRow(int32_t type, int32_t csicKind, bool inkState) {
    StmDialogTypeRow r;
    r.type = NormalizeDialogType(type);
    auto set = [&r](StmView v, int32_t mode, bool show, bool enable) { r.views[v] = StmViewSetting{mode, show, enable}; };
    switch (r.type) {
    case STM_DLGTYPE_POPUP:
        set(kViewStatusMessage, 1, true, true);
        set(kViewJobProgress, 0, false, false);
        set(kViewSupport, 1, true, true);
        set(kViewInkTank, csicKind == 2 || csicKind == 3 ? 2 : 1, true, true);
        set(kViewButton, 1, true, true);
        set(kViewTip, 0, false, false);
        set(kViewMaintenanceTank, 0, true, true);
        set(kViewSimple, 0, false, false);
        r.setButtons = true;
        r.closeByRuleA = true;
        r.trace = "Dialog type : STM_DLGTYPE_POPUP";
        break;
    case STM_DLGTYPE_PROGRESS:
        set(kViewStatusMessage, 1, false, false);
        set(kViewJobProgress, 0, true, true);
        set(kViewSupport, 3, true, true);
        set(kViewInkTank, 1, inkState, true);
        set(kViewButton, 3, false, false);
        set(kViewTip, 0, true, true);
        set(kViewMaintenanceTank, 0, false, false);
        set(kViewSimple, 0, false, false);
        r.closeGrayed = true;
        r.minimize = true;
        r.trace = "Dialog type : STM_DLGTYPE_PROGRESS";
        break;
    case STM_DLGTYPE_HIDEPROGRESS:
        set(kViewStatusMessage, 1, false, false);
        set(kViewJobProgress, 0, true, false);
        set(kViewSupport, 4, true, false);
        set(kViewInkTank, 4, inkState, false);
        set(kViewButton, 4, false, false);
        set(kViewTip, 0, true, false);
        set(kViewMaintenanceTank, 0, false, false);
        set(kViewSimple, 0, false, false);
        r.closeGrayed = true;
        r.minimize = true;
        r.trace = "Dialog type : STM_DLGTYPE_HIDEPROGRESS";
        break;
    case STM_DLGTYPE_SIMPLE:
    // Both types share these settings, but r.type still tells 6 from 8.
    case STM_DLGTYPE_SIMPLEPOPUP:
        set(kViewStatusMessage, 0, false, true);
        set(kViewJobProgress, 0, false, false);
        set(kViewSupport, 0, false, true);
        set(kViewInkTank, 2, false, true);
        set(kViewButton, 2, false, true);
        set(kViewTip, 0, false, false);
        set(kViewMaintenanceTank, 0, false, true);
        set(kViewSimple, 0, true, true);
        r.setMainButton = true;
        r.trace = "Dialog type : STM_DLGTYPE_SIMPLE(STM_DLGTYPE_SIMPLEPOPUP)";
        break;
    case STM_DLGTYPE_ZMODE:
        set(kViewStatusMessage, 2, false, false);
        set(kViewJobProgress, 0, false, false);
        set(kViewSupport, 2, false, false);
        set(kViewInkTank, 2, true, true);
        set(kViewButton, 6, true, true);
        set(kViewTip, 0, false, false);
        set(kViewMaintenanceTank, 0, false, false);
        set(kViewSimple, 0, false, false);
        r.setButtons = true;
        r.stopBecomesClose = true;
        r.trace = "Dialog type : STM_DLGTYPE_ZMODE";
        break;
    // Only type 2 gets here, because NormalizeDialogType has already mapped unknown values to it.
    default:
        set(kViewStatusMessage, 2, true, true);
        set(kViewJobProgress, 0, false, false);
        set(kViewSupport, 2, true, true);
        set(kViewInkTank, 2, true, true);
        set(kViewButton, 2, true, true);
        set(kViewTip, 0, false, false);
        set(kViewMaintenanceTank, 0, true, true);
        set(kViewSimple, 0, false, false);
        r.setButtons = true;
        r.stopBecomesClose = true;
        r.trace = "Dialog type : STM_DLGTYPE_DETAIL";
        break;
    }
    return r;
}

bool CloseEnabledByRuleA(int32_t mainType, int32_t compileSwitch3) {
    return mainType == kButtonClose || (compileSwitch3 == 1 && mainType == kButton1614);
}

// The 0 and false passed to DialogTypeRow are placeholders: they affect only the ink tank view,
// never the Close flags. The grayed flag is tested first, so types 3 and 4 refuse Close even for
// main type 1600.
bool CloseEnabled(int32_t type, int32_t mainType, int32_t compileSwitch3) {
    const StmDialogTypeRow row = DialogTypeRow(type, 0, false);
    if (row.closeGrayed) return false;
    if (row.closeByRuleA) return CloseEnabledByRuleA(mainType, compileSwitch3);
    return mainType == kButtonClose;
}

int32_t PositionCorrection(int32_t fullScreenHeight, int32_t workTop, int32_t workRight, int32_t workBottom,
                           int32_t windowBottom, int32_t type) {
    int32_t height = fullScreenHeight;
    // An all-zero work area, or one without positive height, leaves the full-screen height in use.
    if ((workRight != 0 || workBottom != 0) && workBottom - workTop > 0) height = workBottom - workTop;
    // With a work area from 0 to 1040 and a window bottom of 1100 the result is 60. Type 4 is
    // never moved.
    if (height < windowBottom && type != STM_DLGTYPE_HIDEPROGRESS) return windowBottom - height;
    return 0;
}

std::wstring WindowTitle(int32_t type, const std::wstring& printer, const std::wstring& port,
                         const std::wstring& appName) {
    if (type == STM_DLGTYPE_PROGRESS) return printer.empty() ? port : printer + L" - " + port;
    if (type == STM_DLGTYPE_ZMODE) return printer;
    return appName + L": " + (printer.empty() ? port : printer);
}

std::wstring MarkedTitle(const std::wstring& title, bool rtl) {
    if (!rtl) return title;
    std::wstring marked = title + wchar_t(0x200E);
    // 259 characters plus the terminating null make the 260.
    if (marked.size() > 259) marked.resize(259);
    return marked;
}

std::wstring IconicProgressPrefix(uint64_t done, uint64_t total) {
    // Also keeps the division below from dividing by zero.
    if (total == 0) return std::wstring();
    // 64-bit: done x 100 overflows 32 bits past 21 MB done.
    const unsigned long long percent = static_cast<unsigned long long>(done) * 100ull / total;
    // The longest 64-bit number has 20 digits, so the text needs at most 25 characters with its
    // null. The division rounds down: 199 of 200 gives "(99%) ".
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"(%llu%%) ", percent);
    return text;
}

StmButtonDecision DecideButtons(const StmButtonInput& in) {
    StmButtonDecision d;
    const int32_t type = in.type;
    // The type is not normalized here, so an unknown value such as 5 also returns with applies
    // false, not as type 2.
    if (type != 1 && type != 2 && type != 6 && type != 7 && type != 8) return d;
    d.applies = true;
    int32_t main = in.main, sub = in.sub;
    const bool detailOrSimple = type == STM_DLGTYPE_DETAIL || type == STM_DLGTYPE_SIMPLE;
    // Types 1 and 8 keep these buttons unless a known job compares as 0. That test runs even when
    // main is already Close, so jobMismatch is reported for types 2 and 6 too.
    if (main == kButtonStop || main == kButtonInkStopReset || main == kButton1823) {
        if (detailOrSimple) main = kButtonClose;
        if (in.jobKnown && in.compareJobId == 0) {
            main = kButtonClose;
            d.jobMismatch = true;
        }
    } else if (main == kButtonInkCancel) {
        // Unlike the stop buttons above, this one stays in types 2 and 6 while no job is known.
        if (in.jobKnown && detailOrSimple) main = kButtonClose;
        if (in.jobKnown && in.compareJobId == 0) {
            main = kButtonClose;
            d.jobMismatch = true;
        }
    } else if (main == kButton1614) {
        if (in.compileSwitch3 == 1 && detailOrSimple) main = kButtonClose;
    }
    // Must follow the job rules, since it overrides their Close: type 2 with main 1601 first
    // becomes 1600, then 1606 here. A jobMismatch already set stays set.
    if (in.statusNumber == 118 && in.printingSpoolJob) main = kButtonInkCancel;
    if (type == STM_DLGTYPE_DETAIL && sub == kSubButton1616) sub = 0;
    // Comes last so that type 7 ends with Close and no sub button even for status 118.
    if (type == STM_DLGTYPE_ZMODE) {
        main = kButtonClose;
        sub = 0;
    }
    d.main = main;
    d.sub = sub;
    return d;
}
