// The preset list file: a text profile file (QyUtilProfileFile) that knows where the driver's
// file lies and lays a caller's own preset file over it, and the reading of its presets into
// the preset records. Plain C++: what it needs of the API instance (the file's path, the UI
// module's strings, the ANSI code page, file access) comes through IYotPresetHost, which the
// instance implements.
#pragma once

#include "driver/ui/api/QyUtilProfileFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::driverui {

class IYotPresetHost {
public:
    virtual ~IYotPresetHost() = default;
    // Whether the instance has its settings wrapper.
    virtual bool HasWrapper() const = 0;
    // The driver's preset list file (the driver-information file's "ExportAPI" / "YOTPreset");
    // an API result code (4 out of memory, others a failure of the wrapper).
    virtual std::int32_t GetPresetListPath(std::u16string& path) = 0;
    // A string of the UI resource module in its ANSI and wide forms; false when it cannot be
    // loaded.
    virtual bool LoadStringA(std::uint32_t id, std::string& text) = 0;
    virtual bool LoadStringW(std::uint32_t id, std::u16string& text) = 0;
    // ANSI text (the process code page) to UTF-16.
    virtual std::u16string AnsiToWide(const std::string& text) = 0;
    virtual bool FileExists(const std::u16string& path) = 0;
    // The whole file; throws QyUtilException (5 open, 6 read) as QyUtilFileBuffer does.
    virtual std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path) = 0;
};

// One key of section "YotPresetList".
struct YotPresetListEntry {
    std::int32_t lKeyNumber = 0;
    char szKey[256] = {};
    char szSection[256] = {};
};

// One preset as read from the file, with the marks of the selection (Part of the preset state).
struct YotPresetEntry {
    std::int32_t lValid = 0;   // passed the filter
    std::int32_t lUsable = 0;  // could be applied on trial
    char szAlert[1024] = {};
    std::int32_t lPresetID = 0;
    std::int32_t lPresetNumber = -1;
    char szName[256] = {};
    std::int32_t lPresetType = 0;
    std::int32_t lCodeNo = 0;
    std::int32_t bColorSetting = 0, lColorSetting = 0;
    std::int32_t bPaperID = 0, lPaperID = 0;
    std::int32_t bRollPaperHeight = 0, lRollPaperHeight = 0;
    std::int32_t bColorManagementMode = 0, lColorManagementMode = 0;
    std::int32_t bSource = 0, lSource = 0;
    std::int32_t bBidirectional = 0, lBidirectional = 0;
    std::uint16_t wMediaCount = 0;
    std::int32_t lMediaID[30] = {};
    std::uint16_t wSourceOptionCount = 0;
    std::int32_t lSourceOption[4] = {};
    std::uint16_t wCutModeCount = 0;
    std::int32_t lCutMode[6] = {};
    std::uint16_t wPriorityCount = 0;
    std::int32_t lPriority[4] = {};
    std::int32_t bBestChoice = 0;
    std::int32_t lBestQuality = 0;
    std::int32_t bSpecialMedia = 0;
    char16_t szNameW[256] = {};
    char16_t szAlertW[1024] = {};
};

enum : std::int32_t {
    YOT_PRESET_NAME_STRING = 17210,  // + "ResourceOffset" (0 .. 13)
    YOT_PRESET_RESOURCE_LIMIT = 10000,
};

class CYotPresetTxt : public QyUtilProfileFile {
public:
    CYotPresetTxt(IYotPresetHost* instance, const std::u16string& path);
    ~CYotPresetTxt() override = default;

    // Reads (bParse) the driver's file (bOverlay) or the caller's file, and with bOverlay lays
    // the caller's file over the driver's. 0, or 2 when the caller's file sets a key the
    // driver's file lacks; other failures are thrown (CYotException, QyUtilException).
    int Load(bool bParse, bool bOverlay);
    // The driver's preset list file; throws 4, 10 (the wrapper's other failures) or 6.
    void GetDriverFilePath(std::u16string& path);
    // The "Header" section of the caller's file.
    const ProfileLine& Header() const { return m_Header; }

private:
    std::u16string m_szPath;  // the caller's preset file, or empty (at most 260 characters)
    std::uint8_t m_bLoadHeader = 1;
    ProfileLine m_Header;
    IYotPresetHost* m_pInstance;
};

// The preset of one list entry, into a cleared record; throws CYotException (90, 6) or the
// parser's code.
void ReadPreset(CYotPresetTxt& file, IYotPresetHost& instance, const YotPresetListEntry& key, YotPresetEntry& preset);
// Every preset of section "YotPresetList", in the parser's key order; an API result code.
// `onRead` sees each preset as soon as it is read, before it is stored.
std::int32_t ReadPresetList(CYotPresetTxt& file, IYotPresetHost& instance, std::vector<YotPresetListEntry>& list,
                            std::vector<YotPresetEntry>& presets,
                            const std::function<void(YotPresetEntry&)>& onRead = {});

}  // namespace kv::driverui
