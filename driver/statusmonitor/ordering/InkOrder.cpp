#include "driver/statusmonitor/ordering/InkOrder.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/ordering/OrderUrls.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "platform/handles.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr DWORD kMissing = 0xFFFFFFFF;
constexpr int kMaxOrderInks = 9;

CStmString DriverValue(const wchar_t* printer, const wchar_t* driver, const wchar_t* name) {
    CDatReader reader;
    return reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, name);
}

// A value of the driver's ordering key (plain registry, else the registry layer).
CStmString OrderingKeyString(const wchar_t* driver, const wchar_t* name, DWORD* dword = nullptr) {
    CStmString path;
    if (!OrderingKeyPath(driver, path)) return CStmString();
    CStmRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ)) {
        if (dword != nullptr) *dword = key.GetDWORD(name, 0);
        return key.GetString(name, L"", 260 * sizeof(wchar_t));
    }
    CVantryRegKey layered;
    if (!layered.Open(path, KEY_READ)) return CStmString();
    if (dword != nullptr) *dword = layered.GetDWORD(name, 0);
    return layered.GetString(name, L"", 260 * sizeof(wchar_t));
}

std::wstring InkValueName(const wchar_t* prefix, int ink) { return prefix + std::to_wstring(ink); }

// The model's tables of the module's printer (its table module).
int ModelInkCount(const wchar_t*, bool maximum) {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables == nullptr) return 0;
    return maximum ? tables->InkCountMax() : tables->InkCountRemain();
}

}  // namespace

bool OrderingSwitchOn(const wchar_t*) {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    return tables != nullptr && tables->compileSw[1] == 1;
}

CStmString OrderingLibraryPath(const wchar_t* printer, const wchar_t* driver) {
    const CStmString path = DriverValue(printer, driver, L"SMRT_TRELMO");
    return !path.IsEmpty() && FileExists(path) ? path : CStmString();
}

int StartOrderingTool(const wchar_t* program, const OrderText& order) {
    const std::wstring text = BuildOrderText(order);
    CTempFile file;
    DWORD written = 0;
    if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written)) return 0;
    const std::wstring line = ParamFileCommandLine(program, file.Name());
    if (!StartProcess(line.c_str())) {
        file.Delete();
        return 0;
    }
    return 1;
}

std::vector<OrderInk> OrderInksFromStatus(const wchar_t* printer, const CPrinterStatus* status) {
    std::vector<OrderInk> inks;
    if (status == nullptr || !status->HasReply()) return inks;
    const CStatusReply& reply = status->Reply();
    const int n = std::min<int>({reply.InkCount, ModelInkCount(printer, false), 20});
    // The condition codes of condition query 3 (0xFF where the status gives none) and the
    // cartridge names of the UI resource module.
    uint8_t conditions[20];
    std::fill(std::begin(conditions), std::end(conditions), static_cast<uint8_t>(0xFF));
    status->GetInkStatus(kInkStates, conditions, sizeof(conditions));
    CPrnInkInfoEx names(printer);
    for (int i = 0; i < n; ++i) {
        OrderInk ink;
        ink.remain = reply.Ink[i];
        ink.code = reply.InkCode[i];
        ink.notify = static_cast<uint32_t>(status->LookupPrinterTableValue(reply.InkCode[i]));
        ink.condition = conditions[i];
        CStmString first, second;
        if (names.GetTrelmCartridgeSx(reply.InkCode[i], reply.InkExtra[i], i, first, second)) {
            ink.line1 = first.c_str();
            ink.line2 = second.c_str();
        }
        inks.push_back(ink);
    }
    return inks;
}

// ---- CInkOrder ------------------------------------------------------------------------------

CInkOrder::CInkOrder(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port)
    : m_strPrinter(printer), m_strDriver(driver), m_strModel(model), m_strPort(port) {
    m_strDepexe = DriverValue(printer, driver, L"DepExe");
    CStmString inkKey = CStmString(kStmDriverKeyPrefix) + driver + L"\\InkOrder";
    if (inkKey.GetLength() < 260) {
        CDatReader reader;
        m_strInkTankType = reader.GetPrivateRegString(printer, inkKey, L"InkTankType");
    }
    m_nInkTank = m_strInkTankType.IsEmpty() ? 0 : 1;
    GetBorderLine(driver);
}

void CInkOrder::GetBorderLine(const wchar_t* driver) {
    const CStmString text = OrderingKeyString(driver, L"BorderLine");
    ParseBorderLine(text, m_thresholds);
}

int CInkOrder::InkCount() const { return std::min(ModelInkCount(m_strPrinter, false), kMaxOrderInks); }

bool CInkOrder::InitOrderLevels(const wchar_t* keyPath) {
    GetBorderLine(m_strDriver);
    CStmRegKey key;
    if (keyPath == nullptr || *keyPath == 0 || !key.Open(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS)) return false;
    for (int k = 1; k <= InkCount(); ++k) {
        const std::wstring name = InkValueName(L"InkOrderLevel_", k);
        if (key.GetDWORD(name.c_str(), kMissing) == kMissing) key.SetDWORD(name.c_str(), m_thresholds.t[0]);
    }
    return true;
}

uint32_t CInkOrder::GetMinOrderLevel(const wchar_t* keyPath) {
    CStmRegKey key;
    if (keyPath == nullptr || *keyPath == 0 || !key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ)) return kMissing;
    uint32_t smallest = kMissing;
    for (int k = 1; k <= InkCount(); ++k)
        smallest = std::min<uint32_t>(smallest, key.GetDWORD(InkValueName(L"InkOrderLevel_", k).c_str(), kMissing));
    return smallest;
}

namespace {
DWORD ReadUser(const wchar_t* keyPath, const wchar_t* name, DWORD fallback) {
    CStmRegKey key;
    if (keyPath == nullptr || *keyPath == 0 || !key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ)) return fallback;
    return key.GetDWORD(name, fallback);
}
void WriteUser(const wchar_t* keyPath, const wchar_t* name, DWORD value) {
    CStmRegKey key;
    if (keyPath != nullptr && *keyPath != 0 && key.Open(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS)) key.SetDWORD(name, value);
}
}  // namespace

int CInkOrder::GetAlreadyPurchased(const wchar_t* keyPath) {
    return static_cast<int>(ReadUser(keyPath, L"SO_AlreadyPurchased", 0));
}
void CInkOrder::SetDisableState(const wchar_t* keyPath) {
    if (m_nInkTank != 0) WriteUser(keyPath, L"InkOrderDisable", 0);
}
void CInkOrder::SetAlreadyPurchased(const wchar_t* keyPath) {
    if (m_nInkTank != 0) WriteUser(keyPath, L"SO_AlreadyPurchased", 0);
}
bool CInkOrder::CheckPopupState(const wchar_t* key) {
    // Only the mutex's existence counts: the least right that opens it is asked for.
    kv::platform::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, InkOrderPopupMutexName(key).c_str()));
    return static_cast<bool>(mutex);
}
DWORD CInkOrder::GetLastRemain(const wchar_t* keyPath, const wchar_t* valueName) {
    return m_nInkTank == 0 ? 0 : ReadUser(keyPath, valueName, 100);
}
void CInkOrder::SetLastRemain(const wchar_t* keyPath, const wchar_t* valueName, DWORD value) {
    if (m_nInkTank != 0) WriteUser(keyPath, valueName, value);
}
int CInkOrder::GetOrderDisable(const wchar_t* keyPath) {
    return m_nInkTank == 0 ? 0 : static_cast<int>(ReadUser(keyPath, L"InkOrderDisable", 0));
}
void CInkOrder::SetInkReplaced(const wchar_t* keyPath, DWORD value) {
    if (m_nInkTank != 0) WriteUser(keyPath, L"SO_INKREPLACED", value);
}

bool CInkOrder::HasTargetKey(const wchar_t* printer) {
    wchar_t path[MAX_PATH] = {};
    return printer != nullptr && *printer != 0 && GetTargetPrnKey(printer, false, path, MAX_PATH) == 0;
}

bool CInkOrder::IsPopupEnable() {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(m_strPrinter, false, path, MAX_PATH) != 0) return false;
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, KEY_READ)) return false;
    DWORD value = key.GetDWORD(L"IoEnablePopup", kMissing);
    if (value == kMissing) {
        value = 0;
        OrderingKeyString(m_strDriver, L"EnablePopup", &value);
    }
    return value == 1;
}

CStmString CInkOrder::GetWhereToBuyButton(const wchar_t* driver) { return OrderingKeyString(driver, L"Custom_BtnWhereToBuy"); }

OrderText CInkOrder::Text(OrderKind kind, const CPrinterStatus* status) const {
    OrderText order;
    order.kind = kind;
    order.printer = m_strPrinter.c_str();
    order.driver = m_strDriver.c_str();
    order.model = m_strModel.c_str();
    order.port = m_strPort.c_str();
    order.inks = OrderInksFromStatus(m_strPrinter, status);
    return order;
}

int CInkOrder::CallInkOrder(const CPrinterStatus* status, uint32_t level) {
    if (m_nInkTank == 0 || !OrderingSwitchOn(m_strPrinter) || !HasIoUrlKey(m_strDriver)) return 0;
    if (OrderingLibraryPath(m_strPrinter, m_strDriver).IsEmpty()) return 0;
    return CallSmrtInkOrder(status, level);
}

int CInkOrder::CallSmrtInkOrder(const CPrinterStatus* status, uint32_t level) {
    if (m_nInkTank == 0) return 0;
    if (m_strDepexe.IsEmpty()) return 1;
    OrderText order = Text(OrderKind::Ink, status);
    order.level = OrderLevelName(m_thresholds, level);
    return StartOrderingTool(m_strDepexe, order);
}

uint32_t CInkOrder::IsPopupInvitation(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, int state,
                                      int flag) {
    CStmTrace trace(L"CInkOrder::IsPopupInvitation");
    if (!OrderingSwitchOn(m_strPrinter) || !HasIoUrlKey(m_strDriver)) return 0;
    if (!HasTargetKey(printer)) {
        trace.Trace(L"It is'nt accept online.\n");
        return 0;
    }
    if (driver == nullptr || *driver == 0 || model == nullptr || *model == 0) return 0;
    const CStmString library = DriverValue(printer, driver, L"SMRT_TRELMO");
    if (library.IsEmpty()) return 0;
    kv::platform::UniqueModule module(LoadLibraryExW(library, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return 0;
    using PFN = uint32_t(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, int, int, int);
    const auto allow = reinterpret_cast<PFN>(reinterpret_cast<void*>(GetProcAddress(module.get(), "FY08TrelmoIsAllowInvitationW")));
    return allow != nullptr ? allow(printer, driver, model, state, flag != 0 ? 1 : 0, 0) : 0;
}

int CInkOrder::CallInvitation(const CPrinterStatus* status, uint32_t level) {
    if (!OrderingSwitchOn(m_strPrinter) || !HasIoUrlKey(m_strDriver)) return 0;
    if (OrderingLibraryPath(m_strPrinter, m_strDriver).IsEmpty()) return 0;
    return CallSmrtInvitation(status, level);
}

int CInkOrder::CallSmrtInvitation(const CPrinterStatus* status, uint32_t level) {
    if (!OrderingSwitchOn(m_strPrinter) || m_strDepexe.IsEmpty() || level == 0) return 1;
    OrderText order = Text(OrderKind::Invitation, status);
    order.level = L"INVITE" + std::to_wstring(level);
    return StartOrderingTool(m_strDepexe, order);
}

// ---- CMainteOrder ---------------------------------------------------------------------------

CMainteOrder::CMainteOrder(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port)
    : m_strPrinter(printer), m_strDriver(driver), m_strModel(model), m_strPort(port) {
    m_strDepexe = DriverValue(printer, driver, L"DepExe");
}

int CMainteOrder::CallMainteOrder() {
    if (!HasIoUrlKey(m_strDriver)) return 0;
    if (OrderingLibraryPath(m_strPrinter, m_strDriver).IsEmpty()) return 0;
    return CallMainteOrderMain();
}

int CMainteOrder::CallMainteOrderMain() {
    if (m_strDepexe.IsEmpty()) return 1;
    OrderText order;
    order.kind = OrderKind::Maintenance;
    order.printer = m_strPrinter.c_str();
    order.driver = m_strDriver.c_str();
    order.model = m_strModel.c_str();
    order.port = m_strPort.c_str();
    return StartOrderingTool(m_strDepexe, order);
}

int CMainteOrder::GetDisableState(const wchar_t* keyPath) {
    return static_cast<int>(ReadUser(keyPath, L"MainteOrderDisable", 0));
}
void CMainteOrder::SetMainteDisableState(const wchar_t* keyPath, DWORD value) {
    WriteUser(keyPath, L"MainteOrderDisable", value);
}

bool CMainteOrder::CheckMaintePopupState(const wchar_t* keyPath) {
    if (m_strDepexe.IsEmpty()) return false;
    auto tail = [](const wchar_t* text) {
        std::wstring s = text != nullptr ? text : L"";
        const size_t slash = s.rfind(L'\\');
        if (slash != std::wstring::npos) s.erase(0, slash + 1);
        return s.substr(0, 260);
    };
    const std::wstring name = L"/KEY " + tail(keyPath) + L"/MOD " + tail(m_strDepexe);
    kv::platform::UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
    return static_cast<bool>(mutex);
}
