// The map files: registration per printer and window type, a live window found, a dead one
// replaced, records freed and reused, the V5 layout's missing slot, the unknown layout name.
#include "driver/statusmonitor/utilities/StmMapFile.h"

#include "driver/statusmonitor/utilities/tests/child_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises the shared tables in which status windows are registered by name and window type. A
// test makes message-only windows, passes them to a check call that either stores the caller's
// window or hands back the one already there, and then deletes its records. The tables are named
// mappings shared between processes, so names carry the process id, and a table lasts as long as
// someone holds a handle to it or a view of it. One test starts this program again, and events
// tell each side when to go on.
HWND NewWindow() { return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }

// Other runs of this program can see the same tables, so the id keeps their records from matching
// this run's names.
std::wstring Unique(const wchar_t* name) { return std::wstring(name) + L" " + std::to_wstring(GetCurrentProcessId()); }

TEST(MapFile, ALiveWindowIsFoundAndADeadOneReplaced) {
    HANDLE map = CreateMapFileV7(kStmMapV7);
    ASSERT_NE(map, nullptr);
    const std::wstring printer = Unique(L"KV470 Map");
    HWND first = NewWindow(), second = NewWindow(), third = NewWindow();
    ASSERT_NE(first, nullptr);
    // A value that is no window, so the null expected below proves that the call wrote to found.
    HWND found = reinterpret_cast<HWND>(1);
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, first, &found), kStmMapRegistered);
    EXPECT_EQ(found, nullptr);
    // second is not stored: the call reports first, which holds the slot.
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, second, &found), kStmMapShown);
    EXPECT_EQ(found, first);
    // Type 2 shares the slot of type 1; the name is compared without regard to case.
    EXPECT_EQ(CheckMapPrinter(map, CharUpperW(&std::wstring(printer)[0]), 2, second, &found), kStmMapShown);
    EXPECT_EQ(found, first);
    // The record still names first, but the handle is dead from here on; the next check must
    // notice that and give the slot to third.
    DestroyWindow(first);
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, third, &found), kStmMapRegistered);
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, second, &found), kStmMapShown);
    EXPECT_EQ(found, third);
    // third is still alive, so without this deletion the next check would report it instead of
    // registering second.
    DeleteMapPrinterV7(map, printer.c_str(), 1);
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, second, &found), kStmMapRegistered);
    DeleteMapPrinterV7(map, printer.c_str(), 1);
    DestroyWindow(second);
    DestroyWindow(third);
    CloseHandle(map);
}

TEST(MapFile, AFreedRecordIsReusedByTheNextPrinter) {
    HANDLE map = CreateMapFileV7(kStmMapV7);
    ASSERT_NE(map, nullptr);
    const std::wstring a = Unique(L"KV470 A"), b = Unique(L"KV470 B"), c = Unique(L"KV470 C");
    // One window can stand for both printers, since the records are kept per name.
    HWND w = NewWindow();
    HWND found = nullptr;
    ASSERT_EQ(CheckMapPrinter(map, a.c_str(), 0, w, &found), kStmMapRegistered);
    ASSERT_EQ(CheckMapPrinter(map, b.c_str(), 0, w, &found), kStmMapRegistered);
    // Where is a's record? Its deletion frees it; c takes that record.
    auto* view = static_cast<const uint8_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // kStmMapRecords lies one past the last index and stands for not found, which the assertion
    // after the loop rules out.
    size_t index = kStmMapRecords;
    // Records lie kStmMapRecordV7 bytes apart and begin with the printer name as a zero-terminated
    // text.
    for (size_t i = 0; i < kStmMapRecords; ++i)
        if (std::wstring(reinterpret_cast<const wchar_t*>(view + i * kStmMapRecordV7)) == a) {
            index = i;
            break;
        }
    ASSERT_LT(index, kStmMapRecords);
    DeleteMapPrinterV7(map, a.c_str(), 0);
    // An empty name marks a free record. view looks at the shared memory itself, so it shows the
    // deletion without being mapped again.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(view + index * kStmMapRecordV7)[0], 0);
    ASSERT_EQ(CheckMapPrinter(map, c.c_str(), 0, w, &found), kStmMapRegistered);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(view + index * kStmMapRecordV7)), c);
    UnmapViewOfFile(view);
    DeleteMapPrinterV7(map, b.c_str(), 0);
    DeleteMapPrinterV7(map, c.c_str(), 0);
    DestroyWindow(w);
    CloseHandle(map);
}

TEST(MapFile, TheV5LayoutHasNoSlotForType5) {
    HANDLE map = CreateMapFileV5(kStmMapV5);
    ASSERT_NE(map, nullptr);
    const std::wstring printer = Unique(L"KV470 V5");
    HWND w = NewWindow();
    HWND found = reinterpret_cast<HWND>(1);
    ASSERT_EQ(CheckMapPrinterV5(map, printer.c_str(), 3, w, &found), kStmMapRegistered);
    // Type 5 comes back as shown with a null window although nothing was registered for it, so
    // with the V5 table kStmMapShown alone does not mean that found is a window.
    EXPECT_EQ(CheckMapPrinterV5(map, printer.c_str(), 5, w, &found), kStmMapShown);
    EXPECT_EQ(found, nullptr);
    // 600 characters are more than the V5 table accepts as a name.
    const std::wstring tooLong(600, L'x');
    EXPECT_EQ(CheckMapPrinterV5(map, tooLong.c_str(), 3, w, &found), kStmMapFailed);  // and the mapping closed
    // The failed call has closed map, so that handle must not be used or closed again; the cleanup
    // goes through a new one.
    HANDLE again = CreateMapFileV5(kStmMapV5);
    DeleteMapPrinterV5(again, printer.c_str(), 3);
    CloseHandle(again);
    DestroyWindow(w);
}

TEST(MapFile, MultiExecuteCheckWithoutADriverKeyTakesTheV5Table) {
    HWND w = NewWindow();
    HANDLE map = nullptr;
    HWND found = nullptr;
    const std::wstring port = Unique(L"USB9");
    // With no driver key the port name identifies the window, and the table's handle comes back
    // through the last parameter.
    EXPECT_EQ(MultiExecuteCheck(L"", port.c_str(), 1, w, &found, &map), kStmMapRegistered);
    ASSERT_NE(map, nullptr);
    HANDLE second = nullptr;
    // A null key acts like an empty one. The same window asks again and is told of itself: the
    // check does not leave out the caller's own window.
    EXPECT_EQ(MultiExecuteCheck(nullptr, port.c_str(), 1, w, &found, &second), kStmMapShown);
    EXPECT_EQ(found, w);
    CloseHandle(second);
    // map has to stay open until here, as the table would vanish with its last handle and the
    // record with it.
    DeleteMapPrinter(map, L"", port.c_str(), 1);
    CloseHandle(map);
    // A null port name fails even though a driver key is given.
    EXPECT_EQ(MultiExecuteCheck(L"x", nullptr, 1, w, &found, nullptr), kStmMapFailed);
    DestroyWindow(w);
}

// The other process of the test below: registers a status window for the printer named in the
// environment, says so, and keeps the window until told to end.
TEST(MapFileChild, RegistersAWindow) {
    wchar_t printer[260] = {}, ready[64] = {}, done[64] = {};
    // In a normal run the variable is not set and the test skips itself; it does its work in the
    // process that the parent test starts.
    if (GetEnvironmentVariableW(L"KV_MAPTEST_PRINTER", printer, 260) == 0) GTEST_SKIP() << "run by MapFile.AnotherProcess";
    GetEnvironmentVariableW(L"KV_MAPTEST_READY", ready, 64);
    GetEnvironmentVariableW(L"KV_MAPTEST_DONE", done, 64);
    HANDLE map = CreateMapFileV7(kStmMapV7);
    ASSERT_NE(map, nullptr);
    HWND w = NewWindow();
    HWND found = nullptr;
    ASSERT_EQ(CheckMapPrinter(map, printer, 1, w, &found), kStmMapRegistered);
    // Each event is opened with just the right it needs: one is set, the other waited for.
    // OpenEventW does not create, so the parent must have made both.
    HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE doneEvent = OpenEventW(SYNCHRONIZE, FALSE, done);
    ASSERT_TRUE(readyEvent && doneEvent);
    // Signalled after the registration, as the parent checks the table as soon as it wakes.
    SetEvent(readyEvent);
    // The limit lets this process end by itself if the parent has gone.
    WaitForSingleObject(doneEvent, 30000);
    DeleteMapPrinterV7(map, printer, 1);
    DestroyWindow(w);
    CloseHandle(readyEvent);
    CloseHandle(doneEvent);
    CloseHandle(map);
}

TEST(MapFile, AnotherProcessesWindowIsFoundUntilItEnds) {
    const std::wstring printer = Unique(L"KV470 Shared");
    const std::wstring ready = L"KvMapReady" + std::to_wstring(GetCurrentProcessId());
    const std::wstring done = L"KvMapDone" + std::to_wstring(GetCurrentProcessId());
    // Both events are made before the child starts, since it opens them by name.
    HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE doneEvent = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
    HANDLE map = CreateMapFileV7(kStmMapV7);  // held, so the table outlives the child's handle
    ASSERT_NE(map, nullptr);
    SetEnvironmentVariableW(L"KV_MAPTEST_PRINTER", printer.c_str());
    SetEnvironmentVariableW(L"KV_MAPTEST_READY", ready.c_str());
    SetEnvironmentVariableW(L"KV_MAPTEST_DONE", done.c_str());
    const kv::platform::UniqueHandle child = stmtest::StartThisProgram(L"MapFileChild.RegistersAWindow");
    ASSERT_TRUE(child);
    // Cleared again so that MapFileChild skips itself if it runs later in this process; this is
    // the variable it tests for.
    SetEnvironmentVariableW(L"KV_MAPTEST_PRINTER", nullptr);
    ASSERT_EQ(WaitForSingleObject(readyEvent, 30000), WAIT_OBJECT_0);
    HWND own = NewWindow();
    HWND found = nullptr;
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, own, &found), kStmMapShown);
    EXPECT_NE(found, nullptr);
    EXPECT_NE(found, own);
    // found belongs to the child, but window handles are valid across processes, so IsWindow can
    // check it here.
    EXPECT_TRUE(IsWindow(found));
    SetEvent(doneEvent);
    // The child must have deleted its record and ended before the table is asked again; otherwise
    // its window could still be reported.
    ASSERT_EQ(WaitForSingleObject(child.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(child.get(), &code);
    // Zero means that the child's own assertions held as well.
    EXPECT_EQ(code, 0u);
    // The other window has gone with its record: this one registers.
    EXPECT_EQ(CheckMapPrinter(map, printer.c_str(), 1, own, &found), kStmMapRegistered);
    DeleteMapPrinterV7(map, printer.c_str(), 1);
    DestroyWindow(own);
    CloseHandle(readyEvent);
    CloseHandle(doneEvent);
    CloseHandle(map);
}

}  // namespace
