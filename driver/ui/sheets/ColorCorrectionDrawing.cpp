// The colour-correction dialog's owner-drawn controls: the sliders' sign boxes, the colour circle
// with its marker, the original and adjusted preview pictures (the colour adjustment applied to
// the sample bitmap) and the scene and option pictures.
#include "driver/ui/sheets/ColorCorrectionDialog.h"

#include <cstdlib>
#include <vector>

#include "driver/ui/coloradjust/ColorAdjust.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

using namespace ColorSettings;

// The scene picture's bitmap.
int SceneBitmap(int scene) {
    // Scene numbers without an entry here share the default: scene 7 gives bitmap 5286, while
    // scene 4 gives 5281.
    switch (scene) {
        case 3: return 5285;
        case 7: return 5286;
        case 10: return 5282;
        case 11: return 5283;
        case 12: return 5284;
        default: return 5281;
    }
}

}  // namespace

// Drawing -----------------------------------------------------------------------------------------

void CDlgUserColManage::DrawSign(const DRAWITEMSTRUCT* item, Slider& s) {
    // Painting also settles the sign state. A value of 0 carries no sign, so negativePending lets
    // the box show a minus even then; one paint consumes it and records the result in flag 2.
    const int v = SliderValue(s);
    const bool minus = v < 0 || s.negativePending;
    if (minus) {
        s.negativePending = false;
        s.flags |= 2;
    } else {
        s.flags &= ~2;
    }
    const bool editable = (s.flags & 1) && m_pState->permission;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const COLORREF background = GetSysColor(editable ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF previous = SetBkColor(dc, background);
    const wchar_t* text = minus ? L"-" : L"+";
    // Two horizontal dialog units, turned into pixels, make the left text margin. ETO_OPAQUE fills
    // the whole box with the background colour in the same call. In a box 20 pixels high, text 14
    // high starts 3 below the top.
    RECT units{0, 0, 2, 0};
    MapDialogRect(m_hWnd, &units);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, 1, &extent);
    ExtTextOutW(dc, units.right, r.top + (r.bottom - r.top - extent.cy) / 2, ETO_OPAQUE | ETO_CLIPPED, &r, text, 1, nullptr);
    // LineTo leaves out its end point, so the ends passed in are exclusive. The selection is
    // declared after the pen and is therefore destroyed first, since a pen must not be deleted
    // while a DC still holds it.
    auto line = [&](COLORREF colour, int x0, int y0, int x1, int y1) {
        const platform::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
        const platform::SelectedObject selected(dc, pen.get());
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Grey outside and black inside along the top and left give a sunken edge. The left columns 0
    // and 1 are plain numbers because a button's item rectangle starts at 0. Where lines meet, the
    // later one wins, so their order matters.
    line(RGB(0x80, 0x80, 0x80), 2, r.top, r.right, r.top);
    line(RGB(0x80, 0x80, 0x80), 0, r.top, 0, r.bottom);
    line(RGB(0, 0, 0), 2, r.top + 1, r.right, r.top + 1);
    line(RGB(0, 0, 0), 1, r.top + 1, 1, r.bottom);
    line(face, r.right - 1, r.top + 2, r.right - 1, r.bottom - 2);
    line(face, r.right - 2, r.top + 2, r.right - 2, r.bottom - 2);
    line(face, 2, r.bottom - 1, r.right, r.bottom - 1);
    if (editable) line(face, 2, r.bottom - 2, r.right, r.bottom - 2);
    line(RGB(255, 255, 255), 2, r.bottom - 1, r.right, r.bottom - 1);
    SetBkColor(dc, previous);
}

// Fills the background first, so a bitmap that can't be loaded still leaves a plain field under
// the marker. The circle's y grows upwards and screen y downwards, hence the minus: with the
// control's rectangle at 0,0, the point (10, 20) is marked at pixel (85, 55).
void CDlgUserColManage::DrawCircle(const DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (m_pState->resources) {
        platform::UniqueBitmap bitmap(m_pState->resources->LoadBitmap(5297));
        if (bitmap) {
            BITMAP info{};
            GetObjectW(bitmap.get(), sizeof info, &info);
            const platform::UniqueDC memory(CreateCompatibleDC(dc));
            const platform::SelectedObject selected(memory.get(), bitmap.get());
            StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        }
    }
    // The marker: a white cross around the point.
    const int cx = r.left + m_circle.x + 75, cy = r.top - m_circle.y + 75;
    const platform::UniquePen pen(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    const platform::SelectedObject selected(dc, pen.get());
    // Because LineTo stops before its end, -3 to +4 paints seven pixels with the point in the
    // middle.
    MoveToEx(dc, cx - 3, cy, nullptr);
    LineTo(dc, cx + 4, cy);
    MoveToEx(dc, cx, cy - 3, nullptr);
    LineTo(dc, cx, cy + 4);
}

// Runs the sample bitmap through the colour adjustment and draws the result; when the bitmap has
// an unsuitable format or the adjustment fails, DrawCenteredBitmap draws it unadjusted. Colour
// mode 2 draws nothing, mode 1 takes 5293 or 5294, other modes 5295 or 5296. Data() needs the
// settings pointer that OnDrawItem checks beforehand.
void CDlgUserColManage::DrawPreview(const DRAWITEMSTRUCT* item, bool adjusted) {
    CData& d = Data();
    const int colour = d.GetColorMode();
    if (colour == 2 || !m_pState->resources || !m_pState->resources->CommonModule()) return;
    const int id = colour == 1 ? (adjusted ? 5294 : 5293) : (adjusted ? 5296 : 5295);
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    HMODULE module = m_pState->resources->CommonModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    // The height is negative in a top-down bitmap, hence abs. The limit of 4096 keeps the later
    // product within an int: at most 12288 bytes per row times 4096 rows, about 50 million.
    if (!header || size < sizeof(BITMAPINFOHEADER) || header->biBitCount != 24 || header->biWidth <= 0 || header->biWidth > 4096 ||
        header->biHeight == 0 || std::abs(header->biHeight) > 4096) {
        CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, static_cast<int>(item->CtlID), id);
        return;
    }
    const int width = header->biWidth, height = std::abs(header->biHeight);
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
    const int stride = (width * 3 + 3) & ~3;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(header) + header->biSize;
    if (header->biSize + static_cast<std::size_t>(stride) * height > size) {
        CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, static_cast<int>(item->CtlID), id);
        return;
    }
    ColorAdjustImage image{width, height, 24, 0x80002, stride, {}};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * height, 0);
    // The zeroed parameters matter for the original picture: it gets the current gamma but keeps 0
    // for the six adjustment values, so a gamma change shows in both pictures and a slider change
    // in the adjusted one alone.
    ColorAdjustParams params{};
    params.Mode = colour == 1 ? 1 : 2;
    if (adjusted) {
        params.Gamma = d.GetGamma(0, 0, -1);
        params.Brightness = d.GetColorAdjustValue(0);
        params.Contrast = d.GetColorAdjustValue(1);
        params.Saturation = d.GetColorAdjustValue(2);
        params.Channel1 = d.GetColorAdjustValue(3);
        params.Channel2 = d.GetColorAdjustValue(4);
        params.Channel3 = d.GetColorAdjustValue(5);
    } else {
        params.Gamma = d.GetGamma(0, 0, -1);
    }
    ColorAdjustWork* work = nullptr;
    // Success needs both a zero return and a work object. The object is freed before the failure
    // test, so the fallback path releases it too.
    bool made = CreateColorAdjust(&image, pixels, &work) == 0 && work;
    if (made) made = ApplyColorAdjust(&params, &image, out.data(), work) == 0;
    if (work) FreeColorAdjust(work);
    if (!made) {
        CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, static_cast<int>(item->CtlID), id);
        return;
    }
    const RECT& r = item->rcItem;
    const int x = r.left + (r.right - r.left - width) / 2, y = r.top + (r.bottom - r.top - height) / 2;
    SetDIBitsToDevice(item->hDC, x, y, width, height, 0, 0, 0, height, out.data(), reinterpret_cast<const BITMAPINFO*>(header),
                      DIB_RGB_COLORS);
}

void CDlgUserColManage::OnDrawItem(const DRAWITEMSTRUCT* item) {
    if (!item || !m_pState || !m_pState->settings) return;
    // A request for a focus change alone is ignored, so moving the focus doesn't rerun the preview
    // calculation.
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    const int id = static_cast<int>(item->CtlID);
    for (Slider& s : m_sliders)
        if (s.sign == id) {
            DrawSign(item, s);
            return;
        }
    CData& d = Data();
    switch (id) {
        case kScenePicture: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, SceneBitmap(GetScene(d))); break;
        case kWebPicture: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5290); break;
        case kFinestPicture: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5291); break;
        case kGlossPicture: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5292); break;
        case kMarker:
            if (d.IsSpecialQualityMode()) CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 2355);
            break;
        case kRedEyePicture: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5299); break;
        case 5099: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5287); break;
        case 5106: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5288); break;
        case 5113: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5289); break;
        case kArrow: CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, id, 5298); break;
        case kCircle: DrawCircle(item); break;
        case kOriginal: DrawPreview(item, false); break;
        case kAdjusted: DrawPreview(item, true); break;
        default: break;
    }
}

}  // namespace kv::driverui
