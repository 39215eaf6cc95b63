/*
 * Gives out numeric handles to shared printer objects: opens of the same printer name share one
 * object, each with its own handle and callbacks, and a reference count decides when the object is
 * dropped. Calls turn a handle into a shared_ptr under m_lock and then work on the printer without
 * that lock, so a close in the meantime cannot destroy it under them. Each open that passes its
 * argument checks rereads the printer database, and a changed list invalidates all earlier
 * handles. Objects closed from a print or delivery thread wait in a graveyard until they can be
 * released.
 */
#include "station/sdk/QRMSDKMain.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"

#include <cstring>
#include <cwchar>

namespace {
// Cuts text to N - 1 characters and terminates it, since wcsncpy writes no terminator when the
// source fills the count: with N = 4, "ABCDE" becomes "ABC". A null source gives an empty field.
template <size_t N>
void CopyField(wchar_t (&to)[N], const wchar_t* from)
{
    std::wcsncpy(to, from ? from : L"", N - 1);
    to[N - 1] = L'\0';
}

// Compares by position, so the same printers in another order count as a change; that matters
// because a printer object is created with its index in the list. A different USB id alone is not
// a change.
bool SameList(const std::vector<ZULPrinterInfo>& a, const std::vector<ZULPrinterInfo>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::wcscmp(a[i].wstrQueueName, b[i].wstrQueueName) != 0 ||
            std::wcscmp(a[i].wstrSerialNo, b[i].wstrSerialNo) != 0) {
            return false;
        }
    }
    return true;
}
}  // namespace

CQRMSDKMain::CQRMSDKMain()
{
    // A printer closed from inside a delivered callback goes once that delivery has ended.
    m_callbackMgr.SetAfterDelivery([this] { ClearGraveyard(true); });
    std::lock_guard<std::mutex> lock(m_lock);
    // A failed load is only logged; OpenPrinter reads the database again through CheckPrinterDB.
    LoadRegisteredPrinterInfo(m_registered);
    for (size_t i = 0; i < m_registered.size(); ++i) {
        ZUL_LOG_W(3, L"RegPrinter%d [%ls][%ls]", static_cast<int>(i), m_registered[i].wstrQueueName,
                  m_registered[i].wstrSerialNo);
    }
}

CQRMSDKMain::~CQRMSDKMain()
{
    QRMKeepAwakeRelease(true);  // work still counted at unload ends with the library
    CloseAll();
}

// Also stores the accessor that OpenPrinter passes to new printer objects, so callers hold m_lock,
// as the constructor and CheckPrinterDB do.
bool CQRMSDKMain::LoadRegisteredPrinterInfo(std::vector<ZULPrinterInfo>& out)
{
    m_pPrinterDBAccessor = CPrinterDBAccessor::GetInstance();
    if (m_pPrinterDBAccessor == nullptr) {
        ZUL_LOG(1, "SDK LoadRegisteredPrinterInfo Error : CPrinterDBAccessor");
        return false;
    }
    if (!m_pPrinterDBAccessor->GetPrinterList(out)) {
        ZUL_LOG(1, "SDK LoadRegisteredPrinterInfo Error : GetPrinterList");
        return false;
    }
    return true;
}

// Needs m_lock held by the caller. The match is exact, including case, and -1 means not
// registered.
int CQRMSDKMain::FindRegistered(const wchar_t* name)
{
    for (size_t i = 0; i < m_registered.size(); ++i) {
        if (std::wcscmp(m_registered[i].wstrQueueName, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Returns true only when the list was replaced. If the database cannot be read or nothing changed,
// the old list and the open handles stay in force. Takes m_lock itself, so it must be called
// without it.
bool CQRMSDKMain::CheckPrinterDB()
{
    std::vector<ZULPrinterInfo> fresh;
    std::vector<std::shared_ptr<CQRMPrinter>> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!LoadRegisteredPrinterInfo(fresh) || SameList(fresh, m_registered)) return false;
        ZUL_LOG(3, "Update printer list.");
        m_callbackMgr.DelCallback(0);
        // Moved out so that the objects are not destroyed while m_lock is held.
        gone.swap(m_printers);
        m_handles.clear();  // every handle so far is invalid; numbering goes on
        m_references.clear();
        m_registered.swap(fresh);
        for (size_t i = 0; i < m_registered.size(); ++i) {
            ZUL_LOG_W(3, L"RegPrinter%d [%ls][%ls]", static_cast<int>(i), m_registered[i].wstrQueueName,
                      m_registered[i].wstrSerialNo);
        }
    }
    for (auto& printer : gone) printer->STMSwitch().SetSTMSetting(true);
    gone.clear();  // destroyed here, or by the last call still using one
    return true;
}

int CQRMSDKMain::OpenPrinter(const wchar_t* printerName, void** handle, QRMEventCallback onEvent,
                             QRMFinishPrintCallback onPrint, QRMFinishMaintenanceCallback onMaintenance,
                             QRMFinishInitializeCallback onInitialize, QRMChangeStateCallback2 onChangeState,
                             uint32_t flags)
{
    ClearGraveyard();
    ZUL_LOG_W(3, L"IN Name[%ls] Flag[%04x]", printerName ? printerName : L"(null)", flags);
    if (printerName == nullptr) {
        ZUL_LOG(2, "Error : %d : PrinterName=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    if (handle == nullptr) {
        ZUL_LOG(2, "Error : %d : PrinterHandle=NULL", QRMERROR_DETAIL_NULL_ARGUMENT);
        return QRMERROR_PARAMETER;
    }
    {
        // Held just for the flag, because CheckPrinterDB locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_lock);
        m_nFlag = flags;
    }
    CheckPrinterDB();
    std::unique_lock<std::mutex> lock(m_lock);
    // Looked up after the database check, so the index fits the current list.
    const int index = FindRegistered(printerName);
    if (index < 0) {
        ZUL_LOG_W(2, L"Error : %d : PrinterName=%ls", QRMERROR_UNKNOWN_PRINTER, printerName);
        return QRMERROR_UNKNOWN_PRINTER;
    }
    std::shared_ptr<CQRMPrinter> printer;
    for (const auto& existing : m_printers) {
        if (existing->PrinterName() == printerName) printer = existing;
    }
    const bool created = !printer;
    if (created) {
        try {
            printer = std::make_shared<CQRMPrinter>(printerName, static_cast<uint32_t>(index), &m_callbackMgr,
                                                    m_pPrinterDBAccessor, flags);
        } catch (...) {
            ZUL_LOG(1, "CQRMPrinter Create Error.");
            return QRMERROR_CLIENT_CREATE;
        }
    }
    printer->SetOpenFlags(flags);  // the latest open's flags hold for the object
    if (created) printer->SetErrorTable(&m_errorTable);
    // Numbers rise and are not reused after a successful open, so a stale handle cannot reach a
    // newer printer. On failure below the number is taken back, which works because the lock has
    // been held since and no other open could draw one.
    const uint32_t newHandle = ++m_nLastHandle;
    if (printer->SetCallbackAddress(newHandle, onEvent, onPrint, onMaintenance, onInitialize, onChangeState) !=
        QRMERROR_NO_ERROR) {
        --m_nLastHandle;
        lock.unlock();
        return QRMERROR_CLIENT_CREATE;  // a new object goes with `printer`, outside the lock
    }
    // The object enters the tables only after its callbacks are set, so a failed open leaves
    // nothing to undo there.
    if (created) {
        m_printers.push_back(printer);
        ZUL_LOG_W(5, L"PrinterInit=%ls", printerName);
    }
    // A missing entry starts at 0, so the first open makes it 1.
    ++m_references[printer.get()];
    m_handles[newHandle] = printer;
    *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(newHandle));
    ZUL_LOG_W(3, L"SDK OpenPrinter PrinterHandle=%u [%ls]", newHandle, printerName);
    return QRMERROR_NO_ERROR;
}

// Invalidates the handle under the lock, then lets the printer release what belongs to it. The
// object itself goes with its last handle: after two opens of one name the first close lowers the
// count from 2 to 1 and keeps it, the second reaches 0 and unlinks it.
int CQRMSDKMain::ClosePrinter(uint32_t handle)
{
    ClearGraveyard();
    std::shared_ptr<CQRMPrinter> printer;
    std::shared_ptr<CQRMPrinter> last;  // the object to destroy, outside the lock
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (handle == 0 || handle > m_nLastHandle) {
            ZUL_LOG(2, "Error : %d", QRMERROR_DETAIL_HANDLE_RANGE);
            return QRMERROR_PARAMETER;
        }
        const auto found = m_handles.find(handle);
        if (found == m_handles.end() || !found->second) {
            ZUL_LOG(2, "Error : %d", QRMERROR_DETAIL_HANDLE_CLOSED);
            return QRMERROR_PARAMETER;
        }
        printer = found->second;
        // The entry stays in the map with an empty pointer, so a second close of the same number
        // is reported as a closed handle.
        found->second.reset();
        if (--m_references[printer.get()] <= 0) {
            // The key is a raw address that a later object may get again, so the count must not
            // outlive this one.
            m_references.erase(printer.get());
            for (auto it = m_printers.begin(); it != m_printers.end(); ++it) {
                if (*it == printer) {
                    last = *it;
                    m_printers.erase(it);
                    break;
                }
            }
        }
    }
    // Unlinked: the handle's callbacks, locks and status-monitor holds go without the API lock,
    // so a close made from inside a callback does not wait on a poll that waits on the lock.
    const int result = printer->CloseClient(handle);
    if (result == QRMERROR_NO_ERROR) {
        ZUL_LOG(3, "Closed PrinterHandle=%u", handle);
    } else {
        ZUL_LOG(2, "Error at close. PrinterHandle=%u", handle);
    }
    if (last) ZUL_LOG_W(5, L"Delete Printer [%ls]", last->PrinterName().c_str());
    if (last && (last->IsPrintThread() || m_callbackMgr.DeliveryThreadId() == GetCurrentThreadId())) {
        // Closed from inside a completion callback (of a print, or delivered by the callback
        // thread, whose post-process still gives back the finished operation's hold on this
        // object): the object outlives this call and is destroyed by the next call on another
        // thread.
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_graveyard.push_back(std::move(last));
        }
        // One hold is taken per object put in the graveyard; ClearGraveyard gives it back after
        // releasing the object.
        if (m_graveyardHold) m_graveyardHold(+1);
    }
    return result;
}

// Releases the waiting objects except those whose print thread is the calling one. Locks m_lock
// itself, so callers must not hold it. The true argument comes from the after-delivery hook and
// skips the check for a running delivery.
void CQRMSDKMain::ClearGraveyard(bool fromDelivery)
{
    // While the callback thread delivers, a delivery's post-process may still need one of them.
    if (!fromDelivery && m_callbackMgr.DeliveryThreadId() != 0) return;
    std::vector<std::shared_ptr<CQRMPrinter>> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_graveyard.begin(); it != m_graveyard.end();) {
            if ((*it)->IsPrintThread()) {
                ++it;
            } else {
                gone.push_back(std::move(*it));
                it = m_graveyard.erase(it);
            }
        }
    }
    const size_t destroyed = gone.size();
    // Must come before the holds are given back, so that destructors run here have finished by
    // then.
    gone.clear();
    if (m_graveyardHold) {
        for (size_t k = 0; k < destroyed; ++k) m_graveyardHold(-1);
    }
}

// The shared_ptr handed out keeps the printer alive for the caller even if another thread closes
// the handle right after. On an error the output is left untouched.
int CQRMSDKMain::GetPrinterObject(uint32_t handle, std::shared_ptr<CQRMPrinter>& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (handle == 0 || handle > m_nLastHandle) {
        ZUL_LOG(2, "Error : %d", QRMERROR_DETAIL_HANDLE_RANGE);
        return QRMERROR_PARAMETER;
    }
    const auto found = m_handles.find(handle);
    if (found == m_handles.end() || !found->second) {
        ZUL_LOG(2, "Error : %d", QRMERROR_DETAIL_HANDLE_CLOSED);
        return QRMERROR_PARAMETER;
    }
    out = found->second;
    return QRMERROR_NO_ERROR;
}

// Meant to be called twice: null with size 0 only reports the bytes needed, then a buffer of that
// size is filled. The needed size is set even when the buffer is too small; with three printers
// and room for two, nothing is copied and QRMERROR_PARAMETER returns.
int CQRMSDKMain::EnumRegisteredPrinters(QRMRegisteredPrinter* buffer, uint32_t size, uint32_t* needed)
{
    if (needed == nullptr) return QRMERROR_PARAMETER;
    std::vector<ZULPrinterInfo> list;
    {
        std::lock_guard<std::mutex> lock(m_lock);  // an open may replace the list meanwhile
        list = m_registered;
    }
    const uint64_t bytes = static_cast<uint64_t>(list.size()) * sizeof(QRMRegisteredPrinter);
    *needed = static_cast<uint32_t>(bytes);
    if (buffer == nullptr && size == 0) return QRMERROR_NO_ERROR;
    // Sizes of 0x80000000 and up turn negative in the cast and are refused.
    if (buffer == nullptr || static_cast<int32_t>(size) < 0 || size < bytes) return QRMERROR_PARAMETER;
    for (size_t i = 0; i < list.size(); ++i) {
        QRMRegisteredPrinter& r = buffer[i];
        CopyField(r.PrinterName, list[i].wstrQueueName);
        CopyField(r.ModelName, L"Quintara KV470");
        CopyField(r.SerialNo, list[i].wstrSerialNo);
        CopyField(r.USBID, list[i].wstrUSBID);
    }
    return QRMERROR_NO_ERROR;
}

// Collects graveyard and open printers under the lock, but releases them after it and after the
// callbacks are removed. A printer still used by a running call lives until that call drops it.
void CQRMSDKMain::CloseAll()
{
    std::vector<std::shared_ptr<CQRMPrinter>> gone;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& p : m_graveyard) gone.push_back(std::move(p));
        m_graveyard.clear();
        gone.swap(m_printers);
        m_handles.clear();
        m_references.clear();
    }
    m_callbackMgr.DelCallback(0);
    gone.clear();
}

int CQRMSDKMain::ResetEvent(uint32_t handle, int32_t eventCode, int32_t button)
{
    std::shared_ptr<CQRMPrinter> printer;
    if (GetPrinterObject(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    // A button below 1 is refused even if the error table accepts the index.
    if (!m_errorTable.IsValidButtonIndex(static_cast<uint32_t>(eventCode), button) || button < 1) {
        ZUL_LOG(1, "Error : %d : ButtonNumber=%d", QRMERROR_PARAMETER, button);
        return QRMERROR_PARAMETER;
    }
    return printer->ResetEvent(eventCode, button);
}

int CQRMSDKMain::Unlock(uint32_t handle, uint32_t target)
{
    std::shared_ptr<CQRMPrinter> printer;
    if (GetPrinterObject(handle, printer) != QRMERROR_NO_ERROR) return QRMERROR_PARAMETER;
    return printer->Unlock(target);
}

// Counts objects, not handles: three opens of one name give 1, and printers in the graveyard are
// not included.
size_t CQRMSDKMain::PrinterObjectCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_printers.size();
}
