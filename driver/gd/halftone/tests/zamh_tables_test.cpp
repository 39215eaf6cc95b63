/*
 * Checks how tables are loaded through an access: plain ones unchanged, containers expanded,
 * colour grids put in interleaved order, bad input refused. Tables go into a memory source under a
 * number 100 higher than the one they are loaded by, so Put(105) is read by Load(5). The access
 * holds one table at a time and expands containers into a shared buffer, so the fixture's Load
 * copies the bytes and frees the table before it returns. Refusals are told apart by status: 19
 * for a missing part or a table still held, 3 for a table not found, -200 for a bad container and
 * -300 for a bad grid.
 */
#include <gtest/gtest.h>

#include <memory>

#include "driver/gd/halftone/zamh_memory_tables.h"
#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/resources/tools/zamh_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::int32_t status = 0;
        pool_ = ZamhPoolCreate(&status);
        // Opened while the source is still empty: the tests add tables later, and the access finds
        // them when it loads.
        access_ = ZamhOpenTables(pool_, &tables_, &status);
        ASSERT_NE(access_, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(ZamhCloseTables(access_), 0);
        EXPECT_EQ(ZamhPoolDestroy(pool_), 0);
    }
    // Returns an empty vector when the load fails, and frees in either case, so the next load is
    // not refused.
    Bytes Load(int n, std::int32_t* status) {
        std::size_t size = 0;
        const std::uint8_t* t = ZamhLoadTable(access_, n, status, &size);
        Bytes out = t ? Bytes(t, t + size) : Bytes();
        ZamhFreeTable(access_);
        return out;
    }
    ZamhMemoryTables tables_;
    ZamhPool* pool_ = nullptr;
    ZamhTableAccess* access_ = nullptr;
};

TEST_F(TablesTest, PlainTablesAreReturnedAsStored) {
    const Bytes plain = {1, 2, 3, 4, 5};
    tables_.Put(105, plain);
    // Starts at -1, so the 0 expected below must have been written by the load.
    std::int32_t status = -1;
    EXPECT_EQ(Load(5, &status), plain);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(access_->work->expanded, 0);
    // A magic ending in BB is not a container.
    Bytes bb = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C, 0xBB, 1, 0, 0, 0, 1, 0, 0, 0};
    tables_.Put(100, bb);
    EXPECT_EQ(Load(0, &status), bb);
    EXPECT_EQ(status, 0);
}

TEST_F(TablesTest, ContainersExpandIntoOneGrowingBuffer) {
    Bytes a(3000), b(100);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    tables_.Put(110, zamhtc::Container(a, false));
    tables_.Put(111, zamhtc::Container(b, false));
    std::int32_t status = -1;
    // The small table goes first, so the next load has to enlarge the buffer from 100 to 3000
    // bytes.
    EXPECT_EQ(Load(11, &status), b);
    EXPECT_EQ(access_->work->capacity, 100u);
    EXPECT_EQ(Load(10, &status), a);
    // Two containers have been expanded by now and the value is 1, so it is not a running total.
    EXPECT_EQ(access_->work->expanded, 1);
    EXPECT_EQ(access_->work->capacity, 3000u);
    EXPECT_EQ(Load(11, &status), b);
    EXPECT_EQ(access_->work->capacity, 3000u) << "the buffer only grows";
    // last_size follows the table just loaded, while capacity keeps the largest size so far.
    EXPECT_EQ(access_->work->last_size, 100u);
}

TEST_F(TablesTest, OneTableAtATime) {
    tables_.Put(101, {1});
    tables_.Put(102, {2});
    std::int32_t status = -1;
    ASSERT_NE(ZamhLoadTable(access_, 1, &status), nullptr);
    EXPECT_EQ(ZamhLoadTable(access_, 2, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(*access_->locked, 1) << "the first table stays loaded";
    EXPECT_EQ(ZamhFreeTable(access_), 0);
    // Status 3 rather than 19 shows that the free above released the lock: the load got as far as
    // looking for the table.
    EXPECT_EQ(ZamhLoadTable(access_, 3, &status), nullptr);
    EXPECT_EQ(status, 3);
}

TEST_F(TablesTest, BadContainersGiveMinus200) {
    Bytes good = zamhtc::Container(Bytes(500, 9), false);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The stored size is at offset 8 and the expanded size at 12. The cuts fall inside the first
    // field, between the two, inside the second, right after the header and four bytes into the
    // data.
    for (std::size_t cut : {9u, 12u, 15u, 16u, 20u}) cases.push_back({"truncated", Bytes(good.begin(), good.begin() + cut)});
    Bytes stored_past = good;
    // The stored size counts from offset 12, so the length of the whole file is 12 bytes too many.
    zamhtc::PutU32(stored_past, 8, static_cast<std::uint32_t>(good.size()));   // more than is there
    cases.push_back({"stored size past the end", stored_past});
    Bytes empty = good;
    zamhtc::PutU32(empty, 12, 0);
    cases.push_back({"expanded size 0", empty});
    Bytes huge = good;
    zamhtc::PutU32(huge, 12, 0xFFFFFFF0u);
    cases.push_back({"expanded size beyond any table", huge});
    for (const Case& c : cases) {
        tables_.Put(120, c.bytes);
        std::int32_t status = 0;
        const std::uint8_t* t = ZamhLoadTable(access_, 20, &status);
        EXPECT_EQ(t, nullptr) << c.name;
        EXPECT_EQ(status, -200) << c.name;
        ZamhFreeTable(access_);
    }
}

TEST_F(TablesTest, PlaneByPlaneGridOfTheOldLayoutIsInterleaved) {
    // Sizes 2, 2, 2 and 3 channels: stored c0n0..c0n7 c1n0..c1n7 c2n0..c2n7.
    std::array<std::vector<std::uint8_t>, 3> axes = {std::vector<std::uint8_t>{0, 255}, {0, 255}, {0, 255}};
    Bytes interleaved;
    for (int node = 0; node < 8; ++node)
        for (int c = 0; c < 3; ++c) interleaved.push_back(static_cast<std::uint8_t>(16 * c + node));
    const Bytes planar = zamhtc::OldLayoutGridFile({2, 2, 2}, 3, axes, interleaved, true);
    // The 2 + 2 + 2 axis values end at offset 82, where the grid starts. Its second byte is 1 for
    // channel 0 of node 1; in interleaved order it would be 16, for channel 1 of node 0.
    EXPECT_EQ(planar[76 + 6 + 1], 1) << "stored plane by plane: c0n1 second";
    tables_.Put(130, zamhtc::Container(planar, true));
    std::int32_t status = -1;
    const Bytes loaded = Load(30, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Bytes(loaded.begin() + 82, loaded.end()), interleaved);
}

TEST_F(TablesTest, TaggedGridIsInterleavedAndBadGridsGiveMinus300) {
    zamhtc::Clut clut;
    clut.sizes = {3, 3, 3, 1};
    clut.codes = {1, 2};
    for (int a = 0; a < 3; ++a) clut.axis_values[a] = {0, 128, 255};
    for (int i = 0; i < 27 * 2; ++i) clut.grid.push_back(static_cast<std::uint8_t>(i));
    const Bytes file = zamhtc::TaggedFile(" 55000", {zamhtc::GammaSection(220), zamhtc::ClutSection(clut, true)});
    tables_.Put(131, zamhtc::Container(file, true));
    std::int32_t status = -1;
    const Bytes loaded = Load(31, &status);
    ASSERT_EQ(status, 0);
    // The grid is the end of the file: 3 * 3 * 3 nodes of 2 channels make 54 bytes.
    EXPECT_EQ(Bytes(loaded.end() - 54, loaded.end()), clut.grid);

    Bytes no_qy = file;
    no_qy[0] = 'X';
    Bytes short_grid(file.begin(), file.end() - 1);
    Bytes no_clut = zamhtc::TaggedFile(" 55000", {zamhtc::GammaSection(220)});
    Bytes other_format = file;
    other_format[15] = '7';
    // Each variant breaks one thing: the first byte, the length, the presence of the grid section,
    // or the format character at offset 15. The containers themselves are good, so the status must
    // be -300 and not -200.
    for (const Bytes& bad : {no_qy, short_grid, no_clut, other_format}) {
        tables_.Put(132, zamhtc::Container(bad, true));
        EXPECT_TRUE(Load(32, &status).empty());
        EXPECT_EQ(status, -300);
    }
}

TEST(Tables, CloseAndLoadWithoutParts) {
    EXPECT_EQ(ZamhCloseTables(nullptr), 19);
    std::int32_t status = 0;
    EXPECT_EQ(ZamhOpenTables(nullptr, nullptr, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(ZamhLoadTable(nullptr, 0, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(ZamhFreeTable(nullptr), 19);
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhTableAccess* access = ZamhOpenTables(pool, nullptr, &status);
    // An access opens without a table source; only the load fails, with 3 and not the 19 given for
    // a null access.
    EXPECT_EQ(ZamhLoadTable(access, 0, &status), nullptr);
    EXPECT_EQ(status, 3) << "no module";
    EXPECT_EQ(ZamhCloseTables(access), 0);
    // Measured before the pool is destroyed, so it proves that closing gave the memory back: only
    // the pool's own record is left.
    EXPECT_EQ(ZamhPoolSize(pool), sizeof(ZamhPool)) << "the accessor released everything";
    ZamhPoolDestroy(pool);
}

}  // namespace
