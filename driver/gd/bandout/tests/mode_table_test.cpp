// The mode-table engine on tables made here, and the shipped tables through the print mode.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/mode_table.h"
#include "driver/gd/bandout/module_set.h"
#include "driver/gd/bandout/print_mode.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"

using namespace kv::bandout;
using kvtest::JobBlocks;
using kvtest::Kv470Job;
using kvtest::ModeChoice;
using kvtest::RealJobBlocks;
using kvtest::TestPlatform;

namespace {

// Checks how the engine turns linked tables into one list of keys and values, then what the print
// mode reads from the shipped tables. The engine tests write small tables as words into an
// in-memory finder and answer the engine's parameter queries from a map. The shipped tests build a
// print mode from job blocks over a real resource set and compare its state, or the text it
// throws. The last test checks the plane counts by themselves.
class Tables : public ResourceFinder {
public:
    void Put(int id, std::vector<int> words)
    {
        std::vector<std::uint8_t>& b = tables_[id];
        // Words are stored low byte first, so 30001 (0x7531) becomes 31 75 and -1 becomes FF FF. A
        // second Put for the same id would append to the table, while PutBytes replaces it.
        for (int w : words) {
            b.push_back(static_cast<std::uint8_t>(w & 0xFF));
            b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
        }
    }
    void PutBytes(int id, std::vector<std::uint8_t> b) { tables_[id] = std::move(b); }
    bool FindResource(int id, int type, ResourceView* out) const override
    {
        auto it = tables_.find(id);
        if (type != kModeTableType || it == tables_.end()) return false;
        out->data = it->second.data();
        out->size = it->second.size();
        return true;
    }

private:
    std::map<int, std::vector<std::uint8_t>> tables_;
};

// The map is copied into the query, so a temporary list of answers may be passed. A parameter that
// is not listed answers -1.
ModeQuery Answers(std::map<int, int> values)
{
    return [values](std::int32_t p) {
        auto it = values.find(p);
        return it == values.end() ? -1 : it->second;
    };
}

TEST(ModeTableEngine, ChainsConditionalTablesAndSelectors)
{
    Tables t;
    t.Put(30000, {5, 7, 30001});                 // key 5 = 7
    t.Put(30001, {0, 30100, 30002});             // conditional table 30100
    t.Put(30100, {0, 0, 3, 1, 2, 1, 40, 41,      // 3 rows, condition: parameter 1
                  9, 1, 2,                       // (9) -> no
                  4, 30200, 3,                   // (4) -> selector 30200, 3
                  -1, 8, 8});                    // (any)
    // Default 77, two dimensions, then for each its parameter, its count and its values: parameter
    // 2 with 10 to 12, parameter 3 with 20 to 23. The twelve results 50 to 61 follow, the first
    // dimension running fastest, so element 5 is 55.
    t.Put(30200, {77, 2, 2, 3, 10, 11, 12, 3, 4, 20, 21, 22, 23, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61});
    t.Put(30002, {5, 9, -1});                    // a second key 5: lookups give the first
    ModeTableEngine engine(t);
    // Parameter 2 = 12 (position 2 of 3), parameter 3 = 21 (position 1 of 4): element 2 + 3 * 1 = 5.
    auto list = engine.LoadModeTable(30000, Answers({{1, 4}, {2, 12}, {3, 21}}));
    ASSERT_TRUE(list);
    // Key 5 from 30000, keys 40 and 41 from the matching row, and the second key 5 from 30002. The
    // key 0 link to the conditional table is not an entry itself, and a repeated key is kept.
    ASSERT_EQ(list->Entries().size(), 4u);
    EXPECT_EQ(list->Lookup(5), 7);
    EXPECT_EQ(list->Lookup(40), 55);
    EXPECT_EQ(list->Lookup(41), 3);
    EXPECT_EQ(list->Lookup(99), -1);
    // A query value not among the selector's values gives its default; no row of the first kind.
    list = engine.LoadModeTable(30000, Answers({{1, 4}, {2, 13}, {3, 21}}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Lookup(40), 77);
    // 6 is neither 9 nor 4, so the row with -1 matches and gives 8 for both keys.
    list = engine.LoadModeTable(30000, Answers({{1, 6}}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Lookup(40), 8);
}

TEST(ModeTableEngine, SelectorEdges)
{
    Tables t;
    t.Put(30300, {5, 0});                        // no dimensions
    t.Put(30301, {5, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7});   // three dimensions
    t.Put(30302, {5, 1, 1, 2, 1, 2, 30303, 30303});  // its result is a selector again
    t.Put(30303, {6, 1, 1, 2, 1, 2, 30302, 30302});  // ... and back: a cycle
    ModeTableEngine engine(t);
    // With no dimensions the result is 0xFFFF and not the default 5; a missing selector gives
    // 0xFFFE. Both are values, unlike the two refusals below.
    EXPECT_EQ(engine.ResolveSelector(30300, Answers({})), 0xFFFF);
    EXPECT_EQ(engine.ResolveSelector(30999, Answers({})), 0xFFFE);
    EXPECT_FALSE(engine.ResolveSelector(30301, Answers({{1, 1}})));
    // Parameter 1 = 1 is the first position, whose element 30303 is a selector too, and that one
    // leads back to 30302. The engine has to give up here and not follow the ring for ever.
    EXPECT_FALSE(engine.ResolveSelector(30302, Answers({{1, 1}})));
}

TEST(ModeTableEngine, ChainFailures)
{
    Tables t;
    // The engine is built over an empty finder and still has to see the tables added below, so it
    // must look them up at load time.
    ModeTableEngine engine(t);
    // Key 0 with value 20000 is no table id.
    t.Put(30400, {0, 20000, -1});
    EXPECT_FALSE(engine.LoadModeTable(30400, Answers({})));
    // A missing record.
    t.Put(30401, {1, 1, 30402});
    EXPECT_FALSE(engine.LoadModeTable(30401, Answers({})));
    // A chain that comes back to itself.
    t.Put(30403, {1, 1, 30404});
    t.Put(30404, {2, 2, 30403});
    EXPECT_FALSE(engine.LoadModeTable(30403, Answers({})));
    // A record cut short, a conditional table whose rows run past its size.
    t.PutBytes(30405, {1, 0, 1});
    EXPECT_FALSE(engine.LoadModeTable(30405, Answers({})));
    t.Put(30406, {0, 30407, -1});
    // After the five header words, the parameter and the key, three rows of two words need six
    // words, but only 9 and 3 are there. A damaged conditional table fails the whole load, while
    // an absent one is passed over.
    t.Put(30407, {0, 0, 3, 1, 1, 1, 40, 9, 3});   // three rows declared, one present
    EXPECT_FALSE(engine.LoadModeTable(30406, Answers({})));
    // A conditional table that matches nothing, or is missing, adds nothing; the chain goes on.
    t.Put(30408, {0, 30409, 30410});
    // The single row wants parameter 1 = 3 and the query answers 2, so key 40 is never added.
    t.Put(30409, {0, 0, 1, 1, 1, 1, 40, 3, 9});
    t.Put(30410, {0, 30999, 30411});
    t.Put(30411, {6, 6, -1});
    auto list = engine.LoadModeTable(30408, Answers({{1, 2}}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Entries().size(), 1u);
    EXPECT_EQ(list->Lookup(6), 6);
}

TEST(ModeTableEngine, NinetyNineEntriesAndNoMore)
{
    for (int entries : {99, 100}) {
        Tables t;
        // One row without conditions, which matches whatever the query says, so the number of keys
        // alone decides. The hundredth entry fails the load; the list is not cut to 99.
        std::vector<int> table = {0, 0, 1, 0, entries};
        for (int k = 0; k < entries; ++k) table.push_back(100 + k);
        for (int k = 0; k < entries; ++k) table.push_back(k);
        t.Put(30500, {0, 30501, -1});
        t.Put(30501, table);
        ModeTableEngine engine(t);
        EXPECT_EQ(static_cast<bool>(engine.LoadModeTable(30500, Answers({}))), entries == 99) << entries;
    }
}

// ---- The shipped tables through the print mode ------------------------------------------------------

struct Shipped : ::testing::Test {
    TestPlatform platform;
    // Declared after the platform it is built from, so it is destroyed first.
    std::unique_ptr<CResourceSet> resources;
    void SetUp() override
    {
        platform.AddKv470Modules();
        const char* names[] = {"Thornbury.dll"};
        resources = std::make_unique<CResourceSet>(platform, names, 1);
    }
    std::unique_ptr<CPrintMode> Mode(const PRTSTRUCT& prt) { return std::make_unique<CPrintMode>(prt, *resources); }
};

TEST_F(Shipped, PrintModeKeysOfEveryMediaAndResolution)
{
    const struct {
        int h, v, key;
    } modes[] = {{720, 360, 64}, {720, 720, 80}, {1440, 720, 112}};
    // Two colour modes, three media and three resolutions make 18 jobs, each with its own blocks
    // and print mode.
    for (int colourMode : {0, 3})
        for (int media = 1; media <= 3; ++media)
            for (const auto& m : modes) {
                SCOPED_TRACE("colour mode " + std::to_string(colourMode) + ", media " + std::to_string(media) +
                             ", " + std::to_string(m.h) + " x " + std::to_string(m.v));
                // The blocks the job-parameter builder makes of the KV470's settings.
                std::string error;
                const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(Kv470Job{m.key, media, colourMode}, &error);
                ASSERT_TRUE(job) << error;
                const auto mode = Mode(*job->prt);
                const ModeState& s = mode->State();
                EXPECT_EQ(s.m11025, m.key);
                EXPECT_EQ(s.m11001, 1);
                EXPECT_EQ(s.m11012[2], 0);   // 11014
                EXPECT_EQ(s.m10000, media == 3 ? 23 : 18);
                EXPECT_EQ(s.m10002, media == 1 ? 0 : media == 2 ? 1 : 34);
                // Only colour mode 0 has a value here, one for each resolution key; colour mode 3
                // expects 0xFFFF at all three.
                EXPECT_EQ(s.m11000, colourMode == 0 ? (m.key == 64 ? 33 : m.key == 80 ? 34 : 35) : 0xFFFF);
                EXPECT_EQ(s.commandFlagsA, 24 * 256 + 5);
                EXPECT_EQ(s.commandFlagsB, 16 * 256 + 36);
                EXPECT_EQ(s.commandFlagsC, 40u * 256 + 4);
                EXPECT_EQ(s.m12000, 7);
                EXPECT_EQ(s.m12001, 2);
                EXPECT_EQ(s.m12002, 1);
                EXPECT_EQ(s.m12103, 1);
                EXPECT_EQ(s.m20000[0], 99);   // media code 0 is not in table 25000's list
            }
}

TEST_F(Shipped, LookUps)
{
    const struct {
        const char* what;
        int mediaCode;
        int bitsPerDot;
        int h, v;
        std::uint32_t firstFlags;
        int m20000, m11025, m10100;
    } cases[] = {
        {"media code 602", 602, 2, 1440, 720, 1, 137, 112, 6156},
        {"media code 652", 652, 2, 1440, 720, 1, 137, 112, 6156},
        {"media code 1000", 1000, 2, 1440, 720, 1, 99, 112, 6156},
        {"media code 9", 9, 2, 720, 720, 1, 0, 80, 3084},
        {"one bit per dot", 0, 1, 1440, 720, 1, 99, 0xFFFF, 6156},
        {"360 x 180, first flag bit 1", 0, 2, 360, 180, 3, 99, 0xFFFF, 1539},
        {"360 x 180", 0, 2, 360, 180, 1, 99, 0xFFFF, 1779},
        {"360 x 360", 0, 2, 360, 360, 1, 99, 0xFFFF, 1542},
    };
    for (const auto& c : cases) {
        // Fresh blocks for each case, with the fields under test overwritten before the print mode
        // reads them.
        JobBlocks job(ModeChoice{c.h, c.v, 2, 9, 7});
        job.prt.mediaCode = c.mediaCode;
        job.prt.bitsPerDot = c.bitsPerDot;
        job.prt.firstFlags = c.firstFlags;
        const auto mode = Mode(job.prt);
        // Follows the media code alone: 602 and 652 give 137, 9 gives 0, and both 0 and 1000 give
        // 99.
        EXPECT_EQ(mode->State().m20000[0], c.m20000) << c.what;
        // Needs a listed resolution and two bits per dot: 1440 x 720 gives 112, but 0xFFFF with
        // one bit per dot.
        EXPECT_EQ(mode->State().m11025, c.m11025) << c.what;
        // Follows the resolution, whatever the media code or bits per dot: the four cases at 1440
        // x 720 all give 6156. At 360 x 180 bit 1 of the first flag word also counts, giving 1539
        // when set and 1779 when clear.
        EXPECT_EQ(mode->State().m10100, c.m10100) << c.what;
    }
}

TEST_F(Shipped, RefusedJobs)
{
    const struct {
        const char* what;
        void (*change)(PRTSTRUCT&);
        const char* exception;
    } cases[] = {
        {"media type 4", [](PRTSTRUCT& p) { p.mediaType = 4; }, kLoadResourceException},
        {"600 x 600", [](PRTSTRUCT& p) { p.printResolutionX = p.printResolutionY = 600; }, kLoadResourceException},
        {"colour mode 9 with first flag bit 7 (no table 20540)", [](PRTSTRUCT& p) { p.firstFlags |= 0x80; },
         kLoadResourceException},
        {"colour mode 5", [](PRTSTRUCT& p) { p.colourMode = 5; }, kIllegalParameterException},
        {"colour mode 16", [](PRTSTRUCT& p) { p.colourMode = 16; }, kIllegalParameterException},
        {"first flag bit 5 without bit 4", [](PRTSTRUCT& p) { p.firstFlags |= 0x20; }, kIllegalParameterException},
        {"second flag word without bit 31", [](PRTSTRUCT& p) { p.secondFlags &= ~0x80000000u; },
         kIllegalParameterException},
        {"second flag bits 12 and 22", [](PRTSTRUCT& p) { p.secondFlags |= (1u << 12) | (1u << 22); },
         kIllegalParameterException},
    };
    for (const auto& c : cases) {
        // Each change is made to new blocks, so one refusal cannot hide behind another.
        JobBlocks job;
        c.change(job.prt);
        // Stays null if the job is accepted, and the comparison below then fails.
        const char* thrown = nullptr;
        try {
            Mode(job.prt);
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_STREQ(thrown, c.exception) << c.what;
    }
    // Bits 4 and 5 together are accepted.
    JobBlocks job;
    job.prt.firstFlags |= 0x30;
    EXPECT_NO_THROW(Mode(job.prt));
}

TEST(PlaneCount, ByColourMode)
{
    // Indexed by colour mode, 0 to 25. Mode 5 and modes 16 to 23 have no planes; 5 and 16 are
    // among the jobs refused above as illegal parameters.
    const int expected[26] = {1, 4, 3, 6, 7, 0, 7, 7, 6, 8, 8, 6, 7, 6, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7};
    for (int mode = 0; mode < 26; ++mode) EXPECT_EQ(PlaneCountOf(mode), expected[mode]) << mode;
}

}  // namespace
