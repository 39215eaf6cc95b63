/*
 * Carries the behaviour shared by the sheet's dialogs and property pages, the modal boxes they
 * open and the placing of their controls. A dialog copies the working DEVMODE when it starts;
 * cancel or reset puts that copy back, while apply on a property page writes the live settings to
 * the caller's buffer. ComDlgPreHandler hands a window's messages to the dialog object. The parts
 * meet in the sheet state, which OnInitDialog must receive before the other methods have anything
 * to work on, and which holds the single current-settings window.
 */
#include "driver/ui/sheets/ComDlg.h"

#include "driver/ui/sheets/CurrentSettingsWindow.h"

#include <commctrl.h>
#include <compstui.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <numeric>
#include <string>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/common/SafeString.h"
#include "driver/ui/sheets/BalloonHelp.h"
#include "driver/ui/sheets/BalloonTexts.h"
#include "driver/ui/sheets/CHHelp.h"
#include "driver/ui/sheets/HelpTopics.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/DlgMessage.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "driver/ui/sheets/UtilServices.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kUiFontSize = 14997, kUiFontFace = 14998;

}  // namespace

// CComDlg -------------------------------------------------------------------------------------

CComDlg::CComDlg(int templateId) : m_nTemplateId(templateId) {}

CComDlg::~CComDlg() = default;

// The copy is taken before OnInitHook runs, so whatever the hook changes in the settings is undone
// on cancel as well. Without memory for the copy, the balloon help and the hook are skipped.
void CComDlg::OnInitDialog(HWND window, CSheetState* state) {
    if (!state) return;
    m_pState = state;
    m_hWnd = window;
    if (state->settings) {
        m_pSnapshot.reset(new (std::nothrow) std::uint8_t[kDevModeSize]);
        if (!m_pSnapshot) return;
        std::memcpy(m_pSnapshot.get(), SheetSettings::GetWorkingDevMode(*state->settings), kDevModeSize);
    }
    m_pBalloon.reset(new (std::nothrow) CBalloonHelp(window, m_nTemplateId, state));
    OnInitHook();
}

void CComDlg::RestoreSnapshot() {
    if (m_pState && m_pState->settings && m_pSnapshot) SheetSettings::SetDevMode(*m_pState->settings, m_pSnapshot.get());
}

void CComDlg::HideBalloon() {
    if (m_pBalloon && m_pBalloon->IsShown()) m_pBalloon->Hide();
}

void CComDlg::OnThemeChanged() {
    if (!m_pState || !m_pState->theme) return;
    m_pState->theme->EnableThemeDialogTexture(m_hWnd, m_pState->theme->IsThemeActive() ? ETDT_ENABLE : ETDT_DISABLE);
}

void CComDlg::OnNotify(NMHDR* header, int flag) {
    if (!m_pBalloon || !header) return;
    int controlId = 0;
    // For these two tooltip codes idFrom is read as the control's window handle, not its id, so it
    // is translated first. Other codes go on with text id 0.
    if (header->code == TTN_GETDISPINFOW || header->code == TTN_SHOW)
        controlId = GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
    BalloonContext context;
    context.colourWindowShown = m_pState && m_pState->colorWindow && m_pState->colorWindow->shown;
    const int textId = controlId ? GetBalloonTextId(m_nTemplateId, controlId, context) : 0;
    m_pBalloon->OnNotify(nullptr, textId, header, true);  // the texts are string ids of the UI module
}

void CComDlg::OnHitTest(POINT point) {
    if (!m_pBalloon || !m_pBalloon->IsShown()) return;
    HWND control = GetDlgItem(m_hWnd, m_pBalloon->ExplainedControl());
    RECT r{};
    if (control) {
        GetClientRect(control, &r);
        MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    if (!control || !PtInRect(&r, point)) m_pBalloon->Hide();
}

void CComDlg::OnActivate(WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) HideBalloon();
}

void CComDlg::OnHelp() {
    // The topic of this template, once the sheet's help object has its path and OLE.
    if (!m_pState || !m_pState->help) return;
    CQYHelp& help = *m_pState->help;
    if (!help.HasPath() || !help.OleInitialised()) return;
    help.ShowTopic(nullptr, help.HelpFilePath(), HelpIdForTemplate(m_nTemplateId), nullptr);
}

// EndDialog marks the dialog for closing but doesn't destroy it until its procedure returns, so
// the commit hook can still read the controls.
void CComDlg::EndWith(INT_PTR result) {
    EndDialog(m_hWnd, result);
    OnCommitHook();
}

void CComDlg::OnOK() { EndWith(IDOK); }

// The hook runs before the copy is restored, so settings it changes are rolled back too.
void CComDlg::CancelWith(INT_PTR result) {
    EndDialog(m_hWnd, result);
    OnCancelHook();
    RestoreSnapshot();
}

void CComDlg::OnCancel() { CancelWith(IDCANCEL); }

INT_PTR ComDlgPreHandler(CComDlg* dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!dialog) return 0;
    switch (message) {
        case WM_ACTIVATE:
            dialog->OnActivate(wParam);
            return 0;
        case WM_NOTIFY:
            dialog->OnNotify(reinterpret_cast<NMHDR*>(lParam), 0);
            return 1;
        case WM_NCHITTEST:
            // The casts keep the sign: on a monitor left of the primary one x may be -10, which
            // LOWORD alone would give as 65526.
            dialog->OnHitTest(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case WM_THEMECHANGED:
            dialog->OnThemeChanged();
            return 1;
        default:
            return 0;
    }
}

// CComPropSheet -------------------------------------------------------------------------------

CComPropSheet::~CComPropSheet() = default;

// The page's lParam must carry the sheet state. With no page or a null lParam, nothing is set up
// and no window is made.
void CComPropSheet::OnInitDialog(HWND window, const PROPSHEETPAGEW* page) {
    CComDlg::OnInitDialog(window, page ? reinterpret_cast<CSheetState*>(page->lParam) : nullptr);
    if (!m_pState) return;
    if (m_pState->resources) m_hPage = m_pState->resources->PageForTemplate(m_nTemplateId);
    CreateCurrentSettingsWindow();
}

void CComPropSheet::CreateCurrentSettingsWindow() {
    // The first page of a document sheet makes the sheet's current-settings window (hidden
    // unless the user chose to always show it), then hooks the thread and registers itself.
    if (m_pState->currentSettingsWindow || !m_pState->settings || !m_pState->resources || !m_pState->resources->UiModule())
        return;
    auto record = std::unique_ptr<CDlgControl>(new (std::nothrow) CDlgControl);
    if (!record) return;
    record->window = CreateDialogParamW(m_pState->resources->UiModule(), MAKEINTRESOURCEW(CDlgCurrentSetting::kDialogId), m_hWnd,
                                        CurrentSettingsDialogProc, reinterpret_cast<LPARAM>(m_pState));
    if (!record->window) return;
    // Marks this page as the one whose OnDestroy takes the window down again; a page that finds a
    // window in place returns earlier and doesn't set the flag.
    m_bCreatedCurrentSettings = true;
    record->shown = CDlgCurrentSetting::AlwaysShow(*m_pState->settings);
    HWND window = record->window;
    m_pState->currentSettingsWindow = std::move(record);
    CDlgCurrentSetting::InstallHooks(m_hWnd, window);
    // The sent message is handled at once and passes this page's handle; the two posted ones wait
    // until messages are next fetched from the queue.
    SendMessageW(window, WM_USER, 2, reinterpret_cast<LPARAM>(m_hWnd));
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_USER, 1, 0);
    if (m_pState->currentSettingsWindow->shown) ShowWindow(window, SW_SHOWNOACTIVATE);
}

void CComPropSheet::OnNotify(NMHDR* header, int flag) {
    if (!m_pState || !header) return;
    CComDlg::OnNotify(header, flag);
    switch (header->code) {
        case PSN_HELP:
            OnHelp();
            break;
        // The same order as in CancelWith, but without EndDialog, which must not be called for a
        // property page.
        case PSN_RESET:
            if (m_pState->help) m_pState->help->CloseCompanionWindows();
            OnCancelHook();
            RestoreSnapshot();
            break;
        case PSN_APPLY:
            if (m_pState->help) m_pState->help->CloseCompanionWindows();
            OnNotifyApply();
            break;
        case PSN_SETACTIVE:
            if (m_pState->currentSettingsWindow && m_pState->currentSettingsWindow->window)
                SendMessageW(m_pState->currentSettingsWindow->window, WM_USER, 2, reinterpret_cast<LPARAM>(m_hWnd));
            break;
        default:
            break;
    }
}

// The commit hook runs before the copying so that what it writes to the settings reaches the
// caller's buffer. A UI context of 1 ends the work there: nothing is copied and no result is
// reported.
void CComPropSheet::OnNotifyApply() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    m_pState->edition->CheckLinkedDriverOnApply(*this);
    OnCommitHook();
    if (SheetSettings::GetUIContext(data) == 1) return;
    data.EnsureSettingsInvariants();  // the media-dependent items settled before storing
    // The public part (dmSize bytes), then the private part right behind it, within the buffer.
    if (DriverDevMode* out = m_pState->context.devModeBuffer) {
        const auto* source = reinterpret_cast<const std::uint8_t*>(SheetSettings::GetWorkingDevMode(data));
        const std::size_t publicSize = SheetSettings::GetWorkingDevMode(data)->dmSize;
        const std::size_t privateSize = SheetSettings::GetWorkingDevMode(data)->dmDriverExtra;
        auto* target = reinterpret_cast<std::uint8_t*>(out);
        if (publicSize == 0) {
            std::memmove(target, source, 8);
        } else {
            // The private part is read at the fixed offset kDmPublicSize but written right after
            // the dmSize bytes, so its offset can differ between the two blocks: with dmSize 200
            // and 300 private bytes it fills bytes 200 to 499 of the target. The second limit
            // keeps the sum within kDevModeSize.
            const std::size_t first = std::min(publicSize, kDevModeSize);
            std::memmove(target, source, first);
            const std::size_t second = std::min(privateSize, kDevModeSize - first);
            std::memmove(target + first, source + kDmPublicSize, second);
        }
    }
    if (m_pState->resources) m_pState->resources->CallSheet(CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(m_hPage), CPSUI_OK);
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, PSNRET_NOERROR);
}

// Acts on the page that made the window; destroying another page leaves it alone. DestroyWindow
// needs the handle in the record, so the record is released afterwards.
void CComPropSheet::OnDestroy() {
    if (m_bCreatedCurrentSettings && m_pState && m_pState->currentSettingsWindow) {
        DestroyWindow(m_pState->currentSettingsWindow->window);
        m_pState->currentSettingsWindow.reset();
        CDlgCurrentSetting::RemoveHooks();
    }
}

void CComPropSheet::OnUserMessage(WPARAM code) {
    if (code == 1 && m_pState && m_pState->currentSettingsWindow && m_pState->currentSettingsWindow->window)
        SendMessageW(m_pState->currentSettingsWindow->window, WM_USER, 1, 0);
}

// CDlgItemBase --------------------------------------------------------------------------------

CDlgItemBase::CDlgItemBase(HWND dialog, CSheetState* sheet)
    : window(dialog),
      state(sheet),
      settings(sheet ? sheet->settings : nullptr),
      resources(sheet ? sheet->resources : nullptr),
      theme(sheet ? sheet->theme : nullptr) {}

// A modal box disables its owner, not the separate colour window, which would otherwise still take
// input behind the box. The methods that open a box therefore put it between this call and
// EnableColorWindow.
void CDlgItemBase::DisableColorWindow(bool& disabled) {
    disabled = false;
    if (state && state->colorWindow && state->colorWindow->shown && state->colorWindow->window) {
        EnableWindow(state->colorWindow->window, FALSE);
        disabled = true;
    }
}

void CDlgItemBase::EnableColorWindow() {
    if (state && state->colorWindow && state->colorWindow->shown && state->colorWindow->window)
        EnableWindow(state->colorWindow->window, TRUE);
}

// Returns 2 without resources and -1 when they aren't usable; -1 is also what DialogBoxParam gives
// on failure, so the two look alike to the caller.
INT_PTR CDlgItemBase::DialogBox(int templateId, HWND parent, DLGPROC procedure, LPARAM parameter) {
    if (!resources) return 2;
    bool disabled = false;
    DisableColorWindow(disabled);
    const INT_PTR result = resources->IsUsable()
                               ? DialogBoxParamW(resources->UiModule(), MAKEINTRESOURCEW(templateId), parent, procedure, parameter)
                               : -1;
    EnableColorWindow();
    return result;
}

int CDlgItemBase::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
    bool disabled = false;
    DisableColorWindow(disabled);
    const int result = ::MessageBoxW(window, text, caption, type);
    EnableColorWindow();
    return result;
}

INT_PTR CDlgItemBase::ShowMessage(const wchar_t* text, std::size_t textLength, const wchar_t* caption,
                                  std::size_t captionLength, int kind) {
    if (!state) return 2;
    if (!resources || !resources->IsUsable()) return -1;
    bool disabled = false;
    DisableColorWindow(disabled);
    MessageBeep(MB_OK);
    // The copies turn null into an empty string and cut the text to the given length, still
    // terminated: length 5 makes "Warning" into "Warni".
    std::wstring ownText(text ? text : L""), ownCaption(caption ? caption : L"");
    if (ownText.size() > textLength) ownText.resize(textLength);
    if (ownCaption.size() > captionLength) ownCaption.resize(captionLength);
    // The record points into these local strings, which works because DialogBoxParam returns after
    // the dialog has closed.
    MessageRecord record{state, ownText.c_str(), ownCaption.c_str(), kind};
    const INT_PTR result = DialogBoxParamW(resources->UiModule(), MAKEINTRESOURCEW(CDlgMessage::kTemplate), window,
                                           MessageDialogProc, reinterpret_cast<LPARAM>(&record));
    EnableColorWindow();
    return result;
}

// Draws nothing unless the item is a button with the expected id. The bitmap keeps its own size:
// one 40 wide in a control 100 wide starts 30 from the left, and one wider than the control starts
// outside the rectangle.
void CDlgItemBase::DrawCenteredBitmap(const DRAWITEMSTRUCT* item, int controlId, int bitmapId) {
    if (!item || item->CtlType != ODT_BUTTON || static_cast<int>(item->CtlID) != controlId || !resources) return;
    platform::UniqueBitmap bitmap(resources->LoadBitmap(bitmapId));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof info, &info);
    platform::UniqueDC memory(CreateCompatibleDC(item->hDC));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    const RECT& r = item->rcItem;
    const int x = r.left + (r.right - r.left - info.bmWidth) / 2, y = r.top + (r.bottom - r.top - info.bmHeight) / 2;
    TransparentBlt(item->hDC, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, info.bmWidth, info.bmHeight,
                   resources->GetBitmapMaskColor(bitmapId));
    // The bitmap has to leave the memory DC before both are destroyed, since a selected bitmap
    // can't be deleted.
    SelectObject(memory.get(), old);
}

HFONT CDlgItemBase::CreateUIFont(HDC dc) {
    return resources ? CreateSheetFont(dc, resources->LoadUiString(kUiFontSize), resources->LoadUiString(kUiFontFace))
                     : CreateSheetFont(dc, L"8", L"MS Shell Dlg 2");
}

HFONT CreateSheetFont(HDC dc, const std::wstring& pointsText, std::wstring face) {
    const int points = _wtoi(pointsText.c_str());
    if (face.size() > 31) face.resize(31);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    LOGFONTW font{};
    // A negative height asks for the character height without internal leading. 8 points at 96 dpi
    // give 8 * 96 / 72 = 10 after integer division, so -10; text that isn't a number gives 0, the
    // default height.
    font.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    font.lfCharSet = metrics.tmCharSet;
    font.lfWeight = FW_NORMAL;
    SafeStrCopyW(font.lfFaceName, LF_FACESIZE, face.c_str());
    return CreateFontIndirectW(&font);
}

void CDlgItemBase::FitDropDownWidth(CQYComboBox& combo) {
    HWND box = combo.Window();
    if (!box) return;
    platform::UniqueWindowDC dc(box, GetDC(box));
    platform::UniqueFont font(CreateUIFont(dc.get()));
    HGDIOBJ old = SelectObject(dc.get(), font.get());
    LONG widest = 0;
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(length), &size);
        widest = std::max(widest, size.cx);
    }
    SelectObject(dc.get(), old);
    RECT client{};
    GetClientRect(box, &client);
    const LRESULT visible = SendMessageW(box, CB_GETMINVISIBLE, 0, 0);
    // More entries than fit at once bring a scroll bar, which takes up width. A text of 150 pixels
    // with a bar of 17 and edges of 2 needs 150 + 17 + 4 = 171; if the box is wider than that, its
    // own width is used.
    if (count > visible) widest += GetSystemMetrics(SM_CXVSCROLL);
    widest += 2 * GetSystemMetrics(SM_CXEDGE);
    SendMessageW(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max<LONG>(client.right - client.left, widest)), 0);
}

// Group layout --------------------------------------------------------------------------------

int GetDlgItemTop(HWND dialog, int id) {
    // Gives the top in the dialog's client coordinates, or -1 for a missing control;
    // RecordLayoutRows takes a negative top as absent.
    HWND control = GetDlgItem(dialog, id);
    if (!control) return -1;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r.top;
}

// Fills rows from top to bottom as placed on the dialog, not in the order of ids, so a row has to
// be looked up by its id. The array needs room for count entries. Missing controls have top -1:
// with 10 at 40, 11 at 12 and 12 missing, the order is 12, 11, 10.
void RecordLayoutRows(HWND dialog, LayoutRow* rows, const std::uint16_t* ids, std::size_t count) {
    std::vector<LayoutRow> made(count);
    for (std::size_t i = 0; i < count; ++i) {
        made[i].id = ids[i];
        made[i].top = GetDlgItemTop(dialog, ids[i]);
        made[i].present = made[i].top >= 0 ? 1 : 0;
    }
    std::stable_sort(made.begin(), made.end(), [](const LayoutRow& a, const LayoutRow& b) {
        return a.top != b.top ? a.top < b.top : a.id < b.id;
    });
    std::copy(made.begin(), made.end(), rows);
}

// Growth and shift are relative to where the control is now, so applying a row twice moves it
// twice. The id is separate from row.id, so a control can take another control's row.
void ApplyLayoutRow(HWND dialog, int id, const LayoutRow& row) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    GrowWindowHeight(control, false, row.growth);
    MoveWindowBy(control, row.shiftX, row.shiftY);
    ShowWindow(control, row.present ? SW_SHOW : SW_HIDE);
}

namespace {
// MoveWindow expects screen coordinates for a top-level window and the parent's client coordinates
// for a child, so the flag must match the kind of window.
RECT PlaceOf(HWND window, bool screen) {
    RECT r{};
    GetWindowRect(window, &r);
    if (!screen) {
        HWND parent = GetParent(window);
        if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}
}  // namespace

// A negative width keeps the present one.
void SetWindowWidth(HWND window, bool screen, int width) {
    const RECT r = PlaceOf(window, screen);
    MoveWindow(window, r.left, r.top, width < 0 ? r.right - r.left : width, r.bottom - r.top, TRUE);
}

void GrowWindowHeight(HWND window, bool screen, int growth) {
    if (growth == 0) return;
    const RECT r = PlaceOf(window, screen);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top + growth, TRUE);
}

// Suits child controls, as the place is taken relative to the parent.
void MoveWindowBy(HWND window, int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    const RECT r = PlaceOf(window, false);
    MoveWindow(window, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace kv::driverui
