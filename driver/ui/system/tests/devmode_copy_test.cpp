// The header-preserving DEVMODE copy into a caller's block and the header words an output takes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/ui/system/DevModeCopy.h"

namespace kv::driversystem {
namespace {

// In order: spec version, driver version, public size and private size. 220 + 796 gives the 1016
// bytes of a whole block.
constexpr DevModeHeader kDriver{0x401, 0x520, 220, 796};

// A driver DEVMODE whose every byte after the header tells its offset.
std::vector<std::uint8_t> DriverBlock() {
    std::vector<std::uint8_t> block(1016);
    // The pattern repeats only after 256 bytes, since 7 is odd, so a part copied to a place 20 or
    // 32 bytes off does not compare equal.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Written after the pattern, because the header words replace its bytes 64 to 71.
    WriteDevModeHeader(block.data(), kDriver);
    return block;
}

TEST(DevModeCopy, CallerBlocksOfOtherSizes) {
    struct Case {
        const char* what; DevModeHeader caller; long copied; std::uint16_t specAfter;
    };
    // The copied count is the smaller public size plus the smaller private size: 220 + 100 = 320
    // for the short private part, 220 + 796 = 1016 for the larger caller.
    const Case cases[] = {
        {"the driver's own sizes", {0x401, 0x520, 220, 796}, 1016, 0x401},
        {"a 188-byte public part gets dmSpecVersion 0x320", {0x401, 0x520, 188, 796}, 188 + 796, 0x320},
        {"a shorter private part", {0x401, 0x520, 220, 100}, 320, 0x401},
        {"a larger caller block takes what the driver has", {0x500, 0x520, 240, 900}, 1016, 0x500},
        {"another driver version: nothing copied", {0x401, 0x510, 220, 796}, -1, 0x401},
    };
    const std::vector<std::uint8_t> source = DriverBlock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 16 extra bytes leave room to see a write past the end of the caller's block.
        std::vector<std::uint8_t> out(c.caller.size + c.caller.driverExtra + 16, 0xEE);
        WriteDevModeHeader(out.data(), c.caller);
        EXPECT_EQ(CopyDevModeForCaller(out.data(), source.data()), c.copied);
        const DevModeHeader after = ReadDevModeHeader(out.data());
        EXPECT_EQ(after.size, c.caller.size) << "the caller keeps its sizes";
        EXPECT_EQ(after.driverExtra, c.caller.driverExtra);
        EXPECT_EQ(after.driverVersion, c.caller.driverVersion);
        if (c.copied < 0) {
            EXPECT_EQ(out[0], 0xEE) << "nothing of the body";
            EXPECT_EQ(after.specVersion, c.caller.specVersion);
            continue;
        }
        EXPECT_EQ(after.specVersion, c.specAfter);
        const std::size_t pub = std::min<std::size_t>(c.caller.size, 220);
        // Bytes 64 to 71 are left out of the comparison, as the header words there may rightly
        // differ from the driver's.
        EXPECT_EQ(std::memcmp(out.data(), source.data(), 64), 0) << "the device name";
        EXPECT_EQ(std::memcmp(out.data() + 72, source.data() + 72, pub - 72), 0) << "the rest of the public part";
        const std::size_t extra = std::min<std::size_t>(c.caller.driverExtra, 796);
        // The private part moves with the caller's public size: source byte 220 lands at 188 for
        // the small caller and at 240 for the large one.
        EXPECT_EQ(std::memcmp(out.data() + c.caller.size, source.data() + 220, extra), 0)
            << "the private part lands behind the caller's public part";
        EXPECT_EQ(out[c.caller.size + extra], 0xEE) << "nothing past the private part copied";
    }
    std::vector<std::uint8_t> out(1016);
    EXPECT_EQ(CopyDevModeForCaller(nullptr, source.data()), -1);
    EXPECT_EQ(CopyDevModeForCaller(out.data(), nullptr), -1);
}

TEST(DevModeCopy, OutputHeaderWords) {
    struct Case { DevModeHeader input; DevModeHeader expected; };
    // The two halves are chosen apart: the spec version goes with the public size, the driver
    // version with the private size. So 300 and 900 become 220 and 796 with the driver's versions,
    // while a private size of 12 keeps its 0x300 beside a public size of 220.
    const Case cases[] = {
        {{0x401, 0x520, 220, 796}, {0x401, 0x520, 220, 796}},
        {{0x320, 0x520, 188, 796}, {0x320, 0x520, 188, 796}},   // smaller public part: the input's
        {{0x401, 0x300, 220, 12}, {0x401, 0x300, 220, 12}},     // smaller private part: the input's
        {{0x500, 0x600, 300, 900}, {0x401, 0x520, 220, 796}},   // larger: the driver's
        {{0x320, 0x300, 188, 0}, {0x320, 0x300, 188, 0}},
    };
    for (const Case& c : cases) {
        const DevModeHeader h = CallerOutputHeader(c.input, kDriver);
        EXPECT_EQ(h.specVersion, c.expected.specVersion) << c.input.size << "/" << c.input.driverExtra;
        EXPECT_EQ(h.driverVersion, c.expected.driverVersion);
        EXPECT_EQ(h.size, c.expected.size);
        EXPECT_EQ(h.driverExtra, c.expected.driverExtra);
    }
}

}  // namespace
}  // namespace kv::driversystem
