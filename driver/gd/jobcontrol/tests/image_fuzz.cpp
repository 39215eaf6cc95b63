// Image blocks from outside: any bytes as an image block (converted to 24 bits, palette
// expanded, analysed, lightened, its pixels taken for the rendering module from a source
// rectangle given by the first bytes, run-length codes expanded, enlarged as a brush pattern,
// read as a stamp picture's BMP file),
// and as an image record read, prepared and drawn through a drawing state over a quiet module;
// two such records grouped by a correction set whose engine reads every row it is given and
// writes every row it produces, with a red-eye module that reads the pieces it is handed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/Correction.h"
#include "driver/gd/jobcontrol/DrawingState.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/ImageBits.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/RedEye.h"
#include "driver/gd/jobcontrol/Stamps.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/kit/quiet_render.h"

using namespace kv::jobcontrol;

namespace {

// A module that takes every image call (and reads the whole bitmap it is handed).
struct ImageModule : JcQuietRender {
    std::int32_t SetColour(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::int32_t SetBrush(void*, const void*, std::uint32_t) override { return 0; }
    std::int32_t SetRop(void*, std::uint32_t) override { return 0; }
    std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) override { return 0; }
    std::int32_t Palette(void*, const std::uint8_t* e, std::uint32_t n) override
    {
        volatile std::uint8_t last = e[4 * n - 1];
        (void)last;
        return 0;
    }
    std::int32_t Image(void*, const void* desc, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        const auto* d = static_cast<const DsplBitmapDesc*>(desc);
        const std::size_t bytes = static_cast<std::size_t>(d->rowBytes) * static_cast<std::size_t>(d->height);
        if (bytes > 0) {
            volatile std::uint8_t last = d->bits.value[bytes - 1];
            (void)last;
        }
        return 0;
    }
};

// Drawing entries that hand images to a drawing state over that module.
struct ImageOnly : JcAcceptingDrawing {
    ImageModule module;
    void* job = &module;
    CDsplDrawing drawing{module, job};
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source) override
    {
        return drawing.DrawImage(r, size, block, blockSize, source);
    }
};

// An engine that touches what it is given: the last byte of every registered or analysed piece
// and every byte of the rows it produces.
volatile std::uint8_t g_sink;
void Touch(const AcImage* d, const std::uint8_t* px)
{
    if (d == nullptr || px == nullptr || d->height <= 0 || d->width <= 0 || d->bitsPerPixel < 8) return;
    g_sink = px[static_cast<std::size_t>(d->height - 1) * static_cast<std::size_t>(d->stride) +
                static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->bitsPerPixel / 8) - 1];
}
int g_token;
std::int32_t FCreate(std::int32_t, std::int32_t, const AcParams*, const AcParamData*, AcEngine** out)
{
    *out = reinterpret_cast<AcEngine*>(&g_token);
    return 0;
}
std::int32_t FDestroy(AcEngine*) { return 0; }
std::int32_t FQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d, std::int32_t* e, std::int32_t,
                    std::int32_t, const AcParams*, std::int32_t)
{
    *a = *b = *c = *d = *e = 1;
    return 0;
}
std::int32_t FOpen(AcEngine*, const AcParams*, AcContext** out)
{
    *out = reinterpret_cast<AcContext*>(&g_token);
    return 0;
}
std::int32_t g_sampleResult = 0;
std::int32_t FSample(AcContext*, std::int32_t, const AcImage*, AcImage* page, std::int32_t*, std::int32_t, std::int32_t*,
                     std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t, std::int32_t)
{
    // The corrected picture somewhat larger than the group.
    page->width = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{page->width} * 5 / 4, 1 << 20));
    page->height = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{page->height} * 5 / 4, 1 << 20));
    return g_sampleResult;
}
std::int32_t FCompute(AcContext*, std::int32_t, std::int32_t, const AcImage* d, const std::uint8_t* px, std::int32_t)
{
    Touch(d, px);
    return 0;
}
std::int32_t FRows(AcContext*, std::int32_t, std::int32_t, const AcImage* d, const std::uint8_t* px)
{
    Touch(d, px);
    return 0;
}
std::int32_t FProduce(AcContext*, const AcImage* d, std::uint8_t* out, std::int32_t, std::int32_t)
{
    std::memset(out, 0x5A, static_cast<std::size_t>(d->stride) * static_cast<std::size_t>(d->height));
    return 0;
}
std::int32_t FApply(AcContext*, const AcImage* in, const std::uint8_t* src, const AcImage* out, std::uint8_t* dst)
{
    Touch(in, src);
    std::memset(dst, 0x33, static_cast<std::size_t>(out->stride) * static_cast<std::size_t>(out->height));
    return 0;
}
std::int32_t FRelease(AcContext*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
std::int32_t FClose(AcContext*) { return 0; }
const JcCorrectionEngine kTouchingEngine{FCreate, FDestroy, FQuery,   FOpen,  FSample, FCompute,
                                         FRows,   FProduce, FApply,   FRelease, FClose, nullptr};

// A red-eye module that reads the last byte of every piece it is handed.
std::int32_t JC_CALL RLoad(const char16_t*) { return 0; }
std::int32_t JC_CALL RJob(std::int32_t) { return 0; }
std::int32_t JC_CALL RFree() { return 0; }
std::int32_t JC_CALL RStart(void** h, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    *h = &g_token;
    return 0;
}
std::int32_t JC_CALL RSet(void*, std::int32_t, std::int32_t, std::int32_t w, std::int32_t h, std::int32_t stride,
                          std::uint8_t* px)
{
    if (w > 0 && h > 0 && px != nullptr)
        g_sink = px[static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(stride)];
    return 0;
}
std::int32_t JC_CALL RAuto(void*) { return 0; }
std::int32_t JC_CALL REnd(void** h)
{
    *h = nullptr;
    return 0;
}
struct FuzzRedEye : JcModuleLoader {
    void* Load(const std::u16string&) override { return this; }
    void* Find(void*, const char* name) override
    {
        const std::string n(name);
        if (n == "DRVRedEye_LoadDLL") return reinterpret_cast<void*>(&RLoad);
        if (n == "DRVRedEye_InitializeJob" || n == "DRVRedEye_TerminateJob") return reinterpret_cast<void*>(&RJob);
        if (n == "DRVRedEye_FreeDLL") return reinterpret_cast<void*>(&RFree);
        if (n == "DRVRedEye_Start") return reinterpret_cast<void*>(&RStart);
        if (n == "DRVRedEye_SetImage") return reinterpret_cast<void*>(&RSet);
        if (n == "DRVRedEye_AutoRemove") return reinterpret_cast<void*>(&RAuto);
        if (n == "DRVRedEye_End") return reinterpret_cast<void*>(&REnd);
        return nullptr;
    }
    bool Free(void*) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    // The first 4 bytes choose a small source rectangle; the rest is the block.
    const std::int32_t source[4] = {data[0] % 16, data[1] % 16, data[0] % 16 + 1 + data[2] % 64, data[1] % 16 + 1 + data[3] % 64};
    const std::uint8_t* b = data + 4;
    const std::size_t n = size - 4;
    JcConvertTo24(b, n);
    JcExpandPalette(b, n);
    JcImageSource(b, n, source);
    JcExpandRle(b, n, (data[0] & 1) ? 8 : 4, data[1] % 64, data[2] % 64, data[3] % 64);
    std::vector<std::uint8_t> brush = {0x62, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint32_t L = static_cast<std::uint32_t>(n);
    for (int i = 0; i < 4; ++i) brush.push_back(static_cast<std::uint8_t>(L >> (8 * i)));
    brush.insert(brush.end(), b, b + n);
    JcEnlargePattern(brush.data(), brush.size(), 2 + data[0] % 3);
    // The block as a stamp picture file (or resource), its record drawn like a recorded one.
    JcStampDescription stamp;
    stamp.scale = static_cast<std::int16_t>(data[1] % 120);
    stamp.position = data[2] % 10;
    stamp.density = data[3] % 101;
    stamp.flags = (data[0] & 4) ? 0x4 : 0;
    if (auto r = JcStampRecord(b, n, (data[0] & 8) != 0, stamp, 64, 48, false)) {
        JcImageHeader h;
        if (r->size() > 40 && JcReadImageHeader(r->data() + 40, r->size() - 40, &h)) {
            const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(h.width % 128), static_cast<std::int32_t>(JcImageRows(h.height) % 128)};
            JcImageSource(r->data() + 40, r->size() - 40, whole);
        }
    }

    // The block in a page, as image data, and the whole input as an image record's bytes.
    JcJobWords words;
    std::vector<std::uint8_t> page(kPageHeaderSize);
    page.insert(page.end(), b, b + n);
    CRecordStore store(&words, nullptr);
    store.SetMemory(page.data(), static_cast<std::uint32_t>(n));
    CRecordStore* slot = &store;
    CImageData image(&slot, 0, L, false, CImageData::kExpandPalette, nullptr);
    image.Analyse(0xCC);
    image.Lighten(data[0] % 101, 0x123456, data[1] & 1);

    std::vector<std::uint8_t> recordPage(kPageHeaderSize);
    recordPage.insert(recordPage.end(), b, b + n);
    if (n > 0) recordPage[kPageHeaderSize] = (data[0] & 2) ? 0x42 : 0x41;
    CRecordStore records(&words, nullptr);
    records.SetMemory(recordPage.data(), static_cast<std::uint32_t>(n));
    CRecordStore* recordSlot = &records;
    JcRecordContext context;
    context.words = &words;
    context.pageWidth = context.pageHeight = context.drawableWidth = context.drawableHeight = 64;
    JcPoint origin{data[2] % 32, 0}, offset{};
    RecordRect target{0, 0, 64, 64}, band{0, 0, 64, 16};
    std::uint32_t flags = 0, tile = data[3] % 4;
    context.page = {&target, &band, &offset, &origin, &flags, &tile};
    if (data[3] & 0x10) words.m_dwRunFlags |= kRunPoster;
    context.posterTiles = 4;
    if (auto r = CreateRecord(&context, &recordSlot, 0)) {
        r->Prepare();
        // Source rectangles of giant extent are drawn as shipped (a buffer of up to 1 GiB): the
        // fuzz leaves them to the unit tests and keeps its runs fast.
        JcPlacement p;
        auto* image = static_cast<CImageRecord*>(r.get());
        if (!image->RecordPlacement(&p) || std::uint64_t(p.sw) * std::uint64_t(p.sh) < (1u << 20)) {
            ImageOnly out;
            out.drawing.ResetPage();
            r->Draw(out);
        }
    }

    // Two copies of the record on one page, grouped and corrected (banded when asked).
    std::vector<std::uint8_t> twoPage(kPageHeaderSize);
    for (int copy = 0; copy < 2; ++copy) {
        const std::size_t at = twoPage.size();
        twoPage.insert(twoPage.end(), b, b + n);
        if (n > 0) twoPage[at] = (data[0] & 2) ? 0x42 : 0x41;
    }
    CRecordStore twoRecords(&words, nullptr);
    twoRecords.SetMemory(twoPage.data(), static_cast<std::uint32_t>(2 * n));
    CRecordStore* twoSlot = &twoRecords;
    g_sampleResult = (data[1] & 0x20) ? 0x10000 : 0;
    CCorrectionSet set(&kTouchingEngine);
    set.Init(360, static_cast<std::int16_t>((data[2] & 0x80) ? 0x8000 : 0), 6, 0, 1, 1, (data[3] & 0x40) ? 2 : 0, nullptr);
    context.correction = &set;
    words.m_dwRunFlags = (data[3] & 0x20) ? kRunBanded : 0;
    std::vector<std::unique_ptr<CRecord>> two;
    auto first = CreateRecord(&context, &twoSlot, 0);
    if (first && first->Length() > 0 && first->Length() <= n) {
        auto second = CreateRecord(&context, &twoSlot, first->Length());
        if (dynamic_cast<CImageRecord*>(first.get())) two.push_back(std::move(first));
        if (dynamic_cast<CImageRecord*>(second.get())) two.push_back(std::move(second));
    }
    bool small = true;
    for (auto& r : two) {
        r->Prepare();
        JcPlacement p;
        if (static_cast<CImageRecord*>(r.get())->RecordPlacement(&p) &&
            (std::uint64_t(p.sw) * std::uint64_t(p.sh) >= (1u << 20) || std::uint64_t(p.dw) * std::uint64_t(p.dh) >= (1u << 20)))
            small = false;
    }
    if (small && !two.empty()) {
        FuzzRedEye loader;
        CRedEye redEye(&loader);
        const ProfileReader reader = [](const std::u16string&, const std::u16string&, const std::u16string&,
                                        const std::u16string&) -> std::u16string { return u"redeye.dll"; };
        const bool withRedEye = (data[0] & 0x10) && redEye.Load(u"C:\\drv\\info.ini", 1, reader) == 0;
        set.Run(withRedEye ? &redEye : nullptr, nullptr, 0);
        ImageOnly out;
        out.drawing.ResetPage();
        for (auto& r : two) r->Draw(out);
    }
    context.correction = nullptr;
    return 0;
}
