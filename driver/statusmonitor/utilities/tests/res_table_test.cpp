// CResTable: header values, items by index, and blocks that lie about their sizes (every build).
#include "driver/statusmonitor/utilities/ResTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A block with two items (job id "1234" of kind 10, nothing of kind 12) and the data area.
std::vector<uint8_t> Block() {
    std::vector<uint8_t> b(24 + 32 + 8, 0);
    Put(b, 0, static_cast<uint32_t>(b.size()));
    Put(b, 4, 24);
    Put(b, 8, 32);
    Put(b, 12, 7);
    Put(b, 16, 2);
    Put(b, 20, 8);
    Put(b, 24, 56);  // item 0: offset, size, kind, further
    Put(b, 28, 4);
    Put(b, 32, 10);
    Put(b, 40, 0);  // item 1: no data
    Put(b, 44, 0);
    Put(b, 48, 12);
    std::memcpy(b.data() + 56, "1234", 4);
    return b;
}

TEST(ResTable, ItemsOfABlock) {
    const std::vector<uint8_t> block = Block();
    CResTable table;
    ASSERT_TRUE(table.Load(block.data(), block.size()));
    EXPECT_EQ(table.TotalSize(), block.size());
    EXPECT_EQ(table.ItemCount(), 2u);
    EXPECT_EQ(table.DirectorySize(), 32u);
    char text[5] = {};
    ASSERT_TRUE(table.GetItem(0, text, 4));
    EXPECT_STREQ(text, "1234");
    uint32_t row[4];
    ASSERT_TRUE(table.GetRow(1, row));
    EXPECT_EQ(row[2], 12u);
    EXPECT_FALSE(table.GetItem(1, text, 4));  // no data
    EXPECT_FALSE(table.GetItem(2, text, 4));  // index x 16 equals the directory size
    EXPECT_FALSE(table.GetItem(0, text, 5));  // more than the item holds
    table.Free();
    EXPECT_FALSE(table.GetItem(0, text, 4));
}

TEST(ResTable, BlocksThatLie) {
    std::vector<uint8_t> block = Block();
    CResTable table;
    EXPECT_FALSE(table.Load(block.data(), block.size() - 1));  // shorter than it says
    EXPECT_FALSE(table.Load(block.data(), 10));
    EXPECT_FALSE(table.Load(nullptr, 64));
    Put(block, 24, 62);  // item data running past the block
    ASSERT_TRUE(table.Load(block.data(), block.size()));
    char text[4];
    EXPECT_FALSE(table.GetItem(0, text, 4 + 1));
    EXPECT_FALSE(table.GetItem(0, text, 4));
    Put(block, 8, 0xFFFFFFF0u);  // a directory bigger than the block
    ASSERT_TRUE(table.Load(block.data(), block.size()));
    uint32_t row[4];
    EXPECT_FALSE(table.GetRow(5, row));
}

}  // namespace
