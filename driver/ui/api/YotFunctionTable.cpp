// The function tables of an instance (wide and ANSI): texts, the colour profiles of a media, the
// driver's dialog at a page, user-defined papers, items and ranges by the callers' own item
// numbers, and the custom function (YotInstance.cpp). Each entry is a frame of its own: the
// instance comes from the table's word 0 (5 when it is null), nothing is thrown out of it, and
// what it hands out stays owned by the instance until the next call of the same kind.
#include <algorithm>
#include <cstring>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotInstance.h"

namespace kv::driverui {

namespace {

// Table item -> API item (the item entries also know 90, 91, 92, 130, 170, 190 and 230).
struct TableItem {
    std::int32_t table, item;
};
// The two numberings overlap, so a number must never be used without knowing its side: table item
// 12 is API item 16, while API item 12 is table item 1. Likewise table item 230 is not API item
// 230, which is table item 270.
constexpr TableItem kTableItems[] = {{1, 12},  {2, 1},   {3, 4},   {4, 5},   {5, 2},   {6, 8},   {7, 9},
                                     {8, 10},  {9, 11},  {10, 13}, {11, 14}, {12, 16}, {13, 17}, {14, 19},
                                     {50, 22}, {51, 23}, {52, 24}, {70, 25}, {71, 26}, {72, 27}, {270, 230}};

// The wrapper's failures as the table entries report them: 4 and the codes given stay, others 10.
std::int32_t Keep(std::int32_t rc, std::initializer_list<std::int32_t> kept) {
    // For example, YOTERROR_LISTCUT comes back unchanged when the entry lists it and as
    // YOTERROR_PRINTER when it does not.
    if (rc == 0 || rc == YOTERROR_OUTOFMEMORY) return rc;
    for (std::int32_t k : kept)
        if (rc == k) return rc;
    return YOTERROR_PRINTER;
}

// The buffer is one character longer than the text and filled with zeros, which gives the
// terminator: three wide characters take 8 bytes.
template <class Char>
std::vector<std::uint8_t> TextBytes(const std::basic_string<Char>& text) {
    std::vector<std::uint8_t> bytes((text.size() + 1) * sizeof(Char), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(Char));
    return bytes;
}

// A text that cannot be converted becomes an empty one, a single zero byte, so the records built
// from it still have a valid pointer.
std::vector<std::uint8_t> FormText(bool ansi, const Text& text) {
    if (!ansi) return TextBytes(text);
    std::string a;
    if (!WideToAnsiText(text, a)) a.clear();
    return TextBytes(a);
}

YotInstance* Self(void* instance) { return static_cast<YotInstance*>(instance); }

// The entries of the two tables.
template <bool Ansi>
std::int32_t YOT_API GetTableText(void** slot, std::int32_t kind, std::int32_t value, void* instance) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableText(Ansi, slot, kind, value) : YOTERROR_INVALIDARG; });
}
template <bool Ansi>
std::int32_t YOT_API GetMediaProfiles(void** array, std::int32_t* count, void* instance, std::int32_t kind, std::int32_t media) {
    return YotWorker([&] {
        return Self(instance) ? Self(instance)->TableMediaProfiles(Ansi, array, count, kind, media) : YOTERROR_INVALIDARG;
    });
}
// Entries without a text or record that differs between the forms are no templates; both tables
// share them.
std::int32_t YOT_API ShowTableDialog(YotTableDialogRequest* request, void* instance) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableDialog(request) : YOTERROR_INVALIDARG; });
}
template <bool Ansi>
std::int32_t YOT_API AddUserPaper(void* instance, const void* name, const std::int32_t* size, std::int32_t* code,
                                  std::int32_t option) {
    return YotWorker([&] {
        return Self(instance) ? Self(instance)->TableAddUserPaper(Ansi, name, size, code, option) : YOTERROR_INVALIDARG;
    });
}
std::int32_t YOT_API DeleteUserPaper(void* instance, std::int32_t code) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableDeleteUserPaper(code) : YOTERROR_INVALIDARG; });
}
std::int32_t YOT_API SetColorManagementEx(void* instance, std::int32_t kind, const void* slot) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableColorManagementEx(kind, slot) : YOTERROR_INVALIDARG; });
}
std::int32_t YOT_API SetTableItem(std::int32_t item, const void* slot, void* instance) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableSetItem(item, slot) : YOTERROR_INVALIDARG; });
}
template <bool Ansi>
std::int32_t YOT_API GetTableItem(std::int32_t item, void* slot, void* instance) {
    return YotWorker([&] { return Self(instance) ? Self(instance)->TableGetItem(Ansi, item, slot) : YOTERROR_INVALIDARG; });
}
template <bool Ansi>
std::int32_t YOT_API GetTableRange(std::int32_t item, void* header, void** entries, void* instance) {
    return YotWorker([&] {
        return Self(instance) ? Self(instance)->TableGetRange(Ansi, item, header, entries) : YOTERROR_INVALIDARG;
    });
}

// The position in entries is the contract with the callers, who see bare pointers: a signature and
// its index have to stay together. Entries 3 to 5 are left as they are.
template <bool Ansi>
void FillTable(YotFunctionTable& t, bool userPages) {
    t.entries[0] = reinterpret_cast<void*>(&GetTableText<Ansi>);
    t.entries[1] = reinterpret_cast<void*>(&GetMediaProfiles<Ansi>);
    t.entries[2] = reinterpret_cast<void*>(&ShowTableDialog);
    // Without user pages both entries are null, so a caller has to test them before calling.
    t.entries[6] = userPages ? reinterpret_cast<void*>(&AddUserPaper<Ansi>) : nullptr;
    t.entries[7] = userPages ? reinterpret_cast<void*>(&DeleteUserPaper) : nullptr;
    t.entries[8] = reinterpret_cast<void*>(&SetColorManagementEx);
    t.entries[9] = reinterpret_cast<void*>(&SetTableItem);
    t.entries[10] = reinterpret_cast<void*>(&GetTableItem<Ansi>);
    t.entries[11] = reinterpret_cast<void*>(&GetTableRange<Ansi>);
}

// The 40-byte slot of the table's callers as a wide slot.
YotItem SlotFromCaller(const void* slot) {
    YotItem item{};
    // Only the size of the ANSI slot is read, since the caller's memory may end there; the rest of
    // the wide slot stays zero. The copy also makes the alignment of the caller's pointer
    // irrelevant.
    std::memcpy(&item, slot, sizeof(YotItemA));
    return item;
}

}  // namespace

void FillFunctionTables(YotFunctionTable& wide, YotFunctionTable& ansi, bool userPages) {
    FillTable<false>(wide, userPages);
    FillTable<true>(ansi, userPages);
}

// Gives -1 for a number that stands for nothing here. The item entries pass itemEntry true and
// know more numbers than the range entry, which passes false.
std::int32_t YotInstance::MapTableItem(std::int32_t tableItem, bool itemEntry, bool duplexFeature) {
    for (const TableItem& t : kTableItems)
        if (t.table == tableItem) return t.item;
    // Stands before the itemEntry test because item 90 has a range as well: 110 gives 90 for both
    // kinds of entry with the duplex feature, and -1 without it.
    if (tableItem == 110) return duplexFeature ? 90 : -1;
    if (!itemEntry) return -1;
    switch (tableItem) {
    case 90: return duplexFeature ? 70 : -1;
    case 91: return duplexFeature ? 71 : -1;
    case 92: return 72;
    case 130: return 110;
    case 170: return 150;
    case 190: return 170;
    case 230: return 210;
    default: return -1;
    }
}

// Ends the life of everything the table entries have handed out: texts, profile arrays and ranges.
// Pointers that callers still hold must not be used afterwards.
void YotInstance::ReleaseTableData() {
    m_ProfileArray.clear();
    m_ProfileTexts.clear();
    m_nProfiles = 0;
    for (auto& form : m_TextSlots)
        for (TextSlot& slot : form) {
            slot.text.clear();
            // The record holds a pointer into the text just cleared, so it is zeroed along with
            // it.
            std::memset(slot.record, 0, sizeof slot.record);
        }
    m_TableRanges[0].clear();
    m_TableRanges[1].clear();
}

// Texts ------------------------------------------------------------------------------------------

std::int32_t YotInstance::TableText(bool ansi, void** out, std::int32_t kind, std::int32_t value) {
    if (!out) return YOTERROR_INVALIDARG;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    int index;
    switch (kind) {
    case 2: index = 0; break;
    case 3: index = 1; break;
    case 4: index = 2; break;
    case 5: index = 3; break;
    case 6: index = 4; break;
    // Both kinds share one slot, so a text of kind 1001 replaces the one handed out for kind 1,
    // and the other way round.
    case 1: case 1001: index = 5; break;
    default: return YOTERROR_INVALIDARG;
    }
    Text text;
    CData* data = m_pWrapper->Data();
    if (kind == 1 || kind == 1001) {
        if (!data) return YOTERROR_NOTREADY;
        // Value 1 the photo-correction module (x64, or x86 for 1001), 2 its resources, 3 the
        // bidirectional library (none for x86), 4 the utility program's command line.
        bool ok = true;
        switch (value) {
        case 1: ok = data->GetModulePathByKey(kind == 1 ? 56 : 43, text) != 0; break;
        case 2: ok = data->GetModulePathByKey(29, text) != 0; break;
        case 3: ok = kind == 1 && data->GetModulePathByKey(23, text) != 0; break;
        case 4: {
            // Zeroed so that the text ends properly whatever the builder writes short of the full
            // buffer; the results 3 and 4 both count as success.
            char16_t line[1024] = {};
            const std::int16_t built = data->BuildUtilityCommandLine(line, 1024, 2, nullptr);
            ok = built == 3 || built == 4;
            text = line;
            break;
        }
        // Other values leave ok true and give an empty text.
        default: break;
        }
        // This code is not limited to duplex: here it reports a module text that cannot be had, in
        // TableMediaProfiles a printer without paper definitions.
        if (!ok) return YOTERROR_NODUPLEX;
    } else {
        // Kind 6 goes straight to the version string. For the others kind - 2 is the index: kind 2
        // checks item 22, kind 5 item 26.
        if (kind >= 2 && kind <= 5) {
            // Items 22, 23, 24 and 26: the value must be selectable now.
            static constexpr std::int32_t kItems[] = {22, 23, 24, 26};
            std::vector<std::int32_t> list;
            std::int32_t extra = 0;
            const std::int32_t rc = m_pWrapper->GetItemChoices(kItems[kind - 2], list, extra, false);
            // YOTERROR_NOTSUPPORTED alone does not refuse the value; the list that came with it
            // decides.
            if ((rc != 0 && rc != YOTERROR_NOTSUPPORTED) || std::find(list.begin(), list.end(), value) == list.end())
                return YOTERROR_INVALIDARG;
        }
        const std::int32_t rc = m_pWrapper->GetVersionString(kind, value, text);
        if (rc != 0) return Keep(rc, {YOTERROR_INVALIDARG});
    }
    // Reached only when the text is there, so a failed call leaves the earlier text of this kind
    // valid. Wide and ANSI texts have separate slots and do not replace each other.
    TextSlot& slot = m_TextSlots[ansi ? 1 : 0][index];
    slot.text = FormText(ansi, text);
    std::memset(slot.record, 0, sizeof slot.record);
    auto* record = reinterpret_cast<YotTableText*>(slot.record);
    // Taken after slot.text was assigned, as the assignment may bring a new buffer.
    record->pText = slot.text.data();
    record->lKind = kind == 1 ? 1 : 0;
    *out = record;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::TableMediaProfiles(bool ansi, void** array, std::int32_t* count, std::int32_t kind,
                                             std::int32_t mediaId) {
    if (!array || !count || kind != 1) return YOTERROR_INVALIDARG;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    if (m_PrinterType.lHasPaperDefinitions != 1) return YOTERROR_NODUPLEX;
    // -1 asks for the media now set in the record form of item 9; if that holds no value either,
    // the call fails.
    if (mediaId == -1) {
        mediaId = SlotOf(m_Settings, 9)->lValue;
        if (mediaId == -1) return YOTERROR_PRINTER;
    }
    if (!IsValueSelectable(9, mediaId, false)) return YOTERROR_INVALIDARG;
    // From here on the array of an earlier call is gone, even if the wrapper fails below. The
    // refusals above leave it intact.
    m_ProfileArray.clear();
    m_ProfileTexts.clear();
    m_nProfiles = 0;
    std::vector<PaperProfileEntry> list;
    std::int32_t rc = m_pWrapper->GetICCMediaProfileSub(mediaId, list);
    if (rc != 0) return Keep(rc, {YOTERROR_INVALIDARG, YOTERROR_LISTCUT, YOTERROR_EXISTS});
    m_ProfileArray.assign(list.size() * sizeof(YotPaperProfile), 0);
    // All texts are in place before the loop below takes their addresses. Changing one afterwards
    // would leave its record with a stale pointer.
    for (const PaperProfileEntry& e : list) m_ProfileTexts.push_back(FormText(ansi, e.strProfile));
    auto* records = reinterpret_cast<YotPaperProfile*>(m_ProfileArray.data());
    for (std::size_t i = 0; i < list.size(); ++i) {
        records[i].pProfile = m_ProfileTexts[i].data();
        records[i].bFound = list[i].bFound;
        records[i].nSource = list[i].nSource;
        records[i].nValue2 = list[i].nValue2;
        records[i].nValue1 = list[i].nValue1;
    }
    // No profiles is a success: the caller gets a count of 0 and a null array.
    m_nProfiles = static_cast<std::int32_t>(list.size());
    *array = list.empty() ? nullptr : records;
    *count = m_nProfiles;
    return YOTERROR_NOERROR;
}

// User-defined papers ----------------------------------------------------------------------------

std::int32_t YotInstance::TableAddUserPaper(bool ansi, const void* name, const std::int32_t* size, std::int32_t* code,
                                            std::int32_t option) {
    if (!name || !size || !code) return YOTERROR_INVALIDARG;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    // The size must fit the user-defined paper (code 256) now: height within +8..+16, width
    // within +12..+20 of its entry.
    if (!IsPaperSelectable(256, size)) return YOTERROR_INVALIDARG;
    std::int32_t rc;
    // Held locally, so the caller's code is written only when the paper was added and the list
    // refreshed.
    std::int32_t newCode = -1;
    if (ansi) {
        const char* a = static_cast<const char*>(name);
        // At most 32 characters are looked at, so a name without a terminator is not read further.
        // 31 characters and a zero give 31 and pass; 32 characters without a zero give 32 and are
        // refused.
        std::size_t n = 0;
        while (n < 32 && a[n]) ++n;
        if (n < 1 || n > 31) return YOTERROR_INVALIDARG;
        rc = m_pWrapper->AddUserPaperA(std::string(a, n), size, option != 0, newCode);
    } else {
        const char16_t* w = static_cast<const char16_t*>(name);
        // The same limit counted in 16-bit units, not bytes.
        std::size_t n = 0;
        while (n < 32 && w[n]) ++n;
        if (n < 1 || n > 31) return YOTERROR_INVALIDARG;
        rc = m_pWrapper->AddUserPaper(Text(w, n), size, option != 0, newCode);
    }
    if (rc != 0) return Keep(rc, {YOTERROR_INVALIDARG, YOTERROR_LISTCUT, YOTERROR_EXISTS});
    // The paper list follows.
    if ((rc = RefreshPaperList(false)) != 0 && rc != YOTERROR_LISTCUT) return rc;
    *code = newCode;
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::TableDeleteUserPaper(std::int32_t code) {
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    // This also keeps code 256, the user-defined paper itself, from being deleted.
    if (code < 768) return YOTERROR_INVALIDARG;
    std::vector<std::int32_t> list;
    std::int32_t extra = 0;
    std::int32_t rc = m_pWrapper->GetItemChoices(20, list, extra, false);
    if (rc != 0) return Keep(rc, {YOTERROR_INVALIDARG, YOTERROR_LISTCUT, YOTERROR_EXISTS});
    // A code from 768 up must also be among the choices of item 20; otherwise the model data is
    // not touched.
    if (std::find(list.begin(), list.end(), code) == list.end()) return YOTERROR_INVALIDARG;
    CData* data = m_pWrapper->Data();
    if (!data) return YOTERROR_PRINTER;
    const int deleted = data->DeleteUserPaper(code);
    // Three outcomes: 1 is success, 0 a failure of the printer's data, and any other number is
    // reported as unexpected.
    if (deleted == 0) return YOTERROR_PRINTER;
    if (deleted != 1) return YOTERROR_UNEXPECTED;
    // The paper list follows; a current paper that was deleted keeps its size as the
    // user-defined size.
    return RefreshPaperList(true);
}

// Items and ranges -------------------------------------------------------------------------------

std::int32_t YotInstance::TableColorManagementEx(std::int32_t kind, const void* slot) {
    if (!slot || kind != 1) return YOTERROR_INVALIDARG;
    // The flag goes back to false, not to its former value, so a marked call must not run inside
    // another one: the inner one would end the mark of the outer.
    struct Mark {
        bool& flag;
        explicit Mark(bool& f) : flag(f) { flag = true; }
        ~Mark() { flag = false; }
    } mark{m_bTableItemSet};
    const YotItem item = SlotFromCaller(slot);
    // The extended form goes first, and the record form is set only if that succeeded. A slot with
    // value -1 passes through both without a change.
    std::int32_t rc = SetSingleItem(12, item, true);
    if (rc == 0) rc = SetSingleItem(12, item, false);
    return rc;
}

std::int32_t YotInstance::TableSetItem(std::int32_t tableItem, const void* slot) {
    if (!slot) return YOTERROR_INVALIDARG;
    // Done before the wrapper is looked at, so an unknown number gives YOTERROR_INVALIDARG even on
    // an instance that is not ready.
    const std::int32_t item = MapTableItem(tableItem, true, HasDuplexFeature());
    if (item < 0) return YOTERROR_INVALIDARG;
    YotItem value = SlotFromCaller(slot);
    // The caller's flags do not count. ApplyItemBothForms brings the extended form in line only
    // for a slot with lSetFlag, so without this an item with both forms would drift apart.
    value.lSetFlag = 1;
    value.lKeepFlag = 0;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    switch (item) {
    case 70: return SetDuplexMode(value.lValue);
    case 71: return SetDuplexOption(value.lValue);
    case 170:
        // Value 2 passes true to the driver, 1 passes false, -1 changes nothing and succeeds, and
        // the rest are refused.
        if (value.lValue == -1) return YOTERROR_NOERROR;
        if (value.lValue != 1 && value.lValue != 2) return YOTERROR_INVALIDARG;
        return Keep(m_pWrapper->SetDriverItem266(value.lValue == 2), {YOTERROR_NOTREADY});
    case 210: {
        bool changed = false;
        return m_pWrapper->SetUILanguage(value.lValue, changed);
    }
    default: {
        struct Mark {
            bool& flag;
            explicit Mark(bool& f) : flag(f) { flag = true; }
            ~Mark() { flag = false; }
        } mark{m_bTableItemSet};
        return SetExtendedItem(item, value);
    }
    }
}

std::int32_t YotInstance::TableGetItem(bool ansi, std::int32_t tableItem, void* out) {
    if (!out) return YOTERROR_INVALIDARG;
    const std::int32_t item = MapTableItem(tableItem, true, HasDuplexFeature());
    if (item < 0) return YOTERROR_INVALIDARG;
    // The output is cleared by the caller's own form, as an ANSI slot may be smaller than a wide
    // one. A failure after this line leaves zeros, while a refused number leaves the caller's
    // memory alone.
    std::memset(out, 0, ansi ? sizeof(YotItemA) : sizeof(YotItem));
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    YotItem slot{};
    std::int32_t rc;
    // Three sources: the duplex items have their own reader, four items are read from the driver
    // at each call, and the others come from the extended slots.
    if (item >= 70 && item <= 72) {
        rc = GetDuplexItem(item, slot.lValue);
    } else if (item == 110 || item == 150 || item == 170 || item == 210) {
        std::int32_t sub = 0;
        rc = ReadDriverValue(item, slot.lValue, sub);
        // Only the low 16 bits are handed out: 0x12345 becomes 0x2345.
        slot.lSubValue = sub & 0xFFFF;
    } else {
        struct Mark {
            bool& flag;
            explicit Mark(bool& f) : flag(f) { flag = true; }
            ~Mark() { flag = false; }
        } mark{m_bTableItemSet};
        rc = GetExtendedItem(item, slot);
    }
    if (rc != 0) return rc;
    // Relies on the ANSI slot having the layout of the beginning of the wide one; a field inserted
    // before that end must go into both.
    std::memcpy(out, &slot, ansi ? sizeof(YotItemA) : sizeof(YotItem));
    return YOTERROR_NOERROR;
}

std::int32_t YotInstance::TableGetRange(bool ansi, std::int32_t tableItem, void* header, void** entries) {
    if (!header || !entries) return YOTERROR_INVALIDARG;
    // With false, the numbers only the item entries know, such as 92 or 130, are refused.
    const std::int32_t item = MapTableItem(tableItem, false, HasDuplexFeature());
    if (item < 0) return YOTERROR_INVALIDARG;
    std::memset(header, 0, ansi ? sizeof(YotRangeHeaderA) : sizeof(YotRangeHeader));
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    YotRangeHeader h{};
    std::vector<YotRangeEntry> list;
    // A successful reading clears the change mark, and both tables read the same range: after a
    // wide call, an ANSI call finds the mark at 0 unless the range was marked again.
    const std::int32_t rc = GetExtendedRange(item, h, &list);
    if (rc != 0) return rc;
    std::memcpy(header, &h, ansi ? sizeof(YotRangeHeaderA) : sizeof(YotRangeHeader));
    // A new array for this table item; the one handed out before is freed.
    const std::size_t size = ansi ? sizeof(YotRangeEntryA) : sizeof(YotRangeEntry);
    // Kept per form and table item, so ranges of different items can be held at the same time;
    // only a new call for the same item and form replaces one.
    std::vector<std::uint8_t>& kept = m_TableRanges[ansi ? 1 : 0][tableItem];
    // Filled completely before the swap, so a failed allocation leaves the former array usable. At
    // least one entry is allocated, yet an empty list is handed out as null.
    std::vector<std::uint8_t> fresh(std::max<std::size_t>(list.size(), 1) * size, 0);
    for (std::size_t i = 0; i < list.size(); ++i) std::memcpy(fresh.data() + i * size, &list[i], size);
    kept.swap(fresh);
    *entries = list.empty() ? nullptr : kept.data();
    return YOTERROR_NOERROR;
}

// The driver's dialog at a page ------------------------------------------------------------------

std::int32_t YotInstance::TableDialog(YotTableDialogRequest* request) {
    if (!request) return YOTERROR_INVALIDARG;
    // The result stands at cancel from the start, so each failure below leaves 2; it becomes 1
    // only at the very end.
    request->lResult = 2;
    if (!m_pWrapper) return YOTERROR_NOTREADY;
    if (!request->hOwner) return YOTERROR_INVALIDARG;
    const std::int32_t page = request->lStartPage;
    // Page 4 exists only while item 8 has the value 4 in the record form.
    if (!((page >= 1 && page <= 3) || (page == 4 && SlotOf(m_Settings, 8)->lValue == 4))) return YOTERROR_INVALIDARG;
    // A copy without the start page (put back after a cancel), then the page set and a copy for
    // the dialog; the page is cleared however the run ends.
    std::vector<std::uint8_t> before;
    // Must be taken before SetStartPage, or putting it back after a cancel would bring the start
    // page with it.
    std::int32_t rc = CurrentDevMode(before);
    if (rc != 0) return rc;
    if ((rc = m_pWrapper->SetStartPage(page)) != 0) return rc == YOTERROR_OUTOFMEMORY ? rc : YOTERROR_PRINTER;
    std::vector<std::uint8_t> shown;
    rc = CurrentDevMode(shown);
    int answer = -1;
    // The same buffer goes in and comes back: with answer 1 it holds the user's choices and is
    // applied, with answer 2 the earlier copy is.
    if (rc == 0) answer = m_host.ShowDocumentProperties(m_hPrinter, m_strPrinterName, shown.data());
    if (rc == 0 && answer != 1 && answer != 2) rc = YOTERROR_PRINTER;
    if (rc == 0) rc = SetDevModeBytes(answer == 1 ? shown : before);
    // The steps since the page was set test rc instead of returning, so that this line is reached
    // after a failure too.
    const std::int32_t cleared = m_pWrapper->ClearStartPage();
    // An earlier failure is reported ahead of one from clearing the page.
    if (rc != 0) return rc;
    if (cleared != 0) return cleared == YOTERROR_OUTOFMEMORY ? cleared : YOTERROR_PRINTER;
    // A cancel is a success of the call; the caller tells it from OK by lResult.
    if (answer != 1) return YOTERROR_NOERROR;
    // The dialog may have changed any setting, so all values are read again from the driver before
    // the result is reported as 1.
    if ((rc = Refresh(RefreshMode::FromDriver)) != 0) return rc;
    request->lResult = 1;
    return YOTERROR_NOERROR;
}

}  // namespace kv::driverui
