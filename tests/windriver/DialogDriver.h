// The dialog test driver: runs an application or a dialog on a UI thread of its own and works its
// windows as a person would, from the test's thread.
//
//   afx::testing::DialogDriver driver;                 // installs the seams' test forms
//   CSampleDlg dlg;
//   driver.Start([&] { dlg.DoModal(); });              // the UI thread
//   HWND h = driver.WaitForDialog(IDD_SAMPLE);         // signalled by the framework, no sleeping
//   driver.SetText(h, IDC_NAME, L"abc");
//   driver.Click(h, IDOK);
//   ASSERT_TRUE(driver.WaitForExit());
//
// Every action runs on the UI thread (posted to a helper window there) and returns once the UI
// thread has handled it or has entered a nested modal loop (a dialog or message box it opened),
// so a click that opens a dialog returns and the test can wait for that dialog. Waits have a
// guard of real time only to fail instead of hanging; a passing test never waits it out.
#pragma once

#include "station/afx/afxwin.h"
#include "tests/windriver/AfxTestSeams.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace afx::testing {

constexpr DWORD kGuardMs = 20000;

// A thread with a message loop (inside the body's own loops) and a helper window that runs the
// driver's actions there.
class UiThread {
public:
    explicit UiThread(std::function<void()> body);
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Runs fn on the UI thread; returns when fn returned or the thread waits in a loop again.
    // false when the thread has ended or did not answer within the guard.
    bool Run(std::function<void()> fn);
    // Runs fn on the UI thread and waits for it to return (fn must not open windows).
    template <class F>
    auto Call(F fn) -> decltype(fn()) {
        using R = decltype(fn());
        if constexpr (std::is_void_v<R>) {
            std::function<void()> job = fn;
            SendJob(job);
        } else {
            R result{};
            std::function<void()> job = [&] { result = fn(); };
            SendJob(job);
            return result;
        }
    }
    // Waits for the body to return.
    bool Join(DWORD guardMs = kGuardMs);
    bool Finished() const;
    DWORD ThreadId() const { return m_threadId; }

private:
    static LRESULT CALLBACK HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Main(std::function<void()> body);
    void SendJob(std::function<void()>& job);
    // Ends a thread whose body is still running: closes its windows, then quits its loops.
    void ForceEnd();

    std::thread m_thread;
    HWND m_helper = nullptr;
    DWORD m_threadId = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_finished = false;
    HHOOK m_hook = nullptr;
};

struct DialogInfo {
    HWND hwnd = nullptr;
    UINT templateId = 0;
    CDialog* dialog = nullptr;
    std::string className;  // run-time class
    bool alive = true;
};

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    CString caption;
    CString text;
    std::vector<int> buttons;  // IDOK, IDCANCEL, IDYES ... present in the box
    explicit operator bool() const { return hwnd != nullptr; }
};

class DialogDriver : public DialogObserver {
public:
    DialogDriver();
    ~DialogDriver() override;
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Starts the body (an application's start, a DoModal, a modeless Create...) on a UI thread.
    void Start(std::function<void()> body);
    UiThread& Ui() { return *m_ui; }
    // The body returned.
    bool WaitForExit(DWORD guardMs = kGuardMs);

    // The newest live dialog of the template (waits for one to be ready); null after the guard.
    HWND WaitForDialog(UINT templateId, DWORD guardMs = kGuardMs);
    HWND WaitForDialogOfClass(const CRuntimeClass* cls, DWORD guardMs = kGuardMs);
    bool WaitForClosed(HWND hwnd, DWORD guardMs = kGuardMs);
    std::vector<DialogInfo> Dialogs() const;
    // The oldest message box not yet answered (waits for one); empty after the guard. A box is
    // seen as it is activated, or shown on the UI thread when its activation never came.
    MessageBoxInfo WaitForMessageBox(DWORD guardMs = kGuardMs);
    // Clicks the box's button (IDOK, IDYES ...).
    bool AnswerMessageBox(const MessageBoxInfo& box, int button);
    // Message boxes seen so far, answered or not.
    std::vector<MessageBoxInfo> MessageBoxes() const;

    // Controls by dialog and control id.
    void SetText(HWND dlg, int id, const CString& text);
    CString GetText(HWND dlg, int id);
    CString GetWindowText(HWND hwnd);
    void Click(HWND dlg, int id);
    void SetCheck(HWND dlg, int id, bool checked);
    int GetCheck(HWND dlg, int id);
    bool IsEnabled(HWND dlg, int id);
    bool IsVisible(HWND hwnd);
    // Combo box: selects the entry and sends CBN_SELCHANGE as a user's choice does.
    void SelectCombo(HWND dlg, int id, int index);
    std::vector<CString> ComboItems(HWND dlg, int id);
    int ComboSelection(HWND dlg, int id);
    // List box: selects the entry and sends LBN_SELCHANGE.
    void SelectListBox(HWND dlg, int id, int index);
    // Report list: selects and focuses the row (the control sends LVN_ITEMCHANGED).
    void SelectListRow(HWND dlg, int id, int row);
    std::vector<std::vector<CString>> ListRows(HWND dlg, int id);
    // Tab control: selects the tab and sends TCN_SELCHANGE.
    void SelectTab(HWND dlg, int id, int index);
    // Fires a running timer of the window by id; false when no such timer runs.
    bool FireTimer(HWND hwnd, UINT_PTR id);
    // Presses and releases a key in the window (null: the UI thread's focus), through the
    // thread's loop, so PreTranslateMessage and IsDialogMessage see it as typed there. Another
    // program of the Wine prefix may take the activation at any moment (the focus is then
    // nobody's): the window the person typed in is activated again first, and a key that would
    // reach the thread after the focus or the activation changed under it is kept from the window
    // and pressed again, so each key is handled once, as typed in that window.
    void PressKey(UINT vk, HWND target = nullptr);
    // The control with the keyboard focus on the UI thread, as the person sees it: when another
    // program took the activation, the window they work in is activated again, which gives its
    // focus back.
    HWND Focus();
    LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Post(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Writes the window as the screen shows it (caption included) as a PNG.
    bool Capture(HWND hwnd, const std::wstring& path);
    // <folder of the test program>\captures\<name>.png, the folder made when missing.
    static std::wstring CapturePath(const std::wstring& name);

    ManualWindowTimers& Timers() { return m_timers; }
    ScriptedPopupMenus& Menus() { return m_menus; }
    RecordingTrayIcons& Tray() { return m_tray; }
    ScriptedFileChoosers& Choosers() { return m_choosers; }

    // DialogObserver.
    void DialogReady(CDialog* dialog, HWND hwnd) override;
    void DialogDestroyed(CDialog* dialog, HWND hwnd) override;
    // From the UI thread's hook: a system dialog (message box) became active / is destroyed.
    void MessageBoxShown(HWND hwnd);
    void WindowDestroyed(HWND hwnd);

private:
    template <class Pred>
    bool WaitUntil(Pred pred, DWORD guardMs);
    // Records the UI thread's shown message boxes that the hook did not (no activation).
    void CollectShownBoxes();

    ManualWindowTimers m_timers;
    ScriptedPopupMenus m_menus;
    RecordingTrayIcons m_tray;
    ScriptedFileChoosers m_choosers;
    ScopedWindowTimers m_installTimers{m_timers};
    ScopedPopupMenus m_installMenus{m_menus};
    ScopedTrayIcons m_installTray{m_tray};
    ScopedFileChoosers m_installChoosers{m_choosers};
    ScopedDialogObserver m_installObserver{*this};

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<DialogInfo> m_dialogs;
    std::vector<MessageBoxInfo> m_boxes;
    std::vector<HWND> m_answered;
    std::vector<HWND> m_liveBoxes;   // recorded boxes whose windows still exist
    std::unique_ptr<UiThread> m_ui;
};

// The driver of the running test (the UI thread's hook reports to it).
DialogDriver* CurrentDriver();

}  // namespace afx::testing
