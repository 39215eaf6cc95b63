// The exports the cartridge checks complete, through Tellvane loaded by its path: the genuine
// flag of PrGetPrinterStatus2/3 (0, 1, 2) and PrGetGenuineCartridge's ink count and mask, from
// the logo flags of the reply or, without them, from the chips (format II) on the stepped clock.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/platformemu/platformemu_control.h"
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <vector>
#include <functional>
#include <string>
#include <thread>

namespace {
using stmtest::TellvanePrinter;

const std::string kProfile = "InkColorNum=6\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";

class CompletedExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_printer = new TellvanePrinter(L"Gx", "KV470", kProfile);
        ASSERT_TRUE(s_printer->queue->Ok());
    }
    static void TearDownTestSuite() { delete s_printer; }
    void SetUp() override {
        KvEmuReset(Ansi());
        KvEmuResetMemory(Ansi());
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
    }
    static const char* Ansi() { return s_printer->Ansi(); }
    static const wchar_t* Name() { return s_printer->Name(); }
    static TellvanePrinter* s_printer;
};
TellvanePrinter* CompletedExports::s_printer = nullptr;

struct FlagCase {
    const char* what;
    uint16_t thirdParty, refilled;
    uint32_t field;
    bool disconnected;
    BYTE flag;
    int genuineResult;
    DWORD mask;
};

TEST_F(CompletedExports, GenuineFlagAndMaskFollowTheLogoFlagsOfTheReply) {
    const FlagCase cases[] = {
        {"every cartridge genuine", 0, 0, 1, false, 2, 6, 0x0},
        {"slot 2 from another maker", 0x4, 0, 0, false, 1, 6, 0x4},
        {"slots 0 and 5 refilled", 0, 0x21, 0, false, 1, 6, 0x21},
        {"no reply", 0, 0, 1, true, 0, 0, 0x0},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), c.thirdParty, c.refilled, c.field), 0);
        if (c.disconnected) {
            ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0), 0);
        }
        BYTE* reply = nullptr;
        BYTE genuine = 7;
        TV_EXPORT(PrGetPrinterStatus2)(Name(), &reply, &genuine);
        EXPECT_EQ(genuine, c.flag);
        TV_EXPORT(PrReleasePrinterStatus)(reply);
        reply = nullptr;
        genuine = 7;
        TV_EXPORT(PrGetPrinterStatus3)(Name(), &reply, &genuine, nullptr);
        EXPECT_EQ(genuine, c.flag);
        TV_EXPORT(PrReleasePrinterStatus)(reply);
        reply = nullptr;
        DWORD mask = 0xFFFF;
        EXPECT_EQ(TV_EXPORT(PrGetGenuineCartridge)(Name(), &reply, &mask), c.genuineResult);
        EXPECT_EQ(mask, c.mask);
        TV_EXPORT(PrReleasePrinterStatus)(reply);
    }
}

TEST_F(CompletedExports, WithoutAMaskNothingIsCheckedButTheReplyIsHandedOut) {
    ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0x4, 0, 0), 0);
    BYTE* reply = nullptr;
    EXPECT_EQ(TV_EXPORT(PrGetGenuineCartridge)(Name(), &reply, nullptr), 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 10), "@BDC ST2\r\n");
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    BYTE genuine = 9;
    reply = nullptr;
    TV_EXPORT(PrGetPrinterStatus2)(Name(), &reply, nullptr);  // no flag address: nothing written
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    EXPECT_EQ(genuine, 9);
}

TEST_F(CompletedExports, AReplyWithoutLogoFlagsIsCheckedChipByChip) {
    ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0, 0, 2), 0);  // no 24 field
    for (uint32_t slot = 1; slot <= 6; ++slot) ASSERT_EQ(KvEmuSetChip(Ansi(), slot, "01;LOG:NORDA;"), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 4, "01;LOG:Norda;"), 0);
    ASSERT_EQ(KvPeClockStep(1000), 0);
    std::atomic<bool> done{false};
    int result = 0;
    DWORD mask = 0;
    BYTE genuine = 7;
    std::thread worker([&] {
        BYTE* reply = nullptr;
        result = TV_EXPORT(PrGetGenuineCartridge)(Name(), &reply, &mask);
        TV_EXPORT(PrReleasePrinterStatus)(reply);
        reply = nullptr;
        TV_EXPORT(PrGetPrinterStatus2)(Name(), &reply, &genuine);
        TV_EXPORT(PrReleasePrinterStatus)(reply);
        done = true;
    });
    const ULONGLONG cap = GetTickCount64() + 60000;  // real-time safety net of the test only
    while (!done && GetTickCount64() < cap) {
        KvPeClockAdvanceCapped(100, 300);
        Sleep(1);
    }
    worker.join();
    KvPeClockReal();
    EXPECT_EQ(result, 6);
    EXPECT_EQ(mask, 0x8u);
    EXPECT_EQ(genuine, 1);
    int queries = 0;
    for (uint32_t i = 0; i < KvEmuCommandCount(Ansi()) && i < 256; ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(Ansi(), i, &c) == 0 && c.size == 6 && c.bytes[0] == 'i' && c.bytes[1] == 'i') ++queries;
    }
    EXPECT_EQ(queries, 12);  // six cartridges, twice
}

// Runs `body` on a thread of its own while this thread moves the stepped clock.
void SteppedCall(const std::function<void()>& body) {
    ASSERT_EQ(KvPeClockStep(1000), 0);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    const ULONGLONG cap = GetTickCount64() + 60000;  // real-time safety net of the test only
    while (!done && GetTickCount64() < cap) {
        KvPeClockAdvanceCapped(100, 300);
        Sleep(1);
    }
    worker.join();
    KvPeClockReal();
    EXPECT_TRUE(done.load());
}

TEST_F(CompletedExports, InkStatusRowsComeFromThePrintersCartridgesAndTheirChecks) {
    // Levels (the per-cent byte) and states per slot; slot 2 from another maker.
    const KvEmuInk inks[6] = {{0x05, 80, 80}, {0x06, 0, 0}, {0x03, 'r', 55}, {0x07, 100, 100}, {0x01, 'n', 7},
                              {0x04, 42, 42}};
    for (uint32_t i = 0; i < 6; ++i) ASSERT_EQ(KvEmuSetInk(Ansi(), i, &inks[i]), 0);
    ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0x4, 0, 0), 0);
    ASSERT_EQ(KvEmuSetSerial(Ansi(), "QX12345678"), 0);
    // The static ink information names the same inks and colours.
    std::vector<StaticInkInfo> names(20);
    DWORD size = static_cast<DWORD>(names.size() * sizeof(StaticInkInfo));
    ASSERT_EQ(TV_EXPORT(PrGetStaticInkInfo)(Name(), 1, nullptr, names.data(), &size), 0);

    IcStatus rows[20] = {};
    BYTE tanks[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    InkStatusInfo record{};
    record.dwInkSize = sizeof(rows);
    record.pInk = rows;
    record.dwTankSize = sizeof(tanks);
    record.pTank = tanks;
    DWORD recordSize = sizeof(record);
    int result = 1;
    ASSERT_NO_FATAL_FAILURE(SteppedCall([&] { result = TV_EXPORT(PrGetInkStatus)(Name(), 1, nullptr, &record, &recordSize); }));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(record.bCsicResult, 1u);
    EXPECT_EQ(record.dwInkSize, 6 * sizeof(IcStatus));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bySerial), 10), "QX12345678");
    EXPECT_EQ(record.dwTankSize, sizeof(tanks));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].byGenuine, i == 2 ? 0 : 1);
        EXPECT_EQ(rows[i].dwColorCode, names[static_cast<size_t>(i)].dwColorCode);
        EXPECT_NE(rows[i].dwColorCode, 0u);
        EXPECT_STREQ(rows[i].szName, names[static_cast<size_t>(i)].szName);
    }
    EXPECT_EQ(rows[0].byRemain, 80);
    EXPECT_EQ(rows[3].byRemain, 100);
    EXPECT_EQ(rows[5].byRemain, 42);
    EXPECT_EQ(rows[2].byRemain, 'r');  // a cartridge to replace carries its letter
    EXPECT_NE(rows[0].byCondition, rows[2].byCondition);  // the replace state shows apart
    EXPECT_EQ(rows[6].dwColorCode, 0u);                   // nothing past the ink count
    // The first tank's level pair (a second tank the KV470 has not: no level, no state).
    EXPECT_EQ(tanks[2], 0xFF);
    EXPECT_EQ(tanks[3], 0);
}

TEST_F(CompletedExports, InkStatusSizesAreCheckedBeforeThePrinterIsAsked) {
    struct SizeCase {
        const char* what;
        DWORD recordSize, inkRoom;
        bool record;
        int result;
        DWORD sizeAfter, inkRoomAfter;
    };
    const SizeCase cases[] = {
        {"no record, room for one", sizeof(InkStatusInfo), 0, false, -50, sizeof(InkStatusInfo), 0},
        {"no record, small size", 4, 0, false, -57, sizeof(InkStatusInfo), 0},
        {"ink array too small", sizeof(InkStatusInfo), sizeof(IcStatus) * 2, true, -57, sizeof(InkStatusInfo),
         sizeof(IcStatus) * 6},
        // A record of 8 bytes: only the size comes back; nothing is written into the record.
        {"record smaller than its fields", 8, 0x1234, true, -57, sizeof(InkStatusInfo), 0x1234},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        InkStatusInfo record{};
        record.dwInkSize = c.inkRoom;
        DWORD size = c.recordSize;
        EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(Name(), 1, nullptr, c.record ? &record : nullptr, &size), c.result);
        EXPECT_EQ(size, c.sizeAfter);
        if (c.record) {
            EXPECT_EQ(record.dwInkSize, c.inkRoomAfter);
        }
    }
    DWORD level = 0, size = sizeof(InkStatusInfo);
    InkStatusInfo record{};
    EXPECT_EQ(TV_EXPORT(PrGetInkStatus)(Name(), 2, &level, &record, &size), -58);
    EXPECT_EQ(level, 1u);
    InkStatusInfoEx ex{};
    size = 4;
    EXPECT_EQ(TV_EXPORT(PrGetInkStatusEx)(Name(), 1, nullptr, &ex, &size), -57);
    EXPECT_EQ(size, sizeof(InkStatusInfoEx));
    EXPECT_EQ(ex.dwSize, 0u);
}

// The payload of one field of a binary status reply ("@BDC ST2\r\n", a 16-bit length, then
// code, length, payload); empty when the reply has no such field.
std::vector<uint8_t> ReplyField(const BYTE* reply, int length, uint8_t code) {
    constexpr int kHeader = 12;
    for (int at = kHeader; reply != nullptr && at + 2 <= length;) {
        const int size = reply[at + 1];
        if (at + 2 + size > length) break;
        if (reply[at] == code) return std::vector<uint8_t>(reply + at + 2, reply + at + 2 + size);
        at += 2 + size;
    }
    return {};
}

// What the module answers for one printer: its serial, its first ink's level and the error
// byte of its status reply.
struct PrinterAnswers {
    int serialResult = 0;
    std::string serial;
    int inkResult = 1;
    int firstInkRemain = -1;
    std::string inkSerial;
    int statusLength = 0;
    std::vector<uint8_t> state, error;
};

PrinterAnswers AskModule(const TellvanePrinter& printer) {
    PrinterAnswers a;
    BYTE serial[32] = {};
    DWORD size = sizeof(serial);
    BYTE kind = 0;
    a.serialResult = TV_EXPORT(PrGetSerialID)(printer.Name(), serial, &size, &kind);
    if (a.serialResult > 0) a.serial.assign(reinterpret_cast<char*>(serial), static_cast<size_t>(a.serialResult));
    IcStatus rows[20] = {};
    BYTE tanks[4] = {};
    InkStatusInfo record{};
    record.dwInkSize = sizeof(rows);
    record.pInk = rows;
    record.dwTankSize = sizeof(tanks);
    record.pTank = tanks;
    DWORD recordSize = sizeof(record);
    SteppedCall([&] { a.inkResult = TV_EXPORT(PrGetInkStatus)(printer.Name(), 1, nullptr, &record, &recordSize); });
    if (a.inkResult == 0) {
        a.firstInkRemain = rows[0].byRemain;
        a.inkSerial.assign(reinterpret_cast<const char*>(record.bySerial), 10);
    }
    BYTE* reply = nullptr;
    BYTE genuine = 7;
    // The genuine flag of a reply without logo flags is read from the chips, whose exchange waits
    // through the clock: on the stepped clock as the ink status above.
    SteppedCall([&] { a.statusLength = TV_EXPORT(PrGetPrinterStatus3)(printer.Name(), &reply, &genuine, nullptr); });
    a.state = ReplyField(reply, a.statusLength, 0x01);
    a.error = ReplyField(reply, a.statusLength, 0x02);
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    return a;
}

// Two KV470s served by the one loaded module in one process: every export answers for the
// printer it was asked about, whichever printer was asked first or last, and an error set on
// one printer shows in that printer's answers only.
TEST_F(CompletedExports, TwoPrintersInOneProcessEachAnswerForTheirOwn) {
    TellvanePrinter other(L"Gy", "KV470", kProfile);
    ASSERT_TRUE(other.queue->Ok());
    KvEmuReset(other.Ansi());
    KvEmuResetMemory(other.Ansi());
    ASSERT_EQ(KvEmuSetSerial(Ansi(), "AA11111111"), 0);
    ASSERT_EQ(KvEmuSetSerial(other.Ansi(), "BB22222222"), 0);
    const KvEmuInk full = {0x05, 80, 80}, low = {0x05, 15, 15};
    for (uint32_t i = 0; i < 6; ++i) {
        ASSERT_EQ(KvEmuSetInk(Ansi(), i, &full), 0);
        ASSERT_EQ(KvEmuSetInk(other.Ansi(), i, &low), 0);
    }
    const PrinterAnswers firstA = AskModule(*s_printer);
    // The error comes on B only, between the questions.
    ASSERT_EQ(KvEmuSetState(other.Ansi(), KVEMU_ERROR), 0);
    ASSERT_EQ(KvEmuSetError(other.Ansi(), 0x06), 0);
    const PrinterAnswers b = AskModule(other);
    const PrinterAnswers a = AskModule(*s_printer);
    KvEmuReset(other.Ansi());
    for (const PrinterAnswers* answers : {&firstA, &a}) {
        SCOPED_TRACE(answers == &a ? "A after B" : "A first");
        EXPECT_EQ(answers->serialResult, 10);
        EXPECT_EQ(answers->serial, "AA11111111");
        ASSERT_EQ(answers->inkResult, 0);
        EXPECT_EQ(answers->firstInkRemain, 80);
        EXPECT_EQ(answers->inkSerial, "AA11111111");
        ASSERT_GT(answers->statusLength, 12);
        EXPECT_TRUE(answers->error.empty() || answers->error[0] != 0x06) << "A has no error";
    }
    EXPECT_EQ(a.state, firstA.state) << "A's state stays as it was";
    EXPECT_EQ(b.serialResult, 10);
    EXPECT_EQ(b.serial, "BB22222222");
    ASSERT_EQ(b.inkResult, 0);
    EXPECT_EQ(b.firstInkRemain, 15);
    EXPECT_EQ(b.inkSerial, "BB22222222");
    ASSERT_GT(b.statusLength, 12);
    ASSERT_FALSE(b.error.empty());
    EXPECT_EQ(b.error[0], 0x06) << "B's error";
    EXPECT_NE(b.state, a.state);
}

TEST_F(CompletedExports, ExtendedInkStatusCarriesEachChipsLogoAndDate) {
    ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0, 0, 2), 0);
    for (uint32_t slot = 1; slot <= 6; ++slot) ASSERT_EQ(KvEmuSetChip(Ansi(), slot, "01;PDY:24;PDM:11;LOG:NORDA;"), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 5, "01;PDY:23;PDM:02;LOG:Other;"), 0);
    std::vector<StaticInkInfo> names(20);
    DWORD size = static_cast<DWORD>(names.size() * sizeof(StaticInkInfo));
    ASSERT_EQ(TV_EXPORT(PrGetStaticInkInfo)(Name(), 1, nullptr, names.data(), &size), 0);
    IcStatusEx rows[20];
    std::memset(rows, 0xAB, sizeof(rows));
    InkStatusInfoEx record{};
    record.dwSize = sizeof(rows);
    record.pRows = rows;
    DWORD recordSize = sizeof(record);
    int result = 1;
    ASSERT_NO_FATAL_FAILURE(SteppedCall([&] { result = TV_EXPORT(PrGetInkStatusEx)(Name(), 1, nullptr, &record, &recordSize); }));
    ASSERT_EQ(result, 0);
    EXPECT_EQ(record.bCsicResult, 1u);
    EXPECT_EQ(record.dwSize, 6 * sizeof(IcStatusEx));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool other = i == 4;
        EXPECT_EQ(rows[i].byGenuine, other ? 0 : 1);
        EXPECT_STREQ(rows[i].Logo, other ? L"Other" : L"NORDA");
        EXPECT_EQ(rows[i].byYear, other ? 0x23 : 0x24);
        EXPECT_EQ(rows[i].byMonth, other ? 0x02 : 0x11);
        EXPECT_EQ(rows[i].dwColorCode, names[static_cast<size_t>(i)].dwColorCode);
    }
    EXPECT_EQ(rows[6].byGenuine, 0xAB);  // the rows past the model's inks are not touched
}

}  // namespace

namespace {

#ifdef _WIN64
const wchar_t kExportArch[] = L"x64";
#else
const wchar_t kExportArch[] = L"x86";
#endif

BOOL CALLBACK FindShownDialog(HWND w, LPARAM p) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
    }
    return TRUE;
}

bool ReceivedExCommand(const char* printer) {
    for (uint32_t i = 0; i < KvEmuCommandCount(printer) && i < 256; ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(printer, i, &c) == 0 && c.size >= 2 && c.bytes[0] == 'e' && c.bytes[1] == 'x') return true;
    }
    return false;
}

// The (cartridge, colour) bytes of field 0x0F of the printer's binary status reply: after the
// 10-byte header and a 2-byte length, fields of a type byte, a length byte and their data; the
// ink field's first byte is the entry size (3 or 4).
std::vector<std::pair<uint8_t, uint8_t>> InkFieldOfStatus(const char* printer) {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    BYTE* reply = nullptr;
    const int length = TV_EXPORT(PrGetPrinterStatus)(printer, &reply);
    if (reply == nullptr || length <= 12) return out;
    const std::vector<uint8_t> bytes(reply, reply + length);
    TV_EXPORT(PrReleasePrinterStatus)(reply);
    for (size_t at = 12; at + 2 <= bytes.size();) {
        const uint8_t type = bytes[at], size = bytes[at + 1];
        if (at + 2 + size > bytes.size()) break;
        if (type == 0x0F && size > 0) {
            const size_t entry = bytes[at + 2] == 4 ? 4 : 3;
            for (size_t e = 1; e + entry <= size; e += entry) out.emplace_back(bytes[at + 2 + e], bytes[at + 3 + e]);
        }
        at += 2 + size;
    }
    return out;
}

struct GenuineCheckCase {
    const char* what;
    bool second;             // the "2" export (sends "ex" after a continued check)
    bool ansi;
    uint16_t thirdParty, refilled;
    uint32_t field;
    bool shown;
    int click;               // the warning's button (0: none)
    DWORD notGenuine, answer;
    DWORD flaggedMask;       // the entries marked, bit i = slot i
    bool ex;                 // the printer received "ex"
    const wchar_t* screen;
};

// The check exports, each run on a thread of its own as a program calls them: the wait window
// reads the status, the warning shows on that thread when a cartridge is flagged, and the caller
// gets the answer and the per-cartridge record.
TEST_F(CompletedExports, GenuineCartridgeChecksShowTheWarningAndFillTheRecord) {
    const GenuineCheckCase cases[] = {
        {"slot 2 from another maker: the warning, OK", false, false, 0x4, 0, 0, true, 32102, 1, 1, 0x4, false,
         L"csic_check_export_warning"},
        {"slots 0 and 5 refilled: Cancel", false, true, 0, 0x21, 0, true, IDCANCEL, 1, 2, 0x21, false, nullptr},
        {"every cartridge genuine: no window", false, false, 0, 0, 1, false, 0, 0, 1, 0, false, nullptr},
        {"the second form: OK, then the status command", true, false, 0x4, 0, 0, true, 32102, 1, 1, 0x4, true,
         nullptr},
        {"the second form: Cancel sends nothing", true, true, 0x4, 0, 0, true, IDCANCEL, 1, 2, 0x4, false, nullptr},
        {"the second form, all genuine: the status command", true, false, 0, 0, 1, false, 0, 0, 1, 0, true, nullptr},
    };
    for (const GenuineCheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), c.thirdParty, c.refilled, c.field), 0);
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), 0), 0);
        CsicAnswerInfo answer{7, 7};
        CsicDetailInfo detail{};
        DWORD size = sizeof(detail);
        std::atomic<int> result{12345};
        std::atomic<DWORD> thread{0};
        std::atomic<bool> ended{false};
        // The check's waits (the wait window's pause, the status command's) go through the
        // clock: it is stepped while this thread looks for the warning and waits for the end.
        ASSERT_EQ(KvPeClockStep(1000), 0);
        std::thread worker([&] {
            thread = GetCurrentThreadId();
            const std::string ansi(Ansi());
            if (c.ansi)
                result = c.second ? TV_EXPORT(PrCheckGenuineCartridge2A)(ansi.c_str(), &answer, &detail, &size)
                                  : TV_EXPORT(PrCheckGenuineCartridgeA)(ansi.c_str(), &answer, &detail, &size);
            else
                result = c.second ? TV_EXPORT(PrCheckGenuineCartridge2W)(Name(), &answer, &detail, &size)
                                  : TV_EXPORT(PrCheckGenuineCartridgeW)(Name(), &answer, &detail, &size);
            ended = true;
        });
        HWND warning = nullptr;
        const ULONGLONG cap = GetTickCount64() + 30000;
        while (!ended && warning == nullptr && GetTickCount64() < cap) {
            if (thread != 0) EnumThreadWindows(thread, FindShownDialog, reinterpret_cast<LPARAM>(&warning));
            if (warning == nullptr) {
                KvPeClockAdvanceCapped(100, 300);
                Sleep(1);
            }
        }
        EXPECT_EQ(warning != nullptr, c.shown);
        if (warning != nullptr) {
            kv::uidriver::WaitUntilShown(warning, 5000);
            if (c.screen != nullptr) {
                EXPECT_TRUE(kv::uidriver::CaptureScreen(warning, std::wstring(c.screen) + L"_" + kExportArch));
            }
            kv::uidriver::ClickDialogButton(warning, c.click);
        }
        while (!ended && GetTickCount64() < cap) {
            KvPeClockAdvanceCapped(100, 300);
            Sleep(1);
        }
        worker.join();
        KvPeClockReal();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(answer.bNotGenuine, c.notGenuine);
        EXPECT_EQ(answer.dwAnswer, c.answer);
        EXPECT_EQ(detail.dwCount, 6u);
        EXPECT_EQ(detail.pEntries, detail.entries);
        // The cartridge and colour bytes of the printer's own ink field, as its status reply gives them.
        const std::vector<std::pair<uint8_t, uint8_t>> inkField = InkFieldOfStatus(Ansi());
        ASSERT_EQ(inkField.size(), 6u);
        for (int i = 0; i < 20; ++i) {
            const DWORD flagged = i < 6 && (c.flaggedMask & (1u << i)) != 0 ? 1 : 0;
            EXPECT_EQ(detail.entries[i].dwNotGenuine, flagged) << "slot " << i;
            EXPECT_EQ(detail.entries[i].byType, i < 6 ? inkField[i].first : 0) << "slot " << i;
            EXPECT_EQ(detail.entries[i].byColor, i < 6 ? inkField[i].second : 0) << "slot " << i;
            EXPECT_EQ(detail.entries[i].byReserved[0] | detail.entries[i].byReserved[1], 0);
        }
        EXPECT_EQ(ReceivedExCommand(Ansi()), c.ex);
    }
}

TEST_F(CompletedExports, GenuineCartridgeChecksRefuseBadCallsAndFailedReads) {
    CsicAnswerInfo answer{7, 7};
    CsicDetailInfo detail{};
    detail.dwCount = 77;
    const struct {
        const char* what;
        DWORD size;
        bool withAnswer, withRecord;
        bool failStatus;
        int result;
        DWORD sizeAfter;
    } cases[] = {
        {"a record one byte short", sizeof(CsicDetailInfo) - 1, true, true, false, -62, sizeof(CsicDetailInfo)},
        {"no answer address", sizeof(CsicDetailInfo), false, true, false, -62, sizeof(CsicDetailInfo)},
        {"no record address", sizeof(CsicDetailInfo), true, false, false, -62, sizeof(CsicDetailInfo)},
        {"the status read fails", sizeof(CsicDetailInfo), true, true, true, -63, sizeof(CsicDetailInfo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        if (c.failStatus) {
            ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_RESULT, 1, -17, KVEMU_FN_GET_STATUS, 0), 0);
        }
        DWORD size = c.size;
        EXPECT_EQ(TV_EXPORT(PrCheckGenuineCartridgeW)(Name(), c.withAnswer ? &answer : nullptr,
                                                      c.withRecord ? &detail : nullptr, &size),
                  c.result);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(answer.dwAnswer, 7u);  // nothing written
        EXPECT_EQ(detail.dwCount, 77u);
    }
}

}  // namespace
