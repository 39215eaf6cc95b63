/*
 * Reads print presets from a sectioned profile text and turns them into list entries and full
 * preset records. Load fills the file object, from the caller's file alone or from the driver's
 * preset list with the caller's file laid over it. ReadPresetList then walks the section
 * YotPresetList, whose values name one section per preset, and has ReadPreset read each of these.
 * Load with parsing has to come first, because both readers take their values from the parsed
 * sections. The small helpers throw on malformed content, and one bad preset makes the whole list
 * fail.
 */
#include "driver/ui/api/CYotPresetTxt.h"

#include "driver/ui/api/YotResult.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kv::driverui {

namespace {

// The one code for bad list content: a required key that is missing, too many values, or ids that
// disagree.
constexpr std::int32_t kPresetFile = YOTERROR_PRESETLIST;

// Text of 256 bytes or more keeps its first 255.
template <std::size_t N>
void CopyCut(char (&out)[N], const std::string& text)
{
    const std::size_t n = text.size() >= N ? N - 1 : text.size();
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
template <std::size_t N>
void CopyCut(char16_t (&out)[N], const std::u16string& text)
{
    const std::size_t n = text.size() >= N ? N - 1 : text.size();
    // The count n is in characters and memcpy wants bytes, hence the factor.
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = u'\0';
}

// Lenient: atol takes the leading digits and ignores the rest, so "12abc" is 12 and "abc" or an
// empty text is 0. WholeInteger below is the strict counterpart.
std::int32_t Number(const std::string& text) { return static_cast<std::int32_t>(std::atol(text.c_str())); }

// The first value of a key; false when the key is missing (an empty list reads as "").
bool First(const QyUtilProfileFile& file, const std::string& section, const char* key, std::string& value)
{
    // Three outcomes: a failed lookup throws, a missing key returns false and leaves value as it
    // was, and a present key returns true.
    ProfileValues values;
    bool found = false;
    const std::int32_t code = file.GetValues(section, key, values, found);
    if (code != QYUTIL_OK) throw CYotException(kPresetFile);
    if (!found) return false;
    value = values.empty() ? std::string() : values.front();
    return true;
}

std::int32_t RequiredNumber(const QyUtilProfileFile& file, const std::string& section, const char* key)
{
    // Only the key has to exist; a key with an empty value passes and reads as 0.
    std::string value;
    if (!First(file, section, key, value)) throw CYotException(kPresetFile);
    return Number(value);
}

// A list of at most N numbers.
template <std::size_t N>
void RequiredList(const QyUtilProfileFile& file, const std::string& section, const char* key, std::uint16_t& count,
                  std::int32_t (&out)[N])
{
    ProfileValues values;
    bool found = false;
    // A list longer than the array is refused and not cut. The check comes before count and out
    // are written, which keeps count within the array's size.
    if (file.GetValues(section, key, values, found) != QYUTIL_OK || !found || values.size() > N)
        throw CYotException(kPresetFile);
    count = static_cast<std::uint16_t>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = Number(values[i]);
}

// The whole text an integer of int32 range, base from its prefix (0x hexadecimal, 0 octal).
bool WholeInteger(const std::string& text, std::int32_t& value)
{
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // The end pointer must have moved and must stand at the terminator: "0x10" gives 16 and "010"
    // gives 8, but "12x" is refused.
    if (errno == ERANGE || end == text.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

CYotPresetTxt::CYotPresetTxt(IYotPresetHost* instance, const std::u16string& path)
    : m_szPath(path.substr(0, 260)), m_pInstance(instance)
{
}

// Gives the path of the driver's own preset list. Of the host's errors only out-of-memory keeps
// its code; the others become YOTERROR_PRINTER.
void CYotPresetTxt::GetDriverFilePath(std::u16string& path)
{
    if (m_pInstance == nullptr || !m_pInstance->HasWrapper()) throw CYotException(YOTERROR_LIMIT);
    const std::int32_t code = m_pInstance->GetPresetListPath(path);
    if (code == YOTERROR_OUTOFMEMORY) throw CYotException(YOTERROR_OUTOFMEMORY);
    if (code != YOTERROR_NOERROR) throw CYotException(YOTERROR_PRINTER);
    if (path.size() > 260) path.resize(260);
}

// Returns 0, or 2 when the caller's file has a key the driver's list lacks. A file that is not
// there throws CYotException, and text that cannot be parsed throws QyUtilException.
int CYotPresetTxt::Load(bool bParse, bool bOverlay)
{
    const std::u16string caller = m_szPath;
    std::u16string file;
    bool present = true;
    if (bOverlay) {
        GetDriverFilePath(file);
    } else {
        file = caller;
        present = !file.empty() && m_pInstance != nullptr && m_pInstance->FileExists(file);
    }
    if (bParse) {
        if (!present || m_pInstance == nullptr || !m_pInstance->FileExists(file)) throw CYotException(1);
        const std::vector<std::uint8_t> text = m_pInstance->ReadWholeFile(file);
        const std::int32_t code =
            Parse(reinterpret_cast<const char*>(text.data()), static_cast<std::int32_t>(text.size()));
        if (code != QYUTIL_OK) throw QyUtilException(code);
    }
    m_Header.clear();
    if (bOverlay && !caller.empty()) {
        CYotPresetTxt own(m_pInstance, caller);
        // Loaded without overlay, so the nesting ends after this one level.
        own.Load(true, false);
        const auto header = own.find("Header");
        if (header != own.end()) {
            // The header is moved to m_Header and taken out of the sections, otherwise the loop
            // below would treat it as preset data.
            m_Header = std::move(header->second);
            own.erase(header);
        }
        for (const auto& [section, keys] : own) {
            ProfileLine& mine = (*this)[section];
            for (const auto& [key, values] : keys) {
                const auto found = mine.find(key);
                // The caller's file may replace values but not add keys. A section unknown to the
                // driver's list is created empty just above, so its first key already ends here
                // with 2.
                if (found == mine.end()) return 2;
                // Replaces the key's whole list of values; nothing is merged.
                found->second = values;
            }
        }
    }
    return 0;
}

void ReadPreset(CYotPresetTxt& file, IYotPresetHost& instance, const YotPresetListEntry& key, YotPresetEntry& preset)
{
    const std::string section = key.szSection;
    std::string value;
    if (!First(file, section, "PresetID", value)) throw CYotException(kPresetFile);
    preset.lPresetID = Number(value);
    // The list's key number and the section's own id must agree, which catches a list entry that
    // points to the wrong section.
    if (preset.lPresetID != key.lKeyNumber || preset.lPresetID < 0) throw CYotException(kPresetFile);

    if (!First(file, section, "PresetName", value)) throw CYotException(kPresetFile);
    CopyCut(preset.szName, value);
    // Converted from the name already cut, so both forms hold the same text.
    CopyCut(preset.szNameW, instance.AnsiToWide(preset.szName));

    // Presets with an id below the limit can take their name from the string resources. An offset
    // outside 0 to 13, or a string that is missing or empty, keeps the name from the file.
    if (preset.lPresetID < YOT_PRESET_RESOURCE_LIMIT && First(file, section, "ResourceOffset", value)) {
        const std::int32_t offset = Number(value);
        if (offset >= 0 && offset <= 13) {
            if (!instance.HasWrapper()) throw CYotException(YOTERROR_LIMIT);
            const auto id = static_cast<std::uint32_t>(YOT_PRESET_NAME_STRING + offset);
            std::string name;
            if (instance.LoadStringA(id, name) && !name.empty()) {
                CopyCut(preset.szName, name);
                std::u16string wide;
                if (instance.LoadStringW(id, wide))
                    CopyCut(preset.szNameW, wide);
                else
                    CopyCut(preset.szNameW, instance.AnsiToWide(preset.szName));
            }
        }
    }

    preset.lPresetType = RequiredNumber(file, section, "PresetType");
    preset.lCodeNo = 0;
    // The key may be absent, which leaves 0, but if present it must be a whole integer; even an
    // empty value throws.
    if (First(file, section, "CodeNo", value) && !WholeInteger(value, preset.lCodeNo)) throw CYotException(kPresetFile);
    preset.lColorSetting = RequiredNumber(file, section, "ColorSetting");
    preset.bColorSetting = 1;
    preset.lPaperID = RequiredNumber(file, section, "PaperID");
    preset.bPaperID = 1;
    preset.lRollPaperHeight = RequiredNumber(file, section, "RollPaperHeight");
    // Unlike the flags around it, this one follows the value: a height of 0 counts as not set.
    preset.bRollPaperHeight = preset.lRollPaperHeight != 0 ? 1 : 0;
    preset.lColorManagementMode = RequiredNumber(file, section, "ColorManagementMode");
    preset.bColorManagementMode = 1;
    preset.lSource = RequiredNumber(file, section, "Source");
    preset.bSource = 1;
    // An optional key; 3 stands in when it is missing.
    preset.lBidirectional = First(file, section, "Bidirectional", value) ? Number(value) : 3;
    preset.bBidirectional = 1;
    RequiredList(file, section, "MediaID", preset.wMediaCount, preset.lMediaID);
    RequiredList(file, section, "SourceOption", preset.wSourceOptionCount, preset.lSourceOption);
    RequiredList(file, section, "AutoCutMode", preset.wCutModeCount, preset.lCutMode);
    RequiredList(file, section, "Priority", preset.wPriorityCount, preset.lPriority);
}

// Walks the list section twice, first to count the keys and then to build the entries, and
// afterwards reads the preset behind each entry. The presets come out in the same order as the
// list.
std::int32_t ReadPresetList(CYotPresetTxt& file, IYotPresetHost& instance, std::vector<YotPresetListEntry>& list,
                            std::vector<YotPresetEntry>& presets, const std::function<void(YotPresetEntry&)>& onRead)
{
    const std::int32_t result = YotWorker([&]() -> std::int32_t {
        list.clear();
        presets.clear();
        bool hasKeys = false;
        std::int32_t code = file.BeginSection("YotPresetList", hasKeys);
        if (code != QYUTIL_OK) return MapProfileCode(code);
        // A list without keys is success with both vectors empty.
        if (!hasKeys) return YOTERROR_NOERROR;
        std::string key;
        ProfileValues values;
        bool isLast = false;
        std::size_t count = 0;
        while (!isLast) {
            if ((code = file.NextKey(key, values, isLast)) != QYUTIL_OK) return MapProfileCode(code);
            ++count;
        }
        // Starts the section again, since the counting loop has moved through to its last key.
        if ((code = file.BeginSection("YotPresetList", hasKeys)) != QYUTIL_OK) return MapProfileCode(code);
        list.reserve(count);
        // The last key arrives together with isLast set, so it is still handled before the loop
        // ends; starting from !hasKeys avoids asking an empty section for a key.
        for (isLast = !hasKeys; !isLast;) {
            if ((code = file.NextKey(key, values, isLast)) != QYUTIL_OK) return MapProfileCode(code);
            YotPresetListEntry entry;
            entry.lKeyNumber = Number(key);
            CopyCut(entry.szKey, key);
            CopyCut(entry.szSection, values.empty() ? std::string() : values.front());
            list.push_back(entry);
        }
        if (list.size() != count) return kPresetFile;
        presets.reserve(list.size());
        for (const YotPresetListEntry& entry : list) {
            // A new record for each preset, so that no value is carried over from the one before.
            auto scratch = std::make_unique<YotPresetEntry>();
            ReadPreset(file, instance, entry, *scratch);
            // The callback gets the record before it is copied into the list, so its changes are
            // kept.
            if (onRead) onRead(*scratch);
            presets.push_back(*scratch);
        }
        return YOTERROR_NOERROR;
    });
    if (result != YOTERROR_NOERROR) {  // a failure leaves no list
        list.clear();
        presets.clear();
    }
    return result;
}

}  // namespace kv::driverui
