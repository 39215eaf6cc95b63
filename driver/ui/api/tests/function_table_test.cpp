// The function tables of an instance over the KV470 printer in memory, called as the print-job
// SDK and the print manager call them: through the words of the table handed out with the
// printer-type record, with the table's word 0 as the instance. Which words are present, the
// callers' item numbers, items and ranges in extended form, texts, user-defined papers, the
// dialog at a page and the custom function's queries; every refused call leaves the records and
// the DEVMODE as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

template <class F>
F Word(const YotFunctionTable& t, int word) {
    return reinterpret_cast<F>(t.entries[word - 1]);
}

class FunctionTable : public ::testing::Test {
protected:
    void Bind(YotInstance& inst) {
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(inst.PrinterSpecifiesW(&type, u"KV470"), 0);
        ASSERT_EQ(type.YOT_EXFUNCPTR_PRINTERSPECIFIES, &inst.WideTable());
    }
    void SetUp() override { Bind(inst_); }
    YotFunctionTable& W() { return inst_.WideTable(); }
    YotFunctionTable& A() { return inst_.AnsiTable(); }
    void* Self() { return W().userData; }
    YotSettingsW Data() {
        YotSettingsW s{};
        EXPECT_EQ(inst_.GetDataW(nullptr, &s), 0);
        return s;
    }
    std::vector<std::uint8_t> DevMode() {
        const auto* b = reinterpret_cast<const std::uint8_t*>(inst_.Wrapper()->Data()->GetDevModeBlock());
        return std::vector<std::uint8_t>(b, b + kDevModeSize);
    }
    std::int32_t SetItem(std::int32_t tableItem, std::int32_t value) {
        YotItemA slot{};
        slot.lValue = value;
        return Word<YotSetTableItemFn>(W(), 10)(tableItem, &slot, Self());
    }
    YotItem GetItem(std::int32_t tableItem, std::int32_t want = 0) {
        YotItem slot{};
        slot.lValue = 12345;
        EXPECT_EQ(Word<YotGetTableItemFn>(W(), 11)(tableItem, &slot, Self()), want) << tableItem;
        return slot;
    }
    MemoryYotHost host_;
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    YotInstance inst_{host_, 2600};
};

TEST_F(FunctionTable, WordsPresentByTheGrantedSet) {
    struct Case {
        std::int32_t version;
        bool userPages;
    };
    for (const Case c : {Case{2600, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.version);
        YotInstance inst(host_, c.version);
        ASSERT_NO_FATAL_FAILURE(Bind(inst));
        for (const YotFunctionTable* t : {&inst.WideTable(), &inst.AnsiTable()}) {
            EXPECT_EQ(t->userData, &inst);
            for (int word = 1; word <= 22; ++word) {
                const bool always = word == 1 || word == 2 || word == 3 || (word >= 9 && word <= 12);
                const bool present = always || ((word == 7 || word == 8) && c.userPages);
                EXPECT_EQ(t->entries[word - 1] != nullptr, present) << "word " << word;
            }
            EXPECT_NE(t->customFunction, nullptr);
            for (void* unused : t->unused) EXPECT_EQ(unused, nullptr);
        }
        // Texts, profiles, added papers, items read and ranges take the table's character form;
        // the dialog, deleting, colour management, setting an item and the custom function are one.
        for (int word : {1, 2, 7, 11, 12})
            if (inst.WideTable().entries[word - 1]) {
                EXPECT_NE(inst.WideTable().entries[word - 1], inst.AnsiTable().entries[word - 1]) << word;
            }
        for (int word : {3, 8, 9, 10})
            EXPECT_EQ(inst.WideTable().entries[word - 1], inst.AnsiTable().entries[word - 1]) << word;
    }
}

TEST_F(FunctionTable, CallersItemNumbers) {
    struct Case {
        std::int32_t table;
        bool itemEntry, duplex;
        std::int32_t item;
    };
    const Case cases[] = {
        {1, false, false, 12},  {2, false, false, 1},    {3, false, false, 4},     {4, false, false, 5},
        {5, false, false, 2},   {6, false, false, 8},    {7, false, false, 9},     {8, false, false, 10},
        {9, false, false, 11},  {10, false, false, 13},  {11, false, false, 14},   {12, false, false, 16},
        {13, false, false, 17}, {14, false, false, 19},  {50, false, false, 22},   {51, false, false, 23},
        {52, false, false, 24}, {70, false, false, 25},  {71, false, false, 26},   {72, false, false, 27},
        {270, false, false, 230}, {110, false, true, 90}, {110, false, false, -1}, {110, true, false, -1},
        // Numbers only the item entries know.
        {90, true, true, 70},   {90, true, false, -1},   {91, true, true, 71},     {91, true, false, -1},
        {92, true, false, 72},  {130, true, false, 110}, {170, true, false, 150},  {190, true, false, 170},
        {230, true, false, 210}, {90, false, true, -1},  {230, false, false, -1},  {0, true, true, -1},
        {15, true, true, -1},   {271, true, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YotInstance::MapTableItem(c.table, c.itemEntry, c.duplex), c.item)
            << c.table << (c.itemEntry ? " item entry" : "") << (c.duplex ? " duplex" : "");
}

TEST_F(FunctionTable, ItemsReadAndSetInTheirExtendedForm) {
    // Item 1 (table 2): the extended slot shows the record's value.
    const YotSettingsW before = Data();
    YotItem source = GetItem(2);
    EXPECT_EQ(source.lValue, before.stItem[YotSettingsSlot(1)].lValue);
    EXPECT_EQ(source.lSetFlag, 0);
    // Setting it through the table: both forms follow, and the DEVMODE names it.
    const std::int32_t other = source.lValue == 257 ? 4 : 257;
    ASSERT_EQ(SetItem(2, other), 0);
    EXPECT_EQ(GetItem(2).lValue, other);
    EXPECT_EQ(Data().stItem[YotSettingsSlot(1)].lValue, other);
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDevModeBlock()->dmDefaultSource, other);
    // The ANSI table's slot is the first 40 bytes.
    YotItemA ansi{};
    ASSERT_EQ(Word<YotGetTableItemFn>(A(), 11)(2, &ansi, Self()), 0);
    EXPECT_EQ(ansi.lValue, other);
    // Refused: a value the item does not offer, an unknown number, item 90 without the duplex
    // feature, item 11 while the extended colour management stands for it; nothing changes.
    const YotSettingsW settled = Data();
    const auto devMode = DevMode();
    EXPECT_EQ(SetItem(2, 999), YOTERROR_INVALIDARG);
    EXPECT_EQ(SetItem(999, 1), YOTERROR_INVALIDARG);
    EXPECT_EQ(SetItem(110, 1), YOTERROR_INVALIDARG);
    EXPECT_EQ(SetItem(9, 1), YOTERROR_INVALIDARG);
    GetItem(90, YOTERROR_INVALIDARG);
    GetItem(9, YOTERROR_INVALIDARG);
    const YotSettingsW after = Data();
    EXPECT_EQ(std::memcmp(&after, &settled, sizeof after), 0);
    EXPECT_EQ(DevMode(), devMode);
    // A value of -1 and table item 190 (the guard marker) with -1 change nothing.
    EXPECT_EQ(SetItem(2, -1), 0);
    EXPECT_EQ(SetItem(190, -1), 0);
    EXPECT_EQ(DevMode(), devMode);
    // The guard marker through 190 and read back.
    EXPECT_EQ(GetItem(190).lValue, 1);
    ASSERT_EQ(SetItem(190, 2), 0);
    EXPECT_EQ(GetItem(190).lValue, 2);
    EXPECT_TRUE(inst_.Wrapper()->Data()->TestBits(CDevMode::Bits::State460, 0x80));
    EXPECT_EQ(SetItem(190, 3), YOTERROR_INVALIDARG);
    // The duplex items read 1 without the feature; switching the mode on is refused with 13.
    EXPECT_EQ(GetItem(92).lValue, 1);
    EXPECT_EQ(SetItem(90, 3), YOTERROR_INVALIDARG);  // unknown without the feature
    EXPECT_EQ(inst_.SetDuplexMode(3), YOTERROR_NODUPLEX);
    EXPECT_EQ(inst_.SetDuplexMode(1), 0);
    EXPECT_EQ(inst_.SetDuplexMode(2), YOTERROR_INVALIDARG);
    // A null instance in word 0.
    YotItemA slot{};
    EXPECT_EQ(Word<YotSetTableItemFn>(W(), 10)(2, &slot, nullptr), YOTERROR_INVALIDARG);
    EXPECT_EQ(Word<YotGetTableItemFn>(W(), 11)(2, &slot, nullptr), YOTERROR_INVALIDARG);
}

TEST_F(FunctionTable, RangesHandOutTheCompleteListAndClearTheirMarks) {
    auto range = std::make_unique<YotRangeW>();
    ASSERT_EQ(inst_.GetRangeW(range.get()), 0);
    auto getRange = Word<YotGetTableRangeFn>(W(), 12);
    // Item 2 (table 5): every paper of the record and, in the same order, the same marks.
    YotRangeHeader header{};
    void* entries = nullptr;
    ASSERT_EQ(getRange(5, &header, &entries, Self()), 0);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(header.lChanged, 1);
    EXPECT_GE(header.lDataCount, range->stItem2Header.lDataCount);
    const auto* e = static_cast<const YotRangeEntry*>(entries);
    for (int i = 0; i < range->stItem2Header.lDataCount; ++i) {
        EXPECT_EQ(e[i].lValue, range->stItem2[i].lValue) << i;
        EXPECT_EQ(e[i].lEnable, range->stItem2[i].lEnable) << i;
    }
    // The second call shows no change and hands out a new array.
    YotRangeHeader again{};
    void* second = nullptr;
    ASSERT_EQ(getRange(5, &again, &second, Self()), 0);
    EXPECT_EQ(again.lChanged, 0);
    EXPECT_EQ(again.lDataCount, header.lDataCount);
    EXPECT_NE(second, nullptr);
    // Item 10 (table 8): positions 1 .. n, never the model's codes.
    ASSERT_EQ(getRange(8, &header, &entries, Self()), 0);
    e = static_cast<const YotRangeEntry*>(entries);
    for (int i = 0; i < header.lDataCount; ++i) EXPECT_EQ(e[i].lValue, i + 1);
    // The ANSI table's entries are 28 bytes.
    YotRangeHeaderA ansiHeader{};
    ASSERT_EQ(Word<YotGetTableRangeFn>(A(), 12)(2, &ansiHeader, &entries, Self()), 0);
    EXPECT_EQ(ansiHeader.lDataCount, range->stItem1Header.lDataCount);
    const auto* a = static_cast<const YotRangeEntryA*>(entries);
    for (int i = 0; i < ansiHeader.lDataCount; ++i) EXPECT_EQ(a[i].lValue, range->stItem1[i].lValue);
    // Only the numbers of the mapping table: 190 and 92 are item entries' own.
    EXPECT_EQ(getRange(190, &header, &entries, Self()), YOTERROR_INVALIDARG);
    EXPECT_EQ(getRange(92, &header, &entries, Self()), YOTERROR_INVALIDARG);
    EXPECT_EQ(getRange(5, nullptr, &entries, Self()), YOTERROR_INVALIDARG);
}

TEST_F(FunctionTable, CustomFunctionQueries) {
    auto custom = W().customFunction;
    std::int32_t out = 0, value = 1;
    struct Case {
        std::int32_t id, sub;
        std::int32_t result, output;
    };
    const Case queries[] = {
        {3000, 1, YOTERROR_NOTSUPPORTED, -1},
        {2, 4, 0, 2},
        {2, 5, 0, 1},
        {1, 2, 0, 1},                   // item 1: offered in extended form
        {1, 8, 0, 1},                   // item 10
        {1, 9, 0, 2},                   // item 11 while the extended colour management stands for it
        {1, 50, YOTERROR_INVALIDARG, 2},  // item 22: extended form only
        {1, 270, YOTERROR_INVALIDARG, 2},
        {1, 999, YOTERROR_INVALIDARG, 2},
    };
    for (const Case& q : queries) {
        out = -1;
        EXPECT_EQ(custom(q.id, q.sub, 0, nullptr, 4, &out, Self()), q.result) << q.id << "/" << q.sub;
        EXPECT_EQ(out, q.output) << q.id << "/" << q.sub;
    }
    EXPECT_EQ(custom(2, 1, 0, nullptr, 8, &out, Self()), YOTERROR_INVALIDARG);
    EXPECT_EQ(custom(1, 2, 4, &value, 0, nullptr, Self()), YOTERROR_INVALIDARG);  // id 1 is a query
}

TEST_F(FunctionTable, TextsFromTheDriverInformation) {
    auto text = Word<YotTableTextFn>(W(), 1);
    void* slot = nullptr;
    // Kind 1 value 2: the photo-correction resources of the driver-information file.
    ASSERT_EQ(text(&slot, 1, 2, Self()), 0);
    const auto* record = static_cast<const YotTableText*>(slot);
    const std::u16string path(static_cast<const char16_t*>(record->pText));
    EXPECT_EQ(path.substr(path.size() - 11), u"TAV470E.DAT");
    EXPECT_EQ(record->lKind, 1);
    // Kind 1001 value 3: no x86 bidirectional library, 13; value 9 an empty text.
    EXPECT_EQ(text(&slot, 1001, 3, Self()), YOTERROR_NODUPLEX);
    ASSERT_EQ(text(&slot, 1001, 9, Self()), 0);
    record = static_cast<const YotTableText*>(slot);
    EXPECT_EQ(static_cast<const char16_t*>(record->pText)[0], 0);
    EXPECT_EQ(record->lKind, 0);
    // Kind 6: the driver version (10 while the driver-information file names none), the same
    // text in the ANSI table.
    EXPECT_EQ(text(&slot, 6, 1, Self()), YOTERROR_PRINTER);
    Text file;
    ASSERT_TRUE(inst_.Wrapper()->Data()->GetDriverInfoFilePath(file));
    ASSERT_TRUE(host_.world.model.WriteProfileValue(file, u"VersionInformation", u"DriverVersion", u"6.20.00"));
    ASSERT_EQ(text(&slot, 6, 1, Self()), 0);
    const std::u16string version(static_cast<const char16_t*>(static_cast<const YotTableText*>(slot)->pText));
    EXPECT_EQ(version, u"6.20.00");
    ASSERT_EQ(Word<YotTableTextFn>(A(), 1)(&slot, 6, 1, Self()), 0);
    const std::string ansi(static_cast<const char*>(static_cast<const YotTableText*>(slot)->pText));
    EXPECT_EQ(std::u16string(ansi.begin(), ansi.end()), version);
    // Kinds 2-5 need a selectable value of items 22-26 (none on the KV470); others are unknown.
    for (std::int32_t kind : {2, 3, 4, 5}) EXPECT_EQ(text(&slot, kind, 1, Self()), YOTERROR_INVALIDARG) << kind;
    for (std::int32_t kind : {0, 7, 1000}) EXPECT_EQ(text(&slot, kind, 1, Self()), YOTERROR_INVALIDARG) << kind;
    EXPECT_EQ(text(&slot, 6, 3, Self()), YOTERROR_INVALIDARG);
    EXPECT_EQ(text(nullptr, 6, 1, Self()), YOTERROR_INVALIDARG);
}

TEST_F(FunctionTable, MediaProfilesAndUserPapers) {
    void* array = nullptr;
    std::int32_t count = -1;
    auto profiles = Word<YotMediaProfilesFn>(W(), 2);
    EXPECT_EQ(profiles(&array, &count, Self(), 2, -1), YOTERROR_INVALIDARG);
    // The KV470 has no paper definitions: 13.
    EXPECT_EQ(profiles(&array, &count, Self(), 1, -1), YOTERROR_NODUPLEX);
    EXPECT_EQ(count, -1);
    // User-defined papers: a name of 32 characters, an empty name and a size past the limits are
    // refused before anything is registered.
    auto add = Word<YotAddUserPaperFn>(W(), 7);
    const std::int32_t size[2] = {2970, 2100};
    const std::int32_t huge[2] = {2970, 99999};
    std::int32_t code = -1;
    EXPECT_EQ(add(Self(), u"abcdefghijklmnopqrstuvwxyz012345", size, &code, 0), YOTERROR_INVALIDARG);
    EXPECT_EQ(add(Self(), u"", size, &code, 0), YOTERROR_INVALIDARG);
    EXPECT_EQ(add(Self(), u"Poster", huge, &code, 0), YOTERROR_INVALIDARG);
    EXPECT_EQ(code, -1);
    auto remove = Word<YotDeleteUserPaperFn>(W(), 8);
    EXPECT_EQ(remove(Self(), 767), YOTERROR_INVALIDARG);
    EXPECT_EQ(remove(Self(), 768), YOTERROR_INVALIDARG);  // no such user paper
}

TEST_F(FunctionTable, UserPapersJoinAndLeaveThePaperList) {
    auto range = [&] {
        auto r = std::make_unique<YotRangeW>();
        EXPECT_EQ(inst_.GetRangeW(r.get()), 0);
        return r;
    };
    auto find = [](const YotRangeW& r, std::int32_t code) -> const YotRangeEntry* {
        for (int i = 0; i < std::min(r.stItem2Header.lDataCount, int{YOT_RANGE_PAPERS}); ++i)
            if (r.stItem2[i].lValue == code) return &r.stItem2[i];
        return nullptr;
    };
    // The user-defined size is listed with the current source's limits, which take the size.
    const auto first = range();
    const YotRangeEntry* custom = find(*first, 256);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->lEnable, 1);
    ASSERT_GT(custom->lSize[2], 0);
    const std::int32_t size[2] = {(custom->lSize[0] + custom->lSize[2]) / 2, custom->lSize[3]};
    const std::int32_t count = first->stItem2Header.lDataCount;
    // The model's one user width (1/360 inch): the largest that the limits hold.
    Text file;
    ASSERT_TRUE(inst_.Wrapper()->Data()->GetDriverInfoFilePath(file));
    const std::u16string width = [&] {
        const std::string digits = std::to_string(custom->lSize[3] * 360 / 254);
        return std::u16string(digits.begin(), digits.end());
    }();
    ASSERT_TRUE(host_.world.model.WriteProfileValue(file, u"ZULPaperInfo", u"UserDefineWidth", width.c_str()));
    // Added: a new code above 767 joins the list, and the list is marked changed.
    auto add = Word<YotAddUserPaperFn>(W(), 7);
    std::int32_t code = -1;
    ASSERT_EQ(add(Self(), u"Banner", size, &code, 0), 0);
    EXPECT_GE(code, 768);
    const auto added = range();
    EXPECT_EQ(added->stItem2Header.lDataCount, count + 1);
    EXPECT_EQ(added->stItem2Header.lChanged, 1);
    const YotRangeEntry* banner = find(*added, code);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->lEnable, 1);
    // The same name again without replace: refused, the list as it was.
    std::int32_t again = -1;
    EXPECT_EQ(add(Self(), u"Banner", size, &again, 0), YOTERROR_EXISTS);
    EXPECT_EQ(again, -1);
    EXPECT_EQ(range()->stItem2Header.lDataCount, count + 1);
    // The new paper chosen, then deleted: it leaves the list and the page keeps its size as the
    // user-defined size.
    YotSettingsW s{};
    for (YotItem& slot : s.stItem) slot.lValue = -1;
    YotItem& paper = s.stItem[YotSettingsSlot(2)];
    paper.lValue = code;
    paper.lSetFlag = 1;
    paper.stPaperSize.lHeight = banner->lSize[0];
    paper.stPaperSize.lWidth = banner->lSize[1];
    ASSERT_EQ(inst_.SetDataW(nullptr, &s), 0);
    ASSERT_EQ(Data().stItem[YotSettingsSlot(2)].lValue, code);
    auto remove = Word<YotDeleteUserPaperFn>(W(), 8);
    ASSERT_EQ(remove(Self(), code), 0);
    const auto removed = range();
    EXPECT_EQ(removed->stItem2Header.lDataCount, count);
    EXPECT_EQ(find(*removed, code), nullptr);
    const YotSettingsW after = Data();
    EXPECT_EQ(after.stItem[YotSettingsSlot(2)].lValue, 256);
    EXPECT_EQ(after.stItem[YotSettingsSlot(2)].lStatus, 1);
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDevModeBlock()->dmPaperSize, 256);
    EXPECT_EQ(remove(Self(), code), YOTERROR_INVALIDARG);
}

TEST_F(FunctionTable, DialogAtAPage) {
    auto dialog = Word<YotTableDialogFn>(W(), 3);
    int owner = 0;
    YotTableDialogRequest r{&owner, 2, 0};
    // The user sets three copies and confirms: the records follow, the page is forgotten.
    host_.dialogAnswer = 1;
    host_.dialogChange = [](DriverDevMode& d) { d.dmCopies = 3; };
    ASSERT_EQ(dialog(&r, Self()), 0);
    EXPECT_EQ(r.lResult, 1);
    EXPECT_EQ(Data().stItem[YotSettingsSlot(6)].lValue, 3);
    EXPECT_EQ(inst_.Wrapper()->Data()->GetDevModeBlock()->dwStartPageMarker, 0u);
    // Cancelled: nothing of the dialog's buffer is taken.
    host_.dialogAnswer = 2;
    host_.dialogChange = [](DriverDevMode& d) { d.dmCopies = 9; };
    const auto devMode = DevMode();
    ASSERT_EQ(dialog(&r, Self()), 0);
    EXPECT_EQ(r.lResult, 2);
    EXPECT_EQ(DevMode(), devMode);
    // Refused: no owner, page 5, page 4 while item 8 is not 4.
    const int before = host_.dialogs;
    for (YotTableDialogRequest bad : {YotTableDialogRequest{nullptr, 1, 0}, YotTableDialogRequest{&owner, 5, 0},
                                      YotTableDialogRequest{&owner, 4, 0}, YotTableDialogRequest{&owner, 0, 0}}) {
        EXPECT_EQ(dialog(&bad, Self()), YOTERROR_INVALIDARG) << bad.lStartPage;
        EXPECT_EQ(bad.lResult, 2);
    }
    EXPECT_EQ(host_.dialogs, before);
    EXPECT_EQ(dialog(nullptr, Self()), YOTERROR_INVALIDARG);
}

TEST_F(FunctionTable, ColorManagementThroughItsEntry) {
    auto set = Word<YotColorManagementExFn>(W(), 9);
    YotItemA slot{};
    slot.lValue = 1;
    EXPECT_EQ(set(Self(), 2, &slot), YOTERROR_INVALIDARG);
    EXPECT_EQ(set(Self(), 1, nullptr), YOTERROR_INVALIDARG);
    // A value item 12 does not offer: refused, nothing changes.
    const auto devMode = DevMode();
    slot.lValue = 4242;
    EXPECT_EQ(set(Self(), 1, &slot), YOTERROR_INVALIDARG);
    EXPECT_EQ(DevMode(), devMode);
    // A value it offers now is taken in both forms.
    auto range = std::make_unique<YotRangeW>();
    ASSERT_EQ(inst_.GetRangeW(range.get()), 0);
    for (int i = 0; i < range->stItem12Header.lDataCount; ++i) {
        if (!range->stItem12[i].lEnable) continue;
        slot.lValue = range->stItem12[i].lValue;
        ASSERT_EQ(set(Self(), 1, &slot), 0) << slot.lValue;
        YotItem ext{};
        ASSERT_EQ(Word<YotGetTableItemFn>(W(), 11)(1, &ext, Self()), 0);
        EXPECT_EQ(ext.lValue, Data().stItem[YotSettingsSlot(12)].lValue);
    }
}

}  // namespace
}  // namespace kv::driverui::test
