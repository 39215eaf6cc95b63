/*
 * Drives printers through an SDK library bound at run time: it locks them, updates their firmware
 * and sends them their settings. Load must have succeeded before the update and settings methods
 * are called, since these use the bound functions without a check. UpdateFirmwareAll starts one
 * update after another, and the SDK reports each end through a static callback. The callback and
 * the wait meet in process-wide state guarded by g_lock: the list of handles still updating, a
 * failure flag and an event.
 */
#include "station/register/calloway/SDKAccessor.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/register/common/PrinterRegisterUtility.h"
#include "station/sdk/QRMErrors.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

namespace {
constexpr uint32_t kLockTargetExclusive = 1;
constexpr int32_t kFirmwareUpdate = 5;
// Ten minutes for all printers together, not for each one.
constexpr DWORD kFirmwareWaitMs = 600000;
// Returned when the lock functions are not bound, and when an open reports success but gives no
// handle.
constexpr int kResultNotBound = -15;
// Returned when the wait ends with updates still outstanding, and when a completion reported
// failure.
constexpr int kResultWaitFailed = -12;

// The process-wide state of the firmware wait.
std::mutex g_lock;
HANDLE s_hEvtFWUpdated = nullptr;  // kept for the life of the process
// Handles whose completion is still awaited; read and changed under g_lock only.
std::vector<void*> s_vecUpdatingPrinter;
bool s_bUpdateFailed = false;  // a completion of this wait reported failure

// Writes the address, or null, to out and tells whether the name was found.
template <class F>
bool Bind(HMODULE module, const char* name, F& out)
{
    out = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return out != nullptr;
}

// For log lines only: in a 64-bit process the cast drops the upper half of the pointer.
int Number(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
}  // namespace

std::wstring SDKAccessor::FirmwareEventName()
{
    // The Local prefix keeps the event within the user's session. Another process of that session
    // that creates the same name gets the same event.
    return L"Local\\FF107F8F-700D-4E89-ADFB-1E42601DB1FD_KV470_FW_UPDATED";
}

SDKAccessor::SDKAccessor()
{
    ZUL_LOG(5, "IN");
    Load();
    ZUL_LOG(5, "OUT");
}

SDKAccessor::SDKAccessor(const std::wstring& sdkPath) : m_strPath(sdkPath)
{
    Load();
}

SDKAccessor::~SDKAccessor()
{
    // Freed here rather than by the owner: the result is logged.
    if (m_hSdkDll) {
        // release() gives up the ownership first, so the member does not free the library a second
        // time.
        const BOOL freed = ::FreeLibrary(m_hSdkDll.release());
        ZUL_LOG(3, "FreeLibrary %d", freed ? 1 : 0);
    }
}

bool SDKAccessor::Load()
{
    std::wstring path = m_strPath;
    if (path.empty() && !PrinterRegisterUtility::GetModulePath(ZULModuleID_QRM_SDK, ZULModuleKind_Module, ZULPath_Full, path)) {
        ZUL_LOG(1, "m_hSdkDll != NULL");
        return false;
    }
    ZUL_LOG_W(3, L"LoadLibrary %ls", path.c_str());
    m_hSdkDll.reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m_hSdkDll) {
        ZUL_LOG(1, "m_hSdkDll != NULL");
        return false;
    }
    struct Entry {
        const char* name;
        const char* check;
        bool bound;
    };
    // Each Bind runs while the table is being built, so one missing name does not keep the others
    // from being bound. The loop below then logs the first missing name and leaves m_bLoad false.
    const Entry entries[] = {
        {"QRM_OpenPrinter", "fn_OpenPrinter != NULL", Bind(m_hSdkDll.get(), "QRM_OpenPrinter", fn_OpenPrinter)},
        {"QRM_ClosePrinter", "fn_ClosePrinter != NULL", Bind(m_hSdkDll.get(), "QRM_ClosePrinter", fn_ClosePrinter)},
        {"QRM_SetPrinterInformation", "fn_SetPrinterInformation != NULL",
         Bind(m_hSdkDll.get(), "QRM_SetPrinterInformation", fn_SetPrinterInformation)},
        {"QRM_GetPrinterInformation", "fn_GetPrinterInformation != NULL",
         Bind(m_hSdkDll.get(), "QRM_GetPrinterInformation", fn_GetPrinterInformation)},
        {"QRM_PerformMaintenance", "fn_PerformMaintenance != NULL",
         Bind(m_hSdkDll.get(), "QRM_PerformMaintenance", fn_PerformMaintenance)},
        {"QRM_InitInstance", "fn_Init != NULL", Bind(m_hSdkDll.get(), "QRM_InitInstance", fn_Init)},
        {"QRM_ExitInstance", "fn_Exit != NULL", Bind(m_hSdkDll.get(), "QRM_ExitInstance", fn_Exit)},
        {"QRM_Lock", "fn_Lock != NULL", Bind(m_hSdkDll.get(), "QRM_Lock", fn_Lock)},
        {"QRM_Unlock", "fn_Unlock != NULL", Bind(m_hSdkDll.get(), "QRM_Unlock", fn_Unlock)},
    };
    for (const Entry& e : entries) {
        if (!e.bound) {
            ZUL_LOG(1, "%s", e.check);
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Created once and shared by later objects. The first FALSE makes it auto-reset: one
        // successful wait consumes the signal.
        if (s_hEvtFWUpdated == nullptr) s_hEvtFWUpdated = ::CreateEventW(nullptr, FALSE, FALSE, FirmwareEventName().c_str());
        if (s_hEvtFWUpdated == nullptr) {
            ZUL_LOG(1, "s_hEvtFWUpdated != NULL");
            return false;
        }
    }
    ZUL_LOG(3, "SDK Load Complete.");
    m_bLoad = true;
    return true;
}

// All or nothing: with printers A, B and C, a failed lock on C also releases A and B, and C's
// error is returned. Without a database the list is empty and the call succeeds with nothing
// locked.
int SDKAccessor::LockAll(const std::vector<ZULPrinterInfo>& unconnected)
{
    if (fn_Lock == nullptr) return kResultNotBound;
    std::vector<ZULPrinterInfo> printers;
    if (CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance()) db->GetPrinterList(printers);
    auto isUnconnected = [&unconnected](const ZULPrinterInfo& printer) {
        return std::any_of(unconnected.begin(), unconnected.end(), [&printer](const ZULPrinterInfo& candidate) {
            // Queue names are compared exactly, including upper and lower case.
            return std::wcscmp(candidate.wstrQueueName, printer.wstrQueueName) == 0;
        });
    };
    int result = QRMERROR_NO_ERROR;
    for (const ZULPrinterInfo& printer : printers) {
        void* handle = nullptr;
        const int opened = fn_OpenPrinter(printer.wstrQueueName, &handle, nullptr, nullptr, nullptr, nullptr);
        if ((opened != QRMERROR_NO_ERROR || handle == nullptr) && isUnconnected(printer)) {
            // Unplugged: the SDK cannot open it, and no one else can use it meanwhile.
            ZUL_LOG_W(3, L"not connected, not locked. Printer=%ls Error=%d", printer.wstrQueueName, opened);
            continue;
        }
        if (opened != QRMERROR_NO_ERROR || handle == nullptr) {
            result = opened != QRMERROR_NO_ERROR ? opened : kResultNotBound;
            // The result of the rollback is dropped, so the caller gets the error that caused it.
            UnlockAll();
            break;
        }
        // Stored before the lock is tried, so that UnlockAll also closes this handle when the lock
        // fails. In that case it asks for an unlock of a printer that was not locked, and an error
        // from that is only logged.
        m_vecPrinterHandle.push_back(handle);
        const int locked = fn_Lock(handle, kLockTargetExclusive);
        if (locked != QRMERROR_NO_ERROR) {
            result = locked;
            UnlockAll();
            break;
        }
    }
    ZUL_LOG(3, "result=%d", result);
    return result;
}

// Goes on after a failure so that every handle gets its unlock and its close. The last error is
// returned, and the list is emptied even if some calls failed, so a second call finds nothing to
// do.
int SDKAccessor::UnlockAll()
{
    if (fn_Unlock == nullptr) return kResultNotBound;
    int result = QRMERROR_NO_ERROR;
    for (void* handle : m_vecPrinterHandle) {
        const int unlocked = fn_Unlock(handle, kLockTargetExclusive);
        if (unlocked != QRMERROR_NO_ERROR) {
            ZUL_LOG(1, "failed to unlock. handle=%d", Number(handle));
            result = unlocked;
        }
        const int closed = fn_ClosePrinter(handle);
        if (closed != QRMERROR_NO_ERROR) {
            ZUL_LOG(1, "failed to ClosePrinter. handle=%d", Number(handle));
            result = closed;
        }
    }
    m_vecPrinterHandle.clear();
    ZUL_LOG(3, "result=%d", result);
    return result;
}

void CALLBACK SDKAccessor::CallbackNotifyMaintenanceCompletion(QRMFinishMaintenanceCallbackData* data)
{
    if (data == nullptr) return;
    // Held to the end, so the search, the failure flag, the removal and the signal are one step
    // for the waiting thread.
    std::lock_guard<std::mutex> lock(g_lock);
    ZUL_LOG(3, "waiting=%d", static_cast<int>(s_vecUpdatingPrinter.size()));
    const auto found = std::find(s_vecUpdatingPrinter.begin(), s_vecUpdatingPrinter.end(), data->Handle);
    // Also the way of a completion that comes after UpdateFirmwareAll gave up waiting, as it has
    // taken its handles out of the list by then.
    if (found == s_vecUpdatingPrinter.end()) {
        ZUL_LOG(1, "Unknown printer handle(%d) detected.", Number(data->Handle));
        return;
    }
    // The result is kept: 1 is success, anything else a failed update.
    if (data->Result != 1) {
        ZUL_LOG(1, "update failed. handle=%d result=%d", Number(data->Handle), static_cast<int>(data->Result));
        s_bUpdateFailed = true;
    }
    s_vecUpdatingPrinter.erase(found);
    // Only the removal that empties the list signals; earlier completions do not wake the wait.
    if (s_vecUpdatingPrinter.empty() && s_hEvtFWUpdated) ::SetEvent(s_hEvtFWUpdated);
}

// Success does not mean that an update is running: an offline printer and one that needs no update
// also return QRMERROR_NO_ERROR, with *handle left null. A handle that is not null stays open and
// is the caller's to close.
int SDKAccessor::UpdateFirmware(const std::wstring& queueName, void** handle)
{
    *handle = nullptr;
    void* opened = nullptr;
    const int result = fn_OpenPrinter(queueName.c_str(), &opened, nullptr, nullptr, &CallbackNotifyMaintenanceCompletion,
                                      nullptr);
    if (result != QRMERROR_NO_ERROR) {
        ZUL_LOG(1, "eRet == QRMERROR_NO_ERROR");
        return result;
    }
    {
        // In the list before the start: a completion that comes before the call returns finds it.
        std::lock_guard<std::mutex> lock(g_lock);
        s_vecUpdatingPrinter.push_back(opened);
    }
    // Called without g_lock, because a completion raised inside this call takes that lock itself.
    const int started = fn_PerformMaintenance(opened, kFirmwareUpdate, nullptr, nullptr);
    if (started == QRMERROR_NO_ERROR) {
        ZUL_LOG_W(3, L"Printer=%ls Handle=%d", queueName.c_str(), Number(opened));
        *handle = opened;
        return QRMERROR_NO_ERROR;
    }
    {
        // No update was started, so no completion is to be expected. Left in the list, the handle
        // would keep the wait going until its time ran out.
        std::lock_guard<std::mutex> lock(g_lock);
        const auto found = std::find(s_vecUpdatingPrinter.begin(), s_vecUpdatingPrinter.end(), opened);
        if (found != s_vecUpdatingPrinter.end()) s_vecUpdatingPrinter.erase(found);
    }
    fn_ClosePrinter(opened);
    if (started == QRMERROR_OFFLINE) {
        ZUL_LOG_W(3, L"OFFLINE Printer=%ls Handle=%d", queueName.c_str(), Number(opened));
        return QRMERROR_NO_ERROR;
    }
    if (started == QRMERROR_NOTNEED_FIRMUPDATE) {
        ZUL_LOG_W(3, L"NOT NEED Printer=%ls Handle=%d", queueName.c_str(), Number(opened));
        return QRMERROR_NO_ERROR;
    }
    ZUL_LOG_W(1, L"Error=%d Printer=%ls Handle=%d", started, queueName.c_str(), Number(opened));
    return started;
}

// Starts the updates without waiting in between, then waits for all of them together. A printer
// whose update could not be started is logged and passed over; the result covers only the updates
// that did start.
int SDKAccessor::UpdateFirmwareAll()
{
    std::vector<ZULPrinterInfo> printers;
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    if (db == nullptr) ZUL_LOG(1, "CPrinterDBAccessor::GetInstance Error");
    else db->GetPrinterList(printers);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // A signal or failure left from an earlier run must not count for this one. Both are
        // cleared before the first start, since a completion may come as soon as one update runs.
        if (s_hEvtFWUpdated) ::ResetEvent(s_hEvtFWUpdated);
        s_bUpdateFailed = false;
    }
    std::vector<void*> started;
    for (const ZULPrinterInfo& printer : printers) {
        void* handle = nullptr;
        const int result = UpdateFirmware(printer.wstrQueueName, &handle);
        if (handle != nullptr) {
            started.push_back(handle);
            ZUL_LOG(3, "start update firmware. %d", Number(handle));
        }
        if (result != QRMERROR_NO_ERROR) ZUL_LOG(1, "Failed to update firmware. %d", result);
    }
    ZUL_LOG(3, "wait update firmware. %d printer.", static_cast<int>(started.size()));
    int result = QRMERROR_NO_ERROR;
    if (!started.empty()) {
        ZUL_LOG(3, "wait updating.");
        const uint64_t begin = kv::platform::NowMs();
        // The event can be set too early: if the first printer finishes before the second is put
        // in the list, the list is empty for a moment and the callback signals. The wait then
        // wakes, finds the second handle and waits again.
        for (;;) {
            {
                // Decided by the list itself; the event only wakes the wait.
                std::lock_guard<std::mutex> lock(g_lock);
                if (s_vecUpdatingPrinter.empty()) break;
            }
            // Each round waits only for what is left of the total: after a wake at 200000 ms, the
            // next wait gets 400000 ms.
            const uint64_t spent = kv::platform::NowMs() - begin;
            if (spent >= kFirmwareWaitMs ||
                kv::platform::WaitForObject(s_hEvtFWUpdated, static_cast<DWORD>(kFirmwareWaitMs - spent)) != WAIT_OBJECT_0) {
                std::lock_guard<std::mutex> lock(g_lock);
                // Looked at once more under the lock, as the last completion may have come just
                // after the wait ran out; that still counts as finished.
                if (!s_vecUpdatingPrinter.empty()) result = kResultWaitFailed;
                break;
            }
        }
        std::lock_guard<std::mutex> lock(g_lock);
        // A reported failure gives the same -12 as a time-out, even when the other printers were
        // updated.
        if (result == QRMERROR_NO_ERROR && s_bUpdateFailed) result = kResultWaitFailed;
    } else {
        ZUL_LOG(3, "Update nothing.");
    }
    for (void* handle : started) {
        const int closed = fn_ClosePrinter(handle);
        ZUL_LOG(3, "close printer %d. result=%d", Number(handle), closed);
    }
    {
        // A wait that ran out leaves no handle of this run behind in the list.
        std::lock_guard<std::mutex> lock(g_lock);
        for (void* handle : started) {
            const auto found = std::find(s_vecUpdatingPrinter.begin(), s_vecUpdatingPrinter.end(), handle);
            if (found != s_vecUpdatingPrinter.end()) s_vecUpdatingPrinter.erase(found);
        }
    }
    ZUL_LOG(3, "Result=%d", result);
    return result;
}

// Sends paper, then buzzer, then power saving, and stops at the first one refused. What was sent
// before that is not taken back.
int SDKAccessor::SetPrinterInfo(const std::wstring& queueName, const ZULPrinterInfo& record)
{
    void* handle = nullptr;
    const int opened = fn_OpenPrinter(queueName.c_str(), &handle, nullptr, nullptr, nullptr, nullptr);
    if (opened != QRMERROR_NO_ERROR || handle == nullptr) {
        ZUL_LOG_W(1, L"open Printer=%ls Result=%d", queueName.c_str(), opened);
        return opened;
    }
    int result = QRMERROR_NO_ERROR;
    // Runs once; the loop is there so that break leads to the close below on each failure.
    do {
        ZUL_LOG_W(3, L"Printer=%ls, PaperType=%d PaperRemain=%d", queueName.c_str(), record.stPrinterSetting.nPaperType,
                  record.stPrinterSetting.nPaperRemain);
        int32_t paper[3] = {record.stPrinterSetting.nPaperType, record.stPrinterSetting.nPaperRemain, 0};
        result = fn_SetPrinterInformation(handle, QRM_INFO_ID_PAPER, paper);
        if (result != QRMERROR_NO_ERROR) break;
        ZUL_LOG_W(3, L"Printer=%ls, Buzzer=%d", queueName.c_str(), record.stPrinterSetting.nBuzzer);
        int32_t buzzer = record.stPrinterSetting.nBuzzer;
        result = fn_SetPrinterInformation(handle, QRM_INFO_ID_BUZZER, &buzzer);
        if (result != QRMERROR_NO_ERROR) break;
        ZUL_LOG_W(3, L"Printer=%ls, PowerSave=%d", queueName.c_str(), record.stPrinterSetting.nPowerSave);
        int32_t powerSave = record.stPrinterSetting.nPowerSave;
        result = fn_SetPrinterInformation(handle, QRM_INFO_ID_ENERGYSAVING, &powerSave);
    } while (false);
    if (result != QRMERROR_NO_ERROR) ZUL_LOG(1, "nResult == QRMERROR_NO_ERROR");
    const int closed = fn_ClosePrinter(handle);
    if (closed != QRMERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"Failed to ClosePrinter. Printer=%ls", queueName.c_str());
        // A close error is returned only if no setting failed before it, so the first cause is
        // kept.
        if (result == QRMERROR_NO_ERROR) result = closed;
    }
    ZUL_LOG_W(3, L"Printer=%ls, Result=%d", queueName.c_str(), result);
    return result;
}
