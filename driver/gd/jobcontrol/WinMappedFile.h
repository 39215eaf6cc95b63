// A file of the preview's page folder, or its analysis file, mapped whole for one access: the
// file handle, the mapping and the view each have their owner, so every way out of a reader
// closes all three (view first). Files of 4 GiB or more are refused; an empty file has no
// mapping (Windows maps none) and gives no bytes.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/handles.h"

namespace kv::jobcontrol {

class JcMappedFile {
public:
    // Opens the existing file at `path` for reading and writing, not shared, with the
    // temporary-file attribute, and maps it read only or, with `writable`, for reading and
    // writing (what is written reaches the file when the view goes). Nothing when the file
    // cannot be opened or mapped, or is 4 GiB or larger.
    static std::optional<JcMappedFile> Open(const std::wstring& path, bool writable);
    // Opens the existing file at `path` for reading only, shared with other readers, mapped read
    // only (a page file whose header is only looked at).
    static std::optional<JcMappedFile> OpenForReading(const std::wstring& path);
    // Maps a file the caller keeps open (the analysis file) read only over its current size.
    static std::optional<JcMappedFile> MapOpen(HANDLE file);

    std::uint8_t* data() const { return m_view.as<std::uint8_t>(); }
    std::size_t size() const { return m_size; }

private:
    JcMappedFile() = default;
    bool Map(HANDLE file, bool writable);

    kv::platform::UniqueHandle m_file;      // only when this object opened the file
    kv::platform::UniqueHandle m_mapping;
    kv::platform::UniqueView m_view;        // declared last: unmapped first
    std::size_t m_size = 0;
};

}  // namespace kv::jobcontrol

#endif
