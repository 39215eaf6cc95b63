// The byte list and the status reply record: defaults, copies, the list operations.
#include "driver/statusmonitor/acquisition/StatusReply.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows the next pointers from the head and also checks the list's own count against the nodes
// it reached, so a test that reads values through this helper catches a count that has drifted
// from the chain.
std::vector<int> Values(const CByteList& list) {
    std::vector<int> out;
    for (const CByteList::Node* n = list.GetHead(); n != nullptr; n = n->next.get()) out.push_back(n->value);
    EXPECT_EQ(static_cast<size_t>(list.GetCount()), out.size());
    return out;
}

TEST(ByteList, AddTailGivesTheIndexAndRemoveHeadUnlinksTheFirst) {
    CByteList list;
    list.RemoveHead();  // empty: nothing changes
    EXPECT_EQ(list.GetCount(), 0);
    // 0xFF is also a value a list can hold, so First alone does not tell an empty list from one
    // that starts with 255; GetCount or IsEmpty does.
    EXPECT_EQ(list.First(), 0xFF);
    EXPECT_EQ(list.AddTail(7), 0);
    EXPECT_EQ(list.AddTail(8), 1);
    EXPECT_EQ(list.AddTail(9), 2);
    list.RemoveHead();
    EXPECT_EQ(Values(list), (std::vector<int>{8, 9}));
    list.RemoveHead();
    list.RemoveHead();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.AddTail(3), 0);  // the tail was cleared with the last node
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
}

// The 99 already in b must disappear, because Copy replaces and does not append. Copying a list
// onto itself must keep its values, which fails if the target is emptied before the source is
// read.
TEST(ByteList, CopyReplacesEveryValueAndALongListFreesWithoutRecursion) {
    CByteList a, b;
    for (int i = 0; i < 5; ++i) a.AddTail(static_cast<uint8_t>(i));
    b.AddTail(99);
    b.Copy(a);
    EXPECT_EQ(Values(b), (std::vector<int>{0, 1, 2, 3, 4}));
    b.Copy(b);
    EXPECT_EQ(Values(b), (std::vector<int>{0, 1, 2, 3, 4}));
    CByteList big;
    // The byte cast wraps at 256 and only the count is checked. The real test is the end of the
    // scope: each node owns the next, so freeing the chain through nested destructors would need
    // one stack level per node, 500000 deep.
    for (int i = 0; i < 500000; ++i) big.AddTail(static_cast<uint8_t>(i));
    EXPECT_EQ(big.GetCount(), 500000);
}

TEST(StatusReply, ANewRecordHoldsTheDefaults) {
    CStatusReply r;
    EXPECT_EQ(Values(r.Status), (std::vector<int>{255}));
    EXPECT_EQ(Values(r.Error), (std::vector<int>{255}));
    EXPECT_TRUE(r.Warning.IsEmpty());
    EXPECT_EQ(r.ReelFlags, 8);
    EXPECT_EQ(r.ReplyCode, 255);
    EXPECT_EQ(r.CartridgeFlags, 0xFFFFFFFFu);
    EXPECT_EQ(r.CartridgeFlagMask, 0xFFFFFFFFu);
    EXPECT_EQ(r.CartridgeMaskWord, 0xFFFFFFFFu);
    EXPECT_EQ(r.PaperRemainValid, 0xFF);
    EXPECT_EQ(r.reserved3, 0xFFFF);
    for (uint8_t b : r.Data1F) EXPECT_EQ(b, 0xFF);
    for (uint8_t b : r.InkExtra) EXPECT_EQ(b, 0xFF);
    for (uint8_t b : r.TankCode) EXPECT_EQ(b, 0xFF);
    for (uint8_t b : r.Ink) EXPECT_EQ(b, 0);
    EXPECT_EQ(r.InkStateBits, 0u);
}

TEST(StatusReply, CopiesEqualTheSourceFieldForField) {
    CStatusReply src;
    // Status starts as {255}. Adding 4 gives {255, 4}, removing the head gives {4}, and adding 5
    // gives {4, 5}. Error keeps its default head and ends as {255, 5}.
    src.Status.AddTail(4);
    src.Status.RemoveHead();
    src.Status.AddTail(5);
    src.Error.AddTail(0x05);
    src.Warning.AddTail(0x31);
    src.Warning.AddTail(0x12);
    src.WarningCount = 2;
    src.Ink[3] = 253;
    src.TankCode[9] = 'n';
    src.JobId = 0x01020304;
    src.reserved12[39] = 7;  // the reserved fields are copied too
    src.ServiceRequestCode = 0x1102;

    CStatusReply copy(src);
    CStatusReply assigned;
    // This value must be gone after the assignment, which shows that the lists are replaced and
    // not merged.
    assigned.Warning.AddTail(0x99);
    assigned = src;
    // The temporary is destroyed at the end of this statement, so the checks below would fail if
    // the target still shared its list nodes.
    assigned = CStatusReply(assigned);  // through a temporary
    for (const CStatusReply* r : {&copy, &assigned}) {
        EXPECT_EQ(Values(r->Status), (std::vector<int>{4, 5}));
        EXPECT_EQ(Values(r->Error), (std::vector<int>{255, 5}));
        EXPECT_EQ(Values(r->Warning), (std::vector<int>{0x31, 0x12}));
        EXPECT_EQ(r->WarningCount, 2);
        EXPECT_EQ(r->Ink[3], 253);
        EXPECT_EQ(r->TankCode[9], 'n');
        EXPECT_EQ(r->JobId, 0x01020304u);
        EXPECT_EQ(r->reserved12[39], 7);
        EXPECT_EQ(r->ServiceRequestCode, 0x1102u);
        EXPECT_EQ(r->ReelFlags, 8);
    }
}

}  // namespace
