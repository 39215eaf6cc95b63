// Stand-in of the watermark module (Tavwm.dll, one file name in both builds: the driver-information
// key "PreviewUII" has no x64 partner). It turns a text watermark into an image file: a 24-bit BMP
// with the text drawn black on white, each character in a cell of 60 x 120 pixels, so the image's
// aspect (width x 100 / height) is 50 per character.
//
// Information block (1564 bytes, zeroed by the caller): the text as UTF-16 at 0 (at most 511
// characters and its terminator), its length at 1024 (u32), the cell width and height at 1028 and
// 1032 (u32).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/handles.h"

namespace {

constexpr std::size_t kInfoSize = 1564;
constexpr std::size_t kTextChars = 511;
constexpr std::size_t kLengthAt = 1024, kCellWidthAt = 1028, kCellHeightAt = 1032;
constexpr std::uint32_t kCellWidth = 60, kCellHeight = 120;

std::uint32_t U32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int WINAPI PreParseWBFCreateInfo(const wchar_t* text, void* info) {
    if (!text || !info) return 0;
    auto* block = static_cast<std::uint8_t*>(info);
    std::memset(block, 0, kInfoSize);
    std::uint32_t n = 0;
    while (n < kTextChars && text[n]) ++n;
    std::memcpy(block, text, n * sizeof(wchar_t));
    std::memcpy(block + kLengthAt, &n, 4);
    std::memcpy(block + kCellWidthAt, &kCellWidth, 4);
    std::memcpy(block + kCellHeightAt, &kCellHeight, 4);
    return 1;
}

extern "C" int WINAPI PreCreateTextWBF(HMODULE /*resources*/, const void* info, const wchar_t* path) {
    if (!info || !path) return 0;
    const auto* block = static_cast<const std::uint8_t*>(info);
    const std::uint32_t length = U32(block + kLengthAt);
    const std::uint32_t cellWidth = U32(block + kCellWidthAt), cellHeight = U32(block + kCellHeightAt);
    if (length == 0 || length > kTextChars || cellWidth == 0 || cellHeight == 0) return 0;
    const LONG width = static_cast<LONG>(length * cellWidth), height = static_cast<LONG>(cellHeight);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
    header.biSizeImage = stride * static_cast<DWORD>(height);

    kv::platform::UniqueDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return 0;
    void* bits = nullptr;
    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader = header;
    kv::platform::UniqueBitmap bitmap(CreateDIBSection(dc.get(), &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return 0;
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    std::memset(bits, 0xFF, header.biSizeImage);
    kv::platform::UniqueFont font(CreateFontW(static_cast<int>(cellHeight * 3 / 4), static_cast<int>(cellWidth * 3 / 4), 0, 0, FW_BOLD,
                             FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, L"Courier New"));
    HGDIOBJ oldFont = font ? SelectObject(dc.get(), font.get()) : nullptr;
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), RGB(0, 0, 0));
    const auto* text = reinterpret_cast<const wchar_t*>(block);
    for (std::uint32_t i = 0; i < length; ++i)
        TextOutW(dc.get(), static_cast<int>(i * cellWidth + cellWidth / 8), static_cast<int>(cellHeight / 8), text + i, 1);
    GdiFlush();

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    bool ok = false;
    kv::platform::UniqueHandle out(
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out) {
        DWORD written = 0;
        ok = WriteFile(out.get(), &file, sizeof file, &written, nullptr) && written == sizeof file &&
             WriteFile(out.get(), &header, sizeof header, &written, nullptr) && written == sizeof header &&
             WriteFile(out.get(), bits, header.biSizeImage, &written, nullptr) && written == header.biSizeImage;
    }
    // Both objects leave the DC before their owners delete them.
    if (oldFont) SelectObject(dc.get(), oldFont);
    SelectObject(dc.get(), oldBitmap);
    if (!ok) DeleteFileW(path);
    return ok ? 1 : 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
