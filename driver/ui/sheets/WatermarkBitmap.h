// The stamp mark's picture as the property sheets load it: the current watermark's picture (a
// built-in picture, from its file or from the UI resource module, or a bitmap file of the user's)
// decoded, shrunk to a preview of at most 128 pixels that is kept as a file beside the watermark
// data, and held in the sheet state with a working copy in the watermark's colour and density
// that the current-settings window draws. Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::driverui {

class CData;
class CSheetState;

// What the loading works with: the window whose display the preview is made for (and that owns
// the error box), the sheet state that keeps the pictures, the settings and the UI resource module.
struct WatermarkGroupData {
    HWND window = nullptr;
    CSheetState* state = nullptr;
    CData* settings = nullptr;
    HMODULE resources = nullptr;
};

// Where a watermark record keeps the picture file's size and last-write time (DOS date in the
// low, DOS time in the high half) from when its preview was made: two words the settings engine
// does not read, zero in a new built-in record.
inline constexpr std::size_t kWatermarkRecordFileSize = 0x1AC;
inline constexpr std::size_t kWatermarkRecordFileTime = 0x1B0;

// Loads the current watermark (the settings' watermark index) into the sheet state and prepares
// the working copy; without a picture the settings' watermark items return to their defaults. A
// picture file over 15 MB shows the error box. Returns 1.
int ReloadWatermarkBitmap(const WatermarkGroupData& group);
// Loads the picture of watermark `index` (its picture file `path`, at most `chars` characters)
// into the sheet state: 0 success, else a WatermarkLoadResult; on failure both pictures are
// cleared.
int LoadWatermarkBitmap(const WatermarkGroupData& group, const wchar_t* path, std::size_t chars, std::uint32_t index);
// The error box (OK) for a picture that is too large: text 16406 under caption 8025.
void ShowWatermarkError(const WatermarkGroupData& group);
// Replaces the packed DIB by its preview drawn on the window's display: 1 or 8 bits per pixel,
// the longer side 128 pixels. False (the DIB kept) when it cannot be drawn.
bool MakeWatermarkThumbnail(const WatermarkGroupData& group, std::vector<std::uint8_t>& dib, int bitCount);
// Copies the loaded picture into the working copy in the watermark's colour and density for the
// window's display, and stores the picture's aspect ratio in the settings.
void PrepareWatermarkPicture(const WatermarkGroupData& group);

// Whether a display needs a picture's palette selected and realised before drawing: 8 bits per
// pixel or fewer and a palette device.
bool DisplayUsesPalette(int bitsPerPixel, int rasterCaps);
bool DisplayUsesPalette(HDC dc);
// A logical palette of a packed DIB's colour table; null for a picture without one.
HPALETTE CreateDibPalette(const std::uint8_t* dib, std::size_t size);

}  // namespace kv::driverui
#endif
