// The printer's notification settings in its target key (HKEY_CURRENT_USER): whether a
// notification id pops up and plays a sound. Ids listed by the leading id -1 rows of the
// model's monitor-setting table always pop up.
#pragma once

#include "driver/statusmonitor/tables/FennickTables.h"

#include <cstdint>
#include <vector>

// 0 done; 1 no target key or key not readable (both flags 0), or the Notify subkey not readable
// (pop-up 0, sound as read). The printer by name in the local list, else by port in the network
// list.
int GetSoundNotifySetting(const wchar_t* printerName, const wchar_t* portName, int32_t notifyId, int32_t* sound,
                          int32_t* popup, const std::vector<STM_MONITOR_SETTING>& monitorSetting);
// True when the id is among the values of the table's leading id -1 rows (the walk stops at
// the first of them whose value is 0).
bool IsAlwaysNotified(const std::vector<STM_MONITOR_SETTING>& monitorSetting, int32_t notifyId);
