// The model-data readers with the driver's status module and outside companions installed beside
// an installed KV470 queue, under Wine: the printer's status live from the driver's own status
// module (Tellvane, found through the status-monitor information module) and stored by the status
// reader (both from the emulated printer), the registry-service module routing the driver's keys,
// and the language module answering in the right build and language.
#include <windows.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/CBidi.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/modeldata/tests/StatusModuleInstall.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "station/machinecontrol/PrinterStatusRecord.h"

namespace kv::modeldata {
namespace {

using test::DosPath;
using test::ModuleFolder;
using test::T;
using test::W;
std::string A(const std::wstring& w) { return std::string(w.begin(), w.end()); }

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
const wchar_t* const kCompanions[] = {kv::layers::modules::kTavbsr, L"Tavlmw.dll", kv::layers::modules::kVantry,
                                      kv::layers::modules::kVantryN, L"Taviskres32.dll"};
constexpr const wchar_t* kServiceWithoutDelete = kv::layers::modules::kVantryN;

// The KV470 reports six ink slots in the emulator; the layout of the test reads them all.
constexpr InkLayoutBlock kLayout{0, 6, 1, 0, 0};

class Companions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = L"KV470 Companions " + std::to_wstring(GetCurrentProcessId());
        driver_ = queue_ + L" Driver";
        data_ = new test::StatusDriverData(driver_, L"KV470C" + std::to_wstring(GetCurrentProcessId()));
        install_ = new layers::DriverInstall(queue_, driver_, data_->SourceFolder(), ModuleFolder() + kConfigModule,
                                             data_->InfoFile(), data_->DependentFiles());
        installed_ = data_->Ok() && install_->Ok() && test::InstallStatusModules(install_->DriverFolder(), &failed_);
        if (installed_)
            for (const wchar_t* f : kCompanions)
                if (!layers::InstallFile(ModuleFolder() + f, install_->DriverFolder() + f)) {
                    installed_ = false;
                    failed_ = ModuleFolder() + f;
                }
        KvEmuReset(A(queue_).c_str());
    }
    static void TearDownTestSuite() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Norda\\PRINTER\\" + driver_).c_str());
        delete install_;
        install_ = nullptr;
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        delete data_;
        data_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(data_->Ok()) << "the data set with the status monitor's files";
        ASSERT_TRUE(install_->Ok()) << A(install_->Error());
        ASSERT_TRUE(installed_) << "cannot install " << A(failed_);
        // The cartridges' marks (field 24) in every reply: the status module's genuine check
        // reads them from the reply and never falls back to the chip check over the command
        // channel, which the emulated printer does not answer.
        ASSERT_EQ(KvEmuSetCartridgeFlags(A(queue_).c_str(), 0, 0, 1), 0);
    }

    std::wstring PrinterKey() const { return L"SOFTWARE\\Norda\\PRINTER\\" + driver_ + L"\\" + queue_; }

    // RYX_FLAG of the printer key in a view, or -1.
    long ReaderState(REGSAM view) const {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PrinterKey().c_str(), 0, KEY_QUERY_VALUE | view, &raw) != ERROR_SUCCESS)
            return -1;
        platform::UniqueHKey k(raw);
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExW(k.get(), L"RYX_FLAG", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            return -1;
        return static_cast<long>(value);
    }

    // Waits until the status reader has left its state in both views (RYX_FLAG 1 or 2; it writes
    // the 64-bit view first): the reader is another process that the driver does not wait for.
    // The registry change wakes the wait; the bound only ends a broken run.
    bool WaitForReader() const {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PrinterKey().c_str(), 0, KEY_NOTIFY | KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
            return false;
        platform::UniqueHKey k(raw);
        platform::UniqueHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        for (int round = 0; round < 50; ++round) {
            RegNotifyChangeKeyValue(k.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.get(), TRUE);
            const long a = ReaderState(KEY_WOW64_64KEY), b = ReaderState(KEY_WOW64_32KEY);
            if ((a == 1 || a == 2) && (b == 1 || b == 2)) return true;
            WaitForSingleObject(changed.get(), 1000);
        }
        return false;
    }

    static std::wstring queue_, driver_, failed_;
    static test::StatusDriverData* data_;
    static layers::DriverInstall* install_;
    static bool installed_;
};
std::wstring Companions::queue_;
std::wstring Companions::driver_;
std::wstring Companions::failed_;
test::StatusDriverData* Companions::data_ = nullptr;
layers::DriverInstall* Companions::install_ = nullptr;
bool Companions::installed_ = false;

void ExpectSameFields(const StatusFields& a, const StatusFields& b) {
    ASSERT_TRUE(a.status.present);
    ASSERT_TRUE(b.status.present);
    EXPECT_EQ(a.status.value, b.status.value);
    EXPECT_EQ(a.warnings.present, b.warnings.present);
    EXPECT_EQ(a.warnings.value, b.warnings.value);
    EXPECT_EQ(a.inkCodes.value, b.inkCodes.value);
    EXPECT_EQ(a.inkLevels.value, b.inkLevels.value);
    EXPECT_EQ(a.inkStates.value, b.inkStates.value);
    EXPECT_EQ(a.serial.value, b.serial.value);
}

TEST_F(Companions, StatusLiveFromTheStatusModuleAndStoredByTheStatusReaderAgree) {
    const KvEmuInk low{0x05, 'w', 7};
    ASSERT_EQ(KvEmuSetInk(A(queue_).c_str(), 2, &low), 0);
    const uint8_t warnings[] = {0x12};
    KvEmuSetWarnings(A(queue_).c_str(), warnings, 1);

    CBidi live(SystemModelHost(), T(driver_), T(queue_), &kLayout);
    const int length = live.GetPrinterStatus();
    ASSERT_GT(length, 0) << "the status module's reply";
    EXPECT_TRUE(live.IsBinary());
    EXPECT_TRUE(live.UsedNewerStatusCalls());
    EXPECT_EQ(live.GenuineCheck(), 2);
    ASSERT_TRUE(live.Fields().inkLevels.present);
    ASSERT_EQ(live.Fields().inkLevels.value.size(), 6u);
    EXPECT_EQ(live.Fields().inkLevels.value[2], 255) << "'w' is a state";
    EXPECT_EQ(live.Fields().inkStates.value[2], std::uint32_t(kInkWE));
    // Warning 0x12 names ink 3 (cartridge 03, colour code 1); with no mask only inks whose code
    // has a zero low byte are selected, so its warning goes to the other half.
    EXPECT_EQ(live.GetInkErrorFlags(0), 1u << 16) << "an ink-low warning, no empty ink";

    RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterKey().c_str());
    CBidi stored(SystemModelHost(), T(driver_), T(queue_), &kLayout);
    ASSERT_EQ(stored.UpdateStatus(), 1) << "no stored reply: the status reader is started";
    ASSERT_TRUE(WaitForReader());
    EXPECT_EQ(ReaderState(KEY_WOW64_64KEY), 2);
    EXPECT_EQ(ReaderState(KEY_WOW64_32KEY), 2) << "both views";
    ASSERT_EQ(stored.UpdateStatus(), 0) << "a fresh stored reply";
    ExpectSameFields(live.Fields(), stored.Fields());
}

// A module the driver folder lacks: the status module, its table module, the bidirectional
// library or the status-monitor information module. The live status gives no reply where the
// road to the printer is broken (the caller then reads the stored reply); without the table
// module the status module's tables hold their defaults, and the reply and the genuine-cartridge
// check still come.
TEST_F(Companions, AModuleMissingFromTheDriverFolder) {
    struct Case { const wchar_t* missing; bool reply; int genuine; };
    const Case cases[] = {
        {nullptr, true, 2},
        {test::kStatusModuleFile, false, 0},
        {test::kTableModuleFile, true, 2},
        {L"KV470RYX.dll", false, 0},
        {test::kStatusInfoModuleFile, false, 0},
    };
    for (const Case& c : cases) {
        const std::string what = c.missing ? A(c.missing) : "nothing";
        std::unique_ptr<test::FileAside> aside;
        if (c.missing) {
            aside = std::make_unique<test::FileAside>(install_->DriverFolder() + c.missing);
            ASSERT_TRUE(aside->Ok()) << what;
        }
        CBidi live(SystemModelHost(), T(driver_), T(queue_), &kLayout);
        const int length = live.GetPrinterStatus();
        EXPECT_EQ(length > 0, c.reply) << what << " missing: " << length;
        EXPECT_EQ(live.Fields().status.present, c.reply) << what;
        EXPECT_EQ(live.GenuineCheck(), c.genuine) << what;
    }
}

// One reply of the emulated KV470, read by machine control and by the driver: the same inks, in
// the same order, with the same states; the driver also reads the levels of normal cartridges.
TEST_F(Companions, MachineControlAndTheDriverReadTheEmulatorsReplyAlike) {
    const KvEmuInk low{0x06, 'w', 9}, empty{0x07, 'n', 0}, full{0x03, 'i', 95};
    ASSERT_EQ(KvEmuSetInk(A(queue_).c_str(), 1, &low), 0);
    ASSERT_EQ(KvEmuSetInk(A(queue_).c_str(), 3, &empty), 0);
    ASSERT_EQ(KvEmuSetInk(A(queue_).c_str(), 2, &full), 0);
    std::vector<uint8_t> reply(512);
    const int32_t n = KvEmuStatusReply(A(queue_).c_str(), reply.data(), static_cast<uint32_t>(reply.size()));
    ASSERT_GT(n, 0);
    reply.resize(static_cast<size_t>(n));

    QRMPrinterStatusRecord mc{};
    ASSERT_TRUE(MCDecodePrinterStatus(reply.data(), reply.size(), mc));
    StatusFields driver;
    bool binary = false;
    ASSERT_EQ(ParseStatusReply(reply.data(), reply.size(), &kLayout, driver, binary), 0);
    ASSERT_TRUE(binary);
    ASSERT_EQ(driver.inkCodes.value.size(), 6u);
    struct Expect { std::uint32_t state; std::uint8_t level; };
    // Letter codes of machine control: 1 'i', 2 'w', 4 'n'; 0 a cartridge that reports its level
    // (the untouched ones of a new printer).
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(driver.inkCodes.value[k] >> 8, mc.ink[k].colorCode) << "ink " << k;
        const std::uint32_t flags = driver.inkStates.value[k];
        switch (mc.ink[k].state) {
        case 0: EXPECT_EQ(flags, std::uint32_t(kInkLevel)) << "ink " << k; break;
        case 1: EXPECT_EQ(flags, std::uint32_t(kInkLevel)) << "ink " << k; break;
        case 2: EXPECT_EQ(flags, std::uint32_t(kInkWE)) << "ink " << k; break;
        case 4: EXPECT_EQ(flags, std::uint32_t(kInkNA)) << "ink " << k; break;
        default: ADD_FAILURE() << "ink " << k << " state " << mc.ink[k].state;
        }
    }
    EXPECT_EQ(mc.ink[1].state, 2);
    EXPECT_EQ(mc.ink[3].state, 4);
    EXPECT_EQ(driver.inkLevels.value[2], 95) << "a normal cartridge's level";
    EXPECT_EQ(driver.inkLevels.value[0], 100) << "a new printer's full cartridge";
    EXPECT_EQ(mc.ink[0].rawValue, 100) << "machine control reads the same level";
    ASSERT_TRUE(driver.serial.present);
    EXPECT_EQ(driver.serial.value, std::string(reinterpret_cast<const char*>(mc.serial), 10)) << "both walk to the end";
    // The fields the driver's status functions keep besides machine control's ("st" with payload
    // 03), from a printer whose status channel reports them, through the status module.
    ASSERT_EQ(KvEmuSetStatusChannelForm(A(queue_).c_str(), 3), 0);
    CBidi live(SystemModelHost(), T(driver_), T(queue_), &kLayout);
    ASSERT_GT(live.GetPrinterStatus(), 0);
    driver = live.Fields();
    ASSERT_TRUE(driver.paperPath.present);
    EXPECT_EQ(driver.paperPath.value[0], 1);
    ASSERT_TRUE(driver.device.present);
    EXPECT_EQ(driver.device.value.a, 0x0120);
    ASSERT_TRUE(driver.cartridge.present);
    EXPECT_EQ(driver.cartridge.value[2], 95);
    EXPECT_EQ(driver.cartridgeTrailing.value, 5);
    EXPECT_EQ(driver.threeByteValues.value, (std::vector<std::uint32_t>{10000, 100000}));
    EXPECT_EQ(driver.binText.value, "SB:ROLL");
    EXPECT_TRUE(driver.list15.present && driver.binStatus1B.present && driver.record20.present);
    EXPECT_TRUE(driver.list24.present && driver.list29.present && driver.list2A.present && driver.list39.present);
    EXPECT_EQ(driver.value28.value, 0x1000u);
    EXPECT_EQ(driver.byte31.value, 1);
    // The printer-information dialog's records: the channel that takes remote commands, and no
    // duplex unit on a new KV470 until the printer reports one.
    EXPECT_EQ(live.GetConnectionRecord().connected, 1u);
    EXPECT_EQ(live.GetConnectionRecord().channel, kRemoteCommandChannel);
    EXPECT_EQ(live.GetDuplexUnitRecord().known, 0);
    ASSERT_EQ(KvEmuSetUnitRecords(A(queue_).c_str(), kDuplexUnitPresent, -2), 0);
    ASSERT_GT(live.GetPrinterStatus(), 0);
    EXPECT_EQ(live.GetDuplexUnitRecord().known, 1);
    EXPECT_EQ(live.GetDuplexUnitRecord().state, kDuplexUnitPresent);
    EXPECT_EQ(live.GetConnectionRecord().connected, 0u) << "a printer that names no channel";

    // The text form of the same status ("st" with payload 02), through the bidirectional library.
    platform::UniqueModule library(LoadLibraryW((ModuleFolder() + L"KV470RYX.dll").c_str()));
    ASSERT_TRUE(library);
    using OpenFn = int32_t(WINAPI*)(uint32_t, const char*, uint32_t);
    using CloseFn = int32_t(WINAPI*)(uint32_t);
    using SendFn = int32_t(WINAPI*)(uint32_t, const void*, uint32_t);
    using ReceiveFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t);
    auto open = reinterpret_cast<OpenFn>(GetProcAddress(library.get(), "RyxOpenChannel"));
    auto close = reinterpret_cast<CloseFn>(GetProcAddress(library.get(), "RyxCloseChannel"));
    auto send = reinterpret_cast<SendFn>(GetProcAddress(library.get(), "RyxSend"));
    auto receive = reinterpret_cast<ReceiveFn>(GetProcAddress(library.get(), "RyxReceive"));
    ASSERT_TRUE(open && close && send && receive);
    const int32_t channel = open(1, A(queue_).c_str(), KVEMU_CHANNEL_D4);
    ASSERT_GE(channel, 0);
    const uint8_t command[] = {'s', 't', 0x01, 0x00, 0x02};
    ASSERT_EQ(send(channel, command, sizeof command), 5);
    uint8_t text[512] = {};
    uint32_t size = sizeof text;
    const int32_t got = receive(channel, text, &size, 1000);
    close(channel);
    ASSERT_GT(got, 0);
    StatusFields fromText;
    ASSERT_EQ(ParseStatusReply(text, static_cast<size_t>(got), &kLayout, fromText, binary), 0)
        << std::string(reinterpret_cast<char*>(text), static_cast<size_t>(got));
    EXPECT_FALSE(binary);
    EXPECT_EQ(fromText.status.value, driver.status.value);
    EXPECT_EQ(fromText.inkCodes.value, driver.inkCodes.value) << "the same ink codes in both forms";
    // The text form gives every ink's level, also where the binary form gives a state.
    EXPECT_EQ(fromText.inkLevels.value, (std::vector<std::uint8_t>{100, 9, 95, 0, 100, 100}));
    KvEmuReset(A(queue_).c_str());
}

// Freshness on the clock seam: the stored time is 10:58; now 11:00 is fresh, 11:01 stale.
TEST_F(Companions, StoredReplyFreshnessFollowsTheClockSeam) {
    std::vector<uint8_t> reply(512);
    const int32_t n = KvEmuStatusReply(A(queue_).c_str(), reply.data(), static_cast<uint32_t>(reply.size()));
    ASSERT_GT(n, 0);
    reply.resize(static_cast<size_t>(n));
    CReg reg(SystemModelHost());
    ASSERT_EQ(reg.Init(T(queue_), T(driver_), Text(),
                       T(install_->DriverFolder() + kv::layers::modules::kVantry)),
              1);
    ASSERT_EQ(reg.SetItem(kItemStatusReply, reply.data(), reply.size(), RegView::Both), 0);
    ASSERT_EQ(reg.SetItemDword(kItemStatusFlag, 2, RegView::Both), 0);
    // RYX_TIME is the status reader's own: the registry items do not write it.
    const SYSTEMTIME stored{2026, 12, 6, 19, 10, 58, 0, 0};
    EXPECT_EQ(reg.SetItem(kItemStatusTime, &stored, sizeof stored), 2);
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, PrinterKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                                  &raw, nullptr), ERROR_SUCCESS);
        platform::UniqueHKey k(raw);
        ASSERT_EQ(RegSetValueExW(k.get(), L"RYX_TIME", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stored), sizeof stored),
                  ERROR_SUCCESS);
    }

    ASSERT_EQ(KvPeClockSetTimeZone(0), KVPE_OK);
    const auto setNow = [](WORD hour, WORD minute) {
        const SYSTEMTIME now{2026, 12, 6, 19, hour, minute, 0, 0};
        FILETIME utc{};
        SystemTimeToFileTime(&now, &utc);
        return KvPeClockSetWallTime(&utc);
    };
    ASSERT_EQ(setNow(11, 0), KVPE_OK);
    CBidi bidi(SystemModelHost(), T(driver_), T(queue_), &kLayout);
    EXPECT_EQ(bidi.UpdateStatus(), 0) << "11:00: two minutes old, fresh";
    EXPECT_TRUE(bidi.Fields().status.present);
    ASSERT_EQ(setNow(11, 1), KVPE_OK);
    EXPECT_EQ(bidi.UpdateStatus(), 1) << "11:01: stale, the status reader is started";
    EXPECT_TRUE(WaitForReader());
}

TEST_F(Companions, TheDriversKeysGoThroughTheRegistryService) {
    CFlnx flnx(SystemModelHost());
    ASSERT_EQ(flnx.Init(T(queue_), T(driver_)), 1);
    ASSERT_TRUE(flnx.Registry().HasRegistryService()) << "the build's registry-service module";
    CReg& reg = flnx.Registry();
    ASSERT_EQ(reg.SetItemDword(111, 1, RegView::Both), 0);
    EXPECT_EQ(reg.DeleteItem(111, RegView::Both), 0);
    std::uint32_t v = 0;
    EXPECT_EQ(reg.GetItemDword(111, v), 2) << "deleted through the module";

    // The module without ordinal 13 cannot delete; the value stays.
    CReg old(SystemModelHost());
    ASSERT_EQ(old.Init(T(queue_), T(driver_), Text(), T(install_->DriverFolder() + kServiceWithoutDelete)), 1);
    ASSERT_EQ(old.SetItemDword(111, 5, RegView::Both), 0);
    EXPECT_EQ(old.DeleteItem(111, RegView::View64), 13);
    EXPECT_EQ(old.DeleteItem(111, RegView::Both), 1);
    EXPECT_EQ(old.GetItemDword(111, v), 0);
    EXPECT_EQ(v, 5u);

    // Without any module the driver's keys cannot be reached; the bidirectional library's can.
    CReg none(SystemModelHost());
    EXPECT_EQ(none.Init(T(queue_), T(driver_)), 0) << "no module loaded";
    ASSERT_TRUE(none.IsInitialised());
    EXPECT_EQ(none.GetItemDword(111, v), 13);
}

TEST_F(Companions, TheLanguageModuleAnswersInTheChosenLanguage) {
    struct Case { const wchar_t* language; const char16_t* help; const char16_t* watermark; int region; std::uint16_t id; };
    const Case cases[] = {
        {L"1033", u"TAV470E.CHM", u"TAVWM.USER.DAT", 2, 1033},
        {L"1031", u"TAV470D.CHM", u"TAVWMD.USER.DAT", 5, 1031},
        {L"1041", u"TAV470E.CHM", u"TAVWM.USER.DAT", 2, 1033},  // not listed: the module's default
    };
    const Text folder = T(install_->DriverFolder());
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", c.language);
        CFlnx flnx(SystemModelHost());
        ASSERT_EQ(flnx.Init(T(queue_), T(driver_), true), 1);
        ASSERT_TRUE(flnx.HasLanguageManager());
        Text v;
        ASSERT_EQ(flnx.GetLocalizedHelpFilePath(v), 1) << A(c.language);
        EXPECT_EQ(W(v), W(folder + c.help)) << A(c.language);
        ASSERT_EQ(flnx.GetUIResourceModulePath(v), 1);
        EXPECT_EQ(W(v), W(folder + u"Taviskres32.dll")) << "the main section's file for every language";
        ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
        EXPECT_EQ(W(v), W(folder + u"TAV470.DAT"));
        ASSERT_EQ(flnx.GetWatermarkFilePath(v), 1);
        EXPECT_EQ(W(FileNamePart(v)), W(c.watermark)) << A(c.language);
        EXPECT_EQ(flnx.GetRegion(), c.region) << A(c.language);
        std::uint16_t id = 0;
        char16_t name[32] = {};
        int a = 0, b = 0;
        EXPECT_EQ(flnx.GetLanguageInformation(&a, &b, &id, name, 32), kHrOk);
        EXPECT_EQ(id, c.id);
    }
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", nullptr);
}

// The settings object's questions (no request) and the language change in place, through the
// driver's language manager: the languages, the current and the asked language, the in-place
// flag beside the region letter of the same kind.
TEST_F(Companions, TheLanguageModuleChangesItsLanguageInPlace) {
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", L"1033");
    CFlnx flnx(SystemModelHost());
    ASSERT_EQ(flnx.Init(T(queue_), T(driver_), true), 1);
    ILanguageManager* lm = flnx.LanguageManager();
    ASSERT_TRUE(lm);
    auto word = [&](int kind) -> long {
        std::uint16_t v = 0;
        std::size_t size = 2;
        const long hr = lm->GetInformation(kind, nullptr, 0, &v, size);
        return hr < 0 || size != 2 ? -1 : v;
    };
    std::uint16_t list[4] = {};
    std::size_t size = 0;
    EXPECT_EQ(lm->GetInformation(1, nullptr, 0, nullptr, size), kHrFalse) << "the size first";
    ASSERT_EQ(size, 4u);
    ASSERT_EQ(lm->GetInformation(1, nullptr, 0, list, size), kHrOk);
    EXPECT_EQ(list[0], 1033);
    EXPECT_EQ(list[1], 1031);
    EXPECT_EQ(word(5), 1033) << "the current language";
    EXPECT_EQ(word(2), 0x7FFF) << "asked for the automatic choice";
    EXPECT_EQ(word(3), 1033) << "the default language";
    std::uint32_t flag = 0;
    size = 4;
    ASSERT_EQ(lm->GetInformation(7, nullptr, 0, &flag, size), kHrOk);
    EXPECT_EQ(flag, 1u) << "the language may change in place";
    EXPECT_EQ(flnx.GetRegion(), 2) << "kind 7 with room for text is the region letter";

    struct Step {
        std::uint16_t asked;
        long current, askedBack;
        int region;
    } steps[] = {{1031, 1031, 1031, 5}, {2052, 1033, 2052, 2}, {0x7FFF, 1033, 0x7FFF, 2}};
    for (const Step& s : steps) {
        EXPECT_EQ(lm->ChangeLanguage(s.asked), kHrOk) << s.asked;
        EXPECT_EQ(word(5), s.current) << s.asked;
        EXPECT_EQ(word(2), s.askedBack) << s.asked;
        EXPECT_EQ(flnx.GetRegion(), s.region) << s.asked;
    }
    EXPECT_EQ(lm->DestroyLangInformation(), kHrOk);
    EXPECT_FALSE(lm->HoldsPrinter()) << "the reader's manager is made without a printer handle";
    SetEnvironmentVariableW(L"KV_LMW_LANGUAGE", nullptr);
}

}  // namespace
}  // namespace kv::modeldata
