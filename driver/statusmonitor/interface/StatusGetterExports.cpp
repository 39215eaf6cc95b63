// The status getter's and the pass-through channel's exports: one status reply, the device id,
// the model name, a pass-through command and the firmware version, each over a fresh binding of
// the bidirectional library.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"

#include "driver/statusmonitor/interface/GetPrinterModelID.h"
#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <process.h>

#include <cstring>
#include <vector>

namespace {

// The genuine flag: 0 (not determined) unless a reply was read; then 1 when a cartridge of the
// model is marked as not genuine, 2 when none is, 0 when the reply gives no status.
void SetGenuineFlag(BYTE* genuine, const wchar_t* printer, const CGetPrinterStatus& getter, int32_t result,
                    BYTE* const* reply, HANDLE printerHandle) {
    if (genuine == nullptr) return;
    *genuine = 0;
    if (result <= 0 || reply == nullptr || *reply == nullptr) return;
    if (CreatePrinterDependInfoManager(printer, printerHandle) == nullptr) return;
    int32_t results[kCsicCartridgeMax];
    if (!CsicReplyLogoResults(printer, getter.Channel(), getter.ChannelMode(), *reply, result, results)) return;
    *genuine = CsicGenuineFlag(results);
}

struct Status2Call {
    const wchar_t* printer;
    BYTE** reply;
    BYTE* genuine;
    int32_t result;
};

unsigned __stdcall Status2Worker(void* p) {
    auto* call = static_cast<Status2Call*>(p);
    CGetPrinterStatus getter;
    call->result = getter.ProcMain(call->printer, call->reply, nullptr);
    SetGenuineFlag(call->genuine, call->printer, getter, call->result, call->reply, nullptr);
    return 0;
}

}  // namespace

int WINAPI PrGetPrinterStatus(const char* printer, BYTE** reply) {
    if (printer == nullptr || *printer == 0) return kGpsNoPrinterName;
    const CStmString wide(printer);
    CreatePrinterDependInfoManager(wide, nullptr);
    CGetPrinterStatus getter;
    return getter.ProcMain(wide, reply, nullptr);
}

int WINAPI PrGetPrinterStatus2(LPCWSTR printer, BYTE** reply, BYTE* genuine) {
    Status2Call call{printer, reply, genuine, 0};
    if (genuine != nullptr) *genuine = 0;
    const kv::platform::UniqueHandle thread(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Status2Worker, &call, 0, nullptr)));
    if (!thread) {
        CStmTrace trace(L"PrGetPrinterStatus2");
        trace.Trace(L"Error _beginthreadex\n");
        return kGpsNoThread;
    }
    WaitForSingleObject(thread.get(), INFINITE);
    return call.result;
}

int WINAPI PrGetPrinterStatus3(LPCWSTR printer, BYTE** reply, BYTE* genuine, HANDLE printerHandle) {
    CMCCheckMapFile3TApp guard;
    // A second caller for the printer waits its second inside DuplProc; a guard that cannot be
    // made at all is waited for a few rounds, then the call goes on without it.
    int unguarded = 0;
    while (guard.DuplProc(printer) == 0) {
        if (!guard.m_hMapping && ++unguarded >= kStatus3UnguardedAfterRounds) break;
        Sleep(1000);
    }
    CQyOpenPrinter opener;
    HANDLE opened = nullptr;
    if (printerHandle == nullptr && printer != nullptr && *printer != 0 &&
        opener.QyOpenPrinter(printer, &opened, nullptr) == 1)
        printerHandle = opened;
    CGetPrinterStatus getter;
    const int32_t result = getter.ProcMain(printer, reply, printerHandle);
    SetGenuineFlag(genuine, printer, getter, result, reply, printerHandle);
    guard.Release();
    if (opened != nullptr) opener.QyClosePrinter(opened);
    return result;
}

void WINAPI PrReleasePrinterStatus(BYTE* reply) {
    if (reply == nullptr) return;
    if (GlobalFree(reply) != nullptr) {
        CStmTrace trace(L"PrReleasePrinterStatus");
        trace.Trace(L"Error : Buffer Free\n");
    }
}

int WINAPI PrGetDeviceID(LPCWSTR printer, char* deviceId, DWORD* size) {
    if (size == nullptr) return 0;
    CGetPrinterModelID getter;
    uint32_t room = *size;
    const int32_t answer = getter.GetDeviceID(printer, deviceId, &room);
    *size = room;
    // The library answers 0 or more for a device id it wrote.
    if (answer >= 0 && deviceId != nullptr) {
        CStmTrace trace(L"PrGetDeviceID");
        TraceHexDump(trace, reinterpret_cast<const uint8_t*>(deviceId), static_cast<int>(strnlen(deviceId, room)),
                     L"Binary_Data:");
    }
    return answer >= 0 || (answer == kGpsBufferSize && deviceId == nullptr) ? 1 : 0;
}

int WINAPI PrGetModelIdByComminication(LPCWSTR printer, wchar_t* model, DWORD* chars) {
    uint32_t room = chars != nullptr ? *chars : 0;
    CGetPrinterModelID getter;
    const int32_t result = getter.GetModelID(printer, model, &room);
    if (chars != nullptr) *chars = room;
    return result > 0 ? 1 : 0;
}

int WINAPI PrSendReceiveD4Command(LPCWSTR printer, const BYTE* command, DWORD length, BYTE** reply,
                                  DWORD* replyLength) {
    if (reply != nullptr) *reply = nullptr;  // never left pointing at the caller's old block
    if (command == nullptr) return kD4NoCommand;
    if (length <= 1) return kD4ShortCommand;
    if (replyLength == nullptr) return kD4NoLengthAddress;
    if (reply == nullptr) return kGpsNoReplyAddress;
    *replyLength = 0;
    CGetPrinterModelID getter;
    uint32_t got = 0;
    const int32_t result = getter.SendRecv(printer, command, length, reply, &got);
    *replyLength = got;
    return result > 0 ? 0 : result;
}

int WINAPI PrGetD4CommandResponse(LPCWSTR printer, const BYTE* command, DWORD length, BYTE** reply,
                                  DWORD* replyLength) {
    BYTE* block = nullptr;
    uint32_t got = 0;
    CGetPrinterModelID getter;
    const int32_t result = getter.SendRecv(printer, command, length, &block, &got);
    if (reply != nullptr) {
        *reply = block;
    } else if (block != nullptr) {
        GlobalFree(block);  // nobody to hand it to
    }
    if (replyLength != nullptr) *replyLength = got;
    return result > 0 ? 1 : 0;
}

void WINAPI PrD4ReplyFree(BYTE* reply) {
    if (reply == nullptr) return;
    if (GlobalFree(reply) != nullptr) {
        CStmTrace trace(L"PrD4ReplyFree");
        trace.Trace(L"Error : Buffer Free\n");
    }
}

int WINAPI PrGetFirmwareVersion(LPCWSTR printer, BYTE* version, DWORD* size) {
    CStmTrace trace(L"PrGetFirmwareVersion");
    static const uint8_t kVi[] = {'v', 'i', 0x01, 0x00, 0x00};
    BYTE* reply = nullptr;
    uint32_t length = 0;
    CGetPrinterModelID getter;
    const int32_t result = getter.SendRecv(printer, kVi, sizeof(kVi), &reply, &length);
    if (result <= 0) {
        trace.Trace(L"Error cCom.SendRecv() : %d\n", result);
        return 0;
    }
    std::vector<uint8_t> data;
    const bool ok = FirmwareVersionOfReply(reply, length, data);
    GlobalFree(reply);
    if (!ok || size == nullptr) return 0;
    if (version == nullptr) {
        *size = static_cast<DWORD>(data.size());
        return 1;
    }
    if (*size < data.size()) return 0;
    if (!data.empty()) std::memcpy(version, data.data(), data.size());
    return 1;
}
