// Writing a watermark's preview file (SWB) beside the watermark data: the whole file goes to a
// work file first and then replaces the preview, so a reader never sees half a preview and a
// failed write (a full disk) leaves the old one as it was. Through the file seam. Windows only.
#pragma once

#ifdef _WIN32
#include <cstdint>
#include <string>
#include <vector>

namespace kv::driverui {

// The preview file of the DIB (BuildPreviewFile) at path; false, and the previous file kept, on
// any failure.
bool WriteWatermarkPreviewFile(const std::wstring& path, const std::vector<std::uint8_t>& dib);
// The preview file's name: the folder of previewPath joined with the picture file's name (text
// after the last backslash of picturePath), its extension (text after the last point) "SWB".
std::wstring WatermarkPreviewPath(const std::wstring& previewPath, const std::wstring& picturePath);

}  // namespace kv::driverui
#endif
