// The machine-control accessor against emulated printers behind queues of the Wine prefix:
// Dunmere loaded from the program's folder, the current settings and status of the printer,
// the nozzle-check request, a second queue on one accessor, requests without a printer.
#include "station/stationutil/ZULMCAccessor.h"

#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "station/machinecontrol/MCErrors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class MCAccessor : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_a = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 accessor A"));
        s_b = new kv470emu::EmuQueue(kv470emu::EmuQueue::UniqueName(L"KV470 accessor B"));
    }
    static void TearDownTestSuite() {
        delete s_a;
        delete s_b;
        s_a = s_b = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_a->Ok()) << std::string(s_a->Error().begin(), s_a->Error().end());
        ASSERT_TRUE(s_b->Ok());
        ASSERT_EQ(0, KvEmuReset(s_a->AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuReset(s_b->AnsiName().c_str()));
        ASSERT_EQ(0, KvEmuSetIdentity(s_a->AnsiName().c_str(), "SNA0000001", "USBA00000000000001"));
        ASSERT_EQ(0, KvEmuSetIdentity(s_b->AnsiName().c_str(), "SNB0000002", "USBB00000000000002"));
    }
    static inline kv470emu::EmuQueue* s_a = nullptr;
    static inline kv470emu::EmuQueue* s_b = nullptr;
};

TEST_F(MCAccessor, LibraryComesFromTheProgramFolder) {
    wchar_t path[MAX_PATH + 16] = {};
    ASSERT_TRUE(CMCAccessor::LibraryPath(path, MAX_PATH + 16));
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring expected(program);
    expected = expected.substr(0, expected.find_last_of(L'\\') + 1) + L"Dunmere.dll";
    EXPECT_EQ(expected, path);
    wchar_t tiny[8] = {};
    EXPECT_FALSE(CMCAccessor::LibraryPath(tiny, 8));
}

TEST_F(MCAccessor, CurrentSettingsStatusAndNozzleCheck) {
    CMCAccessor accessor;
    ASSERT_TRUE(accessor.Open(s_a->Name().c_str()));
    uint8_t settings[kMCCurrentSettingsSize] = {};
    ASSERT_EQ(MCERROR_NO_ERROR, accessor.GetPrinterID(settings));
    EXPECT_EQ(0, std::memcmp(settings, "SNA0000001", 10));
    EXPECT_EQ(0, std::memcmp(settings + 10, "USBA00000000000001", 18));
    EXPECT_NE(0, settings[56]) << "the emulator's buzzer is on";

    ASSERT_EQ(0, KvEmuSetState(s_a->AnsiName().c_str(), KVEMU_POWERSAVE));
    uint8_t status[kMCStatusRecordSize] = {};
    ASSERT_EQ(MCERROR_NO_ERROR, accessor.GetStatus(status));
    uint32_t state = 0;
    std::memcpy(&state, status + 4, 4);
    EXPECT_EQ(8u, state) << "power save";

    const uint32_t before = KvEmuCommandCount(s_a->AnsiName().c_str());
    EXPECT_TRUE(accessor.PeriodicNozzleCheckOn());
    EXPECT_GT(KvEmuCommandCount(s_a->AnsiName().c_str()), before);

    // A second queue on the same accessor: the first instance goes first.
    ASSERT_TRUE(accessor.Open(s_b->Name().c_str()));
    ASSERT_EQ(MCERROR_NO_ERROR, accessor.GetPrinterID(settings));
    EXPECT_EQ(0, std::memcmp(settings, "SNB0000002", 10));
}

TEST_F(MCAccessor, RequestsWithoutAPrinterAndAnUnreachableOne) {
    CMCAccessor accessor;
    uint8_t settings[kMCCurrentSettingsSize] = {};
    EXPECT_EQ(kMCAccessorNotOpen, accessor.GetPrinterID(settings));
    uint8_t status[kMCStatusRecordSize] = {};
    EXPECT_EQ(kMCAccessorNotOpen, accessor.GetStatus(status));
    EXPECT_FALSE(accessor.PeriodicNozzleCheckOn());
    EXPECT_FALSE(accessor.Open(nullptr));

    // The printer does not answer: the status request fails and the buffer keeps its zeros.
    ASSERT_TRUE(accessor.Open(s_a->Name().c_str()));
    ASSERT_EQ(0, KvEmuQueueFault(s_a->AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    EXPECT_NE(MCERROR_NO_ERROR, accessor.GetStatus(status));
    EXPECT_EQ(0, status[0]);
    KvEmuClearFaults(s_a->AnsiName().c_str());
}

}  // namespace
