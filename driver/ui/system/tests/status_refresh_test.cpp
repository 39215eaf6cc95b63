// The printer's status reply into the driver's registry items, over the KV470 printer of the
// data set in memory with the refresh's capabilities switched on in its model data.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/StatusRefresh.h"

namespace kv::driversystem {
namespace {

using driverui::test::EngineWorld;
using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::StatusFields;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kCapsB = 0x10000 | 0x20000 | 0x80000 | 0x4000000 | 0x200000;  // the "third" word
constexpr std::uint32_t kCapsE = 0x1000 | 0x8000 | 0x200;                             // the "second" word

Bytes Dword(std::int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

Bytes Wide(const char16_t* text) {
    Bytes b;
    for (const char16_t* p = text;; ++p) {
        b.push_back(static_cast<std::uint8_t>(*p & 0xFF));
        b.push_back(static_cast<std::uint8_t>(*p >> 8));
        if (!*p) break;
    }
    return b;
}

class StatusRefresh : public ::testing::Test {
protected:
    // The model's capability words and the caps of paper source 0, then the settings object.
    void Build(std::uint32_t capsB, std::uint32_t capsE, std::uint32_t source0Caps = 0x400000) {
        world.model.registry.clear();  // every case starts without the refresh's items
        auto& f = world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps2], capsB);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps4], capsE);
        const std::uint8_t* h = &f[dat];
        const auto count = [&](std::size_t at) { return std::size_t(modeldata::LoadU16(h + at)); };
        const std::size_t source0 = dat + modeldata::kDatHeaderSize +
                                    count(modeldata::dat_header::kVariantCount) * modeldata::kDeviceVariantSize +
                                    count(modeldata::dat_header::kPaperCount) * modeldata::RecordSize(modeldata::CfgTable::Paper) +
                                    count(modeldata::dat_header::kTrimCount) * modeldata::RecordSize(modeldata::CfgTable::Trim);
        modeldata::StoreU32(&f[source0 + 8], source0Caps);
        data = world.Make();
        ASSERT_TRUE(data);
        data->GetDevModeBlock()->wSourceIndex = 0;
    }
    Bytes Value(int view, const char16_t* name) {
        auto it = world.model.registry.find({int(RegRoot::LocalMachine), view, data->Registry().KeyPath(0), name});
        return it == world.model.registry.end() ? Bytes{0xEE} : it->second.second;
    }
    void Put(const char16_t* name, RegType type, Bytes bytes) {
        for (int view : {1, 2}) world.model.registry[{int(RegRoot::LocalMachine), view, data->Registry().KeyPath(0), name}] = {type, bytes};
    }
    void Store(const StatusFields& fields, bool binary = true) {
        StoreStatusItems({fields, binary, [this](std::uint32_t) { ++inkAsked; return inkFlags; }}, *data);
    }
    EngineWorld world;
    std::unique_ptr<driverui::CData> data;
    std::uint32_t inkFlags = 0;
    int inkAsked = 0;
};

TEST_F(StatusRefresh, NoReplyKeepsBitZeroAndMarksTheBrsState) {
    Build(kCapsB, kCapsE);
    Put(u"HPIInfo", RegType::Dword, Dword(3));
    Put(u"CRIInfo", RegType::Dword, Dword(2));
    Put(u"BRSInfo", RegType::Dword, Dword(3));
    Put(u"PPCK", RegType::Dword, Dword(0x77));
    Store(StatusFields{});
    for (int view : {1, 2}) {
        EXPECT_EQ(Value(view, u"HPIInfo"), Dword(1)) << view;
        EXPECT_EQ(Value(view, u"CRIInfo"), Dword(0)) << view;
        EXPECT_EQ(Value(view, u"PaperRemain"), Dword(0)) << view;
        EXPECT_EQ(Value(view, u"PPCK"), Dword(0x77)) << "a zero check word is not written";
        EXPECT_EQ(Value(view, u"BRSInfo"), Dword(5)) << "(old AND 1) OR 4";
        EXPECT_EQ(Value(view, u"IKInfo"), (Bytes{0, 0})) << view;
        EXPECT_EQ(Value(view, u"HighPrecisionID"), Bytes{0xEE});
        EXPECT_EQ(Value(view, u"SerialNo"), Bytes{0xEE});
    }
}

TEST_F(StatusRefresh, FullReply) {
    Build(kCapsB, kCapsE);
    Put(u"BRSInfo", RegType::Dword, Dword(0));
    StatusFields f;
    f.record20 = {true, {0x20, 2, 0xAB, 0xCD}};
    f.serial = {true, "ABC"};
    f.warnings = {true, {0x10, 0x00}};
    f.byte31 = {true, 0xA0};
    f.inkField0F = {true, {0x0F, 1, 0x09}};
    Store(f);
    EXPECT_EQ(Value(1, u"HPIInfo"), Dword(2));
    EXPECT_EQ(Value(2, u"HighPrecisionID"), (Bytes{0x20, 2, 0xAB, 0xCD})) << "the whole field";
    EXPECT_EQ(Value(1, u"CRIInfo"), Dword(2));
    EXPECT_EQ(Value(1, u"SerialNo"), Wide(u"414243")) << "the BRS form of a 3-byte serial: its own bytes only";
    EXPECT_EQ(Value(2, u"BRSInfo"), Dword(8));
    EXPECT_EQ(Value(1, u"PaperRemain"), Dword(1));
    EXPECT_EQ(Value(1, u"PPCK"), Dword(0x800000)) << "field 0x31 = 0xA0";
    EXPECT_EQ(Value(2, u"IKInfo"), (Bytes{0x0F, 1, 0x09}));

    // Without the BRS capability the serial stays in its text form; a text reply has no ink field.
    Build(kCapsB & ~0x200000u, kCapsE);
    f.serial = {true, std::string("XY\0Z", 4)};
    Store(f, false);
    EXPECT_EQ(Value(1, u"SerialNo"), Wide(u"XY")) << "the text ends at its terminator";
    EXPECT_EQ(Value(1, u"IKInfo"), (Bytes{0, 0}));
}

TEST_F(StatusRefresh, CheckWordBits) {
    struct Case { std::uint32_t sourceCaps; std::uint8_t paperKind; std::vector<std::uint8_t> warnings; std::uint32_t expected; };
    const Case cases[] = {
        {0x2, 2, {}, 0},                 // both tests hold
        {0x2, 3, {}, 0x20000},           // the source test alone
        {0x4, 3, {}, 0x20000},
        {0x0, 2, {}, 0x10000},           // the printer test alone
        {0x0, 3, {}, 0},
        {0x0, 3, {0x44}, 0x800000},      // warning 0x44
        {0x2, 2, {0x01, 0x44}, 0x800000},
    };
    for (const Case& c : cases) {
        Build(kCapsB, kCapsE, c.sourceCaps);
        StatusFields f;
        f.paperPath = {true, {c.paperKind, 0}};
        if (!c.warnings.empty()) f.warnings = {true, c.warnings};
        Store(f);
        EXPECT_EQ(Value(1, u"PPCK"), c.expected ? Dword(static_cast<std::int32_t>(c.expected)) : Bytes{0xEE})
            << "source " << c.sourceCaps << " paper " << int(c.paperKind);
    }
    // Without the paper-kind capability the field is not looked at.
    Build(kCapsB & ~0x4000000u, kCapsE, 0x2);
    StatusFields f;
    f.paperPath = {true, {3, 0}};
    Store(f);
    EXPECT_EQ(Value(1, u"PPCK"), Bytes{0xEE});
}

TEST_F(StatusRefresh, NegativeBrsStateAndNoCapabilities) {
    Build(kCapsB, kCapsE);
    Put(u"BRSInfo", RegType::Dword, Dword(-3));
    StatusFields f;
    f.serial = {true, "SERIAL0001"};
    Store(f);
    EXPECT_EQ(Value(1, u"BRSInfo"), Dword(-3)) << "left untouched";
    EXPECT_EQ(Value(1, u"SerialNo"), Wide(u"SERIAL0001")) << "no second form";

    Build(0, 0);
    f.warnings = {true, {0x00, 0x44}};
    f.record20 = {true, {0x20, 0}};
    Store(f);
    for (const char16_t* name : {u"HPIInfo", u"CRIInfo", u"PaperRemain", u"PPCK", u"IKInfo", u"SerialNo"})
        EXPECT_EQ(Value(1, name), Bytes{0xEE}) << "nothing without its capability";
    EXPECT_EQ(inkAsked, 0);
}

TEST(SerialNumberHex, FirstTenBytesAtMost) {
    struct Case { std::string serial; std::u16string hex; };
    const Case cases[] = {
        {"", u""}, {"A", u"41"}, {"ABC", u"414243"}, {"0123456789", u"30313233343536373839"},
        {"0123456789XYZ", u"30313233343536373839"}, {std::string("AB\0CD", 5), u"4142"}, {"\xff\x01", u"FF01"},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialNumberHex(c.serial), c.hex) << c.serial;
}

}  // namespace
}  // namespace kv::driversystem
