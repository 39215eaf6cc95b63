// The usage counters of the user interface, through the registry-service module.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/kit/MemoryModelHost.h"
#include "driver/ui/system/UsageCounter.h"

namespace kv::driversystem {
namespace {

using modeldata::CReg;
using modeldata::RegRoot;
using modeldata::test::MemoryModelHost;
using modeldata::Text;

// The last two parts are the model and the printer's USB id, so this path matches only while the
// tests use KV470 and USB001.
const Text kCounters = u"Software\\Norda\\Printer\\Log\\KV470\\USB001";

// Reads a counter straight from the host's registry, not through CReg, so the check does not
// depend on the code under test. A value that is absent or not four bytes long gives 0xFFFFFFFF,
// which no expected count here equals.
std::uint32_t Counter(MemoryModelHost& host, const Text& event) {
    std::vector<std::uint8_t> data;
    modeldata::RegType type{};
    if (host.RegRead(RegRoot::LocalMachine, modeldata::RegView::Native, kCounters, event, type, data) != 0 || data.size() != 4)
        return 0xFFFFFFFFu;
    EXPECT_EQ(type, modeldata::RegType::Dword);
    // The bytes are little-endian: 02 00 00 00 gives 2. The top byte is widened to unsigned before
    // its shift, since a byte of 0x80 or more moved up 24 places would not fit a signed int.
    return data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

TEST(UsageCounter, EachEventCountsUnderThePrintersUsbId) {
    MemoryModelHost host;
    // The key holds the printer's name with commas for backslashes, because a backslash would
    // split it into subkeys: \\srv\Studio is stored as ,,srv,Studio.
    host.PutRegString(RegRoot::LocalMachine, u"Software\\Norda\\Printer\\KV470\\,,srv,Studio", u"USBID", u"USB001");
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"\\\\srv\\Studio", u"KV470", u"", u"C:\\drv\\Vantry64.dll"), 1);
    EXPECT_EQ(CountUsageEvent(reg, u"KV470", u"OpenDriverUI"), 1);
    EXPECT_EQ(CountUsageEvent(reg, u"KV470", u"OpenDriverUI"), 1);
    EXPECT_EQ(CountUsageEvent(reg, u"KV470", u"HelpClick"), 1);
    EXPECT_EQ(Counter(host, u"OpenDriverUI"), 2u) << "the same event twice counts 2";
    EXPECT_EQ(Counter(host, u"HelpClick"), 1u);
    EXPECT_EQ(host.service.calls.back(), u"write " + kCounters + u"|HelpClick") << "through the registry-service module";
    EXPECT_EQ(CountUsageEvent(reg, u"KV470", u""), 0) << "no event name";
}

TEST(UsageCounter, NothingIsCountedWithoutItsParts) {
    struct Case { const char* what; bool usbId; bool module; std::size_t modelLength; };
    // Each row spoils one condition and leaves the others good. In the last, the 27 characters up
    // to "Log\", 240 of model and 7 of "\USB001" make 274, over the limit of 259.
    const Case cases[] = {
        {"no USB id", false, true, 5},
        {"no registry-service module", true, false, 5},
        {"a counter key over 259 characters", true, true, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryModelHost host;
        host.service.present = c.module;
        if (c.usbId) host.PutRegString(RegRoot::LocalMachine, u"Software\\Norda\\Printer\\KV470\\Studio", u"USBID", u"USB001");
        CReg reg(host);
        reg.Init(u"Studio", u"KV470", u"", u"C:\\drv\\Vantry64.dll");
        // Taken after Init, so that the comparison covers only what CountUsageEvent itself writes.
        const std::size_t before = host.registry.size();
        EXPECT_EQ(CountUsageEvent(reg, Text(c.modelLength, u'M'), u"ShowSetting"), 0);
        EXPECT_EQ(host.registry.size(), before) << "nothing written";
    }
    // The cast picks the overload that takes a CData; a bare nullptr would not name the type.
    EXPECT_EQ(CountUsageEvent(static_cast<driverui::CData*>(nullptr), u"OpenDriverUI"), 0);
}

}  // namespace
}  // namespace kv::driversystem
