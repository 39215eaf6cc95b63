// The notification-icon seam: a program's icon in the taskbar's notification area (add, modify,
// delete, focus, version). The system form is Shell_NotifyIconW; with the emulated platform
// loaded (emulated_forms.h) the module shows nothing and keeps the icons and every call for the
// test, across the processes of its control folder.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

namespace kv::platform {

// Shell_NotifyIconW(message, &data) through the forms in force; FALSE as the shell answers.
BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data);

}  // namespace kv::platform
#endif
