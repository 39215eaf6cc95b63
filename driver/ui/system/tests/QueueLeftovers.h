// What an earlier test process may have left under a queue's name. Wine gives process ids again,
// and the suite's queues are named "<base> <process id>", so a later process of the same id
// finds the earlier one's emulated-printer files (state and memory), its status-monitor target keys (HKCU) and
// its driver's key (HKLM "...\PRINTER\<driver>"), and would start from their state. The queue
// kits remove them before they install a queue and again when it goes.
#pragma once

#include <windows.h>

#include <string>

#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "layers/printer/emu_state_file.h"

namespace kv::driversystem::test {

inline std::wstring DriverKeyPath(const std::wstring& driver) { return L"SOFTWARE\\Norda\\PRINTER\\" + driver; }

// Removes what the names of `queue` and its `driver` would find of an earlier process. The
// emulated printer's files stay while a live process uses the printer (kv470emu::RemoveStaleState):
// at the end that is this process, which holds them until it ends.
inline void RemoveQueueLeftovers(const std::wstring& queue, const std::wstring& driver) {
    kv470emu::RemoveStaleState(queue);
    stmtest::DeleteTargetKeysOf(queue);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, DriverKeyPath(driver).c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, DriverKeyPath(driver).c_str());
}

}  // namespace kv::driversystem::test
