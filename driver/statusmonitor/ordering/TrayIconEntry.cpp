#include "driver/statusmonitor/ordering/TrayIconEntry.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kListPrefix[] = L"Software\\Norda\\Ulvex\\STMData\\";
constexpr size_t kCommandMax = 520;

std::wstring TrayProgram(const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    wchar_t path[MAX_PATH] = {};
    if (!GetDriverFilePath(path, kStmTrayProgramValue, kStmTrayProgramDefault, driver, model, printer)) return {};
    return path;
}

std::wstring Quote(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

std::wstring TrayRunValueName(const wchar_t* target) {
    std::wstring path = target != nullptr ? target : L"";
    const size_t n = std::wcslen(kListPrefix);
    if (path.size() >= n && _wcsnicmp(path.c_str(), kListPrefix, n) == 0) path.erase(0, n);
    return path;
}

bool LaunchTrayIcon(int enable, const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model) {
    const std::wstring program = TrayProgram(driver, model, printer);
    if (program.empty()) return false;
    CStmParam param;
    param.m_strPrinter = printer;
    param.m_strPort = port;
    param.m_strModelId = model;
    param.m_bR = enable == 0 ? 1 : 0;
    std::wstring line;
    bool written = false;
    std::wstring file;
    if (param.CreateParamFileName()) {
        file = std::wstring(param.m_strTempFolder.c_str()) + param.m_strParamFile.c_str();
        written = param.WriteParamFile();
        if (!written) param.DeleteParamFile(param.m_strParamFile);
    }
    if (written) {
        line = ParamFileCommandLine(program.c_str(), file.c_str());
    } else {
        const std::wstring p = printer != nullptr ? printer : L"", o = port != nullptr ? port : L"";
        line = Quote(program) + L" /P" + std::to_wstring(p.size()) + L" \"" + p + L"\" /O" + std::to_wstring(o.size()) +
               L" \"" + o + L"\" /M \"" + (model != nullptr ? model : L"") + L"\" " + (enable == 0 ? L" /R" : L"");
    }
    if (line.size() > kCommandMax || !StartProcess(line.c_str())) {
        if (written) param.DeleteParamFile(param.m_strParamFile);
        return false;
    }
    return true;
}

int SetTrayIconRunEntry(int enable, const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                        const wchar_t* model) {
    const bool local = printer != nullptr && *printer != 0;
    const wchar_t* entry = local ? printer : port;
    DelOldIconRegFile(HKEY_CURRENT_USER, kRunKey, entry);
    CStmRegKey run;
    run.Create(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS);  // true only when new
    if (!run.IsOpen()) return 1;
    if (entry != nullptr) RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, entry);
    wchar_t target[MAX_PATH] = {};
    if (GetTargetPrnKey(entry, !local, target, MAX_PATH) != 0) return 1;
    const std::wstring name = TrayRunValueName(target);
    if (enable == 1) {
        // The program path quoted, so a folder with blanks starts the program it names.
        std::wstring value = Quote(TrayProgram(driver, model, printer)) + L" /QYT \"" + name + L"\" /M \"" +
                             (model != nullptr ? model : L"") + L"\" /EF \"HKCU\"";
        if (value.size() > kCommandMax) value.clear();
        run.SetString(name.c_str(), value.c_str());
    } else if (!run.GetString(name.c_str(), L"").IsEmpty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    }
    return 1;
}
