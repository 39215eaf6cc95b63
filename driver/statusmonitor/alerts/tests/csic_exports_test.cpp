// The exports the cartridge checks complete, through Tellvane loaded by its path: the genuine
// flag of PrGetPrinterStatus2/3 (0, 1, 2) and PrGetGenuineCartridge's ink count and mask, from
// the logo flags of the reply or, without them, from the chips (format II) on the stepped clock.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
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

}  // namespace
