#include "driver/statusmonitor/ordering/TrayIconStartup.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/ordering/TargetKeys.h"
#include "driver/statusmonitor/ordering/TrayIconEntry.h"
#include "driver/statusmonitor/programs/common/SetupRules.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <cwchar>
#include <string>
#include <vector>

// The status module's own export (this library is linked into the module).
extern "C" int WINAPI PrSetRegDefaultValue(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                           LPCWSTR profile);

namespace {

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr size_t kKeyPathMax = 259;

std::wstring Text(const wchar_t* s) { return s != nullptr ? s : L""; }

// A value of the driver key, read from the printer's DAT registry template; empty when the key
// path passes 259 characters or the value is missing.
CStmString DriverKeyValue(const wchar_t* driver, const wchar_t* printer, const wchar_t* value) {
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + Text(driver);
    if (driver == nullptr || key.size() > kKeyPathMax || printer == nullptr || *printer == 0) return CStmString();
    CDatReader reader;
    return reader.GetPrivateRegString(printer, key.c_str(), value);
}

// PRINTER_INFO_2 of an open printer (size query, then the data); empty on failure.
std::vector<BYTE> PrinterInfo2(HANDLE printer) {
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    spooler.GetPrinter(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed, 0);
    if (!spooler.GetPrinter(printer, 2, buffer.data(), needed, &needed)) return {};
    return buffer;
}

const PRINTER_INFO_2W* Info2(const std::vector<BYTE>& buffer) {
    return buffer.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
}

}  // namespace

bool IsWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (kernel == nullptr) return false;
    auto query = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow = FALSE;
    return query != nullptr && query(GetCurrentProcess(), &wow) && wow;
}

bool GetModelID(const wchar_t* driver, CStmString& model, const wchar_t* printer) {
    model = DriverKeyValue(driver, printer, L"ModelID");
    return !model.IsEmpty();
}

bool GetIconPath(const wchar_t* driver, CStmString& path, const wchar_t* printer, const wchar_t* model) {
    path = CStmString();
    if (DriverKeyValue(driver, printer, kStmTrayProgramValue).IsEmpty()) return false;
    wchar_t file[kStmPathChars] = {};
    if (!GetDriverFilePath(file, kStmTrayProgramValue, kStmTrayProgramDefault, driver, model, printer) || file[0] == 0)
        return false;
    path = file;
    return true;
}

bool IsMyTargetPrinter(const wchar_t* printer, int /*kind*/) {
    CStmTrace trace(L"IsMyTargetPrinter");
    wchar_t driver[kStmPathChars] = {};
    if (!GetPrinterDriverName(printer, driver, kStmPathChars)) return false;
    const CStmString launcher = DriverKeyValue(driver, printer, L"DepExe");
    if (launcher.IsEmpty()) {
        trace.Trace(L"can't open resigtry. (V_RUN)\n");
        return false;
    }
    wchar_t running[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, running, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        trace.Trace(L"can't get module name.\n");
        return false;
    }
    if (_wcsicmp(launcher, running) != 0) {
        trace.Trace(L"can't match module name.\n");
        return false;
    }
    return true;
}

bool GetTrayIconInfo(const wchar_t* printer, DWORD* setting) {
    CStmTrace trace(L"GetTrayIconInfo");
    CStmRegKey list(HKEY_CURRENT_USER, kLocalTargetList, false, KEY_READ);
    if (!list.IsOpen()) {
        trace.Trace(L"can't open registry. (HKEY_CURRENT_USER\\LPRINTER_KEY)\n");
        return false;
    }
    for (DWORD i = 0;; ++i) {
        const CStmString entry = list.EnumKey(i);
        if (entry.IsEmpty()) return false;
        const std::wstring path = std::wstring(kLocalTargetList) + L"\\" + entry.c_str();
        CStmRegKey key(HKEY_CURRENT_USER, path.c_str(), false, KEY_READ);
        if (!key.IsOpen()) continue;
        if (printer == nullptr || _wcsicmp(key.GetString(L"Name", L"", 520), printer) != 0) continue;
        DWORD value = 0, type = 0, size = sizeof(value);
        if (RegQueryValueExW(key.Handle(), L"TrayIconEnable", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD) {
            trace.Trace(L"failed GetNumeric2(TRAY_ICON_EBL_VAL).\n");
            continue;
        }
        if (setting != nullptr) *setting = value;
        return true;
    }
}

void RegStartupEntry(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model) {
    CStmTrace trace(L"RegStartupEntry");
    const bool local = printer != nullptr && *printer != 0;
    const wchar_t* owner = local ? printer : port;
    DelOldIconRegFile(HKEY_CURRENT_USER, kRunKey, owner);
    CStmString program;
    GetIconPath(driver, program, printer, model);
    wchar_t target[kTargetPathChars] = {};
    if (owner == nullptr || GetTargetPrnKey(owner, !local, target, kTargetPathChars) != 0) {
        trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        return;
    }
    const std::wstring name = TrayRunValueName(target);
    // No entry for an unknown program or one that does not fit (it would start nothing).
    const std::wstring data = TrayStartupEntryData(program.c_str(), name, Text(model));
    if (data.empty()) return;
    CStmRegKey run;
    run.Create(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS | (IsWow64() ? KEY_WOW64_64KEY : 0));
    if (run.IsOpen()) run.SetString(name.c_str(), data.c_str());
}

void CheckInkOrderReg(const wchar_t* driver) {
    CStmTrace trace(L"CheckInkOrderReg");
    const std::wstring path = L"software\\Norda\\" + Text(driver) + L" IO_URL";
    if (driver == nullptr || path.size() > kKeyPathMax) return;
    if (kv::platform::UniqueHKey key;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS) {
        trace.Trace(L"Key is found.\n");
        return;
    }
    auto layered = [&] {
        CVantryRegKey k;
        return k.Open(path.c_str(), KEY_READ);
    };
    if (layered()) return;
    for (int round = 1; round <= 3; ++round) {
        trace.Trace(L"Wait 1000ms x %d.\n", round);
        kv::platform::SleepMs(1000);
        if (layered()) return;
    }
}

CStmString GetRealFriendlyName(const wchar_t* name) {
    CStmTrace trace(L"GetRealFriendlyName");
    CStmString result;
    if (name == nullptr) return result;
    bool fromInfo = false;
    {
        CQyOpenPrinter guard;
        HANDLE printer = nullptr;
        if (guard.QyOpenPrinter(name, &printer, nullptr) == 1) {
            const std::vector<BYTE> info = PrinterInfo2(printer);
            if (const PRINTER_INFO_2W* p2 = Info2(info); p2 != nullptr && p2->pPrinterName != nullptr) {
                result = p2->pPrinterName;
                fromInfo = true;
            } else {
                trace.Trace(L"Error GetPrinter, LastError = %d\n", static_cast<int>(GetLastError()));
            }
            DWORD size = 0;
            ConvertClusterPrinterName(printer, name, nullptr, &size);
            if (size > 0) {
                std::vector<wchar_t> revised(size / sizeof(wchar_t) + 1, 0);
                if (ConvertClusterPrinterName(printer, name, revised.data(), &size) != 0 && revised[0] != 0)
                    result = revised.data();
            }
            guard.QyClosePrinter(printer);
        } else {
            trace.Trace(L"Error QyOpenPrinter, LastError = %d\n", static_cast<int>(GetLastError()));
        }
    }
    if (!fromInfo) {
        const wchar_t* slash = std::wcsrchr(name, L'\\');
        std::wstring last = slash != nullptr ? slash + 1 : name;
        if (const kv::platform::SpoolerPrinter printer(last.c_str(), PRINTER_ACCESS_USE); printer) {
            const std::vector<BYTE> info = PrinterInfo2(printer.get());
            if (const PRINTER_INFO_2W* p2 = Info2(info); p2 != nullptr && p2->pPrinterName != nullptr)
                result = p2->pPrinterName;
        }
    }
    return result;
}

int Execute(const wchar_t* program, const wchar_t* options) {
    CStmTrace trace(L"Execute");
    kv::platform::LaunchRequest request;
    request.file = Text(program);  // started by its path as a file: a blank in a folder splits nothing
    request.parameters = Text(options);
    DWORD error = 0;
    kv::platform::UniqueHandle process = kv::platform::Launch(request, &error);
    if (!process) return 0;
    trace.Trace(L"success execute.\n");
    return 1;
}

int ExecuteIcon(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, DWORD traySetting) {
    CStmTrace trace(L"ExecuteIcon");
    const std::wstring text = TrayStartParamText(Text(printer), Text(model), traySetting == 0);
    CTempFile file;
    DWORD written = 0;
    // A file that cannot be written is not reported: the tray program is started all the same.
    file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written);
    const std::wstring fileName = Text(file.Name());
    file.CloseHandle();
    CStmString program;
    if (!GetIconPath(driver, program, printer, model)) {
        trace.Trace(L"can't get icon path.\n");
        return 0;
    }
    return Execute(program, (L"/FU \"" + fileName + L"\"").c_str());
}

int CreateDefaultRegistry(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port) {
    CStmTrace trace(L"CreateDefaultRegistry");
    DeleteInvalidTargetPrnKeys();
    wchar_t path[kTargetPathChars] = {};
    if (CreateMonitoringReg(printer, path, kTargetPathChars) < 0) {
        trace.Trace(L"failed CreateMonitoringReg().\n");
        return 0;
    }
    wchar_t profile[kStmPathChars] = {};
    if (!GetProfilePath(profile, driver, model, printer) || profile[0] == 0) return 0;
    PrSetRegDefaultValue(printer, driver, port, model, profile);
    return 1;
}

int StartCallingIcon(const wchar_t* printer, const wchar_t* driver, const wchar_t* model) {
    CStmTrace trace(L"StartCallingIcon");
    CStmString target;
    if (printer != nullptr && *printer != 0) {
        const std::wstring split = SplitPrinterFriendlyName(printer);
        const CStmString real = GetRealFriendlyName(split.c_str());
        target = real.IsEmpty() ? CStmString(split.c_str()) : real;
    }
    CStmString modelId(Text(model).c_str());
    if (modelId.IsEmpty() && !GetModelID(driver, modelId, target)) {
        trace.Trace(L"invalid /M parameter.\n");
        return 0;
    }
    auto& spooler = kv::platform::CurrentSpooler();
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    spooler.EnumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed > 0 ? needed : 1, 0);
    if (needed == 0 || !spooler.EnumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) count = 0;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& p = printers[i];
        if (p.pPrinterName == nullptr || p.pDriverName == nullptr || driver == nullptr || _wcsicmp(p.pDriverName, driver) != 0)
            continue;
        if (!IsMyTargetPrinter(p.pPrinterName, 1)) continue;
        if (!target.IsEmpty() && _wcsicmp(target, p.pPrinterName) != 0) continue;
        DWORD tray = 0;
        if (!GetTrayIconInfo(p.pPrinterName, &tray)) {
            CreateDefaultRegistry(p.pPrinterName, driver, modelId, p.pPortName);
            if (!GetTrayIconInfo(p.pPrinterName, &tray)) {
                trace.Trace(L"faild get trayicon info. \n");
                return 0;
            }
        }
        RegStartupEntry(p.pPrinterName, driver, p.pPortName, modelId);
        CheckInkOrderReg(driver);
        ExecuteIcon(p.pPrinterName, driver, modelId, tray);
    }
    return 1;
}
