// The process list of the utility library's path answers: asked once per printer, media and range
// index while valid, asked again after being disabled, nothing kept after a failure, and safe
// from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "common/ZULLog.h"
#include "driver/ui/system/FilePathCache.h"

namespace kv::driversystem {
namespace {

// Checks FilePathCache against two in-process libraries that stand in for the real path lookup.
// FakeLibrary builds its paths from the key and counts its calls, so a test can tell an answer
// taken from the list from one that was asked for. NumberedLibrary stamps each answer with a
// number, so paths from two answers can't pass as one. The single-thread tests pin down the return
// value, the abort flag and the entry's valid flags, while the last two run eight threads on one
// cache and examine its entries or its log lines after joining them.
class FakeLibrary : public IPathLibrary {
public:
    int GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& compressed, PathText& expanded,
                   bool& existExpand) override {
        // Counted before the failure check, so refused calls show in the count too.
        ++brsCalls;
        if (fail) return 5;
        compressed = printer + u"_" + Num(media) + u"_" + Num(range) + u".brz";
        // Without an override the expanded path depends on the printer alone. Setting expandedPath
        // between two calls makes a second answer differ from the first, which shows whether the
        // cache asked again.
        expanded = expandedPath.empty() ? printer + u".brs" : expandedPath;
        existExpand = exists;
        return 0;
    }
    int GetColorBaseFile(const PathText& printer, std::int32_t media, std::int32_t, PathText& path) override {
        ++cbCalls;
        if (fail) return 5;
        path = printer + u"_" + Num(media) + u".cb";
        return 0;
    }
    // Hands out both fields as they are, even empty, and still answers 0. A test clears grayFile
    // to get a successful but incomplete answer.
    int GetGrayAdjustFilePath(const PathText&, std::int32_t, std::int32_t, PathText& module, PathText& file) override {
        ++gaCalls;
        if (fail) return 5;
        module = grayModule;
        file = grayFile;
        return 0;
    }
    static PathText Num(std::int32_t v) {
        const std::string s = std::to_string(v);
        // Digits and a minus sign are plain ASCII, so copying char by char into the wider text is
        // exact.
        return PathText(s.begin(), s.end());
    }
    // Atomic because the threaded test calls one library from eight threads. The plain fields
    // below have no such protection and must not change while threads are running.
    std::atomic<int> brsCalls{0}, cbCalls{0}, gaCalls{0};
    bool fail = false, exists = false;
    PathText expandedPath, grayModule = u"GrayAdjust.dll", grayFile = u"gray.dat";
};

TEST(FilePathCache, BrsAskedOnceWhileValid) {
    FilePathCache cache;
    FakeLibrary lib;
    // Both flags start true, so the checks for false prove that the call writes them.
    bool exist = true, abort = true;
    PathText compressed, expanded;
    EXPECT_EQ(cache.UpdateBRSFilePath(&lib, u"Studio", 257, 2, exist, abort, compressed, expanded), 1);
    EXPECT_FALSE(abort);
    EXPECT_FALSE(exist);
    EXPECT_EQ(compressed, u"Studio_257_2.brz");
    EXPECT_EQ(expanded, u"Studio.brs");
    // Emptied so that the next check can pass only if the answer from the list fills it again.
    compressed.clear();
    EXPECT_EQ(cache.UpdateBRSFilePath(&lib, u"Studio", 257, 2, exist, abort, compressed, expanded), 0) << "from the list";
    EXPECT_EQ(compressed, u"Studio_257_2.brz");
    EXPECT_EQ(lib.brsCalls, 1);

    // Each key part makes its own entry; letter case counts.
    for (auto key : {std::make_tuple(u"studio", 257, 2), std::make_tuple(u"Studio", 258, 2), std::make_tuple(u"Studio", 257, 3)})
        EXPECT_EQ(cache.UpdateBRSFilePath(&lib, std::get<0>(key), std::get<1>(key), std::get<2>(key), exist, abort, compressed,
                                          expanded),
                  1);
    // The first key plus the three variants: 1 + 3 = 4.
    EXPECT_EQ(cache.Entries().size(), 4u);

    // Disabled: asked again and overwritten in place; the other kinds of the entry stay invalid.
    cache.DisableBRSFilePath(u"Studio", 257, 2);
    lib.expandedPath = u"Studio2.brs";
    lib.exists = true;
    EXPECT_EQ(cache.UpdateBRSFilePath(&lib, u"Studio", 257, 2, exist, abort, compressed, expanded), 1);
    EXPECT_TRUE(exist);
    EXPECT_EQ(expanded, u"Studio2.brs");
    // One first call, three for the variant keys and one after the disable: 1 + 3 + 1 = 5. The
    // repeat answered from the list adds none.
    EXPECT_EQ(lib.brsCalls, 5);
    const std::vector<PathCacheEntry> entries = cache.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // Index 0 is the first key asked, so this also expects the refetch to leave the entry in its
    // place.
    EXPECT_EQ(entries[0].expandedPath, u"Studio2.brs");
    EXPECT_EQ(entries[0].brsValid, 1);
    EXPECT_EQ(entries[0].cbValid, 0);
    cache.DisableBRSFilePath(u"Nobody", 1, 1);  // no entry: nothing happens
    EXPECT_EQ(cache.Entries().size(), 4u);
}

TEST(FilePathCache, FailuresLeaveNothingBehind) {
    FilePathCache cache;
    FakeLibrary lib;
    lib.fail = true;
    bool exist = false, abort = false;
    PathText a, b;
    // A failure returns 0, just as an answer from the list does; abort is what tells them apart.
    EXPECT_EQ(cache.UpdateBRSFilePath(&lib, u"Studio", 257, 0, exist, abort, a, b), 0);
    EXPECT_TRUE(abort);
    EXPECT_EQ(cache.UpdateColorBasePath(&lib, u"Studio", 257, 0, abort, a), 0);
    EXPECT_TRUE(abort);
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&lib, u"Studio", 257, 0, abort, a, b), 0);
    EXPECT_TRUE(abort);
    EXPECT_TRUE(cache.Entries().empty());
    // Reset because the failures above left it true; the next check must see the call without a
    // library set it.
    abort = false;
    EXPECT_EQ(cache.UpdateColorBasePath(nullptr, u"Studio", 257, 0, abort, a), 0) << "no library loaded";
    EXPECT_TRUE(abort);
    EXPECT_TRUE(cache.Entries().empty());
}

TEST(FilePathCache, ColourBaseAndGrayAdjustmentShareTheEntry) {
    FilePathCache cache;
    FakeLibrary lib;
    bool abort = false;
    PathText path, module, file;
    EXPECT_EQ(cache.UpdateColorBasePath(&lib, u"Studio", 257, 1, abort, path), 1);
    EXPECT_EQ(path, u"Studio_257.cb");
    EXPECT_EQ(cache.UpdateColorBasePath(&lib, u"Studio", 257, 1, abort, path), 0);
    cache.DisableCBFilePath(u"Studio", 257, 1);
    EXPECT_EQ(cache.UpdateColorBasePath(&lib, u"Studio", 257, 1, abort, path), 1);
    // One call for the first request and one after the disable; the repeat between them came from
    // the list.
    EXPECT_EQ(lib.cbCalls, 2);

    // A gray-adjustment answer without both paths stays invalid and is asked each time.
    lib.grayFile.clear();
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&lib, u"Studio", 257, 1, abort, module, file), 1);
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&lib, u"Studio", 257, 1, abort, module, file), 1);
    lib.grayFile = u"gray.dat";
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&lib, u"Studio", 257, 1, abort, module, file), 1);
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&lib, u"Studio", 257, 1, abort, module, file), 0);
    EXPECT_EQ(module, u"GrayAdjust.dll");
    EXPECT_EQ(file, u"gray.dat");
    // Two incomplete answers and the first complete one make three calls; the fourth request is
    // served from the list.
    EXPECT_EQ(lib.gaCalls, 3);
    const std::vector<PathCacheEntry> entries = cache.Entries();
    ASSERT_EQ(entries.size(), 1u) << "one entry for the key";
    EXPECT_EQ(entries[0].cbValid, 1);
    EXPECT_EQ(entries[0].gaValid, 1);
    EXPECT_EQ(entries[0].brsValid, 0);
}

TEST(FilePathCache, ManyThreadsOneList) {
    FilePathCache cache;
    FakeLibrary lib;
    std::vector<std::thread> threads;
    // Eight threads share 20 keys: ten media from i % 10 and two ranges from t % 2, so four
    // threads compete for each key. The index t is captured by value because the loop goes on
    // changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                bool exist = false, abort = false;
                PathText a, b;
                cache.UpdateBRSFilePath(&lib, u"Studio", i % 10, t % 2, exist, abort, a, b);
                // Since 7 and 10 share no factor, 70 rounds disable every media once. A thread's
                // last disable is at i = 196, media 6, which it doesn't ask for again, so an entry
                // may end up disabled; the path check below expects its text to be kept even then.
                if (i % 7 == 0) cache.DisableBRSFilePath(u"Studio", i % 10, t % 2);
            }
        });
    for (std::thread& th : threads) th.join();
    const std::vector<PathCacheEntry> entries = cache.Entries();
    // Two threads asking for one new key at once: the later answer overwrites the earlier entry.
    EXPECT_EQ(entries.size(), 20u) << "one entry a key";
    for (const PathCacheEntry& e : entries)
        EXPECT_EQ(e.compressedPath, u"Studio_" + FakeLibrary::Num(e.mediaId) + u"_" + FakeLibrary::Num(e.rangeIndex) + u".brz");
}

// A library whose every answer carries its own number in each path it gives, so that the two
// paths of one answer can be told from those of another.
class NumberedLibrary : public IPathLibrary {
public:
    int GetBRSFile(const PathText& printer, std::int32_t media, std::int32_t range, PathText& compressed, PathText& expanded,
                   bool&) override {
        // Incremented once and kept, so both paths carry the same number. Reading the counter
        // separately for each path could pick up another thread's increment.
        const PathText n = FakeLibrary::Num(++answers);
        const PathText key = printer + u"_" + FakeLibrary::Num(media) + u"_" + FakeLibrary::Num(range);
        compressed = key + u"#" + n + u".brz";
        expanded = key + u"#" + n + u".brs";
        return 0;
    }
    int GetColorBaseFile(const PathText&, std::int32_t, std::int32_t, PathText& path) override {
        path = u"cb#" + FakeLibrary::Num(++answers);
        return 0;
    }
    int GetGrayAdjustFilePath(const PathText&, std::int32_t, std::int32_t, PathText& module, PathText& file) override {
        const PathText n = FakeLibrary::Num(++answers);
        module = u"ga#" + n + u".dll";
        file = u"ga#" + n + u".dat";
        return 0;
    }
    std::atomic<int> answers{0};
};

// The answer's number behind '#' up to the next '.'.
std::string NumberIn(const std::string& text, std::size_t from) {
    // In KV470_700_0#12.brz the '#' is at 11 and the next '.' at 14, so 14 - 11 - 1 = 2
    // characters, "12", are returned. Without a '#' the result is empty, which callers must check
    // before comparing two numbers.
    const std::size_t hash = text.find('#', from);
    if (hash == std::string::npos) return {};
    return text.substr(hash + 1, text.find('.', hash) - hash - 1);
}

std::mutex g_linesLock;
std::vector<std::string> g_lines;
void KeepLine(int, const char* text) {
    // Lines can arrive from several worker threads at once, and the vector can't take concurrent
    // appends.
    std::lock_guard<std::mutex> lock(g_linesLock);
    g_lines.emplace_back(text);
}
// The log's records in this process: the native sink, or the Windows client's test tap.
void KeepLogLines(bool on) {
#ifdef _WIN32
    ZULSetLogTapForTests(on ? KeepLine : nullptr);
#else
    ZULSetNativeLogSink(on ? KeepLine : nullptr);
#endif
}

// Threads reading paths while others disable and fetch them again (each fetch a new answer): every
// reader gets both paths of one answer for its own key, and so does every log line that reports
// an entry found (the lines are made outside the lock, from the copies taken under it).
TEST(FilePathCache, ReadersGetWholeAnswersWhileOthersRefetch) {
    FilePathCache cache;
    NumberedLibrary lib;
    g_lines.clear();
    KeepLogLines(true);
    std::atomic<int> torn{0}, wrongKey{0}, answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Six keys in turn, for example i = 4 gives media 701 and range 1. The cycle
                // repeats every 6 rounds.
                const std::int32_t media = 700 + i % 3, range = (i / 3) % 2;
                bool exist = false, abort = false;
                PathText a, b, cb, module, file;
                // Only two threads disable, every fifth round. As 5 and 6 share no factor, each
                // key gets its turn within 30 rounds. Gray-adjustment entries are not disabled
                // here.
                if (t < 2 && i % 5 == 0) {
                    cache.DisableBRSFilePath(u"KV470", media, range);
                    cache.DisableCBFilePath(u"KV470", media, range);
                }
                cache.UpdateBRSFilePath(&lib, u"KV470", media, range, exist, abort, a, b);
                cache.UpdateColorBasePath(&lib, u"KV470", media, range, abort, cb);
                cache.UpdateGrayAdjustmentPath(&lib, u"KV470", media, range, abort, module, file);
                if (abort) continue;
                ++answered;
                const std::string sa(a.begin(), a.end()), sb(b.begin(), b.end());
                const std::string key = "KV470_" + std::to_string(media) + "_" + std::to_string(range) + "#";
                // rfind from position 0 matches only at the start, so this tests for a prefix. The
                // '#' in the key keeps the range from matching only part of a longer number.
                if (sa.rfind(key, 0) != 0 || sb.rfind(key, 0) != 0) ++wrongKey;
                // The empty check comes first because two missing numbers would compare equal.
                if (NumberIn(sa, 0).empty() || NumberIn(sa, 0) != NumberIn(sb, 0)) ++torn;
                const std::string sm(module.begin(), module.end()), sf(file.begin(), file.end());
                if (NumberIn(sm, 0).empty() || NumberIn(sm, 0) != NumberIn(sf, 0)) ++torn;
                if (cb.empty()) ++torn;
            }
        });
    for (std::thread& th : threads) th.join();
    // Taken off after the join and before g_lines is read, since the loop below reads it without
    // the lock.
    KeepLogLines(false);
    EXPECT_EQ(answered.load(), 8 * 300);
    EXPECT_EQ(wrongKey.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // Three media, two ranges and three kinds of path need 3 * 2 * 3 = 18 answers when each is
    // fetched once.
    EXPECT_GT(lib.answers.load(), 18) << "entries were disabled and fetched again";
    int found = 0;
    for (const std::string& line : g_lines) {
        const std::size_t at = line.find("Return BRS path in list : CompressedPath=");
        if (at == std::string::npos) continue;
        ++found;
        // Searched from the marker on, so each number is read from its own part of the line.
        const std::size_t expanded = line.find(",ExpandedPath=", at);
        ASSERT_NE(expanded, std::string::npos) << line;
        EXPECT_EQ(NumberIn(line, at), NumberIn(line, expanded)) << line;
    }
    // Without this, the loop would pass even if no line had matched the marker.
    EXPECT_GT(found, 0) << "entries were found in the list";
}

}  // namespace
}  // namespace kv::driversystem
