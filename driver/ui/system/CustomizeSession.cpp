// The customisation interface: sessions, the size protocol and the item operations. Every
// failure is a result code; nothing is written back to the printer (the caller fetches the
// DEVMODE and uses it).
#include "driver/ui/system/CustomizeSession.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/MonitorLaunch.h"
#include "driver/ui/system/UiHelpers.h"

using kv::driverui::CData;

namespace kv::driversystem {

namespace {

using Bits = CData::Bits;

// Bits of State456 behind kItemFlag40 and kItemReverseOrder; GetItemValue and WriteItem must use
// the same ones.
constexpr std::uint32_t kFlagAOption40 = 0x40, kFlagAReverse = 0x80;
// The two source bits work in opposite senses: duplex needs kSourceDuplex set, while
// kSourceNoLayout set rules the layouts out.
constexpr std::uint32_t kSourceDuplex = 0x100000, kSourceNoLayout = 4096;
constexpr int kColorNameIds[2] = {17019, 17018};  // "Grayscale", "Color"
constexpr int kQualityNameBase = 1400, kMediaNameBase = 1100;
constexpr std::size_t kTextChars = 4097;

// A range keeps its two bounds in values, and ValuesOut copies them out like a list. Copies
// therefore gives the two numbers 1 and 9999, with no mark that they are bounds.
ValueList Range(std::int32_t lo, std::int32_t hi) { return {true, {lo, hi}}; }
ValueList Values(std::initializer_list<std::int32_t> v) { return {false, v}; }

// -1 stands for no usable source. Callers must test for it before casting to 16 bits, where it
// would become 65535.
int CurrentSource(CData& d) {
    const int s = d.GetSourceIndex();
    return s >= 0 && s < d.SourceCount() ? s : -1;
}

bool SourceHas(CData& d, int source, std::uint32_t caps) {
    return source >= 0 && d.TestSourceCaps(static_cast<std::uint16_t>(source), caps);
}

bool HasDuplexKind(CData& d, int kind) { return d.TestModelFeature(kind) != 0; }

// The current media's entry in the media list (0 when it is not listed).
std::uint16_t CurrentMediaEntry(CData& d) {
    const int m = d.FindMediaById(d.GetCurrentMediaId());
    return static_cast<std::uint16_t>(m < 0 ? 0 : m);
}

bool CurrentPaperIsSquare(CData& d) { return d.IsSquarePaper(d.GetPaperSize()) != 0; }

// A paper from the list is asked first, then a selected user paper. If neither applies, the paper
// does not stand in the way of duplex.
bool CurrentPaperAllowsDuplex(CData& d, int kind) {
    const int paper = d.GetPaperIndex();
    if (paper >= 0 && paper < d.PaperCount()) return d.PaperAllowsDuplexKind(static_cast<std::uint16_t>(paper), kind) != 0;
    if (d.IsUserPaperSelected()) return d.UserPaperAllowsDuplexKind(d.GetUserPaperIndex(), kind) != 0;
    return true;
}

// The status monitor runs for the printer: its switch synchronised to 0, or without a switch the
// monitor program installed.
bool StatusMonitorActive(CustomizeSession& s) {
    DWORD value = 0;
    if (GetSTMSetting(s.printer.get(), *s.data, &value)) return value == 0;
    StmLaunch launch;
    const int kind = BuildStmLaunchCommand(launch, s.printer.get(), 5, nullptr, *s.data);
    return kind == 3 || kind == 4;
}

bool DuplexAvailable(CData& d) { return HasDuplexKind(d, 1) || HasDuplexKind(d, 2); }

// Layouts 1 and 2 (pages per sheet): a source without the no-layout capability and a paper of
// another kind than 2 and 3.
bool LayoutsOffered(CData& d) {
    // One source without the bit is enough, and the loop stops there. With no sources at all the
    // layouts are not offered.
    bool source = false;
    for (std::uint16_t i = 0; i < d.SourceCount() && !source; ++i) source = !d.TestSourceCaps(i, kSourceNoLayout);
    return source && d.HasPaperOfOtherKind();
}

// LayoutsOffered asks what the model can do with some source and paper; this asks about the
// settings as they stand. The current source must lack the no-layout bit, neither the paper's code
// nor its attribute may be 2 or 3, duplex kind 3 must not be in use, and the paper must not be
// square.
bool LayoutsOfferedNow(CData& d) {
    const int s = CurrentSource(d);
    if (s < 0 || SourceHas(d, s, kSourceNoLayout)) return false;
    const std::uint32_t code = d.GetCurrentPaperCode(), attribute = d.GetCurrentPaperAttribute();
    if (code == 2 || code == 3 || attribute == 2 || attribute == 3) return false;
    if (HasDuplexKind(d, 3) && d.GetDuplexKind() == 3) return false;
    return !CurrentPaperIsSquare(d);
}

// The page's orientation goes with its longer printable side.
bool OrientationFitsPage(CData& d, bool equalInPortrait) {
    // The area is taken as left, top, right, bottom. For {0, 0, 2000, 3000} the width is 2000 and
    // the length 3000, so the page fits in portrait and not in orientation 2. Equal sides do not
    // fit orientation 2, and fit portrait just when equalInPortrait is set.
    std::int32_t size[2] = {};
    std::int32_t rect[4] = {};
    d.GetPageArea(size, rect, 0);
    const std::int32_t width = rect[2] - rect[0], length = rect[3] - rect[1];
    if (d.GetOrientation() == 2) return length < width;
    return width < length || (equalInPortrait && width == length);
}

std::uint32_t SourceCollateKind(CData& d, int source) {
    std::uint32_t caps = 0;
    if (source < 0 || !d.GetSourceCaps(static_cast<std::uint16_t>(source), &caps)) return 0;
    // The low byte packs two kinds: the low four bits for collating and the high four for reverse
    // order. 0x43 means collating always on (3) and reverse order always off (4). Without a source
    // the result 0 makes AddKindValues offer both values.
    return caps & 0xFF;
}

// Kinds 3 (always on) and 4 (always off) fix the value; others offer both.
void AddKindValues(std::uint32_t kind, bool& off, bool& on) {
    // The flags are set here and not cleared, so calls for several sources add up: one source of
    // kind 3 and one of kind 4 together offer both values.
    if (kind == 3) on = true;
    else if (kind == 4) off = true;
    else off = on = true;
}

ValueList FromFlags(bool off, bool on) {
    ValueList list;
    if (off) list.values.push_back(0);
    if (on) list.values.push_back(1);
    return list;
}

// Without current, the list follows from the model's duplex kinds alone. With current, 0 is always
// there, and 1 and 2 are added when source, media and paper all allow that kind. Kind 1 also needs
// the status monitor to be active.
ValueList DuplexValues(CustomizeSession& s, bool current) {
    CData& d = *s.data;
    ValueList list = Values({0});
    if (!current) {
        for (int k = 1; k <= 2; ++k)
            if (HasDuplexKind(d, k)) list.values.push_back(k);
        return list;
    }
    if (HasDuplexKind(d, 3) && d.GetDuplexKind() == 3) return list;
    const int source = CurrentSource(d);
    // SourceHas is false for source -1, so the casts of source below work on a valid index.
    if (!SourceHas(d, source, kSourceDuplex) || d.GetLayout() < 0 || CurrentPaperIsSquare(d)) return list;
    const std::uint16_t media = CurrentMediaEntry(d);
    if (HasDuplexKind(d, 1) && StatusMonitorActive(s) && d.MediaAllowsDuplexKind(media, 1) &&
        d.SourceAllowsDuplexKind(static_cast<std::uint16_t>(source), 1) && CurrentPaperAllowsDuplex(d, 1))
        list.values.push_back(1);
    if (HasDuplexKind(d, 2) && d.SourceAllowsDuplexKind(static_cast<std::uint16_t>(source), 2) &&
        d.MediaAllowsDuplexKind(media, 2) && CurrentPaperAllowsDuplex(d, 2))
        list.values.push_back(2);
    return list;
}

ValueList ColorValues(CData& d, unsigned item, bool current) {
    // One bit per mode: 0x1 gives value 0, 0x2 gives value 1 and 0x8 gives value 2. Available
    // modes of 0xB thus list 0, 1 and 2 for kItemColorMode, but 0 and 1 for kItemColorText.
    std::uint32_t bits = d.GetAvailableColorModes();
    if (current && item == kItemColorText) {
        // Starts at 0, so that no mode is left in the list if the call does not fill it.
        std::uint32_t entry = 0;
        d.GetEntryColorModes(d.GetCurrentMediaIndex(), &entry);
        bits &= entry;
    } else if (current) {
        const std::uint16_t record = d.GetCurrentMediaIndex();
        // The current quality mode as a bit: mode 2 gives 0x4, which is then looked up in the
        // media's flags for each colour.
        const std::uint32_t mode = 1u << d.GetQualityMode();
        auto allowed = [&](int colour) {
            return (static_cast<std::uint32_t>(d.GetQualityLevelFlags(d.GetCurrentMediaId(), colour)) & mode) != 0;
        };
        // Value 0 can fall to either of two media flags or to the quality, value 1 to the quality
        // alone. The 0x8 bit is not narrowed here.
        if (d.TestMediaFlags08(CurrentMediaEntry(d), 128) || d.HasMediaFlag(record, 32) || !allowed(0)) bits &= ~0x1u;
        if (!allowed(1)) bits &= ~0x2u;
    }
    ValueList list;
    if (bits & 0x1) list.values.push_back(0);
    if (bits & 0x2) list.values.push_back(1);
    if (item == kItemColorMode && (bits & 0x8)) list.values.push_back(2);
    return list;
}

// The list and the result are separate answers: an empty list with kCustomizeOk means that the
// item is known but has no value to offer at present.
ValueList ItemValues(CustomizeSession& s, unsigned item, bool current, unsigned& result) {
    CData& d = *s.data;
    result = kCustomizeOk;
    switch (item) {
    case kItemCopies: return Range(1, 9999);
    case kItemDuplex: return DuplexValues(s, current);
    case kItemColorMode:
    case kItemColorText: return ColorValues(d, item, current);
    case kItemLayout: {
        ValueList list = Values({0});
        if (current ? LayoutsOfferedNow(d) : LayoutsOffered(d)) list.values.insert(list.values.end(), {1, 2});
        return list;
    }
    case kItemLayoutOption: {
        if (!LayoutsOffered(d)) return Values({0});
        if (!current) return Values({0, 1, 2, 3});
        // GetLayout counts one higher than the item: item values 0, 1 and 2 are stored as 1, 2 and
        // 3. A stored 3 or more offers all four options, a stored 2 offers two or one depending on
        // the orientation, and less offers 0 alone.
        const int layout = d.GetLayout();
        if (layout < 2) return Values({0});
        if (layout >= 3) return Values({0, 1, 2, 3});
        return OrientationFitsPage(d, true) ? Values({0, 1}) : Values({2});
    }
    case kItemFlag40: {
        ValueList list = Values({0});
        // A stored layout above 1 means that the layout item is not 0.
        if (LayoutsOffered(d) && (!current || d.GetLayout() > 1)) list.values.push_back(1);
        return list;
    }
    case kItemBinding: {
        if (!DuplexAvailable(d)) return {};
        if (!current) return Values({0, 1, 2});
        if (!d.IsDuplexOn()) return {};
        // With this bit set, the page's orientation decides the edges: 0 and 2 if it fits,
        // otherwise 1 alone.
        if (d.TestBits(Bits::State464, 0x2)) return OrientationFitsPage(d, true) ? Values({0, 2}) : Values({1});
        return Values({0, 1, 2});
    }
    case kItemCollate:
    case kItemReverseOrder: {
        const bool reverse = item == kItemReverseOrder;
        // Picks this item's four bits from the packed byte, so that both items can share the code
        // below.
        auto kindOf = [&](int source) { const std::uint32_t k = SourceCollateKind(d, source); return reverse ? k >> 4 : k & 0xF; };
        bool off = false, on = false;
        if (!current) {
            // Duplex adds the value it forces in the current case below, on for collating and off
            // for reverse order. Without it that value could be missing from the full list, and
            // SetItemValue checks the full list first.
            if (!reverse && DuplexAvailable(d)) on = true;
            if (reverse && (DuplexAvailable(d) || d.TestModelCapsE(0x400000))) off = true;
            for (std::uint16_t i = 0; i < d.SourceCount(); ++i) AddKindValues(kindOf(i), off, on);
            return FromFlags(off, on);
        }
        const int source = CurrentSource(d);
        // Both items are held by duplex; reverse order is also held by option 760 on models with
        // the 0x400000 capability.
        const bool duplexHolds = reverse ? (d.IsDuplexOn() || (d.TestModelCapsE(0x400000) && d.GetOption760() == 1))
                                         : d.IsDuplexOn() != 0;
        // A source with bit 4 in its second capability word is exempt and keeps its own choice
        // even under duplex.
        if (duplexHolds && !(source >= 0 && d.TestSourceCaps2(static_cast<std::uint16_t>(source), 4)))
            return reverse ? Values({0}) : Values({1});
        AddKindValues(kindOf(source), off, on);
        return FromFlags(off, on);
    }
    case kItemMedia: {
        const std::uint16_t n = d.MediaRecordCount();
        // With no records n - 1 would be -1, so an empty list is returned and no value can match.
        if (!current) return n ? Range(0, n - 1) : ValueList{};
        ValueList list;
        const int source = CurrentSource(d);
        // The values are record indexes, not media ids. Without a current source the list stays
        // empty.
        for (std::uint16_t i = 0; i < n; ++i)
            if (source >= 0 && d.MediaAllowsSourceIndex(i, source)) list.values.push_back(i);
        return list;
    }
    case kItemInterfaceVersion:
    case kItemPassThrough: result = kCustomizeFailed; return {};  // read only; written without validation
    default: result = kCustomizeUnknownItem; return {};
    }
}

// Item 20000's write: the record's media and quality with the colour mode it can print.
unsigned SetMediaRecord(CData& d, std::int32_t index) {
    const auto record = static_cast<std::uint16_t>(index);
    const bool colour = d.MediaRecordAllowsColor(record, 1) != 0, gray = d.MediaRecordAllowsColor(record, 0) != 0;
    int mode = d.GetColorMode();
    // If the record prints in just one of the two modes, that one is taken; if it allows both or
    // neither, the current mode stands for now.
    if (colour != gray) mode = colour ? 1 : 0;
    const int other = mode == 1 ? 0 : 1;
    // This also covers a current mode other than 0 and 1: mode 2 gives way to 1 when the record
    // refuses 2 and allows 1.
    if (!d.MediaRecordAllowsColor(record, mode) && d.MediaRecordAllowsColor(record, other)) mode = other;
    // A record the settings never select (hidden) is refused like any other the engine refuses.
    if (!d.IsMediaRecordVisible(record)) return kCustomizeNotAllowed;
    const std::uint32_t media = d.GetMediaRecordMediaId(record);
    // Media and quality are settled before the record is selected, so a refusal here returns
    // without touching the record selection.
    if (!d.ResolveMediaQuality(static_cast<std::int32_t>(media), -1, d.GetMediaRecordQualityId(record, mode), mode, -1,
                               d.GetMediaRecordModeValue(record), nullptr))
        return kCustomizeNotAllowed;
    d.SelectMediaRecord(record);  // the record itself, not another of its media and quality
    return kCustomizeOk;
}

// The value is not checked against the lists here. SetItemValue must have done that, since v is
// used as an array index for the binding and as raw low bits for the layout option.
unsigned WriteItem(CData& d, unsigned item, std::int32_t v) {
    switch (item) {
    case kItemCopies: d.SetCopies(v); return kCustomizeOk;
    case kItemDuplex:
        d.SetDuplexType(v);
        if (v == 2 && d.TestModelCapsE(0x4000)) {
            // The dependent settings are brought up to date first, because the clamp has to work
            // with the range that holds after the change.
            d.UpdateDuplexDependencies();
            d.RecalcDependentSettings();
            d.ClampQualityValue(d.GetBindingGutter());  // the margin into the range duplex now allows
        }
        return kCustomizeOk;
    case kItemColorMode:
    case kItemColorText: {
        // Mode 2 can be listed and read for kItemColorMode, but it cannot be written.
        if (v != 0 && v != 1) return kCustomizeFailed;
        if (!d.ResolveMediaQuality(-1, -1, -1, v, -1, -1, nullptr)) return kCustomizeNotAllowed;
        int fixed = 0;
        // The gamma default is asked for after the colour mode has changed, so it is the one for
        // the new settings.
        d.SetGammaField(d.GetDefaultGamma(&fixed, 0, 0));
        return kCustomizeOk;
    }
    case kItemLayout: {
        d.SetLayout(static_cast<std::int16_t>(v + 1));
        // Duplex is applied again with its own value, so that it is worked out against the new
        // layout.
        if (d.IsDuplexOn()) d.ChangeDuplex(d.GetDuplex());
        return kCustomizeOk;
    }
    case kItemLayoutOption:
        // Replaces the low four bits and keeps the rest: 0x0012 with v = 3 becomes 0x0013.
        d.SetLayoutWord874(static_cast<std::uint16_t>((d.GetLayoutWord874() & ~0xFu) | static_cast<std::uint32_t>(v)));
        return kCustomizeOk;
    case kItemFlag40: d.SetBits(Bits::State456, kFlagAOption40, v); return kCustomizeOk;
    case kItemBinding: {
        // Item and field number the edges differently: 1 and 2 change places. The swap is its own
        // inverse, and GetItemValue uses the same table for reading; the two must stay equal.
        static constexpr std::uint16_t kEdges[3] = {0, 2, 1};
        d.SetBindingEdgeField(kEdges[v]);
        // The edge must be stored first, since the duplex choice is made from it.
        d.ChooseDuplexForBindingEdge();
        d.UpdateDuplexSettings();
        return kCustomizeOk;
    }
    case kItemCollate: d.SetCollateField(static_cast<std::int16_t>(v)); return kCustomizeOk;
    case kItemReverseOrder: d.SetBits(Bits::State456, kFlagAReverse, v); return kCustomizeOk;
    case kItemMedia: return SetMediaRecord(d, v);
    default: return kCustomizeUnknownItem;
    }
}

void MarkSettingsEdited(CData& d) { d.SetFavoriteChanged(); }

}  // namespace

bool ValueList::Contains(std::int32_t v) const {
    // Both bounds belong to the range, so copies accepts 1 and 9999 and refuses 0 and 10000.
    if (range) return values.size() == 2 && v >= values[0] && v <= values[1];
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Two items have texts: the colour names, and for a media record "media,quality". Other items, and
// values outside the range, return false and leave text as it was.
bool CSettingText::ValueText(unsigned item, std::int32_t value, std::wstring& text) const {
    if (item == kItemColorText) {
        if (value != 0 && value != 1) return false;
        text = resources_.LoadUiString(kColorNameIds[value]);
        return true;
    }
    if (item != kItemMedia || value < 0 || value >= data_.MediaRecordCount()) return false;
    const auto record = static_cast<std::uint16_t>(value);
    const int listed = data_.FindMediaById(data_.GetMediaRecordMediaId(record));
    std::int32_t number = 0;
    // For a media that is not listed, number stays 0 and the string at the base id is loaded.
    // Number 5 would load string 1105.
    if (listed >= 0) data_.GetMediaNameNumber(static_cast<std::uint16_t>(listed), &number);
    const std::wstring media = resources_.LoadUiString(kMediaNameBase + number);
    const std::wstring quality = resources_.LoadUiString(kQualityNameBase + data_.GetMediaRecordModeId(record));
    std::vector<wchar_t> joined(kTextChars);
    std::swprintf(joined.data(), joined.size(), L"%ls,%ls", media.c_str(), quality.c_str());
    text = joined.data();
    return true;
}

// A null out is a size query: *size receives the bytes needed, and the result tells whether the
// old *size would have been enough. For 8 bytes, a query with 4 gives kCustomizeSmallBuffer and
// one with 8 gives kCustomizeOk. With a buffer, *size is read but not changed, and a short buffer
// gets nothing, not even a part.
unsigned CopyOut(const void* bytes, DWORD needed, void* out, DWORD* size) {
    if (!size) return kCustomizeFailed;
    if (!out) {
        const unsigned result = *size >= needed ? kCustomizeOk : kCustomizeSmallBuffer;
        *size = needed;
        return result;
    }
    if (*size < needed) return kCustomizeSmallBuffer;
    std::memcpy(out, bytes, needed);
    return kCustomizeOk;
}

unsigned GetItemValues(CustomizeSession& session, unsigned item, bool currentOnly, ValueList& list) {
    if (!session.data) return kCustomizeFailed;
    unsigned result = kCustomizeOk;
    list = ItemValues(session, item, currentOnly, result);
    return result;
}

unsigned GetItemValue(CustomizeSession& session, unsigned item, std::int32_t& value) {
    if (!session.data) return kCustomizeFailed;
    CData& d = *session.data;
    switch (item) {
    case kItemCopies: value = d.GetCopies(); return kCustomizeOk;
    case kItemDuplex: {
        const int kind = d.GetDuplexKind();
        // Kind 3 has no item value, so reading fails instead of returning a number that the lists
        // do not contain.
        if (kind == 3) return kCustomizeFailed;
        value = kind;
        return kCustomizeOk;
    }
    case kItemColorMode:
    case kItemColorText: {
        const int mode = d.GetColorMode();
        if (mode < 0 || mode > 2) return kCustomizeFailed;
        value = mode;
        return kCustomizeOk;
    }
    case kItemLayout: {
        const int layout = d.GetLayout();
        if (layout > 3) return kCustomizeFailed;
        // The reverse of the + 1 in WriteItem: 3 gives 2, 2 gives 1, and 1 or less gives 0.
        value = layout <= 1 ? 0 : layout - 1;
        return kCustomizeOk;
    }
    case kItemLayoutOption: {
        const std::uint16_t option = d.GetLayoutWord874();
        // A value with bits set above the low four cannot be expressed as an option, so the read
        // fails.
        if (option > 0xF) return kCustomizeFailed;
        value = option & 0xF;
        return kCustomizeOk;
    }
    case kItemFlag40: value = d.TestBits(Bits::State456, kFlagAOption40) ? 1 : 0; return kCustomizeOk;
    case kItemBinding: {
        if (!d.IsDuplexOn()) return kCustomizeFailed;
        static constexpr std::int32_t kValues[3] = {0, 2, 1};
        const std::uint16_t edge = d.GetBindingEdge();
        if (edge > 2) return kCustomizeFailed;
        value = kValues[edge];
        return kCustomizeOk;
    }
    case kItemCollate: value = d.IsCollateOn(); return kCustomizeOk;
    case kItemReverseOrder: value = d.TestBits(Bits::State456, kFlagAReverse) ? 1 : 0; return kCustomizeOk;
    case kItemInterfaceVersion: value = static_cast<std::int32_t>(kCustomizeInterfaceVersion); return kCustomizeOk;
    case kItemMedia:
        // A record matches on both media id and mode id, and the first match wins.
        for (std::uint16_t i = 0; i < d.MediaRecordCount(); ++i)
            if (d.GetMediaRecordMediaId(i) == d.GetCurrentMediaId() && d.GetMediaRecordModeId(i) == d.GetMediaModeId()) {
                value = i;
                break;
            }
        return kCustomizeOk;  // none found: the value stays as it was
    case kItemPassThrough: value = static_cast<std::int32_t>(d.GetModeDword424()); return kCustomizeOk;
    default: return kCustomizeUnknownItem;
    }
}

// The steps run from the widest test to the narrowest, and the settings are changed only after all
// have passed. The edited mark comes last, so a refused write does not set it.
unsigned SetItemValue(CustomizeSession& session, unsigned item, std::int32_t value) {
    if (!session.data || !session.printer) return kCustomizeFailed;
    CData& d = *session.data;
    // The pass-through number has no list of values; it must be handled before GetItemValues,
    // which would answer kCustomizeFailed.
    if (item == kItemPassThrough) {
        d.SetModeDword424(static_cast<std::uint32_t>(value));
        MarkSettingsEdited(d);
        return kCustomizeOk;
    }
    if (item == kItemInterfaceVersion) return kCustomizeFailed;  // read only
    ValueList list;
    if (const unsigned r = GetItemValues(session, item, false, list); r != kCustomizeOk) return r;
    // The two list tests give the caller different answers: kCustomizeFailed for a value outside
    // the full list, kCustomizeNotAllowed for one that the current settings rule out.
    if (!list.Contains(value)) return kCustomizeFailed;
    if (const unsigned r = GetItemValues(session, item, true, list); r != kCustomizeOk) return r;
    if (!list.Contains(value)) return kCustomizeNotAllowed;
    std::int32_t now = ~value;  // a media value that matches no record stays unequal
    // Setting the value already in force succeeds without a write, so the settings are not marked
    // as edited and the side effects in WriteItem do not run.
    if (GetItemValue(session, item, now) == kCustomizeOk && now == value) return kCustomizeOk;
    if (const unsigned r = WriteItem(d, item, value); r != kCustomizeOk) return r;
    MarkSettingsEdited(d);
    return kCustomizeOk;
}

namespace {

// Until the switch is reached, a failure destroys the half-built session and leaves out untouched.
// From the switch on, the handle is handed out whatever the result, so the caller has to close it
// even after kCustomizeFailed.
unsigned OpenSession(ULONG_PTR kind, const wchar_t* printerName, ULONG_PTR c, void* out, DWORD* size, void* p,
                     DWORD* q) {
    if (!printerName || !*printerName || c == 0 || !out || !size || *size != 8)
        return kCustomizeFailed;
    auto session = std::unique_ptr<CustomizeSession>(new (std::nothrow) CustomizeSession);
    if (!session) return kCustomizeFailed;
    session->printerName = printerName;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), session->printer.put(), nullptr)) return kCustomizeFailed;
    session->data = MakeSettings(session->printer.get(), nullptr, true);
    if (!session->data) return kCustomizeFailed;
    const std::wstring driver(reinterpret_cast<const wchar_t*>(session->data->GetDriverName()));
    session->resources = std::make_unique<driverui::CQYRes>(printerName, driver.c_str(), session->printer.get());
    // The text object works on the settings and the resources of this session, so both must exist
    // before it.
    session->text = std::make_unique<CSettingText>(*session->data, *session->resources);
    unsigned result = kCustomizeOk;
    // Kind 0 starts from the driver's default DEVMODE, 1 from the printer's and 2 from the
    // caller's block, which must have exactly the size kDevModeSize.
    switch (kind) {
    case 0: session->data->InstallDefaultDevMode(session->data->GetDriverName()); break;
    case 1: session->data->ReadPrinterDevMode(); break;
    case 2:
        if (p && q && *q == driverui::kDevModeSize) session->data->SetDevModeBlock(p);
        else result = kCustomizeFailed;
        break;
    default: result = kCustomizeFailed; break;
    }
    // The handle goes out in the caller's 8 bytes (a 32-bit module fills the low half).
    std::memset(out, 0, 8);
    // Ownership passes to the caller here; kOpClose is what deletes the session again.
    CustomizeSession* handle = session.release();
    std::memcpy(out, &handle, sizeof handle);
    return result;
}

unsigned ValuesOut(CustomizeSession& s, unsigned item, bool current, void* out, DWORD* size) {
    ValueList list;
    if (const unsigned r = GetItemValues(s, item, current, list); r != kCustomizeOk) return r;
    return CopyOut(list.values.data(), static_cast<DWORD>(list.values.size() * sizeof(std::int32_t)), out, size);
}

}  // namespace

}  // namespace kv::driversystem

using namespace kv::driversystem;

// The meaning of a, b and c depends on the operation. For the item operations a is the item, b the
// value and c the value's size in bytes; when setting a DEVMODE, b is its address and c its size;
// when opening, a is the kind and b the printer name. A handle that is not null is used unchecked,
// so it must come from kOpOpen and not have been closed.
extern "C" unsigned WINAPI DRVUICustomizeFunc(void* handle, unsigned operation, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c,
                                              void* out, DWORD* size, void* p, DWORD* q) {
    if (!handle) {
        if (operation != kOpOpen) return kCustomizeFailed;
        return OpenSession(a, reinterpret_cast<const wchar_t*>(b), c, out, size, p, q);
    }
    auto* s = static_cast<CustomizeSession*>(handle);
    switch (operation) {
    case kOpSetDevMode:
        if (!s->data || !b || c != kv::driverui::kDevModeSize) return kCustomizeFailed;
        s->data->SetDevModeBlock(reinterpret_cast<const void*>(b));
        return kCustomizeOk;
    case kOpGetDevMode: {
        if (!s->data) return kCustomizeFailed;
        // The name is changed in a copy, so the session's own block keeps its name.
        std::vector<std::uint8_t> block(kv::driverui::kDevModeSize);
        std::memcpy(block.data(), s->data->GetDevModeBlock(), block.size());
        wchar_t shortName[32] = {};
        GetPrinterShortName(shortName, 32, s->data.get());
        // The first 32 wide characters of a DEVMODEW are its device name. The whole field is
        // replaced, so nothing of a longer old name remains behind a short one.
        std::memset(block.data(), 0, sizeof shortName);
        std::memcpy(block.data(), shortName, sizeof shortName);
        return CopyOut(block.data(), static_cast<DWORD>(block.size()), out, size);
    }
    case kOpAllowedValues:
    case kOpAllValues: return ValuesOut(*s, static_cast<unsigned>(a), operation == kOpAllowedValues, out, size);
    case kOpGetValue: {
        std::int32_t value = 0;
        // A media value that matches no record is left as it was by GetItemValue. Loading the
        // caller's number first means that the caller then gets that same number back, not a 0
        // that would look like record 0.
        if (out && size && *size >= sizeof value) std::memcpy(&value, out, sizeof value);
        const unsigned r = GetItemValue(*s, static_cast<unsigned>(a), value);
        if (r != kCustomizeOk) return r;
        return CopyOut(&value, sizeof value, out, size);
    }
    case kOpSetValue:
        if (c != 4) return kCustomizeFailed;
        return SetItemValue(*s, static_cast<unsigned>(a), static_cast<std::int32_t>(b));
    case kOpValueText: {
        const auto item = static_cast<unsigned>(a);
        if ((item != kItemMedia && item != kItemColorText) || c != 4 || !s->text) return kCustomizeFailed;
        std::wstring text;
        if (!s->text->ValueText(item, static_cast<std::int32_t>(b), text)) return kCustomizeFailed;
        if (item == kItemColorText) {
            // The colour name goes out as a fixed field of 260 characters, 520 bytes, padded with
            // zeros. At most 259 are copied, so the last one stays a terminator.
            std::vector<wchar_t> fixed(260, 0);
            std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 259), fixed.begin());
            return CopyOut(fixed.data(), 520, out, size);
        }
        // Here the size follows the text and leaves out the terminator, unlike the fixed field
        // above.
        return CopyOut(text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), out, size);
    }
    case kOpClose: delete s; return kCustomizeOk;
    // Other operations on an open session, kOpOpen included, do nothing and report success.
    default: return kCustomizeOk;
    }
}
