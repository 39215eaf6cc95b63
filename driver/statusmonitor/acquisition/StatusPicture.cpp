/*
 * Takes over dialog controls by subclassing: Attach stores the object in the window's user data
 * and installs a static WindowProc, which finds it there and passes messages on to the former
 * procedure. In the picture control, the setters change state and invalidate, and WM_PAINT draws
 * from that state, reading the bitmap resource anew each time. Frames, overlay blinking and icon
 * blinking share one timer, which starts only once a window is attached, so Attach comes first.
 * The level bar takes its values from public fields and turns them into two rectangles in Update,
 * which its painting fills.
 */
#include "driver/statusmonitor/acquisition/StatusPicture.h"

#include "driver/statusmonitor/interface/StmContext.h"
#include "platform/handles.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The module this code is linked into (the status module's own resources).
HMODULE OwnModule() {
    // The address of this function identifies the module. The reference count stays as it was, so
    // the handle needs no FreeLibrary; it stays null when the lookup fails.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

// A view into the locked resource that owns nothing: info and bits hold only while the module
// stays loaded. With core set, info really points at a BITMAPCOREHEADER, so its bmiHeader fields
// must not be read.
struct PackedBitmap {
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colours = 0;  // entries of the colour table
    bool core = false;
};

// The bitmap resource's header, colour table and bits; false when it is missing or short.
bool ReadBitmap(HMODULE module, int32_t id, PackedBitmap& out) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_BITMAP));
    if (found == nullptr) return false;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    // The smallest header is 12 bytes, so after this test both the size field and a whole core
    // header can be read.
    if (bytes == nullptr || size < sizeof(BITMAPCOREHEADER)) return false;
    DWORD headerSize = 0;
    std::memcpy(&headerSize, bytes, 4);
    // Bytes per colour table entry: four (RGBQUAD), or three (RGBTRIPLE) behind a core header.
    size_t entry = 4;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(bytes);
        out.width = core->bcWidth;
        out.height = core->bcHeight;
        out.bitCount = core->bcBitCount;
        out.colours = out.bitCount <= 8 ? (1 << out.bitCount) : 0;
        out.core = true;
        entry = 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= headerSize) {
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
        out.width = info->biWidth;
        // A negative height marks a top-down bitmap; only the size is wanted here.
        out.height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
        out.bitCount = info->biBitCount;
        // A zero biClrUsed means the full table for the depth: 4 bits give 16 entries, 8 bits 256,
        // deeper bitmaps none.
        out.colours = info->biClrUsed != 0 ? static_cast<int>(info->biClrUsed)
                                           : (out.bitCount <= 8 ? (1 << out.bitCount) : 0);
        if (out.bitCount == 24) out.colours = 0;
    } else {
        return false;
    }
    // The bits follow the colour table directly. An 8-bit bitmap with a 40-byte header and a full
    // table has them at 40 + 4 * 256 = 1064.
    const size_t offset = headerSize + entry * static_cast<size_t>(out.colours);
    if (offset > size || out.width <= 0 || out.height <= 0) return false;
    out.info = reinterpret_cast<const BITMAPINFO*>(bytes);
    out.bits = bytes + offset;
    return true;
}

// A 256-entry logical palette of the bitmap's colour table.
HPALETTE BuildPalette(const PackedBitmap& bmp) {
    // Laid out like LOGPALETTE, whose own array has just one entry, with room for all 256.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } block{};
    block.version = 0x300;
    block.count = 256;
    const auto* table = reinterpret_cast<const uint8_t*>(bmp.info) + (bmp.core ? sizeof(BITMAPCOREHEADER)
                                                                                : bmp.info->bmiHeader.biSize);
    const size_t step = bmp.core ? 3 : 4;
    // The table stores blue, green, red in that order. Entries beyond the bitmap's colours stay
    // black, as the block starts zeroed.
    for (int i = 0; i < 256 && i < bmp.colours; ++i) {
        block.entries[i].peBlue = table[i * step];
        block.entries[i].peGreen = table[i * step + 1];
        block.entries[i].peRed = table[i * step + 2];
    }
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&block));
}

}  // namespace

CStatusPicture::~CStatusPicture() {
    if (m_hWnd != nullptr && m_nTimerId != 0) ::KillTimer(m_hWnd, m_nTimerId);
    // The former procedure goes back only while ours is the one installed. If another subclass
    // came on top later, writing here would cut it out of the chain.
    if (m_hWnd != nullptr && m_pPrevProc != nullptr &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CStatusPicture::WindowProc) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pPrevProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
}

void CStatusPicture::Attach(HWND window, bool transparent) {
    // A null window keeps the one already held, and the transparent flag is taken either way.
    if (window != nullptr) m_hWnd = window;
    m_bTransparent = transparent;
    if (m_hWnd == nullptr) return;
    // The user data is set before the procedure, so WindowProc finds its object from the first
    // message on. The window holds this raw address, so the object must not move.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CStatusPicture::WindowProc)));
}

HMODULE CStatusPicture::ResourceModule() const {
    // The owner's module wins, then the context's bitmap module, then its user interface
    // resources, and last the module holding this code.
    if (m_hResource != nullptr) return m_hResource;
    const CStmContext& context = StmContext();
    if (context.bitmapModule != nullptr) return static_cast<HMODULE>(context.bitmapModule);
    if (context.uiResourceModule != nullptr) return static_cast<HMODULE>(context.uiResourceModule);
    return OwnModule();
}

void CStatusPicture::StartTimer() {
    // A running timer is left alone, so a changed interval counts only from the next start.
    if (m_hWnd != nullptr && m_nTimerId == 0) m_nTimerId = ::SetTimer(m_hWnd, kStatusPictureTimer, m_nInterval, nullptr);
}

void CStatusPicture::KillTimer() {
    // The member hides the Win32 function of the same name, hence the leading colons. Clearing the
    // id lets StartTimer work again.
    if (m_hWnd != nullptr && m_nTimerId != 0) ::KillTimer(m_hWnd, m_nTimerId);
    m_nTimerId = 0;
}

int CStatusPicture::SetImage(int32_t imageId) {
    if (imageId != m_nImageId) {
        m_nImageId = imageId;
        if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 1;
}

int CStatusPicture::SetFrames(int32_t count, const int32_t* imageIds) {
    // A null list is refused before anything changes; every other call returns 1.
    if (imageIds == nullptr) return 0;
    KillTimer();
    m_frames.clear();
    m_nFrameIndex = 0;
    if (count <= 0) return 1;  // nothing to show: the current image stays, no timer
    if (count == 1) return SetImage(imageIds[0]);
    // The ids are copied, so the caller's array need not outlive the call. The first frame shows
    // at once, the second after one interval.
    m_frames.assign(imageIds, imageIds + count);
    SetImage(m_frames[0]);
    StartTimer();
    return 1;
}

void CStatusPicture::SetOverlay(const StatusPictureOverlay* overlay) {
    // Null stands for an empty overlay, whose zero icon id and zero blink lead to the branch that
    // hides it.
    m_overlay = overlay ? *overlay : StatusPictureOverlay{};
    if (m_overlay.blink == 0) {
        // The shared timer may stop only when neither frames nor a blinking icon still need it.
        if (m_frames.empty() && !m_bIconBlink) KillTimer();
        m_bOverlayVisible = m_overlay.iconId != 0;
        if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        // Visibility is left as it is and flips on the next tick, so on a new object the overlay
        // first appears after one interval.
        StartTimer();
    }
}

void CStatusPicture::StopAnimation() {
    // The image id is kept, so the frame shown last stays on screen.
    KillTimer();
    m_frames.clear();
    m_nFrameIndex = 0;
}

void CStatusPicture::SetIcon(HICON icon, bool blink) {
    m_hIcon.reset(icon);  // the icon held before goes, unless it is this one
    m_bIconBlink = blink;
    m_bIconVisible = icon != nullptr;
    if (blink) StartTimer();
    if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusPicture::OnTimer() {
    // One tick advances all three effects and asks for a single repaint at the end. With three
    // frames the index runs 0, 1, 2, 0.
    bool changed = false;
    if (m_overlay.iconId != 0 && m_overlay.blink != 0) {
        m_bOverlayVisible = !m_bOverlayVisible;
        changed = true;
    }
    if (!m_frames.empty()) {
        m_nFrameIndex = (m_nFrameIndex + 1) % m_frames.size();
        m_nImageId = m_frames[m_nFrameIndex];
        changed = true;
    }
    if (m_bIconBlink) {
        m_bIconVisible = !m_bIconVisible;
        changed = true;
    }
    if (changed && m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusPicture::TransparentDraw(HDC dc, HDC source, int width, int height) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Without an owner's brush the system's button face brush is used; it belongs to the system
    // and is not deleted.
    HBRUSH face = m_hBackground ? nullptr : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, m_hBackground ? m_hBackground : face);
    using kv::platform::SelectedObject;
    const kv::platform::UniqueDC image(CreateCompatibleDC(dc));
    const kv::platform::UniqueBitmap imageBitmap(CreateCompatibleBitmap(dc, width, height));
    const SelectedObject imageSelection(image.get(), imageBitmap.get());
    const RECT all{0, 0, width, height};
    {
        const kv::platform::UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
        FillRect(image.get(), &all, magenta.get());
    }
    BitBlt(image.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    const kv::platform::UniqueDC maskDc(CreateCompatibleDC(dc));
    const kv::platform::UniqueBitmap mask(CreateBitmap(width, height, 1, 1, nullptr));
    {
        const SelectedObject maskSelection(maskDc.get(), mask.get());
        // A blit from colour to monochrome turns pixels of the source DC's background colour into
        // 1 and all others into 0, so magenta must be the background colour here.
        const COLORREF oldBack = SetBkColor(image.get(), RGB(255, 0, 255));
        BitBlt(maskDc.get(), 0, 0, width, height, image.get(), 0, 0, SRCCOPY);  // magenta white, the rest black
        // The fallback below blits the mask back into this DC, where mask 1 takes the DC's
        // background colour. It has to be white again by then, or the masking would come out
        // wrong.
        SetBkColor(image.get(), oldBack);
    }  // MaskBlt takes the mask out of any DC
    // Where the mask is 1 (magenta) the window stays, elsewhere the image is copied.
    if (!MaskBlt(dc, 0, 0, width, height, image.get(), 0, 0, mask.get(), 0, 0, 0xCCAA0020)) {
        // Fallback for devices without MaskBlt. Where the mask is 1, the window copy is kept and
        // the image goes black; where it is 0, the copy goes black and the image is kept. OR-ing
        // the two joins them, and the window receives only the finished result.
        const SelectedObject maskSelection(maskDc.get(), mask.get());
        const kv::platform::UniqueDC copy(CreateCompatibleDC(dc));
        const kv::platform::UniqueBitmap copyBitmap(CreateCompatibleBitmap(dc, width, height));
        const SelectedObject copySelection(copy.get(), copyBitmap.get());
        BitBlt(copy.get(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
        BitBlt(copy.get(), 0, 0, width, height, maskDc.get(), 0, 0, SRCAND);
        BitBlt(image.get(), 0, 0, width, height, maskDc.get(), 0, 0, 0x00220326);
        BitBlt(copy.get(), 0, 0, width, height, image.get(), 0, 0, SRCPAINT);
        BitBlt(dc, 0, 0, width, height, copy.get(), 0, 0, SRCCOPY);
    }
}

void CStatusPicture::Paint(HDC dc) {
    const HMODULE module = ResourceModule();
    PackedBitmap bmp;
    // Without a bitmap nothing is drawn, neither icon nor overlay.
    if (module == nullptr || !ReadBitmap(module, m_nImageId, bmp)) return;
    kv::platform::UniqueGdi<HPALETTE> palette;
    if (bmp.colours == 256 || bmp.bitCount == 8) {
        const int depth = GetDeviceCaps(dc, BITSPIXEL);
        // A palette matters only on palette devices of 5 to 8 bits per pixel; elsewhere the handle
        // stays empty and the palette steps are skipped.
        if (depth >= 5 && depth <= 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) palette.reset(BuildPalette(bmp));
    }
    // The client area takes the bitmap's size.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (client.right != bmp.width || client.bottom != bmp.height) {
        RECT want{0, 0, bmp.width, bmp.height};
        // SetWindowPos wants the outer size, so the borders of the window's styles are added to
        // the bitmap's size. No redraw is requested, as painting is already under way.
        AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
        SetWindowPos(m_hWnd, nullptr, 0, 0, want.right - want.left, want.bottom - want.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    HPALETTE oldPalette = nullptr;
    if (palette) {
        // Selected and realized before CreateDIBitmap, which converts the bitmap's colours for
        // this DC.
        oldPalette = SelectPalette(dc, palette.get(), FALSE);
        RealizePalette(dc);
    }
    {
        const kv::platform::UniqueBitmap device(
            CreateDIBitmap(dc, &bmp.info->bmiHeader, CBM_INIT, bmp.bits, bmp.info, DIB_RGB_COLORS));
        if (device) {
            // An owner's size sets how much is copied, without scaling: 50 wide on a bitmap of 80
            // shows its left 50 columns.
            const int width = m_nWidth > 0 ? m_nWidth : bmp.width;
            const int height = m_nHeight > 0 ? m_nHeight : bmp.height;
            const kv::platform::UniqueDC memory(CreateCompatibleDC(dc));
            const kv::platform::SelectedObject selection(memory.get(), device.get());
            if (m_bTransparent) TransparentDraw(dc, memory.get(), width, height);
            else BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
        }
    }
    if (palette) {
        // The old palette goes back first, since a palette must not be deleted while it is
        // selected in a DC.
        SelectPalette(dc, oldPalette, FALSE);
        palette.reset();
    }
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
    if (m_bIconVisible && m_bIconBlink && m_hIcon) DrawIconEx(dc, 0, 0, m_hIcon.get(), 0, 0, 0, nullptr, DI_NORMAL);
    if (m_bOverlayVisible && m_overlay.iconId != 0) {
        // Loaded without LR_SHARED: this call's own copy.
        const kv::platform::UniqueIcon overlay(static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(m_overlay.iconId), IMAGE_ICON, m_overlay.width, m_overlay.height, 0)));
        if (overlay)
            DrawIconEx(dc, m_overlay.x, m_overlay.y, overlay.get(), m_overlay.width, m_overlay.height, 0, nullptr, DI_NORMAL);
    }
}

LRESULT CALLBACK CStatusPicture::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CStatusPicture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region, so the former procedure, called below with the
        // same message, finds nothing left to paint over the picture.
        HDC dc = BeginPaint(hwnd, &ps);
        self->Paint(dc);
        EndPaint(hwnd, &ps);
    } else if (message == WM_TIMER && wParam == kStatusPictureTimer) {
        self->OnTimer();
    }
    return CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
}

CLevelBar::CLevelBar() : barColor(GetSysColor(COLOR_WINDOWTEXT)), backColor(GetSysColor(COLOR_WINDOW)) {}

CLevelBar::~CLevelBar() {
    if (m_hWnd != nullptr && m_pPrevProc != nullptr &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CLevelBar::WindowProc) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pPrevProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
}

void CLevelBar::Attach(HWND window) {
    m_hWnd = window;
    if (window == nullptr) return;
    // Only the client area is taken here. Until the first Update the bar counts as empty and is
    // painted in the background colour throughout.
    GetClientRect(window, &m_rcClient);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CLevelBar::WindowProc)));
}

void CLevelBar::Update(bool repaint) {
    if (m_hWnd != nullptr) GetClientRect(m_hWnd, &m_rcClient);
    const RECT& c = m_rcClient;
    // s is the pixel where the bar starts and t the last one it can reach, both inside the client
    // area; for directions 2 and 3 t is smaller than s.
    int s = 0, t = 0;
    switch (direction) {
    case 1: s = c.top, t = c.bottom - 1; break;
    case 2: s = c.right - 1, t = c.left; break;
    case 3: s = c.bottom - 1, t = c.top; break;
    default: s = c.left, t = c.right - 1; break;
    }
    int f = std::min(position, maximum);
    // Tracked separately because at the minimum e equals s, which would still leave a bar one
    // pixel thick.
    m_bEmpty = f <= minimum;
    if (m_bEmpty) f = minimum;
    const long long span = static_cast<long long>(maximum) - minimum;
    // Computed in 64 bits so that the product cannot overflow; a range of zero or less gives s
    // instead of a division by zero. For a width of 100 and position 50 of 0 to 100, direction 0
    // gives 0 + 50 * 99 / 100 = 49, so the bar covers 0 to 49 and the rest starts at 50.
    const int e = span > 0 ? static_cast<int>(s + (static_cast<long long>(f) - minimum) * (t - s) / span) : s;
    m_rcBar = c;
    m_rcRest = c;
    switch (direction) {
    case 1: m_rcBar.bottom = m_rcRest.top = e + 1; break;
    // Here pixel e is the bar's first one, so no 1 is added. The same numbers give 99 - 49 = 50,
    // and the bar covers 50 to 99.
    case 2: m_rcBar.left = m_rcRest.right = e; break;
    case 3: m_rcBar.top = m_rcRest.bottom = e; break;
    default: m_rcBar.right = m_rcRest.left = e + 1; break;
    }
    if (repaint && m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CLevelBar::OnPaint(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // Catches a size that differs from the one last computed. Update is told not to invalidate,
    // since that would ask for another paint from within this one.
    if (!EqualRect(&client, &m_rcClient)) {
        m_rcClient = client;
        Update(false);
    }
    auto fill = [dc](const RECT& r, COLORREF colour) {
        const kv::platform::UniqueBrush brush(CreateSolidBrush(colour));
        FillRect(dc, &r, brush.get());
    };
    if (m_bEmpty) {
        fill(m_rcClient, backColor);
    } else {
        // The two rectangles meet without a gap and fill the client area, which is why Update can
        // invalidate without erasing.
        fill(m_rcRest, backColor);
        fill(m_rcBar, barColor);
    }
}

void CLevelBar::OnSize() {
    GetClientRect(m_hWnd, &m_rcClient);
    Update(true);
}

LRESULT CALLBACK CLevelBar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CLevelBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_SIZE) {
        self->OnSize();
    } else if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The former procedure runs first, so the bar is drawn over whatever it paints.
        CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
        self->OnPaint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
    return 0;
}
