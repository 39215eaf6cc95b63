#include "driver/ui/ticket/PtUtilities.h"

namespace kv::ticket {

// CQYInkBinUtility ------------------------------------------------------------------------------

PtHr CQYInkBinUtility::GetSourceCount(std::uint16_t* count) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!count) return kPtInvalidArg;
    std::uint32_t n = 0;
    if (!settings_->CCfgDat::GetSourceCount(&n)) return kPtFail;
    *count = static_cast<std::uint16_t>(n);
    return kPtOk;
}

PtHr CQYInkBinUtility::GetCurrentSource(std::int32_t* index) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!index) return kPtInvalidArg;
    *index = settings_->GetSourceIndex();
    return kPtOk;
}

PtHr CQYInkBinUtility::GetSourceId(std::uint16_t index, std::int32_t* id) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!id) return kPtInvalidArg;
    std::int32_t v = 0;
    if (!settings_->CCfgDat::GetSourceId(index, &v)) {
        *id = 0;
        return kPtFail;
    }
    *id = v;
    return kPtOk;
}

PtHr CQYInkBinUtility::GetCurrentBinId(std::int32_t* id) {
    if (!id) return kPtInvalidArg;
    std::int32_t current = 0;
    PtHr hr = GetCurrentSource(&current);
    if (hr != kPtOk) return hr;
    if (current < 0) return kPtFail;
    std::int32_t twin = 0;
    hr = FindBorderedTwin(static_cast<std::uint16_t>(current), &twin);
    if (hr != kPtOk) return hr;
    return GetSourceId(static_cast<std::uint16_t>(twin), id);
}

PtHr CQYInkBinUtility::GetSourceConflicts(std::uint16_t index, std::uint32_t* flags) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!flags) return kPtInvalidArg;
    driverui::SelectionRequest request{};
    request.flags = driverui::kRequestSource;
    request.source = index;
    *flags = settings_->GetConflicts(request);
    return kPtOk;
}

PtHr CQYInkBinUtility::FindTwin(std::uint16_t index, bool borderless, std::int32_t* twin) {
    if (!twin) return kPtInvalidArg;
    *twin = 0;
    std::uint16_t count = 0;
    PtHr hr = GetSourceCount(&count);
    if (hr != kPtOk) return hr;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (IsBorderlessSource(i) != borderless) continue;
        // A source is of its own feed kind also when its feed-kind words carry none of the kind
        // bits the settings engine compares (the KV470's sources carry none).
        if (i != index && !settings_->IsSameSourceKind(index, i)) continue;
        *twin = i;
        return kPtOk;
    }
    return kPtFail;
}

PtHr CQYInkBinUtility::FindBorderlessTwin(std::uint16_t index, std::int32_t* twin) { return FindTwin(index, true, twin); }
PtHr CQYInkBinUtility::FindBorderedTwin(std::uint16_t index, std::int32_t* twin) { return FindTwin(index, false, twin); }

bool CQYInkBinUtility::IsBorderlessSource(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return false;
    return settings_->TestSourceFlags(index, kSourceBorderless) || settings_->TestSourceFlags(index, kSourceBorderless2);
}

bool CQYInkBinUtility::IsCurrentSourceBorderless() {
    std::int32_t current = 0;
    if (GetCurrentSource(&current) != kPtOk || current < 0) return false;
    return IsBorderlessSource(static_cast<std::uint16_t>(current));
}

bool CQYInkBinUtility::IsDuplexSource(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return false;
    return settings_->TestSourceFlags(index, kSourceDuplex) != 0;
}

bool CQYInkBinUtility::IsSourceFlag1000Clear(std::uint16_t index) {
    if (CheckSettings() != kPtOk) return true;
    return settings_->TestSourceFlags(index, kSourceFlag1000) == 0;
}

int CQYInkBinUtility::FindPaperForMask(std::uint32_t mask) {
    std::uint32_t count = 0;
    if (!settings_->CCfgDat::GetPaperCount(&count)) return -1;
    const bool outside = settings_->IsOutsideUSAndCanada() != 0;
    int regionDefault = -1;
    for (std::uint16_t j = 0; j < count; ++j) {
        if ((outside && settings_->IsPaperUnitClass(j, 1)) || (!outside && settings_->IsPaperUnitClass(j, 2))) {
            regionDefault = j;
            break;
        }
    }
    if (regionDefault >= 0 && settings_->TestPaperAvailability(static_cast<std::uint16_t>(regionDefault), mask))
        return regionDefault;
    for (std::uint16_t j = 0; j < count; ++j)
        if (settings_->TestPaperAvailability(j, mask)) return j;
    return -1;
}

PtHr CQYInkBinUtility::FitPaperToSource(std::uint16_t source) {
    std::uint32_t conflicts = 0;
    if (GetSourceConflicts(source, &conflicts) != kPtOk) return kPtFail;
    if (!(conflicts & driverui::kConflictPrintedPaper)) return kPtOk;
    const int j = source < 16 ? FindPaperForMask(1u << (2 * source)) : -1;
    if (j >= 0) settings_->SelectPaperCode(settings_->GetPaperCodeByIndex(j));
    return kPtOk;
}

PtHr CQYInkBinUtility::FitBorderlessPaperToSource(std::uint16_t source) {
    std::uint32_t conflicts = 0;
    if (GetSourceConflicts(source, &conflicts) != kPtOk) return kPtFail;
    if (!(settings_->GetPrintModeFlags() & 0x1) || !(conflicts & driverui::kConflictDocumentPaper)) return kPtOk;
    const int j = source < 16 ? FindPaperForMask(1u << (2 * source + 1)) : -1;
    if (j >= 0) settings_->SelectPaperIndex(j);
    return kPtOk;
}

// CQYInkPaperSizeUtility ------------------------------------------------------------------------

PtHr CQYInkPaperSizeUtility::GetModelPaperCount(std::uint16_t* count) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    if (!count) return kPtInvalidArg;
    std::uint32_t n = 0;
    if (!settings_->CCfgDat::GetPaperCount(&n)) return kPtFail;
    *count = static_cast<std::uint16_t>(n);
    return kPtOk;
}

PtHr CQYInkPaperSizeUtility::GetPaperCode(std::uint16_t index, std::int32_t* code) {
    if (!code) return kPtInvalidArg;
    std::uint16_t m = 0;
    PtHr hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    std::int32_t v = 0;
    const bool found = index < m ? settings_->GetPaperId(index, &v) != 0
                                 : settings_->GetUserPaperCode(static_cast<std::uint16_t>(index - m), &v) != 0;
    *code = found ? v : 0;
    return found ? kPtOk : kPtFalse;
}

PtHr CQYInkPaperSizeUtility::FindPaperIndex(std::int32_t code, std::uint16_t* index) {
    if (!index) return kPtInvalidArg;
    std::uint16_t m = 0;
    PtHr hr = GetModelPaperCount(&m);
    if (hr != kPtOk) return hr;
    std::uint16_t i = 0;
    if (settings_->FindPaperForCurrentSource(0, code, &i)) {
        *index = i;
        return kPtOk;
    }
    if (settings_->FindUserPaperForCurrentSource(0, code, &i)) {
        *index = static_cast<std::uint16_t>(m + i);
        return kPtOk;
    }
    return kPtFalse;
}

bool CQYInkPaperSizeUtility::IsUserPaperCode(std::int32_t code) {
    if (CheckSettings() != kPtOk) return false;
    const std::uint16_t u = settings_->UserPaperCount();
    for (std::uint16_t j = 0; j < u; ++j) {
        std::int32_t v = 0;
        if (settings_->GetUserPaperCode(j, &v) && v == code) return true;
    }
    return false;
}

// CQYInkMediaUtility ----------------------------------------------------------------------------

PtHr CQYInkMediaUtility::FitMediaToSource(std::uint16_t source) {
    PtHr hr = CheckSettings();
    if (hr != kPtOk) return hr;
    std::int32_t id = 0;
    settings_->CCfgDat::GetSourceId(source, &id);
    const std::uint16_t total = settings_->AllMediaCount();
    for (std::uint16_t k = 0; k < total; ++k) {
        // Only model media carry a per-source availability word.
        if (!settings_->IsModelMediaIndex(k) || !settings_->MediaListAllowsSource(k, id)) continue;
        std::uint32_t mediaId = 0;
        if (!settings_->GetMediaId(k, &mediaId)) continue;
        settings_->SelectMedia(static_cast<std::int32_t>(mediaId), settings_->GetColorMode());
        break;
    }
    return kPtOk;
}

}  // namespace kv::ticket
