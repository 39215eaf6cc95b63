// The status window's ordering check of each status read (CDetail::PopupInkOrder): a replaced
// cartridge resets the order levels, an ink below its order level starts the ordering tool's
// pop-up (unless the user bought ink, switched ordering off, or the pop-up already shows), the
// remains are kept for the next check, and the ordering invitation is considered once.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/DialogTypes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Only the first nine inks have order levels and last remains.
constexpr int kOrderValueInks = 9;
// A last remain for an ink past the ninth: no replacement is ever seen there.
constexpr uint32_t kNoLastRemain = 0xFFFFFFFF;

std::wstring InkValueName(const wchar_t* prefix, int ink) { return prefix + std::to_wstring(ink); }

}  // namespace

void CDetail::PopupInkOrder() {
    const CTellvaneApp& app = TellvaneApp();
    const CStmString& printer = app.m_BaseInfo.PrinterName();
    const CStmString& driver = app.m_BaseInfo.DriverName();
    const CStmString& model = app.m_BaseInfo.ModelId();
    CInkOrder order(printer.c_str(), driver.c_str(), model.c_str(), app.m_BaseInfo.PortName().c_str());
    const bool ordering = order.InkTankFlag();
    const uint32_t* lines = order.Thresholds().t;
    const wchar_t* key = m_strPrinterKey.c_str();
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    const int checkCount = tables != nullptr ? tables->InkCountMax() : 0;
    const int levelCount = tables != nullptr ? tables->InkCountRemain() : 0;

    if (order.IsPopupEnable()) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus != nullptr && m_pStatus->HasReply()) {
            const CStatusReply& reply = m_pStatus->Reply();
            const uint8_t printerStatus = reply.Status.First();
            const int inks = std::min<int>({reply.InkCount, checkCount, 20});
            std::vector<uint8_t> remains(reply.Ink, reply.Ink + std::max(inks, 0));
            std::vector<uint32_t> last(remains.size(), 0);
            for (int i = 0; i < inks && ordering; ++i)
                last[static_cast<size_t>(i)] =
                    i < kOrderValueInks ? order.GetLastRemain(key, InkValueName(L"InkOrderLast_", i + 1).c_str())
                                        : kNoLastRemain;
            const InkOrderScan scan = ScanInkOrder(remains, last, printerStatus);
            if (scan.any) {
                if (scan.replaced && ordering) {
                    CStmRegKey levels(HKEY_CURRENT_USER, key, false, KEY_ALL_ACCESS);
                    const uint32_t level = InkOrderLevelAfterReplace(lines, scan.minRemain);
                    for (int k = 1; levels.IsOpen() && k <= std::min(levelCount, kOrderValueInks); ++k)
                        levels.SetDWORD(InkValueName(L"InkOrderLevel_", k).c_str(), level);
                    order.SetAlreadyPurchased(key);
                    order.SetInkReplaced(key, 1);
                }
                const uint32_t smallestLevel = ordering ? order.GetMinOrderLevel(key) : 0xFFFFFFFFu;
                InkOrderPopup popup = InkOrderPopupOf(lines, scan.minRemain, smallestLevel);
                if (popup.wanted && ordering &&
                    (order.GetAlreadyPurchased(key) == 1 || order.GetOrderDisable(key) == 1 ||
                     order.CheckPopupState(printer.c_str())))
                    popup.wanted = false;
                if (popup.wanted) order.CallInkOrder(m_pStatus.get(), popup.level);
                for (int i = 0; i < inks && i < kOrderValueInks && ordering; ++i)
                    if (InkOrderRemainCounts(remains[static_cast<size_t>(i)], printerStatus))
                        order.SetLastRemain(key, InkValueName(L"InkOrderLast_", i + 1).c_str(),
                                            remains[static_cast<size_t>(i)]);
            }
        }
    }

    // The invitation: once per window, in the progress form, whatever the pop-up switch says.
    if (m_pStatus == nullptr || m_View.m_nDialogType != STM_DLGTYPE_PROGRESS || m_bInvitation != 0) return;
    if (m_pStatus->HasReply()) {
        uint8_t states[20] = {};
        bool lowOrOut = false;
        if (m_pStatus->GetInkStatus(kInkStates, states, sizeof(states)) > 0)
            for (int i = 0; i < checkCount && i < 20; ++i)
                lowOrOut = lowOrOut || states[i] == kInkStateLow || states[i] == kInkStateEnd;
        const uint32_t level =
            order.IsPopupInvitation(printer.c_str(), driver.c_str(), model.c_str(), lowOrOut ? 1 : 0, lowOrOut ? 1 : 0);
        if (level != 0) order.CallInvitation(m_pStatus.get(), level);
    }
    m_bInvitation = 1;
}
