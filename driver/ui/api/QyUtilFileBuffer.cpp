/*
 * Loads a file in one read into the block inherited from QyUtilStackBuffer, reporting failures as
 * exceptions, and tests whether a path exists by a directory search.
 */
#include "driver/ui/api/QyUtilFileBuffer.h"

#include "platform/handles.h"

#include <windows.h>

#include <cwchar>

namespace kv::driverui {

QyUtilFileBuffer::QyUtilFileBuffer(const wchar_t* path, const std::uint8_t** data, std::int32_t* length)
{
    if (data) *data = nullptr;
    if (length) *length = 0;
    if (path == nullptr) throw QyUtilException(QYUTIL_OPEN);
    wcsncpy(m_path, path, 260);
    m_path[260] = L'\0';
    kv::platform::UniqueHandle file(CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw QyUtilException(QYUTIL_OPEN);
    const DWORD size = GetFileSize(file.get(), nullptr);
    // The length is handed out as a signed 32-bit number, so 0x80000000 bytes or more would turn
    // negative.
    if (size == INVALID_FILE_SIZE || static_cast<std::int32_t>(size) < 0) throw QyUtilException(QYUTIL_READ);
    std::uint8_t* block = Allocate(size);
    if (block == nullptr) throw QyUtilException(QYUTIL_NO_INPUT);
    DWORD read = 0;
    if (size != 0 && !ReadFile(file.get(), block, size, &read, nullptr)) throw QyUtilException(QYUTIL_READ);
    // Both outputs stay null and zero until the read has succeeded; an empty file still gives a
    // non-null pointer, with length 0.
    if (data) *data = block;
    if (length) *length = static_cast<std::int32_t>(read);
}

bool FileExists(const wchar_t* path)
{
    if (path == nullptr) return false;
    WIN32_FIND_DATAW found{};
    const kv::platform::UniqueFind search(FindFirstFileW(path, &found));
    return static_cast<bool>(search);
}

}  // namespace kv::driverui
