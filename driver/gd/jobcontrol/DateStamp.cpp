/*
 * Builds the image record that stamps a time onto a sheet. CDateStamp asks its renderer for a
 * 1-bit picture, JcDateStampRecord wraps that picture in a record with placement, header and
 * palette, and the result is kept for further calls at the same position. The GDI renderer draws
 * the text into a memory bitmap and copies the bits out; for mirrored output it draws into a
 * second bitmap first and flips it across.
 */
#include "driver/gd/jobcontrol/DateStamp.h"

#include <cstring>

#include "driver/gd/jobcontrol/ImageData.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "platform/handles.h"
#endif

namespace kv::jobcontrol {

namespace {

// Stores the value low byte first, whatever the alignment of `p`.
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Layout: 4 bytes of code, flags and raster operations, destination and source rectangles from 4,
// block size at 36, image header at 40, two palette entries at 68, pixels from 76. The offsets are
// fixed, so a change of one part moves those after it.
std::vector<std::uint8_t> JcDateStampRecord(const JcDatePicture& pic, JcPoint p, JcPoint s, const RecordRect& area,
                                            bool mirror, bool poster)
{
    const std::uint32_t table = 8, pixels = static_cast<std::uint32_t>(pic.bits.size());
    std::vector<std::uint8_t> r(68 + table + pixels, 0);
    r[0] = kRecImage32;
    r[1] = 0x01;
    r[2] = r[3] = 0xCC;
    // Flush with the right edge: with area.right 8000, a width of 400 and a shift of 10, the
    // record's left is 7610.
    std::int32_t left = area.right - pic.width, top = 0;
    if (poster) left = p.x + area.right - pic.width, top = p.y;
    if (mirror) left = poster ? p.x : 0;
    const std::int32_t v[8] = {left + s.x, top + s.y, left + pic.width + s.x, top + pic.height + s.y, 0, 0, pic.width, pic.height};
    for (int i = 0; i < 8; ++i) Put32(r.data() + 4 + 4 * i, static_cast<std::uint32_t>(v[i]));
    Put32(r.data() + 36, table + pixels + kImageHeader);
    JcImageHeader h;
    h.format = 0;
    h.width = static_cast<std::uint32_t>(pic.width);
    h.height = static_cast<std::uint32_t>(pic.height);
    // Rows are padded to 4 bytes: 100 pixels need 13 bytes and take 16. It must agree with the
    // stride of the bits passed in, since they are copied unchanged.
    h.stride = static_cast<std::uint32_t>(((pic.width + 7) / 8 + 3) / 4 * 4);
    h.tableSize = table;
    h.pixelSize = pixels;
    JcWriteImageHeader(r.data() + 40, h);
    const std::uint8_t colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};   // 0 black, 1 white
    std::memcpy(r.data() + 68, colours, sizeof colours);
    if (pixels) std::memcpy(r.data() + 76, pic.bits.data(), pixels);
    return r;
}

// The returned pointer refers to the member record and holds until a later call rebuilds it.
const std::vector<std::uint8_t>* CDateStamp::BuildRecord(const JcSystemTime& time, JcPoint position, JcPoint shift,
                                                         const RecordRect& area, std::uint32_t resolution, bool mirror,
                                                         bool poster)
{
    if (m_renderer == nullptr) return nullptr;
    // Position alone is the key: time, shift, area and the rest are taken as they were at the
    // build. An empty record from a failed attempt does not count, so the next call renders again.
    if (m_builtFor && *m_builtFor == position && !m_record.empty()) return &m_record;
    m_record.clear();
    m_builtFor = position;
    std::optional<JcDatePicture> picture = m_renderer->Render(time, resolution, mirror);
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->bits.size() < static_cast<std::size_t>(picture->stride) * static_cast<std::size_t>(picture->height))
        return nullptr;
    m_record = JcDateStampRecord(*picture, position, shift, area, mirror, poster);
    return &m_record;
}

#ifdef _WIN32

namespace {

// A 1-bit top-down DIB section of w x h (0 black, 1 white) selected into `dc`.
HBITMAP MonoSection(HDC dc, std::int32_t w, std::int32_t h, void** bits)
{
    // BITMAPINFO has room for one colour, and a 1-bit section needs two; entry 0 stays black from
    // the zero initialisation.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = w;
    // A negative height makes the section top-down, the row order the record expects.
    info.header.biHeight = -h;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

std::optional<JcDatePicture> JcGdiDateRenderer::Render(const JcSystemTime& utc, std::uint32_t resolution, bool mirror)
{
    const platform::UniqueDC screen(CreateDCW(L"DISPLAY", L"DISPLAY", nullptr, nullptr));
    if (!screen) return std::nullopt;
    const platform::UniqueDC mem(CreateCompatibleDC(screen.get()));
    if (!mem) return std::nullopt;
    LOGFONTW base{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof base, &base);
    // The division comes first, so the height moves in steps: 54 at 360 and 540 dpi, 108 at 720.
    const int height = static_cast<int>(resolution / 360) * 54;
    const platform::UniqueFont font(CreateFontW(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, base.lfCharSet, OUT_DEFAULT_PRECIS,
                                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, base.lfFaceName));
    if (!font) return std::nullopt;
    const platform::SelectedObject memFont(mem.get(), font.get());
    SYSTEMTIME u{utc.year, utc.month, utc.dayOfWeek, utc.day, utc.hour, utc.minute, utc.second, utc.milliseconds}, local{};
    // When the conversion fails the stamp shows UTC instead of being left out.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &u, &local)) local = u;
    wchar_t text[256];
    std::swprintf(text, 256, L"%04d/%02d/%02d %02d:%02d", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute);
    RECT rc{};
    // DT_CALCRECT draws nothing; it measures the text so that the bitmap fits it exactly.
    DrawTextExW(mem.get(), text, -1, &rc, DT_CALCRECT, nullptr);
    const std::int32_t w = rc.right - rc.left, h = rc.bottom - rc.top;
    std::optional<JcDatePicture> out;
    if (w > 0 && h > 0) {
        void* bits = nullptr;
        const platform::UniqueBitmap picture(MonoSection(mem.get(), w, h, &bits));
        if (picture && bits != nullptr) {
            platform::UniqueDC flip;
            const platform::SelectedObject memPicture(mem.get(), picture.get());
            // A zero bit is black in this palette, so the ground must be set to white before the
            // text is drawn.
            PatBlt(mem.get(), 0, 0, w, h, WHITENESS);
            SetTextColor(mem.get(), 0);
            RECT area{0, 0, w, h};
            bool ok = true;
            if (!mirror) {
                DrawTextExW(mem.get(), text, -1, &area, DT_BOTTOM, nullptr);
            } else {
                // Drawn the same way into a second picture, copied in mirrored left to right.
                flip.reset(CreateCompatibleDC(screen.get()));
                void* flipBits = nullptr;
                const platform::UniqueBitmap second(flip ? MonoSection(flip.get(), w, h, &flipBits) : nullptr);
                ok = static_cast<bool>(second);
                if (ok) {
                    const platform::SelectedObject flipPicture(flip.get(), second.get());
                    const platform::SelectedObject flipFont(flip.get(), font.get());
                    PatBlt(flip.get(), 0, 0, w, h, WHITENESS);
                    SetTextColor(flip.get(), 0);
                    DrawTextExW(flip.get(), text, -1, &area, DT_BOTTOM, nullptr);
                    // The negative width runs leftwards from column w - 1, so source column 0
                    // lands at the right edge and column w - 1 at the left.
                    ok = StretchBlt(mem.get(), w - 1, 0, -w, h, flip.get(), 0, 0, w, h, SRCCOPY) != 0;
                }
            }
            // GDI may batch its drawing; the section's memory can be read directly once the batch
            // is flushed.
            GdiFlush();
            if (ok) {
                JcDatePicture p;
                p.width = w;
                p.height = h;
                p.stride = ((w + 31) / 32) * 4;
                const auto* b = static_cast<const std::uint8_t*>(bits);
                // Copied out while the section still exists, because its memory goes with the
                // bitmap.
                p.bits.assign(b, b + static_cast<std::size_t>(p.stride) * h);
                out = std::move(p);
            }
        }
    }
    return out;
}

#endif

}  // namespace kv::jobcontrol
