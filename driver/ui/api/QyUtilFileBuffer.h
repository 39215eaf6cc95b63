// The whole of a maker text file in memory, for the text profile parser (Windows part).
#pragma once

#include "driver/ui/api/QyUtilProfileFile.h"

#include <cstdint>

namespace kv::driverui {

// Reads the file at `path` (a NUL-terminated path of at most 260 characters) into its block:
// data = the bytes (not NUL-terminated, owned by the buffer), length = how many. Throws
// QyUtilException 5 (open), 6 (size of 2 GiB or more, unknown, or the read failed) or 2.
class QyUtilFileBuffer : public QyUtilStackBuffer {
public:
    QyUtilFileBuffer(const wchar_t* path, const std::uint8_t** data, std::int32_t* length);

private:
    wchar_t m_path[261] = {};
};

// Whether a file or folder of that path exists.
bool FileExists(const wchar_t* path);

}  // namespace kv::driverui
