// Cached objects over a page in memory: short and long forms, identified copies, blocks that
// pass the readable bytes, the job's table (chains, lookups, references never registered), the
// output slot cache's least-recently-used order, slot and byte limits, oversize objects, and the
// retirement of a replaced object on the last band.
#include "driver/gd/jobcontrol/CachedObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordObjects.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A short-form inline object: identifier, data length, width, height, data.
Bytes Short(std::uint16_t id, std::uint16_t length, std::int16_t w, std::int16_t h)
{
    Bytes b(8 + length, 0xAB);
    std::memcpy(b.data(), &id, 2);
    std::memcpy(b.data() + 2, &length, 2);
    std::memcpy(b.data() + 4, &w, 2);
    std::memcpy(b.data() + 6, &h, 2);
    while (b.size() % 4) b.push_back(0);
    return b;
}

Bytes Long(std::uint16_t id, std::uint32_t length, std::int32_t w, std::int32_t h)
{
    Bytes b(16 + length, 0xCD);
    const std::uint16_t zero = 0;
    std::memcpy(b.data(), &id, 2);
    std::memcpy(b.data() + 2, &zero, 2);
    std::memcpy(b.data() + 4, &length, 4);
    std::memcpy(b.data() + 8, &w, 4);
    std::memcpy(b.data() + 12, &h, 4);
    while (b.size() % 4) b.push_back(0);
    return b;
}

class Cached : public ::testing::Test {
protected:
    Bytes block = Bytes(kPageHeaderSize);
    JcJobWords words;
    std::unique_ptr<CRecordStore> store;
    CRecordStore* slot = nullptr;
    std::vector<std::uint64_t> offsets;
    CCachedObjectTable table;

    void Add(const Bytes& b)
    {
        offsets.push_back(block.size() - kPageHeaderSize);
        block.insert(block.end(), b.begin(), b.end());
    }
    void Open()
    {
        store = std::make_unique<CRecordStore>(&words, nullptr);
        store->SetMemory(block.data(), static_cast<std::uint32_t>(block.size() - kPageHeaderSize));
        slot = store.get();
        table.m_nCapacity = 8;
        table.m_entries.resize(8);
    }
    struct Resolved {
        CCachedObject* object = nullptr;
        std::unique_ptr<CCachedObject> owned;
        std::int32_t id = 0;
        bool replaces = false;
    };
    Resolved Resolve(std::int32_t reference, std::uint64_t offset = 0, std::uint32_t maxW = 248, std::uint32_t maxH = 248)
    {
        Resolved r;
        JcResolveCachedObject(&table, &slot, offset, reference, maxW, maxH, &r.object, &r.owned, &r.id, &r.replaces);
        return r;
    }
};

TEST_F(Cached, FormsCopiesAndBounds)
{
    Add(Short(0, 6, 10, 20));
    Add(Long(3, 20, 300, 40));
    Add(Short(0, 200, 1, 1));   // passes the end of the page once cut below
    block.resize(block.size() - 100);
    Open();
    auto a = CCachedObject::Make(&slot, offsets[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Length(), 16u);
    EXPECT_EQ(a->DataSize(), 6u);
    std::int32_t w, h;
    ASSERT_TRUE(a->Size(&w, &h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    EXPECT_FALSE(a->m_dwFlags & kCachedOwnsCopy) << "an unidentified object reads the store";
    auto b = CCachedObject::Make(&slot, offsets[1]);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Length(), 36u);
    EXPECT_EQ(b->DataSize(), 20u);
    EXPECT_TRUE(b->m_dwFlags & kCachedOwnsCopy);
    EXPECT_EQ(b->Identifier(), 3);
    b->SetWord(7);
    EXPECT_EQ(block[kPageHeaderSize + offsets[1]], 3) << "the copy changes, not the page";
    EXPECT_FALSE(CCachedObject::Make(&slot, offsets[2])) << "a block past the readable bytes";
}

TEST_F(Cached, TableChainsReplacementsAndReferences)
{
    Add(Short(2, 4, 5, 5));
    Add(Short(2, 4, 6, 6));
    Add(Short(0, 4, 7, 7));
    Add(Short(9, 4, 7, 7));   // beyond the capacity of 8
    Open();
    Resolved first = Resolve(12, offsets[0]);
    EXPECT_EQ(first.id, 2);
    EXPECT_FALSE(first.replaces);
    EXPECT_FALSE(first.owned) << "the table keeps identified objects";
    Resolved second = Resolve(12, offsets[1]);
    EXPECT_TRUE(second.replaces);
    EXPECT_EQ(table.m_entries[1]->m_newer.get(), second.object);
    Resolved ref = Resolve(-2);
    EXPECT_EQ(ref.object, second.object) << "a reference finds the latest object";
    EXPECT_EQ(ref.id, 2);
    EXPECT_EQ(Resolve(-5).object, nullptr) << "never registered";
    EXPECT_EQ(Resolve(-100).object, nullptr);
    EXPECT_EQ(Resolve(0).object, nullptr);
    Resolved plain = Resolve(12, offsets[2]);
    EXPECT_EQ(plain.id, 0);
    EXPECT_TRUE(plain.owned) << "an unidentified object belongs to its record";
    Resolved far = Resolve(12, offsets[3]);
    EXPECT_EQ(far.id, 0) << "registration refused: drawn as unidentified";
    EXPECT_TRUE(far.owned);

    // The last band retires the first object when the second is drawn.
    CObjectSlotCache cache(4, 1000);
    JcMakeCachedResident(&table, &cache, first.object, 2, false, true);
    EXPECT_EQ(cache.m_nUsedSlots, 1u);
    JcMakeCachedResident(&table, &cache, second.object, 2, true, true);
    ASSERT_TRUE(table.m_entries[1]);
    EXPECT_EQ(table.m_entries[1].get(), second.object);
    EXPECT_EQ(cache.m_nUsedSlots, 1u) << "the retired object's slot was freed, the new one resident";
    EXPECT_TRUE(second.object->m_dwState & 1);
}

// A long job whose pages define their objects again: every definition chains behind the earlier
// ones, and a reference, the next definition and the retirement of the first each find the
// latest one, however long the chain has grown.
TEST_F(Cached, ChainsOfManyDefinitionsGiveTheLatest)
{
    for (int i = 0; i < 3; ++i) Add(Short(5, 4, 5 + i, 5));
    Open();
    std::vector<CCachedObject*> made;
    for (int page = 0; page < 200; ++page) {
        Resolved r = Resolve(12, offsets[page % 3]);
        ASSERT_EQ(r.id, 5);
        EXPECT_EQ(r.replaces, page > 0) << "page " << page;
        made.push_back(r.object);
        ASSERT_EQ(Resolve(-5).object, r.object) << "page " << page << ": a reference finds the latest";
    }
    CCachedObject* first = table.m_entries[4].get();
    EXPECT_EQ(first, made.front());
    std::size_t length = 0;
    for (CCachedObject* o = first; o != nullptr; o = o->m_newer.get()) ++length;
    EXPECT_EQ(length, made.size()) << "every definition is kept behind the first, in order";
    // The last band retires the first definitions one by one: the latest stays what references find.
    CObjectSlotCache cache(4, 1000);
    for (std::size_t k = 0; k + 1 < made.size(); ++k) {
        JcMakeCachedResident(&table, &cache, made.back(), 5, true, true);
        ASSERT_EQ(table.m_entries[4].get(), made[k + 1]) << "retired " << k + 1;
        ASSERT_EQ(Resolve(-5).object, made.back()) << "retired " << k + 1;
    }
    EXPECT_EQ(table.m_entries[4]->m_newer, nullptr);
    Resolved again = Resolve(12, offsets[0]);
    EXPECT_TRUE(again.replaces);
    EXPECT_EQ(table.m_entries[4]->m_newer.get(), again.object);
    EXPECT_EQ(Resolve(-5).object, again.object);
}

TEST_F(Cached, SlotCacheKeepsTheRecentlyUsed)
{
    for (std::uint16_t id = 1; id <= 8; ++id) Add(Short(id, 8, 4, 4));
    Open();
    std::vector<CCachedObject*> objects;
    for (std::size_t i = 0; i < 8; ++i) objects.push_back(Resolve(16, offsets[i]).object);
    std::vector<std::uint32_t> freed;
    CObjectSlotCache cache(3, 1000, [&](std::uint32_t s) { freed.push_back(s); });
    for (int i = 0; i < 3; ++i) cache.MakeResident(objects[i], 0);
    EXPECT_EQ(objects[0]->Word(), 1);
    EXPECT_EQ(objects[2]->Word(), 3);
    // Drawn again while resident: bit 15, and it becomes the newest.
    cache.MakeResident(objects[0], 0);
    EXPECT_EQ(objects[0]->Word(), 0x8001);
    EXPECT_EQ(cache.m_nNewest, 0);
    // A fourth object evicts the least recently used one (object 1 in slot 2).
    cache.MakeResident(objects[3], 0);
    EXPECT_EQ(freed, std::vector<std::uint32_t>{2});
    EXPECT_FALSE(objects[1]->m_dwState & 1);
    EXPECT_EQ(objects[3]->Word(), 2);
    EXPECT_EQ(cache.m_nUsedSlots, 3u);
    EXPECT_EQ(cache.m_nUsedBytes, 24u);

    // A byte budget of 16 holds two objects of 8 bytes.
    CObjectSlotCache small(10, 16);
    for (int i = 4; i < 7; ++i) small.MakeResident(objects[i], 0);
    EXPECT_EQ(small.m_nUsedSlots, 2u);
    EXPECT_EQ(small.m_nUsedBytes, 16u);
    // No byte budget: nothing is kept.
    CObjectSlotCache none(10, 0);
    EXPECT_EQ(none.m_nSlots, 0u);
    none.MakeResident(objects[7], 0);
    EXPECT_EQ(objects[7]->Word(), 0);
}

TEST_F(Cached, OversizeObjectsAreNeverKept)
{
    Add(Short(1, 4, 300, 10));
    Open();
    Resolved big = Resolve(12, offsets[0], 248, 248);
    ASSERT_NE(big.object, nullptr);
    EXPECT_EQ(big.object->Word(), 0);
    EXPECT_EQ(big.object->m_nHeader, 0u);
    CObjectSlotCache cache(3, 1000);
    cache.MakeResident(big.object, 0);
    EXPECT_EQ(cache.m_nUsedSlots, 0u);
}

TEST_F(Cached, RecordsResolveTheirObjectsAndTakeTheirBounds)
{
    // 0x23 at (10, 20) with an inline object of identifier 1 (5 x 6); a later 0x23 referring to it
    // at (100, 200); a 0x24 referring to an identifier never registered.
    Bytes first = {kRecCachedObject16, 0, 12, 0, 10, 0, 20, 0};
    const Bytes inline1 = Short(1, 4, 5, 6);
    first.insert(first.end(), inline1.begin(), inline1.end());
    Add(first);
    Add({kRecCachedObject16, 0, 0xFF, 0xFF, 100, 0, 200, 0});
    Add({kRecCachedObject32, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0});
    Open();
    JcRecordContext context;
    context.words = &words;
    context.objectTable = &table;
    context.cacheMaxWidth = context.cacheMaxHeight = 248;
    auto a = CreateRecord(&context, &slot, offsets[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Length(), 20u);
    ASSERT_EQ(a->Prepare(), 1);
    EXPECT_EQ(a->Bounds(), (RecordRect{10, 20, 15, 26}));
    ASSERT_TRUE(table.m_entries[0]) << "registered under identifier 1";
    auto b = CreateRecord(&context, &slot, offsets[1]);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Prepare(), 1);
    EXPECT_EQ(b->Bounds(), (RecordRect{100, 200, 105, 206}));
    auto c = CreateRecord(&context, &slot, offsets[2]);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Prepare(), 1);
    EXPECT_TRUE(c->Bounds().Empty()) << "no object: bounds stay zero";
}

}  // namespace
}  // namespace kv::jobcontrol
