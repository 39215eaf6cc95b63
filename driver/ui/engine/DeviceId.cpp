/*
 * Looks up entries in the cached device string: DeviceIdEntry splits it at semicolons, and the two
 * class methods interpret the entries they get from it.
 */
#include "driver/ui/engine/DeviceId.h"

namespace kv::driverui {

bool DeviceIdEntry(const Text& deviceId, const Text& key, Text& value) {
    std::size_t at = 0;
    while (at < deviceId.size()) {
        std::size_t end = deviceId.find(u';', at);
        if (end == Text::npos) end = deviceId.size();
        std::size_t start = at;
        while (start < end && deviceId[start] == u' ') ++start;
        if (deviceId.compare(start, key.size(), key) == 0) {
            // The key includes its colon and must contain no semicolon: "RID:" in "MFG:X; RID:12;"
            // gives "12".
            value = deviceId.substr(start + key.size(), end - start - key.size());
            return true;
        }
        at = end + 1;
    }
    return false;
}

int CQYMSBIDI::IsDeviceIdFidDpNone() const {
    Text fid;
    if (!DeviceIdEntry(Text(cache_), u"FID:", fid)) return 0;
    // The FID value lists "NAME:value" pairs separated by commas; DP is the duplex unit.
    std::size_t at = fid.find(u"DP");
    while (at != Text::npos) {
        // DP counts only at the start of a name, so "XDP" is passed over.
        if (at == 0 || fid[at - 1] == u',' || fid[at - 1] == u' ') {
            std::size_t v = at + 2;
            if (v < fid.size() && (fid[v] == u':' || fid[v] == u'=')) ++v;
            // "DP:N," gives 1, "DP:NA" gives 0.
            if (v < fid.size() && fid[v] == u'N') return (v + 1 == fid.size() || fid[v + 1] == u',') ? 1 : 0;
            return 0;
        }
        at = fid.find(u"DP", at + 2);
    }
    return 0;
}

bool CQYMSBIDI::GetRid(Text& rid) const { return DeviceIdEntry(Text(cache_), u"RID:", rid) && !rid.empty(); }

}  // namespace kv::driverui
