// Pages through band output from the blocks the job-parameter builder makes of the KV470's own
// settings: for every media and quality of the data set, a settings object of the installed data
// (in memory), its printer, halftone and module blocks built as CreateStruct builds them, handed
// to band output over the linked halftone engine and pass layout, and the stream decoded as the
// printer decodes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/tests/chain_recorder.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/bandout/kit/test_platform.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/JobBlockInputs.h"

namespace kv::driversystem {
namespace {

using driverui::PrinterHandle;
using driverui::PrinterInfo;
using namespace kv::bandout;

PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x471);

// The three blocks of one job, released with the builder.
struct BuiltJob {
    kvtest::Kv470BlockHost host;
    jobblocks::CVESKParam builder{host};
    kvtest::WriterSink sink;
    PRTSTRUCT* prt = nullptr;
    HTSTRUCT* page = nullptr;
    OUTMODSTRUCT* modules = nullptr;
    ~BuiltJob() {
        if (modules) builder.ReleaseOUTMODSTRUCT(modules);
        if (page) builder.ReleaseHTSTRUCT(page);
        if (prt) builder.ReleasePRTSTRUCT(prt);
    }
};

class RealBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
        engine.printers[kHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
        data = driverui::CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
        ASSERT_TRUE(data);
        platform.AddKv470Modules();
    }

    // The blocks of the settings as they stand.
    void Build(BuiltJob* job) {
        ReadJobInputs(*data, &settings, &jobModel);
        texts.writer = kvtest::SinkWriter;
        texts.writerUser = &job->sink;
        const jobblocks::JobInputs in{settings, jobModel, texts};
        job->builder.ReadVersions(jobModel);
        job->prt = job->builder.AllocPRTSTRUCT();
        ASSERT_NE(job->prt, nullptr);
        ASSERT_TRUE(job->builder.bGetPRTSTRUCT(job->prt, in));
        job->page = job->builder.AllocHTSTRUCT();
        ASSERT_NE(job->page, nullptr);
        ASSERT_TRUE(job->builder.bGetHTSTRUCT(job->page, in));
        job->modules = job->builder.AllocOUTMODSTRUCT();
        ASSERT_NE(job->modules, nullptr);
        ASSERT_TRUE(job->builder.bGetOUTMODSTRUCT(job->modules, in));
    }

    modeldata::test::MemoryModelHost model;
    driverui::test::MemoryEngineHost engine;
    std::unique_ptr<driverui::CData> data;
    jobblocks::JobSettings settings;
    jobblocks::JobModel jobModel;
    jobblocks::JobTexts texts;
    kvtest::TestPlatform platform;
};

// A page of `lines` lines through band output's entry points in bands of 16 lines, the stream
// de-framed and decoded; the decoded pages' planes and mode codes.
struct PrintedPage {
    int results[5] = {-99, -99, -99, -99, -99};
    kv470emu::DecodedJob decoded;
    std::vector<std::map<std::uint8_t, kv::raster::DecodedPlane>> planes;
    std::vector<std::uint8_t> modeCodes;
};
void PrintStrip(kvtest::TestPlatform& platform, BuiltJob& job, int lines, PrintedPage* out) {
    CBandJob* handle = nullptr;
    out->results[0] = BandInitJob(platform, &handle, job.prt, job.modules);
    ASSERT_EQ(out->results[0], 0);
    out->results[1] = BandInitPage(handle, job.page);
    ASSERT_EQ(out->results[1], 0);
    const int width = job.prt->areaWidth;
    const std::vector<std::uint8_t> image = kvtest::MakePage(width, lines, 4);
    for (int y = 0; y < lines; y += 16) {
        const int h = std::min(16, lines - y);
        BandRect data{0, 0, width, h};
        BandRect band{0, y, width, y + h};
        BandData d1{width * 4, const_cast<std::uint8_t*>(image.data()) + static_cast<std::size_t>(y) * width * 4};
        BandExtra extra{};
        out->results[2] = BandBandOut(handle, &data, &d1, nullptr, &band, &extra);
        ASSERT_EQ(out->results[2], 0) << "band at " << y;
    }
    out->results[3] = BandTerminatePage(handle);
    out->results[4] = BandDestroyJob(handle);
    std::vector<std::uint8_t> payload;
    std::vector<ControlRecord> records;
    std::string error;
    ASSERT_TRUE(Deframe(job.sink.All(), &payload, &records, &error)) << error;
    kv470emu::JobDecoder decoder(kvtest::ShippedFacts(platform), [out](kv470emu::DecodedPage& page) {
        out->planes.push_back(page.raster ? page.raster->planes : std::map<std::uint8_t, kv::raster::DecodedPlane>{});
        out->modeCodes.push_back(page.modeCode);
    });
    ASSERT_TRUE(decoder.Feed(payload.data(), payload.size())) << decoder.Error();
    ASSERT_TRUE(decoder.Finish()) << decoder.Error();
    out->decoded = decoder.Job();
}

// Every media and quality of the KV470, in colour (six inks) and in grayscale (black alone): the
// blocks the builder makes of the settings start band output's job, and the printer decodes one
// page in the print mode of the quality (its halftone id in the print-mode definition file),
// with the media's band-output id in the block.
TEST_F(RealBlocks, EveryMediaQualityAndColourPrintsAPage) {
    const auto media = kvtest::Kv470Definitions("media_def");
    const auto qualities = kvtest::Kv470Definitions("quality_def");
    ASSERT_EQ(media.size(), 3u);
    ASSERT_EQ(qualities.size(), 3u);
    struct Colour {
        int setting;       // the settings' colour mode
        std::size_t inks;  // inks on the decoded page
        int bandColour;    // band output's colour mode in the block
    };
    const Colour colours[] = {{1, 6, 3}, {0, 1, 0}};
    int printed = 0;
    for (int m = 0; m < data->MediaListCount(); ++m)
        for (const auto& [quality, ids] : qualities)
            for (const Colour& c : colours) {
                data->SetMediaByIndex(m);
                data->SetColorMode(c.setting);
                const int mediaId = static_cast<int>(data->GetMediaType());
                SCOPED_TRACE("media " + std::to_string(mediaId) + ", quality " + std::to_string(quality) + ", colour " +
                             std::to_string(c.setting));
                data->SelectMediaQuality(quality);
                ASSERT_EQ(media.count(mediaId), 1u);
                kvtest::ModeFacts facts;
                std::string error;
                ASSERT_TRUE(kvtest::ReadModeFacts(platform, ids.first, &facts, &error)) << error;

                std::uint32_t rx = 0, ry = 0;
                ASSERT_TRUE(data->GetMediaResolution(&rx, &ry));
                ASSERT_EQ(static_cast<int>(rx), facts.head.horizontalResolution) << "the quality's resolution";
                ASSERT_EQ(static_cast<int>(ry), facts.head.verticalResolution);

                BuiltJob job;
                ASSERT_NO_FATAL_FAILURE(Build(&job));
                if (HasFatalFailure()) return;
                const PRTSTRUCT& prt = *job.prt;
                EXPECT_EQ(prt.printResolutionX, facts.head.horizontalResolution) << "media word, low half";
                EXPECT_EQ(prt.printResolutionY, facts.head.verticalResolution) << "media word, high half";
                EXPECT_EQ(prt.imageResolutionX, prt.printResolutionX);
                EXPECT_EQ(prt.imageResolutionY, prt.printResolutionY);
                EXPECT_EQ(prt.mediaType, media.at(mediaId).first);
                EXPECT_EQ(prt.bitsPerDot, 2) << "media flag 0x4000";
                EXPECT_EQ(prt.mediaClassCopy, 2);
                EXPECT_EQ(prt.colourMode, c.bandColour);
                EXPECT_EQ(prt.colourMode2, c.bandColour);
                EXPECT_EQ(prt.firstFlags & 0x3u, 0x1u) << "mode bit 0x1 from the sources' second flag word";
                EXPECT_EQ(prt.passValue, 0);
                EXPECT_EQ(prt.mediaCode, 0);
                EXPECT_EQ(prt.remoteRecord, nullptr);
                // The option word's sub-blocks: the head information (no printer ID stored: a
                // zero count, which band output takes) and the two ink weights "2".
                ASSERT_NE(prt.headInfo, nullptr);
                EXPECT_EQ(prt.headInfo->version, 1);
                EXPECT_EQ(prt.headInfo->data[0], 0);
                ASSERT_NE(job.page->inkWeight, nullptr);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(job.page->inkWeight), 3), std::string("\x02" "22"));

                PrintedPage page;
                ASSERT_NO_FATAL_FAILURE(PrintStrip(platform, job, 32, &page));
                if (HasFatalFailure()) return;
                EXPECT_EQ(page.results[3], 0);
                EXPECT_EQ(page.results[4], 0);
                EXPECT_TRUE(page.decoded.exitedPacketMode);
                EXPECT_EQ(page.decoded.graphicsMode, 1);
                ASSERT_EQ(page.planes.size(), 1u);
                EXPECT_EQ(page.modeCodes[0], facts.modeCode) << "the quality's print mode";
                EXPECT_EQ(page.planes[0].size(), c.inks);
                EXPECT_GT(page.decoded.dotsFired, 0);
                ++printed;
            }
    EXPECT_EQ(printed, 18);
}

// The value fields of the three blocks and their sub-blocks (no pointers), in order, for a
// golden comparison that holds in every build.
class BlockValues {
public:
    template <typename T>
    void Add(T v) {
        const auto u = static_cast<std::int64_t>(v);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(u) >> (8 * i)));
    }
    void AddText(const char* text) {
        Add(text != nullptr);
        for (const char* c = text; c && *c; ++c) Add(*c);
    }
    std::uint64_t Hash() const {   // FNV-1a
        std::uint64_t h = 14695981039346656037ull;
        for (std::uint8_t b : bytes_) h = (h ^ b) * 1099511628211ull;
        return h;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

std::uint64_t ValuesOf(const PRTSTRUCT& p, const HTSTRUCT& h, const OUTMODSTRUCT& m) {
    BlockValues v;
    for (std::int64_t x : {std::int64_t{p.version}, std::int64_t{p.printType}, std::int64_t{p.colourMode},
                           std::int64_t{p.imageResolutionX}, std::int64_t{p.imageResolutionY}, std::int64_t{p.printResolutionX},
                           std::int64_t{p.printResolutionY}, std::int64_t{p.paperWidth}, std::int64_t{p.paperLength},
                           std::int64_t{p.areaWidth}, std::int64_t{p.areaHeight}, std::int64_t{p.areaExWidth},
                           std::int64_t{p.areaExHeight}, std::int64_t{p.startPosition}, std::int64_t{p.reserved56},
                           std::int64_t{p.mediaType}, std::int64_t{p.bitsPerDot}, std::int64_t{p.copies},
                           std::int64_t{p.firstFlags}, std::int64_t{p.secondFlags}, std::int64_t{p.reserved80},
                           std::int64_t{p.passValue}, std::int64_t{p.mediaCode}, std::int64_t{p.reserved92},
                           std::int64_t{p.colourMode2}, std::int64_t{p.value120}, std::int64_t{p.outputOption},
                           std::int64_t{p.reserved176}, std::int64_t{p.mediaClassCopy}})
        v.Add(x);
    v.Add(p.lengthInfo != nullptr);
    if (p.lengthInfo) v.Add(p.lengthInfo->version), v.Add(p.lengthInfo->kind), v.Add(p.lengthInfo->leading), v.Add(p.lengthInfo->length);
    v.Add(p.mediaOpt != nullptr);
    if (const PRTMediaOpt* o = p.mediaOpt)
        for (std::int64_t x : {std::int64_t{o->version}, std::int64_t{o->flags}, std::int64_t{o->scale}, std::int64_t{o->item1},
                               std::int64_t{o->item2}, std::int64_t{o->item4}, std::int64_t{o->item5}, std::int64_t{o->item6},
                               std::int64_t{o->item3}, std::int64_t{o->item7}, std::int64_t{o->item8}, std::int64_t{o->item9},
                               std::int64_t{o->mediaId}})
            v.Add(x);
    v.Add(p.trimInfo != nullptr);
    if (const PRTTrimInfo* t = p.trimInfo)
        for (std::int64_t x : {std::int64_t{t->version}, std::int64_t{t->areaWidth}, std::int64_t{t->areaLength},
                               std::int64_t{t->pageWidth}, std::int64_t{t->pageLength}, std::int64_t{t->offsetX},
                               std::int64_t{t->offsetY}})
            v.Add(x);
    v.Add(p.headInfo != nullptr);
    if (p.headInfo) v.Add(p.headInfo->version), v.Add(p.headInfo->data ? p.headInfo->data[0] : 0xFF);
    v.Add(p.jobIdent != nullptr);
    v.Add(p.calibInfo != nullptr);
    v.Add(p.grayAdjust != nullptr);
    v.Add(p.inkInfo != nullptr);
    v.AddText(p.statusReply);
    for (std::int64_t x : {std::int64_t{h.version}, std::int64_t{h.pageKind}, std::int64_t{h.staged}, std::int64_t{h.colourSelect},
                           std::int64_t{h.gamma}, std::int64_t{h.reserved44}})
        v.Add(x);
    for (std::int32_t a : h.adjust) v.Add(a);
    v.AddText(reinterpret_cast<const char*>(h.colourWeight));
    v.AddText(reinterpret_cast<const char*>(h.inkWeight));
    v.AddText(h.toneCurveKey);
    v.Add(h.lengthInfo != nullptr);
    if (const HTLengthInfo* l = h.lengthInfo) v.Add(l->count), v.Add(l->cut_image_length), v.Add(l->reserved), v.Add(l->variable_print_area);
    v.Add(h.mode2Adjust != nullptr);
    if (const HTMode2Adjust* a = h.mode2Adjust) {
        v.Add(a->version);
        for (std::int32_t x : a->values) v.Add(x);
    }
    v.Add(m.resourceCount);
    return v.Hash();
}

// The blocks of the KV470's three qualities in colour and grayscale on its first media, by
// value: the same in the native, x64 and x86 builds (the page-length record's floating point
// among them). The head information and the ink-weight string of the option word are among
// them, and the colour-weight string of the six-colour heads.
TEST_F(RealBlocks, GoldenBlockValuesPerQualityAndColour) {
    const struct {
        int quality, colour;
        std::uint64_t hash;
    } cases[] = {
        {1, 1, 0x707e851996ba2accull}, {2, 1, 0x8518ad73f3779d27ull}, {3, 1, 0x993b26262fd41c13ull},
        {1, 0, 0x26fe18050e7ec480ull}, {2, 0, 0xd472551fab7129a3ull}, {3, 0, 0x798219b7b73e5c2full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality) + ", colour " + std::to_string(c.colour));
        data->SetMediaByIndex(0);
        data->SetColorMode(c.colour);
        data->SelectMediaQuality(c.quality);
        BuiltJob job;
        ASSERT_NO_FATAL_FAILURE(Build(&job));
        if (HasFatalFailure()) return;
        EXPECT_EQ(ValuesOf(*job.prt, *job.page, *job.modules), c.hash) << std::hex << "0x" << ValuesOf(*job.prt, *job.page, *job.modules);
    }
}

}  // namespace
}  // namespace kv::driversystem
