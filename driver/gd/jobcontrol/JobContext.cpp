#include "driver/gd/jobcontrol/JobContext.h"

#include <cstring>
#include <utility>

namespace kv::jobcontrol {

namespace {

// The sheet turned: orientation 1 becomes 2, anything else 1; with `swap` the printable sizes
// change places.
void Turn(JCJobBlock* b, bool swap)
{
    b->m_wOrientation = static_cast<std::int16_t>(b->m_wOrientation == 1 ? 2 : 1);
    if (swap) std::swap(b->m_nPrintWidth, b->m_nPrintHeight);
}

std::int32_t Scale(std::int32_t dpi, std::int32_t v360)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(dpi) * v360 / 360);   // truncated toward zero
}

}  // namespace

bool JcCopyJobBlockInto(CJobCon* job, const JCJobBlock* block)
{
    if (block == nullptr || block->m_wExtraSize > kJobBlockMaxExtra) return false;
    std::memcpy(&job->m_block, block, kJobBlockFixed + block->m_wExtraSize);
    return true;
}

std::unique_ptr<CJobCon> JcCopyJobBlock(const JCJobBlock* block)
{
    auto job = std::make_unique<CJobCon>();
    if (!JcCopyJobBlockInto(job.get(), block)) return nullptr;
    return job;
}

void JcDeriveStartFlags(CJobCon* job, std::uint32_t startFlags, bool devmodeGiven, std::int32_t pmFlag)
{
    JCJobBlock& b = job->m_block;
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    // Layout turns, each on the result of the one before.
    if (b.m_wLayoutFlags & kLayoutSeveral) {
        if (b.m_wLayoutFlags & kLayoutFrames) run |= kRunFrames;
        if (b.m_wLayoutKind != 3) Turn(&b, true);
    }
    if (b.m_wPosterKind == -4) Turn(&b, true);
    if (b.m_wLayoutFlags & kLayoutTurn) Turn(&b, false);
    // Start flags 0x1..0x8; the roll-feed toggle.
    stamp |= startFlags & 0xF;
    if (b.m_wMediaMode == 3 && (b.m_wLayoutFlags & kLayoutRollTurn) && (stamp & 0x1)) {
        const bool c = b.m_wLayoutKind != 2 ? b.m_wFeedDir == 1 : b.m_wFeedDir2 == 3;
        if (c != (b.m_wOrientation == 2)) b.m_wLayoutFlags ^= kLayoutFeedToggle;
    }
    if (startFlags & 0x10) stamp |= kStampStart10;
    if (b.m_dwSettingFlags & kSettingPoster) run |= kRunPoster;
    if (b.m_dwPosterFlags & kPosterGuides) run |= kRunPosterGuides;
    if (b.m_dwPosterFlags & kPosterMarks) stamp |= kStampPosterMarks;
    switch (b.m_wPosterKind) {
    case -1: job->m_nPosterTiles = 4; break;
    case -2: job->m_nPosterTiles = 9; break;
    case -3: job->m_nPosterTiles = 16; break;
    case -4: job->m_nPosterTiles = 2; break;
    default: job->m_nPosterTiles = 1; break;
    }
    if (b.m_dwSettingFlags & kSettingCutLines) run |= kRunCutLines;
    if (b.m_wLayoutFlags & kLayoutWatermark) {
        run |= kRunWatermark;
        if (b.m_byWatermarkOptions & 1) run |= kRunWatermarkUnder;
    }
    if (b.m_wMediaMode == 3) run |= kRunRoll;
    if (devmodeGiven && pmFlag == 1) run |= kRunBanded;
    // Correction, monochrome, date stamp, the start and monitor flags.
    if (b.m_wCorrectionMode == 2 || (b.m_dwSettingFlags & kSettingCorrection)) {
        stamp |= kStampCorrection;
        run |= kRunCorrection;
        if (b.m_dwSettingFlags & kSettingCorrection) stamp |= kStampCorrectionSetting;
    }
    if (b.m_byColorOptions & 0x8) run |= kRunAutoMono;
    if (b.m_dwSettingFlags & kSettingDateStamp) stamp |= kStampDateSetting;
    if (startFlags & 0x20) {
        stamp |= kStampStart20;
        run &= ~kRunAutoMono;
    }
    const std::uint32_t monitor = job->m_pMonitor != nullptr ? job->m_pMonitor->dwFlags : 0;
    if (monitor & 0x1) stamp |= kStampMonitor0;
    if (startFlags & 0x40) stamp |= kStampStart40;
    if (monitor & 0x2) stamp |= kStampMonitor1;
    job->m_nOutputKind = -1;
    job->m_nUiMarginX = job->m_nUiMarginY = job->m_nUiMarginRight = job->m_nUiMarginBottom = 0;
    job->m_nUiWidth = job->m_nUiLength = 0;
    if (job->m_pMonitor != nullptr) std::memcpy(job->m_targetMark, job->m_pMonitor->targetMark, sizeof job->m_targetMark);
    if (b.m_byStampOptions & 0x4) stamp |= kStampDate;
}

std::uint64_t RecordHeapInitialSize(std::uint8_t hintSum, std::uint64_t availablePhysical)
{
    constexpr std::uint64_t kMiB = 1u << 20;
    std::uint64_t size = (std::uint64_t{hintSum} + 1) * kMiB;
    while (size >= 4 * kMiB && availablePhysical < size) size -= 4 * kMiB;
    return size < 4 * kMiB ? kMiB : size;
}

std::int32_t JcPMFlagDecision(const CJobCon& job, std::optional<std::uint8_t> pmFlagByte)
{
    if (job.m_words.m_dwRunFlags & kRunPoster) return 1;
    if (pmFlagByte && (*pmFlagByte & 0x4)) return 0;
    return (job.m_block.m_dwOutputFlags & kOutputNoBands) ? 0 : 1;
}

bool JcWantsUiMargins(const CJobCon& job)
{
    const JCJobBlock& b = job.m_block;
    return ((b.m_dwSettingFlags & kSettingMargins) && (b.m_wLayoutFlags & kLayoutMargins) &&
            !(b.m_dwSettingFlags & kSettingNoMargins)) ||
           (b.m_dwSettingFlags & kSettingUiLength) || (b.m_dwOutputFlags & kOutputUiMargins) ||
           (b.m_dwSettingFlags & kSettingUiMargins);
}

void JcApplyUiMargins(CJobCon* job, const JcUiData& ui)
{
    JCJobBlock& b = job->m_block;
    const std::int32_t resX = b.m_wResX, resY = b.m_wResY;
    job->m_nUiMarginX = Scale(resX, ui.a);
    job->m_nUiMarginY = Scale(resX, ui.b);
    job->m_nUiMarginRight = Scale(resX, ui.c);
    job->m_nUiMarginBottom = Scale(resX, ui.d);
    if (ui.f != 0) {
        job->m_nUiWidth = static_cast<std::int32_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(resX)) *
                                                    static_cast<std::uint32_t>(ui.e) / 360);
        job->m_nUiLength = static_cast<std::int32_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(resY)) *
                                                     static_cast<std::uint32_t>(ui.g) / 360);
    }
    std::uint32_t& length = b.m_wOrientation == 2 ? b.m_nPrintWidth : b.m_nPrintHeight;
    if ((b.m_dwSettingFlags & kSettingUiLength) && ui.f != 0) length = static_cast<std::uint32_t>(job->m_nUiLength);
    else length -= static_cast<std::uint32_t>(job->m_nUiMarginBottom);
}

}  // namespace kv::jobcontrol
