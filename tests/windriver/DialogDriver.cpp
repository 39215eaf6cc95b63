#include "tests/windriver/DialogDriver.h"

#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"
#include "station/afx/AfxTemporary.h"
#include "platform/handles.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace afx::testing {
namespace {

constexpr UINT kRunJob = WM_APP + 1;   // lParam: std::function<void()>* (deleted after running)
constexpr UINT kMarker = WM_APP + 2;   // lParam: the Run's done flag
constexpr UINT kSendJob = WM_APP + 3;  // lParam: std::function<void()>*
const wchar_t kHelperClass[] = L"KvAfxTestHelper";

std::atomic<DialogDriver*> g_driver{nullptr};

// The UI thread's keyboard, as its hooks see it (touched on that thread only): the top-level
// window that last lost the activation, which is the window the person was working in when
// another program took it, and the key the driver has on its way to the thread's loop.
struct KeyGate {
    HWND lastDeactivated = nullptr;
    bool armed = false;
    HWND target = nullptr;
    UINT vk = 0;
    HWND focus = nullptr;   // the focus and active window the key was pressed in
    HWND active = nullptr;
    bool withheld = false;  // the key met another focus or activation: kept from the window
};
KeyGate g_keys;

LRESULT CALLBACK KeyGateSent(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ACTIVATE && LOWORD(sent->wParam) == WA_INACTIVE &&
        ::GetAncestor(sent->hwnd, GA_ROOT) == sent->hwnd)
        g_keys.lastDeactivated = sent->hwnd;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyGateTaken(int code, WPARAM removed, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && g_keys.armed && msg->hwnd == g_keys.target && msg->wParam == g_keys.vk) {
        if (msg->message == WM_KEYDOWN) {
            g_keys.withheld = ::GetFocus() != g_keys.focus || ::GetActiveWindow() != g_keys.active;
            if (g_keys.withheld) msg->message = WM_NULL;
        } else if (msg->message == WM_KEYUP) {
            if (g_keys.withheld) msg->message = WM_NULL;
            g_keys.armed = false;
        }
    }
    return ::CallNextHookEx(nullptr, code, removed, lParam);
}

// The hooks of the gate on the calling thread, for as long as the owner lives.
class KeyGateHooks {
public:
    KeyGateHooks()
        : m_sent(::SetWindowsHookExW(WH_CALLWNDPROC, KeyGateSent, nullptr, ::GetCurrentThreadId())),
          m_taken(::SetWindowsHookExW(WH_GETMESSAGE, KeyGateTaken, nullptr, ::GetCurrentThreadId())) {
        g_keys = KeyGate{};
    }
    ~KeyGateHooks() {
        if (m_taken) ::UnhookWindowsHookEx(m_taken);
        if (m_sent) ::UnhookWindowsHookEx(m_sent);
    }
    KeyGateHooks(const KeyGateHooks&) = delete;
    KeyGateHooks& operator=(const KeyGateHooks&) = delete;

private:
    HHOOK m_sent;
    HHOOK m_taken;
};

// On the UI thread: the focus, after activating again the window the person worked in when no
// window of the thread is active (another program took the activation; a dialog's activation
// gives back the focus it saved).
HWND PersonsFocus() {
    if (HWND focus = ::GetFocus()) return focus;
    HWND back = g_keys.lastDeactivated;
    if (!::GetActiveWindow() && back && ::IsWindow(back) && ::IsWindowVisible(back) && ::IsWindowEnabled(back)) {
        ::SetForegroundWindow(back);
        if (::GetActiveWindow() != back) ::SetActiveWindow(back);
    }
    return ::GetFocus();
}

constexpr int kKeyTries = 20;

struct Done {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
};

// Under Wine the hook also hears of another program's windows taking the X focus (tests run side
// by side on one display): only this process's windows are the UI thread's.
bool OfThisProcess(HWND hwnd) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    return process == ::GetCurrentProcessId();
}

// Message boxes and other system dialogs of the UI thread: reported when they become active.
LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (DialogDriver* driver = g_driver.load()) {
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_ACTIVATE && !OfThisProcess(hwnd)) {
            // another program's window
        } else if (code == HCBT_ACTIVATE) {
            wchar_t cls[32] = {};
            ::GetClassNameW(hwnd, cls, 32);
            if (wcscmp(cls, L"#32770") == 0 && !CWnd::FromHandlePermanent(hwnd)) driver->MessageBoxShown(hwnd);
        } else if (code == HCBT_DESTROYWND) {
            driver->WindowDestroyed(hwnd);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK CloseVisibleWindow(HWND hwnd, LPARAM) {
    wchar_t cls[32] = {};
    ::GetClassNameW(hwnd, cls, 32);
    if (wcscmp(cls, kHelperClass) != 0 && ::IsWindowVisible(hwnd)) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// Windows need an X display; unmanaged windows are destroyed and hidden at once and capture
// with their caption (this prefix's later processes).
void PreferUnmanagedWindows() {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const wchar_t value[] = L"N";
        ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
        ::RegCloseKey(key);
    }
}

// The visible system dialogs (message boxes) of a thread: class #32770 without a framework
// object.
BOOL CALLBACK CollectShownBox(HWND hwnd, LPARAM list) {
    wchar_t cls[32] = {};
    ::GetClassNameW(hwnd, cls, 32);
    if (wcscmp(cls, L"#32770") == 0 && ::IsWindowVisible(hwnd) && !CWnd::FromHandlePermanent(hwnd))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

}  // namespace

DialogDriver* CurrentDriver() { return g_driver.load(); }

// ---- UiThread ------------------------------------------------------------------------------------

UiThread::UiThread(std::function<void()> body) {
    m_thread = std::thread([this, body = std::move(body)]() mutable { Main(std::move(body)); });
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_ready; });
}

UiThread::~UiThread() {
    if (!Join(kGuardMs)) ForceEnd();
    if (m_thread.joinable()) m_thread.join();
}

void UiThread::Main(std::function<void()> body) {
    m_threadId = ::GetCurrentThreadId();
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &UiThread::HelperProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kHelperClass;
        ::RegisterClassW(&wc);
    });
    m_helper = ::CreateWindowExW(0, kHelperClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    m_hook = ::SetWindowsHookExW(WH_CBT, &CbtHook, nullptr, m_threadId);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ready = true;
    }
    m_changed.notify_all();
    body();
    {
        // Actions already posted are answered before the thread goes.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) ::DispatchMessageW(&msg);
        }
    }
    ::UnhookWindowsHookEx(m_hook);
    AfxTermThread();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finished = true;
    }
    m_changed.notify_all();
    // The helper stays until the thread goes, so late actions fail instead of reaching a new window.
    ::DestroyWindow(m_helper);
}

LRESULT CALLBACK UiThread::HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunJob || message == kSendJob) {
        auto* job = reinterpret_cast<std::function<void()>*>(lParam);
        if (message == kRunJob) {
            std::unique_ptr<std::function<void()>> owned(job);
            (*owned)();
        } else {
            (*job)();
        }
        return 0;
    }
    if (message == kMarker) {
        auto* done = reinterpret_cast<Done*>(lParam);
        {
            std::lock_guard<std::mutex> lock(done->lock);
            done->done = true;
        }
        done->cv.notify_all();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

bool UiThread::Run(std::function<void()> fn) {
    if (Finished()) return false;
    auto job = std::make_unique<std::function<void()>>(std::move(fn));
    auto done = std::make_shared<Done>();
    if (!::PostMessageW(m_helper, kRunJob, 0, reinterpret_cast<LPARAM>(job.get()))) return false;
    job.release();
    // The marker is handled once the job returned or the thread pumps a nested loop.
    if (!::PostMessageW(m_helper, kMarker, 0, reinterpret_cast<LPARAM>(done.get()))) return false;
    std::unique_lock<std::mutex> lock(done->lock);
    bool ok = done->cv.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return done->done; });
    if (!ok) {
        // The marker may still arrive: keep its flag alive for the life of the process.
        new std::shared_ptr<Done>(done);
    }
    return ok;
}

void UiThread::SendJob(std::function<void()>& job) {
    if (Finished()) return;
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(m_helper, kSendJob, 0, reinterpret_cast<LPARAM>(&job), SMTO_NORMAL, kGuardMs, &ignored);
}

bool UiThread::Join(DWORD guardMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return m_finished; });
}

bool UiThread::Finished() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_finished;
}

void UiThread::ForceEnd() {
    for (int round = 0; round < 20 && !Finished(); ++round) {
        ::EnumThreadWindows(m_threadId, &CloseVisibleWindow, 0);
        ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        if (Join(500)) break;
    }
}

// ---- DialogDriver --------------------------------------------------------------------------------

DialogDriver::DialogDriver() {
    PreferUnmanagedWindows();
    INITCOMMONCONTROLSEX icc{sizeof(icc), 0xFF};
    ::InitCommonControlsEx(&icc);
    g_driver.store(this);
}

DialogDriver::~DialogDriver() {
    m_ui.reset();
    DialogDriver* expected = this;
    g_driver.compare_exchange_strong(expected, nullptr);
}

void DialogDriver::Start(std::function<void()> body) {
    m_ui = std::make_unique<UiThread>([body = std::move(body)] {
        KeyGateHooks keys;
        body();
    });
}

bool DialogDriver::WaitForExit(DWORD guardMs) { return m_ui && m_ui->Join(guardMs); }

template <class Pred>
bool DialogDriver::WaitUntil(Pred pred, DWORD guardMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(guardMs), pred);
}

void DialogDriver::DialogReady(CDialog* dialog, HWND hwnd) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& d : m_dialogs) {
            if (d.hwnd == hwnd) d.alive = false;  // a handle reused after a destroyed window
        }
        m_dialogs.push_back({hwnd, dialog->GetTemplateId(), dialog, dialog->GetRuntimeClass()->m_lpszClassName, true});
    }
    m_changed.notify_all();
}

void DialogDriver::DialogDestroyed(CDialog*, HWND hwnd) { WindowDestroyed(hwnd); }

void DialogDriver::MessageBoxShown(HWND hwnd) {
    // Called on the test's thread too: the texts are read as the window keeps them, without a
    // message to the UI thread. (GetWindowText sends WM_GETTEXT to a window of another thread and
    // waits for it without bound; a UI thread held in a wait that only the test's thread can end
    // would have hung both.)
    MessageBoxInfo box;
    box.hwnd = hwnd;
    wchar_t text[1024] = {};
    ::InternalGetWindowText(hwnd, text, 1024);
    box.caption = text;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        ::GetClassNameW(child, cls, 32);
        LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(cls, L"Button") == 0) {
            box.buttons.push_back(::GetDlgCtrlID(child));
        } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON) {
            wchar_t line[4096] = {};
            ::InternalGetWindowText(child, line, 4096);
            if (line[0]) {
                if (!box.text.IsEmpty()) box.text += L"\n";
                box.text += line;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A box is recorded once while its window lives, also when it is seen again after its
        // answer (a window handle may come back later for another box).
        if (std::find(m_liveBoxes.begin(), m_liveBoxes.end(), hwnd) != m_liveBoxes.end()) return;
        m_liveBoxes.push_back(hwnd);
        m_boxes.push_back(box);
    }
    m_changed.notify_all();
}

void DialogDriver::WindowDestroyed(HWND hwnd) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& d : m_dialogs) {
            if (d.hwnd == hwnd) d.alive = false;
        }
        m_liveBoxes.erase(std::remove(m_liveBoxes.begin(), m_liveBoxes.end(), hwnd), m_liveBoxes.end());
        for (const auto& b : m_boxes) {
            if (b.hwnd == hwnd && std::find(m_answered.begin(), m_answered.end(), hwnd) == m_answered.end()) {
                m_answered.push_back(hwnd);
            }
        }
    }
    m_changed.notify_all();
}

HWND DialogDriver::WaitForDialog(UINT templateId, DWORD guardMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
                if (it->alive && it->templateId == templateId) {
                    found = it->hwnd;
                    return true;
                }
            }
            return false;
        },
        guardMs);
    return found;
}

HWND DialogDriver::WaitForDialogOfClass(const CRuntimeClass* cls, DWORD guardMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
                if (it->alive && it->className == cls->m_lpszClassName) {
                    found = it->hwnd;
                    return true;
                }
            }
            return false;
        },
        guardMs);
    return found;
}

bool DialogDriver::WaitForClosed(HWND hwnd, DWORD guardMs) {
    return WaitUntil(
        [&] {
            for (const auto& d : m_dialogs) {
                if (d.hwnd == hwnd && d.alive) return false;
            }
            for (const auto& b : m_boxes) {
                if (b.hwnd == hwnd && std::find(m_answered.begin(), m_answered.end(), hwnd) == m_answered.end()) return false;
            }
            return true;
        },
        guardMs);
}

std::vector<DialogInfo> DialogDriver::Dialogs() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dialogs;
}

void DialogDriver::CollectShownBoxes() {
    if (!m_ui) return;
    std::vector<HWND> shown;
    ::EnumThreadWindows(m_ui->ThreadId(), &CollectShownBox, reinterpret_cast<LPARAM>(&shown));
    for (HWND hwnd : shown) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (std::find(m_liveBoxes.begin(), m_liveBoxes.end(), hwnd) != m_liveBoxes.end() ||
                std::find(m_answered.begin(), m_answered.end(), hwnd) != m_answered.end())
                continue;
        }
        MessageBoxShown(hwnd);
    }
}

MessageBoxInfo DialogDriver::WaitForMessageBox(DWORD guardMs) {
    MessageBoxInfo found;
    const auto unanswered = [&] {
        for (const auto& b : m_boxes) {
            if (std::find(m_answered.begin(), m_answered.end(), b.hwnd) == m_answered.end()) {
                found = b;
                return true;
            }
        }
        return false;
    };
    // The hook records a box as it is activated; a box shown while the display's focus lies
    // elsewhere may never be, so the thread's shown boxes are looked for as well.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    for (;;) {
        CollectShownBoxes();
        const auto now = std::chrono::steady_clock::now();
        const auto slice = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(20),
                                                                          guard > now ? guard - now : now - now);
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_changed.wait_for(lock, slice, unanswered) || std::chrono::steady_clock::now() >= guard) break;
    }
    return found;
}

bool DialogDriver::AnswerMessageBox(const MessageBoxInfo& box, int button) {
    if (!box.hwnd) return false;
    if (std::find(box.buttons.begin(), box.buttons.end(), button) == box.buttons.end()) return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answered.push_back(box.hwnd);
    }
    HWND hwnd = box.hwnd;
    m_ui->Run([hwnd, button] {
        if (HWND b = ::GetDlgItem(hwnd, button)) {
            ::SendMessageW(b, BM_CLICK, 0, 0);
        } else {
            ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        }
    });
    return true;
}

std::vector<MessageBoxInfo> DialogDriver::MessageBoxes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_boxes;
}

void DialogDriver::SetText(HWND dlg, int id, const CString& text) {
    m_ui->Run([dlg, id, text] { ::SetDlgItemTextW(dlg, id, text); });
}

CString DialogDriver::GetText(HWND dlg, int id) {
    return m_ui->Call([dlg, id] {
        CString text;
        if (HWND c = ::GetDlgItem(dlg, id)) CWnd::FromHandle(c)->GetWindowText(text);
        return text;
    });
}

CString DialogDriver::GetWindowText(HWND hwnd) {
    return m_ui->Call([hwnd] {
        CString text;
        CWnd::FromHandle(hwnd)->GetWindowText(text);
        return text;
    });
}

void DialogDriver::Click(HWND dlg, int id) {
    m_ui->Run([dlg, id] {
        if (HWND c = ::GetDlgItem(dlg, id)) ::SendMessageW(c, BM_CLICK, 0, 0);
    });
}

void DialogDriver::SetCheck(HWND dlg, int id, bool checked) {
    if ((GetCheck(dlg, id) == BST_CHECKED) != checked) Click(dlg, id);
}

int DialogDriver::GetCheck(HWND dlg, int id) {
    return m_ui->Call([dlg, id] { return static_cast<int>(::SendDlgItemMessageW(dlg, id, BM_GETCHECK, 0, 0)); });
}

bool DialogDriver::IsEnabled(HWND dlg, int id) {
    return m_ui->Call([dlg, id] { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; });
}

bool DialogDriver::IsVisible(HWND hwnd) {
    return m_ui->Call([hwnd] { return ::IsWindowVisible(hwnd) != FALSE; });
}

void DialogDriver::SelectCombo(HWND dlg, int id, int index) {
    m_ui->Run([dlg, id, index] {
        HWND c = ::GetDlgItem(dlg, id);
        ::SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
    });
}

std::vector<CString> DialogDriver::ComboItems(HWND dlg, int id) {
    return m_ui->Call([dlg, id] {
        std::vector<CString> items;
        auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(dlg, id)));
        if (!combo) return items;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    });
}

int DialogDriver::ComboSelection(HWND dlg, int id) {
    return m_ui->Call([dlg, id] { return static_cast<int>(::SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0)); });
}

void DialogDriver::SelectListBox(HWND dlg, int id, int index) {
    m_ui->Run([dlg, id, index] {
        HWND c = ::GetDlgItem(dlg, id);
        ::SendMessageW(c, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
    });
}

void DialogDriver::SelectListRow(HWND dlg, int id, int row) {
    m_ui->Run([dlg, id, row] {
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dlg, id)));
        if (!list) return;
        list->SetItemState(-1, 0, LVIS_SELECTED);
        list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->SetSelectionMark(row);
    });
}

std::vector<std::vector<CString>> DialogDriver::ListRows(HWND dlg, int id) {
    return m_ui->Call([dlg, id] {
        std::vector<std::vector<CString>> rows;
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dlg, id)));
        if (!list) return rows;
        int columns = std::max(1, list->GetColumnCount());
        for (int r = 0; r < list->GetItemCount(); ++r) {
            std::vector<CString> row;
            for (int c = 0; c < columns; ++c) row.push_back(list->GetItemText(r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

void DialogDriver::SelectTab(HWND dlg, int id, int index) {
    m_ui->Run([dlg, id, index] {
        HWND tab = ::GetDlgItem(dlg, id);
        ::SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        NMHDR header{tab, static_cast<UINT_PTR>(id), static_cast<UINT>(TCN_SELCHANGE)};
        ::SendMessageW(dlg, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
    });
}

bool DialogDriver::FireTimer(HWND hwnd, UINT_PTR id) {
    if (!m_timers.Find(hwnd, id)) return false;
    return m_ui->Run([hwnd, id] { ::SendMessageW(hwnd, WM_TIMER, id, 0); });
}

void DialogDriver::PressKey(UINT vk, HWND target) {
    for (int attempt = 0; attempt < kKeyTries; ++attempt) {
        // Shared with the jobs: a job the guard gave up on may still run later.
        auto posted = std::make_shared<bool>(false);
        m_ui->Run([vk, target, posted] {
            HWND focus = PersonsFocus();
            HWND to = target ? target : focus;
            if (!to) to = ::GetActiveWindow();
            if (!to) return;
            g_keys.armed = true;
            g_keys.target = to;
            g_keys.vk = vk;
            g_keys.focus = focus;
            g_keys.active = ::GetActiveWindow();
            g_keys.withheld = false;
            UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
            ::PostMessageW(to, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16));
            ::PostMessageW(to, WM_KEYUP, vk, 1 | (static_cast<LPARAM>(scan) << 16) | (1u << 30) | (1u << 31));
            *posted = true;
        });
        // The key messages were posted before this job, so they have been taken (and handled,
        // unless withheld) when it runs.
        auto withheld = std::make_shared<bool>(false);
        m_ui->Run([withheld] {
            *withheld = g_keys.withheld;
            g_keys.armed = false;
        });
        if (!*posted || !*withheld) return;
    }
}

HWND DialogDriver::Focus() {
    return m_ui->Call([] { return PersonsFocus(); });
}

LRESULT DialogDriver::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    m_ui->Run([&result, hwnd, message, wParam, lParam] { result = ::SendMessageW(hwnd, message, wParam, lParam); });
    return result;
}

void DialogDriver::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ::PostMessageW(hwnd, message, wParam, lParam);
    m_ui->Run([] {});
}

bool DialogDriver::Capture(HWND hwnd, const std::wstring& path) {
    // Painted and copied on the UI thread, which owns the window.
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    const bool ok = m_ui->Call([&] {
        rgb = WindowPixels(hwnd, width, height);
        return !rgb.empty();
    });
    return ok && WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

std::wstring DialogDriver::CapturePath(const std::wstring& name) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"captures";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name + L".png";
}

}  // namespace afx::testing
