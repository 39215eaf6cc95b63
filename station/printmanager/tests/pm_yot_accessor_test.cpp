// The print manager's settings access over the driver's settings module of an installed KV470
// queue, through the settings-API tap in the module's place (installed where the accessor looks
// for it): the conversion of a job's DEVMODE (paper sizes above 767 handed over as user-defined,
// colour management always, the trim mode when the source index is 0, reverse order off, the fixed
// result fields), its failures, and DEVMODEs too short for what they say they hold.
#include "layers/driverinstall/module_names.h"
#include "station/printmanager/yot/PMYotAccessor.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/settingstap/settings_tap_install.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kv::modeldata::test::DosPath;
using kv::modeldata::test::ModuleFolder;

constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;
constexpr const wchar_t* kApiModule = kv::layers::modules::kQyset;

// The process id keeps two runs at the same time from sharing a queue or a driver.
const std::wstring kQueue = L"KV470 PM yot " + std::to_wstring(GetCurrentProcessId());
const std::wstring kDriver = kQueue + L" Driver";

// The queue, the driver and the tap are set up once for the suite, while each test binds an
// accessor of its own. A test takes a mark, lets the accessor convert a DEVMODE and then reads
// which calls reached the tap.
class PMYotAccessor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_install = std::make_unique<kv::layers::DriverInstall>(kQueue, kDriver, DosPath(KV_DRIVERDATA_DIR),
                                                                ModuleFolder() + kConfigModule, L"TAV470.INI",
                                                                std::vector<std::wstring>{L"TAV470.DAT"});
        ASSERT_TRUE(s_install->Ok()) << std::string(s_install->Error().begin(), s_install->Error().end());
        ASSERT_TRUE(s_install->InstallSettingsApi(ModuleFolder() + kApiModule));
        // Asks the accessor itself for the path before the tap is installed: a tap put anywhere
        // else would see none of its calls.
        CPMYotAccessor probe;
        ASSERT_EQ(lstrcmpiW(probe.GetDLLPath().c_str(), (s_install->DriverFolder() + kApiModule).c_str()), 0);
        s_tap = std::make_unique<kv::layers::SettingsTapInstall>(probe.GetDLLPath(), ModuleFolder(), kApiModule);
        ASSERT_TRUE(s_tap->Ok()) << "cannot put the settings tap in the module's place";
        // This handle keeps the tap loaded for the whole suite, from one test's accessor to the
        // next, so Tap() can look up its exports at any time.
        s_module = ::LoadLibraryW(s_tap->Path().c_str());
        ASSERT_NE(s_module, nullptr);
        ASSERT_NE(::GetProcAddress(s_module, "SettingsTapReset"), nullptr) << "the tap is what loaded";
    }
    // Undoes the set-up backwards. The tap is unloaded before its file is taken away, because
    // Windows does not let a loaded DLL be deleted, and the driver goes last, because the spooler
    // refuses to delete one that a queue still uses.
    static void TearDownTestSuite()
    {
        if (s_module) ::FreeLibrary(s_module);
        s_module = nullptr;
        s_tap.reset();
        s_install.reset();
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(kDriver.c_str()));
    }
    template <class F>
    static F Tap(const char* name)
    {
        // F has to be the export's exact type, as nothing checks the cast.
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(s_module, name)));
    }
    void SetUp() override
    {
        // If the suite's set-up stopped before the load, the test ends here instead of looking up
        // exports without a module.
        ASSERT_NE(s_module, nullptr);
        Tap<PFN_SettingsTapReset>("SettingsTapReset")();
        ASSERT_EQ(m_accessor.Setup(kQueue.c_str()), 0);
        DEVMODEW* current = m_accessor.GetDevMode();
        ASSERT_NE(current, nullptr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(current);
        // Copied because the block goes back to the accessor on the next line. The last test
        // checks that the DEVMODE really spans this many bytes.
        m_queueDevmode.assign(bytes, bytes + kPMJobDevModeSize);
        m_accessor.ReleaseDevMode(current);
    }
    // The tap's calls since the mark, one line each.
    std::vector<std::string> CallsSince(int mark)
    {
        std::vector<std::string> calls;
        const int count = Tap<PFN_SettingsTapCallCount>("SettingsTapCallCount")();
        // A mark is the call count at that moment and so the index of the next call: with a mark
        // of 5 and a count of 8, calls 5, 6 and 7 are returned.
        for (int i = mark; i < count; ++i) {
            char text[512] = {};
            Tap<PFN_SettingsTapGetCall>("SettingsTapGetCall")(i, text, sizeof(text));
            calls.push_back(text);
        }
        return calls;
    }
    int Mark() { return Tap<PFN_SettingsTapCallCount>("SettingsTapCallCount")(); }
    // A job DEVMODE as job control writes it: the queue's DEVMODE of the driver with the job's
    // paper, source, copies, orientation and collation.
    std::vector<uint8_t> JobDevMode(int16_t paperSize, int16_t sourceIndex) const
    {
        std::vector<uint8_t> bytes = m_queueDevmode;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        dm->dmPaperSize = paperSize;
        // Copies 3, orientation 2 and collation 1 all differ from the 1, 1 and 0 expected after a
        // conversion, so a value merely passed through would show.
        dm->dmCopies = 3;
        dm->dmOrientation = 2;
        dm->dmCollate = 1;
        std::memcpy(bytes.data() + kPMDevModeSourceIndex, &sourceIndex, 2);
        return bytes;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& start)
    {
        int n = 0;
        // rfind from position 0 matches only at the start of a line, so text after the given
        // prefix does not matter.
        for (const auto& c : calls) n += c.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }

    static inline std::unique_ptr<kv::layers::DriverInstall> s_install;
    static inline std::unique_ptr<kv::layers::SettingsTapInstall> s_tap;
    static inline HMODULE s_module = nullptr;
    CPMYotAccessor m_accessor;
    std::vector<uint8_t> m_queueDevmode;
};

TEST_F(PMYotAccessor, TheJobsDevModeBecomesTheStandardDriversWithItsFixedFields)
{
    EXPECT_TRUE(m_accessor.IsExtensionFull());
    EXPECT_NE(m_accessor.GetInstance()->instance, nullptr);
    const struct {
        int16_t paper, source;
        int handedOver;  // the paper the module is given
        // 768 and 1000 lie above 767 and are handed over as 256, which is DMPAPER_USER, while 9
        // stays 9. Only the two rows with source 0 expect the trim mode.
        bool trim;
    } rows[] = {{768, 0, 256, true}, {9, 0, 9, true}, {9, 2, 9, false}, {1000, 1, 256, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "paper " << row.paper << " source " << row.source);
        std::vector<uint8_t> job = JobDevMode(row.paper, row.source);
        const std::vector<uint8_t> before = job;
        // Taken right before the conversion, so the calls made by SetUp are not counted.
        const int mark = Mark();
        DEVMODEW* inner = m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size());
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(job, before) << "the job's DEVMODE is not changed";
        const auto* bytes = reinterpret_cast<const uint8_t*>(inner);
        EXPECT_EQ(inner->dmCopies, 1);
        EXPECT_EQ(inner->dmOrientation, 1);
        EXPECT_EQ(inner->dmCollate, 0);
        uint32_t flags = 0;
        std::memcpy(&flags, bytes + kPMDevModeDriverFlags, 4);
        EXPECT_EQ(flags & 0x80000u, 0u) << "bit 0x80000 cleared";
        for (size_t i = kPMDevModeDriverDataBegin; i < kPMDevModeDriverDataEnd; ++i) ASSERT_EQ(bytes[i], 0) << i;
        const auto calls = CallsSince(mark);
        // 220+796 are the public and private parts, 1016 bytes together. For the first row the
        // line must start with "YOT_SetDevModeW 220+796 paper 256 -> 0", exactly once.
        EXPECT_EQ(Count(calls, "YOT_SetDevModeW 220+796 paper " + std::to_string(row.handedOver) + " -> 0"), 1);
        EXPECT_EQ(Count(calls, "YOT_SetDataW item 12 2 -> 0"), 1) << "colour management";
        EXPECT_EQ(Count(calls, "YOT_SetDataW item 19 2 -> 0"), row.trim ? 1 : 0) << "the trim mode";
        EXPECT_EQ(Count(calls, "Custom 2002 2 1 -> 0"), 1) << "reverse order off at the full level";
        m_accessor.ReleaseDevMode(inner);
    }
}

TEST_F(PMYotAccessor, AFailingStepFailsTheConversion)
{
    // Each row makes one function of the module fail with one code. Even "not supported" from the
    // custom function is not passed over: every row must give a null DEVMODE.
    const struct {
        const char* function;
        int32_t code;
    } rows[] = {{"Custom", YOTERROR_NOTSUPPORTED}, {"Custom", 7}, {"YOT_SetDataW", YOTERROR_REFUSED},
                {"YOT_SetDevModeW", YOTERROR_DEVMODE}, {"YOT_GetDevModeW", YOTERROR_OTHER}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.function << " " << row.code);
        Tap<PFN_SettingsTapFail>("SettingsTapFail")(row.function, row.code, 1);
        std::vector<uint8_t> job = JobDevMode(9, 0);
        EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size()), nullptr);
        // Takes the failure back, so that the next row, and the conversion after the loop, meet
        // only their own conditions.
        Tap<PFN_SettingsTapFail>("SettingsTapFail")(row.function, 0, 0);
    }
    // The next one converts again.
    std::vector<uint8_t> job = JobDevMode(9, 0);
    // The same accessor is used without another Setup, which shows that a failed conversion leaves
    // its instance usable.
    DEVMODEW* inner = m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size());
    EXPECT_NE(inner, nullptr);
    m_accessor.ReleaseDevMode(inner);
}

TEST_F(PMYotAccessor, ADevModeShorterThanItSaysIsRefusedBeforeAnythingIsSent)
{
    std::vector<uint8_t> job = JobDevMode(768, 0);
    const int mark = Mark();
    // The buffer is whole and only the stated size is short, so the refusal must come from the
    // size passed in.
    EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), 1000), nullptr)
        << "fewer than the driver's 1016 bytes";
    // 220 + 2000 makes 2220 bytes claimed, against the 1016 that are there.
    reinterpret_cast<DEVMODEW*>(job.data())->dmDriverExtra = 2000;
    EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size()), nullptr)
        << "the private part reaches past the bytes";
    EXPECT_EQ(m_accessor.CreateInnerDevmode(nullptr, 1016), nullptr);
    // An empty list shows that all three were turned down before any call recorded by the tap.
    EXPECT_TRUE(CallsSince(mark).empty());
}

TEST_F(PMYotAccessor, TheCurrentDevModeAndTheInstancesEnd)
{
    DEVMODEW* current = m_accessor.GetDevMode();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->dmSize + current->dmDriverExtra, kPMJobDevModeSize);
    m_accessor.ReleaseDevMode(current);
    // Releasing null must simply return.
    m_accessor.ReleaseDevMode(nullptr);
    EXPECT_EQ(m_accessor.PrinterUnSpecifies(), 0);
    EXPECT_EQ(m_accessor.PrinterUnSpecifies(), -1) << "no instance left";
    // Giving up the instance leaves the functions bound, so a new one can be made without loading
    // the module again.
    EXPECT_EQ(m_accessor.PrinterSpecifies(kQueue.c_str()), 0);
    EXPECT_EQ(m_accessor.UnLoadDLL(), 0);
    // From here on the order matters: unloading drops the module and its functions, so binding
    // finds no module and specifying a printer finds nothing to call.
    EXPECT_EQ(m_accessor.BindFunctions(), -202) << "no module";
    EXPECT_EQ(m_accessor.PrinterSpecifies(L"x"), -1) << "nothing bound";
    // A module that is not there.
    struct Missing : CPMYotAccessor {
        // Setup takes the path from this override and ends with the same -202 that BindFunctions
        // gives without a module.
        std::wstring GetDLLPath() override { return L"C:\\no such folder\\3\\QYSET32.DLL"; }
    } missing;
    EXPECT_EQ(missing.Setup(L"x"), -202);
}

}  // namespace
