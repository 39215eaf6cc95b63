/*
 * Loads the current watermark's picture into the sheet state as two global memory blocks: the
 * decoded picture and a working copy of the same size. Reloading asks the settings for index and
 * path, loads the picture and then prepares the working copy. Loading takes a built-in entry's
 * stored preview if it is up to date; otherwise it reads the resource or file, decodes it, shrinks
 * it through GDI and writes the preview file anew. Preparation has to follow a successful load,
 * since it recolours a copy of the first block into the second. The state owns both blocks.
 */
#include "driver/ui/sheets/WatermarkBitmap.h"

#ifdef _WIN32
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/WatermarkDib.h"
#include "driver/ui/sheets/WatermarkPreviewFile.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kTooLargeText = 16406, kErrorCaption = 8025;
constexpr std::uint32_t kPictureFileName = 16120;  // + i: the file name of built-in picture i
constexpr std::uint32_t kPictureResourceType = 16000, kPictureResourceBase = 16001;
constexpr std::uint32_t kKindResource = 2, kKindFile = 3, kKindColourPicture = 1;
constexpr std::size_t kPathChars = 260;

// Works byte by byte, so neither alignment nor the processor's byte order matters: 28 00 00 00
// gives 40.
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Frees both blocks and nulls the handles, so a second call on a failure path frees nothing twice.
void ClearPictures(CSheetState& state) {
    if (state.watermarkPicture) GlobalFree(state.watermarkPicture);
    if (state.watermarkWork) GlobalFree(state.watermarkWork);
    state.watermarkPicture = state.watermarkWork = nullptr;
}

// A movable block holding `bytes` (zeros when `bytes` is null).
HGLOBAL BlockOf(const std::uint8_t* bytes, std::size_t size) {
    // A movable block is a handle and not an address, so it is locked for the copy and unlocked
    // afterwards. Without bytes the block keeps the zeros of GMEM_ZEROINIT.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return nullptr;
    if (bytes) {
        void* p = GlobalLock(block);
        if (!p) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(p, bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

std::vector<std::uint8_t> BytesOf(HGLOBAL block) {
    std::vector<std::uint8_t> bytes;
    if (!block) return bytes;
    // GlobalSize may report more than was asked for, so the copy can carry some bytes behind the
    // picture. ReadDibLayout accepts them, because it only requires the picture to fit.
    const SIZE_T size = GlobalSize(block);
    const void* p = GlobalLock(block);
    if (p) bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
    GlobalUnlock(block);
    return bytes;
}

// An empty path gives an empty handle without a call to CreateFileW. While the handle is open,
// others may read the file but not write it.
platform::UniqueHandle OpenForReading(const std::wstring& path) {
    if (path.empty()) return platform::UniqueHandle();
    return platform::UniqueHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ReadExactly(HANDLE file, std::uint8_t* to, std::size_t size) {
    while (size) {
        // One call asks for at most 1 MB, and the position moves on by what really arrived:
        // 0x250000 bytes need at least three calls. A read of 0 bytes means the file ended too
        // early; without that test the loop would not end.
        const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        DWORD read = 0;
        if (!ReadFile(file, to, chunk, &read, nullptr) || read == 0) return false;
        to += read;
        size -= read;
    }
    return true;
}

// A picture file read whole: its file header must be there (3), name a bitmap with a 12-, 40- or
// 108-byte header (4) and the file be at most 15 MB (1); a short read is 6.
int ReadPictureFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    platform::UniqueHandle file = OpenForReading(path);
    if (!file) return kWatermarkCannotOpen;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < static_cast<LONGLONG>(kBitmapFileHeaderBytes)) return kWatermarkCannotOpen;
    std::uint8_t head[kBitmapFileHeaderBytes + 4] = {};
    // A file of 14 to 17 bytes gives only its file header here; the test of headBytes below then
    // rejects it as no bitmap.
    const std::size_t headBytes = size.QuadPart >= static_cast<LONGLONG>(sizeof head) ? sizeof head : kBitmapFileHeaderBytes;
    if (!ReadExactly(file.get(), head, headBytes)) return kWatermarkCannotOpen;
    if (head[0] != 'B' || head[1] != 'M' || headBytes < sizeof head) return kWatermarkNotBitmap;
    const std::uint32_t header = Get32(head + kBitmapFileHeaderBytes);
    if (header != 12 && header != 40 && header != 108) return kWatermarkNotBitmap;
    // The size is tested after the header, so a large file of another kind counts as no bitmap and
    // not as too large. It still comes before the buffer is allocated.
    if (size.QuadPart > static_cast<LONGLONG>(kMaxWatermarkFileBytes)) return kWatermarkTooLarge;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return kWatermarkNoMemory;
    }
    // The bytes read for the check already lie behind the file position, so they are copied in and
    // reading goes on after them.
    std::memcpy(bytes.data(), head, headBytes);
    if (!ReadExactly(file.get(), bytes.data() + headBytes, bytes.size() - headBytes)) {
        bytes.clear();
        return kWatermarkReadError;
    }
    return kWatermarkLoaded;
}

// Built-in picture i of the UI resource module (a bitmap file as a resource of type 16000).
int ReadResourcePicture(HMODULE module, std::uint32_t index, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Index 3 looks for resource 16004 of type 16000. The memory behind LockResource belongs to
    // the module, so the bytes are copied out and nothing is freed.
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(kPictureResourceBase + index), MAKEINTRESOURCEW(kPictureResourceType))
                         : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* p = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!p || size == 0) return kWatermarkNoResource;
    bytes.assign(p, p + size);
    return kWatermarkLoaded;
}

std::wstring WideOf(const char16_t* text, std::size_t chars) {
    // wchar_t has 16 bits on Windows, so the cast keeps the units as they are. wcsnlen stops at
    // chars, so a full buffer needs no terminator.
    const auto* w = reinterpret_cast<const wchar_t*>(text);
    return std::wstring(w, wcsnlen(w, chars));
}

// Whether the stored preview of built-in entry i can be taken: the picture file opens and its
// size and last-write time are those the entry recorded (a difference is written into the entry),
// and the preview file reads whole and is a preview ("BM", offset field 14).
bool ReadUpToDatePreview(CData& d, std::uint32_t index, const std::wstring& picture, const std::wstring& previewFile,
                         std::vector<std::uint8_t>& preview) {
    preview.clear();
    platform::UniqueHandle file = OpenForReading(picture);
    if (!file) return false;
    LARGE_INTEGER size{};
    FILETIME written{}, local{};
    WORD date = 0, time = 0;
    // A write time outside the range of DOS dates fails the conversion, and the preview is then
    // not used.
    if (!GetFileSizeEx(file.get(), &size) || !GetFileTime(file.get(), nullptr, nullptr, &written) ||
        !FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return false;
    file.reset();
    std::uint8_t record[modeldata::kWatRecordSize] = {};
    if (!d.GetWatermarkRecord(index, record, sizeof record)) return false;
    // The record has 32 bits for the size, so larger files are all entered as 0xFFFFFFFF.
    const std::uint32_t bytes = size.QuadPart > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size.QuadPart);
    // Date 0x1234 and time 0x5678 give 0x56781234.
    const std::uint32_t stamp = std::uint32_t{date} | std::uint32_t{time} << 16;
    if (Get32(record + kWatermarkRecordFileSize) != bytes || Get32(record + kWatermarkRecordFileTime) != stamp) {
        Put32(record + kWatermarkRecordFileSize, bytes);
        Put32(record + kWatermarkRecordFileTime, stamp);
        d.SetWatermarkRecord(index, record, sizeof record);
        // The stored preview belongs to other contents of the file, so the caller is sent to the
        // picture itself.
        return false;
    }
    platform::UniqueHandle stored = OpenForReading(previewFile);
    LARGE_INTEGER storedSize{};
    if (!stored || !GetFileSizeEx(stored.get(), &storedSize) || storedSize.QuadPart < static_cast<LONGLONG>(kBitmapFileHeaderBytes) ||
        storedSize.QuadPart > static_cast<LONGLONG>(kMaxWatermarkFileBytes))
        return false;
    preview.resize(static_cast<std::size_t>(storedSize.QuadPart));
    if (!ReadExactly(stored.get(), preview.data(), preview.size()) || !IsPreviewFileHeader(preview.data(), preview.size())) {
        preview.clear();
        return false;
    }
    return true;
}

}  // namespace

bool DisplayUsesPalette(int bitsPerPixel, int rasterCaps) { return bitsPerPixel <= 8 && (rasterCaps & RC_PALETTE) != 0; }

bool DisplayUsesPalette(HDC dc) {
    // The depth is bits per pixel times planes: 4 planes of 1 bit make 4. Without a device context
    // the answer is false.
    return dc && DisplayUsesPalette(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), GetDeviceCaps(dc, RASTERCAPS));
}

// The table's order of blue, green, red is turned round for PALETTEENTRY, which starts with red.
// The caller owns the palette and has to delete it.
HPALETTE CreateDibPalette(const std::uint8_t* dib, std::size_t size) {
    DibLayout layout;
    // After this check the table is known to lie inside the size bytes, and it has at most 256
    // entries, so the count fits into a WORD.
    if (!ReadDibLayout(dib, size, layout) || layout.bitCount > 8 || layout.colours == 0) return nullptr;
    // LOGPALETTE already contains one entry, so the block has room for one more than needed.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + layout.colours * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(layout.colours);
    const std::uint8_t* table = dib + layout.headerBytes;  // blue, green, red, 0
    for (std::uint32_t i = 0; i < layout.colours; ++i)
        palette->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    return CreatePalette(palette);
}

// Without resources the box still appears, with empty text and caption.
void ShowWatermarkError(const WatermarkGroupData& group) {
    if (!group.state) return;
    CQYRes* res = group.state->resources;
    const std::wstring text = res ? res->LoadUiString(kTooLargeText) : std::wstring();
    const std::wstring caption = res ? res->LoadUiString(kErrorCaption) : std::wstring();
    CDlgItemBase(group.window, group.state).MessageBox(text.c_str(), caption.c_str(), MB_OK);
}

// Draws the picture scaled into a bitmap of the display, then reads that bitmap back with 1 or 8
// bits per pixel. The caller's DIB is replaced only by the swap at the end, so each earlier return
// leaves it whole.
bool MakeWatermarkThumbnail(const WatermarkGroupData& group, std::vector<std::uint8_t>& dib, int bitCount) {
    DibLayout layout;
    if ((bitCount != 1 && bitCount != 8) || !ReadDibLayout(dib.data(), dib.size(), layout)) return false;
    // A negative height marks a top-down DIB; the size calculation and the source rectangle need
    // its absolute value. ReadDibLayout has already refused the one value that cannot be negated.
    const int height = layout.height < 0 ? -layout.height : layout.height;
    const auto [w, h] = ThumbnailSize(layout.width, height);
    if (w <= 0 || h <= 0) return false;
    platform::UniqueWindowDC screen(group.window, GetDC(group.window));
    if (!screen.get()) return false;
    platform::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    platform::UniqueDC memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return false;
    // On a palette display the picture's own colours are realised before it is drawn.
    platform::UniqueGdi<HPALETTE> palette(DisplayUsesPalette(screen.get()) ? CreateDibPalette(dib.data(), dib.size()) : nullptr);
    HPALETTE oldPalette = palette ? SelectPalette(memory.get(), palette.get(), FALSE) : nullptr;
    if (palette) RealizePalette(memory.get());
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    PatBlt(memory.get(), 0, 0, w, h, WHITENESS);
    // Surplus rows and columns are dropped in this mode. The default mode would combine them with
    // AND, which darkens a shrunk picture.
    SetStretchBltMode(memory.get(), COLORONCOLOR);
    const int drawn = StretchDIBits(memory.get(), 0, 0, w, h, 0, 0, layout.width, height, dib.data() + layout.headerBytes + layout.tableBytes,
                                    reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first. The old palette returns too, as a palette must not be deleted while it is
    // selected.
    SelectObject(memory.get(), old);
    if (oldPalette) SelectPalette(memory.get(), oldPalette, FALSE);
    if (drawn == 0 || drawn == static_cast<int>(GDI_ERROR)) return false;

    const std::size_t colours = std::size_t{1} << bitCount;
    // Rows are padded to 4 bytes: 101 pixels of 8 bits take (808 + 31) / 32 * 4 = 104 bytes.
    const std::size_t stride = (static_cast<std::size_t>(w) * bitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> preview(PreviewDibBytes(w, h, bitCount), 0);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(preview.data());
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = w;
    // A positive height makes the preview bottom-up, whichever way the source was stored.
    info->biHeight = h;
    info->biPlanes = 1;
    info->biBitCount = static_cast<WORD>(bitCount);
    info->biCompression = BI_RGB;
    info->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(h));
    info->biClrUsed = static_cast<DWORD>(colours);
    // The pixels go behind the header and the colour table, and GetDIBits fills in that table
    // itself. A result other than h rows counts as failure.
    if (GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(h), preview.data() + sizeof(BITMAPINFOHEADER) + 4 * colours,
                  reinterpret_cast<BITMAPINFO*>(preview.data()), DIB_RGB_COLORS) != h)
        return false;
    // GetDIBits may rewrite the size fields: the preview's are kept.
    info->biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(h));
    info->biClrUsed = static_cast<DWORD>(colours);
    info->biCompression = BI_RGB;
    dib.swap(preview);
    return true;
}

int LoadWatermarkBitmap(const WatermarkGroupData& group, const wchar_t* path, std::size_t chars, std::uint32_t index) {
    if (!group.state || !group.settings) return kWatermarkCannotOpen;
    CSheetState& state = *group.state;
    CData& d = *group.settings;
    // The old pictures go first, so a failure below cannot leave those of the previous watermark
    // in the state.
    ClearPictures(state);
    std::uint32_t builtIn = 0, kind = 0, pictureFlag = 0;
    d.GetBuiltInCount(&builtIn);
    // An unreadable kind counts as 0, which leads to the picture file and a 1-bit preview.
    if (!d.GetWatermarkValue06(index, &kind)) kind = 0;
    if (!d.GetWatermarkValue07C(index, &pictureFlag)) pictureFlag = 0;
    const std::wstring picture = path ? std::wstring(path, wcsnlen(path, chars)) : std::wstring();
    char16_t second[kPathChars] = {};
    d.GetWatermarkSecondPath(index, second, kPathChars);
    const std::wstring previewPath = WideOf(second, kPathChars);
    const bool isBuiltIn = index < builtIn;
    // A built-in picture made from its text is drawn into its file first.
    if (isBuiltIn && kind == kKindFile) d.CreateWatermarkImage(index);

    std::vector<std::uint8_t> dib;
    std::wstring previewFile = WatermarkPreviewPath(previewPath, picture);
    bool fromPreview = false;
    if (isBuiltIn) {
        // Entry 2 takes its file name from text 16122; if that text is empty, the preview path
        // made from the picture's path remains.
        const std::wstring name = state.resources ? state.resources->LoadUiString(static_cast<int>(kPictureFileName + index)) : std::wstring();
        if (!name.empty()) previewFile = WatermarkPreviewPath(previewPath, name);
        std::vector<std::uint8_t> stored;
        // Only built-in entries get here, so a user's bitmap is decoded from its own file at each
        // load. A stored preview that does not decode is treated like an outdated one.
        fromPreview = ReadUpToDatePreview(d, index, picture, previewFile, stored) && DecodeBitmapFile(stored.data(), stored.size(), dib) == kWatermarkLoaded;
    }
    if (!fromPreview) {
        // The picture itself: the resource of a resource entry, else the picture file. (A preview
        // that is out of date is made again from the picture, never from the old preview.)
        std::vector<std::uint8_t> source;
        int result = kind == kKindResource ? ReadResourcePicture(group.resources, index, source) : ReadPictureFile(picture, source);
        if (result == kWatermarkLoaded) result = DecodeBitmapFile(source.data(), source.size(), dib);
        if (result != kWatermarkLoaded) {
            ClearPictures(state);
            return result;
        }
        // Kind 1 with a flag other than 1 gets 8 bits. The rest get 1 bit, the depth at which
        // PrepareWatermarkColours can put in the watermark's colour.
        const int bits = kind == kKindColourPicture && pictureFlag != 1 ? 8 : 1;
        // If no thumbnail can be made, the full-size picture is used as it is and no preview is
        // written. The result of writing is not tested, because the picture in memory does not
        // depend on the file.
        if (MakeWatermarkThumbnail(group, dib, bits)) WriteWatermarkPreviewFile(previewFile, dib);
    }
    state.watermarkPicture = BlockOf(dib.data(), dib.size());
    // The working copy starts as zeros and gets its contents from PrepareWatermarkPicture. After a
    // load both blocks exist or neither does.
    state.watermarkWork = state.watermarkPicture ? BlockOf(nullptr, dib.size()) : nullptr;
    if (!state.watermarkPicture || !state.watermarkWork) {
        ClearPictures(state);
        return kWatermarkNoMemory;
    }
    return kWatermarkLoaded;
}

void PrepareWatermarkPicture(const WatermarkGroupData& group) {
    if (!group.state || !group.settings || !group.state->watermarkPicture || !group.state->watermarkWork) return;
    CData& d = *group.settings;
    const std::uint32_t index = d.GetWatermarkIndex();
    // Each call starts from the loaded picture and not from the working copy, so a new density is
    // not applied on top of the previous one.
    std::vector<std::uint8_t> dib = BytesOf(group.state->watermarkPicture);
    std::uint8_t colour[4] = {};
    d.GetWatermarkColour(index, colour, sizeof colour);  // blue, green, red, 0
    std::int32_t density = 100;
    if (!d.GetWatermarkValue1B8(index, &density)) density = 100;
    // Without a device context 24 bits are assumed, which lets the density take effect.
    int displayBits = 24;
    {
        platform::UniqueWindowDC screen(group.window, GetDC(group.window));
        if (screen.get()) displayBits = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
    }
    // The settings give blue first while RGB() wants red first: the bytes 0, 0, 255 become
    // RGB(255, 0, 0). The table is changed in place, so the DIB keeps its size and fits the
    // working block.
    PrepareWatermarkColours(dib, d.GetColorMode(), RGB(colour[2], colour[1], colour[0]), density, displayBits);
    if (GlobalSize(group.state->watermarkWork) >= dib.size()) {
        if (void* work = GlobalLock(group.state->watermarkWork)) {
            std::memcpy(work, dib.data(), dib.size());
            GlobalUnlock(group.state->watermarkWork);
        }
    }
    d.SetWatermarkAspect(static_cast<std::uint16_t>(WatermarkAspect(dib)));
}

int ReloadWatermarkBitmap(const WatermarkGroupData& group) {
    if (!group.state || !group.settings) return 1;
    CData& d = *group.settings;
    const std::uint32_t index = d.GetWatermarkIndex();
    char16_t path[kPathChars] = {};
    if (!d.GetWatermarkImagePath(index, path, kPathChars)) path[0] = 0;
    // Only the too-large result opens the error box; other failures pass without a message and end
    // in the defaults below.
    if (LoadWatermarkBitmap(group, reinterpret_cast<const wchar_t*>(path), kPathChars, index) == kWatermarkTooLarge) ShowWatermarkError(group);
    if (group.state->watermarkPicture) PrepareWatermarkPicture(group);
    else d.ResetWatermarkDefaults();
    return 1;
}

}  // namespace kv::driverui
#endif
