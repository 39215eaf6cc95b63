// The settings API's result codes: the text profile reader's codes mapped, and the worker
// frame's order of catching.
#include "driver/ui/api/YotResult.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv::driverui;

// Pins the numeric codes and bit masks that the settings API's small helper functions answer with.
// Reader codes go through a fixed mapping that is not in order (5, 6 and 7 become 1, 3 and 2), and
// codes outside 0 to 10 become 100. The worker frame turns exceptions into the same kind of code,
// and a requested version selects the extension bits from which a binding grants a subset.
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
    // The lambdas that only throw need the explicit return type, since otherwise it would be
    // deduced as void.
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
    // Zero is a multiple of 100 too, so it needs its own exclusion.
    for (std::int32_t v : {0, 150, 1, 2601}) EXPECT_FALSE(ValidYotVersion(v)) << v;
}

TEST(YotResult, TheVersionsExtensionSetAndWhatABindingGrants)
{
    EXPECT_EQ(YotRequestedExtensions(2600), 0x1Au);
    EXPECT_EQ(YotRequestedExtensions(100), 0x01u);
    EXPECT_EQ(YotStoredVersion(2600), 2600);
    EXPECT_EQ(YotStoredVersion(0x7FFFFFFF), static_cast<std::int32_t>(0x4DFFFFFF)) << "bits 0x32000000 masked";
    // Bit 0x01 empties the grant whatever else is asked. In these rows 0x04 survives only with
    // item50 and 0x20 only with reset, while 0x40 is dropped: 0xFE with neither flag loses 0x64
    // and leaves 0x9A.
    const struct {
        std::uint32_t requested;
        bool item50, reset;
        std::uint32_t granted;
    } table[] = {
        {0x1A, false, false, 0x1A},  // the SDK's and the print manager's 2600
        {0x01, true, true, 0},       // the status module's 100: basic, nothing else looked at
        {0x1B, true, true, 0},
        {0x04, false, false, 0},     // item 50 not reported
        {0x04, true, false, 0x04},
        {0xFE, true, true, 0xBE},    // 0x20 and 0x40 are never granted as asked
        {0xFE, false, false, 0x9A},
        {0x20, false, true, 0x20},
    };
    for (const auto& row : table)
        EXPECT_EQ(YotGrantedExtensions(row.requested, row.item50, row.reset), row.granted)
            << std::hex << "requested " << row.requested;
}
