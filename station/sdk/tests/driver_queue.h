// The KV470 driver as the print tests install it: the driver (configuration module, model data)
// under a driver name of this process with a queue of its own, and its settings module (QYSET64 /
// QYSET32) beside the configuration module, where the SDK loads it. An emulator's queue of the
// same name then takes the queue over (it keeps the driver and gets the emulator's library).
//
// Shared by the SDK's print fixture and the SDK library's own test (Ashgrove.dll by name).
#pragma once

#include "layers/driverinstall/driver_install.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sdktest {

// The file names of this build's driver modules (beside the test program).
extern const wchar_t* const kKv470ConfigModule;  // Tavisk64.dll / Tavisk32.dll
extern const wchar_t* const kKv470SettingsModule;  // QYSET64.dll / QYSET32.dll
extern const wchar_t* const kKv470ResourceModule;  // Taviskres32.dll, in both builds
extern const wchar_t* const kKv470CommonUtility;   // Oakridge.dll

// The folder of this program, ending in a backslash.
std::wstring ProgramFolder();

// The name the KV470's standard driver is installed under. A DEVMODE counts as the driver's own
// only when it names the driver it is handed to, and the print manager names this driver in the
// DEVMODEs it converts.
extern const wchar_t* const kKv470StandardDriver;  // "Quintara KV470"

// The KV470 driver installed with a queue of its own (nothing when `install` is false), under
// `driverName` or, when that is empty, a driver name of this process. The queue is `queueName`
// or, when that is empty, a queue name of this process. The queue and then the driver are
// deleted when the object goes, the driver only when no queue of the prefix uses it any more
// (another program's, under the shared standard driver's name); the emulator's queue that took
// the queue over must go first.
class Kv470DriverQueue {
public:
    explicit Kv470DriverQueue(bool install = true, const std::wstring& driverName = std::wstring(),
                              const std::wstring& queueName = std::wstring());
    ~Kv470DriverQueue();
    Kv470DriverQueue(const Kv470DriverQueue&) = delete;
    Kv470DriverQueue& operator=(const Kv470DriverQueue&) = delete;

    // The driver and its queue are installed; the settings module, the UI resource module and the
    // common utility module are beside the driver.
    bool Ok() const { return m_install && m_install->Ok() && m_settingsApi && m_resources; }
    // What failed (empty when Ok()).
    std::string Error() const;
    std::wstring QueueName() const { return m_install ? m_install->QueueName() : std::wstring(); }
    std::wstring DriverName() const { return m_install ? m_install->DriverName() : std::wstring(); }
    // The settings module of the driver, where the SDK looks for it.
    std::wstring SettingsModulePath() const
    {
        return m_install ? m_install->DriverFolder() + kKv470SettingsModule : std::wstring();
    }

protected:
    std::unique_ptr<kv::layers::DriverInstall> m_install;
    bool m_settingsApi = false;  // the settings module put beside the configuration module
    bool m_resources = false;    // the UI resource and common utility modules put beside it
    std::wstring m_failure;      // why a module could not be put beside it
};

// Whether a loaded settings module is the settings-API tap (it exports its controls, such as
// SettingsTapReset), left in the driver's module's place, rather than the driver's module.
bool IsSettingsTap(HMODULE settingsModule);

// The queue's DEVMODE as the settings module gives it to a caller of its own: an instance bound
// to the queue, its media item set to `media` unless that is 0, its DEVMODE read back (empty on
// failure, also when the module refuses the media).
std::vector<uint8_t> ModuleDevmode(HMODULE settingsModule, const std::wstring& queue, int32_t media = 0);

}  // namespace sdktest
