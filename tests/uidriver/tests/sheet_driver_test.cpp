// The sheet driver's wait for a window thread's posted messages, on a message window of a thread
// of the test whose loop the test holds and lets go.
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

constexpr UINT kHold = WM_APP + 1;  // the thread waits in it (below)
constexpr UINT kLast = WM_APP + 2;  // the thread's loop ends after it

struct WindowThread {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    bool stop = false;
    HANDLE thread = nullptr;

    ~WindowThread()
    {
        SetEvent(go);
        if (window) PostMessageW(window, kLast, 0, 0);
        if (thread) {
            WaitForSingleObject(thread, 20000);
            CloseHandle(thread);
        }
        CloseHandle(ready);
        CloseHandle(go);
        CloseHandle(seen);
    }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (m == kHold && self) {
            // Held until the test lets go; then what is queued counts as seen, and the thread
            // waits on until a message is posted after that (the next wait's marker).
            WaitForSingleObject(self->go, 20000);
            GetQueueStatus(QS_POSTMESSAGE);
            SetEvent(self->seen);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_POSTMESSAGE);
            return 0;
        }
        if (m == kLast && self) {
            self->stop = true;
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    }

    static DWORD WINAPI Run(void* p)
    {
        auto* self = static_cast<WindowThread*>(p);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvUiDriverTestWindow";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (w) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window = w;
        SetEvent(self->ready);
        MSG msg;
        while (w && !self->stop && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        if (w) DestroyWindow(w);
        return 0;
    }

    HWND Start()
    {
        thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
        if (!thread || WaitForSingleObject(ready, 20000) != WAIT_OBJECT_0) return nullptr;
        return window;
    }
};

TEST(WaitForPostedMessages, TakesOnlyItsOwnMarkerNotOneAnEarlierCallLeft) {
    WindowThread t;
    HWND window = t.Start();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(kv::uidriver::WaitForPostedMessages(window)) << "an idle thread takes the marker";

    ASSERT_TRUE(PostMessageW(window, kHold, 0, 0));
    EXPECT_FALSE(kv::uidriver::WaitForPostedMessages(window, 0)) << "the thread is held: its marker stays queued";
    ASSERT_TRUE(PostMessageW(window, kLast, 0, 0));
    SetEvent(t.go);
    ASSERT_EQ(WaitForSingleObject(t.seen, 20000), WAIT_OBJECT_0);
    // The thread goes on once this call's marker is queued, takes the old marker, then ends its
    // loop at kLast without taking this one: this call's messages were never all taken.
    EXPECT_FALSE(kv::uidriver::WaitForPostedMessages(window)) << "the earlier call's marker was taken for this one";
    EXPECT_EQ(WaitForSingleObject(t.thread, 20000), WAIT_OBJECT_0);
}

}  // namespace
