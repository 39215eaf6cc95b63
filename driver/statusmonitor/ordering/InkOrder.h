// The ordering settings of one printer and the launches of the ordering tool: CInkOrder (ink
// orders and invitations) and CMainteOrder (the maintenance box). Each launch writes an
// ordering parameter file and starts the driver's "DepExe" program with it; nothing is shown.
#pragma once

#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CPrinterStatus;

// The ordering switch: the second compile switch of the model's table module is 1.
bool OrderingSwitchOn(const wchar_t* printer);
// The ordering library the driver names ("SMRT_TRELMO"), when it names an existing file.
CStmString OrderingLibraryPath(const wchar_t* printer, const wchar_t* driver);
// Writes the option text as a parameter file and starts "<program> /FU <file>": 1 started
// (the file belongs to the program), 0 not (no file left behind).
int StartOrderingTool(const wchar_t* program, const OrderText& order);
// The inks of a status object's reply (remaining amount, ink code, colour-notification number);
// none without a valid status.
std::vector<OrderInk> OrderInksFromStatus(const wchar_t* printer, const CPrinterStatus* status);

// The ordering tool's pop-up mutex: its name is this prefix (the tool's module name and "_")
// followed by a key text (the printer name) with every "\" as "_". The tool holds it while its
// pop-up for that printer shows.
constexpr wchar_t kInkOrderPopupMutexPrefix[] = L"KvOrder_";
inline std::wstring InkOrderPopupMutexName(const wchar_t* key) {
    std::wstring name = kInkOrderPopupMutexPrefix;
    for (const wchar_t* p = key; p != nullptr && *p != 0; ++p) name += *p == L'\\' ? L'_' : *p;
    return name;
}

class CInkOrder {
public:
    CInkOrder(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port);

    void GetBorderLine(const wchar_t* driver);
    bool InitOrderLevels(const wchar_t* keyPath);
    uint32_t GetMinOrderLevel(const wchar_t* keyPath);
    int GetAlreadyPurchased(const wchar_t* keyPath);
    void SetDisableState(const wchar_t* keyPath);
    void SetAlreadyPurchased(const wchar_t* keyPath);
    // Whether the ordering tool's pop-up for the key text (the printer name) shows now.
    bool CheckPopupState(const wchar_t* key);
    bool IsPopupEnable();
    uint32_t GetOrderLevel(uint32_t remain) const { return OrderLevelFor(m_thresholds, remain); }
    DWORD GetLastRemain(const wchar_t* keyPath, const wchar_t* valueName);
    void SetLastRemain(const wchar_t* keyPath, const wchar_t* valueName, DWORD value);
    int GetOrderDisable(const wchar_t* keyPath);
    void SetInkReplaced(const wchar_t* keyPath, DWORD value);
    bool HasTargetKey(const wchar_t* printer);
    CStmString GetWhereToBuyButton(const wchar_t* driver);

    int CallInkOrder(const CPrinterStatus* status, uint32_t level);
    int CallSmrtInkOrder(const CPrinterStatus* status, uint32_t level);
    uint32_t IsPopupInvitation(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, int state, int flag);
    int CallInvitation(const CPrinterStatus* status, uint32_t level);
    int CallSmrtInvitation(const CPrinterStatus* status, uint32_t level);

    const OrderThresholds& Thresholds() const { return m_thresholds; }
    bool InkTankFlag() const { return m_nInkTank != 0; }
    CStmString m_strDepexe;

private:
    int InkCount() const;
    OrderText Text(OrderKind kind, const CPrinterStatus* status) const;

    CStmString m_strPrinter, m_strDriver, m_strModel, m_strPort;
    CStmString m_strInkTankType;
    int32_t m_nInkTank = 0;
    OrderThresholds m_thresholds;
};

class CMainteOrder {
public:
    CMainteOrder(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port);
    int CallMainteOrder();
    int CallMainteOrderMain();
    int GetDisableState(const wchar_t* keyPath);
    void SetMainteDisableState(const wchar_t* keyPath, DWORD value);
    bool CheckMaintePopupState(const wchar_t* keyPath);

    CStmString m_strDepexe;

private:
    CStmString m_strPrinter, m_strDriver, m_strModel, m_strPort;
};
