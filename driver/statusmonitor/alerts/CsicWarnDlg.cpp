/*
 * Shows the non-genuine-cartridge warning in the design that suits the display type and returns
 * the user's answer. CsicRunWarning picks a row of kDesigns and runs the matching dialog class;
 * the constructor then chooses between the row's FY11 template and its older one. On WM_INITDIALOG
 * the dialog loads its texts first, then fonts, colours and icon data, and only then fills and
 * shows the controls. While it is open the progress meter's notice window is this dialog, so
 * closing has to go through EndWarning, which puts the previous one back. Answers are 1 accepted,
 * 2 refused and 16 aborted.
 */
#include "driver/statusmonitor/alerts/CsicWarnDlg.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "platform/launcher.h"

#include <cwchar>
#include <cwctype>

namespace {

// Usage counters of the warnings (status-window kind).
constexpr int kUsageOk = 29;
constexpr int kUsageCancel = 30;
constexpr int kUsageHelp = 31;
// The string loaded under this id is handed to the launcher as the file to open; if it is empty,
// the button stays hidden.
constexpr UINT kHowToBuyString = 33012;
constexpr WORD kOwnIcon = 32125;
constexpr WORD kBitmapIcon = 32124;

// The row order is fixed: the constructors and CsicRunWarning address rows by index. An id of 0
// means the design lacks that item, which HasTemplate, Load and the style loop skip. The last two
// rows differ only in their class name, so they share templates and strings.
const CsicWrDesign kDesigns[] = {
    {L"CCsicFY06WrDlg", 132, 160, 3, 1, {33000, 33002, 33003, 33004, 0}, {35300, 35310, 0},
     33014, 33010, 33011, 33013, {33100, 33110, 33120, 33130, 33140, 0}, 10, 10, 3, false, true, false},
    {L"CCsicFY06WrDlg2", 133, 161, 3, 1, {33200, 33202, 33203, 33204, 0}, {35301, 35311, 0},
     33213, 33210, 33211, 33212, {33300, 33310, 33320, 33330, 33340, 0}, 20, 10, 3, false, true, false},
    {L"CCsicFY06WrDlg3", 134, 162, 4, 2, {33400, 33402, 33403, 33404, 33405}, {35290, 35302, 35312},
     33413, 33410, 33411, 33412, {33500, 33510, 33520, 33530, 33540, 33550}, 20, 10, 4, false, true, false},
    {L"CCsicFY06WrDlg4", 135, 163, 4, 1, {33600, 33602, 33603, 33604, 33605}, {35303, 35313, 0},
     33613, 33610, 33611, 33612, {33700, 33710, 33720, 33730, 33740, 33750}, 20, 10, 3, true, true, false},
    {L"CCsicFY06WrDlg5", 149, 0, 3, 3, {33800, 33802, 33803, 33804, 0}, {0, 0, 0},
     33813, 33810, 33811, 33812, {33900, 33910, 33920, 33930, 33940, 0}, 20, 10, 3, false, false, false},
    {L"CCsicFY06WrDlg6", 143, 165, 3, 1, {34010, 34012, 34013, 34014, 0}, {35305, 35315, 0},
     34019, 34016, 34017, 34018, {34020, 34024, 34028, 34032, 34036, 0}, 10, 10, 3, false, true, true},
    {L"CCsicFY12WrDlg6", 143, 165, 3, 1, {34010, 34012, 34013, 34014, 0}, {35305, 35315, 0},
     34019, 34016, 34017, 34018, {34020, 34024, 34028, 34032, 34036, 0}, 10, 10, 3, false, true, true},
};

HMODULE UiModule() { return TellvaneApp().m_hResource; }

// Resource type 5 is RT_DIALOG. Id 0 and a missing resource module both count as no template, so a
// caller can test a row's optional id directly.
bool HasTemplate(int32_t id) {
    return id != 0 && UiModule() != nullptr &&
           FindResourceW(UiModule(), MAKEINTRESOURCEW(static_cast<WORD>(id)), MAKEINTRESOURCEW(5)) != nullptr;
}

// A missing string and id 0 both give an empty text, which callers take as "keep the default".
CStmString Load(UINT id) {
    CStmString text;
    if (id != 0) text.LoadString(id, UiModule());
    return text;
}

// A hexadecimal string of the module: true with its value when it is not empty.
bool HexOf(UINT id, uint32_t& value) {
    // On an empty string the caller's value is left as it was, so the result must be tested before
    // the value is used.
    const CStmString text = Load(id);
    if (text.IsEmpty()) return false;
    // Parsed as base 16 without needing a prefix: "000A0014" becomes 0x000A0014.
    value = static_cast<uint32_t>(std::wcstoul(text, nullptr, 16));
    return true;
}

void Count(int counter) { TellvaneApp().m_StmLog.Increment(1, counter, TellvaneApp().m_BaseInfo.PrinterName()); }

void Show(HWND control, bool shown) {
    if (control != nullptr) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

const CsicWrDesign& CsicWrDesignOf(int index) {
    // An index outside the table falls back to the first design. With seven rows, 6 is the last
    // valid index, and both 7 and -1 give row 0.
    if (index < 0 || index >= static_cast<int>(sizeof(kDesigns) / sizeof(kDesigns[0]))) index = 0;
    return kDesigns[index];
}

// Either template is enough, because the constructor takes whichever exists. CsicRunWarning asks
// this first so that a design without a template is passed over in favour of the default one.
bool CCsicFY06WrDlg::TemplateExists(const CsicWrDesign& design) {
    return HasTemplate(design.templateId) || HasTemplate(design.fy11TemplateId);
}

CCsicFY06WrDlg::CCsicFY06WrDlg() : CCsicFY06WrDlg(kDesigns[0]) {}

// The FY11 template wins when the resource module has it. m_bFy11 must be settled here because it
// decides later which messages are loaded and how many text controls are bound and shown.
CCsicFY06WrDlg::CCsicFY06WrDlg(const CsicWrDesign& design) : m_pDesign(&design) {
    m_bFy11 = HasTemplate(design.fy11TemplateId);
    m_nTemplateId = m_bFy11 ? design.fy11TemplateId : design.templateId;
    if (m_bFy11) {
        CStmTrace trace(design.className);
        trace.Trace(L"%s : IDD_FY11\n", design.className);
    }
}

CCsicFY06WrDlg2::CCsicFY06WrDlg2() : CCsicFY06WrDlg(kDesigns[1]) {}
CCsicFY06WrDlg3::CCsicFY06WrDlg3() : CCsicFY06WrDlg(kDesigns[2]) {}
CCsicFY06WrDlg4::CCsicFY06WrDlg4() : CCsicFY06WrDlg(kDesigns[3]) {}
CCsicFY06WrDlg5::CCsicFY06WrDlg5() : CCsicFY06WrDlg(kDesigns[4]) {}
CCsicFY06WrDlg6::CCsicFY06WrDlg6() : CCsicFY06WrDlg(kDesigns[5]) {}
CCsicFY12WrDlg6::CCsicFY12WrDlg6() : CCsicFY06WrDlg(kDesigns[6]) {}

CCsicFY06WrDlg::~CCsicFY06WrDlg() = default;

int32_t CCsicFY06WrDlg::InkSlots() const {
    return CsicInkCount();
}

// Binding, styling and showing all use this count, so the three stay in step for either template.
int32_t CCsicFY06WrDlg::ShownTexts() const { return m_bFy11 ? m_pDesign->fy11Texts : m_pDesign->texts; }

void CCsicFY06WrDlg::BindControls(HWND hwnd, WPARAM, LPARAM) {
    m_hOk = GetDlgItem(hwnd, kCsicWrOk);
    m_hCancel = GetDlgItem(hwnd, kCsicWrCancel);
    m_hHelpBtn = GetDlgItem(hwnd, kCsicWrHelp);
    if (m_pDesign->howToBuy) m_hHowToBuyBtn = GetDlgItem(hwnd, kCsicWrHowToBuy);
    m_Text1.m_hWnd = GetDlgItem(hwnd, kCsicWrText1);
    m_Spare.m_hWnd = GetDlgItem(hwnd, kCsicWrSpare);
    // Ink text controls have consecutive ids, one per ink of the current printer. The arrays hold
    // kCsicCartridgeMax entries, so the ink count must not exceed that.
    for (int32_t slot = 0; slot < InkSlots(); ++slot) m_InkText[slot].m_hWnd = GetDlgItem(hwnd, kCsicWrInkText + slot);
    for (int32_t i = 0; i < ShownTexts(); ++i) m_Text[i].m_hWnd = GetDlgItem(hwnd, kCsicWrText3 + i);
}

// Names are packed to the front: with flags set for slots 0 and 3 the names land in entries 0 and
// 1, so the position on screen does not tell the cartridge slot. A cartridge without a name takes
// no entry.
void CCsicFY06WrDlg::FillInkNames() {
    CPrnInkInfoEx inks(TellvaneApp().m_BaseInfo.PrinterName(), UiModule());
    int32_t next = 0;
    for (int32_t slot = 0; slot < InkSlots(); ++slot) {
        if (m_nInkFlags[slot] != 1) continue;
        CStmString name;
        inks.GetCsicCartName(slot, name);
        if (!name.IsEmpty()) m_strInkName[next++] = name;
    }
}

void CCsicFY06WrDlg::MakeMsgString() {
    CStmTrace trace(m_pDesign->className);
    trace.Trace(L"%s::MakeMsgString()\n", m_pDesign->className);
    // Old names are cleared first because FillInkNames writes only as many entries as it finds,
    // and in the FY11 layout may not run at all.
    for (CStmString& name : m_strInkName) name.Empty();
    if (!m_bFy11) {
        FillInkNames();
        // The first message is the title shown in the first text control; the design's remaining
        // texts follow it in order.
        m_strTitle = Load(m_pDesign->messages[0]);
        for (int32_t i = 0; i < m_pDesign->texts; ++i) m_strText[i] = Load(m_pDesign->messages[1 + i]);
        return;
    }
    m_strTitle = Load(m_pDesign->fy11Messages[0]);
    for (int32_t i = 0; i < m_pDesign->fy11Texts; ++i) m_strText[i] = Load(m_pDesign->fy11Messages[1 + i]);
    // The design counts texts from 3, like the control ids, so text 3 is m_strText[0] and text 4
    // is m_strText[1].
    CStmString& inkText = m_strText[m_pDesign->fy11InkText - 3];
    // In the FY11 layout the marker acts as a switch: it is removed from the text, and the names
    // appear in their own controls. A text without the marker leaves those controls empty.
    if (std::wcsstr(inkText, L"%ink%") != nullptr) {
        inkText.Replace(L"%ink%", L"");
        FillInkNames();
    }
}

// Collects the look of the dialog from the resource strings, with the design row or the existing
// member values as defaults. It must run after BindControls and before ShowControls.
void CCsicFY06WrDlg::SetControlAttributes() {
    CStmTrace trace(m_pDesign->className);
    trace.Trace(L"%s::SetControlAttributes()\n", m_pDesign->className);
    uint32_t value = 0;
    m_nIconX = m_pDesign->iconX;
    m_nIconY = m_pDesign->iconY;
    // X sits in the high 16 bits and Y in the low ones: 0x0014000A places the icon at X 20, Y 10.
    // The size string below packs width and height the same way.
    if (HexOf(m_pDesign->iconPosition, value)) {
        m_nIconX = static_cast<int32_t>(value >> 16);
        m_nIconY = static_cast<int32_t>(value & 0xFFFF);
    }
    const HMODULE ui = UiModule();
    // Resource type 14 is RT_GROUP_ICON. An icon in the resource module is preferred; otherwise
    // the other id is taken from the bitmap module, or from the resource module if that one is not
    // loaded.
    if (ui != nullptr && FindResourceW(ui, MAKEINTRESOURCEW(kOwnIcon), MAKEINTRESOURCEW(14)) != nullptr) {
        m_wIconId = kOwnIcon;
        m_hIconModule = ui;
    } else {
        m_wIconId = kBitmapIcon;
        m_hIconModule = TellvaneApp().m_hBitmap != nullptr ? TellvaneApp().m_hBitmap : ui;
    }
    if (HexOf(m_pDesign->iconSize, value)) {
        m_nIconW = static_cast<int32_t>(value >> 16);
        m_nIconH = static_cast<int32_t>(value & 0xFFFF);
    }
    // Controls and their style groups are collected in parallel arrays: the title uses group 0,
    // the ink names share group 1, and each further text has its own group from 2 on.
    CStyledText* texts[1 + kCsicCartridgeMax + 4] = {};
    UINT groups[1 + kCsicCartridgeMax + 4] = {};
    size_t n = 0;
    texts[n] = &m_Text1;
    groups[n++] = m_pDesign->styles[0];
    for (int32_t slot = 0; slot < InkSlots(); ++slot) {
        texts[n] = &m_InkText[slot];
        groups[n++] = m_pDesign->styles[1];
    }
    for (int32_t i = 0; i < ShownTexts(); ++i) {
        texts[n] = &m_Text[i];
        groups[n++] = m_pDesign->styles[2 + i];
    }
    if (HexOf(m_pDesign->background, value)) {
        // The value is used directly as a COLORREF, whose low byte is red: 0x0000FF is pure red.
        // The text controls get the same background so that they blend into the dialog.
        const COLORREF colour = value & 0xFFFFFF;
        m_hBackBrush.reset(CreateSolidBrush(colour));
        for (size_t i = 0; i < n; ++i) texts[i]->SetBkColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        trace.Trace(L"dlg bg color = %08x\n", static_cast<unsigned>(colour));
    }
    for (size_t i = 0; i < n; ++i) {
        const UINT group = groups[i];
        if (group == 0) continue;
        // A group is four consecutive string ids: size, weight, face name and colour. Group 33100
        // thus uses 33100 to 33103. An empty string leaves that attribute at its default.
        const CStmString size = Load(group), weight = Load(group + 1), face = Load(group + 2);
        if (HexOf(group + 3, value)) texts[i]->m_crText = value & 0xFFFFFF;
        if (!size.IsEmpty()) texts[i]->m_nSize = static_cast<int32_t>(std::wcstol(size, nullptr, 10));
        if (!face.IsEmpty()) texts[i]->m_strFaceName = face;
        if (!weight.IsEmpty()) texts[i]->m_nWeight = static_cast<int32_t>(std::wcstol(weight, nullptr, 10));
        // Applied last, once size, face and weight have their final values.
        texts[i]->ApplyFont();
    }
    trace.Trace(L"icon position = X=%d, y=%d\n", m_nIconX, m_nIconY);
    trace.Trace(L"icon size = X=%d, y=%d\n", m_nIconW, m_nIconH);
    trace.Trace(L"text1 color = %08x\n", static_cast<unsigned>(m_Text1.m_crText));
}

void CCsicFY06WrDlg::ShowControls() {
    // From here on WM_CTLCOLORDLG may use the design's brush, which SetControlAttributes has
    // already created if the design has a background string.
    m_bCustomLook = 1;
    Show(m_hCancel, true);
    Show(m_hOk, true);
    if (m_hOk != nullptr) SetFocus(m_hOk);
    // The help button appears only when the file really exists on disk, so a path that was merely
    // composed does not lead to a dead button.
    Show(m_hHelpBtn, !m_strHelpFile.IsEmpty() && GetFileAttributesW(m_strHelpFile) != INVALID_FILE_ATTRIBUTES);
    if (m_pDesign->howToBuy) Show(m_hHowToBuyBtn, !m_strHowToBuy.IsEmpty());
    SetWindowTextW(m_Text1.m_hWnd, m_strTitle);
    Show(m_Text1.m_hWnd, true);
    Show(m_Spare.m_hWnd, false);
    for (int32_t slot = 0; slot < InkSlots(); ++slot) {
        // Slots beyond the number of flagged cartridges get an empty text, since the names are
        // packed to the front.
        SetWindowTextW(m_InkText[slot].m_hWnd, m_strInkName[slot]);
        Show(m_InkText[slot].m_hWnd, true);
    }
    // A template with more ink texts than the printer has inks: the rest stay hidden.
    for (int32_t slot = InkSlots(); slot < kCsicCartridgeMax; ++slot) Show(GetDlgItem(m_hWnd, kCsicWrInkText + slot), false);
    // All four text controls are visited so that those the current layout does not use are hidden.
    for (int32_t i = 0; i < 4; ++i) {
        const HWND control = GetDlgItem(m_hWnd, kCsicWrText3 + i);
        if (i < ShownTexts()) {
            SetWindowTextW(control, m_strText[i]);
            Show(control, true);
        } else {
            Show(control, false);
        }
    }
}

BOOL CCsicFY06WrDlg::OnInitDialog() {
    if (m_pProgressMeter != nullptr) {
        HWND notice = nullptr;
        // The saved window must be null if the meter has none, since EndWarning hands the saved
        // value back to it.
        if (m_pProgressMeter->GetNoticeWindow(&notice) == 0) notice = nullptr;
        m_hSavedNotice = notice;
        m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hWnd));
        DWORD reason = 0;
        // When the meter reports no wait reason, the warning ends with 16 before anything is
        // loaded or shown. The notice window was redirected just above, so EndWarning is needed to
        // restore it.
        if (m_pProgressMeter->GetWaitReason(&reason) == 0) {
            EndWarning(16);
            return FALSE;
        }
    }
    CStmString captionFormat, caption;
    captionFormat.LoadString(kCsicWrCaption, UiModule());
    caption.Format(captionFormat.c_str());
    SetWindowTextW(m_hWnd, caption);
    MakeMsgString();
    CStmTrace trace(m_pDesign->className);
    if (m_bHelp == 1) {
        const CBaseInfo& info = TellvaneApp().m_BaseInfo;
        m_strHelpFile = GetCsicHelpPath(info.PrinterName(), info.DriverName(), info.ModelId(), info.ProfileName());
        trace.Trace(L"Alart Help (from wrapper) : %s\n", m_strHelpFile.c_str());
        const CStmString name = Load(m_pDesign->helpFile);
        // The resource name is only a fallback for an empty result from GetCsicHelpPath. It is
        // joined to the install path with a backslash, or used alone when that path is empty.
        if (m_strHelpFile.IsEmpty() && !name.IsEmpty()) {
            m_strHelpFile = info.InstallPath();
            if (!m_strHelpFile.IsEmpty()) m_strHelpFile += L"\\";
            m_strHelpFile += name;
            trace.Trace(L"Alart Help (from resource) : %s\n", m_strHelpFile.c_str());
        }
        trace.Trace(L"HelpFileName = %s\n", m_strHelpFile.c_str());
    }
    if (m_pDesign->howToBuy) m_strHowToBuy = Load(kHowToBuyString);
    SetControlAttributes();
    ShowControls();
    // Windows may refuse to bring the dialog to the foreground. Making it topmost and then normal
    // again still lifts it above other windows without taking the focus.
    if (!SetForegroundWindow(m_hWnd)) {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    // FALSE keeps the dialog manager from setting its own default focus, because ShowControls has
    // already put it on the OK button.
    return FALSE;
}

// The notice window is restored before the dialog closes, so the meter is not left with the handle
// of a destroyed window.
void CCsicFY06WrDlg::EndWarning(INT_PTR result) {
    if (m_pProgressMeter != nullptr) m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hSavedNotice));
    ::EndDialog(m_hWnd, result);
}

void CCsicFY06WrDlg::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc == nullptr) return;
    if (m_pDesign->systemIcon) {
        // A system icon is shared and must not be destroyed, so it stays a plain handle; the icon
        // loaded below belongs to this call and is released by its wrapper after drawing.
        if (HICON icon = LoadIconW(nullptr, IDI_INFORMATION)) DrawIcon(dc, m_nIconX, m_nIconY, icon);
    } else if (m_hIconModule != nullptr) {
        const kv::platform::UniqueIcon icon(static_cast<HICON>(
            LoadImageW(m_hIconModule, MAKEINTRESOURCEW(m_wIconId), IMAGE_ICON, m_nIconW, m_nIconH, LR_DEFAULTCOLOR)));
        if (icon) DrawIconEx(dc, m_nIconX, m_nIconY, icon.get(), m_nIconW, m_nIconH, 0, nullptr, DI_NORMAL);
    }
    EndPaint(m_hWnd, &paint);
}

void CCsicFY06WrDlg::OnHelp() {
    // The HTML Help viewer for a ".chm" file (through the launcher), Windows Help for another.
    if (IsChmFile(m_strHelpFile)) {
        kv::platform::LaunchRequest request;
        request.verb = L"open";
        request.file = L"hh.exe";
        // The quotes keep a path with spaces together as one parameter.
        request.parameters = L"\"" + std::wstring(m_strHelpFile.c_str()) + L"\"";
        kv::platform::Launch(request);
    } else {
        WinHelpW(GetDesktopWindow(), m_strHelpFile, HELP_FORCEFILE, 0);
    }
    Count(kUsageHelp);
}

INT_PTR CCsicFY06WrDlg::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return TRUE;
    case WM_CLOSE:
        EndWarning(2);
        return TRUE;
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCsicWrOk:
            // Ending the dialog only marks it for closing. The object lives until DoModal returns
            // in CsicRunWarning, so the usage counter and m_pDesign can still be used afterwards.
            EndWarning(1);
            Count(kUsageOk);
            return TRUE;
        case kCsicWrCancel:
            EndWarning(2);
            if (m_pDesign->cancelCounts) Count(kUsageCancel);
            return TRUE;
        case kCsicWrHelp:
            OnHelp();
            return TRUE;
        case kCsicWrHowToBuy:
            if (!m_pDesign->howToBuy) return FALSE;
            {
                CStmTrace trace(m_pDesign->className);
                trace.Trace(L"CCsicFY06WrDlg4::OnHowToBuyBtn\n");
                kv::platform::LaunchRequest request;
                request.verb = L"open";
                request.file = m_strHowToBuy.c_str();
                kv::platform::Launch(request);
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CTLCOLORDLG:
        // For the colour messages a dialog procedure returns the brush itself. The system brush
        // stands in when the design has no background; neither brush is handed over to Windows.
        return reinterpret_cast<INT_PTR>(m_bCustomLook == 1 && m_hBackBrush ? m_hBackBrush.get()
                                                                                       : GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lParam);
        const auto dc = reinterpret_cast<HDC>(wParam);
        CStyledText* texts[2 + kCsicCartridgeMax + 4] = {&m_Text1, &m_Spare};
        size_t n = 2;
        for (CStyledText& t : m_InkText) texts[n++] = &t;
        for (CStyledText& t : m_Text) texts[n++] = &t;
        // The control is matched by window handle, and unbound entries are skipped. A static
        // control that is not in the list gets FALSE and so the default colours.
        for (size_t i = 0; i < n; ++i)
            if (texts[i]->m_hWnd != nullptr && texts[i]->m_hWnd == control) return reinterpret_cast<INT_PTR>(texts[i]->CtlColor(dc));
        return FALSE;
    }
    // An outside request to abort: the dialog ends with 16, which is neither acceptance nor
    // refusal.
    case WM_USER + 30:
        EndWarning(16);
        return TRUE;
    case WM_USER + 31:
        // The owner receives the same message with its parameters before this dialog ends, so the
        // request also reaches the window behind it.
        if (m_hOwner != nullptr) PostMessageW(m_hOwner, WM_USER + 31, wParam, lParam);
        EndWarning(16);
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs the design for the display type and falls back to the first design while the answer is
// still -1. That covers an unlisted type such as 4 or -1, a missing template and a dialog that
// could not be created.
INT_PTR CsicRunWarning(const CsicWarningCall& call) {
    auto run = [&call](CCsicFY06WrDlg& dialog) -> INT_PTR {
        dialog.m_hOwner = call.owner;
        dialog.m_pProgressMeter = call.meter;
        dialog.m_bHelp = call.helpFlag;
        if (call.results != nullptr)
            for (int i = 0; i < kCsicCartridgeMax; ++i) dialog.m_nInkFlags[i] = call.results[i];
        // The pointer refers to a dialog on this function's stack, so it is published only for the
        // time of DoModal and cleared right after; a reader such as IsCSICWindowVisible would
        // otherwise follow a dead object.
        if (call.running != nullptr) *call.running = &dialog;
        const INT_PTR answer = dialog.DoModal();
        if (call.running != nullptr) *call.running = nullptr;
        return answer;
    };
    INT_PTR answer = -1;
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    switch (call.dispType) {
    case 1:
        // Row 4 needs all of these: nation 237, an answered language query with the value 0x0404,
        // and an existing template. If one is missing, or the dialog fails with -1, the test below
        // tries the usual row 1.
        if (GetUserNation() == 237) {
            CLmw lmw(info.PrinterName(), info.DriverName(), info.ModelId());
            DWORD request = 5;
            WORD language = 0;
            DWORD size = sizeof(language);
            if (lmw.LMWGetInformation(1, &request, static_cast<int>(sizeof(request)), &language, &size) > 0 &&
                language == 0x0404 &&
                CCsicFY06WrDlg::TemplateExists(kDesigns[4])) {
                CCsicFY06WrDlg5 dialog;
                answer = run(dialog);
            }
        }
        if (answer == -1 && CCsicFY06WrDlg::TemplateExists(kDesigns[1])) {
            CCsicFY06WrDlg2 dialog;
            answer = run(dialog);
        }
        break;
    case 2:
        if (CCsicFY06WrDlg::TemplateExists(kDesigns[2])) {
            CCsicFY06WrDlg3 dialog;
            answer = run(dialog);
        }
        break;
    case 3:
        if (CCsicFY06WrDlg::TemplateExists(kDesigns[3])) {
            CCsicFY06WrDlg4 dialog;
            answer = run(dialog);
        }
        break;
    case 5:
        // One test serves both classes, because rows 5 and 6 name the same templates; only the
        // class differs by the fy12 switch.
        if (CCsicFY06WrDlg::TemplateExists(kDesigns[5])) {
            if (call.fy12) {
                CCsicFY12WrDlg6 dialog;
                answer = run(dialog);
            } else {
                CCsicFY06WrDlg6 dialog;
                answer = run(dialog);
            }
        }
        break;
    default:
        break;
    }
    if (answer == -1) {
        CCsicFY06WrDlg dialog;
        answer = run(dialog);
    }
    return answer;
}
