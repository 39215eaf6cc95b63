// Class 1, 3 and 4 requests against the emulated printer.
#include "mc_fixture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace {
using namespace mctest;
using Memory = kv470emu::MachineMemory;

// Input for requests that take no value: the variant stays empty.
void None(CMCVariant&) {}

// Looks for the bytes anywhere inside a command, so whatever surrounds them does not matter. Bytes
// with a zero in them must come as a std::string with an explicit length.
bool Contains(const std::vector<std::string>& commands, const std::string& bytes)
{
    return std::any_of(commands.begin(), commands.end(), [&](const std::string& c) { return c.find(bytes) != std::string::npos; });
}

// ---- operations ------------------------------------------------------------------------------

struct OperationCase {
    const char* name;
    uint32_t id;
    std::function<void(CMCVariant&)> input;
    int result;
    std::string sent;  // bytes the printer must have received (empty: not checked)
    // Called with a copy of the printer's memory taken after the request; nullptr skips it.
    std::function<void(const Memory&)> effect;
};

// In the expected bytes the two bytes after the command letters are the length of what follows,
// low byte first: 0x73 in the media table row is 115, three bytes and the 112 entries. The paper
// feed row also shows a field cut to its low byte, as 0x105 is sent as 0x05.
std::vector<OperationCase> Operations()
{
    MC_MediaTableRequest table{};
    table.byIndex = 4;
    // The values pass 0xFF at entry 96 and go on from 0x00, but 112 entries are too few to repeat
    // one, so a shifted table would not compare equal. The lambdas capture the table by value
    // because they outlive this function.
    for (int i = 0; i < 112; ++i) table.byEntry[i] = static_cast<uint8_t>(0xA0 + i);
    return {
        {"Reset", MC_REQ_OP_RESET, None, 0, std::string("rs\x01\x00\x01", 5), nullptr},
        {"NozzleCheckAuto", MC_REQ_OP_NOZZLECHECKAUTO, None, 0, std::string("NC\x02\x00\x00\x11", 6), nullptr},
        {"DiagnosisCleaning", MC_REQ_OP_DIAGNOSIS_CLEANING, None, 0, std::string("NC\x02\x00\x00\x01", 6), nullptr},
        {"HeadCleaningNormal", MC_REQ_OP_HEADCLEANING_NORMAL, None, 0, std::string("CH\x02\x00\x00\x00", 6), nullptr},
        {"HeadCleaningStrong", MC_REQ_OP_HEADCLEANING_STRONG, None, 0, std::string("CH\x02\x00\x00\x10", 6), nullptr},
        {"SetTime", MC_REQ_OP_SET_TIME,
         [](CMCVariant& v) {
             // A local time, turned into seconds by mktime, must reach the printer as the same
             // local time. In the expected bytes EA 07 is 2026 with the low byte first, 0C is
             // December (tm_mon 11 plus 1), 11 is day 17, and 09 05 03 is the time of day.
             std::tm t{};
             t.tm_year = 2026 - 1900;
             t.tm_mon = 11;
             t.tm_mday = 17;
             t.tm_hour = 9;
             t.tm_min = 5;
             t.tm_sec = 3;
             // -1 lets mktime work out whether daylight saving applies; a fixed value could shift
             // the hour in some time zones.
             t.tm_isdst = -1;
             const int64_t s = std::mktime(&t);
             v.SetData(MCTag_TIME, 8, 1, &s, 0);
         },
         0, std::string("TI\x08\x00\x00\xEA\x07\x0C\x11\x09\x05\x03", 12), nullptr},
        {"SetTimeOfAnotherTag", MC_REQ_OP_SET_TIME, [](CMCVariant& v) { SetInt(v, MCTag_INT, 5); }, MCERROR_ARGUMENT, "",
         [](const Memory& m) { EXPECT_EQ(0u, m.timeSetCount); }},
        {"SetBid", MC_REQ_OP_SET_BID, [](CMCVariant& v) { SetRecord(v, MCTag_MC_Bidi, MC_Bidi{0x102, 3, -1}); }, 0, "",
         [](const Memory& m) {
             // Each field is cut to its low byte: 0x102 arrives as 2 and -1 as 0xFF.
             EXPECT_EQ(2, m.bid[0]);
             EXPECT_EQ(3, m.bid[1]);
             EXPECT_EQ(0xFF, m.bid[2]);
         }},
        {"SetPaperFeed", MC_REQ_OP_SET_PAPERFEED,
         [](CMCVariant& v) { SetRecord(v, MCTag_MC_PaperFeed, MC_PaperFeed{2, 3, {0, 0}, 0x105}); }, 0,
         std::string("LB\x05\x00\x00\x09\x02\x03\x05", 9), nullptr},
        {"SetMediaTable", MC_REQ_OP_SET_MEDIATABLE, [table](CMCVariant& v) { SetRecord(v, MCTag_MC_MediaTableRequest, table); }, 0,
         std::string("LB\x73\x00\x00\x0A\x04\xA0\xA1", 9),
         [table](const Memory& m) { EXPECT_EQ(0, std::memcmp(m.mediaTable[4], table.byEntry, 112)); }},
        {"HeaterOn", MC_REQ_OP_SET_HEATER_ON, None, 0, std::string("LB\x03\x00\x00\x0B\x00", 7),
         [](const Memory& m) { EXPECT_EQ(0, m.heaterOff); }},
        {"HeaterOff", MC_REQ_OP_SET_HEATER_OFF, None, 0, std::string("LB\x03\x00\x00\x0B\x01", 7),
         [](const Memory& m) { EXPECT_EQ(1, m.heaterOff); }},
        {"UnknownId", 0x10004, None, MCERROR_ARGUMENT, "", nullptr},
    };
}

class OperationRequest : public Printer, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(OperationRequest, IsSentToThePrinter)
{
    const OperationCase& c = GetParam();
    // Taken before the request, so commands sent while the instance was created are not searched.
    const uint32_t before = Commands();
    CMCVariant in, out;
    c.input(in);
    ASSERT_EQ(c.result, Request(c.id, in, out)) << c.name;
    // None of these operations returns a value, whether it succeeds or fails.
    EXPECT_EQ(0u, out.GetTag());
    const auto sent = CommandsSince(before);
    if (!c.sent.empty()) {
        EXPECT_TRUE(Contains(sent, c.sent)) << c.name;
    }
    // A request refused for its arguments must not have sent anything at all, not even a status
    // query.
    if (c.result != 0 && c.id != MC_REQ_OP_RESET) {
        EXPECT_TRUE(sent.empty());
    }
    if (c.effect) c.effect(*Memory());
}

INSTANTIATE_TEST_SUITE_P(EveryId, OperationRequest, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

// Each fault is queued just before the request that should meet it, so the order of the steps
// matters.
TEST_F(Printer, OperationFaults)
{
    CMCVariant in, out;
    // The printer in its error state refuses every operation but the reset, before sending it.
    ASSERT_EQ(0, KvEmuSetState(Name(), KVEMU_ERROR));
    uint32_t before = Commands();
    EXPECT_EQ(MCERROR_PRINTER_ERROR, Request(MC_REQ_OP_HEADCLEANING_NORMAL, in, out));
    // Only the cleaning command has to be missing. Other commands are allowed, since learning the
    // printer's state may take an exchange.
    EXPECT_FALSE(Contains(CommandsSince(before), "CH"));
    EXPECT_EQ(MCERROR_NO_ERROR, Request(MC_REQ_OP_RESET, in, out));
    // Without the return to idle, the heater requests below would be refused for the error state
    // and never meet their faults.
    ASSERT_EQ(0, KvEmuSetState(Name(), KVEMU_IDLE));
    // A busy answer to the reset, a status that times out, a status cut short.
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_BUSY, Request(MC_REQ_OP_RESET, in, out));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_NA, Request(MC_REQ_OP_SET_HEATER_ON, in, out));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TIMEOUT, 3, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RETRY, Request(MC_REQ_OP_SET_HEATER_ON, in, out));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TRUNCATED, 1, 3, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, Request(MC_REQ_OP_SET_HEATER_ON, in, out));
    // -1 is neither on (0) nor off (1): none of the failed heater requests changed the setting.
    EXPECT_EQ(-1, Memory()->heaterOff);
}

// ---- jobs ------------------------------------------------------------------------------------

TEST_F(Printer, JobInformation)
{
    CMCVariant in, out;
    SetInt(in, MCTag_INT, 0);
    ASSERT_EQ(0, Request(MC_REQ_JB_GET_JOBINFO, in, out));
    ASSERT_EQ(MCTag_MC_JobInfo, out.GetTag());
    ASSERT_EQ(328, out.GetElementSize());
    const auto* info = reinterpret_cast<const MC_JobInfo*>(out.GetData());
    EXPECT_EQ(1, info->usJobId);
    EXPECT_EQ(1, info->nKind);
    EXPECT_EQ(MCJobState_Completed, info->nState);
    // The names are fixed fields of 16-bit characters, and the comparison reads each one up to its
    // terminator.
    EXPECT_EQ(u"job1.tif", std::u16string(info->wstrJobName));
    EXPECT_EQ(u"", std::u16string(info->wstrFirstName));
    EXPECT_EQ(u"STATION", std::u16string(info->wstrThirdName));
    EXPECT_EQ(1u, info->dwPictureCount);

    // A fresh variant is needed because `out` already holds a record, and the last check wants to
    // see that a failure leaves the output empty.
    CMCVariant none;
    // Index 5 is acceptable but has no job, so the answer is MCERROR_RESULT_NA. Index 10 below is
    // out of range and is refused without a command, which the unchanged count proves.
    SetInt(in, MCTag_INT, 5);
    EXPECT_EQ(MCERROR_RESULT_NA, Request(MC_REQ_JB_GET_JOBINFO, in, none));
    const uint32_t before = Commands();
    SetInt(in, MCTag_INT, 10);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(MC_REQ_JB_GET_JOBINFO, in, none));
    EXPECT_EQ(before, Commands());
    EXPECT_EQ(0u, none.GetTag());
}

TEST_F(Printer, JobInformationCutShortIsRefused)
{
    // The record ends after 100 bytes while the reply keeps its usual length: no record is made
    // of bytes the printer did not send.
    Edit([](kv470emu::MachineMemory& m) { m.jobInfoSendBytes = 100; });
    CMCVariant in, out;
    SetInt(in, MCTag_INT, 0);
    // The reply's length looks right here, so the request can't rely on it alone to notice that
    // the record is incomplete.
    EXPECT_EQ(MCERROR_RESULT_OTHER, Request(MC_REQ_JB_GET_JOBINFO, in, out));
    EXPECT_EQ(0u, out.GetTag());
    // A reply cut short in transport.
    Edit([](kv470emu::MachineMemory& m) { m.jobInfoSendBytes = 0; });
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TRUNCATED, 1, 12 + 200, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_OTHER, Request(MC_REQ_JB_GET_JOBINFO, in, out));
    // For this request busy is not told apart from a damaged reply; only the timeout has a result
    // of its own.
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_OTHER, Request(MC_REQ_JB_GET_JOBINFO, in, out));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TIMEOUT, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RETRY, Request(MC_REQ_JB_GET_JOBINFO, in, out));
    // The same variant went through all the failures above and must still be empty.
    EXPECT_EQ(0u, out.GetTag());
}

TEST_F(Printer, PrintPreparation)
{
    CMCVariant in, out;
    // The two fields are converted differently. 0x1A2 is cut to its low byte, 0xA2, whereas 7 is
    // not sent as 7 but arrives as 0xFF.
    SetRecord(in, MCTag_MC_PreparePrintInfo, MC_PreparePrintInfo{0x1A2, 7});
    ASSERT_EQ(0, Request(MC_REQ_JB_PREPARE_PRINT, in, out));
    auto memory = Memory();
    EXPECT_EQ(0xA2, memory->prepareM3);
    EXPECT_EQ(0xFF, memory->prepareM4);
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_BUSY, Request(MC_REQ_JB_PREPARE_PRINT, in, out));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_NA, Request(MC_REQ_JB_PREPARE_PRINT, in, out));

    // The aid requests take no input, so an empty variant is enough.
    CMCVariant none;
    ASSERT_EQ(0, Request(MC_REQ_JB_SET_PREPARE_PRINT_AID_ON, none, out));
    EXPECT_EQ(1, Memory()->aid);
    ASSERT_EQ(0, Request(MC_REQ_JB_SET_PREPARE_PRINT_AID_OFF, none, out));
    EXPECT_EQ(0, Memory()->aid);
    ASSERT_EQ(0, KvEmuSetState(Name(), KVEMU_ERROR));
    EXPECT_EQ(MCERROR_PRINTER_ERROR, Request(MC_REQ_JB_SET_PREPARE_PRINT_AID_ON, none, out));
    // The printer is still in its error state, yet an unknown id gives the argument error and not
    // MCERROR_PRINTER_ERROR.
    EXPECT_EQ(MCERROR_ARGUMENT, Request(0x30005, none, out));
}

TEST_F(Printer, FileJobInputs)
{
    CMCVariant in, out;
    MC_JobFileInfo info{};
    SetRecord(in, MCTag_MC_JobFileInfo, info);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(MC_REQ_JB_FILE, in, out));  // no path
    const std::u16string missing = u"C:\\no\\such\\file.prn";
    std::copy(missing.begin(), missing.end(), info.wstrFilePath);
    SetRecord(in, MCTag_MC_JobFileInfo, info);
    // A file that does not exist gives -1012, the same result as a missing NVRAM file in
    // WholeNvramFile.
    EXPECT_EQ(-1012, Request(MC_REQ_JB_FILE, in, out));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring empty = std::wstring(temp) + L"mc2_empty_" + std::to_wstring(GetCurrentProcessId()) + L".prn";
    { std::ofstream(empty.c_str()); }
    // The field still holds the earlier path. Without clearing it, a shorter new path would be
    // followed by the tail of the old one.
    std::fill(std::begin(info.wstrFilePath), std::end(info.wstrFilePath), u'\0');
    std::copy(empty.begin(), empty.end(), info.wstrFilePath);
    SetRecord(in, MCTag_MC_JobFileInfo, info);
    // An existing file without content has its own result, so a caller can tell it from a missing
    // one.
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, Request(MC_REQ_JB_FILE, in, out));
    DeleteFileW(empty.c_str());
    // An integer instead of the file record is refused by its tag.
    SetInt(in, MCTag_INT, 1);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(MC_REQ_JB_FILE, in, out));
}

TEST_F(Printer, FileJobGoesToTheQueue)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"mc2_job_" + std::to_wstring(GetCurrentProcessId()) + L".prn";
    {
        // The inner block closes the file, so all of it is on disk before the request opens it.
        std::ofstream f(path.c_str(), std::ios::binary);
        // One byte more than 64 KiB, so the size is not a whole number of 64 KiB blocks.
        f << std::string(65537, 'J');
    }
    MC_JobFileInfo info{};
    std::copy(path.begin(), path.end(), info.wstrFilePath);
    CMCVariant in, out;
    SetRecord(in, MCTag_MC_JobFileInfo, info);
    ASSERT_EQ(0, Request(MC_REQ_JB_FILE, in, out));
    // Without a document name the job gets a made-up one: 32 hexadecimal digits.
    ASSERT_EQ(MCTag_wchar, out.GetTag());
    // Reads up to the terminator, which the returned value therefore has to include.
    const std::wstring name(reinterpret_cast<const wchar_t*>(out.GetData()));
    EXPECT_EQ(32u, name.size());
    EXPECT_EQ(std::wstring::npos, name.find_first_not_of(L"0123456789abcdef"));
    const std::u16string given = u"report";
    std::copy(given.begin(), given.end(), info.wstrDocName);
    SetRecord(in, MCTag_MC_JobFileInfo, info);
    // A separate variant, because `out` still holds the made-up name. With a given name nothing is
    // returned, as the caller knows it already.
    CMCVariant named;
    ASSERT_EQ(0, Request(MC_REQ_JB_FILE, in, named));
    EXPECT_EQ(0u, named.GetTag());
    // Deleted only after the second request, which reads the same file again.
    DeleteFileW(path.c_str());
}

TEST_F(Printer, DeletingFromAnEmptyQueueResetsThePrinter)
{
    CMCVariant in, out;
    // No job has id 99. Finding nothing to delete counts as success, and the reset is still sent.
    SetRecord(in, MCTag_MC_JobDeleteInfo, MC_JobDeleteInfo{MCJobDelete_ById, 99, {}});
    const uint32_t before = Commands();
    ASSERT_EQ(0, Request(MC_REQ_JB_DELETE, in, out));
    EXPECT_TRUE(Contains(CommandsSince(before), std::string("rs\x01\x00\x01", 5)));
    SetInt(in, MCTag_INT, 1);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(MC_REQ_JB_DELETE, in, out));
}

// ---- NVRAM -----------------------------------------------------------------------------------

std::string HexOf(const uint8_t* p, size_t n)
{
    // Upper-case digits with the high nibble first, the form in which the NVRAM requests return
    // their text.
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(d[p[i] >> 4]);
        s.push_back(d[p[i] & 15]);
    }
    return s;
}

// Start and count are cut to the 16 bits of the record, so 0xFFFF is the largest value that
// arrives unchanged. `text` is replaced on every call and is empty when the request delivers
// nothing.
int ReadNvram(Printer& p, IMachineCtrlIF* mc, uint32_t start, uint32_t count, std::string& text)
{
    CMCVariant in, out;
    SetRecord(in, MCTag_MC_NVRAMInfo, MC_NVRAMInfo{static_cast<uint16_t>(start), static_cast<uint16_t>(count), 0, 0});
    const int r = mc->Request(MC_REQ_FA_GET_NVRAM, in, out, false);
    text = out.GetData() ? std::string(reinterpret_cast<const char*>(out.GetData()), out.GetDataSize()) : std::string();
    (void)p;
    return r;
}

// The record carries the address of the bytes, so they must live until the request returns; a
// temporary passed as the argument does.
int WriteNvram(IMachineCtrlIF* mc, uint32_t start, const std::vector<uint8_t>& bytes)
{
    CMCVariant in, out;
    SetRecord(in, MCTag_MC_NVRAMInfo,
              MC_NVRAMInfo{static_cast<uint16_t>(start), static_cast<uint16_t>(bytes.size()), 0,
                           reinterpret_cast<uintptr_t>(bytes.data())});
    return mc->Request(MC_REQ_FA_SET_NVRAM, in, out, false);
}

TEST_F(Printer, NvramReads)
{
    std::string text;
    ASSERT_EQ(0, ReadNvram(*this, m_mc, 0x100, 100, text));
    auto memory = Memory();
    EXPECT_EQ(HexOf(memory->nvram + 0x100, 100), text);
    EXPECT_EQ(2u, memory->nvramReads);  // 64 and 36
    // 8128 + 64 is 8192, so this range ends exactly at the end of the NVRAM and is still accepted.
    ASSERT_EQ(0, ReadNvram(*this, m_mc, 8128, 64, text));
    EXPECT_EQ(HexOf(Memory()->nvram + 8128, 64), text);
    const uint32_t reads = Memory()->nvramReads;
    // 8100 + 100 is 8200, eight bytes beyond the end. The whole range is refused rather than
    // shortened.
    EXPECT_EQ(MCERROR_ARGUMENT, ReadNvram(*this, m_mc, 8100, 100, text));
    // 0xFFFF + 2 wraps to 1 in 16 bits; the range is refused without an exchange.
    EXPECT_EQ(MCERROR_ARGUMENT, ReadNvram(*this, m_mc, 0xFFFF, 2, text));
    // Unchanged since before the two bad ranges, so neither of them reached the printer.
    EXPECT_EQ(reads, Memory()->nvramReads);
    // Ten bytes need a single exchange, so each fault from here on decides the result of one
    // request.
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_NA, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_NA, ReadNvram(*this, m_mc, 0, 10, text));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RESULT_BUSY, ReadNvram(*this, m_mc, 0, 10, text));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TIMEOUT, 1, 0, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_RETRY, ReadNvram(*this, m_mc, 0, 10, text));
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_TRUNCATED, 1, 6, 0, KVEMU_CHANNEL_D4));
    EXPECT_EQ(MCERROR_UNEXPECTED_REPLY, ReadNvram(*this, m_mc, 0, 10, text));
}

TEST_F(Printer, NvramWritesAreReadBack)
{
    std::vector<uint8_t> bytes(300);
    // The pattern repeats only after 256 bytes, so neighbouring pieces of 128 bytes differ and
    // swapping them would be noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xC0 ^ i);
    ASSERT_EQ(0, WriteNvram(m_mc, 0x200, bytes));
    auto memory = Memory();
    EXPECT_EQ(0, std::memcmp(memory->nvram + 0x200, bytes.data(), bytes.size()));
    EXPECT_EQ(3u, memory->nvramWrites);  // 128, 128, 44
    // Across the protected range: the printer keeps its bytes there, the check passes.
    const std::vector<uint8_t> across(128, 0x5A);
    // Read from the snapshot taken before the next write, to have the old value of a protected
    // byte.
    const uint8_t kept = memory->nvram[0x0E10];
    // The range runs from 0x0DC0 to 0x0E3F. Protection starts at 0x0E00, so 64 bytes are stored
    // and 64 keep their old values, and the read-back must not count those as a mismatch.
    ASSERT_EQ(0, WriteNvram(m_mc, 0x0DC0, across));
    memory = Memory();
    EXPECT_EQ(0x5A, memory->nvram[0x0DC0]);
    EXPECT_EQ(kept, memory->nvram[0x0E10]);
    // Beyond the end.
    EXPECT_EQ(MCERROR_ARGUMENT, WriteNvram(m_mc, 8190, std::vector<uint8_t>(4, 1)));
}

TEST_F(Printer, NvramWriteStopsAtTheFirstMismatch)
{
    // Makes one byte refuse to change. 0x210 lies in the first piece, 0x200 to 0x27F, so the
    // read-back of that piece finds the difference.
    Edit([](kv470emu::MachineMemory& m) { m.nvramStuck[0x210] = 1; });
    const std::vector<uint8_t> bytes(300, 0x77);
    EXPECT_EQ(MCERROR_SPOOL_WRITE, WriteNvram(m_mc, 0x200, bytes));
    auto memory = Memory();
    EXPECT_EQ(1u, memory->nvramWrites);  // the pieces after the failing one are not written
    // 0x300 is where the third piece would start. A failed write thus leaves the NVRAM partly
    // written: what came before the mismatch is not put back.
    EXPECT_NE(0x77, memory->nvram[0x300]);
    ASSERT_EQ(0, KvEmuSetState(Name(), KVEMU_ERROR));
    EXPECT_EQ(MCERROR_PRINTER_ERROR, WriteNvram(m_mc, 0x400, std::vector<uint8_t>(4, 1)));
}

TEST_F(Printer, WholeNvramRead)
{
    CMCVariant in, out;
    ASSERT_EQ(0, Request(MC_REQ_FA_GET_NVRAMALL, in, out));
    EXPECT_EQ(MCTag_TEXT, out.GetTag());
    // Two characters for each of the 8192 bytes.
    ASSERT_EQ(16384, out.GetElementCount());
    const auto memory = Memory();
    EXPECT_EQ(HexOf(memory->nvram, 8192), std::string(reinterpret_cast<const char*>(out.GetData()), 16384));
    // 8192 bytes in pieces of 64 are 128 reads.
    EXPECT_EQ(128u, memory->nvramReads);
    // A piece the printer refuses fails the whole read and delivers nothing.
    ASSERT_EQ(0, KvEmuQueueFault(Name(), KVEMU_FAULT_BUSY, 1, 0, 0, KVEMU_CHANNEL_D4));
    // A fresh variant, because `out` still holds the text of the successful read.
    CMCVariant none;
    EXPECT_EQ(MCERROR_RESULT_BUSY, Request(MC_REQ_FA_GET_NVRAMALL, in, none));
    EXPECT_EQ(0u, none.GetTag());
}

TEST_F(Printer, WholeNvramFile)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"mc2_nvram_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    std::vector<uint8_t> image(8192);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13);
    {
        std::ofstream f(path.c_str(), std::ios::binary);
        // The line break after the digits is not part of the image, and the request must accept
        // it.
        f << HexOf(image.data(), image.size()) << "\n";
    }
    CMCVariant in, out;
    // The value is the path of the file, with its terminator counted, and not the image itself.
    in.SetData(MCTag_wchar, 2, static_cast<int>(path.size() + 1), path.c_str(), 0);
    ASSERT_EQ(0, Request(MC_REQ_FA_SET_NVRAMALL, in, out));
    auto memory = Memory();
    for (uint32_t a = 0; a < 8192; ++a) {
        // The printer keeps its own bytes in this protected range, so the image can't be expected
        // there although the request succeeds.
        if (a >= 0x0E00 && a <= 0x0FF3) continue;
        ASSERT_EQ(image[a], memory->nvram[a]) << a;
    }
    const uint32_t writes = memory->nvramWrites;
    {
        std::ofstream f(path.c_str(), std::ios::binary);
        // 100 bytes give 200 digits where 16384 are needed.
        f << HexOf(image.data(), 100);  // not the whole NVRAM
    }
    EXPECT_EQ(MCERROR_DATA_INCONSISTENT, Request(MC_REQ_FA_SET_NVRAMALL, in, out));
    // The size is checked before the first piece goes out, so a file that is too short leaves the
    // NVRAM as it was.
    EXPECT_EQ(writes, Memory()->nvramWrites);
    DeleteFileW(path.c_str());
    // The same path once more, now that the file is gone: a missing file is told apart from one of
    // the wrong size.
    EXPECT_EQ(-1012, Request(MC_REQ_FA_SET_NVRAMALL, in, out));
    SetInt(in, MCTag_INT, 0);
    EXPECT_EQ(MCERROR_ARGUMENT, Request(MC_REQ_FA_SET_NVRAMALL, in, out));
    EXPECT_EQ(MCERROR_NO_COMMAND, Request(0x40003, in, out));
}

}  // namespace
