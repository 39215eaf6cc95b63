// The custom-media caches over a library of our own making: record cache bytes, the string
// cache's byte-order mark and entries, and what is asked of the library on a hit.
#include <map>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/CustomMediaCache.h"
#include "driver/ui/modeldata/kit/MemoryModelHost.h"

namespace kv::modeldata::test {
namespace {

// Checks the custom-media caches by running the real cache class against an in-memory library and
// an in-memory host, so that a test can read both the bytes written and the number of library
// calls made. A test fills the fake's records, names or profiles, asks the cache, then inspects
// the host's files at the two paths below, which are the same ones the fake reports as its cache
// paths. A repeated request that leaves a call counter unchanged was answered from a file.
// Resolved paths outlive a cache object, so the fixture clears them around each test.
const Text kLib = u"C:\\drv\\Oakridge.dll";
const Text kBin = u"C:\\ProgramData\\Norda\\cm.bin";
const Text kStr = u"C:\\ProgramData\\Norda\\cm.ini";

// A utility library in memory: its definitions, which exports it has, and a count of calls.
struct FakeLibrary : ICustomMediaLibrary {
    bool loadable = true;
    bool definitionFile = true;
    bool hasPaths = true;
    std::vector<CustomMediaSummary> records;
    std::map<int, Text> names;
    std::map<std::pair<int, int>, Text> profiles;
    int summaryCalls = 0, nameCalls = 0, profileCalls = 0;
    // Returned by GetName whether or not the id is found, so a test can combine a failure with
    // either case.
    int nameResult = 0;

    bool Load(const Text&) override { return loadable; }
    void Unload() override {}
    // Only the path export can be missing; the others are reported present even when loadable is
    // false.
    bool Has(Export e) override { return e != FileCachePath || hasPaths; }
    int GetFileCachePath(Text& bin, Text& str) override {
        bin = kBin;
        str = kStr;
        return 0;
    }
    // Any non-null handle will do, since the other methods ignore the parser argument.
    void* OpenParser() override { return this; }
    void CloseParser(void*) override {}
    int GetSummary(void*, CustomMediaSummary* out, std::uint32_t& count, bool& exists) override {
        // Counts both the sizing call and the filling call, so one successful build of the record
        // cache adds 2.
        ++summaryCalls;
        exists = definitionFile;
        // A null buffer asks for the size only: the caller learns the count here and passes it
        // back with a buffer of that many entries.
        if (!out) {
            count = definitionFile ? static_cast<std::uint32_t>(records.size()) : 0;
            return 0;
        }
        for (std::uint32_t i = 0; i < count && i < records.size(); ++i) out[i] = records[i];
        return 0;
    }
    int GetName(void*, int id, const Text&, Text& name, bool& found) override {
        ++nameCalls;
        auto it = names.find(id);
        found = it != names.end();
        // An unknown id clears the name and is told apart by found, not by the return value.
        name = found ? it->second : Text();
        return nameResult;
    }
    int GetProfile(int id, int quality, Text& name) override {
        ++profileCalls;
        // A pair that was never set yields an empty name and still returns success.
        name = profiles[{id, quality}];
        return 0;
    }
    // The printer's ids (unit 4) become the driver's (unit 2) by adding 1000.
    int ConvertID(int kind, int from, int id, int to, int& out) override {
        if (kind != 1 || from != 4 || to != 2) return -1;
        out = id + 1000;
        return 0;
    }
};

class CustomMediaCacheTest : public ::testing::Test {
protected:
    // The paths are static state shared between cache objects; without the reset, a test expecting
    // unresolved paths could pass or fail depending on what ran before it.
    void SetUp() override { CustomMediaCache::ForgetCachePathsForTests(); }
    void TearDown() override { CustomMediaCache::ForgetCachePathsForTests(); }
    MemoryModelHost host;
    FakeLibrary library;
    // Constructed from host and library, so it has to stay declared after them.
    CustomMediaCache cache{host, library};
};

TEST_F(CustomMediaCacheTest, RecordCacheHoldsTheConvertedMediaWithAUINumber) {
    // The third value decides what is kept: the record with 1 is dropped, those with 2 and 0 stay.
    library.records = {{1, 1, 2}, {5, 1, 1}, {7, 1, 0}};  // a base media, one without UI number, one custom
    std::vector<CustomMediaSummary> list;
    ASSERT_EQ(cache.ZULGetSummaryInfo(kLib, list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].mediaNumber, 1007u);
    EXPECT_EQ(list[1].baseMediaNumber, 1001u);
    // Little-endian 32-bit values: 0xE9, 3 is 0x03E9 = 1001 and 0xEF, 3 is 1007, the ids after
    // conversion. Two records of 12 bytes follow the 8-byte head, 32 bytes in all.
    const std::vector<std::uint8_t> expected = {100, 0, 0, 0, 2, 0, 0, 0,
                                                0xE9, 3, 0, 0, 0xE9, 3, 0, 0, 2, 0, 0, 0,
                                                0xEF, 3, 0, 0, 0xE9, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(host.files[kBin], expected) << "version 100, the kept count at 4, the records";
    ASSERT_EQ(cache.ZULGetSummaryInfo(kLib, list), 0);
    EXPECT_EQ(library.summaryCalls, 2) << "the second list comes from the file";
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(CustomMediaCacheTest, NoDefinitionFileWritesNoCache) {
    library.definitionFile = false;
    std::vector<CustomMediaSummary> list;
    ASSERT_EQ(cache.ZULGetSummaryInfo(kLib, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(host.files.count(kBin), 0u);
    cache.ZULGetSummaryInfo(kLib, list);
    EXPECT_GE(library.summaryCalls, 2) << "the library is asked again";
}

TEST_F(CustomMediaCacheTest, RecordCacheOfAnotherVersionOrCutShort) {
    // Version 7, a count of 2, then a single record (1, 2, 0): 20 bytes where two records would
    // need 8 + 24 = 32.
    std::vector<std::uint8_t> file = {7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    host.files[kBin] = file;
    library.loadable = true;
    std::vector<CustomMediaSummary> list;
    EXPECT_EQ(cache.ZULGetSummaryInfo(kLib, list), -1002) << "two records announced, one there";
    EXPECT_EQ(list.size(), 1u) << "the records read so far stay";
    // Lowering the count at offset 4 to 1 makes the same 20 bytes a complete file, so only the odd
    // version is left to test.
    StoreU32(&host.files[kBin][4], 1);
    EXPECT_EQ(cache.ZULGetSummaryInfo(kLib, list), 0) << "another version reads all the same";
    EXPECT_EQ(library.summaryCalls, 0);
}

TEST_F(CustomMediaCacheTest, UnresolvedPathsFailTheBuild) {
    library.hasPaths = false;
    // Starts with an entry so that the empty list afterwards shows it was cleared on failure.
    std::vector<CustomMediaSummary> list = {{1, 1, 0}};
    EXPECT_EQ(cache.ZULGetSummaryInfo(kLib, list), -1001);
    EXPECT_TRUE(list.empty());
}

// Without cache paths (a library that cannot name them) a name is still asked of the library:
// the model's own media have no custom name and are no failure; a custom name cannot be kept.
TEST_F(CustomMediaCacheTest, UnresolvedPathsFailOnlyANameThatCannotBeKept) {
    library.hasPaths = false;
    library.names[1007] = u"Canvas";
    Text name = u"x";
    EXPECT_EQ(cache.ZULGetMediaNameInfo(kLib, 700, 1033, name), 0) << "a media of the model";
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(library.nameCalls, 1);
    name = u"x";
    EXPECT_EQ(cache.ZULGetMediaNameInfo(kLib, 1007, 1033, name), -1001) << "a custom media's name";
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(host.files.empty()) << "no cache written anywhere";
    // Paths are still unresolved here, yet -7 comes back and not -1001: the library's own result
    // takes precedence.
    library.nameResult = -7;
    EXPECT_EQ(cache.ZULGetMediaNameInfo(kLib, 700, 1033, name), -7) << "the library's failure";
    // The name for 1007 is still defined, so the empty result comes from the failed load, which is
    // not reported as a path error.
    library.loadable = false;
    library.nameResult = 0;
    EXPECT_EQ(cache.ZULGetMediaNameInfo(kLib, 1007, 1033, name), 0) << "no library: no data";
    EXPECT_TRUE(name.empty());
}

TEST_F(CustomMediaCacheTest, NamesAreCachedInAUtf16File) {
    library.names[1007] = u"Canvas \u00e9";
    Text name;
    ASSERT_EQ(cache.ZULGetMediaNameInfo(kLib, 1007, 1033, name), 0);
    EXPECT_TRUE(name == u"Canvas \u00e9");
    const auto& f = host.files[kStr];
    ASSERT_GE(f.size(), 2u);
    // 0xFF, 0xFE is the little-endian UTF-16 byte-order mark, which must be the first two bytes of
    // the file.
    EXPECT_EQ(f[0], 0xFF);
    EXPECT_EQ(f[1], 0xFE);
    Text v;
    EXPECT_TRUE(host.ReadProfileString(kStr, u"FileVersion", u"Version", v) && v == u"100");
    // Each media has its own section, and the language id prefixes the key, so a name is marked as
    // read per language.
    EXPECT_TRUE(host.ReadProfileString(kStr, u"MediaID_1007", u"1033_NameRead", v) && v == u"1");
    ASSERT_EQ(cache.ZULGetMediaNameInfo(kLib, 1007, 1033, name), 0);
    EXPECT_EQ(library.nameCalls, 1) << "the second name comes from the cache";
}

TEST_F(CustomMediaCacheTest, AnEmptyNameReadOnceIsNotAskedAgain) {
    CustomMediaCache(host, library).CreateFileWithBomIfNotExist(kStr);
    host.WriteProfileValue(kStr, u"MediaID_1008", u"1041", u"");
    // The mark is what separates a name known to be empty from one never asked for; the empty
    // value alone could not tell them apart.
    host.WriteProfileValue(kStr, u"MediaID_1008", u"1041_NameRead", u"1");
    Text name = u"x";
    ASSERT_EQ(cache.ZULGetMediaNameInfo(kLib, 1008, 1041, name), 0);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(library.nameCalls, 0);
}

TEST_F(CustomMediaCacheTest, ALibraryFailureRemovesTheStringCache) {
    // The file exists before the failing call, so its absence afterwards shows that it was
    // removed.
    CustomMediaCache(host, library).CreateFileWithBomIfNotExist(kStr);
    library.nameResult = -7;
    Text name;
    EXPECT_EQ(cache.ZULGetMediaNameInfo(kLib, 1009, 1033, name), -7);
    EXPECT_EQ(host.files.count(kStr), 0u);
}

TEST_F(CustomMediaCacheTest, ProfilesAreCachedPerQuality) {
    library.profiles[{1007, 2}] = u"KV470_Canvas_Normal.icc";
    Text name;
    ASSERT_EQ(cache.ZULGetICCProfileInfo(kLib, 1007, 2, name), 0);
    EXPECT_TRUE(name == u"KV470_Canvas_Normal.icc");
    ASSERT_EQ(cache.ZULGetICCProfileInfo(kLib, 1007, 2, name), 0);
    EXPECT_EQ(library.profileCalls, 1);
    Text v;
    // The quality is part of the key, so the profiles of one media sit side by side in its
    // section.
    EXPECT_TRUE(host.ReadProfileString(kStr, u"MediaID_1007", u"ICCProfile_2", v) && v == name);
}

TEST_F(CustomMediaCacheTest, AMissingLibraryIsSuccessWithNoData) {
    library.loadable = false;
    CustomMediaCache::ForgetCachePathsForTests();
    std::vector<CustomMediaSummary> list;
    EXPECT_EQ(cache.ZULGetSummaryInfo(kLib, list), -1001) << "no library, no cache paths";
    library.loadable = true;
    Text bin, str;
    // Resolving once while the library loads stores the paths, so the next request gets past the
    // -1001 seen above and meets the failed load itself, which gives 0 and an empty list.
    ASSERT_TRUE(CustomMediaCache::ResolveCachePaths(library, kLib, bin, str));
    library.loadable = false;
    EXPECT_EQ(cache.ZULGetSummaryInfo(kLib, list), 0);
    EXPECT_TRUE(list.empty());
    // The empty list is not written out, so it cannot be taken later for the library's answer.
    EXPECT_EQ(host.files.count(kBin), 0u);
}

}  // namespace
}  // namespace kv::modeldata::test
