// An API instance as the preset reader sees it, in memory: the driver's preset list file and a
// caller's files by path, the UI module's strings, Latin-1 as the ANSI code page.
#pragma once

#include "driver/ui/api/CYotPresetTxt.h"

#include <map>
#include <string>
#include <vector>

namespace kv::driverui {

// Widens through unsigned char, so byte 0xE9 becomes U+00E9; a signed char would be sign-extended
// to 0xFFE9.
inline std::u16string U16(const std::string& s)
{
    std::u16string out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

class MemoryPresetHost : public IYotPresetHost {
public:
    bool wrapper = true;
    // Returned by GetPresetListPath, which fills in the path whatever this holds, so a test can
    // pair any result code with a valid path.
    std::int32_t pathResult = 0;
    std::map<std::u16string, std::string> files;
    std::map<std::uint32_t, std::string> ansiStrings;
    std::map<std::uint32_t, std::u16string> wideStrings;

    bool HasWrapper() const override { return wrapper; }
    std::int32_t GetPresetListPath(std::u16string& path) override
    {
        path = u"C:\\drivers\\3\\TAV470P.TXT";
        return pathResult;
    }
    bool LoadStringA(std::uint32_t id, std::string& text) override
    {
        const auto found = ansiStrings.find(id);
        // An unknown id fails and leaves text as it was; an id stored with an empty string
        // succeeds.
        if (found == ansiStrings.end()) return false;
        text = found->second;
        return true;
    }
    bool LoadStringW(std::uint32_t id, std::u16string& text) override
    {
        const auto found = wideStrings.find(id);
        if (found == wideStrings.end()) return false;
        text = found->second;
        return true;
    }
    std::u16string AnsiToWide(const std::string& text) override { return U16(text); }
    bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }
    std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path) override
    {
        const auto found = files.find(path);
        // A missing file throws, while one stored without content gives an empty vector.
        if (found == files.end()) throw QyUtilException(QYUTIL_OPEN);
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    }
    // Stores the list under the path GetPresetListPath reports, so the two literals must stay
    // equal. A second call replaces the first text.
    void Driver(const std::string& text) { files[u"C:\\drivers\\3\\TAV470P.TXT"] = text; }
};

}  // namespace kv::driverui
