// Calls of the application's functions: arguments arrive in order, the stack pointer is where
// the convention leaves it (x86: a function of the other convention is measured, logged and
// put right), exceptions pass through, and the callback manager's deliveries keep one stack
// depth across thousands of calls, wrong-convention clients among them. The SDK's threads.
#include "station/sdk/QRMApplicationCall.h"
#include "station/sdk/QRMCallbackMgr.h"
#include "station/sdk/QRMThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

uintptr_t StackHere()
{
#if defined(__i386__)
    uintptr_t sp = 0;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    return sp;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

struct Arrived {
    void* first = nullptr;
    void* second = nullptr;
    uintptr_t stack = 0;
};
Arrived g_arrived;

// noinline: the stack pointer is read inside the application's function itself.
__attribute__((noinline)) void CALLBACK StdOne(void* a) { g_arrived = {a, nullptr, StackHere()}; }
__attribute__((noinline)) void __cdecl CdeclOne(void* a) { g_arrived = {a, nullptr, StackHere()}; }
__attribute__((noinline)) void CALLBACK StdTwo(void* a, void* b) { g_arrived = {a, b, StackHere()}; }
__attribute__((noinline)) void __cdecl CdeclTwo(void* a, void* b) { g_arrived = {a, b, StackHere()}; }
void CALLBACK StdThrows(void*) { throw std::runtime_error("from the application"); }

#if defined(__i386__)
constexpr bool kX86 = true;
#else
constexpr bool kX86 = false;
#endif

}  // namespace

TEST(ApplicationCall, ArgumentsArriveAndTheStackPointerIsMeasuredAndPutBack)
{
    int a = 0, b = 0;
    struct Case {
        const char* name;
        const void* function;
        QRMConvention declared;
        int count;
        ptrdiff_t movedOnX86;  // what a function of the other convention leaves
    };
    const Case cases[] = {
        {"stdcall one", reinterpret_cast<const void*>(&StdOne), QRMConvention::Stdcall, 1, 0},
        {"cdecl one", reinterpret_cast<const void*>(&CdeclOne), QRMConvention::Cdecl, 1, 0},
        {"stdcall two", reinterpret_cast<const void*>(&StdTwo), QRMConvention::Stdcall, 2, 0},
        {"cdecl two", reinterpret_cast<const void*>(&CdeclTwo), QRMConvention::Cdecl, 2, 0},
        {"cdecl registered as CALLBACK, one", reinterpret_cast<const void*>(&CdeclOne), QRMConvention::Stdcall, 1, -4},
        {"CALLBACK registered as cdecl, one", reinterpret_cast<const void*>(&StdOne), QRMConvention::Cdecl, 1, 4},
        {"cdecl registered as CALLBACK, two", reinterpret_cast<const void*>(&CdeclTwo), QRMConvention::Stdcall, 2, -8},
        {"CALLBACK registered as cdecl, two", reinterpret_cast<const void*>(&StdTwo), QRMConvention::Cdecl, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mismatch exists only on x86; on x64 the mismatched rows call a function of the
        // same convention.
        if (!kX86 && c.movedOnX86 != 0) continue;
        g_arrived = {};
        const uintptr_t before = StackHere();
        const ptrdiff_t moved = QRMCallApplication("test", c.function, c.declared, c.count, &a, c.count == 2 ? &b : nullptr);
        EXPECT_EQ(StackHere(), before) << "the caller's stack pointer is back in place";
        EXPECT_EQ(moved, c.movedOnX86);
        EXPECT_EQ(g_arrived.first, &a);
        EXPECT_EQ(g_arrived.second, c.count == 2 ? &b : nullptr);
    }
    EXPECT_EQ(QRMCallApplication("none", nullptr, QRMConvention::Stdcall, 1, &a), 0) << "no function: nothing called";
}

TEST(ApplicationCall, AThousandCallsOfEachKindLeaveTheStackWhereItWas)
{
    int record = 0;
    const uintptr_t before = StackHere();
    std::set<uintptr_t> inside[4];
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(QRMCallStdcall("one", &StdOne, static_cast<void*>(&record)), 0);
        inside[0].insert(g_arrived.stack);
        EXPECT_EQ(QRMCallCdecl("one", &CdeclOne, static_cast<void*>(&record)), 0);
        inside[1].insert(g_arrived.stack);
        EXPECT_EQ(QRMCallApplication("two", reinterpret_cast<const void*>(&StdTwo), QRMConvention::Stdcall, 2, nullptr, &record), 0);
        inside[2].insert(g_arrived.stack);
        if (kX86) {  // a wrong client in between does not move the next call's frame
            EXPECT_EQ(QRMCallApplication("wrong", reinterpret_cast<const void*>(&CdeclTwo), QRMConvention::Stdcall, 2,
                                         nullptr, &record),
                      -8);
        }
        inside[3].insert(g_arrived.stack);
    }
    EXPECT_EQ(StackHere(), before);
    for (const auto& depths : inside) EXPECT_EQ(depths.size(), 1u) << "every call finds the stack at one place";
}

TEST(ApplicationCall, AnExceptionOfTheApplicationReachesTheSdksHandler)
{
    int record = 0;
    bool caught = false;
    try {
        QRMCallStdcall("throws", &StdThrows, static_cast<void*>(&record));
    } catch (const std::runtime_error& e) {
        caught = std::strcmp(e.what(), "from the application") == 0;
    }
    EXPECT_TRUE(caught);
    // And calls go on as before afterwards.
    EXPECT_EQ(QRMCallStdcall("one", &StdOne, static_cast<void*>(&record)), 0);
    EXPECT_EQ(g_arrived.first, &record);
}

namespace {
std::mutex g_depthLock;
std::map<int, std::set<uintptr_t>> g_depths;  // callback type -> stack pointers seen inside
std::atomic<int> g_delivered{0};
HANDLE g_release = nullptr;
void Seen(int type)
{
    const uintptr_t sp = StackHere();
    std::lock_guard<std::mutex> lock(g_depthLock);
    g_depths[type].insert(sp);
    ++g_delivered;
}
__attribute__((noinline)) void CALLBACK OnGate(void*) { WaitForSingleObject(g_release, 30000); }
__attribute__((noinline)) void CALLBACK OnOne(void*) { Seen(1); }
__attribute__((noinline)) void CALLBACK OnState(void*, void*) { Seen(5); }
__attribute__((noinline)) void __cdecl OnWrongConvention(void*) { Seen(0); }
}  // namespace

TEST(ApplicationCall, ManagerDeliveriesOfEveryTypeKeepOneStackDepthOnTheirThread)
{
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_depths.clear();
    g_delivered = 0;
    int total = 0;
    {
        CQRMCallbackMgr mgr;
        // The first delivery holds the thread until everything is queued: all of them then run
        // on that one thread, one after another.
        ASSERT_TRUE(mgr.AddCallback(CQRMCallbackInfo(1, reinterpret_cast<void*>(&OnGate), nullptr, nullptr), TYPE_EVENT,
                                    MakeCallbackRecord(96)));
        const CQRMCallbackInfo one(1, reinterpret_cast<void*>(&OnOne), nullptr, nullptr);
        const CQRMCallbackInfo state(1, reinterpret_cast<void*>(&OnState), nullptr, nullptr);
        // A client that registered a cdecl function for a CALLBACK type.
        const CQRMCallbackInfo wrong(2, reinterpret_cast<void*>(&OnWrongConvention), nullptr, nullptr);
        for (int i = 0; i < 200; ++i) {  // 800 one-argument deliveries and 200 change-state ones
            for (int32_t type : {TYPE_EVENT, TYPE_FINISH_PRINT, TYPE_FINISH_MAINTENANCE, TYPE_FINISH_INITIALIZE}) {
                ASSERT_TRUE(mgr.AddCallback(one, type, MakeCallbackRecord(96)));
                ++total;
            }
            ASSERT_TRUE(mgr.AddCallback(state, TYPE_CHANGE_STATE, MakeCallbackRecord(48)));
            ++total;
            if (i % 20 == 0) {
                ASSERT_TRUE(mgr.AddCallback(wrong, TYPE_EVENT, MakeCallbackRecord(96)));
                ++total;
            }
        }
        SetEvent(g_release);
        for (int i = 0; i < 30000 && g_delivered.load() < total; ++i) Sleep(1);
    }
    CloseHandle(g_release);
    g_release = nullptr;
    EXPECT_EQ(g_delivered.load(), total);
    EXPECT_EQ(g_depths[1].size(), 1u) << "the four one-argument types";
    EXPECT_EQ(g_depths[5].size(), 1u) << "change state";
    EXPECT_EQ(g_depths[0].size(), 1u) << "the wrongly declared client's calls too";
}

TEST(SdkThread, RunsItsBodyJoinsAndHoldsNoModuleInAProgram)
{
    EXPECT_EQ(CQRMThread::HeldModule(), nullptr) << "the SDK is linked into this program";
    std::atomic<DWORD> ran{0};
    bool current = true;
    CQRMThread thread([&] { ran = GetCurrentThreadId(); });
    EXPECT_TRUE(thread.joinable());
    current = thread.IsCurrent();
    const DWORD id = thread.Id();
    thread.join();
    EXPECT_FALSE(current);
    EXPECT_FALSE(thread.joinable());
    EXPECT_EQ(ran.load(), id);
    EXPECT_NE(ran.load(), GetCurrentThreadId());
    // A body that throws ends its thread only.
    CQRMThread throwing([] { throw 7; });
    throwing.join();
    CQRMThread moved = CQRMThread([&] { ran = 0; });
    moved.join();
    EXPECT_EQ(ran.load(), 0u);
}
