// The emulated KV470's status replies through the library's RyxGetStatus (size, then bytes) into
// the conversion: the status numbers of the printer's states, the ASCII reply of the
// printer-information channel, and the faults of the call.
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "layers/printer/kv470emu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

using OpenFn = int32_t(WINAPI*)(uint32_t, const char*, uint32_t);
using CloseFn = int32_t(WINAPI*)(uint32_t);
using GetStatusFn = int32_t(WINAPI*)(uint32_t, void*, uint32_t*);

class EmulatorReplies : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryW(L"KV470RYX.dll");
        ASSERT_NE(nullptr, m_module);
        m_open = reinterpret_cast<OpenFn>(GetProcAddress(m_module, "RyxOpenChannel"));
        m_close = reinterpret_cast<CloseFn>(GetProcAddress(m_module, "RyxCloseChannel"));
        m_status = reinterpret_cast<GetStatusFn>(GetProcAddress(m_module, "RyxGetStatus"));
        ASSERT_TRUE(m_open && m_close && m_status);
        m_printer = "KV470 status " + std::to_string(GetCurrentProcessId()) + " " +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(0, KvEmuReset(m_printer.c_str()));
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }

    // The two calls of the status read; the result of the second (or of the first when it fails).
    int32_t Read(uint32_t kind, std::vector<uint8_t>& reply) {
        reply.clear();
        const int32_t handle = m_open(1, m_printer.c_str(), kind);
        if (handle <= 0) return handle;
        uint32_t size = 0;
        int32_t r = m_status(static_cast<uint32_t>(handle), nullptr, &size);
        if (r == KVEMU_RYX_BUFFERSIZE) {
            reply.assign(size + 1, 0);
            r = m_status(static_cast<uint32_t>(handle), reply.data(), &size);
            reply.resize(r > 0 ? size : 0);
        }
        m_close(static_cast<uint32_t>(handle));
        return r;
    }

    int StatusNumber(uint32_t kind = KVEMU_CHANNEL_D4) {
        std::vector<uint8_t> reply;
        EXPECT_GT(Read(kind, reply), 0);
        StatusSelection s;
        EXPECT_TRUE(info.SelectStatus(kind, reply.data(), static_cast<int32_t>(reply.size()), 0, 0, 0, nullptr, s));
        return s.statusNumber;
    }

    CPrinterDependTables tables = kv470::Tables();
    CStatusInfo info{tables, 6};
    HMODULE m_module = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    GetStatusFn m_status = nullptr;
    std::string m_printer;
};

TEST_F(EmulatorReplies, TheStatesOfThePrinterGiveTheirStatusNumbers) {
    for (uint32_t slot = 0; slot < 6; ++slot) {
        const uint8_t colours[] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
        const KvEmuInk ink = {colours[slot], 60, 60};
        ASSERT_EQ(0, KvEmuSetInk(m_printer.c_str(), slot, &ink));
    }
    const struct {
        uint32_t state;
        uint8_t error;
        std::vector<uint8_t> warnings;
        int number;
    } cases[] = {
        {KVEMU_IDLE, 0, {}, 1},
        {KVEMU_PRINTING, 0, {}, 11},
        {KVEMU_BUSY, 0, {}, 166},
        {KVEMU_POWERSAVE, 0, {}, 128},
        {KVEMU_ERROR, 0x06, {}, 5},
        {KVEMU_ERROR, 0x0A, {}, 67},
        {KVEMU_ERROR, 0x40, {}, 79},
        {KVEMU_PRINTING, 0, {0x31, 0x12, 0x45}, 148},
        {KVEMU_PRINTING, 0, {0x21, 0x20}, 99},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, KvEmuSetState(m_printer.c_str(), c.state));
        ASSERT_EQ(0, KvEmuSetError(m_printer.c_str(), c.error));
        ASSERT_EQ(0, KvEmuSetWarnings(m_printer.c_str(), c.warnings.data(), static_cast<uint32_t>(c.warnings.size())));
        EXPECT_EQ(StatusNumber(), c.number) << "state " << c.state << " error " << int(c.error);
    }
}

TEST_F(EmulatorReplies, InkEntriesCarryCartridgeAndColourCodes) {
    const KvEmuInk empty = {0x03, 0, 0};
    ASSERT_EQ(0, KvEmuSetInk(m_printer.c_str(), 2, &empty));
    ASSERT_EQ(0, KvEmuSetState(m_printer.c_str(), KVEMU_ERROR));
    ASSERT_EQ(0, KvEmuSetError(m_printer.c_str(), 0x05));
    std::vector<uint8_t> reply;
    ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
    CStatusReply r;
    ASSERT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
    EXPECT_EQ(r.InkCount, 6);
    EXPECT_EQ(r.InkCode[2], 3);
    EXPECT_EQ(r.InkColor[2], 1);
    EXPECT_EQ(r.Ink[2], 0);
    EXPECT_EQ(r.Ink[0], 100);  // the other cartridges report their level: full
    EXPECT_EQ(r.InkExtra[2], 0);
}

// The job the printer prints, or printed last: its spooler id and name in the 0x19 field, read
// into JobId and JobInfo; a job begun without an id, or a printed name set by hand, reports 0.
TEST_F(EmulatorReplies, TheJobFieldCarriesTheSpoolerJobIdAndName) {
    const char* p = m_printer.c_str();
    ASSERT_EQ(0, KvEmuSetWorkPolls(p, 2));
    const struct {
        const char* name;
        bool withId;
        uint32_t id;
    } cases[] = {
        {"Photo A4", true, 0x01020304u},
        {"Second", true, 7u},
        {"No id", false, 0},
    };
    const uint8_t bytes[] = {0x1B, 0x40};
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.withId ? KvEmuBeginJobWithId(p, c.name, c.id) : KvEmuBeginJob(p, c.name));
        ASSERT_EQ(0, KvEmuFeedJob(p, bytes, sizeof(bytes)));
        ASSERT_EQ(0, KvEmuEndJob(p));
        std::vector<uint8_t> reply;
        ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
        CStatusReply r;
        ASSERT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
        EXPECT_EQ(r.JobId, c.id) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.JobInfo)), c.name);
        // Still the same job once the printer is idle again.
        for (int i = 0; i < 3; ++i) ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
        CStatusReply after;
        ASSERT_EQ(info.ConvertBinaryStatus(after, reply.data(), static_cast<int32_t>(reply.size())), 1);
        EXPECT_EQ(after.JobId, c.id) << c.name;
    }
    ASSERT_EQ(0, KvEmuSetPrinted(p, "By hand", 3));
    std::vector<uint8_t> reply;
    ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
    CStatusReply r;
    ASSERT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
    EXPECT_EQ(r.JobId, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.JobInfo)), "By hand");
}

// A job state set for the field goes between the job id and the name, the first byte of
// JobInfo (3 while the job prints); state 0 leaves the field as it was.
TEST_F(EmulatorReplies, TheJobFieldCarriesAStateByteWhenOneIsSet) {
    const char* p = m_printer.c_str();
    const uint8_t bytes[] = {0x1B, 0x40};
    ASSERT_EQ(0, KvEmuBeginJobWithId(p, "Photo", 9));
    ASSERT_EQ(0, KvEmuFeedJob(p, bytes, sizeof(bytes)));
    ASSERT_EQ(0, KvEmuEndJob(p));
    const struct {
        uint8_t state;
        std::string info;
    } cases[] = {
        {3, "\x03Photo"},
        {2, "\x02Photo"},
        {0, "Photo"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, KvEmuSetJobState(p, c.state));
        std::vector<uint8_t> reply;
        ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
        CStatusReply r;
        ASSERT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
        EXPECT_EQ(r.JobId, 9u) << int(c.state);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.JobInfo)), c.info) << int(c.state);
    }
}

TEST_F(EmulatorReplies, ThePrinterInformationChannelAnswersInAscii) {
    std::vector<uint8_t> reply;
    ASSERT_GT(Read(KVEMU_CHANNEL_PRINTER_INFO, reply), 0);
    ASSERT_GT(reply.size(), 9u);
    EXPECT_EQ(std::string(reply.begin(), reply.begin() + 9), "@BDC ST\r\n");
    CStatusReply r;
    ASSERT_EQ(info.ConvertAsciiStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
    EXPECT_EQ(r.Status.First(), 0x04);
    EXPECT_EQ(r.InkCount, 6);
    EXPECT_EQ(r.Ink[0], 100);  // a new printer's full cartridge
    EXPECT_EQ(r.InkEntries, 6);
    EXPECT_EQ(r.InkCode[0], 0x0503);
    // Source kind 2: no conversion, the kind's default row.
    StatusSelection s;
    ASSERT_TRUE(info.SelectStatus(KVEMU_CHANNEL_PRINTER_INFO, reply.data(), static_cast<int32_t>(reply.size()), 0, 0, 0,
                                  nullptr, s));
    EXPECT_FALSE(s.reply);
    EXPECT_EQ(s.info.nColumn[0], 2);
}

TEST_F(EmulatorReplies, NoStatusBusyAndShortReplies) {
    std::vector<uint8_t> reply;
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_NO_REPLY, 1, 0, 0, 0));
    EXPECT_EQ(Read(KVEMU_CHANNEL_D4, reply), 0);
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_BUSY, 1, 0, 0, 0));
    EXPECT_EQ(Read(KVEMU_CHANNEL_D4, reply), KVEMU_RYX_BUSY);
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_RESULT, 1, -99, KVEMU_FN_GET_STATUS, 0));
    EXPECT_EQ(Read(KVEMU_CHANNEL_D4, reply), -99);
    // A reply cut short fails the conversion.
    ASSERT_EQ(0, KvEmuQueueFault(m_printer.c_str(), KVEMU_FAULT_TRUNCATED, 2, 20, 0, 0));
    ASSERT_EQ(Read(KVEMU_CHANNEL_D4, reply), 20);
    CStatusReply r;
    EXPECT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 0);
    EXPECT_GT(Read(KVEMU_CHANNEL_D4, reply), 20);  // the fault was for one read (two calls)
}

// The texts of the paper area as the UI resource module gives them.
class PaperTexts final : public CStmTexts {
public:
    CStmString LoadText(uint32_t id) const override {
        static const std::map<uint32_t, const wchar_t*> texts = {{1930, L"No paper loaded"}, {1931, L"Media %d"},
                                                                 {1932, L"---"},            {1933, L"%.1f in"},
                                                                 {1934, L"---"},            {1935, L"%d m"},
                                                                 {1938, L"%d mm"}};
        const auto found = texts.find(id);
        return found == texts.end() ? CStmString() : CStmString(found->second);
    }
    bool IsRtlReading() const override { return false; }
    CStmString MeasurementSystem() const override { return CStmString(L"0"); }
    int32_t UserNation() const override { return -1; }
};

// The paper the printer reports (width, its media number, the source it is loaded in) read back
// by the status module: the width text, the media byte the driver's media name is asked for,
// the source (the window's roll or sheet picture). A width of 0 is no paper at all.
TEST_F(EmulatorReplies, TheLoadedPaperReadsAsItsWidthMediaAndSource) {
    const CStmContext saved = StmContext();
    PaperTexts texts;
    StmContext().texts = &texts;
    StmContext().profile.getStrFromYot = 1;
    std::vector<int> asked;
    CPrinterStatus::SetDriverMediaName([&asked](uint8_t b) {
        asked.push_back(b);
        return CStmString(b == 0 ? L"Premium Glossy" : b == 1 ? L"Premium Semigloss" : b == 50 ? L"Fine Art Matte" : L"");
    });
    const struct {
        uint16_t width;
        uint8_t media, source;
        const wchar_t* widthText;
        const wchar_t* name;
        uint8_t remainMetres;
    } cases[] = {
        {3000, 1, 3, L"8.3 in(210 mm)", L"Premium Semigloss", 15},  // a new printer's: the 210 mm roll
        {1700, 0, 3, L"5.0 in(127 mm)", L"Premium Glossy", 15},
        {2154, 50, 1, L"6.0 in(152 mm)", L"Fine Art Matte", 15},
        {1446, 7, 3, L"4.0 in(102 mm)", L"No paper loaded", 15},  // a media the driver has no name for
        {0, 1, 3, L"---", L"No paper loaded", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(0, KvEmuSetPaper(m_printer.c_str(), c.width, c.media, 1500));
        ASSERT_EQ(0, KvEmuSetPaperSource(m_printer.c_str(), c.source));
        std::vector<uint8_t> reply;
        ASSERT_GT(Read(KVEMU_CHANNEL_D4, reply), 0);
        CStatusReply r;
        ASSERT_EQ(info.ConvertBinaryStatus(r, reply.data(), static_cast<int32_t>(reply.size())), 1);
        EXPECT_EQ(r.PaperWidth(), c.width);
        EXPECT_EQ(r.MediaKind(), 1);
        EXPECT_EQ(r.MediaNumber(), c.media);
        EXPECT_EQ(r.PaperSource(), c.source);
        STM_STATUS_INFO row{};
        StatusClassInfo classInfo;
        classInfo.pStatusBuff = &r;
        classInfo.pStatusInfo = &row;
        CPrinterStatus status(classInfo, tables);
        asked.clear();
        CStmString width, name, remain;
        status.GetMediaWidth(width);
        status.GetMediaName(name);
        status.GetPaperRemainText(remain);
        EXPECT_EQ(std::wstring(width.c_str()), c.widthText);
        EXPECT_EQ(std::wstring(name.c_str()), c.name);
        if (c.width != 0) {
            EXPECT_EQ(asked, std::vector<int>{c.media}) << "the driver is asked for the printer's media number";
            EXPECT_EQ(std::wstring(remain.c_str()), std::to_wstring(c.remainMetres) + L" m");
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(std::wstring(remain.c_str()), L"---");
        }
    }
    CPrinterStatus::SetDriverMediaName(nullptr);
    StmContext() = saved;
}

}  // namespace
