#include "driver/statusmonitor/programs/marlisk/IconCommands.h"

#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/handles.h"

#include <winspool.h>

#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool StartsNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

void RestartFrom(HKEY root) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey run(raw);
    for (DWORD index = 0;; ++index) {
        wchar_t name[261] = {};
        DWORD nameChars = 261, type = 0, dataBytes = 1040;
        std::vector<wchar_t> data(521, 0);
        const LONG r = RegEnumValueW(run.get(), index, name, &nameChars, nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        CQyOpenPrinter guard;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (guard.QyOpenPrinter(name, &printer, &defaults) != 1) continue;
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed > 0 ? needed : 1);
        std::wstring driver, printerName;
        if (needed > 0 && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
            const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
            if (p2->pDriverName != nullptr) driver = p2->pDriverName;
            if (p2->pPrinterName != nullptr) printerName = p2->pPrinterName;
        }
        guard.QyClosePrinter(printer);
        if (driver.empty()) continue;
        const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driver;
        std::wstring model;
        if (root == HKEY_CURRENT_USER) {
            CDatReader reader;
            model = reader.GetPrivateRegStringByDriver(driver.c_str(), key.c_str(), L"ModelID").c_str();
        } else {
            wchar_t value[261] = {};
            DWORD bytes = sizeof(value) - sizeof(wchar_t), valueType = 0;
            HKEY driverKey = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &driverKey) == ERROR_SUCCESS) {
                kv::platform::UniqueHKey owner(driverKey);
                if (RegQueryValueExW(driverKey, L"ModelID", nullptr, &valueType, reinterpret_cast<BYTE*>(value), &bytes) ==
                        ERROR_SUCCESS &&
                    valueType == REG_SZ)
                    model = value;
            }
        }
        if (model.empty()) continue;
        const std::wstring program = TrayIconProgramPath(driver.c_str(), model.c_str(), printerName.c_str());
        const std::wstring command = data.data();
        if (!program.empty() && RunValueStartsProgram(command, program) && !StmStartCommandLine(command))
            StmRunLog().Text(L"Error CreateProcess");
    }
}

}  // namespace

std::wstring TrayIconProgramPath(const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    wchar_t path[kStmPathChars] = {};
    if (!GetDriverFilePath(path, kStmTrayProgramValue, kStmTrayProgramDefault, driver, model, printer)) return std::wstring();
    return FileExists(path) ? std::wstring(path) : std::wstring();
}

std::wstring IconRemoveText(const wchar_t* printer, const wchar_t* model) {
    const std::wstring p = printer != nullptr ? printer : L"", m = model != nullptr ? model : L"";
    return L"/P" + std::to_wstring(p.size() + 1) + L" \"" + p + L"\"\n/M" + std::to_wstring(m.size() + 1) + L" \"" + m +
           L"\"\n/R";
}

bool RunValueStartsProgram(const std::wstring& data, const std::wstring& program) {
    if (StartsNoCase(data, program)) return true;
    return !data.empty() && data[0] == L'"' && StartsNoCase(data.substr(1), program);
}

int IconRemove(const CStmParam& param) {
    const std::wstring program = TrayIconProgramPath(param.m_strDriver, param.m_strModelId, param.m_strPrinter);
    if (program.empty()) return -1;
    std::wstring text = IconRemoveText(param.m_strPrinter, param.m_strModelId);
    CTempFile file;
    DWORD written = 0;
    if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written) || file.Name() == nullptr)
        return 0;
    const std::wstring command = StmQuoted(program) + L" /FU \"" + file.Name() + L"\"";
    if (!StmStartCommandLine(command)) {
        StmRunLog().Text(L"Error CreateProcess");
        file.Delete();
        return 0;
    }
    return 1;
}

void IconRestartCurrentUser() { RestartFrom(HKEY_CURRENT_USER); }
void IconRestartLocalMachine() { RestartFrom(HKEY_LOCAL_MACHINE); }
