// The journals every process of a shared control folder writes: program starts and shell opens
// of the launcher form, and the notification-icon form.
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <windows.h>
#include <shellapi.h>

namespace kvpe {

// Adds a start of this process to the shared journal (nothing once it holds its maximum).
void JournalSharedLaunch(const KvPeLaunch& launch);
// The same for a whole entry (its process id is set here).
void JournalSharedEntry(const KvPeSharedLaunch& entry);
// A stand-in for an answered start: a hidden child that has ended with exitCode (both of its
// handles in `info`); false when none could be started.
bool StartAnsweredProcess(DWORD exitCode, PROCESS_INFORMATION& info);
// The exit code of a shared answer for a start of this file (any folder, any case) with these
// parameters: an answer for the parameters goes before one for the file alone. False: none.
bool SharedLaunchAnswer(const WCHAR* file, const WCHAR* parameters, DWORD& exitCode);

BOOL WINAPI EmuShellNotifyIconW(DWORD message, PNOTIFYICONDATAW data);

}  // namespace kvpe
