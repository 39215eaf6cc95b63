#include "platform/emulated_forms.h"
#include "platform/notify_icon.h"
#include "platform/printer_notify.h"
#include "platform/usb_devices.h"
#include "platform/user_session.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const GUID kPrinterClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
const GUID kOtherClass = {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};

TEST(UsbDeviceList, FakeListServesItsDevicesThroughTheCurrentList) {
    kv::platform::FakeUsbDeviceList fake;
    fake.Add({L"\\\\?\\usb#vid_1234&pid_0470#SN001#{28d78fad}", L"USB\\VID_1234&PID_0470", L"SN001"});
    fake.Add(kOtherClass, {L"\\\\?\\usb#vid_9999&pid_0001#X#{a5dcbf10}", L"USB\\VID_9999&PID_0001", L"X"});
    kv::platform::ScopedUsbDeviceList scope(fake);

    std::vector<kv::platform::UsbDeviceInterface> found;
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serialNumber, L"SN001");
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kOtherClass, found));
    EXPECT_EQ(found.size(), 2u);

    fake.Remove(L"\\\\?\\usb#vid_1234&pid_0470#SN001#{28d78fad}");
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
    EXPECT_TRUE(found.empty());
    fake.SetFailing(true);
    EXPECT_FALSE(kv::platform::CurrentUsbDeviceList().Enumerate(kPrinterClass, found));
}

TEST(UsbDeviceList, SystemListEnumeratesWithoutFailing) {
    std::vector<kv::platform::UsbDeviceInterface> found;
    EXPECT_TRUE(kv::platform::SystemUsbDeviceList().Enumerate(kPrinterClass, found));
}

TEST(PrinterChangeNotifier, FakeNotificationWakesTheWatchWithItsChanges) {
    kv::platform::FakePrinterChangeNotifier fake;
    kv::platform::ScopedPrinterChangeNotifier scope(fake);
    auto watch = kv::platform::CurrentPrinterChangeNotifier().Watch(nullptr, PRINTER_CHANGE_JOB);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(fake.WatchCount(), 1);
    EXPECT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    fake.Notify(PRINTER_CHANGE_ADD_JOB);
    fake.Notify(PRINTER_CHANGE_DELETE_JOB);
    ASSERT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD changes = 0;
    ASSERT_TRUE(watch->Next(&changes));
    EXPECT_EQ(changes, static_cast<DWORD>(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_DELETE_JOB));
    watch.reset();
    EXPECT_EQ(fake.WatchCount(), 0);
}

// The notification-icon seam's system form is the shell's: an icon is added once per window and
// id, changed and removed while it is there, and a second removal is refused.
TEST(NotifyIconSeam, TheSystemFormIsTheShellsTray) {
    ASSERT_EQ(kv::platform::EmulatedForms(), nullptr) << "no emulated platform in this test";
    const HWND window = CreateWindowExW(0, L"STATIC", L"tray owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 7;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = WM_APP + 1;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(data.szTip, L"KV470 seam", 128);
    const struct {
        const char* what;
        DWORD message;
        BOOL answer;
    } steps[] = {
        {"add", NIM_ADD, TRUE}, {"add again", NIM_ADD, FALSE}, {"change", NIM_MODIFY, TRUE},
        {"remove", NIM_DELETE, TRUE}, {"remove again", NIM_DELETE, FALSE}, {"change after", NIM_MODIFY, FALSE},
    };
    for (const auto& step : steps) EXPECT_EQ(step.answer, kv::platform::NotifyIcon(step.message, data)) << step.what;
    DestroyWindow(window);
}

// The session seam's system forms: this process is in the process list with its session and
// token, whose account and string SID read back; a plain start and a start with the duplicated
// token run their command lines.
TEST(UserSessionSeam, TheSystemFormsListThisProcessAndStartWithItsToken) {
    ASSERT_EQ(kv::platform::EmulatedForms(), nullptr) << "no emulated platform in this test";
    std::vector<DWORD> ids(1024);
    const int count = kv::platform::ListProcessIds(ids.data(), static_cast<DWORD>(ids.size()));
    ASSERT_GT(count, 0);
    EXPECT_NE(std::find(ids.begin(), ids.begin() + count, GetCurrentProcessId()), ids.begin() + count) << "this process is listed";
    DWORD session = 0xFFFF;
    EXPECT_TRUE(kv::platform::SessionOfProcess(GetCurrentProcessId(), &session));
    HANDLE raw = nullptr;
    ASSERT_TRUE(kv::platform::OpenProcessTokenById(GetCurrentProcessId(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &raw));
    std::wstring name, domain;
    EXPECT_TRUE(kv::platform::TokenAccount(raw, name, domain));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(kv::platform::TokenUserSid(raw).substr(0, 4), L"S-1-");
    HANDLE primary = nullptr;
    ASSERT_TRUE(kv::platform::DuplicatePrimaryToken(raw, &primary));
    CloseHandle(raw);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const struct {
        const char* what;
        bool withToken;
        DWORD code;
    } starts[] = {{"plain", false, 3}, {"with the token", true, 4}};
    for (const auto& start : starts) {
        std::wstring line = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit " + std::to_wstring(start.code);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const BOOL started = start.withToken ? kv::platform::StartProcessAsUser(primary, &line[0], CREATE_NO_WINDOW, nullptr, &si, &pi)
                                             : kv::platform::StartProcess(&line[0], CREATE_NO_WINDOW, &si, &pi);
        ASSERT_TRUE(started) << start.what << " " << GetLastError();
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << start.what;
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        EXPECT_EQ(code, start.code) << start.what;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(primary);
}

}  // namespace
