/*
 * Maps a whole existing file into memory for one access. The three factories start from an empty
 * object, open the file or borrow the caller's handle, and let Map measure the file, create the
 * mapping and then the view. When a step fails, the partly built object is dropped along with what
 * it had opened.
 */
#include "driver/gd/jobcontrol/WinMappedFile.h"

namespace kv::jobcontrol {

namespace {
constexpr std::uint64_t kFourGiB = 1ull << 32;
}

bool JcMappedFile::Map(HANDLE file, bool writable)
{
    LARGE_INTEGER size{};
    // The limit lets the size fit one DWORD below: 4294967295 bytes pass, 4294967296 are refused.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) >= kFourGiB)
        return false;
    m_size = static_cast<std::size_t>(size.QuadPart);
    // Success without a view, so callers must look at size() before they read through data().
    if (m_size == 0) return true;
    m_mapping.reset(CreateFileMappingW(file, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0,
                                       static_cast<DWORD>(m_size), nullptr));
    if (!m_mapping) return false;
    m_view.reset(MapViewOfFile(m_mapping.get(), writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, m_size));
    return static_cast<bool>(m_view);
}

std::optional<JcMappedFile> JcMappedFile::Open(const std::wstring& path, bool writable)
{
    JcMappedFile out;
    out.m_file.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!out.m_file || !out.Map(out.m_file.get(), writable)) return std::nullopt;
    return out;
}

std::optional<JcMappedFile> JcMappedFile::OpenForReading(const std::wstring& path)
{
    JcMappedFile out;
    out.m_file.reset(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.m_file || !out.Map(out.m_file.get(), false)) return std::nullopt;
    return out;
}

std::optional<JcMappedFile> JcMappedFile::MapOpen(HANDLE file)
{
    // m_file stays empty here, so the caller's handle is still open when the result goes.
    JcMappedFile out;
    if (file == nullptr || file == INVALID_HANDLE_VALUE || !out.Map(file, false)) return std::nullopt;
    return out;
}

}  // namespace kv::jobcontrol
