// The printer parameter block: allocation, main fill, release, comparison, print information.
#include "driver/ui/jobblocks/VeskParam.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace kv::jobblocks {
namespace {

constexpr const char kFill[] = "CVESKParam::bGetPRTSTRUCT";

bool InList(std::uint16_t code, std::initializer_list<std::uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Reads the low 16 bits as a signed number: 0x0258 gives 600 and 0xFFFF gives -1.
std::int32_t SignExtend16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Longer text is cut at 511 characters, which vsnprintf still terminates.
std::string Format(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

}  // namespace

// Computes v360 * resolution / 360 to the nearest dot; 142 at resolution 600 is 236.67 and gives
// 237. The product is 64-bit so that it cannot overflow. Division truncates toward zero, so a
// negative value rounds differently: -142 gives -236. For a symmetric result negate the return
// value, as GetTrimReduction does.
std::int32_t DotsOf(std::int32_t v360, std::int32_t resolution) {
    const std::int64_t v = static_cast<std::int64_t>(v360) * resolution + 180;
    return static_cast<std::int32_t>(v / 360);
}

// Records the text of a condition that did not hold. It neither stops the fill nor sets error, so
// the caller must handle the failure itself.
void CVESKParam::Check(const char* text) { m_host.Log(1, nullptr, text); }

// The error is sticky: once it is set, whether by a failed allocation or a bad version, later
// requests return null without asking the host. A builder can thus make a run of allocations and
// test error once at the end.
void* CVESKParam::AllocBlock(std::size_t bytes) {
    if (error != kBuilderNoError) return nullptr;
    void* block = m_host.AllocBlock(bytes);
    if (!block) error = kBuilderOutOfMemory;
    return block;
}

// Needs bytes of at least 1, for the terminator. Longer text is cut to bytes - 1 without regard to
// double-byte characters.
char* CVESKParam::AllocAnsiCopy(const std::string& text, std::size_t bytes) {
    auto* buffer = static_cast<char*>(AllocBlock(bytes));
    if (!buffer) return nullptr;
    const std::size_t n = std::min(text.size(), bytes - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

// Must run before AllocPRTSTRUCT, which uses these numbers to decide which sub-blocks exist. The
// first seven keep only their low 16 bits, so 0x10001 would read as 1; the last two are kept
// whole.
void CVESKParam::ReadVersions(const JobModel& model) {
    const auto low = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    prt_version = low(model.versions[kVerPrt]);
    ht_version = low(model.versions[kVerHt]);
    length_info_version = low(model.versions[kVerLengthInfo]);
    media_opt_version = low(model.versions[kVerMediaOpt]);
    job_ident_version = low(model.versions[kVerJobIdent]);
    trim_info_version = low(model.versions[kVerTrimInfo]);
    head_info_version = low(model.versions[kVerHeadInfo]);
    mode2_adjust_version = model.versions[kVerMode2Adjust];
    calib_version = model.versions[kVerCalib];
}

// Builds the block with the sub-blocks whose versions are supported. Calibration, ink and gray
// data are not allocated here but during the fill. Pointers not assigned here are still read by
// the fill and the release, so the host must hand out zeroed blocks.
PRTSTRUCT* CVESKParam::AllocPRTSTRUCT() {
    if (prt_version == 0 || prt_version > 10) {
        error = kBuilderBadArgument;
        return nullptr;
    }
    auto* prt = static_cast<PRTSTRUCT*>(AllocBlock(sizeof(PRTSTRUCT)));
    if (!prt) return nullptr;
    if (length_info_version == 1) prt->lengthInfo = static_cast<PRTLengthInfo*>(AllocBlock(sizeof(PRTLengthInfo)));
    if (media_opt_version >= 1 && media_opt_version <= 3)
        prt->mediaOpt = static_cast<PRTMediaOpt*>(AllocBlock(sizeof(PRTMediaOpt)));
    prt->statusReply = static_cast<char*>(AllocBlock(kStatusReplyBytes));
    if (job_ident_version == 1) {
        // The whole of the shared header's record (the version-1 fields lie in its first 64 bytes).
        auto* ident = static_cast<PRTJobIdent*>(AllocBlock(sizeof(PRTJobIdent)));
        // A failed allocation has already set error, so skipping the buffers is enough; the test
        // at the end undoes the whole block.
        if (ident) {
            ident->codes = static_cast<std::uint8_t*>(AllocBlock(kJobIdentCodeBytes));
            ident->userText = static_cast<char*>(AllocBlock(kAnsiPathBytes));
            ident->documentText = static_cast<char*>(AllocBlock(kAnsiPathBytes));
        }
        prt->jobIdent = ident;
    }
    if (trim_info_version == 1) prt->trimInfo = static_cast<PRTTrimInfo*>(AllocBlock(sizeof(PRTTrimInfo)));
    if (head_info_version == 1) {
        auto* head = static_cast<PRTHeadInfo*>(AllocBlock(sizeof(PRTHeadInfo)));
        if (head) head->data = static_cast<std::uint8_t*>(AllocBlock(kHeadInfoBytes));
        prt->headInfo = head;
    }
    prt->outputModule = static_cast<char*>(AllocBlock(kAnsiPathBytes));
    // One test covers every allocation above. The release also handles a partly built block,
    // because each nested record is tested before its members are read.
    if (error != kBuilderNoError) {
        ReleasePRTSTRUCT(prt);
        return nullptr;
    }
    return prt;
}

// Frees the buffers before the record that holds their pointers. lpstPRTJobIdent uses it too when
// a model keeps no identification.
void CVESKParam::ReleaseJobIdent(PRTJobIdent* block) {
    if (!block) return;
    m_host.FreeBlock(const_cast<std::uint8_t*>(block->codes));
    m_host.FreeBlock(const_cast<char*>(block->userText));
    m_host.FreeBlock(const_cast<char*>(block->documentText));
    m_host.FreeBlock(block);
}

void CVESKParam::ReleaseHeadInfo(PRTHeadInfo* block) {
    if (!block) return;
    m_host.FreeBlock(const_cast<std::uint8_t*>(block->data));
    m_host.FreeBlock(block);
}

// Frees members first and the block last, since the pointers live inside it. Sub-blocks dropped
// during the fill were replaced by null in prt, which keeps them from being freed twice. The
// result is 1 even for a null block.
int CVESKParam::ReleasePRTSTRUCT(PRTSTRUCT* prt) {
    if (!prt) return 1;
    m_host.FreeBlock(const_cast<PRTLengthInfo*>(prt->lengthInfo));
    m_host.FreeBlock(const_cast<PRTMediaOpt*>(prt->mediaOpt));
    m_host.FreeBlock(const_cast<char*>(prt->statusReply));
    m_host.FreeBlock(const_cast<char*>(prt->outputModule));
    ReleaseJobIdent(const_cast<PRTJobIdent*>(prt->jobIdent));
    m_host.FreeBlock(const_cast<PRTTrimInfo*>(prt->trimInfo));
    ReleaseHeadInfo(const_cast<PRTHeadInfo*>(prt->headInfo));
    if (auto* calib = const_cast<PRTCalibInfo*>(prt->calibInfo)) {
        m_host.FreeBlock(const_cast<char*>(calib->lpszBRS_File));
        m_host.FreeBlock(const_cast<char*>(calib->lpszCalibFile));
        m_host.FreeBlock(calib);
    }
    m_host.FreeBlock(const_cast<std::uint8_t*>(prt->inkInfo));
    if (auto* gray = const_cast<PRTGrayAdjust*>(prt->grayAdjust)) {
        m_host.FreeBlock(const_cast<char*>(gray->lpszModulePath));
        m_host.FreeBlock(const_cast<wchar_t*>(gray->lpszAdjustFilePath));
        m_host.FreeBlock(gray);
    }
    m_host.FreeBlock(prt);
    return 1;
}

// The order is the priority: the mode-2 record needs both the capability and colorMode 2 and wins
// over color. A record may be invalid, which bGetPRTSTRUCT checks before using its values.
const ModeRecord& CVESKParam::SelectModeRecord(const JobInputs& in) const {
    if (in.model.HasCapability3(0x8000) && in.settings.colorMode == 2) return in.model.modeMode2;
    if (in.settings.color == 2) return in.model.modeColor;
    return in.model.modeMode0;
}

// Collects the mode bits from the option flags, the mode record, the paper, media and source words
// and the builder's own flags. The steps are ordered, because later ones correct bits set by
// earlier ones.
std::uint32_t CVESKParam::GetModeBits(const JobInputs& in) {
    const JobSettings& s = in.settings;
    const JobModel& m = in.model;
    const std::uint32_t F = s.optionFlags, E = SelectModeRecord(in).flags, V = m.paperFlags, M = m.mediaFlags,
                        M2 = m.mediaQualityFlags, S = m.sourceCaps2;
    std::uint32_t bits = 0;
    if ((F & 0x1) || (V & 0x8) || ((S & 0x20) && !(E & 0x1))) bits |= 0x1;
    if (F & 0x2) bits |= 0x2;
    // The media overrides the option for 0x2, and its 0x800 bit wins if 0x1000 is set too.
    if (M & 0x800)
        bits |= 0x2;
    else if (M & 0x1000)
        bits &= ~0x2u;
    if (F & 0x4) bits |= 0x4;
    if ((V & 0x800) || (S & 0x200)) bits &= ~0x4u;
    // Here 0x2 becomes the opposite of 0x4, so both must be settled first. Option flags 0x6 end as
    // 0x4; if the paper or source has just cleared 0x4, they end as 0x2.
    if (M & 0x10000) {
        bits &= ~0x2u;
        if (!(bits & 0x4)) bits |= 0x2;
    }
    if (M2 & 0x1000) bits |= 0x400;
    if (m.HasCapability(0x10000000) && (M & 0x10000000) && (in.job.jobFlags & 0x80)) bits |= 0x8;
    // Option 0x400 alone gives 0x30 and 0x800 alone gives 0x50. Both together, or 0x200 alone,
    // give only 0x10.
    if (m.HasCapability3(0x400) && (F & 0xE00)) {
        bits |= 0x10;
        if ((F & 0x400) && !(F & 0x800)) bits |= 0x20;
        if ((F & 0x800) && !(F & 0x400)) bits |= 0x40;
    }
    if (m.HasCapability3(0x8000) && s.colorMode == 2) {
        bits |= 0x80;
        if (s.devModeWord18C == 2) bits |= 0x200;
    }
    // The same builder flag decides in FillCalibration whether a calibration record is attached,
    // so it must be set before the fill.
    if (flags & kBrsApplies) bits |= 0x100;
    return bits;
}

// Expects a block fresh from AllocPRTSTRUCT, because the calibration, ink and gray pointers are
// overwritten without being freed. Only a null block returns false. Other failures are logged or
// leave the field zero or null, and a failed allocation shows in error, so a caller must look at
// that as well as the result.
bool CVESKParam::bGetPRTSTRUCT(PRTSTRUCT* prt, const JobInputs& in) {
    if (!prt) return false;
    const JobSettings& s = in.settings;
    const JobModel& m = in.model;
    const bool capC = m.HasCapability5(0x200);
    const std::uint16_t layout = s.layoutCode;

    // 1, 2: version and colour type.
    prt->version = prt_version;
    // The first match decides: job flag 0x1 outranks option 0x400, which outranks the colour
    // setting. The saved colour matters only when color is not 1 and job flag 0x80 is set.
    if (in.job.jobFlags & 0x1)
        prt->printType = 7;
    else if (s.optionFlags & 0x400)
        prt->printType = 2;
    else if (s.color == 1)
        prt->printType = 0;
    else if (in.job.jobFlags & 0x80)
        prt->printType = s.savedColor == 1 ? 0 : 2;
    else
        prt->printType = 2;

    // 3, 4: mode value, resolutions, media word.
    const ModeRecord& record = SelectModeRecord(in);
    prt->colourMode = record.valid ? record.value : 0;
    prt->imageResolutionX = s.resolutionX;
    prt->imageResolutionY = s.resolutionY;
    // One word packs two signed 16-bit resolutions, horizontal in the low half: 0x012C0258 gives
    // 600 by 300.
    prt->printResolutionX = m.mediaWordValid ? SignExtend16(static_cast<std::uint32_t>(m.mediaWord)) : 0;
    prt->printResolutionY = m.mediaWordValid ? SignExtend16(static_cast<std::uint32_t>(m.mediaWord) >> 16) : 0;

    // 5-7: paper width, print areas.
    std::int32_t reduceX = 0, reduceY = 0;
    GetTrimReduction(in, &reduceX, &reduceY);
    // Only the horizontal reduction is applied here. The vertical one is kept for the extended
    // height below.
    prt->paperWidth = s.extentWidth - reduceX;
    prt->paperLength = kPrtPaperLength;
    const Margins& pm = s.printMargins;
    const Margins& ex = s.marginExtension;
    // Margins shrink the area and extensions give space back: a width of 5000 with margins of 50
    // and extensions of 20 on both sides gives 4940.
    prt->areaWidth = s.extentWidth - pm.left - pm.right + ex.left + ex.right;
    prt->areaHeight = s.extentLength - pm.top - pm.bottom + ex.top + ex.bottom;
    prt->areaExWidth = prt->areaWidth;
    prt->areaExHeight = prt->areaHeight;
    // The reduction can be negative: for 0xB80 without capability 0x200 this adds 237 dots at
    // resolution 600.
    if (InList(layout, {0x380, 0x381, 0x780, 0x781, 0xB80, 0xB81, 0x1380, 0x1381})) prt->areaExHeight -= reduceY;

    // 8: the user-paper width check.
    if (!capC && ((s.rollFlags & 0x8) || (s.flagsA & 0x4)) &&
        (s.paperSize == 256 || (s.paperSize >= 0x300 && s.paperSize <= 0x300 + s.userPaperCount)))
        CheckUserPaperWidth(in, prt);

    // 9: the bottom allowance under capability C.
    if (capC) {
        std::int32_t allowance = 0;
        const bool entryFlag = (m.mediaEntryFlags & 0x200000) != 0;
        if (layout == 0x40 || layout == 0x41) {
            const Margins trim = rctGet_ExMargin4Trim(in, 0);
            const Margins def = rctGet_ExMargin4Trim(in, -1);
            // The current and the default trims are both counted. With all four values at 14 and
            // the media flag set, the sum is 56 + 156 = 212, or 353 dots at resolution 600.
            const std::int32_t sum = trim.top + trim.bottom + def.top + def.bottom;
            allowance = DotsOf(entryFlag ? sum + 156 : sum, s.resolutionY);
        } else if (layout == 0x4040) {
            allowance = entryFlag && (s.flagsG & 0x2) ? DotsOf(156, s.resolutionY) : 0;
        }
        prt->areaHeight -= allowance;
        prt->areaExHeight -= allowance;
    }

    // 10: the widest paper of the source.
    if (m.sourceMaxWidthValid) {
        // A limit that can only narrow. It must come before the exchange below, while the width
        // fields still hold widths.
        const std::int32_t widest = DotsOf(m.sourceMaxWidth, s.resolutionX);
        prt->areaExWidth = std::min(prt->areaExWidth, widest);
        prt->areaWidth = std::min(prt->areaWidth, widest);
    }

    // 11: exchange.
    if ((in.job.jobFlags & 0x1) && (s.flagsB & 0x200)) {
        // Later steps see the exchanged values, among them the length and trim sub-blocks built
        // from these fields.
        std::swap(prt->paperWidth, prt->paperLength);
        std::swap(prt->areaWidth, prt->areaHeight);
        std::swap(prt->areaExWidth, prt->areaExHeight);
    }

    // 12: media type, class, copies, mode bits, reserved fields.
    prt->startPosition = 0;
    prt->reserved56 = 0;
    prt->mediaType = s.dmMediaType;
    {
        // When the base id is invalid the call is skipped and r only holds a placeholder, which is
        // why the chain below tests baseMediaValid before it looks at r.
        std::int32_t converted = 0;
        const int r = m.baseMediaValid ? m_host.ConvertID(kZulConvertTypeMedia, kZulIdUnitPrinterDriver, m.baseMediaId,
                                                         kZulIdUnitMabel, &converted)
                                       : kHostNoFunction;
        if (!m.baseMediaValid) {
            Check("pCfgDat->bGetBaseMediaID( lDmMediaType, &lBaseMediaID ) != FALSE");
        } else if (r == kHostNoModule) {
            Check("hModule != NULL");
        } else if (r == kHostNoFunction) {
            Check("fncConvertID != NULL");
        } else if (r != kZulNoError) {
            Check("nRet == ZULERROR_NO_ERROR");
        }
        // Every other outcome stores 0, so the driver's own media id set above does not survive a
        // failed conversion.
        if (m.baseMediaValid && r == kZulNoError) {
            prt->mediaType = converted;
        } else {
            m_host.Log(0, kFill, "Error @ convert media id.");
            prt->mediaType = 0;
        }
    }
    prt->bitsPerDot = (m.mediaFlags & 0x4000) ? 2 : 1;
    prt->copies = s.copies;
    prt->firstFlags = GetModeBits(in);
    prt->reserved80 = 0;
    prt->passValue = 0;
    prt->mediaCode = 0;
    prt->reserved92 = 0xFFFF;
    prt->remoteRecord = nullptr;
    prt->colourMode2 = record.valid ? record.value2 : 0;

    // 13: the sub-blocks, the status reply, the output module.
    prt->lengthInfo = lpstPRTLengthInfo(in, prt->paperLength, const_cast<PRTLengthInfo*>(prt->lengthInfo));
    prt->value120 = 0;
    if (prt->statusReply) {
        // A reply that is empty or starts with zero is dropped altogether, so a non-null
        // statusReply holds at least one character. Otherwise the copy stops at the first zero or
        // when one byte is left for the terminator.
        if (!in.job.statusReply.empty() && in.job.statusReply[0] != 0) {
            auto* reply = const_cast<char*>(prt->statusReply);
            const std::size_t n = std::min(in.job.statusReply.size(), kStatusReplyBytes - 1);
            std::size_t i = 0;
            for (; i < n && in.job.statusReply[i] != 0; ++i) reply[i] = static_cast<char>(in.job.statusReply[i]);
            reply[i] = 0;
        } else {
            m_host.FreeBlock(const_cast<char*>(prt->statusReply));
            prt->statusReply = nullptr;
        }
    }
    prt->mediaOpt = lpstPRTMediaOpt(in, const_cast<PRTMediaOpt*>(prt->mediaOpt));
    prt->jobIdent = lpstPRTJobIdent(in, const_cast<PRTJobIdent*>(prt->jobIdent));
    // The trim block records the areas as they stand now. Height changes made further down reach
    // only prt.
    prt->trimInfo = lpstPRTTrimInfo(in, prt->areaWidth, prt->areaHeight, prt->areaExWidth, prt->areaExHeight,
                                    const_cast<PRTTrimInfo*>(prt->trimInfo));
    prt->outputOption = s.devModeDword2F8;
    prt->headInfo = lpstPRTHeadInfo(in, const_cast<PRTHeadInfo*>(prt->headInfo));
    prt->reserved176 = 0;
    if (prt->outputModule) {
        std::wstring path = m_host.GetOutputModulePath();
        // Two limits apply: 259 wide characters before the conversion, then the byte size of the
        // buffer, because a converted character may take more than one byte.
        if (path.size() > 259) path.resize(259);
        const std::string ansi = m_host.ToAnsi(path);
        auto* out = const_cast<char*>(prt->outputModule);
        const std::size_t n = std::min(ansi.size(), kAnsiPathBytes - 1);
        std::memcpy(out, ansi.data(), n);
        out[n] = 0;
    }

    // 14: calibration and ink information.
    FillCalibration(prt, in);
    FillInkInformation(prt, in);

    // 15: duplex allowance, version, flags.
    if (s.duplexPrinting && m.HasCapability2(0x4000)) {
        const std::int32_t grow = std::abs((pm.bottom - ex.bottom) - (pm.top - ex.top));
        prt->areaExHeight += grow;
    }
    prt->version = kPrtStructVersion;
    prt->mediaClassCopy = prt->bitsPerDot;
    prt->secondFlags = kPrtDefaultFlags;

    // 16: the print information.
    PrintInfo info{};
    info.size = sizeof(PrintInfo);
    info.version = 2;
    if (GetPrintInfo(in, &info)) {
        // GetPrintInfo fills the trims under this same flag and otherwise sets them to zero, so
        // the two tests must stay in step. The default flags are assigned earlier because this
        // adds to them.
        if (s.flagsA & 0x4) {
            prt->secondFlags |= 0x400;
            prt->areaHeight += info.cutLength - info.trimBottom - info.trimTop;
        } else {
            prt->areaHeight += info.cutLength;
        }
        // On success the extended area equals the print area, whatever differences the earlier
        // steps had set. On failure both keep their values.
        prt->areaExWidth = prt->areaWidth;
        prt->areaExHeight = prt->areaHeight;
    } else {
        Check("GetPrintInfo( lpstVESKInfo, stPrintInfo ) != FALSE");
    }
    m_host.Log(3, kFill, Format("src_print_area(x,y)=(%d,%d)", prt->areaWidth, prt->areaHeight));

    // 17: gray adjustment.
    FillGrayAdjust(prt, in);
    return true;
}

// Attaches a calibration record only for version 1 with kBrsApplies set. The record is useless
// without the module path, so it is dropped if that copy fails; the calibration file name may be
// absent.
void CVESKParam::FillCalibration(PRTSTRUCT* prt, const JobInputs&) {
    prt->calibInfo = nullptr;
    if (calib_version == 1 && (flags & kBrsApplies)) {
        auto* calib = static_cast<PRTCalibInfo*>(AllocBlock(sizeof(PRTCalibInfo)));
        if (calib) {
            calib->version = calib_version;
            std::wstring module = m_host.GetBrsModulePath();
            if (module.size() > 259) module.resize(259);
            calib->lpszBRS_File = AllocAnsiCopy(m_host.ToAnsi(module), kAnsiPathBytes);
            if (!calib->lpszBRS_File) {
                Check("pstCalibInfo->lpszBRS_File != NULL");
                m_host.FreeBlock(calib);
                calib = nullptr;
            } else {
                if (!m_lpszBRSFileExp.empty())
                    calib->lpszCalibFile = AllocAnsiCopy(m_host.ToAnsi(m_lpszBRSFileExp), kAnsiPathBytes);
                // The name is handed over once: it is cleared and kBrsNameTaken is set, so a
                // second fill finds it empty unless it has been set again.
                m_lpszBRSFileExp.clear();
                flags |= kBrsNameTaken;
            }
        }
        prt->calibInfo = calib;
    }
    if (prt->calibInfo && prt->calibInfo->lpszBRS_File && prt->calibInfo->lpszCalibFile)
        m_host.Log(3, kFill,
                   Format("lpszBRS_File:%s\nlpszCalibFile:%s", prt->calibInfo->lpszBRS_File, prt->calibInfo->lpszCalibFile));
    else
        m_host.Log(3, kFill, "No BRS.");
}

void CVESKParam::FillInkInformation(PRTSTRUCT* prt, const JobInputs& in) {
    prt->inkInfo = nullptr;
    if (!in.model.HasCapability2(0x200)) return;
    std::vector<std::uint8_t> value;
    if (!m_host.ReadRegistryItem(kItemInkInfo, &value) || value.empty()) return;
    // A zero first byte is replaced by 0x0F if the second byte is non-zero: 0, 3 becomes 15, 3. If
    // both are zero, or there is no second byte, no ink block is attached.
    if (value[0] == 0) {
        if (value.size() < 2 || value[1] == 0) return;
        value[0] = 0x0F;
    }
    auto* block = static_cast<std::uint8_t*>(AllocBlock(value.size()));
    if (!block) return;
    std::memcpy(block, value.data(), value.size());
    prt->inkInfo = block;
}

// Leaves grayAdjust null unless both paths were found and copied, so a non-null record always has
// both strings. The final log line relies on this when it converts the file path.
void CVESKParam::FillGrayAdjust(PRTSTRUCT* prt, const JobInputs& in) {
    prt->grayAdjust = nullptr;
    if (in.settings.flagsB & 0x200000) {
        m_host.Log(3, kFill, "Skip Gray adjust.");
        return;
    }
    bool abort = false;
    std::wstring module, file;
    const int r = m_host.UpdateGrayAdjustmentPath(in.settings.printerName, in.settings.dmMediaType, in.settings.rangeIndex,
                                                  &abort, &module, &file);
    // A missing module is reported ahead of an abort. If one of the paths is empty, nothing is
    // attached and no check is logged.
    if (r == kHostNoModule) {
        Check("hModule != NULL");
    } else if (abort) {
        Check("bAbort == false");
    } else if (!module.empty() && !file.empty()) {
        auto* gray = static_cast<PRTGrayAdjust*>(AllocBlock(sizeof(PRTGrayAdjust)));
        if (!gray) {
            Check("pstGrayAdjust != NULL");
        } else {
            gray->version = 1;
            const std::string ansi = m_host.ToAnsi(module);
            // An empty conversion result is treated like a failed copy, so the record never
            // carries an empty module path.
            auto* modulePath = ansi.empty() ? nullptr : AllocAnsiCopy(ansi, ansi.size() + 1);
            // The size is in bytes and includes the terminating wide character, which the copy
            // below takes along.
            auto* adjust = static_cast<wchar_t*>(AllocBlock((file.size() + 1) * sizeof(wchar_t)));
            if (!modulePath) Check("pstGrayAdjust->lpszModulePath != NULL");
            if (!adjust) Check("pstGrayAdjust->lpszAdjustFilePath != NULL");
            if (modulePath && adjust) {
                std::wmemcpy(adjust, file.c_str(), file.size() + 1);
                gray->lpszModulePath = modulePath;
                gray->lpszAdjustFilePath = adjust;
                prt->grayAdjust = gray;
            } else {
                // The strings are not yet linked to the record, so each part is freed by itself.
                m_host.FreeBlock(modulePath);
                m_host.FreeBlock(adjust);
                m_host.FreeBlock(gray);
            }
        }
    }
    if (prt->grayAdjust)
        m_host.Log(3, kFill, "lpszAdjustFilePath:" + m_host.ToAnsi(prt->grayAdjust->lpszAdjustFilePath));
    else
        m_host.Log(3, kFill, "No Gray adjust.");
}

bool CVESKParam::GetPrintInfo(const JobInputs& in, PrintInfo* info) {
    if (!info) return false;
    const int r = m_host.GetCrossPageCutLength(in.settings.dmMediaType, 70, &info->cutLength, &info->cutSecond,
                                               &info->cutThird);
    if (r == kHostNoModule) {
        Check("hModule != NULL");
        return false;
    }
    if (r == kHostNoFunction) {
        Check("fncGetCutLen != NULL");
        return false;
    }
    // A missing file counts as success. The caller zeroes the structure first, so lengths the host
    // does not write stay 0 and add nothing to the area.
    if (r != kZulNoError && r != kZulFileNotExists) {
        Check("( nRerGetCutLen == ZULERROR_NO_ERROR ) || ( nRerGetCutLen == ZULERROR_FILE_NOT_EXISTS )");
        return false;
    }
    if (in.settings.flagsA & 0x4) {
        const Margins trim = rctGet_ExMargin4Trim(in, 0);
        info->trimLeft = trim.left;
        info->trimTop = trim.top;
        info->trimRight = trim.right;
        info->trimBottom = trim.bottom;
    } else {
        info->trimLeft = info->trimTop = info->trimRight = info->trimBottom = 0;
    }
    return true;
}

// Returns 1 for equal, 2 for different and 999 when b is null, which is tested first and so also
// covers two null blocks. Differences in print type, image resolution, copies, status reply, and
// head or ink information do not count.
int ComparePrinterBlocks(const PRTSTRUCT* a, const PRTSTRUCT* b, int ignoreLengths) {
    if (!b) return 999;
    if (!a) return 2;
    constexpr int kEqual = 1, kDifferent = 2;
    // A non-zero ignoreLengths does two things: it skips the area heights and the trim block's
    // lengths, and it turns on the calibration and gray comparison at the end.
    const bool lengths = ignoreLengths == 0;
    if (a->colourMode != b->colourMode || a->printResolutionX != b->printResolutionX ||
        a->printResolutionY != b->printResolutionY || a->paperWidth != b->paperWidth ||
        a->paperLength != b->paperLength || a->areaWidth != b->areaWidth)
        return kDifferent;
    if (lengths && a->areaHeight != b->areaHeight) return kDifferent;
    if (a->areaExWidth != b->areaExWidth) return kDifferent;
    if (lengths && a->areaExHeight != b->areaExHeight) return kDifferent;
    if (a->startPosition != b->startPosition || a->reserved56 != b->reserved56 || a->mediaType != b->mediaType ||
        a->bitsPerDot != b->bitsPerDot || a->firstFlags != b->firstFlags || a->secondFlags != b->secondFlags ||
        a->passValue != b->passValue || a->mediaCode != b->mediaCode || a->colourMode2 != b->colourMode2)
        return kDifferent;
    // The pattern for every sub-block: being present on one side only is a difference, and after
    // that test a single null check is enough to read both. The length block is compared in full
    // even when lengths are ignored.
    if ((a->lengthInfo == nullptr) != (b->lengthInfo == nullptr)) return kDifferent;
    if (a->lengthInfo && (a->lengthInfo->kind != b->lengthInfo->kind || a->lengthInfo->leading != b->lengthInfo->leading ||
                          a->lengthInfo->length != b->lengthInfo->length))
        return kDifferent;
    if (a->value120 != b->value120) return kDifferent;
    if ((a->mediaOpt == nullptr) != (b->mediaOpt == nullptr)) return kDifferent;
    if (const PRTMediaOpt *x = a->mediaOpt, *y = b->mediaOpt; x) {
        if (x->flags != y->flags || x->scale != y->scale || x->item1 != y->item1 || x->item2 != y->item2 ||
            x->item4 != y->item4 || x->item5 != y->item5 || x->item6 != y->item6 || x->item3 != y->item3 ||
            x->item7 != y->item7 || x->item8 != y->item8 || x->item9 != y->item9)
            return kDifferent;
    }
    // Job identification: present on one side only is a difference; absent on both (a model that
    // keeps none) is none.
    if ((a->jobIdent == nullptr) != (b->jobIdent == nullptr)) return kDifferent;
    if (a->jobIdent) {
        const PRTJobIdent *x = a->jobIdent, *y = b->jobIdent;
        // A count of zero or less means equal, whatever the pointers are. With a positive count, a
        // null pointer equals only another null.
        const auto sameBytes = [](const void* p, const void* q, std::int32_t n) {
            if (n <= 0) return true;
            if (!p || !q) return p == q;
            return std::memcmp(p, q, static_cast<std::size_t>(n)) == 0;
        };
        // Each length is compared before its bytes, so by the time memcmp runs the count taken
        // from x holds for y as well.
        if (x->codeCount != y->codeCount || !sameBytes(x->codes, y->codes, x->codeCount) ||
            x->userLength != y->userLength || !sameBytes(x->userText, y->userText, x->userLength) ||
            x->documentLength != y->documentLength || !sameBytes(x->documentText, y->documentText, x->documentLength))
            return kDifferent;
    }
    if ((a->trimInfo == nullptr) != (b->trimInfo == nullptr)) return kDifferent;
    if (const PRTTrimInfo *x = a->trimInfo, *y = b->trimInfo; x) {
        if (x->areaWidth != y->areaWidth || x->pageWidth != y->pageWidth || x->offsetX != y->offsetX ||
            x->offsetY != y->offsetY)
            return kDifferent;
        if (lengths && (x->areaLength != y->areaLength || x->pageLength != y->pageLength)) return kDifferent;
    }
    if (a->outputOption != b->outputOption || a->reserved176 != b->reserved176) return kDifferent;
    if (!lengths) {
        // Compares without regard to case. The loop stops at the end of the shorter string, and
        // the last test then tells "ab" from "abc". The cast is needed because tolower is
        // undefined for negative char values.
        const auto sameA = [](const char* p, const char* q) {
            if (!p || !q) return p == q;
            for (; *p && *q; ++p, ++q)
                if (std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*q))) return false;
            return *p == *q;
        };
        const auto sameW = [](const wchar_t* p, const wchar_t* q) {
            if (!p || !q) return p == q;
            for (; *p && *q; ++p, ++q)
                if (std::towlower(*p) != std::towlower(*q)) return false;
            return *p == *q;
        };
        // Only the paths inside these records are compared, not their version fields.
        const PRTCalibInfo *x = a->calibInfo, *y = b->calibInfo;
        if ((x == nullptr) != (y == nullptr)) return kDifferent;
        if (x && (!sameA(x->lpszBRS_File, y->lpszBRS_File) || !sameA(x->lpszCalibFile, y->lpszCalibFile))) return kDifferent;
        const PRTGrayAdjust *g = a->grayAdjust, *h = b->grayAdjust;
        if ((g == nullptr) != (h == nullptr)) return kDifferent;
        if (g && (!sameA(g->lpszModulePath, h->lpszModulePath) || !sameW(g->lpszAdjustFilePath, h->lpszAdjustFilePath)))
            return kDifferent;
    }
    return kEqual;
}

}  // namespace kv::jobblocks
