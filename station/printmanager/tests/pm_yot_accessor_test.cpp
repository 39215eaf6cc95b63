// The print manager's printer-information settings access over the built stand-in of the
// driver's module (installed where the accessor looks for it): the conversion of a job's
// DEVMODE (paper sizes above 767 become user-defined, colour management always, the trim mode
// when the source index is 0, reverse order off only at the full extension level, the fixed
// result fields), its failures, and DEVMODEs too short for what they say they hold.
#include "station/printmanager/yot/PMYotAccessor.h"
#include "layers/driverinstall/driver_install.h"

#include "layers/printerinfo/printerinfo_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class PMYotAccessor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CPMYotAccessor probe;
        s_path = probe.GetDLLPath();
        ASSERT_FALSE(s_path.empty());
        ::CreateDirectoryW(s_path.substr(0, s_path.find_last_of(L'\\')).c_str(), nullptr);
#ifdef _WIN64
        const wchar_t* built = L"KvYotDouble64.dll";
#else
        const wchar_t* built = L"KvYotDouble32.dll";
#endif
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring source = self;
        source = source.substr(0, source.find_last_of(L'\\') + 1) + built;
        ASSERT_TRUE(kv::layers::InstallFile(source, s_path)) << "cannot install the stand-in";
        s_module = ::LoadLibraryW(s_path.c_str());
        ASSERT_NE(s_module, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (s_module) ::FreeLibrary(s_module);
        s_module = nullptr;
    }
    template <class F>
    static F StandIn(const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(s_module, name)));
    }
    void SetUp() override
    {
        StandIn<PFN_YotStandInReset>("YotStandInReset")();
        ASSERT_EQ(m_accessor.Setup(L"KV470 print manager queue"), 0);
    }
    // The stand-in's calls since the mark, one line each.
    std::vector<std::string> CallsSince(int mark)
    {
        std::vector<std::string> calls;
        const int count = StandIn<PFN_YotStandInCallCount>("YotStandInCallCount")();
        for (int i = mark; i < count; ++i) {
            char text[256] = {};
            StandIn<PFN_YotStandInGetCall>("YotStandInGetCall")(i, text, sizeof(text));
            calls.push_back(text);
        }
        return calls;
    }
    int Mark() { return StandIn<PFN_YotStandInCallCount>("YotStandInCallCount")(); }
    // A job DEVMODE of the driver, as job control writes it.
    static std::vector<uint8_t> JobDevMode(int16_t paperSize, int16_t sourceIndex)
    {
        std::vector<uint8_t> bytes(kPMJobDevModeSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        lstrcpynW(dm->dmDeviceName, L"KV470 print manager queue", CCHDEVICENAME);
        dm->dmSize = 220;
        dm->dmDriverExtra = 796;
        dm->dmSpecVersion = 0x401;
        dm->dmPaperSize = paperSize;
        dm->dmCopies = 3;
        dm->dmOrientation = 2;
        dm->dmCollate = 1;
        const uint16_t version = kYotDevmodeVersion;
        std::memcpy(bytes.data() + kYotDevmodeVersionOffset, &version, 2);
        std::memcpy(bytes.data() + kPMDevModeSourceIndex, &sourceIndex, 2);
        const uint32_t flags = 0x80000u | 0x5u;
        std::memcpy(bytes.data() + kPMDevModeDriverFlags, &flags, 4);
        std::memset(bytes.data() + kPMDevModeDriverDataBegin, 0xAB, kPMDevModeDriverDataEnd - kPMDevModeDriverDataBegin);
        bytes[kPMDevModeDriverDataEnd] = 0x5A;  // past the cleared range
        return bytes;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& line)
    {
        for (const auto& c : calls)
            if (c == line) return true;
        return false;
    }

    static std::wstring s_path;
    static HMODULE s_module;
    CPMYotAccessor m_accessor;
};
std::wstring PMYotAccessor::s_path;
HMODULE PMYotAccessor::s_module = nullptr;

TEST_F(PMYotAccessor, TheJobsDevModeBecomesTheStandardDriversWithItsFixedFields)
{
    EXPECT_TRUE(m_accessor.IsExtensionFull());
    EXPECT_NE(m_accessor.GetInstance()->instance, nullptr);
    const struct {
        int16_t paper, source;
        int16_t paperAfter;
        bool trim;
    } rows[] = {{768, 0, 256, true}, {767, 0, 767, true}, {9, 2, 9, false}, {1000, 1, 256, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "paper " << row.paper << " source " << row.source);
        std::vector<uint8_t> job = JobDevMode(row.paper, row.source);
        const std::vector<uint8_t> before = job;
        const int mark = Mark();
        DEVMODEW* inner = m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size());
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(job, before) << "the job's DEVMODE is not changed";
        const auto* bytes = reinterpret_cast<const uint8_t*>(inner);
        EXPECT_EQ(inner->dmPaperSize, row.paperAfter);
        EXPECT_EQ(inner->dmCopies, 1);
        EXPECT_EQ(inner->dmOrientation, 1);
        EXPECT_EQ(inner->dmCollate, 0);
        uint32_t flags = 0;
        std::memcpy(&flags, bytes + kPMDevModeDriverFlags, 4);
        EXPECT_EQ(flags, 0x5u) << "bit 0x80000 cleared, the others kept";
        for (size_t i = kPMDevModeDriverDataBegin; i < kPMDevModeDriverDataEnd; ++i) ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(bytes[kPMDevModeDriverDataEnd], 0x5A);
        const auto calls = CallsSince(mark);
        EXPECT_TRUE(Has(calls, "YOT_SetDataW ColorManagementEx 2"));
        EXPECT_EQ(Has(calls, "YOT_SetDataW TrimMode 2"), row.trim);
        EXPECT_TRUE(Has(calls, "Custom 2002 2 1")) << "reverse order off at the full level";
        m_accessor.ReleaseDevMode(inner);
    }
}

TEST_F(PMYotAccessor, BelowTheFullLevelTheDriverIsUsedWithoutTheReverseOrderCall)
{
    for (const int32_t level : {YOT_NORDA_EXTENSION_NOT, YOT_NORDA_EXTENSION_ERGB}) {
        SCOPED_TRACE(level);
        CPMYotAccessor accessor;
        StandIn<PFN_YotStandInSetLevel>("YotStandInSetLevel")(level);
        ASSERT_EQ(accessor.Setup(L"KV470 print manager level"), 0);
        EXPECT_FALSE(accessor.IsExtensionFull());
        std::vector<uint8_t> job = JobDevMode(9, 0);
        const int mark = Mark();
        DEVMODEW* inner = accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size());
        ASSERT_NE(inner, nullptr);
        for (const auto& call : CallsSince(mark)) EXPECT_NE(call.rfind("Custom", 0), 0u) << call;
        accessor.ReleaseDevMode(inner);
    }
}

TEST_F(PMYotAccessor, AFailingStepFailsTheConversion)
{
    const struct {
        const char* function;
        int32_t code;
    } rows[] = {{"Custom", YOTERROR_NOTSUPPORTED}, {"Custom", 7}, {"YOT_SetDataW", YOTERROR_REFUSED},
                {"YOT_SetDevModeW", YOTERROR_DEVMODE}, {"YOT_GetDevModeW", YOTERROR_OTHER}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.function << " " << row.code);
        StandIn<PFN_YotStandInFail>("YotStandInFail")(row.function, row.code, 1);
        std::vector<uint8_t> job = JobDevMode(9, 0);
        EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size()), nullptr);
        StandIn<PFN_YotStandInFail>("YotStandInFail")(row.function, 0, 0);
    }
    // The next one converts again.
    std::vector<uint8_t> job = JobDevMode(9, 0);
    DEVMODEW* inner = m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size());
    EXPECT_NE(inner, nullptr);
    m_accessor.ReleaseDevMode(inner);
}

TEST_F(PMYotAccessor, ADevModeShorterThanItSaysIsRefusedBeforeAnythingIsSent)
{
    std::vector<uint8_t> job = JobDevMode(768, 0);
    const int mark = Mark();
    EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), 1000), nullptr)
        << "fewer than the driver's 1016 bytes";
    reinterpret_cast<DEVMODEW*>(job.data())->dmDriverExtra = 2000;
    EXPECT_EQ(m_accessor.CreateInnerDevmode(reinterpret_cast<DEVMODEW*>(job.data()), job.size()), nullptr)
        << "the private part reaches past the bytes";
    EXPECT_EQ(m_accessor.CreateInnerDevmode(nullptr, 1016), nullptr);
    EXPECT_TRUE(CallsSince(mark).empty());
}

TEST_F(PMYotAccessor, TheCurrentDevModeAndTheInstancesEnd)
{
    DEVMODEW* current = m_accessor.GetDevMode();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->dmSize + current->dmDriverExtra, kPMJobDevModeSize);
    m_accessor.ReleaseDevMode(current);
    m_accessor.ReleaseDevMode(nullptr);
    EXPECT_EQ(m_accessor.PrinterUnSpecifies(), 0);
    EXPECT_EQ(m_accessor.PrinterUnSpecifies(), -1) << "no instance left";
    EXPECT_EQ(m_accessor.PrinterSpecifies(L"KV470 print manager again"), 0);
    EXPECT_EQ(m_accessor.UnLoadDLL(), 0);
    EXPECT_EQ(m_accessor.BindFunctions(), -202) << "no module";
    EXPECT_EQ(m_accessor.PrinterSpecifies(L"x"), -1) << "nothing bound";
    // A module that is not there.
    struct Missing : CPMYotAccessor {
        std::wstring GetDLLPath() override { return L"C:\\no such folder\\3\\QYSET32.DLL"; }
    } missing;
    EXPECT_EQ(missing.Setup(L"x"), -202);
}

}  // namespace
