/*
 * Checks the pool's bookkeeping: the size it reports, the order in which slots are filled, and the
 * status codes for bad arguments and heap failures. PoolTest gives each of its tests a fresh pool
 * on the default heap and expects its destruction to succeed. The heap-failure test installs
 * FaultyHeap instead, whose static switches make allocations or releases fail on demand, and it
 * must put the default heap back before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "driver/gd/halftone/zamh_pool.h"

namespace {

// A heap that refuses allocations or releases on request.
struct FaultyHeap {
    static inline int refuse_alloc_after = -1;   // allocations allowed before refusing
    static inline bool refuse_release = false;
    static void* Alloc(std::size_t bytes, bool zero) {
        // Zero refuses, a positive count is used up by one per allocation, and a negative value
        // never refuses. With 1, the first call succeeds and lowers the count to 0, so the second
        // fails.
        if (refuse_alloc_after == 0) return nullptr;
        if (refuse_alloc_after > 0) --refuse_alloc_after;
        return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    }
    static inline std::vector<void*> refused;   // blocks whose release was refused (freed at the end)
    static bool Release(void* p) {
        if (refuse_release) {
            // The pool may offer a refused block again when it is destroyed. Recording each
            // address once keeps the final loop from freeing it twice.
            if (std::find(refused.begin(), refused.end(), p) == refused.end()) refused.push_back(p);
            return false;
        }
        std::free(p);
        return true;
    }
};
const ZamhHeap kFaultyHeap{&FaultyHeap::Alloc, &FaultyHeap::Release};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::int32_t status = -1;
        pool_ = ZamhPoolCreate(&status);
        ASSERT_NE(pool_, nullptr);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, and then there may be no pool to
        // destroy.
        if (pool_) {
            EXPECT_EQ(ZamhPoolDestroy(pool_), 0);
        }
    }
    ZamhPool* pool_ = nullptr;
};

TEST_F(PoolTest, ChunkAndBlocksMakeTheSize) {
    EXPECT_EQ(ZamhPoolSize(pool_), sizeof(ZamhPool));
    std::int32_t status = -1;
    auto* block = static_cast<unsigned char*>(ZamhPoolAlloc(pool_, 100, 1, &status));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(status, 0);
    // The third argument of the allocation was 1, which asks for zeroed memory.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(ZamhPoolSize(pool_), sizeof(ZamhPool) + 100);
}

TEST_F(PoolTest, ThirtyFirstBlockOpensASecondChunk) {
    std::int32_t status = 0;
    // Fills every slot of the first chunk: 30 blocks of 10 bytes give the 300 below. The next
    // block needs a second chunk, whose own size is then counted too.
    for (int i = 0; i < kZamhPoolSlots; ++i) ASSERT_NE(ZamhPoolAlloc(pool_, 10, 0, &status), nullptr);
    EXPECT_EQ(pool_->next, nullptr);
    EXPECT_EQ(ZamhPoolSize(pool_), sizeof(ZamhPool) + 300);
    ASSERT_NE(ZamhPoolAlloc(pool_, 10, 0, &status), nullptr);
    ASSERT_NE(pool_->next, nullptr);
    EXPECT_EQ(ZamhPoolSize(pool_), 2 * sizeof(ZamhPool) + 310);
}

TEST_F(PoolTest, FreedSlotOfTheFirstChunkIsReusedFirst) {
    std::int32_t status = 0;
    std::vector<void*> blocks;
    for (int i = 0; i < kZamhPoolSlots + 2; ++i) blocks.push_back(ZamhPoolAlloc(pool_, 8, 0, &status));
    // The 32 blocks put two into the second chunk, which still has room. The next allocation must
    // nevertheless go back to slot 3 of the first chunk and record its new size, 16.
    EXPECT_EQ(ZamhPoolFree(pool_, blocks[3]), 0);
    void* again = ZamhPoolAlloc(pool_, 16, 0, &status);
    EXPECT_EQ(pool_->slots[3].key, again);
    EXPECT_EQ(pool_->slots[3].size, 16u);
}

TEST_F(PoolTest, FreeingTwiceOrAForeignBlockGives19) {
    std::int32_t status = 0;
    void* block = ZamhPoolAlloc(pool_, 8, 0, &status);
    EXPECT_EQ(ZamhPoolFree(pool_, block), 0);
    EXPECT_EQ(ZamhPoolFree(pool_, block), 19);
    int local = 0;
    EXPECT_EQ(ZamhPoolFree(pool_, &local), 19);
    // A null block is accepted as nothing to free, but only with a valid pool; a null pool gives
    // 19.
    EXPECT_EQ(ZamhPoolFree(pool_, nullptr), 0);
    EXPECT_EQ(ZamhPoolFree(nullptr, block), 19);
}

TEST(Pool, NullArguments) {
    EXPECT_EQ(ZamhPoolDestroy(nullptr), 19);
    std::int32_t status = 0;
    EXPECT_EQ(ZamhPoolAlloc(nullptr, 8, 0, &status), nullptr);
    EXPECT_EQ(status, 19);
    std::int32_t before = 77;
    ZamhPool* pool = ZamhPoolCreate(&before);
    EXPECT_EQ(ZamhPoolAlloc(pool, 8, 0, nullptr), nullptr);   // no status: nothing done
    EXPECT_EQ(ZamhPoolSize(pool), sizeof(ZamhPool));
    ZamhPoolDestroy(pool);
}

TEST(Pool, HeapFaultsGiveTheirCodes) {
    ZamhSetHeapForTesting(&kFaultyHeap);
    FaultyHeap::refuse_alloc_after = 0;
    std::int32_t status = 0;
    EXPECT_EQ(ZamhPoolCreate(&status), nullptr);
    EXPECT_EQ(status, 1);

    FaultyHeap::refuse_alloc_after = 1;   // the chunk, then nothing
    ZamhPool* pool = ZamhPoolCreate(&status);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(ZamhPoolAlloc(pool, 8, 1, &status), nullptr);
    EXPECT_EQ(status, 1);

    FaultyHeap::refuse_alloc_after = -1;
    // The refused allocation above must leave the pool usable, so this one succeeds once the heap
    // allows it.
    void* block = ZamhPoolAlloc(pool, 8, 1, &status);
    ASSERT_NE(block, nullptr);
    FaultyHeap::refuse_release = true;
    EXPECT_EQ(ZamhPoolFree(pool, block), 2);
    EXPECT_EQ(ZamhPoolDestroy(pool), 2);   // the walk goes on and reports the failure
    FaultyHeap::refuse_release = false;
    ZamhSetHeapForTesting(nullptr);
    // These blocks came from malloc or calloc in FaultyHeap::Alloc, so std::free is the matching
    // release.
    for (void* p : FaultyHeap::refused) std::free(p);
}

}  // namespace
