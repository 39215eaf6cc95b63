/*
 * Answers questions about custom media from two files on disk and loads the utility library only
 * when they hold no answer. Each public query first gets the two file paths, which are shared by
 * all objects in the process, then looks in its file, and on a miss asks the library and stores
 * the answer for the next call. The summary list is written as one whole file, while media names
 * and profile names share one INI file with a section per media. A failed library query for a name
 * or profile, or a failed write, deletes the file concerned, so the next call starts afresh.
 */
#include "driver/ui/modeldata/CustomMediaCache.h"

#include "driver/ui/common/DrvLog.h"

#include <string>

#include <cstring>

namespace kv::modeldata {

namespace {

// Guards the two paths below, which are set together after one successful query; an empty string
// means not resolved yet.
std::mutex gPathsLock;
Text gRecordCache;
Text gStringCache;

// std::to_string gives only ASCII digits and a minus sign, so widening each char yields valid
// UTF-16.
Text Decimal(long long v) {
    const std::string s = std::to_string(v);
    return Text(s.begin(), s.end());
}

// Pads to at least four digits: 9 becomes "0009", 1033 stays "1033".
Text LanguageKey(std::uint16_t id) {
    Text t = Decimal(id);
    while (t.size() < 4) t.insert(t.begin(), u'0');
    return t;
}

Text MediaSection(std::uint32_t media) { return u"MediaID_" + Decimal(media); }

// Loads the library for the life of the object.
struct LoadedLibrary {
    // Remembers whether Load succeeded, so that the destructor calls Unload only for a load that
    // took place.
    LoadedLibrary(ICustomMediaLibrary& l, const Text& path) : library(l), loaded(l.Load(path)) {}
    ~LoadedLibrary() {
        if (loaded) library.Unload();
    }
    ICustomMediaLibrary& library;
    bool loaded;
};

}  // namespace

bool CustomMediaCache::ResolveCachePaths(ICustomMediaLibrary& library, const Text& libraryPath, Text& recordCache, Text& stringCache) {
    std::lock_guard<std::mutex> lock(gPathsLock);
    // Once both paths are known, libraryPath is no longer looked at and the library is not loaded
    // here.
    if (gRecordCache.empty() || gStringCache.empty()) {
        if (libraryPath.empty()) return false;
        LoadedLibrary loaded(library, libraryPath);
        if (!loaded.loaded || !library.Has(ICustomMediaLibrary::FileCachePath)) return false;
        // Locals take the answer first, so a failure or a half-filled answer never reaches the
        // shared paths.
        Text bin, str;
        if (library.GetFileCachePath(bin, str) != 0 || bin.empty() || str.empty()) return false;
        gRecordCache = bin;
        gStringCache = str;
    }
    recordCache = gRecordCache;
    stringCache = gStringCache;
    return true;
}

void CustomMediaCache::ForgetCachePathsForTests() {
    std::lock_guard<std::mutex> lock(gPathsLock);
    gRecordCache.clear();
    gStringCache.clear();
}

int CustomMediaCache::SummaryFromFile(const Text& path, std::vector<CustomMediaSummary>& list) {
    KV_DRV_LOG_W(5, "ZULGetSummaryInfoFromFileCache", L"In.");
    list.clear();
    std::vector<std::uint8_t> file;
    if (!host_.ReadWholeFile(path, file) || file.size() < 8) {
        KV_DRV_LOG_CHECK("ReadFile(record cache)", kZulCannotRead);
        return kZulCannotRead;
    }
    const std::uint32_t count = LoadU32(&file[4]);  // the version at 0 is not compared
    for (std::uint32_t i = 0; i < count; ++i) {
        // Records follow the 8-byte header: record 2 starts at 8 + 2 * 12 = 32 and needs a file of
        // at least 44 bytes.
        const std::size_t at = 8 + std::size_t(i) * sizeof(CustomMediaSummary);
        // The count comes from the file, so each record is checked against the real size before it
        // is read.
        if (at + sizeof(CustomMediaSummary) > file.size()) {
            KV_DRV_LOG_CHECK("ReadFile(record) == 12", i);
            return kZulCannotRead;
        }
        list.push_back({LoadU32(&file[at]), LoadU32(&file[at + 4]), LoadU32(&file[at + 8])});
    }
    return kZulNoError;
}

int CustomMediaCache::SummaryFromSystem(const Text& libraryPath, const Text& path, std::vector<CustomMediaSummary>& list) {
    KV_DRV_LOG_W(5, "ZULGetSummaryInfoFromSystem", L"In.");
    list.clear();
    // Declared before the parser is opened, so the library is unloaded on return, after
    // CloseParser has run.
    LoadedLibrary loaded(library_, libraryPath);
    // A missing library or export: success with no data, and no cache.
    if (!loaded.loaded || !library_.Has(ICustomMediaLibrary::Summary) || !library_.Has(ICustomMediaLibrary::Handle))
        return kZulNoError;
    void* parser = library_.OpenParser();
    if (!parser) {
        KV_DRV_LOG_CHECK("GetCustomMediaHandle() != NULL", kZulCannotRead);
        return kZulCannotRead;
    }
    std::uint32_t count = 0;
    bool exists = false;
    // The first call only asks for the count, which sizes the buffer for the second.
    int rc = library_.GetSummary(parser, nullptr, count, exists);
    if (rc == 0 && exists) {
        // The count at offset 4 stays zero until the loop has shown how many records are kept.
        std::vector<std::uint8_t> file(8, 0);
        StoreU32(&file[0], kCustomMediaCacheVersion);
        std::vector<CustomMediaSummary> records(count);
        if (count != 0) rc = library_.GetSummary(parser, records.data(), count, exists);
        // The second call may change count: a smaller one drops the unfilled tail, a larger one
        // cannot reach past the buffer.
        records.resize(std::min<std::size_t>(records.size(), count));
        for (const CustomMediaSummary& r : records) {
            if (rc != 0) break;
            if (r.flags & 1u) continue;  // no UI number: left out
            int media = 0, base = 0;
            // Checked per kept record, so a list with nothing to convert succeeds without this
            // export.
            if (!library_.Has(ICustomMediaLibrary::Convert)) { rc = kZulUnexpected; break; }
            rc = library_.ConvertID(1, 4, static_cast<int>(r.mediaNumber), 2, media);
            if (rc == 0) rc = library_.ConvertID(1, 4, static_cast<int>(r.baseMediaNumber), 2, base);
            if (rc != 0) break;
            const CustomMediaSummary converted = {static_cast<std::uint32_t>(media), static_cast<std::uint32_t>(base), r.flags};
            std::uint8_t bytes[12];
            StoreU32(bytes, converted.mediaNumber);
            StoreU32(bytes + 4, converted.baseMediaNumber);
            StoreU32(bytes + 8, converted.flags);
            file.insert(file.end(), bytes, bytes + 12);
            list.push_back(converted);
        }
        if (list.size() < count) {
            KV_DRV_LOG_W(3, "ZULGetSummaryInfoFromSystem", std::wstring(L"Change media num(Org = " + std::to_wstring(count) + L" )").c_str());
        }
        // Stores the number kept, not the number reported: with 5 records of which one has flag
        // bit 0, the count is 4 and the file is 8 + 4 * 12 = 56 bytes.
        StoreU32(&file[4], static_cast<std::uint32_t>(list.size()));
        KV_DRV_LOG_W(3, "ZULGetSummaryInfoFromSystem", std::wstring(L"Media num = " + std::to_wstring(list.size())).c_str());
        if (rc == 0 && !host_.WriteFileReplacing(path, file.data(), file.size())) rc = kZulCannotWrite;
        // A record cache left behind would be taken as valid by ZULGetSummaryInfo, which only
        // tests that the file exists. The list is emptied too, so an error never comes with part
        // of the data.
        if (rc != 0) {
            KV_DRV_LOG_CHECK("record cache written", rc);
            host_.RemoveFile(path);
            list.clear();
        }
    }
    if (library_.Has(ICustomMediaLibrary::Handle)) library_.CloseParser(parser);
    return rc;
}

int CustomMediaCache::ZULGetSummaryInfo(const Text& libraryPath, std::vector<CustomMediaSummary>& list) {
    KV_DRV_LOG_W(5, "ZULGetSummaryInfo", L"In.");
    Text records, strings;
    if (!ResolveCachePaths(library_, libraryPath, records, strings)) {
        KV_DRV_LOG_CHECK("ZULResolveCustomMediaCachePaths()", kZulCannotWrite);
        list.clear();
        return kZulCannotWrite;
    }
    if (host_.FileExists(records)) return SummaryFromFile(records, list);
    return SummaryFromSystem(libraryPath, records, list);
}

// The byte-order mark must be there before the first profile write, because that is what keeps the
// file UTF-16. An existing file is accepted without a look at its content.
bool CustomMediaCache::CreateFileWithBomIfNotExist(const Text& path) {
    if (host_.FileExists(path)) return true;
    const std::uint8_t bom[2] = {0xFF, 0xFE};
    if (!host_.WriteFileReplacing(path, bom, 2)) return false;
    return host_.WriteProfileValue(path, u"FileVersion", u"Version", u"100");
}

int CustomMediaCache::ZULGetMediaNameInfo(const Text& libraryPath, std::uint32_t mediaNumber, std::uint16_t languageId, Text& name) {
    KV_DRV_LOG_W(5, "ZULGetMediaNameInfo", L"In.");
    name.clear();
    // Without its cache path the name is not read from the cache but still asked of the
    // library: a media the library does not know (one of the model's own) has no custom name,
    // and only a name that cannot be kept fails (below).
    Text records, strings;
    const bool cachePath = ResolveCachePaths(library_, libraryPath, records, strings);
    if (!cachePath) KV_DRV_LOG_CHECK("ZULGetCustomMediaStrCachePath()", kZulCannotWrite);
    const Text key = LanguageKey(languageId);
    const Text section = MediaSection(mediaNumber);
    Text cached, read;
    if (cachePath && host_.ReadProfileString(strings, section, key, cached) && !cached.empty()) {
        name = cached;
        return kZulNoError;
    }
    // The marker tells a name that was read and is empty from one never asked for; without it, an
    // empty name would load the library on each call.
    if (cachePath && host_.ReadProfileString(strings, section, key + u"_NameRead", read) && read == u"1")
        return kZulNoError;
    LoadedLibrary loaded(library_, libraryPath);
    if (!loaded.loaded || !library_.Has(ICustomMediaLibrary::Name) || !library_.Has(ICustomMediaLibrary::Handle))
        return kZulNoError;
    void* parser = library_.OpenParser();
    if (!parser) return kZulNoHandle;
    bool found = false;
    int rc = library_.GetName(parser, static_cast<int>(mediaNumber), key, name, found);
    // Closed before the result is examined, so each return below leaves no parser open.
    library_.CloseParser(parser);
    if (rc != 0) {
        KV_DRV_LOG_CHECK("GetCustomMediaMediaNameInfo() == 0", rc);
        // The file is shared, so this also drops the cached names and profiles of the other media.
        if (cachePath) host_.RemoveFile(strings);
        name.clear();
        return rc;
    }
    // No marker is written for an unknown media, so the next call asks the library again.
    if (!found) {
        name.clear();
        return kZulNoError;
    }
    if (!cachePath) {
        name.clear();
        return kZulCannotWrite;
    }
    // The marker goes last, so it is present only when the name before it was written.
    if (!CreateFileWithBomIfNotExist(strings) || !host_.WriteProfileValue(strings, section, key, name) ||
        !host_.WriteProfileValue(strings, section, key + u"_NameRead", u"1")) {
        host_.RemoveFile(strings);
        return kZulCannotWrite;
    }
    return kZulNoError;
}

// Unlike the name query, this one stops when the cache paths are unknown. It needs no parser and
// keeps no marker, so an empty profile name is asked of the library again each time.
int CustomMediaCache::ZULGetICCProfileInfo(const Text& libraryPath, std::uint32_t mediaNumber, int quality, Text& name) {
    KV_DRV_LOG_W(5, "ZULGetICCProfileInfo", L"In.");
    name.clear();
    Text records, strings;
    if (!ResolveCachePaths(library_, libraryPath, records, strings)) return kZulCannotWrite;
    const Text section = MediaSection(mediaNumber);
    // The key sits in the same section as the media's names; quality 4 gives "ICCProfile_4".
    const Text key = u"ICCProfile_" + Decimal(quality);
    Text cached;
    if (host_.ReadProfileString(strings, section, key, cached) && !cached.empty()) {
        name = cached;
        return kZulNoError;
    }
    LoadedLibrary loaded(library_, libraryPath);
    if (!loaded.loaded || !library_.Has(ICustomMediaLibrary::Profile)) return kZulNoError;
    const int rc = library_.GetProfile(static_cast<int>(mediaNumber), quality, name);
    if (rc != 0) {
        KV_DRV_LOG_CHECK("GetCustomMediaICCProfileInfo() == 0", rc);
        host_.RemoveFile(strings);
        name.clear();
        return rc;
    }
    if (!CreateFileWithBomIfNotExist(strings) || !host_.WriteProfileValue(strings, section, key, name)) {
        host_.RemoveFile(strings);
        return kZulCannotWrite;
    }
    return kZulNoError;
}

}  // namespace kv::modeldata
