// The printer's device id from the driver's live sources under Wine: an installed KV470 queue
// with the status-monitor information module, the status module and the bidirectional library
// beside the driver, the emulated printer behind them. Wine has no spooler bidirectional object,
// so the status module's road answers; the settings object keeps the answer in both caches.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/DeviceIdSources.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

#ifdef _WIN64
constexpr const wchar_t* kInfoModule = L"Ulvex64.dll";
constexpr const wchar_t* kStatusModule = L"Tellvane.dll";
#else
constexpr const wchar_t* kInfoModule = L"Ulvex32.dll";
constexpr const wchar_t* kStatusModule = L"Tellvane32.dll";
#endif

std::string A(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class DeviceId : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        queue_ = std::make_unique<test::InstalledQueue>(
            L"KV470 DeviceId", std::vector<const wchar_t*>{kInfoModule, kStatusModule, L"KV470RYX.dll"});
    }
    static void TearDownTestSuite() { queue_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(queue_->Ok()) << queue_->Error();
        ASSERT_EQ(0, KvEmuReset(A(queue_->Queue()).c_str()));
        ASSERT_EQ(0, KvEmuResetMemory(A(queue_->Queue()).c_str()));
    }

    modeldata::Text Queue() const { return modeldata::Text(queue_->Queue().begin(), queue_->Queue().end()); }

    static inline std::unique_ptr<test::InstalledQueue> queue_;
};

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
    // A buffer the id does not fit gets nothing; a printer that does not answer neither.
    char16_t small[16] = {u'x'};
    EXPECT_FALSE(source.GetDeviceIdByStm(small, 16));
    KvEmuQueueFault(A(queue_->Queue()).c_str(), KVEMU_FAULT_NO_REPLY, 0, 0, 0, 0);
    EXPECT_FALSE(source.GetDeviceIdByStm(id, 260));
    KvEmuClearFaults(A(queue_->Queue()).c_str());
    DriverDeviceIdSource unnamed;
    EXPECT_FALSE(unnamed.Initialize(modeldata::Text()));
}

TEST_F(DeviceId, TheSettingsObjectKeepsTheAnswerInBothCaches) {
    ASSERT_EQ(0, KvEmuSetDeviceIdFields(A(queue_->Queue()).c_str(), "FXN,DPN", "20"));
    platform::UniquePrinter printer;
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
    EXPECT_EQ(1, bidi->IsDeviceIdFidDpNone());
    modeldata::Text rid;
    ASSERT_TRUE(bidi->GetRid(rid));
    EXPECT_EQ(u"20", rid);
    // The printer data cache holds it now: a new settings object reads it without asking.
    DWORD type = 0, needed = 0;
    std::vector<BYTE> bytes(520);
    ASSERT_EQ(ERROR_SUCCESS, GetPrinterDataW(printer.get(), const_cast<LPWSTR>(L"QY_DEVSTR"), &type, bytes.data(),
                                             static_cast<DWORD>(bytes.size()), &needed));
    EXPECT_EQ(expected, std::u16string(reinterpret_cast<const char16_t*>(bytes.data())));
    KvEmuSetDeviceIdFields(A(queue_->Queue()).c_str(), "", "01");
    std::unique_ptr<driverui::CData> later = MakeSettings(printer.get(), nullptr, false);
    ASSERT_TRUE(later);
    char16_t again[260] = {};
    capacity = 260;
    ASSERT_EQ(1, later->GetDeviceString(again, &capacity, 1));
    EXPECT_EQ(expected, std::u16string(again));
}

}  // namespace
}  // namespace kv::driversystem
