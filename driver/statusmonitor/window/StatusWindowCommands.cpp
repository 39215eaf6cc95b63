// CDetail's command-channel replies and the job handling around them (the job reset, the data
// cancel, the paper-remain wait, the common-error notice), the cartridge-information button's
// worker, the wrong-printer and maintenance workers, and the small helpers the window's other
// parts share.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/WrongPrinter.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "platform/clock.h"

#include <process.h>

#include <algorithm>
#include <vector>
#include <cstring>

namespace {

// Each repeat in OnRyxSendRev sleeps this long on the thread that handles the reply. With the
// limit of three repeats per channel, a run of retry answers costs 3 x 500 = 1500 ms of pauses in
// total.
constexpr DWORD kRetryPauseMs = 500;

}  // namespace

// ---- the cartridge-information button ----

void CDetail::OnCsicInfoBtn() {
    // A dialog that is already open is only brought to the front, so a second click never starts a
    // second worker for it.
    if (m_pInkInfo->Running() && m_pInkInfo->m_hWnd != nullptr) {
        m_pInkInfo->ShowWindow(SW_SHOW);
        SetForegroundWindow(m_pInkInfo->m_hWnd);
        return;
    }
    // The zero timeout only asks whether the last worker has ended. If so, its handle is closed
    // here and a new worker can start below. While it still runs, the handle stays set and the
    // click does nothing.
    if (m_hCsicInfoThread != nullptr && WaitForSingleObject(m_hCsicInfoThread, 0) == WAIT_OBJECT_0) {
        CloseHandle(m_hCsicInfoThread);
        m_hCsicInfoThread = nullptr;
    }
    if (m_hCsicInfoThread == nullptr)
        m_hCsicInfoThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::CsicInfoBtnThread, this, 0, nullptr));
}

// The thread works on the window object passed as self, so that object must outlive the thread.
unsigned __stdcall CDetail::CsicInfoBtnThread(void* self) {
    static_cast<CDetail*>(self)->CsicInfoBtnPrinterMain();
    return 0;
}

// Runs on the worker thread. It copies what the dialog needs from the status under m_lock and
// opens the dialog after the lock is released, so the status can still be replaced while the
// dialog is up.
void CDetail::CsicInfoBtnPrinterMain() {
    if (m_pInkInfo->Running() || m_bEnd) return;
    uint16_t codes[kCsicCartridgeMax] = {};
    bool withCodes = false;
    // Stays -1 when no reply is used, which goes together with a null code pointer in the first
    // DoModal call below.
    int32_t logoFlags = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr) return;
        const int32_t number = CurrentStatusNumber();
        // For these four status numbers, or without a reply, the dialog still opens but gets
        // neither cartridge codes nor flags.
        if (number != 16 && number != 21 && number != 22 && number != 111 && m_pStatus->HasReply()) {
            const CStatusReply& reply = m_pStatus->Reply();
            std::memcpy(codes, reply.InkCode, sizeof codes);
            logoFlags = static_cast<int32_t>(reply.CartridgeFlags);
            withCodes = true;
        }
    }
    const CTellvaneApp& app = TellvaneApp();
    const wchar_t* printer = m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str();
    // Codes and flags are handed over from model year 12 on, or for any kind other than 1. Year 11
    // with kind 1 takes the other call and passes null even if codes were copied above.
    if (app.m_nModelYear >= 12 || app.m_nCsicKind != 1)
        m_pInkInfo->DoModal(m_strDat.c_str(), printer, withCodes ? codes : nullptr, logoFlags);
    else
        m_pInkInfo->DoModal(m_strDat.c_str(), printer, nullptr);
}

// ---- helpers ----

int32_t CDetail::OpenChannelOf(size_t index) const {
    // A missing channel and one with a negative handle both give 0, so a caller cannot tell the
    // two apart.
    const CRyxCmdChnl* channel = Channel(index);
    return channel != nullptr && channel->Handle() >= 0 ? channel->Handle() : 0;
}

int32_t CDetail::PrintServerType(size_t index) const {
    // The -1 for a missing channel differs from type 1, the only type for which OnRyxSendRev
    // repeats a request.
    const CRyxCmdChnl* channel = Channel(index);
    return channel != nullptr ? channel->m_nPrintServerType : -1;
}

bool CDetail::StatusAsksForCancel() const {
    return m_pStatus != nullptr && m_pStatus->HasReply() && m_pStatus->Reply().Cancel == 1;
}

void CDetail::CountUsage(int index) {
    TellvaneApp().m_StmLog.Increment(1, index, m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str());
}

void CDetail::ResetJob() {
    // A pop-up whose status reply asks for a cancel resets through the reset channel, with force
    // set so that the job is not compared with the reply. In other cases the reset command is
    // queued on the command channel, if there is one.
    if (m_View.m_nDialogType == STM_DLGTYPE_POPUP && StatusAsksForCancel()) {
        SendResetCommand(1);
        return;
    }
    if (m_channels[kCommandChannel] != nullptr) m_channels[kCommandChannel]->QueueCommand(DetailResetCommand());
}

void CDetail::CancelRecordJob(DWORD reason) {
    PROGRESS_JOB_INFO record{};
    {
        // Reading the record and clearing its started flag happen under one lock, so no other
        // holder of the lock sees or changes the record in between. The cancel itself runs after
        // the lock is released.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_ProgressInfo.GetProgressData(&record, 1);
        m_ProgressInfo.m_dwOwnerFlag1 = 0;  // not started
    }
    m_ProgressMeter.CancelJob(record.dwJobId, reason);
}

// ---- command-channel replies ----

void CDetail::OnRyxSendRev(WPARAM channelId, LPARAM length) {
    const auto id = static_cast<int32_t>(channelId);
    // The first channel in this order whose handle equals the id gets the reply. The value
    // m_channels.size() stands for no match, and such a message is dropped.
    const size_t order[] = {kCommandChannel, kIaChannel, kAppletChannel, kResetChannel, kCleaningChannel};
    size_t which = m_channels.size();
    for (size_t i : order) {
        if (m_channels[i] != nullptr && OpenChannelOf(i) == id) {
            which = i;
            break;
        }
    }
    if (which == m_channels.size()) return;
    CRyxCmdChnl& channel = *m_channels[which];
    CMD_DATA data;
    const bool got = channel.GetReply(data);
    // The reply is taken off the channel before it is examined, because some branches below send a
    // new request on the same channel. From here on the code reads only the local data.
    if (got) channel.RemoveReply();
    const uint8_t* reply = data.reply.data();
    const size_t size = data.reply.size();
    const int32_t serverType = PrintServerType(which);
    switch (which) {
    case kCommandChannel:
        // Buttons are only ever enabled here; a reply that does not qualify leaves them as they
        // are.
        if (CommandReplyEnablesButtons(reply, size)) m_View.EnableButtons(true);
        break;
    case kIaChannel:
        if (!got) {
            m_View.ChangeDispTcode(L"");
        } else if (CartridgeReplyHasList(reply, size)) {
            // Each reply byte is widened to one wchar_t, with no code page conversion.
            m_View.ChangeDispTcode(std::wstring(reply, reply + size));
            m_nIaRetry = 0;
        } else {
            // The counter goes 0, 1, 2, 3: three repeats are sent, and the next reply without a
            // list only clears the display. A reply with a list sets the counter back to 0.
            if (serverType == 1 && m_nIaRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                channel.GetCsicCartridgeInfoIA00();
                ++m_nIaRetry;
            }
            m_View.ChangeDispTcode(L"");
        }
        break;
    case kAppletChannel: {
        // An empty message ends the exchange and leaves m_bSerialTaken unchanged, since the break
        // skips the assignment at the end of this case.
        if (length == 0) {
            m_nAppletRetry = 0;
            break;
        }
        const AppletReply applet = ReadAppletReply(reply, size);
        bool written = false;
        if (applet.kind == AppletReply::NoTag) {
            m_nAppletRetry = 0;
        } else if (applet.kind == AppletReply::Retry) {
            // Only server type 1 repeats the request. The first Retry raises the counter to 1, so
            // the check at the end of the case leaves m_bSerialTaken alone while the answer is
            // awaited. Other types go back to 0 and settle the flag at once.
            if (serverType == 1 && m_nAppletRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                channel.GetAppletData();
                ++m_nAppletRetry;
            } else if (serverType != 1) {
                m_nAppletRetry = 0;
            }
        } else if (applet.hasSerial && !m_strPrinterKey.IsEmpty()) {
            // The serial is stored under HKEY_CURRENT_USER, so it is kept per user. Without a
            // printer key or a serial in the reply nothing is written.
            CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
            if (key.IsOpen()) {
                const BYTE kind = 1;
                // The three values are written in turn and the chain stops at the first failure.
                // Values already written then stay, but written is false, so the serial does not
                // count as taken.
                written = RegSetValueExW(key.Handle(), L"SerialID_Data", 0, REG_BINARY,
                                         reinterpret_cast<const BYTE*>(applet.serial.data()), 10) == ERROR_SUCCESS &&
                          RegSetValueExW(key.Handle(), L"SerialID_Kind", 0, REG_BINARY, &kind, 1) == ERROR_SUCCESS &&
                          key.SetDWORD(L"AppletSize", applet.length);
            }
        }
        // The flag is settled only when no repeat has been made or all three are used up. With the
        // counter at 1 or 2 it keeps its former value.
        if (m_nAppletRetry == 0 || m_nAppletRetry == 3) m_bSerialTaken = written ? 1 : 0;
        break;
    }
    case kResetChannel:
        // For server types other than 1 the content of the reset reply is not looked at.
        if (serverType != 1) {
            m_nResetRetry = 0;
        } else if (length <= 0) {
            m_nResetRetry = 0;
            CountUsage(26);
        } else {
            // SendResetCommand(1) sends on this same channel, so its answer comes back to this
            // case. The counter is raised before sending and stops the cycle after three repeats;
            // an Ok or an empty reply clears it.
            const ResetReply r = ReadResetReply(reply, size);
            if (r == ResetReply::Ok) {
                m_nResetRetry = 0;
            } else if (r == ResetReply::Retry && m_nResetRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                ++m_nResetRetry;
                SendResetCommand(1);
            }
        }
        break;
    case kCleaningChannel:
        if (serverType != 1) {
            m_nCleanRetry = 0;
            // Server types other than 1 need only this prefix to enable the buttons, and they
            // never repeat.
            if (ReplyStartsWith(reply, size, "cc:00:")) m_View.EnableButtons(true);
        } else if (length <= 0) {
            m_nCleanRetry = 0;
        } else {
            const CleaningReply r = ReadCleaningReply(reply, size);
            if (r.kind == CleaningReply::Ok) {
                m_nCleanRetry = 0;
                m_View.EnableButtons(true);
            } else if (r.kind == CleaningReply::Retry) {
                // After three repeats the buttons are enabled even though the printer still asks
                // for another try, so the window does not stay locked.
                if (m_nCleanRetry > 2) {
                    m_View.EnableButtons(true);
                } else {
                    kv::platform::SleepMs(kRetryPauseMs);
                    // What is sent is the answer that ReadCleaningReply took from this reply, not
                    // a fixed command.
                    channel.ReturnCleaningError(r.answer);
                    ++m_nCleanRetry;
                }
            }
        }
        break;
    default: break;
    }
}

// ---- job handling ----

bool CDetail::SendResetCommand(int32_t force) {
    // False means that no reset was sent, and CancelPrintingData then leaves the job alone. A
    // non-zero force skips only the comparison with the printer's status; the channel and the host
    // information are needed either way.
    CRyxCmdChnl* channel = m_channels[kResetChannel].get();
    if (channel == nullptr || channel->Handle() < 0) return false;
    PROGRESS_JOB_INFO record{};
    PROGRESS_HOST_INFO host{};
    DWORD jobId = 0;
    bool enabled;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        enabled = m_ProgressInfo.GetProgressData(&record, 0) != 0;
    }
    // The job id and the host information must come from the same source, or the reset would name
    // one job and carry another's owner. An enabled progress record is preferred; otherwise the
    // progress meter supplies both.
    if (enabled) {
        jobId = record.dwJobId;
        std::memcpy(host.HostInfo, record.HostInfo, sizeof host.HostInfo);
        host.dwResult = record.dwHostInfoResult;
    } else {
        jobId = m_ProgressMeter.GetCurrentJobId();
        m_ProgressMeter.GetJobHostInfo(&host);
    }
    if (host.dwResult == 0) return false;  // the host information is not valid
    // Byte 0 holds the name length, byte 1 the name type, and the name starts at byte 2. The
    // length is capped, so a length byte of 40 gives 32.
    const uint8_t length = std::min<uint8_t>(host.HostInfo[0], 32);
    const uint8_t nameType = host.HostInfo[1];
    const uint8_t* name = host.HostInfo + 2;
    // Without force, the printer's last reply must show this very job, so a cancel does not hit a
    // job that has since taken its place.
    if (!force) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr || !m_pStatus->HasReply()) return false;
        const CStatusReply& reply = m_pStatus->Reply();
        bool check = false;
        // The name is compared only if bit 0x8000 of the mode is set. On the network channel that
        // is enough; on other channels the job must also not be an EMF spool job, which IsEMFSpool
        // reports as 0.
        if ((channel->SelectedEntry().wMode & 0x8000) != 0) {
            if (channel->SelectedEntry().dwChannel == kRyxNetworkChannel) check = true;
            else check = m_pStatus->IsEMFSpool(m_ProgressMeter.GetGenuineJobID(jobId), m_strPrinter.c_str(), m_strPort.c_str()) == 0;
        }
        if (check) {
            const uint8_t* printed = reply.JobInfo;
            bool same;
            // Type 1 names are compared as raw bytes over the given length. Other names are
            // compared as text up to their terminator, and the lengths must agree: "ABC" and
            // "ABCD" differ because 3 is not 4.
            if (nameType == 1) {
                same = std::memcmp(name, printed, length) == 0;
            } else {
                const size_t a = strnlen(reinterpret_cast<const char*>(name), 32);
                const size_t b = strnlen(reinterpret_cast<const char*>(printed), sizeof reply.JobInfo);
                same = a == b && std::memcmp(name, printed, a) == 0;
            }
            if (!same) return false;
        }
        // The job id must match even when the name comparison was skipped.
        if (reply.JobId != jobId) return false;
    }
    channel->ResetPrinterRJ(jobId, nameType, name, length);
    // Counts the resets handed to the channel, repeats included, whatever the printer answers.
    ++m_nResetCount;
    return true;
}

void CDetail::CancelPrintingData(int32_t dialogType) {
    if (m_ProgressMeter.GetState() <= 0) return;
    // The reset goes first and is not forced. If it is refused, the buttons, the record and the
    // progress meter all stay as they were.
    if (!SendResetCommand(0)) return;
    if (dialogType == STM_DLGTYPE_PROGRESS) {
        m_View.DisableStopButtons();
        m_View.DisablePauseButton();
        EnableWindow(GetDlgItem(m_hWnd, 31702), FALSE);
    } else if (dialogType == STM_DLGTYPE_POPUP) {
        for (int id : {1, 325, 31702}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
    }
    PROGRESS_JOB_INFO record{};
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_ProgressInfo.GetProgressData(&record, 1);
        // Only dwParam changes in the stored record. The two owner flags are saved before
        // SetProgressData and put back after it, so disabling the display does not alter the
        // started and finished state. All of it stays under one lock so that nobody sees a
        // half-updated record.
        PROGRESS_JOB_INFO disabled = record;
        disabled.dwParam = 0;  // no longer shown
        const DWORD started = m_ProgressInfo.m_dwOwnerFlag1, finished = m_ProgressInfo.m_dwOwnerFlag2;
        m_ProgressInfo.SetProgressData(disabled);
        m_ProgressInfo.m_dwOwnerFlag1 = started;
        m_ProgressInfo.m_dwOwnerFlag2 = finished;
    }
    m_ProgressMeter.CancelJob(record.dwJobId, kCancelOrdinary);
}

void CDetail::CheckWaitPaperReamain(uint32_t kind, const uint8_t* reply, int32_t length) {
    int32_t number;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr) return;
        // Once m_bPaperRemain is set, the current status is the substitute made below, so the
        // number is asked for through GetPaperRemainNo instead of being read from the status row.
        number = m_bPaperRemain ? m_pStatus->GetPaperRemainNo() : m_pStatus->StatusInfoRow().nColumn[1];
    }
    DWORD reason = 0;
    // Waits for any other reason are left untouched.
    if (m_ProgressMeter.GetWaitReason(&reason) == 0 || reason != QYM_WAIT_REMAINPAPER) return;
    int32_t mapped = 0;
    if (number == STATUSNO_PAPERNEAREND_CM) mapped = 85;
    else if (number == STATUSNO_PAPERNEAREND_FT) mapped = 86;
    else if (number == STATUSNO_PAPERNEAREND_PA) mapped = 87;
    // The paper is no longer reported as near its end, so the flag and the wait reason are cleared
    // together and the job can go on.
    if (mapped == 0) {
        m_bPaperRemain = 0;
        m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
        return;
    }
    m_bPaperRemain = 1;
    auto status = MakeStatus(mapped, reply, length, kind);
    // Without a usable reply the wait is given up, so the job does not hang on a notice that
    // cannot be shown. A status that exists but has no reply still becomes the current one.
    if (status == nullptr || !status->HasReply()) {
        m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
        m_bPaperRemain = 0;
    }
    if (status != nullptr) SetCurrent(std::move(status));
}

bool CDetail::CheckCommonError() {
    // Set before anything can fail, so it records that the check was made, not what it found.
    m_bCommonError = 1;
    CStmRegKey key(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\STMCommon", false, KEY_READ);
    if (!key.IsOpen()) return false;
    const DWORD values[3] = {key.GetDWORD(L"RST_FREPLACE", 0), key.GetDWORD(L"ERR_RYXAPIINUSE", 0),
                             key.GetDWORD(L"ERR_OTHERS", 0)};
    // The key is closed before the message boxes, which stay open until the user answers.
    key.Close();
    bool none = true;
    CStmString caption;
    caption.LoadString(1100, m_hResource);
    for (int i = 0; i < 3; ++i) {
        // Only the exact value 1 raises a notice. The index also picks the text, so the order of
        // values must follow the string ids: ERR_RYXAPIINUSE is index 1 and loads string 1234.
        if (values[i] != 1) continue;
        none = false;
        CStmString text;
        text.LoadString(static_cast<UINT>(1233 + i), m_hResource);
        StmMessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_OK);
    }
    return none;
}

// ---- worker threads ----

void CDetail::OnUserAddJob(WPARAM, LPARAM) {
    // A message that finds an old worker only cleans up after it, if it has ended, and returns. A
    // new worker starts with a later message.
    if (m_hMaintenanceThread != nullptr) {
        if (WaitForSingleObject(m_hMaintenanceThread, 0) == WAIT_OBJECT_0) {
            CloseHandle(m_hMaintenanceThread);
            m_hMaintenanceThread = nullptr;
        }
        return;
    }
    // The event is manual-reset and starts unsignalled; signalling it ends the worker's wait. It
    // is created once and used again by later workers.
    if (m_hMaintenanceEvent == nullptr) m_hMaintenanceEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hMaintenanceThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::MaintenanceThread, this, 0, nullptr));
}

unsigned __stdcall CDetail::MaintenanceThread(void* self) {
    static_cast<CDetail*>(self)->MaintenancePopUpMain();
    return 0;
}

void CDetail::MaintenancePopUpMain() {
    while (!m_bEnd) {
        const DWORD r = kv::platform::WaitForObject(m_hMaintenanceEvent, 1000);
        // A timeout is the normal case and leads to another look at the status, about once a
        // second. A signalled event or a failed wait ends the worker without a decision.
        if (r != WAIT_TIMEOUT) return;
        int32_t number;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            number = CurrentStatusNumber();
        }
        if (number == kStatusNone) continue;
        // The decision is made once, for the first known status, and after the lock is released.
        DecideMaintenanceOrder();
        return;
    }
}

void CDetail::DecideMaintenanceOrder() {
    const CTellvaneApp& app = TellvaneApp();
    CMainteOrder order(app.m_BaseInfo.PrinterName().c_str(), app.m_BaseInfo.DriverName().c_str(),
                       app.m_BaseInfo.ModelId().c_str(), app.m_BaseInfo.PortName().c_str());
    const wchar_t* key = m_strPrinterKey.c_str();
    if (order.CheckMaintePopupState(key)) return;
    int32_t number = 0;
    bool boxHasRoom = false;
    {
        // The status may be replaced by the window's thread at any time: read under the lock.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr) return;
        number = CurrentStatusNumber();
        // Without a reply boxHasRoom stays false and the step rests on the status number and the
        // country.
        if (m_pStatus->HasReply()) {
            const CStatusReply& reply = m_pStatus->Reply();
            std::vector<uint8_t> warnings;
            for (const CByteList::Node* n = reply.Warning.GetHead(); n != nullptr; n = n->next.get())
                warnings.push_back(n->value);
            boxHasRoom = MaintenanceBoxHasRoom(reply.TankCount, reply.Error.First(), warnings);
        }
    }
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    const MainteOrderStep step = MainteOrderStepOf(number, boxHasRoom, tables != nullptr ? tables->countryId : 0);
    // The order of these three lines matters. The disable state is set before it is tested, and
    // cleared only after the order call; clearing it earlier would let a step marked
    // unlessDisabled go through.
    if (step.setDisabled) order.SetMainteDisableState(key, 1);
    if (step.order && (!step.unlessDisabled || order.GetDisableState(key) != 1)) order.CallMainteOrder();
    if (step.clearDisabled) order.SetMainteDisableState(key, 0);
}

void CDetail::StartWrongPrinterSearch() {
    std::wstring name = PopupMutexName(L"SelWrongPrEvent_", m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str());
    // The event is manual-reset and starts signalled, so the worker searches once right away. If
    // an event of this name already exists, Windows opens that one and ignores the initial state
    // given here.
    m_hWrongPrinterEvent = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
    if (m_hWrongPrinterEvent == nullptr) return;
    m_hWrongPrinterThread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::WrongPrinterThread, this, 0, nullptr));
}

unsigned __stdcall CDetail::WrongPrinterThread(void* self) {
    static_cast<CDetail*>(self)->SelectWrongPrinterMain();
    return 0;
}

void CDetail::SelectWrongPrinterMain() {
    const CStmString driver = TellvaneApp().m_BaseInfo.DriverName();
    while (!m_bEnd) {
        const DWORD r = kv::platform::WaitForObject(m_hWrongPrinterEvent, 1000);
        // m_bEnd is looked at after the wait and again after the search, so a closing window gets
        // no late result. The one-second timeout bounds how long an unsignalled wait can delay the
        // exit.
        if (m_bEnd) return;
        if (r == WAIT_TIMEOUT) continue;
        if (r != WAIT_OBJECT_0) return;
        // Reset before the search, not after it: a request that arrives during the search stays
        // signalled and causes another round.
        ResetEvent(m_hWrongPrinterEvent);
        const CStmString found = SelectWrongPrinter(m_strPrinter.c_str(), driver.c_str());
        if (m_bEnd) return;
        // The name is stored before the flag is set, so code that sees the flag finds the name in
        // place.
        TellvaneApp().SetWrongPrinterName(found);
        m_bWrongPrinterFound = !found.IsEmpty();
    }
}
