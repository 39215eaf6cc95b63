// The three blocks built from mutated settings, model data, job texts and registry items: the
// input's bytes are laid over the records field by field, the registry items and texts follow.
// Every block is built, compared and released; the memory host aborts on a block freed twice or
// never handed out, and a block left alive at the end traps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace {

using namespace kv::jobblocks;

// Hands out the input front to back and never past its end: p_ only advances by a count clipped to
// what is left. Once the input is used up, Take gives zeros and Bytes gives an empty vector, so
// even an empty input fills all the records.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    template <typename T>
    T Take() {
        static_assert(std::is_trivially_copyable_v<T>);
        // Zeroed first because a short read overwrites only the leading bytes. With 34 12 left, a
        // 32-bit Take gives 0x1234 on a little-endian machine.
        T v{};
        const std::size_t n = std::min(sizeof(T), static_cast<std::size_t>(end_ - p_));
        // An empty input may come with a null pointer, which memcpy must not be given even for a
        // length of zero.
        if (n) std::memcpy(&v, p_, n);
        p_ += n;
        return v;
    }
    std::vector<std::uint8_t> Bytes(std::size_t most) {
        // The modulus most + 1 makes the length run from 0 to most inclusive. For most = 300 a
        // stored 512 gives 512 % 301 = 211, and the next line clips that to the bytes left.
        const std::size_t wanted = Take<std::uint16_t>() % (most + 1);
        const std::size_t n = std::min(wanted, static_cast<std::size_t>(end_ - p_));
        std::vector<std::uint8_t> out(n ? p_ : nullptr, n ? p_ + n : nullptr);
        p_ += n;
        return out;
    }
    std::wstring Text(std::size_t most) {
        std::wstring out;
        // One byte becomes one character from 0 to 255, and a zero byte stays inside the string as
        // a character, so texts with embedded terminators occur.
        for (std::uint8_t b : Bytes(most)) out.push_back(static_cast<wchar_t>(b));
        return out;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

Margins TakeMargins(Reader& r) {
    Margins m;
    // Sixteen bits per side allow negative margins while leaving room for sums and products in 32
    // bits. One statement per side keeps the byte order of the input fixed.
    m.left = r.Take<std::int16_t>();
    m.top = r.Take<std::int16_t>();
    m.right = r.Take<std::int16_t>();
    m.bottom = r.Take<std::int16_t>();
    return m;
}

ModeRecord TakeRecord(Reader& r) {
    ModeRecord m;
    // Only the lowest bit is used, because copying an arbitrary byte into a bool would be
    // undefined.
    m.valid = r.Take<std::uint8_t>() & 1;
    m.value = r.Take<std::int32_t>();
    m.value2 = r.Take<std::int32_t>();
    m.flags = r.Take<std::uint32_t>();
    m.htFlags = r.Take<std::uint32_t>();
    for (auto& w : m.methodWords) w = r.Take<std::int8_t>();
    m.recordFlags = r.Take<std::uint32_t>();
    return m;
}

}  // namespace

// One run fills the settings, model and texts, then the host, then builds the blocks. The order of
// the Take calls is the input format: inserting or moving one gives the saved inputs after it
// another meaning.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader r(data, size);
    JobSettings s;
    JobModel m;
    JobTexts t;
    // A signed byte keeps the versions within -128 to 127, so the accepted range of 1 to 10 is hit
    // often and refused values still occur.
    for (auto& v : m.versions) v = r.Take<std::int8_t>();
    for (auto& c : m.caps) c = r.Take<std::uint32_t>();
    m.modelFlags = r.Take<std::uint32_t>();
    m.modelFlags2 = r.Take<std::uint32_t>();
    m.mediaWordValid = r.Take<std::uint8_t>() & 1;
    m.mediaWord = r.Take<std::int32_t>();
    m.mediaFlags = r.Take<std::uint32_t>();
    m.mediaQualityFlags = r.Take<std::uint32_t>();
    m.mediaEntryFlags = r.Take<std::uint32_t>();
    m.modeMode2 = TakeRecord(r);
    m.modeColor = TakeRecord(r);
    m.modeMode0 = TakeRecord(r);
    m.paperFlags = r.Take<std::uint32_t>();
    m.sourceCaps = r.Take<std::uint32_t>();
    m.sourceCaps2 = r.Take<std::uint32_t>();
    m.sourceMaxWidthValid = r.Take<std::uint8_t>() & 1;
    m.sourceMaxWidth = r.Take<std::int16_t>();
    m.baseMediaValid = r.Take<std::uint8_t>() & 1;
    m.baseMediaId = r.Take<std::int32_t>();
    m.mediaOptionFlags = r.Take<std::uint32_t>();
    m.printerIdLength = r.Take<std::int8_t>();
    m.colorCount = r.Take<std::int8_t>();
    m.colorKind = r.Take<std::int8_t>();
    m.iwfLength = r.Take<std::int8_t>();
    for (auto& b : m.variantId) b = r.Take<std::uint8_t>();
    m.variantMask = r.Take<std::uint32_t>();
    // Zero to four papers, so the search for the current paper also runs over an empty list.
    const int papers = r.Take<std::uint8_t>() % 5;
    for (int i = 0; i < papers; ++i) {
        ModelPaper p;
        p.id = r.Take<std::int16_t>();
        p.width = r.Take<std::int16_t>();
        p.length = r.Take<std::int16_t>();
        p.usable = r.Take<std::uint8_t>() & 1;
        // The trim indexes run from -128 to 127 against a list of at most three entries, so
        // indexes below zero and past the end both reach the builder.
        p.defaultTrim = r.Take<std::int8_t>();
        p.borderlessTrim = r.Take<std::int8_t>();
        m.papers.push_back(p);
    }
    const int trims = r.Take<std::uint8_t>() % 4;
    for (int i = 0; i < trims; ++i) m.trims.push_back(TakeMargins(r));

    s.resolutionX = r.Take<std::int16_t>();
    s.resolutionY = r.Take<std::int16_t>();
    // Sizes as the settings give them: device dots of a paper up to a few metres.
    s.extentWidth = r.Take<std::int16_t>() * 4;
    // Four times a signed 16-bit value is -131072 to 131068, which also covers zero and negative
    // lengths.
    s.extentLength = r.Take<std::int16_t>() * 4;
    s.printMargins = TakeMargins(r);
    s.marginExtension = TakeMargins(r);
    s.layoutCode = r.Take<std::uint16_t>();
    s.optionFlags = r.Take<std::uint32_t>();
    s.flagsA = r.Take<std::uint32_t>();
    s.flagsB = r.Take<std::uint32_t>();
    s.flagsG = r.Take<std::uint32_t>();
    s.rollFlags = r.Take<std::uint32_t>();
    s.color = r.Take<std::int16_t>();
    s.savedColor = r.Take<std::int16_t>();
    s.colorMode = r.Take<std::int8_t>();
    s.paperSize = r.Take<std::int16_t>();
    s.userPaperCount = r.Take<std::int16_t>();
    s.currentPaperId = r.Take<std::int16_t>();
    s.trimEntry = r.Take<std::int8_t>();
    s.paperTrimRect = TakeMargins(r);
    s.copies = r.Take<std::int16_t>();
    s.dmMediaType = r.Take<std::int32_t>();
    s.rangeIndex = r.Take<std::int16_t>();
    s.devModeDword2F8 = r.Take<std::int32_t>();
    s.devModeWord18C = r.Take<std::int16_t>();
    s.duplexPrinting = r.Take<std::uint8_t>() & 1;
    s.duplexKind = r.Take<std::int8_t>();
    s.paperFlag80000 = r.Take<std::uint8_t>() & 1;
    for (auto& o : s.mediaOption) o = r.Take<std::uint16_t>();
    s.mediaOption6 = r.Take<std::int32_t>();
    s.mediaOptionPercent = r.Take<std::int16_t>();
    s.mediaOverride = r.Take<std::int16_t>();
    s.overridePercent = r.Take<std::int16_t>();
    s.overrideItem9 = r.Take<std::uint16_t>();
    s.colorSelect = r.Take<std::int8_t>();
    for (auto& b : s.colorBlock) b = r.Take<std::uint8_t>();
    s.gamma = r.Take<std::int16_t>();
    for (auto& i : s.mode2Items) i = r.Take<std::int32_t>();
    s.icmFlags = r.Take<std::uint32_t>();
    s.colorManagementMode = r.Take<std::int8_t>();
    s.icmProfileSet = r.Take<std::uint8_t>() & 1;
    s.icmMode = r.Take<std::int8_t>();
    s.lutiMethod = r.Take<std::int8_t>();
    s.modeValue6Or8Or9 = r.Take<std::uint8_t>() & 1;
    s.ccmFlagValid = r.Take<std::uint8_t>() & 1;
    s.ccmFlag = r.Take<std::uint32_t>();
    s.ccmPath = r.Text(300);
    s.resourceModuleCount = r.Take<std::int8_t>();
    s.resourceModulePath = r.Text(40);
    s.halftoneModulePath = r.Text(300);
    t.jobFlags = r.Take<std::uint32_t>();
    t.iccNumber = r.Take<std::int8_t>();
    // The limits here exceed what the block keeps, which is 259 bytes of the reply, 62 of the user
    // text and 126 of the document text, so the shortening is exercised as well.
    t.statusReply = r.Bytes(300);
    t.userText = r.Text(140);
    t.documentText = r.Text(200);

    kv::jobblocks::testing::MemoryJobBlockHost host;
    for (int item : {kItemPlatenInfo, kItemIwfInfo, kItemPrinterId, kItemRtInfo, kItemInkInfo, kItemHeadId, kItemHpiInfo,
                     kItemHighPrecisionId}) {
        std::vector<std::uint8_t> value = r.Bytes(120);
        // An empty value leaves the item out of the registry, so the missing-item paths are
        // reached.
        if (!value.empty()) host.registry[item] = value;
    }
    // The & binds tighter than ?:, so the low bit of the byte picks success or failure.
    host.convertResult = r.Take<std::uint8_t>() & 1 ? kZulNoError : -3;
    host.cutResult = r.Take<std::uint8_t>() & 1 ? kZulNoError : kHostNoModule;
    host.cut[0] = r.Take<std::int16_t>();
    host.grayResult = r.Take<std::uint8_t>() & 1 ? kZulNoError : kHostNoModule;
    host.grayModule = r.Text(20);
    host.grayFile = r.Text(20);
    host.colorBaseResult = r.Take<std::uint8_t>() & 1 ? kZulNoError : kHostNoModule;
    host.colorBasePath = r.Text(20);
    // From 1 upwards this is the number of the allocation that fails. The range reaches into the
    // later steps of a job with several blocks.
    host.failAt = r.Take<std::uint8_t>() % 40;

    {
        // The inner scope ends the builder's life before host.live is looked at, so memory that it
        // gives back only on destruction is not taken for a leak.
        CVESKParam builder(host);
        builder.flags = r.Take<std::uint8_t>() & 1 ? kBrsApplies : 0;
        builder.m_lpszBRSFileExp = r.Text(300);
        const JobInputs in{s, m, t};
        builder.ReadVersions(m);
        PRTSTRUCT* a = builder.AllocPRTSTRUCT();
        // The result is ignored on purpose: a block whose filling failed halfway must still be fit
        // for comparison and release.
        if (a) builder.bGetPRTSTRUCT(a, in);
        // The first block may have taken over the expanded BRS file name and emptied it in the
        // builder, so this one can differ from the first even though the inputs are the same.
        PRTSTRUCT* b = builder.AllocPRTSTRUCT();
        if (b) builder.bGetPRTSTRUCT(b, in);
        if (a && b) {
            // Either answer is acceptable for mutated input. The calls only have to read both
            // blocks within their bounds.
            ComparePrinterBlocks(a, b, 0);
            ComparePrinterBlocks(a, b, 1);
        }
        // A refused allocation passes null here, so the release functions have to accept it.
        builder.ReleasePRTSTRUCT(a);
        builder.ReleasePRTSTRUCT(b);
        HTSTRUCT* h = builder.AllocHTSTRUCT();
        if (h) builder.bGetHTSTRUCT(h, in);
        builder.ReleaseHTSTRUCT(h);
        OUTMODSTRUCT* o = builder.AllocOUTMODSTRUCT();
        if (o) builder.bGetOUTMODSTRUCT(o, in);
        builder.ReleaseOUTMODSTRUCT(o);
    }
    // A trap stops the run in builds without assertions too, so the fuzzer records the input that
    // left a block alive.
    if (!host.live.empty()) __builtin_trap();
    return 0;
}
