// The driver-data command API over the KV470 printer in memory: the work block's life (a second
// close and later commands never reach freed memory), blocks from outside (negative DEVMODE
// offset, unterminated names, a foreign work handle, a DEVMODE with other header words), the
// command levels and the served commands, one settings object shared on an opened block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/api/QyddCommands.h"
#include "driver/ui/api/tests/MemoryYotHost.h"

namespace kv::driverui::test {
namespace {

constexpr std::size_t kHeader = QYDD_WORK_HEADER;

class Qydd : public ::testing::Test {
protected:
    void SetUp() override { MakeBlock(kHeader); }
    // A block with the given header size, the KV470's names and its printer's DEVMODE.
    void MakeBlock(std::size_t header) {
        storage_.assign((header + kDevModeSize) / 8 + 2, 0);
        header_ = header;
        std::int16_t offset = static_cast<std::int16_t>(header);
        std::memcpy(B() + QYDD_DEVMODE_OFFSET, &offset, 2);
        std::strcpy(reinterpret_cast<char*>(B() + QYDD_DRIVER), "KV470");
        std::strcpy(reinterpret_cast<char*>(B() + QYDD_PRINTER), "KV470");
        auto data = host_.world.Make();
        ASSERT_NE(data, nullptr);
        std::memcpy(B() + header, data->GetDevModeBlock(), kDevModeSize);
    }
    std::uint8_t* B() { return reinterpret_cast<std::uint8_t*>(storage_.data()); }
    DriverDevMode& D() { return *reinterpret_cast<DriverDevMode*>(B() + header_); }
    std::uint64_t Work() {
        std::uint64_t h = 0;
        std::memcpy(&h, B() + QYDD_WORK, 8);
        return h;
    }
    std::int32_t Get(std::int32_t cmd, void* out) { return QyddRun(host_, B(), cmd, reinterpret_cast<std::intptr_t>(out), QyddOperation::Get); }
    std::int32_t Set(std::int32_t cmd, std::intptr_t v) { return QyddRun(host_, B(), cmd, v, QyddOperation::Set); }
    std::int32_t Range(std::int32_t cmd, void* out) {
        return QyddRun(host_, B(), cmd, reinterpret_cast<std::intptr_t>(out), QyddOperation::GetRange);
    }
    MemoryYotHost host_;
    std::vector<std::uint64_t> storage_;
    std::size_t header_ = 0;
};

TEST_F(Qydd, WorkBlockLife) {
    ASSERT_EQ(QyddOpen(B()), 0);
    EXPECT_NE(Work(), 0u);
    EXPECT_EQ(Set(10, 3), 0);
    EXPECT_EQ(QyddClose(host_, B()), 1);
    EXPECT_EQ(Work(), 0u);  // cleared: nothing refers to the freed block
    EXPECT_EQ(QyddClose(host_, B()), 0);
    EXPECT_EQ(Set(10, 4), 0);  // works on its own settings object again
    EXPECT_EQ(D().dmCopies, 4);
    EXPECT_EQ(host_.openHandles, 0);
    EXPECT_EQ(QyddOpen(nullptr), -2);
    EXPECT_EQ(QyddClose(host_, nullptr), 0);

    // A header without a work-block slot: nothing is allocated.
    ASSERT_NO_FATAL_FAILURE(MakeBlock(kHeader - 1 + 8));  // keep the DEVMODE aligned; the slot needs 1184
    std::int16_t offset = static_cast<std::int16_t>(kHeader - 1);
    std::memcpy(B() + QYDD_DEVMODE_OFFSET, &offset, 2);
    EXPECT_EQ(QyddOpen(B()), 0);
    EXPECT_EQ(Work(), 0u);
    EXPECT_EQ(QyddClose(host_, B()), 0);
}

TEST_F(Qydd, AnOpenedBlockSharesOneSettingsObjectAndPrinter) {
    ASSERT_EQ(QyddOpen(B()), 0);
    EXPECT_EQ(Set(40, 257), 0);
    std::int16_t source = 0;
    EXPECT_EQ(Get(40, &source), 0);
    EXPECT_EQ(source, 257);
    EXPECT_EQ(Set(10, 5), 0);
    EXPECT_EQ(host_.opens, 1);
    EXPECT_EQ(host_.openHandles, 1);
    EXPECT_EQ(QyddClose(host_, B()), 1);
    EXPECT_EQ(host_.openHandles, 0);
    // Without a work block every call opens and closes its own.
    EXPECT_EQ(Set(10, 6), 0);
    EXPECT_EQ(Set(10, 7), 0);
    EXPECT_EQ(host_.opens, 3);
    EXPECT_EQ(host_.openHandles, 0);
}

TEST_F(Qydd, BlocksFromOutside) {
    // A negative DEVMODE offset.
    std::int16_t offset = -8;
    std::memcpy(B() + QYDD_DEVMODE_OFFSET, &offset, 2);
    EXPECT_EQ(QyddOpen(B()), -2);
    EXPECT_EQ(Set(10, 3), -2);
    offset = static_cast<std::int16_t>(kHeader);
    std::memcpy(B() + QYDD_DEVMODE_OFFSET, &offset, 2);
    // A DEVMODE with a short public part, or other private size.
    D().dmSize = 188;
    EXPECT_EQ(Set(10, 3), -2);
    D().dmSize = 220;
    D().dmDriverExtra = 700;
    EXPECT_EQ(Set(10, 3), -2);
    D().dmDriverExtra = 796;
    // A work handle this module did not hand out is not used.
    const std::uint64_t forged = 0x4141414141414141ull;
    std::memcpy(B() + QYDD_WORK, &forged, 8);
    EXPECT_EQ(Set(10, 3), 0);
    EXPECT_EQ(QyddClose(host_, B()), 0);
    // Names that fill their fields without a terminator: read within them; no such printer.
    std::memset(B() + QYDD_DRIVER, 'A', QYDD_DRIVER_BYTES);
    std::memset(B() + QYDD_PRINTER, 'B', QYDD_PRINTER_BYTES);
    EXPECT_EQ(Set(10, 3), -7);  // no settings object without the printer
    QYDD_DRIVINFO info{};
    EXPECT_EQ(QyddGetDrivInfo(B(), &info), 0);
}

TEST_F(Qydd, DriverInformationAndLevels) {
    EXPECT_EQ(QyddGetDrivInfo(B(), nullptr), 34);
    QYDD_DRIVINFO info{};
    ASSERT_EQ(QyddGetDrivInfo(B(), &info), 34);
    EXPECT_EQ(info.wInfoId, 48);
    EXPECT_STREQ(info.szDriver, "KV470");
    std::memset(B() + QYDD_DRIVER, 'D', 32);
    QYDD_DRIVINFO untouched{};
    EXPECT_EQ(QyddGetDrivInfo(B(), &untouched), 0);
    EXPECT_EQ(untouched.wInfoId, 0);

    EXPECT_EQ(QyddGetCmdLevel(20), 1);
    for (std::int32_t id : {10, 30, 40, 50, 60, 70, 203, 212, 213}) EXPECT_EQ(QyddGetCmdLevel(id), 2) << id;
    for (std::int32_t id : {201, 218, 223, 230, 236, 1024}) EXPECT_EQ(QyddGetCmdLevel(id), 3) << id;
    for (std::int32_t id : {0, 11, 1023, -1}) EXPECT_EQ(QyddGetCmdLevel(id), -1) << id;
}

TEST_F(Qydd, Commands) {
    std::int16_t v = 0;
    EXPECT_EQ(Get(11, &v), -1);
    EXPECT_EQ(Set(50, 1), -1);  // colour offers no set
    // Copies.
    const std::int16_t copies = D().dmCopies;
    EXPECT_EQ(Set(10, 0), -2);
    EXPECT_EQ(Set(10, 10000), -2);
    EXPECT_EQ(D().dmCopies, copies);
    EXPECT_EQ(Set(10, 9999), 0);
    EXPECT_EQ(D().dmCopies, 9999);
    EXPECT_EQ(Get(10, &v), 0);
    EXPECT_EQ(v, 9999);
    EXPECT_EQ(Range(10, &v), 0);
    EXPECT_EQ(v, 9999);
    EXPECT_EQ(Get(10, nullptr), -2);
    // Orientation.
    EXPECT_EQ(Range(20, &v), -1);
    EXPECT_EQ(Set(20, 3), -2);
    EXPECT_EQ(Set(20, 2), 0);
    EXPECT_EQ(D().dmOrientation, 2);
    // Colour.
    EXPECT_EQ(Range(50, &v), 0);
    EXPECT_EQ(v, 2);
    D().wColorMode = 2;
    std::int32_t colour = 0;
    EXPECT_EQ(Get(236, &colour), 0);
    EXPECT_EQ(colour, 256);
    D().wColorMode = 7;
    EXPECT_EQ(Get(236, &colour), -9);
    D().wColorMode = 1;
    // Lists: the count first, then the items.
    QYDD_LIST list{};
    ASSERT_EQ(Range(40, &list), 0);
    EXPECT_EQ(list.nItemSize, 2);
    ASSERT_GT(list.nCount, 0);
    std::vector<std::uint16_t> ids(static_cast<std::size_t>(list.nCount));
    list.pItems = ids.data();
    ASSERT_EQ(Range(40, &list), 0);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 257), ids.end());
    EXPECT_EQ(Set(40, 999), -2);
    // A buffer with a count smaller than the list (or none) is written no further than its count.
    std::vector<std::uint16_t> one(2, 0xEEEE);
    QYDD_LIST small{1, 0, one.data()};
    ASSERT_EQ(Range(40, &small), 0);
    EXPECT_EQ(one[1], 0xEEEE);
    EXPECT_EQ(small.nCount, static_cast<std::int16_t>(ids.size()));
    QYDD_LIST none{0, 0, one.data()};
    one.assign(2, 0xEEEE);
    ASSERT_EQ(Range(40, &none), 0);
    EXPECT_EQ(one[0], 0xEEEE);
    QYDD_LIST colours{};
    ASSERT_EQ(Range(236, &colours), 0);
    EXPECT_EQ(colours.nItemSize, 4);
    QYDD_LIST media{};
    ASSERT_EQ(Range(60, &media), 0);
    EXPECT_EQ(media.nItemSize, 2);
    EXPECT_EQ(Range(60, nullptr), -2);
}

// Bidirectional printing (212) and the automatic photo correction (218).
TEST_F(Qydd, BidirectionalPrintingAndPhotoCorrection) {
    std::int16_t v = -1, offered = -1;
    ASSERT_EQ(Range(212, &offered), 0);
    EXPECT_EQ(Range(212, nullptr), -2);
    EXPECT_EQ(offered, 1) << "the KV470's media-mode records leave the direction free";
    if (offered == 1) {
        EXPECT_EQ(Set(212, 2), -2);
        ASSERT_EQ(Set(212, 1), 0);
        EXPECT_TRUE(D().dwQualityFlags & 4u);
        EXPECT_EQ(D().wModeWord330, 0);
        ASSERT_EQ(Get(212, &v), 0);
        EXPECT_EQ(v, 1);
        ASSERT_EQ(Set(212, 0), 0);
        EXPECT_FALSE(D().dwQualityFlags & 4u);
    } else {
        EXPECT_EQ(Set(212, 1), -2) << "not offered for the media's colour setting";
    }
    D().wColorMode = 9;
    EXPECT_EQ(Range(212, &offered), -9);
    D().wColorMode = 1;
    // The correction: only while the mode word at 348 is above 1, in colour, and only off.
    struct Case {
        std::uint16_t word348, colorMode, colorManagement, flags370;
        std::int16_t range, get;
    };
    const Case cases[] = {
        {1, 1, 0, 0x2, 0, 0},  // not available
        {2, 0, 2, 0x0, 0, 0},  // black
        {2, 1, 2, 0x0, 1, 1},
        {2, 1, 6, 0x0, 1, 1},
        {2, 1, 0, 0x2, 1, 1},
        {2, 1, 0, 0x0, 1, 0},
        {2, 1, 4, 0x2, 0, 0},
    };
    for (const Case& c : cases) {
        D().wModeWord348 = c.word348;
        D().wColorMode = c.colorMode;
        D().wColorManagement = c.colorManagement;
        D().wModeFlags370 = c.flags370;
        ASSERT_EQ(Range(218, &v), 0);
        EXPECT_EQ(v, c.range) << c.word348 << " " << c.colorMode << " " << c.colorManagement;
        ASSERT_EQ(Get(218, &v), 0);
        EXPECT_EQ(v, c.get) << c.word348 << " " << c.colorMode << " " << c.colorManagement;
        EXPECT_EQ(Set(218, 1), -2) << "it can only be switched off";
        EXPECT_EQ(Set(218, 0), c.range ? 0 : -2);
        if (c.range) {
            EXPECT_EQ(D().wModeFlags370 & 0x2, 0);
            EXPECT_EQ(D().wFavoriteState, 5);
            ASSERT_EQ(Get(218, &v), 0);
            EXPECT_EQ(v, 0) << "switched off";
        }
    }
}

// The colour-control modes (201) of the media-mode records, patched into the model: mask bits
// 0, 6 and 8, and bit 0x04 of the word at 78.
TEST_F(Qydd, ColourControlModes) {
    namespace h = modeldata::dat_header;
    std::vector<std::uint8_t>& file = host_.world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    const ModelFileLayout l(file);
    const std::size_t first = l.Source(0) + l.Count(h::kSourceCount) * modeldata::kSourceSize +
                              l.Count(h::kFourthCount) * modeldata::kFourthSize + l.Count(h::kLevelCount) * modeldata::kLevelSize +
                              l.Count(h::kMediaCount) * modeldata::kMediaSize + l.Count(h::kSeventhCount) * modeldata::kSeventhSize;
    for (std::size_t r = 0; r < l.Count(h::kQualityCount); ++r) {
        modeldata::StoreU16(&file[first + r * modeldata::kQualitySize + 0x54], 0x141);
        modeldata::StoreU16(&file[first + r * modeldata::kQualitySize + 0x4E], 0x04);
    }
    auto modes = [&]() {
        QYDD_LIST list{};
        EXPECT_EQ(Range(201, &list), 0);
        std::vector<std::uint16_t> items(static_cast<std::size_t>(std::max<std::int16_t>(list.nCount, 0)));
        list.pItems = items.data();
        EXPECT_EQ(Range(201, &list), 0);
        return items;
    };
    D().wColorMode = 1;
    D().wColorManagement = 0;
    EXPECT_EQ(modes(), (std::vector<std::uint16_t>{0, 6, 8, 3}));
    D().dwModeFlags436 |= 32;
    EXPECT_EQ(modes(), (std::vector<std::uint16_t>{6, 8, 3})) << "mode 0 not while bit 32 is set";
    D().wColorMode = 0;
    EXPECT_TRUE(modes().empty()) << "black";
    EXPECT_EQ(Set(201, 6), -2);
    D().wColorMode = 1;
    D().wColorManagement = 4;
    EXPECT_TRUE(modes().empty());
    EXPECT_EQ(Set(201, 7), -2) << "not offered";
    // Setting: 3 turns colour adjustment off; 6, 8, 9 clear the adjustments; others keep them.
    struct Case {
        std::int16_t mode;
        std::uint16_t management;
        bool cleared;
    };
    const Case cases[] = {{6, 0, true}, {8, 0, true}, {3, 4, false}};
    for (const Case& c : cases) {
        D().wColorManagement = 2;
        D().sColorAdjust[0] = 7;
        D().wFavoriteState = 0;
        ASSERT_EQ(Set(201, c.mode), 0) << c.mode;
        EXPECT_EQ(D().wColorControlMode, static_cast<std::uint16_t>(c.mode));
        EXPECT_EQ(D().wColorManagement, c.management);
        EXPECT_EQ(D().sColorAdjust[0], c.cleared ? 0 : 7) << c.mode;
        EXPECT_EQ(D().wFavoriteState, 5);
        std::int16_t v = 0;
        ASSERT_EQ(Get(201, &v), 0);
        EXPECT_EQ(v, c.mode);
    }
}

TEST_F(Qydd, DefaultDevMode) {
    std::vector<std::uint8_t> out(kDevModeSize, 0xAB);
    ASSERT_EQ(QyddGetOrgDevMode(host_, B(), out.data()), 1);
    const auto& dm = *reinterpret_cast<const DriverDevMode*>(out.data());
    EXPECT_EQ(std::u16string(dm.dmDeviceName), u"KV470");
    EXPECT_EQ(dm.dmSize, 220);
    EXPECT_EQ(host_.openHandles, 0);
    // A printer that does not exist: 0, the buffer left alone.
    std::strcpy(reinterpret_cast<char*>(B() + QYDD_PRINTER), "Nowhere");
    std::vector<std::uint8_t> untouched(kDevModeSize, 0xAB);
    EXPECT_EQ(QyddGetOrgDevMode(host_, B(), untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(kDevModeSize, 0xAB));
}

}  // namespace
}  // namespace kv::driverui::test
