// The seams serve the system's own forms until "KvPlatformEmu.dll" is in the process, and the
// module's from then on.
#include "platform/clock.h"
#include "platform/emulated_forms.h"
#include "platform/printer_notify.h"
#include "platform/spooler.h"
#include "platform/system_state.h"
#include "platform/usb_devices.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformEmuLoad, SystemFormsServeUntilTheModuleIsLoaded) {
    ASSERT_EQ(GetModuleHandleW(KV_PLATFORM_EMU_MODULE), nullptr);
    EXPECT_EQ(kv::platform::EmulatedForms(), nullptr);
    EXPECT_EQ(&kv::platform::CurrentClock(), &kv::platform::SystemClock());
    EXPECT_EQ(&kv::platform::CurrentSpooler(), &kv::platform::SystemSpooler());
    EXPECT_EQ(&kv::platform::CurrentUsbDeviceList(), &kv::platform::SystemUsbDeviceList());
    EXPECT_EQ(&kv::platform::CurrentPrinterChangeNotifier(), &kv::platform::SystemPrinterChangeNotifier());
    EXPECT_EQ(kv::platform::CurrentForms().SetThreadExecutionState, kv::platform::SystemForms().SetThreadExecutionState);
    // Without the control variable a program does not load the module of its folder.
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    EXPECT_FALSE(kv::platform::LoadEmulatedPlatformForProgram());
    EXPECT_EQ(GetModuleHandleW(KV_PLATFORM_EMU_MODULE), nullptr);

    // With it, the program loads the module from its own folder, and the seams switch.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvpe_load_" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str());
    ASSERT_TRUE(kv::platform::LoadEmulatedPlatformForProgram());
    ASSERT_NE(GetModuleHandleW(KV_PLATFORM_EMU_MODULE), nullptr);
    ASSERT_NE(kv::platform::EmulatedForms(), nullptr);
    EXPECT_NE(&kv::platform::CurrentClock(), &kv::platform::SystemClock());
    EXPECT_NE(&kv::platform::CurrentSpooler(), &kv::platform::SystemSpooler());
    EXPECT_NE(&kv::platform::CurrentUsbDeviceList(), &kv::platform::SystemUsbDeviceList());
    EXPECT_NE(&kv::platform::CurrentPrinterChangeNotifier(), &kv::platform::SystemPrinterChangeNotifier());
    EXPECT_NE(kv::platform::CurrentForms().SetThreadExecutionState, kv::platform::SystemForms().SetThreadExecutionState);
    // The emulated execution state is recorded, not sent to the system.
    EXPECT_NE(kv::platform::SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), 0u);
    // A test's own clock still takes precedence over the module's.
    kv::platform::ManualClock manual;
    {
        kv::platform::ScopedClock scoped(manual);
        EXPECT_EQ(&kv::platform::CurrentClock(), &manual);
    }
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
}

}  // namespace
