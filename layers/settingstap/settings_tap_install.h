// Puts the settings-API tap in the settings module's place in a driver folder for as long as the
// object lives, and the driver's own settings module back when it goes: the callers load the
// module by its fixed name there, so the tap has to stand at that path while a test counts the
// calls or fails one of them.
#pragma once

#include "layers/driverinstall/driver_install.h"
#include "layers/settingstap/settings_tap_control.h"

#include <string>

namespace kv::layers {

class SettingsTapInstall {
public:
    // `modulePath`: the settings module's path in the driver folder; `programFolder` (ending in a
    // backslash) holds the tap and the driver's settings module, `settingsModule` its file name.
    SettingsTapInstall(std::wstring modulePath, std::wstring programFolder, std::wstring settingsModule)
        : m_path(std::move(modulePath)), m_program(std::move(programFolder)), m_module(std::move(settingsModule))
    {
        m_ok = InstallFile(m_program + kSettingsTapFile, m_path);
    }
    ~SettingsTapInstall()
    {
        if (m_ok) InstallFile(m_program + m_module, m_path);
    }
    SettingsTapInstall(const SettingsTapInstall&) = delete;
    SettingsTapInstall& operator=(const SettingsTapInstall&) = delete;

    bool Ok() const { return m_ok; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path, m_program, m_module;
    bool m_ok = false;
};

}  // namespace kv::layers
