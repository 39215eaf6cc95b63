// The network-port rule of the document events on the KV470 settings (in memory): which settings
// ask for bit 0x20 of flag word B, with and without a WSD port, and that the rule leaves the job
// option's marker and the other bits of the word alone.
#include <gtest/gtest.h>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/NetworkPortFlag.h"

namespace kv::driversystem {
namespace {

using driverui::DriverDevMode;
using driverui::PrinterHandle;
using driverui::PrinterInfo;
using Bits = driverui::CDevMode::Bits;

// Serves only as the key under which the printer is stored in the engine and later asked for. The
// number is never used as an address here.
PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x470);

// Each test gets its own fixture. The model and the engine are declared before the CData object
// made from them, so they outlive it when the members are destroyed in reverse order.
class NetworkPort : public ::testing::Test {
public:
    // The data set and the printer entry must be in place before CreateCData, which receives both
    // hosts. The final copy of the block is what every case starts from.
    void SetUp() override {
        modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
        engine.printers[kHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
        data = driverui::CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
        ASSERT_TRUE(data);
        defaults = *data->GetDevModeBlock();
    }
    // Refers to the live block, not to a copy, so what a case writes here is what the rule reads
    // through the same CData.
    DriverDevMode& D() { return *data->GetDevModeBlock(); }
    modeldata::test::MemoryModelHost model;
    driverui::test::MemoryEngineHost engine;
    std::unique_ptr<driverui::CData> data;
    DriverDevMode defaults;
};

TEST_F(NetworkPort, SettingsThatAskForTheNetworkBit) {
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and reach the settings through the
        // fixture passed in.
        void (*settings)(NetworkPort&);
        bool wsd;
        bool expected;
    };
    auto none = [](NetworkPort&) {};
    // Sets the bit through SetBits, which also keeps the marker. The case that writes 0x80
    // straight into the word sets the same bit but must not ask for the network bit.
    auto jobOption = [](NetworkPort& t) { t.data->SetBits(Bits::State460, 0x80, 1); };
    auto aux = [](NetworkPort& t) { t.D().dwOptionFlags288 |= 0x1; };
    const Case cases[] = {
        {"the defaults: model papers, no reason", none, false, false},
        {"the defaults on a WSD port", none, true, false},
        {"the job option", jobOption, false, true},
        {"the job option on a WSD port", jobOption, true, true},
        {"the job option's bit without its marker", [](NetworkPort& t) { t.D().dwStateFlags460 |= 0x80; t.D().dwJobFlagGuard = 1; },
         false, false},
        {"auxiliary bit 0x1", aux, false, true},
        {"auxiliary bit 0x1 on a WSD port", aux, true, false},
        {"auxiliary bits other than 0x1", [](NetworkPort& t) { t.D().dwOptionFlags288 |= 0xE; }, false, false},
        {"host colour management", [](NetworkPort& t) { t.D().wColorManagement = 1; }, false, true},
        {"colour management 2", [](NetworkPort& t) { t.D().wColorManagement = 2; }, false, false},
        {"manual duplex", [](NetworkPort& t) { t.D().dmDuplex = 2; t.D().dwBindingFlags &= ~0x24u; }, false, true},
        {"automatic duplex (0x4)", [](NetworkPort& t) { t.D().dmDuplex = 3; t.D().dwBindingFlags |= 0x4; }, false, false},
        {"automatic duplex (0x20)", [](NetworkPort& t) { t.D().dmDuplex = 2; t.D().dwBindingFlags |= 0x20; }, false, false},
        {"the third group's modes", [](NetworkPort& t) { t.data->SetModeSelection(2); }, false, true},
        {"mode selection 0", [](NetworkPort& t) { t.data->SetModeSelection(0); }, false, false},
        {"a document paper the model lacks", [](NetworkPort& t) { t.D().dmPaperSize = 9999; }, false, true},
        {"a current paper the model lacks", [](NetworkPort& t) { t.D().wPaperIndex = 30000; }, false, true},
    };
    for (const Case& c : cases) {
        // All cases share one CData, so the block is put back first, or a setting from one row
        // would decide the next.
        D() = defaults;
        c.settings(*this);
        const bool marker = data->TestBits(Bits::State460, 0x80) != 0;
        // Everything but the rule's own bit. With the job option the word holds 0x80; the rule
        // makes it 0xA0, and masking out 0x20 gives 0x80 again.
        const std::uint32_t others = D().dwStateFlags460 & ~kFlagBNetworkJob;
        ApplyNetworkPortFlag(*data, c.wsd);
        EXPECT_EQ((D().dwStateFlags460 & kFlagBNetworkJob) != 0, c.expected) << c.what;
        EXPECT_EQ(D().dwStateFlags460 & ~kFlagBNetworkJob, others) << c.what;
        EXPECT_EQ(data->TestBits(Bits::State460, 0x80) != 0, marker) << c.what << ": the marker is kept";
    }
}

// A bit already set stays set: the rule only ever adds it.
TEST_F(NetworkPort, ABitAlreadySetStays) {
    for (const bool wsd : {false, true}) {
        D() = defaults;
        // The defaults don't ask for the bit on either kind of port, so finding it afterwards
        // shows that the rule doesn't clear it.
        D().dwStateFlags460 |= kFlagBNetworkJob;
        ApplyNetworkPortFlag(*data, wsd);
        EXPECT_NE(D().dwStateFlags460 & kFlagBNetworkJob, 0u) << wsd;
    }
}

}  // namespace
}  // namespace kv::driversystem
