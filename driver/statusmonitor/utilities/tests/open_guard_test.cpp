// The printer-open guard: refusal while the installer's mutex exists, the waiting mutex held
// exactly while a printer or DC is open, and its restricted access list.
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"

#include "platform/handles.h"
#include "platform/spooler.h"

#include <aclapi.h>
#include <gtest/gtest.h>

namespace {

bool OmataseExists() {
    kv::platform::UniqueHandle h(OpenMutexW(SYNCHRONIZE, FALSE, kOmataseMutexName));
    return static_cast<bool>(h);
}

class OpenGuard : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.AddPrinter(L"KV470 Photo");
        ASSERT_FALSE(OmataseExists());
    }
    kv::platform::FakeSpooler spooler;
    kv::platform::ScopedSpooler scoped{spooler};
};

TEST_F(OpenGuard, TheWaitingMutexExistsExactlyWhileAPrinterIsOpen) {
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    EXPECT_NE(printer, nullptr);
    EXPECT_TRUE(OmataseExists());
    EXPECT_TRUE(guard.QyClosePrinter(printer));
    EXPECT_FALSE(OmataseExists());
}

TEST_F(OpenGuard, AFailedOpenLeavesNoMutexAndANullCloseStillLetsGo) {
    CQyOpenPrinter guard;
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(guard.QyOpenPrinter(L"No such printer", &printer, nullptr), 0);
    EXPECT_EQ(printer, nullptr);
    EXPECT_FALSE(guard.HoldsMutex());
    EXPECT_FALSE(OmataseExists());

    CQyOpenPrinter other;
    ASSERT_EQ(other.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    spooler.ClosePrinter(printer);  // closed behind the guard's back
    EXPECT_TRUE(other.QyClosePrinter(nullptr));
    EXPECT_FALSE(other.HoldsMutex());
    EXPECT_FALSE(OmataseExists());
}

TEST_F(OpenGuard, OpensAndDCsAreRefusedWhileTheInstallerRuns) {
    kv::platform::UniqueHandle installer(CreateMutexW(nullptr, FALSE, kInstallerMutexName));
    ASSERT_TRUE(installer);
    EXPECT_TRUE(DriverInstallerRunning());
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    EXPECT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), -1);
    EXPECT_EQ(printer, nullptr);
    EXPECT_EQ(QyCreateDCGuarded(guard, L"KV470 Photo", nullptr), nullptr);
    EXPECT_FALSE(OmataseExists());
    // The bypass opens without the guard.
    CQyOpenPrinter bypass;
    bypass.SetBypass(true);
    EXPECT_EQ(bypass.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    EXPECT_FALSE(OmataseExists());
    EXPECT_TRUE(bypass.QyClosePrinter(printer));
    installer.reset();
    EXPECT_FALSE(DriverInstallerRunning());
}

TEST_F(OpenGuard, TheWaitingMutexHasARestrictedAccessList) {
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    ASSERT_EQ(guard.QyOpenPrinter(L"KV470 Photo", &printer, nullptr), 1);
    kv::platform::UniqueHandle h(OpenMutexW(READ_CONTROL | SYNCHRONIZE, FALSE, kOmataseMutexName));
    ASSERT_TRUE(h);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetSecurityInfo(h.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_SUCCESS));
    kv::platform::UniqueLocal owned(sd);
    EXPECT_NE(dacl, nullptr);  // not a null DACL
    if (dacl != nullptr) {
        EXPECT_EQ(dacl->AceCount, 3);
    }
    h.reset();
    guard.QyClosePrinter(printer);
}

}  // namespace
