// MemoryModelHost: the host seam kept in memory, for the native tests, the fuzzers and the
// benchmarks. Files, INI files (parsed on each read, as the profile functions do), registry
// values of both views, printer data and the custom-media summary are plain maps the test fills.
// It differs from the Windows host in that nothing touches a disk or the registry, and that a
// registry view can be made to fail (failView) to test the both-view writes.
#pragma once

#include <map>
#include <unordered_map>
#include <set>
#include <tuple>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata::test {

class MemoryModelHost : public IModelHost {
public:
    // Files by path (case-sensitive here).
    std::map<Text, std::vector<std::uint8_t>> files;
    std::map<Text, DriverFiles> drivers;                      // by printer name
    std::map<std::pair<Text, Text>, std::uint32_t> printerData;
    using RegKey = std::tuple<int, int, Text, Text>;          // root, view, key, value
    std::map<RegKey, std::pair<RegType, std::vector<std::uint8_t>>> registry;
    using RegKeyPath = std::tuple<int, int, Text>;           // root, view, key
    std::set<RegKeyPath> keys;                                // keys made by RegCreateKey (they may hold no value)
    std::map<Text, std::vector<CustomMediaSummary>> customMedia;  // by utility-module path
    std::map<std::pair<std::uint32_t, std::uint16_t>, Text> mediaNames;  // by media number, language
    std::map<std::pair<std::uint32_t, int>, Text> mediaProfiles;  // custom-media output profiles by media number, quality
    bool mediaNameStoreFails = false;
    std::uint16_t userLangId = 1033;
    Text userName = u"user";
    std::uint16_t localTime[8] = {2026, 12, 6, 19, 10, 58, 0, 0};  // SYSTEMTIME fields
    RegView failView = RegView::Native;                       // View64 or View32: writes there fail
    int fileReads = 0;
    std::vector<Text> createdFolders;
    std::map<std::pair<Text, std::uint32_t>, Text> strings;  // (resource module, id) -> text
    std::uint16_t resourceLanguage = 1033;
    bool watermarkModule = true;
    std::int32_t imageWidth = 400, imageHeight = 300;
    std::vector<Text> imagesMade;
    int tempFiles = 0;
    bool programsStart = true;
    std::vector<Text> started;
    struct StatusInfo {
        int answer = 3;
        Text readerFile = u"Tavbsr.exe";
        Text statusModule = u"Tellvane.dll";
        std::uint32_t value48 = 1;
    } statusInfo;
    // The status module's answer to the live status call (by module path): length <= 0 fails.
    struct LiveStatus {
        std::vector<std::uint8_t> reply;
        int length = 0;
        bool newer = true;
        std::uint8_t genuine = 2;
    };
    std::map<Text, LiveStatus> liveStatus;
    // The utility library's print-setting check: the scripted answer and the calls made.
    struct PrintCheckAnswer {
        PrintCheck outcome = PrintCheck::NoModule;
        int result = 0;
        std::uint8_t mediaMatches = 1, widthMatches = 1;
    };
    struct PrintCheckCall {
        Text module, printer;
        int mediaType, paperWidth;
    };
    PrintCheckAnswer printCheck;
    std::vector<PrintCheckCall> printChecks;
    std::vector<Text> liveCalls;

    void PutText(const Text& path, const std::string& utf8) {
        files[path] = std::vector<std::uint8_t>(utf8.begin(), utf8.end());
    }

    bool FileExists(const Text& path) override { return files.count(path) != 0; }
    bool ReadWholeFile(const Text& path, std::vector<std::uint8_t>& bytes) override {
        ++fileReads;
        auto it = files.find(path);
        if (it == files.end() || path.size() > 259) return false;
        bytes = it->second;
        return true;
    }
    bool WriteFileReplacing(const Text& path, const std::uint8_t* data, std::size_t size) override {
        if (path.size() > 259) return false;
        files[path].assign(data, data + size);
        return true;
    }
    bool ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) override;
    bool WriteProfileValue(const Text& file, const Text& section, const Text& key, const Text& value) override;
    // The key lines of a profile file as ReadProfileString reads them, kept while the file's bytes
    // stay the same (tests change files directly), so that a lookup does not read the file anew.
    struct ProfileLine {
        Text section, key, value;
    };
    struct ParsedProfile {
        std::vector<std::uint8_t> bytes;
        std::vector<ProfileLine> lines;
        std::unordered_map<Text, std::size_t> index;  // section and key in capitals -> the first such line
    };
    const ParsedProfile& ProfileLines(const Text& file, const std::vector<std::uint8_t>& bytes);
    std::map<Text, ParsedProfile> parsedProfiles;
    bool RemoveFile(const Text& path) override { return files.erase(path) != 0; }
    long RegRead(RegRoot root, RegView view, const Text& key, const Text& value, RegType& type,
                 std::vector<std::uint8_t>& data) override {
        auto it = registry.find(RegKey(int(root), ViewOf(view), key, value));
        if (it == registry.end()) return 2;
        type = it->second.first;
        data = it->second.second;
        return 0;
    }
    long RegWrite(RegRoot root, RegView view, const Text& key, const Text& value, RegType type,
                  const std::uint8_t* data, std::size_t size, bool create) override {
        const int v = ViewOf(view);
        if (failView != RegView::Native && v == ViewOf(failView)) return 5;
        if (!create && !KeyExists(int(root), v, key)) return 2;
        registry[RegKey(int(root), v, key, value)] = {type, std::vector<std::uint8_t>(data, data + size)};
        return 0;
    }
    bool RegKeyExists(RegRoot root, RegView view, const Text& key) override { return KeyExists(int(root), ViewOf(view), key); }
    // A key exists while it holds a value or a sub-key that does; its sub-keys are listed in
    // name order.
    std::unique_ptr<IRegKeyReader> RegOpenKeyForRead(RegRoot root, RegView view, const Text& key) override;
    int openKeys = 0;  // keys opened for reading and not yet closed
    long RegDeleteKeyDirect(RegRoot root, const Text& key) override { return RegKeyDelete(root, RegView::Native, key); }
    // Key operations: a created key exists without values; failView makes them fail with 5 there.
    long RegKeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) override;
    long RegKeyDelete(RegRoot root, RegView view, const Text& key) override;
    long RegQueryKeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) override;
    long RegEnumSubKeys(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) override;
    // The names of a key's direct sub-keys in name order.
    std::vector<Text> SubKeys(int root, int view, const Text& key) const;
    long RegRemoveValue(RegRoot root, RegView view, const Text& key, const Text& value) override {
        const int v = ViewOf(view);
        if (failView != RegView::Native && v == ViewOf(failView)) return 5;
        return registry.erase(RegKey(int(root), v, key, value)) ? 0 : 2;
    }

    // The registry-service module: the same registry maps under HKEY_LOCAL_MACHINE, with a log
    // of the calls that went through it and ordinals that can be left out.
    struct Service {
        bool present = true;
        Text path;                   // the module path it was loaded from
        bool lacksDeleteValue = false;  // no ordinal 13
        std::vector<Text> calls;     // "read KEY|VALUE", "write ...", "delete ...", "create KEY", "deletekey KEY",
                                     // "counts KEY", "enum KEY"
    } service;
    std::unique_ptr<IRegistryService> LoadRegistryService(const Text& modulePath) override;

    // The language manager: an answer per key, the watermark file, the region letter and the
    // language; a missing entry fails with E_FAIL as a missing module does.
    struct Language {
        bool available = false;           // CreateLanguageManager gives a manager
        std::map<Text, Text> paths;       // LMWGetLibraryPath / LMWGetLibraryPath2 answers by key
        std::map<std::uint16_t, std::map<Text, Text>> pathsByLanguage;  // `paths` once a language is selected
        Text watermarkFile;               // information kind 4
        Text region;                      // information kind 7
        std::uint16_t languageId = 1033;  // information kind 3
        Text languageName = u"English";
        std::vector<std::uint16_t> languages;  // information kind 1 (empty: fails)
        std::uint16_t current = 1033;          // information kind 5, the one a selection made
        std::uint16_t asked = 0x7FFF;          // information kind 2 (the language asked for)
        bool askedFails = false;               // kind 2 fails
        std::uint32_t changeInPlace = 0;       // information kind 7 asked with a 4-byte answer
        long initResult = kHrOk;               // Initialize (when the driver and file are given)
        long requestResult = kHrOk;            // information kind 3 with a request (failure: nothing written)
        long changeResult = kHrOk;             // LMWChangeLanguage (success: current and asked := the id)
        long destroyResult = kHrOk;            // LMWDestroyLangInfomation
        void* printerHandle = nullptr;         // the queue's handle Initialize was given (HoldsPrinter)
        long forwardResult = kHrOk;            // region, shortcut and language-information operations
        std::vector<Text> calls;          // "init DRIVER|FILE|PRINTER", "path KEY", "path2 KEY", "info N", "select N",
                                          // "change N", "destroy", "region N", "shortcuts N", "remove", "create"
    } language;
    std::unique_ptr<ILanguageManager> CreateLanguageManager() override;
    bool GetDriverFiles(const Text& printer, DriverFiles& out) override {
        auto it = drivers.find(printer);
        if (it == drivers.end()) return false;
        out = it->second;
        return true;
    }
    bool GetPrinterDataDword(const Text& printer, const Text& value, std::uint32_t& out) override {
        auto it = printerData.find({printer, value});
        if (it == printerData.end()) return false;
        out = it->second;
        return true;
    }
    std::uint16_t UserDefaultLangId() override { return userLangId; }
    Text UserName() override { return userName; }
    void LocalTime(std::uint16_t fields[8]) override { std::copy(localTime, localTime + 8, fields); }
    Text commonAppData = u"C:\\ProgramData";  // empty: the folder lookup fails
    Text CommonAppDataFolder() override { return commonAppData; }
    bool CreateFolder(const Text& path, bool) override {
        createdFolders.push_back(path);
        return true;
    }
    Text WindowsDirectory() override { return u"C:\\windows"; }
    Text SystemDirectory() override { return u"C:\\windows\\system32\\"; }
    bool LoadResourceString(const Text& module, std::uint32_t id, Text& text) override {
        auto it = strings.find({module, id});
        if (it == strings.end()) return false;
        text = it->second;
        return true;
    }
    std::uint16_t ResourceLanguage(const Text&) override { return resourceLanguage; }
    // Draws a 54-byte BMP header of imageWidth x imageHeight at the path (no module: fails).
    bool CreateTextWatermarkImage(const Text& module, const Text&, const Text& text, const Text& imagePath) override {
        if (!watermarkModule || module.empty()) return false;
        imagesMade.push_back(text);
        std::vector<std::uint8_t> bmp(54, 0);
        bmp[0] = 'B';
        bmp[1] = 'M';
        StoreU32(&bmp[14], 40);
        StoreU32(&bmp[18], static_cast<std::uint32_t>(imageWidth));
        StoreU32(&bmp[22], static_cast<std::uint32_t>(imageHeight));
        files[imagePath] = bmp;
        return true;
    }
    bool CreateTempFile(const Text& prefix, Text& path) override {
        path = u"C:\\temp\\" + prefix + Text(1, char16_t(u'0' + tempFiles++)) + u".tmp";
        files[path] = {};
        return true;
    }
    bool StartHiddenProgram(const Text& application, const Text& commandLine) override {
        if (!programsStart) return false;
        started.push_back(application + commandLine);
        return true;
    }
    int QueryStatusMonitorInfo(const Text& module, const Text&, const Text&, Text& readerFile, Text& statusModule,
                               std::uint32_t& value48) override {
        if (module.empty()) return -1;
        readerFile = statusInfo.readerFile;
        statusModule = statusInfo.statusModule;
        value48 = statusInfo.value48;
        return statusInfo.answer;
    }
    int GetLiveStatusReply(const Text& statusModule, const Text& printer, std::vector<std::uint8_t>& reply, bool& newer,
                           std::uint8_t& genuine) override {
        liveCalls.push_back(statusModule + u"|" + printer);
        auto it = liveStatus.find(statusModule);
        if (it == liveStatus.end()) return 0;
        newer = it->second.newer;
        genuine = it->second.genuine;
        if (it->second.length > 0) reply = it->second.reply;
        return it->second.length;
    }
    PrintCheck CheckPrintSetting(const Text& modulePath, const Text& printer, int mediaType, int paperWidth, int& result,
                                 std::uint8_t& mediaMatches, std::uint8_t& widthMatches) override {
        printChecks.push_back({modulePath, printer, mediaType, paperWidth});
        if (printCheck.outcome == PrintCheck::Called) {
            result = printCheck.result;
            mediaMatches = printCheck.mediaMatches;
            widthMatches = printCheck.widthMatches;
        }
        return printCheck.outcome;
    }
    bool GetCustomMediaSummary(const Text& modulePath, std::vector<CustomMediaSummary>& records) override {
        auto it = customMedia.find(modulePath);
        if (it == customMedia.end()) return false;
        records = it->second;
        return true;
    }

    bool GetCustomMediaName(const Text&, std::uint32_t mediaNumber, std::uint16_t languageId, Text& name) override {
        name.clear();
        if (mediaNameStoreFails) return false;
        auto it = mediaNames.find({mediaNumber, languageId});
        if (it != mediaNames.end()) name = it->second;
        return true;
    }

    bool GetCustomMediaProfile(const Text&, std::uint32_t mediaNumber, int quality, Text& name) override {
        name.clear();
        if (mediaNameStoreFails) return false;
        auto it = mediaProfiles.find({mediaNumber, quality});
        if (it != mediaProfiles.end()) name = it->second;
        return true;
    }

    // Writes a registry string (both views, for the tests' set-up).
    void PutRegString(RegRoot root, const Text& key, const Text& value, const Text& text) {
        std::vector<std::uint8_t> bytes;
        for (char16_t c : text) { bytes.push_back(std::uint8_t(c)); bytes.push_back(std::uint8_t(c >> 8)); }
        bytes.push_back(0); bytes.push_back(0);
        for (int v : {1, 2}) registry[RegKey(int(root), v, key, value)] = {RegType::String, bytes};
    }

    // The native view of these builds is the 64-bit one.
    static int ViewOf(RegView v) { return v == RegView::View32 ? 2 : 1; }
  private:
    static bool AtOrBelow(const Text& path, const Text& key) {
        return path == key || (path.size() > key.size() && path.compare(0, key.size(), key) == 0 && path[key.size()] == u'\\');
    }
    bool KeyExists(int root, int view, const Text& key) const {
        for (const auto& [k, v] : registry)
            if (std::get<0>(k) == root && std::get<1>(k) == view && AtOrBelow(std::get<2>(k), key)) return true;
        for (const auto& k : keys)
            if (std::get<0>(k) == root && std::get<1>(k) == view && AtOrBelow(std::get<2>(k), key)) return true;
        return false;
    }
};

}  // namespace kv::modeldata::test
