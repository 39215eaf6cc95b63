#include "driver/ui/sheets/CurrentSettingsWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/BalloonHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ColorCorrectionDialog.h"
#include "driver/ui/sheets/PageGeometry.h"
#include "driver/ui/sheets/PanelLayout.h"
#include "driver/ui/sheets/SettingText.h"
#include "driver/ui/sheets/ThreadHookTable.h"
#include "driver/ui/sheets/WatermarkBitmap.h"
#include "driver/ui/sheets/WatermarkDib.h"
#include "driver/ui/system/UiHelpers.h"
#include "driver/ui/system/UsageCounter.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

// The follow hook's table (the page of each thread) and the keyboard hook's (the window).
ThreadHookTable<HWND, HHOOK> g_followHooks;
ThreadHookTable<HWND, HHOOK> g_keyboardHooks;

LRESULT CALLBACK FollowHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto entry = g_followHooks.Find(GetCurrentThreadId());
    if (!entry) return 0;
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && message && (message->message == WM_MOUSEMOVE || message->message == WM_LBUTTONUP))
        PostMessageW(entry->window, WM_USER, 1, 0);
    return CallNextHookEx(entry->hook, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto entry = g_keyboardHooks.Find(GetCurrentThreadId());
    if (!entry) return 0;
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && message && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST &&
        IsWindow(entry->window)) {
        const bool active = GetActiveWindow() == entry->window;
        if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && active) {
            PostMessageW(entry->window, WM_COMMAND, MAKEWPARAM(CDlgCurrentSetting::kClose, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(entry->window, CDlgCurrentSetting::kClose)));
            *message = MSG{message->hwnd, 0, 0, 0, message->time, message->pt};
        } else if (active && IsDialogMessageW(entry->window, message)) {
            *message = MSG{message->hwnd, 0, 0, 0, message->time, message->pt};
        }
    }
    return CallNextHookEx(entry->hook, code, wParam, lParam);
}

void Install(ThreadHookTable<HWND, HHOOK>& table, HOOKPROC procedure, HWND window) {
    const DWORD thread = GetCurrentThreadId();
    if (table.Find(thread)) return;  // the thread's hook is in place
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, procedure, nullptr, thread);
    if (hook && !table.Set(thread, window, hook)) UnhookWindowsHookEx(hook);  // a full table: no hook
}

}  // namespace

bool CDlgCurrentSetting::AlwaysShow(CData& data) {
    std::uint32_t flags = 0;
    if (data.Registry().GetItemDword(kMessageFlagsItem, flags) != 0) flags = SheetSettings::kMessageFlagDefault;
    return (flags & kAlwaysShowBit) != 0;
}

void CDlgCurrentSetting::InstallHooks(HWND page, HWND window) {
    Install(g_followHooks, FollowHookProc, page);
    Install(g_keyboardHooks, KeyboardHookProc, window);
}

void CDlgCurrentSetting::RemoveHooks() {
    const DWORD thread = GetCurrentThreadId();
    if (const auto hook = g_followHooks.Release(thread)) UnhookWindowsHookEx(*hook);
    if (const auto hook = g_keyboardHooks.Release(thread)) UnhookWindowsHookEx(*hook);
}

void CDlgCurrentSetting::OnInitDialog(HWND window, CSheetState* state) {
    CComDlg::OnInitDialog(window, state);
    // The stamp mark's picture, when the mark is on and the sheet has not loaded it yet.
    if (m_pState && m_pState->settings && !m_pState->settings->HasCapability(128) && !m_pState->watermarkPicture &&
        m_pState->settings->IsWatermarkOn())
        ReloadWatermarkBitmap({m_hWnd, m_pState, m_pState->settings, m_pState->resources ? m_pState->resources->UiModule() : nullptr});
    RefreshCheckBox();
}

void CDlgCurrentSetting::OnActivate(WPARAM state) {
    UpdateWindow(m_hWnd);
    CComDlg::OnActivate(state);  // a deactivated window hides its balloon
}

void CDlgCurrentSetting::RefreshCheckBox() {
    if (!m_pState || !m_pState->settings) return;
    CheckDlgButton(m_hWnd, kAlwaysShow, AlwaysShow(*m_pState->settings) ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCurrentSetting::Register(HWND window) {
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void CDlgCurrentSetting::CloseWindow() {
    if (m_pState->currentSettingsWindow) m_pState->currentSettingsWindow->shown = false;
    ShowWindow(m_hWnd, SW_HIDE);
    for (HWND registered : m_windows)
        if (IsWindowVisible(registered)) {
            SendMessageW(registered, WM_USER, 0, 0);
            break;
        }
    if (m_pState->settings) driversystem::CountUsageEvent(m_pState->settings, u"ShowSetting");
}

void CDlgCurrentSetting::OnCommand(WORD id, WORD) {
    if (!m_pState || !m_pState->settings) return;
    HideBalloon();
    CData& data = *m_pState->settings;
    switch (id) {
        case kAlwaysShow: {
            // The choice lives in the per-user message flags, where the next sheet reads it; the
            // settings' word carries it too (its reader clears the bit, so it is not read back).
            const bool on = IsDlgButtonChecked(m_hWnd, kAlwaysShow) == BST_CHECKED;
            std::uint32_t flags = 0;
            if (data.Registry().GetItemDword(kMessageFlagsItem, flags) != 0) flags = SheetSettings::kMessageFlagDefault;
            std::uint32_t word = SheetSettings::GetMessageFlagsInSettings(data);
            flags = on ? flags | kAlwaysShowBit : flags & ~kAlwaysShowBit;
            word = on ? word | kAlwaysShowBit : word & ~kAlwaysShowBit;
            SheetSettings::SetMessageFlagsWord(data, word);
            data.Registry().SetItemDword(kMessageFlagsItem, flags);
            break;
        }
        case kClose:
        case IDCANCEL:
            CloseWindow();
            break;
        default:
            return;
    }
    RefreshCheckBox();
}

std::vector<int> CDlgCurrentSetting::RowLabels() const {
    std::vector<int> rows;
    if (!m_pState || !m_pState->settings) return rows;
    CData& data = *m_pState->settings;
    const bool roll = data.GetSourceIndex() >= 0 && data.IsRollSource(static_cast<std::uint16_t>(data.GetSourceIndex()));
    rows = {2970, 2972, 2973, 2974, 2975, roll ? 3012 : 2976, 3014, 2981, 2982, 2985, 2986, 2993};
    if (data.HasCapability(1024)) rows.push_back(2995);
    if (!data.HasCapability(128)) rows.push_back(2998);
    // The mode row by the colour management: colour controls "Mode", ICM "ICM Mode", photo
    // correction "Correction Mode"; in a colour job only (0: a row with nothing drawn).
    const int management = data.GetColorManagement();
    int modeRow = 0;
    if (data.GetColorMode() == 1) modeRow = management == 0 ? 3005 : management == 1 ? 3013 : management == 2 ? 3009 : 0;
    rows.insert(rows.end(), {2999, 3000, modeRow, 3015, 3006});
    if (!data.HasCapability(8)) rows.push_back(3007);
    if (data.HasCapability3(1024)) rows.push_back(3008);
    return rows;
}

std::wstring CDlgCurrentSetting::RowValue(int label) const {
    if (!m_pState || !m_pState->settings || !m_pState->resources) return {};
    CData& data = *m_pState->settings;
    const DriverDevMode& d = *data.GetDevModeBlock();
    CQYRes& res = *m_pState->resources;
    const auto load = [&](int id) { return res.LoadUiString(id); };
    const auto onOff = [&](bool on) { return load(on ? 2979 : 2980); };
    const auto wide = [](const char16_t* s) { std::wstring w; for (; s && *s; ++s) w.push_back(static_cast<wchar_t>(*s)); return w; };
    switch (label) {
        case 2972: {
            int id = 0;
            CSettingText text(nullptr, &data);
            return text.GetMediaTypeTextId(d.dwMediaId, &id) ? load(id) : std::wstring();
        }
        case 2973: {
            std::uint32_t level = 0;
            const std::uint16_t r = data.GetCurrentMediaIndex();
            const int c = d.wColorMode;
            const int ok = c == 1 ? data.GetMediaModeWord3C_0(r, &level) : c == 2 ? data.GetMediaModeWord3C_2(r, &level) : data.GetMediaModeWord3C_1(r, &level);
            return ok ? load(1400 + static_cast<int>(level)) : std::wstring();
        }
        case 2974: return load(d.wColorMode == 1 ? 2203 : 2204);
        case 2975: {
            const int s = data.FindSourceById(d.dmDefaultSource);
            if (s < 0) return {};
            int plain = -1;
            data.FindCompatibleSources(&plain, nullptr, nullptr, static_cast<std::uint16_t>(s));
            if (plain < 0) plain = s;
            std::int32_t number = 0;
            data.GetSourceNameNumber(static_cast<std::uint16_t>(plain), &number);
            std::wstring text = load(1530 + number);
            if (data.HasSourceCapability(static_cast<std::uint16_t>(plain), 0x4000))
                text += L" (" + load((d.dwStateFlags468 & 256) ? 17069 : 17070) + L")";
            return text;
        }
        case 2976:
        case 3012: {
            std::uint16_t user = 0;
            if (d.dmPaperSize >= 768 && data.FindUserPaperForMode(0, d.dmPaperSize, &user, data.GetSourceIndex())) {
                char16_t name[65] = {};
                data.GetUserPaperName(user, name, 65);
                return wide(name);
            }
            return load(d.dmPaperSize);
        }
        case 2982: return load(d.dmOrientation == 1 ? 2983 : 2984);
        case 2985: return std::to_wstring(d.dmCopies);
        case 2986: {
            const int l = d.wLayout;
            const int pages = l == 2 || l == -4 ? 2989 : l == 3 || l == -1 ? 2990 : l == -2 ? 2991 : l == -3 ? 2992 : 0;
            if (!pages) return {};
            return load(l > 0 ? 2987 : 2988) + L" (" + load(pages) + L")";
        }
        case 2993:
            if (!(d.dwPaperFlags888 & (2 | 8))) return {};
            return load(d.wPaperCode);
        case 2995:
            if (d.dmDuplex != 2 && d.dmDuplex != 3) return onOff(false);
            return onOff(true) + L" (" + load(data.IsAutoDuplexOn() ? 2997 : 2996) + L")";
        case 2998: {
            if (!data.IsWatermarkOn()) return onOff(false);
            char16_t name[33] = {};
            data.GetWatermarkName(d.wWatermarkIndex, name, 33);
            return onOff(true) + L" (" + wide(name) + L")";
        }
        case 3000:
            switch (d.wColorManagement) {
                case 0: return load(3002);
                case 1: return load(3003);
                case 2: return load(3001);
                case 4: return load(3004);
                default: return {};
            }
        case 3005: {
            // Modes 6, 8 and 9 show the mode the media gives.
            const int m = data.IsModeValue6Or8Or9() ? data.GetEffectiveColorControlMode() : d.wColorControlMode;
            if (m == 0 || m == 1 || m == 2 || m == 5 || m == 10 || m == 14) return load(1500 + m);
            if (m == 4) return load(data.HasCapability2(0x2000000) ? 1529 : 1504);
            return {};
        }
        case 3009:
            switch (ColorSettings::GetScene(data)) {
                case 3: return load(1703);
                case 6: return load(1706);
                case 7: return load(1704);
                case 10: return load(1710);
                case 11: return load(1711);
                case 12: return load(1712);
                default: return load(2039);
            }
        case 3013:
            switch (data.GetIcmMode()) {
                case 1: return load(5204);
                case 2: return load(5205);
                case 3: return load(5206);
                default: return {};
            }
        case 3007:
            // The finest-detail value of the media-quality record of the colour mode.
            return onOff(data.GetMediaRecordModeValue(data.GetMediaIndexForColor(d.wColorMode)) != 0);
        case 3015: {
            std::uint16_t redEye = 0;
            std::memcpy(&redEye, reinterpret_cast<const std::uint8_t*>(&d) + 422, sizeof redEye);
            return onOff(redEye == 1);
        }
        case 3006: return d.wColorManagement == 2 ? onOff(false) : onOff(data.TestBits(CData::Bits::ModeFlags370, 1) != 0);
        case 3008: {
            // The gloss choices of the media record serving the colour mode.
            std::uint32_t choices = 0;
            if (!data.GetGlossOptionFlags(data.GetCurrentMediaIndex(), d.wColorMode, &choices)) choices = 0;
            return load(GlossOptionTextId(choices, d.dwQualityFlags));
        }
        default: return {};
    }
}

void CDlgCurrentSetting::DrawSample(HDC dc, const PanelRect& cell, int bitmapId, DWORD rop) {
    platform::UniqueBitmap bitmap(m_pState->resources->LoadBitmap(bitmapId));
    if (!bitmap || cell.Width() <= 0 || cell.Height() <= 0) return;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof info, &info);
    platform::UniqueDC memory(CreateCompatibleDC(dc));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    const int mode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, cell.left, cell.top, cell.Width(), cell.Height(), memory.get(), 0, 0, info.bmWidth, info.bmHeight, rop);
    SetStretchBltMode(dc, mode);
    SelectObject(memory.get(), old);
}

int CDlgCurrentSetting::DrawOrientationIcon(HDC dc, int x, int y) {
    CData& data = *m_pState->settings;
    const DriverDevMode& d = *data.GetDevModeBlock();
    const std::uint16_t source = data.GetCurrentSourceIndex();
    OrientationIconQuery q;
    // The paper's shape and the engine's variant test are not in the model data: the plain shape.
    q.modelSheetSource = data.TestModelCapsB(0x40000) != 0;
    q.modelVariants = data.TestModelCapsE(64) != 0;
    q.modelWordD1 = data.TestModelFlags8C(1) != 0;
    q.source2Flag64 = data.TestSourceCaps2(source, 64) != 0;
    q.sourceFlag8192 = data.TestSourceCaps(source, 8192) != 0;
    q.sourceFlag4 = data.TestSourceCaps(source, 4) != 0;
    q.sourceFlag128 = data.TestSourceCaps(source, 128) != 0;
    q.sourceRoll = data.TestSourceCaps(source, 0x4000) != 0;
    q.sourceFlag2 = data.TestSourceCaps(source, 2) != 0;
    q.mediaFlag800000 = data.TestMediaFlags08(data.GetCurrentMediaTypeIndex(), 0x800000) != 0;
    q.paperFlag4096 = !data.IsUserPaperSelected() && data.TestPaperFlags18(static_cast<std::uint16_t>(data.GetPaperIndex()), 4096) != 0;
    q.duplexOn = data.IsDuplexOn() != 0;
    q.orientation = d.dmOrientation == 2 ? 2 : 1;
    q.flag2048 = (d.dwStateFlags456 & 2048) != 0;
    q.rotate180 = (d.dwStateFlags456 & 256) != 0;
    const OrientationIcon icon = ChooseOrientationIcon(q);

    const CQYRes& res = *m_pState->resources;
    platform::UniqueBitmap bitmap(res.LoadBitmap(icon.bitmap));
    if (!bitmap) return 0;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof info, &info);
    platform::UniqueDC memory(CreateCompatibleDC(dc));
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    // The resource's transparent colour shows the window's colour.
    TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, memory.get(), 0, 0, info.bmWidth, info.bmHeight, res.GetBitmapMaskColor(icon.bitmap));
    SelectObject(memory.get(), old);
    if (icon.overlay) {
        platform::UniqueBitmap overlay(res.LoadBitmap(icon.overlay));
        BITMAP o{};
        if (overlay && GetObjectW(overlay.get(), sizeof o, &o)) {
            old = SelectObject(memory.get(), overlay.get());
            BitBlt(dc, x + info.bmWidth - o.bmWidth, y + info.bmHeight - o.bmHeight, o.bmWidth, o.bmHeight, memory.get(), 0, 0, SRCAND);
            SelectObject(memory.get(), old);
        }
    }
    return info.bmHeight;
}

void CDlgCurrentSetting::DrawLayoutPicture(HDC dc, const PanelRect& sheet, const PageRect& paper, const PageRect& document) {
    const DriverDevMode& d = *m_pState->settings->GetDevModeBlock();
    const int layout = d.wLayout;
    const bool landscape = d.dmOrientation != 1;
    const bool flip = (d.dwQualityFlags & 0x8) != 0;
    const auto scale = [](std::int32_t v, std::int32_t total, int pixels) {
        return total > 0 ? static_cast<int>(std::int64_t(v) * pixels / total) : 0;
    };
    const auto printableOf = [&](const PanelRect& r) {
        return PanelRect{r.left + scale(paper.margins[0], paper.width, r.Width()), r.top + scale(paper.margins[1], paper.height, r.Height()),
                         r.right - scale(paper.margins[2], paper.width, r.Width()), r.bottom - scale(paper.margins[3], paper.height, r.Height())};
    };
    const auto fill = [&](const PanelRect& r, int stock) {
        RECT box{r.left, r.top, r.right, r.bottom};
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(stock)));
    };
    const auto frame = [&](const PanelRect& r, COLORREF colour, int style) {
        platform::UniquePen pen(CreatePen(style, 1, colour));
        HGDIOBJ oldPen = SelectObject(dc, pen.get());
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    };
    std::vector<PanelRect> pages = PosterTiles(sheet, layout, sheet.Width() >= sheet.Height());
    const bool poster = !pages.empty();
    if (!poster) pages = {sheet};
    // Two-sided printing turns a corner of every page, away from the binding.
    const CData& data = *m_pState->settings;
    std::vector<FoldedPage> folds;
    if (!poster && data.IsDuplexOn()) {
        const PanelRect area = printableOf(sheet);
        const int side = BindingSide(d.dmOrientation == 1, layout == 2 && area.Width() < area.Height(), data.GetBindingEdge());
        for (const PanelRect& r : pages) folds.push_back(FoldPage(r, side));
    }
    const auto polygonOf = [](const auto& points, int dx, int dy) {
        std::vector<POINT> p;
        for (const PanelPoint& q : points) p.push_back(POINT{q.x + dx, q.y + dy});
        return p;
    };
    const auto fillPolygon = [&](const std::vector<POINT>& p, HGDIOBJ brush, HGDIOBJ pen) {
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Polygon(dc, p.data(), static_cast<int>(p.size()));
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    };
    // Shadows, then the pages.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PanelRect& r = pages[i];
        if (i < folds.size())
            fillPolygon(polygonOf(folds[i].outline, 4, 4), GetStockObject(GRAY_BRUSH), GetStockObject(NULL_PEN));
        else
            fill(PanelRect{r.left + 4, r.top + 4, r.right + 4, r.bottom + 4}, GRAY_BRUSH);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i < folds.size())
            fillPolygon(polygonOf(folds[i].outline, 0, 0), GetStockObject(WHITE_BRUSH), GetStockObject(NULL_PEN));
        else
            fill(pages[i], WHITE_BRUSH);
    }
    // The samples are kept inside the page's outline (its turned corner stays free).
    const auto clipToPage = [&](std::size_t i) {
        platform::UniqueRegion clip(i < folds.size() ? CreatePolygonRgn(polygonOf(folds[i].outline, 0, 0).data(), 6, WINDING)
                                                     : CreateRectRgn(pages[i].left, pages[i].top, pages[i].right, pages[i].bottom));
        SelectClipRgn(dc, clip.get());
    };
    // The stamp mark, when on and its picture is loaded, and-ed into a document page at the place
    // the settings give, kept inside the page (clip) and its printable area.
    const auto stamp = [&](const PanelRect& image, const PanelRect& within) {
        if (!data.IsWatermarkOn() || !m_pState->watermarkWork) return;
        const SIZE_T bytes = GlobalSize(m_pState->watermarkWork);
        const auto* dib = static_cast<const std::uint8_t*>(GlobalLock(m_pState->watermarkWork));
        DibLayout layout{};
        if (dib && ReadDibLayout(dib, bytes, layout)) {
            std::int32_t place[4] = {};
            std::memcpy(place, d.abWatermark912, sizeof place);
            const PanelRect r = StampRect(image, place);
            platform::UniqueRegion area(CreateRectRgn(within.left, within.top, within.right, within.bottom));
            ExtSelectClipRgn(dc, area.get(), RGN_AND);
            // On a palette display the picture's colours are selected and realised first.
            platform::UniqueGdi<HPALETTE> palette(DisplayUsesPalette(dc) ? CreateDibPalette(dib, bytes) : nullptr);
            HPALETTE oldPalette = palette ? SelectPalette(dc, palette.get(), FALSE) : nullptr;
            if (palette) RealizePalette(dc);
            const int mode = SetStretchBltMode(dc, COLORONCOLOR);
            StretchDIBits(dc, r.left, r.top, r.Width(), r.Height(), 0, 0, layout.width, std::abs(layout.height),
                          dib + layout.headerBytes + layout.tableBytes, reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCAND);
            SetStretchBltMode(dc, mode);
            if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
        }
        if (dib) GlobalUnlock(m_pState->watermarkWork);
    };
    if (poster) {
        // One sample across the whole poster, and-ed into each tile.
        const PanelRect image = FitToPage(sheet, document.width, document.height);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            clipToPage(i);
            DrawSample(dc, image, SampleBitmap(d.dmColor, landscape, 0), SRCAND);
            stamp(image, printableOf(pages[i]));
            SelectClipRgn(dc, nullptr);
        }
    } else {
        const int perSheet = layout == 2 ? 2 : layout == 3 ? 4 : 1;
        const std::vector<PanelRect> cells = PageCells(printableOf(sheet), perSheet);
        std::vector<int> bitmaps;
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) bitmaps.push_back(SampleBitmap(d.dmColor, landscape, i));
        bitmaps = PageBitmapOrder(bitmaps, 0, flip);
        clipToPage(0);
        for (std::size_t i = 0; i < cells.size(); ++i)
            DrawSample(dc, FitToPage(cells[i], document.width, document.height), bitmaps[i], SRCCOPY);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            clipToPage(0);
            stamp(FitToPage(cells[i], document.width, document.height), printableOf(sheet));
        }
        clipToPage(0);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (perSheet > 1) frame(cells[i], (d.dwStateFlags456 & 64) ? RGB(0, 0, 0) : RGB(160, 160, 160), PS_SOLID);
        SelectClipRgn(dc, nullptr);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PanelRect& r = pages[i];
        clipToPage(i);
        frame(printableOf(r), RGB(80, 80, 80), PS_DOT);
        SelectClipRgn(dc, nullptr);
        if (i < folds.size()) {
            // The outline with its cut, and the turned flap: white, edged in black.
            platform::UniquePen pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
            const std::vector<POINT> outline = polygonOf(folds[i].outline, 0, 0);
            HGDIOBJ oldPen = SelectObject(dc, pen.get());
            Polyline(dc, outline.data(), static_cast<int>(outline.size()));
            SelectObject(dc, oldPen);
            fillPolygon(polygonOf(folds[i].flap, 0, 0), GetStockObject(WHITE_BRUSH), pen.get());
        } else {
            frame(r, RGB(0, 0, 0), PS_SOLID);
        }
    }
}

void CDlgCurrentSetting::DrawPanel(HDC dc, const RECT& client) {
    if (!m_pState || !m_pState->settings || !m_pState->resources) return;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    platform::UniqueFont font(CDlgItemBase(m_hWnd, m_pState).CreateUIFont(dc));
    HGDIOBJ old = SelectObject(dc, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight + 2;
    int row = 1;
    CData& data = *m_pState->settings;
    const std::vector<int> labels = RowLabels();
    const auto colour = std::find(labels.begin(), labels.end(), 2999);
    const int pictureAfter = colour != labels.begin() && colour != labels.end() ? *(colour - 1) : 0;
    for (int id : labels) {
        if (id == 0) {  // a row with nothing drawn
            ++row;
            continue;
        }
        const bool heading = id == 2970 || id == 2981 || id == 2999;
        if (heading && row > 1) row += 1;  // a gap before each later heading
        std::wstring text = m_pState->resources->LoadUiString(id);
        if (!heading) text += m_pState->resources->LoadUiString(2971);
        RECT r{client.left + (heading ? 4 : 12), client.top + row * line - line + 2, client.right - 4, client.top + row * line + 2};
        SetTextColor(dc, heading ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (!heading) {
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            const std::wstring value = RowValue(id);
            RECT v{r.left + size.cx + 10, r.top, client.right - 5, r.bottom};
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            if (v.left < v.right) DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &v, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        ++row;
        if (id == pictureAfter) {
            // The layout picture after the page-layout rows: the output paper (else the paper)
            // to scale, as pages per sheet or poster tiles with their sample images.
            const PageGeometry g = ComputePageGeometry(data);
            const PageRect& p = g.output.present ? g.output : g.paper;
            {
                const int side = std::min<int>(client.right - client.left - 30, line * 6);
                if (p.present && p.width > 0 && p.height > 0 && side > 10) {
                    const int top = client.top + row * line + 2, left = client.left + 12;
                    const int w = p.width >= p.height ? side : static_cast<int>(std::int64_t(side) * p.width / p.height);
                    const int h = p.width >= p.height ? static_cast<int>(std::int64_t(side) * p.height / p.width) : side;
                    DrawLayoutPicture(dc, PanelRect{left, top, left + w, top + h}, p, g.document);
                    // The orientation icon beside the picture, 20 pixels right of it.
                    const int iconHeight = DrawOrientationIcon(dc, left + w + 20, top);
                    row += (std::max(h, iconHeight) + 8 + line - 1) / line;
                }
            }
        }
    }
    SelectObject(dc, old);
}

bool CDlgCurrentSetting::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(m_hWnd, &ps);
            if (m_pState && !m_pState->permission)
                for (int id : {kPanel, kAlwaysShow, kClose}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
            EndPaint(m_hWnd, &ps);
            result = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!item || item->CtlID != kPanel) return false;
            RECT client = item->rcItem;
            platform::UniqueDC memory(CreateCompatibleDC(item->hDC));
            platform::UniqueBitmap bitmap(CreateCompatibleBitmap(item->hDC, client.right, client.bottom));
            HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
            DrawPanel(memory.get(), client);
            FrameRect(item->hDC, &client, GetSysColorBrush(COLOR_BTNSHADOW));
            BitBlt(item->hDC, 1, 1, client.right - 2, client.bottom - 2, memory.get(), 1, 1, SRCCOPY);
            SelectObject(memory.get(), old);
            result = TRUE;
            return true;
        }
        case WM_MOVING: {
            // The window moves only with the sheet: the proposed place is its current one.
            auto* proposed = reinterpret_cast<RECT*>(lParam);
            if (proposed) GetWindowRect(m_hWnd, proposed);
            result = TRUE;
            return true;
        }
        case WM_WINDOWPOSCHANGED:
            driversystem::PlaceBesideParent(m_hWnd, &m_nSide);
            result = 0;
            return false;
        case WM_USER:
            if (wParam == 0) {
                InvalidateRect(GetDlgItem(m_hWnd, kPanel), nullptr, FALSE);
                RefreshCheckBox();
            } else if (wParam == 1) {
                driversystem::PlaceBesideParent(m_hWnd, &m_nSide);
            } else if (wParam == 2) {
                Register(reinterpret_cast<HWND>(lParam));
            }
            result = TRUE;
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK CurrentSettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgCurrentSetting>(window, message, wParam, lParam);
}

}  // namespace kv::driverui
