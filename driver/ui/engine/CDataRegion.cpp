// Region questions of the settings object: the region code of the driver-information file, the
// regional printer variants ("AOWSF") against the printer's own region id.
#include <cstdint>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// Answers yes-or-no questions about regions: some from the code that Flnx() supplies, the others
// by matching the printer's own id against a comma-separated list in the driver information.
// ReadRegionAowsf does the matching and reports through found whether an id could be read;
// IsOutsideAowsfList turns that result round and falls back on the list text when there was no id.
constexpr std::size_t kAowsfChars = 260;
}  // namespace

int CData::GetRegion() { return Flnx().GetRegion(); }

int CData::IsRegionAOrLNow() {
    const int r = GetRegion();
    return r == 1 || r == 5 ? 1 : 0;
}

// Asks once and keeps the answer, so a region that changes later is seen by IsRegionAOrLNow but
// not here.
int CData::IsRegionAOrL() {
    if (!m_bRegionAOrLKnown) {
        m_nRegionAOrL = IsRegionAOrLNow();
        m_bRegionAOrLKnown = 1;
    }
    return m_nRegionAOrL;
}

int CData::IsRegionWJP() {
    const int r = GetRegion();
    return r == 2 || r == 3 || r == 4 ? 1 : 0;
}

int CData::ReadRegionAowsf(int* found, char16_t* buffer, std::size_t capacity) {
    if (buffer && capacity) std::memset(buffer, 0, capacity * sizeof(char16_t));
    const Text empty;
    const Text list = GetDriverInfoString(u"Region Setting", u"AOWSF", &empty, nullptr);
    if (list.empty() || list.size() > kAowsfChars) return 0;
    if (buffer && capacity) SafeStrCopyU16(buffer, capacity, list.c_str());
    char16_t rid[9] = {};
    if (!QueryCachedDeviceId(2, rid, 9) || rid[0] == 0) {
        if (found) *found = 0;
        return 0;
    }
    if (found) *found = 1;
    const Text id(rid);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(u',', start);
        if (list.compare(start, comma == Text::npos ? Text::npos : comma - start, id) == 0 &&
            (comma == Text::npos ? list.size() - start : comma - start) == id.size())
            return 1;
        if (comma == Text::npos) return 0;
        start = comma + 1;
    }
}

int CData::IsOutsideAowsfList() {
    char16_t list[kAowsfChars + 1] = {};
    // Must start at 0: an empty or overlong list makes ReadRegionAowsf return before it writes
    // found.
    int found = 0;
    const int listed = ReadRegionAowsf(&found, list, kAowsfChars + 1);
    if (found) return listed ? 0 : 1;
    return Text(list) == u"1" ? 0 : 1;
}

}  // namespace kv::driverui
