#include "driver/ui/system/JobBlockInputs.h"

#include <algorithm>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::driversystem {
namespace {

using jobblocks::DotsOf;

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A capability word of the model, bit by bit through its test.
template <typename Test>
std::uint32_t Word(Test test) {
    std::uint32_t word = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (test(1u << bit)) word |= 1u << bit;
    return word;
}

// The colour-mode part of a media-quality record, from the sub-block of its colour setting (1 at
// 0x38, 0 at 0x98, 2 at 0xF8): the mode value at 0x00, the second at 0x04, the mode flags at 0x34
// and the halftone flags at 0x12. The record's processing-method words are not in the model data.
void ReadModeRecord(driverui::CData& d, std::uint16_t record, int colour, jobblocks::ModeRecord* r) {
    *r = jobblocks::ModeRecord{};
    std::uint32_t value = 0, value2 = 0, flags = 0, ht = 0;
    bool ok = false;
    switch (colour) {
    case 0:
        ok = d.GetQualitySub00_M0(record, &value) && d.GetQualitySub04_M0(record, &value2) &&
             d.GetQualitySub34_M0(record, &flags) && d.GetQualitySub12_M0(record, &ht);
        break;
    case 2:
        ok = d.GetQualitySub00_M2(record, &value) && d.GetQualitySub04_M2(record, &value2) &&
             d.GetQualitySub34_M2(record, &flags) && d.GetQualitySub12_M2(record, &ht);
        break;
    default:
        ok = d.GetQualitySub00_M1(record, &value) && d.GetQualitySub04_M1(record, &value2) &&
             d.GetQualitySub34_M1(record, &flags) && d.GetQualitySub12_M1(record, &ht);
        break;
    }
    if (!ok) return;
    r->valid = true;
    r->value = static_cast<std::int32_t>(value);
    r->value2 = static_cast<std::int32_t>(value2);
    r->flags = flags;
    r->htFlags = ht;
    std::uint32_t recordFlags = 0;
    if (d.GetQualityFlags(record, &recordFlags)) r->recordFlags = recordFlags;
}

// The widest paper of a source (its largest paper, 0.1 mm) in 1/360 inch: the roll width that
// the print areas and the job data are held to. False when the entry gives none.
bool SourceMaxWidth360(driverui::CData& d, std::uint16_t source, std::int32_t* out) {
    std::uint8_t widest[8] = {};
    if (!d.GetSourceMaxSize(source, widest, sizeof widest)) return false;
    const std::int32_t tenths = static_cast<std::int32_t>(widest[0] | (widest[1] << 8) | (widest[2] << 16) |
                                                          (static_cast<std::uint32_t>(widest[3]) << 24));
    if (tenths <= 0) return false;
    *out = static_cast<std::int32_t>((static_cast<std::int64_t>(tenths) * 360 + 127) / 254);
    return true;
}

// The trim rectangle (1/360 inch) of a paper code's model entry: the margin set its word at 0x30
// names, for the first model paper with that code the current source offers, else for the last
// model paper. False without papers or margin set.
bool PaperTrimRect(driverui::CData& d, int code, jobblocks::Margins* out) {
    const std::uint16_t papers = d.PaperCount();
    if (papers == 0) return false;
    std::uint16_t paper = 0;
    if (!d.FindPaperForCurrentSource(2, code, &paper)) paper = static_cast<std::uint16_t>(papers - 1);
    std::int32_t block[4] = {};
    if (!d.GetPaperMarginEntry(paper, block)) return false;
    *out = {block[0], block[1], block[2], block[3]};
    return true;
}

}  // namespace

void ReadJobInputs(driverui::CData& d, jobblocks::JobSettings* s, jobblocks::JobModel* m) {
    *s = jobblocks::JobSettings{};
    *m = jobblocks::JobModel{};

    // Model data.
    std::copy(std::begin(kKv470BlockVersions), std::end(kKv470BlockVersions), m->versions);
    m->caps[0] = Word([&](std::uint32_t b) { return d.HasCapability(b); });
    m->caps[1] = Word([&](std::uint32_t b) { return d.HasCapability2(b); });
    m->caps[2] = Word([&](std::uint32_t b) { return d.HasCapability3(b); });
    m->caps[3] = Word([&](std::uint32_t b) { return d.HasCapability4(b); });
    m->caps[4] = Word([&](std::uint32_t b) { return d.HasCapability5(b); });
    std::uint32_t base = 0;
    m->baseMediaValid = d.bGetBaseMediaID(d.GetMediaType(), &base) != 0;
    m->baseMediaId = static_cast<std::int32_t>(base);
    const std::uint16_t entry = d.GetCurrentMediaIndex();
    std::uint32_t value = 0;
    if (d.GetMediaWord(entry, &value)) {
        m->mediaWordValid = true;
        m->mediaWord = static_cast<std::int32_t>(value);
    }
    if (d.GetQualityFlags(entry, &value)) m->mediaFlags = value;
    if (d.GetQualityOptions(entry, &value)) m->mediaQualityFlags = value;
    if (d.GetMediaFlags08(d.GetCurrentMediaTypeIndex(), &value)) m->mediaEntryFlags = value;
    ReadModeRecord(d, d.GetMediaIndexForColor1(entry), 1, &m->modeColor);
    ReadModeRecord(d, d.GetMediaIndexForColor0(entry), 0, &m->modeMode0);
    ReadModeRecord(d, d.GetMediaIndexForColor2(entry), 2, &m->modeMode2);
    // The paper flags of the model paper at the paper-list position (the last model paper for a
    // user paper), the current source's flags and widest paper (0.1 mm to 1/360 inch).
    const std::uint16_t papers = d.PaperCount();
    if (papers > 0) {
        const int position = d.GetPaperIndex();
        const std::uint16_t paper = position >= 0 && position < papers ? static_cast<std::uint16_t>(position)
                                                                       : static_cast<std::uint16_t>(papers - 1);
        if (d.GetPaperFlags18(paper, &value)) m->paperFlags = value;
    }
    const std::uint16_t source = d.GetCurrentSourceIndex();
    if (d.GetSourceCaps(source, &value)) m->sourceCaps = value;
    if (d.GetSourceCaps2(source, &value)) m->sourceCaps2 = value;
    m->sourceMaxWidthValid = SourceMaxWidth360(d, source, &m->sourceMaxWidth);
    // The option word (0x1 the ink-weight string, 0x2 the printer ID), its two counts and the
    // model flag word (the colour-weight string's 0x100 and 0x4000).
    m->modelFlags2 = Word([&](std::uint32_t b) { return d.HasModelFlag2(b); });
    m->modelFlags = Word([&](std::uint32_t b) { return d.HasModelFlag(b); });
    std::uint32_t length = 0;
    if (d.GetIWFInfoLength(&length)) m->iwfLength = static_cast<std::int32_t>(length);
    length = 0;
    if (d.GetDefaultPrinterId(&length)) m->printerIdLength = static_cast<std::int32_t>(length);
    // The model header's media-option flags, colour count and colour kind.
    std::uint32_t header = 0;
    if (d.GetMediaOptionFlags(&header)) m->mediaOptionFlags = header;
    if (d.GetColorCount(&header)) m->colorCount = static_cast<std::int32_t>(header);
    if (d.GetColorKind(&header)) m->colorKind = static_cast<std::int32_t>(header);
    // The model papers as the trim margins find the current one (id, extent, whether the current
    // source takes it, its first margin set as the default trim) and the trim-margin table.
    modeldata::CCfgDat& cfg = d;   // the model data's paper extents by index
    for (std::uint16_t i = 0; i < papers; ++i) {
        jobblocks::ModelPaper paper;
        std::int32_t id = 0, trim = -1;
        std::int32_t extent[2] = {};
        if (!d.GetPaperId(i, &id) || !cfg.GetPaperExtent(i, extent, sizeof extent)) break;
        paper.id = static_cast<std::int16_t>(id);
        paper.width = extent[0];
        paper.length = extent[1];
        std::uint16_t found = 0;
        paper.usable = d.FindPaperForCurrentSource(2, id, &found) && found == i;
        if (d.GetPaperTrimIndex1(i, &trim)) paper.defaultTrim = static_cast<std::int16_t>(trim);
        m->papers.push_back(paper);
    }
    std::uint32_t trims = 0;
    if (d.GetTrimCount(&trims))
        for (std::uint16_t i = 0; i < trims; ++i) {
            std::int32_t set[4] = {};
            if (!d.GetMarginSet(i, set, sizeof set)) break;
            m->trims.push_back({set[0], set[1], set[2], set[3]});
        }
    std::uint32_t mask = 0;
    if (d.GetDeviceVariantMask(&mask)) m->variantMask = mask;
    std::uint32_t variant = 0;
    if (d.GetDefaultVariantIndex(&variant)) d.GetDeviceVariantId(static_cast<std::uint16_t>(variant), m->variantId);

    // Settings.
    std::uint32_t rx = 0, ry = 0;
    if (d.GetMediaResolution(&rx, &ry)) {
        s->resolutionX = static_cast<std::int32_t>(rx);
        s->resolutionY = static_cast<std::int32_t>(ry);
    }
    std::int32_t size[2] = {}, margins[4] = {}, second[4] = {}, extra = 0;
    if (d.GetPaperSizeAndMargins(size, margins, second, &extra, 1)) {
        s->extentWidth = DotsOf(size[0], s->resolutionX);
        s->extentLength = DotsOf(size[1], s->resolutionY);
        s->printMargins = {DotsOf(margins[0], s->resolutionX), DotsOf(margins[1], s->resolutionY),
                           DotsOf(margins[2], s->resolutionX), DotsOf(margins[3], s->resolutionY)};
    }
    s->layoutCode = d.GetLayoutFlags();
    // The flag words by their byte offsets in the private DEVMODE: the option flags at 428,
    // flag word A at 456, B at 460, G at 884, the roll (margin) flags at 468.
    using Bits = driverui::CDevMode::Bits;
    s->optionFlags = d.GetBitsWord(Bits::QualityFlags);
    s->flagsA = d.GetBitsWord(Bits::State456);
    s->flagsB = d.GetBitsWord(Bits::State460);
    s->flagsG = d.GetBitsWord(Bits::LayoutFlags884);
    s->rollFlags = d.GetBitsWord(Bits::State468);
    s->color = d.GetColor();
    s->savedColor = s->color;
    s->colorMode = d.GetColorMode();
    s->paperSize = d.GetPaperSize();
    // The current paper and the trim rectangle its model entry names (the trim margins of
    // layout code 0x4040 without capability C).
    s->currentPaperId = static_cast<std::int16_t>(d.GetCurrentPaperId());
    PaperTrimRect(d, s->currentPaperId, &s->paperTrimRect);
    // The settings' trim entry for the current paper: the margin set its trim mode names there.
    std::uint16_t current = 0;
    std::int32_t trimEntry = -1;
    if (d.FindPaperForCurrentSource(2, s->currentPaperId, &current) &&
        d.GetMarginEntryNumber(d.GetTrimIndex(), current, &trimEntry))
        s->trimEntry = trimEntry;
    // The media-option items of the private DEVMODE (bytes 408 to 418).
    if (const driverui::DriverDevMode* dm = d.GetDevModeBlock()) {
        s->mediaOption[0] = static_cast<std::uint16_t>(static_cast<std::int16_t>(dm->bMediaOption0));
        s->mediaOption[1] = static_cast<std::uint16_t>(static_cast<std::int16_t>(dm->bMediaOption1));
        for (int k = 2; k <= 9; ++k) s->mediaOption[k] = dm->bMediaOption2to9[k - 2];
        s->mediaOption6 = dm->bMediaOption2to9[6 - 2];
        // The media override (the word at 994, 1: an override) with its percentage (998) and
        // item 9 (1000).
        s->mediaOverride = static_cast<std::int16_t>(dm->wSpecialPaperMode);
        s->overridePercent = static_cast<std::int16_t>(dm->wExtBValue1);
        s->overrideItem9 = dm->wExtBValue2;
    }
    std::uint32_t users = 0;
    if (d.GetUserPaperCount(&users)) s->userPaperCount = static_cast<std::int32_t>(users);
    s->copies = d.GetCopies();
    s->dmMediaType = static_cast<std::int32_t>(d.GetMediaType());
    s->rangeIndex = d.GetDevModeBlock()->wModeWord330;
    s->gamma = d.GetGammaField();
    if (const char16_t* name = d.GetPrinterName()) s->printerName = Wide(name);
    driverui::Text path;
    if (d.GetHalftoneEnginePath(path)) s->halftoneModulePath = Wide(path);
    if (d.GetMWModulePath(path)) s->rasterModulePath = Wide(path);
    if (d.GetOutputResourcePath(path)) s->resourceModulePath = Wide(path);
    std::int32_t count = 0;
    if (d.GetOutputResourceNumber(&count)) s->resourceModuleCount = count;
}

void ReadJobDataInputs(driverui::CData& d, jobblocks::JobDataInputs* in) {
    *in = jobblocks::JobDataInputs{};
    in->orientation = d.GetOrientation();
    std::uint32_t rx = 0, ry = 0;
    if (d.GetMediaResolution(&rx, &ry)) {
        in->resolutionX = static_cast<std::int32_t>(rx);
        in->resolutionY = static_cast<std::int32_t>(ry);
    }
    std::int32_t size[2] = {}, margins[4] = {}, second[4] = {}, extra = 0;
    if (d.GetPaperSizeAndMargins(size, margins, second, &extra, 1)) {
        in->paperWidth = DotsOf(size[0], in->resolutionX);
        in->paperLength = DotsOf(size[1], in->resolutionY);
        in->printMargins = {DotsOf(margins[0], in->resolutionX), DotsOf(margins[1], in->resolutionY),
                            DotsOf(margins[2], in->resolutionX), DotsOf(margins[3], in->resolutionY)};
        // The engine's margins are already those of the set the layout flags (bit 1) and the
        // source (0x80000) select, made symmetric when bit 0 asks for it; its second rectangle
        // is the binding margin's increase, not a margin set. Both sets are that selection.
        in->marginSet[0] = {margins[0], margins[1], margins[2], margins[3]};
        in->marginSet[1] = in->marginSet[0];
    }
    // The paper's margin block (1/360 inch): on a roll source whose enlargement method is 1 the
    // trim rectangle of the printed paper's entry, else the settings' paper margins.
    std::int32_t block[4] = {};
    if (d.IsSourceFlag400000Mode1()) {
        PaperTrimRect(d, d.GetPaperCodeField(), &in->paperMargin);
    } else if (d.GetPaperMargins(block)) {
        in->paperMargin = {block[0], block[1], block[2], block[3]};
    }
    // The stored geometry in dots (print margins at 816, margin extensions at 832).
    if (const std::int32_t* area = d.GetArea(816)) in->printMargins = {area[0], area[1], area[2], area[3]};
    if (const std::int32_t* area = d.GetArea(832)) in->marginExtension = {area[0], area[1], area[2], area[3]};
    // The flag words by their byte offsets in the private DEVMODE: the layout option word (the
    // margin flags at 468), A at 456, B at 460, C at 896, F at 888.
    using Bits = driverui::CDevMode::Bits;
    in->layoutOption = d.GetBitsWord(Bits::State468);
    in->flagsA = d.GetBitsWord(Bits::State456);
    in->flagsB = d.GetBitsWord(Bits::State460);
    in->flagsC = d.GetBitsWord(Bits::BindingFlags);
    in->flagsF = d.GetBitsWord(Bits::PaperFlags888);
    // The layout flags at 884: bit 0 symmetric margins, bit 1 the second margin set.
    in->layoutFlags = d.GetBitsWord(Bits::LayoutFlags884);
    // The current source's capability word (the roll flag 0x80000, the driver's positioning
    // 0x10000) and its roll width.
    const std::uint16_t source = d.GetCurrentSourceIndex();
    std::uint32_t caps = 0;
    if (d.GetSourceCaps(source, &caps)) in->sourceFlags = caps;
    SourceMaxWidth360(d, source, &in->sourceRollWidth);
    in->layoutMode = d.GetLayout();
    in->rotated180 = d.IsStateFlag2048XorFlag256() != 0;
    in->duplexKind = d.TestModelFeature(3) ? 3 : d.TestModelFeature(2) ? 2 : d.TestModelFeature(1) ? 1 : 0;
    in->duplexSelected = d.IsDuplexOn() != 0;
    in->duplexUnitState = d.GetDuplexUnitInfo();
    in->paperSize = d.GetPaperSize();
    in->currentPaperId = in->paperSize;
    std::uint32_t users = 0;
    if (d.GetUserPaperCount(&users)) in->userPaperCount = static_cast<std::int32_t>(users);
    in->caps0 = Word([&](std::uint32_t b) { return d.HasCapability(b); });
}

void ReadPrePrintInputs(driverui::CData& d, jobblocks::PrePrintInputs* in) {
    *in = jobblocks::PrePrintInputs{};
    in->caps[0] = Word([&](std::uint32_t b) { return d.HasCapability(b); });
    in->caps[1] = Word([&](std::uint32_t b) { return d.HasCapability2(b); });
    in->caps[2] = Word([&](std::uint32_t b) { return d.HasCapability3(b); });
    in->caps[3] = Word([&](std::uint32_t b) { return d.HasCapability4(b); });
    in->caps[4] = Word([&](std::uint32_t b) { return d.HasCapability5(b); });
    for (int item : {jobblocks::kItemPaperFlag, jobblocks::kItemPrinterStatus, 121, jobblocks::kItemStacker,
                     jobblocks::kItemPagePosition, jobblocks::kItemOverTemperature, jobblocks::kItemBinInfo,
                     jobblocks::kItemInkLevel, jobblocks::kItemPaperRemain, jobblocks::kItemPreprintCheck}) {
        std::vector<std::uint8_t> value;
        if (d.Registry().GetItem(static_cast<std::uint16_t>(item), value) == 0) in->items[item] = std::move(value);
    }
    const driverui::Text section(u"User Mode Printer Driver Information"), key(u"MECWT");
    in->mecwt = d.GetDriverInfoInt(section, key, 0, nullptr);
    in->modelFlags = Word([&](std::uint32_t b) { return d.HasModelFlag(b); });
    // The source the DEVMODE's dmDefaultSource names, and the current source.
    if (const driverui::DriverDevMode* dm = d.GetDevModeBlock()) {
        const int named = d.FindSourceById(dm->dmDefaultSource);
        if (named >= 0) {
            const auto i = static_cast<std::uint16_t>(named);
            in->defaultSourceCap4000 = d.TestSourceCaps(i, 0x4000) != 0;
            in->defaultSourceCaps2Bit1 = d.TestSourceCaps2(i, 0x1) != 0;
        }
    }
    const int current = d.GetSourceIndex();
    if (current >= 0 && current < d.SourceCount())
        in->currentSourceCaps2_128 = d.TestSourceCaps2(static_cast<std::uint16_t>(current), 128) != 0;
}

void ReadJobNameIds(driverui::CData& d, JobNameIds* out) {
    *out = JobNameIds{};
    std::int32_t number = 0;
    if (d.SourceCount() > 0 && d.GetSourceNameNumber(d.GetCurrentSourceIndex(), &number) && number >= 0)
        out->source = kSourceNameBase + number;
    if (d.MediaListCount() > 0 && d.GetMediaNameNumber(d.GetCurrentMediaTypeIndex(), &number) && number >= 0)
        out->media = kMediaNameBase + number;
    const int paper = static_cast<std::uint16_t>(d.GetPaperSize());
    if (paper < kUserPaperIdBase) {
        out->paper = paper;
        return;
    }
    std::uint32_t users = 0;
    if (d.GetUserPaperCount(&users) && static_cast<std::uint32_t>(paper - kUserPaperIdBase) < users) {
        char16_t name[driverui::CData::kPaperNameChars + 1] = {};
        if (d.GetUserPaperName(static_cast<std::uint16_t>(paper - kUserPaperIdBase), name, driverui::CData::kPaperNameChars + 1))
            out->userPaperName.assign(name, std::char_traits<char16_t>::length(name));
    }
}

}  // namespace kv::driversystem
