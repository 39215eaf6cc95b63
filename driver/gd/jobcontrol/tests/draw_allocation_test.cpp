// A banded page's image records allocate when read; drawing them band after band allocates
// nothing: the program's operator new counts what this thread allocates while the bands are
// drawn (tools/kit/AllocationCount.h). Then a whole hot-folder sheet through the replay: the
// output's own drawing entries, the sheet passes with the stamp and the date stamp, pictures
// across bands and a corrected group, where every band after the first allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/JobWords.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/Stamps.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/kit/page_services.h"
#include "driver/gd/jobcontrol/kit/preview_test_pages.h"
#include "driver/gd/jobcontrol/tests/image_record_bytes.h"
#include "tools/kit/AllocationCount.h"

namespace kv::jobcontrol {
namespace {

using namespace kv::jobcontrol::testing;

// Entries that keep, without allocating, how many images they got and the smallest source
// height of the tall picture, the one 1200 source pixels wide (cut to the band, it has less
// than its whole height).
struct CountedImages : JcAcceptingDrawing {
    long images = 0;
    std::int32_t smallestSourceHeight = INT32_MAX;
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t, const std::uint8_t* block, std::size_t,
                           const std::uint8_t* source) override
    {
        if (block == nullptr || source == nullptr) return 0;
        const bool wide = r[0] == kRecImage32;
        const std::int32_t w = wide ? ReadI32(source + 8) - ReadI32(source) : ReadI16(source + 4) - ReadI16(source);
        const std::int32_t h = wide ? ReadI32(source + 12) - ReadI32(source + 4) : ReadI16(source + 6) - ReadI16(source + 2);
        if (w == 1200) smallestSourceHeight = std::min(smallestSourceHeight, h);
        ++images;
        return 1;
    }
};

TEST(DrawAllocation, BandsDrawImagesWithoutAllocating)
{
    Bytes grey;
    for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    // A tall palette picture cut to each band (a cut piece keeps at least 1000 source pixels each
    // way, so the bands are 1200 lines), a 24-bit strip on every band, a 1-bit picture with 16-bit
    // coordinates.
    Bytes records = ImageRecord(true, Block(2, 1200, 2400, 1200, grey), {0, 0, 1200, 2400}, {0, 0, 1200, 2400});
    const Bytes strip = ImageRecord(true, Block(5, 40, -2400, 120, {}), {1300, 0, 1340, 2400}, {0, 0, 40, 2400});
    const Bytes mono = ImageRecord(false, Block(0, 64, 64, 8, {0, 0, 0, 0, 255, 255, 255, 0}), {1400, 500, 1464, 564},
                                   {0, 0, 64, 64});
    const std::size_t stripAt = records.size(), monoAt = stripAt + strip.size();
    records.insert(records.end(), strip.begin(), strip.end());
    records.insert(records.end(), mono.begin(), mono.end());
    MemoryPage page(records);
    page.words.m_dwRunFlags |= kRunBanded;
    JcRecordContext c;
    c.words = &page.words;
    c.pageWidth = c.drawableWidth = 2000;
    c.pageHeight = c.drawableHeight = 2400;
    std::vector<std::unique_ptr<CRecord>> read;
    for (std::size_t at : {std::size_t{0}, stripAt, monoAt}) {
        read.push_back(CreateRecord(&c, &page.slot, at));
        ASSERT_NE(read.back(), nullptr);
        ASSERT_EQ(read.back()->Prepare(), 1);
    }
    CountedImages out;
    constexpr std::int32_t kBandLines = 1200;
    const std::uint64_t before = kv::kit::ThreadAllocations();
    for (std::int32_t top = 0; top < c.pageHeight; top += kBandLines) {
        const RecordRect band{0, top, c.pageWidth, top + kBandLines};
        c.page.band = &band;
        kv::kit::CountAllocations counting;
        for (const auto& r : read) {
            if (r->Bounds().bottom <= band.top || r->Bounds().top >= band.bottom) continue;
            EXPECT_EQ(r->Draw(out), 1);
        }
    }
    const std::uint64_t allocations = kv::kit::ThreadAllocations() - before;
    EXPECT_EQ(out.images, 2 * (2400 / kBandLines) + 1);
    EXPECT_EQ(out.smallestSourceHeight, kBandLines) << "the tall picture was cut to the bands";
    EXPECT_EQ(allocations, 0u) << "allocations while the bands were drawn";
}


// ---- A hot-folder sheet through the replay ----------------------------------------------

// The job's files in memory; every operation succeeds.
class MemoryHotFolder : public JcHotFolderHost {
public:
    std::map<std::u16string, Bytes> files;
    bool CreateUuid(std::u16string* text) override
    {
        *text = u"00000000-0000-0000-0000-000000000001";
        return true;
    }
    bool GetHotFolderInfo(JcHotFolderInfo* info) override
    {
        info->hotFolder = u"H:";
        info->tempRoot = u"T:\\work";
        return true;
    }
    bool WriteJobInfo(const JcHotFolderJobInfo& info) override
    {
        files[info.jobInfoPath] = Bytes{'j'};
        return true;
    }
    bool WriteDevmode(const void*, const std::u16string& path) override
    {
        files[path] = Bytes(16);
        return true;
    }
    bool JobSubmitted(CJobCon*, JcSystemTime*) override { return false; }
    bool RecoverOption() override { return false; }
    bool Exists(const std::u16string& path) override { return files.count(path) != 0; }
    bool MakeFolder(const std::u16string&) override { return true; }
    bool RemoveFolder(const std::u16string&) override { return true; }
    bool Move(const std::u16string& from, const std::u16string& to) override
    {
        files[to] = files[from];
        files.erase(from);
        return true;
    }
    bool Delete(const std::u16string& path) override { return files.erase(path) != 0; }
    bool CreateEmptyFile(const std::u16string& path) override
    {
        files[path] = {};
        return true;
    }
    struct File : JcPageFile {
        Bytes* bytes = nullptr;
        bool Write(const std::uint8_t* b, std::uint32_t n) override
        {
            bytes->insert(bytes->end(), b, b + n);
            return true;
        }
    };
    std::unique_ptr<JcPageFile> CreatePageFile(const std::u16string& path) override
    {
        auto f = std::make_unique<File>();
        f->bytes = &files[path];
        return f;
    }
    bool ClosePageFile(std::unique_ptr<JcPageFile>) override { return true; }
    void Wait(std::uint32_t) override {}
    std::uint32_t LastError() override { return 0; }
    void Log(int, const char*, const std::string&) override {}
};

// The stamp picture (a 24-bit BMP file) and the date stamp's picture (1 bit), each of a size no
// other picture of the sheet has.
constexpr std::int32_t kStampWidth = 48, kStampHeight = 24, kDateWidth = 160, kDateHeight = 24;

// The stamp's file, counting its reads.
struct StampFile : JcStampFiles {
    Bytes bmp;
    int reads = 0;
    StampFile()
    {
        const std::uint32_t stride = kStampWidth * 3, pixels = stride * kStampHeight;
        bmp = {'B', 'M'};
        for (std::uint32_t v : {14u + 40u + pixels, 0u, 54u, 40u, static_cast<std::uint32_t>(kStampWidth), static_cast<std::uint32_t>(kStampHeight)})
            Put32(bmp, v);
        Put16(bmp, 1);
        Put16(bmp, 24);
        for (std::uint32_t v : {0u, pixels, 0u, 0u, 0u, 0u}) Put32(bmp, v);
        for (std::uint32_t i = 0; i < pixels; ++i) bmp.push_back(static_cast<std::uint8_t>(i * 7));
    }
    std::optional<std::vector<std::uint8_t>> Read(const std::u16string& path) override
    {
        ++reads;
        if (path != u"C:\\Stamps\\approved for print.bmp") return std::nullopt;
        return bmp;
    }
    std::optional<std::vector<std::uint8_t>> Resource(std::uint16_t) override { return std::nullopt; }
};

// The date stamp's text, rendered as a striped picture, counting its renderings.
struct DatePictures : JcDateRenderer {
    int renders = 0;
    std::optional<JcDatePicture> Render(const JcSystemTime&, std::uint32_t, bool) override
    {
        ++renders;
        JcDatePicture p;
        p.width = kDateWidth, p.height = kDateHeight, p.stride = (kDateWidth + 31) / 32 * 4;
        p.bits.assign(static_cast<std::size_t>(p.stride) * kDateHeight, 0xA5);
        return p;
    }
};

// A rendering module that takes every drawing call and notes, without allocating, this thread's
// allocation count at each band's start (a band's walk lies between its note and the next one;
// the last band's ends where its page is released), and what reached it in each band.
struct BandNotingRender : preview_test::QuietPreviewRender {
    static constexpr int kMaxBands = 16;
    std::array<std::uint64_t, kMaxBands + 1> marks{};
    std::array<long, kMaxBands> images{}, points{}, fills{}, stamps{}, dates{};
    int bands = 0, marked = 0;
    std::int32_t smallestTall = INT32_MAX;   // rows of the tall picture (the one 1200 pixels wide) as drawn
    void Mark()
    {
        if (marked <= kMaxBands) marks[static_cast<std::size_t>(marked++)] = kv::kit::ThreadAllocations();
    }
    std::size_t Band() const { return static_cast<std::size_t>(std::clamp(bands - 1, 0, kMaxBands - 1)); }
    std::int32_t StartBand(void*, std::uint32_t) override
    {
        Mark();
        ++bands;
        return 0;
    }
    std::int32_t Image(void*, const void* desc, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        const auto* d = static_cast<const DsplBitmapDesc*>(desc);
        if (d->bits.value != nullptr && d->width > 0 && d->height > 0) ++images[Band()];
        if (d->width == 1200) smallestTall = std::min(smallestTall, d->height);
        if (d->width == kStampWidth && d->height == kStampHeight) ++stamps[Band()];
        if (d->width == kDateWidth && d->height == kDateHeight) ++dates[Band()];
        return 0;
    }
    std::int32_t Points(void*, std::uint16_t, const std::int32_t*, std::uint32_t n) override
    {
        points[Band()] += n;
        return 0;
    }
    std::int32_t CallValue(void*, std::uint16_t ordinal, std::uint32_t) override
    {
        if (ordinal == 1601) ++fills[Band()];
        return 0;
    }
};

// The linked correction engine, counting the corrected copies it writes.
long gProduced = 0;
std::int32_t CountedProduce(AcContext* c, const AcImage* block, std::uint8_t* pixels, std::int32_t x, std::int32_t y)
{
    ++gProduced;
    return JcLinkedEngine().ProduceRows(c, block, pixels, x, y);
}

// The replay's services over real page objects and the hot-folder output. The page is released
// after its last band's walk: that is noted first (the page's release is the page's own matter),
// and whether its correction set had a group with an engine context.
class SheetServices : public JcPageServices<MemoryHotFolder, BandNotingRender> {
public:
    bool correctedGroup = false;
    void ReleasePage(CJobCon* job, JcSheetPage* page) override
    {
        for (auto& p : pages)
            if (p.get() == page) {
                render.Mark();
                const CCorrectionSet* set = p->m_pCorrection.get();
                correctedGroup = set != nullptr && !set->m_ppGroups.empty() && set->m_ppGroups[0] &&
                                 set->m_ppGroups[0]->m_pContext != nullptr;
            }
        JcPageServices::ReleasePage(job, page);
    }
};

// A BMP run-length coded (RLE8) picture block of w x h pixels (w < 256): every row one run of its
// own value.
Bytes RleBlock(std::uint32_t w, std::uint32_t h, const Bytes& table)
{
    Bytes codes;
    for (std::uint32_t y = 0; y < h; ++y) codes.insert(codes.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(y * 3), 0, 0});
    codes.insert(codes.end(), {0, 1, 0, 0});   // the end, and bytes to a multiple of four
    Bytes b;
    Put16(b, 2);
    Put16(b, 1);
    for (std::uint32_t v : {w, h, w, static_cast<std::uint32_t>(table.size()), static_cast<std::uint32_t>(codes.size()), 0x52u})
        Put32(b, v);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

Bytes Rect32(std::uint8_t code, std::uint8_t flags, std::array<std::int32_t, 4> r)
{
    Bytes b = {code, flags, 0, 0};
    for (std::int32_t v : r) Put32(b, static_cast<std::uint32_t>(v));
    return b;
}

Bytes Polyline32(std::uint8_t flags, const std::vector<std::int32_t>& xy)
{
    Bytes b = {kRecPathSegment, static_cast<std::uint8_t>(0x80 | flags), 18, 0};
    Put32(b, static_cast<std::uint32_t>(xy.size() / 2));
    for (std::int32_t v : xy) Put32(b, static_cast<std::uint32_t>(v));
    return b;
}

TEST(DrawAllocation, LaterBandsOfAHotFolderSheetAllocateNothing)
{
    constexpr std::int32_t W = 2000, H = 3000;
    Bytes grey;
    for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    std::vector<Bytes> records = {{kRecPageBegin, 0, 0, 0}, {kRecMix, 0, 13, 13}};
    // Outlines across the bands: a filled and stroked path with a solid pen, a dashed stroke.
    records.push_back({kRecPen, 0, 0, 0, 10, 0, 4, 0, 0x20, 0x40, 0x80, 0, 0, 0, 0, 0});
    records.push_back({kRecBrush, 0, 0, 0, 0x10, 0x60, 0x90, 0, 0, 0, 0, 0});
    records.push_back(Rect32(kRecPathBegin, 0x81, {100, 100, 1900, 2900}));
    records.push_back(Polyline32(0x1, {100, 100, 1900, 700, 300, 1500, 1700, 2300, 100, 2900}));
    records.push_back(Polyline32(0x0, {1900, 2900, 1000, 1000, 100, 100}));
    records.push_back({kRecPathEnd, 0x0C, 0, 0});
    {
        Bytes dashed = {kRecPen, 0, 0x07, 0, 10, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
        for (std::uint32_t v : {3u, 20u, 10u, 5u}) Put32(dashed, v);
        records.push_back(dashed);
    }
    records.push_back(Polyline32(0x4, {50, 50, 1950, 2950}));
    // A filled box in the middle band.
    {
        Bytes box = Rect32(kRecCompound32, 0x02, {800, 1300, 1200, 1400});
        box.insert(box.end(), 8, 0);
        for (std::int32_t v : {800, 1300, 1200, 1400, 0x00336699}) Put32(box, static_cast<std::uint32_t>(v));
        records.push_back(box);
    }
    // Pictures: a tall palette picture the bands cut, a run-length picture stretched across every
    // band (drawn whole in each), a 1-bit picture, and a photograph in four 24-bit strips of one
    // source that form a correction group, stretched by two, each band drawing its piece of the
    // group's corrected copy.
    records.push_back(ImageRecord(true, Block(2, 1200, 4000, 1200, grey), {0, 200, 600, 2700}, {0, 0, 1200, 4000}));
    records.push_back(ImageRecord(true, RleBlock(64, 64, grey), {1250, 0, 1290, 3000}, {0, 0, 64, 64}));
    records.push_back(ImageRecord(false, Block(0, 64, 64, 8, {0, 0, 0, 0, 255, 255, 255, 0}), {1300, 2750, 1364, 2814}, {0, 0, 64, 64}));
    for (std::int32_t k = 0; k < 4; ++k)
        records.push_back(ImageRecord(true, Block(5, 300, 300, 900, {}), {1350, 200 + 600 * k, 1950, 800 + 600 * k}, {0, 0, 300, 300}));
    records.push_back({kRecPageEnd, 0, 0, 0});
    Bytes page(kPageHeaderSize);
    const std::uint16_t correctionWord = 2;   // the page asks for automatic correction
    std::memcpy(page.data() + kHeaderCorrectionWord, &correctionWord, 2);
    // The page's watermark: the stamp picture from a file (a path longer than a short string
    // holds), half the page's size, in the centre, at 60 % density.
    {
        const std::int32_t watermark = 1;
        std::memcpy(page.data() + kHeaderWatermark, &watermark, 4);
        std::uint8_t* d = page.data() + kHeaderStamp;
        const std::u16string path = u"C:\\Stamps\\approved for print.bmp";
        std::memcpy(d + 8, path.data(), path.size() * 2);
        const std::uint16_t density = 60, position = 0;
        const std::int16_t scale = 50;
        std::memcpy(d + 536, &density, 2);
        std::memcpy(d + 540, &position, 2);
        std::memcpy(d + 542, &scale, 2);
    }
    for (const Bytes& r : records) page.insert(page.end(), r.begin(), r.end());

    // A banded hot-folder job (start flags as the job's start derives them) with automatic
    // correction, sheet cut lines, the roll margin of a fitted page with gaps, the watermark pass
    // (the page's stamp picture), the date stamp, a target mark and the cutter reserve.
    CJobCon job;
    JCOutputWriter writer{};
    std::uint8_t devmode[1016] = {};
    JCJobBlock& b = job.m_block;
    b.m_wJobFlags = kJobHotFolder;
    b.m_nPageWidth = b.m_nPrintWidth = W;
    b.m_nPageHeight = b.m_nPrintHeight = H;
    b.m_wOrientation = 1;
    b.m_wResX = b.m_wResY = 360;
    b.m_nCacheCapacity = 4;
    b.m_wCorrectionMode = 2;
    b.m_dwSettingFlags = kSettingCutLines;
    b.m_wLayoutFlags = kLayoutWatermark | 0x1 | 0x4;   // watermark, fitted page, gaps
    b.m_dwOutputFlags = 0x4000;                        // the cutter reserve
    b.m_nCutReserve = 40;
    b.m_byStampOptions = 0x4;   // the date stamp
    b.m_stSubmitted = {2026, 12, 4, 31, 9, 30, 0, 0};
    const std::int16_t mode = 6, options = 1;
    const std::uint32_t kind = 1;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 1382, &mode, 2);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 1384, &options, 2);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 1396, &kind, 4);
    writer.dwJobId = 7;
    job.m_pWriter = &writer;
    job.m_pDevMode = devmode;
    JcDeriveStartFlags(&job, 0, true, 1);
    ASSERT_TRUE(job.m_words.m_dwRunFlags & kRunBanded);
    ASSERT_TRUE(job.m_words.m_dwRunFlags & kRunCorrection);
    ASSERT_TRUE(job.m_dwStampFlags & kStampDate);
    StampFile stampFile;
    job.m_pStampFiles = &stampFile;
    DatePictures datePictures;
    CDateStamp dateStamp(&datePictures);
    job.m_pDateStamp = &dateStamp;
    const std::uint32_t mark[5] = {40, 20, 1800, 200, 1};   // outer and inner radius (1/360 in), centre, enabled
    std::memcpy(job.m_targetMark, mark, sizeof mark);
    JcCorrectionEngine engine = JcLinkedEngine();
    engine.ProduceRows = CountedProduce;
    job.m_pCorrectionEngine = &engine;
    gProduced = 0;

    SheetServices services;
    {
        kv::kit::CountAllocations counting;
        EXPECT_EQ(JcSendPage(&job, services, {page.data(), static_cast<std::uint32_t>(page.size()), nullptr}, 0, 0, nullptr), 1u);
    }
    EXPECT_EQ(job.m_words.m_dwErrorFlags, 0u);
    const BandNotingRender& render = services.render;
    ASSERT_EQ(render.bands, 5) << "bands of 640 lines";
    ASSERT_EQ(render.marked, render.bands + 1) << "each band's start and the page's release";
    EXPECT_GT(render.marks[1] - render.marks[0], 0u) << "the first band builds the page's records";
    for (int k = 1; k < render.bands; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(render.marks[i + 1] - render.marks[i], 0u) << "allocations in band " << k;
        EXPECT_GE(render.images[i], 3) << "the tall picture, the stretched one and a strip reach band " << k;
        EXPECT_GT(render.points[i], 0) << "band " << k;
        EXPECT_GT(render.fills[i], 0) << "band " << k;
    }
    for (int k = 0; k < render.bands; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(render.stamps[i], 1) << "the stamp drawn whole in band " << k;
        EXPECT_EQ(render.dates[i], 1) << "the date stamp drawn whole in band " << k;
    }
    EXPECT_EQ(stampFile.reads, 1) << "the stamp's file read once, for the first band";
    EXPECT_EQ(datePictures.renders, 1) << "the date stamp's text rendered once";
    EXPECT_LT(render.smallestTall, 2000) << "the bands cut the tall picture";
    EXPECT_TRUE(services.correctedGroup) << "the strips formed a group the engine corrected";
    EXPECT_GE(gProduced, render.bands) << "every band drew a piece of the corrected copy";
    EXPECT_EQ(job.ReleaseOutputKinds(1), 1);
}

}  // namespace
}  // namespace kv::jobcontrol
