// Presets through the settings API: the preset binding and its preset state, the selection that
// reads the preset list file and tries every preset on the instance's settings (putting them
// back afterwards), the presets handed out by number or by preset id, and applying a preset item
// by item through the ANSI item exchange in the instance's apply order.
#include <algorithm>
#include <type_traits>
#include <cstring>
#include <utility>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

// What the preset list reader asks of an instance.
class YotPresetHost : public IYotPresetHost {
public:
    // Keeps a reference, not ownership. The instance holds this object in its own preset state, so
    // it must not be used after the instance has gone.
    explicit YotPresetHost(YotInstance& instance) : m_i(instance) {}
    bool HasWrapper() const override { return m_i.m_pWrapper != nullptr; }
    // Works without a bound printer only in so far as it reports YOTERROR_NOTREADY; the other
    // wrapper calls here return false in that case.
    std::int32_t GetPresetListPath(std::u16string& path) override {
        if (!m_i.m_pWrapper) return YOTERROR_NOTREADY;
        return m_i.m_pWrapper->GetPresetListPath(path);
    }
    bool LoadStringA(std::uint32_t id, std::string& text) override {
        Text wide;
        return m_i.m_pWrapper && m_i.m_pWrapper->LoadUIString(id, wide) && WideToAnsiText(wide, text);
    }
    bool LoadStringW(std::uint32_t id, std::u16string& text) override {
        return m_i.m_pWrapper && m_i.m_pWrapper->LoadUIString(id, text);
    }
    std::u16string AnsiToWide(const std::string& text) override {
        std::u16string wide;
        // Text that cannot be converted becomes an empty string, so the reader gets no partly
        // converted text.
        if (!AnsiToWideText(text, wide)) wide.clear();
        return wide;
    }
    bool FileExists(const std::u16string& path) override { return m_i.m_host.Model().FileExists(path); }
    std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path) override {
        std::vector<std::uint8_t> bytes;
        // Failure is thrown rather than returned, since an empty vector is also the correct result
        // for an empty file.
        if (!m_i.m_host.Model().ReadWholeFile(path, bytes)) throw QyUtilException(QYUTIL_OPEN);
        return bytes;
    }

private:
    YotInstance& m_i;
};

namespace {

// A caller's path or text within 260 characters.
constexpr std::size_t kPathChars = 260;

// Source option 1 to 4 as the pair (item 4, item 5); false for any other option.
bool SourceOptionPair(std::int32_t option, std::int32_t& item4, std::int32_t& item5) {
    // Options 1, 2, 3, 4 give the pairs (1,1), (1,2), (2,1), (2,2). The outputs are not touched
    // when the option is out of range.
    if (option < 1 || option > 4) return false;
    item4 = option <= 2 ? 1 : 2;
    item5 = option % 2 == 1 ? 1 : 2;
    return true;
}

bool HasOption(const YotPresetEntry& p, std::int32_t a, std::int32_t b) {
    // Bounded by the size of the array as well as by the stored count, so a larger count in the
    // entry does not read past it.
    for (int i = 0; i < p.wSourceOptionCount && i < 4; ++i)
        if (p.lSourceOption[i] == a || p.lSourceOption[i] == b) return true;
    return false;
}

bool HasMedia(const YotPresetEntry& p, std::int32_t media) {
    for (int i = 0; i < p.wMediaCount && i < 30; ++i)
        if (p.lMediaID[i] == media) return true;
    return false;
}

// Marks one item of an ANSI settings record for setting.
void Mark(YotSettingsA& record, std::int32_t item, std::int32_t value) {
    // The slot number is used unchecked, so the item must have a slot in the settings record.
    YotItemA& slot = record.stItem[YotSettingsSlot(item)];
    slot.lValue = value;
    slot.lSetFlag = 1;
}

// Cuts the text to N - 1 characters and ends it with a zero: with N = 4, "abcde" becomes "abc".
// What follows the zero in out is left as it was.
template <class C, std::size_t N>
void CopyText(C (&out)[N], const C* text) {
    std::size_t n = 0;
    for (; n + 1 < N && text[n]; ++n) out[n] = text[n];
    out[n] = 0;
}

}  // namespace

// The frame of the preset operations: a preset state, a bound instance, a valid version.
template <class Work>
std::int32_t YotInstance::PresetWorker(Work&& work) {
    // The checks run before work is called, so the operations below can use m_pPresetState and
    // m_pWrapper without testing them.
    return YotWorker([&]() -> std::int32_t {
        if (!m_pPresetState) return YOTERROR_NOTREADY;
        if (!m_pBound || !m_pWrapper) return YOTERROR_NOTREADY;
        if (!ValidYotVersion(m_lVersion)) return YOTERROR_VERSION;
        return work(*m_pPresetState);
    });
}

// Binding ------------------------------------------------------------------------------------------

// A preset binding: the printer bound in the caller's character form, then a fresh preset state.
template <class Type, class Char>
std::int32_t YotInstance::PresetSpecifies(Type* out, const Char* name) {
    return Worker(false, [&]() -> std::int32_t {
        // Dropped before binding, so after a failed binding the preset operations return
        // YOTERROR_NOTREADY instead of using a list read for another printer.
        m_pPresetState.reset();
        std::int32_t rc;
        if constexpr (std::is_same_v<Char, char16_t>) rc = PrinterSpecifiesW(out, name);
        else rc = PrinterSpecifiesA(out, name);
        if (rc != 0) return rc;
        auto state = std::make_unique<YotPresetState>();
        state->instance = this;
        m_pPresetState = std::move(state);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::PresetSpecifiesW(YOT_PRINTERTYPEW* out, const char16_t* name) { return PresetSpecifies(out, name); }

std::int32_t YotInstance::PresetSpecifiesA(YOT_PRINTERTYPE* out, const char* name) { return PresetSpecifies(out, name); }

// Item helpers -------------------------------------------------------------------------------------

bool YotInstance::OffersAny(std::int32_t item) {
    // Looks at the record's enable marks, so an item with entries of which none is selectable now
    // counts as not offered.
    RangeBlock b = RangeOf(m_Range, item);
    if (!b.header) return false;
    for (int i = 0; i < std::min(b.header[1], b.capacity); ++i)
        if (b.Enable(i)) return true;
    return false;
}

// The source's attributes (YotItem::lAttribute bits and 0x400); 0 when the source is unknown.
std::int32_t YotInstance::SourceAttributes(std::int32_t binId) {
    std::int32_t flags = 0, alternative = 0;
    // A result of 0 makes SourceKind return 0 as well, so a source that cannot be read does not
    // match a preset for sheets or rolls.
    return m_pWrapper->GetSourceFlags(binId, flags, alternative) == 0 ? flags : 0;
}

std::int32_t YotInstance::ReadDuplexItem(std::int32_t item) {
    std::int32_t value = 1;
    // The return code is dropped on purpose of the default: value starts at 1, the same value
    // ApplyPreset tests item 70 against.
    GetDuplexItem(item, value);
    return value;
}

std::int32_t YotInstance::ApplyPresetRecord(YotPresetEntry& preset, const YotSettingsA& record) {
    // Holds m_bPresetApplying while SetDataCore runs and clears it on every way out, including an
    // exception. It sets the flag to false rather than to its earlier value, so these calls must
    // not be nested.
    struct Applying {
        bool& flag;
        explicit Applying(bool& f) : flag(f) { flag = true; }
        ~Applying() { flag = false; }
    } applying{m_bPresetApplying};
    YotSettingsW wide{};
    SettingsFromAnsi(record, wide);
    const std::int32_t rc = SetDataCore(wide);
    // No alert texts are kept by this instance: the exchange's text is empty.
    preset.szAlert[0] = 0;
    return rc;
}

// Sets a single item through a record in which only that item is marked. Each call is a full
// exchange, so afterwards other items and their ranges may differ and have to be read again.
std::int32_t YotInstance::SetPresetItem(YotPresetEntry& preset, std::int32_t item, std::int32_t value) {
    YotSettingsA record{};
    Mark(record, item, value);
    return ApplyPresetRecord(preset, record);
}

// A source's kind for the presets: 2 a roll source (attributes 0x4 or 0x8), 1 a sheet source
// (0x1), 0 neither.
namespace {
std::int32_t SourceKind(std::int32_t attributes) {
    // The roll bits are tested first, so attributes 0x5 count as a roll source.
    if (attributes & (0x4 | 0x8)) return 2;
    return (attributes & 0x1) ? 1 : 0;
}
}  // namespace

// Decides whether the current source may stay. It is stricter than SourceFitsPreset: a source with
// 0x400 is refused, and so is any source for a preset with special media, which then goes through
// the search in ApplyPreset.
bool YotInstance::PresetAllowsSource(std::int32_t source, const YotPresetEntry& preset) {
    if (source == 267 || source == 268) return false;
    const std::int32_t attributes = SourceAttributes(source);
    if (attributes & 0x400) return false;
    if (SourceKind(attributes) != preset.lSource) return false;
    return !preset.bSpecialMedia;
}

// Checks a source after the settings were applied. Special media need a source with 0x400, but
// such a source is also accepted here for an ordinary preset of the same kind.
bool YotInstance::SourceFitsPreset(std::int32_t source, const YotPresetEntry& preset) {
    const std::int32_t attributes = SourceAttributes(source);
    if (SourceKind(attributes) != preset.lSource) return false;
    return !preset.bSpecialMedia || (attributes & 0x400);
}

// Applying a preset ------------------------------------------------------------------------------------

std::int32_t YotInstance::ApplySourceOption(YotPresetEntry& preset, bool& taken) {
    // Takes the first source option the printer can follow. Item 4 has to be set before item 5 is
    // tested, because what item 5 offers is read after that change. With options 2 and 3, item 4
    // is set to 1; if item 5 then does not offer 2, item 4 is set to 2 and item 5 is tested for 1.
    // The taken flag also serves ApplyPreset's final check.
    taken = false;
    if (!OffersAny(1) || !(Offers(4, 1) || Offers(4, 2))) return YOTERROR_LIMIT;
    if (preset.wSourceOptionCount == 0) return YOTERROR_PRESETLIST;
    if (RangeOf(m_Range, 5).header[1] <= 0) return YOTERROR_LIMIT;
    std::int32_t second = -1;
    bool item5Set = false;
    for (int i = 0; i < preset.wSourceOptionCount && i < 4 && !taken; ++i) {
        std::int32_t item4 = 0, item5 = 0;
        if (!SourceOptionPair(preset.lSourceOption[i], item4, item5) || !Offers(4, item4)) continue;
        std::int32_t rc = SetPresetItem(preset, 4, item4);
        if (rc != 0) return rc;
        if (!Offers(5, item5)) continue;
        taken = true;
        second = item5;
        // For special media item 5 is set at once, since only the source that results shows
        // whether it has 0x400. If it has not, the option is given up and the next one is tried.
        if (preset.bSpecialMedia) {
            if ((rc = SetPresetItem(preset, 5, item5)) != 0) return rc;
            item5Set = true;
            if (!(SourceAttributes(PresetItemValue(1)) & 0x400)) {
                taken = false;
                item5Set = false;
            }
        }
    }
    if (!taken) return YOTERROR_LIMIT;
    // An ordinary preset has only tested item 5 so far, so it is set here, once.
    return item5Set ? YOTERROR_NOERROR : SetPresetItem(preset, 5, second);
}

// Finds a source option before the main record is applied. The source is set on its own and its
// mark removed, so ApplyPresetRecord does not set it again. The paper stays marked and is only
// tested against what the chosen item 4 offers. On success item 4 is left at the option that
// passed.
std::int32_t YotInstance::ApplyDuplexSourceOption(YotPresetEntry& preset, YotSettingsA& record) {
    YotItemA& source = record.stItem[YotSettingsSlot(1)];
    if (source.lSetFlag) {
        source.lSetFlag = 0;
        const std::int32_t rc = SetPresetItem(preset, 1, source.lValue);
        if (rc != 0) return rc;
    }
    if (!(Offers(4, 1) || Offers(4, 2))) return YOTERROR_LIMIT;
    if (preset.wSourceOptionCount == 0) return YOTERROR_PRESETLIST;
    const YotItemA& paper = record.stItem[YotSettingsSlot(2)];
    for (int i = 0; i < preset.wSourceOptionCount && i < 4; ++i) {
        std::int32_t item4 = 0, item5 = 0;
        if (!SourceOptionPair(preset.lSourceOption[i], item4, item5) || !Offers(4, item4)) continue;
        const std::int32_t rc = SetPresetItem(preset, 4, item4);
        if (rc != 0) return rc;
        if (paper.lSetFlag) {
            if (RangeOf(m_Range, 2).header[1] <= 0) return YOTERROR_LIMIT;
            // A paper that is not offered under this item 4 does not end the search, as another
            // option may offer it.
            if (!Offers(2, paper.lValue)) continue;
        }
        if (preset.bSpecialMedia && !(SourceAttributes(PresetItemValue(1)) & 0x400)) continue;
        return YOTERROR_NOERROR;
    }
    return YOTERROR_LIMIT;
}

// Chooses a quality position from the preset's priorities. The tens digit gives start and
// direction, the units digit how many available positions to pass over. With positions 1, 2, 3, 5
// available and 1 to 3 recommended, 11 gives 2, 20 gives 3, 30 gives 1 and 41 gives 3. The first
// priority that reaches a position wins.
std::int32_t YotInstance::ApplyPriority(YotPresetEntry& preset) {
    RangeBlock b = RangeOf(m_Range, 10);
    const int n = std::min(b.header[1], b.capacity);
    const std::int32_t minRec = m_Range.stLimits.lMinRecommendedQuality;
    const std::int32_t maxRec = m_Range.stLimits.lMaxRecommendedQuality;
    auto available = [&](int position) { return position >= 1 && position <= n && b.Enable(position - 1) != 0; };
    int firstAll = 0, lastAll = 0, firstRec = 0, lastRec = 0;
    for (int p = 1; p <= n; ++p) {
        if (!available(p)) continue;
        if (!firstAll) firstAll = p;
        lastAll = p;
        if (p >= minRec && p <= maxRec) {
            if (!firstRec) firstRec = p;
            lastRec = p;
        }
    }
    // A recommended position is required even when the preset's priorities are all of the 3x and
    // 4x kind.
    if (!firstAll || !firstRec) return YOTERROR_LIMIT;
    if (preset.wPriorityCount == 0) return YOTERROR_PRESETLIST;
    for (int i = 0; i < preset.wPriorityCount && i < 4; ++i) {
        const std::int32_t priority = preset.lPriority[i];
        int start = 0, step = 0;
        switch (priority / 10) {
        case 1: start = firstRec; step = 1; break;
        case 2: start = lastRec; step = -1; break;
        case 3: start = firstAll; step = 1; break;
        case 4: start = lastAll; step = -1; break;
        default: continue;
        }
        if (priority < 0) continue;
        int wanted = priority % 10;
        // The recommended range fixes only the starting point. In the example above 13 passes 1, 2
        // and 3 and ends at 5, which is available but not recommended.
        for (int p = start; p >= 1 && p <= n; p += step) {
            if (!available(p)) continue;
            // A position is passed, not a code, because item 10 travels as a position in the
            // record.
            if (wanted-- == 0) return SetPresetItem(preset, 10, p);
        }
    }
    return YOTERROR_LIMIT;
}

// Applies a preset to the instance's live settings and checks that they took it. A failure may
// leave the settings partly changed, so callers take a snapshot first. The entry itself is changed
// too: validity, the special media flag, the best choice and the alert texts.
std::int32_t YotInstance::ApplyPreset(YotPresetEntry& preset, std::int32_t orientation, std::int32_t currentSource) {
    YotPresetState& state = *m_pPresetState;
    // 1. The filter.
    if (state.listState == 1) {
        const YotPresetFilter& f = state.filter;
        // -1 in a filter field accepts everything. Filter option 1 matches preset options 1 and 2,
        // option 2 matches 3 and 4, that is by the item 4 they stand for. Type 10000 lets all
        // types through, and SelectPreset later picks one of them. A preset that fails the filter
        // is still applied, because its usability by id is wanted as well.
        preset.lValid = (f.lSource == -1 || f.lSource == preset.lSource) &&
                        (f.lSourceOption == -1 || (f.lSourceOption == 1 && HasOption(preset, 1, 2)) ||
                         (f.lSourceOption == 2 && HasOption(preset, 3, 4))) &&
                        (f.lPaperID == -1 || f.lPaperID == preset.lPaperID) &&
                        (f.lColorSetting == -1 || f.lColorSetting == preset.lColorSetting) &&
                        (f.lPresetType == -1 || f.lPresetType == 10000 || f.lPresetType == preset.lPresetType) &&
                        (!state.userPresetsOnly || preset.lPresetID > 9999)
                            ? 1
                            : 0;
    }
    // 2. Media that need a source of their own.
    preset.bSpecialMedia = 0;
    // One medium with flag 0x100 is enough to treat the whole preset as special.
    for (int i = 0; i < preset.wMediaCount && i < 30; ++i) {
        std::int32_t flags = 0;
        if (m_pWrapper->GetMediaFlags(preset.lMediaID[i], flags) == 0 && (flags & 0x100)) preset.bSpecialMedia = 1;
    }
    // 3. Orientation and colour.
    YotSettingsA record{};
    Mark(record, 7, orientation);
    if (preset.bColorSetting) {
        std::int32_t color = -1;
        switch (preset.lColorSetting) {
        case 1: color = 1; break;
        case 2: color = 2; break;
        case 3:
            // Colour setting 3 keeps the colour that was current when the list was read, not the
            // present one, which an earlier trial may have changed.
            if (state.currentColor != 1 && state.currentColor != 2 && state.currentColor != 4) return YOTERROR_LIMIT;
            color = state.currentColor;
            break;
        default: return YOTERROR_LIMIT;
        }
        Mark(record, 8, color);
        state.colorApplied = 0;
    }
    // 4. The source: the current one when the preset allows it, else the first that fits.
    std::int32_t source = -1;
    if (currentSource != -1 && PresetAllowsSource(currentSource, preset)) {
        source = currentSource;
        // Written without the set flag, so the source is not set again.
        record.stItem[YotSettingsSlot(1)].lValue = source;
    } else {
        RangeBlock b = RangeOf(m_Range, 1);
        // The first pass looks at sources without the roll bits, the second at roll sources. In
        // both the kind must still equal the preset's, and 267 and 268 are left out as in
        // PresetAllowsSource.
        for (int pass = 0; pass < 2 && source == -1; ++pass)
            for (int i = 0; i < std::min(b.header[1], b.capacity) && source == -1; ++i) {
                if (!b.Enable(i)) continue;
                const std::int32_t id = b.Value(i);
                const std::int32_t attributes = SourceAttributes(id);
                if (((attributes & (0x4 | 0x8)) != 0) != (pass == 1) || id == 267 || id == 268) continue;
                if (SourceKind(attributes) != preset.lSource) continue;
                if (preset.bSpecialMedia && !(attributes & 0x400)) continue;
                source = id;
            }
        if (source == -1) return YOTERROR_LIMIT;
        Mark(record, 1, source);
    }
    // 5. The paper; 6. the roll length.
    if (preset.bPaperID) {
        std::int32_t flags = 0;
        m_pWrapper->GetPaperFlags(preset.lPaperID, flags);
        // Papers with user-defined sizes cannot belong to a preset. For special media the paper
        // must carry 0x100, so flags that could not be read and stay 0 fail that test.
        if (flags & (0x800 | 0x1000)) return YOTERROR_LIMIT;
        if (preset.bSpecialMedia && !(flags & 0x100)) return YOTERROR_LIMIT;
        Mark(record, 2, preset.lPaperID);
    }
    const std::int32_t length = preset.bRollPaperHeight ? preset.lRollPaperHeight : 0;
    // Marked even when it is 0, so that a length set earlier does not remain in force.
    Mark(record, 3, length);
    // In a roll application the paper in item 2 may end up different from the preset's, so the two
    // paper checks below are left out.
    const bool rollApplication = length != 0 || SourceKind(SourceAttributes(source)) == 2;
    // 7. The duplex feature's source options first; 8. the record.
    std::int32_t rc = 0;
    // Runs before the record is applied, because it may take the source's mark out of that record.
    if (HasDuplexFeature() && ReadDuplexItem(70) != 1 && (rc = ApplyDuplexSourceOption(preset, record)) != 0) return rc;
    if ((rc = ApplyPresetRecord(preset, record)) != 0) return rc;
    // 9. What the record set must fit the preset.
    if (!SourceFitsPreset(PresetItemValue(1), preset)) return YOTERROR_LIMIT;
    if (!rollApplication && PresetItemValue(2) != preset.lPaperID) return YOTERROR_LIMIT;
    // 10. The follow-up steps in the apply order.
    bool optionTaken = false;
    bool firstMedia = false;
    // The order matters because each step tests what is offered after the steps before it. Items
    // without a case here are passed over, and rc is tested after every item.
    for (std::int32_t item : kYotApplyOrder) {
        switch (item) {
        case 5:
            rc = ApplySourceOption(preset, optionTaken);
            break;
        case 9: {
            if (preset.wMediaCount == 0) return YOTERROR_PRESETLIST;
            int chosen = -1;
            // The preset's order of media is its order of preference. Only a preset that got its
            // first medium can become a best choice further down.
            for (int i = 0; i < preset.wMediaCount && i < 30 && chosen < 0; ++i)
                if (Offers(9, preset.lMediaID[i])) chosen = i;
            if (chosen < 0) return YOTERROR_LIMIT;
            firstMedia = chosen == 0;
            rc = SetPresetItem(preset, 9, preset.lMediaID[chosen]);
            break;
        }
        case 10:
            rc = ApplyPriority(preset);
            break;
        case 12: {
            if (!preset.bColorManagementMode) break;
            // The preset's modes 1, 2, 3, 4 become the item values 1, 4, 3, 2. Entry 0 only fills
            // the index, as the check below admits 1 to 4.
            static const std::int32_t kModes[] = {0, 1, 4, 3, 2};
            if (preset.lColorManagementMode < 1 || preset.lColorManagementMode > 4) return YOTERROR_LIMIT;
            const std::int32_t target = (GrantedExtensions() & YOT_EXF_COLORMANAGEMENTEX) ? 12 : 11;
            // A printer whose wrapper lists no colour-management choices at all is left as it is.
            if (RangeOf(m_Range, target).header[1] <= 0) break;
            rc = SetPresetItem(preset, target, kModes[preset.lColorManagementMode]);
            break;
        }
        case 13: {
            if (!OffersAny(13)) break;
            if (preset.wCutModeCount == 0) return YOTERROR_PRESETLIST;
            bool done = false;
            for (int i = 0; i < preset.wCutModeCount && i < 6 && !done; ++i) {
                const std::int32_t cut = preset.lCutMode[i];
                // 0 accepts the current cut setting. A preset with 3 and then 0 sets 3 where it is
                // offered and otherwise leaves item 13 alone.
                if (cut == 0) {
                    done = true;
                } else if (cut >= 1 && cut <= 5 && Offers(13, cut)) {
                    rc = SetPresetItem(preset, 13, cut);
                    done = true;
                }
            }
            if (!done) return YOTERROR_LIMIT;
            break;
        }
        case 15:
            // The preset's 1 and 2 are the reverse of the item's values. 3, or no setting at all,
            // leaves item 15 unchanged.
            switch (preset.bBidirectional ? preset.lBidirectional : 3) {
            case 1: rc = SetPresetItem(preset, 15, 2); break;
            case 2: rc = SetPresetItem(preset, 15, 1); break;
            case 3: break;
            default: return YOTERROR_LIMIT;
            }
            break;
        default:
            break;
        }
        if (rc != 0) return rc;
    }
    // 11. The exchange's alert text (none is kept); the source must still fit.
    preset.szAlertW[0] = 0;
    if (!SourceFitsPreset(PresetItemValue(1), preset)) return YOTERROR_LIMIT;
    // 12. The final check.
    const std::int32_t item4 = PresetItemValue(4), item5 = PresetItemValue(5);
    bool fits = false;
    // Compares what is in force now with all of the preset's options. If an option was taken, both
    // items must match one pair; if not, item 5 must have no value and item 4 alone is compared.
    for (int i = 0; i < preset.wSourceOptionCount && i < 4 && !fits; ++i) {
        std::int32_t a = 0, b = 0;
        if (!SourceOptionPair(preset.lSourceOption[i], a, b)) continue;
        fits = optionTaken ? (a == item4 && b == item5) : (item5 == -1 && a == item4);
    }
    if (!fits) return YOTERROR_LIMIT;
    if (!rollApplication && PresetItemValue(2) != preset.lPaperID) return YOTERROR_LIMIT;
    // Any of the preset's media will do here, since a later step may have moved item 9 from the
    // one chosen above.
    if (!HasMedia(preset, PresetItemValue(9))) return YOTERROR_LIMIT;
    if (state.listState == 1 && preset.lValid) {
        if (firstMedia) {
            preset.bBestChoice = 1;
            preset.lBestQuality = PresetItemValue(10);
        }
        const std::int32_t wanted = state.filter.lSourceOption;
        // The filter was tested against the preset's list of options, this tests the one in force.
        // A preset with options 1 and 3 passes filter option 1, but if option 3 was applied, item
        // 4 is 2 and the preset is not valid.
        if (wanted == 1 || wanted == 2) preset.lValid = item4 == wanted ? 1 : 0;
    }
    return YOTERROR_NOERROR;
}

// Selection ---------------------------------------------------------------------------------------------

void YotInstance::ChooseBestPreset(YotPresetState& state) {
    // Keeps one preset of those marked as best choice. A larger quality position loses. Otherwise
    // colour setting 2 goes before 3 and 3 before 1, and for equal colours the smaller id wins. So
    // a preset with colour 3 does not replace one with colour 2, even at a lower position.
    int best = -1;
    for (int i = 0; i < static_cast<int>(state.presets.size()); ++i) {
        const YotPresetEntry& c = state.presets[i];
        if (!c.lValid || !c.bBestChoice) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const YotPresetEntry& b = state.presets[best];
        if (c.lBestQuality > b.lBestQuality) continue;
        const bool keep = (c.lColorSetting == 3 && b.lColorSetting == 2) ||
                          (c.lColorSetting == 1 && (b.lColorSetting == 2 || b.lColorSetting == 3));
        if (!keep && (c.lColorSetting != b.lColorSetting || c.lPresetID <= b.lPresetID)) best = i;
    }
    // All others lose their validity, so the selection ends with one valid preset, or with none if
    // there was no candidate.
    for (YotPresetEntry& p : state.presets) p.lValid = 0;
    if (best >= 0) state.presets[best].lValid = 1;
}

// Reads the preset list and tries every preset on the live settings, which are put back
// afterwards. Mode 1 selects by a filter and numbers the matches; mode 2 only makes the presets
// available by id. Earlier entries are discarded, so indexes and pointers into state.presets do
// not survive this call.
std::int32_t YotInstance::SelectPreset(std::int32_t& count, const std::u16string& path, const YotPresetFilter* filter,
                                       std::int32_t mode) {
    YotPresetState& state = *m_pPresetState;
    // 1. The mode.
    state.listState = mode;
    count = 0;
    if (mode != 1 && mode != 2) return YOTERROR_INVALIDARG;
    // 2. The caller's filter.
    if (mode == 1) {
        if (!filter) return YOTERROR_INVALIDARG;
        const YotPresetFilter& f = *filter;
        bool ok = (f.lSource == -1 || f.lSource == 1 || f.lSource == 2) &&
                  (f.lSourceOption == -1 || f.lSourceOption == 1 || f.lSourceOption == 2) &&
                  (f.lColorSetting >= -1 && f.lColorSetting <= 3 && f.lColorSetting != 0);
        if (ok && f.lPaperID != -1) {
            std::int32_t flags = 0;
            ok = m_pWrapper->GetPaperFlags(f.lPaperID, flags) == 0 && !(flags & (0x800 | 0x1000));
        }
        ok = ok && std::all_of(std::begin(f.reserved), std::end(f.reserved), [](std::uint8_t b) { return b == 0; });
        // Asking for user presets only makes sense with a file, so an empty path is refused then.
        // A path that is given must exist.
        ok = ok && (path.empty() ? f.lUserPresets == 0 : m_host.Model().FileExists(path));
        if (!ok) return YOTERROR_INVALIDARG;
        // 3. Kept for the trial applications.
        state.filter = f;
        state.validCount = 0;
        // Has to be read before the trials, which change item 8.
        state.currentColor = PresetItemValue(8);
    }
    // The colour a preset of colour setting 3 keeps: the current one, for a list read to find
    // presets by id (mode 2) as well, so that such a preset applies by id on a new binding.
    if (mode == 2) state.currentColor = PresetItemValue(8);
    // 4. A new reader of the driver's list with the caller's file laid over it.
    state.reader.reset();
    // The test of the mode comes first because filter may be null in mode 2.
    state.userPresetsOnly = mode == 1 && filter->lUserPresets != 0;
    if (!state.host) state.host = std::make_unique<YotPresetHost>(*this);
    state.reader = std::make_unique<CYotPresetTxt>(state.host.get(), path);
    // Stays false until the end, so after a failure in between IsListStale reports the list as
    // stale and a lookup by id reads it again.
    state.listRead = false;
    state.presets.clear();
    state.list.clear();
    if (state.reader->Load(true, true) != 0) return YOTERROR_PRESETLIST;
    // 5. The whole settings state, put back after the trials (7).
    Snapshot snapshot;
    std::int32_t rc = TakeSnapshot(snapshot);
    if (rc != 0) return rc == YOTERROR_PRINTER ? YOTERROR_OUTOFMEMORY : rc;
    // 6. Every preset tried as it is read.
    rc = ReadPresetList(*state.reader, *state.host, state.list, state.presets, [&](YotPresetEntry& preset) {
        // Tried with orientation 1 and no current source, so the source is searched for each
        // preset. A failure marks only this preset as unusable; the reading goes on. The settings
        // are not put back between trials, so each one starts from what the last one left.
        const std::int32_t applied = YotWorker([&] { return ApplyPreset(preset, 1, -1); });
        if (applied != 0) {
            preset.lValid = 0;
            preset.lUsable = 0;
        } else {
            preset.lUsable = 1;
        }
    });
    // Comes before the error check, so the settings are also put back when the list could not be
    // read to its end.
    RestoreSnapshot(snapshot);
    if (rc != 0) return rc;
    if (mode == 1 && state.filter.lPresetType == 10000) ChooseBestPreset(state);
    state.validCount = 0;
    for (YotPresetEntry& p : state.presets) {
        p.lPresetNumber = -1;
        if (!p.lValid) continue;
        ++state.validCount;
        // The number is the count of valid presets with a smaller id. Valid ids 30 and 10 get 1
        // and 0, and an invalid 20 keeps -1. Presets sharing an id share a number, and ByNumber
        // then returns the first.
        p.lPresetNumber = static_cast<std::int32_t>(std::count_if(
            state.presets.begin(), state.presets.end(),
            [&](const YotPresetEntry& o) { return o.lValid && o.lPresetID < p.lPresetID; }));
    }
    // 8. The count and the duplex state the list was read for.
    state.listRead = true;
    count = state.validCount;
    if (HasDuplexFeature()) {
        // Read after the settings were put back, so these are the caller's duplex values and not
        // those of the last trial.
        state.item70 = ReadDuplexItem(70);
        state.item71 = ReadDuplexItem(71);
    }
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::SelectPresetW(std::int32_t* count, const char16_t* path, YotPresetFilter* filter) {
    return PresetWorker([&](YotPresetState&) -> std::int32_t {
        if (!count) return YOTERROR_INVALIDARG;
        std::u16string text;
        // Stops at the zero or after 260 characters, so a longer path is cut. A null path gives
        // the empty text, which means that no caller's file is used.
        if (path)
            for (std::size_t i = 0; i < kPathChars && path[i] != 0; ++i) text.push_back(path[i]);
        return SelectPreset(*count, text, filter, filter ? 1 : 2);
    });
}

std::int32_t YotInstance::SelectPresetA(std::int32_t* count, const char* path, YotPresetFilter* filter) {
    return PresetWorker([&](YotPresetState&) -> std::int32_t {
        if (!count) return YOTERROR_INVALIDARG;
        std::string ansi;
        if (path)
            for (std::size_t i = 0; i < kPathChars && path[i] != 0; ++i) ansi.push_back(path[i]);
        std::u16string text;
        if (!AnsiToWideText(ansi, text)) text.clear();
        // Limited again after conversion, since the wide text need not be as long as the ANSI
        // text. A path that cannot be converted is treated like an empty one.
        if (text.size() > kPathChars) text.resize(kPathChars);
        return SelectPreset(*count, text, filter, filter ? 1 : 2);
    });
}

// Presets handed out -----------------------------------------------------------------------------------

bool YotInstance::IsListStale() {
    // Needs a list that was read to the end. With the duplex feature the list also becomes stale
    // when item 70 or 71 has changed, because the trials depended on them.
    YotPresetState& state = *m_pPresetState;
    if (!state.listRead) return true;
    return HasDuplexFeature() && (ReadDuplexItem(70) != state.item70 || ReadDuplexItem(71) != state.item71);
}

// Reads the list in mode 2 if it is stale. This replaces a selection made with a filter: listState
// is then 2, and access by number returns YOTERROR_NOTREADY until SelectPreset is called with a
// filter again.
std::int32_t YotInstance::EnsurePresetList() {
    YotPresetState& state = *m_pPresetState;
    if (!IsListStale()) return YOTERROR_NOERROR;
    std::int32_t count = 0;
    const YotPresetFilter none{};
    (void)state;
    return SelectPreset(count, std::u16string(), &none, 2);
}

std::int32_t YotInstance::FindPresetById(std::int32_t id, std::size_t& index) {
    const std::vector<YotPresetEntry>& presets = m_pPresetState->presets;
    // Tests lUsable and not lValid, so a preset the filter excluded can still be found by its id.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].lUsable && presets[i].lPresetID == id) {
            index = i;
            return YOTERROR_NOERROR;
        }
    return YOTERROR_NOTFOUND;
}

std::int32_t YotInstance::ApplyPresetCopy(std::size_t index, std::int32_t orientation) {
    YotPresetState& state = *m_pPresetState;
    // ApplyPreset works on a copy because it rewrites validity and best choice. Changing those in
    // the list would alter the numbers' meaning after a selection; only the alert texts are copied
    // back.
    YotPresetEntry copy = state.presets[index];
    // Passed on as the current source, so that it is kept if the preset allows it, unlike in the
    // trials.
    const std::int32_t source = PresetItemValue(1);
    // A failed application puts the settings back as they were before it.
    Snapshot snapshot;
    std::int32_t rc = TakeSnapshot(snapshot);
    if (rc != 0) return rc;
    rc = YotWorker([&] { return ApplyPreset(copy, orientation, source); });
    if (rc != 0) RestoreSnapshot(snapshot);
    CopyText(state.presets[index].szAlert, copy.szAlert);
    CopyText(state.presets[index].szAlertW, copy.szAlertW);
    // With the duplex feature every failure of the application is reported as a printer error,
    // whatever code ApplyPreset gave. A failed snapshot has already returned its own code.
    if (rc != 0 && HasDuplexFeature()) return YOTERROR_PRINTER;
    return rc;
}

namespace {

void Fill(YotPresetInfo& out, const YotPresetEntry& p) {
    // Clears the whole structure first, because CopyText leaves the bytes after the terminating
    // zero untouched.
    std::memset(&out, 0, sizeof out);
    out.lPresetID = p.lPresetID;
    CopyText(out.szName, p.szName);
    CopyText(out.szAlert, p.szAlert);
}

void Fill(YotPresetInfoW& out, const YotPresetEntry& p) {
    std::memset(&out, 0, sizeof out);
    out.lPresetID = p.lPresetID;
    CopyText(out.szName, p.szNameW);
    CopyText(out.szAlert, p.szAlertW);
}

// The first valid preset of a number.
const YotPresetEntry* ByNumber(const YotPresetState& state, std::int32_t number, std::size_t* index = nullptr) {
    // Validity is tested along with the number, and a number that matches nothing gives null with
    // index unchanged.
    for (std::size_t i = 0; i < state.presets.size(); ++i)
        if (state.presets[i].lValid && state.presets[i].lPresetNumber == number) {
            if (index) *index = i;
            return &state.presets[i];
        }
    return nullptr;
}

}  // namespace

std::int32_t YotInstance::GetPresetOfIndexA(YotPresetInfo* out, std::int32_t number) {
    return PresetWorker([&](YotPresetState& state) -> std::int32_t {
        // Access by number does not read a stale list again: a new reading without the caller's
        // filter would give up the numbering. The caller has to select again.
        if (state.listState != 1 || IsListStale()) return YOTERROR_NOTREADY;
        if (!out) return YOTERROR_INVALIDARG;
        const YotPresetEntry* p = ByNumber(state, number);
        if (!p) return YOTERROR_NOTFOUND;
        Fill(*out, *p);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::GetPresetOfIndexW(YotPresetInfoW* out, std::int32_t number) {
    return PresetWorker([&](YotPresetState& state) -> std::int32_t {
        if (state.listState != 1 || IsListStale()) return YOTERROR_NOTREADY;
        if (!out) return YOTERROR_INVALIDARG;
        const YotPresetEntry* p = ByNumber(state, number);
        if (!p) return YOTERROR_NOTFOUND;
        Fill(*out, *p);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::SetPresetOfIndex(std::int32_t number, std::int32_t orientation) {
    return PresetWorker([&](YotPresetState& state) -> std::int32_t {
        // Same conditions as for fetching by number, so a number is applied only while the
        // selection it came from still holds.
        if (state.listState != 1 || IsListStale()) return YOTERROR_NOTREADY;
        std::size_t index = 0;
        if (!ByNumber(state, number, &index)) return YOTERROR_NOTFOUND;
        return ApplyPresetCopy(index, orientation);
    });
}

std::int32_t YotInstance::GetPresetOfPresetIDA(YotPresetInfo* out, std::int32_t id) {
    return PresetWorker([&](YotPresetState& state) -> std::int32_t {
        // Tested before the list is ensured, since reading it means trying every preset.
        if (!out) return YOTERROR_INVALIDARG;
        std::int32_t rc = EnsurePresetList();
        if (rc != 0) return rc;
        std::size_t index = 0;
        if ((rc = FindPresetById(id, index)) != 0) return rc;
        Fill(*out, state.presets[index]);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::GetPresetOfPresetIDW(YotPresetInfoW* out, std::int32_t id) {
    return PresetWorker([&](YotPresetState& state) -> std::int32_t {
        if (!out) return YOTERROR_INVALIDARG;
        std::int32_t rc = EnsurePresetList();
        if (rc != 0) return rc;
        std::size_t index = 0;
        if ((rc = FindPresetById(id, index)) != 0) return rc;
        Fill(*out, state.presets[index]);
        return YOTERROR_NOERROR;
    });
}

std::int32_t YotInstance::SetPresetOfPresetID(std::int32_t id, std::int32_t orientation) {
    return PresetWorker([&](YotPresetState&) -> std::int32_t {
        // The list is ensured before the lookup because reading it replaces the entries, and the
        // index has to belong to the new list.
        std::int32_t rc = EnsurePresetList();
        if (rc != 0) return rc;
        std::size_t index = 0;
        if ((rc = FindPresetById(id, index)) != 0) return rc;
        return ApplyPresetCopy(index, orientation);
    });
}

}  // namespace kv::driverui
