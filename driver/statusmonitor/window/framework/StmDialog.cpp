/*
 * Ties dialog windows to C++ objects and runs them, either in the system's modal loop or in a
 * message loop of its own. DoModal hands the object's address to window creation, Dispatch stores
 * it in the window's DWLP_USER slot at WM_INITDIALOG, and later messages find the object there and
 * go to its DialogProc. The object must therefore outlive its window. Nested modeless runs share a
 * thread-local chain, which lets an inner loop recognise a quit meant for a run further out. The
 * font and text helpers work on plain window handles and use nothing from that chain.
 */
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"

#include <cwchar>
#include <vector>

namespace {

// The innermost modeless run of this thread; each run links to the one it is nested in.
thread_local CStmModelessDialog* t_innermostRun = nullptr;

void Centre(HWND hwnd, bool modeless) {
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect)) return;
    int32_t originX = 0, originY = 0;
    GetForegroundMonitorWorkOrigin(&originX, &originY);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2 + originX;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2 + originY;
    // SWP_NOSIZE makes the two zeros for width and height ignored, so only the position changes.
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | (modeless ? SWP_NOACTIVATE : 0));
}

}  // namespace

void CStmDialog::BindControls(HWND, WPARAM, LPARAM) {}

// The answer is kept in m_hResource, which is why both DoModal versions read that field right
// after this call. Once it is filled in, a later change of the application's module does not reach
// this object.
HMODULE CStmDialog::ResolveResourceModule() {
    if (m_hResource == nullptr) {
        const CTellvaneApp& app = TellvaneApp();
        m_hResource = app.m_hResource != nullptr ? app.m_hResource : app.m_hInstance;
    }
    return m_hResource;
}

INT_PTR CStmDialog::DoModal() {
    if (m_nTemplateId == 0 || ResolveResourceModule() == nullptr) return -1;
    return DialogBoxParamW(m_hResource, MAKEINTRESOURCEW(static_cast<WORD>(m_nTemplateId)), m_hParent,
                           &CStmDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CStmDialog::StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, false);
}

INT_PTR CStmDialog::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool modeless) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CStmDialog*>(lParam);
        if (dialog == nullptr) return FALSE;
        dialog->m_hWnd = hwnd;
        dialog->BindControls(hwnd, wParam, lParam);
        // The pointer is stored only after BindControls, so messages the dialog receives while its
        // controls are being bound do not reach DialogProc.
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog->m_hSubstituteFont.reset(CreateDbcsDialogFont(dialog, hwnd));
        if (dialog->m_hSubstituteFont)
            EnumChildWindows(hwnd, &SetFontEnumProc, reinterpret_cast<LPARAM>(dialog->m_hSubstituteFont.get()));
        Centre(hwnd, modeless);
        return dialog->DialogProc(hwnd, message, wParam, lParam);
    }
    auto* dialog = reinterpret_cast<CStmDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (message == WM_DESTROY) {
        if (dialog == nullptr) return 0;
        dialog->m_hSubstituteFont.reset();
        return dialog->DialogProc(hwnd, message, wParam, lParam);
    }
    if (dialog == nullptr) return -1;
    return dialog->DialogProc(hwnd, message, wParam, lParam);
}

void CStmModelessDialog::BindControls(HWND, WPARAM, LPARAM) {}

int32_t CStmModelessDialog::PreTranslateMessage(MSG*) { return 0; }

INT_PTR CALLBACK CStmModelessDialog::StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hwnd, message, wParam, lParam, true);
}

// The flag and code are set before the quit is posted because DoModal trusts them rather than the
// message. The window is not destroyed here; DoModal does that after its loop.
void CStmModelessDialog::EndRun(int32_t code) {
    m_bEnded = true;
    m_nEndCode = code;
    PostQuitMessage(code);
}

INT_PTR CStmModelessDialog::DoModal() {
    if (m_nTemplateId == 0 || ResolveResourceModule() == nullptr) return -1;
    bool disabledParent = false;
    // Only a parent that was enabled is disabled and later enabled again. One already disabled,
    // for example by another dialog, stays disabled when this run returns.
    if (m_hParent != nullptr && IsWindowEnabled(m_hParent)) {
        EnableWindow(m_hParent, FALSE);
        disabledParent = true;
    }
    // Cleared before creation, not after: WM_INITDIALOG is handled inside CreateDialogParamW, and
    // an EndRun called there must still end the loop below.
    m_bEnded = false;
    m_nEndCode = 0;
    const HWND created = CreateDialogParamW(m_hResource, MAKEINTRESOURCEW(static_cast<WORD>(m_nTemplateId)), m_hParent,
                                            &CStmModelessDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
    if (created == nullptr) {
        if (disabledParent) EnableWindow(m_hParent, TRUE);
        return -1;
    }
    // Linked only once the window exists, so a failed creation returns with the chain untouched.
    m_pOuterRun = t_innermostRun;
    t_innermostRun = this;
    auto outerEnded = [this] {
        for (const CStmModelessDialog* run = m_pOuterRun; run != nullptr; run = run->m_pOuterRun)
            if (run->m_bEnded) return true;
        return false;
    };
    int32_t result = 0;
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {  // getting fails: as a quit, with the last message's code
            result = static_cast<int32_t>(msg.wParam);
            break;
        }
        if (got == 0) {
            // This run's own flag is asked before msg.wParam because one quit may stand for two
            // runs. If this run ends with 7 and an outer one then ends with 5, a single quit
            // carrying 5 can arrive, and m_nEndCode still gives 7.
            if (m_bEnded) {
                result = m_nEndCode;
                break;
            }
            // An outer run's end: it is posted again when this run returns.
            if (outerEnded()) continue;
            // A quit no run asked for ends the innermost run with its code.
            result = static_cast<int32_t>(msg.wParam);
            // Marks the run as ended so that RunEnded() agrees. No outer run has ended at this
            // point, so this quit is used up here and their loops go on.
            m_bEnded = true;
            m_nEndCode = result;
            break;
        }
        if (PreTranslateMessage(&msg) != 0) continue;
        // m_hWnd is not cleared when the window goes, hence the IsWindow test. IsDialogMessageW
        // translates and dispatches what it handles itself, so such a message must not reach the
        // two calls below.
        if (m_hWnd != nullptr && IsWindow(m_hWnd) && IsDialogMessageW(m_hWnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    t_innermostRun = m_pOuterRun;
    // A handler may already have destroyed the window during the run.
    if (IsWindow(created)) DestroyWindow(created);
    if (disabledParent) EnableWindow(m_hParent, TRUE);
    // Quits coalesce in the thread's queue: an outer run that ended meanwhile gets its own again.
    for (const CStmModelessDialog* run = m_pOuterRun; run != nullptr; run = run->m_pOuterRun) {
        // Only the nearest ended run gets a quit. If one further out has ended too, the nearer one
        // posts that quit when it returns through this same loop.
        if (run->m_bEnded) {
            PostQuitMessage(run->m_nEndCode);
            break;
        }
    }
    m_pOuterRun = nullptr;
    return result;
}

HFONT CreateDbcsDialogFontFor(HWND hwnd, bool doubleByteSystem) {
    if (!doubleByteSystem || hwnd == nullptr) return nullptr;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    if (font == nullptr || GetObjectW(font, sizeof(logical), &logical) == 0) return nullptr;
    if (std::wcscmp(logical.lfFaceName, L"MS Sans Serif") != 0 && std::wcscmp(logical.lfFaceName, L"Helv") != 0)
        return nullptr;
    const int height = logical.lfHeight;
    int dpi = 1, points = height;
    // A negative height is a character height in pixels. At 96 dpi, -13 becomes 10 points and is
    // turned back into -13 below, while -11 becomes 8 points and leaves the GUI font's height
    // alone.
    if (height < 0) {
        if (const auto dc = kv::platform::UniqueWindowDC::Get(hwnd)) dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
        if (dpi <= 0) dpi = 1;
        points = -MulDiv(height, 72, dpi);
    }
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (stock == nullptr) stock = GetStockObject(SYSTEM_FONT);
    LOGFONTW gui{};
    if (stock == nullptr || GetObjectW(stock, sizeof(gui), &gui) == 0) return nullptr;
    if (points != 8) gui.lfHeight = points > 0 ? -MulDiv(points, dpi, 72) : points;
    const HFONT made = CreateFontIndirectW(&gui);
    // This sets the font on the dialog only; Dispatch passes it on to the child controls.
    if (made != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    return made;
}

HFONT CreateDbcsDialogFont(CStmDialog*, HWND hwnd) {
    return CreateDbcsDialogFontFor(hwnd, GetSystemMetrics(SM_DBCSENABLED) != 0);
}

BOOL CALLBACK SetFontEnumProc(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

void GetWindowTextString(HWND hwnd, CStmString& out) {
    // Cleared first, so a null window, a failed allocation or an empty text all leave an empty
    // string.
    out = CStmString();
    if (hwnd == nullptr) return;
    for (int capacity = 64;; capacity += 64) {
        std::vector<wchar_t> buffer;
        try {
            buffer.assign(static_cast<size_t>(capacity), L'\0');
        } catch (...) {
            return;
        }
        const int length = GetWindowTextW(hwnd, buffer.data(), capacity);
        if (length <= 0) return;
        // At least one spare character proves the text was not cut. A text of 62 fits the first
        // buffer; one of 63 fills it (63 + 1 = 64) and is read again with 128.
        if (length + 1 < capacity) {
            out = CStmString(buffer.data());
            return;
        }
    }
}

CStyledText::CStyledText()
    : m_crText(GetSysColor(COLOR_BTNTEXT)), m_crBack(GetSysColor(COLOR_BTNFACE)), m_strFaceName(L"MS Shell Dlg 2") {}

CStyledText::~CStyledText() = default;

int CStyledText::ApplyFont() {
    if (m_hWnd == nullptr) return 0;
    const HWND parent = GetParent(m_hWnd);
    int dpi = 96;
    if (const auto dc = kv::platform::UniqueWindowDC::Get(parent)) dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
    const int pixels = MulDiv(m_nSize, dpi, 72);
    // While m_hFont is held, later changes to size, weight, underline or face name have no effect.
    // The default 8 points at 96 dpi give 11 pixels, negated to ask for character height rather
    // than cell height.
    if (!m_hFont)
        m_hFont.reset(CreateFontW(-pixels, 0, 0, 0, m_nWeight, FALSE, m_nUnderline != 0, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                  m_strFaceName));
    SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.get()), FALSE);
    return 1;
}

// Keeps the colour behind the letters and the brush for the rest of the control the same; writing
// m_crBack directly would change only the former.
void CStyledText::SetBkColor(BYTE red, BYTE green, BYTE blue) {
    m_crBack = RGB(red, green, blue);
    m_hBackBrush.reset(CreateSolidBrush(m_crBack));
}

HBRUSH CStyledText::CtlColor(HDC dc) const {
    SetTextColor(dc, m_crText);
    ::SetBkColor(dc, m_crBack);
    // The brush stays owned by this object or the system, so the caller must not delete it.
    // Without a SetBkColor call the system brush matches the COLOR_BTNFACE the constructor put in
    // m_crBack.
    return m_hBackBrush ? m_hBackBrush.get() : GetSysColorBrush(COLOR_BTNFACE);
}
