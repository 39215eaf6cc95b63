// The settings API's result codes: the text profile reader's codes mapped, and the worker
// frame's order of catching.
#include "driver/ui/api/YotResult.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv::driverui;

TEST(YotResult, ProfileReaderCodesMapToApiCodes)
{
    const struct {
        std::int32_t reader, api;
    } table[] = {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 1}, {6, 3}, {7, 2}, {8, 9}, {9, 10}, {10, 11},
                 {11, 100}, {12, 100}, {-1, 100}, {90, 100}};
    for (const auto& row : table) EXPECT_EQ(MapProfileCode(row.reader), row.api) << "reader code " << row.reader;
}

TEST(YotResult, TheWorkerFrameTurnsEveryFailureIntoItsCode)
{
    EXPECT_EQ(YotWorker([] { return 15; }), 15);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw CYotException(13); }), 13);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw QyUtilException(QYUTIL_DIRECTIVE); }), 2);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw QyUtilException(QYUTIL_OUT_OF_MEMORY); }), 4);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw std::bad_alloc(); }), 4);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw std::runtime_error("x"); }), 100);
    EXPECT_EQ(YotWorker([]() -> std::int32_t { throw 3; }), 100);
}

TEST(YotResult, OnlyNonZeroMultiplesOfAHundredAreVersions)
{
    for (std::int32_t v : {100, 2600, -100, 25500}) EXPECT_TRUE(ValidYotVersion(v)) << v;
    for (std::int32_t v : {0, 150, 1, 2601}) EXPECT_FALSE(ValidYotVersion(v)) << v;
}
