// Removal of a per-user virtualised copy of the maker's folder of the common application-data
// directory ("<Internet cache>\virtualized\C\ProgramData\Norda\<driver>"), when the driver's
// sheet closes.
#pragma once

#include <windows.h>

#include <string>

namespace kv::driverui {
class CData;
}

namespace kv::driversystem {

// "<Internet cache>\virtualized\" + the common application-data folder without its colon
// ("C\ProgramData"); empty when a folder lookup fails or it has no colon.
std::wstring VirtualizedCommonAppDataFolder();
// The driver name of a queue (level-2 driver information); empty when it cannot be read.
std::wstring QueueDriverName(HANDLE printer);
// The virtualised folder of a driver name; empty when a folder lookup fails, the path does not
// fit in 259 characters, or the name is not a plain folder name (empty, a separator, a colon,
// "." or "..").
std::wstring VirtualizedAppDataFolder(const std::wstring& driverName);
// Deletes that folder for the driver of the settings object's printer (the driver the spooler
// names for the queue, never a name from a DEVMODE); nothing when any step fails.
void DeleteVirtualizedAppData(driverui::CData* settings);

}  // namespace kv::driversystem
