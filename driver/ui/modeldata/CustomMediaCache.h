// The custom-media caches in front of the driver-side utility library: a record cache with the
// summary list (version 100, count, 12-byte records) and a UTF-16 INI string cache (byte-order
// mark FF FE) with media names and ICC profile names, so that the library parses its custom-media
// definition file once per item. Plain C++ over the host seam and the library seam below.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata {

// Results.
inline constexpr int kZulNoError = 0;
inline constexpr int kZulCannotWrite = -1001;
inline constexpr int kZulCannotRead = -1002;
inline constexpr int kZulUnexpected = -1003;
inline constexpr int kZulNoHandle = -1004;

inline constexpr std::uint32_t kCustomMediaCacheVersion = 100;

// The utility library as the caches use it (its custom-media exports). Load gives false when
// the module cannot be loaded; a missing export answers false from Has().
class ICustomMediaLibrary {
public:
    enum Export { FileCachePath, Handle, Summary, Name, Profile, Convert };
    virtual ~ICustomMediaLibrary() = default;
    virtual bool Load(const Text& path) = 0;
    virtual void Unload() = 0;
    virtual bool Has(Export e) = 0;
    virtual int GetFileCachePath(Text& recordCache, Text& stringCache) = 0;
    virtual void* OpenParser() = 0;
    virtual void CloseParser(void* parser) = 0;
    // records null: count and exists only.
    virtual int GetSummary(void* parser, CustomMediaSummary* records, std::uint32_t& count, bool& exists) = 0;
    virtual int GetName(void* parser, int mediaId, const Text& languageKey, Text& name, bool& found) = 0;
    virtual int GetProfile(int mediaId, int quality, Text& name) = 0;
    virtual int ConvertID(int kind, int sourceUnit, int id, int targetUnit, int& out) = 0;
};

class CustomMediaCache {
public:
    CustomMediaCache(IModelHost& host, ICustomMediaLibrary& library) : host_(host), library_(library) {}

    // The summary list: from the record cache when it exists, else built from the library (the
    // media numbers converted to the driver's ids, media without a UI number left out).
    int ZULGetSummaryInfo(const Text& libraryPath, std::vector<CustomMediaSummary>& list);
    // The media's name in a language (id 1033 and the like).
    int ZULGetMediaNameInfo(const Text& libraryPath, std::uint32_t mediaNumber, std::uint16_t languageId, Text& name);
    // The ICC profile file name of a media and quality.
    int ZULGetICCProfileInfo(const Text& libraryPath, std::uint32_t mediaNumber, int quality, Text& name);
    // Creates the string cache with its byte-order mark and version when it does not exist.
    bool CreateFileWithBomIfNotExist(const Text& path);

    // The two cache paths, resolved once per process through the library and kept; a failure
    // keeps nothing and the next call tries again. Guarded for callers on several threads.
    static bool ResolveCachePaths(ICustomMediaLibrary& library, const Text& libraryPath, Text& recordCache, Text& stringCache);
    static void ForgetCachePathsForTests();

private:
    int SummaryFromFile(const Text& path, std::vector<CustomMediaSummary>& list);
    int SummaryFromSystem(const Text& libraryPath, const Text& path, std::vector<CustomMediaSummary>& list);

    IModelHost& host_;
    ICustomMediaLibrary& library_;
};

}  // namespace kv::modeldata
