/*
 * Lists the paper types that can be chosen under the current source and colour mode, and reads or
 * sets the current one by its media id. Names to and from the ticket go through the query matching
 * object. IsMediaSelectable is the common gate: InitializeRange uses it to filter the list and
 * SetValue to refuse a choice, so both follow the same rule. That gate works on media indexes
 * while the ticket side works on ids, so SetValue has to translate first.
 */
#include "driver/ui/ticket/KwMediaType.h"

#include <cwchar>
#include <string>

#include "driver/ui/common/DrvLog.h"

namespace kv::ticket {

namespace {

constexpr std::uint16_t kKeyUtilityModule = 120;

void MediaNameLog(int level, int line, const std::wstring& message) {
    driverui::DbgLogPrintfW(level, driverui::kDrvLogLineSize, L"%s%S(%d)\t%S\t%s\n", L"[ZUL]", "coempthandler", line,
                            "CQYInkPageMediaType::InitializeRange", message.c_str());
}

std::wstring Wide(const Text& t) { return std::wstring(t.begin(), t.end()); }

}  // namespace

PtHr CQYInkPageMediaType::ValueToName(std::int32_t value, PTKeywordName* name) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->MediaTypeToName(value, name);
}

PtHr CQYInkPageMediaType::NameToValue(const PTKeywordName& name, std::int32_t* value) {
    if (GetQueryMatching() != kPtOk) return kPtFail;
    return queryMatching_->MediaTypeFromName(name, value);
}

bool CQYInkPageMediaType::IsMediaSelectable(std::uint16_t index) {
    // These getters also provide settings_ and binUtility_, so they have to succeed before either
    // is used.
    if (GetQueryPrintTicket() != kPtOk || GetSettings() != kPtOk || GetBinUtility() != kPtOk) return false;
    CData& d = *settings_;
    std::uint32_t baseId = 0;
    d.GetBaseMediaNumber(index, &baseId);
    const int mode = d.GetColorMode();
    // The borderless choice and the colour mode come first in the keyword order.
    if (mode == 0) {
        if (binUtility_->IsCurrentSourceBorderless() && d.TestMediaFlags(index, 0x10000)) return false;
        return d.TestMediaFlags(index, 0x80) == 0;
    }
    // Outside mode 0 the media qualifies through the media mode entries: one not flagged 0x80 must
    // carry its base id and the bit for the colour mode, 2 for mode 1 and 8 for the others. A
    // matching id without the bit does not end the search, as a later entry with the same id may
    // have it.
    const std::uint32_t bit = mode == 1 ? 2 : 8;
    const std::uint16_t n = d.GetMediaModeCount();
    for (std::uint16_t k = 0; k < n; ++k) {
        std::uint32_t id = 0;
        if (d.TestMediaModeFlags(k, 0x80) || !d.GetMediaIdAt(k, &id) || id != baseId) continue;
        if (d.TestMediaModeColor(k, bit)) return true;
    }
    return false;
}

PtHr CQYInkPageMediaType::InitializeRange() {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetResources();
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    range_.selectionType = 1;
    range_.displayName = resources_->LoadPrintTicketString(18012);
    range_.options.clear();
    Text utility;
    d.GetModulePathByKey(kKeyUtilityModule, utility);
    const std::uint16_t count = d.AllMediaCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!IsMediaSelectable(i)) continue;
        std::uint32_t id = 0;
        d.GetMediaNumber(i, &id);
        Text name;
        if (!d.Host().GetCustomMediaName(utility, id, d.GetUiLanguage(), name)) {
            MediaNameLog(0, 3199, L"Error @ ZULGetMediaNameInfo");
            name.clear();
        }
        const bool base = d.IsModelMediaIndex(i) != 0;
        wchar_t line[400];
        std::swprintf(line, 400, L"Media name : %ls ( bIsBaseMedia = %d )", Wide(name).c_str(), base ? 1 : 0);
        MediaNameLog(3, 3203, line);
        if (name.size() > 259) name.resize(259);  // the 260-character display buffer
        if (name.empty()) {
            // A media that is not a model one has no built-in name to fall back on here, so it is
            // dropped; a model one takes the string at its name number plus 1100, number 5 giving
            // string 1105.
            if (!base) continue;
            std::int32_t number = 0;
            d.GetMediaNameNumber(i, &number);
            name = resources_->LoadUiString(number + 1100);
        }
        range_.options.push_back({static_cast<std::int32_t>(id), 1, name});
    }
    rangeInitialised_ = 1;
    return kPtOk;
}

PtHr CQYInkPageMediaType::SetValue(std::int32_t value, std::uint32_t) {
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    hr = GetMediaUtility();
    if (hr != kPtOk) return hr;
    CData& d = *settings_;
    // The media already in force is accepted without the selectability test.
    if (static_cast<std::int32_t>(d.GetMediaType()) == value) return kPtOk;
    // A media id the model lacks is refused, not judged by the first media's availability.
    const int index = d.FindMediaById(static_cast<std::uint32_t>(value));
    if (index < 0 || !IsMediaSelectable(static_cast<std::uint16_t>(index))) return kPtFalse;
    d.SelectMedia(value, d.GetColorMode());
    return kPtOk;
}

PtHr CQYInkPageMediaType::GetValue(std::int32_t* value) {
    if (!value) return kPtFail;
    PtHr hr = GetSettings();
    if (hr != kPtOk) return hr;
    *value = static_cast<std::int32_t>(settings_->GetMediaType());
    return kPtOk;
}

}  // namespace kv::ticket
