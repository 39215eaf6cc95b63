// The exports the cartridge checks complete, through Tellvane loaded by its path: the genuine
// flag of PrGetPrinterStatus2/3 (0, 1, 2) and PrGetGenuineCartridge's ink count and mask, from
// the logo flags of the reply or, without them, from the chips (format II) on the stepped clock.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/platformemu/platformemu_control.h"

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
    SteppedCall([&] { result = TV_EXPORT(PrGetInkStatus)(Name(), 1, nullptr, &record, &recordSize); });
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
        if (c.record) EXPECT_EQ(record.dwInkSize, c.inkRoomAfter);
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
    SteppedCall([&] { result = TV_EXPORT(PrGetInkStatusEx)(Name(), 1, nullptr, &record, &recordSize); });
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
