// The API instance and its settings wrapper over the KV470 printer in memory: versions, the
// binding (named and default printer, three opening tries on the clock), the printer-type record
// in both forms, DEVMODE exchange with the wrapper's checks, and the custom function.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

// Asks for the size with a null buffer, then passes the same variable back as the buffer's
// capacity. It uses EXPECT because gtest's ASSERT macros need a void function. The instance has to
// be bound, otherwise both calls answer YOTERROR_NOTREADY and fail here.
std::vector<std::uint8_t> CurrentDevMode(YotInstance& inst) {
    std::int32_t size = 0;
    EXPECT_EQ(inst.GetDevModeW(nullptr, &size), 0);
    std::vector<std::uint8_t> dm(static_cast<std::size_t>(size));
    EXPECT_EQ(inst.GetDevModeW(dm.data(), &size), 0);
    return dm;
}
// For a named vector the result refers to its own bytes, so a field written through it goes into
// the next SetDevModeW call.
DriverDevMode& AsDevMode(std::vector<std::uint8_t>& b) { return *reinterpret_cast<DriverDevMode*>(b.data()); }
// For a temporary vector the result is a copy, because a reference would dangle once the full
// expression ends. This overload serves AsDevMode(CurrentDevMode(inst)).
DriverDevMode AsDevMode(std::vector<std::uint8_t>&& b) { return *reinterpret_cast<DriverDevMode*>(b.data()); }

// Member order matters: scoped_ takes clock_, so clock_ has to be constructed first and destroyed
// last. Tests create their instances as locals, which therefore die before host_.
class Instance : public ::testing::Test {
protected:
    // An ASSERT here leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. Each call reuses type_, so check the record before binding again.
    void Bind(YotInstance& inst, const char16_t* name = u"KV470") {
        ASSERT_EQ(inst.PrinterSpecifiesW(&type_, name), 0);
    }
    MemoryYotHost host_;
    YOT_PRINTERTYPEW type_{};
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
};

TEST_F(Instance, VersionsThatCannotBeBoundAnswer14AndAnUnboundInstance8) {
    // 150 lies between 100 and 2600, which other tests bind successfully, so a plain range check
    // would not satisfy this test.
    for (std::int32_t version : {0, 150, -50}) {
        YotInstance inst(host_, version);
        EXPECT_EQ(inst.PrinterSpecifiesW(&type_, u"KV470"), YOTERROR_VERSION) << version;
        YOT_PRINTERTYPE ansi{};
        EXPECT_EQ(inst.PrinterSpecifiesA(&ansi, "KV470"), YOTERROR_VERSION) << version;
        std::int32_t size = 0;
        // The version error wins over the unbound state: the same call on an unbound 2600 instance
        // below answers YOTERROR_NOTREADY.
        EXPECT_EQ(inst.GetDevModeW(nullptr, &size), YOTERROR_VERSION);
        // The version has to be rejected before the printer is touched. host_ is shared by the
        // three rounds, so an open in an earlier one would still show here.
        EXPECT_EQ(host_.opens, 0);
    }
    YotInstance inst(host_, 2600);
    std::int32_t size = 0;
    EXPECT_EQ(inst.GetDevModeW(nullptr, &size), YOTERROR_NOTREADY);
    EXPECT_EQ(inst.SetToDriver(), YOTERROR_NOTREADY);
}

TEST_F(Instance, ConstructionKeepsTheMaskedVersionAndTheRequestedSet) {
    YotInstance inst(host_, 2600 | 0x02000000);
    EXPECT_EQ(inst.Version(), 2600);
    // The requested set comes from the unmasked number: 2600 | 0x02000000 is 33557032, and divided
    // by 100 gives 335570. Masking first would give 26.
    EXPECT_EQ(inst.RequestedExtensions(), static_cast<std::uint32_t>((2600 | 0x02000000) / 100));
    // The table carries a pointer back to its instance, which callers hand to the custom function
    // as its last argument. The instance must therefore outlive any use of the table.
    EXPECT_EQ(inst.WideTable().userData, &inst);
    EXPECT_NE(inst.WideTable().customFunction, nullptr);
    EXPECT_EQ(inst.AnsiTable().customFunction, inst.WideTable().customFunction);
}

TEST_F(Instance, BindingReportsThePrinterTypeAndGrantsBy2600Or100) {
    YotInstance full(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(full));
    EXPECT_EQ(type_.lNordaParam, YOT_NORDA_EXTENSION_FULL);
    EXPECT_EQ(type_.lModelKind, 1);
    EXPECT_EQ(type_.lModelClass, 2);  // header byte 0x82 set in the data set
    EXPECT_EQ(type_.lModelYear, 2005);
    // 2600 / 100 is 26, which is 0x1A. The rule is not a bare division, since version 100 is
    // granted 0 below rather than 1.
    EXPECT_EQ(type_.m_dwExtFunctions, 0x1A);
    EXPECT_EQ(type_.YOT_EXFUNCPTR_PRINTERSPECIFIES, &full.WideTable());
    EXPECT_EQ(type_.lCapabilities & 1, 0);
    EXPECT_EQ(full.PrinterName(), u"KV470");

    YOT_PRINTERTYPE ansi;
    // The 0xCC fill exposes any byte the call leaves unwritten. The zero check further down would
    // otherwise pass on memory that merely happened to be clear.
    std::memset(&ansi, 0xCC, sizeof ansi);
    ASSERT_EQ(full.PrinterSpecifiesA(&ansi, "KV470"), 0);
    EXPECT_EQ(ansi.m_dwExtFunctions, 0x1A);
    EXPECT_EQ(ansi.YOT_EXFUNCPTR_PRINTERSPECIFIES, &full.AnsiTable());
    // Both forms share one layout up to the table pointer. This relies on type_ still holding the
    // wide record of the same instance, so it has to precede the bind of the version 100 instance.
    EXPECT_EQ(std::memcmp(&ansi, &type_, offsetof(YOT_PRINTERTYPE, YOT_EXFUNCPTR_PRINTERSPECIFIES)), 0);
    for (std::size_t i = offsetof(YOT_PRINTERTYPE, zero1); i < offsetof(YOT_PRINTERTYPE, m_dwExtFunctions); ++i)
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&ansi)[i], 0) << i;

    YotInstance basic(host_, 100);
    ASSERT_NO_FATAL_FAILURE(Bind(basic));
    EXPECT_EQ(type_.m_dwExtFunctions, 0);
    // A client of version 100 gets no function table, so the pointer must be tested before use.
    EXPECT_EQ(type_.YOT_EXFUNCPTR_PRINTERSPECIFIES, nullptr);
}

TEST_F(Instance, DefaultPrinterIsTheEntryBeforeItsFirstComma) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst, u""));
    EXPECT_EQ(inst.PrinterName(), u"KV470");
    EXPECT_TRUE(inst.IsBound());
}

TEST_F(Instance, APrinterThatCannotBeOpenedCostsThreeTriesAndSixHundredMilliseconds) {
    // The text before the first comma is empty, so there is a default entry but no printer name to
    // open.
    host_.defaultEntry = u",,,";
    YotInstance inst(host_, 2600);
    // Taking the difference keeps sleep counted earlier on this clock out of the 600 ms.
    const std::uint64_t before = clock_.SleptMs();
    EXPECT_EQ(inst.PrinterSpecifiesW(&type_, u""), YOTERROR_PRINTER);
    EXPECT_EQ(host_.opens, 3);
    EXPECT_EQ(clock_.SleptMs() - before, 600u);
    EXPECT_FALSE(inst.IsBound());
    std::int32_t size = 0;
    EXPECT_EQ(inst.GetDevModeW(nullptr, &size), YOTERROR_NOTREADY);
}

TEST_F(Instance, DefaultPrinterFailures) {
    struct Case {
        bool readable;
        Text entry;
        std::int32_t code;
    };
    // The length limit sits between 259 and 260 characters: 260 answers YOTERROR_BUFFER, while 259
    // gets as far as looking for the printer. The two codes tell an oversized name from an unknown
    // one.
    const Case cases[] = {
        {false, u"KV470", YOTERROR_PRINTER},
        {true, Text(260, u'P') + u",winspool", YOTERROR_BUFFER},
        {true, Text(259, u'P'), YOTERROR_PRINTER},  // fits, but no such printer
    };
    for (const Case& c : cases) {
        host_.defaultReadable = c.readable;
        host_.defaultEntry = c.entry;
        YotInstance inst(host_, 2600);
        // A null name selects the default printer just as an empty one does. The entry length
        // printed on failure (5, 269 or 259) identifies the case.
        EXPECT_EQ(inst.PrinterSpecifiesW(&type_, nullptr), c.code) << c.entry.size();
        EXPECT_FALSE(inst.IsBound());
    }
}

TEST_F(Instance, AFailedBindingAfterASuccessfulOneLeavesTheInstanceUnboundAndThePrinterClosed) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    EXPECT_EQ(host_.openHandles, 1);
    // The failed bind does not fall back to the earlier printer: its handle is closed, and
    // settings calls are refused until another bind succeeds.
    EXPECT_EQ(inst.PrinterSpecifiesW(&type_, u"Nowhere"), YOTERROR_PRINTER);
    EXPECT_EQ(host_.openHandles, 0);
    EXPECT_EQ(inst.SetToDriver(), YOTERROR_NOTREADY);
}

TEST_F(Instance, BindingTwiceByNameKeepsTheSettingsAnEmptyNameRebuildsThem) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    auto dm = CurrentDevMode(inst);
    const std::int16_t copies = AsDevMode(dm).dmCopies;
    // Adding 4 makes the edited value differ from the starting one, so kept and rebuilt settings
    // can be told apart. Starting from 1 copy, 5 means kept and 1 means rebuilt.
    AsDevMode(dm).dmCopies = static_cast<std::int16_t>(copies + 4);
    ASSERT_EQ(inst.SetDevModeW(dm.data()), 0);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dmCopies, copies + 4);
    // Binding again to the same name reuses the open printer, so the count stays at 1.
    EXPECT_EQ(host_.opens, 1);
    ASSERT_NO_FATAL_FAILURE(Bind(inst, u""));
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dmCopies, copies);
    // An empty name opens the printer again even though it resolves to the same KV470. One open
    // handle after two opens shows that the first was closed.
    EXPECT_EQ(host_.opens, 2);
    EXPECT_EQ(host_.openHandles, 1);
}

TEST_F(Instance, GetDevModeGivesTheSizeThenTheDevModeWithThePrinterName) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    std::int32_t size = 0;
    ASSERT_EQ(inst.GetDevModeW(nullptr, &size), 0);
    // 1016 is the 220-byte public part plus the 796 private bytes checked below.
    EXPECT_EQ(size, 1016);
    std::vector<std::uint8_t> dm(1016);
    ASSERT_EQ(inst.GetDevModeW(dm.data(), &size), 0);
    EXPECT_EQ(Text(AsDevMode(dm).dmDeviceName), u"KV470");
    EXPECT_EQ(AsDevMode(dm).dmSize, 220);
    EXPECT_EQ(AsDevMode(dm).dmDriverExtra, 796);
    // A buffer that is too small is refused and left alone.
    std::vector<std::uint8_t> small(1000, 0xAB);
    // The size argument works both ways: it receives the needed size when the buffer is null and
    // states the capacity otherwise. Here 1000 is 16 bytes short.
    size = 1000;
    EXPECT_EQ(inst.GetDevModeW(small.data(), &size), YOTERROR_INVALIDARG);
    EXPECT_EQ(small[0], 0xAB);
    EXPECT_EQ(inst.GetDevModeW(nullptr, nullptr), YOTERROR_INVALIDARG);

    ASSERT_EQ(inst.GetDevModeA(nullptr, &size), 0);
    // The ANSI public part is 64 bytes shorter than the wide one, 156 against 220, because its two
    // 32-character names take one byte per character instead of two.
    EXPECT_EQ(size, 156 + 796);
    std::vector<char> ansi(static_cast<std::size_t>(size));
    ASSERT_EQ(inst.GetDevModeA(ansi.data(), &size), 0);
    EXPECT_STREQ(ansi.data(), "KV470");
    // The private part is carried over byte for byte and merely starts at a different offset in
    // each form.
    EXPECT_EQ(std::memcmp(ansi.data() + 156, dm.data() + 220, 796), 0);
}

TEST_F(Instance, SetDevModeTakesTheDriversOwnAndRefusesOthersKeepingTheSettings) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    const auto before = CurrentDevMode(inst);
    struct Case {
        const char* what;
        void (*change)(DriverDevMode&);
    };
    // Each change breaks one condition on an otherwise valid DEVMODE, so a refusal points to that
    // check. The 12 bytes copied for the name are five UTF-16 characters and their NUL.
    const Case refused[] = {
        {"another device", [](DriverDevMode& d) { std::memcpy(d.dmDeviceName, u"Other", 12); }},
        {"another driver version", [](DriverDevMode& d) { d.dmDriverVersion = 0x0400; }},
        {"other private size", [](DriverDevMode& d) { d.dmDriverExtra = 700; }},
        // A 188-byte public part with 796 private bytes: read past its end if taken.
        {"short public part", [](DriverDevMode& d) { d.dmSize = 188; }},
    };
    for (const Case& c : refused) {
        auto dm = before;
        // The changed copy count makes a wrongly accepted DEVMODE visible in the comparison with
        // the saved bytes.
        AsDevMode(dm).dmCopies = 7;
        c.change(AsDevMode(dm));
        EXPECT_EQ(inst.SetDevModeW(dm.data()), YOTERROR_PRINTER) << c.what;
        EXPECT_EQ(CurrentDevMode(inst), before) << c.what;
    }
    // A null DEVMODE gets the same code as a foreign one, not YOTERROR_INVALIDARG.
    EXPECT_EQ(inst.SetDevModeW(nullptr), YOTERROR_PRINTER);

    // A name that differs only after its first NUL passes the name check.
    auto dm = before;
    AsDevMode(dm).dmCopies = 7;
    // The name KV470 ends with its NUL at index 5, so index 20 is leftover space in the field.
    AsDevMode(dm).dmDeviceName[20] = u'x';
    ASSERT_EQ(inst.SetDevModeW(dm.data()), 0);
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dmCopies, 7);

    // The ANSI form.
    std::vector<std::uint8_t> ansi(156 + 796);
    auto wide = CurrentDevMode(inst);
    // 9 differs from the 7 already in force, so the later check proves that the ANSI call itself
    // took effect.
    AsDevMode(wide).dmCopies = 9;
    ASSERT_EQ(DevModeWideToAnsi(ansi.data(), wide.data()), 0);
    ASSERT_EQ(inst.SetDevModeA(ansi.data()), 0);
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dmCopies, 9);
    EXPECT_EQ(inst.SetToDriver(), 0);
    // SetToDriver must leave the current settings as they are.
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dmCopies, 9);
}

TEST_F(Instance, CustomFunction) {
    YotInstance inst(host_, 2600);
    ASSERT_NO_FATAL_FAILURE(Bind(inst));
    // The function is fetched from the printer-type record, as a client would do it. That needs
    // version 2600, because version 100 leaves the pointer null.
    YotCustomFunction f = type_.YOT_EXFUNCPTR_PRINTERSPECIFIES->customFunction;
    void* self = type_.YOT_EXFUNCPTR_PRINTERSPECIFIES->userData;
    std::int32_t out = 0, value = 0;
    // The calls pass a function number, a selector, input size and pointer, output size and
    // pointer, and last the instance.
    EXPECT_EQ(f(3000, 0, 0, nullptr, 4, &out, self), YOTERROR_NOTSUPPORTED);
    EXPECT_EQ(f(2, 4, 0, nullptr, 4, &out, self), 0);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(f(2, 3, 0, nullptr, 4, &out, self), 0);
    EXPECT_EQ(out, 1);
    // The output size has to match exactly: 8 is refused although it is larger than the 4 bytes
    // needed.
    EXPECT_EQ(f(2, 3, 0, nullptr, 8, &out, self), YOTERROR_INVALIDARG);
    EXPECT_EQ(f(2, 3, 0, nullptr, 4, &out, nullptr), YOTERROR_INVALIDARG);

    // Reverse order: set on (2), read back, off (1).
    value = 2;
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr, self), 0);
    // Selector 2 writes and selector 4 reads. The value 2 is stored as bit 0x80 of
    // dwStateFlags456, and reading turns the set bit back into 2 and the clear bit into 1.
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dwStateFlags456 & 0x80, 0x80u);
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 4, 0, nullptr, 4, &out, self), 0);
    EXPECT_EQ(out, 2);
    value = 1;
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr, self), 0);
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 4, 0, nullptr, 4, &out, self), 0);
    EXPECT_EQ(out, 1);
    value = 3;
    EXPECT_EQ(f(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &value, 0, nullptr, self), YOTERROR_INVALIDARG);

    // Custom print, gray adjustment: 1 sets, 2 clears bit 0x200000 of dwStateFlags460.
    value = 1;
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT, 1, 4, &value, 0, nullptr, self), 0);
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dwStateFlags460 & 0x200000, 0x200000u);
    value = 2;
    ASSERT_EQ(f(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT, 1, 4, &value, 0, nullptr, self), 0);
    EXPECT_EQ(AsDevMode(CurrentDevMode(inst)).dwStateFlags460 & 0x200000, 0u);
    // The value 2 was accepted a moment ago with selector 1, so it is selector 2 that is refused.
    // Selectors belong to their function: reverse order takes 2 for writing.
    EXPECT_EQ(f(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT, 2, 4, &value, 0, nullptr, self), YOTERROR_INVALIDARG);

    // Without a settings wrapper (unbound): 8.
    YotInstance unbound(host_, 2600);
    value = 1;
    // The function acts on the instance given as its last argument, not on the one whose table it
    // came from.
    EXPECT_EQ(f(YOTEX_CUSTOM_FUNCID_CUSTOMPRINT, 1, 4, &value, 0, nullptr, &unbound), YOTERROR_NOTREADY);
}

TEST(SettingsWrapper, BindingRules) {
    MemoryYotHost host;
    CDataWrapperForYot w(host);
    std::int32_t size = 0;
    EXPECT_EQ(w.GetDevModeW(nullptr, size, false), YOTERROR_NOTREADY);
    EXPECT_EQ(w.ReloadDevMode(), YOTERROR_NOTREADY);
    EXPECT_EQ(w.Bind(nullptr, nullptr, nullptr, false), YOTERROR_INVALIDARG);
    DriverDevMode dm = ZeroDevMode();
    // Giving both DEVMODE arguments is refused even with a valid printer handle, while giving
    // neither is accepted below.
    EXPECT_EQ(w.Bind(&dm, &dm, kPrinterHandle, false), YOTERROR_INVALIDARG);
    ASSERT_EQ(w.Bind(nullptr, nullptr, kPrinterHandle, false), 0);
    // A bound wrapper refuses a second bind, and the calls that follow show that the first binding
    // stays usable.
    EXPECT_EQ(w.Bind(nullptr, nullptr, kPrinterHandle, false), YOTERROR_NOTSUPPORTED);
    std::uint32_t identity = 0;
    EXPECT_EQ(w.GetModelIdentity(identity), 0);
    // Starting from -1 shows that the call wrote an answer. Either answer is accepted, as it
    // depends on the model data.
    std::int32_t found = -1;
    EXPECT_EQ(w.HasPaperDefinitions(found), 0);
    EXPECT_TRUE(found == 0 || found == 1);
    std::u16string driver;
    EXPECT_EQ(w.GetDriverNameW(driver), 0);
    EXPECT_EQ(driver, modeldata::test::kDriver);
    // Installation defaults keep the guard marker.
    ASSERT_EQ(w.SetDriverItem266(true), 0);
    w.Release();
    // After Release the wrapper answers as if it had never been bound, and it also clears the
    // output string, which still held the driver name from the earlier call.
    EXPECT_EQ(w.GetDriverNameW(driver), YOTERROR_NOTREADY);
    EXPECT_TRUE(driver.empty());
}

}  // namespace
}  // namespace kv::driverui::test
