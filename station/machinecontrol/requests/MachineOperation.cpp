#include "station/machinecontrol/requests/MachineOperation.h"

#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/machinecontrol/requests/MCRequestUtil.h"

#include <ctime>
#include <vector>

namespace {
constexpr uint32_t kTimeout = 4000;

std::unique_ptr<CPrtCtrlCmd> Create(uint32_t id)
{
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(id, command)) command.reset();
    return command;
}
}  // namespace

int CMachineOperation::Request(uint32_t id, const CMCVariant& in, CMCVariant& out)
{
    int nResult = MCERROR_NO_ERROR;
    switch (id) {
    case MC_REQ_OP_RESET: nResult = SendResetCommand(); break;
    case MC_REQ_OP_NOZZLECHECKAUTO: nResult = NozzleCheck(2); break;
    case MC_REQ_OP_DIAGNOSIS_CLEANING: nResult = NozzleCheck(1); break;
    case MC_REQ_OP_HEADCLEANING_NORMAL: nResult = HeadCleaning(0); break;
    case MC_REQ_OP_HEADCLEANING_STRONG: nResult = HeadCleaning(1); break;
    case MC_REQ_OP_SET_TIME: nResult = OnSetTime(in); break;
    case MC_REQ_OP_SET_BID: nResult = OnSetBiD(in); break;
    case MC_REQ_OP_SET_PAPERFEED: nResult = OnSetPaperFeed(in); break;
    case MC_REQ_OP_SET_MEDIATABLE: nResult = OnSetMediaTable(in); break;
    case MC_REQ_OP_SET_HEATER_ON: nResult = OnSetHeater(true); break;
    case MC_REQ_OP_SET_HEATER_OFF: nResult = OnSetHeater(false); break;
    default: nResult = MCERROR_ARGUMENT; break;
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    (void)out;
    return nResult;
}

int CMachineOperation::NozzleCheck(int selector)
{
    CMCVariant value;
    const int32_t s = selector;
    value.SetData(MCTag_ENUM, 4, 1, &s, 0);
    return OnNozzleCheck(value);
}

int CMachineOperation::HeadCleaning(int selector)
{
    CMCVariant value;
    const int32_t s = selector;
    value.SetData(MCTag_ENUM, 4, 1, &s, 0);
    return OnHeadCleaning(value);
}

int CMachineOperation::OnNozzleCheck(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_ENUM, MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    const int32_t selector = MCFirstInt(in, -1);
    const uint8_t m1 = selector == 1 ? 0x01 : (selector == 2 ? 0x11 : 0xFF);
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x10004);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m1", m1);
    const int nResult = SendThroughCommand(command.get());
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineOperation::OnHeadCleaning(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_ENUM, MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    const int32_t selector = MCFirstInt(in, -1);
    const uint8_t m1 = selector == 0 ? 0x00 : (selector == 1 ? 0x10 : 0xFF);
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x10005);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m1", m1);
    const int nResult = SendThroughCommand(command.get());
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineOperation::OnSetTime(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(MCTag_TIME == in.GetTag() && in.GetDataSize() >= 8, MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x1000a);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    int64_t seconds = 0;
    memcpy(&seconds, in.GetData(), 8);
    const time_t t = static_cast<time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    const int err = localtime_s(&local, &t);
#else
    const int err = localtime_r(&t, &local) ? 0 : 1;
#endif
    if (err != 0) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "err == 0", err);
        ZULLogCheckBailValue(__FILE__, __LINE__, "eErr == MCERROR_NO_ERROR", MCERROR_OTHER);
        return MCERROR_OTHER;
    }
    const int year = local.tm_year + 1900;
    SetParamUInt16(command.get(), L"YYYY", static_cast<uint16_t>(year), 0);
    SetParamByte(command.get(), L"MM", static_cast<uint8_t>(local.tm_mon + 1));
    SetParamByte(command.get(), L"DD", static_cast<uint8_t>(local.tm_mday));
    SetParamByte(command.get(), L"hh", static_cast<uint8_t>(local.tm_hour));
    SetParamByte(command.get(), L"mm", static_cast<uint8_t>(local.tm_min));
    SetParamByte(command.get(), L"ss", static_cast<uint8_t>(local.tm_sec));
    ZUL_LOG(5, "TI[%d/%d/%d/ %d:%d:%d]", year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return RyxapiSendRequest(command.get(), kTimeout, false);
}

int CMachineOperation::OnSetBiD(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_Bidi && in.GetDataSize() >= sizeof(MC_Bidi), MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    MC_Bidi bid;
    memcpy(&bid, in.GetData(), sizeof(bid));
    std::unique_ptr<CPrtCtrlCmd> command = Create(0x10027);
    MC_BAIL_IF_NOT(command != nullptr, MCERROR_NO_COMMAND);
    SetParamByte(command.get(), L"m1", static_cast<uint8_t>(bid.nType));
    SetParamByte(command.get(), L"m2", static_cast<uint8_t>(bid.nQuality));
    SetParamByte(command.get(), L"m3", static_cast<uint8_t>(bid.nGap));
    const int nResult = RyxapiSendRequest(command.get(), kTimeout, false);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineOperation::SendRemoteBytes(const uint8_t* bytes, size_t length)
{
    CMCByte reply;
    const int nResult = DoRyxapiRequest(MCCommandKind_Remote, CMCByte(bytes, length), reply, kTimeout, false);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineOperation::OnSetPaperFeed(const CMCVariant& in)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_PaperFeed && in.GetDataSize() >= sizeof(MC_PaperFeed), MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    const uint8_t* r = in.GetData();
    const uint8_t bytes[9] = {0x4C, 0x42, 0x05, 0x00, 0x00, 0x09, r[0], r[1], r[4]};
    return SendRemoteBytes(bytes, sizeof(bytes));
}

int CMachineOperation::OnSetMediaTable(const CMCVariant& in)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_MediaTableRequest && in.GetData() != nullptr, MCERROR_ARGUMENT,
                         static_cast<int>(in.GetTag()));
    std::vector<uint8_t> bytes = {0x4C, 0x42, 0x73, 0x00, 0x00, 0x0A};
    bytes.insert(bytes.end(), in.GetData(), in.GetData() + in.GetDataSize());
    return SendRemoteBytes(bytes.data(), bytes.size());
}

int CMachineOperation::OnSetHeater(bool on)
{
    const uint8_t bytes[7] = {0x4C, 0x42, 0x03, 0x00, 0x00, 0x0B, static_cast<uint8_t>(on ? 0x00 : 0x01)};
    return SendRemoteBytes(bytes, sizeof(bytes));
}
