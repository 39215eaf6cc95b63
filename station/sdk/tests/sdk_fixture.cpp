#include "station/sdk/tests/sdk_fixture.h"

#include "layers/printer/emu_memory.h"
#include "layers/printer/firmware/firmware_image.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/machinecontrol/requests/HIDInfo.h"
#include "station/sdk/QRMErrors.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace sdktest {

void WriteFirmware(const char* version, size_t length)
{
    // Making an image (its payload and checksum) costs tens of milliseconds under Wine and every
    // fixture set-up writes one: each version is made once per program.
    static std::map<std::string, std::string> made;
    auto at = made.find(version);
    if (at == made.end()) {
        const auto image = kv470emu::firmware::MakeImage(version, kv470emu::firmware::kMinimumLength + 64);
        at = made.emplace(version, std::string(image.begin(), image.end())).first;
    }
    const std::string& image = at->second;
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\firmware\\KV470FW.bin",
                          length != 0 && length < image.size() ? image.substr(0, length) : image);
}
namespace {
std::mutex g_lock;
std::vector<Delivered> g_delivered;
std::function<void()> g_initializeHook;  // under g_lock

uint32_t HandleOf(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

template <class Record>
void Keep(int type, const Record* d, bool nullFirst = true)
{
    Delivered x;
    x.type = type;
    x.handle = HandleOf(d->Handle);
    x.record.assign(reinterpret_cast<const uint8_t*>(d), reinterpret_cast<const uint8_t*>(d) + sizeof(Record));
    x.nullFirst = nullFirst;
    x.thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_lock);
    g_delivered.push_back(std::move(x));
}
}  // namespace

uint32_t Delivered::U32(size_t offset) const
{
    uint32_t v = 0;
    if (offset + 4 <= record.size()) std::memcpy(&v, record.data() + offset, 4);
    return v;
}
uint32_t Delivered::EventCode() const { return U32(offsetof(QRMEventCallbackData, EventCode)); }
uint32_t Delivered::Occurred() const { return U32(offsetof(QRMEventCallbackData, IsEventOccurred)); }
uint32_t Delivered::MaintenanceID() const { return U32(offsetof(QRMFinishMaintenanceCallbackData, MaintenanceID)); }
uint32_t Delivered::Result() const
{
    return type == TYPE_FINISH_INITIALIZE ? U32(offsetof(QRMFinishInitializeCallbackData, Result))
                                          : U32(offsetof(QRMFinishMaintenanceCallbackData, Result));
}
uint32_t Delivered::InitializeFlag() const { return U32(offsetof(QRMFinishInitializeCallbackData, InitializeFlag)); }
void* Delivered::ResultTarget() const
{
    void* p = nullptr;
    std::memcpy(&p, record.data() + offsetof(QRMFinishMaintenanceCallbackData, ResultTarget), sizeof(p));
    return p;
}

std::vector<Delivered> TakeDelivered()
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<Delivered> out;
    out.swap(g_delivered);
    return out;
}
void ClearDelivered() { TakeDelivered(); }

void CALLBACK OnEvent(QRMEventCallbackData* d) { Keep(TYPE_EVENT, d); }
void CALLBACK OnPrint(QRMFinishPrintCallbackData* d) { Keep(TYPE_FINISH_PRINT, d); }
void CALLBACK OnMaintenance(QRMFinishMaintenanceCallbackData* d) { Keep(TYPE_FINISH_MAINTENANCE, d); }
void SetInitializeHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_initializeHook = std::move(hook);
}

void CALLBACK OnInitialize(QRMFinishInitializeCallbackData* d)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        hook = g_initializeHook;
    }
    if (hook) hook();
    Keep(TYPE_FINISH_INITIALIZE, d);
}
void CALLBACK OnChangeState(void* first, QRMChangeStateCallbackData* d) { Keep(TYPE_CHANGE_STATE, d, first == nullptr); }

std::string Fixture(const char* name)
{
    std::ifstream in(std::string(KV_SDK_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Pattern(const char* name)
{
    // Read once per program: every fixture set-up installs the three patterns.
    static std::map<std::string, std::string> read;
    auto at = read.find(name);
    if (at == read.end()) {
        std::ifstream in(std::string(KV_PATTERNS_DIR) + "/" + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) return bytes;  // not kept: the caller reports the missing file
        at = read.emplace(name, std::move(bytes)).first;
    }
    return at->second;
}

std::wstring SdkPrinter::DataPath(const std::wstring& relative) const
{
    return kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\" + relative;
}

void SdkPrinter::SetUp()
{
    ASSERT_TRUE(m_queue.Ok());
    ZULSetFolderRootForTests(kvtest::TestFolder());
    std::string modules = Fixture("ZULModules.xml");
    ASSERT_FALSE(modules.empty()) << "fixtures at " << KV_SDK_FIXTURES;
    // The status-monitor-off guard of this process alone (test programs run side by side).
    const std::string guard = "STM-1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081";
    modules.replace(modules.find(guard), guard.size(), guard + "-" + std::to_string(GetCurrentProcessId()));
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", modules);
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\x64\\Ashgrove.dll.ini", Fixture("Ashgrove.dll.ini"));
    // The firmware image: newer than the emulator's "KV10.00".
    WriteFirmware("KV10.01");
    // The maintenance patterns as the build generated them.
    for (const char* pattern : {"NozzleCheck.prn", "GapAdjust.prn", "PfAdjust.prn"}) {
        const std::string job = Pattern(pattern);
        ASSERT_FALSE(job.empty()) << pattern << " at " << KV_PATTERNS_DIR;
        kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\maintenance\\" + std::wstring(pattern, pattern + std::strlen(pattern)),
                              job);
    }
    const std::string emu = Emu();
    KvEmuReset(emu.c_str());
    kv470emu::ResetMemory(emu.c_str());
    ASSERT_EQ(KvPeClockStep(2000000), KVPE_OK);
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    const CHIDInfo model;
    ASSERT_EQ(KvPePlugPrinter(m_queue.Name().c_str(), static_cast<WORD>(model.GetVendorId()),
                              static_cast<WORD>(model.GetProductId()), L"KV47000001SERIAL01"),
              KVPE_OK);
    // Cartridges and tank report values (no state letters), so cleanings may run.
    for (uint32_t slot = 0; slot < 6; ++slot) {
        static const uint8_t colors[6] = {0x05, 0x06, 0x03, 0x07, 0x01, 0x04};
        const KvEmuInk ink{colors[slot], 60, 60};
        KvEmuSetInk(emu.c_str(), slot, &ink);
    }
    KvEmuSetTank(emu.c_str(), 40);
    KvEmuSetWorkPolls(emu.c_str(), 2);
    ClearDelivered();
}

void SdkPrinter::TearDown()
{
    m_printer.reset();
    SetInitializeHook(nullptr);
    KvPeClockReal();
    ZULSetFolderRootForTests(L"");
}

void SdkPrinter::Open(uint32_t flags)
{
    try {
        m_printer = std::make_unique<CQRMPrinter>(m_queue.Name().c_str(), 0, &m_mgr, nullptr, flags);
    } catch (int code) {
        FAIL() << "open failed with " << code;
    }
    ASSERT_NO_FATAL_FAILURE(Register(1));
}

void SdkPrinter::Register(uint32_t handle, bool withEventFunction)
{
    const uint32_t before = m_printer->PollCount();
    m_printer->SetCallbackAddress(handle, withEventFunction ? OnEvent : nullptr, OnPrint, OnMaintenance, OnInitialize,
                                  OnChangeState);
    for (int i = 0; i < 5000 && m_printer->PollCount() == before && before == 0; ++i) Sleep(1);
    ASSERT_EQ(KvPeClockWaitIdle(5000), 0);
}

int SdkPrinter::StartMaintenance(uint32_t handle, int32_t id, const void* parameter, void* resultTarget)
{
    // The clock is still, so the threads it knows sleep now and stay asleep: one more is the waiter.
    const DWORD sleepers = KvPeClockSleepers();
    const int result = m_printer->PerformMaintenance(handle, id, parameter, resultTarget, false, false);
    if (result == QRMERROR_NO_ERROR && m_printer->RunningMaintenanceID() != -1) {
        EXPECT_EQ(KvPeClockWaitSleepers(sleepers + 1, 10000), 0) << "the waiter of maintenance " << id << " sleeps";
    }
    return result;
}

void SdkPrinter::Advance(uint64_t ms)
{
    EXPECT_EQ(KvPeClockAdvance(ms), 0);
    for (int round = 0; round < 3; ++round) {
        KvPeClockWaitIdle(5000);
        // An event the poll answered itself is reset on a thread of its own, which the clock
        // does not know: its callbacks (the answered event, a held request's end) follow it.
        for (int i = 0; i < 5000 && m_printer && m_printer->EventResetsRunning() != 0; ++i) Sleep(1);
        for (int i = 0; i < 5000 && (m_mgr.Running() || m_mgr.QueuedCount() != 0); ++i) Sleep(1);
    }
}

bool SdkPrinter::PollUntil(int type, int polls)
{
    // Threads the clock does not know yet (an initialisation sending its firmware job) run in
    // real time: a loaded machine gets more polls, up to 10 s.
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < polls * 10 && (i < polls || GetTickCount64() - start < 10000); ++i) {
        if (i >= polls) Sleep(5);
        for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
        for (const Delivered& d : m_seen) {
            if (d.type == type) return true;
        }
        Poll();
    }
    for (Delivered& d : TakeDelivered()) m_seen.push_back(std::move(d));
    for (const Delivered& d : m_seen) {
        if (d.type == type) return true;
    }
    return false;
}

int32_t SdkPrinter::State()
{
    int32_t state = -1;
    EXPECT_EQ(m_printer->GetStatus(&state), QRMERROR_NO_ERROR);
    return state;
}

bool SdkPrinter::ReceivedSince(uint32_t mark, const std::string& bytes) const
{
    const uint32_t count = KvEmuCommandCount(Emu().c_str());
    for (uint32_t i = mark; i < count; ++i) {
        KvEmuCommand c{};
        if (KvEmuGetCommand(Emu().c_str(), i, &c) != 0) continue;
        const std::string sent(reinterpret_cast<const char*>(c.bytes), c.size < 1000 ? c.size : 1000);
        if (sent.find(bytes) != std::string::npos) return true;
    }
    return false;
}

void SdkPrinter::ClearSpoolerJobs()
{
    KvPeJob job{};
    while (KvPeGetJob(m_queue.Name().c_str(), 0, &job) == KVPE_OK) {
        if (KvPeRemoveJob(job.id) != KVPE_OK) break;
    }
}

}  // namespace sdktest
