// The SDK lock across objects and real processes: named objects, the shared words, takeover of
// an ended holder.
#include "platform/handles.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMLock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises the lock through real named objects: several CQRMLock objects in this process, and a
// second process, started by Holder, that keeps one target until it is killed. ReadWords opens the
// shared mapping by name and shows owner and bits without going through a lock object. The process
// id in each printer name keeps test runs at the same time from sharing words. A test must check
// Ready before it relies on the other process holding anything.
std::wstring UniquePrinter(const wchar_t* base)
{
    return std::wstring(base) + L" " + std::to_wstring(GetCurrentProcessId());
}

// The holder program in a process of its own, holding one target of a printer.
class Holder {
public:
    Holder(const std::wstring& printer, uint32_t target) {
        const std::wstring eventName = L"Local\\KvSdkLockReady_" + std::to_wstring(GetCurrentProcessId());
        // Created before the process starts, because the holder program only opens the event and
        // gives up if it is missing. The name depends on this process alone, so construct one
        // Holder at a time.
        kv::platform::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self);
        // Keeps the trailing backslash, so the program name can be appended directly.
        folder.resize(folder.find_last_of(L'\\') + 1);
        // Printer names contain spaces and need the quotes to arrive as one argument.
        std::wstring command = L"\"" + folder + L"sdk_lock_holder.exe\" \"" + printer + L"\" " +
                               std::to_wstring(target) + L" " + eventName;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write to the command line, so it gets the string's own buffer. On
        // failure the object stays empty and not ready.
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        m_process.reset(pi.hProcess);
        CloseHandle(pi.hThread);
        m_id = pi.dwProcessId;
        // Waiting for the process as well ends the wait early when the holder exits without the
        // lock. That gives index 1, so m_ready stays false; only the event at index 0 counts.
        const HANDLE both[2] = {ready.get(), m_process.get()};
        m_ready = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
    }
    ~Holder() { Kill(); }
    bool Ready() const { return m_ready; }
    DWORD Id() const { return m_id; }
    // TerminateProcess only starts the ending, so the wait is needed before a test may expect the
    // process to count as ended. The reset makes the destructor's later call do nothing. m_id is
    // kept, so the words can still be compared with it afterwards.
    void Kill() {
        if (m_process) {
            TerminateProcess(m_process.get(), 9);
            WaitForSingleObject(m_process.get(), 30000);
            m_process.reset();
        }
    }

private:
    kv::platform::UniqueHandle m_process;
    DWORD m_id = 0;
    bool m_ready = false;
};

// The words as another process sees them, through the named mapping.
QRMLockWords ReadWords(const std::wstring& printer)
{
    kv::platform::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, QRMLockMappingName(printer).c_str()));
    // A mapping that does not exist gives all ones, which cannot be mistaken for free words (0,
    // 0).
    if (!mapping) return QRMLockWords{0xFFFFFFFF, 0xFFFFFFFF};
    kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(QRMLockWords)));
    // The words are copied out before the view and then the mapping are released.
    return *view.as<QRMLockWords>();
}

TEST(SdkLock, ObjectsAreNamedAfterMakerModelAndPrinter) {
    EXPECT_EQ(QRMLockMutexName(L"KV470 Studio"), L"Local\\Quintara_KV470_QRMSDKLockMutex_KV470 Studio");
    EXPECT_EQ(QRMLockMappingName(L"KV470 Studio"), L"Local\\Quintara_KV470_QRMSDKLockSharedMemory_KV470 Studio");
}

TEST(SdkLock, ObjectsOfOneProcessShareTheWordsAndAnotherPrinterIsApart) {
    const std::wstring printer = UniquePrinter(L"KV470 Lock A");
    CQRMLock first(printer.c_str()), second(printer.c_str()), other((printer + L" other").c_str());
    uint32_t bits = 0;
    EXPECT_EQ(first.CheckLock(15, &bits), QRM_LOCK_STATE_UNLOCKED);
    EXPECT_EQ(bits, 0u);
    ASSERT_EQ(first.Lock(QRM_LOCK_TARGET_PRINTING, &bits), QRMERROR_NO_ERROR);
    EXPECT_EQ(second.CheckLock(QRM_LOCK_TARGET_PRINTING, &bits), QRM_LOCK_STATE_OWNS_LOCK)
        << "the lock belongs to the process, not to the object";
    // The bits are reported on a refusal too: 4 is the printing target taken through the first
    // object.
    EXPECT_EQ(second.Lock(QRM_LOCK_TARGET_MAINTENANCE, &bits), QRMERROR_LOCKED);
    EXPECT_EQ(bits, 4u);
    EXPECT_EQ(other.Lock(QRM_LOCK_TARGET_MAINTENANCE, &bits), QRMERROR_NO_ERROR);
    EXPECT_EQ(bits, 2u);
    const QRMLockWords words = ReadWords(printer);
    EXPECT_EQ(words.owner, GetCurrentProcessId());
    EXPECT_EQ(words.bits, 4u);
    // Taken through one object and released through the other; with the last bit gone the owner
    // returns to 0.
    ASSERT_EQ(second.Unlock(QRM_LOCK_TARGET_PRINTING), QRMERROR_NO_ERROR);
    EXPECT_EQ(ReadWords(printer).owner, 0u);
    EXPECT_EQ(first.Unlock(static_cast<eTarget>(16)), QRMERROR_PARAMETER);
}

TEST(SdkLock, ClosingAnObjectFreesTheProcesssHold) {
    const std::wstring printer = UniquePrinter(L"KV470 Lock B");
    // With no object left the mapping would vanish and ReadWords would return all ones instead of
    // the freed words.
    CQRMLock keeper(printer.c_str());  // keeps the mapping alive
    {
        CQRMLock lock(printer.c_str());
        uint32_t bits = 0;
        ASSERT_EQ(lock.Lock(QRM_LOCK_TARGET_EXCLUSIVE, &bits), QRMERROR_NO_ERROR);
    }
    EXPECT_EQ(ReadWords(printer).owner, 0u);
    EXPECT_EQ(ReadWords(printer).bits, 0u);
}

TEST(SdkLock, AnotherProcessHoldsUntilKilledThenTheLockIsTakenOver) {
    const std::wstring printer = UniquePrinter(L"KV470 Lock C");
    // Opened before the holder starts and kept throughout, so the mapping and the holder's words
    // outlive the killed process.
    CQRMLock lock(printer.c_str());
    Holder holder(printer, QRM_LOCK_TARGET_PRINTING | 0);
    ASSERT_TRUE(holder.Ready());
    struct Row {
        uint32_t target;
        int result;
    };
    // Target 3 is not a valid target, yet it is answered with QRMERROR_LOCKED like the others,
    // because a live holder is looked at first.
    for (const Row& row : {Row{1, QRMERROR_LOCKED}, Row{2, QRMERROR_LOCKED}, Row{4, QRMERROR_LOCKED},
                           Row{8, QRMERROR_LOCKED}, Row{3, QRMERROR_LOCKED}}) {
        uint32_t bits = 0;
        EXPECT_EQ(lock.Lock(static_cast<eTarget>(row.target), &bits), row.result) << "target " << row.target;
        EXPECT_EQ(bits, 4u) << "the holder's bits";
    }
    uint32_t bits = 0;
    EXPECT_EQ(lock.CheckLock(15, &bits), QRM_LOCK_STATE_LOCKED_BY_OTHER);
    EXPECT_EQ(lock.Unlock(QRM_LOCK_TARGET_PRINTING), QRMERROR_NO_ERROR);
    EXPECT_EQ(ReadWords(printer).owner, holder.Id()) << "an unlock of another's hold changes nothing";

    holder.Kill();
    // CheckLock only reports that the lock could be had; it does not clear the ended holder's
    // words.
    EXPECT_EQ(lock.CheckLock(15, &bits), QRM_LOCK_STATE_UNLOCKED);
    EXPECT_EQ(ReadWords(printer).owner, holder.Id()) << "an ended holder's words stay until a lock";
    ASSERT_EQ(lock.Lock(QRM_LOCK_TARGET_MAINTENANCE, &bits), QRMERROR_NO_ERROR);
    // Keeping the ended holder's printing bit would give 4 | 2 = 6.
    EXPECT_EQ(bits, 2u) << "the new target alone";
    EXPECT_EQ(ReadWords(printer).owner, GetCurrentProcessId());
}

TEST(SdkLock, ProcessAliveness) {
    CQRMLock lock(UniquePrinter(L"KV470 Lock D").c_str());
    EXPECT_TRUE(lock.IsProcessAlive(GetCurrentProcessId()));
    EXPECT_FALSE(lock.IsProcessAlive(0x7FFFFFF0)) << "a process that does not exist";
}

}  // namespace
