// The settings-API tap over the driver's own settings module on a queue installed with the KV470
// driver: answers pass through unchanged, the calls are logged, one call fails on request, and
// the function table's custom function goes through the tap to the module's own.
#include "layers/settingstap/settings_tap_install.h"
#include "driver/ui/api/QRMYotApi.h"
#include "station/sdk/tests/driver_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives nullptr when the module lacks the name, which SetUp uses to tell the tap from another
// module. F must match the export's real signature.
template <typename F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Each test has two ways to the same settings module: m_module is the tap standing at the module's
// path, m_real the module behind it, loaded directly. Calls through m_real bypass the tap, so they
// give the answers to compare with and leave no log lines.
class SettingsTap : public testing::Test {
protected:
    void SetUp() override
    {
        // The queue comes first because it supplies the path at which the tap is then installed.
        m_queue = std::make_unique<sdktest::Kv470DriverQueue>();
        ASSERT_TRUE(m_queue->Ok()) << m_queue->Error();
        m_tap = std::make_unique<kv::layers::SettingsTapInstall>(m_queue->SettingsModulePath(), sdktest::ProgramFolder(),
                                                                 sdktest::kKv470SettingsModule);
        ASSERT_TRUE(m_tap->Ok());
        m_module = LoadLibraryW(m_tap->Path().c_str());
        ASSERT_NE(m_module, nullptr);
        ASSERT_NE(Export<PFN_SettingsTapReset>(m_module, "SettingsTapReset"), nullptr) << "the tap is what loaded";
        // The tap's state lasts as long as its module stays loaded in the process, so lines or
        // failures left by an earlier test are cleared here.
        Export<PFN_SettingsTapReset>(m_module, "SettingsTapReset")();
        const std::wstring folder = m_tap->Path().substr(0, m_tap->Path().find_last_of(L'\\') + 1);
        m_real = LoadLibraryW((folder + kv::layers::kSettingsTapTarget).c_str());
        ASSERT_NE(m_real, nullptr);
    }
    void TearDown() override
    {
        // Both modules are released before m_tap goes, since its destructor puts the real file
        // back at the tap's path and Windows does not let a loaded DLL be overwritten. The null
        // checks matter because TearDown also runs when SetUp stopped at a failed assertion.
        if (m_module) FreeLibrary(m_module);
        if (m_real) FreeLibrary(m_real);
        m_tap.reset();
        m_queue.reset();
    }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        const int32_t count = Export<PFN_SettingsTapCallCount>(m_module, "SettingsTapCallCount")();
        auto get = Export<PFN_SettingsTapGetCall>(m_module, "SettingsTapGetCall");
        for (int32_t i = 0; i < count; ++i) {
            // Lines longer than 511 characters arrive cut, but still terminated.
            char text[512] = {};
            get(i, text, sizeof text);
            calls.emplace_back(text);
        }
        return calls;
    }
    // An instance of `module` bound to the queue; its printer type in `type`.
    int32_t Bind(HMODULE module, YotHandle& handle, YOT_PRINTERTYPEW& type) const
    {
        // Creation comes first, as the binding needs the instance. The first answer that is not 0
        // is returned, and the binding is not tried after a failed creation.
        const int32_t made = Export<PFN_YOT_CreateInstance>(module, "YOT_CreateInstance")(&handle, kYotInterfaceVersion);
        if (made != 0) return made;
        return Export<PFN_YOT_PrinterSpecifiesW>(module, "YOT_PrinterSpecifiesW")(&handle, &type,
                                                                                  m_queue->QueueName().c_str());
    }
    void Dispose(HMODULE module, YotHandle& handle) const
    {
        Export<PFN_YOT_DisposeInstance>(module, "YOT_DisposeInstance")(&handle);
    }

    // Declared before m_tap, so the default order of destruction also removes the tap before the
    // queue.
    std::unique_ptr<sdktest::Kv470DriverQueue> m_queue;
    std::unique_ptr<kv::layers::SettingsTapInstall> m_tap;
    HMODULE m_module = nullptr;
    HMODULE m_real = nullptr;
};

TEST_F(SettingsTap, AnswersAreTheSettingsModulesOwnAndEachCallIsLogged)
{
    // This loads the real module without logging anything, so the expected log below still starts
    // with YOT_CreateInstance.
    EXPECT_EQ(Export<PFN_SettingsTapForwarding>(m_module, "SettingsTapForwarding")(), 1);
    YotHandle tapped{}, direct{};
    YOT_PRINTERTYPEW tappedType{}, directType{};
    ASSERT_EQ(Bind(m_module, tapped, tappedType), 0);
    ASSERT_EQ(Bind(m_real, direct, directType), 0);
    EXPECT_EQ(tappedType.lModelKind, directType.lModelKind);
    EXPECT_EQ(tappedType.m_dwExtFunctions, directType.m_dwExtFunctions);

    // The range record and the DEVMODE, byte for byte.
    std::vector<uint8_t> tappedRange(kYotRangeSize), directRange(kYotRangeSize);
    ASSERT_EQ(Export<PFN_YOT_GetRangeW>(m_module, "YOT_GetRangeW")(&tapped, tappedRange.data()), 0);
    ASSERT_EQ(Export<PFN_YOT_GetRangeW>(m_real, "YOT_GetRangeW")(&direct, directRange.data()), 0);
    EXPECT_EQ(tappedRange, directRange);
    uint32_t size = 0;
    // The null buffer asks only for the size, which then dimensions both buffers; this is the
    // "size" line in the expected log, and the next call is the "copy" line.
    ASSERT_EQ(Export<PFN_YOT_GetDevModeW>(m_module, "YOT_GetDevModeW")(&tapped, nullptr, &size), 0);
    ASSERT_EQ(size, kYotDevmodeSize);
    std::vector<uint8_t> tappedDevmode(size), directDevmode(size);
    ASSERT_EQ(Export<PFN_YOT_GetDevModeW>(m_module, "YOT_GetDevModeW")(&tapped, tappedDevmode.data(), &size), 0);
    ASSERT_EQ(Export<PFN_YOT_GetDevModeW>(m_real, "YOT_GetDevModeW")(&direct, directDevmode.data(), &size), 0);
    EXPECT_EQ(tappedDevmode, directDevmode);

    // An item set: the settings record's flagged item by its number, and the module's answer.
    YotSettingsW settings{};
    settings.stItem[5].lValue = 2;  // slot 5: item 7, the orientation
    settings.stItem[5].lSetFlag = 1;
    wchar_t alert[kYotAlertChars] = {};
    const int32_t set = Export<PFN_YOT_SetDataW>(m_module, "YOT_SetDataW")(&tapped, alert, &settings);
    // Both instances have been through the same steps, so the same record should get the same
    // answer. That answer need not be 0, which is why the expected line is built from set.
    const int32_t setDirect = Export<PFN_YOT_SetDataW>(m_real, "YOT_SetDataW")(&direct, alert, &settings);
    EXPECT_EQ(set, setDirect);
    Dispose(m_module, tapped);
    Dispose(m_real, direct);

    const std::wstring queue = m_queue->QueueName();
    // The whole log in order. Widening or narrowing what a forwarder logs changes these strings;
    // the last line has no arrow because that call returns nothing.
    const std::vector<std::string> expected = {
        "YOT_CreateInstance 2600 -> 0",
        "YOT_PrinterSpecifiesW " + std::string(queue.begin(), queue.end()) + " -> 0",
        "YOT_GetRangeW -> 0",
        "YOT_GetDevModeW size -> 0",
        "YOT_GetDevModeW copy -> 0",
        "YOT_SetDataW item 7 2 -> " + std::to_string(set),
        "YOT_DisposeInstance",
    };
    EXPECT_EQ(Calls(), expected) << "only the tap's own instance is logged";
}

TEST_F(SettingsTap, AFailureAskedForAnswersInTheModulesPlaceForItsCountOfCalls)
{
    auto fail = Export<PFN_SettingsTapFail>(m_module, "SettingsTapFail");
    YotHandle handle{};
    YOT_PRINTERTYPEW type{};
    // answers holds the results expected from four calls in a row, so a count of 2 shows two
    // failures and then two answers from the module.
    struct Case {
        const char* what;
        int32_t count;
        std::vector<int32_t> answers;  // of four calls of YOT_GetRangeW
    };
    const Case cases[] = {
        {"one call", 1, {YOTERROR_REFUSED, 0, 0, 0}},
        {"two calls", 2, {YOTERROR_REFUSED, YOTERROR_REFUSED, 0, 0}},
        {"every call", 0, {YOTERROR_REFUSED, YOTERROR_REFUSED, YOTERROR_REFUSED, YOTERROR_REFUSED}},
    };
    ASSERT_EQ(Bind(m_module, handle, type), 0);
    std::vector<uint8_t> range(kYotRangeSize);
    for (const Case& c : cases) {
        fail("YOT_GetRangeW", YOTERROR_REFUSED, c.count);
        std::vector<int32_t> answers;
        for (int i = 0; i < 4; ++i)
            answers.push_back(Export<PFN_YOT_GetRangeW>(m_module, "YOT_GetRangeW")(&handle, range.data()));
        EXPECT_EQ(answers, c.answers) << c.what;
        // Needed for the case without a limit, which would otherwise go on failing; the counted
        // ones are already used up by the four calls.
        fail("YOT_GetRangeW", 0, 0);  // cleared
        EXPECT_EQ(Export<PFN_YOT_GetRangeW>(m_module, "YOT_GetRangeW")(&handle, range.data()), 0) << c.what;
    }
    // A failed call never reaches the module: the instance it failed to bind stays unbound.
    YotHandle second{};
    ASSERT_EQ(Export<PFN_YOT_CreateInstance>(m_module, "YOT_CreateInstance")(&second, kYotInterfaceVersion), 0);
    fail("YOT_PrinterSpecifiesW", YOTERROR_NOPRINTER, 1);
    EXPECT_EQ(Export<PFN_YOT_PrinterSpecifiesW>(m_module, "YOT_PrinterSpecifiesW")(&second, &type,
                                                                                   m_queue->QueueName().c_str()),
              YOTERROR_NOPRINTER);
    // No failure is pending for YOT_GetRangeW, so an answer other than 0 comes from the module
    // itself and shows that the injected failure kept the binding from it.
    EXPECT_NE(Export<PFN_YOT_GetRangeW>(m_module, "YOT_GetRangeW")(&second, range.data()), 0)
        << "the module never bound the printer";
    Dispose(m_module, second);
    Dispose(m_module, handle);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "YOT_DisposeInstance");
}

TEST_F(SettingsTap, TheTablesCustomFunctionGoesThroughTheTapToTheModulesOwn)
{
    YotHandle tapped{}, direct{};
    YOT_PRINTERTYPEW tappedType{}, directType{};
    ASSERT_EQ(Bind(m_module, tapped, tappedType), 0);
    ASSERT_EQ(Bind(m_real, direct, directType), 0);
    YotFunctionTable* tappedTable = tappedType.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    YotFunctionTable* directTable = directType.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    ASSERT_NE(tappedTable, nullptr);
    ASSERT_NE(directTable, nullptr);
    ASSERT_NE(tappedTable->customFunction, nullptr);
    EXPECT_NE(tappedTable->customFunction, directTable->customFunction) << "the tap's own entry";
    // The query whether the texts' language can be chosen, through both tables.
    int32_t viaTap = -1, viaModule = -1;
    // The table's own userData must be the last argument: the tap looks up the real table by it
    // and would answer YOTERROR_NOTSUPPORTED for an unknown one.
    const int32_t rcTap = tappedTable->customFunction(2, 5, 0, nullptr, 4, &viaTap, tappedTable->userData);
    const int32_t rcModule = directTable->customFunction(2, 5, 0, nullptr, 4, &viaModule, directTable->userData);
    EXPECT_EQ(rcTap, rcModule);
    EXPECT_EQ(viaTap, viaModule);
    // A custom call failed on request.
    Export<PFN_SettingsTapFail>(m_module, "SettingsTapFail")("Custom", YOTERROR_NOTSUPPORTED, 1);
    EXPECT_EQ(tappedTable->customFunction(2, 5, 0, nullptr, 4, &viaTap, tappedTable->userData), YOTERROR_NOTSUPPORTED);
    const auto calls = Calls();
    // Keeps the index size() - 2 below from wrapping round on a log that is too short.
    ASSERT_GE(calls.size(), 2u);
    // The third number is the first 4 bytes of value, not its size; value is null here, so it is
    // 0. The call made through directTable left no line between these two.
    EXPECT_EQ(calls[calls.size() - 2], "Custom 2 5 0 -> " + std::to_string(rcTap));
    EXPECT_EQ(calls.back(), "Custom 2 5 0 -> 11");
    Dispose(m_module, tapped);
    Dispose(m_real, direct);
}

}  // namespace
