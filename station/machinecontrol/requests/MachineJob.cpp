#include "station/machinecontrol/requests/MachineJob.h"

#include "station/machinecontrol/MCTextConvert.h"
#include "station/machinecontrol/PrinterQueue.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/machinecontrol/requests/MCReplyDecoders.h"
#include "station/machinecontrol/requests/MCRequestUtil.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <memory>
#include <share.h>
#include <vector>

namespace {
constexpr uint32_t kTimeout = 4000;
constexpr int kFileOpenFailed = -1012;
constexpr int kUnexpectedStartTag = -1007;
constexpr int kNoFileJob = -1008;
constexpr size_t kPieceSize = 65536;

struct FileCloser {
    void operator()(FILE* f) const { if (f) fclose(f); }
};

std::wstring NewDocumentName()
{
    GUID g{};
    CoCreateGuid(&g);
    wchar_t text[40];
    swprintf(text, 40, L"%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(g.Data1), g.Data2,
             g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// A wide text of a record, up to its terminating zero but never beyond its field.
std::wstring FieldText(const char16_t* field, size_t units)
{
    std::wstring text;
    for (size_t i = 0; i < units && field[i] != 0; ++i) text.push_back(static_cast<wchar_t>(field[i]));
    return text;
}

// Closes a spool object of a request's own when the request ends.
class SpoolGuard {
public:
    SpoolGuard(CPrinterQueue* queue, CSpoolerObject* spool) : m_queue(queue), m_spool(spool) {}
    ~SpoolGuard()
    {
        if (m_queue && m_spool) m_queue->Close(m_spool);
    }
    SpoolGuard(const SpoolGuard&) = delete;
    SpoolGuard& operator=(const SpoolGuard&) = delete;

private:
    CPrinterQueue* m_queue;
    CSpoolerObject* m_spool;
};
}  // namespace

CMachineJob::~CMachineJob()
{
    if (m_hParinter != nullptr && Queue() != nullptr) {
        Queue()->Close(m_hParinter);
        m_hParinter = nullptr;
    }
}

int CMachineJob::Request(uint32_t id, const CMCVariant& in, CMCVariant& out)
{
    switch (id) {
    case MC_REQ_JB_FILE: return OnSendFile(in, out);
    case MC_REQ_JB_DELETE: return OnClearSpooler(in);
    case MC_REQ_JB_GET_JOBINFO: return OnGetJobInfo(in, out);
    case MC_REQ_JB_PREPARE_PRINT: return OnPreparePrint(in);
    case MC_REQ_JB_SET_PREPARE_PRINT_AID_ON: return OnSetPreparePrintAID(true);
    case MC_REQ_JB_SET_PREPARE_PRINT_AID_OFF: return OnSetPreparePrintAID(false);
    default:
        ZUL_LOG(1, "%d", MCERROR_ARGUMENT);
        return MCERROR_ARGUMENT;
    }
}

int CMachineJob::OnSendFile(const CMCVariant& in, CMCVariant& out)
{
    ZUL_LOG(5, "IN");
    int nResult = MCERROR_NO_ERROR;
    try {
        ZUL_CHECK_THROW(Queue() != NULL, MCERROR_NOT_INITIALIZED);
        ZUL_CHECK_THROW_VALUE(MCTag_MC_JobFileInfo == in.GetTag(), MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
        ZUL_CHECK_THROW(in.GetData() != NULL && in.GetDataSize() >= sizeof(MC_JobFileInfo), MCERROR_ARGUMENT);
        MC_JobFileInfo info;
        memcpy(&info, in.GetData(), sizeof(info));
        const std::wstring path = FieldText(info.wstrFilePath, 512);
        ZUL_CHECK_THROW(!path.empty(), MCERROR_ARGUMENT);
        std::unique_ptr<FILE, FileCloser> file(_wfsopen(path.c_str(), L"rb", _SH_DENYNO));
        ZUL_CHECK_THROW(file != nullptr, kFileOpenFailed);
        std::vector<uint8_t> buffer(kPieceSize);
        ZUL_CHECK_THROW(_fseeki64(file.get(), 0, SEEK_END) == 0, MCERROR_DATA_INCONSISTENT);
        const int64_t size = _ftelli64(file.get());
        ZUL_CHECK_THROW(0 < size, MCERROR_DATA_INCONSISTENT);
        _fseeki64(file.get(), 0, SEEK_SET);

        // A name without its terminator inside the field is taken as far as the field goes.
        std::wstring name = FieldText(info.wstrDocName, 63);
        if (name.empty()) {
            name = NewDocumentName();
            const int stored = out.SetData(MCTag_wchar, sizeof(wchar_t), static_cast<int>(name.size() + 1), name.c_str(), 0);
            ZUL_CHECK_THROW_VALUE(MCERROR_NO_ERROR == stored, -1, stored);
        }
        ZUL_LOG_W(5, L"document name %s", name.c_str());
        CMCVariant start, started;
        start.SetData(MCTag_wchar, sizeof(wchar_t), static_cast<int>(name.size() + 1), name.c_str(), 0);
        nResult = OnStart(start, started);
        ZUL_CHECK_THROW_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
        ZUL_CHECK_THROW(MCTag_UINT == started.GetTag(), kUnexpectedStartTag);
        for (int64_t sent = 0; sent < size && nResult == MCERROR_NO_ERROR;) {
            const size_t piece = static_cast<size_t>(size - sent < static_cast<int64_t>(kPieceSize) ? size - sent : kPieceSize);
            if (fread(buffer.data(), 1, piece, file.get()) != piece) {
                nResult = MCERROR_DATA_INCONSISTENT;
                break;
            }
            MC_JobFileResult chunk{reinterpret_cast<uintptr_t>(buffer.data()), static_cast<int32_t>(piece), 0};
            CMCVariant value;
            value.SetData(MCTag_MC_JobFileResult, sizeof(chunk), 1, &chunk, 0);
            nResult = OnSend(value);
            sent += static_cast<int64_t>(piece);
        }
        const int ended = OnEnd();
        if (ended != MCERROR_NO_ERROR) ZUL_LOG(1, "OnEnd Error (%d)", ended);
    }
    ZUL_CATCH_RESULT(nResult, MCERROR_OTHER)
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineJob::OnStart(const CMCVariant& in, CMCVariant& out)
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    MC_BAIL_IF_NOT_VALUE(MCTag_wchar == in.GetTag(), MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    MC_BAIL_IF_NOT(in.GetData() != nullptr, MCERROR_ARGUMENT);
    const std::wstring name(reinterpret_cast<const wchar_t*>(in.GetData()));
    int nResult = Queue()->CreateSpoolObject(PrinterName().c_str(), m_hParinter);
    if (nResult == MCERROR_NO_ERROR) nResult = Queue()->StartDoc(m_hParinter, name.c_str());
    if (nResult == MCERROR_NO_ERROR) {
        const uint32_t zero = 0;
        out.SetData(MCTag_UINT, 4, 1, &zero, 0);
    } else {
        if (m_hParinter != nullptr) Queue()->Close(m_hParinter);
        m_hParinter = nullptr;
        ZUL_LOG(1, "%d", nResult);
    }
    return nResult;
}

int CMachineJob::OnSend(const CMCVariant& in)
{
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    MC_BAIL_IF_NOT(m_hParinter != nullptr, kNoFileJob);
    int nResult = MCERROR_ARGUMENT;
    if (in.GetTag() == MCTag_TEXT && in.GetData() != nullptr) {
        nResult = Queue()->Write(m_hParinter, in.GetData(), static_cast<uint32_t>(in.GetElementSize()));
    } else if (in.GetTag() == MCTag_MC_JobFileResult && in.GetDataSize() >= sizeof(MC_JobFileResult)) {
        MC_JobFileResult chunk;
        memcpy(&chunk, in.GetData(), sizeof(chunk));
        nResult = Queue()->Write(m_hParinter, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(chunk.qwAddress)),
                                           static_cast<uint32_t>(chunk.nLength));
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineJob::OnEnd()
{
    ZUL_LOG(5, "IN");
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    int nResult = Queue()->EndDoc(m_hParinter);
    if (nResult != MCERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
    Queue()->Close(m_hParinter);
    m_hParinter = nullptr;
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineJob::OnStartPage()
{
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    return Queue()->StartPage(m_hParinter);
}

int CMachineJob::OnEndPage()
{
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    return Queue()->EndPage(m_hParinter);
}

int CMachineJob::OnClearSpooler(const CMCVariant& in)
{
    ZUL_LOG(5, "IN");
    CPrinterQueue* queue = Queue();
    MC_BAIL_IF_NOT(queue != NULL, MCERROR_NOT_INITIALIZED);
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_JobDeleteInfo && in.GetDataSize() >= sizeof(MC_JobDeleteInfo),
                         MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    MC_JobDeleteInfo info;
    memcpy(&info, in.GetData(), sizeof(info));
    const std::wstring wantedName = FieldText(info.wstrJobName, 512);

    CSpoolerObject* spool = nullptr;
    int nResult = queue->CreateSpoolObject(PrinterName().c_str(), spool);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "%d", nResult);
        return nResult;
    }
    SpoolGuard guard(queue, spool);
    DWORD needed = 0, returned = 0;
    nResult = queue->EnumJobs(spool, 0, 0xFFFFFFFF, 1, nullptr, 0, needed, returned);
    // No jobs: the spooler needs no bytes for them (some spoolers still report the size query
    // as failed).
    if (nResult == MCERROR_NO_ERROR || needed == 0) return SendResetCommand();
    std::vector<BYTE> buffer(needed, 0);
    nResult = queue->EnumJobs(spool, 0, 0xFFFFFFFF, 1, buffer.data(), needed, needed, returned);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    if (returned == 0) return SendResetCommand();

    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    int deleteFailure = MCERROR_NO_ERROR;
    for (DWORD i = 0; i < returned; ++i) {
        const JOB_INFO_1W& job = jobs[i];
        const std::wstring document = job.pDocument ? job.pDocument : L"";
        bool take = false;
        if (info.nDeleteType == MCJobDelete_All) take = true;
        else if (info.nDeleteType == MCJobDelete_ById) take = job.JobId == info.dwJobId;
        else if (info.nDeleteType == MCJobDelete_ByName) take = document == wantedName;
        if (!take) continue;
        const int deleted = queue->SetJob(spool, job.JobId, JOB_CONTROL_DELETE);
        if (deleted != MCERROR_NO_ERROR && deleteFailure == MCERROR_NO_ERROR) deleteFailure = deleted;
        ZUL_LOG_W(3, L"DeleteType=%d, JobId=%d, JobName=%s, Deleted=%d", info.nDeleteType, static_cast<int>(job.JobId),
                  document.c_str(), deleteFailure != MCERROR_NO_ERROR ? 1 : 0);
        if (info.nDeleteType != MCJobDelete_All) break;
    }
    // A job that could not be deleted fails the request (the printer is then not reset).
    if (deleteFailure != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "%d", deleteFailure);
        return deleteFailure;
    }
    return SendResetCommand();
}

int CMachineJob::OnGetJobInfo(const CMCVariant& in, CMCVariant& out)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_INT, MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    const int32_t index = MCFirstInt(in, -1);
    MC_BAIL_IF_NOT_VALUE((0 <= index) && (index <= 9), MCERROR_ARGUMENT, index);
    const uint8_t command[5] = {'j', 'i', 0x01, 0x00, static_cast<uint8_t>(index)};
    CMCByte reply;
    int nResult = DoRyxapiRequest(MCCommandKind_D4, CMCByte(command, sizeof(command)), reply, kTimeout, true);
    if (nResult != MCERROR_NO_ERROR && nResult != MCERROR_RESULT_OTHER) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "MCERROR_NO_ERROR == nResult", nResult);
        return nResult;
    }
    static const char header[] = "@BDC PS\r\nji:";
    const size_t headerSize = sizeof(header) - 1;
    const uint8_t* p = reply.GetDataPtr();
    const size_t length = static_cast<size_t>(reply.GetSize());
    if (nResult == MCERROR_NO_ERROR && length >= headerSize + 103 * 2 && memcmp(p, header, headerSize) == 0) {
        MC_JobInfo info{};
        nResult = MCDecodeJobInfo(p + headerSize, length - headerSize, info);
        if (nResult == MCERROR_NO_ERROR) {
            MCSetOutput(out, MCTag_MC_JobInfo, sizeof(info), 1, &info);
            return MCERROR_NO_ERROR;
        }
        if (nResult != MCERROR_RESULT_OTHER) return nResult;
    }
    if (length >= 7 && memcmp(p, "ji:NA;\x0C", 7) == 0) return MCERROR_RESULT_NA;
    return MCERROR_RESULT_OTHER;
}

int CMachineJob::OnPreparePrint(const CMCVariant& in)
{
    MC_BAIL_IF_NOT_VALUE(in.GetTag() == MCTag_MC_PreparePrintInfo && in.GetDataSize() >= sizeof(MC_PreparePrintInfo),
                         MCERROR_ARGUMENT, static_cast<int>(in.GetTag()));
    MC_PreparePrintInfo info;
    memcpy(&info, in.GetData(), sizeof(info));
    std::unique_ptr<CPrtCtrlCmd> command;
    if (!CPrtCtrlCmdDefMgr::CreateCommand(0x20020, command)) command.reset();
    MC_BAIL_IF_NOT(NULL != command, MCERROR_NO_COMMAND);
    const uint8_t m3 = static_cast<uint8_t>(info.dwM3 & 0xFF);
    const uint8_t m4 = info.nM4 == 0 ? 0 : (info.nM4 == 1 ? 1 : 0xFF);
    SetParamByte(command.get(), L"m3", m3);
    SetParamByte(command.get(), L"m4", m4);
    ZUL_LOG(5, "M3=%d", m3);
    ZUL_LOG(5, "M4=%d", m4);
    CMCByte reply;
    int nResult = RyxapiGetRequest(command.get(), reply, kTimeout, true);
    if (nResult == MCERROR_NO_ERROR) {
        uint32_t replyId = 0;
        std::unique_ptr<CPrtCtrlCmd> parsed = FindReplyCommand(reply, replyId);
        if (!parsed) {
            ZULLogCheckBail(__FILE__, __LINE__, "pIPrtReply != NULL");
            nResult = MCERROR_UNEXPECTED_REPLY;
        } else if (replyId == 0x1020041) {
            std::string text;
            nResult = GetReplyResult(parsed.get(), text);
            if (nResult == MCERROR_NO_ERROR) nResult = ConvertResult(text);
        } else {
            ZUL_LOG(1, "Error: Not support command.");
            nResult = MCERROR_UNEXPECTED_REPLY;
        }
    }
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "%d", nResult);
    return nResult;
}

int CMachineJob::OnSetPreparePrintAID(bool on)
{
    ZUL_LOG(5, "IN");
    const uint8_t bytes[7] = {'L', 'B', 0x03, 0x00, 0x00, 0x0C, static_cast<uint8_t>(on ? 1 : 0)};
    CMCByte reply;
    const int nResult = DoRyxapiRequest(MCCommandKind_Remote, CMCByte(bytes, sizeof(bytes)), reply, kTimeout, false);
    MC_BAIL_IF_NOT_VALUE(MCERROR_NO_ERROR == nResult, nResult, nResult);
    return MCERROR_NO_ERROR;
}

int CMachineJob::OnGetSpoolCount(CMCVariant& out)
{
    CPrinterQueue* queue = Queue();
    MC_BAIL_IF_NOT(queue != nullptr, MCERROR_NOT_INITIALIZED);
    CSpoolerObject* spool = nullptr;
    int nResult = queue->CreateSpoolObject(PrinterName().c_str(), spool);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    SpoolGuard guard(queue, spool);
    DWORD needed = 0;
    queue->GetPrinter(spool, 2, nullptr, 0, needed);
    MC_BAIL_IF_NOT(needed != 0, MCERROR_OTHER);
    std::vector<BYTE> buffer(needed, 0);
    nResult = queue->GetPrinter(spool, 2, buffer.data(), needed, needed);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    const int32_t jobs = static_cast<int32_t>(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->cJobs);
    MCSetOutput(out, MCTag_INT, 4, 1, &jobs);
    return MCERROR_NO_ERROR;
}

int CMachineJob::OnSetSpoolerTransferMode(const CMCVariant& in)
{
    MC_BAIL_IF_NOT(MCTag_INT == in.GetTag(), MCERROR_ARGUMENT);
    const int32_t mode = MCFirstInt(in, -1);
    MC_BAIL_IF_NOT(mode == 0 || mode == 1, MCERROR_ARGUMENT);
    CPrinterQueue* queue = Queue();
    MC_BAIL_IF_NOT(queue != nullptr, MCERROR_NOT_INITIALIZED);
    CSpoolerObject* spool = nullptr;
    int nResult = queue->CreateSpoolObject(PrinterName().c_str(), spool);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    SpoolGuard guard(queue, spool);
    DWORD needed = 0;
    queue->GetPrinter(spool, 2, nullptr, 0, needed);
    MC_BAIL_IF_NOT(0 < needed, MCERROR_OTHER);
    std::vector<BYTE> buffer(needed, 0);
    nResult = queue->GetPrinter(spool, 2, buffer.data(), needed, needed);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (mode == 1) info->Attributes |= PRINTER_ATTRIBUTE_QUEUED;
    else info->Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_QUEUED);
    return queue->SetPrinter(spool, 2, buffer.data(), 0);
}

int CMachineJob::OnSetPrinterQueueOption(const CMCVariant& in)
{
    MC_BAIL_IF_NOT(MCTag_MC_PrinterQueueOption == in.GetTag(), MCERROR_ARGUMENT);
    MC_BAIL_IF_NOT(NULL != in.GetData() && in.GetDataSize() >= 4, MCERROR_ARGUMENT);
    MC_BAIL_IF_NOT(Queue() != nullptr, MCERROR_NOT_INITIALIZED);
    uint32_t threshold = 0;
    memcpy(&threshold, in.GetData(), 4);
    return Queue()->SetTransferMode(m_hParinter, &threshold);
}
