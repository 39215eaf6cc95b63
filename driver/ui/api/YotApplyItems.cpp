// Applying a caller's settings record: the marked items in the API's order, each checked against
// its selectable values, written through the settings wrapper and followed by the re-reading of
// every other item; then the printer's values verified. A failure anywhere puts the settings
// record, the range record and the DEVMODE back byte for byte.
#include <cstring>
#include <memory>

#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

const std::int32_t kYotApplyOrder[18] = {1, 4, 2, 19, 14, 5, 7, 6, 8, 9, 10, 11, 12, 13, 3, 15, 16, 17};

namespace {

const auto& kApplyOrder = kYotApplyOrder;

}  // namespace

std::int32_t YotInstance::TakeSnapshot(Snapshot& s) {
    std::memcpy(&s.settings, &m_Settings, sizeof m_Settings);
    s.range = std::make_unique<YotRangeW>();
    std::memcpy(s.range.get(), &m_Range, sizeof m_Range);
    s.slots = m_ExtSlots;
    s.ranges = m_ExtRanges;
    const DriverDevMode* dm = m_pWrapper->Data() ? m_pWrapper->Data()->GetDevModeBlock() : nullptr;
    if (!dm) return YOTERROR_PRINTER;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(dm);
    s.devMode.assign(bytes, bytes + kDevModeSize);
    return YOTERROR_NOERROR;
}

void YotInstance::RestoreSnapshot(const Snapshot& s) {
    std::memcpy(&m_Settings, &s.settings, sizeof m_Settings);
    if (s.range) std::memcpy(&m_Range, s.range.get(), sizeof m_Range);
    // The extended forms: the items held now take their copies back; none is added or removed.
    for (auto& [item, slot] : m_ExtSlots) {
        auto it = s.slots.find(item);
        if (it != s.slots.end()) slot = it->second;
    }
    for (auto& [item, range] : m_ExtRanges) {
        auto it = s.ranges.find(item);
        if (it != s.ranges.end()) range = it->second;
    }
    if (CData* data = m_pWrapper->Data())
        if (DriverDevMode* dm = data->GetDevModeBlock()) std::memcpy(dm, s.devMode.data(), kDevModeSize);
}

std::int32_t YotInstance::WriteDriverValue(std::int32_t item, std::int32_t value, std::int32_t sub) {
    if (value == -1) return YOTERROR_NOERROR;
    if (item == 10 || item == 14) {
        // A position in the range towards the caller, the model's code towards the printer.
        RangeBlock b = Range(item);
        if (!b.header || value < 1 || value > std::min(b.header[1], b.capacity)) return YOTERROR_INVALIDARG;
        value = b.Value(value - 1);
    }
    if (item == 12) value = Item12ToPrinter(value);
    if (item == 3) return WritePaperAndLength(SlotOf(m_Settings, 2)->lValue, value);
    // Item 2 with the user-defined page extension and a user-definable size: the wrapper's
    // user-defined paper takes the size of the item's slot (height, width).
    if (item == 2 && (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) && IsUserDefinablePaper(value)) {
        const YotItem* page = Slot(2);
        const std::int32_t size[2] = {page ? page->stPaperSize.lHeight : 0, page ? page->stPaperSize.lWidth : 0};
        const std::int32_t rc = m_pWrapper->SetUserPaperSize(size);
        return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    }
    std::int32_t rc = m_pWrapper->SetItemValue(ChoiceItem(item), value, sub, item == 17 || item == 22);
    if (rc != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    // A new source (item 1, or item 4 through the source it maps to) takes its roll option.
    if (item == 1) return CheckRollOption(value);
    if (item == 4) {
        std::int32_t source = -1, unused = 0;
        if ((rc = ReadDriverValue(1, source, unused)) != 0) return rc;
        return CheckRollOption(source);
    }
    return YOTERROR_NOERROR;
}

// The paper (when it is not the printer's already), then on a roll a length within the roll's
// limits as the height of a user-defined size of the paper's width: a roll paper cut to length.
// A length outside the limits changes nothing (the verification then finds it not held).
std::int32_t YotInstance::WritePaperAndLength(std::int32_t code, std::int32_t length) {
    std::int32_t rc = 0;
    if (code != -1) {
        std::int32_t flags = 0;
        if ((GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE) && m_pWrapper->GetPaperFlags(code, flags) == 0 &&
            (flags & 0x800))
            return YOTERROR_NOERROR;
        std::int32_t current = -1, unused = 0;
        if ((rc = ReadDriverValue(2, current, unused)) != 0) return rc;
        if (current != code && (rc = m_pWrapper->SetItemValue(ChoiceItem(2), code, 0, false)) != 0)
            return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    }
    std::int32_t source = -1, unused = 0;
    if ((rc = ReadDriverValue(1, source, unused)) != 0) return rc;
    if (length <= 0 || source == -1 || !(SourceAttributes(source) & (0x4 | 0x8))) return YOTERROR_NOERROR;
    // The limits of a user-defined size on the source (width, length).
    std::int32_t lo[2] = {}, hi[2] = {};
    rc = m_pWrapper->GetUserPaperLimits(lo, hi);
    if (rc == YOTERROR_OUTOFMEMORY) return rc;
    if (rc != 0 || hi[1] <= 0) return YOTERROR_LIMIT;
    if (length < lo[1] || length > hi[1]) return YOTERROR_NOERROR;
    std::int32_t width = 0, height = 0;
    if ((rc = m_pWrapper->GetPaperSize(-1, width, height)) != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    const std::int32_t size[2] = {length, width};
    rc = m_pWrapper->SetUserPaperSize(size);
    return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
}

std::int32_t YotInstance::CheckRollOption(std::int32_t source) {
    if (m_bRollOptionGiven || source == -1) return YOTERROR_NOERROR;
    std::int32_t flags = 0, alternative = -1;
    std::int32_t rc = m_pWrapper->GetSourceFlags(source, flags, alternative);
    if (rc != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    if (!(flags & 0x2) || (flags & (0x100 | 0x200))) return YOTERROR_NOERROR;
    std::int32_t value = -1, unused = 0;
    if ((rc = ReadDriverValue(18, value, unused)) != 0 || value == 1) return rc;
    rc = m_pWrapper->SetItemValue(18, 1, 0, false);
    return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
}

// Every item re-read after a change: the settings object's setters have repaired what depends
// on the applied one, so the records follow the printer; a slot that changes is marked.
// A colour management held at 1 (the model's default) follows the default when another item
// moves it: 1 is written again while the printer holds something else.
std::int32_t YotInstance::KeepDefaultColourManagement() {
    const std::int32_t item = (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) ? 12 : 11;
    const YotItem* slot = Slot(item);
    if (!slot || slot->lValue != 1) return YOTERROR_NOERROR;
    if (!IsValueDifferent(item, *slot)) return YOTERROR_NOERROR;
    const std::int32_t rc = WriteDriverValue(item, 1, 0);
    return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
}

std::int32_t YotInstance::ResolveAll() {
    std::int32_t rc = KeepDefaultColourManagement();
    if (rc != 0) return rc;
    YotSettingsW before;
    std::memcpy(&before, &m_Settings, sizeof before);
    const std::map<std::int32_t, YotItem> slotsBefore = m_ExtSlots;
    rc = Refresh(RefreshMode::DropMissingUnheld);
    if (rc != 0) return rc;
    for (auto& [item, now] : m_ExtSlots) {
        auto old = slotsBefore.find(item);
        if (old != slotsBefore.end() && (now.lValue != old->second.lValue || now.lSubValue != old->second.lSubValue)) {
            now.lStatus = 1;
            now.lKeepFlag = 0;
        }
    }
    for (int k = 0; k < YOT_SETTINGS_SLOTS; ++k) {
        YotItem& now = m_Settings.stItem[k];
        const YotItem& old = before.stItem[k];
        if (now.lValue != old.lValue || now.lSubValue != old.lSubValue) {
            now.lStatus = 1;
            now.lKeepFlag = 0;
        }
    }
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::ApplyItem(std::int32_t item, const YotItem& caller) {
    if (!caller.lSetFlag) return YOTERROR_NOERROR;
    YotItem* target = Slot(item);
    if (!target) return YOTERROR_INVALIDARG;
    YotItem& slot = *target;
    slot.lKeepFlag = caller.lKeepFlag;
    if (caller.lValue == -1) return YOTERROR_NOERROR;
    // Item 2 with a user-definable size: its size (height, width) must lie within the entry's limits.
    const bool userSize = item == 2 && IsUserDefinablePaper(caller.lValue);
    const std::int32_t size[2] = {caller.stPaperSize.lHeight, caller.stPaperSize.lWidth};
    if (userSize && !IsPaperSelectable(caller.lValue, size)) return YOTERROR_INVALIDARG;
    if (caller.lValue == slot.lValue) {
        if (userSize) {
            if (caller.stPaperSize.lHeight == slot.stPaperSize.lHeight && caller.stPaperSize.lWidth == slot.stPaperSize.lWidth)
                return YOTERROR_NOERROR;
        } else if (item != 17 || caller.lSubValue == slot.lSubValue) {
            return YOTERROR_NOERROR;
        }
    }
    if (!userSize && !IsValueSelectable(item, caller.lValue, true)) return YOTERROR_INVALIDARG;
    if (item == 17) {
        const RangeBlock r = Range(17);
        const std::int32_t mask = r.header ? r.header[2] : 0;
        if (caller.lSubValue == 0 || (caller.lSubValue & ~mask)) return YOTERROR_INVALIDARG;
    }
    // Store the caller's slot, then write it.
    slot.lValue = caller.lValue;
    slot.lSetFlag = caller.lSetFlag;
    slot.lStatus = 0;
    if (item == 17) slot.lSubValue = caller.lSubValue;
    if (userSize && (GrantedExtensions() & YOT_EXF_USERDEFINED_PAGE)) {
        slot.stPaperSize = caller.stPaperSize;
        // The roll length follows the height of a user-defined size.
        YotItem* length = Slot(3);
        if (length && length->lValue > 0 && length->lValue != caller.stPaperSize.lHeight) {
            length->lValue = caller.stPaperSize.lHeight;
            length->lKeepFlag = 0;
            length->lStatus = 1;
        }
    }
    const std::int32_t rc = WriteDriverValue(item, caller.lValue, caller.lSubValue);
    if (rc != 0) return rc;
    return ResolveAll();
}

bool YotInstance::IsUserDefinablePaper(std::int32_t code) {
    // The user-defined size itself; a stored user paper (a code above 767) keeps its own size.
    std::int32_t flags = 0;
    constexpr std::int32_t kUserDefinedSize = 256;
    return code == kUserDefinedSize && m_pWrapper->GetPaperFlags(code, flags) == 0 && (flags & 0x800);
}

bool YotInstance::IsValueDifferent(std::int32_t item, const YotItem& slot) {
    if (item == 10 || item == 15) return false;
    std::int32_t value = -1, sub = 0;
    if (ReadDriverValue(item, value, sub) != 0) return true;
    if (item == 14 && CodeToPosition(item, value, value) != 0) return true;
    if (item == 17 && sub != slot.lSubValue) return true;
    // Item 12 compared as the printer holds it: 8 and 9 stand for 4 and 6 under the mappings.
    if (item == 12) value = Item12ToPrinter(value);
    if (item == 2 && value == 256 && RollLengthHeld()) return false;
    if ((item == 11 || item == 12) && slot.lValue == 1) {
        // 1 asks for the model's default colour management (1 itself when there is none).
        std::int32_t deflt = -1;
        if (ReadDriverDefault(item, deflt) != 0) return true;
        return value != (deflt == -1 ? 1 : deflt);
    }
    return value != (item == 12 ? Item12ToPrinter(slot.lValue) : slot.lValue);
}

std::int32_t YotInstance::SetDataCore(const YotSettingsW& in) {
    // The caller who sets the roll option keeps it for as long as the printer stays bound.
    if (in.stItem[YotSettingsSlot(19)].lSetFlag) m_bRollOptionGiven = true;
    Snapshot snapshot;
    std::int32_t rc = TakeSnapshot(snapshot);
    if (rc != 0) return rc;
    if ((rc = CheckRollOption(SlotOf(m_Settings, 1)->lValue)) != 0) {
        RestoreSnapshot(snapshot);
        return rc;
    }
    for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
    std::vector<std::int32_t> applied;
    for (std::int32_t item : kApplyOrder) {
        if (Skipped(item)) continue;
        const YotItem& caller = in.stItem[YotSettingsSlot(item)];
        if (!caller.lSetFlag) continue;
        if ((rc = ApplyItem(item, caller)) != 0) break;
        applied.push_back(item);
    }
    if (rc == 0 && applied.empty()) rc = YOTERROR_INVALIDARG;
    // The printer must hold every value applied.
    if (rc == 0)
        for (std::int32_t item : applied) {
            const YotItem& caller = in.stItem[YotSettingsSlot(item)];
            if (caller.lValue != -1 && IsValueDifferent(item, caller)) {
                rc = YOTERROR_INVALIDARG;
                break;
            }
        }
    if (rc != 0) RestoreSnapshot(snapshot);
    for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
    return rc;
}

std::int32_t YotInstance::ReapplyKeptValues(bool writeOnly) {
    for (std::int32_t item : kApplyOrder) {
        if (Skipped(item)) continue;
        YotItem& slot = *SlotOf(m_Settings, item);
        if (!slot.lKeepFlag || slot.lValue == -1) continue;
        if (writeOnly) {
            const std::int32_t rc = WriteDriverValue(item, slot.lValue, slot.lSubValue);
            if (rc == YOTERROR_OUTOFMEMORY) return rc;
            continue;
        }
        // Only a value that is still selectable is written; what cannot be held is marked.
        if (!IsValueSelectable(item, slot.lValue, true) || WriteDriverValue(item, slot.lValue, slot.lSubValue) != 0 ||
            IsValueDifferent(item, slot))
            slot.lStatus = 2;
    }
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::SetDataW(char16_t* alert, const YotSettingsW* in) {
    return Worker(true, [&]() -> std::int32_t {
        if (!in) return YOTERROR_INVALIDARG;
        const std::int32_t rc = SetDataCore(*in);
        if (rc == 0 && alert) alert[0] = 0;
        return rc;
    });
}

std::int32_t YotInstance::SetDataA(char* alert, const YotSettingsA* in) {
    return Worker(true, [&]() -> std::int32_t {
        if (!in) return YOTERROR_INVALIDARG;
        YotSettingsW wide{};
        SettingsFromAnsi(*in, wide);
        const std::int32_t rc = SetDataCore(wide);
        if (rc == 0 && alert) alert[0] = 0;
        return rc;
    });
}

std::int32_t YotInstance::PrintDialog(std::int32_t* result) {
    return Worker(true, [&]() -> std::int32_t {
        if (!result) return YOTERROR_INVALIDARG;
        *result = 2;
        // The sheet opens on its first page; the dialog works on a copy of the current DEVMODE.
        // The marker is forgotten however the run ends.
        struct StartPage {
            CDataWrapperForYot& w;
            const bool set;
            ~StartPage() {
                if (set) w.ClearStartPage();
            }
        } startPage{*m_pWrapper, m_pWrapper->SetStartPage(1) == 0};
        std::int32_t size = 0;
        std::int32_t rc = m_pWrapper->GetDevModeW(nullptr, size, true);
        if (rc != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
        if (size <= 0) return YOTERROR_PRINTER;
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(size));
        if ((rc = m_pWrapper->GetDevModeW(copy.data(), size, true)) != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
        const int answer = m_host.ShowDocumentProperties(m_hPrinter, m_strPrinterName, copy.data());
        if (answer != 1 && answer != 2) return YOTERROR_PRINTER;
        if ((rc = SetDevModeCore(false, copy.data(), false, false, answer == 2)) != 0) return rc;
        if (answer != 1) return YOTERROR_NOERROR;
        // The user's choice: the values the caller keeps written again, every item read again,
        // then the kept values checked.
        if ((rc = ReapplyKeptValues(true)) != 0) return rc;
        if ((rc = Refresh(RefreshMode::DropMissingUnheld)) != 0) return rc;
        if ((rc = ReapplyKeptValues(false)) != 0) return rc;
        *result = 1;
        return YOTERROR_NOERROR;
    });
}

}  // namespace kv::driverui
