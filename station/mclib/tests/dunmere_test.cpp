// Dunmere as its clients see it: loaded by name, its six exports bound by name, a status
// request to an emulated printer and the release of the result buffer.
#include "layers/printer/kv470emu_control.h"
#include "printer_fixture.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Left incomplete on purpose: the tests only carry pointers to it between the exports and never
// call through it, so the interface's own header is not needed.
class IMachineCtrlIF;
using CreateInstanceFn = int (*)(const wchar_t*, IMachineCtrlIF**);
using DeleteInstanceFn = void (*)(IMachineCtrlIF*);
using CreateHandleFn = IMachineCtrlIF* (*)(const wchar_t*);
using RequestFn = int (*)(IMachineCtrlIF*, uint32_t, CMCVariant*, CMCVariant*);
using DeleteHandleFn = void (*)(IMachineCtrlIF*);
using DeleteBufferFn = void (*)(CMCVariant*);

// One printer queue serves the whole suite, while the library is loaded afresh and the emulator
// reset for each test. No test therefore depends on printer state that another one left behind.
class Dunmere : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_queue = new TestPrinterQueue(L"KV470 dunmere");
        ASSERT_TRUE(s_queue->Ok());
    }
    static void TearDownTestSuite()
    {
        delete s_queue;
        s_queue = nullptr;
    }
    void SetUp() override
    {
        m_library = LoadLibraryW(L"Dunmere.dll");
        ASSERT_NE(nullptr, m_library);
        // The casts are unchecked, so each function type above must match its export's signature
        // and calling convention. A mismatch would compile and fail only when called.
        m_createInstance = reinterpret_cast<CreateInstanceFn>(GetProcAddress(m_library, "MC_CreateInstance"));
        m_deleteInstance = reinterpret_cast<DeleteInstanceFn>(GetProcAddress(m_library, "MC_DeleteInstance"));
        m_createHandle = reinterpret_cast<CreateHandleFn>(GetProcAddress(m_library, "MC_CreateHandle"));
        m_request = reinterpret_cast<RequestFn>(GetProcAddress(m_library, "MC_Request"));
        m_deleteHandle = reinterpret_cast<DeleteHandleFn>(GetProcAddress(m_library, "MC_DeleteHandle"));
        m_deleteBuffer = reinterpret_cast<DeleteBufferFn>(GetProcAddress(m_library, "MC_DeleteBuffer"));
        // A name that was not found leaves a null pointer; stopping here keeps the test bodies
        // from calling through it.
        ASSERT_TRUE(m_createInstance && m_deleteInstance && m_createHandle && m_request && m_deleteHandle && m_deleteBuffer);
        const std::string name = s_queue->AnsiName();
        // The emulator is addressed by the queue's ANSI name, while the library's calls take the
        // wide one; both must name the same queue.
        ASSERT_EQ(0, KvEmuReset(name.c_str()));
    }
    void TearDown() override
    {
        // GoogleTest runs this even after a fatal failure in SetUp, so the module may be null. The
        // bound pointers are invalid from here on, and handles must be deleted earlier, because
        // their code lives in the library.
        if (m_library) FreeLibrary(m_library);
    }

    static inline TestPrinterQueue* s_queue = nullptr;
    HMODULE m_library = nullptr;
    CreateInstanceFn m_createInstance = nullptr;
    DeleteInstanceFn m_deleteInstance = nullptr;
    CreateHandleFn m_createHandle = nullptr;
    RequestFn m_request = nullptr;
    DeleteHandleFn m_deleteHandle = nullptr;
    DeleteBufferFn m_deleteBuffer = nullptr;
};

TEST_F(Dunmere, StatusThroughAHandle)
{
    IMachineCtrlIF* handle = m_createHandle(s_queue->Name().c_str());
    ASSERT_NE(nullptr, handle);
    CMCVariant in, out;
    ASSERT_EQ(MCERROR_NO_ERROR, m_request(handle, MC_REQ_ST_STATUS, &in, &out));
    EXPECT_EQ(static_cast<uint32_t>(MCTag_MC_PrtStatus), out.GetTag());
    EXPECT_EQ(444, out.GetElementSize());
    ASSERT_EQ(1, out.GetElementCount());
    ASSERT_NE(nullptr, out.GetData());
    EXPECT_EQ(1, out.GetData()[0]);                                 // state valid
    // Compares exactly ten bytes, 348 to 357 of the 444-byte record, so nothing is assumed about a
    // terminator after them.
    EXPECT_EQ(0, std::memcmp(out.GetData() + 348, "KV47000001", 10));  // serial number
    m_deleteBuffer(&out);
    EXPECT_EQ(nullptr, out.GetData());
    EXPECT_EQ(0, out.GetElementCount());
    EXPECT_EQ(0, out.GetElementSize());
    EXPECT_EQ(0, out.GetCapacity());
    // The value is usable for the next request.
    ASSERT_EQ(MCERROR_NO_ERROR, m_request(handle, MC_REQ_ST_STATUSCODE, &in, &out));
    // The same value went from an element size of 444 to 0 on release and now to 4, so nothing of
    // the earlier, larger result remains in its description.
    EXPECT_EQ(4, out.GetElementSize());
    m_deleteBuffer(&out);
    m_deleteHandle(handle);
}

TEST_F(Dunmere, InstanceAndNullArguments)
{
    IMachineCtrlIF* mc = nullptr;
    ASSERT_EQ(MCERROR_NO_ERROR, m_createInstance(s_queue->Name().c_str(), &mc));
    ASSERT_NE(nullptr, mc);
    m_deleteInstance(mc);
    EXPECT_EQ(MCERROR_ARGUMENT, m_createInstance(s_queue->Name().c_str(), nullptr));
    CMCVariant in, out;
    // MC_Request rejects the null handle before it touches either value, so out is still empty
    // when it is released below.
    EXPECT_EQ(MCERROR_ARGUMENT, m_request(nullptr, MC_REQ_ST_STATUS, &in, &out));
    m_deleteHandle(nullptr);
    m_deleteInstance(nullptr);
    m_deleteBuffer(&out);  // a value without a buffer
    EXPECT_EQ(nullptr, out.GetData());
    // A queue that does not exist still gives a handle; its requests fail.
    IMachineCtrlIF* missing = m_createHandle(L"KV470 dunmere no such queue");
    ASSERT_NE(nullptr, missing);
    EXPECT_NE(MCERROR_NO_ERROR, m_request(missing, MC_REQ_ST_STATUS, &in, &out));
    // A handle whose requests fail is still a real object and has to be deleted like any other.
    m_deleteHandle(missing);
}

}  // namespace
