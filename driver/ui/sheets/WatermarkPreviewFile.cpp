/*
 * Names a picture's preview file and writes it. WatermarkPreviewPath only joins strings.
 * WriteWatermarkPreviewFile takes its bytes from BuildPreviewFile and does its file work through
 * platform::CurrentFiles(). Flush and rename run only once the full byte count was written, and a
 * failure after creation deletes the work file.
 */
#include "driver/ui/sheets/WatermarkPreviewFile.h"

#ifdef _WIN32
#include <windows.h>

#include "driver/ui/sheets/WatermarkDib.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace kv::driverui {

std::wstring WatermarkPreviewPath(const std::wstring& previewPath, const std::wstring& picturePath) {
    // "D:\w\x.dat" and "C:\p\logo.v2.bmp" give "D:\w\logo.v2.SWB".
    const std::size_t slash = previewPath.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : previewPath.substr(0, slash + 1);
    const std::size_t nameAt = picturePath.find_last_of(L'\\');
    std::wstring name = nameAt == std::wstring::npos ? picturePath : picturePath.substr(nameAt + 1);
    const std::size_t dot = name.find_last_of(L'.');
    name = (dot == std::wstring::npos ? name : name.substr(0, dot)) + L".SWB";
    return folder + name;
}

bool WriteWatermarkPreviewFile(const std::wstring& path, const std::vector<std::uint8_t>& dib) {
    const std::vector<std::uint8_t> bytes = BuildPreviewFile(dib);
    if (path.empty() || bytes.size() > 0xFFFFFFFFu) return false;
    platform::Files& files = platform::CurrentFiles();
    // Beside the target, so the rename stays on one volume; the ids keep parallel writers apart.
    const std::wstring work = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetCurrentThreadId()) + L".tmp";
    bool ok = false;
    {
        // Opened with share mode 0, the handle would block the rename, so this scope closes it
        // first.
        platform::UniqueHandle file(files.CreateFile(work.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        ok = files.WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size() && files.FlushFileBuffers(file.get());
    }
    ok = ok && files.MoveFileEx(work.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) files.DeleteFile(work.c_str());
    return ok;
}

}  // namespace kv::driverui
#endif
