// Fuzz target: the text profile parser. The first byte picks the code page (single-byte,
// Shift JIS, GBK), the rest is the file. The result is one of the parser's codes, no section
// is empty, a second parse gives the same map, and lookup and enumeration agree with the map.
#include <cstdlib>

#include "driver/ui/api/CodePage.h"
#include "driver/ui/api/QyUtilProfileFile.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const std::uint32_t pages[] = {1252, 932, 936};
    SetLeadByteCodePage(pages[data[0] % 3]);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<std::int32_t>(size - 1);
    QyUtilProfileFile file;
    const std::int32_t code = file.Parse(text, length);
    if (code != 0 && code != 2 && code != 3 && code != 7) std::abort();
    if (length == 0 && code != 2) std::abort();
    QyUtilProfileFile again;
    if (again.Parse(text, length) != code) std::abort();
    if (static_cast<const std::map<std::string, ProfileLine>&>(again) != static_cast<const std::map<std::string, ProfileLine>&>(file))
        std::abort();
    for (const auto& [section, keys] : file) {
        if (keys.empty()) std::abort();
        bool hasKeys = false;
        if (file.BeginSection(section, hasKeys) != 0 || !hasKeys) std::abort();
        auto expected = keys.begin();
        for (bool isLast = false; !isLast; ++expected) {
            std::string key;
            ProfileValues values;
            if (file.NextKey(key, values, isLast) != 0 || expected == keys.end()) std::abort();
            if (key != expected->first || values != expected->second) std::abort();
            bool found = false;
            ProfileValues looked;
            if (file.GetValues(section, key, looked, found) != 0 || !found || looked != values) std::abort();
        }
        if (expected != keys.end()) std::abort();
    }
    SetLeadByteCodePage(0);
    return 0;
}
