// YOT_GetPrintingInfo: the driver's view of a print job with the current settings: the page
// geometry of the settings wrapper, the orientation, colour-management and media facts, the
// source kind and its roll-option state, the driver name and the model identity.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// Failures of the wrapper's getters: no memory stays, everything else is the driver's.
std::int32_t WrapperCode(std::int32_t rc) { return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER; }

}  // namespace

std::int32_t YotInstance::FillPrintingInfo(YotPrintingInfoA& r) {
    std::memset(&r, 0, sizeof r);
    std::int32_t rc = 0, sub = 0, value = -1;
    // 1. Orientation.
    if ((rc = ReadDriverValue(7, r.head.lOrientation, sub)) != 0) return rc;
    // 2. Colour management: the extended form, its default while it is 1 (none offered: 1 stays).
    if ((rc = ReadDriverValue(12, value, sub)) != 0) return rc;
    if (value == 1) {
        std::int32_t deflt = -1, extra = 0;
        const std::int32_t drc = m_pWrapper->GetItemValue(ChoiceItem(12), deflt, extra, true, false);
        if (drc == 0) value = deflt;
        else if (drc != YOTERROR_NOTSUPPORTED) return WrapperCode(drc);
    }
    r.head.lColorManagement3 = value == 3;
    r.tail.lColorManagement7 = value == 7;
    // 3. The source kind and the media type.
    std::int32_t source = -1, flags = 0, alternative = -1;
    if ((rc = ReadDriverValue(1, source, sub)) != 0) return rc;
    const bool flagsRead = m_pWrapper->GetSourceFlags(source, flags, alternative) == 0;
    r.head.lRollSource = flagsRead && (flags & 0x2);
    if ((rc = ReadDriverValue(9, r.tail.lMediaType, sub)) != 0) return rc;
    // 4. Item 50 for an instance granted it.
    if (GrantedExtensions() & 0x04) {
        if ((rc = ReadDriverValue(50, value, sub)) != 0) return rc;
        r.tail.lItem50 = value == -1 ? 0 : value;
    }
    // 5. and 6. The geometry; margins on the far sides for the second duplex option. (The saved
    // duplex state is not kept by this instance: item 71 reads 1.)
    CDataWrapperForYot::PageGeometry g{};
    if ((rc = m_pWrapper->GetPageGeometry(false, g)) != 0) return WrapperCode(rc);
    std::memcpy(r.head.lPhysicalSize, g.physical, sizeof g.physical);
    std::memcpy(r.head.lPrintableSize, g.printable, sizeof g.printable);
    std::memcpy(r.head.lLogicalResolution, g.logical, sizeof g.logical);
    std::memcpy(r.head.lPaperSize, g.paper, sizeof g.paper);
    std::memcpy(r.head.lPrintResolution, g.resolution, sizeof g.resolution);
    r.head.sOriginWidth = static_cast<std::int16_t>(g.origin[1]);
    r.head.sOriginHeight = static_cast<std::int16_t>(g.origin[0]);
    r.head.sFeedAdjust[0] = static_cast<std::int16_t>(g.feedAdjust[0]);
    r.head.sFeedAdjust[1] = static_cast<std::int16_t>(g.feedAdjust[1]);
    std::memcpy(r.tail.lFeedSize, g.feed, sizeof g.feed);
    // 7. The driver name, 8. the model identity.
    std::string name;
    if ((rc = m_pWrapper->GetDriverNameA(name)) != 0) return WrapperCode(rc);
    std::strncpy(r.szDriverName, name.c_str(), sizeof r.szDriverName - 1);
    std::snprintf(r.szModelIdentity, sizeof r.szModelIdentity, "0x%08x", static_cast<unsigned>(m_dwModelIdentity));
    // 9. The roll-option state.
    std::int32_t roll = SlotOf(m_Settings, 19)->lValue;
    if (roll == -1 && flagsRead && (flags & (4 | 8))) {
        roll = 1;
        if ((rc = m_pWrapper->GetSourceFlags(source, flags, alternative)) != 0) return WrapperCode(rc);
        if (flags & 0x2) {
            if (flags & (0x100 | 0x200)) {
                if (flags & 0x100) roll = 2;
            } else {
                std::int32_t option = -1;
                if ((rc = ReadDriverValue(18, option, sub)) != 0) return rc;
                if (option == 1) roll = 2;
            }
        }
    }
    r.tail.lRollOption = roll;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetPrintingInfoA(YotPrintingInfoA* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        return FillPrintingInfo(*out);
    });
}

std::int32_t YotInstance::GetPrintingInfoW(YotPrintingInfoW* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        std::memset(out, 0, sizeof *out);
        YotPrintingInfoA a;
        const std::int32_t rc = FillPrintingInfo(a);
        if (rc != 0) return rc;
        out->head = a.head;
        out->tail = a.tail;
        std::u16string wide;
        if (m_pWrapper->GetDriverNameW(wide) != 0 && !AnsiToWideText(a.szDriverName, wide)) wide.clear();
        std::memcpy(out->szDriverName, wide.data(), std::min<std::size_t>(wide.size(), 511) * sizeof(char16_t));
        for (std::size_t i = 0; a.szModelIdentity[i] && i < 255; ++i)
            out->szModelIdentity[i] = static_cast<unsigned char>(a.szModelIdentity[i]);
        return YOTERROR_NOERROR;
    });
}

}  // namespace kv::driverui
