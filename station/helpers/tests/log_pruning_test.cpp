// The log deleter's rules: how many of the oldest log files go by count and by size (64-bit
// sizes and limits, the newest file always kept), the order of files with equal times, and the
// names from the logger's data file that may be joined to the log folder.
#include "station/helpers/jessop/LogPruning.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t kMiB = 1048576;

// Times rise by one from 1000, so the list is already sorted oldest first. Braced initialisers are
// evaluated left to right, so the name sees the raised time: the first file has time 1000 and the
// name f1001.
std::vector<LogFileEntry> Files(const std::vector<uint64_t>& sizesOldestFirst) {
    std::vector<LogFileEntry> files;
    int64_t time = 1000;
    for (uint64_t size : sizesOldestFirst) files.push_back({time++, L"f" + std::to_wstring(time), size});
    return files;
}

TEST(LogPruning, CountAndSizeRules) {
    // Both expected numbers count files from the oldest end. With four files of 4 MiB and limits
    // of 3 files and 10 MB, the count rule drops one. The size rule adds up 4, 8, then 12 from the
    // newest and drops two.
    const struct {
        const char* what;
        std::vector<uint64_t> sizes;  // oldest first
        int maxCount, maxMegabytes;
        size_t byCount, bySize;
    } cases[] = {
        {"three files, keep one", {1, 1, 1}, 1, 2000, 2, 0},
        {"all within both limits", {kMiB, kMiB}, 365, 10, 0, 0},
        {"the newest alone is too large: kept, every older goes", {kMiB, kMiB, 20 * kMiB}, 365, 10, 0, 2},
        {"the limit is reached exactly: nothing goes", {5 * kMiB, 5 * kMiB}, 365, 10, 0, 0},
        {"one byte over: the older file goes", {5 * kMiB + 1, 5 * kMiB}, 365, 10, 0, 1},
        {"5000 MB applies in full (beyond 32 bits)", {2048 * kMiB, 2048 * kMiB}, 365, 5000, 0, 0},
        {"5000 MB exceeded by the third 2 GB file", {2048 * kMiB, 2048 * kMiB, 2048 * kMiB}, 365, 5000, 0, 1},
        {"both rules: the larger number goes", {4 * kMiB, 4 * kMiB, 4 * kMiB, 4 * kMiB}, 3, 10, 1, 2},
        {"both rules: count wins", {1, 1, 1, 1, 1}, 2, 10, 3, 0},
        {"one file only", {50 * kMiB}, 1, 10, 0, 0},
        {"no file", {}, 1, 10, 0, 0},
    };
    for (const auto& c : cases) {
        const LogPruningPlan plan = PlanLogPruning(Files(c.sizes), c.maxCount, c.maxMegabytes);
        EXPECT_EQ(c.byCount, plan.byCount) << c.what;
        EXPECT_EQ(c.bySize, plan.bySize) << c.what;
        // The two rules overlap on the same oldest files, so the larger number applies and not the
        // sum.
        EXPECT_EQ(std::max(c.byCount, c.bySize), plan.ToDelete()) << c.what;
        // The cast comes before the multiplication because 5000 MB is 5,242,880,000 bytes, more
        // than 32 bits hold.
        EXPECT_EQ(static_cast<uint64_t>(c.maxMegabytes) * kMiB, plan.maxBytes) << c.what;
    }
}

TEST(LogPruning, SizeWalkGoesFromTheNewestAndStopsWhereTheTotalExceeds) {
    std::vector<std::pair<int, uint64_t>> walk;
    uint64_t exceeded = 0;
    // The running totals are 5, 8 and 11 MiB, and the third passes the limit of 10. That file and
    // the one older than it go, and the oldest is never visited.
    const LogPruningPlan plan = PlanLogPruning(
        Files({3 * kMiB, 3 * kMiB, 3 * kMiB, 5 * kMiB}), 365, 10, [&](int n, uint64_t total) { walk.emplace_back(n, total); },
        [&](uint64_t total, uint64_t) { exceeded = total; });
    EXPECT_EQ(2u, plan.bySize);
    ASSERT_EQ(3u, walk.size());
    EXPECT_EQ((std::pair<int, uint64_t>{1, 5 * kMiB}), walk[0]);
    // The step that exceeds the limit is still reported to the first callback, numbered from the
    // newest file.
    EXPECT_EQ((std::pair<int, uint64_t>{3, 11 * kMiB}), walk[2]);
    EXPECT_EQ(11 * kMiB, exceeded);
}

TEST(LogPruning, EqualTimesKeepTheOrderFound) {
    // Two pairs share a time, 10 and 20, and each pair must come out in the order it went in,
    // after z with time 5.
    std::vector<LogFileEntry> files = {{20, L"c", 0}, {10, L"a", 0}, {20, L"d", 0}, {10, L"b", 0}, {5, L"z", 0}};
    SortLogFilesByAge(files);
    std::wstring order;
    for (const auto& f : files) order += f.path;
    EXPECT_EQ(L"zabcd", order);
}

TEST(LogPruning, OnlyPlainNamesJoinTheLogFolder) {
    for (const wchar_t* name : {L"ZULLog_20261219.log", L"archive.zip", L"a.b.log", L"name with spaces.log"})
        EXPECT_TRUE(IsPlainLogFileName(name)) << std::string(name, name + wcslen(name));
    // C:x.log has no separator yet still leaves the folder, as it is relative to a drive. The last
    // name shows that two dots are refused even inside a name.
    for (const wchar_t* name : {L"", L"..", L"..\\x.log", L"../x.log", L"sub\\x.log", L"sub/x.log", L"C:x.log",
                                L"C:\\Windows\\win.ini", L"\\\\server\\share\\x.log", L"x..log"})
        EXPECT_FALSE(IsPlainLogFileName(name)) << std::string(name, name + wcslen(name));
}

}  // namespace
