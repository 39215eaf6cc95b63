// The operation table: every operation number 0..283 once, every field inside its record, and
// the callers' aliases resolving to the accessor they name.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::modeldata {
namespace {

TEST(CfgDatOps, EveryOperationNumberOnce) {
    // Entries with a negative number are left out. The loop catches a missing or repeated number,
    // and the size check catches one past the range: an extra entry numbered 284 passes each count
    // but makes the size 285.
    std::multiset<int> seen;
    for (const CfgOperation& o : kCfgOperations)
        if (o.op >= 0) seen.insert(o.op);
    for (int op = 0; op < kCfgDatOperationCount; ++op) EXPECT_EQ(seen.count(op), 1u) << "operation " << op;
    EXPECT_EQ(seen.size(), std::size_t(kCfgDatOperationCount));
}

TEST(CfgDatOps, NamesAreUnique) {
    std::set<std::string> names;
    // insert reports false in second for a name already in the set, so the second of two equal
    // names fails and is printed.
    for (const CfgOperation& o : kCfgOperations) EXPECT_TRUE(names.insert(o.name).second) << o.name;
}

TEST(CfgDatOps, FieldsLieInsideTheirRecords) {
    for (const CfgOperation& o : kCfgOperations) {
        if (o.kind == CfgKind::Special) continue;
        // CfgTable::Count is no table here: it marks a field of the dat header, so the bound is
        // the header's size.
        const std::size_t record = o.table == CfgTable::Count ? kDatHeaderSize : RecordSize(o.table);
        // Offset plus size may equal the record size, since a field may end on the record's last
        // byte.
        EXPECT_LE(o.offset + TypeSize(o.type), record) << o.name;
    }
}

TEST(CfgDatOps, KindsMatchTypes) {
    for (const CfgOperation& o : kCfgOperations) {
        const bool block = o.type == CfgType::B4 || o.type == CfgType::B8 || o.type == CfgType::B16 || o.type == CfgType::B128;
        if (o.kind == CfgKind::Get || o.kind == CfgKind::Put) {
            EXPECT_TRUE(block) << o.name;
        }
        if (o.kind == CfgKind::Flag || o.kind == CfgKind::Value || o.kind == CfgKind::Test) {
            EXPECT_FALSE(block) << o.name;
        }
    }
}

TEST(CfgDatOps, LookUpByNumberNameAndAlias) {
    struct Case { const char* name; int op; CfgTable table; std::uint16_t offset; };
    // Sub-block rows spell their offset as block start plus field, so 0xF8 + 0x34 is 0x12C in the
    // quality record. Rows with CfgTable::Count give header offsets.
    const Case cases[] = {
        {"GetPaperId", 92, CfgTable::Paper, 0x00},
        {"GetMarginSet", 110, CfgTable::Trim, 0x00},
        {"GetQualitySub34_M2", 260, CfgTable::Quality, 0xF8 + 0x34},
        {"TestQualitySub12_M0", 16, CfgTable::Quality, 0x98 + 0x12},
        {"HasCapability", 1, CfgTable::Count, 0x14},
        {"HasCapability2", 179, CfgTable::Count, 0x20},
        {"HasCapability3", 2, CfgTable::Count, 0x18},
        {"HasCapability4", 180, CfgTable::Count, 0x8C},
        {"HasCapability5", 178, CfgTable::Count, 0x1C},
        {"GetSourceMaxExtent", 114, CfgTable::Source, 0x20},
    };
    for (const Case& c : cases) {
        const CfgOperation* o = FindCfgOperation(c.name);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->op, c.op) << c.name;
        EXPECT_EQ(o->table, c.table) << c.name;
        EXPECT_EQ(o->offset, c.offset) << c.name;
        // The pointers are compared, so both lookups must reach the same table entry and not
        // merely equal ones.
        EXPECT_EQ(FindCfgOperation(c.op), o) << c.name;
    }
    EXPECT_EQ(FindCfgOperation(284), nullptr);
    EXPECT_EQ(FindCfgOperation("NoSuchAccessor"), nullptr);
}

}  // namespace
}  // namespace kv::modeldata
