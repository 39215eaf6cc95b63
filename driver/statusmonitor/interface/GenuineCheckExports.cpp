// The genuine-cartridge check exports: PrCheckGenuineCartridgeA/W and the "2" forms, which also
// send the printer's "ex" status command after a continued check. The check runs in the
// cartridge wait window (the alerts' CPellowWaitDlg): it may show the non-genuine-cartridge
// warning of the user's region and store the date; the caller gets the per-cartridge record and
// the answer.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "platform/handles.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int32_t kNoName = -50;
constexpr int32_t kNoSize = -51;
constexpr int32_t kNoDriver = -52;
constexpr int32_t kNoPort = -53;
constexpr int32_t kNoModules = -55;
constexpr int32_t kBufferSize = -62;

// One check at a time in the process: the resource modules and the driver key it sets are the
// module's own, and a second caller's check must not see them change under it.
std::mutex g_checkLock;

// The resource and bitmap modules of the call, set into the application object and put back
// (before the modules are freed) on every way out.
class ModuleScope {
public:
    ModuleScope() : m_previousUi(TellvaneApp().m_hResource), m_previousBitmap(TellvaneApp().m_hBitmap) {}
    ~ModuleScope() {
        CTellvaneApp& app = TellvaneApp();
        app.SetResourceModule(m_previousUi);
        app.m_hBitmap = m_previousBitmap;
    }
    bool Load(const CBaseInfo& info) {
        m_ui.reset(LoadLibraryW(info.UiResourcePath()));
        if (!m_ui) return false;
        TellvaneApp().SetResourceModule(m_ui.get());
        m_bitmap.reset(LoadLibraryW(info.BmpResName()));
        if (!m_bitmap) return false;
        TellvaneApp().m_hBitmap = m_bitmap.get();
        return true;
    }

private:
    HMODULE m_previousUi;
    HMODULE m_previousBitmap;
    // Declared after the saved handles: freed after the destructor's body has put them back.
    kv::platform::UniqueModule m_ui;
    kv::platform::UniqueModule m_bitmap;
};

std::wstring Widen(const char* text) {
    if (text == nullptr) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

int32_t Run(const wchar_t* printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size, int32_t sendEx) {
    CStmTrace trace(L"CCheckGenuineCartridge::ProcMain");
    CTellvaneApp& app = TellvaneApp();
    wchar_t driver[MAX_PATH] = {}, port[MAX_PATH] = {};
    const bool found = GetPrinterDriverAndPort(printer, driver, MAX_PATH, port, MAX_PATH);
    if (!found || driver[0] == 0 || port[0] == 0) return driver[0] != 0 ? kNoPort : kNoDriver;
    CommonKey() = CStmString(kStmDriverKeyPrefix) + driver;
    CDatReader reader;
    const CStmString model = reader.GetPrivateRegString(printer, CommonKey(), L"ModelID");
    if (ServesOtherPrinter(printer)) return kNoModules;
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, model, nullptr, nullptr, nullptr) < 0) return kNoModules;
    const CBaseInfo& info = app.m_BaseInfo;
    if (info.UiResourcePath().IsEmpty() || info.BmpResName().IsEmpty()) return kNoModules;
    const int checked = CheckModelID(printer, model);
    if (checked < 0) return checked;
    app.ReadProfileValue(model, info.ProfileName());
    ModuleScope modules;
    if (!modules.Load(info)) return kNoModules;

    CPellowWaitDlg wait;
    wait.m_bCreateWindow = 1;
    const INT_PTR ended = wait.DoModal(printer);
    if (wait.m_nResult != 0) {
        trace.Trace(L"Error PellowCSICcheck Result = %d\n", wait.m_nResult);
        return wait.m_nResult;
    }
    int32_t result = 0;
    if (sendEx == 1 && ended == IDOK) {
        trace.Trace(L"bexCommand == TRUE and iRet == IDOK\n");
        CsicIIStatusCheck ex(info.ProfileName());
        result = ex.CheckComInkStatus(printer, 0, 0, 1);
    }
    answer->bNotGenuine = static_cast<DWORD>(wait.m_bNotGenuine);
    answer->dwAnswer = static_cast<DWORD>(wait.m_nAnswer);
    const int32_t inks = CsicInkCount();
    record->dwCount = static_cast<DWORD>(inks);
    record->pEntries = record->entries;
    std::memcpy(record->entries, wait.m_Entries, sizeof(record->entries));
    for (int32_t i = 0; i < inks; ++i)
        trace.Trace(L"Result idx : %d, m1 = %#x, m2 = %#x, LogoError = %s\n", i, record->entries[i].byType,
                    record->entries[i].byColor, record->entries[i].dwNotGenuine != 0 ? L"Error" : L"Nomal");
    return result;
}

int32_t ProcMain(const wchar_t* printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size, int32_t sendEx) {
    CStmTrace trace(L"CCheckGenuineCartridge::ProcMain");
    if (printer == nullptr || *printer == 0) {
        trace.Trace(L"Error lpFriendlyName\n");
        return kNoName;
    }
    if (size == nullptr) {
        trace.Trace(L"Error lpDetailSize\n");
        return kNoSize;
    }
    std::lock_guard<std::mutex> lock(g_checkLock);
    const bool opened = !VantryRegistry::IsInitialized();
    if (opened && VantryRegistry::Initialize(1, printer) < 0) return -1;
    int32_t result = 0;
    if (*size < sizeof(CsicDetailInfo) || answer == nullptr || record == nullptr) {
        *size = sizeof(CsicDetailInfo);
        trace.Trace(L"Error CSIC_ERR_BUFFSIZE\n");
        result = kBufferSize;
    } else {
        CreatePrinterDependInfoManager(printer, nullptr);
        result = Run(printer, answer, record, size, sendEx);
    }
    if (opened) VantryRegistry::Close();
    return result;
}

}  // namespace

int WINAPI PrCheckGenuineCartridgeA(const char* printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size) {
    const std::wstring name = Widen(printer);
    return ProcMain(printer != nullptr ? name.c_str() : nullptr, answer, record, size, 0);
}

int WINAPI PrCheckGenuineCartridgeW(LPCWSTR printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size) {
    return ProcMain(printer, answer, record, size, 0);
}

int WINAPI PrCheckGenuineCartridge2A(const char* printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size) {
    const std::wstring name = Widen(printer);
    return ProcMain(printer != nullptr ? name.c_str() : nullptr, answer, record, size, 1);
}

int WINAPI PrCheckGenuineCartridge2W(LPCWSTR printer, CsicAnswerInfo* answer, CsicDetailInfo* record, DWORD* size) {
    return ProcMain(printer, answer, record, size, 1);
}
