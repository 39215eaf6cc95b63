/*
 * Keeps the spooler's queues, the printer database and the link ids that pair a standard queue
 * with its EX queue in step. The search matches unregistered model queues against the USB serials
 * present now and asks each printer for its settings and status. Adding registers what the search
 * finds, replacing gives the first find the old printer's queue name and record, and deleting
 * removes registered printers that do not answer. AddPrinterEx creates or adopts missing EX
 * partners; each of the three passes ends by deleting unlinked EX queues, and an earlier error
 * takes precedence over that cleanup's.
 */
#include "station/stationutil/ZULPrinterRegistration.h"

#include "platform/clock.h"
#include "platform/spooler.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/stationutil/ZULAccessRightsUtil.h"
#include "station/stationutil/ZULCustomPaperAddIn.h"
#include "station/stationutil/ZULMCAccessor.h"
#include "station/stationutil/ZUL_PrinterReplace.h"

#include <objbase.h>
#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <memory>

namespace {

constexpr wchar_t kSearchedName[] = L"Quintara KV470";
constexpr wchar_t kExName[] = L"Quintara KV470 EX";
constexpr wchar_t kPrintProcessor[] = L"winprint";
constexpr wchar_t kPnPKey[] = L"PnPData";
constexpr wchar_t kHardwareId[] = L"USBPRINT\\QuintaraKV470_EXBFF3";
constexpr wchar_t kManufacturer[] = L"Quintara";
constexpr int32_t kFallbackPaperType = 700;

using SeamPrinter = kv::platform::SpoolerPrinter;

// Level-2 information of an open queue in a movable, zero-filled global block, locked while the
// object lives. Step() tells which step failed (1 size, 2 block, 3 lock, 4 read), 0 on success;
// each failure is logged with its condition.
class Level2Block {
public:
    explicit Level2Block(HANDLE printer) {
        auto& spooler = kv::platform::CurrentSpooler();
        DWORD needed = 0;
        // A size query: the call is expected to fail for want of a buffer, so its result is
        // ignored and just needed counts.
        spooler.GetPrinter(printer, 2, nullptr, 0, &needed);
        if (needed == 0) {
            Bail(1, "dwNeeded != 0");
            return;
        }
        m_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
        if (!m_block) {
            Bail(2, "hGlobal != NULL");
            return;
        }
        m_info = static_cast<PRINTER_INFO_2W*>(GlobalLock(m_block));
        if (!m_info) {
            Bail(3, "pi2 != NULL");
            return;
        }
        if (!spooler.GetPrinter(printer, 2, reinterpret_cast<LPBYTE>(m_info), needed, &needed)) {
            Bail(4, "bGet != false");
            return;
        }
        // Set only after the read succeeded; get() hands out the block on this value alone, so a
        // half-filled one is not seen by callers.
        m_step = 0;
    }
    ~Level2Block() {
        // The constructor can stop between any two steps, so the lock and the block are released
        // separately, the lock first.
        if (m_info) GlobalUnlock(m_block);
        if (m_block) GlobalFree(m_block);
    }
    Level2Block(const Level2Block&) = delete;
    Level2Block& operator=(const Level2Block&) = delete;
    int Step() const { return m_step; }
    PRINTER_INFO_2W* get() const { return m_step == 0 ? m_info : nullptr; }

private:
    void Bail(int step, const char* condition) {
        m_step = step;
        ZULLogCheckBail(__FILE__, __LINE__, condition);
    }
    HGLOBAL m_block = nullptr;
    PRINTER_INFO_2W* m_info = nullptr;
    int m_step = -1;
};

// Writes level 2 back; the queue's descriptor is left as it is.
bool WriteLevel2(HANDLE printer, PRINTER_INFO_2W* info) {
    info->pSecurityDescriptor = nullptr;
    return kv::platform::CurrentSpooler().SetPrinter(printer, 2, reinterpret_cast<LPBYTE>(info), 0) != FALSE;
}

// A failed lookup gives an empty text, which IsTargetModel treats as matching no driver.
std::wstring Definition(int key) {
    wchar_t text[kZULDefinitionBufferSize] = {};
    if (ZULUtilGetDefinitionValue(key, text) != ZULERROR_NO_ERROR) return L"";
    return text;
}

void CopyText(wchar_t (&to)[512], const std::wstring& from) {
    // wcsncpy writes no terminator when the text fills the count, so the last element is set by
    // hand and 511 characters remain at most.
    wcsncpy(to, from.c_str(), 511);
    to[511] = L'\0';
}

// Bytes of a record, one byte per character, zero bytes skipped.
std::wstring ByteText(const uint8_t* bytes, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0) text.push_back(static_cast<wchar_t>(bytes[i]));
    return text;
}

// The local queues, level 5, in the spooler's order.
std::vector<std::wstring> LocalQueues() {
    std::vector<std::wstring> names;
    // The size query and the listing are separate calls, and the set of queues can grow between
    // them. Three rounds bound the retries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0, returned = 0;
        auto& spooler = kv::platform::CurrentSpooler();
        if (spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned) && needed == 0)
            return names;  // no queue at all
        if (needed == 0) break;
        std::vector<BYTE> buffer(needed);
        if (spooler.EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &returned)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
            // The names point into buffer, so they are copied before it is freed. The cut at 511
            // characters matches the 512-character fields that CopyText fills.
            for (DWORD i = 0; i < returned; ++i)
                if (info[i].pPrinterName) names.push_back(std::wstring(info[i].pPrinterName).substr(0, 511));
            return names;
        }
        // A queue added between the size query and the listing: ask again.
        if (spooler.GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    // Reached when the size query gave no size, the listing failed for another reason, or three
    // rounds were not enough. The caller then gets an empty list.
    ZUL_LOG(1, "EnumPrinters (%d)", static_cast<int>(kv::platform::CurrentSpooler().GetLastError()));
    return names;
}

bool QueueExists(const wchar_t* name) {
    SeamPrinter probe(name, PRINTER_ACCESS_USE);
    return static_cast<bool>(probe);
}

// The text form of a GUID, braces included, has 38 characters, so it fits the buffer with its
// terminator.
std::wstring NewLinkId() {
    GUID guid{};
    CoCreateGuid(&guid);
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

// Opens a separate accessor for the check, so the library is loaded and the instance made and
// released again for each printer. A failure to load the library also counts as unreachable.
bool Reachable(const ZULPrinterInfo& info) {
    CMCAccessor accessor;
    if (!accessor.Open(info.wstrQueueName)) return false;
    uint8_t status[kMCStatusRecordSize] = {};
    return accessor.GetStatus(status) == 0;
}

// The replaced queue is moved aside under this name until the new queue bears the old name.
std::wstring AsideName(const std::wstring& name) {
    // The space and the 38-character GUID text add 39 characters; cutting the old name to 40 below
    // the limit keeps the result within it. The GUID keeps two names with the same beginning
    // apart.
    std::wstring aside = name.substr(0, kZULMaxPrinterNameChars - 40) + L" " + NewLinkId();
    return aside;
}

}  // namespace

// Puts the EX model name in place of the standard one, so "Quintara KV470 (Copy 1)" becomes
// "Quintara KV470 EX (Copy 1)". A renamed queue such as "Office" becomes "Office EX". Suffix 2
// appends " (2)"; suffix 1 appends nothing.
std::wstring ZULMakeExQueueName(const std::wstring& standardName, int suffix) {
    std::wstring name = standardName;
    const size_t at = name.find(kSearchedName);
    if (at != std::wstring::npos)
        name.replace(at, wcslen(kSearchedName), kExName);
    else
        name += L" EX";
    const std::wstring tail = suffix > 1 ? L" (" + std::to_wstring(suffix) + L")" : L"";
    // The base is shortened and the tail kept whole; otherwise long names would lose their number
    // and successive suffixes would give the same name.
    if (name.size() + tail.size() > kZULMaxPrinterNameChars) name.resize(kZULMaxPrinterNameChars - tail.size());
    return name + tail;
}

// ---- new-printer search ----

bool IsTargetModel(const wchar_t* queueName) {
    // Full access is requested, so a queue that the current user may not administer is passed over
    // as if it were another model.
    SeamPrinter printer(queueName, PRINTER_ALL_ACCESS);
    if (!printer) {
        ZUL_LOG_W(3, L"Failed to OpenPrinter [%s] LastError=%d", queueName ? queueName : L"",
                  static_cast<int>(kv::platform::CurrentSpooler().GetLastError()));
        return false;
    }
    Level2Block block(printer.get());
    if (!block.get() || !block.get()->pDriverName) return false;
    const std::wstring driver = std::wstring(block.get()->pDriverName).substr(0, 255);
    const std::wstring model = Definition(ZULDefinition_DriverName);
    // The whole driver name must match, case included, so a name that merely begins with the
    // model's does not count. The empty check stops an unreadable definition from matching an
    // empty driver name.
    return !model.empty() && driver == model;
}

// Replaces the firmware codes of paper, buzzer and power save in place, so it must run once per
// record: a second call would take converted values for firmware codes. A code that cannot be
// converted gets a fixed fallback instead of failing, hence the constant result 0.
int ConvertPrinterInfoFWtoQRMSDK(ZULPrinterInfo& info) {
    ZULPrinterSetting& s = info.stPrinterSetting;
    // The -1 is a marker: if a conversion reports success but leaves it there, the fallback is
    // used as well. It is set again before each conversion.
    int converted = -1;
    int code = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, s.nPaperType, ZULIdUnitPrinterDriver, &converted);
    if (code != ZULERROR_NO_ERROR || converted == -1) {
        ZUL_LOG(3, "Error : ZULUtilConvertPrintModeID : %d : PaperType=%d", code, s.nPaperType);
        converted = kFallbackPaperType;
    }
    ZUL_LOG(3, "Convert paper type %d to %d", s.nPaperType, converted);
    s.nPaperType = converted;
    converted = -1;
    code = ZULUtilConvertPrintModeID(ZULConvertTypeBuzzer, s.nBuzzer, &converted);
    if (code != ZULERROR_NO_ERROR || converted == -1) {
        ZUL_LOG(3, "Error : ZULUtilConvertPrintModeID : %d : Buzzer=%d", code, s.nBuzzer);
        converted = 0;
    }
    ZUL_LOG(3, "Convert buzzer setting %d to %d", s.nBuzzer, converted);
    s.nBuzzer = converted;
    converted = -1;
    code = ZULUtilConvertPrintModeID(ZULConvertTypePowerSave, s.nPowerSave, &converted);
    if (code != ZULERROR_NO_ERROR || converted == -1) {
        ZUL_LOG(3, "Error : ZULUtilConvertPrintModeID : %d : PowerSave=%d", code, s.nPowerSave);
        converted = 0;
    }
    ZUL_LOG(3, "Convert power save setting %d to %d", s.nPowerSave, converted);
    s.nPowerSave = converted;
    return 0;
}

// Collects the model's queues that are not in the database and whose printer is present on USB.
// With add set, each find is also registered. The list is rebuilt from empty, and the result is 0
// even when nothing is found, so callers look at the list.
int FindNewPrinter(CPrinterDBAccessor* db, bool add, std::vector<ZULPrinterInfo>& list) {
    ZUL_LOG(3, "Add new printer to DB : %s", add ? "true" : "false");
    kv::platform::SleepMs(kZULNewPrinterWaitMs);
    list.clear();
    std::vector<std::wstring> usbIds;
    // Read once, after the wait and before the queue loop, so the queues are compared with the
    // same set of devices.
    CHIDInfo().GetUSBIDList(usbIds);
    for (const std::wstring& queue : LocalQueues()) {
        if (!IsTargetModel(queue.c_str())) continue;
        // Without a database this filter falls away and registered printers can no longer be told
        // from new ones.
        if (db && db->FindPrinterIndex(queue.c_str()) != -1) continue;
        CMCAccessor accessor;
        uint8_t settings[kMCCurrentSettingsSize] = {};
        QRMPrinterStatusRecord status{};
        // The calls run in this order because the requests need an open instance. A printer that
        // fails one of them is left out of this search.
        if (!accessor.Open(queue.c_str()) || accessor.GetPrinterID(settings) != 0 ||
            accessor.GetStatus(reinterpret_cast<uint8_t*>(&status)) != 0)
            continue;
        // The serial occupies bytes 10 to 27 of the settings record. Dropping its zero bytes makes
        // it comparable with the strings from the USB list.
        const std::wstring usbId = ByteText(settings + 10, 18);
        // GetUSBIDList stores each serial once, so a queue matches at most one entry and yields at
        // most one record.
        for (const std::wstring& present : usbIds) {
            if (present != usbId) continue;
            ZUL_LOG_W(3, L"Add Printer : %s", queue.c_str());
            ZULPrinterInfo record{};
            CopyText(record.wstrSerialNo, ByteText(settings, 10));
            CopyText(record.wstrUSBID, usbId);
            CopyText(record.wstrQueueName, queue);
            record.stPrinterSetting.nPaperType = status.paperKind;
            record.stPrinterSetting.nPaperWidth = status.paperWidth;
            record.stPrinterSetting.nPaperRemain = status.paperRemain;
            // Reduced to 0 or 1 before the conversion below looks the value up.
            record.stPrinterSetting.nBuzzer = settings[56] != 0 ? 1 : 0;
            // Copied bytewise because the record is a plain byte array with no promise of
            // alignment for a 32-bit read.
            std::memcpy(&record.stPrinterSetting.nPowerSave, settings + 52, 4);
            record.stPrinterSetting.tmLastNotification = 0;
            int length = 0;
            // Takes the paper code as the printer reported it, not the converted one that the
            // record holds later.
            const int code = ZULUtilGetMaxPaperLength(status.paperKind, status.paperWidth, &length);
            if (code != ZULERROR_NO_ERROR) {
                ZUL_LOG(3, "Error=%d, MaxLen=%d, PaperType=%d, PaperWidth=%d", code, length, status.paperKind, status.paperWidth);
                // A printer whose paper has no known maximum length is neither registered nor
                // listed.
                continue;
            }
            record.stPrinterSetting.nPaperMaxLen = length * 100;
            ConvertPrinterInfoFWtoQRMSDK(record);
            // The replacement searches with add false, because it writes its own record inside a
            // transaction.
            if (add && db) ZUL_LOG(3, "Add New Printer to DB : %d", db->AddPrinterInfo(record) ? 1 : 0);
            list.push_back(record);
        }
    }
    return 0;
}

// ---- replacement and deletion ----

int ZUL_PR_GetReplaceCandidatePrinterInfoList(std::vector<ZULPrinterInfo>& list) {
    ZUL_LOG(3, "");
    list.clear();
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    std::vector<ZULPrinterInfo> registered;
    if (db) db->GetPrinterList(registered);
    // Each registered printer is asked for its status now; one that does not answer is a
    // candidate. Without a database the list stays empty.
    for (const auto& info : registered)
        if (!Reachable(info)) list.push_back(info);
    ZUL_LOG(3, "Candidate Count %d", static_cast<int>(list.size()));
    return 0;
}

// The two failure codes carry a meaning that ZUL_PR_DeletePrinter depends on: -3 says the queue
// could not be opened, -12 that it was opened but the spooler refused to delete it.
int DeletePrinterQueue(const wchar_t* queueName) {
    SeamPrinter printer(queueName, PRINTER_ALL_ACCESS);
    if (!printer) {
        ZULLogCheckBail(__FILE__, __LINE__, "bOpen != false");
        return -3;
    }
    if (!kv::platform::CurrentSpooler().DeletePrinter(printer.get())) {
        ZULLogCheckBail(__FILE__, __LINE__, "bDeleteQueue != FALSE");
        return -12;
    }
    return 0;
}

int RenamePrinterQueue(const wchar_t* queueName, const wchar_t* newName) {
    SeamPrinter printer(queueName, PRINTER_ALL_ACCESS);
    if (!printer) {
        ZULLogCheckBail(__FILE__, __LINE__, "bOpen != false");
        return -3;
    }
    Level2Block block(printer.get());
    // A failed read is reported like a failed open; failures to size, allocate or lock the block
    // give -8.
    if (!block.get()) return block.Step() == 4 ? -3 : -8;
    // The block merely borrows the caller's text, which has to last until the write returns.
    block.get()->pPrinterName = const_cast<LPWSTR>(newName);
    if (!WriteLevel2(printer.get(), block.get())) {
        ZULLogCheckBail(__FILE__, __LINE__, "bSet != false");
        return -12;
    }
    return 0;
}

// Puts a newly found printer in the place of a registered one under the old queue name. The checks
// come first and change no queue name and no record; then follow the renames, the deletion, the
// link id, the database and the initial settings. Each exit passes through the cleanup at the end.
int ZUL_PR_SetReplacePrinterSerial(const ZULPrinterInfo& candidate, ZULPrinterInfo& out) {
    ZUL_LOG(3, "");
    int result = 0;
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    // Declared ahead of the first goto, since C++ does not allow a jump past an initialised
    // variable into its scope.
    ZULPrinterInfo oldRecord{};
    ZULPrinterInfo newPrinter{};
    std::vector<ZULPrinterInfo> found;
    wchar_t linkId[kZULQueueTextChars] = {};
    std::wstring oldQueue, aside;
    int exCount = 0, deleted = 0;
    // The record is found again by serial number and read from the database, so just the serial of
    // the candidate passed in is used.
    const int index = db ? db->FindPrinterIndexBySerial(candidate.wstrSerialNo) : -1;
    if (index == -1) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "nIndex != -1", index);
        result = -8;
        goto ZUL_EXIT;
    }
    if (!db->GetPrinterInfoAt(index, oldRecord)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bRead != false");
        result = -2;
        goto ZUL_EXIT;
    }
    // Searches without registering, because the new printer is to take over the old record rather
    // than get its own.
    FindNewPrinter(db, false, found);
    if (found.empty()) {
        ZULLogCheckBail(__FILE__, __LINE__, "static_cast<ZUL_INT>(vecPrinterInfo.size()) > 0");
        result = -2;
        goto ZUL_EXIT;
    }
    newPrinter = found.front();
    {
        // The accessor lives in this inner block, so its instance is deleted before the queue it
        // was opened on is renamed.
        CMCAccessor accessor;
        if (!accessor.Open(newPrinter.wstrQueueName)) {
            ZULLogCheckBail(__FILE__, __LINE__, "bMCInitialized != false");
            result = -15;
            goto ZUL_EXIT;
        }
        QRMPrinterStatusRecord status{};
        if (accessor.GetStatus(reinterpret_cast<uint8_t*>(&status)) != 0) {
            ZULLogCheckBail(__FILE__, __LINE__, "nStatusError == MCERROR_NO_ERROR");
            result = -8;
            goto ZUL_EXIT;
        }
        // The printer must be idle or in power save; another state ends the replacement with -16
        // while the queues still have their names.
        if (status.eState != MCPrtStt_Idle && status.eState != MCPrtStt_PowerSave) {
            ZULLogCheckBail(__FILE__, __LINE__,
                            "(stStatus.stState.eState == MCPrtStt_Idle) || (stStatus.stState.eState == MCPrtStt_PowerSave)");
            result = -16;
            goto ZUL_EXIT;
        }
    }
    oldQueue = oldRecord.wstrQueueName;
    // Reading the link id and writing the same value back shows that both work before a queue is
    // renamed. The id is needed again further down.
    if (!ZULGetLinkID(oldRecord.wstrQueueName, linkId) || !ZULSetLinkID(oldRecord.wstrQueueName, linkId)) {
        // The replacement is abandoned: not a success, whatever the EX pass gives.
        ZULLogCheckBail(__FILE__, __LINE__, "bRet == true");
        AddPrinterEx(exCount);
        result = -2;
        goto ZUL_EXIT;
    }
    // The old queue moves aside; the new queue takes its name; only then the old queue goes
    // (back to its name when the rename failed).
    aside = AsideName(oldQueue);
    result = RenamePrinterQueue(oldQueue.c_str(), aside.c_str());
    if (result != 0) {
        ZUL_LOG(1, "Failed to move the old queue aside [%d]", result);
        goto ZUL_EXIT;
    }
    // The old name is free by now, which this rename depends on.
    result = RenamePrinterQueue(newPrinter.wstrQueueName, oldQueue.c_str());
    if (result != 0) {
        ZUL_LOG(1, "[%d]", result);
        if (RenamePrinterQueue(aside.c_str(), oldQueue.c_str()) != 0) ZUL_LOG(1, "Failed to restore the old queue");
        goto ZUL_EXIT;
    }
    // The new queue already has its name at this point, so a failed deletion is logged and the
    // replacement goes on.
    if (DeletePrinterQueue(aside.c_str()) != 0) ZUL_LOG(1, "Failed to delete queue. error:%d", static_cast<int>(GetLastError()));
    ZUL_LOG_W(3, L"ReplacePrinter [%s][%s]->[%s][%s]", oldRecord.wstrQueueName, oldRecord.wstrSerialNo,
              newPrinter.wstrQueueName, newPrinter.wstrSerialNo);
    ZUL_LOG_W(99, L"ReplacePrinter [%s][%s]->[%s][%s]", oldRecord.wstrQueueName, oldRecord.wstrSerialNo,
              newPrinter.wstrQueueName, newPrinter.wstrSerialNo);
    // The id read earlier belonged to the old queue object. Setting it on the queue that now has
    // the name keeps the existing EX partner linked, so AddPrinterEx below finds the pair
    // complete.
    ZULSetLinkID(oldQueue.c_str(), linkId);
    // The caller receives the record as it was before the replacement.
    out = oldRecord;
    {
        // Queue name and paper settings stay those of the old record; serial number and USB serial
        // come from the new printer, and the last notification time starts again at zero.
        ZULPrinterInfo replaced = oldRecord;
        CopyText(replaced.wstrSerialNo, newPrinter.wstrSerialNo);
        CopyText(replaced.wstrUSBID, newPrinter.wstrUSBID);
        replaced.stPrinterSetting.tmLastNotification = 0;
        // One transaction: the old record gives way to the new one, or nothing changes.
        bool stored = db->StartTransaction();
        // The old record goes first because the new one bears the same queue name. Each step runs
        // only if the one before it succeeded.
        stored = stored && db->DeletePrinterInfo(oldRecord.wstrQueueName);
        stored = stored && db->AddPrinterInfo(replaced);
        // EndTransaction stands first in the condition so that it is called in either case; with
        // stored false it is told of the failure.
        if (!db->EndTransaction(stored) || !stored) {
            ZULLogCheckBail(__FILE__, __LINE__, "bWrite != false");
            result = -2;
            goto ZUL_EXIT;
        }
    }
    // A failure to write the initial settings is logged and does not change the result.
    ZUL_LOG(3, "InitialSetting Error=%d", WriteInitialSetting(oldQueue.c_str()));
    result = AddPrinterEx(exCount);
ZUL_EXIT:
    {
        const int cleanup = DeleteUnlinkedExDriverPrinters(deleted);
        // The first failure is the one reported; the cleanup's code shows only when the
        // replacement itself gave 0.
        return result != 0 ? result : cleanup;
    }
}

// Removes the queue and the record of each registered printer that does not answer now, then
// cleans up the EX queues. count and list cover the printers whose database record went as well,
// so a queue that the spooler refused to delete is not among them.
int ZUL_PR_DeletePrinter(int& count, std::vector<ZULPrinterInfo>& list) {
    count = 0;
    int result = 0;
    std::vector<ZULPrinterInfo> unreachable, removed;
    ZUL_PR_GetReplaceCandidatePrinterInfoList(unreachable);
    CPrinterDBAccessor* db = CPrinterDBAccessor::GetInstance();
    for (const auto& info : unreachable) {
        // A failure stands for the whole pass, whatever the printers after it give.
        const int code = DeletePrinterQueue(info.wstrQueueName);
        if (code != 0) {
            ZUL_LOG(1, "Failed to delete queue.");
            if (result == 0) result = code;
        }
        // The spooler keeps the queue: so does the database, and a later pass tries again. A
        // queue that cannot be opened (gone already) loses its record.
        if (code == -12) continue;
        ZUL_LOG_W(3, L"DeletePrinter [%s][%s]", info.wstrQueueName, info.wstrSerialNo);
        ZUL_LOG_W(99, L"DeletePrinter [%s][%s]", info.wstrQueueName, info.wstrSerialNo);
        if (!db || !db->DeletePrinterInfo(info.wstrQueueName)) {
            ZULLogCheckBail(__FILE__, __LINE__, "bDeleteDB != FALSE");
            // A database failure ends the pass and replaces an earlier queue error in the result.
            // The cleanup below still runs.
            result = -12;
            break;
        }
        removed.push_back(info);
    }
    count = static_cast<int>(removed.size());
    try {
        // The copy allocates and may throw; the exception is turned into -12 here, and the cleanup
        // still follows.
        list = removed;
    } catch (...) {
        result = -12;
    }
    int deleted = 0;
    const int cleanup = DeleteUnlinkedExDriverPrinters(deleted);
    return result != 0 ? result : cleanup;
}

// ---- queue creation ----

int WriteInitialSetting(const wchar_t* queueName) {
    // The printer has to accept the nozzle-check request before the custom papers are added, so an
    // unreachable printer gets neither: -15 when it cannot be opened, -12 when a later step fails.
    CMCAccessor accessor;
    if (!accessor.Open(queueName)) {
        ZULLogCheckBail(__FILE__, __LINE__, "bMCInitialized != false");
        return -15;
    }
    if (!accessor.PeriodicNozzleCheckOn()) {
        ZULLogCheckBail(__FILE__, __LINE__, "bNozzleCheckOn != false");
        return -12;
    }
    // One add-in object, without a package, for the life of the process.
    static CZULCustomPaperAddIn s_addIn;
    const int code = s_addIn.AddInPrinter(queueName);
    ZUL_LOG_W(1, L"Add custom paper in Printer=\"%s\" Error=%d", queueName, code);
    // Add-in errors are folded into -12; the original code is found in the log line above.
    return code != 0 ? -12 : 0;
}

bool CopyAttribute(HANDLE exQueue, const ZULQueueLinkInfo& standard) {
    DWORD attributes = 0;
    {
        // Reading needs no more than the right to use the queue. The handle and its block are
        // released before the EX queue is read.
        SeamPrinter source(standard.QueueName, PRINTER_ACCESS_USE);
        if (!source) {
            ZULLogCheckBail(__FILE__, __LINE__, "bOpen != false");
            return false;
        }
        Level2Block block(source.get());
        if (!block.get()) return false;
        attributes = block.get()->Attributes;
    }
    // SetPrinter at level 2 takes the complete structure, so the EX queue's own values are read
    // first and just the attributes are exchanged.
    Level2Block block(exQueue);
    if (!block.get()) return false;
    block.get()->Attributes = attributes;
    if (!WriteLevel2(exQueue, block.get())) {
        ZULLogCheckBail(__FILE__, __LINE__, "bSet != false");
        return false;
    }
    return true;
}

// Makes a finished EX queue or none: port, queue, access rights, PnP data, then the standard
// queue's attributes. The last error is part of the result, since AddPrinterEx tries the next name
// on ERROR_PRINTER_ALREADY_EXISTS and gives up on other codes.
bool AddPrinterExQueue(const wchar_t* name, const wchar_t* port, const ZULQueueLinkInfo& standard) {
    bool enumFailed = false;
    const bool exists = IsExistProtName(port, enumFailed);
    // With the port list unreadable, a missing port cannot be told from an existing one, so
    // nothing is created.
    if (enumFailed) return false;
    if (!exists && !LocalPortMonitorAddPort(port)) {
        // Made meanwhile (another pass): the port is there all the same.
        bool again = false;
        if (!IsExistProtName(port, again) || again) return false;
    }
    // A spooler may hand back the queue that already bears the name instead of failing: that
    // queue belongs to another printer.
    if (QueueExists(name)) {
        ZUL_LOG_W(1, L"AddPrinter [%s](%d)", name, static_cast<int>(ERROR_PRINTER_ALREADY_EXISTS));
        // Set after the logging, which might change it; AddPrinterEx reads this code to decide on
        // the next suffix.
        SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return false;
    }
    const std::wstring driver = Definition(ZULDefinition_DriverNameEx);
    // The structure holds borrowed pointers, so driver and the caller's strings must outlive the
    // AddPrinter call.
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name);
    info.pPortName = const_cast<LPWSTR>(port);
    info.pDriverName = const_cast<LPWSTR>(driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(kPrintProcessor);
    // The print processor's default datatype, named: a spooler may refuse a queue without one.
    info.pDatatype = const_cast<LPWSTR>(L"RAW");
    auto& spooler = kv::platform::CurrentSpooler();
    {
        // The new queue's handle is needed no further: it is closed as this block ends.
        const kv::platform::SpoolerPrinter added(spooler, spooler.AddPrinter(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        if (!added) {
            // Saved before the logging and set again afterwards, so that the caller sees the
            // spooler's reason.
            const DWORD error = spooler.GetLastError();
            ZUL_LOG_W(1, L"AddPrinter [%s](%d)", name, static_cast<int>(error));
            SetLastError(error);
            return false;
        }
    }
    // A later step failing leaves no half-made queue behind (without rights, "PnPData" or the
    // standard queue's attributes it would be taken for a finished one by the next pass).
    auto abandon = [&](DWORD error) {
        const int removed = DeletePrinterQueue(name);
        ZUL_LOG_W(1, L"Removed the unfinished queue [%s] (%d)", name, removed);
        SetLastError(error);
        return false;
    };
    if (!AddAccessRights(name)) return abandon(ERROR_ACCESS_DENIED);
    SeamPrinter queue(name, PRINTER_ALL_ACCESS);
    // Should the spooler report no error code, a fixed one stands in, so the caller does not read
    // 0 as the reason.
    if (!queue) return abandon(spooler.GetLastError() != 0 ? spooler.GetLastError() : ERROR_INVALID_PRINTER_NAME);
    // The size is in bytes and, as sizeof of the array, includes the terminator that a REG_SZ
    // value needs.
    DWORD code = spooler.SetPrinterDataEx(queue.get(), kPnPKey, L"HardwareID", REG_SZ,
                                          reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(kHardwareId)), sizeof(kHardwareId));
    if (code != ERROR_SUCCESS) {
        ZUL_LOG_W(1, L"SetPrinterDataEx HardwareID (%d)[%s]", static_cast<int>(code), name);
        // Closed first, so that this function holds no handle of its own while abandon opens the
        // queue again and deletes it.
        queue.reset();
        return abandon(code);
    }
    code = spooler.SetPrinterDataEx(queue.get(), kPnPKey, L"Manufacturer", REG_SZ,
                                    reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(kManufacturer)), sizeof(kManufacturer));
    if (code != ERROR_SUCCESS) {
        ZUL_LOG_W(1, L"SetPrinterDataEx Manufacturer (%d)[%s]", static_cast<int>(code), name);
        queue.reset();
        return abandon(code);
    }
    if (!CopyAttribute(queue.get(), standard)) {
        ZUL_LOG_W(1, L"CopyAttribute [%s]", name);
        queue.reset();
        return abandon(ERROR_GEN_FAILURE);
    }
    return true;
}

// Gives each standard queue without an EX partner one, by adopting an unlinked EX queue of the
// expected name or creating a new queue, and stores the same link id on both. count is the number
// of pairs made in this call. Most failures are kept in the result while the loop goes on with the
// next standard queue; the last one recorded is returned.
int AddPrinterEx(int& count) {
    count = 0;
    int result = 0;
    const std::wstring exDriver = Definition(ZULDefinition_DriverNameEx);
    const std::wstring stdDriver = Definition(ZULDefinition_DriverName);
    std::vector<ZULQueueLinkInfo> exQueues;
    if (ZULGetPrinterList(exDriver.c_str(), exQueues)) ChangeNULPort(exQueues);
    for (const auto& ex : exQueues) {
        if (!AddAccessRights(ex.QueueName)) {
            ZUL_LOG_W(1, L"AddAccessRights [%s]", ex.QueueName);
            // Missing rights on an EX queue end the pass before a standard queue is looked at,
            // whereas the same failure on a standard queue below is just recorded.
            return -202;
        }
    }
    std::vector<ZULQueueLinkInfo> standards;
    if (!ZULGetPrinterList(stdDriver.c_str(), standards) || standards.empty()) return result;
    for (const auto& standard : standards) {
        if (!AddAccessRights(standard.QueueName)) {
            ZUL_LOG_W(1, L"AddAccessRights [%s]", standard.QueueName);
            result = -202;
        }
        ZUL_LOG_W(5, L"Standard [%s][%s]", standard.QueueName, standard.LinkId);
        // Remembered because an id that already exists is reused for the new partner, and
        // storeLinks then leaves the standard queue alone.
        const bool hadLink = standard.LinkId[0] != L'\0';
        std::wstring linkId = standard.LinkId;
        if (hadLink) {
            wchar_t partner[kZULQueueTextChars] = {};
            // The pair is complete, so this queue needs nothing more. An id without a living
            // partner falls through to the adoption and creation below.
            if (ZULGetExDriverPrinterByLinkID(standard.LinkId, partner)) continue;
            ZUL_LOG_W(5, L"Not Found DriverEx [%s][%s]", standard.QueueName, standard.LinkId);
        } else {
            ZUL_LOG_W(5, L"Not Found LinkID [%s]", standard.QueueName);
            linkId = NewLinkId();
        }
        // Runs only once the EX queue exists, so a failed creation leaves no new id on the
        // standard queue.
        auto storeLinks = [&](const std::wstring& exName) {
            if (!hadLink) {
                ZULSetLinkID(standard.QueueName, linkId.c_str());
                ZUL_LOG_W(5, L"Set LinkID [%s][%s]", standard.QueueName, linkId.c_str());
            }
            ZULSetLinkID(exName.c_str(), linkId.c_str());
            ZUL_LOG_W(5, L"Set LinkID [%s][%s]", exName.c_str(), linkId.c_str());
            ++count;
        };
        std::wstring candidate = ZULMakeExQueueName(standard.QueueName, 1);
        // An unlinked EX queue of that name is adopted.
        std::vector<ZULQueueLinkInfo> current;
        bool adopted = false;
        // Read anew for each standard queue, so that EX queues created earlier in this pass are
        // seen by the adoption and handed to MakePortName.
        if (ZULGetPrinterList(exDriver.c_str(), current)) {
            for (const auto& ex : current) {
                // Compared without regard to case, as Windows does with printer names.
                if (_wcsicmp(ex.QueueName, candidate.c_str()) != 0) continue;
                wchar_t existing[kZULQueueTextChars] = {};
                // The break leaves adopted false. Creation then meets the taken name at suffix 1
                // and moves on, for example from "Quintara KV470 EX" to "Quintara KV470 EX (2)".
                if (ZULGetLinkID(ex.QueueName, existing) && existing[0] != L'\0') break;  // another printer's
                storeLinks(ex.QueueName);
                adopted = true;
                break;
            }
        }
        if (adopted) continue;
        for (int suffix = 1;; ++suffix) {
            // Bounds the search at 99 names; the standard queue then stays without a partner and
            // the result is -100.
            if (suffix > 99) {
                ZUL_LOG_W(1, L"DriverEx queue create error. [%s][%s]", candidate.c_str(), linkId.c_str());
                result = -100;
                break;
            }
            candidate = ZULMakeExQueueName(standard.QueueName, suffix);  // the base name, then " (2)" on
            wchar_t port[kZULQueueTextChars] = {};
            if (!MakePortName(current, port)) {
                ZUL_LOG_W(1, L"MakePortName [%s][%s]", candidate.c_str(), linkId.c_str());
                result = -202;
                break;
            }
            if (AddPrinterExQueue(candidate.c_str(), port, standard)) {
                storeLinks(candidate);
                break;
            }
            // Only a taken name is worth another suffix. Other errors would most likely repeat, so
            // the loop ends here.
            if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
                // Not made, for a reason other than the name: reported, and the pass goes on.
                result = -202;
                break;
            }
        }
    }
    return result;
}

// Tries each unlinked EX queue even after a failure and returns the first failure's code. count is
// the number of unlinked queues found, not of successful deletions.
int DeleteUnlinkedExDriverPrinters(int& count) {
    std::vector<ZULQueueLinkInfo> unlinked;
    ZULGetUnlinkedExDriverPrinterList(unlinked);
    count = static_cast<int>(unlinked.size());
    int result = 0;
    for (const auto& ex : unlinked) {
        const int code = DeletePrinterQueue(ex.QueueName);
        if (code != 0 && result == 0) result = code;
    }
    return result;
}

// Registers new printers, applies their initial settings, and then brings the EX queues into line.
// The pairing and the cleanup run even when no printer was found, so a missing EX partner is also
// made up for here.
int ZUL_PR_AddNewPrinter(int& count) {
    std::vector<ZULPrinterInfo> added;
    FindNewPrinter(CPrinterDBAccessor::GetInstance(), true, added);
    count = static_cast<int>(added.size());
    for (const auto& info : added) {
        ZUL_LOG_W(3, L"AddPrinter [%s][%s]", info.wstrQueueName, info.wstrSerialNo);
        ZUL_LOG_W(99, L"AddPrinter [%s][%s]", info.wstrQueueName, info.wstrSerialNo);
        // The code is logged and does not affect the result; the printer stays registered.
        const int code = WriteInitialSetting(info.wstrQueueName);
        ZUL_LOG_W(3, L"InitialSetting Error=%d Printer\"%s\"", code, info.wstrQueueName);
    }
    int exCount = 0, deleted = 0;
    const int exResult = AddPrinterEx(exCount);
    const int cleanup = DeleteUnlinkedExDriverPrinters(deleted);
    // With no new printer, the number of EX pairs made is reported instead, so a pass that only
    // completed pairs does not return a count of 0.
    if (count == 0) count = exCount;
    return exResult != 0 ? exResult : cleanup;
}
