// The API instance's item engine: the range record built from the wrapper's lists of all values,
// the values selectable now marked in it, and the settings record refreshed from the printer's
// current values, in the record form of the API's items. Items 10 and 14 travel as positions in
// their range towards the caller and as the model's codes inside.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// The items of the record, in record order.
constexpr std::int32_t kRecordItems[] = {1, 4, 5, 2, 6, 7, 8, 9, 10, 11, 3, 13, 14, 15, 16, 17, 12, 19};

// The wrapper's codes as the engine reports them: 0 and 4 stay, 11 (not offered) is no list or
// no value, anything else is a printer failure.
std::int32_t EngineCode(std::int32_t rc) {
    // Callers rely on the two codes that pass through: YOTERROR_NOTSUPPORTED becomes an empty list
    // or the value -1, while YOTERROR_OUTOFMEMORY ends the whole refresh.
    if (rc == 0 || rc == YOTERROR_OUTOFMEMORY || rc == YOTERROR_NOTSUPPORTED) return rc;
    return YOTERROR_PRINTER;
}

}  // namespace

// Items with a list in the range record. The cases must match those of RangeOf, because
// BuildRecordRange and GetRangeCore use the block it returns without testing its header. Items 3,
// 6, 7 and 15 have no list; IsValueSelectable checks them by fixed rules.
bool YotInstance::IsRangedItem(std::int32_t item) {
    switch (item) {
    case 1: case 2: case 4: case 5: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 16: case 17: case 19:
        return true;
    default:
        return false;
    }
}

// Gives all items one view of their part of the record, so the code below needs no case per item.
// The header is used as an array from lChanged on: [0] is the change mark, [1] the number of
// entries, [2] the mask that RefreshRange fills for item 17. These three fields must therefore
// stay adjacent and in this order. The block points into r and is valid only as long as r is.
YotInstance::RangeBlock YotInstance::RangeOf(YotRangeW& r, std::int32_t item) {
    RangeBlock b;
    auto set = [&](YotRangeHeader& h, YotRangeEntry* e, int n) {
        b.header = &h.lChanged;
        b.entries = reinterpret_cast<std::uint8_t*>(e);
        b.stride = sizeof(YotRangeEntry);
        b.capacity = n;
    };
    switch (item) {
    case 1: set(r.stItem1Header, r.stItem1, YOT_RANGE_SOURCES); break;
    case 4: set(r.stItem4Header, r.stItem4, YOT_RANGE_KINDS); break;
    case 5: set(r.stItem5Header, r.stItem5, YOT_RANGE_LAYOUTS); break;
    case 2: set(r.stItem2Header, r.stItem2, YOT_RANGE_PAPERS); break;
    case 8: set(r.stItem8Header, r.stItem8, YOT_RANGE_COLORS); break;
    case 9: set(r.stItem9Header, r.stItem9, YOT_RANGE_MEDIA); break;
    case 10: set(r.stItem10Header, r.stItem10, YOT_RANGE_QUALITIES); break;
    case 11: set(r.stItem11Header, r.stItem11, YOT_RANGE_COLORMGMT); break;
    case 13: set(r.stItem13Header, r.stItem13, YOT_RANGE_ROLLOPTS); break;
    case 14: set(r.stItem14Header, r.stItem14, YOT_RANGE_TRIMS); break;
    case 16: set(r.stItem16Header, r.stItem16, YOT_RANGE_PAGELAYOUTS); break;
    case 17: set(r.stItem17Header, r.stItem17, YOT_RANGE_LAYOUTOPTS); break;
    case 12: set(r.stItem12Header, r.stItem12, YOT_RANGE_COLORMGMTEX); break;
    case 19:
        // Item 19 has its own entry type and thus its own stride. Entries must be reached through
        // the stride or Value and Enable, not by a cast to YotRangeEntry as the item 2 code does.
        b.header = &r.stItem19Header.lChanged;
        b.entries = reinterpret_cast<std::uint8_t*>(r.stItem19);
        b.stride = sizeof(YotRangeEntry19);
        b.capacity = YOT_RANGE_ROLLOPTION;
        break;
    default: break;
    }
    return b;
}

// Returns a pointer into s, or null for an item without a slot in the record. Callers with a fixed
// item number such as 1, 2 or 3 use the result unchecked.
YotItem* YotInstance::SlotOf(YotSettingsW& s, std::int32_t item) {
    const int slot = YotSettingsSlot(item);
    return slot < 0 ? nullptr : &s.stItem[slot];
}

// Item 2 is listed as item 20 when user-defined pages are granted.
std::int32_t YotInstance::ChoiceItem(std::int32_t item) const {
    // The replacement is for calls to the wrapper only. Ranges and slots stay filed under item 2,
    // so pass the original number to Range and SlotOf.
    return item == 2 && (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) ? 20 : item;
}

// Item 11 stands for colour management without the extended form, item 12 with it.
bool YotInstance::Skipped(std::int32_t item) const {
    // Exactly one of items 11 and 12 is skipped at any time.
    const bool ex = (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) != 0;
    return (item == 11 && ex) || (item == 12 && !ex);
}

// The list of every value the model offers for an item, filtered as the ranges keep it.
std::int32_t YotInstance::ListOfAll(std::int32_t item, std::vector<std::int32_t>& list) {
    // An item the model does not support gives an empty list and success, so callers need not tell
    // it from an item without values.
    list.clear();
    std::int32_t extra = 0;
    const std::int32_t rc = EngineCode(m_pWrapper->GetItemChoices(ChoiceItem(item), list, extra, true));
    if (rc == YOTERROR_NOTSUPPORTED) list.clear();
    else if (rc != 0) return rc;
    const bool userPage = (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) != 0;
    if (item == 2) {
        // With user-defined pages only papers whose flags can be read and contain 0x200 stay.
        // Without them every paper stays except 256, the user-defined size.
        std::vector<std::int32_t> kept;
        for (std::int32_t code : list) {
            std::int32_t flags = 0;
            if (userPage ? (m_pWrapper->GetPaperFlags(code, flags) == 0 && (flags & 0x200)) : code != 256)
                kept.push_back(code);
        }
        list.swap(kept);
    }
    if (item == 12 && m_PrinterType.lHeaderFlag != 0) {
        // The model's header flag: 4 and 6 also offered as 8 and 9.
        const auto holds = [&](std::int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); };
        bool added = false;
        // A list of 1, 4, 6 becomes 1, 4, 6, 8, 9 and both map flags are set. If the model already
        // lists 8 itself, nothing is added and 8 keeps its own meaning. Item12ToPrinter,
        // RefreshRange and ReadDriverValue depend on these flags, so the list of all values has to
        // be built before any of them runs.
        if (holds(4) && !holds(8)) {
            list.push_back(8);
            m_bMap4To8 = 1;
            added = true;
        }
        if (holds(6) && !holds(9)) {
            list.push_back(9);
            m_bMap6To9 = 1;
            added = true;
        }
        if (added) std::sort(list.begin(), list.end());
    }
    return YOTERROR_NOERROR;
}

// The way back from the added values to the printer's codes. Without the map flags 8 and 9 are the
// model's own codes and pass unchanged.
std::int32_t YotInstance::Item12ToPrinter(std::int32_t value) const {
    if (value == 8 && m_bMap4To8) return 4;
    if (value == 9 && m_bMap6To9) return 6;
    return value;
}

// Fills an item's part of the record with codes, none of them enabled yet; RefreshRange must
// follow to mark what is selectable. The list is fetched before anything is cleared, so a failure
// leaves the old range in place.
std::int32_t YotInstance::BuildRecordRange(std::int32_t item) {
    std::vector<std::int32_t> list;
    const std::int32_t rc = ListOfAll(item, list);
    if (rc != 0) return rc;
    const bool userPage = (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) != 0;
    RangeBlock b = RangeOf(m_Range, item);
    // Clears the full capacity, not just the entries about to be used, so no enable marks or sizes
    // remain from a longer earlier list.
    std::memset(b.entries, 0, b.stride * b.capacity);
    const int n = std::min<int>(static_cast<int>(list.size()), b.capacity);
    b.header[0] = 1;
    b.header[1] = n;
    b.header[2] = 0;
    for (int i = 0; i < n; ++i) b.Value(i) = list[i];
    if (item == 2 && userPage)
        for (int i = 0; i < n; ++i) {
            std::int32_t flags = 0, w = 0, h = 0;
            m_pWrapper->GetPaperFlags(b.Value(i), flags);
            // The wrapper gives width before height, but the entry keeps height in lSize[0] and
            // width in lSize[1]. Papers with flag 0x800 are left at zero here, because
            // RefreshRange stores four limits in their lSize.
            if (!(flags & 0x800) && m_pWrapper->GetPaperSize(b.Value(i), w, h) == 0) {
                reinterpret_cast<YotRangeEntry*>(b.entries)[i].lSize[0] = h;
                reinterpret_cast<YotRangeEntry*>(b.entries)[i].lSize[1] = w;
            }
        }
    // With a capacity of 30 and 32 values, the first 30 are kept and the cut is reported. For item
    // 2 the cut is not reported here; RefreshPaperList works it out itself.
    return static_cast<int>(list.size()) > b.capacity && item != 2 ? YOTERROR_LISTCUT : YOTERROR_NOERROR;
}

// Builds the lists of all items anew, in the record and in the extended ranges. Values and enable
// marks are not filled in here, and the extended slots and ranges are emptied first, so pointers
// into them do not survive this call.
std::int32_t YotInstance::BuildAllRanges() {
    m_ExtSlots.clear();
    m_ExtRanges.clear();
    std::int32_t result = 0;
    const bool ex = (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) != 0;
    for (std::int32_t item : ItemList(true)) {
        // With extended colour management item 11 gets no range at all. Without it item 12 still
        // gets an extended range, but its part of the record is not built.
        if (item == 11 && ex) continue;
        std::int32_t rc;
        if (ExtendedOnly(item) || (item == 12 && !ex)) {
            // Kept only in extended form.
            rc = BuildExtendedRange(item);
        } else {
            if (!IsRangedItem(item)) continue;
            rc = BuildRecordRange(item);
            // A cut list is still usable, so the code is remembered as the final result and the
            // remaining items are built. Other errors end the work at once.
            if (rc == YOTERROR_LISTCUT) result = rc;
            else if (rc != 0) return rc;
            rc = BuildExtendedRange(item);
        }
        if (rc != 0) return rc;
    }
    return result;
}

// Marks which entries of an already built range are selectable now. Entries are not added or
// removed; only enable marks, the user-defined size's limits and the header change. The form
// worked on follows m_bUseExtended, which RefreshRanges and RefreshPaperList set before calling.
std::int32_t YotInstance::RefreshRange(std::int32_t item) {
    std::vector<std::int32_t> list;
    std::int32_t mask = 0;
    std::int32_t rc = EngineCode(m_pWrapper->GetItemChoices(ChoiceItem(item), list, mask, false));
    if (rc == YOTERROR_NOTSUPPORTED) list.clear();
    else if (rc != 0) return rc;
    if (item == 12 && (m_bMap4To8 || m_bMap6To9)) {
        // The selectable codes are replaced here, while ListOfAll added to them. With both maps,
        // entries 4, 6, 8, 9 and a current list of 4, 6, the list becomes 8, 9: entries 8 and 9
        // are enabled, 4 and 6 disabled.
        for (std::int32_t& v : list) {
            if (v == 4 && m_bMap4To8) v = 8;
            else if (v == 6 && m_bMap6To9) v = 9;
        }
        std::sort(list.begin(), list.end());
    }
    // Item 90 of the duplex feature: only while the page is in landscape.
    if (item == 90 && HasDuplexFeature()) {
        std::int32_t orientation = -1, unused = 0;
        // An orientation that cannot be read counts as not landscape, so the item then offers
        // nothing.
        if (EngineCode(m_pWrapper->GetItemValue(7, orientation, unused, false, false)) != 0 || orientation != 2) list.clear();
    }
    RangeBlock b = Range(item);
    if (!b.header) return YOTERROR_NOERROR;
    const std::int32_t changedBefore = b.header[0];
    b.header[2] = item == 17 ? mask : 0;
    for (int i = 0; i < b.header[1] && i < b.capacity; ++i) {
        auto it = std::find(list.begin(), list.end(), b.Value(i));
        const std::int32_t enable = it != list.end() ? 1 : 0;
        // Each current value is used up by the first entry that matches it. If a range held the
        // code 5 twice and the list held it once, only the first entry would be enabled.
        if (it != list.end()) list.erase(it);
        // The mark is only raised here, not lowered, so several refreshes add up until
        // GetRangeCore hands the range out and clears it.
        if (b.Enable(i) != enable) b.header[0] = 1;
        b.Enable(i) = enable;
    }
    // Has to follow the loop above, since it reads the new enable marks. For the paper with flag
    // 0x800, lSize holds minimum height, minimum width, maximum height and maximum width. The
    // wrapper gives width first, so limits of 100 x 148 and 330 x 483 are stored as 148, 100, 483,
    // 330. A disabled entry, or limits that cannot be read, gives four zeros.
    if (item == 2 && (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE)) {
        // The user-definable size carries the current source's limits while it is enabled.
        std::int32_t lo[2] = {}, hi[2] = {};
        const bool limits = m_pWrapper->GetUserPaperLimits(lo, hi) == 0;
        for (int i = 0; i < b.header[1] && i < b.capacity; ++i) {
            std::int32_t flags = 0;
            if (m_pWrapper->GetPaperFlags(b.Value(i), flags) != 0 || !(flags & 0x800)) continue;
            auto& e = *reinterpret_cast<YotRangeEntry*>(b.entries + b.stride * i);
            const std::int32_t size[4] = {lo[1], lo[0], hi[1], hi[0]};
            for (int k = 0; k < 4; ++k) {
                const std::int32_t v = b.Enable(i) && limits ? size[k] : 0;
                if (e.lSize[k] != v) b.header[0] = 1;
                e.lSize[k] = v;
            }
        }
    }
    // Comes after both loops, because each of them may raise the mark that is put back here.
    if (m_bKeepChangeMarks) b.header[0] = changedBefore;
    // The limits exist once, in the record, so they are computed only when item 10 is handled in
    // its record form. Three enabled recommended qualities give 1 to 3, none gives 0 and 0, and
    // ApplyPriority then finds no recommended position. Failing to read the recommended values,
    // other than for lack of memory, also leaves 0 and 0 without an error.
    if (item == 10 && !UsesExtendedForm(10)) {
        // The recommended levels: the qualities selectable now that the model recommends (its
        // custom entries), positions 1 to their number.
        m_Range.stLimits.lMinRecommendedQuality = 0;
        m_Range.stLimits.lMaxRecommendedQuality = 0;
        std::vector<std::int32_t> recommended;
        rc = m_pWrapper->GetCustomQualityValues(recommended);
        if (rc == YOTERROR_OUTOFMEMORY) return rc;
        if (rc == 0) {
            std::int32_t count = 0;
            for (int i = 0; i < b.header[1] && i < b.capacity; ++i)
                if (b.Enable(i) && std::find(recommended.begin(), recommended.end(), b.Value(i)) != recommended.end()) ++count;
            if (count > 0) {
                m_Range.stLimits.lMinRecommendedQuality = 1;
                m_Range.stLimits.lMaxRecommendedQuality = count;
            }
        }
    }
    return YOTERROR_NOERROR;
}

// Items kept in both forms are refreshed twice, first extended and then in the record. Items with
// a single form are refreshed once, under the flag as the caller left it.
std::int32_t YotInstance::RefreshRanges() {
    const bool useExtended = m_bUseExtended;
    for (std::int32_t item : ItemList(false)) {
        if (Skipped(item)) continue;
        std::int32_t rc = 0;
        if (HasBothForms(item)) {
            m_bUseExtended = true;
            rc = RefreshRange(item);
            m_bUseExtended = false;
        }
        if (rc == 0 && (IsRangedItem(item) || ExtendedOnly(item))) rc = RefreshRange(item);
        // Restored before the error check, so a failed refresh does not leave the instance
        // switched to the other form.
        m_bUseExtended = useExtended;
        if (rc != 0) return rc;
    }
    return YOTERROR_NOERROR;
}

// The size is height first, then width. It matters only for the paper with flag 0x800; any other
// enabled paper is accepted whatever the size. With limits 148, 100, 483, 330 a size of 300 x 210
// fits, while 500 x 210 exceeds the maximum height. Both limits are inclusive.
bool YotInstance::IsPaperSelectable(std::int32_t code, const std::int32_t size[2]) {
    const RangeBlock b = Range(2);
    for (int i = 0; b.header && i < std::min(b.header[1], b.capacity); ++i) {
        if (b.Value(i) != code) continue;
        if (!b.Enable(i)) return false;
        std::int32_t flags = 0;
        if (m_pWrapper->GetPaperFlags(code, flags) != 0 || !(flags & 0x800)) return true;
        const auto& e = *reinterpret_cast<const YotRangeEntry*>(b.entries + b.stride * i);
        return size[0] >= e.lSize[0] && size[0] <= e.lSize[2] && size[1] >= e.lSize[1] && size[1] <= e.lSize[3];
    }
    return false;
}

// Rebuilds item 2's list while the instance is in use, without raising the change mark if nothing
// differs. With force it also moves the selected paper to the user-defined size when that paper
// has gone or changed its size.
std::int32_t YotInstance::RefreshPaperList(bool force) {
    if (!(GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE)) return YOTERROR_NOERROR;
    // The list as it was: count, codes and the user papers' sizes.
    struct Entry {
        std::int32_t value, height, width;
    };
    auto entries = [&] {
        std::vector<Entry> list;
        const RangeBlock b = RangeOf(m_Range, 2);
        for (int i = 0; i < std::min(b.header[1], b.capacity); ++i) {
            const auto& e = *reinterpret_cast<const YotRangeEntry*>(b.entries + b.stride * i);
            std::int32_t flags = 0;
            // Sizes are compared only for papers with flag 0x1000. Others count as 0 x 0, so new
            // limits in the entry with flag 0x800 do not make the list look changed.
            const bool user = m_pWrapper->GetPaperFlags(e.lValue, flags) == 0 && (flags & 0x1000);
            list.push_back({e.lValue, user ? e.lSize[0] : 0, user ? e.lSize[1] : 0});
        }
        return list;
    };
    const std::vector<Entry> before = entries();
    // Has to be saved now, because BuildRecordRange sets the mark to 1 in any case.
    const std::int32_t changedBefore = RangeOf(m_Range, 2).header[0];
    std::vector<std::int32_t> all;
    std::int32_t rc = ListOfAll(2, all);
    if (rc != 0) return rc;
    // BuildRecordRange returns no cut for item 2, so it is found here from the full length of the
    // list.
    const bool cut = static_cast<int>(all.size()) > RangeOf(m_Range, 2).capacity;
    if ((rc = BuildRecordRange(2)) != 0 && rc != YOTERROR_LISTCUT) return rc;
    if (m_ExtRanges.count(2) && (rc = BuildExtendedRange(2)) != 0) return rc;
    // Enabled now, with the limits of the user-defined size.
    const bool useExtended = m_bUseExtended;
    if (m_ExtRanges.count(2)) {
        m_bUseExtended = true;
        rc = RefreshRange(2);
    }
    m_bUseExtended = false;
    if (rc == 0) rc = RefreshRange(2);
    m_bUseExtended = useExtended;
    if (rc != 0) return rc;
    const std::vector<Entry> after = entries();
    bool same = before.size() == after.size();
    for (std::size_t i = 0; same && i < after.size(); ++i)
        same = before[i].value == after[i].value && before[i].height == after[i].height && before[i].width == after[i].width;
    // The mark ends at 0 only if it was 0 before, marks are not being kept and the lists are
    // equal. A change the caller has not fetched yet thus stays marked.
    const std::int32_t changed = changedBefore == 0 && !m_bKeepChangeMarks && same ? 0 : 1;
    RangeOf(m_Range, 2).header[0] = changed;
    // Both forms get the same mark, in place of the one the rebuild set.
    if (auto it = m_ExtRanges.find(2); it != m_ExtRanges.end()) it->second.header.lChanged = changed;
    if (force) {
        YotItem& slot = *SlotOf(m_Settings, 2);
        bool listed = false, sizeChanged = false;
        for (const Entry& e : after)
            if (e.value == slot.lValue) {
                listed = true;
                std::int32_t flags = 0;
                if (m_pWrapper->GetPaperFlags(e.value, flags) == 0 && (flags & 0x1000))
                    sizeChanged = e.height != slot.stPaperSize.lHeight || e.width != slot.stPaperSize.lWidth;
            }
        if (slot.lValue != -1 && (!listed || sizeChanged)) {
            // The paper's size stays as the user-defined size where that can hold it.
            std::int32_t size[2] = {slot.stPaperSize.lHeight, slot.stPaperSize.lWidth};
            const YotItem& length = *SlotOf(m_Settings, 3);
            // A set item 3 replaces the height: a 297 x 210 paper with length 1200 is tested as
            // 1200 x 210. If that does not fit the limits, the slot keeps the paper it names.
            if (length.lValue > 0) size[0] = length.lValue;
            if (IsPaperSelectable(256, size)) {
                if ((rc = m_pWrapper->SetUserPaperSize(size)) != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
                slot.lValue = 256;
                slot.lKeepFlag = 0;
                slot.lStatus = 1;
                // The extended slot is a separate copy and would otherwise still name the old
                // paper.
                if (auto ex = m_ExtSlots.find(2); ex != m_ExtSlots.end()) ex->second = slot;
            }
        }
    }
    return cut ? YOTERROR_LISTCUT : YOTERROR_NOERROR;
}

// Uses the source in the settings record, not the one in the driver, so the answer is as fresh as
// the last refresh. A source whose flags cannot be read counts as no roll source.
bool YotInstance::IsRollSourceNow() {
    std::int32_t flags = 0, alternative = 0;
    const YotItem* source = SlotOf(m_Settings, 1);
    return m_pWrapper->GetSourceFlags(source->lValue, flags, alternative) == 0 && (flags & 0x2);
}

// Reads one value from the printer's current settings. -1 with return code 0 means there is no
// value, which is also the result for an unsupported item; only real failures return a code. Item
// 3 differs: its empty value is 0.
std::int32_t YotInstance::ReadDriverValue(std::int32_t item, std::int32_t& value, std::int32_t& sub) {
    value = -1;
    sub = 0;
    if (item == 3) {
        // The user-defined paper's length (its height) while item 2 is the user-defined size.
        value = 0;
        std::int32_t paper = -1, unused = 0;
        std::int32_t rc = EngineCode(m_pWrapper->GetItemValue(ChoiceItem(2), paper, unused, false, false));
        if (rc != 0) return rc == YOTERROR_NOTSUPPORTED ? 0 : rc;
        if (paper != 256) return 0;
        std::int32_t w = 0, h = 0;
        rc = m_pWrapper->GetPaperSize(256, w, h);
        if (rc != 0) return EngineCode(rc);
        value = h;
        return 0;
    }
    if (item == 170) {
        // The DEVMODE's guard marker.
        CData* data = m_pWrapper->Data();
        if (!data) return YOTERROR_PRINTER;
        value = data->TestBits(CDevMode::Bits::State460, 0x80) ? 2 : 1;
        return 0;
    }
    const std::int32_t rc =
        EngineCode(m_pWrapper->GetItemValue(ChoiceItem(item), value, sub, false, item == 17 || item == 22));
    if (rc == YOTERROR_NOTSUPPORTED) {
        value = -1;
        return 0;
    }
    if (rc == 0 && item == 12 && (value == 4 || value == 6)) {
        // Under the mappings the printer's 4 and 6 read as 8 and 9 where the media's mode asks it.
        CData* data = m_pWrapper->Data();
        // If the media's mode does not ask for it, 4 and 6 stay as they are, even with the map
        // flags set. RefreshValue then treats 4 as no value.
        if (data && data->IsMediaModeFlag100()) {
            if (value == 4 && m_bMap4To8) value = 8;
            else if (value == 6 && m_bMap6To9) value = 9;
        }
    }
    return rc;
}

// Unlike ReadDriverValue this returns the printer's own code with no mapping, so a default of 6
// stays 6 even where the slot would show 9.
std::int32_t YotInstance::ReadDriverDefault(std::int32_t item, std::int32_t& value) {
    value = -1;
    std::int32_t unused = 0;
    const std::int32_t rc = EngineCode(m_pWrapper->GetItemValue(ChoiceItem(item), value, unused, true, false));
    if (rc == YOTERROR_NOTSUPPORTED) {
        value = -1;
        return 0;
    }
    return rc;
}

void YotInstance::DefaultAsOne(std::int32_t item, YotItem& slot) {
    if ((item != 11 && item != 12) || slot.lValue == -1 || slot.lValue == 1) return;
    std::int32_t deflt = -1;
    if (ReadDriverDefault(item, deflt) != 0 || deflt == -1) return;
    // With a default of 2 a slot value of 2 becomes 1. With a default of 6 under the map, 9
    // becomes 1 for item 12. A default of 4 is left out, so a slot holding 4 is not changed.
    if ((deflt != 4 && deflt == slot.lValue) || (item == 12 && m_bMap6To9 && slot.lValue == 9 && deflt == 6)) slot.lValue = 1;
}

// Answers from the enable marks, so the ranges must have been refreshed first. With asPosition,
// items 10 and 14 are taken as positions counted from 1: value 2 tests the second entry. Otherwise
// the value is a code and is looked up. Item 3 is accepted without looking at any range.
bool YotInstance::IsValueSelectable(std::int32_t item, std::int32_t value, bool asPosition) {
    switch (item) {
    case 3: return true;
    case 6: return value >= 1 && value <= 9999;
    case 7:
    case 15: return value == 1 || value == 2 || value == -1;
    default: break;
    }
    RangeBlock b = Range(item);
    if (!b.header) return false;
    const int n = std::min(b.header[1], b.capacity);
    if (asPosition && (item == 10 || item == 14)) return value >= 1 && value <= n && b.Enable(value - 1);
    for (int i = 0; i < n; ++i)
        if (b.Value(i) == value) return b.Enable(i) != 0;
    return false;
}

// Finds the first entry with the code, enabled or not, and returns its index plus 1. The code -1
// stays -1 and is no error. The code is passed by value, so a caller may give the same variable
// for code and position, as RefreshValue does.
std::int32_t YotInstance::CodeToPosition(std::int32_t item, std::int32_t code, std::int32_t& position) {
    position = -1;
    if (code == -1) return 0;
    RangeBlock b = Range(item);
    if (!b.header) return YOTERROR_INVALIDARG;
    for (int i = 0; i < std::min(b.header[1], b.capacity); ++i)
        if (b.Value(i) == code) {
            position = i + 1;
            return 0;
        }
    return YOTERROR_INVALIDARG;
}

// The length comes from the settings record but the source from the driver, since item 1's slot
// may not show the driver's current source yet.
bool YotInstance::RollLengthHeld() {
    const YotItem* length = SlotOf(m_Settings, 3);
    if (!length || length->lValue <= 0) return false;
    std::int32_t source = -1, unused = 0;
    return ReadDriverValue(1, source, unused) == 0 && source != -1 && (SourceAttributes(source) & (0x4 | 0x8)) != 0;
}

// Brings one slot in line with the driver. A slot with lKeepFlag set keeps its value when the
// driver has one; what happens when there is none depends on the mode. Needs refreshed ranges,
// because a value that is not selectable counts as missing.
std::int32_t YotInstance::RefreshValue(std::int32_t item, RefreshMode mode) {
    YotItem* target = Slot(item);
    if (!target) return YOTERROR_NOERROR;
    YotItem& slot = *target;
    slot.lStatus = 0;
    if (mode == RefreshMode::FromDriver) slot.lKeepFlag = 0;
    std::int32_t value = -1, sub = 0;
    const std::int32_t rc = ReadDriverValue(item, value, sub);
    if (rc != 0) {
        if (rc == YOTERROR_OUTOFMEMORY) return rc;
        // One unreadable item does not stop the refresh: the slot is marked with status 2, keeps
        // its value, and the next item follows.
        slot.lStatus = 2;
        slot.lKeepFlag = 0;
        return 0;
    }
    const bool userPage = (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) != 0;
    // A paper cut to item 3's length on the roll is printed as the user-defined size: item 2
    // keeps the paper it names.
    if (item == 2 && value == 256 && RollLengthHeld()) return 0;
    if ((item == 11 || item == 12) && value == 4) value = -1;
    if (item == 12 && value == 8 && m_bMap4To8) value = -1;
    // Outside FromDriver the quality is not taken over from the driver; the slot's old value stays
    // or is dropped by the rules for a missing value.
    if (item == 10 && mode != RefreshMode::FromDriver) value = -1;
    if (item == 2 && value == 256 && !userPage) value = -1;
    if (item == 90 && HasDuplexFeature() && value != -1) {
        std::int32_t orientation = -1, unused = 0;
        if (EngineCode(m_pWrapper->GetItemValue(7, orientation, unused, false, false)) != 0 || orientation != 2) value = -1;
    }
    // Must come before the change to positions below, since value is still a code here. Items 3
    // and 6 are left out because they have no list, and a skipped item because its range is not
    // refreshed.
    if (value != -1 && !slot.lKeepFlag && item != 3 && item != 6 && !Skipped(item) && !IsValueSelectable(item, value, false)) {
        value = -1;
        sub = 0;
    }
    // A missing value is cleared in DropMissing even if the slot is held, in DropMissingUnheld
    // only if it is not held. FromDriver has already released the hold, so it clears as well. Any
    // other mode leaves the old value.
    if (value != -1 && !slot.lKeepFlag) {
        if (item == 10 || item == 14) CodeToPosition(item, value, value);
        slot.lValue = value;
        slot.lSubValue = sub;
    } else if (value == -1 && (mode == RefreshMode::DropMissing || mode == RefreshMode::FromDriver ||
                               (mode == RefreshMode::DropMissingUnheld && !slot.lKeepFlag))) {
        slot.lValue = -1;
        slot.lSubValue = 0;
    }
    if (item == 26 && !slot.lKeepFlag) std::memset(slot.reserved, 0, 4);
    if (item == 2 && userPage && !slot.lKeepFlag) {
        std::int32_t w = 0, h = 0;
        if (m_pWrapper->GetPaperSize(-1, w, h) == 0) {
            slot.stPaperSize.lHeight = h;
            slot.stPaperSize.lWidth = w;
        } else {
            slot.lStatus = 2;
        }
    }
    slot.lAttribute = 0;
    if (item == 1 && slot.lValue != -1) {
        std::int32_t flags = 0, alternative = 0;
        const std::int32_t frc = m_pWrapper->GetSourceFlags(slot.lValue, flags, alternative);
        if (frc == YOTERROR_OUTOFMEMORY) return frc;
        if (frc != 0) return YOTERROR_PRINTER;
        // Only the low four bits are kept. The presets also need 0x400 and therefore ask
        // SourceAttributes instead of reading the slot.
        slot.lAttribute = flags & 0xF;
    }
    return 0;
}

// Refreshes the slots of both forms and then settles colour management. The order of the later
// steps matters: the default has to read as 1 before item 12 is cleared, because that 1 is what
// passes over to item 11.
std::int32_t YotInstance::RefreshValues(RefreshMode mode) {
    const bool useExtended = m_bUseExtended;
    for (std::int32_t item : ItemList(false)) {
        std::int32_t rc = RefreshValue(item, mode);
        if (rc == 0 && HasBothForms(item)) {
            m_bUseExtended = !useExtended;
            rc = RefreshValue(item, mode);
            m_bUseExtended = useExtended;
        }
        if (rc != 0) return rc;
    }
    // The model's default colour management reads as 1, in both forms.
    DefaultAsOne(12, *SlotOf(m_Settings, 12));
    if (auto it = m_ExtSlots.find(12); it != m_ExtSlots.end()) DefaultAsOne(12, it->second);
    // Item 12's extended slot without the extended colour management: item 11 stands for it.
    if (!(GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX)) {
        auto it = m_ExtSlots.find(12);
        if (it != m_ExtSlots.end()) {
            // Only the value 1 is carried over. Any other value of item 12 is lost with the
            // clearing below, and item 11 keeps what it read itself.
            if (it->second.lValue == 1) {
                auto eleven = m_ExtSlots.find(11);
                if (eleven != m_ExtSlots.end()) eleven->second.lValue = 1;
            }
            std::memset(&it->second, 0, sizeof it->second);
        }
    }
    // Colour management: one of items 11 and 12 stands for it.
    YotItem& item11 = *SlotOf(m_Settings, 11);
    YotItem& item12 = *SlotOf(m_Settings, 12);
    // Afterwards the record slot of the item not in use is all zeros, so its value is 0 and not
    // -1.
    if (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) {
        std::memset(&item11, 0, sizeof item11);
    } else {
        if (item12.lValue == 1) item11.lValue = 1;
        std::memset(&item12, 0, sizeof item12);
    }
    return YOTERROR_NOERROR;
}

// Ranges come first, because RefreshValue tests each value against the enable marks.
std::int32_t YotInstance::Refresh(RefreshMode mode) {
    std::int32_t rc = RefreshRanges();
    if (rc != 0) return rc;
    if ((rc = RefreshValues(mode)) != 0) return rc;
    // RefreshValue can leave an old value in these slots in modes that do not drop missing ones.
    // Such a value is cleared here if it is no longer selectable and the slot is not held.
    for (std::int32_t item : {2, 9, 16}) {
        YotItem& slot = *SlotOf(m_Settings, item);
        if (!slot.lKeepFlag && slot.lValue != -1 && !IsValueSelectable(item, slot.lValue, false)) slot.lValue = -1;
    }
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetDataCore(YotSettingsW& out) {
    // Changes the instance's own record, not just the copy: a length is forgotten as soon as the
    // settings are fetched while no roll source is selected.
    if (!IsRollSourceNow()) SlotOf(m_Settings, 3)->lValue = 0;
    std::memcpy(&out, &m_Settings, sizeof out);
    for (YotItem& slot : out.stItem) slot.lSetFlag = 0;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetRangeCore(YotRangeW& out) {
    // The copy is taken before the marks are cleared, so the caller sees each change once and the
    // next call shows only what changed since.
    std::memcpy(&out, &m_Range, sizeof out);
    for (std::int32_t item : kRecordItems) {
        if (!IsRangedItem(item) || Skipped(item)) continue;
        RangeOf(m_Range, item).header[0] = 0;
    }
    // The copy gets positions in place of codes, so codes 7, 12, 30 become 1, 2, 3. m_Range must
    // keep the codes, because the lookups depend on them.
    for (std::int32_t item : {10, 14}) {
        RangeBlock b = RangeOf(out, item);
        for (int i = 0; i < std::min(b.header[1], b.capacity); ++i) {
            std::int32_t position = -1;
            if (CodeToPosition(item, b.Value(i), position) != 0) return YOTERROR_INVALIDARG;
            b.Value(i) = position;
        }
    }
    if (!IsRollSourceNow()) {
        // Cleared only in the copy; the instance keeps the limits for when a roll source is
        // selected again.
        out.stLimits.lMinPaperLength = 0;
        out.stLimits.lMaxPaperLength = 0;
    }
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetDataW(char16_t* alert, YotSettingsW* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        const std::int32_t rc = GetDataCore(*out);
        if (alert) alert[0] = 0;  // no alert text is kept by this instance
        return rc;
    });
}

std::int32_t YotInstance::GetDataA(char* alert, YotSettingsA* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        // The conversion starts from a wide record filled by the same core as the W form, so out
        // is written only after that has succeeded.
        YotSettingsW wide{};
        const std::int32_t rc = GetDataCore(wide);
        if (rc != 0) return rc;
        SettingsToAnsi(wide, *out);
        if (alert) alert[0] = 0;
        return 0;
    });
}

std::int32_t YotInstance::GetRangeW(YotRangeW* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        return GetRangeCore(*out);
    });
}

std::int32_t YotInstance::GetRangeA(YotRangeA* out) {
    return Worker(true, [&]() -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        auto wide = std::make_unique<YotRangeW>();
        const std::int32_t rc = GetRangeCore(*wide);
        if (rc != 0) return rc;
        RangeToAnsi(*wide, *out);
        return 0;
    });
}

}  // namespace kv::driverui
