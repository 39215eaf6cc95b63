// The printer's device id from the driver's live sources under Wine: an installed KV470 queue
// with the status-monitor information module, the status module and the bidirectional library
// beside the driver, the emulated printer behind them. Wine has no spooler bidirectional object,
// so the status module's road answers; the settings object keeps the answer in both caches. The
// bidirectional road is shown over the stand-in of the spooler's object, registered in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/DeviceIdSources.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "driver/ui/system/WinSnmpSession.h"
#include "layers/bidispl/bidispl_control.h"
#include "layers/fundisc/fundisc_control.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

// Narrows unit by unit, so text survives only where every unit fits in one char, as it does for
// the plain ASCII names used here.
std::string A(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// One queue is installed for the whole suite and shared by its tests. SetUp resets the emulated
// printer before each test, but an id cached with the queue can outlive a test, so a test that
// needs empty caches has to clear them itself.
class DeviceId : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = std::make_unique<test::InstalledQueue>(test::WithStatusModule{}, L"KV470 DeviceId");
    }
    static void TearDownTestSuite() { queue_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(queue_->Ok()) << queue_->Error();
        // Tests change the emulator's faults and id fields on the shared queue, so both resets
        // must succeed before a test may rely on kEmulatorId.
        ASSERT_EQ(0, KvEmuReset(A(queue_->Queue()).c_str()));
        ASSERT_EQ(0, KvEmuResetMemory(A(queue_->Queue()).c_str()));
    }

    // The unit-by-unit copy keeps the name intact because wchar_t is 16 bits wide on Windows.
    modeldata::Text Queue() const { return modeldata::Text(queue_->Queue().begin(), queue_->Queue().end()); }

    static inline std::unique_ptr<test::InstalledQueue> queue_;
};

// What the emulator answers while no test has changed its fields: 92 characters with no FID entry.
// The settings test below expects the same text with another RID and an FID entry appended.
const char16_t kEmulatorId[] =
    u"MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470 large-format photo printer;RID:01;";

TEST_F(DeviceId, EachSourceAsTheEmulatorAnswers) {
    DriverDeviceIdSource source;
    ASSERT_TRUE(source.Initialize(Queue()));
    char16_t id[260] = {};
    EXPECT_FALSE(source.GetDeviceIdByBidi(id, 260));  // Wine has no spooler bidirectional object
    EXPECT_FALSE(source.GetDeviceIdBySnmp(id, 260));
    ASSERT_TRUE(source.GetDeviceIdByStm(id, 260));
    EXPECT_EQ(std::u16string(kEmulatorId), std::u16string(id));
    // A buffer the id does not fit gets nothing; a printer that is not connected neither.
    char16_t small[16] = {u'x'};
    // The id needs 92 characters and a terminator, so 16 units cannot hold it. The call must fail
    // rather than return a cut id.
    EXPECT_FALSE(source.GetDeviceIdByStm(small, 16));
    KvEmuQueueFault(A(queue_->Queue()).c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    EXPECT_FALSE(source.GetDeviceIdByStm(id, 260));
    // Without this the disconnect fault could still be pending for whatever asks the emulator
    // next.
    KvEmuClearFaults(A(queue_->Queue()).c_str());
    // A source without a printer name is refused at Initialize already, before any road is tried.
    DriverDeviceIdSource unnamed;
    EXPECT_FALSE(unnamed.Initialize(modeldata::Text()));
}

// The status module's road without one of its modules in the driver folder: no id (the caller
// goes on to its other sources), no crash.
TEST_F(DeviceId, TheStatusModulesRoadWithoutOneOfItsModules) {
    const wchar_t* const missing[] = {modeldata::test::kStatusModuleFile, L"KV470RYX.dll",
                                      modeldata::test::kStatusInfoModuleFile};
    for (const wchar_t* file : missing) {
        const std::string what = A(file);
        // The file is out of the way for one pass of the loop only. The source is declared after
        // it and so destroyed first, before the module comes back.
        modeldata::test::FileAside aside(queue_->DriverFolder() + file);
        ASSERT_TRUE(aside.Ok()) << what;
        DriverDeviceIdSource source;
        // Initialize succeeds even with a module missing; the gap shows only when the status
        // module's road is asked.
        ASSERT_TRUE(source.Initialize(Queue())) << what;
        char16_t id[260] = {u'x'};
        EXPECT_FALSE(source.GetDeviceIdByStm(id, 260)) << what << " missing";
    }
    DriverDeviceIdSource source;
    ASSERT_TRUE(source.Initialize(Queue()));
    char16_t id[260] = {};
    EXPECT_TRUE(source.GetDeviceIdByStm(id, 260)) << "every module back";
}

TEST_F(DeviceId, TheSettingsObjectKeepsTheAnswerInBothCaches) {
    // An FID entry and a RID unlike the default 01 let the checks below tell this answer from the
    // emulator's usual one.
    ASSERT_EQ(0, KvEmuSetDeviceIdFields(A(queue_->Queue()).c_str(), "FXN,DPN", "20"));
    platform::UniquePrinter printer;
    // Writing printer data needs administer access, which the default access of OpenPrinterW does
    // not ask for.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_->Queue().c_str()), printer.put(), &defaults));
    std::unique_ptr<driverui::CData> data = MakeSettings(printer.get(), nullptr, false);
    ASSERT_TRUE(data);
    char16_t id[260] = {};
    std::size_t capacity = 260;
    ASSERT_EQ(1, data->GetDeviceString(id, &capacity, 1));
    const std::u16string expected =
        u"MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470 large-format photo printer;RID:20;FID:FXN,DPN;";
    EXPECT_EQ(expected, std::u16string(id));
    driverui::CQYMSBIDI* bidi = data->GetBidiAccess();
    ASSERT_NE(nullptr, bidi);
    // The FID value FXN,DPN lists DPN, and this gives the answer 1.
    EXPECT_EQ(1, bidi->IsDeviceIdFidDpNone());
    modeldata::Text rid;
    ASSERT_TRUE(bidi->GetRid(rid));
    EXPECT_EQ(u"20", rid);
    // The printer data cache holds it now: a new settings object reads it without asking.
    DWORD type = 0, needed = 0;
    // 520 bytes are 260 UTF-16 units, the same size as the id buffers.
    std::vector<BYTE> bytes(520);
    ASSERT_EQ(ERROR_SUCCESS, GetPrinterDataW(printer.get(), const_cast<LPWSTR>(L"QY_DEVSTR"), &type, bytes.data(),
                                             static_cast<DWORD>(bytes.size()), &needed));
    EXPECT_EQ(expected, std::u16string(reinterpret_cast<const char16_t*>(bytes.data())));
    // From here a fresh question to the printer would give RID:01 and no FDP-free copy of the old
    // text, so reading RID:20 again proves that the cached answer was used.
    KvEmuSetDeviceIdFields(A(queue_->Queue()).c_str(), "", "01");
    std::unique_ptr<driverui::CData> later = MakeSettings(printer.get(), nullptr, false);
    ASSERT_TRUE(later);
    char16_t again[260] = {};
    // The capacity goes in by pointer, so it is set again rather than trusted to be unchanged
    // after the first call.
    capacity = 260;
    ASSERT_EQ(1, later->GetDeviceString(again, &capacity, 1));
    EXPECT_EQ(expected, std::u16string(again));
}

// The stand-in's classes are this process's bidirectional objects while a case runs.
class BidiStandIn {
public:
    // COM is initialized before the class objects are registered. The reset ahead of registration
    // drops answers, refusals and counts left by an earlier case.
    BidiStandIn() {
        com_ = SUCCEEDED(CoInitialize(nullptr));
        KvBidiSplReset();
        registered_ = SUCCEEDED(KvBidiSplRegister());
    }
    ~BidiStandIn() {
        KvBidiSplRevoke();
        KvBidiSplReset();
        // CoUninitialize must balance successful CoInitialize calls only. S_FALSE, for a thread
        // already initialized, counts as success too.
        if (com_) CoUninitialize();
    }
    bool Ok() const { return registered_; }

private:
    bool com_ = false, registered_ = false;
};

// The three schemas stand in the order in which the road asks them; the send counts of 1, 2 and 3
// in the cases below depend on it.
constexpr const wchar_t* kSchemaMaker = L"\\Printer.NORDA_SCHEMA:GetDeviceID";
constexpr const wchar_t* kSchemaStandard = L"\\Printer.DeviceInfo:IEEE1284DeviceId";
constexpr const wchar_t* kSchemaMetaData = L"\\Printer.NORDASCHEMA.PrinterMetaData.DeviceID1:DeviceID";

TEST_F(DeviceId, TheBidirectionalRoadTriesTheSchemasInTurn) {
    const std::wstring wide = L"MFG:QNTRA;MDL:KV470;RID:07;FID:FXN,DPN;";
    const std::string ansi(wide.begin(), wide.end());
    const std::wstring wideString(wide.c_str(), wide.size() + 1);   // with its terminator
    // With blob set the answer is the ANSI bytes without a terminator; otherwise it is UTF-16 text
    // with its terminator included in the byte count.
    struct Answer { const wchar_t* schema; DWORD type; bool blob; };
    // A refusal of 0 leaves binding alone, 1 refuses administrator access, 2 refuses every access
    // and 3 makes the printer unknown. The last three numbers are the expected binds by access and
    // the schemas asked.
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        int refusal;
        std::size_t capacity;
        bool found;
        int adminBinds, userBinds, sends;
    };
    // The id has 39 characters, so a capacity of 39 fails for want of the terminator and 40 is
    // enough. An answer of a wrong type stops the search after one send although the next schema
    // would have answered. User access is tried only after a refusal, so an unknown printer gives
    // one administrator bind and no user bind.
    const Case cases[] = {
        {"the maker's schema, a string", {{kSchemaMaker, 4, false}}, 0, 260, true, 1, 0, 1},
        {"the standard schema, text", {{kSchemaStandard, 5, false}}, 0, 260, true, 1, 0, 2},
        {"the metadata schema, a BLOB of ANSI text", {{kSchemaMetaData, 7, true}}, 0, 260, true, 1, 0, 3},
        {"the first answer wins", {{kSchemaStandard, 5, false}, {kSchemaMetaData, 7, true}}, 0, 260, true, 1, 0, 2},
        {"an answer of another type ends the search", {{kSchemaMaker, 3, false}, {kSchemaStandard, 4, false}}, 0, 260,
         false, 1, 0, 1},
        {"no schema answers", {}, 0, 260, false, 1, 0, 3},
        {"administrator access refused: user access", {{kSchemaMaker, 4, false}}, 1, 260, true, 1, 1, 1},
        {"every access refused", {{kSchemaMaker, 4, false}}, 2, 260, false, 1, 1, 0},
        {"an unknown printer", {{kSchemaMaker, 4, false}}, 3, 260, false, 1, 0, 0},
        {"a buffer the id does not fit", {{kSchemaMaker, 4, false}}, 0, wide.size(), false, 1, 0, 1},
        {"a BLOB that does not fit", {{kSchemaMetaData, 7, true}}, 0, wide.size(), false, 1, 0, 3},
        {"the largest that fits", {{kSchemaMaker, 4, false}}, 0, wide.size() + 1, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        BidiStandIn standIn;
        ASSERT_TRUE(standIn.Ok()) << c.name;
        for (const Answer& a : c.answers) {
            if (a.blob) KvBidiSplSetAnswer(queue_->Queue().c_str(), a.schema, a.type, ansi.data(), static_cast<ULONG>(ansi.size()));
            else
                KvBidiSplSetAnswer(queue_->Queue().c_str(), a.schema, a.type, wideString.data(),
                                   static_cast<ULONG>(wideString.size() * sizeof(wchar_t)));
        }
        if (c.refusal) KvBidiSplSetBinding(queue_->Queue().c_str(), c.refusal);
        {
            DriverDeviceIdSource source;
            ASSERT_TRUE(source.Initialize(Queue())) << c.name;
            // Filled with x rather than zeros, so a missing terminator, above all after the BLOB
            // answer that carries none, would show in the comparison.
            std::vector<char16_t> id(c.capacity, u'x');
            EXPECT_EQ(source.GetDeviceIdByBidi(id.data(), id.size()), c.found) << c.name;
            if (c.found) {
                EXPECT_EQ(std::u16string(id.data()), std::u16string(wide.begin(), wide.end())) << c.name;
            }
        }
        EXPECT_EQ(KvBidiSplBindCount(1), c.adminBinds) << c.name;
        EXPECT_EQ(KvBidiSplBindCount(2), c.userBinds) << c.name;
        EXPECT_EQ(KvBidiSplSendCount(), c.sends) << c.name;
        EXPECT_EQ(KvBidiSplLiveObjects(), 0) << c.name << ": every object released";
    }
}

// The settings object asks the bidirectional road before the status module and keeps its answer.
TEST_F(DeviceId, TheBidirectionalAnswerComesFirst) {
    BidiStandIn standIn;
    ASSERT_TRUE(standIn.Ok());
    const std::wstring wide = L"MFG:QNTRA;MDL:KV470;RID:33;";
    const std::wstring withEnd(wide.c_str(), wide.size() + 1);
    KvBidiSplSetAnswer(queue_->Queue().c_str(), kSchemaMaker, 4, withEnd.data(), static_cast<ULONG>(withEnd.size() * 2));
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_->Queue().c_str()), printer.put(), &defaults));
    // No earlier answer is kept with the printer (Wine has no DeletePrinterDataW: both caches emptied).
    const auto forget = [&] {
        wchar_t empty[1] = {};
        // The first cache is the printer data value; the second, item 286 of the settings'
        // registry, is overwritten with 520 zero bytes through a short-lived settings object.
        SetPrinterDataW(printer.get(), const_cast<LPWSTR>(L"QY_DEVSTR"), REG_SZ, reinterpret_cast<BYTE*>(empty), sizeof empty);
        const std::vector<std::uint8_t> zeros(520, 0);
        if (std::unique_ptr<driverui::CData> d = MakeSettings(printer.get(), nullptr, false))
            d->Registry().SetItem(286, zeros.data(), zeros.size());
    };
    forget();
    // Made only after both caches are emptied, since a kept id would be returned without the
    // bidirectional road being asked.
    std::unique_ptr<driverui::CData> data = MakeSettings(printer.get(), nullptr, false);
    ASSERT_TRUE(data);
    char16_t id[260] = {};
    std::size_t capacity = 260;
    ASSERT_EQ(1, data->GetDeviceString(id, &capacity, 1));
    EXPECT_EQ(std::u16string(id), std::u16string(wide.begin(), wide.end())) << "not the emulator's id of the status module";
    driverui::CQYMSBIDI* bidi = data->GetBidiAccess();
    ASSERT_NE(nullptr, bidi);
    modeldata::Text rid;
    ASSERT_TRUE(bidi->GetRid(rid));
    EXPECT_EQ(u"33", rid);
    // The settings object goes first, then the caches are emptied again: the queue outlives this
    // test, and RID:33 would otherwise be found by a later one.
    data.reset();
    forget();
}

// The address of a printer on a WSD port: the PnP provider's instance of the printer's name
// gives its first address (cut to 23 characters); another name, no address property or no
// Function Discovery class give none; a thread of a single-threaded apartment does not look.
TEST(WsdPortAddress, TheFirstAddressOfTheInstanceOfThePrinter) {
    // The lookup does nothing on a single-threaded apartment, so the main thread joins the
    // multithreaded one.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    // A destructor does the cleanup because a failing ASSERT returns early. It is declared after
    // COM came up, so CoUninitialize has a call to balance.
    struct Uninit {
        ~Uninit() {
            KvFunDiscRevoke();
            KvFunDiscReset();
            CoUninitialize();
        }
    } uninit;
    // The old text shows that a failed lookup empties the output instead of leaving it as it was.
    std::string address = "stale";
    EXPECT_FALSE(WsdPortAddress(L"KV470 Wsd", address)) << "no Function Discovery class";
    EXPECT_TRUE(address.empty());
    ASSERT_TRUE(SUCCEEDED(KvFunDiscRegister()));
    struct Device { const wchar_t* name; std::vector<const wchar_t*> addresses; };
    struct Case { const char* what; std::vector<Device> devices; const char* expected; };
    // An empty expected text means not found. The long address keeps four groups with their
    // colons, 20 characters, plus 020 to make 23. The name must match exactly, letter case
    // included.
    const Case cases[] = {
        {"the printer's instance after another", {{L"Other", {L"10.0.0.9"}}, {L"KV470 Wsd", {L"192.168.1.47", L"fe80::1"}}},
         "192.168.1.47"},
        {"the first of two instances of the name", {{L"KV470 Wsd", {L"10.1.1.1"}}, {L"KV470 Wsd", {L"10.2.2.2"}}}, "10.1.1.1"},
        {"a long address", {{L"KV470 Wsd", {L"fe80:0000:0000:0000:0204:61ff:fe9d:f156"}}}, "fe80:0000:0000:0000:020"},
        {"no address property", {{L"KV470 Wsd", {}}}, ""},
        {"another letter case", {{L"kv470 wsd", {L"10.0.0.1"}}}, ""},
        {"no instances", {}, ""},
    };
    for (const Case& c : cases) {
        // Clears devices and the query count but not the class registration, which is made once
        // above and serves every case.
        KvFunDiscReset();
        for (const Device& d : c.devices)
            KvFunDiscAddDevice(d.name, d.addresses.data(), static_cast<DWORD>(d.addresses.size()));
        address = "stale";
        EXPECT_EQ(WsdPortAddress(L"KV470 Wsd", address), *c.expected != 0) << c.what;
        EXPECT_EQ(address, c.expected) << c.what;
        // One query is made whether or not an instance matches.
        EXPECT_EQ(KvFunDiscQueryCount(), 1) << c.what;
        wchar_t category[64] = {};
        KvFunDiscLastCategory(category, 64);
        EXPECT_STREQ(category, L"Provider\\Microsoft.Base.PnP");
        EXPECT_EQ(KvFunDiscLiveObjects(), 0) << c.what << ": every object released";
    }
    KvFunDiscReset();
    const wchar_t* one[] = {L"10.0.0.5"};
    KvFunDiscAddDevice(L"KV470 Wsd", one, 1);
    bool found = true;
    // A thread's apartment cannot be switched while COM is in use on it, so the single-threaded
    // case needs its own thread. The flag starts as true, so only the call can make it false.
    std::thread sta([&] {
        CoInitialize(nullptr);
        std::string other;
        found = WsdPortAddress(L"KV470 Wsd", other);
        CoUninitialize();
    });
    sta.join();
    EXPECT_FALSE(found) << "a single-threaded apartment";
    // No query at all: the lookup turned back before asking, although a matching device was
    // registered.
    EXPECT_EQ(KvFunDiscQueryCount(), 0);
    EXPECT_FALSE(WsdPortAddress(L"", address));
}

}  // namespace
}  // namespace kv::driversystem
