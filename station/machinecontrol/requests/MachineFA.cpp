#include "station/machinecontrol/requests/MachineFA.h"

#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/PrinterQueue.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/machinecontrol/requests/MCReplyDecoders.h"
#include "station/machinecontrol/requests/MCRequestUtil.h"

#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace {
constexpr uint32_t kNvramTimeout = 60000;

std::unique_ptr<CPrtCtrlCmd> Create(uint32_t id)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(id, command)) command.reset();
    return command;
}
}  // namespace

CDataChannelOpenObject::CDataChannelOpenObject(CPrinterQueue* queue, const std::wstring& printer) : m_queue(queue)
{
    if (queue == nullptr || printer.empty()) throw static_cast<int>(MCERROR_NOT_INITIALIZED);
    const int nResult = queue->CreateSpoolObject(printer.c_str(), m_spool);
    if (nResult != MCERROR_NO_ERROR) {
        ZULLogCheckThrow(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        throw nResult;
    }
    queue->StartDoc(m_spool, L"CMD");
}

CDataChannelOpenObject::~CDataChannelOpenObject()
{
    if (m_spool != nullptr && m_queue != nullptr) {
        m_queue->EndDoc(m_spool);
        m_queue->Close(m_spool);
    }
}

int CMachineFA::Request(uint32_t id, const CMCVariant& in, CMCVariant& out)
{
    int nResult = MCERROR_NO_ERROR;
    switch (id) {
    case MC_REQ_FA_GET_NVRAM: nResult = OnGetNVRAM(in, out); break;
    case MC_REQ_FA_SET_NVRAM: nResult = OnSetNVRAM(in); break;
    case MC_REQ_FA_GET_NVRAMALL: nResult = OnGetNVRAMALL(out); break;
    case MC_REQ_FA_SET_NVRAMALL: nResult = OnSetNVRAMALL(in); break;
    default: nResult = MCERROR_NO_COMMAND; break;
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineFA::GetNvram(uint32_t start, uint32_t count, CMCByte& text)
{
    // The end is computed in 32 bits: a start and count that wrap in 16 bits are refused.
    if (!MCNvramRangeValid(start, count)) {
        ZULLogCheckBail(__FILE__, __LINE__, "(NVRAM_Addr_Start <= nStartAddr) && (nEndAddr <= NVRAM_Addr_End + 1)");
        return MCERROR_ARGUMENT;
    }
    CMCByte all;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < NVRAM_ReadPiece ? count - done : NVRAM_ReadPiece;
        CMCByte piece;
        const int nResult = GetNvramData(start + done, n, piece);
        if (nResult != MCERROR_NO_ERROR) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
            ZUL_LOG(1, "%d", nResult);
            return nResult;
        }
        all.Append(piece);
        done += n;
    }
    text = all;
    return MCERROR_NO_ERROR;
}

int CMachineFA::GetNvramData(uint32_t address, uint32_t count, CMCByte& text)
{
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x40006);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamUInt16(command.get(), L"addr", static_cast<uint16_t>(address), 0);
    SetParamByte(command.get(), L"cnt", static_cast<uint8_t>(count));
    CMCByte reply;
    int nResult = RyxapiGetRequest(command.get(), reply, kNvramTimeout, true);
    if (nResult == MCERROR_NO_ERROR) nResult = GetNvramReplyData(reply, text);
    if (nResult != MCERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        ZUL_LOG(1, "%d", nResult);
    }
    return nResult;
}

int CMachineFA::GetNvramReplyData(const CMCByte& reply, CMCByte& text)
{
    uint32_t replyId = 0;
    std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
    MC_BAIL_IF_NOT(NULL != parsed, MCERROR_UNEXPECTED_REPLY);
    if (replyId == 0x1040001) {
        CPrtCtrlCmdData* data = parsed->GetParam(nullptr, L"data");
        MC_BAIL_IF_NOT(data != nullptr && data->GetCommand() != nullptr, MCERROR_UNEXPECTED_REPLY);
        text.Append(CMCByte(data->Bytes()));
        return MCERROR_NO_ERROR;
    }
    if (replyId == 0x1040007) {
        std::string result;
        const int nResult = GetReplyResult(parsed.get(), result);
        if (nResult != MCERROR_NO_ERROR) return nResult;
        return ConvertResult(result);
    }
    ZUL_LOG(1, "Invalid reply error");
    return MCERROR_UNEXPECTED_REPLY;
}

int CMachineFA::SetNvramData(uint32_t start, uint32_t count, const uint8_t* bytes)
{
    MC_BAIL_IF_NOT(bytes != nullptr || count == 0, MCERROR_ARGUMENT);
    // A write must stay inside the NVRAM as a read must.
    if (!MCNvramRangeValid(start, count)) {
        ZULLogCheckBail(__FILE__, __LINE__, "(NVRAM_Addr_Start <= nStartAddr) && (nEndAddr <= NVRAM_Addr_End + 1)");
        return MCERROR_ARGUMENT;
    }
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x30002);
    MC_BAIL_IF_NOT(NULL != command, MCERROR_NO_COMMAND);
    int nResult = MCERROR_NO_ERROR;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < NVRAM_WritePiece ? count - done : NVRAM_WritePiece;
        const uint32_t address = start + done;
        SetParamUInt16(command.get(), L"m1", static_cast<uint16_t>(address), 0);
        SetParamByte(command.get(), L"m2", static_cast<uint8_t>(n));
        CPrtCtrlCmdData* m3 = command->GetParam(nullptr, L"m3");
        MC_BAIL_IF_NOT(m3 != nullptr, MCERROR_NO_COMMAND);
        m3->SetValue(CMCByte(bytes + done, n));
        CMCByte commandBytes;
        command->GetByteData(nullptr, commandBytes);
        CMCByte reply;
        nResult = DoRyxapiRequest(command->GetCommandKind(), commandBytes, reply, kNvramTimeout, false);
        if (nResult != MCERROR_NO_ERROR) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
            break;
        }
        nResult = CheckNVRAMData(address, bytes + done, n);
        if (nResult != MCERROR_NO_ERROR) {
            // The first piece that does not read back as written fails the write; the pieces
            // after it are not written.
            ZUL_LOG(1, "Data between %04X and %04x has NOT set correctly.", address, address + n - 1);
            break;
        }
        ZUL_LOG(5, "Data between %04X and %04x has been set correctly.", address, address + n - 1);
        done += n;
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineFA::CheckNVRAMData(uint32_t start, const uint8_t* written, uint32_t count)
{
    CMCByte text;
    int nResult = GetNvram(start, count, text);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "MC$ Failed Get NVRAM Data. nResult[%d]", nResult);
        return nResult;
    }
    MCNvramMismatch mismatch;
    nResult = MCNvramCompare(start, written, count, text, &mismatch);
    if (nResult != MCERROR_NO_ERROR) {
        if (CMCByte::FromHex(text.ToString()).GetSize() != count) {
            ZUL_LOG(1, "MC$ Not Equal Size");
        } else {
            ZUL_LOG(1, "MC$ Not Equal Data!!  Addr = %04x (R:%02x W:%02x)", mismatch.address, mismatch.read,
                    mismatch.written);
        }
    }
    return nResult;
}

int CMachineFA::OnGetNVRAM(const CMCVariant& in, CMCVariant& out)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(MCTag_MC_NVRAMInfo == in.GetTag() && in.GetDataSize() >= 4, MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    MC_NVRAMInfo info{};
    memcpy(&info, in.GetData(), in.GetDataSize() < sizeof(info) ? in.GetDataSize() : sizeof(info));
    CMCByte text;
    const int nResult = GetNvram(info.usStartAddr, info.usCount, text);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    if (!text.IsEmpty()) MCSetOutput(out, MCTag_TEXT, 1, static_cast<int>(text.GetSize()), text.GetDataPtr());
    return MCERROR_NO_ERROR;
}

int CMachineFA::OnSetNVRAM(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(MCTag_MC_NVRAMInfo == in.GetTag() && in.GetDataSize() >= sizeof(MC_NVRAMInfo),
                         MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    MC_NVRAMInfo info;
    memcpy(&info, in.GetData(), sizeof(info));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(info.qwData));
    const int nResult = SetNvramData(info.usStartAddr, info.usCount, bytes);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineFA::OnGetNVRAMALL(CMCVariant& out)
{
    ZUL_LOG(5, "start");
    int nResult = MCERROR_NO_ERROR;
    CMCByte text;
    try {
        CDataChannelOpenObject channel(Queue(), PrinterName());
        nResult = GetNvram(0, NVRAM_Size, text);
    } catch (int code) {
        ZULLogCheckBail(__FILE__, __LINE__, "false");
        nResult = code;
    } catch (...) {
        nResult = MCERROR_OTHER;
    }
    if (nResult == MCERROR_NO_ERROR) {
        MCSetOutput(out, MCTag_TEXT, 1, static_cast<int>(text.GetSize()), text.GetDataPtr());
    } else {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        ZUL_LOG(1, "%d", nResult);
    }
    ZUL_LOG(5, "end. err=%d", nResult);
    return nResult;
}

int CMachineFA::OnSetNVRAMALL(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(MCTag_wchar == in.GetTag() && in.GetData() != nullptr, MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    int nResult = MCERROR_NO_ERROR;
    try {
        std::wstring path(reinterpret_cast<const wchar_t*>(in.GetData()),
                          in.GetDataSize() / sizeof(wchar_t));
        path = path.c_str();  // up to the terminating zero
        std::ifstream ifs(path.c_str(), std::ios::binary);
        if (!ifs.is_open()) {
            ZULLogCheckBail(__FILE__, __LINE__, "ifs.is_open()");
            return -1012;
        }
        const std::string content((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
        if (content.empty()) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "(0 < nCurrentFileSize) && (nCurrentFileSize < 0xFFFFFFFF)", 0);
            return MCERROR_DATA_INCONSISTENT;
        }
        std::vector<uint8_t> bytes;
        nResult = MCParseNvramFile(content, bytes);
        if (nResult != MCERROR_NO_ERROR) {
            // The whole-NVRAM file must hold exactly the NVRAM.
            ZULLogCheckBailValue(__FILE__, __LINE__, "nCurrentFileSize / 2 == NVRAM_Addr_End + 1",
                                 static_cast<int>(content.size()));
        } else {
            nResult = SetNvramData(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        }
    } catch (const std::bad_alloc&) {
        nResult = MCERROR_MEMORY;
    } catch (const std::ios_base::failure&) {
        nResult = MCERROR_DATA_INCONSISTENT;
    } catch (...) {
        nResult = MCERROR_OTHER;
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}
