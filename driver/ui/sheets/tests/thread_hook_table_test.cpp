// The sheets' per-thread hook table: one entry per thread, 16 at most, used from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "driver/ui/sheets/ThreadHookTable.h"

namespace kv::driverui {
namespace {

using Table = ThreadHookTable<int, int>;

TEST(ThreadHookTable, OneEntryPerThreadAndNoneForASeventeenth) {
    Table table;
    // Thread t gets window t * 10 and hook t, so a later lookup shows whose entry it is: thread 16
    // must still have window 160 at the end.
    for (std::uint32_t t = 1; t <= 16; ++t) EXPECT_TRUE(table.Set(t, static_cast<int>(t) * 10, static_cast<int>(t)));
    EXPECT_FALSE(table.Set(17, 170, 17)) << "a 17th thread gets no entry";
    EXPECT_FALSE(table.Find(17).has_value());
    // The table is full here, yet this succeeds, because the thread's own entry is reused and its
    // window becomes 55.
    EXPECT_TRUE(table.Set(5, 55, 5)) << "a thread with an entry keeps it";
    EXPECT_EQ(table.Find(5)->window, 55);
    // Release hands back the stored hook and frees the entry; a second release finds nothing and
    // answers an empty optional.
    EXPECT_EQ(table.Release(5), 5);
    EXPECT_FALSE(table.Release(5).has_value());
    EXPECT_TRUE(table.Set(17, 170, 17)) << "a freed entry is taken again";
    EXPECT_EQ(table.Find(17)->hook, 17);
    EXPECT_EQ(table.Find(16)->window, 160) << "the others keep their hooks";
}

TEST(ThreadHookTable, SheetsOnManyThreadsKeepTheirOwnHooks) {
    Table table;
    std::atomic<int> taken{0}, kept{0};
    std::vector<std::thread> threads;
    // More threads than the 16 entries, so Set may fail at times; such rounds are simply not
    // counted.
    for (int t = 1; t <= 24; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const std::uint32_t id = static_cast<std::uint32_t>(t);
                if (table.Set(id, t * 100 + round, t)) {
                    const auto entry = table.Find(id);
                    // The window alone would not do: thread 1 in round 100 and thread 2 in round 0
                    // both store 200. The hook tells them apart.
                    if (entry && entry->window == t * 100 + round && entry->hook == t) ++kept;
                    ++taken;
                    table.Release(id);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    // Without this the comparison below would also pass if no Set had ever succeeded.
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(kept.load(), taken.load()) << "no thread ever saw another thread's window or hook in its entry";
    for (std::uint32_t t = 1; t <= 24; ++t) EXPECT_FALSE(table.Find(t).has_value());
}

}  // namespace
}  // namespace kv::driverui
