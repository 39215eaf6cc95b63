// The extended forms of the API's items: every item with a range block is also kept in an
// extended slot and an extended range with the complete list (no capacities of the range
// record); items 22 to 27, 230, and item 90 of the duplex feature are kept only there. The
// function table reads and sets items through these forms; an item with both forms is applied to
// its record form and then brought in line in its extended form.
#include <algorithm>
#include <cstring>

#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// Not in numeric order: item 3 comes after 11 and item 12 after 17. ItemList hands the items out
// in exactly this order, with the items kept only in extended form after them.
constexpr std::int32_t kRecordOrder[] = {1, 4, 5, 2, 6, 7, 8, 9, 10, 11, 3, 13, 14, 15, 16, 17, 12, 19};

}  // namespace

bool YotInstance::ExtendedOnly(std::int32_t item) const {
    return (item >= 22 && item <= 27) || item == 230 || (item == 90 && HasDuplexFeature());
}

// An item kept only in extended form ignores m_bUseExtended; one with both forms follows it. Item
// 22, when offered, resolves to its extended form even with the flag false, item 9 only with it
// true. Callers therefore switch the flag to choose a form and must put it back.
bool YotInstance::UsesExtendedForm(std::int32_t item) const {
    return IsOfferedExtended(item) && (ExtendedOnly(item) || m_bUseExtended);
}

bool YotInstance::HasBothForms(std::int32_t item) const { return IsOfferedExtended(item) && !ExtendedOnly(item); }

// Returns pointers into the instance's own storage, not a copy. A block of an extended range goes
// stale once BuildExtendedRange assigns the entries again.
YotInstance::RangeBlock YotInstance::Range(std::int32_t item) {
    if (!UsesExtendedForm(item)) return RangeOf(m_Range, item);
    ExtRange& r = m_ExtRanges[item];
    RangeBlock b;
    // The header is passed on as an array of words: ClearChangeMarks writes word 0 of such a
    // block, and SetSingleItem reads word 2 as the mask of item 17.
    b.header = &r.header.lChanged;
    b.entries = reinterpret_cast<std::uint8_t*>(r.entries.data());
    b.stride = sizeof(YotRangeEntry);
    b.capacity = static_cast<int>(r.entries.size());
    return b;
}

// The map lookup inserts a missing extended slot, so null can come only from the record form.
YotItem* YotInstance::Slot(std::int32_t item) {
    if (UsesExtendedForm(item)) return &m_ExtSlots[item];
    return SlotOf(m_Settings, item);
}

// With all set, items 22 to 27 and 230 are listed even when not offered; item 90 still needs the
// duplex feature. The record items are listed in both cases.
std::vector<std::int32_t> YotInstance::ItemList(bool all) const {
    std::vector<std::int32_t> list(std::begin(kRecordOrder), std::end(kRecordOrder));
    for (std::int32_t item : {22, 23, 24, 25, 26, 27})
        if (all || IsOfferedExtended(item)) list.push_back(item);
    if (HasDuplexFeature() && (all || IsOfferedExtended(90))) list.push_back(90);
    if (all || IsOfferedExtended(230)) list.push_back(230);
    return list;
}

std::int32_t YotInstance::BuildExtendedRange(std::int32_t item) {
    std::vector<std::int32_t> list;
    const std::int32_t rc = ListOfAll(item, list);
    if (rc != 0) return rc;
    // Success without a slot or range being made. An item that also has a record form goes on with
    // an empty list and gets a range of no entries.
    if (list.empty() && ExtendedOnly(item)) return YOTERROR_NOERROR;  // not offered
    if (!m_ExtSlots.count(item)) {
        YotItem slot{};
        // -1 means no value, and the setters treat it as nothing to set; a zeroed slot would claim
        // the value 0. A slot that exists already is left alone, so a rebuild of the range keeps
        // its value.
        slot.lValue = -1;
        m_ExtSlots[item] = slot;
    }
    ExtRange& r = m_ExtRanges[item];
    r.entries.assign(list.size(), YotRangeEntry{});
    r.header.lChanged = 1;
    r.header.lDataCount = static_cast<std::int32_t>(list.size());
    r.header.lSubMask = 0;
    const bool userPage = (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) != 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        YotRangeEntry& e = r.entries[i];
        e.lValue = list[i];
        std::int32_t flags = 0, w = 0, h = 0;
        // Papers with flag 0x800 get no size here, as SetSingleItem takes theirs from the caller.
        // A failed lookup is no error: the entry keeps the size 0, 0.
        if (item == 2 && userPage && m_pWrapper->GetPaperFlags(e.lValue, flags) == 0 && !(flags & 0x800) &&
            m_pWrapper->GetPaperSize(e.lValue, w, h) == 0) {
            // Height comes first, the order SetSingleItem also uses: w 2100 and h 2970 are stored
            // as {2970, 2100}.
            e.lSize[0] = h;
            e.lSize[1] = w;
        }
    }
    return YOTERROR_NOERROR;
}

// Slots go to status 0 but ranges to mark 1: an extended range counts as changed until
// GetExtendedRange has handed it out.
void YotInstance::ClearChangeMarks() {
    for (YotItem& slot : m_Settings.stItem) slot.lStatus = 0;
    for (auto& [item, slot] : m_ExtSlots) slot.lStatus = 0;
    for (std::int32_t item : kRecordOrder) {
        // The header is written without a null test, so items without a range block must be passed
        // over first.
        if (!IsRangedItem(item) || Skipped(item)) continue;
        RangeOf(m_Range, item).header[0] = 1;
    }
    for (auto& [item, range] : m_ExtRanges) range.header.lChanged = 1;
}

// Item 11 with the extended colour management and item 12 without it stand for nothing; only
// items kept in extended form are reached through the function table.
std::int32_t YotInstance::CheckTableItem(std::int32_t item) const {
    if (Skipped(item)) return YOTERROR_INVALIDARG;
    if (!IsOfferedExtended(item)) return YOTERROR_INVALIDARG;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::ApplyItemBothForms(std::int32_t item, const YotItem& slot) {
    if (!HasBothForms(item)) return ApplyItem(item, slot);
    const bool useExtended = m_bUseExtended;
    m_bUseExtended = false;
    std::int32_t rc = ApplyItem(item, slot);
    // Without lSetFlag the extended form stays as it was, even when ApplyItem succeeds.
    if (rc == 0 && slot.lSetFlag) {
        // The extended form follows what the printer now holds; it keeps the caller's mark.
        m_bUseExtended = true;
        YotItem& ext = m_ExtSlots[item];
        const std::int32_t keep = slot.lKeepFlag;
        ext.lKeepFlag = 0;
        rc = RefreshValue(item, RefreshMode::DropMissing);
        ext.lKeepFlag = keep;
    }
    m_bUseExtended = useExtended;
    return rc;
}

// Applies the item, checks what is held afterwards, and goes back to the snapshot on any failure
// after it was taken, including one in the saved state.
std::int32_t YotInstance::SetExtendedItem(std::int32_t item, const YotItem& caller) {
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    std::int32_t rc = CheckTableItem(item);
    if (rc != 0) return rc;
    if (item == 27) m_bRollOptionGiven = true;
    Snapshot snapshot;
    if ((rc = TakeSnapshot(snapshot)) != 0) return rc;
    YotItem slot = caller;
    m_ExtSlots[item].lSetFlag = 0;
    rc = ApplyItemBothForms(item, slot);
    if (rc == 0 && slot.lValue != -1) {
        const bool useExtended = m_bUseExtended;
        // The right side still sees the old flag: an item with both forms is compared in the form
        // in use, item 22 in its extended one. A difference becomes YOTERROR_INVALIDARG and leads
        // to the rollback.
        m_bUseExtended = UsesExtendedForm(item);
        if (IsValueDifferent(item, slot)) rc = YOTERROR_INVALIDARG;
        m_bUseExtended = useExtended;
    }
    // With the saved state open, a source and item 90 in landscape reach the saved state too.
    if (rc == 0 && slot.lValue != -1 && HasDuplexFeature() && IsSavedStateActive()) {
        if (item == 1) rc = ApplySourceAfterMargins(slot.lValue, SlotOf(m_Settings, 4)->lValue, true);
        else if (item == 90 && m_pSavedSettings && SlotOf(*m_pSavedSettings, 7)->lValue == 2)
            rc = SetItemInSavedState(90, slot);
    }
    if (rc != 0) RestoreSnapshot(snapshot);
    // Done after the restore, so that no set flag outlives the call, whether it succeeded or not.
    m_ExtSlots[item].lSetFlag = 0;
    for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
    return rc;
}

std::int32_t YotInstance::GetExtendedItem(std::int32_t item, YotItem& out) {
    const std::int32_t rc = CheckTableItem(item);
    if (rc != 0) return rc;
    out = m_ExtSlots[item];
    out.lSetFlag = 0;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::GetExtendedRange(std::int32_t item, YotRangeHeader& header, std::vector<YotRangeEntry>* entries) {
    std::int32_t rc = CheckTableItem(item);
    if (rc != 0) return rc;
    ExtRange& r = m_ExtRanges[item];
    // Copied before the mark is cleared, so the caller sees whether the range changed since the
    // last reading. A reading without entries clears the mark too.
    header = r.header;
    if (entries) {
        // Bounds the count by what is stored: a count of 5 with 3 entries gives 3, and -1 gives 0.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(r.header.lDataCount, 0)), r.entries.size());
        entries->assign(r.entries.begin(), r.entries.begin() + static_cast<std::ptrdiff_t>(n));
        // Only the caller's copy is turned from codes into positions; the stored range keeps its
        // codes. If a conversion fails, the change mark stays set.
        if (item == 10 || item == 14) {
            const bool useExtended = m_bUseExtended;
            m_bUseExtended = true;
            for (YotRangeEntry& e : *entries)
                if ((rc = CodeToPosition(item, e.lValue, e.lValue)) != 0) break;
            m_bUseExtended = useExtended;
            if (rc != 0) return rc;
        }
    }
    r.header.lChanged = 0;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::SetSingleItem(std::int32_t item, const YotItem& caller, bool useExtended) {
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    if (caller.lValue == -1) return YOTERROR_NOERROR;
    // Puts the flag back on every return. It must be in place before Slot, Range and the refresh,
    // which depend on the chosen form.
    struct Form {
        bool& flag;
        const bool before;
        Form(bool& f, bool to) : flag(f), before(f) { flag = to; }
        ~Form() { flag = before; }
    } form{m_bUseExtended, useExtended};
    YotItem* slot = Slot(item);
    if (!slot) return YOTERROR_INVALIDARG;
    if (item == 2 ? !IsValueSelectable(2, caller.lValue, false) : !IsValueSelectable(item, caller.lValue, true))
        return YOTERROR_INVALIDARG;
    if (item == 17) {
        const RangeBlock r = Range(17);
        const std::int32_t mask = r.header ? r.header[2] : 0;
        // At least one bit must be given and each must be in the range's mask: with mask 6,
        // sub-value 2 passes, while 0 and 1 are refused.
        if (caller.lSubValue == 0 || (caller.lSubValue & ~mask)) return YOTERROR_INVALIDARG;
    }
    Snapshot snapshot;
    std::int32_t rc = TakeSnapshot(snapshot);
    if (rc != 0) return rc;
    // The slot is written ahead of the driver; if the driver or the refresh then fails,
    // RestoreSnapshot undoes both.
    slot->lValue = caller.lValue;
    slot->lSetFlag = caller.lSetFlag;
    slot->lKeepFlag = 0;
    slot->lStatus = 0;
    if (item == 17) slot->lSubValue = caller.lSubValue;
    if (item == 2) {
        std::int32_t flags = 0;
        m_pWrapper->GetPaperFlags(caller.lValue, flags);
        if (flags & 0x800) {
            const std::int32_t size[2] = {caller.stPaperSize.lHeight, caller.stPaperSize.lWidth};
            rc = m_pWrapper->SetUserPaperSize(size);
        } else {
            rc = m_pWrapper->SetItemValue(ChoiceItem(2), caller.lValue, 0, false);
        }
        if (rc != 0 && rc != YOTERROR_OUTOFMEMORY) rc = YOTERROR_PRINTER;
    } else {
        rc = WriteDriverValue(item, caller.lValue, caller.lSubValue);
    }
    if (rc == 0) rc = RefreshRanges();
    if (rc != 0) RestoreSnapshot(snapshot);
    return rc;
}

}  // namespace kv::driverui
