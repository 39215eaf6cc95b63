// The spooler's printer events of the driver configuration module: a queue initialised or
// connected gets its printer data and driver registry items, the two switch values copied to it
// and the status-monitor switch synchronised; a deleted one loses its cached device strings.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/system/CAUDFWrapper.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/DefaultPrinter.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/MonitorLaunch.h"
#include "driver/ui/system/PrinterEvents.h"
#include "driver/ui/system/PrinterPrograms.h"
#include "driver/ui/system/SpoolerInfo.h"
#include "platform/handles.h"
#include "platform/spooler.h"

using kv::driverui::CData;
using kv::modeldata::RegView;

namespace kv::driversystem {

namespace {

constexpr wchar_t kDriverDataKey[] = L"PrinterDriverData";
constexpr DWORD kSectionChars = 32768;

std::wstring DriverDataFile(HANDLE printer) {
    const std::vector<BYTE> info = ReadDriverInfo2(printer);
    const auto* d2 = info.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    return d2 && d2->pDataFile ? std::wstring(d2->pDataFile) : std::wstring();
}

bool ItemMissing(modeldata::CReg& reg, std::uint16_t item) {
    std::vector<std::uint8_t> bytes;
    return reg.GetItem(item, bytes) != 0 || bytes.size() < 2;
}

void WriteDwordData(HANDLE printer, const wchar_t* value, DWORD data) {
    platform::CurrentSpooler().SetPrinterDataEx(printer, kDriverDataKey, value, REG_DWORD, reinterpret_cast<LPBYTE>(&data),
                                                sizeof data);
}

}  // namespace

// ---- CInitRegCopy ---------------------------------------------------------------------------

const CInitRegCopy::Row CInitRegCopy::kRows[2] = {{L"QY_DISABLE_UPDATE", REG_DWORD}, {L"QY_DISABLE_STMFUNC", REG_BINARY}};

int CInitRegCopy::Init(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (info.empty()) return 0;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!p2->pPrinterName || !p2->pDriverName) return 0;
    m_source = printer;
    m_printer.assign(p2->pPrinterName, std::min<std::size_t>(wcslen(p2->pPrinterName), MAX_PATH - 1));
    m_driver.assign(p2->pDriverName, std::min<std::size_t>(wcslen(p2->pDriverName), MAX_PATH - 1));
    m_target = platform::SpoolerPrinter(m_printer.c_str(), PRINTER_ALL_ACCESS);
    return m_target ? 1 : 0;
}

bool CInitRegCopy::ReadPrinterValue(const Row& row, std::vector<BYTE>& value) const {
    value.assign(520, 0);
    DWORD type = 0, needed = 0;
    if (platform::CurrentSpooler().GetPrinterDataEx(m_source, kDriverDataKey, row.name, &type, value.data(),
                                                    static_cast<DWORD>(value.size()), &needed) != ERROR_SUCCESS ||
        type != row.type) {
        return false;
    }
    value.resize(needed);
    return true;
}

bool CInitRegCopy::ReadDriverKeyValue(const Row& row, std::vector<BYTE>& value) const {
    const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + m_driver;
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    platform::UniqueHKey k(raw);
    DWORD type = 0, size = row.type == REG_DWORD ? 4 : 0;
    if (row.type != REG_DWORD &&
        (RegQueryValueExW(k.get(), row.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size >= 520))
        return false;
    value.assign(size, 0);
    if (RegQueryValueExW(k.get(), row.name, nullptr, &type, value.data(), &size) != ERROR_SUCCESS) return false;
    value.resize(size);
    return true;
}

BOOL CInitRegCopy::CopyValues() {
    if (!m_target) return FALSE;
    bool copied = false;
    for (const Row& row : kRows) {
        std::vector<BYTE> value;
        if (!ReadPrinterValue(row, value) && !ReadDriverKeyValue(row, value)) continue;
        if (m_target.spooler().SetPrinterDataEx(m_target.get(), kDriverDataKey, row.name, row.type, value.data(),
                                                static_cast<DWORD>(value.size())) != ERROR_SUCCESS)
            return FALSE;
        copied = true;
    }
    return copied ? TRUE : FALSE;
}

DWORD CInitRegCopy::GetDisableUpdate() const {
    std::vector<BYTE> value;
    if ((ReadPrinterValue(kRows[0], value) || ReadDriverKeyValue(kRows[0], value)) && value.size() == 4)
        return *reinterpret_cast<const DWORD*>(value.data());
    return 0;
}

// ---- the steps of the events ------------------------------------------------------------------

int CopyDriverDataToPrinter(HANDLE printer) {
    const std::wstring file = DriverDataFile(printer);
    if (file.empty()) return 0;
    std::vector<wchar_t> section(kSectionChars, L'\0');
    const DWORD n = GetPrivateProfileSectionW(kDriverDataKey, section.data(), kSectionChars, file.c_str());
    if (n == kSectionChars - 2) {
        // A section that does not fit is logged and skipped: the spooler has no one to show a
        // message box to.
        KV_DRV_LOG_W(1, "CopyDriverDataToPrinter", L"The size of a section exceeded 32KByte(s).");
        return 0;
    }
    if (n == 0 || std::wstring(section.data()) == L"Error") return 0;
    int result = 1;
    for (const wchar_t* entry = section.data(); *entry; entry += wcslen(entry) + 1) {
        const wchar_t* equals = wcschr(entry, L'=');
        if (!equals || equals == entry) continue;
        const std::wstring key(entry, equals);
        const std::wstring value(equals + 1);
        result = platform::CurrentSpooler().SetPrinterDataEx(
                     printer, kDriverDataKey, key.c_str(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(value.c_str())),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS
                     ? 1
                     : 0;
    }
    return result;
}

int DeleteTempPathItems(CData& data) {
    modeldata::CReg& reg = data.Registry();
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t item : {std::uint16_t{103}, std::uint16_t{105}}) {
        if (reg.GetItem(item, bytes) == 0) {
            reg.DeleteItem(item, RegView::Both);
        }
    }
    return 1;
}

int InitDriverRegistryKey(CData& data) {
    modeldata::CReg& reg = data.Registry();
    reg.CreatePortKey(reg.KeyPath(0), 100, RegView::Both);
    if (ItemMissing(reg, 105)) {
        modeldata::Text folder;  // made, and stored as item 105, by the reader of the driver's files
        data.Flnx().GetDataFilesFolder(folder);
    }
    return 1;
}

int StoreApfParamFile(const std::wstring& dataFile, CData& data) {
    wchar_t name[MAX_PATH] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"APFRES", L"Error", name, MAX_PATH, dataFile.c_str());
    const std::size_t slash = dataFile.find_last_of(L"\\/");
    if (name[0] == 0 || std::wstring(name) == L"Error" || slash == std::wstring::npos) return 0;
    const std::wstring file(name);
    const std::wstring path = file.find_first_of(L"\\/") == std::wstring::npos ? dataFile.substr(0, slash + 1) + file : file;
    if (path.size() >= MAX_PATH) return 0;
    return data.Registry().SetItemString(126, modeldata::Text(path.begin(), path.end()), RegView::Both) == 0 ? 1 : 0;
}

void CallRegistryServiceAccessCheck(const std::wstring& dataFile) {
    CAUDFWrapper service;
    if (dataFile.empty() || FAILED(service.LoadModule(dataFile.c_str())) || !service.HasAccessCheck()) return;
    DWORD first = 0, second = 0;
    service.CheckAccess(KEY_WRITE, &first, &second);
}

int InitializePrinterSettings(HANDLE printer, bool full) {
    std::unique_ptr<CData> data = MakeSettings(printer, nullptr, true);
    const std::wstring dataFile = DriverDataFile(printer);
    if (!data || dataFile.empty()) return 0;
    modeldata::CReg& reg = data->Registry();
    InitDriverRegistryKey(*data);
    StoreApfParamFile(dataFile, *data);
    if (data->HasCapability(0x20)) WriteDwordData(printer, L"CBT Enable", 1);
    if (data->HasCapability3(0x18) || data->HasCapability3(0x60)) {
        const std::uint32_t platen = (data->HasCapability3(0x10) ? 1u : 0u) | (data->HasCapability3(0x40) ? 2u : 0u);
        reg.SetItemDword(121, platen, RegView::Both);
    }
    if (data->HasCapability5(0x30) && ItemMissing(reg, 115))
        reg.SetItemDword(115, data->HasCapability5(0x20) ? 1u : 0u, RegView::Both);
    if (data->HasDuplexKind(2) || data->HasDuplexKind(3))
        reg.SetItemDword(265, data->HasCapability2(0x20) || data->HasCapability2(0x80000) ? 1u : 0u, RegView::Both);
    if (ItemMissing(reg, 266)) reg.SetItemDword(266, 1, RegView::Both);
    if (data->HasCapability2(0x20000)) WriteDwordData(printer, L"DeviceSupport", 1);
    if (full) {
        // The region applied again, the shortcuts made anew in the current language.
        WriteDwordData(printer, L"ActiveRegionInfo", 0);
        const std::vector<BYTE> info = ReadPrinterInfo2(printer);
        const auto* p2 = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        const std::wstring name = p2 && p2->pPrinterName ? p2->pPrinterName : L"";
        CQYMLManager language;
        if (!name.empty() && InitLanguageManager(language, printer, name.c_str())) {
            const bool remote = IsRemotePrinterName(name.c_str()) != 0;
            const bool regionApplied = language.UpdateInstalledRegion(remote ? 1 : 0) == S_OK;
            language.RemoveShortcuts();
            language.CleanUp();
            UpdateProgramShortcuts(language, printer, remote, regionApplied);
        }
        CopyDriverDataToPrinter(printer);
    }
    // The user-settings file and the watermark file loaded, or made when missing.
    data->EnsureUcfLoaded();
    data->EnsureWatLoaded();
    return 1;
}

bool InitLanguageManager(CQYMLManager& language, HANDLE printer, const wchar_t* printerName) {
    const std::vector<BYTE> info = ReadDriverInfo2(printer);
    const auto* d2 = info.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    if (!d2 || !d2->pName || !d2->pDataFile) return false;
    return SUCCEEDED(language.Initialize(d2->pName, d2->pDataFile, printerName, printer));
}

void UpdateProgramShortcuts(CQYMLManager& language, HANDLE printer, bool remote, bool regionApplied) {
    if (remote) {
        static constexpr int kRemoteSkips[] = {501, 502, 503};
        if (!regionApplied) language.CreateLangInformation();
        language.UpdateShortcuts(kRemoteSkips, 3);
        if (!regionApplied) WriteDwordData(printer, L"ActiveRegionInfo", 0);
        return;
    }
    static constexpr int kUpdateSkip[] = {501};
    CInitRegCopy copy;
    if (copy.Init(printer) && copy.GetDisableUpdate() != 0) language.UpdateShortcuts(kUpdateSkip, 1);
    else language.UpdateShortcuts(nullptr, 0);
}

int IsRemotePrinterName(const wchar_t* name) {
    if (!name || name[0] != L'\\' || name[1] != L'\\') return 0;
    const wchar_t* server = name + 2;
    const wchar_t* end = wcschr(server, L'\\');
    std::wstring serverName(server, end ? end : server + wcslen(server));
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(computer, &size)) return 1;
    std::wstring own(computer, size);
    CharUpperBuffW(serverName.data(), static_cast<DWORD>(serverName.size()));
    CharUpperBuffW(own.data(), static_cast<DWORD>(own.size()));
    return serverName != own ? 1 : 0;
}

unsigned GetRollWidthClass(unsigned width) {
    if (width == 0) return 0;
    if (width < 1623) return 1446;
    if (width < 1977) return 1800;
    if (width <= 2515) return 2154;
    if (width < 2927) return 2877;
    return 2976;
}

namespace {

// The queue of an event, opened with the access of that event alone (a connection reads only).
platform::SpoolerPrinter OpenForEvent(LPWSTR name, int event) {
    return platform::SpoolerPrinter(name, event == PRINTER_EVENT_ADD_CONNECTION ? 0x20002 : PRINTER_ALL_ACCESS);
}

// The queue's driver name (GetPrinterDriverW), never the DEVMODE's.
std::wstring QueueDriverName(HANDLE printer) {
    const std::vector<BYTE> info = ReadDriverInfo2(printer);
    const auto* d2 = info.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    return d2 && d2->pName ? std::wstring(d2->pName) : std::wstring();
}

// The install-default record's header values (a record of version 1), as the UI-registry
// defaults give them: the status-monitor switch, platen, item 127 and the automatic-bin media
// and size.
void ApplyInstallDefaultHeader(CData& data) {
    auto record = std::make_unique<driverui::InstallDefaultRecord>();
    if (!data.ReadDefaultDevMode(record.get()) || record->dwValid != 1) return;
    std::uint32_t words[7] = {};
    std::memcpy(words, record.get(), sizeof words);
    CData::StatusMonitorSettings settings{};
    settings.dwStmSetting = words[2];
    settings.dwPlatenSetting = words[3];
    settings.dwItem127 = words[4];
    settings.dwAutoBinDefMedia = words[5];
    settings.dwAutoBinDefSize = words[6];
    data.WriteStatusMonitorSetting(&settings);
}

// The common end of INITIALIZE and ADD_CONNECTION.
void FinishQueueEvent(CData& data, HANDLE printer, LPWSTR name) {
    data.RegisterElevationPolicy(1);
    data.RegisterElevationPolicy(2);
    ApplyInstallDefaultHeader(data);
    data.Registry().DeleteDeviceStringValues();
    data.RefreshDeviceString();
    RegisterTaskProgram(printer, name, 1);
}

void InitializeQueue(LPWSTR name, int event) {
    platform::SpoolerPrinter printer = OpenForEvent(name, event);
    if (!printer) return;
    std::unique_ptr<CData> data = MakeSettings(printer.get(), nullptr, true);
    if (!data) return;
    CInitRegCopy copy;
    if (copy.Init(printer.get())) copy.CopyValues();
    DWORD flags = 0, setting = 0;
    SyncSTMSetting(printer.get(), *data, &flags, &setting);
    CQYMLManager language;
    if (InitLanguageManager(language, printer.get(), name)) {
        const bool remote = IsRemotePrinterName(name) != 0;
        const bool regionApplied = language.UpdateInstalledRegion(remote ? 1 : 0) == S_OK;
        UpdateProgramShortcuts(language, printer.get(), remote, regionApplied);
    }
    DeleteTempPathItems(*data);
    InitializePrinterSettings(printer.get(), false);
    if (event == PRINTER_EVENT_INITIALIZE) CopyDriverDataToPrinter(printer.get());
    InstallStatusMonitor(printer.get(), name, *data, event == PRINTER_EVENT_ADD_CONNECTION);
    std::wstring programs;
    if (GetExeNameList(printer.get(), programs)) {
        RunStampProgram(printer.get(), programs);
        if (event == PRINTER_EVENT_INITIALIZE) RunSetupProgram(printer.get(), programs, name);
    }
    if (event == PRINTER_EVENT_INITIALIZE) {
        const std::wstring driver = QueueDriverName(printer.get());
        if (!driver.empty()) ApplyDefaultPrinterOnInstall(*data, name, driver);
    }
    CallRegistryServiceAccessCheck(DriverDataFile(printer.get()));
    FinishQueueEvent(*data, printer.get(), name);
}

}  // namespace

}  // namespace kv::driversystem

using namespace kv::driversystem;

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD /*flags*/, LPARAM param) {
    if (!printerName) return TRUE;
    switch (event) {
    case PRINTER_EVENT_INITIALIZE:
    case PRINTER_EVENT_ADD_CONNECTION:
        InitializeQueue(printerName, event);
        break;
    case PRINTER_EVENT_DELETE: {
        kv::platform::SpoolerPrinter printer = OpenForEvent(printerName, event);
        if (!printer) break;
        if (std::unique_ptr<CData> data = MakeSettings(printer.get(), nullptr, true)) {
            data->Registry().DeleteDeviceStringValues();
            const std::wstring driver = QueueDriverName(printer.get());
            if (!driver.empty()) ReArmDefaultPrinterOnDelete(*data, driver);
        }
        RegisterTaskProgram(printer.get(), printerName, 0);
        break;
    }
    case PRINTER_EVENT_ATTRIBUTES_CHANGED: {
        const auto* change = reinterpret_cast<const PrinterEventAttributes*>(param);
        if (!change) break;
        kv::platform::SpoolerPrinter printer = OpenForEvent(printerName, event);
        if (printer) {
            const bool was = (change->dwOldAttributes & PRINTER_ATTRIBUTE_SHARED) != 0;
            const bool now = (change->dwNewAttributes & PRINTER_ATTRIBUTE_SHARED) != 0;
            if (!was && now) RunSharedPrinterService(printer.get(), printerName, 1);
            if (was && !now) RunSharedPrinterService(printer.get(), printerName, 0);
        }
        OutputDebugStringW(L"[PRINTER_EVENT_ATTRIBUTES_CHANGED]:LEAVE");
        break;
    }
    default:
        break;
    }
    return TRUE;
}
