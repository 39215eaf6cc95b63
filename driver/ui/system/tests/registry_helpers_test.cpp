// The registry-item helpers of the entry points and the status items kept without a printer
// status, over the KV470 printer of the data set in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/system/RegistryHelpers.h"

namespace kv::driversystem {
namespace {

using driverui::test::EngineWorld;
using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::RegView;

// Copies the four bytes in the machine's own order, so on x86 3 becomes 03 00 00 00 and -3 becomes
// FD FF FF FF.
std::vector<std::uint8_t> Dword(std::int32_t v) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A value of the printer's key in one view (1 the 64-bit view, 2 the 32-bit view).
std::vector<std::uint8_t> Value(EngineWorld& world, driverui::CData& data, int view, const char16_t* name) {
    // The model's registry is a map keyed by root, view, key path and value name, so the two views
    // of one key are separate entries and can differ.
    auto it = world.model.registry.find({int(RegRoot::LocalMachine), view, data.Registry().KeyPath(0), name});
    // A missing value comes back as the single byte EE. That can't be confused with what these
    // tests store or expect, which is four bytes for a number and 00 00 for reset ink information.
    return it == world.model.registry.end() ? std::vector<std::uint8_t>{0xEE} : it->second.second;
}

// Writes a value of the printer's key (selector 0) or the driver key (1) in both views.
void Put(EngineWorld& world, driverui::CData& data, const char16_t* name, RegType type, std::vector<std::uint8_t> bytes,
         std::uint8_t selector = 0) {
    // Both views get the same type and bytes, so a test that uses Put doesn't depend on which view
    // the helper reads.
    for (int view : {1, 2})
        world.model.registry[{int(RegRoot::LocalMachine), view, data.Registry().KeyPath(selector), name}] = {type, bytes};
}

TEST(RegistryHelpers, ItemsByNumberInTheirViews) {
    EngineWorld world;
    auto data = world.Make();
    ASSERT_NE(data, nullptr);
    // The two getters report a missing value differently, 0 for item 121 and -1 for item 129.
    EXPECT_EQ(GetRegistryItem121(data.get()), 0) << "missing PLATENINF";
    EXPECT_EQ(GetRegistryItem129(data.get()), -1) << "missing RYX_PGPOS";
    Put(world, *data, u"PLATENINF", RegType::Dword, Dword(3), 1);  // under the driver key
    // Stores 0 on purpose: item 129 must then return 0 and not the -1 it gives for a missing
    // value.
    Put(world, *data, u"RYX_PGPOS", RegType::Dword, Dword(0));
    EXPECT_EQ(GetRegistryItem121(data.get()), 3);
    EXPECT_EQ(GetRegistryItem129(data.get()), 0);

    EXPECT_EQ(SetRegistryItem131(data.get(), 5), 1);
    EXPECT_EQ(SetRegistryItem134(data.get(), 9), 1);
    // Each setter is called once, yet the value must be found in both views.
    for (int view : {1, 2}) {
        EXPECT_EQ(Value(world, *data, view, u"QY_BININFO"), Dword(5)) << view;
        EXPECT_EQ(Value(world, *data, view, u"QY_INKLEVEL"), Dword(9)) << view;
    }
    // From here a write to the 32-bit view fails, which tells apart the two setters' ways of
    // reporting. The setting has to go back to Native before the SerialNo write below, which
    // targets that same view.
    world.model.failView = RegView::View32;
    EXPECT_EQ(SetRegistryItem131(data.get(), 6), 1) << "131 reports 1 whatever the write did";
    EXPECT_EQ(SetRegistryItem134(data.get(), 6), 0) << "134 reports the write";
    world.model.failView = RegView::Native;

    // One view asked for: only that view is written, and read back from it.
    const std::uint8_t serial[] = {'A', 0, '1', 0, 0, 0};
    // Item 159 is the value SerialNo. The last argument picks the view, 2 for the 32-bit one, and
    // the six bytes are the UTF-16 text "A1" with its terminator.
    EXPECT_EQ(SetRegistryItem(data.get(), 159, serial, sizeof serial, 2), 1);
    EXPECT_EQ(Value(world, *data, 1, u"SerialNo"), std::vector<std::uint8_t>{0xEE});
    std::uint8_t out[16] = {};
    std::uint32_t size = sizeof out;
    EXPECT_EQ(GetRegistryItem(data.get(), 159, out, &size, 1), 0) << "not in the 64-bit view";
    // The size goes in as the room in the buffer and comes out as the bytes of the value, so it is
    // set again before each read whose result matters.
    size = sizeof out;
    EXPECT_EQ(GetRegistryItem(data.get(), 159, out, &size, 2), 1);
    EXPECT_EQ(size, sizeof serial);
    EXPECT_EQ(std::memcmp(out, serial, sizeof serial), 0);
    // Two bytes of room for a six-byte value: the call fails, but the size still comes back as 6,
    // so a caller can allocate and ask again.
    size = 2;
    EXPECT_EQ(GetRegistryItem(data.get(), 159, out, &size, 2), 0) << "too small";
    EXPECT_EQ(size, sizeof serial) << "the size needed";
    EXPECT_EQ(SetRegistryItem(nullptr, 159, serial, sizeof serial, 4), 0);
    EXPECT_EQ(GetRegistryItem(nullptr, 159, out, &size, 0), 0);
}

TEST(RegistryHelpers, InkInformationIsResetUnlessItHoldsAValue) {
    // The flag present separates a value that doesn't exist from one that is stored; stored is
    // ignored when it is false.
    struct Case { std::vector<std::uint8_t> stored; bool present; std::vector<std::uint8_t> after; };
    // Of the stored values, the one that starts with 00 and has a non-zero byte after it survives.
    // 0F 02 01 also holds non-zero bytes but starts with one, and is replaced by 00 00.
    const Case cases[] = {
        {{}, false, {0, 0}},
        {{0x00, 0x07, 0x01}, true, {0x00, 0x07, 0x01}},   // a zero byte and a non-zero one: kept
        {{0x0F, 0x02, 0x01}, true, {0, 0}},               // a whole field (type first): reset
        {{0x00, 0x00}, true, {0, 0}},
        {{0x00}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        EngineWorld world;
        auto data = world.Make();
        ASSERT_NE(data, nullptr);
        // Without a stored value the reset must still leave 00 00 in both views, so it creates the
        // item as well as overwriting it.
        if (c.present) Put(world, *data, u"IKInfo", RegType::Binary, c.stored);
        ResetInkInfoItem(data->Registry());
        for (int view : {1, 2}) EXPECT_EQ(Value(world, *data, view, u"IKInfo"), c.after) << "view " << view;
    }
}

TEST(RegistryHelpers, ClearStatusItemsKeepsBitZeroOfTheBrsState) {
    struct Case { std::int32_t brs; std::int32_t after; };
    // 7 & 1 is 1 and 6 & 1 is 0. A negative state is left whole: masking -3 would give 1, but -3
    // is expected.
    const Case cases[] = {{7, 1}, {6, 0}, {-3, -3}};
    for (const Case& c : cases) {
        EngineWorld world;
        auto data = world.Make();
        ASSERT_NE(data, nullptr);
        Put(world, *data, u"BRSInfo", RegType::Dword, Dword(c.brs));
        ClearStatusItems(data.get());
        // Capability bits of the printer decide which items are cleared. Without this one the
        // stored state must stay as it was, so the expectation follows the bit instead of assuming
        // it.
        const bool brs = data->HasCapability3(0x200000) != 0;
        EXPECT_EQ(Value(world, *data, 1, u"BRSInfo"), Dword(brs ? c.after : c.brs)) << c.brs;
        const bool ink = data->HasCapability2(0x200) != 0;
        // Nothing stored IKInfo beforehand, so 00 00 here means the call created it, and the EE
        // marker means it was left alone.
        const std::vector<std::uint8_t> inkAfter = ink ? std::vector<std::uint8_t>{0, 0} : std::vector<std::uint8_t>{0xEE};
        EXPECT_EQ(Value(world, *data, 1, u"IKInfo"), inkAfter);
    }
    // Has no result to compare; the test passes if the call returns with a null pointer.
    ClearStatusItems(nullptr);
}

TEST(RegistryHelpers, BothViewKeyHelpers) {
    EngineWorld world;
    auto data = world.Make();
    ASSERT_NE(data, nullptr);
    modeldata::CReg& reg = data->Registry();
    const modeldata::Text key = u"SOFTWARE\\Norda\\RyxPrinter4\\LPT4\\Port7";
    EXPECT_EQ(CreatePortKeyBothViews(reg, 100, key), 1);
    for (RegView v : {RegView::View64, RegView::View32}) EXPECT_TRUE(world.model.RegKeyExists(RegRoot::LocalMachine, v, key));
    // Written straight into the model under view 2, so that the two keys differ: the 64-bit one
    // stays empty while the 32-bit one has a value.
    world.model.registry[{int(RegRoot::LocalMachine), 2, key, u"Device"}] = {RegType::Dword, Dword(1)};
    // A result of 0 doesn't mean nothing changed: the 64-bit key is already deleted and isn't put
    // back when the 32-bit one has to stay.
    EXPECT_EQ(DeleteKeyIfEmptyBothViews(reg, key), 0) << "the 32-bit key holds a value";
    EXPECT_FALSE(world.model.RegKeyExists(RegRoot::LocalMachine, RegView::View64, key)) << "the empty 64-bit key went";
    EXPECT_TRUE(world.model.RegKeyExists(RegRoot::LocalMachine, RegView::View32, key));
    EXPECT_EQ(CreatePortKeyBothViews(reg, 17, key), 0) << "not a port selector";
}


// Registry bytes of a text with its terminator.
std::vector<std::uint8_t> Utf16(const std::u16string& text) {
    std::vector<std::uint8_t> b;
    // Low byte first, as the registry keeps text: 'a' becomes 61 00. An empty text gives just the
    // two zero bytes of the terminator.
    for (char16_t c : text) b.push_back(std::uint8_t(c)), b.push_back(std::uint8_t(c >> 8));
    b.push_back(0), b.push_back(0);
    return b;
}

TEST(InkOrderUrl, FirstNonEmptyAddressOfTheLanguageModuleThenTheViews) {
    const std::u16string key = u"SOFTWARE\\Norda\\" + modeldata::test::kDriver + u" IO_URL";
    // 22 characters and 300 more make 322, well over the 259 that fit before the terminator.
    const std::u16string longUrl = u"https://order.example/" + std::u16string(300, u'x');
    struct Stored { RegType type; std::u16string text; };
    struct Case {
        const char* what;
        bool manager;             // a language manager exists
        std::u16string localised; // its answer (empty: no address)
        // An empty optional leaves the value out of the registry, which is a different case from a
        // stored text of no characters.
        std::optional<Stored> view32, view64;
        int result;
        std::u16string url;
    };
    // The order tried is language module, 32-bit view, 64-bit view, and an empty or unusable
    // answer passes on to the next. In the Dword case the bytes are good text, "ab" with its
    // terminator, so the type alone must rule it out.
    const Case cases[] = {
        {"nothing stored", false, u"", {}, {}, 0, u""},
        {"the 32-bit view first", false, u"", Stored{RegType::String, u"https://a/32"}, Stored{RegType::String, u"https://a/64"}, 1,
         u"https://a/32"},
        {"only the 64-bit view", false, u"", {}, Stored{RegType::String, u"https://a/64"}, 1, u"https://a/64"},
        {"an empty value is no address", false, u"", Stored{RegType::String, u""}, Stored{RegType::String, u"https://a/64"}, 1,
         u"https://a/64"},
        {"a value that is not text is no address", false, u"", Stored{RegType::Dword, u"ab"}, {}, 0, u""},
        {"the language module answers first", true, u"https://lang/de", Stored{RegType::String, u"https://a/32"}, {}, 1,
         u"https://lang/de"},
        {"an empty answer of the module goes on to the registry", true, u"", Stored{RegType::String, u"https://a/32"}, {}, 1,
         u"https://a/32"},
        {"a long address is cut to 259 characters", false, u"", Stored{RegType::String, longUrl}, {}, 1, longUrl.substr(0, 259)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineWorld world;
        world.model.language.available = c.manager;
        world.model.language.languageName = c.localised;
        auto data = driverui::CreateCData(world.model, world.engine, nullptr, driverui::test::kPrinterHandle, nullptr, nullptr,
                                          c.manager ? 1 : 0);
        ASSERT_NE(data, nullptr);
        for (auto [view, stored] : {std::pair{2, c.view32}, std::pair{1, c.view64}})
            if (stored)
                world.model.registry[{int(RegRoot::LocalMachine), view, key, u"INK_OrderURL"}] = {stored->type, Utf16(stored->text)};
        // Eight spare characters filled with '#' lie behind the room the helper may use, so a
        // write past the end shows up in the check below instead of damaging memory.
        std::vector<char16_t> out(kInkOrderUrlChars + 8, u'#');
        // Compares the low 16 bits of the result; the upper ones are not checked.
        EXPECT_EQ(GetInkOrderUrlItem(data.get(), out.data()) & 0xFFFF, c.result);
        EXPECT_EQ(std::u16string(out.data()), c.url);
        EXPECT_EQ(out[kInkOrderUrlChars], u'#') << "nothing beyond the 260 characters";
    }
    EngineWorld world;
    auto data = world.Make();
    // The first character starts as '#', so finding 0 there afterwards proves that the helper
    // wrote the terminator itself.
    char16_t out[4] = {u'#'};
    EXPECT_EQ(GetInkOrderUrlItem(nullptr, out), 0);
    EXPECT_EQ(out[0], 0) << "no address without a settings object";
    EXPECT_EQ(GetInkOrderUrlItem(data.get(), nullptr), 0);
}

}  // namespace
}  // namespace kv::driversystem
