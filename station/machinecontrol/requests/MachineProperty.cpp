#include "station/machinecontrol/requests/MachineProperty.h"

#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MCReplyDecoders.h"
#include "station/machinecontrol/requests/MCRequestUtil.h"

#include <mutex>

namespace {

constexpr uint32_t kTimeout = 4000;
constexpr uint32_t kCBDataSizeMAX = 0x10000;
constexpr uint32_t kMaxCmdDataSize = 128;

// Serialises the correction-data reads of every handler of the process.
std::recursive_mutex& CorrectionDataLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<CPrtCtrlCmd> Create(uint32_t id)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(id, command)) command.reset();
    return command;
}

CMCByte Bytes(CPrtCtrlCmd* command)
{
    CMCByte bytes;
    if (command) command->GetByteData(nullptr, bytes);
    return bytes;
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------------------

int CMachineProperty::Request(uint32_t id, const CMCVariant& in, CMCVariant& out)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    bool builder = true;
    int nResult = MCERROR_NO_ERROR;
    switch (id) {
    case MC_REQ_ST_SLEEPTIME: command = OnSleepTime(in); break;
    case MC_REQ_ST_PERIODICNOZZLECHECK_ON: command = OnSetPeriodicNozzleCheck(true); break;
    case MC_REQ_ST_PERIODICNOZZLECHECK_OFF: command = OnSetPeriodicNozzleCheck(false); break;
    case MC_REQ_ST_STARTUPCLEANING_ON: command = OnSetStartupCleaning(true); break;
    case MC_REQ_ST_STARTUPCLEANING_OFF: command = OnSetStartupCleaning(false); break;
    case MC_REQ_ST_BUZZER_ON: command = OnBuzzerSetting(true); break;
    case MC_REQ_ST_BUZZER_OFF: command = OnBuzzerSetting(false); break;
    case MC_REQ_ST_SET_EXCHANGEDPAPERINFO: command = OnExchangePaper(in); break;
    case MC_REQ_ST_SET_NOZZLECHECK_PERMITTED: command = OnSetNozzleCheckPermission(true); break;
    case MC_REQ_ST_SET_NOZZLECHECK_NOTPERMITTED: command = OnSetNozzleCheckPermission(false); break;
    default:
        builder = false;
        break;
    }
    if (builder) {
        if (!command) {
            nResult = MCERROR_NO_COMMAND;
        } else {
            nResult = RyxapiSendRequest(command.get(), kTimeout, false);
        }
        if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
        return nResult;
    }
    switch (id) {
    case MC_REQ_ST_STATUSCODE: return OnStatusCode(out);
    case MC_REQ_ST_GET_BRS: return OnGetBRS(in, out, false);
    case MC_REQ_ST_STATUS: return OnStatus(out);
    case MC_REQ_ST_NOZZLECHECKRESULT: return OnGetNozzleCheckResult(out);
    case MC_REQ_ST_GET_COLORBASE: return OnGetColorBase(in, out, false);
    case MC_REQ_ST_VERSION: return OnVersionInfo(out);
    case MC_REQ_ST_DEVICEID: return OnDeviceID(out);
    case MC_REQ_ST_GET_CURRENTSETTINGS: return OnGetCurrentSettings(out, &CMachineProperty::GetAllCurrentSettings);
    case MC_REQ_ST_GET_USBID: return OnGetCurrentSettings(out, &CMachineProperty::GetUsbIdSetting);
    case MC_REQ_ST_GET_ERRORHISTORYNORMAL: return OnGetErrorHistory(1, out);
    case MC_REQ_ST_GET_ERRORHISTORYFATAL: return OnGetErrorHistory(0, out);
    case MC_REQ_ST_CANCEL_INKCHANGEDFLG: return OnCancelInkChangedFlag();
    case MC_REQ_ST_CANCEL_PAPERCHANGEFLG: return OnCancelPaperChangeFlag(in);
    case MC_REQ_ST_CANCEL_CLEANING_FAILED: return OnCancelErrorFlag(1);
    case MC_REQ_ST_PAPER_REMAIN_INFO: return OnGetPaperRemain(in, out, &CMachineProperty::GetPaperRemainInfo);
    case MC_REQ_ST_GET_CSICINFO: return OnGetCsicInfo(in, out);
    case MC_REQ_ST_GET_CSIC_TCODE: return OnGetCsicTCode(out);
    case MC_REQ_ST_GET_CSIC_COLORINFO: return OnGetCsicColorInfo(out);
    case MC_REQ_ST_GET_BRS_SIZE: return OnGetBRS(in, out, true);
    case MC_REQ_ST_GET_COLORBASE_SIZE: return OnGetColorBase(in, out, true);
    case MC_REQ_ST_GET_CSICINFO_ALL: return OnGetCsicInfoAll(out);
    case MC_REQ_ST_GET_MEDIATABLE: return OnGetMediaTable(in, out);
    case MC_REQ_ST_GET_HEATER: return OnGetHeater(out);
    default:
        ZUL_LOG(1, "%d", MCERROR_ARGUMENT);
        return MCERROR_ARGUMENT;
    }
}

template <typename OnData>
int CMachineProperty::ExchangeWithReply(CPrtCtrlCmd* command, uint32_t dataId, uint32_t shortId, OnData onData,
                                        bool okIsUnexpected)
{
    CMCByte reply;
    int nResult = RyxapiGetRequest(command, reply, kTimeout, true);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
    MC_BAIL_IF_NOT(parsed != nullptr, MCERROR_UNEXPECTED_REPLY);
    if (replyId == dataId) return onData(parsed.get(), reply);
    if (replyId == shortId) {
        std::string text;
        nResult = GetReplyResult(parsed.get(), text);
        if (nResult != MCERROR_NO_ERROR) return nResult;
        nResult = ConvertResult(text);
        if (nResult == MCERROR_NO_ERROR && okIsUnexpected) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "dataId == dwReplyID", static_cast<int>(replyId));
            return MCERROR_UNEXPECTED_REPLY;
        }
        return nResult;
    }
    ZUL_LOG(1, "Error: Not support command.");
    return MCERROR_UNEXPECTED_REPLY;
}

// ---- setting builders ------------------------------------------------------------------------

std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OneByteSetting(uint32_t commandId, uint8_t value)
{
    ZUL_LOG(5, "IN");
    std::unique_ptr<CPrtCtrlCmd> command = Create(commandId);
    if (!command) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pIPrtCtrlCmd");
        return nullptr;
    }
    SetParamByte(command.get(), L"m3", value);
    return command;
}

std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnSleepTime(const CMCVariant& in)
{
    if (in.GetTag() != MCTag_ENUM) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "in_Request.GetTag() == MCTag_ENUM", static_cast<int>(in.GetTag()));
        return nullptr;
    }
    return OneByteSetting(0x10025, MCFirstByte(in));
}

std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnSetPeriodicNozzleCheck(bool on) { return OneByteSetting(0x10021, on ? 1 : 0); }
std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnSetNozzleCheckPermission(bool permitted)
{
    return OneByteSetting(0x10022, permitted ? 0 : 1);  // the byte is a "not permitted" flag
}
std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnSetStartupCleaning(bool on) { return OneByteSetting(0x10023, on ? 1 : 0); }
std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnBuzzerSetting(bool on) { return OneByteSetting(0x10024, on ? 1 : 0); }

std::unique_ptr<CPrtCtrlCmd> CMachineProperty::OnExchangePaper(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    if (in.GetTag() != MCTag_MC_PaperExchangeInfo || in.GetDataSize() < sizeof(MC_PaperExchangeInfo)) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "in_Request.GetTag() == MCTag_MC_PaperExchangeInfo",
                             static_cast<int>(in.GetTag()));
        return nullptr;
    }
    MC_PaperExchangeInfo info;
    memcpy(&info, in.GetData(), sizeof(info));
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x10026);
    if (!command) {
        ZULLogCheckBail(__FILE__, __LINE__, "pIPrtCtrlCmd != NULL");
        return nullptr;
    }
    SetParamByte(command.get(), L"m1", static_cast<uint8_t>(info.nPaperType));
    SetParamUInt16(command.get(), L"m2", static_cast<uint16_t>(info.nMaxLength), 0);
    SetParamUInt16(command.get(), L"m3", static_cast<uint16_t>(info.nRemainLength), 0);
    return command;
}

// ---- status and identity -----------------------------------------------------------------------

int CMachineProperty::SetUsbId(const std::wstring& usbId)
{
    m_strUSBID = usbId;
    if (m_strUSBID.empty() || m_oHIDInfo.IsActiveUSB(m_strUSBID)) return MCERROR_NO_ERROR;
    ZULLogCheckBail(__FILE__, __LINE__, "m_oHIDInfo.IsActiveUSB(m_strUSBID)");
    SetLastConnectionError(MCERROR_USB_ABSENT);
    return MCERROR_USB_ABSENT;
}

int CMachineProperty::OnStatus(CMCVariant& out)
{
    QRMPrinterStatusRecord record{};
    if (!m_strUSBID.empty() && !m_oHIDInfo.IsActiveUSB(m_strUSBID)) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_oHIDInfo.IsActiveUSB(m_strUSBID)");
        SetLastConnectionError(MCERROR_USB_ABSENT);
        return MCERROR_USB_ABSENT;
    }
    const int nResult = GetPrinterStatus(record, &CMachineRequest::GetAllPrinterStatus);
    if (nResult == MCERROR_NO_ERROR) {
        MCSetOutput(out, MCTag_MC_PrtStatus, sizeof(record), 1, &record);
        if (m_strUSBID.empty()) {
            CMCVariant usb;
            const int learned = OnGetCurrentSettings(usb, &CMachineProperty::GetUsbIdSetting);
            if (learned == MCERROR_NO_ERROR && usb.GetTag() == MCTag_BYTE && usb.GetElementCount() == 18) {
                for (int i = 0; i < 18; ++i) {
                    const uint8_t c = usb.GetData()[i];
                    if (c != 0) m_strUSBID.push_back(static_cast<wchar_t>(c));
                }
            } else {
                ZUL_LOG(1, "Failed to get usb id. Error=%d", learned);
            }
        }
        return MCERROR_NO_ERROR;
    }
    if (nResult == MCERROR_RESULT_BUSY || nResult == MCERROR_RESULT_NA) {
        ZUL_LOG(2, "OnStatus Result(%d)", nResult);
        return MCERROR_NO_ERROR;
    }
    // The device may have gone between the look at the USB list and the request: a request that
    // failed then failed because the printer was unplugged, and says so, whichever call of the
    // printer's library noticed it first.
    if (!m_strUSBID.empty() && !m_oHIDInfo.IsActiveUSB(m_strUSBID)) {
        ZUL_LOG(2, "OnStatus Result(%d), the USB device is gone", nResult);
        SetLastConnectionError(MCERROR_USB_ABSENT);
        return MCERROR_USB_ABSENT;
    }
    return nResult;
}

int CMachineProperty::OnStatusCode(CMCVariant& out)
{
    int32_t state = 0x7FFFFFFF;
    const int nResult = GetPrinterState(state);
    if (nResult == MCERROR_RESULT_BUSY || nResult == MCERROR_RESULT_NA) {
        ZUL_LOG(2, "OnStatus Result(%d)", nResult);
        return MCERROR_NO_ERROR;
    }
    if (nResult != MCERROR_NO_ERROR) return nResult;
    MCSetOutput(out, MCTag_ENUM, 4, 1, &state);
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnVersionInfo(CMCVariant& out)
{
    int nResult = MCERROR_NO_ERROR;
    if (m_oCmdVI.IsEmpty()) {
        std::unique_ptr<CPrtCtrlCmd> command = Create(0x20007);
        MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
        m_oCmdVI = Bytes(command.get());
        MC_BAIL_IF_NOT((0 != m_oCmdVI.GetSize()) && (NULL != m_oCmdVI.GetDataPtr()), MCERROR_OTHER);
    }
    CMCByte reply;
    for (int attempt = 0; attempt < 3; ++attempt) {
        reply.Clear();
        nResult = DoRyxapiRequest(MCCommandKind_D4, m_oCmdVI, reply, kTimeout, true);
        if (nResult != MCERROR_ARGUMENT) break;
        ZUL_LOG(1, "Parameter Error Retry(%d)", attempt);
    }
    if (nResult != MCERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        ZUL_LOG(1, "%d", nResult);
        return nResult;
    }
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
    if (!parsed) nResult = MCERROR_UNEXPECTED_REPLY;
    else if (replyId != 0x102000B) {
        ZUL_LOG(1, "Error: Not support command.");
        nResult = MCERROR_UNEXPECTED_REPLY;
    } else {
        std::string text;
        if (!MCParamText(parsed->GetParam(nullptr, L"Result"), text) || text.empty()) {
            ZULLogCheckBail(__FILE__, __LINE__, "bResult");
            nResult = MCERROR_UNEXPECTED_REPLY;
        } else {
            MCSetOutput(out, MCTag_TEXT, 1, static_cast<int>(text.size()), text.data());
        }
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineProperty::OnDeviceID(CMCVariant& out)
{
    int nResult = MCERROR_NO_ERROR;
    if (m_oCmdDI.IsEmpty()) {
        std::unique_ptr<CPrtCtrlCmd> command = Create(0x20001);
        MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
        m_oCmdDI = Bytes(command.get());
        MC_BAIL_IF_NOT(!m_oCmdDI.IsEmpty(), MCERROR_OTHER);
    }
    CMCByte reply;
    nResult = DoRyxapiRequest(MCCommandKind_Remote, m_oCmdDI, reply, kTimeout, true);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
    MC_BAIL_IF_NOT(parsed != nullptr, MCERROR_UNEXPECTED_REPLY);
    MC_DeviceID record{};
    if (replyId == 0x1020001) {
        static const wchar_t* fields[MCDeviceId_TextCount] = {L"MFG", L"CMD", L"MDL", L"CLS", L"DES", L"RID"};
        for (int i = 0; i < MCDeviceId_TextCount; ++i) {
            std::string text;
            // A text longer than its slot is cut to 63 characters and the terminating zero.
            if (MCFieldParamText(parsed.get(), fields[i], L"m1", text))
                MCAnsiToSlot(text.data(), text.size(), record.wstrText[i], MCDeviceId_TextUnits);
        }
    } else if (replyId == 0x1020002) {
        std::string text;
        nResult = GetReplyResult(parsed.get(), text);
        if (nResult == MCERROR_NO_ERROR) nResult = ConvertResult(text);
    } else {
        ZUL_LOG(1, "Error: Not support command.");
        nResult = MCERROR_UNEXPECTED_REPLY;
    }
    if (nResult == MCERROR_NO_ERROR) {
        MCSetOutput(out, MCTag_MC_DeviceIdTexts, sizeof(record), 1, &record);
    } else {
        ZUL_LOG(1, "%d", nResult);
    }
    return nResult;
}

int CMachineProperty::OnGetCurrentSettings(CMCVariant& out, ParseFn parser)
{
    MC_BAIL_IF_NOT(parser != nullptr, MCERROR_ARGUMENT);
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20030);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_MEMORY);
    return ExchangeWithReply(command.get(), 0x1020040, 0x1020041, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        (this->*parser)(reply, out);
        return MCERROR_NO_ERROR;
    });
}

void CMachineProperty::GetAllCurrentSettings(CPrtCtrlCmd* reply, CMCVariant& out)
{
    MCCurrentSettingsTexts texts;
    texts.serial = MCParamText(reply, nullptr, L"serial");
    texts.id = MCParamText(reply, nullptr, L"id");
    texts.totalPrint = MCParamText(reply, nullptr, L"totalPrint");
    texts.cutter = MCParamText(reply, nullptr, L"cutter");
    texts.time = MCParamText(reply, nullptr, L"time");
    texts.nc = MCParamText(reply, nullptr, L"nc");
    texts.ch = MCParamText(reply, nullptr, L"ch");
    texts.eco = MCParamText(reply, nullptr, L"eco");
    texts.buzzer = MCParamText(reply, nullptr, L"buzzer");
    MC_CurrentSettings settings{};
    MCDecodeCurrentSettings(texts, settings);
    MCSetOutput(out, MCTag_MC_CurrentSettings, sizeof(settings), 1, &settings);
}

void CMachineProperty::GetUsbIdSetting(CPrtCtrlCmd* reply, CMCVariant& out)
{
    uint8_t id[18];
    MCDecodeUsbId(MCParamText(reply, nullptr, L"id"), id);
    MCSetOutput(out, MCTag_BYTE, 1, 18, id);
}

// ---- correction data -----------------------------------------------------------------------

int CMachineProperty::OnGetBRS(const CMCVariant& in, CMCVariant& out, bool sizeOnly)
{
    ZUL_LOG(5, "IN");
    return ReadCorrectionArea(&CMachineProperty::GetBRS, "%d", in, out, sizeOnly);
}

int CMachineProperty::OnGetColorBase(const CMCVariant& in, CMCVariant& out, bool sizeOnly)
{
    ZUL_LOG(5, "IN");
    return ReadCorrectionArea(&CMachineProperty::GetCB, "Error (%d)", in, out, sizeOnly);
}

// One block of a correction area (BRS or colour base): its bytes, or only their count.
int CMachineProperty::ReadCorrectionArea(int (CMachineProperty::*read)(int, CMCByte&), const char* errorFormat,
                                         const CMCVariant& in, CMCVariant& out, bool sizeOnly)
{
    if (in.GetTag() != MCTag_INT) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCTag_INT == in_Request.GetTag()", static_cast<int>(in.GetTag()));
        ZUL_LOG(1, errorFormat, MCERROR_ARGUMENT);
        return MCERROR_ARGUMENT;
    }
    CMCByte block;
    const int nResult = (this->*read)(MCFirstInt(in), block);
    if (nResult != MCERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        ZUL_LOG(1, errorFormat, nResult);
        return nResult;
    }
    if (sizeOnly) {
        const int32_t size = static_cast<int32_t>(block.GetSize());
        MCSetOutput(out, MCTag_INT, 4, 1, &size);
    } else {
        MCSetOutput(out, MCTag_BYTE, 1, static_cast<int>(block.GetSize()), block.GetDataPtr());
    }
    return MCERROR_NO_ERROR;
}

int CMachineProperty::GetBRS(int block, CMCByte& out)
{
    std::lock_guard<std::recursive_mutex> lock(CorrectionDataLock());
    ZUL_LOG(5, "index=%d", block);
    if (block <= 0) {
        ZUL_LOG(1, "Invalid Index (%d)", block);
        ZULLogCheckBail(__FILE__, __LINE__, "MC_FALSE");
        return MCERROR_ARGUMENT;
    }
    if (m_usBRSCount == 0 || m_usBRSPieceSize == 0) {
        m_usBRSPieceSize = 512;
        CMCByte discarded;
        const int nResult = CallCmdGetBRS(m_usBRSCount, m_usBRSPieceSize, discarded);
        MC_BAIL_IF_NOT_VALUE(nResult == MCERROR_NO_ERROR, MCERROR_DATA_INCONSISTENT, nResult);
    }
    if (m_oBRSData.IsEmpty() && m_usBRSCount > 0) {
        // The area is kept only when every piece came: a piece that fails makes the whole read
        // fail, and the next request reads the pieces again.
        CMCByte area;
        for (uint16_t p = 1; p <= m_usBRSCount; ++p) {
            uint16_t piece = p;
            CMCByte data;
            const int nResult = CallCmdGetBRS(piece, m_usBRSPieceSize, data);
            if (nResult != MCERROR_NO_ERROR) {
                ZUL_LOG(1, "Failed to get BRS piece %d/%d. Error=%d", p, m_usBRSCount, nResult);
                return MCERROR_DATA_INCONSISTENT;
            }
            area.Append(data);
            ZUL_LOG(5, "Get BRS Data. Size=%d (%d/%d)", static_cast<int>(area.GetSize()), p, m_usBRSCount);
        }
        m_oBRSData = area;
    }
    MC_BAIL_IF_NOT(m_oBRSData.GetSize() > 0, MCERROR_DATA_INCONSISTENT);
    size_t offset = 0;
    uint32_t length = 0;
    const int nResult =
        MCFindChainBlock(m_oBRSData.GetDataPtr(), static_cast<size_t>(m_oBRSData.GetSize()), block, offset, length);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "Invalid DataSize offset=%ld, data size=%ld, total size=%ld", static_cast<long>(offset),
                static_cast<long>(length), static_cast<long>(m_oBRSData.GetSize()));
        ZULLogCheckBail(__FILE__, __LINE__, "MC_FALSE");
        return nResult;
    }
    ZUL_LOG(5, "index=%d, size=%d", block, static_cast<int>(length));
    out = CMCByte(m_oBRSData.GetDataPtr() + offset, length);
    return MCERROR_NO_ERROR;
}

int CMachineProperty::CallCmdGetBRS(uint16_t& piece, uint16_t& pieceSize, CMCByte& out)
{
    out.Clear();
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x2000B);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamUInt16(command.get(), L"m1", piece, 0);
    SetParamUInt16(command.get(), L"m2", pieceSize, 0);
    int nResult = ExchangeWithReply(command.get(), 0x1020012, 0x1020011, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        CPrtCtrlCmdData* data = reply->GetFieldParam(nullptr, L"dt", L"data", 0);
        MC_BAIL_IF_NOT(NULL != data && data->GetCommand() != nullptr, MCERROR_UNEXPECTED_REPLY);
        CMCByte bytes(data->Bytes());
        uint16_t count = 0, size = 0;
        GetParamUInt16(reply, L"nn1nn2", count);
        GetParamUInt16(reply, L"mm1mm2", size);
        piece = count;
        pieceSize = size;
        out = bytes;
        return MCStripPieceTerminator(out);
    }, true);
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineProperty::GetCB(int block, CMCByte& out)
{
    std::lock_guard<std::recursive_mutex> lock(CorrectionDataLock());
    if (block <= 0) {
        ZUL_LOG(1, "Invalid Index (%d)", block);
        ZULLogCheckBail(__FILE__, __LINE__, "MC_FALSE");
        return MCERROR_ARGUMENT;
    }
    uint32_t offset = 0;
    uint32_t length = 0;
    for (int counted = 0;;) {
        CMCByte head;
        const int nResult = CallCmdGetCB(offset, 4, head);
        MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
        MC_BAIL_IF_NOT(head.GetDataPtr() != nullptr, MCERROR_OTHER);
        length = 0;
        if (head.GetSize() >= 4) {
            const uint8_t* p = head.GetDataPtr();
            length = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
        if (head.GetSize() < 4 || length == 0 || static_cast<uint64_t>(offset) + length > kCBDataSizeMAX) {
            ZUL_LOG(1, "Invalid DataSize (%d)", static_cast<int>(length));
            ZULLogCheckBail(__FILE__, __LINE__, "MC_FALSE");
            return MCERROR_DATA_INCONSISTENT;
        }
        if (++counted == block) break;
        offset += length;
    }
    ZUL_LOG(5, "Offset[0x%05x] Size[%d]", offset, static_cast<int>(length));
    out.Clear();
    for (uint32_t done = 0; done < length;) {
        const uint32_t c = length - done < kMaxCmdDataSize ? length - done : kMaxCmdDataSize;
        CMCByte window;
        const int nResult = CallCmdGetCB(offset + done, c, window);
        if (nResult != MCERROR_NO_ERROR) {
            ZUL_LOG(1, "Error (%d)", nResult);
            return nResult;
        }
        out.Append(window);
        done += c;
        ZUL_LOG(5, "Get CB Data. Size=%d (%d/%d)", static_cast<int>(out.GetSize()), done, length);
    }
    return MCERROR_NO_ERROR;
}

int CMachineProperty::CallCmdGetCB(uint32_t offset, uint32_t count, CMCByte& out)
{
    MC_BAIL_IF_NOT_VALUE(kCBDataSizeMAX >= offset, MCERROR_ARGUMENT, static_cast<int>(offset));
    MC_BAIL_IF_NOT_VALUE(kMaxCmdDataSize >= count, MCERROR_ARGUMENT, static_cast<int>(count));
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20032);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    ::SetParamBytes(command.get(), L"m1", CMCByte::FromUInt32(offset));
    SetParamUInt16(command.get(), L"m2", static_cast<uint16_t>(count), 0);
    const int nResult = ExchangeWithReply(command.get(), 0x1020044, 0x1020045, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        const std::string validText = MCParamText(reply, nullptr, L"m1");
        uint32_t valid = 0;
        if (!validText.empty()) {
            uint8_t b[2] = {};
            ConvertHex2Bytes(validText.c_str(), validText.size() < 4 ? validText.size() : 4, b, 2);
            valid = b[0] | (b[1] << 8);
        }
        CPrtCtrlCmdData* data = reply->GetParam(nullptr, L"m2");
        CMCByte bytes;
        if (data != nullptr && data->GetCommand() != nullptr) bytes = CMCByte(data->Bytes());
        if (valid < bytes.GetSize()) {
            ZUL_LOG(2, "Eliminate extra data. %s",
                    FormatHexDumpA(bytes.GetDataPtr() + valid, static_cast<size_t>(bytes.GetSize() - valid)).c_str());
            bytes = CMCByte(bytes.GetDataPtr(), valid);
        }
        out = bytes;
        return MCERROR_NO_ERROR;
    }, true);
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "Error (%d)", nResult);
    return nResult;
}

// ---- cartridge chips -------------------------------------------------------------------------

int CMachineProperty::OnGetCsicInfo(const CMCVariant& in, CMCVariant& out)
{
    if (in.GetTag() != MCTag_BYTE) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "in_Request.GetTag() == MCTag_BYTE", static_cast<int>(in.GetTag()));
        ZUL_LOG(1, "%d", MCERROR_ARGUMENT);
        return MCERROR_ARGUMENT;
    }
    const int slot = MCFirstByte(in) + 1;
    MC_BAIL_IF_NOT_VALUE(1 <= slot && slot <= MCInkCart_Count, MCERROR_ARGUMENT, slot);
    CMCByte& cached = m_oCmdII[slot - 1];
    if (cached.IsEmpty()) {
        std::unique_ptr<CPrtCtrlCmd> command = Create(0x20003);
        MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
        SetParamByte(command.get(), L"m1", static_cast<uint8_t>(slot));
        cached = Bytes(command.get());
    }
    CMCByte reply;
    int nResult = DoRyxapiRequest(MCCommandKind_D4, cached, reply, kTimeout, true);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    MC_CsicInfo record{};
    nResult = MCDecodeCsicInfo(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()), record);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "%d", nResult);
        return nResult;
    }
    MCSetOutput(out, MCTag_MC_InkCartridgeInfo, sizeof(record), 1, &record);
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetCsicInfoAll(CMCVariant& out)
{
    out.Reserve(static_cast<int>(sizeof(MC_CsicInfo)) * MCInkCart_Count, static_cast<int>(out.GetDataSize()));
    for (uint8_t slot = 0; slot < MCInkCart_Count; ++slot) {
        CMCVariant in;
        in.SetData(MCTag_BYTE, 1, 1, &slot, 0);
        CMCVariant one;
        const int nResult = OnGetCsicInfo(in, one);
        MC_BAIL_IF_NOT_VALUE(nResult == MCERROR_NO_ERROR, nResult, nResult);
        const bool fits = (out.GetElementSize() == 0 || out.GetElementSize() == static_cast<int>(sizeof(MC_CsicInfo))) &&
                          (out.GetTag() == 0 || out.GetTag() == MCTag_MC_InkCartridgeInfo);
        if (fits) {
            const int count = out.GetData() == nullptr ? 0 : out.GetElementCount();
            out.SetData(MCTag_MC_InkCartridgeInfo, sizeof(MC_CsicInfo), 1, one.GetData(), count);
        }
    }
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetCsicTCode(CMCVariant& out)
{
    if (m_oCmdIA.IsEmpty()) {
        std::unique_ptr<CPrtCtrlCmd> command = Create(0x20004);
        MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
        SetParamByte(command.get(), L"m1", 0);
        m_oCmdIA = Bytes(command.get());
    }
    CMCByte reply;
    int nResult = DoRyxapiRequest(MCCommandKind_D4, m_oCmdIA, reply, kTimeout, true);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    MC_CsicTCode table{};
    nResult = MCDecodeCsicTCode(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()), table);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "%d", nResult);
        return nResult;
    }
    MCSetOutput(out, MCTag_MC_CartridgeTexts, sizeof(table), 1, &table);
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetCsicColorInfo(CMCVariant& out)
{
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20004);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m1", 1);
    const int nResult = ExchangeWithReply(command.get(), 0x1020007, 0x1020008, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        std::string text;
        if (!MCFieldParamText(reply, L"ColorInfo", L"data", text)) {
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != hField");
            return static_cast<int>(MCERROR_RESULT_OTHER);
        }
        MC_CsicColorInfo table{};
        MCDecodeCsicColorInfo(text, table);
        MCSetOutput(out, MCTag_MC_SlotEntries, sizeof(table), 1, &table);
        return static_cast<int>(MCERROR_NO_ERROR);
    });
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

// ---- error history, nozzle-check result, paper remain -------------------------------------------

int CMachineProperty::OnGetErrorHistory(int kind, CMCVariant& out)
{
    std::vector<MC_ErrorHistoryEntry> entries;
    const int pages = kind == 1 ? 4 : 1;
    for (int page = 0; page < pages; ++page) {
        const int nResult = GetErrorHistory(kind, page, entries);
        MC_BAIL_IF_NOT_VALUE(nResult == MCERROR_NO_ERROR, nResult, nResult);
    }
    if (!entries.empty()) {
        MCSetOutput(out, kind == 1 ? MCTag_MC_ErrorHistoryNormal : MCTag_MC_ErrorHistoryFatal,
                    sizeof(MC_ErrorHistoryEntry), static_cast<int>(entries.size()), entries.data());
    }
    return MCERROR_NO_ERROR;
}

int CMachineProperty::GetErrorHistory(int kind, int page, std::vector<MC_ErrorHistoryEntry>& entries)
{
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20031);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_MEMORY);
    SetParamByte(command.get(), L"m1", static_cast<uint8_t>(kind));
    SetParamByte(command.get(), L"m2", static_cast<uint8_t>(page));
    return ExchangeWithReply(command.get(), 0x1020042, 0x1020043, [&](CPrtCtrlCmd* reply, const CMCByte& raw) -> int {
        return AnalyzeErrorHistory(reply, raw, entries);
    });
}

int CMachineProperty::AnalyzeErrorHistory(CPrtCtrlCmd* reply, const CMCByte& raw, std::vector<MC_ErrorHistoryEntry>& entries)
{
    CPrtCtrlCmdData* result = reply->GetParam(nullptr, L"Result");
    MC_BAIL_IF_NOT(result != nullptr && result->GetCommand() != nullptr, MCERROR_UNEXPECTED_REPLY);
    const std::vector<uint8_t>& text = result->Bytes();
    MC_BAIL_IF_NOT(raw.GetSize() >= 12 && text.size() <= 0xFFFF, MCERROR_UNEXPECTED_REPLY);
    CMCByte analyze(raw.GetDataPtr(), 12);
    analyze.Append(CMCByte::FromUInt16(static_cast<uint16_t>(text.size()), 0));
    analyze.Append(CMCByte(text));
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(analyze, replyId);
    MC_BAIL_IF_NOT(parsed != nullptr, MCERROR_UNEXPECTED_REPLY);
    if (replyId != 0x1020049) {
        ZUL_LOG(1, "Error: Not support command.");
        return MCERROR_UNEXPECTED_REPLY;
    }
    const int n = parsed->GetArrayCount(nullptr, L"Error History");
    static const wchar_t* keys[7] = {L"m1", L"m2", L"m3", L"m4", L"m5", L"m6", L"m7"};
    for (int i = 0; i < n; ++i) {
        CCmdNode* element = parsed->GetArrayElement(nullptr, L"Error History", i);
        std::string m[7];
        for (int k = 0; k < 7; ++k) m[k] = MCParamText(parsed.get(), element, keys[k]);
        entries.push_back(MCDecodeErrorHistoryEntry(m));
    }
    for (int i = n; i < MCErrorHistory_PageEntries; ++i) entries.push_back(MC_ErrorHistoryEntry{});
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetNozzleCheckResult(CMCVariant& out)
{
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20009);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    const int nResult = ExchangeWithReply(command.get(), 0x102000E, 0x102000F, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        static const wchar_t* keys[6] = {L"m1", L"m2", L"m3", L"m4", L"m5", L"m6"};
        std::string groups[6];
        for (int i = 0; i < 6; ++i) groups[i] = MCParamText(reply, nullptr, keys[i]);
        uint8_t flags[6];
        MCDecodeNozzleResult(groups, flags);
        MCSetOutput(out, MCTag_FLAGS, 1, 6, flags);
        return static_cast<int>(MCERROR_NO_ERROR);
    });
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineProperty::OnGetPaperRemain(const CMCVariant& in, CMCVariant& out, ParseFn parser)
{
    MC_BAIL_IF_NOT(parser != nullptr, MCERROR_ARGUMENT);
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_PaperRemain && in.GetDataSize() >= 8, MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    MC_PaperRemain input{};
    memcpy(&input, in.GetData(), in.GetDataSize() < sizeof(input) ? in.GetDataSize() : sizeof(input));
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20033);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m3", static_cast<uint8_t>(input.nValue[0]));
    SetParamByte(command.get(), L"m4", static_cast<uint8_t>(input.nValue[1]));
    return ExchangeWithReply(command.get(), 0x1020046, 0x1020047, [&](CPrtCtrlCmd* reply, const CMCByte&) -> int {
        (this->*parser)(reply, out);
        return static_cast<int>(MCERROR_NO_ERROR);
    });
}

void CMachineProperty::GetPaperRemainInfo(CPrtCtrlCmd* reply, CMCVariant& out)
{
    const std::string m[4] = {MCParamText(reply, nullptr, L"m1"), MCParamText(reply, nullptr, L"m2"),
                              MCParamText(reply, nullptr, L"m3"), MCParamText(reply, nullptr, L"m4")};
    MC_PaperRemain record{};
    MCDecodePaperRemain(m, record);
    MCSetOutput(out, MCTag_MC_PaperRemain, sizeof(record), 1, &record);
}

// ---- flags, media table, heater -----------------------------------------------------------------

int CMachineProperty::OnCancelInkChangedFlag()
{
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x2000A);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    CMCByte reply;
    int nResult = RyxapiGetRequest(command.get(), reply, kTimeout, false);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
    MC_BAIL_IF_NOT(parsed != nullptr, MCERROR_UNEXPECTED_REPLY);
    MC_BAIL_IF_NOT_VALUE(0x1020010 == replyId, MCERROR_UNEXPECTED_REPLY, static_cast<int>(replyId));
    std::string text;
    nResult = GetReplyResult(parsed.get(), text);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    return ConvertResult(text);
}

int CMachineProperty::OnCancelPaperChangeFlag(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20022);
    MC_BAIL_IF_NOT(NULL != command, MCERROR_NO_COMMAND);
    if (in.GetData() != nullptr && in.GetDataSize() > 0) SetParamByte(command.get(), L"m3", in.GetData()[0]);
    const int nResult = ExchangeWithReply(command.get(), 0, 0x1020048, [](CPrtCtrlCmd*, const CMCByte&) -> int {
        return static_cast<int>(MCERROR_UNEXPECTED_REPLY);
    });
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineProperty::OnCancelErrorFlag(uint8_t flag)
{
    ZUL_LOG(5, "IN");
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x20021);
    MC_BAIL_IF_NOT(NULL != command, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m3", flag);
    const int nResult = ExchangeWithReply(command.get(), 0, 0x1020043, [](CPrtCtrlCmd*, const CMCByte&) -> int {
        return static_cast<int>(MCERROR_UNEXPECTED_REPLY);
    });
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineProperty::LbReadRequest(const CMCByte& command, const char* code, CMCByte& data)
{
    CMCByte reply;
    int nResult = DoRyxapiRequest(MCCommandKind_D4, command, reply, kTimeout, true);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    nResult = MCDecodeLbDataReply(reply.GetDataPtr(), static_cast<size_t>(reply.GetSize()), code, data);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetMediaTable(const CMCVariant& in, CMCVariant& out)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_BYTE, MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    const int entry = MCFirstByte(in, 0xFF);
    MC_BAIL_IF_NOT_VALUE(0 <= entry && entry < MCMediaTable_Count, MCERROR_ARGUMENT, entry);
    const uint8_t command[7] = {'l', 'b', 0x03, 0x00, 0x01, 0x0A, static_cast<uint8_t>(entry)};
    CMCByte data;
    const int nResult = LbReadRequest(CMCByte(command, sizeof(command)), "0A", data);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    MC_BAIL_IF_NOT_VALUE(112 <= data.GetSize(), MCERROR_RESULT_OTHER, static_cast<int>(data.GetSize()));
    // The record holds the entry's 112 bytes; a longer value is cut to them.
    MCSetOutput(out, MCTag_MC_MediaTableInfo, MCMediaTable_EntrySize, 1, data.GetDataPtr());
    return MCERROR_NO_ERROR;
}

int CMachineProperty::OnGetHeater(CMCVariant& out)
{
    const uint8_t command[6] = {'l', 'b', 0x02, 0x00, 0x01, 0x0B};
    CMCByte data;
    const int nResult = LbReadRequest(CMCByte(command, sizeof(command)), "0B", data);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    MC_BAIL_IF_NOT_VALUE(1 <= data.GetSize(), MCERROR_RESULT_OTHER, static_cast<int>(data.GetSize()));
    const uint8_t on = data.GetDataPtr()[0] == 0 ? 1 : 0;
    MCSetOutput(out, MCTag_FLAGS, 1, 1, &on);
    return MCERROR_NO_ERROR;
}
