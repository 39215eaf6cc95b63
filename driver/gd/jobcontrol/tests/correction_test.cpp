// Per-image correction: the set's parameters, the grouping of pieces into pictures, the group's
// run against a recording engine double (call order, analysis size, switched-off groups), red-eye
// removal through a module double, image records chained and drawn from corrected copies, and the
// same pieces through the real engine.
#include "driver/gd/jobcontrol/Correction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/correction/ac_corrector.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/RedEye.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/kit/accepting_output.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- the engine double: records every call, changes produced rows visibly ----
struct EngineLog {
    // Each double appends one text per call, so a test can compare both the arguments and the
    // order. The set's destructor logs here too, which is why some tests clear the list first.
    std::vector<std::string> calls;
    // Answers the doubles hand back. A test changes them before Run to steer the group: measure
    // goes out through DQuery, the others are plain return values.
    std::int32_t createResult = 0, sampleResult = 0, measure = 1, computeResult = 0, rowsResult = 0;
    JcPoint corrected{};   // the corrected picture's size the sampling gives (0: the analysis size)
    bool noEngine = false;
    // A copy, because DCreate only receives a pointer and the tests look at the values after Init
    // has returned.
    AcParams created{};
    // -1 means no engine was asked for yet; DCreate stores the 0 or 1 it was given.
    std::int32_t createdEnabled = -1;
};
// The engine table holds plain functions without a user pointer, so the doubles reach the current
// test's log through this global. WithDouble sets it; outside a test it is null and a call to a
// double would crash.
EngineLog* g_log = nullptr;
// Only their addresses matter: they serve as non-null handles for engine and context, and no
// double looks behind them.
int g_engineToken, g_contextToken;

// The arguments travel as long, so each format must use %ld even for 32-bit values. Text beyond
// 127 characters is cut.
std::string Fmt(const char* f, long a = 0, long b = 0, long c = 0, long d = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// With noEngine set it gives a null engine and the result 11, the case in which the set has to go
// on without correction. The parameters are logged before that, so they can be checked either way.
std::int32_t DCreate(std::int32_t, std::int32_t enabled, const AcParams* p, const AcParamData*, AcEngine** out)
{
    g_log->created = *p;
    g_log->createdEnabled = enabled;
    g_log->calls.push_back("create");
    *out = g_log->noEngine ? nullptr : reinterpret_cast<AcEngine*>(&g_engineToken);
    return g_log->noEngine ? 11 : 0;
}
std::int32_t DDestroy(AcEngine* e)
{
    // A null engine leaves no entry, so the number of "destroy" entries equals the number of real
    // engines given back.
    if (e) g_log->calls.push_back("destroy");
    return e ? 0 : -1;
}
// Only b is logged, as it tells a query with automatic correction from one without. The remaining
// outputs are a fixed 1, so measure is the one answer a test can vary.
std::int32_t DQuery(std::int32_t* f, std::int32_t* a, std::int32_t* measure, std::int32_t* c, std::int32_t* d, std::int32_t,
                    std::int32_t b, const AcParams*, std::int32_t)
{
    g_log->calls.push_back(Fmt("query b=%ld", b));
    *f = *a = *c = *d = 1;
    *measure = g_log->measure;
    return 0;
}
std::int32_t DOpen(AcEngine*, const AcParams*, AcContext** out)
{
    g_log->calls.push_back("open");
    *out = reinterpret_cast<AcContext*>(&g_contextToken);
    return 0;
}
// Logs the mode and the analysis size, which is the size of the whole group and not of one piece:
// strips of 400x150 and 400x250 give "sample M=1 400x400".
std::int32_t DSample(AcContext*, std::int32_t mode, const AcImage* a, AcImage* page, std::int32_t*, std::int32_t, std::int32_t*,
                     std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t, std::int32_t)
{
    g_log->calls.push_back(Fmt("sample M=%ld %ldx%ld", mode, a->width, a->height));
    // Both assignments hang on the if through the comma. The test is for non-zero and not for
    // positive, so a size such as {-1200, 0} is passed on as a broken engine answer, while {0, 0}
    // leaves the caller's size as it was.
    if (g_log->corrected.x != 0) page->width = g_log->corrected.x, page->height = g_log->corrected.y;
    return g_log->sampleResult;
}
// The closing call is logged without place or size, so n pieces show as n lines with coordinates
// and one "compute final".
std::int32_t DCompute(AcContext*, std::int32_t x, std::int32_t y, const AcImage* d, const std::uint8_t*, std::int32_t final)
{
    if (final) g_log->calls.push_back("compute final");
    else g_log->calls.push_back(Fmt("compute %ld,%ld %ldx%ld", x, y, d->width, d->height));
    return g_log->computeResult;
}
std::int32_t DRows(AcContext*, std::int32_t x, std::int32_t y, const AcImage* d, const std::uint8_t*)
{
    g_log->calls.push_back(Fmt("rows %ld,%ld %ldx%ld", x, y, d->width, d->height));
    return g_log->rowsResult;
}
std::int32_t DProduce(AcContext*, const AcImage* d, std::uint8_t* out, std::int32_t x, std::int32_t y)
{
    g_log->calls.push_back(Fmt("produce %ld,%ld %ldx%ld", x, y, d->width, d->height));
    // Fills stride times height bytes, so the caller's buffer must hold the padded rows. The value
    // 0x5A differs from the pieces' own 0x80 and from DApply's 0x33, so one byte tells which path
    // made a copy.
    std::memset(out, 0x5A, static_cast<std::size_t>(d->stride) * d->height);
    return 0;
}
std::int32_t DApply(AcContext*, const AcImage* in, const std::uint8_t*, const AcImage*, std::uint8_t* out)
{
    g_log->calls.push_back("apply");
    // 0x33 marks rows from the direct conversion, as against 0x5A from DProduce.
    std::memset(out, 0x33, static_cast<std::size_t>(in->stride) * in->height);
    return 0;
}
// Logs the size alone; the place is dropped, so two groups of equal size leave equal lines.
std::int32_t DRelease(AcContext*, std::int32_t, std::int32_t, std::int32_t w, std::int32_t h)
{
    g_log->calls.push_back(Fmt("release %ldx%ld", w, h));
    return 0;
}
std::int32_t DClose(AcContext*)
{
    g_log->calls.push_back("close");
    return 0;
}
void DReset(AcContext*) { g_log->calls.push_back("reset dither"); }
// The table is filled by position, so the order here must follow the member order of
// JcCorrectionEngine. Exchanging two entries of the same signature would compile and mix up the
// log.
const JcCorrectionEngine kDouble{DCreate, DDestroy, DQuery,   DOpen,    DSample, DCompute,
                                 DRows,   DProduce, DApply,   DRelease, DClose,  DReset};

// Fixture for the tests with the double. The log is a member, so each test starts with default
// answers and an empty list.
struct WithDouble : ::testing::Test {
    EngineLog log;
    void SetUp() override { g_log = &log; }
    // Runs after the test body, so sets that are local to the body have already logged their
    // closing calls by then.
    void TearDown() override { g_log = nullptr; }
    // Returns the calls that start with the prefix, in their order. Such a list proves the order
    // within one kind of call only; order between kinds needs log.calls itself. "compute" also
    // matches "compute final".
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const auto& c : log.calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

// ---- pieces ----
struct Piece : JcCorrectionImage {
    // Filled once by the constructor and handed out as a copy, so nothing the set does with its
    // geometry changes this one.
    Geometry g;
    Bytes block;   // header + rows (24 bits)
    // PiecePixels gives out the address of this word, so bits such as kImageSampled that the run
    // sets can be read here afterwards.
    std::uint32_t flags = 0;
    bool redEyeDone = false;
    // The defaults describe the ordinary case: no source identity, a plain copy (0xCC) and format
    // 5, the 24-bit one. The tests vary one of them at a time.
    Piece(RecordRect dest, std::int32_t sw, std::int32_t sh, std::uint32_t identity = 0, std::uint8_t rop = 0xCC,
          std::uint16_t format = 5)
    {
        g.dest = dest;
        g.sw = sw, g.sh = sh;
        g.dw = dest.right - dest.left, g.dh = dest.bottom - dest.top;
        // Scale in units of 1/50000, rounded to nearest: 300 on 300 gives 50000, one row drawn 3
        // high gives 150000. The product is 64 bits wide because a width above 42949 times 50000
        // no longer fits 32. A zero source size gives 0 instead of a division by zero.
        g.scaleX = sw ? static_cast<std::int32_t>((std::int64_t{g.dw} * 50000 + sw / 2) / sw) : 0;
        g.scaleY = sh ? static_cast<std::int32_t>((std::int64_t{g.dh} * 50000 + sh / 2) / sh) : 0;
        g.rop = rop;
        g.format = format;
        g.identity = identity;
        // Rows are padded to a multiple of four bytes: 239 pixels take 717 bytes and a stride of
        // 720, 400 take exactly 1200. The 24-bit size is used whatever the format says.
        const std::int32_t stride = (3 * sw + 3) / 4 * 4;
        // The pixels are 0x80 throughout, so any byte a double or the module writes stands out.
        // The 28 header bytes are zeroed next.
        block.assign(28 + static_cast<std::size_t>(stride) * sh, 0x80);
        std::memset(block.data(), 0, 28);
        // Only the format at byte 0 and the stride at byte 12 are filled in; width and height in
        // the header stay zero. These are the offsets Picture uses as well.
        block[0] = static_cast<std::uint8_t>(format);
        std::memcpy(block.data() + 12, &stride, 4);
    }
    // The set learns place, size, scale, raster operation and identity through this call, so a
    // Piece can stand in for an image record.
    bool PieceGeometry(Geometry* out) const override
    {
        *out = g;
        return true;
    }
    // Hands out pointers into block and not a copy, so what red-eye removal writes can be seen in
    // the piece later. The size excludes the 28 header bytes.
    bool PiecePixels(Pixels* px) override
    {
        std::int32_t stride;
        std::memcpy(&stride, block.data() + 12, 4);
        *px = {block.data(), block.data() + 28, block.size() - 28, stride, &flags};
        return true;
    }
    // The mark lives in the piece and not in the set, so it outlasts the set and a later set can
    // skip the removal.
    bool RedEyeDone() const override { return redEyeDone; }
    void SetRedEyeDone() override { redEyeDone = true; }
};

// Owns the pieces of one test page and feeds them to a set.
struct Page {
    // Held by pointer, so a piece keeps its address when the vector grows. References returned by
    // Add and the raw pointers inside a set depend on that.
    std::vector<std::unique_ptr<Piece>> pieces;
    Piece& Add(RecordRect dest, std::int32_t sw, std::int32_t sh, std::uint32_t identity = 0, std::uint8_t rop = 0xCC,
               std::uint16_t format = 5)
    {
        pieces.push_back(std::make_unique<Piece>(dest, sw, sh, identity, rop, format));
        return *pieces.back();
    }
    // Asks IsEligible first and appends only what it accepts, so m_nImages counts the accepted
    // pieces. The set gets raw pointers while the page keeps ownership, so the pieces must still
    // exist when the set runs.
    void ChainInto(CCorrectionSet& set)
    {
        for (auto& p : pieces)
            if (set.IsEligible(*p)) set.Append(p.get());
    }
    // Group numbers in the order the pieces were added, including those the set refused. After a
    // run the first group is -1 and the second -2; the tests write 0 back before they use a piece
    // again.
    std::vector<std::int32_t> Groups() const
    {
        std::vector<std::int32_t> out;
        for (auto& p : pieces) out.push_back(p->m_nGroup);
        return out;
    }
};

// Init with everything neutral but level, mode and flags: 360 dpi, type 0, kind 1, no options.
// Init returns the set itself, which this passes on as a reference.
CCorrectionSet& Plain(CCorrectionSet& set, std::int16_t level = 0, std::int16_t mode = 6, std::int32_t flags = 0)
{
    return *set.Init(360, level, mode, 0, 1, 0, flags, nullptr);
}

// ---- parameters ----
TEST_F(WithDouble, InitMapsTheJobValuesIntoTheEngineParameters)
{
    // One row holds the job's values followed by what the engine must receive. The names without
    // "want" are arguments of Init, in its order apart from resolution and level.
    struct Case {
        std::int16_t mode;
        std::int32_t type, kind;
        std::uint16_t options;
        std::int32_t flags;
        std::int32_t wantMode, wantType, wantKind, wantOption;
    };
    // Second row traced: mode 1, type 3, kind 3, option 1 arrive as mode 1, interpolation 3,
    // sharpness 10, filter level 1. Modes 2 and 3 change places, and 13 becomes -1. Option bit
    // 0x40 counts only together with bit 1: 0x41 gives level 2, 0x40 alone gives 0.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 0, 0, 0},       {1, 3, 3, 1, 0, 1, 3, 10, 1},     {2, 4, 2, 0x41, 0, 3, -1, 5, 2},
        {3, -1, 0, 0x40, 0, 2, -1, 5, 0},  {12, 2, 1, 1, 0, 12, 2, 0, 1},    {13, 0, 1, 0, 0, -1, 0, 0, 0},
        {6, 0, 1, 1, 2, -1, -1, 0, 0},     // strict: no automatic correction
    };
    // A new set for each row, since Init is what creates the engine and overwrites log.created.
    for (const Case& c : cases) {
        CCorrectionSet set(&kDouble);
        set.Init(360, 5, c.mode, c.type, c.kind, c.options, c.flags, nullptr);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(log.created.header, 56);
        EXPECT_EQ(log.created.mode, c.wantMode);
        EXPECT_EQ(log.created.interpolation, c.wantType);
        EXPECT_EQ(log.created.sharpness, c.wantKind);
        EXPECT_EQ(log.created.filterLevel, c.wantOption);
        EXPECT_EQ(log.created.reserved9, 1);
        // The level passed is 5, with bit 15 clear, so the engine is made enabled.
        EXPECT_EQ(log.createdEnabled, 1);
    }
    // The level's bit 15: the engine is made with the flag clear, the set keeps it.
    CCorrectionSet set(&kDouble);
    // The cast is needed because 0x8003 does not fit a signed 16-bit number; as int16 it is
    // negative. The engine gets level 3 and enabled 0.
    set.Init(600, static_cast<std::int16_t>(0x8003), 6, 0, 1, 0, 0, nullptr);
    EXPECT_EQ(log.created.reserved1, 3);
    EXPECT_EQ(log.createdEnabled, 0);
    EXPECT_EQ(set.m_params.reserved1, 0x8003);
    // Resolutions are kept in the upper 16 bits: 600 is 0x258, so 600 shifted by 16 is 0x2580000.
    // ResolutionClass works in the same form and takes 179 down to 120 (0x78), while 720 stays
    // 720.
    EXPECT_EQ(set.m_nResolution, 0x2580000u);
    EXPECT_EQ(CCorrectionSet::ResolutionClass(179u << 16), 0x780000u);
    EXPECT_EQ(CCorrectionSet::ResolutionClass(720u << 16), 0x2D00000u);
}

TEST_F(WithDouble, PixelFormatsUpToThreeAndStrictNonCopiesAreNotCollected)
{
    Page page;
    // Ten plain copies, one for each format from 0 to 9, then one piece with another raster
    // operation in a good format. A set without the strict flag accepts that last one.
    for (std::uint16_t f = 0; f <= 9; ++f) page.Add({0, 0, 10, 10}, 10, 10, 0, 0xCC, f);
    page.Add({0, 0, 10, 10}, 10, 10, 0, 0x66, 5);
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    EXPECT_EQ(set.m_nImages, 5u) << "formats 4-7 and the non-copy; 8 and 9 have no known depth";
    // A piece placed beyond any page.
    Page far;
    // The left edge lies 2^30 units to the left of the page, so the piece is refused for its place
    // although its format and raster operation are fine.
    far.Add({-(1 << 30), 0, 10, 10}, 10, 10);
    CCorrectionSet farSet(&kDouble);
    Plain(farSet);
    far.ChainInto(farSet);
    EXPECT_EQ(farSet.m_nImages, 0u);
    CCorrectionSet strict(&kDouble);
    // Flag 2 makes the set strict: of the two pieces that follow, the 0x66 one is refused and the
    // 0xCC one is taken.
    Plain(strict, 0, 6, 2);
    Page again;
    again.Add({0, 0, 10, 10}, 10, 10, 0, 0x66, 5);
    again.Add({0, 0, 10, 10}, 10, 10, 0, 0xCC, 5);
    again.ChainInto(strict);
    EXPECT_EQ(strict.m_nImages, 1u);
}

// ---- grouping ----
TEST_F(WithDouble, ThreeHundredOnePixelStripsOfOneSourceFormOneColumn)
{
    Page page;
    // Strip i covers page row 50 + i, and all share identity 42. Together they span rows 50 to
    // 350, the rectangle checked below.
    for (int i = 0; i < 300; ++i) page.Add({100, 50 + i, 500, 51 + i}, 400, 1, 42);
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    // Starts at -1, a value Run does not give here, so an untouched result would show.
    std::int32_t result = -1;
    ASSERT_EQ(set.Run(nullptr, &result, 0), 1);
    EXPECT_EQ(result, 1) << "a clean arrangement";
    for (auto v : page.Groups()) ASSERT_EQ(v, -1);
    ASSERT_NE(set.m_ppGroups[0], nullptr);
    EXPECT_EQ(set.m_ppGroups[1], nullptr);
    EXPECT_TRUE(set.m_ppGroups[0]->m_dwArrangement & kArrangeColumn);
    EXPECT_EQ(set.m_ppGroups[0]->m_rcGroup, (RecordRect{100, 50, 500, 350}));
    EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=1 400x300"}) << "the picture analysed once, 300 rows";
    // One call for each of the 300 strips, and the final one.
    EXPECT_EQ(Calls("compute").size(), 301u);
    EXPECT_EQ(Calls("rows").size(), 300u);
    // Rows are counted from the group's top and not the page's: the last strip lies at page row
    // 349, and 349 - 50 = 299.
    EXPECT_EQ(Calls("rows")[299], "rows 0,299 400x1");
}

TEST_F(WithDouble, StripsOfDifferentSourcesWithAlternatingStretchStillCountAsOneScale)
{
    Page page;
    std::int32_t y = 0;
    for (int i = 0; i < 10; ++i) {
        // One source row drawn 2 or 3 rows high gives scales of 100000 and 150000 in turn. That is
        // the rounding of a stretch by 2.5, and it must not split the column.
        const std::int32_t h = (i % 2) ? 3 : 2;
        // Each strip has its own identity, so here they can be joined by place and scale only,
        // unlike the strips of the test before.
        page.Add({0, y, 300, y + h}, 300, 1, 100 + i);
        y += h;
    }
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    std::int32_t result = -1;
    ASSERT_EQ(set.Run(nullptr, &result, 0), 1);
    for (auto v : page.Groups()) EXPECT_EQ(v, -1);
    EXPECT_EQ(result, 1);
}

// Pieces join when they touch or leave a gap of 1; a gap of 2 starts a new group, as does another
// raster operation. An L shape stays one group, but its arrangement is not clean, so the result is
// 0.
TEST_F(WithDouble, GroupingByTouchRasterOperationAndShape)
{
    struct Case {
        const char* name;
        std::vector<std::pair<RecordRect, std::uint8_t>> pieces;
        std::vector<std::int32_t> groups;
        std::int32_t result;   // of the last group
    };
    const Case cases[] = {
        {"side by side, gap of 1", {{{0, 0, 300, 300}, 0xCC}, {{301, 0, 601, 300}, 0xCC}}, {-1, -1}, 1},
        {"side by side, gap of 2", {{{0, 0, 300, 300}, 0xCC}, {{302, 0, 602, 300}, 0xCC}}, {-1, -2}, 1},
        {"raster-operation mismatch", {{{0, 0, 300, 300}, 0xCC}, {{300, 0, 600, 300}, 0x66}}, {-1, -2}, 0},
        {"an L shape",
         {{{0, 0, 300, 300}, 0xCC}, {{300, 0, 600, 300}, 0xCC}, {{0, 300, 300, 600}, 0xCC}},
         {-1, -1, -1},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        // Source and destination are both 300 x 300, so every scale is equal and only place and
        // raster operation can decide the grouping.
        for (auto& [rect, rop] : c.pieces) page.Add(rect, 300, 300, 0, rop);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        std::int32_t result = -1;
        ASSERT_EQ(set.Run(nullptr, &result, 0), 1);
        EXPECT_EQ(page.Groups(), c.groups);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(WithDouble, TheGroupArrayHoldsTheImageCountOrAtLeast1024)
{
    // One count below the minimum and one above it: 10 pieces give a capacity of 1024, 1500 give
    // 1500.
    for (std::uint32_t n : {10u, 1500u}) {
        Page page;
        for (std::uint32_t i = 0; i < n; ++i)
            page.Add({static_cast<std::int32_t>(i) * 10, 0, static_cast<std::int32_t>(i) * 10 + 5, 5}, 5, 5);
        // The pieces are 5 wide and start every 10 units. The gap of 5 keeps them apart, so the
        // last one gets group -n and the larger count fills the whole array.
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        // Run takes a null result pointer when the caller does not need the arrangement's outcome.
        ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
        EXPECT_EQ(set.m_nGroupCapacity, std::max(n, 1024u));
        EXPECT_EQ(page.pieces.back()->m_nGroup, -static_cast<std::int32_t>(n)) << "every piece its own group";
    }
}

// ---- the group's run ----
TEST_F(WithDouble, TwoStripsOfOnePhotographAreAnalysedOnceAndCorrectedAtTheirOwnPlace)
{
    Page page;
    Piece& top = page.Add({0, 0, 400, 150}, 400, 150, 7);
    Piece& bottom = page.Add({0, 150, 400, 400}, 400, 250, 7);
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=1 400x400"});
    // Each strip is computed at its offset inside the group, and the final call comes once, after
    // the last strip.
    EXPECT_EQ(Calls("compute"), (std::vector<std::string>{"compute 0,0 400x150", "compute 0,150 400x250", "compute final"}));
    EXPECT_EQ(Calls("rows"), (std::vector<std::string>{"rows 0,0 400x150", "rows 0,150 400x250"}));
    EXPECT_TRUE(top.flags & kImageSampled);
    EXPECT_TRUE(bottom.flags & kImageRowsRegistered);
    // The piece holds a plain pointer to a group that the set owns, so it is valid only as long as
    // the set is.
    ASSERT_EQ(bottom.m_pGroup, set.m_ppGroups[0].get());
    auto copy = bottom.m_pGroup->ApplyCorrectionRows(&bottom, bottom.m_geo);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(Calls("produce"), std::vector<std::string>{"produce 0,150 400x250"});
    // The copy has the same form as the source block: a 28-byte header, then 250 rows of 1200
    // bytes (400 pixels of three bytes).
    EXPECT_EQ(copy->size(), 28u + 1200u * 250u);
    EXPECT_EQ((*copy)[28], 0x5A) << "the corrected rows";
    // Elements 2 and 3 are the right and bottom edge of the source rectangle to use with the copy
    // in place of the piece's own.
    EXPECT_EQ(bottom.m_rcReplacement[2], 400);
    EXPECT_EQ(bottom.m_rcReplacement[3], 250);
    // A second run finds the pieces sampled and registered already: nothing again.
    log.calls.clear();
}

TEST_F(WithDouble, ACorrectedCopyFitsTheCorrectedPictureAndWhatThePrinterPrints)
{
    struct Case {
        const char* what;
        // The strip's place grows with the picture: 1200 over 400 is 3, so row 150 becomes 450 and
        // 400x250 becomes 1200x750.
        JcPoint corrected;      // the engine's corrected picture of the 400 x 400 photograph
        std::int32_t drawnWidth;   // the bottom strip's width as drawn (its group's place: 400)
        const char* produced;   // the produce call, or nullptr: no copy
    } cases[] = {
        {"enlarged three times by the engine", {1200, 1200}, 400, "produce 0,450 1200x750"},
        {"as large as the analysis", {0, 0}, 400, "produce 0,150 400x250"},
        {"a strip drawn over a thousand times its group's place", {0, 0}, 400000, nullptr},
        {"wider than 36 in at 720 dpi across and along", {30000, 30000}, 400, nullptr},
        {"longer than 129 in at 720 dpi", {1200, 100000}, 400, nullptr},
        {"no corrected picture at all", {-1200, 0}, 400, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row's set was destroyed at the end of its turn, so this also drops its
        // closing calls. g_log stays valid because the object is assigned and not replaced.
        log = EngineLog{};
        log.corrected = c.corrected;
        Page page;
        page.Add({0, 0, 400, 150}, 400, 150, 7);
        Piece& bottom = page.Add({0, 150, 400, 400}, 400, 250, 7);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
        ASSERT_NE(bottom.m_pGroup, nullptr);
        // A changed copy, so the group was formed with the true geometry and only the drawing
        // differs. Width and right edge are changed together to keep them consistent.
        JcCorrectionImage::Geometry drawn = bottom.m_geo;
        drawn.dw = c.drawnWidth;
        drawn.dest.right = drawn.dest.left + c.drawnWidth;
        // -1 is a marker: where no copy is made it must still be there, which shows the
        // replacement rectangle is written only on success.
        bottom.m_rcReplacement[2] = bottom.m_rcReplacement[3] = -1;
        auto copy = bottom.m_pGroup->ApplyCorrectionRows(&bottom, drawn);
        if (c.produced == nullptr) {
            EXPECT_FALSE(copy.has_value());
            // The size is refused before the engine is asked for rows, not after.
            EXPECT_TRUE(Calls("produce").empty());
            EXPECT_EQ(bottom.m_rcReplacement[2], -1) << "the piece keeps its own source rectangle";
        } else {
            ASSERT_TRUE(copy.has_value());
            EXPECT_EQ(Calls("produce"), std::vector<std::string>{c.produced});
        }
    }
    // The limits are inclusive. A picture may be as long as the larger limit in one direction if
    // the other stays within the smaller one; one pixel too many in both directions fails the
    // second check, and one too many in length fails the third.
    EXPECT_TRUE(FitsCorrectedPicture(kMaxCorrectedAlong, kMaxCorrectedAcross, kMaxCorrectedAlong, kMaxCorrectedAlong));
    EXPECT_FALSE(FitsCorrectedPicture(kMaxCorrectedAcross + 1, kMaxCorrectedAcross + 1, kMaxCorrectedAlong, kMaxCorrectedAlong));
    EXPECT_FALSE(FitsCorrectedPicture(kMaxCorrectedAcross, kMaxCorrectedAlong + 1, kMaxCorrectedAlong + 1, kMaxCorrectedAlong + 1));
}

TEST_F(WithDouble, APictureOf239PixelsIsSwitchedOffAndRegisteredAtDrawing)
{
    Page page;
    Piece& p = page.Add({0, 0, 239, 400}, 239, 400);
    CCorrectionSet set(&kDouble);
    // Mode 7 with level 0: automatic correction is asked for at first and dropped because of the
    // picture's small width.
    Plain(set, 0, 7);
    page.ChainInto(set);
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    const auto queries = Calls("query");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[1], "query b=0") << "asked again without automatic correction";
    EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=0 239x400"});
    EXPECT_TRUE(Calls("rows").empty()) << "no rows registered at the run";
    CCorrectionGroup* group = set.m_ppGroups[0].get();
    // Bit 0 of the state marks the group as switched off. It still has a context and can still
    // correct, but its rows are registered piece by piece at drawing.
    EXPECT_TRUE(group->m_dwState & 1);
    ASSERT_TRUE(group->ApplyCorrectionRows(&p, p.m_geo).has_value());
    EXPECT_EQ(Calls("rows"), std::vector<std::string>{"rows 0,0 239x400"});
    // Counted while the set is still alive, so this release belongs to the piece and not to the
    // set's own clean-up.
    EXPECT_EQ(Calls("release").size(), 1u) << "the rows go back after the piece";
}

TEST_F(WithDouble, ALevelWithItsFlagSamplesInModeZero)
{
    Page page;
    page.Add({0, 0, 400, 400}, 400, 400);
    CCorrectionSet set(&kDouble);
    // Bit 15 of the level turns automatic correction off from the start, so there is a single
    // query with b=0, where the 239-pixel picture needs two.
    Plain(set, static_cast<std::int16_t>(0x8001));
    page.ChainInto(set);
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Calls("query"), std::vector<std::string>{"query b=0"});
    EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=0 400x400"});
}

TEST_F(WithDouble, NoEngineCorrectsNothingAndDirectCorrectionConvertsRows)
{
    {
        // The inner block ends the first set before the log is replaced, so its calls do not reach
        // the second half.
        log.noEngine = true;
        Page page;
        Piece& p = page.Add({0, 0, 400, 400}, 400, 400);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
        // Grouping works without an engine; only the pointer to a group is withheld, and that is
        // what makes a piece draw its own pixels.
        EXPECT_EQ(p.m_nGroup, -1);
        EXPECT_EQ(p.m_pGroup, nullptr) << "drawn uncorrected";
        EXPECT_TRUE(Calls("open").empty());
    }
    log = EngineLog{};
    // This sampling result together with a measure of 0 leads to a direct group: rows go through
    // the engine's apply call and nothing is produced from an analysis. A non-zero result is
    // therefore not a failure in itself.
    log.sampleResult = 0x10000;
    log.measure = 0;
    Page page;
    Piece& p = page.Add({0, 0, 400, 400}, 400, 400);
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    CCorrectionGroup* group = p.m_pGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->m_dwFlags & kGroupDirect);
    auto copy = group->ApplyCorrectionRows(&p, p.m_geo);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ((*copy)[28], 0x33);
    EXPECT_EQ(Calls("apply").size(), 1u);
}

// A direct correction starts the dither noise anew only for a group with a piece that is not a
// plain copy, and does so before the rows are converted.
TEST_F(WithDouble, DirectCorrectionResetsTheDitherNoiseForGroupsThatAreNotPlainCopies)
{
    struct Case {
        std::uint8_t rop;
        std::vector<std::string> calls;
    };
    // Both raster operations other than the plain copy must give the reset, and it must stand
    // before "apply".
    const Case cases[] = {
        {kRopPlainCopy, {"apply"}},
        {0x66, {"reset dither", "apply"}},
        {0x88, {"reset dither", "apply"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rop));
        log = EngineLog{};
        log.sampleResult = 0x10000;
        log.measure = 0;
        Page page;
        Piece& p = page.Add({0, 0, 400, 400}, 400, 400, 0, c.rop);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
        ASSERT_NE(p.m_pGroup, nullptr);
        // Without this check a group that took the analysed path would fail further down with a
        // misleading list of calls.
        ASSERT_TRUE(p.m_pGroup->m_dwFlags & kGroupDirect);
        // Remembers where drawing begins. Everything logged from here on is compared, so an extra
        // call fails the test as much as a missing one.
        const std::size_t before = log.calls.size();
        ASSERT_TRUE(p.m_pGroup->ApplyCorrectionRows(&p, p.m_geo).has_value());
        EXPECT_EQ(std::vector<std::string>(log.calls.begin() + before, log.calls.end()), c.calls);
    }
}

// The linked engine's reset clears the generator value and row counter of the transform the
// direct conversion runs through, and leaves contexts without one alone.
TEST(CorrectionWithEngine, TheDitherNoiseResetClearsTheContextsTransform)
{
    JcResetDitherNoise(nullptr);
    // The context is built up level by level, and the reset is tried at each stage: null, no
    // pipeline, no transform. Each must return without touching anything.
    AcContext bare;
    JcResetDitherNoise(&bare);   // no pipeline
    bare.tables.preparedLut = std::make_unique<AcColorPipeline>();
    JcResetDitherNoise(&bare);   // a pipeline without its transform
    bare.tables.preparedLut->transform = std::make_unique<AcTransform>();
    AcTransform& t = *bare.tables.preparedLut->transform;
    // Non-zero start values, so that clearing can be seen. The width is set as well, to show that
    // the reset leaves other fields alone.
    t.seed = 0x9E3779B9u;
    t.rowCounter = 7;
    t.width = 64;
    // The table handed out for the real engine must carry this very function, as the set calls it
    // through the table only.
    EXPECT_EQ(JcLinkedEngine().ResetDitherNoise, &JcResetDitherNoise);
    JcLinkedEngine().ResetDitherNoise(&bare);
    EXPECT_EQ(t.seed, 0u);
    EXPECT_EQ(t.rowCounter, 0);
    EXPECT_EQ(t.width, 64) << "only the noise state";
}

TEST_F(WithDouble, TheSetsReleaseReturnsRowsAndClosesEveryContext)
{
    {
        Page page;
        page.Add({0, 0, 400, 400}, 400, 400);
        // 600 units away from the first piece, so the page gives two groups and two contexts.
        page.Add({1000, 0, 1400, 400}, 400, 400);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
        // Forgets the run. What follows comes from the set's destructor at the closing brace,
        // where the set goes before the page because it was declared after it.
        log.calls.clear();
    }
    // The engine goes first, then each group returns its rows before it closes its context.
    // Closing first would leave the release without a context.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"destroy", "release 400x400", "close", "release 400x400", "close"}));
}

// ---- red eye ----
struct RedEyeModule : JcModuleLoader {
    // The module's entries are plain functions without a context argument, so they find the test's
    // object through this pointer.
    static RedEyeModule* current;
    std::vector<std::string> calls;
    // Find looks names up here, so a test can clear the map to play a module that lacks its
    // entries.
    std::map<std::string, void*> entries;
    bool loadable = true;
    // The constructor saves the module that was current and the destructor puts it back, so a
    // second module can live inside the scope of the first.
    RedEyeModule* previous;
    RedEyeModule() : previous(current)
    {
        current = this;
        entries = {{"DRVRedEye_LoadDLL", reinterpret_cast<void*>(&LoadDll)},
                   {"DRVRedEye_InitializeJob", reinterpret_cast<void*>(&Init)},
                   {"DRVRedEye_TerminateJob", reinterpret_cast<void*>(&Terminate)},
                   {"DRVRedEye_FreeDLL", reinterpret_cast<void*>(&FreeDll)},
                   {"DRVRedEye_Start", reinterpret_cast<void*>(&Start)},
                   {"DRVRedEye_SetImage", reinterpret_cast<void*>(&SetImage)},
                   {"DRVRedEye_AutoRemove", reinterpret_cast<void*>(&AutoRemove)},
                   {"DRVRedEye_End", reinterpret_cast<void*>(&End)}};
    }
    ~RedEyeModule() override { current = previous; }
    void* Load(const std::u16string& path) override
    {
        // The expected path is the ini file's folder, C:\drv\, joined with the file name
        // DriverInfo gives. Any other path shows as "load elsewhere" in the list.
        calls.push_back(path == u"C:\\drv\\redeye.dll" ? "load" : "load elsewhere");
        // The handle needs only to be non-null, as Find and Free ignore it.
        return loadable ? this : nullptr;
    }
    void* Find(void*, const char* name) override
    {
        auto it = entries.find(name);
        return it == entries.end() ? nullptr : it->second;
    }
    bool Free(void*) override
    {
        calls.push_back("free library");
        return true;
    }
    // The comma runs push_back and then yields 0, the success value; push_back itself returns
    // nothing.
    static std::int32_t JC_CALL LoadDll(const char16_t*) { return current->calls.push_back("LoadDLL"), 0; }
    static std::int32_t JC_CALL Init(std::int32_t) { return current->calls.push_back("InitializeJob"), 0; }
    static std::int32_t JC_CALL Terminate(std::int32_t) { return current->calls.push_back("TerminateJob"), 0; }
    static std::int32_t JC_CALL FreeDll() { return current->calls.push_back("FreeDLL"), 0; }
    static std::int32_t JC_CALL Start(void** h, std::int32_t w, std::int32_t hgt, std::int32_t, std::int32_t)
    {
        *h = current;
        return current->calls.push_back(Fmt("Start %ldx%ld", w, hgt)), 0;
    }
    static std::int32_t JC_CALL SetImage(void*, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t, std::uint8_t* px)
    {
        // The pieces are filled with 0x80, so a 0 in the first pixel byte proves that the module
        // worked on the piece's own memory.
        px[0] = 0;   // marks the pixels it removes
        return current->calls.push_back(Fmt("SetImage %ld,%ld %ldx%ld", x, y, w, h)), 0;
    }
    static std::int32_t JC_CALL AutoRemove(void*) { return current->calls.push_back("AutoRemove"), 0; }
    // Takes the address of the handle and clears it, the counterpart of Start, which fills it in.
    static std::int32_t JC_CALL End(void** h)
    {
        *h = nullptr;
        return current->calls.push_back("End"), 0;
    }
};
RedEyeModule* RedEyeModule::current = nullptr;

// A profile reader that knows a single key; for all others it returns the caller's fallback, as
// for an entry that is absent.
ProfileReader DriverInfo()
{
    return [](const std::u16string&, const std::u16string& key, const std::u16string& fallback,
              const std::u16string&) -> std::u16string { return key == u"RedEyeModule" ? u"redeye.dll" : fallback; };
}

TEST_F(WithDouble, RedEyeRemovalRunsInItsOrderOncePerPicture)
{
    // Declared outside the inner block so that it outlives redEye; the unloading calls come from
    // redEye's destructor and are read afterwards.
    RedEyeModule module;
    {
        CRedEye redEye(&module);
        ASSERT_EQ(redEye.Load(u"C:\\drv\\driver.ini", 1, DriverInfo()), 0);
        EXPECT_EQ(redEye.m_dwFlags, CRedEye::kLoaded | CRedEye::kInitialised);
        Page page;
        Piece& a = page.Add({0, 0, 400, 150}, 400, 150, 9);
        // Same identity and touching the first strip, so the two are one picture: one Start with
        // 400x300, one SetImage for each strip and a single AutoRemove.
        Piece& b = page.Add({0, 150, 400, 300}, 400, 150, 9);
        CCorrectionSet set(&kDouble);
        Plain(set);
        page.ChainInto(set);
        ASSERT_EQ(set.Run(&redEye, nullptr, 0), 1);
        EXPECT_TRUE(a.redEyeDone && b.redEyeDone);
        EXPECT_EQ(b.block[28], 0) << "the module's mark in the piece's pixels";
        // The same pieces in a later set: the mark makes the group skip removal.
        for (auto& p : page.pieces) p->m_nGroup = 0, p->flags = 0;
        // Group number and flags were reset, so this set groups the pieces afresh; only the
        // red-eye mark still tells it that the work is done.
        CCorrectionSet again(&kDouble);
        Plain(again);
        page.ChainInto(again);
        ASSERT_EQ(again.Run(&redEye, nullptr, 0), 1);
    }
    // The whole life of the module in order. Start appears once although two sets ran, which is
    // how the skipped second removal shows. Unloading mirrors loading: the job ends, the module
    // frees its data, then the library goes.
    EXPECT_EQ(module.calls, (std::vector<std::string>{"load", "LoadDLL", "InitializeJob", "Start 400x300",
                                                      "SetImage 0,0 400x150", "SetImage 0,150 400x150", "AutoRemove",
                                                      "End", "TerminateJob", "FreeDLL", "free library"}));
}

TEST_F(WithDouble, RedEyeImagePathAndAModuleLackingEntries)
{
    RedEyeModule module;
    CRedEye redEye(&module);
    ASSERT_EQ(redEye.Load(u"C:\\drv\\driver.ini", 2, DriverInfo()), 0);
    EXPECT_EQ(redEye.m_dwFlags, CRedEye::kInitialised) << "mode 2 loads no module data";
    Page page;
    page.Add({0, 0, 300, 300}, 300, 300, 0, 0x66);   // a non-copy: the no-auto image path
    CCorrectionSet set(&kDouble);
    Plain(set);
    page.ChainInto(set);
    ASSERT_EQ(set.Run(&redEye, nullptr, 0), 1);
    // Only the last four calls are compared, because those before them belong to loading the
    // module.
    EXPECT_EQ(std::vector<std::string>(module.calls.end() - 4, module.calls.end()),
              (std::vector<std::string>{"Start 300x300", "SetImage 0,0 300x300", "AutoRemove", "End"}));
    // The preview's skip flag: nothing removed.
    module.calls.clear();
    redEye.m_dwFlags |= CRedEye::kSkipImagePath;
    // Cleared so that the skip flag alone can be the reason why nothing is removed.
    page.pieces[0]->redEyeDone = false;
    page.pieces[0]->m_nGroup = 0;
    CCorrectionSet skipped(&kDouble);
    Plain(skipped);
    page.ChainInto(skipped);
    ASSERT_EQ(skipped.Run(&redEye, nullptr, 0), 1);
    EXPECT_TRUE(module.calls.empty());
    // A module without its entries: 3, and unloaded.
    RedEyeModule bare;
    // The library loads but none of its functions can be found. Load then answers 3 and drops the
    // handle, so it is not left half loaded.
    bare.entries.clear();
    CRedEye lacking(&bare);
    EXPECT_EQ(lacking.Load(u"C:\\drv\\driver.ini", 1, DriverInfo()), 3);
    EXPECT_EQ(lacking.m_hModule, nullptr);
    // Without a module, Start also answers 3 instead of calling an entry that was not found.
    EXPECT_EQ(lacking.Start(nullptr, 1, 1), 3);
    // An empty ini path gives 1 although the entries are missing too, so the path is checked
    // first.
    EXPECT_EQ(CRedEye(&bare).Load(u"", 1, DriverInfo()), 1);
    bare.loadable = false;
    EXPECT_EQ(CRedEye(&bare).Load(u"C:\\drv\\driver.ini", 1, DriverInfo()), 3);
}

// ---- image records ----
void Put32(Bytes& b, std::uint32_t v)
{
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A picture block of 28 header bytes and padded 24-bit rows: width at 4, height at 8, stride at
// 12, row bytes at 20, identity at 24. Byte i of the rows is i * 7 cut to eight bits, so the rows
// begin 0, 7, 14.
Bytes Picture(std::uint32_t w, std::uint32_t h, std::uint32_t identity)
{
    const std::uint32_t stride = (3 * w + 3) / 4 * 4;
    Bytes b = {5, 0, 0, 0};
    for (std::uint32_t v : {w, h, stride, 0u, stride * h, identity}) Put32(b, v);
    for (std::uint32_t i = 0; i < stride * h; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
    return b;
}

// The record has four bytes of kind, flags and raster operation, the destination at 4, the source
// at 20, the block's size at 36 and the block itself from 40.
Bytes ImageRecord32(const Bytes& block, RecordRect dst, RecordRect src)
{
    Bytes r = {kRecImage32, 0x01, 0xCC, 0xCC};
    for (std::int32_t v : {dst.left, dst.top, dst.right, dst.bottom}) Put32(r, static_cast<std::uint32_t>(v));
    for (std::int32_t v : {src.left, src.top, src.right, src.bottom}) Put32(r, static_cast<std::uint32_t>(v));
    Put32(r, static_cast<std::uint32_t>(block.size()));
    r.insert(r.end(), block.begin(), block.end());
    return r;
}

// Accepts every drawing call and keeps copies of record and block, as the corrected copy handed to
// DrawImage need not outlive the call.
struct NotedImages : JcAcceptingDrawing {
    std::vector<Bytes> blocks;
    std::vector<Bytes> records;
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block, std::size_t n,
                           const std::uint8_t*) override
    {
        records.emplace_back(r, r + size);
        blocks.emplace_back(block, block + n);
        return 1;
    }
};

TEST_F(WithDouble, ImageRecordsChainIntoTheSetAndDrawTheCorrectedCopy)
{
    Bytes records = ImageRecord32(Picture(300, 100, 5), {0, 0, 300, 100}, {0, 0, 300, 100});
    // The byte offset of the second record, counted from the first record and not from the page
    // header; CreateRecord finds the record by it.
    const std::size_t second = records.size();
    const Bytes more = ImageRecord32(Picture(300, 200, 5), {0, 100, 300, 300}, {0, 0, 300, 200});
    records.insert(records.end(), more.begin(), more.end());
    Bytes bytes(kPageHeaderSize);
    bytes.insert(bytes.end(), records.begin(), records.end());
    JcJobWords words;
    CRecordStore store(&words, nullptr);
    // The store gets the memory with the header in front, but the size of the records alone.
    store.SetMemory(bytes.data(), static_cast<std::uint32_t>(records.size()));
    CRecordStore* slot = &store;
    JcRecordContext c;
    c.words = &words;
    c.pageWidth = c.pageHeight = c.drawableWidth = c.drawableHeight = 1000;
    CCorrectionSet set(&kDouble);
    Plain(set);
    // Must be set before Prepare, because preparing a record is what chains it into the set.
    c.correction = &set;
    auto a = CreateRecord(&c, &slot, 0);
    auto b = CreateRecord(&c, &slot, second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Prepare(), 1);
    ASSERT_EQ(b->Prepare(), 1);
    EXPECT_EQ(set.m_nImages, 2u);
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=1 300x300"});
    NotedImages out;
    ASSERT_EQ(b->Draw(out), 1);
    ASSERT_EQ(out.blocks.size(), 1u);
    EXPECT_EQ(Calls("produce"), std::vector<std::string>{"produce 0,100 300x200"});
    EXPECT_EQ(out.blocks[0].size(), 28u + 900u * 200u);
    EXPECT_EQ(out.blocks[0][28], 0x5A) << "drawn from the corrected copy";
    // Byte 20 is the source's left edge and byte 32 its bottom. The copy holds just this strip,
    // 300x200, so the rectangle starts at 0.
    EXPECT_EQ(ReadI32(out.records[0].data() + 20), 0);
    EXPECT_EQ(ReadI32(out.records[0].data() + 32), 200) << "the replacement source rectangle";
    // Without a group the record draws its own pixels.
    c.correction = nullptr;
    auto plain = CreateRecord(&c, &slot, 0);
    ASSERT_EQ(plain->Prepare(), 1);
    NotedImages own;
    ASSERT_EQ(plain->Draw(own), 1);
    // The first byte of Picture's pattern is 0, where a corrected copy would show 0x5A.
    EXPECT_EQ(own.blocks[0][28], 0);
}

// ---- the page's correction stage ----
struct ImageOutput : JcAcceptingKind, NotedImages {
    JcDrawEntries* Drawing() override { return this; }
};

// Fixture for whole pages: a job with the engine double, an output that keeps what is drawn, and a
// monitor with counters, so that RenderPage builds and runs the set on its own.
struct PageStage : WithDouble {
    CJobCon job;
    ImageOutput* out = nullptr;
    std::uint32_t counters[3] = {};
    std::uint8_t holder[16] = {};
    std::vector<std::string> marks;
    // The trace callback captures nothing, so it reaches the running test through this pointer.
    static PageStage* self;
    void SetUp() override
    {
        WithDouble::SetUp();
        self = this;
        auto o = std::make_unique<ImageOutput>();
        // Taken before the move: the job owns the output afterwards, and the tests go on reading
        // it through this pointer.
        out = o.get();
        job.m_pOutputKind[1] = std::move(o);
        job.m_pCorrectionEngine = &kDouble;
        job.m_block.m_wResY = 360;
        job.m_block.m_wCorrectionMode = 2;
        job.m_block.m_wTraceLevel = 2;
        job.m_recordState.trace = [](const char*, const char* marker) { self->marks.push_back(marker); };
        // The counters are reached in two steps: the monitor points to holder, and the slot at
        // byte 8 of holder points to counters. memcpy is used because holder is a plain byte
        // array; the slot must fit into its last 8 bytes.
        JcSlot<std::uint32_t*> slot;
        slot.value = counters;
        std::memcpy(holder + 8, &slot, sizeof slot);
        job.m_pMonitor = &monitor;
        monitor.pCounters.value = holder;
        const std::int16_t mode = 6;
        // Written by byte offset, so a change to the block's layout before byte 1382 would put the
        // mode into another field without any compile error. 6 is the mode Plain uses too.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&job.m_block) + 1382, &mode, 2);
    }
    void TearDown() override
    {
        // The output goes first, while the log is still attached. After the base's TearDown g_log
        // is null, so sets must be gone by then; each page is therefore local to its test body.
        job.m_pOutputKind[1].reset();
        WithDouble::TearDown();
    }
    // A page of pictures with the correction word `word` at 724.
    Bytes PageOf(const std::vector<Bytes>& records, std::uint16_t word)
    {
        // The header is all zeros except for the correction word. The four-byte page-end record
        // after the last picture tells the reader where to stop.
        Bytes b(kPageHeaderSize);
        std::memcpy(b.data() + kHeaderCorrectionWord, &word, 2);
        for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
        const Bytes end = {kRecPageEnd, 0, 0, 0};
        b.insert(b.end(), end.begin(), end.end());
        return b;
    }
    JCMonitorBlock monitor{};
};
PageStage* PageStage::self = nullptr;

TEST_F(PageStage, APageWhoseWordAsksForCorrectionDrawsItsStripsCorrected)
{
    // Both are needed: this run flag for the job and the word 2 in the page header. The next test
    // leaves the flag out.
    job.m_words.m_dwRunFlags |= kRunCorrection;
    Bytes block = PageOf({ImageRecord32(Picture(300, 100, 5), {0, 0, 300, 100}, {0, 0, 300, 100}),
                          ImageRecord32(Picture(300, 200, 5), {0, 100, 300, 300}, {0, 0, 300, 200})},
                         2);
    {
        CJobPage page(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0, &job.m_pStoreSlot[0]);
        page.m_rcTarget = {0, 0, 1000, 1000};
        ASSERT_EQ(page.RenderPage(), 1);
        ASSERT_NE(page.m_pCorrection, nullptr);
        // Both strips carry identity 5 and touch, so the page's own set analyses them as one
        // 300x300 picture.
        EXPECT_EQ(Calls("sample"), std::vector<std::string>{"sample M=1 300x300"});
        ASSERT_EQ(out->blocks.size(), 2u);
        EXPECT_EQ(out->blocks[0][28], 0x5A);
        EXPECT_EQ(out->blocks[1][28], 0x5A);
        EXPECT_EQ(counters[2], 0u) << "a clean arrangement";
        EXPECT_EQ(marks, (std::vector<std::string>{"Tolv PR_Start", "Tolv PR_Sampling", "Tolv PR_End"}))
            << "0x42 records have no fetch marks";
        // A second rendering (a poster tile, a band) reuses the set: no second analysis.
        ASSERT_EQ(page.RenderPage(), 1);
        EXPECT_EQ(Calls("sample").size(), 1u);
        // Two strips drawn in two renderings: the analysis is reused, but the corrected rows are
        // produced anew each time.
        EXPECT_EQ(Calls("produce").size(), 4u);
    }
    EXPECT_EQ(Calls("destroy").size(), 1u) << "the page's release frees the set";
    // One group, so one context to close.
    EXPECT_EQ(Calls("close").size(), 1u);
}

TEST_F(PageStage, WithoutAutomaticCorrectionThePagesWordLosesItAndNothingIsCollected)
{
    job.m_words.m_dwRunFlags |= kRunBanded;
    Bytes block = PageOf({ImageRecord32(Picture(300, 300, 5), {0, 0, 300, 300}, {0, 0, 300, 300})}, 2);
    CJobPage page(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0, &job.m_pStoreSlot[0]);
    page.m_rcTarget = {0, 0, 1000, 1000};
    page.SetBand({0, 0, 1000, 1000});
    ASSERT_EQ(page.RenderPage(), 1);
    EXPECT_EQ(page.m_pCorrection, nullptr);
    std::uint16_t word = 0;
    // Read back from the caller's block: rendering cleared the 2 in the page data itself, not only
    // in a copy.
    std::memcpy(&word, block.data() + kHeaderCorrectionWord, 2);
    EXPECT_EQ(word, 0);
    EXPECT_TRUE(log.calls.empty());
    ASSERT_EQ(out->blocks.size(), 1u);
    // The second byte of Picture's pattern is 7, so this is the record's own pixel.
    EXPECT_NE(out->blocks[0][29], 0x5A);
}

TEST_F(PageStage, AnUncleanArrangementCountsThePageAndAListBuiltBeforeIsPreparedAgain)
{
    job.m_words.m_dwRunFlags |= kRunCorrection;
    // An L shape: only the mode-based correction may run.
    Bytes block = PageOf({ImageRecord32(Picture(300, 300, 0), {0, 0, 300, 300}, {0, 0, 300, 300}),
                          ImageRecord32(Picture(300, 300, 0), {300, 0, 600, 300}, {0, 0, 300, 300}),
                          ImageRecord32(Picture(300, 300, 0), {0, 300, 300, 600}, {0, 0, 300, 300})},
                         2);
    CJobPage page(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0, &job.m_pStoreSlot[0]);
    page.m_rcTarget = {0, 0, 1000, 1000};
    // Records prepared now find no set to chain into. RenderPage must prepare them again once the
    // set exists; otherwise m_nImages would stay 0 and the page would print uncorrected.
    ASSERT_EQ(page.BuildRecordList(), 1) << "the list made before any set";
    ASSERT_EQ(page.RenderPage(), 1);
    ASSERT_NE(page.m_pCorrection, nullptr);
    EXPECT_EQ(page.m_pCorrection->m_nImages, 3u) << "the pictures chained when prepared again";
    // The page is counted once, not once for each of its three pictures.
    EXPECT_EQ(counters[2], 1u);
}

// ---- the real engine ----
TEST(CorrectionWithEngine, TwoStripsOfAPhotographAreCorrectedThroughTheEngine)
{
    Page page;
    Piece& top = page.Add({0, 0, 320, 160}, 320, 160, 3);
    Piece& bottom = page.Add({0, 160, 320, 400}, 320, 240, 3);
    // A dim, warm picture with some structure.
    for (Piece* p : {&top, &bottom})
        for (std::size_t i = 28; i < p->block.size(); ++i)
            p->block[i] = static_cast<std::uint8_t>(40 + ((i % 3) == 2 ? 40 : 0) + (i / 97) % 30);
    CCorrectionSet set;   // the linked engine
    // The same values as Plain except for option 1, which the parameter test shows as filter level
    // 1.
    set.Init(360, 0, 6, 0, 1, 1, 0, nullptr);
    ASSERT_NE(set.m_pEngine, nullptr);
    page.ChainInto(set);
    std::int32_t result = -1;
    ASSERT_EQ(set.Run(nullptr, &result, 0), 1);
    EXPECT_EQ(result, 1);
    ASSERT_NE(bottom.m_pGroup, nullptr);
    EXPECT_NE(bottom.m_pGroup->m_pContext, nullptr);
    // The analysis covers the whole picture, 160 + 240 = 400 rows, not one strip.
    EXPECT_EQ(bottom.m_pGroup->m_szAnalysis, (JcPoint{320, 400}));
    auto copy = bottom.m_pGroup->ApplyCorrectionRows(&bottom, bottom.m_geo);
    ASSERT_TRUE(copy.has_value());
    // The engine chooses the size of its corrected picture, so the test asks only that the copy is
    // no smaller than the strip.
    EXPECT_GE(bottom.m_rcReplacement[2], 320);
    EXPECT_GE(bottom.m_rcReplacement[3], 240);
    // Compares the first 960 bytes after the header, which is one source row of 320 pixels.
    EXPECT_NE(std::memcmp(copy->data() + 28, bottom.block.data() + 28, 320 * 3), 0) << "the rows changed";
}

TEST(CorrectionWithEngine, ParametersTheEngineRefusesLeaveNoEngine)
{
    CCorrectionSet set;
    // The value is passed on as it is (job mode 1 gives engine mode 1), so it is the engine that
    // refuses it, not Init.
    set.Init(360, 0, 1, 0, 1, 0, 0, nullptr);   // mode 1: not one the engine takes
    EXPECT_EQ(set.m_pEngine, nullptr);
    Page page;
    Piece& p = page.Add({0, 0, 400, 400}, 400, 400);
    page.ChainInto(set);
    // Run still reports success without an engine; the piece has no group and is drawn from its
    // own pixels.
    ASSERT_EQ(set.Run(nullptr, nullptr, 0), 1);
    EXPECT_EQ(p.m_pGroup, nullptr);
}

}  // namespace
}  // namespace kv::jobcontrol
