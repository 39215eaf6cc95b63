// Callback delivery: order, one thread, the arguments of each type, pre- and post-process,
// removal by client, failures of the application's function, and calls back into the manager.
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMCallbackMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Seen {
    int tag;           // first 4 bytes of the record
    DWORD thread;
    bool nullFirst;    // TYPE_CHANGE_STATE: the first argument was null
};

std::mutex g_seenLock;
std::vector<Seen> g_seen;
HANDLE g_gate = nullptr;     // the application's function waits on it when set
HANDLE g_entered = nullptr;  // set when the application's function is first entered

int Tag(void* record)
{
    int tag = 0;
    std::memcpy(&tag, record, sizeof(tag));
    return tag;
}

void Record(void* record, bool nullFirst)
{
    std::lock_guard<std::mutex> lock(g_seenLock);
    g_seen.push_back({Tag(record), GetCurrentThreadId(), nullFirst});
}

void CALLBACK OnRecord(void* record)
{
    if (g_entered) SetEvent(g_entered);
    if (g_gate) WaitForSingleObject(g_gate, 30000);
    Record(record, false);
}

void CALLBACK OnChangeState(void* first, void* record) { Record(record, first == nullptr); }

void CALLBACK Throws(void*) { throw 42; }

QRMCallbackRecord Tagged(int tag)
{
    QRMCallbackRecord r = MakeCallbackRecord(48);
    std::memcpy(r.get(), &tag, sizeof(tag));
    return r;
}

class CallbackMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(g_seenLock);
        g_seen.clear();
    }
    void TearDown() override {
        for (HANDLE* event : {&g_gate, &g_entered}) {
            if (*event) {
                CloseHandle(*event);
                *event = nullptr;
            }
        }
    }
    // Waits (real time, bounded) until n callbacks were seen and the thread ended.
    std::vector<Seen> WaitFor(size_t n) {
        for (int i = 0; i < 3000; ++i) {
            {
                std::lock_guard<std::mutex> lock(g_seenLock);
                if (g_seen.size() >= n && !m_mgr.Running()) return g_seen;
            }
            Sleep(1);
        }
        std::lock_guard<std::mutex> lock(g_seenLock);
        return g_seen;
    }
    CQRMCallbackMgr m_mgr;
};

TEST_F(CallbackMgrTest, CallbacksFromThreeThreadsArriveInQueueOrderOnOneThread) {
    g_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const CQRMCallbackInfo info(1, reinterpret_cast<void*>(OnRecord), nullptr, nullptr);
    ASSERT_TRUE(m_mgr.AddCallback(info, TYPE_EVENT, Tagged(0)));
    // The first callback blocks the application's function (once it has been taken from the
    // queue); three threads queue one each, in turn.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_entered, 30000));
    for (int tag = 1; tag <= 3; ++tag) {
        std::thread([&, tag] { m_mgr.AddCallback(info, TYPE_FINISH_PRINT, Tagged(tag)); }).join();
    }
    EXPECT_EQ(m_mgr.QueuedCount(), 3u);
    SetEvent(g_gate);
    const auto seen = WaitFor(4);
    ASSERT_EQ(seen.size(), 4u);
    std::set<DWORD> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].tag, static_cast<int>(i));
        threads.insert(seen[i].thread);
    }
    EXPECT_EQ(threads.size(), 1u) << "one delivery thread";
    EXPECT_NE(*threads.begin(), GetCurrentThreadId());
    EXPECT_FALSE(m_mgr.Running()) << "the thread ends when the queue is empty";
}

TEST_F(CallbackMgrTest, ChangeStateGetsANullFirstArgumentAndTheRecordSecond) {
    const CQRMCallbackInfo state(1, reinterpret_cast<void*>(OnChangeState), nullptr, nullptr);
    ASSERT_TRUE(m_mgr.AddCallback(state, TYPE_CHANGE_STATE, Tagged(77)));
    const auto seen = WaitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 77);
    EXPECT_TRUE(seen[0].nullFirst);
}

TEST_F(CallbackMgrTest, NullFunctionStillRunsPreAndPostProcess) {
    std::vector<std::string> steps;
    std::mutex stepsLock;
    auto step = [&](const char* name) {
        return [&, name](void* record) {
            std::lock_guard<std::mutex> lock(stepsLock);
            steps.push_back(std::string(name) + std::to_string(Tag(record)));
        };
    };
    const CQRMCallbackInfo info(5, nullptr, step("pre"), step("post"));
    ASSERT_TRUE(m_mgr.AddCallback(info, TYPE_FINISH_MAINTENANCE, Tagged(9)));
    WaitFor(0);
    for (int i = 0; i < 3000 && m_mgr.Running(); ++i) Sleep(1);
    std::lock_guard<std::mutex> lock(stepsLock);
    EXPECT_EQ(steps, (std::vector<std::string>{"pre9", "post9"}));
}

TEST_F(CallbackMgrTest, DelCallbackRemovesOneClientsEntriesAndGivesBackFinishedOperations) {
    g_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> released{0};
    auto post = [&](void*) { ++released; };
    const CQRMCallbackInfo client1(1, reinterpret_cast<void*>(OnRecord), nullptr, post);
    const CQRMCallbackInfo client2(2, reinterpret_cast<void*>(OnRecord), nullptr, post);
    ASSERT_TRUE(m_mgr.AddCallback(client1, TYPE_EVENT, Tagged(0)));  // taken out, blocked
    for (int i = 0; i < 200 && m_mgr.QueuedCount() != 0; ++i) Sleep(1);
    m_mgr.AddCallback(client1, TYPE_FINISH_MAINTENANCE, Tagged(1));
    m_mgr.AddCallback(client2, TYPE_EVENT, Tagged(2));
    m_mgr.AddCallback(client1, TYPE_EVENT, Tagged(3));
    m_mgr.AddCallback(client1, TYPE_FINISH_INITIALIZE, Tagged(4));
    m_mgr.AddCallback(client2, TYPE_FINISH_PRINT, Tagged(5));
    m_mgr.DelCallback(1);
    EXPECT_EQ(released.load(), 2) << "the finished maintenance and initialisation give back their hold";
    EXPECT_EQ(m_mgr.QueuedCount(), 2u);
    SetEvent(g_gate);
    const auto seen = WaitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].tag, 0) << "an entry already taken out still runs";
    EXPECT_EQ(seen[1].tag, 2);
    EXPECT_EQ(seen[2].tag, 5);

    m_mgr.AddCallback(client2, TYPE_EVENT, Tagged(6));
    m_mgr.DelCallback(0);
    EXPECT_EQ(m_mgr.QueuedCount(), 0u);
}

TEST_F(CallbackMgrTest, AThrowingFunctionDoesNotStopDelivery) {
    std::atomic<int> posts{0};
    const CQRMCallbackInfo bad(1, reinterpret_cast<void*>(Throws), nullptr, [&](void*) { ++posts; });
    const CQRMCallbackInfo good(1, reinterpret_cast<void*>(OnRecord), nullptr, nullptr);
    m_mgr.AddCallback(bad, TYPE_FINISH_PRINT, Tagged(1));
    m_mgr.AddCallback(good, TYPE_EVENT, Tagged(2));
    const auto seen = WaitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 2);
    EXPECT_EQ(posts.load(), 1) << "the post-process still runs";
}

CQRMCallbackMgr* g_reentrant = nullptr;
void CALLBACK QueuesAnother(void* record)
{
    Record(record, false);
    if (Tag(record) < 3) {
        const CQRMCallbackInfo again(1, reinterpret_cast<void*>(QueuesAnother), nullptr, nullptr);
        g_reentrant->AddCallback(again, TYPE_EVENT, Tagged(Tag(record) + 1));
        g_reentrant->DelCallback(99);
    }
}

TEST_F(CallbackMgrTest, AFunctionThatCallsTheManagerDoesNotDeadlock) {
    g_reentrant = &m_mgr;
    const CQRMCallbackInfo info(1, reinterpret_cast<void*>(QueuesAnother), nullptr, nullptr);
    m_mgr.AddCallback(info, TYPE_EVENT, Tagged(1));
    const auto seen = WaitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].tag, 3);
}

TEST_F(CallbackMgrTest, DestroyingTheManagerWaitsForItsThread) {
    g_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> destroyed{false};
    auto mgr = std::make_unique<CQRMCallbackMgr>();
    const CQRMCallbackInfo info(1, reinterpret_cast<void*>(OnRecord), nullptr, nullptr);
    mgr->AddCallback(info, TYPE_EVENT, Tagged(1));
    mgr->AddCallback(info, TYPE_EVENT, Tagged(2));
    for (int i = 0; i < 3000 && mgr->QueuedCount() != 1; ++i) Sleep(1);  // the first is running
    ASSERT_EQ(mgr->QueuedCount(), 1u);
    CQRMCallbackMgr* const running = mgr.get();
    std::thread killer([&] {
        mgr.reset();
        destroyed = true;
    });
    // The destructor has begun once it has dropped the queued callback; it then waits for the
    // running one.
    for (int i = 0; i < 3000 && running->QueuedCount() != 0; ++i) Sleep(1);
    EXPECT_EQ(running->QueuedCount(), 0u);
    Sleep(20);
    EXPECT_FALSE(destroyed.load()) << "the destructor waits while a callback runs";
    SetEvent(g_gate);
    killer.join();
    std::lock_guard<std::mutex> lock(g_seenLock);
    ASSERT_EQ(g_seen.size(), 1u) << "the queued second callback is dropped, the running one finishes";
    EXPECT_EQ(g_seen[0].tag, 1);
}

// A record reaches the application's function through the public record type.
uint32_t g_maintenanceId = 0;
void* g_target = nullptr;
void CALLBACK OnMaintenance(QRMFinishMaintenanceCallbackData* data)
{
    g_maintenanceId = data->MaintenanceID;
    g_target = data->ResultTarget;
}

TEST_F(CallbackMgrTest, PublicRecordsArriveWithTheirFields) {
    int target = 0;
    QRMCallbackRecord record = MakeCallbackRecord(sizeof(QRMFinishMaintenanceCallbackData));
    auto* data = reinterpret_cast<QRMFinishMaintenanceCallbackData*>(record.get());
    data->Handle = reinterpret_cast<void*>(static_cast<uintptr_t>(3));
    data->MaintenanceID = 101;
    data->Result = 1;
    data->ResultTarget = &target;
    const CQRMCallbackInfo info(3, reinterpret_cast<void*>(OnMaintenance), nullptr, nullptr);
    ASSERT_TRUE(m_mgr.AddCallback(info, TYPE_FINISH_MAINTENANCE, std::move(record)));
    for (int i = 0; i < 3000 && (m_mgr.Running() || g_maintenanceId == 0); ++i) Sleep(1);
    EXPECT_EQ(g_maintenanceId, 101u);
    EXPECT_EQ(g_target, &target);
}

}  // namespace
