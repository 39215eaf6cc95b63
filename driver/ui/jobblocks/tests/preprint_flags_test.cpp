// The rules of the pre-print flag word as a table: each bit group with and without its
// capability, the stored items that set and clear it, a missing item, and the flags that only
// add (item 263, "MECWT").
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/jobblocks/PrePrintFlags.h"

namespace kv::jobblocks {
namespace {

// A registry item of exactly four bytes in the machine's own order. The length matters: the last
// row of the table shows that a two-byte item is read as missing.
std::vector<std::uint8_t> Dword(std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A 20-byte record with the value at bytes 16 to 19 and zeros before it, so a rule that read
// another of the five words would see 0.
std::vector<std::uint8_t> Status(std::uint32_t fifth) {
    std::vector<std::uint8_t> b(20, 0);
    std::memcpy(b.data() + 16, &fifth, 4);
    return b;
}

// With its capability present, a bit group is worked out anew from its item: under caps[4] bit
// 0x4, item 131 with value 1 turns 0x4000 into 0x20, and value 2 does the reverse. Without the
// capability those two bits stay as they came, while 0x200 is dropped if its item is missing. Item
// 263 is only ORed in: 0x1 with 0x00010002 gives 0x00010003.
TEST(PrePrintFlags, RulesTable) {
    struct Case {
        const char* name;
        // The incoming word is part of the rule, not just a background. Under the ink capability
        // an item of 0 gives 0x80 if 0x40 was set, but gives 0 if only 0x80 was set.
        std::uint32_t before;
        // Sets only what the row is about; everything else keeps its default. The lambdas capture
        // nothing, which is what lets them convert to this plain function pointer. For the platen
        // rows, bit 0x2 of item 121 is needed, so 0x3 passes and 0x1 does not, and the message
        // flag 0x200000 or an stm of 2 suppresses the result.
        void (*arrange)(PrePrintInputs&);
        // The whole resulting word, so a row also fails when a bit of another group changes.
        std::uint32_t after;
    } cases[] = {
        {"nothing applies", 0x12345008, [](PrePrintInputs&) {}, 0x12345008 & ~0x200u},
        // 0x8.
        {"paper flag and status", 0, [](PrePrintInputs& i) { i.modelFlags = 0x1000; i.items[110] = Dword(1); i.items[112] = Status(1); }, 0x8},
        {"paper flag without status", 0x8, [](PrePrintInputs& i) { i.modelFlags = 0x1000; i.items[110] = Dword(1); }, 0},
        {"status 2", 0x8, [](PrePrintInputs& i) { i.modelFlags = 0x1000; i.items[110] = Dword(1); i.items[112] = Status(2); }, 0},
        {"0x8 kept without the model flag", 0x8, [](PrePrintInputs&) {}, 0x8},
        // 0x20, 0x4000.
        {"bin 1", 0x4000, [](PrePrintInputs& i) { i.caps[4] = 0x4; i.items[131] = Dword(1); }, 0x20},
        {"bin 1, default source 0x4000", 0, [](PrePrintInputs& i) { i.caps[4] = 0x4; i.items[131] = Dword(1); i.defaultSourceCap4000 = true; }, 0},
        {"bin 1, current source 128", 0, [](PrePrintInputs& i) { i.caps[4] = 0x4; i.items[131] = Dword(1); i.currentSourceCaps2_128 = true; }, 0},
        {"bin 2", 0x20, [](PrePrintInputs& i) { i.caps[4] = 0x4; i.items[131] = Dword(2); }, 0x4000},
        {"bin 2, default source bit 1", 0, [](PrePrintInputs& i) { i.caps[4] = 0x4; i.items[131] = Dword(2); i.defaultSourceCaps2Bit1 = true; }, 0},
        {"bin bits kept without the capability", 0x4020, [](PrePrintInputs& i) { i.items[131] = Dword(0); }, 0x4020},
        // 0x40, 0x80.
        {"ink exactly 1 keeps 0x40", 0x40, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; i.items[134] = Dword(1); }, 0x40},
        {"ink 0x00010000 turns 0x40 into 0x80", 0x40, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; i.items[134] = Dword(0x00010000); }, 0x80},
        {"missing ink item counts as 0", 0x40, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; }, 0x80},
        {"ink -1 clears both", 0xC0, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; i.items[134] = Dword(0xFFFFFFFF); }, 0},
        {"ink 5 clears both", 0x40, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; i.items[134] = Dword(5); }, 0},
        {"no 0x40, nothing set", 0x80, [](PrePrintInputs& i) { i.caps[0] = 0x10000000; i.items[134] = Dword(0); }, 0},
        // 0x100.
        {"stacker", 0, [](PrePrintInputs& i) { i.caps[2] = 0x2; i.items[128] = Dword(1); }, 0x100},
        {"stacker without capability", 0, [](PrePrintInputs& i) { i.items[128] = Dword(1); }, 0},
        // 0x200, 0x400, 0x800.
        {"page position 1", 0xE00, [](PrePrintInputs& i) { i.caps[2] = 0x2000; i.items[129] = Dword(1); }, 0x200},
        {"page position 0 sets 0x400", 0x800, [](PrePrintInputs& i) { i.caps[2] = 0x1000000; i.items[129] = Dword(0); }, 0x400},
        {"page position 0 with 0x200", 0x200, [](PrePrintInputs& i) { i.caps[2] = 0x2000; i.items[129] = Dword(0); }, 0},
        {"page position 3", 0xE00, [](PrePrintInputs& i) { i.caps[2] = 0x2000; i.items[129] = Dword(3); }, 0},
        {"0x200 kept by capability 0x100", 0x200, [](PrePrintInputs& i) { i.caps[2] = 0x100; i.items[129] = Dword(1); }, 0x200},
        {"0x200 dropped without item", 0x200, [](PrePrintInputs& i) { i.caps[2] = 0x100; }, 0},
        // 0x2000.
        {"platen", 0, [](PrePrintInputs& i) { i.caps[2] = 0x20; i.items[121] = Dword(0x2); }, 0x2000},
        {"platen with STMSetting 0", 0, [](PrePrintInputs& i) { i.caps[2] = 0x40; i.items[121] = Dword(0x3); i.stmPresent = true; }, 0x2000},
        {"platen with STMSetting 2", 0x2000, [](PrePrintInputs& i) { i.caps[2] = 0x40; i.items[121] = Dword(0x2); i.stmPresent = true; i.stm = 2; }, 0},
        {"platen with message flag", 0x2000, [](PrePrintInputs& i) { i.caps[2] = 0x20; i.items[121] = Dword(0x2); i.messageFlags = 0x200000; }, 0},
        {"platen item without bit 1", 0x2000, [](PrePrintInputs& i) { i.caps[2] = 0x20; i.items[121] = Dword(0x1); }, 0},
        // 0x1000, 0x8000.
        {"over temperature", 0, [](PrePrintInputs& i) { i.caps[2] = 0x1000; i.items[130] = Dword(1); }, 0x1000},
        {"paper remaining", 0, [](PrePrintInputs& i) { i.caps[2] = 0x80000; i.items[162] = Dword(1); }, 0x8000},
        {"paper remaining 0", 0, [](PrePrintInputs& i) { i.caps[2] = 0x80000; i.items[162] = Dword(0); }, 0},
        // Additions.
        {"item 263", 0x1, [](PrePrintInputs& i) { i.items[263] = Dword(0x00010002); }, 0x00010003},
        {"MECWT", 0, [](PrePrintInputs& i) { i.mecwt = 1; }, 0x4000000},
        {"MECWT 0", 0, [](PrePrintInputs& i) { i.mecwt = 0; }, 0},
        {"short item read as missing", 0x8, [](PrePrintInputs& i) { i.modelFlags = 0x1000; i.items[110] = {1, 0}; i.items[112] = Status(1); }, 0},
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the row's name has to be attached for a failure to be
        // traced.
        SCOPED_TRACE(c.name);
        // New inputs for each row. Items, capabilities or the stm value left from the row before
        // would switch on other groups.
        PrePrintInputs in;
        c.arrange(in);
        EXPECT_EQ(UpdatePrePrintFlags(c.before, in), c.after);
    }
}

}  // namespace
}  // namespace kv::jobblocks
