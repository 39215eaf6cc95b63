#include "driver/statusmonitor/ordering/InkMonitor.h"

#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/handles.h"

#include <string>

namespace {

// The pop-up's key below the printer's target key; empty when the printer has none.
std::wstring PopupKeyPath(const wchar_t* printer, int number) {
    wchar_t target[MAX_PATH] = {};
    if (printer == nullptr || *printer == 0 || GetTargetPrnKey(printer, false, target, MAX_PATH) != 0) return {};
    wchar_t digits[16] = {};
    swprintf(digits, 16, L"%.2d", number);
    return std::wstring(target) + L"\\IC_JP\\PopupInk" + digits;
}

}  // namespace

bool CInkMonitor::CheckPopup(const wchar_t*, const wchar_t* printer, const wchar_t* condition, int number) {
    const std::wstring path = PopupKeyPath(printer, number);
    if (path.empty()) return false;
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ)) return false;
    return InkPopupDue(condition, key.GetDWORD(L"IsPopup", 0), key.GetDWORD(L"Popup", 0));
}

bool CInkMonitor::InkMonitorExec(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model,
                                 const wchar_t* condition, int number) {
    CStmTrace trace(L"CInkMonitor::InkMonitorExec");
    m_nNumber = number;
    const std::wstring mutexName = InkPopupMutexName(printer, number);
    kv::platform::UniqueHandle open(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, mutexName.c_str()));
    if (open) {
        trace.Trace(L"Mutex Find\n");
        return false;
    }
    if (!CheckPopup(driver, printer, condition, number)) {
        trace.Trace(L"PopupCheck FALSE\n");
        return false;
    }
    CDatReader reader;
    const CStmString program = reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, L"INKMONITOR_NAME");
    static const wchar_t* const missing[4] = {L"Printer Name don't find\n", L"Driver Name don't find\n",
                                              L"Port Name don't find\n", L"ModelID Name don't find\n"};
    const wchar_t* parts[4] = {printer, driver, port, model};
    for (int i = 0; i < 4; ++i) {
        if (parts[i] == nullptr || *parts[i] == 0) {
            trace.Trace(missing[i]);
            return false;
        }
    }
    const std::wstring text = BuildInkMonitorText(printer, driver, port, model, condition, number);
    if (text.empty() || program.IsEmpty()) return false;
    CTempFile file;
    DWORD written = 0;
    if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written)) return false;
    const std::wstring line = ParamFileCommandLine(program, file.Name());
    if (!StartProcess(line.c_str())) {
        file.Delete();
        return false;
    }
    CStmRegKey key;
    key.Create(HKEY_CURRENT_USER, PopupKeyPath(printer, number).c_str(), KEY_ALL_ACCESS);  // true only when new
    if (key.IsOpen()) key.SetDWORD(L"Popup", InkPopupStage(condition));
    return true;
}
