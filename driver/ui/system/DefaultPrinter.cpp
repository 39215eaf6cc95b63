#include "driver/ui/system/DefaultPrinter.h"

#include "platform/console_session.h"
#include "platform/handles.h"

namespace kv::driversystem {

namespace {

constexpr wchar_t kDevicesKey[] = L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
constexpr wchar_t kWindowsKey[] = L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr DWORD kDeviceBytes = 520;

std::wstring PreInstallKey(const std::wstring& driverName) { return L"SOFTWARE\\Norda\\PreInstall\\" + driverName; }

// The driver's "DefaultPrinter" value, read directly (never through the registry-service module).
bool ReadRegistryChoice(const std::wstring& driverName, DWORD& value) {
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_LOCAL_MACHINE, PreInstallKey(driverName).c_str(), L"DefaultPrinter", RRF_RT_REG_DWORD,
                        nullptr, &value, &size) == ERROR_SUCCESS;
}

void WriteRegistryChoice(const std::wstring& driverName, DWORD value) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PreInstallKey(driverName).c_str(), 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
    platform::UniqueHKey key(raw);
    RegSetValueExW(key.get(), L"DefaultPrinter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Where the choice is kept: the application-interface file when it answers, else the registry.
enum class ChoiceSource { None, File, Registry };

ChoiceSource ReadChoice(driverui::CData& data, const std::wstring& driverName, int& value) {
    if (data.Registry().GetPreInstallDefaultPrinter(&value) == 0) return ChoiceSource::File;
    DWORD stored = 0;
    if (ReadRegistryChoice(driverName, stored)) {
        value = static_cast<int>(stored);
        return ChoiceSource::Registry;
    }
    return ChoiceSource::None;
}

void WriteChoice(driverui::CData& data, const std::wstring& driverName, ChoiceSource source, int value) {
    if (source == ChoiceSource::File) data.Registry().SetPreInstallDefaultPrinter(value);
    else if (source == ChoiceSource::Registry) WriteRegistryChoice(driverName, static_cast<DWORD>(value));
}

}  // namespace

int GetConsoleUserSid(std::wstring& sid) { return platform::ConsoleUserSid(sid) ? 1 : 0; }

int BuildUserDeviceValue(const std::wstring& printerName, const std::wstring& sid, std::wstring& out) {
    if (printerName.empty() || sid.empty()) return 0;
    std::wstring name = printerName.substr(printerName.find_last_of(L'\\') == std::wstring::npos
                                               ? 0
                                               : printerName.find_last_of(L'\\') + 1);
    name = name.substr(0, name.find(L','));
    wchar_t port[kDeviceBytes / sizeof(wchar_t)] = {};
    DWORD size = sizeof port;
    if (RegGetValueW(HKEY_USERS, (sid + kDevicesKey).c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, port, &size) !=
        ERROR_SUCCESS)
        return 0;
    std::wstring device = printerName + L"," + port;
    if ((device.size() + 1) * sizeof(wchar_t) > kDeviceBytes) return 0;
    out = std::move(device);
    return 1;
}

int SetConsoleUserDefaultPrinter(const std::wstring& printerName) {
    std::wstring sid;
    if (!GetConsoleUserSid(sid)) return platform::SetCallerDefaultPrinter(printerName.c_str()) ? 1 : 0;
    std::wstring device;
    if (!BuildUserDeviceValue(printerName, sid, device)) return 0;
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_USERS, (sid + kWindowsKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    platform::UniqueHKey key(raw);
    return RegSetValueExW(key.get(), L"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                          static_cast<DWORD>((device.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS
               ? 1
               : 0;
}

int GetConsoleUserLocaleInfo(LCTYPE type, wchar_t* buffer, int chars) {
    return platform::ConsoleUserLocaleInfo(type, buffer, chars);
}

void ApplyDefaultPrinterOnInstall(driverui::CData& data, const std::wstring& printerName, const std::wstring& driverName) {
    int choice = 0;
    const ChoiceSource source = ReadChoice(data, driverName, choice);
    if (source == ChoiceSource::None || choice != 1) return;
    if (SetConsoleUserDefaultPrinter(printerName)) WriteChoice(data, driverName, source, 0);
}

void ReArmDefaultPrinterOnDelete(driverui::CData& data, const std::wstring& driverName) {
    int choice = 1;
    const ChoiceSource source = ReadChoice(data, driverName, choice);
    if (source != ChoiceSource::None && choice == 0) WriteChoice(data, driverName, source, 1);
}

}  // namespace kv::driversystem
