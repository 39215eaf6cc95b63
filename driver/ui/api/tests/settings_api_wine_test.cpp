// The settings API as its callers reach it under Wine: through QYSET64.DLL / QYSET32.DLL in the
// "3" folder of an installed KV470 queue, which forwards to the driver configuration module
// beside it: handles and frames, versions, the binding with the printer-type
// record, the print manager's road (DEVMODE in, custom function 2002, DEVMODE out twice), the
// default printer ",,," with its three tries on the emulated clock, a refused DEVMODE, texts,
// the printing information and an extended command.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/api/QyddCommands.h"
#include "driver/ui/api/YotRecords.h"
#include "driver/ui/engine/PrivateDevMode.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "layers/platformemu/platformemu_control.h"

namespace kv::driverui {
namespace {

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kApiModule = kv::layers::modules::kQyset;

// A slot of a settings record: the value and whether it is applied, every other field zero.
YotItem ItemSlot(std::int32_t value, std::int32_t setFlag) {
    YotItem item{};
    item.lValue = value;
    item.lSetFlag = setFlag;
    return item;
}

using CreateFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t);
using DisposeFn = void(YOT_API*)(YotHandle*);
using BindWFn = std::int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPEW*, const wchar_t*);
using BindAFn = std::int32_t(YOT_API*)(YotHandle*, YOT_PRINTERTYPE*, const char*);
using GetDevModeFn = std::int32_t(YOT_API*)(YotHandle*, void*, std::int32_t*);
using SetDevModeFn = std::int32_t(YOT_API*)(YotHandle*, const void*);
using HandleOnlyFn = std::int32_t(YOT_API*)(YotHandle*);
using ExtendedFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t, std::int32_t, void*, std::int32_t, void*);
using PresetIndexFn = std::int32_t(YOT_API*)(YotHandle*, YotPresetInfo*, std::int32_t);
using GetDataWFn = std::int32_t(YOT_API*)(YotHandle*, wchar_t*, YotSettingsW*);
using GetRangeWFn = std::int32_t(YOT_API*)(YotHandle*, YotRangeW*);
using SetDataWFn = std::int32_t(YOT_API*)(YotHandle*, wchar_t*, const YotSettingsW*);
using SelectWFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t*, const wchar_t*, void*);
using PresetIdWFn = std::int32_t(YOT_API*)(YotHandle*, YotPresetInfoW*, std::int32_t);
using SetPresetFn = std::int32_t(YOT_API*)(YotHandle*, std::int32_t, std::int32_t);

class SettingsApiExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = L"KV470 Settings API " + std::to_wstring(GetCurrentProcessId());
        driver_ = queue_ + L" Driver";
        install_ = new layers::DriverInstall(queue_, driver_, DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                             L"TAV470.INI", modeldata::test::PackageFiles());
        if (install_->Ok()) {
            // The UI resource module the texts come from, beside the driver's files, and no
            // driver-side utility library (media are then named by no one): whatever another
            // test left in the driver folder, this install is the same.
            CopyFileW((ModuleFolder() + L"Taviskres32.dll").c_str(), (install_->DriverFolder() + L"Taviskres32.dll").c_str(),
                      FALSE);
            DeleteFileW((install_->DriverFolder() + L"Oakridge.dll").c_str());
            if (install_->InstallSettingsApi(ModuleFolder() + kApiModule))
                module_ = LoadLibraryExW((install_->DriverFolder() + kApiModule).c_str(), nullptr,
                                         LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        delete install_;
        install_ = nullptr;
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << std::string(install_->Error().begin(), install_->Error().end());
        ASSERT_NE(module_, nullptr);
    }
    template <class F>
    static F Fn(const char* name) {
        auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    static std::wstring queue_, driver_;
    static layers::DriverInstall* install_;
    static HMODULE module_;
};
std::wstring SettingsApiExports::queue_, SettingsApiExports::driver_;
layers::DriverInstall* SettingsApiExports::install_ = nullptr;
HMODULE SettingsApiExports::module_ = nullptr;

TEST_F(SettingsApiExports, AHandleWithoutInstanceAnswers5AndDisposeOnlyClearsIt) {
    YotHandle handle{YOT_HANDLE_SETTINGS, nullptr};
    YOT_PRINTERTYPEW type{};
    std::int32_t size = 0;
    EXPECT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&handle, &type, queue_.c_str()), 5);
    EXPECT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&handle, nullptr, &size), 5);
    EXPECT_EQ(Fn<HandleOnlyFn>("YOT_SetToDriver")(&handle), 5);
    EXPECT_EQ(Fn<ExtendedFn>("YOT_ExtendedCommand")(&handle, 0, 0, nullptr, 0, nullptr), 5);
    EXPECT_EQ(Fn<PresetIndexFn>("YOTPreset_GetPresetOfIndex")(&handle, nullptr, 0), 5);
    Fn<DisposeFn>("YOT_DisposeInstance")(&handle);
    EXPECT_EQ(handle.kind, YOT_HANDLE_NONE);
}

TEST_F(SettingsApiExports, VersionsAndKinds) {
    auto create = Fn<CreateFn>("YOT_CreateInstance");
    auto bind = Fn<BindWFn>("YOT_PrinterSpecifiesW");
    auto dispose = Fn<DisposeFn>("YOT_DisposeInstance");
    for (std::int32_t version : {0, 150}) {
        YotHandle h{};
        ASSERT_EQ(create(&h, version), 0);
        EXPECT_EQ(h.kind, YOT_HANDLE_SETTINGS);
        YOT_PRINTERTYPEW type{};
        EXPECT_EQ(bind(&h, &type, queue_.c_str()), 14) << version;
        dispose(&h);
        EXPECT_EQ(h.instance, nullptr);
    }
    YotHandle h{};
    ASSERT_EQ(create(&h, 2600), 0);
    std::int32_t size = 0;
    EXPECT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&h, nullptr, &size), 8);  // not bound yet
    YotPresetInfo info{};
    EXPECT_EQ(Fn<PresetIndexFn>("YOTPreset_GetPresetOfIndex")(&h, &info, 0), 11);  // a settings instance
    dispose(&h);

    // A preset instance works with the YOT_ exports.
    ASSERT_EQ(Fn<CreateFn>("YOTPreset_CreateInstance")(&h, 100), 0);
    EXPECT_EQ(h.kind, YOT_HANDLE_PRESET);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(bind(&h, &type, queue_.c_str()), 0);
    EXPECT_EQ(type.m_dwExtFunctions, 0);
    EXPECT_EQ(type.YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr);
    dispose(&h);
}

TEST_F(SettingsApiExports, ThePrintManagersRoad) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    EXPECT_EQ(type.lNordaParam, 3);
    EXPECT_EQ(type.lModelKind, 1);
    EXPECT_EQ(type.m_dwExtFunctions, 0x1A);
    ASSERT_NE(type.YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr);

    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    std::int32_t size = 0;
    ASSERT_EQ(getDevMode(&h, nullptr, &size), 0);
    ASSERT_EQ(size, 1016);
    std::vector<std::uint8_t> job(static_cast<std::size_t>(size));
    ASSERT_EQ(getDevMode(&h, job.data(), &size), 0);
    auto& dm = *reinterpret_cast<DriverDevMode*>(job.data());
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(dm.dmDeviceName)), queue_.substr(0, 31));
    dm.dmCopies = 3;
    ASSERT_EQ(Fn<SetDevModeFn>("YOT_SetDevModeW")(&h, job.data()), 0);

    // The records follow the DEVMODE; the ranges list the KV470's two sources once marked changed.
    YotSettingsW settings{};
    wchar_t alert[1024] = {L'x'};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, alert, &settings), 0);
    EXPECT_EQ(alert[0], 0);
    EXPECT_EQ(settings.stItem[YotSettingsSlot(6)].lValue, 3);
    EXPECT_EQ(settings.stItem[YotSettingsSlot(1)].lValue, dm.dmDefaultSource);
    auto range = std::make_unique<YotRangeW>();
    ASSERT_EQ(Fn<GetRangeWFn>("YOT_GetRangeW")(&h, range.get()), 0);
    EXPECT_EQ(range->stItem1Header.lDataCount, 3) << "the borderless roll, the roll and the sheet feed";
    EXPECT_EQ(range->stItem1Header.lChanged, 1);
    ASSERT_EQ(Fn<GetRangeWFn>("YOT_GetRangeW")(&h, range.get()), 0);
    EXPECT_EQ(range->stItem1Header.lChanged, 0);

    // Items set through the record; a record with a value the printer cannot take changes nothing.
    auto setData = Fn<SetDataWFn>("YOT_SetDataW");
    YotSettingsW change{};
    for (YotItem& slot : change.stItem) slot.lValue = -1;
    change.stItem[YotSettingsSlot(6)] = ItemSlot(4, 1);
    change.stItem[YotSettingsSlot(7)] = ItemSlot(2, 1);
    ASSERT_EQ(setData(&h, alert, &change), 0);
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, alert, &settings), 0);
    EXPECT_EQ(settings.stItem[YotSettingsSlot(6)].lValue, 4);
    EXPECT_EQ(settings.stItem[YotSettingsSlot(7)].lValue, 2);
    const YotSettingsW before = settings;
    std::vector<std::uint8_t> devModeBefore(1016);
    size = 1016;
    ASSERT_EQ(getDevMode(&h, devModeBefore.data(), &size), 0);
    change.stItem[YotSettingsSlot(6)] = ItemSlot(6, 1);
    change.stItem[YotSettingsSlot(9)] = ItemSlot(0x7FFFFFF, 1);
    EXPECT_EQ(setData(&h, alert, &change), 5);
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, alert, &settings), 0);
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
    std::vector<std::uint8_t> devModeAfter(1016);
    ASSERT_EQ(getDevMode(&h, devModeAfter.data(), &size), 0);
    EXPECT_EQ(devModeAfter, devModeBefore);
    change.stItem[YotSettingsSlot(6)] = ItemSlot(3, 1);
    change.stItem[YotSettingsSlot(7)] = ItemSlot(-1, 0);
    change.stItem[YotSettingsSlot(9)] = ItemSlot(-1, 0);
    ASSERT_EQ(setData(&h, alert, &change), 0);

    // Reverse order through the custom function, then the DEVMODE to print with.
    YotFunctionTable* table = type.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    std::int32_t value = 2;
    EXPECT_EQ(table->customFunction(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr, table->userData), 0);
    EXPECT_EQ(table->customFunction(3000, 0, 4, &value, 0, nullptr, table->userData), 11);
    size = 0;
    ASSERT_EQ(getDevMode(&h, nullptr, &size), 0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    ASSERT_EQ(getDevMode(&h, out.data(), &size), 0);
    const auto& printed = *reinterpret_cast<const DriverDevMode*>(out.data());
    EXPECT_EQ(printed.dmCopies, 3);
    EXPECT_EQ(printed.dwStateFlags456 & 0x80, 0x80u);
    EXPECT_EQ(Fn<HandleOnlyFn>("YOT_SetToDriver")(&h), 0);

    // A DEVMODE of another device is refused and the settings stay.
    std::memcpy(dm.dmDeviceName, u"Another printer", 32);
    dm.dmCopies = 8;
    EXPECT_EQ(Fn<SetDevModeFn>("YOT_SetDevModeW")(&h, job.data()), 10);
    ASSERT_EQ(getDevMode(&h, out.data(), &size), 0);
    EXPECT_EQ(printed.dmCopies, 3);

    // The ANSI binding and DEVMODE.
    YOT_PRINTERTYPE ansiType{};
    const std::string ansiQueue(queue_.begin(), queue_.end());
    ASSERT_EQ(Fn<BindAFn>("YOT_PrinterSpecifies")(&h, &ansiType, ansiQueue.c_str()), 0);
    EXPECT_EQ(ansiType.m_dwExtFunctions, 0x1A);
    EXPECT_NE(ansiType.YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr);
    EXPECT_NE(static_cast<void*>(ansiType.YOT_EXFUNCPTR_PRINTERSPECIFIES), static_cast<void*>(table));
    ASSERT_EQ(Fn<GetDevModeFn>("YOT_GetDevMode")(&h, nullptr, &size), 0);
    EXPECT_EQ(size, 156 + 796);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

TEST_F(SettingsApiExports, DriverDataCommandsShareOneSettingsObjectOnAnOpenedBlock) {
    // The block: header with the queue and driver names, then the queue's DEVMODE.
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    std::vector<std::uint64_t> storage((1184 + 1016) / 8, 0);
    auto* block = reinterpret_cast<std::uint8_t*>(storage.data());
    std::int32_t size = 1016;
    ASSERT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&h, block + 1184, &size), 0);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
    const std::int16_t offset = 1184;
    std::memcpy(block + 130, &offset, 2);
    const std::string driver(driver_.begin(), driver_.end()), queue(queue_.begin(), queue_.end());
    std::memcpy(block + 136, driver.c_str(), driver.size() + 1);
    std::memcpy(block + 646, queue.c_str(), queue.size() + 1);

    using BlockFn = std::int32_t(YOT_API*)(void*);
    using CommandFn = std::int32_t(YOT_API*)(void*, std::int32_t, std::intptr_t);
    using LevelFn = std::int32_t(YOT_API*)(void*, std::int32_t);
    EXPECT_EQ(Fn<LevelFn>("QYDD_GetCmdLevel")(nullptr, 20), 1);
    ASSERT_EQ(Fn<BlockFn>("QYDD_Open")(block), 0);
    std::uint64_t work = 0;
    std::memcpy(&work, block + 912, 8);
    EXPECT_NE(work, 0u);
    EXPECT_EQ(Fn<CommandFn>("QYDD_SetData")(block, 10, 6), 0);
    std::int16_t copies = 0;
    EXPECT_EQ(Fn<CommandFn>("QYDD_GetData")(block, 10, reinterpret_cast<std::intptr_t>(&copies)), 0);
    EXPECT_EQ(copies, 6);
    EXPECT_EQ(reinterpret_cast<const DriverDevMode*>(block + 1184)->dmCopies, 6);
    EXPECT_EQ(Fn<CommandFn>("QYDD_SetData")(block, 50, 1), -1);
    // A4 on the sheet source through the 32-bit paper record, read back as the paper area.
    ASSERT_EQ(Fn<CommandFn>("QYDD_SetData")(block, 40, 4), 0);
    QYDD_PAPERSIZEEX paper{1, 20, 0, 0, 9};
    ASSERT_EQ(Fn<CommandFn>("QYDD_SetData")(block, 203, reinterpret_cast<std::intptr_t>(&paper)), 0);
    QYDD_PAPERINFOEX info{};
    info.dwVersion = 1;
    info.dwSize = 36;
    ASSERT_EQ(Fn<CommandFn>("QYDD_GetData")(block, 203, reinterpret_cast<std::intptr_t>(&info)), 0);
    EXPECT_EQ(info.nPaper, 9);
    EXPECT_NEAR(info.nPaperWidth, 2100, 1);
    EXPECT_EQ(reinterpret_cast<const DriverDevMode*>(block + 1184)->dmPaperSize, 9);
    // A source's name from the installed UI resource module, in wide form.
    wchar_t name[128] = {};
    QYDD_STRING text{1, 32, 0, 2, 257, 0, reinterpret_cast<std::uintptr_t>(name)};
    ASSERT_EQ(Fn<CommandFn>("QYDD_GetData")(block, 1024, reinterpret_cast<std::intptr_t>(&text)), 0);
    EXPECT_EQ(std::wstring(name), L"Roll Paper");
    EXPECT_EQ(Fn<BlockFn>("QYDD_Close")(block), 1);
    std::memcpy(&work, block + 912, 8);
    EXPECT_EQ(work, 0u);
    EXPECT_EQ(Fn<BlockFn>("QYDD_Close")(block), 0);
    // The driver's default DEVMODE for the queue.
    using OrgFn = std::int32_t(YOT_API*)(void*, void*);
    std::vector<std::uint8_t> org(1016);
    EXPECT_EQ(Fn<OrgFn>("QYDD_GetOrgDevMode")(block, org.data()), 1);
    EXPECT_EQ(reinterpret_cast<const DriverDevMode*>(org.data())->dmSize, 220);
}

TEST_F(SettingsApiExports, ThreeTriesOnTheClockThen10) {
    ASSERT_EQ(KvPeClockStep(5000), 0);
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    auto bind = Fn<BindWFn>("YOT_PrinterSpecifiesW");
    std::int32_t rc = -1;
    const std::wstring missing = L"No such KV470 " + std::to_wstring(GetCurrentProcessId());
    std::thread binder([&] {
        YOT_PRINTERTYPEW type{};
        rc = bind(&h, &type, missing.c_str());
    });
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(KvPeClockWaitSleepers(1, 30000), 0) << i;
        ASSERT_EQ(KvPeClockAdvance(200), 0) << i;
    }
    binder.join();
    EXPECT_EQ(rc, 10);
    EXPECT_EQ(KvPeClockNow(), 5600u);
    KvPeClockReal();
    std::int32_t size = 0;
    EXPECT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&h, nullptr, &size), 8);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

using GetStringWFn = std::int32_t(YOT_API*)(YotHandle*, wchar_t*, std::int32_t, std::int32_t);
using GetStringAFn = std::int32_t(YOT_API*)(YotHandle*, char*, std::int32_t, std::int32_t);
using PrintingInfoFn = std::int32_t(YOT_API*)(YotHandle*, void*);

TEST_F(SettingsApiExports, TextsPrintingInformationAndExtendedCommands) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    // Texts from the installed UI resource module.
    wchar_t text[256] = {};
    ASSERT_EQ(Fn<GetStringWFn>("YOT_GetStringW")(&h, text, 1, 257), 0);
    EXPECT_EQ(std::wstring(text), L"Roll Paper");
    ASSERT_EQ(Fn<GetStringWFn>("YOT_GetStringW")(&h, text, 1, 256), 0);
    EXPECT_EQ(std::wstring(text), L"Roll Paper") << "its bordered twin, the same roll";
    // This install holds no driver-side utility library, so no custom media name is asked of
    // it; a source id is no media of the list: 5.
    ASSERT_EQ(GetFileAttributesW((install_->DriverFolder() + L"Oakridge.dll").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Fn<GetStringWFn>("YOT_GetStringW")(&h, text, 3, 257), 5);
    char ansi[256] = {};
    ASSERT_EQ(Fn<GetStringAFn>("YOT_GetString")(&h, ansi, 7, 1), 0);
    EXPECT_EQ(std::string(ansi), "Color");
    EXPECT_EQ(Fn<GetStringWFn>("YOT_GetStringW")(&h, text, 5, 1), 5);
    // The printing information in both forms.
    YotPrintingInfoA a{};
    ASSERT_EQ(Fn<PrintingInfoFn>("YOT_GetPrintingInfo")(&h, &a), 0);
    EXPECT_TRUE(a.head.lOrientation == 1 || a.head.lOrientation == 2);
    EXPECT_EQ(std::string(a.szModelIdentity).size(), 10u);
    auto w = std::make_unique<YotPrintingInfoW>();
    ASSERT_EQ(Fn<PrintingInfoFn>("YOT_GetPrintingInfoW")(&h, w.get()), 0);
    EXPECT_EQ(std::memcmp(&w->head, &a.head, sizeof a.head), 0);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(w->szDriverName)).size(), std::string(a.szDriverName).size());
    // Extended command 1: a confirmed DEVMODE with four copies, the records follow.
    std::int32_t size = 0;
    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    ASSERT_EQ(getDevMode(&h, nullptr, &size), 0);
    std::vector<std::uint8_t> record(2064 + static_cast<std::size_t>(size), 0);
    ASSERT_EQ(getDevMode(&h, record.data() + 2064, &size), 0);
    reinterpret_cast<DriverDevMode*>(record.data() + 2064)->dmCopies = 4;
    const std::int64_t mode = 1, dmBytes = size;
    std::memcpy(record.data(), &mode, 8);
    std::memcpy(record.data() + 8, &dmBytes, 8);
    auto extended = Fn<ExtendedFn>("YOT_ExtendedCommand");
    ASSERT_EQ(extended(&h, 1, 2064, record.data(), 0, nullptr), 0);
    YotSettingsW s{};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &s), 0);
    EXPECT_EQ(s.stItem[YotSettingsSlot(6)].lValue, 4);
    EXPECT_EQ(extended(&h, 6, 2064, record.data(), 0, nullptr), 5);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

// The function table handed out with the printer-type record of the installed module: items
// and ranges by the callers' numbers, a change through the table seen in the settings record,
// and the custom function's answers on what is usable.
TEST_F(SettingsApiExports, FunctionTableOfTheInstalledModule) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    const YotFunctionTable* table = type.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    ASSERT_NE(table, nullptr);
    auto getItem = reinterpret_cast<YotGetTableItemFn>(table->entries[10]);
    auto setItem = reinterpret_cast<YotSetTableItemFn>(table->entries[9]);
    auto getRange = reinterpret_cast<YotGetTableRangeFn>(table->entries[11]);
    // The sources (table item 2): the three KV470 sources listed, the current one in the slot.
    YotRangeHeader header{};
    void* entries = nullptr;
    ASSERT_EQ(getRange(2, &header, &entries, table->userData), 0);
    ASSERT_EQ(header.lDataCount, 3);
    const auto* e = static_cast<const YotRangeEntry*>(entries);
    YotItem slot{};
    ASSERT_EQ(getItem(2, &slot, table->userData), 0);
    const std::int32_t other = e[0].lValue == slot.lValue ? e[1].lValue : e[0].lValue;
    YotItemA change{};
    change.lValue = other;
    ASSERT_EQ(setItem(2, &change, table->userData), 0);
    YotSettingsW settings{};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &settings), 0);
    EXPECT_EQ(settings.stItem[YotSettingsSlot(1)].lValue, other);
    change.lValue = 999;
    EXPECT_EQ(setItem(2, &change, table->userData), 5);
    EXPECT_EQ(getItem(110, &slot, table->userData), 5);  // no duplex feature
    // The custom function: item 1 usable, item 22 never through the item entries, id 3000 unknown.
    std::int32_t out = 0;
    EXPECT_EQ(table->customFunction(1, 2, 0, nullptr, 4, &out, table->userData), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(table->customFunction(1, 50, 0, nullptr, 4, &out, table->userData), 5);
    EXPECT_EQ(table->customFunction(3000, 1, 0, nullptr, 4, &out, table->userData), 11);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

// The preset exports over the installed KV470 and its preset list file: the selection tries every
// preset of the list and leaves the settings as they were.
// A settings record with the given items marked for setting, every other slot -1.
YotSettingsW Marked(std::initializer_list<std::pair<std::int32_t, std::int32_t>> items) {
    YotSettingsW s{};
    for (YotItem& slot : s.stItem) slot.lValue = -1;
    for (auto [item, value] : items) s.stItem[YotSettingsSlot(item)] = ItemSlot(value, 1);
    return s;
}

std::int32_t Item(const YotSettingsW& s, std::int32_t item) { return s.stItem[YotSettingsSlot(item)].lValue; }

// The API's colour (item 8) and the DEVMODE's colour setting and public colour it stands for.
struct ApiColour {
    std::int32_t item8;
    std::int16_t colourMode;
    std::int16_t dmColor;
};
constexpr ApiColour kColours[] = {{1, 1, DMCOLOR_COLOR}, {2, 0, DMCOLOR_MONOCHROME}, {4, 2, DMCOLOR_COLOR}};

TEST_F(SettingsApiExports, ANewQueueStartsInColourOnTheRollsPaperInTheMiddleQuality) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    std::vector<std::uint8_t> block(1016);
    std::int32_t size = 1016;
    ASSERT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&h, block.data(), &size), 0);
    const auto& dm = *reinterpret_cast<const DriverDevMode*>(block.data());
    // The first media's default print mode: colour, Normal, its media-quality record selected.
    EXPECT_EQ(dm.dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(dm.wColorMode, 1);
    EXPECT_EQ(dm.dmMediaType, 700u);
    EXPECT_EQ(dm.dwMediaId, 700u);
    EXPECT_EQ(dm.wMediaModeId, 2) << "the Normal record of media 700";
    EXPECT_EQ(dm.wModeWord330, 1) << "the Normal record's quality level (\"Standard\")";
    EXPECT_EQ(dm.wQualityMode, 1);
    // The media's default source is the roll, and the paper one the roll takes.
    EXPECT_EQ(dm.dmDefaultSource, 257);
    EXPECT_EQ(dm.wSourceIndex, 0);
    YotSettingsW settings{};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &settings), 0);
    EXPECT_EQ(Item(settings, 1), 257);
    EXPECT_EQ(Item(settings, 4), 2) << "a roll source";
    EXPECT_EQ(Item(settings, 2), dm.dmPaperSize);
    EXPECT_EQ(Item(settings, 8), 1) << "colour";
    EXPECT_EQ(Item(settings, 9), 700);
    auto range = std::make_unique<YotRangeW>();
    ASSERT_EQ(Fn<GetRangeWFn>("YOT_GetRangeW")(&h, range.get()), 0);
    EXPECT_EQ(range->stItem10Header.lDataCount, 3) << "Speed, Normal and Fine";
    EXPECT_EQ(range->stLimits.lMinRecommendedQuality, 1);
    EXPECT_EQ(range->stLimits.lMaxRecommendedQuality, 3);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

TEST_F(SettingsApiExports, EveryQualityOfEveryMediaAndColourIsSetAndReadBack) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    auto setData = Fn<SetDataWFn>("YOT_SetDataW");
    auto getData = Fn<GetDataWFn>("YOT_GetDataW");
    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    for (const std::int32_t media : {700, 701, 702})
        for (const ApiColour& colour : kColours)
            for (const std::int32_t quality : {1, 2, 3}) {
                SCOPED_TRACE("media " + std::to_string(media) + ", colour " + std::to_string(colour.item8) +
                             ", quality " + std::to_string(quality));
                wchar_t alert[1024] = {};
                YotSettingsW change = Marked({{8, colour.item8}, {9, media}, {10, quality}});
                ASSERT_EQ(setData(&h, alert, &change), 0);
                // The record shows the printer's colour and media; its quality only as a caller
                // holds it, so the quality is read back from the DEVMODE's print-mode block.
                YotSettingsW settings{};
                ASSERT_EQ(getData(&h, nullptr, &settings), 0);
                EXPECT_EQ(Item(settings, 8), colour.item8);
                EXPECT_EQ(Item(settings, 9), media);
                std::vector<std::uint8_t> block(1016);
                std::int32_t size = 1016;
                ASSERT_EQ(getDevMode(&h, block.data(), &size), 0);
                const auto& dm = *reinterpret_cast<const DriverDevMode*>(block.data());
                EXPECT_EQ(dm.dmMediaType, static_cast<std::uint32_t>(media));
                EXPECT_EQ(dm.dwMediaId, static_cast<std::uint32_t>(media));
                EXPECT_EQ(dm.wColorMode, colour.colourMode);
                EXPECT_EQ(dm.dmColor, colour.dmColor);
                EXPECT_EQ(dm.wMediaModeId, quality) << "the quality's media-quality record";
                // Speed, Normal and Fine print at the levels "High Speed", "Standard" and
                // "High Image Quality".
                static constexpr int kLevelOfQuality[] = {0, 3, 1, 2};
                EXPECT_EQ(dm.wModeWord330, kLevelOfQuality[quality]) << "its quality level";
            }
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

TEST_F(SettingsApiExports, PresetsOfTheKv470) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOTPreset_CreateInstance")(&h, 2600), 0);
    auto select = Fn<SelectWFn>("YOTPreset_SelectPresetW");
    YotPresetFilter filter{};
    filter.lSource = filter.lSourceOption = filter.lPaperID = filter.lPresetType = filter.lColorSetting = -1;
    std::int32_t count = -1;
    EXPECT_EQ(select(&h, &count, L"", &filter), 8) << "before the preset binding";
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOTPreset_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    YotSettingsW before{}, after{};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &before), 0);
    filter.reserved[3] = 1;
    EXPECT_EQ(select(&h, &count, L"", &filter), 5);
    filter.reserved[3] = 0;
    ASSERT_EQ(select(&h, &count, L"", &filter), 0) << "the driver's list file read";
    EXPECT_GE(count, 1) << "the presets whose qualities, colours and sources the KV470 offers";
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the selection changes nothing";
    YotPresetInfo info{};
    EXPECT_EQ(Fn<PresetIndexFn>("YOTPreset_GetPresetOfIndex")(&h, &info, count), 12) << "past the last number";

    // Every preset of the list applies on the KV470, by name, in their numbers' order (the user
    // slot "Custom", 10000, last).
    const std::vector<std::string> applying = {"Standard", "Photo Glossy",     "Photo Semigloss", "Fine Art Matte",
                                               "Draft",    "Proof",            "Borderless Photo", "Poster",
                                               "Black and White", "Custom"};
    std::vector<std::string> selected;
    for (std::int32_t n = 0; n < count; ++n) {
        YotPresetInfo one{};
        ASSERT_EQ(Fn<PresetIndexFn>("YOTPreset_GetPresetOfIndex")(&h, &one, n), 0) << n;
        selected.emplace_back(one.szName);
    }
    EXPECT_EQ(selected, applying);

    // "Borderless Photo" applied on the queue's own data set: the roll without margins, the first
    // of its media, colour, and the quality its priority 20 counts to (down from the last
    // recommended quality: Fine, the third of Speed, Normal and Fine).
    YotPresetInfoW wide{};
    ASSERT_EQ(Fn<PresetIdWFn>("YOTPreset_GetPresetOfPresetIDW")(&h, &wide, 7), 0);
    ASSERT_EQ(Fn<SetPresetFn>("YOTPreset_SetPresetOfPresetID")(&h, 7, 1), 0);
    YotSettingsW s{};
    ASSERT_EQ(Fn<GetDataWFn>("YOT_GetDataW")(&h, nullptr, &s), 0);
    EXPECT_EQ(Item(s, 1), 257);
    EXPECT_EQ(Item(s, 4), 2);
    EXPECT_EQ(Item(s, 5), 2) << "source option 4: without margins";
    EXPECT_EQ(Item(s, 7), 1) << "portrait";
    EXPECT_EQ(Item(s, 8), 1) << "colour";
    EXPECT_EQ(Item(s, 9), 700);
    std::vector<std::uint8_t> block(1016);
    std::int32_t size = 1016;
    ASSERT_EQ(Fn<GetDevModeFn>("YOT_GetDevModeW")(&h, block.data(), &size), 0);
    const auto& dm = *reinterpret_cast<const DriverDevMode*>(block.data());
    EXPECT_EQ(dm.wMediaModeId, 3) << "Fine";
    EXPECT_EQ(dm.wModeWord330, 2) << "Fine's level, \"High Image Quality\"";
    EXPECT_EQ(dm.wColorMode, 1);
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
    EXPECT_EQ(h.instance, nullptr);
}

// Each preset of the KV470's list applied through the settings interface on a new queue, read
// back from its settings record and DEVMODE: the source kind and margins of its source options,
// its paper, colour, first media the sources offer and the quality its priorities count to
// (Speed, Normal, Fine are positions 1, 2, 3; their media-quality records 1, 2, 3).
TEST_F(SettingsApiExports, EveryPresetOfTheListAppliesAndReadsBack) {
    struct Case {
        std::int32_t id;
        std::int32_t sourceKind;  // item 4: 1 sheet, 2 roll
        std::int32_t margins;     // item 5: 1 with margins, 2 without
        std::int32_t paper;       // item 2
        std::int32_t colour;      // item 8: 1 colour, 2 grayscale
        std::int32_t media;       // item 9
        std::int32_t quality;     // the DEVMODE's media-quality record
    };
    // Priorities: 20 Fine (down from the last recommended), 40 Fine, 11 Normal, 30 Speed, 21 Normal,
    // 10 Speed. Draft and Custom keep the current colour (a new queue's colour).
    const Case cases[] = {
        {1, 1, 1, 9, 1, 700, 2},  {2, 1, 1, 9, 1, 700, 3},   {3, 1, 1, 8, 1, 701, 3},
        {4, 1, 1, 8, 1, 702, 3},  {5, 1, 1, 9, 1, 700, 1},   {6, 2, 2, 8, 1, 700, 2},
        {7, 2, 2, 9, 1, 700, 3},  {8, 2, 2, 262, 1, 701, 1}, {9, 1, 1, 1, 2, 702, 3},
        {10000, 2, 2, 9, 1, 700, 1},
    };
    auto apply = Fn<SetPresetFn>("YOTPreset_SetPresetOfPresetID");
    auto getData = Fn<GetDataWFn>("YOT_GetDataW");
    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    for (const Case& c : cases) {
        SCOPED_TRACE("preset " + std::to_string(c.id));
        YotHandle h{};
        ASSERT_EQ(Fn<CreateFn>("YOTPreset_CreateInstance")(&h, 2600), 0);
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(Fn<BindWFn>("YOTPreset_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
        const std::int32_t rc = apply(&h, c.id, 1);
        EXPECT_EQ(rc, 0) << "applied";
        if (rc != 0) {
            Fn<DisposeFn>("YOT_DisposeInstance")(&h);
            continue;
        }
        YotSettingsW s{};
        ASSERT_EQ(getData(&h, nullptr, &s), 0);
        EXPECT_EQ(Item(s, 4), c.sourceKind);
        EXPECT_EQ(Item(s, 5), c.margins);
        EXPECT_EQ(Item(s, 2), c.paper);
        EXPECT_EQ(Item(s, 7), 1) << "portrait";
        EXPECT_EQ(Item(s, 8), c.colour);
        EXPECT_EQ(Item(s, 9), c.media);
        std::vector<std::uint8_t> block(1016);
        std::int32_t size = 1016;
        ASSERT_EQ(getDevMode(&h, block.data(), &size), 0);
        const auto& dm = *reinterpret_cast<const DriverDevMode*>(block.data());
        EXPECT_EQ(dm.dmMediaType, static_cast<std::uint32_t>(c.media));
        EXPECT_EQ(dm.wMediaModeId, c.quality);
        EXPECT_EQ(dm.dmColor, c.colour == 2 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
        EXPECT_EQ(dm.dmPaperSize, c.paper);
        Fn<DisposeFn>("YOT_DisposeInstance")(&h);
    }
}

// A length for a fixed paper on the roll (item 3 with item 2) is printed as the roll cut to it: the
// printer holds a user-defined size of the paper's width and that length, the record keeps the
// paper. A length past the roll's limits is refused and changes nothing.
TEST_F(SettingsApiExports, ARollLengthCutsThePaperToIt) {
    YotHandle h{};
    ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
    YOT_PRINTERTYPEW type{};
    ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
    auto setData = Fn<SetDataWFn>("YOT_SetDataW");
    auto getData = Fn<GetDataWFn>("YOT_GetDataW");
    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    wchar_t alert[1024] = {};
    YotSettingsW change = Marked({{1, 257}, {2, DMPAPER_A3}, {3, 6000}});
    ASSERT_EQ(setData(&h, alert, &change), 0);
    YotSettingsW s{};
    ASSERT_EQ(getData(&h, nullptr, &s), 0);
    EXPECT_EQ(Item(s, 2), DMPAPER_A3);
    std::vector<std::uint8_t> block(1016);
    std::int32_t size = 1016;
    ASSERT_EQ(getDevMode(&h, block.data(), &size), 0);
    const auto& dm = *reinterpret_cast<const DriverDevMode*>(block.data());
    EXPECT_EQ(dm.dmPaperSize, 256) << "a user-defined size";
    EXPECT_EQ(dm.dmPaperWidth, 2970) << "A3's width";
    EXPECT_EQ(dm.dmPaperLength, 6000) << "the length asked";

    const std::vector<std::uint8_t> before(block);
    YotSettingsW tooLong = Marked({{3, 2000000}});
    EXPECT_EQ(setData(&h, alert, &tooLong), 5);
    ASSERT_EQ(getDevMode(&h, block.data(), &size), 0);
    EXPECT_TRUE(block == before) << "the refused length changed nothing";
    Fn<DisposeFn>("YOT_DisposeInstance")(&h);
}

// Choosing the print mode a new queue already holds gives the same DEVMODE but for the change
// marker (the print-job SDK takes such a DEVMODE for the same job as the queue's own): the mode
// entries carry the colour controls a new queue starts with (sRGB, gamma 1.5). Each quality chosen
// and then the queue's own chosen back gives it again.
TEST_F(SettingsApiExports, ChoosingTheCurrentPrintModeAgainKeepsTheDevMode) {
    auto setData = Fn<SetDataWFn>("YOT_SetDataW");
    auto getDevMode = Fn<GetDevModeFn>("YOT_GetDevModeW");
    constexpr std::size_t kFavoriteState = offsetof(DriverDevMode, wFavoriteState);
    for (const std::int32_t detour : {0, 1, 3}) {
        SCOPED_TRACE(detour ? "after quality " + std::to_string(detour) : std::string("at once"));
        YotHandle h{};
        ASSERT_EQ(Fn<CreateFn>("YOT_CreateInstance")(&h, 2600), 0);
        YOT_PRINTERTYPEW type{};
        ASSERT_EQ(Fn<BindWFn>("YOT_PrinterSpecifiesW")(&h, &type, queue_.c_str()), 0);
        wchar_t alert[1024] = {};
        std::vector<std::uint8_t> before(1016), after(1016);
        std::int32_t size = 1016;
        ASSERT_EQ(getDevMode(&h, before.data(), &size), 0);
        const auto& dm = *reinterpret_cast<const DriverDevMode*>(before.data());
        EXPECT_EQ(dm.wColorControlMode, 1) << "sRGB";
        EXPECT_EQ(dm.wGamma, 150);
        // The quality positions 1 to 3 are Speed, Normal and Fine, the records' mode ids.
        if (detour) {
            YotSettingsW away = Marked({{10, detour}});
            ASSERT_EQ(setData(&h, alert, &away), 0);
        }
        YotSettingsW again = Marked({{10, dm.wMediaModeId}});
        ASSERT_EQ(setData(&h, alert, &again), 0);
        size = 1016;
        ASSERT_EQ(getDevMode(&h, after.data(), &size), 0);
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i == kFavoriteState || i == kFavoriteState + 1) continue;
            EXPECT_EQ(before[i], after[i]) << "DEVMODE byte " << i;
        }
        Fn<DisposeFn>("YOT_DisposeInstance")(&h);
    }
}

}  // namespace
}  // namespace kv::driverui
