// The settings the property sheets' borderless group and paper list change that the engine's
// other operations only read: the enlargement method (wRollOption), the feed mode of roll paper
// (wFeedMode) and the duplex lock that keeps two-sided printing on a built-in unit.
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr int kFeedModeLast = 3;
constexpr std::uint32_t kDuplexUnitBuiltIn = 3;  // driver registry item 265
}  // namespace

void CData::SetEnlargementMethod(int method) {
    if (method != 0 && method != 1) return;
    if (GetRollOption() == method) return;
    SetRollOption(static_cast<std::uint16_t>(method));
    UpdatePageLayoutAndScale();
}

int CData::GetFeedMode() const {
    const int mode = GetFeedModeField();
    return mode <= kFeedModeLast ? mode : 0;
}

void CData::SetFeedMode(int mode) {
    if (mode < 0 || mode > kFeedModeLast) return;
    if (GetFeedModeField() == mode) return;
    SetFeedModeField(static_cast<std::uint16_t>(mode));
    UpdatePageLayoutAndScale();
}

int CData::IsDuplexStateFixed() {
    if (!HasDuplexFeature()) return 0;
    return GetDuplexUnitInfo() == static_cast<int>(kDuplexUnitBuiltIn) ? 1 : 0;
}

int CData::IsDuplexLocked() { return IsDuplexSelected() && IsDuplexStateFixed() ? 1 : 0; }

}  // namespace kv::driverui
