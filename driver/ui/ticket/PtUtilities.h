// The utilities through which the media keywords ask the settings object about paper sources:
// which bin the current source belongs to, its bordered and borderless twins, a source's conflicts
// with the current settings, and the follow-up change of the media type when a source changes.
// The hub makes one of each on first use and keeps it; each holds the hub's settings object and
// owns nothing.
#pragma once

#include <cstdint>

#include "driver/ui/engine/CData.h"
#include "driver/ui/ticket/PtResult.h"

namespace kv::ticket {

using driverui::CData;

// Source capability bits the utilities test.
inline constexpr std::uint32_t kSourceBorderless = 0x400000;
inline constexpr std::uint32_t kSourceBorderless2 = 0x40000;
inline constexpr std::uint32_t kSourceDuplex = 0x100000;
inline constexpr std::uint32_t kSourceFlag1000 = 0x1000;

class CQYInkUtilityBase {
public:
    explicit CQYInkUtilityBase(CData* settings) : settings_(settings) {}
    virtual ~CQYInkUtilityBase() = default;
    // E_FAIL without a settings object or while it is not ready.
    PtHr CheckSettings() const { return settings_ && settings_->IsReady() ? kPtOk : kPtFail; }
    CData* Settings() const { return settings_; }

protected:
    CData* settings_;
};

class CQYInkBinUtility : public CQYInkUtilityBase {
public:
    using CQYInkUtilityBase::CQYInkUtilityBase;
    PtHr GetSourceCount(std::uint16_t* count);
    PtHr GetCurrentSource(std::int32_t* index);
    PtHr GetSourceId(std::uint16_t index, std::int32_t* id);
    // The id of the lowest-index bordered source of the current source's feed kind.
    PtHr GetCurrentBinId(std::int32_t* id);
    // The conflict bits of a request that names this source (every other item current).
    PtHr GetSourceConflicts(std::uint16_t index, std::uint32_t* flags);
    // The lowest-index source of the same feed kind that is (is not) a borderless source; none:
    // 0 and E_FAIL.
    PtHr FindBorderlessTwin(std::uint16_t index, std::int32_t* twin);
    PtHr FindBorderedTwin(std::uint16_t index, std::int32_t* twin);
    bool IsBorderlessSource(std::uint16_t index);
    bool IsCurrentSourceBorderless();
    bool IsDuplexSource(std::uint16_t index);
    // True also when the settings are not ready.
    bool IsSourceFlag1000Clear(std::uint16_t index);
    // The follow-up of a source change: a paper the source can feed (availability bit A, or
    // bit B in the borderless print mode) when the current one conflicts.
    PtHr FitPaperToSource(std::uint16_t source);
    PtHr FitBorderlessPaperToSource(std::uint16_t source);

private:
    // The region's default paper when it is available with the mask, else the lowest-index
    // available one; -1 when none.
    int FindPaperForMask(std::uint32_t mask);
    PtHr FindTwin(std::uint16_t index, bool borderless, std::int32_t* twin);
};

// Paper codes and papers: the model papers 0 .. m-1, then the user papers m .. m+u-1.
class CQYInkPaperSizeUtility : public CQYInkUtilityBase {
public:
    using CQYInkUtilityBase::CQYInkUtilityBase;
    PtHr GetModelPaperCount(std::uint16_t* count);
    // S_FALSE with code 0 when no paper has that index.
    PtHr GetPaperCode(std::uint16_t index, std::int32_t* code);
    // The first model paper of the code available on the current source, else the first such
    // user paper (m + its position); S_FALSE when neither.
    PtHr FindPaperIndex(std::int32_t code, std::uint16_t* index);
    bool IsUserPaperCode(std::int32_t code);
    // The size {width, height} and margins {left, top, right, bottom} of a paper code in 0.1 mm;
    // a FindPaperIndex failure (S_FALSE) is passed on.
    PtHr GetPaperSize(std::int32_t code, std::int32_t size[2]);
    PtHr GetPaperMargins(std::int32_t code, std::int32_t margins[4]);
    // The user-defined size in 0.1 mm (converted from 0.01 inch when stored so).
    void GetUserDefinedSize(std::int32_t size[2]);
    // The current source's largest and smallest user-defined size as stored (0.1 mm) and the
    // current user-defined size; each may be null.
    PtHr GetCustomSizeLimits(std::int32_t maximum[2], std::int32_t minimum[2], std::int32_t current[2]);
    // The code is the current paper and the size matches it (within 0.1 mm for a size of the
    // user's; a current model paper always matches).
    bool IsCurrentPaper(std::int32_t code, const std::int32_t size[2]);
    // The paper of the index with the size asked for: its own when it matches, else the size
    // (clamped to the source's limits) as the user-defined size with the paper index.
    PtHr SelectPaper(std::uint16_t index, const std::int32_t size[2]);
};

// 1/360 inch to 0.1 mm, and the 0.01 inch width (through the roll-width classes) and height.
std::int32_t From360ToTenthMm(std::int64_t v);
std::int32_t InchWidthToTenthMm(std::int64_t w);
std::int32_t InchHeightToTenthMm(std::int64_t h);

class CQYInkMediaUtility : public CQYInkUtilityBase {
public:
    using CQYInkUtilityBase::CQYInkUtilityBase;
    // The lowest model media the source feeds is selected in the current colour mode.
    PtHr FitMediaToSource(std::uint16_t source);
};

}  // namespace kv::ticket
