// The library binding and the channel, against an emulated printer behind a real queue.
#include "layers/driverinstall/driver_install.h"
#include "layers/printer/kv470emu_control.h"
#include "printer_fixture.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/PrinterBidi.h"
#include "station/machinecontrol/RyxapiIF.h"

#include <gtest/gtest.h>
#include <winspool.h>

namespace {
class Channel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_queue = new TestPrinterQueue(L"KV470 channel");
        ASSERT_TRUE(s_queue->Ok()) << std::string(s_queue->Error().begin(), s_queue->Error().end());
    }
    static void TearDownTestSuite()
    {
        delete s_queue;
        s_queue = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(0, KvEmuReset(Printer()));
        ASSERT_EQ(MCERROR_NO_ERROR, m_bidi.Initialize(s_queue->Name().c_str()));
    }
    static const char* Printer()
    {
        static std::string name;
        name = s_queue->AnsiName();
        return name.c_str();
    }
    int Exchange(uint32_t kind, const CMCByte& command, CMCByte& reply)
    {
        uint32_t handle = 0;
        int raw = 0;
        int result = m_bidi.Open(kind, handle, raw);
        if (result != MCERROR_NO_ERROR) return result;
        result = m_bidi.Send(handle, command, raw);
        if (result == MCERROR_NO_ERROR) result = m_bidi.Receive(handle, reply, raw, 4000);
        m_bidi.Close(handle);
        return result;
    }
    static TestPrinterQueue* s_queue;
    CPrinterBidi m_bidi;
};
TestPrinterQueue* Channel::s_queue = nullptr;

const CMCByte kSt = CMCByte::FromHex("7374010001");
}  // namespace

TEST_F(Channel, ExchangesWithTheEmulatedPrinter)
{
    CMCByte reply;
    ASSERT_EQ(MCERROR_NO_ERROR, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    EXPECT_EQ("@BDC ST2\r\n", std::string(reply.Bytes().begin(), reply.Bytes().begin() + 10));
    int raw = 0;
    EXPECT_EQ(MCERROR_NO_ERROR, m_bidi.GetAvailableChannel(const_cast<char*>(Printer()), KVEMU_CHANNEL_D4, raw));
    EXPECT_EQ(MCERROR_NO_CHANNEL, m_bidi.GetAvailableChannel(const_cast<char*>(Printer()), 0x12345678, raw));
    EXPECT_EQ(0u, m_bidi.OpenChannelCount());
    EXPECT_EQ(0u, KvEmuOpenChannels(Printer()));
    EXPECT_EQ(MCERROR_NO_ERROR, m_bidi.Close(0));
}

TEST_F(Channel, LibraryResultsMapToMachineControlResults)
{
    const struct {
        int library;
        int expected;
    } cases[] = {{-30, MCERROR_INVALID_PRINTER}, {-6, MCERROR_INVALID_PRINTER}, {-16, MCERROR_RETRY},
                 {-15, MCERROR_ARGUMENT},        {-13, MCERROR_NOT_INITIALIZED}, {-9, MCERROR_LIBRARY},
                 {-7, MCERROR_PRINTER_ERROR},    {-5, MCERROR_NO_CHANNEL},       {-3, MCERROR_NO_CHANNEL},
                 {-4, MCERROR_OTHER},            {-17, MCERROR_OTHER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        EXPECT_EQ(c.expected, CPrinterBidi::RYXAPIResult2MC_ERROR(c.library));
        // The same result from the library's send reaches the caller mapped.
        ASSERT_EQ(0, KvEmuQueueFault(Printer(), KVEMU_FAULT_RESULT, 1, c.library, KVEMU_FN_SEND, 0));
        CMCByte reply;
        EXPECT_EQ(c.expected, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    }
    EXPECT_EQ(MCERROR_NO_ERROR, CPrinterBidi::RYXAPIResult2MC_ERROR(5));
}

TEST_F(Channel, EveryInjectedFault)
{
    CMCByte reply = CMCByte::FromHex("AA");
    KvEmuQueueFault(Printer(), KVEMU_FAULT_NO_REPLY, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_NO_ERROR, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    EXPECT_EQ(CMCByte::FromHex("AA"), reply);  // no reply: the buffer keeps what it held
    KvEmuQueueFault(Printer(), KVEMU_FAULT_TIMEOUT, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_RETRY, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    KvEmuQueueFault(Printer(), KVEMU_FAULT_TRUNCATED, 1, 5, 0, 0);
    EXPECT_EQ(MCERROR_NO_ERROR, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    EXPECT_EQ(5u, reply.GetSize());
    KvEmuQueueFault(Printer(), KVEMU_FAULT_DISCONNECTED, 1, 0, 0, 0);
    EXPECT_EQ(MCERROR_NO_CHANNEL, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    KvEmuQueueFault(Printer(), KVEMU_FAULT_RESULT, 1, -17, KVEMU_FN_RECEIVE, 0);
    EXPECT_EQ(MCERROR_OTHER, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    KvEmuQueueFault(Printer(), KVEMU_FAULT_RESULT, 1, -9, KVEMU_FN_OPEN, 0);
    EXPECT_EQ(MCERROR_LIBRARY, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    // A short send is logged and counts as success.
    KvEmuQueueFault(Printer(), KVEMU_FAULT_SHORT_SEND, 1, 2, 0, 0);
    EXPECT_EQ(MCERROR_NO_ERROR, Exchange(KVEMU_CHANNEL_D4, kSt, reply));
    EXPECT_EQ(0u, KvEmuOpenChannels(Printer()));
}

TEST_F(Channel, FinalizeClosesWhatIsStillOpen)
{
    uint32_t a = 0, b = 0;
    int raw = 0;
    ASSERT_EQ(MCERROR_NO_ERROR, m_bidi.Open(KVEMU_CHANNEL_D4, a, raw));
    ASSERT_EQ(MCERROR_NO_ERROR, m_bidi.Open(KVEMU_CHANNEL_REMOTE, b, raw));
    EXPECT_EQ(2u, KvEmuOpenChannels(Printer()));
    m_bidi.Finalize();
    EXPECT_EQ(0u, KvEmuOpenChannels(Printer()));
    EXPECT_FALSE(m_bidi.IsInitialized());
    EXPECT_EQ(MCERROR_NOT_INITIALIZED, m_bidi.Open(KVEMU_CHANNEL_D4, a, raw));
}

TEST_F(Channel, LibraryIsFoundOnlyAsAFileOfTheDriverDirectory)
{
    std::wstring path;
    ASSERT_EQ(RYXAPI_EXCEPTION_NOERROR, CRyxapiIF::LibraryPath(s_queue->Name().c_str(), path));
    EXPECT_NE(std::wstring::npos, path.find(L"KV470RYX.dll"));
    // Two channels of the queue share one binding of the file.
    std::shared_ptr<IRyxapiIF> first, second;
    ASSERT_EQ(0, CRyxapiIF::Load(s_queue->Name().c_str(), first));
    ASSERT_EQ(0, CRyxapiIF::Load(s_queue->Name().c_str(), second));
    EXPECT_EQ(first.get(), second.get());

    for (const wchar_t* bad : {L"..\\KV470RYX.dll", L"C:\\windows\\system32\\KV470RYX.dll", L"sub/KV470RYX.dll",
                               L"KV470RYX.dll:stream"}) {
        ASSERT_TRUE(s_queue->SetData(L"RYXAPIB6Name", bad));
        EXPECT_EQ(RYXAPI_EXCEPTION_NOT_LOADED, CRyxapiIF::LibraryPath(s_queue->Name().c_str(), path));
        CPrinterBidi other;
        EXPECT_EQ(MCERROR_NO_RESOURCE, other.Initialize(s_queue->Name().c_str()));
        EXPECT_FALSE(other.IsInitialized());
    }
    ASSERT_TRUE(s_queue->SetData(L"RYXAPIB6Name", L"KV470RYX.dll"));
    // The names are read in order B6, B4, plain; the first that exists wins.
    TestPrinterQueue b4(L"KV470 names b4", L"");
    ASSERT_TRUE(b4.Ok());
    ASSERT_TRUE(b4.SetData(L"RYXAPIBName", L"missing.dll"));
    ASSERT_TRUE(b4.SetData(L"RYXAPIB4Name", L"KV470RYX.dll"));
    EXPECT_EQ(RYXAPI_EXCEPTION_NOERROR, CRyxapiIF::LibraryPath(b4.Name().c_str(), path));
    TestPrinterQueue plain(L"KV470 names plain", L"");
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(RYXAPI_EXCEPTION_NOT_LOADED, CRyxapiIF::LibraryPath(plain.Name().c_str(), path));
    ASSERT_TRUE(plain.SetData(L"RYXAPIBName", L"missing.dll"));
    EXPECT_EQ(RYXAPI_EXCEPTION_NOERROR, CRyxapiIF::LibraryPath(plain.Name().c_str(), path));
    CPrinterBidi missing;
    EXPECT_EQ(MCERROR_NO_RESOURCE, missing.Initialize(plain.Name().c_str()));
    EXPECT_EQ(RYXAPI_EXCEPTION_NOT_LOADED, CRyxapiIF::LibraryPath(L"no such queue", path));
}

TEST(ChannelBinding, ALibraryWithoutAllFunctionsIsRefusedAndItsSlotsAnswerNotBound)
{
    TestPrinterQueue queue(L"KV470 partial", L"KV470RYXPART.dll");
    ASSERT_TRUE(queue.Ok());
    // The incomplete library goes beside the emulator library, into the driver's folder.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring source(program);
    source = source.substr(0, source.find_last_of(L"\\/") + 1) + L"KV470RYXPART.dll";
    wchar_t directory[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                           sizeof(directory), &needed));
    const std::wstring target = std::wstring(directory) + L"\\3\\KV470RYXPART.dll";
    ASSERT_TRUE(kv::layers::InstallFile(source, target));
    std::wstring path;
    ASSERT_EQ(RYXAPI_EXCEPTION_NOERROR, CRyxapiIF::LibraryPath(queue.Name().c_str(), path));
    std::shared_ptr<IRyxapiIF> binding;
    EXPECT_EQ(RYXAPI_EXCEPTION_FUNCTION_MISSING, CRyxapiIF::Load(queue.Name().c_str(), binding));
    ASSERT_NE(nullptr, binding);
    // The functions before the first missing one are bound, the others answer "not bound",
    // which the channel never takes for success.
    const std::string name = queue.AnsiName();
    const int handle = binding->RyxOpenChannel(1, name.c_str(), KVEMU_CHANNEL_D4);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(RYXER_NOT_BOUND, binding->RyxSetOption(0, 0, nullptr));
    EXPECT_EQ(RYXER_NOT_BOUND, binding->RyxSend(static_cast<uint32_t>(handle), "st", 2));
    uint32_t size = 0;
    EXPECT_EQ(RYXER_NOT_BOUND, binding->RyxReceive(static_cast<uint32_t>(handle), nullptr, &size, 4000));
    EXPECT_GT(0, RYXER_NOT_BOUND);
    EXPECT_NE(MCERROR_NO_ERROR, CPrinterBidi::RYXAPIResult2MC_ERROR(RYXER_NOT_BOUND));
    EXPECT_GE(binding->RyxCloseChannel(static_cast<uint32_t>(handle)), 0);
    EXPECT_EQ(2, binding->Spare1(0, nullptr, nullptr, nullptr));
    // Loading again gives the same binding, still incomplete.
    std::shared_ptr<IRyxapiIF> again;
    EXPECT_EQ(RYXAPI_EXCEPTION_FUNCTION_MISSING, CRyxapiIF::Load(queue.Name().c_str(), again));
    EXPECT_EQ(binding.get(), again.get());
    CPrinterBidi bidi;
    EXPECT_EQ(MCERROR_NO_RESOURCE, bidi.Initialize(queue.Name().c_str()));
    EXPECT_FALSE(bidi.IsInitialized());
    bidi.Finalize();  // nothing left to do
}
