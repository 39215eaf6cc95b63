// The framework's notification-area icon on the platform's notification-icon seam: with the
// emulated platform loaded, a program's icon is kept by the emulated shell, so a test reads what
// the program showed.
#include "station/afx/AfxSeams.h"

#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

// One icon goes through add, a duplicate add, a lookup, a delete and a null record, and the
// platform's own call log is then compared with that sequence.
TEST(AfxTrayIcon, TheSystemFormGoesThroughThePlatformsNotificationIconSeam) {
    // The exact call count and the log indexes from 0 used below need a clean start.
    ASSERT_EQ(KvPeClearNotifyIcons(), 0);
    // HWND_MESSAGE makes a message-only window: it is never shown and only supplies the handle
    // that, with the id, identifies the icon.
    HWND window = CreateWindowExW(0, L"STATIC", L"tray owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 7;
    icon.uFlags = NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = WM_APP + 5;
    wcscpy(icon.szTip, L"KV470 tray");
    ASSERT_TRUE(afx::ShellNotifyIcon(NIM_ADD, &icon));
    KvPeNotifyIcon shown{};
    ASSERT_EQ(KvPeFindNotifyIcon(window, 7, &shown), 0) << "the emulated shell keeps the icon";
    EXPECT_EQ(shown.callbackMessage, static_cast<UINT>(WM_APP + 5));
    EXPECT_STREQ(shown.tip, L"KV470 tray");
    EXPECT_EQ(shown.processId, GetCurrentProcessId());
    EXPECT_FALSE(afx::ShellNotifyIcon(NIM_ADD, &icon)) << "an icon already there is refused, as the shell does";
    ASSERT_TRUE(afx::ShellNotifyIcon(NIM_DELETE, &icon));
    EXPECT_NE(KvPeFindNotifyIcon(window, 7, &shown), 0) << "gone after NIM_DELETE";
    // The refused second add is logged as well, while lookups are not, so the count is three.
    ASSERT_EQ(KvPeNotifyIconCallCount(), 3);
    const DWORD messages[] = {NIM_ADD, NIM_ADD, NIM_DELETE};
    const BOOL results[] = {TRUE, FALSE, TRUE};
    for (DWORD i = 0; i < 3; ++i) {
        KvPeNotifyIconCall call{};
        ASSERT_EQ(KvPeGetNotifyIconCall(i, &call), 0);
        EXPECT_EQ(call.message, messages[i]) << i;
        EXPECT_EQ(call.result, results[i]) << i;
    }
    // The null record must be turned away before it reaches the platform, which is why the count
    // stays at three.
    EXPECT_FALSE(afx::ShellNotifyIcon(NIM_ADD, nullptr)) << "no record, no call";
    EXPECT_EQ(KvPeNotifyIconCallCount(), 3);
    DestroyWindow(window);
}

}  // namespace
