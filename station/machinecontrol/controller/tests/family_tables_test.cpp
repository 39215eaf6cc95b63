// The job (class 3) and NVRAM (class 4) families as tables: each request id with what the
// printer holds, the output and the result, and each family under an injected fault.
#include "mc_fixture.h"

#include <fstream>

namespace {
using namespace mctest;
using Memory = kv470emu::MachineMemory;

// One row of the request table. `input` fills the request value and `result` is the return code
// the request must give. A `tag` of 0 means that the output must stay empty, and `elementSize` and
// `count` are then not compared. `check` gets the output and a copy of the printer's memory taken
// after the request; nullptr skips it.
struct Case {
    const char* name;
    uint32_t id;
    std::function<void(CMCVariant&)> input;
    int result;
    uint32_t tag;
    int elementSize;
    int count;
    std::function<void(const CMCVariant&, const Memory&)> check;
};

// Each byte gives two upper-case digits, high nibble first, so 0x3A becomes "3A". Because n bytes
// give 2n characters, the table expects 130 characters for a read of 65 bytes and 16384 for the
// whole NVRAM of 8192.
std::string HexOf(const uint8_t* p, size_t n)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(d[p[i] >> 4]);
        s.push_back(d[p[i] & 15]);
    }
    return s;
}

// The process id in the name keeps two test processes running side by side from writing the same
// file. The stream is a temporary that closes at the end of its statement, so the content is on
// disk before the path is returned.
std::wstring TempFile(const wchar_t* stem, const std::string& content)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + stem + std::to_wstring(GetCurrentProcessId());
    std::ofstream(path.c_str(), std::ios::binary) << content;
    return path;
}

// The vector is a function static because requests carry its address as a plain integer: it must
// still be there when the request reads it and when the check compares. The values run from 0x33
// to 0xFA without wrapping, so the 200 bytes all differ and a piece written to the wrong place
// shows up.
const std::vector<uint8_t>& WrittenBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(200);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0x33 + i);
        return b;
    }();
    return bytes;
}

// Inputs are functions, so a temporary file is made only when its own test runs. The refused rows
// differ by family: an unknown class 3 id gives MCERROR_ARGUMENT, an unknown class 4 id
// MCERROR_NO_COMMAND. In the wrapping row 0xF000 + 0x1001 is 0x10001, which 16 bits cut to 1, a
// value that looks as if it lay inside the NVRAM, so the request must refuse it before any read.
std::vector<Case> Cases()
{
    return {
        {"JobFile", MC_REQ_JB_FILE,
         [](CMCVariant& v) {
             static const std::wstring path = TempFile(L"mc2_table_job_", std::string(1000, 'x'));
             // Zeroing the record ends the path, which is copied without its terminator, and
             // leaves the document name empty. An empty name makes the request return a made-up
             // one: 32 digits and the terminator are the 33 elements of the row.
             MC_JobFileInfo info{};
             std::copy(path.begin(), path.end(), info.wstrFilePath);
             SetRecord(v, MCTag_MC_JobFileInfo, info);
         },
         0, MCTag_wchar, 2, 33, nullptr},
        {"JobDelete", MC_REQ_JB_DELETE, [](CMCVariant& v) { SetRecord(v, MCTag_MC_JobDeleteInfo, MC_JobDeleteInfo{MCJobDelete_ById, 4242, {}}); },
         0, 0, 0, 0, nullptr},
        {"JobInformation", MC_REQ_JB_GET_JOBINFO, [](CMCVariant& v) { SetInt(v, MCTag_INT, 1); }, 0, MCTag_MC_JobInfo, 328, 1,
         [](const CMCVariant& out, const Memory&) {
             const auto* info = reinterpret_cast<const MC_JobInfo*>(out.GetData());
             // The index in the request counts from 0 while the job ids start at 1, so index 1
             // brings the job with id 2.
             EXPECT_EQ(2, info->usJobId);
             EXPECT_EQ(MCJobState_Printing, info->nState);
             EXPECT_EQ(u"job2.tif", std::u16string(info->wstrJobName));
             EXPECT_EQ(2, info->nCounters[6]);
         }},
        {"PreparePrint", MC_REQ_JB_PREPARE_PRINT,
         [](CMCVariant& v) { SetRecord(v, MCTag_MC_PreparePrintInfo, MC_PreparePrintInfo{3, 1}); }, 0, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) {
             EXPECT_EQ(3, m.prepareM3);
             EXPECT_EQ(1, m.prepareM4);
         }},
        {"PreparePrintAidOn", MC_REQ_JB_SET_PREPARE_PRINT_AID_ON, [](CMCVariant&) {}, 0, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) { EXPECT_EQ(1, m.aid); }},
        {"PreparePrintAidOff", MC_REQ_JB_SET_PREPARE_PRINT_AID_OFF, [](CMCVariant&) {}, 0, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) { EXPECT_EQ(0, m.aid); }},
        {"JobUnknownId", 0x30005, [](CMCVariant&) {}, MCERROR_ARGUMENT, 0, 0, 0, nullptr},
        {"NvramRead", MC_REQ_FA_GET_NVRAM, [](CMCVariant& v) { SetRecord(v, MCTag_MC_NVRAMInfo, MC_NVRAMInfo{0x1F00, 65, 0, 0}); }, 0,
         MCTag_TEXT, 1, 130,
         [](const CMCVariant& out, const Memory& m) {
             EXPECT_EQ(HexOf(m.nvram + 0x1F00, 65), std::string(reinterpret_cast<const char*>(out.GetData()), 130));
             // 65 bytes are one more than a read piece holds, so the request needs two exchanges,
             // 64 and 1.
             EXPECT_EQ(2u, m.nvramReads);
         }},
        {"NvramWrite", MC_REQ_FA_SET_NVRAM,
         [](CMCVariant& v) {
             // The record holds the address of the bytes, not the bytes themselves, so the buffer
             // has to outlive the request.
             SetRecord(v, MCTag_MC_NVRAMInfo,
                       MC_NVRAMInfo{0x0400, 200, 0, reinterpret_cast<uintptr_t>(WrittenBytes().data())});
         },
         0, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) {
             EXPECT_EQ(0, std::memcmp(m.nvram + 0x400, WrittenBytes().data(), 200));
             // A write piece holds up to 128 bytes, twice a read piece, so 200 bytes go out as 128
             // and 72.
             EXPECT_EQ(2u, m.nvramWrites);
             EXPECT_EQ(4u, m.nvramReads);  // each piece read back: 64 + 64 and 64 + 8
         }},
        {"NvramReadAll", MC_REQ_FA_GET_NVRAMALL, [](CMCVariant&) {}, 0, MCTag_TEXT, 1, 16384,
         [](const CMCVariant& out, const Memory& m) {
             EXPECT_EQ(HexOf(m.nvram, 8192), std::string(reinterpret_cast<const char*>(out.GetData()), 16384));
         }},
        {"NvramWriteAll", MC_REQ_FA_SET_NVRAMALL,
         [](CMCVariant& v) {
             // Two characters make one byte, so 16384 times 'A' is a full image of 8192 bytes of
             // 0xAA.
             static const std::wstring path = TempFile(L"mc2_table_nvram_", std::string(16384, 'A'));
             // The element count includes the terminating null of the path.
             v.SetData(MCTag_wchar, 2, static_cast<int>(path.size() + 1), path.c_str(), 0);
         },
         0, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) {
             // Only the first and last byte are compared, because the printer keeps its own bytes
             // in a protected range in between. The count below is 8192 / 128 = 64 pieces.
             EXPECT_EQ(0xAA, m.nvram[0]);
             EXPECT_EQ(0xAA, m.nvram[8191]);
             EXPECT_EQ(64u, m.nvramWrites);
         }},
        {"NvramRangeWrapsIn16Bits", MC_REQ_FA_GET_NVRAM,
         [](CMCVariant& v) { SetRecord(v, MCTag_MC_NVRAMInfo, MC_NVRAMInfo{0xF000, 0x1001, 0, 0}); }, MCERROR_ARGUMENT, 0, 0, 0,
         [](const CMCVariant&, const Memory& m) { EXPECT_EQ(0u, m.nvramReads); }},
        {"NvramOfAnotherTag", MC_REQ_FA_GET_NVRAM, [](CMCVariant& v) { SetInt(v, MCTag_INT, 0); }, MCERROR_ARGUMENT, 0, 0, 0, nullptr},
        {"NvramUnknownId", 0x40003, [](CMCVariant&) {}, MCERROR_NO_COMMAND, 0, 0, 0, nullptr},
    };
}

// The printer's memory is reset in the base class before each row, so the read and write counters
// in the checks are those of one request.
class FamilyRequest : public Printer, public ::testing::WithParamInterface<Case> {};

TEST_P(FamilyRequest, AnswersFromThePrinter)
{
    const Case& c = GetParam();
    CMCVariant in, out;
    c.input(in);
    // A wrong result ends the test here, since the output and the memory say nothing useful after
    // it.
    ASSERT_EQ(c.result, Request(c.id, in, out)) << c.name;
    EXPECT_EQ(c.tag, out.GetTag());
    if (c.tag != 0) {
        EXPECT_EQ(c.elementSize, out.GetElementSize());
        EXPECT_EQ(c.count, out.GetElementCount());
    }
    // The copy of the memory is a temporary that lives until this statement ends, so a check may
    // use the reference but must not keep it.
    if (c.check) c.check(out, *Memory());
}

// The row names become test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(JobAndNvram, FamilyRequest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One fault row: `fault`, `value` and `channel` go to the emulator unchanged, and `result` is what
// the request must make of them. In these rows `value` is non-zero only for truncated replies.
struct FaultCase {
    const char* name;
    uint32_t id;
    std::function<void(CMCVariant&)> input;
    uint32_t fault;
    int32_t value;
    uint32_t channel;
    int result;
};

class FamilyFault : public Printer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FamilyFault, GivesTheResultOfTheReply)
{
    const FaultCase& c = GetParam();
    // The fault is queued before the request, so that it is waiting when the request makes its
    // exchange.
    ASSERT_EQ(0, KvEmuQueueFault(Name(), c.fault, 3, c.value, 0, c.channel));
    CMCVariant in, out;
    c.input(in);
    EXPECT_EQ(c.result, Request(c.id, in, out)) << c.name;
    // A failed request must leave the output empty, so a caller can't mistake part of a reply for
    // a record.
    EXPECT_EQ(0u, out.GetTag());
}

// The inputs of the fault rows have to be valid, or the argument check would refuse them before
// the fault is met. The NVRAM ranges are 16 bytes long and so fit in one piece.
void JobInfoInput(CMCVariant& v) { SetInt(v, MCTag_INT, 0); }
void PrepareInput(CMCVariant& v) { SetRecord(v, MCTag_MC_PreparePrintInfo, MC_PreparePrintInfo{1, 0}); }
void NvramInput(CMCVariant& v) { SetRecord(v, MCTag_MC_NVRAMInfo, MC_NVRAMInfo{0, 16, 0, 0}); }
void NvramWriteInput(CMCVariant& v)
{
    SetRecord(v, MCTag_MC_NVRAMInfo, MC_NVRAMInfo{0x0400, 16, 0, reinterpret_cast<uintptr_t>(WrittenBytes().data())});
}

// The same fault does not give the same result everywhere. A busy or short reply to the job
// information is MCERROR_RESULT_OTHER, while the other D4 requests here tell the two apart as
// MCERROR_RESULT_BUSY and MCERROR_UNEXPECTED_REPLY. A timeout is MCERROR_RETRY in each timeout
// row. The disconnected row is the one that uses the remote channel.
const FaultCase kFaults[] = {
    {"JobInformationBusy", MC_REQ_JB_GET_JOBINFO, JobInfoInput, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_OTHER},
    {"JobInformationNa", MC_REQ_JB_GET_JOBINFO, JobInfoInput, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"JobInformationTimeOut", MC_REQ_JB_GET_JOBINFO, JobInfoInput, KVEMU_FAULT_TIMEOUT, 0, KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"JobInformationShortReply", MC_REQ_JB_GET_JOBINFO, JobInfoInput, KVEMU_FAULT_TRUNCATED, 100, KVEMU_CHANNEL_D4,
     MCERROR_RESULT_OTHER},
    {"PreparePrintBusy", MC_REQ_JB_PREPARE_PRINT, PrepareInput, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"PreparePrintNa", MC_REQ_JB_PREPARE_PRINT, PrepareInput, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"PreparePrintTimeOut", MC_REQ_JB_PREPARE_PRINT, PrepareInput, KVEMU_FAULT_TIMEOUT, 0, KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"PreparePrintShortReply", MC_REQ_JB_PREPARE_PRINT, PrepareInput, KVEMU_FAULT_TRUNCATED, 3, KVEMU_CHANNEL_D4,
     MCERROR_UNEXPECTED_REPLY},
    {"AidStatusBusy", MC_REQ_JB_SET_PREPARE_PRINT_AID_ON, [](CMCVariant&) {}, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4,
     MCERROR_RESULT_BUSY},
    {"NvramReadBusy", MC_REQ_FA_GET_NVRAM, NvramInput, KVEMU_FAULT_BUSY, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_BUSY},
    {"NvramReadNa", MC_REQ_FA_GET_NVRAM, NvramInput, KVEMU_FAULT_NA, 0, KVEMU_CHANNEL_D4, MCERROR_RESULT_NA},
    {"NvramReadTimeOut", MC_REQ_FA_GET_NVRAM, NvramInput, KVEMU_FAULT_TIMEOUT, 0, KVEMU_CHANNEL_D4, MCERROR_RETRY},
    {"NvramReadShortReply", MC_REQ_FA_GET_NVRAM, NvramInput, KVEMU_FAULT_TRUNCATED, 8, KVEMU_CHANNEL_D4,
     MCERROR_UNEXPECTED_REPLY},
    {"NvramWriteDisconnected", MC_REQ_FA_SET_NVRAM, NvramWriteInput, KVEMU_FAULT_DISCONNECTED, 0, KVEMU_CHANNEL_REMOTE,
     -1108},
};

INSTANTIATE_TEST_SUITE_P(JobAndNvram, FamilyFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
