// The halftone parameter block: processing method, colour selection and adjustments, the
// colour-weight and ink-weight strings, the calibration key, the printer colour data, the
// colour-base table, the colour-mode-2 adjustments and the page-length record.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::jobblocks {
namespace {

constexpr const char kFn[] = "CVESKParam::bGetHTSTRUCT";
// A string of R records with n values takes R * (n + 5) + 1 bytes, so 32 bytes hold one record of
// up to 26 values, or two of up to 10 (2 * 15 + 1 = 31; 11 values would need 33).
constexpr std::size_t kColourWeightBytes = 32;
// The count byte and up to seven values.
constexpr std::size_t kInkWeightBytes = 8;

// Little-endian and read byte by byte, so p needs no alignment.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }

// The format must hold exactly one %s; text beyond 639 characters is cut, still zero-terminated.
std::string Line(const char* format, const char* text) {
    char line[640];
    std::snprintf(line, sizeof line, format, text);
    return line;
}

std::string Line(const char* format, std::int32_t v) {
    char line[128];
    std::snprintf(line, sizeof line, format, v);
    return line;
}

}  // namespace

// The three inner allocations are checked together through error, so an error still set from
// before the call also gives the block back and returns null. ReleaseHTSTRUCT reads four more
// pointers that are not set here, so this relies on AllocBlock's memory starting as zeros.
HTSTRUCT* CVESKParam::AllocHTSTRUCT() {
    if (ht_version < 1 || ht_version > 3) {
        error = kBuilderBadArgument;
        return nullptr;
    }
    auto* block = static_cast<HTSTRUCT*>(AllocBlock(sizeof(HTSTRUCT)));
    if (!block) return nullptr;
    block->colourWeight = static_cast<std::uint8_t*>(AllocBlock(kColourWeightBytes));
    block->toneCurveKey = static_cast<char*>(AllocBlock(kAnsiPathBytes));
    block->inkWeight = static_cast<std::uint8_t*>(AllocBlock(kInkWeightBytes));
    if (error != kBuilderNoError) {
        ReleaseHTSTRUCT(block);
        return nullptr;
    }
    return block;
}

// The block owns its seven inner buffers; they go first because their addresses are read from the
// block. bGetHTSTRUCT sets each pointer it frees to null or to a new buffer, so none is freed
// twice here. A null block counts as released.
int CVESKParam::ReleaseHTSTRUCT(HTSTRUCT* block) {
    if (!block) return 1;
    m_host.FreeBlock(const_cast<std::uint8_t*>(block->colourWeight));
    m_host.FreeBlock(const_cast<char*>(block->toneCurveKey));
    m_host.FreeBlock(const_cast<std::uint8_t*>(block->inkWeight));
    m_host.FreeBlock(const_cast<std::uint8_t*>(block->colourData));
    m_host.FreeBlock(const_cast<char*>(block->curveFile));
    m_host.FreeBlock(const_cast<HTMode2Adjust*>(block->mode2Adjust));
    m_host.FreeBlock(const_cast<HTLengthInfo*>(block->lengthInfo));
    m_host.FreeBlock(block);
    return 1;
}

std::int32_t CVESKParam::GetColorSelect(const JobInputs& in) {
    const JobModel& m = in.model;
    const std::int32_t mode = in.settings.colorMode;
    const std::uint32_t h = mode == 1 ? m.modeColor.htFlags : mode == 2 ? m.modeMode2.htFlags : m.modeMode0.htFlags;
    const std::int32_t k = in.settings.colorSelect;
    // Each pair reads "if k is this value, its flag must be set": 0 needs 0x8, 3 needs 0x1, 1
    // needs 0x2, 2 needs 0x4. With h = 0x5 and k = 1 the third pair fails and the fallback below
    // answers 1. A k outside 0 to 3 passes all four pairs and also gives 1.
    if (((h & 0x8) || k != 0) && ((h & 0x1) || k != 3) && ((h & 0x2) || k != 1) && ((h & 0x4) || k != 2)) {
        switch (k) {
        case 0: return 0;
        case 1: return 2;
        case 2: return 3;
        default: return 1;
        }
    }
    // The wanted selection is not offered: the first one the mode has is taken, in the order 1, 3,
    // 2, 0, and 3 when it has none.
    if (h & 0x1) return 1;
    if (h & 0x4) return 3;
    if (h & 0x2) return 2;
    if (h & 0x8) return 0;
    return 3;
}

// Two kinds of value meet here. The early returns are final method numbers, while d is a code of
// the mode's method words that the last switch translates. A new case must know which of the two
// it yields.
std::int32_t CVESKParam::GetHTMethod(const JobInputs& in) {
    const JobSettings& s = in.settings;
    const std::uint32_t job = in.job.jobFlags;
    const std::int32_t* w = SelectModeRecord(in).methodWords;
    const bool icm = (s.icmFlags & 0x200) && s.colorManagementMode == 4;
    if (icm) {
        if (!(job & 0x800)) return 4;
        // 99 stands for no number given: the choice goes on, and d becomes w[2] further down
        // unless a return comes first.
        if (in.job.iccNumber != 99) return in.job.iccNumber;
    }
    if ((job & 0x1) && s.icmProfileSet) return 4;
    const std::uint16_t kind = U16(s.colorBlock + 0), controls = U16(s.colorBlock + 2);
    const bool rollPair = (s.rollFlags & 0x1) && (s.rollFlags & 0x100);
    std::int32_t d = w[0];
    switch (kind) {
    case 0: {
        // Indexed by controls and already final: controls 4 returns 5 without passing the last
        // switch. Of the controls above 5, 6, 8, 9 and 10 give 6; 7 and anything above 10 use
        // w[0].
        static const std::int32_t kByMode[6] = {10, 0, 2, 4, 5, 11};
        if (controls <= 5) return kByMode[controls];
        if (controls == 6 || controls == 8 || controls == 9 || controls == 10) return 6;
        d = w[0];
        break;
    }
    case 1: d = w[2]; break;
    // As with kind 6, job flag 0x100 or both roll flags together bring back the mode's first word.
    case 2: d = (job & 0x100) || rollPair ? w[0] : w[1]; break;
    case 3: d = w[3]; break;
    case 4: d = 3; break;
    case 5: d = w[1]; break;
    case 6: d = (job & 0x100) || rollPair ? w[0] : w[4]; break;
    case 7: d = w[5]; break;
    default: d = w[0]; break;
    }
    if (icm && (job & 0x800)) d = w[2];
    // Overrides the kind's word, but not the kind 0 answers returned above. A lutiMethod of 99
    // again means none, and w[2] is translated instead.
    if ((job & 0x1) && s.icmMode != 0) {
        if (s.lutiMethod != 99) return s.lutiMethod;
        d = w[2];
    }
    // Codes 3, 7 and unknown ones give 4: kind 4 sets d = 3 and so ends as method 4, unless an
    // override above replaced it.
    switch (d) {
    case 0: return 10;
    case 1: return 0;
    case 2: return 2;
    case 4: return 5;
    case 5: return 11;
    case 6: case 8: case 9: case 10: return 6;
    case 11: return 7;
    default: return 4;
    }
}

// Writes an adjustment only where the job's own values count; otherwise adjust keeps what the
// block held on entry. The gamma is set in every case.
void CVESKParam::vHTColorParam(HTSTRUCT* block, const JobInputs& in) {
    const JobSettings& s = in.settings;
    const JobModel& m = in.model;
    const std::uint8_t* c = s.colorBlock;
    const std::uint16_t kind = U16(c + 0), controls = U16(c + 2);
    // When the mode's values depend on the medium, the kind 0 adjustments of the colour block are
    // not taken. Colour mode 2 on a model with capability 0x8000 is exempt from this.
    const bool mediaDependent = !(m.HasCapability3(0x8000) && s.colorMode == 2) && s.color == 2 &&
                                (m.modeColor.recordFlags & 0x40) && s.modeValue6Or8Or9;
    if (kind == 0 && !mediaDependent && controls != 8 && controls != 9) {
        block->adjust[0] = S16(c + 28);
        block->adjust[1] = S16(c + 30);
        // The four further values (offsets 32, 34, 36 and 38) count for colour output only, and
        // not with controls 3.
        if (s.color == 2 && controls != 3)
            for (int i = 0; i < 4; ++i) block->adjust[2 + i] = S16(c + 32 + 2 * i);
    } else if (kind == 4) {
        if (s.flagsB & 0x800000) {
            m_host.Log(3, "CVESKParam::vHTColorParam", "Color controls process via ExtDriver.");
            block->adjust[0] = S16(c + 28);
            block->adjust[1] = S16(c + 30);
            for (int i = 0; i < 4; ++i) block->adjust[2 + i] = S16(c + 32 + 2 * i);
        } else {
            m_host.Log(3, "CVESKParam::vHTColorParam", "Simply don't adjust the color.");
        }
    }
    block->reserved44 = 0;
    block->gamma = s.gamma;
}

// Fills a block made by AllocHTSTRUCT. A part that doesn't apply ends as a null pointer, and a
// failed allocation leaves its part out without failing the call: false comes back for a null
// block alone.
bool CVESKParam::bGetHTSTRUCT(HTSTRUCT* block, const JobInputs& in) {
    if (!block) return false;
    const JobSettings& s = in.settings;
    const JobModel& m = in.model;

    // 1-3: version, method, colour selection and parameters.
    block->version = ht_version;
    // Versions 1 and 2 keep the method in this field; for version 3 the last steps put 6 there.
    block->pageKind = GetHTMethod(in);
    block->staged = 0;
    block->colourSelect = GetColorSelect(in);
    vHTColorParam(block, in);

    // 4: the colour-weight string: R records "CW:", kind, n values, 0xFE; then 0xFF.
    if (auto* cw = const_cast<std::uint8_t*>(block->colourWeight)) {
        const std::int32_t records = m.HasCapability(0x2000) ? 2 : 1;
        const std::int32_t n = (m.modelFlags & 0x100) ? m.colorCount : 0;
        if (n >= 1 && n <= 32 && records * (n + 5) + 1 <= static_cast<std::int32_t>(kColourWeightBytes)) {
            const std::uint8_t kind = m.colorKind == 4 ? 2 : m.colorKind == 6 ? 3 : m.colorKind == 7 ? 4 : 1;
            std::vector<std::uint8_t> head;
            // The stored record counts only when its first four bytes, little-endian, are 1;
            // otherwise every weight is the default 0x32. The cast keeps the shift by 24 out of
            // the sign bit.
            const bool fromHead = m_host.ReadRegistryItem(kItemHeadId, &head) && head.size() >= 4 &&
                                  (head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24)) == 1;
            std::size_t at = 0;
            for (std::int32_t r = 0; r < records; ++r) {
                cw[at++] = 'C';
                cw[at++] = 'W';
                cw[at++] = ':';
                cw[at++] = kind;
                // The second record reads the second table, and so does the first when both the
                // model and the media flag are set.
                const bool second = r == 1 || ((m.modelFlags & 0x4000) && (m.mediaFlags & 0x400000));
                for (std::int32_t j = 0; j < n; ++j) {
                    // The tables start at bytes 8 and 72 with four bytes per entry, of which the
                    // lowest is used: j = 2 reads byte 16 or 80.
                    const std::size_t offset = (second ? 72 : 8) + 4 * static_cast<std::size_t>(j);
                    // A value beyond the stored record reads as the default.
                    cw[at++] = fromHead && offset < head.size() ? head[offset] : 0x32;
                }
                cw[at++] = 0xFE;
            }
            cw[at] = 0xFF;
        } else {
            if (n > 0) m_host.Log(1, kFn, Line("Colour-weight string of %d colours does not fit.", n));
            m_host.FreeBlock(cw);
            block->colourWeight = nullptr;
        }
    }

    // 5: the calibration key.
    if (block->toneCurveKey) {
        const bool haveFlag = s.ccmFlagValid || s.ccmQueryValid;
        // The job's own flag goes before the queried one.
        const std::uint32_t flag = s.ccmFlagValid ? s.ccmFlag : s.ccmQueryFlag;
        if (haveFlag && (flag & 0x3)) {
            std::wstring path = s.ccmPathValid ? s.ccmPath : s.ccmMadePath;
            if (path.size() > 259) path.resize(259);
            const std::string ansi = m_host.ToAnsi(path);
            auto* key = const_cast<char*>(block->toneCurveKey);
            // The ANSI form can be longer than the wide path, so it is cut again to leave room for
            // the zero.
            const std::size_t n = std::min(ansi.size(), kAnsiPathBytes - 1);
            std::memcpy(key, ansi.data(), n);
            key[n] = 0;
        } else {
            m_host.FreeBlock(const_cast<char*>(block->toneCurveKey));
            block->toneCurveKey = nullptr;
        }
    }

    // 6: the ink-weight string: m, then m values.
    if (auto* iw = const_cast<std::uint8_t*>(block->inkWeight)) {
        const std::int32_t count = m.iwfLength;
        if (count > 0 && count <= 7 && (m.modelFlags2 & 0x1)) {
            std::vector<std::uint8_t> stored;
            // A stored record must be long enough and start with this model's ink count. Otherwise
            // a default is built: for 4 inks 04 32 32 32 32 (hex).
            if (!m_host.ReadRegistryItem(kItemIwfInfo, &stored) || stored.size() < static_cast<std::size_t>(count) + 1 ||
                stored[0] != count) {
                stored.assign(static_cast<std::size_t>(count) + 1, 0x32);
                stored[0] = static_cast<std::uint8_t>(count);
            }
            std::memcpy(iw, stored.data(), static_cast<std::size_t>(count) + 1);
        } else {
            if (count > 7) m_host.Log(1, kFn, Line("Ink-weight string of %d inks does not fit.", count));
            m_host.FreeBlock(iw);
            block->inkWeight = nullptr;
        }
    }

    // 7: versions 1 and 2 end here.
    if (block->version == 1 || block->version == 2) return true;

    // 8: the printer colour data.
    if (m.HasCapability3(0x10000)) {
        std::vector<std::uint8_t> hpi, data;
        const bool on = m_host.ReadRegistryItem(kItemHpiInfo, &hpi) && hpi.size() >= 1 && (hpi[0] & 0x3);
        if (on && m_host.ReadRegistryItem(kItemHighPrecisionId, &data) && !data.empty()) {
            auto* copy = static_cast<std::uint8_t*>(AllocBlock(data.size()));
            if (copy) std::memcpy(copy, data.data(), data.size());
            block->colourData = copy;
        }
    }

    // 9: the colour-base table.
    m_host.FreeBlock(const_cast<char*>(block->curveFile));
    block->curveFile = nullptr;
    {
        bool haveMedia = m.baseMediaValid, abort = false, failed = false;
        std::wstring path;
        if (!haveMedia) {
            Check("lpDT->bGetBaseMediaID( lpDT->lGet_DmMediaType(), nBaseMediaID ) != FALSE");
            failed = true;
        } else {
            const int r = m_host.UpdateColorBasePath(s.printerName, m.baseMediaId, s.rangeIndex, &abort, &path);
            if (r == kHostNoModule) {
                Check("hModule != NULL");
                failed = true;
            } else if (abort) {
                Check("bAbort == false");
                failed = true;
            }
        }
        // An empty path without a failure is no error: the job simply runs without a table.
        if (!failed && !path.empty()) {
            const std::string ansi = m_host.ToAnsi(path);
            char* table = ansi.empty() ? nullptr : AllocAnsiCopy(ansi, ansi.size() + 1);
            if (table)
                block->curveFile = table;
            else
                failed = true;
        }
        if (failed) {
            if (!path.empty()) {
                m_host.Log(3, kFn, Line("Delete file @ error:%s", m_host.ToAnsi(path).c_str()));
                m_host.RemoveFile(path);
            }
            // The list entry is found by the base media id, so without one there is nothing to
            // disable.
            if (haveMedia) m_host.DisableCBFilePath(s.printerName, m.baseMediaId, s.rangeIndex);
        }
        if (block->curveFile)
            m_host.Log(3, kFn, Line("lpSMBCalibrate_Tbl:%s", block->curveFile));
        else
            m_host.Log(3, kFn, "No ColorBase.");
    }

    // 10: the colour-mode-2 adjustments.
    if (mode2_adjust_version == 1 && m.HasCapability3(0x8000) && s.colorMode == 2) {
        if (auto* adjust = static_cast<HTMode2Adjust*>(AllocBlock(sizeof(HTMode2Adjust)))) {
            adjust->version = 1;
            adjust->values[0] = s.mode2Items[0];
            adjust->values[1] = s.mode2Items[1];
            adjust->values[2] = s.gamma;
            // The gamma sits at index 2, which moves items 2 to 6 up to values 3 to 7.
            for (int i = 2; i < 7; ++i) adjust->values[1 + i] = s.mode2Items[i];
            adjust->values[8] = s.devModeWord18C != 0 ? 1 : 0;
            block->mode2Adjust = adjust;
        }
    }

    // 11, 12: version 100 and the page-length record.
    block->version = kHtStructVersion;
    block->pageKind = 6;
    if (s.resolutionY <= 0) {
        // Without a vertical resolution there is no length to give in 1/2880 inch.
        m_host.Log(1, kFn, "No page-length record without a vertical resolution.");
        return true;
    }
    if (auto* length = static_cast<HTLengthInfo*>(AllocBlock(sizeof(HTLengthInfo)))) {
        PrintInfo info{};
        info.size = sizeof(PrintInfo);
        info.version = 2;
        // After a failure the record goes back to its initial values, so nothing half written
        // enters the sum below.
        if (!GetPrintInfo(in, &info)) info = PrintInfo{};
        const Margins& pm = s.printMargins;
        const Margins& ex = s.marginExtension;
        const std::int32_t printable = s.extentLength - pm.top - pm.bottom + ex.top + ex.bottom;
        std::int32_t forCut = printable;
        if (s.flagsA & 0x4) {
            // The trim shortens the cut length only; variable_print_area is computed from the
            // untrimmed length.
            const Margins trim = rctGet_ExMargin4Trim(in, 0);
            forCut -= trim.top + trim.bottom;
        }
        length->count = 2;
        // 6000 lines at 600 per inch give 28800, ten inches. The product is formed in double
        // because 32 bits would overflow from 745655 lines on.
        const double cut = static_cast<double>(forCut) * 2880.0 / s.resolutionY;
        // Clamped before the cast, since converting an out-of-range double to an integer is
        // undefined; the fraction is dropped.
        length->cut_image_length = cut >= 2147483647.0 ? 2147483647 : cut <= -2147483648.0 ? -2147483647 - 1
                                                                                           : static_cast<std::int32_t>(cut);
        length->reserved = 0;
        // Not scaled to 1/2880 inch like the cut length: 9800 printable, 200 cut length and trims
        // of 50 and 50 give 9900.
        length->variable_print_area = printable + info.cutLength - info.trimBottom - info.trimTop;
        block->lengthInfo = length;
        m_host.Log(3, kFn, Line("variable_print_area=%d", length->variable_print_area));
        m_host.Log(3, kFn, Line("cut_image_length=%d", length->cut_image_length));
    }
    return true;
}

}  // namespace kv::jobblocks
