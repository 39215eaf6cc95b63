#include "station/machinecontrol/MachineRequest.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/PrinterBidi.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"

#include <cstring>

const char kMCLbReplyHeaderFormat[] = "@BDC PS\r\nlb:%s";

namespace {
bool StartsWith(const CMCByte& bytes, const char* prefix, size_t length)
{
    return bytes.GetSize() >= length && std::memcmp(bytes.GetDataPtr(), prefix, length) == 0;
}
}  // namespace

int CMachineRequest::Request(uint32_t, const CMCVariant&, CMCVariant&) { return MCERROR_NO_COMMAND; }

bool CMachineRequest::CommandBytes(uint32_t id, CMCByte& out)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(id, command)) {
        return false;
    }
    command->GetByteData(nullptr, out);
    return true;
}

int CMachineRequest::Initialize(const wchar_t* printer, CPrinterBidi* bidi, CPrinterQueue* queue)
{
    int nResult = MCERROR_NO_COMMAND;
    const struct {
        uint32_t id;
        CMCByte* bytes;
    } framing[] = {{0x2, &m_remoteOn}, {0x3, &m_remoteOff}, {0x1, &m_reset}, {0x20002, &m_oCmdD4st}};
    std::unique_ptr<CPrtCtrlCmd> command;
    const CPrtCtrlCmd* pIPrtCtrlCmd = nullptr;
    m_printerName = printer ? printer : L"";
    m_pPrinterBidi = bidi;
    m_pQueue = queue;
    for (const auto& f : framing) {
        pIPrtCtrlCmd = CPrtCtrlCmdDefMgr::CreateCommand(f.id, command) ? command.get() : nullptr;
        ZUL_CHECK_BAIL(NULL != pIPrtCtrlCmd);
        command->GetByteData(nullptr, *f.bytes);
    }
    nResult = MCERROR_NO_ERROR;
ZUL_EXIT:
    return nResult;
}

int CMachineRequest::Exchange(uint32_t channelKind, uint32_t kind, const CMCByte& bytes, CMCByte& reply,
                              uint32_t timeoutMs, bool readReply, bool sendThrough)
{
    uint32_t handle = 0;
    int raw = 0;
    int result = m_pPrinterBidi->Open(channelKind, handle, raw);
    m_lastConnectionError = raw;
    if (result != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "Open failed. Error=%d", result);
        return result;
    }
    if (sendThrough) {
        result = m_pPrinterBidi->SendThrough(handle, bytes, raw);
    } else if (kind == MCCommandKind_PrinterLanguage) {
        // Out of remote mode, the command between resets, back into remote mode, in one send.
        const CMCByte framed = m_remoteOff + m_reset + bytes + m_reset + m_reset + m_reset + m_remoteOn;
        result = m_pPrinterBidi->Send(handle, framed, raw);
    } else {
        result = m_pPrinterBidi->Send(handle, bytes, raw);
    }
    m_lastConnectionError = raw;
    if (result != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "closeBail\t%d", result);
    } else if (readReply) {
        result = m_pPrinterBidi->Receive(handle, reply, raw, timeoutMs);
        m_lastConnectionError = raw;
        if (result != MCERROR_NO_ERROR) {
            ZUL_LOG(1, "closeBail\t%d", result);
        }
    }
    m_pPrinterBidi->Close(handle);
    return result;
}

int CMachineRequest::DoRyxapiRequest(uint32_t kind, const CMCByte& bytes, CMCByte& reply, uint32_t timeoutMs,
                                     bool wantReply)
{
    int nReturn = MCERROR_NOT_INITIALIZED;
    uint32_t channelKind = kind;
    int32_t state = MCPrtStt_Unknown;
    ZUL_CHECK_BAIL(m_pPrinterBidi != NULL);
    channelKind = kind == MCCommandKind_PrinterLanguage ? MCCommandKind_Remote : kind;
    if (channelKind == MCCommandKind_Remote) {
        nReturn = GetPrinterState(state);
        ZUL_CHECK_BAIL_VALUE(MCERROR_NO_ERROR == nReturn, nReturn);
        if (state == MCPrtStt_Error) {
            ZULLogCheckBail(__FILE__, __LINE__, "MCPrtStt_Error != eState");
            ZUL_LOG(1, "Printer has Error [stStatus.eState = %02x]", state);
            nReturn = MCERROR_PRINTER_ERROR;
            goto ZUL_EXIT;
        }
    }
    nReturn = Exchange(channelKind, kind, bytes, reply, timeoutMs,
                       channelKind != MCCommandKind_Remote || wantReply, false);
ZUL_EXIT:
    return nReturn;
}

int CMachineRequest::SendThroughtRequest(uint32_t kind, const CMCByte& bytes)
{
    int nResult = MCERROR_NOT_INITIALIZED;
    CMCByte framed;
    CMCByte reply;
    int32_t state = MCPrtStt_Unknown;
    ZUL_CHECK_BAIL(m_pPrinterBidi != NULL);
    if (kind == MCCommandKind_Remote) {
        framed = m_reset + m_reset + m_remoteOn + bytes + m_remoteOff;
    } else if (kind == MCCommandKind_PrinterLanguage) {
        framed = bytes;
    } else {
        nResult = MCERROR_ARGUMENT;
        goto ZUL_EXIT;
    }
    nResult = GetPrinterState(state);
    ZUL_CHECK_BAIL_VALUE(MCERROR_NO_ERROR == nResult, nResult);
    if (state == MCPrtStt_Error) {
        ZULLogCheckBail(__FILE__, __LINE__, "MCPrtStt_Error != eState");
        ZUL_LOG(1, "Printer has Error [stStatus.eState = %02x] CMachineRequest::SendThroughtRequest", state);
        nResult = MCERROR_PRINTER_ERROR;
        goto ZUL_EXIT;
    }
    nResult = Exchange(MCCommandKind_Remote, kind, framed, reply, kMCReplyTimeoutMs, false, true);
ZUL_EXIT:
    return nResult;
}

int CMachineRequest::RyxapiGetRequest(IPrtCtrlCmdIF* in_pCmdIF, CMCByte& reply, uint32_t timeoutMs, bool wantReply)
{
    CMCByte bytes;
    if (in_pCmdIF == NULL) {
        ZUL_LOG(1, "in_pCmdIF != NULL\terror");
        return MCERROR_ARGUMENT;
    }
    const bool bGetResult = in_pCmdIF->GetByteData(nullptr, bytes);
    if (!bGetResult) {
        ZUL_LOG(1, "bGetResult\terror");
        return MCERROR_ARGUMENT;
    }
    if (bytes.IsEmpty()) {
        ZUL_LOG(1, "Create Command Empty[Data ptr =%d  Data size = %d]", 0, 0);
        in_pCmdIF->GetByteData(nullptr, bytes);
        if (bytes.IsEmpty()) {
            ZUL_LOG(1, "Create Command Error Data ptr =%d  Data size = %d", 0, 0);
        }
    }
    return DoRyxapiRequest(in_pCmdIF->GetCommandKind(), bytes, reply, timeoutMs, wantReply);
}

int CMachineRequest::RyxapiSendRequest(IPrtCtrlCmdIF* command, uint32_t timeoutMs, bool wantReply)
{
    if (command == NULL) {
        return MCERROR_ARGUMENT;
    }
    CMCByte reply;
    const int nResult = RyxapiGetRequest(command, reply, timeoutMs, wantReply);
    if (MCERROR_NO_ERROR != nResult) {
        ZULLogCheckBail(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult");
    }
    return nResult;
}

int CMachineRequest::SendThroughCommand(IPrtCtrlCmdIF* in_pCmdIF)
{
    CMCByte bytes;
    if (in_pCmdIF == NULL) {
        ZUL_LOG(1, "in_pCmdIF != NULL\terror");
        return MCERROR_ARGUMENT;
    }
    if (!in_pCmdIF->GetByteData(nullptr, bytes)) {
        ZUL_LOG(1, "in_pCmdIF->GetByteData(NULL, oByteData)\terror");
        return MCERROR_ARGUMENT;
    }
    return SendThroughtRequest(in_pCmdIF->GetCommandKind(), bytes);
}

std::unique_ptr<CPrtCtrlCmd> CMachineRequest::FindReplyCommand(const CMCByte& reply, uint32_t& replyId)
{
    replyId = 0;
    uint32_t id = 0;
    size_t length = 0;
    std::unique_ptr<CPrtCtrlCmd> command;
    const bool bFindResult = CPrtCtrlCmdDefMgr::FindReply(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()),
                                                          id, length) &&
                             CPrtCtrlCmdDefMgr::CreateReply(id, command);
    if (!bFindResult) {
        ZULLogCheckBail(__FILE__, __LINE__, "bFindResult");
        return nullptr;
    }
    replyId = id;
    command->ParseReply(nullptr, reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()));
    return command;
}

int CMachineRequest::GetReplyResult(CPrtCtrlCmd* reply, std::string& text)
{
    text.clear();
    const bool bResult = reply != nullptr && GetParamString(reply, nullptr, L"Result", text);
    if (!bResult) {
        ZULLogCheckBail(__FILE__, __LINE__, "bResult");
        return MCERROR_UNEXPECTED_REPLY;
    }
    return MCERROR_NO_ERROR;
}

int CMachineRequest::SetParamBytes(CPrtCtrlCmd* command, const std::vector<std::wstring>& keys,
                                   const CMCVariant& values)
{
    const uint8_t* pByteValue = values.GetData();
    if (pByteValue == NULL) {
        ZULLogCheckBail(__FILE__, __LINE__, "pByteValue != NULL");
        return MCERROR_ARGUMENT;
    }
    for (int i = 0; i < values.GetElementCount() && static_cast<size_t>(i) < keys.size(); ++i) {
        SetParamByte(command, keys[static_cast<size_t>(i)], pByteValue[static_cast<size_t>(i) * values.GetElementSize()]);
    }
    return MCERROR_NO_ERROR;
}

void CMachineRequest::GetAllPrinterStatus(CMachineRequest*, const CMCByte& reply, QRMPrinterStatusRecord& record)
{
    MCDecodePrinterStatus(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()), record);
}

int CMachineRequest::GetPrinterStatus(QRMPrinterStatusRecord& record, const ParseFn& pFunc)
{
    int nResult = MCERROR_ARGUMENT;
    CMCByte reply;
    ZUL_CHECK_BAIL(pFunc != NULL);
    if (m_oCmdD4st.IsEmpty()) {
        ZUL_LOG(5, "make cmd start");
        const bool pIPrtCtrlCmd = CommandBytes(0x20002, m_oCmdD4st);
        ZUL_LOG(5, "make cmd end");
        nResult = MCERROR_MEMORY;
        ZUL_CHECK_BAIL(pIPrtCtrlCmd != false);
        ZUL_CHECK_BAIL(!m_oCmdD4st.IsEmpty());
    }
    for (int retry = 0; retry < 3; ++retry) {
        reply.Clear();
        nResult = DoRyxapiRequest(MCCommandKind_D4, m_oCmdD4st, reply, kMCReplyTimeoutMs, true);
        if (nResult != MCERROR_ARGUMENT && nResult != MCERROR_RETRY) {
            break;
        }
        ZUL_LOG(1, "RYXAPI Error(%d) Retry(%d)", nResult, retry);
        kv::platform::SleepMs(kMCStatusRetryPauseMs);
    }
    ZUL_CHECK_BAIL_VALUE(MCERROR_NO_ERROR == nResult, nResult);
    if (StartsWith(reply, kMCStatusReplyHeader, kMCStatusReplyHeaderSize)) {
        pFunc(this, reply, record);
        nResult = MCERROR_NO_ERROR;
    } else if (StartsWith(reply, "ST:NA;\f", 7) || StartsWith(reply, "st:NA;\f", 7)) {
        ZUL_LOG(2, "NA replied.");
        nResult = MCERROR_RESULT_NA;
    } else if (StartsWith(reply, "ST:BUSY;\f", 9) || StartsWith(reply, "st:BUSY;\f", 9)) {
        ZUL_LOG(2, "BUSY replied.");
        nResult = MCERROR_RESULT_BUSY;
    } else {
        m_lastConnectionError = MCERROR_UNEXPECTED_REPLY;
        ZUL_LOG(1, "Error: Not support command. %s",
                FormatHexDumpA(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize())).c_str());
        nResult = MCERROR_UNEXPECTED_REPLY;
    }
ZUL_EXIT:
    return nResult;
}

int CMachineRequest::GetPrinterState(int32_t& state)
{
    QRMPrinterStatusRecord record;
    bool present = false;
    const int nResult = GetPrinterStatus(record, [&present](CMachineRequest*, const CMCByte& reply,
                                                            QRMPrinterStatusRecord& r) {
        present = MCDecodePrinterState(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()), r);
    });
    if (MCERROR_NO_ERROR != nResult) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        return nResult;
    }
    if (present) {
        state = record.eState;
    }
    return MCERROR_NO_ERROR;
}

int CMachineRequest::SendResetCommand()
{
    ZUL_LOG(5, "IN");
    std::unique_ptr<CPrtCtrlCmd> pIPrtCtrlCmd;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(0x20005, pIPrtCtrlCmd)) {
        ZULLogCheckBail(__FILE__, __LINE__, "pIPrtCtrlCmd");
        return MCERROR_NO_COMMAND;
    }
    CMCByte reply;
    int nResult = RyxapiGetRequest(pIPrtCtrlCmd.get(), reply, kMCReplyTimeoutMs, true);
    if (nResult != MCERROR_NO_ERROR) {
        return nResult;
    }
    uint32_t dwReplyID = 0;
    std::unique_ptr<CPrtCtrlCmd> pIPrtReply = FindReplyCommand(reply, dwReplyID);
    if (!pIPrtReply) {
        ZULLogCheckBail(__FILE__, __LINE__, "pIPrtReply");
        return MCERROR_UNEXPECTED_REPLY;
    }
    if (MC_RE_D4_RS != dwReplyID) {
        ZULLogCheckBail(__FILE__, __LINE__, "MC_RE_D4_RS == dwReplyID");
        return MCERROR_UNEXPECTED_REPLY;
    }
    std::string text;
    nResult = GetReplyResult(pIPrtReply.get(), text);
    if (nResult != MCERROR_NO_ERROR) {
        return nResult;
    }
    return ConvertResult(text);
}
