// The cartridge check windows against an emulated KV470, each case with and without the hidden
// window, on the emulated platform's stepped clock (the 500 ms and 800 ms pauses and the bound
// of a hanging read are stepped, never waited out): status checks by the logo flags and the RC
// bits, format-II checks that ask the chips one cartridge after another, failures and the
// bound that ends a read the printer holds.
#include "driver/statusmonitor/alerts/CsicStatusCheck.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {
using stmtest::TellvanePrinter;

// The cartridge numbers (1-6) of the "ii" commands the printer received, in order.
std::vector<int> CartridgeQueries(const char* printer) {
    std::vector<int> out;
    const uint32_t n = KvEmuCommandCount(printer);
    for (uint32_t i = 0; i < n && i < 256; ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(printer, i, &c) != 0) continue;
        if (c.size == 6 && c.bytes[0] == 'i' && c.bytes[1] == 'i' && c.bytes[2] == 2 && c.bytes[3] == 0 && c.bytes[4] == 1)
            out.push_back(c.bytes[5]);
    }
    return out;
}

bool ReceivedEx(const char* printer) {
    const uint32_t n = KvEmuCommandCount(printer);
    for (uint32_t i = 0; i < n && i < 256; ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(printer, i, &c) == 0 && c.size == 10 && c.bytes[0] == 'e' && c.bytes[1] == 'x') return true;
    }
    return false;
}

std::vector<int32_t> Results(const int32_t* r) { return std::vector<int32_t>(r, r + kCsicCartridgeMax); }
std::vector<int32_t> Marked(std::initializer_list<int> cartridges) {
    std::vector<int32_t> out(kCsicCartridgeMax, 0);
    for (int i : cartridges) out[static_cast<size_t>(i)] = 1;
    return out;
}

class CartridgeChecks : public ::testing::TestWithParam<int32_t> {
protected:
    static void SetUpTestSuite() {
        s_printer = new TellvanePrinter(L"Ck", "KV470", "InkColorNum=6\r\n");
        ASSERT_TRUE(s_printer->queue->Ok());
        ASSERT_GE(stmtest::SetStatusPrinter(*s_printer), 0);
        s_ui = stmtest::UseStatusUi();  // the context: the bidirectional library of the printer's driver
        ASSERT_NE(s_ui, nullptr);
    }
    static void TearDownTestSuite() {
        stmtest::LeaveStatusUi();
        delete s_printer;
    }
    void SetUp() override {
        KvEmuReset(Ansi());
        KvEmuResetMemory(Ansi());
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
        ASSERT_EQ(KvPeClockStep(1000), 0);
    }
    void TearDown() override { KvPeClockReal(); }

    static const char* Ansi() { return s_printer->Ansi(); }
    static const wchar_t* Name() { return s_printer->Name(); }
    int32_t CreateWindowFlag() const { return GetParam(); }

    // A woken thread that waits outside the clock (the check's window loop after its 800 ms pause,
    // a held read) is left out of the advance after this real time.
    static constexpr DWORD kWokenCapMs = 300;

    // Runs the check on a thread of its own (its window and loop live there) while this thread
    // moves the stepped clock; `held` first waits for a read the printer holds and lets the
    // clock pass it by. The check's result.
    int32_t Stepped(const std::function<int32_t()>& check, bool held = false) {
        std::atomic<bool> done{false};
        int32_t result = 12345;
        std::thread worker([&] {
            result = check();
            done = true;
        });
        const ULONGLONG cap = GetTickCount64() + 60000;  // real-time safety net of the test only
        if (held) {
            // Time moves until the read is held (the clock then leaves the held thread out).
            while (KvEmuHeldReceives(Ansi()) == 0 && !done && GetTickCount64() < cap) {
                KvPeClockAdvanceCapped(100, kWokenCapMs);
                Sleep(1);
            }
            EXPECT_EQ(KvEmuHeldReceives(Ansi()), 1u);
        }
        while (!done && GetTickCount64() < cap) {
            KvPeClockAdvanceCapped(100, kWokenCapMs);
            Sleep(1);
        }
        worker.join();
        EXPECT_TRUE(done.load()) << "the check did not end";
        return result;
    }

    static TellvanePrinter* s_printer;
    static HMODULE s_ui;
};
TellvanePrinter* CartridgeChecks::s_printer = nullptr;
HMODULE CartridgeChecks::s_ui = nullptr;

// ---- status checks --------------------------------------------------------------------------

struct StatusCase {
    const char* what;
    int32_t mode;
    uint16_t thirdParty, refilled;
    uint32_t logoField;  // KvEmuSetCartridgeFlags: 0 when a bit is set, 1 always, 2 never
    int32_t rcBits;      // -1: no RC field
    int32_t result, done;
    std::vector<int32_t> marked;
    int32_t rcMask;
};

TEST_P(CartridgeChecks, StatusChecksMarkTheCartridgesTheLogoFlagsAndRcBitsName) {
    const StatusCase cases[] = {
        {"no logo flags", 0, 0, 0, 2, 0, 0, 0, Marked({}), -1},
        {"logo flags all clear", 0, 0, 0, 1, 0, 0, 1, Marked({}), -1},
        {"another maker's cartridge in slot 2", 0, 0x4, 0, 0, 0, 0, 1, Marked({2}), -1},
        {"refilled slots 0 and 5", 0, 0, 0x21, 0, 0, 0, 1, Marked({0, 5}), -1},
        {"mode 1: the RC bits limit the test", 1, 0x3, 0x10, 0, 0x12, 0, 1, Marked({1, 4}), 0x12},
        {"mode 1: RC 0 means every cartridge", 1, 0x1, 0, 0, 0, 0, 1, Marked({0}), 0x3F},
        {"mode 1: no RC field, no test", 1, 0x1, 0, 0, -1, 0, 1, Marked({}), -1},
        {"mode 0 ignores the RC bits", 0, 0x8, 0, 0, 0x1, 0, 1, Marked({3}), -1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), c.thirdParty, c.refilled, c.logoField), 0);
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), c.rcBits), 0);
        CsicStatusCheck check;
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckPrnStatus(Name(), c.mode); }), c.result);
        EXPECT_EQ(check.m_bDone, c.done);
        int32_t results[kCsicCartridgeMax];
        check.GetLogoResult(results);
        EXPECT_EQ(Results(results), c.marked);
        EXPECT_EQ(check.m_nRcMask, c.rcMask);
        ASSERT_NE(check.Status(), nullptr);
        EXPECT_EQ(check.GetRcFlags(), c.rcBits);
        EXPECT_EQ(check.GetMainteGenuineFlags(), -1);
        EXPECT_EQ(check.m_bCreateWindow, CreateWindowFlag());
    }
}

TEST_P(CartridgeChecks, StatusCheckFailures) {
    {
        SCOPED_TRACE("no printer name");
        CsicStatusCheck check;
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(check.CheckPrnStatus(L"", 0), kCsicNoPrinterName);
        EXPECT_EQ(check.GetCartridgeLogoFlags(), -1);
        EXPECT_EQ(check.GetRcFlags(), -1);
    }
    {
        SCOPED_TRACE("a status reply of exactly 10 bytes");  // both reads of the reply cut
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0x1, 0, 0), 0);
        ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_TRUNCATED, 2, 10, 0, 0), 0);
        CsicStatusCheck check;
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckPrnStatus(Name(), 0); }), kCsicStatusFailed);
        EXPECT_EQ(check.m_bDone, 0);
        EXPECT_EQ(check.Status(), nullptr);
    }
    {
        SCOPED_TRACE("the status read fails");
        ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_RESULT, 1, -17, KVEMU_FN_GET_STATUS, 0), 0);
        CsicStatusCheck check;
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckPrnStatus(Name(), 0); }), kCsicStatusFailed);
    }
    {
        SCOPED_TRACE("a status read the printer holds ends at the bound");
        ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_HELD, 1, 0, KVEMU_FN_GET_STATUS, 0), 0);
        CsicStatusCheck check;
        check.m_bCreateWindow = CreateWindowFlag();
        const uint64_t start = KvPeClockNow();
        EXPECT_EQ(Stepped([&] { return check.CheckPrnStatus(Name(), 0); }, true), kCsicStatusFailed);
        EXPECT_EQ(KvEmuHeldReceives(Ansi()), 0u);
        const uint64_t took = KvPeClockNow() - start;
        EXPECT_GE(took, kCsicWaitBoundMs);
        EXPECT_LE(took, 2 * kCsicWaitBoundMs + 1000);
    }
}

// ---- format-II checks -----------------------------------------------------------------------

const char kGenuine[] = "01;PDY:15;PDM:0A;IC1:12AB;IC2:0C0D;IK1:01;IK2:02;LOG:NORDA;";

TEST_P(CartridgeChecks, FormatTwoAsksEachChipInTurnAndTestsItsLogoText) {
    const char* chips[6] = {kGenuine, "02;IC1:0001;LOG:INKbyNORDA;", "01;LOG:NORDA   ;", "01;LOG:Norda;",
                            "00;LOG:OTHER;",  // format 0: tested, never marked
                            "03;LOG:NORDA ;"};
    for (uint32_t slot = 1; slot <= 6; ++slot) ASSERT_EQ(KvEmuSetChip(Ansi(), slot, chips[slot - 1]), 0);
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); }), 0);
    EXPECT_EQ(CartridgeQueries(Ansi()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    int32_t results[kCsicCartridgeMax];
    check.GetLogoResult(results);
    EXPECT_EQ(Results(results), Marked({3, 5}));
    EXPECT_EQ(check.m_nTestedCount, 6);
    CsicCartridgeInfo records[kCsicCartridgeMax];
    EXPECT_EQ(check.GetCartridgeRecords(records, 5), 0);
    ASSERT_EQ(check.GetCartridgeRecords(records, 6), 1);
    EXPECT_EQ(records[0].byFormatVersion, 1);
    EXPECT_EQ(records[0].wCode1, 0x12AB);
    EXPECT_EQ(records[0].wCode2, 0x0C0D);
    EXPECT_EQ(records[0].byProductMonth, 0x0A);
    EXPECT_STREQ(records[1].strLogo.c_str(), L"INKbyNORDA");
    EXPECT_STREQ(records[2].strLogo.c_str(), L"NORDA   ");
    EXPECT_EQ(records[4].byFormatVersion, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(check.AnalysisResults()[i], 1) << i;
}

TEST_P(CartridgeChecks, FormatTwoWithRcBitsAsksOnlyThoseCartridges) {
    struct Case {
        const char* what;
        int32_t rcBits, allowMissing;
        int32_t result;
        std::vector<int> queried;
    } cases[] = {
        {"RC bits 0 and 2", 0x05, 0, 0, {1, 3}},
        {"RC 0: every cartridge", 0x00, 0, 0, {1, 2, 3, 4, 5, 6}},
        {"no RC field, not allowed", -1, 0, kCsicNoCartridgeToQuery, {}},
        {"no RC field, allowed", -1, 1, 0, {1, 2, 3, 4, 5, 6}},
    };
    // Chips with another maker's logo: every cartridge asked is marked.
    for (uint32_t slot = 1; slot <= 6; ++slot)
        ASSERT_EQ(KvEmuSetChip(Ansi(), slot, "03;IQT:01;PDY:18;PDM:06;IC1:3412;IC2:0000;LOG:OTHER;"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearCommands(Ansi());
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), c.rcBits), 0);
        CsicIIStatusCheck check(L"");
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 1, c.allowMissing, 0); }), c.result);
        EXPECT_EQ(CartridgeQueries(Ansi()), c.queried);
        int32_t results[kCsicCartridgeMax];
        check.GetLogoResult(results);
        std::vector<int32_t> expected(kCsicCartridgeMax, 0);
        for (int k : c.queried) expected[static_cast<size_t>(k - 1)] = 1;
        EXPECT_EQ(Results(results), expected);
        for (int i = 0; i < 6; ++i) {
            const bool asked = std::find(c.queried.begin(), c.queried.end(), i + 1) != c.queried.end();
            EXPECT_EQ(check.AnalysisResults()[i], asked ? 1 : 0) << i;
        }
    }
}

TEST_P(CartridgeChecks, FormatTwoOnALocalChannelSkipsAnUnreadableAnswer) {
    for (uint32_t slot = 1; slot <= 6; ++slot) ASSERT_EQ(KvEmuSetChip(Ansi(), slot, kGenuine), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 4, "01;LOG:NOEND"), 0);  // the logo text runs to the end
    ASSERT_EQ(KvEmuSetChip(Ansi(), 6, "01;LOG:OTHER;"), 0);
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); }), 0);
    EXPECT_EQ(CartridgeQueries(Ansi()), (std::vector<int>{1, 2, 3, 4, 5, 6}));  // not retried
    EXPECT_EQ(check.AnalysisResults()[3], -1);
    int32_t results[kCsicCartridgeMax];
    check.GetLogoResult(results);
    EXPECT_EQ(Results(results), Marked({5}));
    EXPECT_EQ(check.m_nTestedCount, 5);
}

TEST_P(CartridgeChecks, FormatTwoSendsExInsteadWhenAsked) {
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 1); }), 0);
    EXPECT_TRUE(ReceivedEx(Ansi()));
    EXPECT_TRUE(CartridgeQueries(Ansi()).empty());
    int32_t results[kCsicCartridgeMax];
    check.GetLogoResult(results);
    EXPECT_EQ(Results(results), Marked({}));
}

TEST_P(CartridgeChecks, FormatTwoFailures) {
    {
        SCOPED_TRACE("the status check fails first");
        ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_TRUNCATED, 2, 10, 0, 0), 0);
        CsicIIStatusCheck check(L"");
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); }), kCsicStatusFailed);
        EXPECT_TRUE(CartridgeQueries(Ansi()).empty());
    }
    {
        SCOPED_TRACE("a cartridge read the printer holds ends at the bound");
        KvEmuClearCommands(Ansi());
        ASSERT_EQ(KvEmuQueueFault(Ansi(), KVEMU_FAULT_HELD, 1, 0, 0, 0), 0);
        CsicIIStatusCheck check(L"");
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); }, true), kCsicCommandFailed);
        EXPECT_EQ(KvEmuHeldReceives(Ansi()), 0u);
        EXPECT_EQ(CartridgeQueries(Ansi()), (std::vector<int>{1}));
    }
    {
        SCOPED_TRACE("no printer name");
        CsicIIStatusCheck check(L"");
        check.m_bCreateWindow = CreateWindowFlag();
        EXPECT_EQ(check.CheckComInkStatus(L"", 0, 0, 0), kCsicNoPrinterName);
    }
}

TEST_P(CartridgeChecks, FormatTwoOnAPrintServerRetriesAnUnreadableAnswerThreeTimes) {
    ASSERT_EQ(KvEmuSetNetwork(Ansi(), KVEMU_NETWORK_D4), 0);
    ASSERT_EQ(KvEmuSetChip(Ansi(), 1, "01;LOG:NOEND"), 0);  // never readable
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    const int32_t result = Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); });
    KvEmuSetNetwork(Ansi(), KVEMU_USB);
    EXPECT_EQ(result, kCsicNoReadableAnswer);
    ASSERT_NE(check.m_pChannel, nullptr);
    EXPECT_EQ(check.m_pChannel->m_nPrintServerType, 1);
    EXPECT_EQ(check.m_nSendCount, 3);
    EXPECT_EQ(check.AnalysisResults()[0], -1);
    EXPECT_EQ(check.AnalysisResults()[1], 0);  // the next cartridge is never asked
}

TEST_P(CartridgeChecks, FormatTwoFromAReplyTheCallerHolds) {
    const std::string reply = s_printer->Reply();
    ASSERT_GT(reply.size(), 10u);
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    EXPECT_EQ(Stepped([&] {
                  return check.CheckComInkStatus(Name(), 0x10000005, 0, reinterpret_cast<const uint8_t*>(reply.data()),
                                                 static_cast<int32_t>(reply.size()));
              }),
              0);
    EXPECT_EQ(CartridgeQueries(Ansi()).size(), 6u);
    ASSERT_NE(check.m_StatusCheck.Status(), nullptr);
    EXPECT_EQ(check.m_StatusCheck.GetCartridgeLogoFlags(), -1);  // the emulator sends no 24 field
    const uint8_t tooShort[10] = {};
    CsicIIStatusCheck none(L"");
    EXPECT_NE(none.CheckComInkStatus(Name(), 0x10000005, 0, tooShort, 10), 0);
}

// A command that waits for the bidirectional library (another thread of the process holds its
// section, as a slow status read of the window does) is not a receive that hangs: however long it
// waits, nothing is cancelled, and once the library is free every chip is read. (A cancel issued
// for a command that only waited could land between its send and its receive and throw the
// printer's answer away: the check then failed as if the printer had not answered.)
TEST_P(CartridgeChecks, FormatTwoWaitingForTheLibraryIsNeverCancelled) {
    const std::string reply = s_printer->Reply();
    ASSERT_GT(reply.size(), 10u);
    CsicIIStatusCheck check(L"");
    check.m_bCreateWindow = CreateWindowFlag();
    std::atomic<bool> done{false};
    int32_t result = 12345;
    std::thread worker([&] {
        result = check.CheckComInkStatus(Name(), 0x10000005, 0, reinterpret_cast<const uint8_t*>(reply.data()),
                                         static_cast<int32_t>(reply.size()));
        done = true;
    });
    const ULONGLONG cap = GetTickCount64() + 90000;  // real-time safety net of the test only
    // The first chip is asked; then the library is taken before the next exchange.
    while (CartridgeQueries(Ansi()).empty() && !done && GetTickCount64() < cap) {
        KvPeClockAdvanceCapped(100, kWokenCapMs);
        Sleep(1);
    }
    EXPECT_FALSE(CartridgeQueries(Ansi()).empty());
    RyxapiSection().Lock();
    const size_t asked = CartridgeQueries(Ansi()).size();
    const ULONGLONG from = KvPeClockNow();
    while (KvPeClockNow() - from < 3 * kCsicWaitBoundMs && GetTickCount64() < cap) {
        KvPeClockAdvanceCapped(1000, kWokenCapMs);
        Sleep(1);
    }
    EXPECT_EQ(KvEmuReceiveCancels(Ansi()), 0u) << "a command waiting for the library was cancelled";
    EXPECT_EQ(CartridgeQueries(Ansi()).size(), asked) << "no chip is asked while the library is taken";
    RyxapiSection().Unlock();
    while (!done && GetTickCount64() < cap) {
        KvPeClockAdvanceCapped(100, kWokenCapMs);
        Sleep(1);
    }
    worker.join();
    ASSERT_TRUE(done.load());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CartridgeQueries(Ansi()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(KvEmuReceiveCancels(Ansi()), 0u);
}

std::string Hex(const std::string& text) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

TEST_P(CartridgeChecks, CartridgeNamesComeFromTheDataFile) {
    const std::wstring dat = s_printer->Folder() + L"\\csic_names_test.dat";
    // The section of the module's region id, when it has one.
    const std::wstring rid = TellvaneApp().m_strRID.c_str();
    const std::string section = rid.empty() ? "CSIC" : "CSIC:" + std::string(rid.begin(), rid.end());
    const std::string text = "[" + section + "]\r\nBLACK00=" + Hex("4779,3085,Photo Black") + "\r\nBLACK01=" + Hex("4780,0,Matte @") +
                             "\r\nCOLOR00=" + Hex("4781,12,Cyan") + "\r\nCOLOR01=" + Hex("4782,7,") + "\r\n";
    HANDLE file = CreateFileW(dat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    CsicIIStatusCheck check(dat.c_str());
    struct Case {
        uint8_t version;
        uint16_t code1, code2;
        const wchar_t* name;
    } cases[] = {
        {1, 4779, 3085, L"Photo Black"}, {1, 4779, 3086, L""},  // code 2 must match for versions 1 and 2
        {3, 4779, 1, L"Photo Black"},    {2, 4780, 0, L"Matte (R)"},
        {1, 4781, 12, L"Cyan"},          {1, 4782, 7, L""},  // a match without a name
        {1, 9999, 0, L""},
    };
    for (const Case& c : cases) {
        CsicCartridgeInfo record;
        record.byFormatVersion = c.version;
        record.wCode1 = c.code1;
        record.wCode2 = c.code2;
        EXPECT_STREQ(check.GetCartridgeName(record).c_str(), c.name) << c.code1 << "/" << c.code2;
    }
    DeleteFileW(dat.c_str());
}

// A printer of a region reads its region's own section ("CSIC:" and the region id) and only that:
// the plain section is the one of printers without a region id.
TEST_P(CartridgeChecks, APrinterOfARegionReadsItsRegionsOwnSection) {
    const std::wstring dat = s_printer->Folder() + L"\\csic_region_test.dat";
    const std::string text = "[CSIC]\r\nBLACK00=" + Hex("4779,0,Photo Black") + "\r\nCOLOR00=" + Hex("4781,0,Cyan") +
                             "\r\n[CSIC:EU]\r\nBLACK00=" + Hex("4779,0,Photo Black EU") + "\r\n";
    HANDLE file = CreateFileW(dat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    const CStmString saved = TellvaneApp().m_strRID;
    struct Case {
        const wchar_t* region;
        const wchar_t* key;
        int found;
        const wchar_t* name;
    } cases[] = {
        {L"", L"BLACK00", 1, L"Photo Black"}, {L"", L"COLOR00", 1, L"Cyan"},
        {L"EU", L"BLACK00", 1, L"Photo Black EU"},
        {L"EU", L"COLOR00", 0, L""},  // not in the region's section: the plain one is not read
        {L"US", L"BLACK00", 0, L""},  // a region without a section of its own
    };
    for (const Case& c : cases) {
        TellvaneApp().m_strRID = c.region;
        int32_t code1 = -1, code2 = -1;
        CStmString name;
        EXPECT_EQ(CInkInfoDlg::GetInfoFileCSICData(dat.c_str(), c.key, &code1, &code2, &name), c.found)
            << c.region << " " << c.key;
        EXPECT_STREQ(name.c_str(), c.name) << c.region << " " << c.key;
    }
    TellvaneApp().m_strRID = saved;
    DeleteFileW(dat.c_str());
}

// The KV470 profile the build generates (bin/stmenv) names each of the emulated printer's own
// cartridges: the check asks the six chips (the emulator's default ones), and the name of each
// record comes from the profile's "CSIC" entries through the check's look-up.
TEST_P(CartridgeChecks, TheGeneratedProfileNamesTheEmulatedCartridges) {
    const std::wstring profile = stmtest::ProgramFolder() + L"stmenv\\KV470STM.INI";
    ASSERT_NE(GetFileAttributesW(profile.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(TellvaneApp().m_strRID.IsEmpty()) << "the generated profile holds the section without a region";
    CsicIIStatusCheck check(profile.c_str());
    check.m_bCreateWindow = CreateWindowFlag();
    ASSERT_EQ(Stepped([&] { return check.CheckComInkStatus(Name(), 0, 0, 0); }), 0);
    CsicCartridgeInfo records[kCsicCartridgeMax];
    ASSERT_EQ(check.GetCartridgeRecords(records, 6), 1);
    // Slot order of the KV470: Y, LC, C, LM, BK, M.
    const wchar_t* names[6] = {L"KV470 Yellow", L"KV470 Light Cyan", L"KV470 Cyan",
                               L"KV470 Light Magenta", L"KV470 Photo Black", L"KV470 Magenta"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(check.GetCartridgeName(records[i]).c_str(), names[i]) << "slot " << i + 1;
    struct Case {
        uint8_t version;
        uint16_t code1, code2;
        const wchar_t* name;
    } cases[] = {
        {1, 0x3812, 0, L"KV470 Photo Black"}, {2, 0x3712, 0, L"KV470 Light Magenta"},
        {1, 0x3812, 1, L""},  // versions 1 and 2 match code 2 too
        {3, 0x3612, 7, L"KV470 Cyan"},        {1, 0x12AB, 0x0C0D, L""},  // no KV470 cartridge
    };
    for (const Case& c : cases) {
        CsicCartridgeInfo record;
        record.byFormatVersion = c.version;
        record.wCode1 = c.code1;
        record.wCode2 = c.code2;
        EXPECT_STREQ(check.GetCartridgeName(record).c_str(), c.name) << std::hex << c.code1 << "/" << c.code2;
    }
    // Numbered without gaps: one black, five colours, then no further entry.
    struct Key {
        const wchar_t* key;
        int present;
    } keys[] = {{L"BLACK00", 1}, {L"BLACK01", 0}, {L"COLOR04", 1}, {L"COLOR05", 0}};
    for (const Key& k : keys) {
        int32_t code1 = -1, code2 = -1;
        CStmString name;
        EXPECT_EQ(CInkInfoDlg::GetInfoFileCSICData(profile.c_str(), k.key, &code1, &code2, &name), k.present) << k.key;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowedAndWindowless, CartridgeChecks, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int32_t>& p) { return p.param ? "Window" : "NoWindow"; });

}  // namespace
