// The record dispatcher and the prepare steps over pages held in memory: kinds, lengths and
// flags, the scan's fixed lengths, clip bounds, pen inflation, large paths and path runs.
#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/JobHeap.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <vector>

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8)); }
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds a page in memory and hands out its records as objects. A test adds all records first,
// then calls Open, then At. The store reads the block in place, so an Add after Open could move
// the bytes away under it.
class Records : public ::testing::Test {
protected:
    // The records start behind a zeroed page header, and offsets count from there.
    Bytes block = Bytes(kPageHeaderSize);
    JcJobWords words;
    JcRecordContext context;
    std::unique_ptr<CRecordStore> store;
    // The dispatcher takes the address of this pointer, not the store itself. It stays null until
    // Open.
    CRecordStore* slot = nullptr;
    std::vector<std::uint64_t> offsets;

    void Add(const Bytes& record)
    {
        // The offset has to be taken before the insertion, while the block still ends where the
        // new record begins.
        offsets.push_back(block.size() - kPageHeaderSize);
        block.insert(block.end(), record.begin(), record.end());
    }
    void Open()
    {
        // Memory mode opens no segment files, so the store gets no file source.
        store = std::make_unique<CRecordStore>(&words, nullptr);
        store->SetMemory(block.data(), static_cast<std::uint32_t>(block.size() - kPageHeaderSize));
        slot = store.get();
        context.words = &words;
    }
    // Makes a new object on every call. Creating one can already change the context, such as the
    // open path depth, so path records have to be asked for in page order and once each.
    std::unique_ptr<CRecord> At(std::size_t i) { return CreateRecord(&context, &slot, offsets[i]); }
};

TEST_F(Records, KindsLengthsAndFlags)
{
    Add({0x13, 0, 0, 0});
    Add({0x51, 0x01, 0, 0, 1, 0, 2, 0, 30, 0, 40, 0});
    Add({0x51, 0x00, 0, 0});
    Add({0x52, 0, 0, 0});
    Add({0x63, 1, 2, 3});
    Add({0x64, 0, 1, 2});
    Bytes compound = {0x21, 0x01, 0, 0, 5, 0, 6, 0, 50, 0, 60, 0, 0, 0, 0, 0};
    // The part's size field and its 3 unpadded bytes make 16 + 4 + 3 = 23, so the page-end record
    // begins at the odd offset 55.
    Put32(compound, 3);
    compound.insert(compound.end(), {9, 9, 9});
    Add(compound);
    Add({0x14, 0x02, 0, 0});
    Open();
    struct Expect { std::uint32_t length, flags; } expect[] = {
        {4, kObjMarker}, {12, kObjClipStart}, {4, 0}, {4, kObjClipStart | kObjAttribute},
        {4, kObjAttribute}, {4, kObjAttribute}, {23, kObjCompound}, {4, kObjMarker},
    };
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        auto o = At(i);
        ASSERT_NE(nullptr, o) << i;
        EXPECT_EQ(expect[i].length, o->Length()) << i;
        EXPECT_EQ(expect[i].flags, o->Flags()) << i;
        // Offset plus length must hit the next record exactly, and the last one the record size,
        // 55 + 4 = 59. A walk over the page depends on this.
        EXPECT_EQ(offsets[i] + o->Length(), i + 1 < offsets.size() ? offsets[i + 1] : store->RecordSize()) << i;
    }
    // The compound's bounds, and the colour-page bits while run flag 0x1 is clear.
    auto c = At(6);
    ASSERT_EQ(1, c->Prepare());
    EXPECT_TRUE((RecordRect{5, 6, 50, 60}) == c->Bounds());
    // The colour-page bits come from Prepare; the same record showed only the compound flag when
    // it was just created above.
    EXPECT_EQ(kObjCompound | kObjColorPageBits, c->Flags());
    // The scan measures compounds without their parts.
    words.m_dwErrorFlags = kErrorScan;
    // The object is made anew under the scan flag, and the 4 + 3 bytes of the part drop out: 23 -
    // 7 = 16.
    EXPECT_EQ(16u, At(6)->Length());
}

TEST_F(Records, UnknownTruncatedAndMissing)
{
    Add({0x70, 0, 0, 0});
    Add({0x61, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0});   // 255 dashes that are not there
    Open();
    EXPECT_EQ(nullptr, At(0)) << "a type code of no kind";
    EXPECT_EQ(nullptr, At(1)) << "a record reaching past the page";
    // Neither an offset beyond the page nor an empty slot may crash the dispatcher; both yield no
    // object.
    EXPECT_EQ(nullptr, CreateRecord(&context, &slot, 9999));
    CRecordStore* none = nullptr;
    EXPECT_EQ(nullptr, CreateRecord(&context, &none, 0));
}

TEST_F(Records, ClipBoundsAndPenInflation)
{
    Add({0x51, 0x01, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0});
    Bytes pen = {0x61, 0, 0, 0};
    // The first value is the miter M and the second the width W.
    Put16(pen, 1), Put16(pen, 10);
    pen.resize(16);
    Add(pen);
    Bytes miter = {0x61, 0, 0, 0};
    Put16(miter, 3), Put16(miter, 10);
    miter.resize(16);
    Add(miter);
    Bytes widest = {0x61, 0, 0, 0};
    Put16(widest, 0xFFFF), Put16(widest, 0xFFFF);
    widest.resize(16);
    Add(widest);
    Open();
    context.pageWidth = 1000, context.pageHeight = 800;
    // Prepare reads the page size and target from the context, so they are set before it runs. The
    // clip record's own rectangle, 0, 0, 10, 10, plays no part in the result: left is max(0, 100),
    // top max(0, -50), right min(1000, 2000) and bottom min(800, 600).
    context.target = {100, -50, 2000, 600};
    auto clip = At(0);
    ASSERT_EQ(1, clip->Prepare());
    EXPECT_TRUE((RecordRect{100, 0, 1000, 600}) == clip->Bounds()) << "page area within the target";
    // The pen object is gone after this statement; its effect stays behind in the context for
    // later records.
    ASSERT_EQ(1, At(1)->Prepare());
    EXPECT_EQ(5, context.penInflation) << "miter below 2: W / 2";
    ASSERT_EQ(1, At(2)->Prepare());
    EXPECT_EQ(15, context.penInflation) << "W * M / 2";
    ASSERT_EQ(1, At(3)->Prepare());
    // The product 4294836225 exceeds a signed 32-bit integer, although half of it fits again.
    EXPECT_EQ(2147418112, context.penInflation) << "65535 * 65535 / 2 without overflow";
}

TEST_F(Records, LargePathsAndPathRuns)
{
    // A path-begin whose height is more than five times the page's longer side, then a kind-18
    // segment starting a run, a kind-1 segment extending it and ending it, and a stroked path end.
    Bytes begin = {0x31, 0x41, 0, 0};
    // Bit 0 of the flags 0x41 says that bounds follow, bit 6 is the group flag tested below.
    for (std::int32_t v : {0, 0, 100, 6000}) Put16(begin, static_cast<std::uint32_t>(v));
    Add(begin);
    Bytes seg1 = {0x32, 0x01, 18, 0};
    Put32(seg1, 2);
    for (std::int32_t v : {10, 20, 30, 40}) Put16(seg1, static_cast<std::uint32_t>(v));
    Add(seg1);
    Bytes seg2 = {0x32, 0x02, 1, 0};
    Put32(seg2, 1);
    for (std::int32_t v : {90, 5}) Put16(seg2, static_cast<std::uint32_t>(v));
    Add(seg2);
    Add({0x33, 0x04, 0, 0});
    Open();
    context.drawableWidth = 800, context.drawableHeight = 1000;
    // Set by hand, because this page has no pen record to compute it.
    context.penInflation = 3;
    // The begin object must outlive the path end: the context keeps a pointer to it, and the end
    // changes its bounds.
    auto b = At(0);
    ASSERT_NE(nullptr, b);
    // The depth rises when the begin object is created, before any Prepare.
    EXPECT_EQ(1, context.openPathDepth);
    EXPECT_EQ(1, b->GroupTest()) << "flag bit 6";
    ASSERT_EQ(1, b->Prepare());
    EXPECT_NE(0u, context.drawingState & kDrawLargePath) << "6000 > 5 * 1000";
    auto s1 = At(1);
    ASSERT_EQ(1, s1->Prepare());
    EXPECT_EQ(kObjPath | kObjPathMember, s1->Flags());
    EXPECT_TRUE((RecordRect{10, 20, 30, 40}) == s1->Bounds());
    auto s2 = At(2);
    ASSERT_EQ(1, s2->Prepare());
    EXPECT_EQ(kObjPath | kObjPathMember | kObjPathEndMark, s2->Flags());
    // The segment's own point is (90, 5). Joined with the run so far, 10, 20, 30, 40, it raises
    // the right edge to 90 and the top edge to 5.
    EXPECT_TRUE((RecordRect{10, 5, 90, 40}) == s2->Bounds()) << "the run's bounds";
    EXPECT_EQ(1u, context.pathEndCounter);
    auto e = At(3);
    EXPECT_EQ(kObjPath | kObjPathEnd, e->Flags());
    EXPECT_EQ(0, context.openPathDepth);
    ASSERT_EQ(1, e->Prepare());
    EXPECT_EQ(0u, context.drawingState & kDrawLargePath);
    // The bounds 0, 0, 100, 6000 grow by the pen inflation of 3 on every side, and only once the
    // path end is prepared.
    EXPECT_TRUE((RecordRect{-3, -3, 103, 6003}) == b->Bounds()) << "the stroked path widens its begin";
    EXPECT_EQ(nullptr, context.pendingPathBegin);
}

// Record objects and cached objects carry the heap they came from in front of them.
TEST_F(Records, ObjectsComeFromTheJobHeapsAndGoBackThroughTheHandleInFront)
{
    Add({kRecColor, 0, 0, 0});
    Add({kRecMix, 0, 0, 0});
    // A cached object's block: identifier 5, 8 data bytes.
    Bytes cached;
    Put16(cached, 0x0005);
    Put16(cached, 8);
    cached.insert(cached.end(), 12, 0);
    Add(cached);
    Open();
    // Without heaps: ordinary memory, no handle.
    auto plain = At(0);
    ASSERT_NE(plain, nullptr);
    // A null handle in front of the block marks ordinary memory, so freeing needs no heap argument
    // in either case.
    EXPECT_EQ(JcHeapOfBlock(plain.get()), nullptr);
    auto object = CCachedObject::Make(&slot, offsets[2]);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(JcHeapOfBlock(object.get()), nullptr);
    auto* raw = static_cast<std::uint8_t*>(JcHeapBlockAlloc(24, nullptr, nullptr));
    ASSERT_NE(raw, nullptr);
    // Touches the last of the 24 bytes, which must still belong to the caller.
    raw[23] = 1;
    JcHeapBlockFree(raw);
#ifdef _WIN32
    HANDLE heap = HeapCreate(0, 0x10000, 0), pages = HeapCreate(0, 0x1000, 0);
    ASSERT_TRUE(heap && pages);
    context.recordHeap = heap;
    context.pageHeap = pages;
    {
        // The objects live in an inner scope so that they are freed before their heap is
        // destroyed.
        auto record = At(0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(JcHeapOfBlock(record.get()), heap);
        // The allocation starts 8 bytes in front of the object, where the handle is kept.
        // HeapValidate and HeapSize accept only that start address.
        auto* block = reinterpret_cast<std::uint8_t*>(record.get()) - 8;
        EXPECT_TRUE(HeapValidate(heap, 0, block));
        EXPECT_GE(HeapSize(heap, 0, block), 8u + 8u);
        auto inHeap = CCachedObject::Make(&slot, offsets[2], heap);
        ASSERT_NE(inHeap, nullptr);
        EXPECT_EQ(JcHeapOfBlock(inHeap.get()), heap);
        EXPECT_EQ(inHeap->Identifier(), 5u);
    }
    // A heap of fixed size runs out: the dispatcher gives no object, and freeing what it gave works.
    HANDLE small = HeapCreate(0, 0x1000, 0x2000);
    ASSERT_TRUE(small);
    context.recordHeap = small;
    std::vector<std::unique_ptr<CRecord>> made;
    bool exhausted = false;
    // The heap is capped at 0x2000 = 8192 bytes. At 16 bytes or more per block, 10000 rounds would
    // need far more, so the loop has to run into the limit.
    for (int i = 0; i < 10000 && !exhausted; ++i) {
        auto r = At(1);
        if (!r) exhausted = true;
        else made.push_back(std::move(r));
    }
    EXPECT_TRUE(exhausted);
    EXPECT_FALSE(made.empty());
    // Goes back to the small heap through the handle in front of each block, and must happen
    // before that heap is destroyed.
    made.clear();
    EXPECT_NE(At(1), nullptr) << "the freed blocks serve again";
    // Unhooked first, so that no later record is requested from a destroyed heap.
    context.recordHeap = nullptr;
    HeapDestroy(small);
    HeapDestroy(heap);
    HeapDestroy(pages);
#endif
}

}  // namespace
}  // namespace kv::jobcontrol
