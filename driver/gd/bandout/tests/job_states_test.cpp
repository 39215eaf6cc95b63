// The entry points' checks, states and sticky results, and the gray-adjustment module's calls,
// over the linked engine and pass layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/gd/bandout/adjust_services.h"
#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/tests/job_fixture.h"

using namespace kv::bandout;
using namespace kvtest;

namespace {

// One job on the test platform with a 64 x 32 image of 4 bytes a pixel. The calls of a test share
// handle, and TearDown destroys whatever job it still holds, so a test that destroys the job
// itself must set handle to nullptr or the job would be destroyed twice.
struct Job : ::testing::Test {
    TestPlatform platform;
    JobBlocks blocks{ModeChoice{720, 360, 1, 0, 7}, 64, 32};
    CBandJob* handle = nullptr;
    std::vector<std::uint8_t> image = MakePage(64, 32, 4);

    void SetUp() override { platform.AddKv470Modules(); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the platform, the blocks and the
        // image still exist while the job ends.
        if (handle) BandDestroyJob(handle);
    }
    int Band(int y, int h, int margin = 0)
    {
        BandRect data{0, 0, 64, h}, rect{0, y, 64, y + h};
        BandData d1{64 * 4, image.data() + static_cast<std::size_t>(y) * 64 * 4};
        BandExtra extra{{0, 0}, margin};
        return BandBandOut(handle, &data, &d1, nullptr, &rect, &extra);
    }
    // De-frames everything the sink has received so far and returns the types of the control
    // records in stream order. Called in mid-job it shows what has been written up to then, which
    // is how the tests tell a logical page end from a physical one.
    std::vector<int> Records()
    {
        std::vector<ControlRecord> r;
        std::string error;
        EXPECT_TRUE(Deframe(blocks.sink.All(), nullptr, &r, &error)) << error;
        std::vector<int> types;
        for (const auto& c : r) types.push_back(c.type);
        return types;
    }
};

TEST_F(Job, BlockChecks)
{
    EXPECT_EQ(BandInitJob(platform, &handle, nullptr, &blocks.modules), kBandBadBlock);
    EXPECT_EQ(BandInitJob(platform, &handle, &blocks.prt, nullptr), kBandBadBlock);
    // Each case starts again from a copy of the valid block, so the one changed field is what gets
    // refused.
    PRTSTRUCT prt = blocks.prt;
    prt.version = 0;
    EXPECT_EQ(BandInitJob(platform, &handle, &prt, &blocks.modules), kBandBadBlock);
    prt = blocks.prt;
    prt.secondFlags |= 0x10;
    EXPECT_EQ(BandInitJob(platform, &handle, &prt, &blocks.modules), kBandBadBlock);
    PRTGrayAdjust gray{1, "C:\\gray.dll", L"C:\\adjust.dat"};
    prt = blocks.prt;
    prt.printType = 2;
    prt.grayAdjust = &gray;
    // The gray adjustment with print type 2 has a result of its own, not the general bad-block
    // one.
    EXPECT_EQ(BandInitJob(platform, &handle, &prt, &blocks.modules), kBandGrayPrintType);
    const std::int32_t zero = 0;
    prt = blocks.prt;
    prt.countRef = &zero;
    // A countRef that is set must not point at zero; left null, as the fixture leaves it, it is
    // accepted.
    EXPECT_EQ(BandInitJob(platform, &handle, &prt, &blocks.modules), kBandBadBlock);
    PRTMediaOpt media{};
    prt = blocks.prt;
    prt.mediaOpt = &media;   // version 0
    EXPECT_EQ(BandInitJob(platform, &handle, &prt, &blocks.modules), kBandBadBlock);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(blocks.sink.calls.empty()) << "nothing written for a refused job";
    EXPECT_EQ(BandInitPage(nullptr, &blocks.page), kBandNullJob);
    // With both arguments null the bad block is reported, not the null job: the block is checked
    // first. The pair of BandTerminatePageEx calls below pins the same order.
    EXPECT_EQ(BandInitPage(nullptr, nullptr), kBandBadBlock);
    EXPECT_EQ(BandTerminatePageEx(nullptr, nullptr), kBandBadBlock);
    const PageEndBlock end{100, 0, 0, 1};
    EXPECT_EQ(BandTerminatePageEx(nullptr, &end), kBandNullJob);
    EXPECT_EQ(BandResetJob(nullptr, &blocks.prt, &blocks.modules), kBandNullJob);
}

TEST_F(Job, FailedStarts)
{
    const struct {
        const char* what;
        void (*change)(JobBlocks&);
        int result;
    } cases[] = {
        {"media type 4", [](JobBlocks& b) { b.prt.mediaType = 4; }, kBandTextException},
        {"360 x 360: no print-mode key", [](JobBlocks& b) { b.prt.printResolutionX = b.prt.printResolutionY = 360; },
         kBandHeadInfo},
        {"a halftone engine that does not load", [](JobBlocks& b) { b.modules.halftoneModule = "Missing.dll"; },
         kBandTextException},
        {"the writer fails at once", [](JobBlocks& b) { b.sink.failAt = 0; }, kBandWriterFailed},
        // Four print lines per image line: 5 x 2^30 lines, beyond 32 bits, which the pass layout
        // refuses as a size (9) rather than taking the wrapped count of 2^30 lines.
        {"a page whose lines leave 32 bits",
         [](JobBlocks& b) {
             // The print resolution stays 360 while the image resolution becomes 360 / 4 = 90,
             // hence four print lines per image line. The area height 0x50000000 is 5 x 2^28, so
             // the product is 5 x 2^30.
             b.prt.imageResolutionY = b.prt.printResolutionY / 4;
             b.prt.areaHeight = 0x50000000;
         },
         kBandRasterBase - 9},
        {"a page of no lines", [](JobBlocks& b) { b.prt.areaHeight = 0; }, kBandRasterBase - 9},
    };
    for (const auto& c : cases) {
        // New blocks for each case, so that neither a changed field nor the sink's calls carry
        // over. The platform is shared, so a module left loaded by one case would also show in the
        // next.
        JobBlocks b(ModeChoice{720, 360, 1, 0, 7}, 64, 32);
        c.change(b);
        // A non-null marker that is only compared: it shows that a failed start sets the handle to
        // nullptr, which a handle already null could not show.
        CBandJob* h = reinterpret_cast<CBandJob*>(1);
        EXPECT_EQ(BandInitJob(platform, &h, &b.prt, &b.modules), c.result) << c.what;
        EXPECT_EQ(h, nullptr) << c.what;
        EXPECT_TRUE(b.sink.calls.empty()) << c.what;
        EXPECT_EQ(platform.loadedNow, 0) << c.what << ": every module freed";
    }
    // A missing halftone engine entry point: -206.
    platform.modules["Pembury.dll"].ordinals.erase(5);
    // Here the engine itself is present and lacks just one ordinal, so the start fails after
    // loading and has to free what it loaded.
    EXPECT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), kBandHalftoneEntry);
    EXPECT_EQ(platform.loadedNow, 0);
}

// Walks one job through calls in the wrong state. A failure is kept as the job's status and
// returned by later calls until a physical page end clears it, so the order of the steps below
// matters: each expected result depends on the status left by the one before.
TEST_F(Job, StatesAndStickyResults)
{
    ASSERT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), 0);
    EXPECT_EQ(Band(0, 16), kBandWrongState) << "a band with no page open";
    // The page does open although the call returns an error: the result is the status kept from
    // the band above, and the bands and the page end below work on this page.
    ASSERT_EQ(BandInitPage(handle, &blocks.page), kBandWrongState) << "the sticky status of the failed band";
    EXPECT_EQ(BandInitPage(handle, &blocks.page), kBandWrongState) << "a page already open";
    // An empty band is skipped and leaves the status alone.
    BandRect empty{0, 0, 0, 0}, rect{0, 0, 64, 16};
    BandData d1{64 * 4, image.data()};
    EXPECT_EQ(BandBandOut(handle, &empty, &d1, nullptr, &rect, nullptr), 0);
    // A band without data: -203, and the following bands keep returning it.
    BandRect data{0, 0, 64, 16};
    // The newer failure replaces the kept one: the status was kBandWrongState up to here, and from
    // here on it is kBandNoBandData.
    EXPECT_EQ(BandBandOut(handle, &data, nullptr, nullptr, &rect, nullptr), kBandNoBandData);
    EXPECT_EQ(Band(16, 16), kBandNoBandData);
    // The physical page end resets the status with the halftone page end.
    EXPECT_EQ(BandTerminatePage(handle), 0);
    EXPECT_EQ(BandTerminatePage(handle), kBandWrongState) << "no page open";
    // The job is gone even though the result is an error, so handle must be cleared before
    // TearDown sees it.
    EXPECT_EQ(BandDestroyJob(handle), kBandWrongState) << "the job end returns the sticky status";
    handle = nullptr;
    // The failed calls leave no trace in the stream: the records are the same as for the jobs
    // below whose bands succeed.
    EXPECT_EQ(Records(), (std::vector<int>{9, 10, 3, 4, 1, 2}));
}

// The margin comes off both sides of the width, 64 - 2 * 32 = 0 columns, and off the first band's
// height, 16 - 16 = 0 lines. A margin of 4 leaves something both ways and passes.
TEST_F(Job, MarginsThatLeaveNothing)
{
    ASSERT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), 0);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    EXPECT_EQ(Band(0, 16, 32), kBandNoBandData) << "a margin of half the band's width";
    // The page end clears the kept status. Without it the next band would return kBandNoBandData
    // whatever its margin, and the case would prove nothing.
    EXPECT_EQ(BandTerminatePage(handle), 0);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    EXPECT_EQ(Band(0, 16, 16), kBandNoBandData) << "a first band no taller than its margin";
    EXPECT_EQ(BandTerminatePage(handle), 0);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    EXPECT_EQ(Band(0, 16, 4), 0);
}

TEST_F(Job, LogicalPagesContinueThePhysicalPage)
{
    ASSERT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), 0);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    ASSERT_EQ(Band(0, 16), 0);
    // The last value is the output flag: 0 ends a logical page and leaves the physical page open.
    const PageEndBlock logical{100, 0, 0, 0};
    EXPECT_EQ(BandTerminatePageEx(handle, &logical), 0);
    EXPECT_EQ(handle->PageCount(), 1);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    EXPECT_EQ(handle->PageCount(), 1) << "no new physical page";
    EXPECT_EQ(handle->Converter()->CurrentLine(), 16) << "the bands continue the page";
    ASSERT_EQ(Band(16, 16), 0);
    // BandTerminatePage takes no block and goes by the flags stored from the last
    // BandTerminatePageEx, here output 0.
    EXPECT_EQ(BandTerminatePage(handle), 0) << "the stored flags: a logical end again";
    // Two page ends so far and still no 3 or 4: those records wait for the end of the physical
    // page.
    EXPECT_EQ(Records(), (std::vector<int>{9, 10}));
    // A block older than version 100 has no output flag.
    const PageEndBlock old{99, 0, 0, 1};
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    // The block asks for output with 1, but its version 99 is below 100, so the flag is stored as
    // 0 and this is one more logical end. The stored block carries version 100 whatever came in.
    EXPECT_EQ(BandTerminatePageEx(handle, &old), 0);
    EXPECT_EQ(handle->PageEnd().output, 0);
    EXPECT_EQ(handle->PageEnd().version, 100);
    // The job end finishes the physical page before the job trailer.
    EXPECT_EQ(BandDestroyJob(handle), 0);
    handle = nullptr;
    EXPECT_EQ(Records(), (std::vector<int>{9, 10, 3, 4, 1, 2}));
}

TEST_F(Job, JoinedPagesEndWithTheJob)
{
    // Bit 0 of secondFlags joins the pages of the job: a page end then leaves the physical page
    // unfinished.
    blocks.prt.secondFlags |= 1u;
    ASSERT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), 0);
    ASSERT_EQ(BandInitPage(handle, &blocks.page), 0);
    ASSERT_EQ(Band(0, 16), 0);
    EXPECT_EQ(BandTerminatePage(handle), 0);
    EXPECT_EQ(BandInitPage(handle, &blocks.page), 0) << "joined pages: the page stays open";
    EXPECT_EQ(BandTerminatePage(handle), 0);
    EXPECT_EQ(BandDestroyJob(handle), 0);
    handle = nullptr;
    // Two page starts and two page ends give a single 3, 4, the same list as for one page.
    EXPECT_EQ(Records(), (std::vector<int>{9, 10, 3, 4, 1, 2})) << "the last page is finished by the job end";
}

TEST_F(Job, ResetJob)
{
    ASSERT_EQ(BandInitJob(platform, &handle, &blocks.prt, &blocks.modules), 0);
    ASSERT_EQ(BandResetJob(&handle, &blocks.prt, &blocks.modules), 0);
    EXPECT_TRUE(handle->JobOpen());
    // A reset whose start fails leaves a job that is not open: pages give -2 until it is destroyed.
    PRTSTRUCT bad = blocks.prt;
    // A failed reset differs from a failed BandInitJob: handle stays set and refers to a job that
    // is not open. A further reset with good blocks does not revive it, so the caller still has to
    // destroy it.
    bad.mediaType = 4;
    EXPECT_EQ(BandResetJob(&handle, &bad, &blocks.modules), kBandTextException);
    EXPECT_EQ(BandInitPage(handle, &blocks.page), kBandWrongState);
    EXPECT_EQ(BandResetJob(&handle, &blocks.prt, &blocks.modules), kBandWrongState);
    EXPECT_EQ(BandDestroyJob(handle), kBandWrongState);
    handle = nullptr;
}

// ---- Gray adjustment ---------------------------------------------------------------------------

struct GrayCalls {
    // One entry per call: the ordinal, and for ordinal 2 also the pixel count, as in "2:2".
    std::vector<std::string> calls;
    int openFileResult = 0;
    int bandResult = 0;
};
// Global because the stubs are plain functions bound by address, with no object to keep their
// state in. SetUp resets it, so no test sees another's calls or results.
GrayCalls g_gray;

int GrayOpenFile(void*, void*, void*, const wchar_t*) { g_gray.calls.push_back("7"); return g_gray.openFileResult; }
int GrayOpenPage(void*, void*, void*, std::uint64_t* h)
{
    g_gray.calls.push_back("1");
    *h = 42;
    return 0;
}
// Input and output hold n pixels of 3 bytes. The output is written before bandResult is returned,
// so even a failing call has produced changed bytes, and the test can check that they do not reach
// the band.
int GrayBand(std::uint64_t, int n, const std::uint8_t* in, std::uint8_t* out)
{
    g_gray.calls.push_back("2:" + std::to_string(n));
    for (int i = 0; i < 3 * n; ++i) out[i] = static_cast<std::uint8_t>(255 - in[i]);   // a visible effect
    return g_gray.bandResult;
}
int GrayClose(std::uint64_t) { g_gray.calls.push_back("3"); return 0; }
// Stands in for ordinals 4 to 6, whose calls the tests do not look at; Bind needs all seven to be
// present.
int GrayUnused() { return 0; }

// module is declared after platform and is therefore destroyed first, while the platform it was
// made with still exists.
struct Gray : ::testing::Test {
    TestPlatform platform;
    std::unique_ptr<CGrayAdjustModule> module;
    void SetUp() override
    {
        g_gray = GrayCalls();
        auto& m = platform.AddModule("Gray.dll");
        m.ordinals = {{1, reinterpret_cast<void*>(&GrayOpenPage)}, {2, reinterpret_cast<void*>(&GrayBand)},
                      {3, reinterpret_cast<void*>(&GrayClose)},    {4, reinterpret_cast<void*>(&GrayUnused)},
                      {5, reinterpret_cast<void*>(&GrayUnused)},   {6, reinterpret_cast<void*>(&GrayUnused)},
                      {7, reinterpret_cast<void*>(&GrayOpenFile)}};
        // The module is registered under its bare file name but opened by a full path, so the test
        // platform has to match on the name alone.
        module = std::make_unique<CGrayAdjustModule>(platform, "C:\\modules\\Gray.dll");
        ASSERT_TRUE(module->Bind());
    }
};

TEST_F(Gray, PageOpenAndResults)
{
    // The mapping goes case by case, with no fixed offset: -1100 becomes -6101, but -1500 becomes
    // -6009.
    EXPECT_EQ(MapGrayAdjustError(-1100), -6101);
    EXPECT_EQ(MapGrayAdjustError(-1500), -6009);
    EXPECT_EQ(MapGrayAdjustError(-2600), -6008);
    CGrayAdjustJob job(*module, L"C:\\adjust.dat");
    g_gray.openFileResult = -1100;
    EXPECT_EQ(job.OpenPage(), -6101);
    EXPECT_EQ(g_gray.calls, (std::vector<std::string>{"7"})) << "ordinal 1 is not called";
    g_gray.openFileResult = 0;
    // The same job object can be opened again after a failed open. The handle 42 is the one
    // GrayOpenPage hands out, and closing sets it back to 0.
    EXPECT_EQ(job.OpenPage(), 0);
    EXPECT_EQ(job.Handle(), 42u);
    EXPECT_EQ(job.ClosePage(), 0);
    EXPECT_EQ(job.Handle(), 0u);
    // A path of 260 characters is refused.
    const std::wstring longPath(260, L'a');
    // A constructor has no result to return, so the refusal is a thrown int.
    EXPECT_THROW(CGrayAdjustJob(*module, longPath.c_str()), int);
    // A binding without one of its seven ordinals does not bind.
    platform.modules["Gray.dll"].ordinals.erase(6);
    CGrayAdjustModule partial(platform, "C:\\modules\\Gray.dll");
    EXPECT_FALSE(partial.Bind());
}

TEST_F(Gray, BandsKeepTheirFourthByte)
{
    CGrayAdjustJob job(*module, L"C:\\adjust.dat");
    ASSERT_EQ(job.OpenPage(), 0);
    std::vector<std::uint8_t> pixels = {10, 20, 30, 7, 40, 50, 60, 8};
    // Left, top, right, bottom: 2 pixels on one line, which at 4 bytes a pixel makes the row
    // length of 8 passed below.
    const std::int32_t rect[4] = {0, 0, 2, 1};
    // With print type 7 the colour bytes are packed to 3 a pixel for the module and put back
    // around the fourth: 10, 20, 30 become 255 - 10 = 245, 235, 225, and the 7 stays.
    EXPECT_EQ(job.ProcessBand(7, rect, 8, pixels.data()), 0);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{245, 235, 225, 7, 215, 205, 195, 8}));
    // Print type 1 with 4-byte rows: the first 3 n bytes pass as they are.
    pixels = {10, 20, 30, 7, 40, 50, 60, 8};
    // n is 2, so 3 * 2 = 6 bytes are passed without packing. The fourth byte is treated like any
    // other, 255 - 7 = 248, and the last two, 60 and 8, are not touched.
    EXPECT_EQ(job.ProcessBand(1, rect, 8, pixels.data()), 0);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{245, 235, 225, 248, 215, 205, 60, 8}));
    // A failing module leaves the band as it was.
    g_gray.bandResult = -1800;
    pixels = {10, 20, 30, 7, 40, 50, 60, 8};
    EXPECT_EQ(job.ProcessBand(7, rect, 8, pixels.data()), -6003);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{10, 20, 30, 7, 40, 50, 60, 8}));
    // A band of zero width is refused.
    const std::int32_t zero[4] = {5, 0, 5, 1};
    // The width is right minus left, 5 - 5 = 0.
    EXPECT_EQ(job.ProcessBand(7, zero, 8, pixels.data()), kBandBadBlock);
}

}  // namespace

namespace {

// The checks build on one another: each step adds one registry value or file, and the event count
// runs on from step to step. A missing Flag, or a kind the Flag does not offer, is no error and
// stays silent; a curve that should exist but cannot be read is reported.
TEST(ToneCurves, RegistryAndFiles)
{
    const char* key = "SOFTWARE\\KV470\\Curves";
    const std::string errors = "SoftWare\\NORDA\\Printer\\CCM\\ErrorCode\\";
    TestPlatform p;
    // The text of an event is looked up under the error code, so the report below must end with
    // this string, while the log line carries the code itself.
    p.strings[errors + "E0101"] = "tone curve missing";
    std::vector<std::uint8_t> curve;
    EXPECT_FALSE(GetToneCurve(p, key, 1, &curve)) << "no Flag value";
    p.dwords[std::string(key) + "\\Flag"] = 1;
    EXPECT_FALSE(GetToneCurve(p, key, 2, &curve)) << "Flag 1 has no calibration curve";
    EXPECT_TRUE(p.events.empty()) << "and no error report for it";
    EXPECT_FALSE(GetToneCurve(p, key, 1, &curve)) << "TonFN missing";
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].strings.back(), "tone curve missing");
    ASSERT_EQ(p.log.size(), 1u);
    EXPECT_NE(p.log[0].find("E0101"), std::string::npos) << p.log[0];
    p.strings[std::string(key) + "\\TonFN"] = "C:\\curves\\tone.bin";
    p.files["C:\\curves\\tone.bin"] = {};
    EXPECT_FALSE(GetToneCurve(p, key, 1, &curve)) << "an empty file";
    // The empty file is reported as the missing name was: a second event joins the first.
    EXPECT_EQ(p.events.size(), 2u);
    p.files["C:\\curves\\tone.bin"] = {1, 2, 3};
    ASSERT_TRUE(GetToneCurve(p, key, 1, &curve));
    EXPECT_EQ(curve, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(GetToneCurve(p, key, 3, &curve)) << "no kind 3";
    EXPECT_FALSE(GetToneCurve(p, nullptr, 1, &curve));
}

// Id 13 has a text of its own. Id 12 takes its text from the two settings blocks and leaves it
// empty when they are null.
TEST(HalftoneEvents, Texts)
{
    TestPlatform p;
    ASSERT_TRUE(ReportHalftoneEvent(p, "Thornbury.dll", 13, 0, nullptr, nullptr));
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].strings, (std::vector<std::string>{"Halftone", "Thornbury.dll",
                                                             "\nID:13\nHalftone Initialization Failure"}));
    EXPECT_EQ(p.events[0].eventId, 0xC000003Au);
    ASSERT_TRUE(ReportHalftoneEvent(p, "Thornbury.dll", 12, 0, nullptr, nullptr));
    EXPECT_EQ(p.events[1].strings.back(), "");
    // The values are colour, two intents, media and the two resolutions, in the order of the text
    // below. The blocks differ only in the first intent, 6 against 5, so a mix-up of driver and
    // retry settings would show.
    const HalftoneSettings d{{7, 6, -1, 18, 720, 360}}, r{{7, 5, -1, 18, 720, 360}};
    ASSERT_TRUE(ReportHalftoneEvent(p, "T", 12, 2, &d, &r));
    EXPECT_EQ(p.events[2].strings.back(),
              "\nID:12\n[Driver Setting] Color:7, Intent1:6, Intent2:-1, Media:18, Resolution:720,360\n"
              "[Retry Setting] Color:7, Intent1:5, Intent2:-1, Media:18, Resolution:720,360");
    // The platform now refuses events, and the caller must learn of it from the result.
    p.eventsWork = false;
    EXPECT_FALSE(ReportHalftoneEvent(p, "T", 13, 0, nullptr, nullptr));
}

}  // namespace
