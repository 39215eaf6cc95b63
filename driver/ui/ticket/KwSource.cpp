/*
 * Turns ticket requests for a bin or for borderless printing into the selection of one paper
 * source. Both handlers work out a source index and pass it to SelectSourceWithFollowUps, which
 * adapts media, paper and duplex before it selects the source. The bin handler speaks in source
 * ids and hides borderless sources behind their bordered twins, while the borderless handler moves
 * between the twins of the current source.
 */
#include "driver/ui/ticket/KwSource.h"

namespace kv::ticket {


PtHr CQYInkSourceHandler::SelectSourceWithFollowUps(std::uint16_t index, bool failWhenUnavailable) {
    // The flag decides only how an early stop is reported: kPtFail for the borderless handler,
    // kPtOk for the bin handler. In both cases nothing has been changed yet.
    const PtHr unavailable = failWhenUnavailable ? kPtFail : kPtOk;
    if (GetQueryPrintTicket() != kPtOk || GetBinUtility() != kPtOk) return unavailable;
    std::uint32_t conflicts = 0;
    if (binUtility_->GetSourceConflicts(index, &conflicts) != kPtOk) return unavailable;
    if (conflicts & driverui::kConflictMedia) {
        // Media is fitted first, so a stop here leaves paper, duplex and source untouched although
        // the result is kPtOk.
        if (GetMediaUtility() != kPtOk) return kPtOk;
        mediaUtility_->FitMediaToSource(index);
    }
    if (conflicts & driverui::kConflictPrintedPaper) binUtility_->FitPaperToSource(index);
    CData& d = *binUtility_->Settings();
    // The borderless fit needs both the document paper conflict and bit 0 of the print mode flags;
    // either one alone does nothing.
    if ((conflicts & driverui::kConflictDocumentPaper) && (d.GetPrintModeFlags() & 0x1))
        binUtility_->FitBorderlessPaperToSource(index);
    if (!binUtility_->IsDuplexSource(index) && d.IsDuplexOn()) d.ChangeDuplex(1);  // one-sided, with its rules
    // The source is selected last, after media, paper and duplex have been adapted to it.
    d.SelectSource(index, 0);
    return kPtOk;
}

// PageInputBin ---------------------------------------------------------------------------------

bool CQYInkPageInputBin::IsSourceSelectable(std::uint16_t index) {
    if (GetQueryPrintTicket() != kPtOk || GetBinUtility() != kPtOk) return false;
    std::uint32_t conflicts = 0;
    // Only the success of the query counts. A source with conflict bits set is still selectable,
    // because SelectSourceWithFollowUps resolves those conflicts.
    return binUtility_->GetSourceConflicts(index, &conflicts) == kPtOk;
}

PtHr CQYInkPageInputBin::InitializeRange() {
    PtHr hr = GetBinUtility();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    BeginRange(18013);
    std::uint16_t count = 0;
    hr = binUtility_->GetSourceCount(&count);
    if (hr != kPtOk) return hr;
    CData& d = *binUtility_->Settings();
    for (std::uint16_t i = 0; i < count; ++i) {
        // Borderless sources get no option of their own; GetValue reports them as their bordered
        // twin.
        if (binUtility_->IsBorderlessSource(i) || !IsSourceSelectable(i)) continue;
        std::int32_t id = 0, nameIndex = 0;
        if (binUtility_->GetSourceId(i, &id) != kPtOk || !d.GetSourceNameNumber(i, &nameIndex)) continue;
        // The name number is an offset into the UI strings: 4 loads string 1534.
        range_.options.push_back({id, 1, resources_->LoadUiString(nameIndex + 1530)});
    }
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkPageInputBin::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetBinUtility();
    if (hr != kPtOk) return hr;
    // A current source with no bordered source of its feed kind (the KV470's borderless-only
    // roll) is in no bin: then no bin is current and the search below chooses the one asked for,
    // as it does from any other bin (the settings' own failures come from the source count).
    std::int32_t current = 0;
    // The bin is already current, so the follow-ups are not run and media, paper and duplex stay
    // as they are.
    if (binUtility_->GetCurrentBinId(&current) == kPtOk && value == current) return kPtOk;
    std::uint16_t count = 0;
    hr = binUtility_->GetSourceCount(&count);
    if (hr != kPtOk) return hr;
    // Holds the outcome if no source matches. A later readable id clears an earlier failure, so a
    // failure is returned only when the last id could not be read; otherwise the result is
    // kPtFalse.
    PtHr pending = kPtFalse;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        PtHr r = binUtility_->GetSourceId(i, &id);
        if (r != kPtOk) {
            pending = r;
            continue;
        }
        pending = kPtFalse;
        if (id == value && IsSourceSelectable(i)) {
            // The result can be ignored, since this handler's SelectSource returns kPtOk on every
            // path.
            SelectSource(i);
            return kPtOk;
        }
    }
    return pending;
}

PtHr CQYInkPageInputBin::GetValue(std::int32_t* value) {
    if (!value) return kPtInvalidArg;
    PtHr hr = GetBinUtility();
    if (hr != kPtOk) return hr;
    std::int32_t current = 0, twin = 0;
    hr = binUtility_->GetCurrentSource(&current);
    if (hr != kPtOk) return hr;
    // Tested before the cast below, which would turn a negative index into a large source number.
    if (current < 0) return kPtFail;
    hr = binUtility_->FindBorderedTwin(static_cast<std::uint16_t>(current), &twin);
    if (hr != kPtOk) return hr;
    return binUtility_->GetSourceId(static_cast<std::uint16_t>(twin), value);
}

// PageBorderless -------------------------------------------------------------------------------

bool CQYInkPageBorderless::IsBorderlessAvailable() {
    if (GetQueryPrintTicket() != kPtOk || GetBinUtility() != kPtOk) return false;
    std::int32_t current = 0, twin = 0;
    if (binUtility_->GetCurrentSource(&current) != kPtOk || current < 0) return false;
    // The twin search can succeed and still give a negative index, which counts as no twin.
    if (binUtility_->FindBorderlessTwin(static_cast<std::uint16_t>(current), &twin) != kPtOk || twin < 0) return false;
    std::uint32_t conflicts = 0;
    return binUtility_->GetSourceConflicts(static_cast<std::uint16_t>(twin), &conflicts) == kPtOk;
}

PtHr CQYInkPageBorderless::InitializeRange() {
    PtHr hr = GetResources();
    if (hr != kPtOk) return hr;
    BeginRange(18027);
    if (IsBorderlessAvailable()) AddOption(PtTextFeature::PageBorderless, 1);
    // Added unconditionally, so the range holds at least the bordered choice.
    AddOption(PtTextFeature::PageBorderless, 2);
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkPageBorderless::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetBinUtility();
    if (hr != kPtOk) return hr;
    std::int32_t current = 0;
    hr = binUtility_->GetCurrentSource(&current);
    if (hr != kPtOk) return hr;
    if (current < 0) return kPtFail;
    const auto s = static_cast<std::uint16_t>(current);
    std::int32_t twin = -1;
    if (value == 1) {
        // Asking for borderless when it is already on or cannot be had is no error: the source
        // stays and kPtOk is returned.
        if (binUtility_->IsBorderlessSource(s) || !IsBorderlessAvailable()) return kPtOk;
        hr = binUtility_->FindBorderlessTwin(s, &twin);
    } else if (value == 2) {
        if (!binUtility_->IsBorderlessSource(s)) return kPtOk;
        hr = binUtility_->FindBorderedTwin(s, &twin);
    } else {
        return kPtInvalidArg;
    }
    if (hr == kPtOk && twin >= 0) SelectSource(static_cast<std::uint16_t>(twin));
    return hr;
}

PtHr CQYInkPageBorderless::GetValue(std::int32_t* value) {
    // With no current source (a negative index) the answer is 2, not a failure, unlike in
    // SetValue.
    if (!value) return kPtInvalidArg;
    PtHr hr = GetBinUtility();
    if (hr != kPtOk) return hr;
    std::int32_t current = 0;
    hr = binUtility_->GetCurrentSource(&current);
    if (hr != kPtOk) return hr;
    *value = current >= 0 && binUtility_->IsBorderlessSource(static_cast<std::uint16_t>(current)) ? 1 : 2;
    return kPtOk;
}

}  // namespace kv::ticket
