// The saved settings state of printers with the duplex feature: while item 70 is 3 the instance
// keeps a second complete settings state (a DEVMODE, a settings record and the extended slots)
// beside the current one. Switching the mode on builds both states from the driver's
// installation defaults through new settings wrappers; exchanging them brings the saved state to
// the front; an item can be set in the saved state alone. Every step that fails puts the
// current and the saved state back as they were.
#include <cstring>

#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// Only success and out of memory pass through unchanged. Every other wrapper code is reported as
// YOTERROR_PRINTER, so a 7 from the wrapper becomes 10.
std::int32_t WrapperCode(std::int32_t rc) {
    return rc == 0 || rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
}

}  // namespace

// Calls the wrapper twice: without a buffer to learn the size, then with a zeroed buffer of that
// size. On a failure the vector is left empty, which SetDevModeBytes refuses.
std::int32_t YotInstance::CurrentDevMode(std::vector<std::uint8_t>& out) {
    out.clear();
    std::int32_t size = 0;
    std::int32_t rc = m_pWrapper->GetDevModeW(nullptr, size, false);
    if (rc != 0) return WrapperCode(rc);
    if (size <= 0) return YOTERROR_PRINTER;
    out.assign(static_cast<std::size_t>(size), 0);
    rc = m_pWrapper->GetDevModeW(out.data(), size, false);
    if (rc != 0) out.clear();
    return WrapperCode(rc);
}

std::int32_t YotInstance::SetDevModeBytes(const std::vector<std::uint8_t>& devMode) {
    if (devMode.empty()) return YOTERROR_PRINTER;
    return SetDevModeCore(false, devMode.data(), false, false, true);
}

// Asks the driver's item 70, not whether a copy is held, which is why SetItemInSavedState tests
// HasSavedState as well. A failed read counts as not active.
bool YotInstance::IsSavedStateActive() {
    if (!HasDuplexFeature() || !m_pWrapper) return false;
    std::int32_t value = -1, sub = 0;
    return ReadDriverValue(70, value, sub) == 0 && value == 3;
}

// The DEVMODE is read into a local first, so a failed read leaves no saved state instead of part
// of one. An earlier saved state is dropped at the start and is gone even then.
std::int32_t YotInstance::OpenSavedState() {
    DropSavedState();
    std::vector<std::uint8_t> devMode;
    const std::int32_t rc = CurrentDevMode(devMode);
    if (rc != 0) return rc;
    m_SavedDevMode = std::move(devMode);
    m_pSavedSettings = std::make_unique<YotSettingsW>(m_Settings);
    m_SavedExtSlots = m_ExtSlots;
    return YOTERROR_NOERROR;
}

void YotInstance::DropSavedState() {
    m_SavedDevMode.clear();
    m_pSavedSettings.reset();
    m_SavedExtSlots.clear();
}

// Loads the saved state in front, then stores the snapshot of the old front as the saved one. The
// saved members are written only after every step has succeeded, so a failure needs just the
// snapshot put back. This is not a plain swap: the source of the state leaving the front is
// carried into the one coming in.
std::int32_t YotInstance::ExchangeStates() {
    if (!HasSavedState()) return YOTERROR_NOTREADY;
    // Read before m_Settings is overwritten, because ApplySourceAfterMargins compares these old
    // values with the incoming state.
    const std::int32_t source = SlotOf(m_Settings, 1)->lValue;
    const std::int32_t margins = SlotOf(m_Settings, 4)->lValue;
    Snapshot snapshot;
    std::int32_t rc = TakeSnapshot(snapshot);
    if (rc != 0) return rc;
    rc = SetDevModeBytes(m_SavedDevMode);
    if (rc == 0) rc = RefreshRanges();
    if (rc == 0) {
        m_Settings = *m_pSavedSettings;
        m_ExtSlots = m_SavedExtSlots;
        rc = ApplySourceAfterMargins(source, margins, false);
    }
    // Both states in landscape: item 90 keeps the value of the state that was in front.
    if (rc == 0 && SlotOf(m_Settings, 7)->lValue == 2 && SlotOf(snapshot.settings, 7)->lValue == 2) {
        auto before = snapshot.slots.find(90);
        auto now = m_ExtSlots.find(90);
        // Nothing is carried over unless both states hold a slot for item 90. If the old front had
        // 1 and the incoming state has 2, then 1 is applied to the incoming state.
        if (before != snapshot.slots.end() && now != m_ExtSlots.end() && before->second.lValue != now->second.lValue) {
            YotItem slot = now->second;
            slot.lValue = before->second.lValue;
            slot.lSetFlag = 1;
            rc = ApplyItem(90, slot);
            m_ExtSlots[90].lSetFlag = 0;
        }
    }
    if (rc != 0) {
        RestoreSnapshot(snapshot);
        return rc;
    }
    // The state that was in front is the saved one now.
    m_SavedExtSlots = snapshot.slots;
    *m_pSavedSettings = snapshot.settings;
    m_SavedDevMode = snapshot.devMode;
    return YOTERROR_NOERROR;
}

// Gives a state the wanted source. The margins argument is the item 4 value that went with that
// source; when the state's own item 4 differs, the source is translated first. toSaved selects the
// state at the back instead of the current one.
std::int32_t YotInstance::ApplySourceAfterMargins(std::int32_t source, std::int32_t margins, bool toSaved) {
    const YotItem* sourceSlot = nullptr;
    const YotItem* marginSlot = nullptr;
    if (toSaved) {
        if (!m_pSavedSettings) return YOTERROR_PRINTER;
        auto s1 = m_SavedExtSlots.find(1), s4 = m_SavedExtSlots.find(4);
        // A slot in the saved extended slots takes precedence over the one in the saved settings
        // record.
        sourceSlot = s1 != m_SavedExtSlots.end() ? &s1->second : SlotOf(*m_pSavedSettings, 1);
        marginSlot = s4 != m_SavedExtSlots.end() ? &s4->second : SlotOf(*m_pSavedSettings, 4);
    } else {
        sourceSlot = SlotOf(m_Settings, 1);
        marginSlot = SlotOf(m_Settings, 4);
    }
    if (margins != marginSlot->lValue) {
        // Another margins kind may map the source to another one.
        std::int32_t flags = 0, mapped = -1;
        const std::int32_t rc = m_pWrapper->GetSourceFlags(source, flags, mapped);
        if (rc != 0) return WrapperCode(rc);
        // -1 keeps the source as it is. If source 5 maps to 6 and the state already has 6, the
        // test below ends the call without applying anything.
        if (mapped != -1) source = mapped;
    }
    if (source == sourceSlot->lValue) return YOTERROR_NOERROR;
    YotItem slot = *sourceSlot;
    slot.lValue = source;
    slot.lSetFlag = 1;
    if (toSaved) return SetItemInSavedState(1, slot);
    const std::int32_t rc = ApplyItemBothForms(1, slot);
    // The flags are cleared whether or not the item could be applied, since a flag left at 1 would
    // still ask for its item to be applied.
    for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
    for (auto& [item, s] : m_ExtSlots) s.lSetFlag = 0;
    return rc;
}

// Brings the saved state to the front, applies the item there and exchanges again. With the mode
// off there is nothing to set, and that counts as success.
std::int32_t YotInstance::SetItemInSavedState(std::int32_t item, const YotItem& slot) {
    if (!IsSavedStateActive()) return YOTERROR_NOERROR;
    if (!HasSavedState()) return YOTERROR_NOTREADY;
    // Both states as they are, to put back on a failure.
    Snapshot current;
    std::int32_t rc = TakeSnapshot(current);
    if (rc != 0) return rc;
    std::vector<std::uint8_t> currentDevMode;
    if ((rc = CurrentDevMode(currentDevMode)) != 0) return rc;
    const YotSettingsW savedSettings = *m_pSavedSettings;
    const std::map<std::int32_t, YotItem> savedSlots = m_SavedExtSlots;
    const std::vector<std::uint8_t> savedDevMode = m_SavedDevMode;
    // Stays set across both exchanges and the apply. An early return added before it is cleared
    // would leave it set.
    m_bCommitting = true;
    rc = ExchangeStates();
    if (rc == 0) {
        for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
        for (auto& [n, s] : m_ExtSlots) s.lSetFlag = 0;
        rc = ApplyItemBothForms(item, slot);
        // An item can be applied without an error and still hold another value afterwards; that is
        // reported as an invalid argument. A slot of -1 carries no value and is not compared.
        if (rc == 0 && slot.lValue != -1 && IsValueDifferent(item, slot)) rc = YOTERROR_INVALIDARG;
        for (YotItem& s : m_Settings.stItem) s.lSetFlag = 0;
        for (auto& [n, s] : m_ExtSlots) s.lSetFlag = 0;
        // The way back carries the front's source too, so a source set in the saved state can also
        // reach the current one.
        if (rc == 0) rc = ExchangeStates();
    }
    m_bCommitting = false;
    if (rc == 0) return YOTERROR_NOERROR;
    // The current state back in front, the saved state as it was.
    SetDevModeBytes(currentDevMode);
    // Needed even though ExchangeStates undoes its own failures: when the second exchange fails,
    // it goes back to its own start, where the saved state is in front.
    RestoreSnapshot(current);
    m_Settings = current.settings;
    m_ExtSlots = current.slots;
    *m_pSavedSettings = savedSettings;
    m_SavedExtSlots = savedSlots;
    m_SavedDevMode = savedDevMode;
    return rc;
}

std::int32_t YotInstance::CreateWrapper(std::int32_t kind) {
    auto wrapper = std::make_unique<CDataWrapperForYot>(m_host);
    wrapper->m_bExtendedMediaNumbering = (m_dwExtRequested & YOT_EXF_EXTENDEDMEDIA) != 0;
    const std::int32_t bound = wrapper->Bind(nullptr, nullptr, m_hPrinter, true);
    if (bound != 0) return WrapperCode(bound);
    // Replaced only after a successful Bind, so a failed one leaves the old wrapper in use. The
    // steps below work through m_pWrapper and need the new one in place; if one of them fails,
    // SetDuplexMode goes back to its snapshot.
    m_pWrapper = std::move(wrapper);
    std::int32_t rc = ApplyInitialValues(kind);
    // Item 70 at 3 is what IsSavedStateActive looks for; item 71 records the kind, which
    // SetDuplexOption and ResetToSaved read back.
    if (rc == 0) rc = WriteDriverValue(70, 3, 0);
    if (rc == 0) rc = WriteDriverValue(71, kind, 0);
    if (rc == 0) rc = ResolveAll();
    if (rc == 0) ClearChangeMarks();
    return rc;
}

// Tries an initial value for some items and reads the rest from the driver. A refused value falls
// back to -1 and is read as well, so a refusal is not an error and the result is always
// YOTERROR_NOERROR.
std::int32_t YotInstance::ApplyInitialValues(std::int32_t kind) {
    // The source of the saved record (its compatible other source when it is a roll and the
    // model names one) gives the initial source for the kind; the media follows the kind.
    std::int32_t preferred = m_pSavedSettings ? SlotOf(*m_pSavedSettings, 1)->lValue : SlotOf(m_Settings, 1)->lValue;
    std::int32_t flags = 0, alternative = -1;
    if (preferred != -1 && m_pWrapper->GetSourceFlags(preferred, flags, alternative) == 0 && (flags & (0x4 | 0x8)) &&
        alternative != -1)
        preferred = alternative;
    std::int32_t source = -1, media = -1;
    if (m_pWrapper->ChooseSourceForMode(kind, source, preferred) != 0) source = -1;
    std::uint8_t tableByte = 0;
    if (m_pWrapper->ChooseMediaForMode(kind, media, tableByte) != 0) media = -1;
    const bool ex = (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) != 0;
    for (std::int32_t item : kYotApplyOrder) {
        std::int32_t value = -1, sub = 0;
        switch (item) {
        case 1: value = source; break;
        case 2: value = 263; break;
        case 6: case 7: case 8: value = 1; break;
        case 9: value = media; break;
        // Just one of items 11 and 12 gets an initial value: with YOT_EXF_COLORMANAGEMENTEX
        // granted item 12 is set to 1 and item 11 is read from the driver, without it the reverse.
        case 11: value = ex ? -1 : 1; break;
        case 12: value = ex ? 1 : -1; break;
        default: break;
        }
        if (value != -1 && m_pWrapper->SetItemValue(ChoiceItem(item), value, 0, false) != 0) value = -1;
        // Item 10 has no initial value, so value is already -1 here; the call matters because it
        // refreshes the range before the value is read and converted below.
        if (item == 10 && RefreshRange(10) != 0) value = -1;
        if (value == -1) {
            if (item == 3) {
                value = 0;
            } else if (ReadDriverValue(item, value, sub) != 0) {
                value = -1;
                sub = 0;
            } else if (item == 10 || item == 14) {
                CodeToPosition(item, value, value);
            }
        }
        // Every item in kYotApplyOrder must have a slot in the settings record, as the pointer is
        // used untested.
        YotItem& slot = *SlotOf(m_Settings, item);
        slot.lValue = value;
        slot.lSetFlag = 0;
        slot.lKeepFlag = 0;
        slot.lStatus = 0;
        if (item == 17) slot.lSubValue = sub;
    }
    return YOTERROR_NOERROR;
}

// Ends the mode with the state of option 1 in front. At option 1 it is there already; at option 2
// it is the saved one and is loaded first. An unreadable option counts as 1.
std::int32_t YotInstance::ResetToSaved() {
    std::int32_t seventy = -1, option = -1, sub = 0;
    const bool duplex = HasDuplexFeature() && ReadDriverValue(70, seventy, sub) == 0 && seventy == 3;
    if (ReadDriverValue(71, option, sub) != 0 || option == -1) option = 1;
    std::int32_t rc = 0;
    if (duplex && option != 1 && HasSavedState()) {
        if ((rc = SetDevModeBytes(m_SavedDevMode)) != 0) return rc;
        m_Settings = *m_pSavedSettings;
        m_ExtSlots = m_SavedExtSlots;
    }
    // Written after the load, so that the 1 lands in the state that stays in front.
    if ((rc = WriteDriverValue(70, 1, 0)) != 0) return rc;
    if ((rc = RefreshRanges()) != 0) return rc;
    ClearChangeMarks();
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::SetDuplexMode(std::int32_t mode) {
    if (mode != 1 && mode != 3) return YOTERROR_INVALIDARG;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    if (!HasDuplexFeature()) return mode == 3 ? YOTERROR_NODUPLEX : YOTERROR_NOERROR;
    std::int32_t now = -1, sub = 0;
    std::int32_t rc = ReadDriverValue(70, now, sub);
    if (rc != 0) return rc;
    if (now == mode) return YOTERROR_NOERROR;
    if (mode == 3) {
        std::int32_t unit = -1;
        if ((rc = ReadDriverValue(72, unit, sub)) != 0) return rc;
        // Only switching on depends on item 72; switching off skips this test.
        if (unit != 2) return YOTERROR_DUPLEXSTATE;
    }
    Snapshot snapshot;
    if ((rc = TakeSnapshot(snapshot)) != 0) return rc;
    if (mode == 3) {
        // The settings from before become the saved state, a second-kind state is built and
        // exchanged to the back, and a first-kind state is built in front.
        rc = OpenSavedState();
        // CreateWrapper builds only in front, hence the exchange between the two calls. Front and
        // saved go from old and old to 2 and old, then old and 2, then 1 and 2.
        if (rc == 0) rc = CreateWrapper(2);
        if (rc == 0) rc = ExchangeStates();
        if (rc == 0) rc = CreateWrapper(1);
    } else {
        rc = ResetToSaved();
        // Dropped only after a successful reset, so a failed switch-off still has its saved state.
        if (rc == 0) DropSavedState();
    }
    if (rc != 0) {
        if (mode == 3) DropSavedState();
        RestoreSnapshot(snapshot);
    }
    return rc;
}

// Item 71 is not written here. Each state got its own value in CreateWrapper, so exchanging the
// states is what changes the option.
std::int32_t YotInstance::SetDuplexOption(std::int32_t value) {
    if (value != 1 && value != 2) return YOTERROR_INVALIDARG;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    if (!IsSavedStateActive()) return YOTERROR_NOERROR;
    std::int32_t now = -1, sub = 0;
    std::int32_t rc = ReadDriverValue(71, now, sub);
    if (rc != 0) return rc;
    if (now == value) return YOTERROR_NOERROR;
    CData* data = m_pWrapper->Data();
    if (!data) return YOTERROR_NOTREADY;
    // Read before the exchange, which loads another DEVMODE, and handed to the state that comes to
    // the front.
    const bool guard = data->TestBits(CDevMode::Bits::State460, 0x80) != 0;
    if ((rc = ExchangeStates()) != 0) return rc;
    if ((rc = m_pWrapper->SetDriverItem266(guard)) != 0) return rc;
    ClearChangeMarks();
    return YOTERROR_NOERROR;
}

// An item that cannot be read or has no value is reported as 1, not as an error. Item 71 is read
// only while the mode is on and is 1 otherwise.
std::int32_t YotInstance::GetDuplexItem(std::int32_t item, std::int32_t& value) {
    std::int32_t sub = 0;
    switch (item) {
    case 70:
    case 72:
        if (ReadDriverValue(item, value, sub) != 0 || value == -1) value = 1;
        return YOTERROR_NOERROR;
    case 71:
        value = 1;
        if (IsSavedStateActive() && (ReadDriverValue(71, value, sub) != 0 || value == -1)) value = 1;
        return YOTERROR_NOERROR;
    default:
        return YOTERROR_INVALIDARG;
    }
}

}  // namespace kv::driverui
