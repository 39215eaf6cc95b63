#include "driver/statusmonitor/interface/FY08Printer.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/CdSerial.h"
#include "driver/statusmonitor/interface/GetPrinterModelID.h"
#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <process.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr size_t kShortSerialLength = 10;
}  // namespace

int32_t CFY08Printer::GetSerialID(const wchar_t* printerName, BYTE* buffer, DWORD* size, BYTE* kind) {
    CStmTrace trace(L"CFY08Printer::GetSerialID");
    m_Reply.clear();
    m_Serial.clear();
    m_nError = 0;
    m_strPrinter.Empty();
    m_byKind = kSerialNone;
    if (kind != nullptr) *kind = kSerialNone;
    if (printerName != nullptr) m_strPrinter = printerName;
    if (printerName == nullptr || size == nullptr) {
        trace.Trace(L"CFY08Printer::GetSerialID : ERR_NOT_PRINTERNAME\n");
        return -50;
    }
    if (buffer == nullptr || *size < 19) {
        trace.Trace(L"CFY08Printer::GetSerialID : ERR_SIZE_OF_MEMORY (1)\n");
        *size = 19;
        return -59;
    }
    const kv::platform::UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadMain, this, 0, nullptr)));
    if (!thread) {
        trace.Trace(L"CFY08Printer::GetSerialID : ERR_THREAD_FAILED\n");
        return -58;
    }
    WaitForSingleObject(thread.get(), INFINITE);
    if (kind != nullptr) *kind = m_byKind;
    if (m_Serial.empty()) return m_nError != 0 ? m_nError : -60;
    if (m_Serial.size() >= *size) {
        trace.Trace(L"CFY08Printer::GetSerialID : ERR_SIZE_OF_MEMORY (2)\n");
        *size = static_cast<DWORD>(m_Serial.size() + 1);
        return -59;
    }
    std::memcpy(buffer, m_Serial.data(), m_Serial.size());
    *size = static_cast<DWORD>(m_Serial.size() + 1);
    return static_cast<int32_t>(m_Serial.size());
}

unsigned __stdcall CFY08Printer::ThreadMain(void* self) {
    static_cast<CFY08Printer*>(self)->Run();
    return 0;
}

void CFY08Printer::Run() {
    CStmTrace trace(L"CFY08Printer::ThreadMain");
    m_byKind = kSerialNone;
    BYTE* status = nullptr;
    std::unique_ptr<CPrinterStatus> statusObject;
    {
        CGetPrinterStatus getter;
        const int32_t read = getter.ProcMain(m_strPrinter, &status, nullptr);
        if (read <= 0) {
            m_nError = read;
            if (status != nullptr) GlobalFree(status);
            return;
        }
        // The status object of the reply, for the serial number it carries.
        if (const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(m_strPrinter, nullptr)) {
            CStatusInfo info(manager->Tables(), TellvaneApp().m_nInkColorNum);
            statusObject = info.CreateStatusObject(getter.Channel(), status, read, 0, getter.ChannelMode() & 0x8000, 0);
        }
    }
    if (TellvaneApp().m_nDisableCdCmd == 1) {
        trace.Trace(L"Disable cd command.\n");
    } else {
        uint8_t command[5];
        CdCommand(m_byDataNumber, command);
        CGetPrinterModelID channel;
        BYTE* reply = nullptr;
        uint32_t length = 0;
        const int32_t sent = channel.SendRecv(m_strPrinter, command, sizeof(command), &reply, &length);
        if (sent <= 0) {
            m_nError = sent;
        } else {
            m_Reply.assign(reply, reply + length);
            CdSerial serial;
            m_nError = FindCdSerial(m_Reply.data(), m_Reply.size(), m_byDataNumber, serial);
            if (m_nError == 0) {
                if (AcceptableSerial(serial.bytes.data(), serial.bytes.size())) {
                    m_Serial = serial.bytes;
                    m_byKind = serial.kind;
                } else {
                    trace.Trace(L"CFY08Printer::bSeitousei = FALSE\n");
                }
            }
        }
        if (reply != nullptr) GlobalFree(reply);
    }
    // Without a serial from "cd": the serial number the status reply carries (its ten
    // characters, the short form), when it is acceptable.
    if (m_Serial.empty()) {
        if (statusObject == nullptr) {
            trace.Trace(L"com/status/out of memory error\n");
            m_nError = -56;
        } else if (!statusObject->HasReply() || statusObject->Reply().Count1F == 0) {
            trace.Trace(L"com/status error\n");
            m_nError = -60;
        } else {
            const uint8_t* carried = statusObject->Reply().Data1F;
            const size_t length = std::min<size_t>(statusObject->Reply().Count1F, kShortSerialLength);
            if (length == kShortSerialLength && AcceptableSerial(carried, length)) {
                m_Serial.assign(carried, carried + length);
                m_byKind = kSerialShortForm;
            } else {
                trace.Trace(L"CFY08Printer::bSeitousei = FALSE\n");
                if (m_nError == 0) m_nError = -60;
            }
        }
    }
    GlobalFree(status);
}
