// Look-ups behind the custom-media exports (Oakridge.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kv::oakridge {

// The driver's mapping of languages without names of their own (low 16 bits compared):
// 3076 -> 1028, 5124 -> 1028, 4100 -> 2052. False for any other id.
bool GetDriverMappingLCID(int languageId, int& mapped);
// A media name for a language: the exact id, else the mapped one, else the first name (in
// ascending language id) of the same primary language (low 10 bits). False when none.
bool FindMediaName(const std::map<int32_t, std::wstring>& names, int languageId, std::wstring& out);
// Whether the custom-media definition file (data id 1015) exists.
bool CustomMediaFileExists();

}  // namespace kv::oakridge
