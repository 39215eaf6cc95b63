// The customisation export as an outside application calls it: the configuration module loaded by
// its path, sessions on an installed KV470 queue, every operation with its size protocol and the
// items' values validated against the lists the interface itself reports.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/ModelDataLayout.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/CustomizeSession.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using CustomizeFn = unsigned(WINAPI*)(void*, unsigned, ULONG_PTR, ULONG_PTR, ULONG_PTR, void*, DWORD*, void*, DWORD*);

// The whole block in bytes: the 220 bytes of the public DEVMODEW and 796 of the driver's own data
// behind them.
constexpr DWORD kDevModeBytes = 1016;
// Offsets count from the start of the whole block, so 452 lies 232 bytes into the driver's part.
// The 16-bit word there stays 0 when the current value is set again and becomes 5 after a real
// change.
constexpr std::size_t kSettingsSourceOffset = 452;
constexpr std::size_t kMediaIdOffset = 336;  // the settings' media id

// One queue and one loaded module serve the whole suite through the static members, because
// installing a printer for each test would be slow. Sessions belong to a single test: gtest builds
// a new fixture object each time, so open_ starts empty.
class Customize : public ::testing::Test {
protected:
    // Nothing is asserted here. A failed installation or load leaves install_ not Ok or call_
    // null, and SetUp reports that before the body of each test runs.
    static void SetUpTestSuite() {
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Custom", test::DriverModules());
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
        if (module_) call_ = reinterpret_cast<CustomizeFn>(GetProcAddress(module_, "DRVUICustomizeFunc"));
    }
    // Every TearDown has closed its sessions by now, so no session outlives the module. call_
    // points into the unloaded module after this and must not be used again.
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(call_, nullptr);
    }
    // gtest runs this even when an ASSERT ended the test early, so sessions are closed on that
    // path too. If SetUp failed, open_ is empty and call_ is not touched.
    void TearDown() override {
        for (void* s : open_) EXPECT_EQ(call_(s, kOpClose, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), kCustomizeOk);
    }

    // Opens a session (closed at the end of the test); the result of the open operation in *result.
    void* Open(ULONG_PTR kind, unsigned* result = nullptr, std::vector<std::uint8_t>* devMode = nullptr) {
        void* session = nullptr;
        // The operation accepts only 8 here, the size of a 64-bit session pointer.
        DWORD size = 8;
        DWORD dmSize = kDevModeBytes;
        // The queue name travels as an integer argument, and the 1 behind it must not be zero or
        // the opening is refused. The caller's DEVMODE and its size are passed together or are
        // both null.
        const unsigned r = call_(nullptr, kOpOpen, kind, reinterpret_cast<ULONG_PTR>(install_->Queue().c_str()), 1,
                                 &session, &size, devMode ? devMode->data() : nullptr, devMode ? &dmSize : nullptr);
        // A test that passes result takes over the check, so it can expect a failure without this
        // helper reporting one.
        if (result) *result = r;
        else EXPECT_EQ(r, kCustomizeOk);
        // Recorded whatever the result was: kinds 2 and 3 can hand out a session together with a
        // failure, and that session has to be closed as well.
        if (session) open_.push_back(session);
        return session;
    }
    // Returns a copy of the session's settings. Edits to it reach the session only when the block
    // is sent back with kOpSetDevMode.
    std::vector<std::uint8_t> DevMode(void* s) {
        std::vector<std::uint8_t> block(kDevModeBytes);
        DWORD size = kDevModeBytes;
        EXPECT_EQ(call_(s, kOpGetDevMode, 0, 0, 0, block.data(), &size, nullptr, nullptr), kCustomizeOk);
        return block;
    }
    // The result is returned unchecked so that tests can expect failures. Preload *value with a
    // marker where it matters, since a successful call may leave it unwritten (see the end of
    // ValuesFollowTheirLists).
    unsigned Get(void* s, unsigned item, std::int32_t* value) {
        DWORD size = 4;
        return call_(s, kOpGetValue, item, 0, 0, value, &size, nullptr, nullptr);
    }
    unsigned Set(void* s, unsigned item, std::int32_t value) {
        // The cast through DWORD stops sign extension: -1 is passed as 0xFFFFFFFF, not as
        // sixty-four set bits. The 4 is the size of the value in bytes, and other sizes are
        // refused.
        return call_(s, kOpSetValue, item, static_cast<ULONG_PTR>(static_cast<DWORD>(value)), 4, nullptr, nullptr,
                     nullptr, nullptr);
    }
    // The list of an item (operation 3 current, 4 all), by the size protocol's two passes.
    std::vector<std::int32_t> List(void* s, unsigned item, unsigned op, unsigned* result = nullptr) {
        // The first pass offers no room and gets the size back in bytes; the second fetches the
        // values. For copies the size is 8, so 8 / 4 makes room for the two values 1 and 9999.
        DWORD size = 0;
        const unsigned first = call_(s, op, item, 0, 0, nullptr, &size, nullptr, nullptr);
        // "Buffer too small" is the proper answer to a size query, so the caller sees it as
        // success. Other results are passed on unchanged.
        if (result) *result = first == kCustomizeSmallBuffer ? kCustomizeOk : first;
        std::vector<std::int32_t> values(size / 4);
        // A failure also returns an empty list. A caller that must tell it from a list that really
        // is empty has to look at *result.
        if (first != kCustomizeOk && first != kCustomizeSmallBuffer) return {};
        if (size == 0) {
            EXPECT_EQ(first, kCustomizeOk) << "an empty list needs no room";
            return values;
        }
        EXPECT_EQ(first, kCustomizeSmallBuffer) << "a null buffer with size 0 asks for the size";
        EXPECT_EQ(call_(s, op, item, 0, 0, values.data(), &size, nullptr, nullptr), kCustomizeOk);
        return values;
    }
    std::wstring Text(void* s, unsigned item, std::int32_t value) {
        DWORD size = 0;
        // This call only fetches the size in bytes. The buffer gets one zeroed character more than
        // size / 2, because the size reported for a media text does not count a terminator.
        call_(s, kOpValueText, item, static_cast<ULONG_PTR>(value), 4, nullptr, &size, nullptr, nullptr);
        std::vector<wchar_t> text(size / 2 + 1, 0);
        EXPECT_EQ(call_(s, kOpValueText, item, static_cast<ULONG_PTR>(value), 4, text.data(), &size, nullptr, nullptr),
                  kCustomizeOk);
        return text.data();
    }
    // Reads a little-endian 16-bit field by copying, so the offset needs no alignment. The caller
    // keeps at + 2 within the block.
    static std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    static CustomizeFn call_;
    std::vector<void*> open_;
};

std::unique_ptr<test::InstalledQueue> Customize::install_;
HMODULE Customize::module_ = nullptr;
CustomizeFn Customize::call_ = nullptr;

TEST_F(Customize, OpeningChecksItsArguments) {
    const std::wstring& queue = install_->Queue();
    const auto name = reinterpret_cast<ULONG_PTR>(queue.c_str());
    struct Case { const char* what; ULONG_PTR printer; ULONG_PTR c; bool out; DWORD size; };
    // Each row spoils exactly one argument of an otherwise valid opening, so a refusal can be
    // traced to that argument.
    const Case cases[] = {
        {"size other than 8", name, 1, true, 4}, {"size 16", name, 1, true, 16}, {"no printer name", 0, 1, true, 8},
        {"c zero", name, 0, true, 8}, {"no output", name, 1, false, 8},
    };
    for (const Case& c : cases) {
        void* session = nullptr;
        DWORD size = c.size;
        EXPECT_EQ(call_(nullptr, kOpOpen, 1, c.printer, c.c, c.out ? &session : nullptr, &size, nullptr, nullptr),
                  kCustomizeFailed)
            << c.what;
        // A refused opening must leave the output as it was, or a caller could take it for a
        // session.
        EXPECT_EQ(session, nullptr) << c.what;
    }
    // Here all arguments are well formed and only the queue does not exist.
    void* session = nullptr;
    DWORD size = 8;
    EXPECT_EQ(call_(nullptr, kOpOpen, 1, reinterpret_cast<ULONG_PTR>(L"No Such Printer"), 1, &session, &size, nullptr,
                    nullptr),
              kCustomizeFailed);
    EXPECT_EQ(session, nullptr);

    // An unknown kind of initial settings hands out the session with result 1.
    unsigned result = 0;
    // Open keeps these sessions in open_, so TearDown also checks that a session handed out with
    // result 1 can be closed normally.
    EXPECT_NE(Open(3, &result), nullptr);
    EXPECT_EQ(result, kCustomizeFailed);
    // Kind 2 without the caller's DEVMODE: the same.
    EXPECT_NE(Open(2, &result), nullptr);
    EXPECT_EQ(result, kCustomizeFailed);

    // Without a session every operation but opening fails; with one, unknown operations succeed.
    std::int32_t value = 0;
    // The session is checked before the operation number: the unknown operation 99 fails without a
    // session and succeeds with one.
    EXPECT_EQ(Get(nullptr, kItemCopies, &value), kCustomizeFailed);
    EXPECT_EQ(call_(nullptr, 99, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), kCustomizeFailed);
    EXPECT_EQ(call_(Open(1), 99, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), kCustomizeOk);
}

TEST_F(Customize, DevModeInAndOut) {
    void* s = Open(1);
    ASSERT_NE(s, nullptr);
    // A real buffer that is 16 bytes short of 1016 is refused, not filled in part.
    std::vector<std::uint8_t> small(1000);
    DWORD size = 1000;
    EXPECT_EQ(call_(s, kOpGetDevMode, 0, 0, 0, small.data(), &size, nullptr, nullptr), kCustomizeSmallBuffer);
    size = kDevModeBytes;
    // With a null buffer the answer depends on the size passed in: 1016 is enough and gives
    // success, 10 is not. Both calls leave 1016 in size.
    EXPECT_EQ(call_(s, kOpGetDevMode, 0, 0, 0, nullptr, &size, nullptr, nullptr), kCustomizeOk);
    EXPECT_EQ(size, kDevModeBytes);
    size = 10;
    EXPECT_EQ(call_(s, kOpGetDevMode, 0, 0, 0, nullptr, &size, nullptr, nullptr), kCustomizeSmallBuffer);
    EXPECT_EQ(size, kDevModeBytes) << "a null buffer receives the size needed";

    std::vector<std::uint8_t> dm = DevMode(s);
    // dmDeviceName holds 32 characters including the terminator, so a longer queue name is cut to
    // its first 31.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(dm.data())), install_->Queue().substr(0, 31))
        << "the device name is the printer's display name";
    // Offset 70 is dmDriverExtra: 64 bytes of device name, then three 16-bit fields. The value
    // expected is 1016 - 220 = 796.
    EXPECT_EQ(Word(dm, 70), kDevModeBytes - 220) << "dmDriverExtra of the driver's DEVMODE";

    // Replacing the DEVMODE: only whole blocks.
    std::int16_t copies = 7;
    // The changed copy count is the marker that shows, when read back as 7, that the block reached
    // the session.
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmCopies), &copies, 2);
    // For this operation the block's address and its size are plain arguments. The first refusal
    // has a good address with the size 1000, the second the right size with a null address.
    EXPECT_EQ(call_(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(dm.data()), 1000, nullptr, nullptr, nullptr, nullptr),
              kCustomizeFailed);
    EXPECT_EQ(call_(s, kOpSetDevMode, 0, 0, kDevModeBytes, nullptr, nullptr, nullptr, nullptr), kCustomizeFailed);
    EXPECT_EQ(call_(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(dm.data()), kDevModeBytes, nullptr, nullptr, nullptr,
                    nullptr),
              kCustomizeOk);
    std::int32_t value = 0;
    EXPECT_EQ(Get(s, kItemCopies, &value), kCustomizeOk);
    EXPECT_EQ(value, 7);

    // A session opened on the caller's DEVMODE starts from it.
    copies = 12;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmCopies), &copies, 2);
    // The first session still holds 7 copies, so the 12 read here can only come from the block
    // passed at opening.
    void* own = Open(2, nullptr, &dm);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Get(own, kItemCopies, &value), kCustomizeOk);
    EXPECT_EQ(value, 12);
    // The driver's defaults give one copy.
    void* defaults = Open(0);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(Get(defaults, kItemCopies, &value), kCustomizeOk);
    EXPECT_EQ(value, 1);
}

TEST_F(Customize, CopiesVersionAndPassThrough) {
    void* s = Open(1);
    ASSERT_NE(s, nullptr);
    std::vector<std::uint8_t> dm = DevMode(s);
    // Clears the source word and fixes the copies at 3, so that the later change from 0 to 5 can
    // only come from setting a value.
    dm[kSettingsSourceOffset] = 0;
    dm[kSettingsSourceOffset + 1] = 0;
    std::int16_t three = 3;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmCopies), &three, 2);
    ASSERT_EQ(call_(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(dm.data()), kDevModeBytes, nullptr, nullptr, nullptr,
                    nullptr),
              kCustomizeOk);

    // For copies the list is a pair, the smallest and the largest value, not an enumeration.
    EXPECT_EQ(List(s, kItemCopies, kOpAllValues), (std::vector<std::int32_t>{1, 9999}));
    EXPECT_EQ(List(s, kItemCopies, kOpAllowedValues), (std::vector<std::int32_t>{1, 9999}));
    struct Case { std::int32_t value; unsigned result; };
    // 0 and 10000 are the nearest values outside the range 1 to 9999. The refusals must leave the
    // copies at 3, because the next step relies on 3 being the current value.
    for (const Case c : {Case{0, kCustomizeFailed}, Case{10000, kCustomizeFailed}, Case{-1, kCustomizeFailed}})
        EXPECT_EQ(Set(s, kItemCopies, c.value), c.result) << c.value;
    EXPECT_EQ(Set(s, kItemCopies, 3), kCustomizeOk) << "the current value";
    EXPECT_EQ(Word(DevMode(s), kSettingsSourceOffset), 0) << "setting the current value marks nothing";
    EXPECT_EQ(Set(s, kItemCopies, 9999), kCustomizeOk);
    std::vector<std::uint8_t> after = DevMode(s);
    EXPECT_EQ(Word(after, offsetof(DEVMODEW, dmCopies)), 9999);
    EXPECT_EQ(Word(after, kSettingsSourceOffset), 5) << "edited by hand";

    std::int32_t value = 0;
    EXPECT_EQ(Get(s, kItemInterfaceVersion, &value), kCustomizeOk);
    EXPECT_EQ(value, 0x10001);
    // Two bytes of room are too few for a value, even though the copy count itself would fit in 16
    // bits.
    DWORD size = 2;
    EXPECT_EQ(call_(s, kOpGetValue, kItemCopies, 0, 0, &value, &size, nullptr, nullptr), kCustomizeSmallBuffer);
    EXPECT_EQ(Set(s, kItemInterfaceVersion, 1), kCustomizeFailed) << "read only";

    // 0x12345 does not fit in 16 bits, so reading it back shows that the item keeps more than a
    // 16-bit value.
    EXPECT_EQ(Set(s, kItemPassThrough, 0x12345), kCustomizeOk);
    EXPECT_EQ(Get(s, kItemPassThrough, &value), kCustomizeOk);
    EXPECT_EQ(value, 0x12345);
    EXPECT_EQ(call_(s, kOpSetValue, kItemCopies, 5, 2, nullptr, nullptr, nullptr, nullptr), kCustomizeFailed)
        << "values are 4 bytes";

    // These items are known but have no list, which gives the general failure and not the
    // unknown-item result. The 64 bytes of room are the full 16 entries.
    for (unsigned item : {kItemInterfaceVersion, kItemPassThrough}) {
        DWORD room = 64;
        std::int32_t buffer[16] = {};
        EXPECT_EQ(call_(s, kOpAllValues, item, 0, 0, buffer, &room, nullptr, nullptr), kCustomizeFailed) << "no list of " << item;
    }
    // Item 77 must give the unknown-item result in each of these operations. The 4 is there for
    // kOpSetValue, which would otherwise have a wrong value size to complain about.
    for (unsigned op : {kOpAllowedValues, kOpAllValues, kOpGetValue, kOpSetValue}) {
        DWORD room = 64;
        std::int32_t buffer[16] = {};
        EXPECT_EQ(call_(s, op, 77, 0, 4, buffer, &room, nullptr, nullptr), kCustomizeUnknownItem) << op;
    }
}

// Every value of every listed item: the current list lies within the list of all values, a value
// outside all gives 1, one outside the current list 4, and one within it is set and read back.
TEST_F(Customize, ValuesFollowTheirLists) {
    void* s = Open(1);
    ASSERT_NE(s, nullptr);
    const std::vector<std::uint8_t> start = DevMode(s);
    // Puts the settings back to the snapshot before each attempt, since setting one item may
    // change others, as two-sided printing does with the binding margin. A failed ASSERT in here
    // leaves only the lambda; the test itself goes on.
    auto restore = [&] {
        ASSERT_EQ(call_(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(start.data()), kDevModeBytes, nullptr, nullptr,
                        nullptr, nullptr),
                  kCustomizeOk);
    };
    const unsigned items[] = {kItemDuplex, kItemColorMode, kItemLayout, kItemLayoutOption, kItemFlag40,
                              kItemBinding, kItemCollate, kItemReverseOrder, kItemMedia, kItemColorText};
    int setCount = 0;
    for (unsigned item : items) {
        restore();
        unsigned result = 0;
        std::vector<std::int32_t> all = List(s, item, kOpAllValues, &result);
        ASSERT_EQ(result, kCustomizeOk) << item;
        const std::vector<std::int32_t> current = List(s, item, kOpAllowedValues, &result);
        ASSERT_EQ(result, kCustomizeOk) << item;
        // Two entries are read as a range that starts at 0: {0, 3} becomes 0, 1, 2, 3. A list that
        // really consists of the records 0 and 1 expands to itself, so it needs no separate case.
        if (item == kItemMedia && all.size() == 2) {  // a range of record indexes
            const std::int32_t hi = all[1];
            all.clear();
            for (std::int32_t i = 0; i <= hi; ++i) all.push_back(i);
        }
        // The current list is not expanded. Its entries are taken as single values, for the media
        // too.
        for (std::int32_t v : current)
            EXPECT_NE(std::find(all.begin(), all.end(), v), all.end()) << "item " << item << " value " << v;
        EXPECT_EQ(Set(s, item, 1000), kCustomizeFailed) << "item " << item;
        for (std::int32_t v : all) {
            restore();
            // Membership is judged by the list read from the snapshot settings, which is why
            // restore has to come before every Set.
            const bool allowed = std::find(current.begin(), current.end(), v) != current.end();
            const unsigned r = Set(s, item, v);
            if (!allowed) {
                EXPECT_EQ(r, kCustomizeNotAllowed) << "item " << item << " value " << v;
                continue;
            }
            // This exception must come before the general check below, which would expect success
            // for every allowed value.
            if (item == kItemColorMode && v == 2) {
                EXPECT_EQ(r, kCustomizeFailed) << "colour mode 2 is listed, not written";
                continue;
            }
            if (item == kItemMedia) {
                // The record read back may be an earlier one of the same media and quality.
                EXPECT_TRUE(r == kCustomizeOk || r == kCustomizeNotAllowed) << v;
                // A medium in the current list may still be refused. Such a record has nothing to
                // read back and does not count as set.
                if (r != kCustomizeOk) continue;
                // If records 2 and 5 had the same media and quality, setting 5 could read back as
                // 2. The index may therefore be lower, but the texts of both must agree. The start
                // value -1 fails the check below if nothing is written.
                std::int32_t back = -1;
                EXPECT_EQ(Get(s, item, &back), kCustomizeOk);
                EXPECT_GE(back, 0) << v;
                EXPECT_LE(back, v) << "the first record of that media and quality";
                EXPECT_EQ(Text(s, kItemMedia, back), Text(s, kItemMedia, v));
                ++setCount;
                continue;
            }
            EXPECT_EQ(r, kCustomizeOk) << "item " << item << " value " << v;
            std::int32_t back = -1;
            EXPECT_EQ(Get(s, item, &back), kCustomizeOk) << item;
            EXPECT_EQ(back, v) << "item " << item;
            ++setCount;
        }
    }
    // Without this the test could pass on empty current lists, having checked refusals only.
    EXPECT_GT(setCount, 0) << "some value was allowed";

    // Colour mode 0 is grayscale in the public DEVMODE too.
    restore();
    const std::vector<std::int32_t> colours = List(s, kItemColorMode, kOpAllowedValues);
    // Runs only when the installed queue allows grayscale at the moment. The item and the public
    // field number it differently: the item's 0 appears as DMCOLOR_MONOCHROME, which is 1, in
    // dmColor.
    if (std::find(colours.begin(), colours.end(), 0) != colours.end()) {
        ASSERT_EQ(Set(s, kItemColorMode, 0), kCustomizeOk);
        EXPECT_EQ(Word(DevMode(s), offsetof(DEVMODEW, dmColor)), DMCOLOR_MONOCHROME);
    }
    // Settings whose media and quality match no record leave the caller's value as it was.
    std::vector<std::uint8_t> unmatched = start;
    // The number is written to both the public media type and the driver's own media id, so that
    // neither still names a real record.
    const DWORD noMedia = 0x7FFF0000;
    std::memcpy(unmatched.data() + offsetof(DEVMODEW, dmMediaType), &noMedia, 4);
    std::memcpy(unmatched.data() + kMediaIdOffset, &noMedia, 4);
    ASSERT_EQ(call_(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(unmatched.data()), kDevModeBytes, nullptr, nullptr,
                    nullptr, nullptr),
              kCustomizeOk);
    // The call succeeds without writing anything. The marker 12345 makes that visible, and a
    // caller that does not preload the variable cannot tell this case from a real index.
    std::int32_t media = 12345;
    EXPECT_EQ(Get(s, kItemMedia, &media), kCustomizeOk);
    EXPECT_EQ(media, 12345);
}

TEST_F(Customize, ValueTexts) {
    void* s = Open(1);
    ASSERT_NE(s, nullptr);
    // 260 characters are 520 bytes, the fixed room the colour texts ask for. "Color" with its
    // terminator needs only 12 bytes, yet 100 is refused below.
    std::vector<wchar_t> text(260);
    DWORD size = 520;
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 0, 4, text.data(), &size, nullptr, nullptr), kCustomizeOk);
    EXPECT_STREQ(text.data(), L"Grayscale");
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 1, 4, text.data(), &size, nullptr, nullptr), kCustomizeOk);
    EXPECT_STREQ(text.data(), L"Color");
    size = 100;
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 1, 4, text.data(), &size, nullptr, nullptr), kCustomizeSmallBuffer);
    size = 0;
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 1, 4, nullptr, &size, nullptr, nullptr), kCustomizeSmallBuffer);
    EXPECT_EQ(size, 520u);
    size = 520;
    // The colour texts stop at value 1, so 2 fails although the buffer is large enough.
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 2, 4, text.data(), &size, nullptr, nullptr), kCustomizeFailed);
    EXPECT_EQ(call_(s, kOpValueText, kItemColorMode, 1, 4, text.data(), &size, nullptr, nullptr), kCustomizeFailed)
        << "texts of items 20000 and 20001 only";
    // The value must be given as 4 bytes here too, as when setting one.
    EXPECT_EQ(call_(s, kOpValueText, kItemColorText, 1, 2, text.data(), &size, nullptr, nullptr), kCustomizeFailed);

    // A media record: "<media>,<quality>", its length in bytes without a terminator.
    std::int32_t media = 0;
    ASSERT_EQ(Get(s, kItemMedia, &media), kCustomizeOk);
    size = 0;
    EXPECT_EQ(call_(s, kOpValueText, kItemMedia, media, 4, nullptr, &size, nullptr, nullptr), kCustomizeSmallBuffer);
    ASSERT_GT(size, 2u);
    // The size leaves out the terminator, so the extra zeroed character supplies it. A text of 10
    // characters reports 20 bytes and gets a buffer of 11.
    std::vector<wchar_t> name(size / 2 + 1, 0);
    EXPECT_EQ(call_(s, kOpValueText, kItemMedia, media, 4, name.data(), &size, nullptr, nullptr), kCustomizeOk);
    const std::wstring joined(name.data());
    // Equal lengths show that the size counts exactly the characters before the terminator.
    EXPECT_EQ(joined.size() * 2, size);
    const std::size_t comma = joined.find(L',');
    // Both names must be present: the comma is neither the first nor the last character.
    ASSERT_NE(comma, std::wstring::npos) << "media and quality";
    EXPECT_GT(comma, 0u) << "a media name";
    EXPECT_LT(comma + 1, joined.size()) << "a quality name";
    EXPECT_EQ(call_(s, kOpValueText, kItemMedia, 60000, 4, name.data(), &size, nullptr, nullptr), kCustomizeFailed);
}


// A two-sided model of the automatic second kind (duplex kind 2, capability bit 0x4) whose
// automatic two-sided printing also narrows the binding margin (bit 0x4000): the KV470 data set
// with those capability bits set, written into a folder of its own and installed as a queue.
class DuplexModelQueue {
public:
    // Each early return leaves install_ null, so the caller must ask Ok() before using the queue.
    // The destructor cleans up after a partial construction as well.
    DuplexModelQueue(const std::wstring& name, std::uint32_t capsBits) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its path with a backslash, so the name can follow directly. folder_
        // keeps a backslash at its end too, and file names are appended to it as they are.
        folder_ = std::wstring(temp) + name + L" data\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        std::vector<std::uint8_t> file = modeldata::test::ReadDataSetFile("TAV470.DAT");
        const std::vector<std::uint8_t> info = modeldata::test::ReadDataSetFile("TAV470.INI");
        if (file.size() < modeldata::file_header::kDatOffset + 4) return;
        // The file header stores where the DAT section begins, and the capability word lies at a
        // fixed distance from there. Both reads are preceded by a check that four bytes are
        // present.
        const std::size_t caps = modeldata::LoadU32(&file[modeldata::file_header::kDatOffset]) + modeldata::dat_header::kCaps4;
        if (file.size() < caps + 4 || info.empty()) return;
        // The bits are added with OR, so the data set's other capabilities stay as they were.
        modeldata::StoreU32(&file[caps], modeldata::LoadU32(&file[caps]) | capsBits);
        // Every source made two-sided capable (source capability 0x100000 at +8).
        namespace md = modeldata;
        // Goes back from the capability word to the start of the section, from which the counts
        // are measured.
        const std::size_t dat = caps - md::dat_header::kCaps4;
        auto count = [&](std::size_t at) -> std::size_t { return md::LoadU16(&file[dat + at]); };
        // The source records follow the header and three tables of variable length, so their
        // position has to be computed from the counts. Leaving out one table would set the bit in
        // the bytes of another.
        const std::size_t sources = dat + md::kDatHeaderSize + count(md::dat_header::kVariantCount) * md::kDeviceVariantSize +
                                    count(md::dat_header::kPaperCount) * md::kPaperSize +
                                    count(md::dat_header::kTrimCount) * md::kTrimSize;
        for (std::size_t i = 0; i < count(md::dat_header::kSourceCount); ++i) {
            const std::size_t at = sources + i * md::kSourceSize + 8;
            // A record that does not fit gives up before a file is written or a queue installed.
            if (file.size() < at + 4) return;
            md::StoreU32(&file[at], md::LoadU32(&file[at]) | 0x100000);
        }
        // The INI file is written unchanged; only the DAT file was altered. Both must be complete
        // before the installation reads them from folder_.
        if (!Write(L"TAV470.DAT", file) || !Write(L"TAV470.INI", info)) return;
        queue_ = name;
        driver_ = name + L" Driver";
        install_ = std::make_unique<layers::DriverInstall>(queue_, driver_, folder_, ModuleFolder() + test::kConfigModule,
                                                           L"TAV470.INI", std::vector<std::wstring>{L"TAV470.DAT"});
        // The driver's modules are placed in the installed driver's folder, where they are loaded
        // together. FALSE lets a copy replace a file that is already there.
        if (install_->Ok())
            for (const wchar_t* f : test::DriverModules())
                CopyFileW((ModuleFolder() + f).c_str(), (install_->DriverFolder() + f).c_str(), FALSE);
    }
    // The order matters: Windows refuses to delete a driver that a printer still uses, so install_
    // is released first. Without an installation only the files and the folder are removed.
    ~DuplexModelQueue() {
        if (install_) {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
            install_.reset();
            DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        }
        // RemoveDirectoryW removes only an empty folder, so the files go first. Deleting a file
        // that was never written does no harm.
        for (const wchar_t* f : {L"TAV470.DAT", L"TAV470.INI"}) DeleteFileW((folder_ + f).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    bool Ok() const { return install_ && install_->Ok(); }
    const std::wstring& Queue() const { return queue_; }

private:
    // CREATE_ALWAYS replaces a file left by an earlier run. A short write counts as a failure, so
    // a truncated data set is never installed.
    bool Write(const wchar_t* name, const std::vector<std::uint8_t>& bytes) const {
        platform::UniqueHandle h(CreateFileW((folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD done = 0;
        return h && WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
               done == bytes.size();
    }
    std::wstring folder_, queue_, driver_;
    std::unique_ptr<layers::DriverInstall> install_;
};

// Choosing automatic two-sided printing (item 1 = 2) on such a model re-clamps the binding margin
// into the range two-sided printing allows: on a landscape page bound at the long edge the
// smallest margin grows from 3 mm to 16 mm (0.63 inch in the inch unit). A margin already inside
// the range stays, as does every margin on a model without the narrowing bit; one-sided printing
// leaves the margin alone. The caller starts from one-sided printing (the model's default is
// two-sided) and reads the margin in the DEVMODE it gets back.
TEST(CustomizeDuplexModel, AutomaticTwoSidedPrintingClampsTheBindingMargin) {
    // Byte offsets from the start of the whole block: a 32-bit flag word at 896, directly followed
    // by the 16-bit edge at 900 and the 16-bit margin at 902.
    constexpr std::size_t kBindingFlags = 896, kBindingEdge = 900, kBindingMargin = 902;
    // This flag selects the margin's unit: tenths of a millimetre when set, hundredths of an inch
    // when clear.
    constexpr std::uint32_t kMetricUnit = 0x10;
    // The process id keeps test runs that overlap from sharing a queue, a driver or a data folder.
    const std::wstring base = L"KV470 Duplex " + std::to_wstring(GetCurrentProcessId());
    HMODULE module = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    ASSERT_NE(module, nullptr);
    const auto call = reinterpret_cast<CustomizeFn>(GetProcAddress(module, "DRVUICustomizeFunc"));
    ASSERT_NE(call, nullptr);
    struct Case {
        const char* what;
        bool narrowing;  // the model's narrowing bit
        bool metric;
        std::uint16_t margin;
        std::int32_t duplex;
        std::uint16_t expected;
    };
    // In tenths of a millimetre 30 is 3 mm and is raised to 160. In hundredths of an inch 12 is
    // about 3 mm, and the limit is 16 / 25.4 = 0.63 inch, so 63 is expected.
    const Case cases[] = {
        {"narrowing model, 0.1 mm, below the range", true, true, 30, 2, 160},
        {"narrowing model, 0.1 mm, inside the range", true, true, 200, 2, 200},
        {"narrowing model, 0.1 mm, at the top", true, true, 300, 2, 300},
        {"narrowing model, 0.01 inch, below the range", true, false, 12, 2, 63},
        {"narrowing model, one-sided", true, true, 30, 0, 30},
        {"model without the narrowing bit", false, true, 30, 2, 30},
    };
    // One model at a time: the queues of both would share the spooler's driver folder.
    for (const bool narrowing : {true, false}) {
    // The queue lives for one pass of the loop, so its destructor removes the first model before
    // the second is installed. The second model keeps bit 0x4, so it differs only in the narrowing
    // bit.
    const DuplexModelQueue queue(base + (narrowing ? L" N" : L" P"), narrowing ? 0x4 | 0x4000 : 0x4);
    ASSERT_TRUE(queue.Ok());
    for (const Case& c : cases) {
        // A row runs only on the model it was written for.
        if (c.narrowing != narrowing) continue;
        void* s = nullptr;
        DWORD size = 8;
        ASSERT_EQ(call(nullptr, kOpOpen, 1, reinterpret_cast<ULONG_PTR>(queue.Queue().c_str()), 1, &s, &size, nullptr,
                       nullptr),
                  kCustomizeOk)
            << c.what;
        // The model starts two-sided: the caller first chooses one-sided printing.
        EXPECT_EQ(call(s, kOpSetValue, kItemDuplex, 0, 4, nullptr, nullptr, nullptr, nullptr), kCustomizeOk) << c.what;
        std::vector<std::uint8_t> dm(kDevModeBytes);
        size = kDevModeBytes;
        EXPECT_EQ(call(s, kOpGetDevMode, 0, 0, 0, dm.data(), &size, nullptr, nullptr), kCustomizeOk) << c.what;
        auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
        // Orientation, unit and edge must be in place before two-sided printing is chosen, because
        // the smallest margin is worked out from them at that moment.
        pub->dmOrientation = DMORIENT_LANDSCAPE;
        std::uint32_t flags = 0;
        std::memcpy(&flags, dm.data() + kBindingFlags, 4);
        // Only the unit bit changes; the other flags go back as the session gave them.
        flags = c.metric ? (flags | kMetricUnit) : (flags & ~kMetricUnit);
        std::memcpy(dm.data() + kBindingFlags, &flags, 4);
        const std::uint16_t edge = 1;
        std::memcpy(dm.data() + kBindingEdge, &edge, 2);
        std::memcpy(dm.data() + kBindingMargin, &c.margin, 2);
        // The block goes in while printing is one-sided, so the small margin is taken over
        // unchanged. The next call, which chooses two-sided printing, is the one that raises it.
        EXPECT_EQ(call(s, kOpSetDevMode, 0, reinterpret_cast<ULONG_PTR>(dm.data()), kDevModeBytes, nullptr, nullptr,
                       nullptr, nullptr),
                  kCustomizeOk)
            << c.what;
        EXPECT_EQ(call(s, kOpSetValue, kItemDuplex, static_cast<ULONG_PTR>(c.duplex), 4, nullptr, nullptr, nullptr,
                       nullptr),
                  kCustomizeOk)
            << c.what;
        // Reading the item back shows that the choice was accepted, so a margin that stayed the
        // same is not just the effect of a refused setting.
        std::int32_t duplex = -1;
        size = 4;
        EXPECT_EQ(call(s, kOpGetValue, kItemDuplex, 0, 0, &duplex, &size, nullptr, nullptr), kCustomizeOk) << c.what;
        EXPECT_EQ(duplex, c.duplex) << c.what;
        // size was cut to 4 for the item and must cover the whole block again.
        size = kDevModeBytes;
        EXPECT_EQ(call(s, kOpGetDevMode, 0, 0, 0, dm.data(), &size, nullptr, nullptr), kCustomizeOk) << c.what;
        std::uint16_t margin = 0;
        std::memcpy(&margin, dm.data() + kBindingMargin, 2);
        EXPECT_EQ(margin, c.expected) << c.what;
        // This test has no fixture to close its sessions, so each row closes its own before the
        // queue is removed.
        EXPECT_EQ(call(s, kOpClose, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), kCustomizeOk) << c.what;
    }
    }
    FreeLibrary(module);
}

// The ink-order address of the installed queue's driver through the real language manager and
// the installed language module: the module answers the value of the driver's " IO_URL" key (its
// language's own sub-key first), never its language's name; with nothing stored there is no
// address.
TEST_F(Customize, TheInkOrderAddressComesThroughTheLanguageModule) {
    const std::wstring key = L"SOFTWARE\\Norda\\" + install_->Driver() + L" IO_URL";
    struct Case {
        const char* what;
        const wchar_t* language;
        std::vector<std::pair<std::wstring, std::wstring>> stored;  // sub-key ("" the key itself), address
        int result;
        std::wstring url;
    };
    // The fourth row stores three addresses and expects the 1031 one, so the sub-key of another
    // language must not win either. The last row shows that an empty value counts as not stored.
    const Case cases[] = {
        {"nothing stored", L"1033", {}, 0, L""},
        {"the driver's key", L"1033", {{L"", L"https://order.example/kv470"}}, 1, L"https://order.example/kv470"},
        {"only the language's sub-key", L"1033", {{L"1033", L"https://order.example/en"}}, 1, L"https://order.example/en"},
        {"the language's sub-key before the key", L"1031",
         {{L"", L"https://order.example/kv470"}, {L"1033", L"https://order.example/en"}, {L"1031", L"https://order.example/de"}},
         1, L"https://order.example/de"},
        {"an empty sub-key value falls back to the key", L"1031", {{L"", L"https://order.example/kv470"}, {L"1031", L""}}, 1,
         L"https://order.example/kv470"},
    };
    // One printer handle serves all rows; only the registry and the language change between them.
    platform::UniquePrinter printer;
    {
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), &h, nullptr));
        printer.reset(h);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous row or an interrupted run stored. Otherwise a leftover sub-key
        // could answer for a row that does not store it.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        for (const auto& [sub, url] : c.stored) {
            HKEY h = nullptr;
            // Creating a sub-key also creates the missing key above it, so in the row with only a
            // sub-key the parent exists but has no address value.
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (sub.empty() ? key : key + L"\\" + sub).c_str(), 0, nullptr, 0,
                                      KEY_SET_VALUE, nullptr, &h, nullptr),
                      ERROR_SUCCESS);
            // The size of a REG_SZ value is in bytes and includes the terminator.
            RegSetValueExW(h, L"INK_OrderURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                           static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(h);
        }
        // The language is set before CreateCData, and each row creates its own data, so no
        // language or address is carried over from the row before.
        SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", c.language);
        auto data = driverui::CreateCData(modeldata::SystemModelHost(), driverui::SystemEngineHost(), nullptr, printer.get(),
                                          nullptr, nullptr, 1);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->Flnx().LanguageManager()) << "the installed language module is bound";
        // With '#' in every place, the empty text expected for "nothing stored" can only come from
        // a terminator that the call wrote.
        std::vector<char16_t> out(kInkOrderUrlChars, u'#');
        // Only the low 16 bits are compared: 1 for an address found, 0 for none.
        EXPECT_EQ(GetInkOrderUrlItem(data.get(), out.data()) & 0xFFFF, c.result);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(out.data())), c.url);
    }
    // A null value removes the variable, so later tests in this process do not inherit the last
    // row's language.
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", nullptr);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

}  // namespace
}  // namespace kv::driversystem

