// The printer's status reply into the driver's registry items, over the KV470 printer of the
// data set in memory with the refresh's capabilities switched on in its model data.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/system/JobBlockInputs.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/PrinterStatusItems.h"
#include "driver/ui/system/tests/JobRecords.h"
#include "driver/ui/system/StatusRefresh.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "layers/printer/kv470emu_control.h"
#endif

namespace kv::driversystem {
namespace {

using driverui::test::EngineWorld;
using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::StatusFields;
using modeldata::Text;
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
    void Build(std::uint32_t capsB, std::uint32_t capsE, std::uint32_t source0Caps = 0x400000, std::uint32_t capsA = 0,
               std::uint32_t capsD = 0, std::uint32_t optionWord = 0) {
        world.model.registry.clear();  // every case starts without the refresh's items
        auto& f = world.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kModelValue0C], optionWord);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps2], capsB);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps4], capsE);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps1], capsA);
        modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps3], capsD);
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
        // A monochrome job: the KV470's media ask for the ink check on colour jobs, which the
        // check-word cases other than the ink ones leave out (InkBitsOfAColourJob has them).
        data->SetColorField(1);
    }
    Bytes Value(int view, const char16_t* name) {
        auto it = world.model.registry.find({int(RegRoot::LocalMachine), view, data->Registry().KeyPath(0), name});
        return it == world.model.registry.end() ? Bytes{0xEE} : it->second.second;
    }
    void Put(const char16_t* name, RegType type, Bytes bytes) {
        for (int view : {1, 2}) world.model.registry[{int(RegRoot::LocalMachine), view, data->Registry().KeyPath(0), name}] = {type, bytes};
    }
    // The driver-information file with a line removed (the key named) or one added to its first section.
    void EditInfoFile(const std::string& removeKey, const std::string& addLine) {
        auto& info = world.model.files[modeldata::test::kDriverFolder + u"TAV470.INI"];
        std::string text(info.begin(), info.end()), out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
            const std::string line = text.substr(at, end - at);
            if (removeKey.empty() || line.rfind(removeKey + "=", 0) != 0) out += line;
            if (!addLine.empty() && line.rfind("[User Mode Printer Driver Information]", 0) == 0) out += addLine + "\r\n";
            at = end;
        }
        info.assign(out.begin(), out.end());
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
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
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
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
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
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB & ~0x200000u, kCapsE));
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
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE, c.sourceCaps));
        StatusFields f;
        f.paperPath = {true, {c.paperKind, 0}};
        if (!c.warnings.empty()) f.warnings = {true, c.warnings};
        Store(f);
        EXPECT_EQ(Value(1, u"PPCK"), c.expected ? Dword(static_cast<std::int32_t>(c.expected)) : Bytes{0xEE})
            << "source " << c.sourceCaps << " paper " << int(c.paperKind);
    }
    // Without the paper-kind capability the field is not looked at.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB & ~0x4000000u, kCapsE, 0x2));
    StatusFields f;
    f.paperPath = {true, {3, 0}};
    Store(f);
    EXPECT_EQ(Value(1, u"PPCK"), Bytes{0xEE});
}

// The ink bits of the check word: asked only for a colour job on a media that has the ink check
// (the KV470's media-quality records all have it), from the halves of the ink-error flags: nothing
// reported among the positions the device variant lacks gives 0x100000; exactly that position's
// code-0 report with none among the variant's own gives 0x80000.
TEST_F(StatusRefresh, InkBitsOfAColourJob) {
    struct Case { std::int16_t dmColor; std::uint32_t inkFlags; std::uint32_t expected; bool asked; };
    const Case cases[] = {
        {2, 0x00000000, 0x100000, true},
        {2, 0x00000003, 0x100000, true},  // the variant's own positions do not matter then
        {2, 0x00010000, 0x80000, true},
        {2, 0x00010001, 0, true},
        {2, 0x00020000, 0, true},
        {2, 0x00030000, 0, true},
        {1, 0x00000000, 0, false},         // a monochrome job is not asked
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB & ~0x4000000u, kCapsE));
        ASSERT_TRUE(data->HasMediaFlag(data->GetCurrentMediaIndex(), 0x4000));
        data->SetColorField(c.dmColor);
        inkFlags = c.inkFlags;
        inkAsked = 0;
        Store(StatusFields{});
        EXPECT_EQ(Value(1, u"PPCK"), c.expected ? Dword(static_cast<std::int32_t>(c.expected)) : Bytes{0xEE})
            << "colour " << c.dmColor << " ink flags " << std::hex << c.inkFlags;
        EXPECT_EQ(inkAsked > 0, c.asked);
    }
    // Without the ink capability nothing is asked.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB & ~0x4000000u, kCapsE & ~0x1000u));
    data->SetColorField(2);
    Store(StatusFields{});
    EXPECT_EQ(Value(1, u"PPCK"), Bytes{0xEE});
    EXPECT_EQ(inkAsked, 0);
}

TEST_F(StatusRefresh, NegativeBrsStateAndNoCapabilities) {
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
    Put(u"BRSInfo", RegType::Dword, Dword(-3));
    StatusFields f;
    f.serial = {true, "SERIAL0001"};
    Store(f);
    EXPECT_EQ(Value(1, u"BRSInfo"), Dword(-3)) << "left untouched";
    EXPECT_EQ(Value(1, u"SerialNo"), Wide(u"SERIAL0001")) << "no second form";

    ASSERT_NO_FATAL_FAILURE(Build(0, 0));
    f.warnings = {true, {0x00, 0x44}};
    f.record20 = {true, {0x20, 0}};
    Store(f);
    for (const char16_t* name : {u"HPIInfo", u"CRIInfo", u"PaperRemain", u"PPCK", u"IKInfo", u"SerialNo"})
        EXPECT_EQ(Value(1, name), Bytes{0xEE}) << "nothing without its capability";
    EXPECT_EQ(inkAsked, 0);
}

// The utility library's print-setting check adds the bits of what differs to the printer-check
// flags, only after a successful check; without a library named the refresh answers 0.
TEST_F(StatusRefresh, PrintSettingCheckAddsTheBitsOfWhatDiffers) {
    using PrintCheck = modeldata::IModelHost::PrintCheck;
    struct Case {
        const char* name;
        PrintCheck outcome;
        int result;
        std::uint8_t media, width;
        std::uint32_t before, after;
    };
    const Case cases[] = {
        {"both match", PrintCheck::Called, 0, 1, 1, 0x100, 0x100},
        {"media differs", PrintCheck::Called, 0, 0, 1, 0x100, 0x104},
        {"width differs", PrintCheck::Called, 0, 1, 0, 0, 0x2},
        {"both differ", PrintCheck::Called, 0, 0, 0, 0x8, 0xE},
        {"bits are only added", PrintCheck::Called, 0, 1, 1, 0x6, 0x6},
        {"the check fails", PrintCheck::Called, 5, 0, 0, 0x1, 0x1},
        {"no check in the library", PrintCheck::NoFunction, 0, 0, 0, 0x1, 0x1},
        {"the library does not load", PrintCheck::NoModule, 0, 0, 0, 0x1, 0x1},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
        world.model.printCheck = {c.outcome, c.result, c.media, c.width};
        world.model.printChecks.clear();
        data->SetPrePrintFlags(c.before);
        data->GetDevModeBlock()->dmMediaType = 257;
        data->GetDevModeBlock()->dmPaperWidth = 4318;
        EXPECT_EQ(StoreStatusAndCheckSetting({StatusFields{}, true, nullptr}, *data), 1) << c.name;
        EXPECT_EQ(data->GetPrePrintFlags(), c.after) << c.name;
        ASSERT_EQ(world.model.printChecks.size(), 1u) << c.name;
        const auto& call = world.model.printChecks[0];
        EXPECT_NE(call.module.find(u"Oakridge.dll"), Text::npos) << c.name << ": the library the driver information names";
        EXPECT_EQ(call.printer, modeldata::test::kPrinter) << c.name;
        EXPECT_EQ(call.mediaType, 257) << c.name;
        EXPECT_EQ(call.paperWidth, 4318) << c.name;
    }
    // The items are stored before the check, whatever it answers.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
    world.model.printCheck = {PrintCheck::NoModule};
    StatusFields f;
    f.warnings = {true, {0x00}};
    EXPECT_EQ(StoreStatusAndCheckSetting({f, true, nullptr}, *data), 1);
    EXPECT_EQ(Value(1, u"PaperRemain"), Dword(1));

    // No utility library in the driver information: no check, 0.
    EditInfoFile("ZULCommonUtility", "");
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
    world.model.printCheck = {PrintCheck::Called, 0, 0, 0};
    world.model.printChecks.clear();
    data->SetPrePrintFlags(0);
    EXPECT_EQ(StoreStatusAndCheckSetting({f, true, nullptr}, *data), 0);
    EXPECT_TRUE(world.model.printChecks.empty());
    EXPECT_EQ(data->GetPrePrintFlags(), 0u);
    EXPECT_EQ(Value(1, u"PaperRemain"), Dword(1)) << "the items are stored all the same";
}

// Whether the job waits for the printer: the newer status calls' indication when they answered,
// else the fields MKIWT of the driver information selects; never without model flag 0x1000.
TEST_F(StatusRefresh, WaitFlagByTheReplyAndTheDriverInformation) {
    using List = modeldata::Field<std::vector<std::uint8_t>>;
    const List absent{};
    auto list = [](std::vector<std::uint8_t> bytes) { return List{true, std::move(bytes)}; };
    struct Case {
        const char* name;
        std::uint32_t capsE;
        const char* mkiwt;   // the line added, or none
        bool newer;
        std::uint8_t indication;
        List f0E, f24, f29, f2A;
        int expected;
    };
    const Case cases[] = {
        {"no model flag", kCapsE & ~0x1000u, nullptr, true, 1, list({1, 1}), absent, absent, absent, 0},
        {"newer calls: a flagged cartridge", kCapsE, nullptr, true, 1, absent, absent, absent, absent, 1},
        {"newer calls: none flagged", kCapsE, nullptr, true, 2, list({1, 1}), absent, absent, list({1, 1}), 0},
        {"field 0x0E present", kCapsE, nullptr, false, 0, list({0}), absent, absent, absent, 1},
        {"nothing present", kCapsE, nullptr, false, 0, absent, absent, absent, absent, 0},
        {"field 0x2A with a set byte", kCapsE, nullptr, false, 0, absent, absent, absent, list({2, 0, 3}), 1},
        {"field 0x2A all zero", kCapsE, nullptr, false, 0, absent, absent, absent, list({2, 0, 0}), 0},
        {"a byte past the count does not count", kCapsE, nullptr, false, 0, absent, absent, absent, list({1, 0, 9}), 0},
        {"MKIWT 1: field 0x24 absent", kCapsE, "MKIWT=1", false, 0, absent, absent, absent, absent, 1},
        {"MKIWT 1: field 0x24 with a set byte", kCapsE, "MKIWT=1", false, 0, absent, list({1, 4}), absent, absent, 1},
        {"MKIWT 1: field 0x24 all zero", kCapsE, "MKIWT=1", false, 0, list({1}), list({2, 0, 0}), absent, absent, 0},
        {"MKIWT 1: field 0x24 empty", kCapsE, "MKIWT=1", false, 0, absent, list({0}), absent, absent, 0},
        {"MKIWT 1: field 0x29 with a set byte", kCapsE, "MKIWT=1", false, 0, absent, list({1, 0}), list({1, 1}), absent, 1},
        {"MKIWT 1 ignores 0x0E and 0x2A", kCapsE, "MKIWT=1", false, 0, list({1}), list({1, 0}), absent, list({1, 1}), 0},
        {"MKIWT 2 reads 0x0E", kCapsE, "MKIWT=2", false, 0, list({1}), list({1, 0}), absent, absent, 1},
    };
    const auto original = world.model.files[modeldata::test::kDriverFolder + u"TAV470.INI"];
    for (const Case& c : cases) {
        world.model.files[modeldata::test::kDriverFolder + u"TAV470.INI"] = original;
        if (c.mkiwt) EditInfoFile("MKIWT", c.mkiwt);
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB, c.capsE));
        StatusFields f;
        f.replacement = c.f0E;
        f.list24 = c.f24;
        f.list29 = c.f29;
        f.list2A = c.f2A;
        StatusReplyView view{f, true, nullptr};
        view.newerCalls = c.newer;
        view.indication = c.indication;
        EXPECT_EQ(GetStatusWaitFlag(view, *data), c.expected) << c.name;
    }
}

// A status object of the settings' printer reads that printer's live reply from the status
// module, and the refresh's answers come from that reply.
TEST_F(StatusRefresh, StatusObjectOfTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
    // A binary reply: status, warning list {0x00}, field 0x0E present.
    const std::string reply = std::string("@BDC ST2\r\n") + std::string("\x09\x00\x01\x01\x04\x04\x01\x00\x0e\x01\x00", 11);
    auto& live = world.model.liveStatus[u"C:\\drv\\Tellvane.dll"];
    live.reply.assign(reply.begin(), reply.end());
    live.length = static_cast<int>(reply.size());
    struct Case { bool newer; std::uint8_t genuine; int wait; };
    for (const Case& c : {Case{false, 0, 1}, Case{true, 2, 0}, Case{true, 1, 1}}) {
        live.newer = c.newer;
        live.genuine = c.genuine;
        world.model.liveCalls.clear();
        auto status = CreateBidiStatus(*data);
        ASSERT_TRUE(status);
        ASSERT_EQ(status->GetPrinterStatus(), live.length);
        ASSERT_EQ(world.model.liveCalls.size(), 1u);
        EXPECT_EQ(world.model.liveCalls[0], Text(u"C:\\drv\\Tellvane.dll|") + modeldata::test::kPrinter);
        EXPECT_EQ(GetStatusWaitFlag(*status, *data), c.wait) << "newer " << c.newer << " genuine " << int(c.genuine);
        world.model.printCheck = {modeldata::IModelHost::PrintCheck::NoModule};
        EXPECT_EQ(StoreStatusAndCheckSetting(*status, *data), 1);
        EXPECT_EQ(Value(1, u"PaperRemain"), Dword(1)) << "the warning list of the live reply";
    }
}

// A binary status reply of the given fields (code, data bytes) as the status module answers it.
Bytes BinaryReply(const std::vector<std::pair<std::uint8_t, Bytes>>& fields) {
    Bytes body;
    for (const auto& [code, data] : fields) {
        body.push_back(code);
        body.push_back(static_cast<std::uint8_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    const std::string head = "@BDC ST2\r\n";
    Bytes reply(head.begin(), head.end());
    reply.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

// The status items of a live reply, each under its capability.
class PrinterStatusItems : public StatusRefresh {
protected:
    static constexpr std::uint32_t kCapsA = 0x10000000 | 0x1000;  // ink level, over-temperature
    static constexpr std::uint32_t kCapsD = 0x4;                  // bin information
    static constexpr std::uint32_t kCapsB3 = kCapsB | 0x2 | 0x100 | 0x4000;   // stacker, page position, remaining time
    void Answer(const Bytes& reply, bool newer = false, std::uint8_t genuine = 0) {
        auto& live = world.model.liveStatus[u"C:\\drv\\Tellvane.dll"];
        live.reply = reply;
        live.length = static_cast<int>(reply.size());
        live.newer = newer;
        live.genuine = genuine;
    }
    void NoAnswer() { world.model.liveStatus.clear(); }
    int Refresh() {
        world.model.printCheck = {modeldata::IModelHost::PrintCheck::NoModule};
        return RefreshPrinterStatusItems(*data, ink, prePrint);
    }
    modeldata::InkRecord ink{};
    PrePrintStatusRecord prePrint{};
};

TEST_F(PrinterStatusItems, ItemsOfTheReplyFields) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, Bytes>> fields;
        std::int32_t bin, stacker, pagePosition, overTemperature, remaining;
    };
    const Case cases[] = {
        {"no such fields", {{0x01, {4}}}, -1, -1, -1, -1, 0},
        {"bin 3,1; stacker; hot", {{0x06, {3, 1}}, {0x18, {2}}, {0x1C, {1}}, {0x1D, {42}}}, 1, 1, 0, 1, 42},
        {"bin 3,2; page position", {{0x06, {3, 2}}, {0x18, {5}}, {0x1C, {0}}}, 2, 0, 1, 0, 0},
        {"bin of another kind", {{0x06, {2, 2}}, {0x18, {0}}}, 0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB3, kCapsE, 0x400000, kCapsA, kCapsD));
        Answer(BinaryReply(c.fields));
        EXPECT_EQ(Refresh(), 1) << c.name;
        EXPECT_EQ(Value(1, u"QY_BININFO"), Dword(c.bin)) << c.name;
        EXPECT_EQ(Value(2, u"RYX_STACKER"), Dword(c.stacker)) << c.name;
        EXPECT_EQ(Value(1, u"RYX_PGPOS"), Dword(c.pagePosition)) << c.name;
        EXPECT_EQ(Value(2, u"RYX_OVTEMP"), Dword(c.overTemperature)) << c.name;
        EXPECT_EQ(Value(1, u"QYRT_INFO"), Dword(c.remaining)) << c.name;
        EXPECT_NE(Value(1, u"QY_INKLEVEL"), Dword(-1)) << c.name << ": the ink flags of the reply";
        EXPECT_EQ(Value(1, u"PaperRemain"), Dword(0)) << c.name << ": the refresh's own items too";
    }
}

// Items 146 and 147 keep the reply's lists 0x15 and 0x1B (length byte, then the bytes, 8 bytes in
// all) for a model whose option word has bit 1 and bit 2; an empty list or another model leaves
// the item as it was.
TEST_F(PrinterStatusItems, ListsOfTheReplyForTheModelsOptionWord) {
    const Bytes none{0xEE};
    struct Case {
        const char* name;
        std::uint32_t optionWord;
        std::vector<std::pair<std::uint8_t, Bytes>> fields;
        Bytes iwf, ht;
    };
    const Case cases[] = {
        {"both lists, both bits", 0x3, {{0x15, {'2', '3', '2'}}, {0x1B, {7}}},
         {3, '2', '3', '2', 0, 0, 0, 0}, {1, 7, 0, 0, 0, 0, 0, 0}},
        {"bit 1 alone", 0x1, {{0x15, {'4'}}, {0x1B, {7}}}, {1, '4', 0, 0, 0, 0, 0, 0}, none},
        {"bit 2 alone", 0x2, {{0x15, {'4'}}, {0x1B, {9, 9}}}, none, {2, 9, 9, 0, 0, 0, 0, 0}},
        {"no bit", 0x0, {{0x15, {'4'}}, {0x1B, {9}}}, none, none},
        {"empty lists", 0x3, {{0x15, {}}, {0x1B, {}}}, none, none},
        {"no lists", 0x3, {{0x01, {4}}}, none, none},
        {"a list of nine bytes keeps seven", 0x1, {{0x15, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}, {9, 1, 2, 3, 4, 5, 6, 7}, none},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB3, kCapsE, 0x400000, kCapsA, kCapsD, c.optionWord));
        Answer(BinaryReply(c.fields));
        EXPECT_EQ(Refresh(), 1) << c.name;
        for (int view : {1, 2}) {
            EXPECT_EQ(Value(view, u"QYIWF_INFO"), c.iwf) << c.name;
            EXPECT_EQ(Value(view, u"QYHT_INFO"), c.ht) << c.name;
        }
    }
}

TEST_F(PrinterStatusItems, UnreachablePrinterAndMissingCapabilities) {
    // A printer that cannot be asked: item 134 stays -1 and nothing else is written but the
    // refresh's own items of an empty reply.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB3, kCapsE, 0x400000, kCapsA, kCapsD));
    NoAnswer();
    EXPECT_EQ(Refresh(), 0);
    EXPECT_EQ(Value(1, u"QY_INKLEVEL"), Dword(-1));
    for (const char16_t* name : {u"QY_BININFO", u"RYX_STACKER", u"RYX_PGPOS", u"RYX_OVTEMP", u"QYRT_INFO"})
        EXPECT_EQ(Value(1, name), Bytes{0xEE}) << "no reply";
    EXPECT_EQ(prePrint.waitFlag, 0u);

    // A reply, but a model without the capabilities: none of the items.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
    Answer(BinaryReply({{0x06, {3, 1}}, {0x18, {2}}, {0x1C, {1}}, {0x1D, {9}}}));
    EXPECT_EQ(Refresh(), 1);
    for (const char16_t* name : {u"QY_INKLEVEL", u"QY_BININFO", u"RYX_STACKER", u"RYX_PGPOS", u"RYX_OVTEMP", u"QYRT_INFO"})
        EXPECT_EQ(Value(1, name), Bytes{0xEE}) << "no capability";
}

// The caller's status object: read when it holds no reply, the flags recomputed with the wait bit
// and the field-57 bit, the settings keeping their own word.
TEST_F(PrinterStatusItems, FlagsOfTheCallersStatusObject) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, Bytes>> fields;
        bool newer;
        std::uint8_t genuine;
        std::uint32_t flags;   // besides the rules' own bits
    };
    const Case cases[] = {
        {"nothing to wait for", {{0x01, {4}}}, false, 0, 0},
        {"the job waits", {{0x0E, {0}}}, false, 0, kPrePrintWaits},
        {"a flagged cartridge", {{0x01, {4}}}, true, 1, kPrePrintWaits},
        {"field 57 set", {{0x39, {2, 0, 1}}}, false, 0, kPrePrintField57},
        {"field 57 zero", {{0x39, {2, 0, 0}}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE));
        Answer(BinaryReply(c.fields), c.newer, c.genuine);
        world.model.printCheck = {modeldata::IModelHost::PrintCheck::NoModule};
        data->SetPrePrintFlags(0x40000000);
        auto status = CreateBidiStatus(*data);
        ASSERT_TRUE(status);
        world.model.liveCalls.clear();
        std::uint32_t flags = 0xDEAD;
        EXPECT_EQ(RefreshPrinterStatusItemsFromBidi(*data, {}, ink, prePrint, *status, flags), 1) << c.name;
        EXPECT_EQ(world.model.liveCalls.size(), 1u) << c.name << ": read once";
        const std::uint32_t rules = UpdatePrePrintFlags(*data, {});
        EXPECT_EQ(flags, rules | c.flags) << c.name;
        EXPECT_EQ(data->GetPrePrintFlags(), 0x40000000u) << c.name << ": the settings keep their word";
        // An object that already holds its reply is not asked again.
        world.model.liveCalls.clear();
        EXPECT_EQ(RefreshPrinterStatusItemsFromBidi(*data, {}, ink, prePrint, *status, flags), 1) << c.name;
        EXPECT_TRUE(world.model.liveCalls.empty()) << c.name;
    }
}

// The pre-print rules read the model flag word and the sources the DEVMODE names.
TEST_F(PrinterStatusItems, RulesReadTheModelFlagsAndTheSources) {
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE | 0x1000));
    Put(u"RyxPaperFlag", RegType::Dword, Dword(1));
    Bytes status(20, 0);
    status[16] = 1;
    Put(u"RYX_PRNSTATUS", RegType::Binary, status);
    data->SetPrePrintFlags(0);
    EXPECT_EQ(UpdatePrePrintFlags(*data, {}) & 0x8, 0x8u) << "model flag 0x1000 with a waiting printer";
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE & ~0x1000u));
    Put(u"RyxPaperFlag", RegType::Dword, Dword(1));
    Put(u"RYX_PRNSTATUS", RegType::Binary, status);
    data->SetPrePrintFlags(0x8);
    EXPECT_EQ(UpdatePrePrintFlags(*data, {}) & 0x8, 0x8u) << "without the model flag the bit is left as it is";

    // Bin information 1: bit 0x20 when neither the named source has capability 0x4000 nor the
    // current source bit 128 of its second word.
    struct Case { std::uint32_t sourceCaps; std::uint32_t bit; };
    for (const Case& c : {Case{0x400000, 0x20}, Case{0x404000, 0}}) {
        ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE, c.sourceCaps, 0, kCapsD));
        Put(u"QY_BININFO", RegType::Dword, Dword(1));
        std::int32_t id = 0;
        ASSERT_TRUE(data->GetSourceId(0, &id));
        data->GetDevModeBlock()->dmDefaultSource = static_cast<std::int16_t>(id);
        data->SetPrePrintFlags(0);
        EXPECT_EQ(UpdatePrePrintFlags(*data, {}) & 0x20, c.bit) << "source caps " << c.sourceCaps;
    }
}

// The KV470 as shipped has six-colour heads (model flag 0x100): the refresh before the job's rules
// asks the printer, whose reply (the fields of the emulated KV470's driver form: its cartridge
// values, one byte per ink, and its one-byte head ID) gives the head record, item 116, with the
// first field 1 and each colour's value 50 (the settings' status object has no ink layout, so
// the cartridge values are not the record's), and the head ID as item 147. The job's
// colour-weight string takes the record's values: "2" each, as without a record.
TEST_F(PrinterStatusItems, TheKv470sHeadRecordFromItsStatusReply) {
    world.model.registry.clear();
    data = world.Make();
    ASSERT_TRUE(data);
    ASSERT_NE(data->HasModelFlag(0x100), 0);
    Answer(BinaryReply({{0x01, {0x04}},
                        {0x0B, {0x01, 100, 100, 100, 100, 100, 100, 0x05}},
                        {0x15, {0x02, 0x00}},
                        {0x1B, {0x00}}}));
    world.model.printCheck = {modeldata::IModelHost::PrintCheck::NoModule};
    world.model.liveCalls.clear();
    RefreshPrePrintStatus(*data, {});
    EXPECT_FALSE(world.model.liveCalls.empty()) << "the printer is asked";
    const Bytes head = Value(1, u"RYX_HEADID");
    ASSERT_EQ(head.size(), 112u);
    EXPECT_EQ(head, Value(2, u"RYX_HEADID")) << "both views";
    modeldata::InkRecord record{};
    std::memcpy(&record, head.data(), sizeof record);
    EXPECT_EQ(record.valid, 1u);
    for (std::uint32_t v : record.firstRow) EXPECT_EQ(v, 50u);
    for (std::uint32_t v : record.secondRow) EXPECT_EQ(v, 0u) << "one row: no model flag 0x400000";
    EXPECT_EQ(Value(1, u"QYHT_INFO"), (Bytes{1, 0x00, 0, 0, 0, 0, 0, 0})) << "the head ID 0";
    EXPECT_EQ(Value(1, u"RYX_PRNSTATUS"), Bytes{0xEE}) << "no model flag 0x1000";

    jobblocks::JobSettings s;
    jobblocks::JobModel m;
    ReadJobInputs(*data, &s, &m);
    jobblocks::testing::MemoryJobBlockHost host;
    host.registry[jobblocks::kItemHeadId] = head;
    test::JobRecords records(host, s, m);
    const HTSTRUCT* ht = records.Halftone();
    ASSERT_NE(ht, nullptr);
    ASSERT_NE(ht->colourWeight, nullptr);
    EXPECT_EQ(Bytes(ht->colourWeight, ht->colourWeight + 12), (Bytes{'C', 'W', ':', 3, '2', '2', '2', '2', '2', '2', 0xFE, 0xFF}));
}

// Before the job's rules: the status monitor off clears the stored items; a model with the head
// or paper flags stores the head record and, with flag 0x1000, the printer status and paper flag.
TEST_F(PrinterStatusItems, RefreshBeforeTheRules) {
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE | 0x1000));
    Put(u"BRSInfo", RegType::Dword, Dword(7));
    Answer(BinaryReply({{0x0E, {0}}}));
    world.model.printCheck = {modeldata::IModelHost::PrintCheck::NoModule};
    RefreshPrePrintStatus(*data, {true, 1});
    EXPECT_EQ(Value(1, u"BRSInfo"), Dword(1)) << "cleared: bit 0 kept";
    EXPECT_EQ(Value(1, u"RYX_HEADID"), Bytes{0xEE}) << "no status read";

    RefreshPrePrintStatus(*data, {true, 0});
    const Bytes head = Value(1, u"RYX_HEADID");
    ASSERT_EQ(head.size(), 112u);
    EXPECT_EQ(head[0], 1) << "first field 1";
    const Bytes printer = Value(2, u"RYX_PRNSTATUS");
    ASSERT_EQ(printer.size(), 20u);
    EXPECT_EQ(printer[16], 1) << "the wait flag of field 0x0E";
    EXPECT_EQ(Value(1, u"RyxPaperFlag"), Dword(1));
    data->SetPrePrintFlags(0);
    EXPECT_EQ(UpdatePrePrintFlags(*data, {}) & 0x8, 0x8u) << "the job waits";

    // No reply: nothing stored.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE | 0x1000));
    NoAnswer();
    RefreshPrePrintStatus(*data, {});
    EXPECT_EQ(Value(1, u"RYX_HEADID"), Bytes{0xEE});
    EXPECT_EQ(Value(1, u"RyxPaperFlag"), Bytes{0xEE});
    // A model with none of the flags: the printer is not asked.
    ASSERT_NO_FATAL_FAILURE(Build(kCapsB, kCapsE & ~0x1000u));
    Answer(BinaryReply({{0x0E, {0}}}));
    world.model.liveCalls.clear();
    RefreshPrePrintStatus(*data, {});
    EXPECT_TRUE(world.model.liveCalls.empty());
    EXPECT_EQ(Value(1, u"RYX_HEADID"), Bytes{0xEE});
}

// The edition's part: both forms of the refresh store the same status items in both editions;
// the print-setting check runs once in edition A (its bits reach the printer-check flags) and
// never in edition B.
TEST_F(PrinterStatusItems, PrintSettingCheckOnlyInEditionA) {
    struct Case {
        const char* name;
        bool callersObject;
    };
    const Case cases[] = {{"a new status object", false}, {"the caller's status object", true}};
    const Bytes reply = BinaryReply({{0x04, {0x00}}, {0x06, {3, 2}}, {0x18, {2}}, {0x1F, {'K', 'V', '7', 0}}});
    for (const Case& c : cases) {
        std::map<bool, decltype(world.model.registry)> items;
        for (const bool editionA : {true, false}) {
            const std::string name = std::string(c.name) + (editionA ? ", edition A" : ", edition B");
            SetStatusRefreshChecksPrintSetting(editionA);
            ASSERT_NO_FATAL_FAILURE(Build(kCapsB3, kCapsE, 0x400000, kCapsA, kCapsD));
            Answer(reply);
            world.model.printCheck = {modeldata::IModelHost::PrintCheck::Called, 0, 0, 1};   // the media differs
            world.model.printChecks.clear();
            data->SetPrePrintFlags(0x100);
            int read = 0;
            std::uint32_t flags = 0;
            if (c.callersObject) {
                auto status = CreateBidiStatus(*data);
                ASSERT_TRUE(status);
                read = RefreshPrinterStatusItemsFromBidi(*data, {}, ink, prePrint, *status, flags);
            } else {
                read = RefreshPrinterStatusItems(*data, ink, prePrint);
            }
            EXPECT_EQ(read, 1) << name;
            EXPECT_EQ(world.model.printChecks.size(), editionA ? 1u : 0u) << name;
            EXPECT_EQ(data->GetPrePrintFlags(), editionA ? 0x104u : 0x100u) << name;
            if (c.callersObject) {
                EXPECT_EQ(flags & kPrePrintMediaDiffers, editionA ? kPrePrintMediaDiffers : 0u) << name;
            }
            EXPECT_EQ(Value(1, u"PaperRemain"), Dword(1)) << name;
            EXPECT_EQ(Value(1, u"QY_BININFO"), Dword(2)) << name;
            items[editionA] = world.model.registry;
        }
        SetStatusRefreshChecksPrintSetting(true);
        EXPECT_FALSE(items[true].empty()) << c.name;
        EXPECT_TRUE(items[true] == items[false]) << c.name << ": the same status items in both editions";
    }
}

#ifdef _WIN32
// The items of the emulated KV470's own reply, in the driver's form the status module hands over
// (the unit fields as a test sets them on the printer): what the refresh stores of the printer the
// suite prints to, not of a reply made up here.
TEST_F(PrinterStatusItems, ItemsOfTheEmulatedPrintersReply) {
    const std::string printer = "KV470 status items " + std::to_string(GetCurrentProcessId());
    struct Case {
        const char* name;
        std::int32_t path, pathDetail, output, temperature, remaining, headId;  // -1: as a new printer
        bool emptyCartridge;
        std::int32_t bin, stacker, pagePosition, overTemperature, remainingItem;
        Bytes ht;
    };
    const Bytes none{0xEE};
    const Case cases[] = {
        {"a new printer", -1, -1, -1, -1, -1, -1, false, 0, -1, -1, -1, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"roll bin 1, stacker, over temperature, 42 left", 3, 1, 2, 1, 42, 7, false, 1, 1, 0, 1, 42, {1, 7, 0, 0, 0, 0, 0, 0}},
        {"roll bin 2, page position, cool", 3, 2, 5, 0, -1, -1, true, 2, 0, 1, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"sheet feed, paper out the front, no head record", 1, 0, 0, -1, -1, -2, false, 0, 0, 0, -1, 0, none},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(KvEmuReset(printer.c_str()), 0);
        ASSERT_EQ(KvEmuSetJobAlertFields(printer.c_str(), -1, c.path, -1), 0) << c.name;
        ASSERT_EQ(KvEmuSetUnitFields(printer.c_str(), c.pathDetail, c.output, c.temperature, c.remaining), 0) << c.name;
        ASSERT_EQ(KvEmuSetPrinterId(printer.c_str(), c.headId), 0) << c.name;
        if (c.emptyCartridge) {
            const KvEmuInk empty{0x07, 0, 0};
            ASSERT_EQ(KvEmuSetInk(printer.c_str(), 3, &empty), 0);
        }
        Bytes reply(1024);
        const std::int32_t n = KvEmuStatusReplyOfForm(printer.c_str(), 3, reply.data(), static_cast<std::uint32_t>(reply.size()));
        ASSERT_GT(n, 0) << c.name;
        reply.resize(static_cast<std::size_t>(n));

        ASSERT_NO_FATAL_FAILURE(Build(kCapsB3, kCapsE, 0x400000, kCapsA, kCapsD, 0x3));
        Answer(reply);
        EXPECT_EQ(Refresh(), 1) << c.name;
        EXPECT_EQ(Value(1, u"QY_BININFO"), Dword(c.bin)) << c.name;
        EXPECT_EQ(Value(2, u"RYX_STACKER"), Dword(c.stacker)) << c.name;
        EXPECT_EQ(Value(1, u"RYX_PGPOS"), Dword(c.pagePosition)) << c.name;
        EXPECT_EQ(Value(2, u"RYX_OVTEMP"), Dword(c.overTemperature)) << c.name;
        EXPECT_EQ(Value(1, u"QYRT_INFO"), Dword(c.remainingItem)) << c.name;
        // The driver form's list 0x15 (two bytes) and the head record 0x1B (the head ID).
        EXPECT_EQ(Value(1, u"QYIWF_INFO"), (Bytes{2, 2, 0, 0, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(Value(2, u"QYHT_INFO"), c.ht) << c.name;
        const Bytes inkItem = Value(1, u"QY_INKLEVEL");
        ASSERT_EQ(inkItem.size(), 4u) << c.name;
        std::uint32_t inkFlagsRead = 0;
        std::memcpy(&inkFlagsRead, inkItem.data(), 4);
        // An empty cartridge sets its bit 1 (in the half of the inks the variant selects or the other).
        EXPECT_EQ((inkFlagsRead & 0x00020002u) != 0, c.emptyCartridge) << c.name << ": " << std::hex << inkFlagsRead;

        // The caller's object over the same reply: the printer's field 57 holds no count, so the
        // job's flags do not get its bit.
        auto status = CreateBidiStatus(*data);
        ASSERT_TRUE(status);
        std::uint32_t flags = 0;
        EXPECT_EQ(RefreshPrinterStatusItemsFromBidi(*data, {}, ink, prePrint, *status, flags), 1) << c.name;
        EXPECT_EQ(flags & kPrePrintField57, 0u) << c.name;
    }
    KvEmuReset(printer.c_str());
}
#endif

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
