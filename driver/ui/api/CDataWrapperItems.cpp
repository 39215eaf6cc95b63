// The settings wrapper's items: the value of an item now (or its default), the values it may
// take, and the paper and source facts the item engine reads, in the API's numbering and codes.
// A getter never changes the settings.
#include <algorithm>
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

// Source capability bits (capability word 1 of the model's source table).
constexpr std::uint32_t kCapSheetSet = 0x4000;
// GetSourceFlags turns these two bits into flags 4 and 8, which item 4 and the page geometry both
// read as a roll source.
constexpr std::uint32_t kCapRoll = 0x400000;
constexpr std::uint32_t kCapRoll2 = 0x40000;

// The engine's duplex state: 0 off, 2 and 3 the two duplex kinds of dmDuplex.
int DuplexState(const DriverDevMode& d) { return d.dmDuplex == 2 || d.dmDuplex == 3 ? d.dmDuplex : 0; }

// The option words of every source, or-ed.
std::uint32_t AllSourceOptions(CData& e) {
    // A source whose option word can't be read adds nothing to the mask and doesn't fail the call.
    // Items 13 and 18 use the result for their full lists.
    std::uint32_t mask = 0;
    for (std::uint16_t s = 0; s < e.SourceCount(); ++s) {
        std::uint32_t w = 0;
        if (e.GetSourceRollOption(s, &w)) mask |= w;
    }
    return mask;
}

// Appends each value whose bit is in mask, once, in table order.
template <std::size_t N>
void ByBits(std::vector<std::int32_t>& list, std::uint32_t mask, const std::pair<std::int32_t, std::uint32_t> (&table)[N]) {
    // Table order, not bit order, decides the output: with the rows {2,1}, {1,2}, {4,8} and mask 9
    // the list gains 2, then 4. Several rows may share one value, so the search keeps a second
    // matching bit from adding it again. Values already in the list stay and count for that
    // search.
    for (const auto& [value, bit] : table)
        if ((mask & bit) && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

std::int32_t CDataWrapperForYot::GetItemValue(std::int32_t item, std::int32_t& value, std::int32_t& extra, bool deflt,
                                              bool twoValues) {
    // Several branches of ItemValue return success without writing a value, so this preset is what
    // the caller then sees: -1 with code 0 means the item has no value in the current settings.
    value = -1;
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        // The flag must agree with the item in both directions: item 17 without twoValues is
        // refused, and so is item 1 with it.
        if (twoValues != (item == 17 || item == 22)) return YOTERROR_INVALIDARG;
        return ItemValue(item, value, extra, deflt);
    } catch (const CYotException& e) {
        // A branch may have written a value before a later engine call threw, as item 17 does with
        // its 1, so the preset is restored along with the error code.
        value = -1;
        return e.Code();
    } catch (const std::bad_alloc&) {
        value = -1;
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        value = -1;
        return YOTERROR_UNEXPECTED;
    }
}

// Needs a bound settings object and leaves exceptions to GetItemValue, which turns them into
// result codes. Most branches answer a request for the default with 11 before they read any
// setting.
std::int32_t CDataWrapperForYot::ItemValue(std::int32_t item, std::int32_t& value, std::int32_t& extra, bool deflt) {
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    const int source = d.wSourceIndex;
    const bool duplexFeature = e.TestModelFeature(3) != 0;
    auto noDefault = [&]() { return deflt ? std::int32_t(YOTERROR_NOTSUPPORTED) : std::int32_t(YOTERROR_NOERROR); };
    switch (item) {
    case 1:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = d.dmDefaultSource;
        return 0;
    case 2:
    case 20:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = d.dmPaperSize;
        return 0;
    case 4: {
        if (deflt) return YOTERROR_NOTSUPPORTED;
        std::int32_t flags = 0, alternative = 0;
        const std::int32_t rc = GetSourceFlags(d.dmDefaultSource, flags, alternative);
        if (rc != 0) return rc;
        // Either roll kind gives 2. A source with flags 2 and 4 (6 in all) answers 2, one with
        // only flag 1 answers 1.
        value = (flags & (4 | 8)) ? 2 : 1;
        return 0;
    }
    case 5:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = Item5Value();
        return 0;
    case 6:
        value = deflt ? 1 : d.dmCopies;
        return 0;
    case 7:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = d.dmOrientation == 1 ? 1 : d.dmOrientation == 2 ? 2 : -1;
        return 0;
    case 8:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // The settings count colour modes 0, 1, 2 while the API uses 2, 1, 4 for them. Item 50
        // relies on 1 being the answer for stored mode 1.
        value = d.wColorMode == 0 ? 2 : d.wColorMode == 1 ? 1 : d.wColorMode == 2 ? 4 : -1;
        return 0;
    case 9:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = static_cast<std::int32_t>(d.dmMediaType);
        return 0;
    case 10: {
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // The record of the current media and mode holds one quality word per colour mode, so the
        // stored colour mode picks which of the three is read. A colour mode outside 0 to 2, or a
        // word that can't be read, gives 10.
        const std::uint16_t record = e.FindMediaModeRecord(d.dwMediaId, d.wMediaModeId);
        std::uint32_t quality = 0;
        int ok = 0;
        switch (d.wColorMode) {
        case 1: ok = e.GetMediaModeWord3C_0(record, &quality); break;
        case 0: ok = e.GetMediaModeWord3C_1(record, &quality); break;
        case 2: ok = e.GetMediaModeWord3C_2(record, &quality); break;
        default: return YOTERROR_PRINTER;
        }
        if (!ok) return YOTERROR_PRINTER;
        // The quality is reported only while the engine's answer for it equals the mode word in
        // the DEVMODE. Otherwise the call still succeeds and the value stays -1.
        if (e.IsQualityAvailable(static_cast<int>(quality)) == d.wModeWord330) value = static_cast<std::int32_t>(quality);
        return 0;
    }
    case 11:
    case 12: {
        const std::int32_t v = ColorManagementValue(deflt);
        // Item 12 passes on the whole range, item 11 knows only 1 to 5: a result of 6 or 7 reads
        // as -1 there. ColorManagementChoices cuts the list of item 11 to the same range.
        value = item == 12 ? v : (v >= 1 && v <= 5 ? v : -1);
        return 0;
    }
    case 13: {
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // A source that fails this capability test has no value for the item, which is success
        // with -1, not an error.
        if (!e.TestSourceCaps(static_cast<std::uint16_t>(source), 0x4000 | 0x80000)) return 0;
        const std::uint32_t f = d.dwStateFlags472;
        // Bit 1 switches the options on, bit 4 selects the pair 4 and 5 over 2 and 3, and bit 2
        // selects the higher of the pair: flags 1 give 2, 3 give 3, 5 give 4, 7 give 5.
        // GetPageGeometry fetches the feed adjustment for 3 and 5, the values with bit 2 set.
        if (!(f & 1)) value = 1;
        else if (f & 4) value = (f & 2) ? 5 : 4;
        else value = (f & 2) ? 3 : 2;
        return 0;
    }
    case 14: {
        // The second roll kind counts here only on models with capability 0x200 in word D.
        const std::uint32_t roll = e.TestModelCapsD(0x200) ? (kCapRoll | kCapRoll2) : kCapRoll;
        if (!e.TestModelCapsA(0x8000) || !e.TestSourceCaps(static_cast<std::uint16_t>(source), roll) || d.wRollOption == 1)
            return 0;
        // Trim modes are stored from 0 and numbered from 1 in the API, so stored mode 0 is value
        // 1. That matches the 1 to n which ItemChoices lists for this item.
        value = deflt ? e.GetPaperDefaultTrimMode() + 1 : d.wTrimMode + 1;
        return 0;
    }
    case 15:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // For a source with this capability the answer is 1 whatever the quality flag says.
        if (e.TestSourceCaps2(static_cast<std::uint16_t>(source), 0x200)) value = 1;
        else value = (d.dwQualityFlags & 4) ? 2 : 1;
        return 0;
    case 16:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // The negative layouts follow value = 1 - wLayout, so -3 gives 4. Layout 0 and other
        // unlisted numbers read as -1.
        switch (d.wLayout) {
        case -4: value = 5; break;
        case -3: value = 4; break;
        case -2: value = 3; break;
        case -1: value = 2; break;
        case 1: value = 1; break;
        default: value = -1;
        }
        return 0;
    case 17:
        value = 1;
        // The second value starts as the full set of allowed layout bits, and a request for the
        // default ends with that set and value 1.
        extra = static_cast<std::int32_t>(e.GetAllowedLayoutBits());
        if (deflt) return 0;
        if (d.wLayout < 0) {
            // Bit 1 wins when both flag bits are set. With neither set the value stays 1, although
            // the layout is negative.
            if (d.dwLayoutFlags880 & 1) value = 2;
            else if (d.dwLayoutFlags880 & 2) value = 3;
            // The low 16 bits of dwLayout876 are taken out of the allowed set: allowed 0xF with
            // 0x5 stored leaves 0xA.
            extra &= ~static_cast<std::int32_t>(d.dwLayout876 & 0xFFFF);
        }
        return 0;
    case 18:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // Here the set bit means 1 and the clear bit 2, the reverse of items 27 and 90.
        value = (d.dwStateFlags468 & 256) ? 1 : 2;
        return 0;
    case 19:
        // The source's default class is not read by the engine: no default here.
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = d.wRollOption == 0 ? 1 : d.wRollOption == 1 ? 2 : -1;
        return 0;
    case 22:
        // Item 22 succeeds with value -1 and a zero second value. The extra is cleared so that the
        // caller doesn't read back what it passed in.
        extra = 0;
        return 0;
    case 23: case 24: case 25: case 26:
        return 0;
    case 27:
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = (d.dwStateFlags468 & 64) ? 2 : 1;
        return 0;
    case 50: {
        // Asking for a default is an invalid argument (5) here, where most other items answer 11.
        if (deflt) return YOTERROR_INVALIDARG;
        value = 1;
        // The item 8 branch is reused with value as its scratch space. Whatever is not stored
        // colour mode 1 ends with 1, so value has to be overwritten again before the return.
        if (ItemValue(8, value, extra, false) != 0 || value != 1) {
            value = 1;
            return 0;
        }
        const int type = d.wColorManagement, sub = d.wColorControlMode;
        // With management type 0 the control mode decides: 3 gives 2, 6 and 10 give 4, 8 and 9
        // give 5, the rest 3. With another type only type 4 or control mode 3 gives 2, and all
        // else gives 1.
        if (type == 0) value = sub == 3 ? 2 : (sub == 6 || sub == 10) ? 4 : (sub == 8 || sub == 9) ? 5 : 3;
        else value = (type == 4 || sub == 3) ? 2 : 1;
        return 0;
    }
    case 70:
        // The feature test comes before the default test, so a model without duplex answers 5 even
        // when asked for a default. Items 71 and 90 keep the same order.
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        if (deflt) return YOTERROR_NOTSUPPORTED;
        // The engine's duplex state: 0 off, 2 and 3 the two duplex kinds; kind 1 is no state.
        switch (e.GetDuplexKind()) {
        case 0: value = 1; break;
        case 2: value = 2; break;
        case 3: value = 3; break;
        default: value = -1; break;
        }
        return 0;
    case 71: {
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        if (deflt) return YOTERROR_NOTSUPPORTED;
        const int option = e.GetDuplexOption();
        // An option other than 1 or 2 is reported as a failure of the settings object (10), unlike
        // item 70, which answers an unlisted kind with -1.
        if (option != 1 && option != 2) return YOTERROR_PRINTER;
        value = option;
        return 0;
    }
    case 72: {
        if (deflt) return YOTERROR_NOTSUPPORTED;
        const int unit = e.GetDuplexUnitInfo();
        value = unit == 0 ? 1 : unit == 1 ? 2 : -1;
        return 0;
    }
    case 90:
        if (!duplexFeature) return YOTERROR_INVALIDARG;
        if (deflt) return YOTERROR_NOTSUPPORTED;
        value = (d.dwStateFlags456 & 256) ? 2 : 1;
        return 0;
    case 150: {
        if (deflt) return YOTERROR_NOTSUPPORTED;
        const std::uint32_t bits = e.GetModeBits();
        // Only the two lowest mode bits are passed on, so the value lies between 0 and 3.
        value = static_cast<std::int32_t>(bits & 3u);
        return 0;
    }
    case 210:
        // Items 210 and 230 don't look at the default request: they return the current setting
        // either way.
        value = d.wUiLanguage;
        return 0;
    case 230:
        value = d.wSpecialPaperMode == 1 ? 2 : 1;
        return 0;
    case 110:
        // Gamma is not read through the API by this wrapper.
        return YOTERROR_NOTSUPPORTED;
    default:
        (void)noDefault;
        return YOTERROR_INVALIDARG;
    }
}

// Maps the stored pair of management type and control mode to the API's numbers 1 to 7, or -1 for
// a pair it doesn't know. It reports failure by throwing, so it must be called under a handler
// such as the one in GetItemValue.
std::int32_t CDataWrapperForYot::ColorManagementValue(bool deflt) {
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    if (d.wColorMode != 1) return 1;  // item 8 is not colour
    int type = d.wColorManagement, sub = d.wColorControlMode;
    if (deflt) {
        // The engine's default pair: the fitting mode entry's colour management and sub-mode.
        std::uint16_t management = 0, control = 0;
        // When no mode entry fits there is no default pair, and the exception reaches the caller
        // of GetItemValue as code 11.
        if (!e.FindModeEntryValues(&management, &control)) throw CYotException(YOTERROR_NOTSUPPORTED);
        type = static_cast<std::int16_t>(management);
        sub = static_cast<std::int16_t>(control);
    }
    // Types 2 and 4 settle the answer by themselves. The control mode is looked at only for type
    // 0.
    if (type == 2) return 4;
    if (type == 4) return 2;
    if (type != 0) return -1;
    switch (sub) {
    case 3: return 2;
    case 6: return 3;
    case 8: return 6;
    case 10: return 7;
    case 0: case 1: case 2: case 4: case 5: case 14: {
        std::vector<std::int32_t> now;
        // These control modes count as 5 only while 5 is among the choices that fit now, else as
        // 1, so the value reported is one the list contains. The current choices are used even
        // when the default was asked for.
        if (ColorManagementChoices(12, now, false) != YOTERROR_NOERROR) throw CYotException(YOTERROR_PRINTER);
        return std::find(now.begin(), now.end(), 5) != now.end() ? 5 : 1;
    }
    default: return -1;
    }
}

std::int32_t CDataWrapperForYot::ColorManagementChoices(std::int32_t item, std::vector<std::int32_t>& list, bool all) {
    // Appends to the list it is given, so callers pass an empty one. With management bit 2 and
    // control bits 1 and 64 the list grows to 1, 4, 5, 3 and ends as 1, 3, 4, 5. Without
    // management bit 2 both 4 and 5 are gone and 1, 3 remain.
    CData& e = *m_pData;
    // 1. The list starts with 1; now, outside colour, it stays 1.
    list.push_back(1);
    if (!all && e.GetDevModeBlock()->wColorMode != 1) return YOTERROR_NOERROR;
    // 2. The colour-management mask: 4 (automatic photo correction), 2 (no colour adjustment).
    static const std::pair<std::int32_t, std::uint32_t> kManagement[] = {{4, 2}, {2, 256}};
    ByBits(list, all ? e.GetAllMediaColorManagementBits() : e.GetMediaColorManagementBits(), kManagement);
    // 3. The colour-control mask.
    static const std::pair<std::int32_t, std::uint32_t> kControl[] = {
        {5, 1}, {5, 2}, {5, 4}, {5, 0x4000}, {5, 16}, {5, 32}, {2, 8}, {3, 64}, {7, 1024}, {6, 256}};
    // Six different control bits stand for value 5 and ByBits adds it once. Value 2 can come from
    // this mask or from the management mask.
    ByBits(list, all ? e.GetAllMediaColorControlBits() : e.GetMediaColorControlBits(), kControl);
    // 4. Without 4 there is no 5; 5. item 11 keeps 1..5; sorted, each value once.
    if (std::find(list.begin(), list.end(), 4) == list.end()) list.erase(std::remove(list.begin(), list.end(), 5), list.end());
    if (item == 11) list.erase(std::remove_if(list.begin(), list.end(), [](std::int32_t v) { return v < 1 || v > 5; }), list.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return YOTERROR_NOERROR;
}

// A chain of tests in which the first that applies decides: source, model, paper class, then the
// layout flag. Changing the order changes the answer for settings that meet more than one of them.
std::int32_t CDataWrapperForYot::Item5Value() {
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    const auto source = static_cast<std::uint16_t>(d.wSourceIndex);
    // 1. The source decides.
    if (e.TestSourceCaps2(source, 0x100) || e.TestSourceCaps(source, 0x20000)) return 1;
    // 2. The model decides.
    if (e.TestModelCapsA(0x800000)) return 2;
    // 3. A model paper with capability 0x400: its layout class.
    const bool duplexLayout = e.IsDuplexOn() && (d.dwBindingFlags & (4 | 32));
    // The paper class is passed over only when the model has capability 0x4000 in word E and
    // duplex is on with binding flag 4 or 32. In other cases it is consulted.
    if (!e.TestModelCapsE(0x4000) || !duplexLayout) {
        const auto paper = static_cast<std::uint16_t>(d.wPaperIndex);
        // The cast turns an index of -1 into 65535, so the comparison with the paper count has to
        // come before the capability lookup.
        if (paper < e.PaperCount() && e.HasPaperCapability(paper, 0x400)) {
            std::uint32_t cls = 0;
            if (!e.GetPaperClass(paper, &cls)) throw CYotException(YOTERROR_UNEXPECTED);
            // Class 1 gives 2. Classes 0 and 3 leave the decision to the layout flag below, and
            // other classes give 1.
            if (cls == 1) return 2;
            if (cls != 0 && cls != 3) return 1;
        }
    }
    // 4. The layout flag.
    if (d.dwLayoutFlags884 & 2) {
        // With the layout flag set the answer is 2 unless model, source and media all pass these
        // tests, which brings it back to 1.
        if (e.TestModelCapsD(0x200) && e.TestSourceCaps(source, kCapRoll2) && e.TestSourceCaps2(source, 4 | 16) &&
            e.TestMediaFlags08(e.GetCurrentMediaTypeIndex(), 0x200000))
            return 1;
        return 2;
    }
    return 1;
}

// Callers must preset alternative, because it is written only when a compatible source is found
// and its id can be read. GetPageGeometry passes -1, item 4 passes 0.
std::int32_t CDataWrapperForYot::GetSourceFlags(std::int32_t binId, std::int32_t& flags, std::int32_t& alternative) {
    if (!m_pData) return YOTERROR_NOTREADY;
    CData& e = *m_pData;
    const int index = e.FindSourceById(binId);
    if (index < 0) return YOTERROR_INVALIDARG;
    const auto s = static_cast<std::uint16_t>(index);
    for (std::uint16_t j = 0; j < e.SourceCount(); ++j) {
        // The search ends at the first compatible source in table order, whether or not its id
        // could be read.
        if (j == s || !e.AreSourcesCompatible(s, j)) continue;
        std::int32_t id = 0;
        if (e.GetSourceId(j, &id)) alternative = id;
        break;
    }
    // The base is 2 or 1 and the other flags are added to it: a source with capabilities 0x4000
    // and 0x400000 yields 6.
    flags = e.TestSourceCaps(s, kCapSheetSet) ? 2 : 1;
    if (e.TestSourceCaps(s, kCapRoll)) flags |= 4;
    if (e.TestSourceCaps(s, kCapRoll2)) flags |= 8;
    if (e.TestSourceCaps2(s, 0x400)) flags |= 0x400;
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::GetPaperFlags(std::int32_t code, std::int32_t& flags) {
    if (!m_pData) return YOTERROR_NOTREADY;
    CData& e = *m_pData;
    // The engine's kind bits 1, 2, 4, 8 become 0x200, 0x400, 0x800, 0x1000. An unknown code is not
    // an error here, since only a missing settings object makes this method fail.
    const std::uint32_t kind = e.GetPaperKindBits(code);
    flags = 0;
    if (kind & 1) flags |= 0x200;
    if (kind & 2) flags |= 0x400;
    if (kind & 4) flags |= 0x800;
    if (kind & 8) flags |= 0x1000;
    const int paper = e.FindModelPaperByCode(code);
    // A code without a model paper has a negative index, which must not reach the cast, so the
    // capability test depends on the first condition.
    if (paper >= 0 && e.HasPaperCapability(static_cast<std::uint16_t>(paper), 0x4000)) flags |= 0x100;
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::GetMediaFlags(std::int32_t mediaId, std::int32_t& flags) {
    if (!m_pData) return YOTERROR_NOTREADY;
    CData& e = *m_pData;
    flags = 0;
    for (std::uint16_t i = 0; e.IsModelMediaIndex(i); ++i) {
        std::uint32_t number = 0;
        // Media whose number can't be read are skipped, and the first entry with the id decides
        // the flags. When none matches, the result is 5 with flags at 0.
        if (!e.GetMediaNumber(i, &number) || number != static_cast<std::uint32_t>(mediaId)) continue;
        if (e.TestMediaFlags08(i, 0x10000000)) flags |= 0x100;
        return YOTERROR_NOERROR;
    }
    return YOTERROR_INVALIDARG;
}

std::int32_t CDataWrapperForYot::GetPaperSize(std::int32_t code, std::int32_t& width, std::int32_t& height) {
    if (!m_pData) return YOTERROR_NOTREADY;
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    if (code == -1) code = d.dmPaperSize;
    std::int32_t flags = 0;
    // The result code can be ignored, because the only failure of GetPaperFlags is a missing
    // settings object and that was ruled out above.
    GetPaperFlags(code, flags);
    std::int64_t w = 0, h = 0, perInch = 360;
    if (flags & 0x800) {
        // A user-definable code takes its size from the DEVMODE, in 0.1 mm (254 per inch) or in
        // 1/100 inch, depending on the unit's lowest bit.
        w = d.dwUserPaperWidth;
        h = d.dwUserPaperHeight;
        perInch = (d.wUserPaperUnit & 1) ? 254 : 100;
    } else {
        const int paper = e.FindModelPaperByCode(code);
        if (paper < 0) return YOTERROR_INVALIDARG;
        std::int32_t extent[2] = {};
        // Model paper extents are in 1/360 inch, width first, which is the preset of perInch. The
        // qualified name calls the version of CCfgDat itself.
        if (!e.CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(paper), extent, sizeof extent)) return YOTERROR_INVALIDARG;
        w = extent[0];
        h = extent[1];
    }
    // Converts to 0.1 mm, and adding half the divisor rounds positive sizes to nearest: 2976 units
    // of 1/360 inch give 2100, and 850 of 1/100 inch give 2159. The 64-bit products leave room for
    // large stored sizes, and the range is checked before narrowing.
    std::int64_t cw = (w * 254 + perInch / 2) / perInch, ch = (h * 254 + perInch / 2) / perInch;
    if (cw > INT32_MAX || ch > INT32_MAX || cw < INT32_MIN || ch < INT32_MIN) return YOTERROR_LIMIT;
    // The current user-defined size within the current source's user-size limits.
    if (flags & 0x800) {
        std::int32_t lo[2] = {}, hi[2] = {};
        // Limits of zero mean that the source takes no user-defined size, and clamping to them
        // would reduce the paper to nothing. In that case, or when the limits can't be read, the
        // size stays as converted.
        if (GetUserPaperLimits(lo, hi) == 0 && lo[0] && lo[1] && hi[0] && hi[1]) {
            cw = std::clamp<std::int64_t>(cw, lo[0], hi[0]);
            ch = std::clamp<std::int64_t>(ch, lo[1], hi[1]);
        }
    }
    width = static_cast<std::int32_t>(cw);
    height = static_cast<std::int32_t>(ch);
    return YOTERROR_NOERROR;
}

std::int32_t CDataWrapperForYot::GetItemChoices(std::int32_t item, std::vector<std::int32_t>& list, std::int32_t& extra,
                                                bool all) {
    list.clear();
    try {
        if (!m_pData) return YOTERROR_NOTREADY;
        const std::int32_t rc = ItemChoices(item, list, extra, all);
        // The list survives only with code 0 or 11, so a caller that gets another error doesn't
        // also receive values.
        if (rc != 0 && rc != YOTERROR_NOTSUPPORTED) list.clear();
        return rc;
    } catch (const CYotException& e) {
        list.clear();
        return e.Code();
    } catch (const std::bad_alloc&) {
        list.clear();
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        list.clear();
        return YOTERROR_UNEXPECTED;
    }
}

std::int32_t CDataWrapperForYot::ItemChoices(std::int32_t item, std::vector<std::int32_t>& list, std::int32_t& extra, bool all) {
    CData& e = *m_pData;
    const DriverDevMode& d = *e.GetDevModeBlock();
    // An engine list asked twice: its length, then that many entries.
    auto twice = [&](auto query, auto zero) -> std::int32_t {
        using T = decltype(zero);
        // The first call with a null buffer returns the count, the second fills the buffer. If the
        // two counts differ the entries can't be relied on and the result is 10. An empty list
        // needs no second call.
        const std::uint32_t n = query(static_cast<T*>(nullptr));
        std::vector<T> values(n);
        if (n != 0 && query(values.data()) != n) return YOTERROR_PRINTER;
        for (T v : values) list.push_back(static_cast<std::int32_t>(v));
        return YOTERROR_NOERROR;
    };
    switch (item) {
    case 1:
        return all ? twice([&](std::uint16_t* p) { return e.GetAllSourceIds(p); }, std::uint16_t{})
                   : twice([&](std::uint16_t* p) { return e.GetUsableSourceIds(p); }, std::uint16_t{});
    case 2:
        return all ? twice([&](std::uint32_t* p) { return e.GetAllPaperCodes(p); }, std::uint32_t{})
                   : twice([&](std::uint32_t* p) { return e.GetUsablePaperCodes(p); }, std::uint32_t{});
    case 20:
        return all ? twice([&](std::uint32_t* p) { return e.GetAllPaperCodesWithUser(p); }, std::uint32_t{})
                   : twice([&](std::uint32_t* p) { return e.GetUsablePaperCodesWithUser(p); }, std::uint32_t{});
    case 9:
        return all ? twice([&](std::uint32_t* p) { return e.GetAllMediaTypeIds(p); }, std::uint32_t{})
                   : twice([&](std::uint32_t* p) { return e.GetUsableMediaTypeIds(p); }, std::uint32_t{});
    case 4: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{1, 1}, {2, 2}};
        ByBits(list, all ? e.GetRollKindMaskAll() : e.GetRollKindMaskNow(), kBits);
        return 0;
    }
    case 6:
        if (all) return YOTERROR_INVALIDARG;
        // The item's value is dmCopies, but the list holds just the numbers 1 and 9999, not each
        // count between them. A request for all values is refused.
        list = {1, 9999};
        return 0;
    case 7:
        list = {1, 2};
        return 0;
    case 8: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{2, 1}, {1, 2}, {4, 8}};
        ByBits(list, all ? e.GetAvailableColorModes() : e.GetColorModesForSource(), kBits);
        return 0;
    }
    case 19: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{1, 1}, {2, 2}};
        std::uint32_t mask = 0;
        if (all) {
            for (std::uint16_t s = 0; s < e.SourceCount(); ++s) {
                std::uint32_t w = 0;
                if (e.GetSourceRollMode(s, &w)) mask |= w;
            }
        } else {
            std::uint32_t w = 0;
            if (e.GetSourceRollMode(static_cast<std::uint16_t>(d.wSourceIndex), &w)) mask = w;
            // This paper flag takes value 2 away: a source mask of 3 then leaves only 1.
            if (d.dwPaperFlags888 & 1) mask &= ~2u;
        }
        ByBits(list, mask, kBits);
        return 0;
    }
    case 22: case 23: case 24: case 25: case 26:
        return 0;
    case 10: {
        // The scan leaves its results in members, so each request replaces those of the last one.
        // Extended numbers aren't needed for this list and are switched off first.
        m_bScanExtended = false;
        const std::int32_t rc = ScanQualities(all);
        if (rc == 0) list = m_vScanQualities;
        return rc;
    }
    case 13: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{2, 1}, {3, 2}, {4, 8}, {5, 16}};
        ByBits(list, all ? AllSourceOptions(e) : e.GetSourceOptionMaskNow(), kBits);
        // Value 1, the state with the options off, is offered only when the mask yields something
        // else to choose: mask 9 gives 1, 2, 4, and mask 0 an empty list.
        if (!list.empty()) list.insert(list.begin(), 1);
        return 0;
    }
    case 14: {
        // 1..n over the model's trim margin sets.
        if (!all && (!e.TestModelCapsA(0x8000) || !e.IsRollTrimAvailable() || d.wRollOption == 1)) return 0;
        std::uint32_t n = 0;
        // The values are the stored trim modes plus one, as in ItemValue.
        if (!e.GetTrimCount(&n)) return YOTERROR_PRINTER;
        for (std::uint32_t v = 1; v <= n; ++v) list.push_back(static_cast<std::int32_t>(v));
        return 0;
    }
    case 16: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{2, 1}, {3, 2}, {4, 4}, {5, 8}};
        list.push_back(1);
        // For the full list it is all or nothing: 1 to 5 when the model has papers of the other
        // kind, else 1 alone.
        ByBits(list, all ? (e.HasPaperOfOtherKind() ? 15u : 0u) : e.GetLayoutStepMaskNow(), kBits);
        return 0;
    }
    case 17: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{2, 2}, {3, 1}};
        std::uint32_t mask = 0;
        if (all) mask = e.HasPaperOfOtherKind() ? 3u : 0u;
        else mask = (d.wLayout < 1 && e.IsLayoutResetNeeded() != 1) ? 3u : 0u;
        // The mask is 0 or 3, so the list ends as 1 alone or as 1, 2, 3. The sort moves the 1,
        // which is appended last, to the front.
        ByBits(list, mask, kBits);
        list.push_back(1);
        std::sort(list.begin(), list.end());
        if (!all) extra = static_cast<std::int32_t>(e.GetAllowedLayoutBits());
        return 0;
    }
    case 18: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{1, 1}, {2, 2}};
        // Reads the same option masks as item 13, but only bits 1 and 2 matter here.
        ByBits(list, all ? AllSourceOptions(e) : e.GetSourceOptionMaskNow(), kBits);
        return 0;
    }
    case 21: {
        if (!all && e.TestModelFeature(3) && DuplexState(d) == 3) return 0;
        std::uint32_t n = 0;
        if (!e.GetFavoriteCount(&n)) return 0;
        // Walks from the last entry to the first, so the list is in reverse table order. Testing
        // before the decrement ends the unsigned loop at 0 and also covers an empty table. Entries
        // without a readable code are left out.
        for (std::uint32_t i = n; i-- > 0;) {
            std::uint32_t id = 0;
            if (e.GetFavoriteCode(static_cast<std::uint16_t>(i), &id)) list.push_back(static_cast<std::int32_t>(id));
        }
        return 0;
    }
    case 27: {
        bool offered = false;
        if (all) {
            for (std::uint16_t s = 0; s < e.SourceCount() && !offered; ++s) {
                std::int32_t id = 0;
                offered = e.GetSourceId(s, &id) && e.IsSource4000(id);
            }
        } else {
            // Offered now only while the roll options of item 13 are off (bit 1 clear) and item 18
            // reads 2 (bit 256 clear).
            offered = e.IsSource4000(d.dmDefaultSource) && !(d.dwStateFlags472 & 1) && !(d.dwStateFlags468 & 256);
        }
        if (offered) list = {1, 2};
        return 0;
    }
    case 90: {
        if (!e.TestModelFeature(3)) return YOTERROR_INVALIDARG;
        bool offered = false;
        if (all) {
            for (std::uint16_t s = 0; s < e.SourceCount() && !offered; ++s) offered = !e.TestSourceCaps(s, 0x800000);
        } else {
            // A source with this capability bit still gets both values when the duplex state is 3
            // and the page is landscape.
            offered = !e.TestSourceCaps(static_cast<std::uint16_t>(d.wSourceIndex), 0x800000) ||
                      (DuplexState(d) == 3 && d.dmOrientation == 2);
        }
        if (offered) list = {1, 2};
        return 0;
    }
    case 230:
        if (!e.TestModelCapsE(0x400000)) return 0;
        // Value 2 is offered now only with duplex off, the special paper mode available and a
        // duplex unit state other than 0. Otherwise 1 remains as the single choice.
        if (all || (DuplexState(d) == 0 && e.IsSpecialPaperModeAvailable() && e.GetDuplexUnitInfo() != 0)) list = {1, 2};
        else list = {1};
        return 0;
    case 5: {
        static const std::pair<std::int32_t, std::uint32_t> kBits[] = {{1, 1}, {2, 2}};
        ByBits(list, all ? e.GetBorderlessMaskAll() : e.GetBorderlessMaskNow(), kBits);
        return 0;
    }
    case 11: case 12:
        return ColorManagementChoices(item, list, all);
    default:
        return YOTERROR_INVALIDARG;
    }
}

}  // namespace kv::driverui
