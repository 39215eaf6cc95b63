/*
 * Opens HTML Help topics in a main or a popup window and answers context help for dialog controls.
 * ShowTopic and ShowContextHelp register a window type through SetWindowType, and Invoke and
 * Display then open the topic; calls of the HtmlHelp function pass through CallLocked and its
 * named mutex. When the help file's own type cannot be read yet, SetWindowType registers a hidden
 * dummy type and sets m_bDummyPending, and the next Invoke opens the dummy window before the real
 * one. An object must be destroyed on the thread that constructed it, because COM is started and
 * ended per thread.
 */
#include "driver/ui/sheets/CHHelp.h"

#include <htmlhelp.h>
#include <objbase.h>

#include <mutex>
#include <optional>

#include "driver/ui/sheets/HelpTopics.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/html_help.h"

namespace kv::driverui {

namespace {

constexpr DWORD kMutexWaitMs = 10000;
constexpr int kHelpTextId = 1;  // the one item of the context menu

// W and U only reinterpret the pointer, which works because wchar_t has 16 bits on Windows.
// Neither copies, so the source text must outlive the result.
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
std::u16string_view U(const wchar_t* text) {
    return text ? std::u16string_view(reinterpret_cast<const char16_t*>(text)) : std::u16string_view();
}

// HtmlHelpW, bound at its first use; when it cannot be bound no later call looks again.
platform::HtmlHelpFunction HtmlHelpEntry() {
    static std::once_flag once;
    static platform::HtmlHelpFunction entry = nullptr;
    std::call_once(once, [] { entry = platform::BindHtmlHelp(); });
    return entry;
}

// A string of the "main" window type, kept as text of our own (the control's record is its own).
std::wstring TypeText(LPCTSTR text, BOOL unicode) {
    if (text == nullptr) return {};
    if (unicode) return reinterpret_cast<const wchar_t*>(text);
    const char* ansi = reinterpret_cast<const char*>(text);
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    // The length includes the terminator, so 1 is an empty text and 0 a failed conversion. "Help"
    // gives 5, and the string is cut back to 4 below.
    if (n <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

// An empty text becomes null. The pointer belongs to the string, which must stay unchanged until
// the call that uses the record has returned.
LPCTSTR AsText(const std::wstring& text) { return text.empty() ? nullptr : reinterpret_cast<LPCTSTR>(text.c_str()); }

// HH_GET_WIN_TYPE answers -1 for an unknown type; null means that the type is known but has no
// window yet.
bool IsFailure(HWND result) { return result == reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)); }

}  // namespace

CHHelp::CHHelp() {
    const std::u16string mutexName = HelpMutexName();
    m_hMutex.reset(CreateMutexW(nullptr, FALSE, W(mutexName.c_str())));  // opened when it exists
    // S_FALSE, for COM already started on this thread, also counts as success and needs its own
    // CoUninitialize. A failure, such as a different threading model, must not be balanced by one.
    m_bComStarted = SUCCEEDED(CoInitialize(nullptr));
    m_bAvailable = platform::IsHtmlHelpRegistered();
    m_bOleInitialised = true;
    m_bDummyPending = false;
    if (m_bAvailable) {
        lstrcpynW(m_szCompanion.data(), L"qyihhp.exe", static_cast<int>(m_szCompanion.size()));
        lstrcpynW(m_szMenuText.data(), L"&Help", static_cast<int>(m_szMenuText.size()));
    }
}

CHHelp::~CHHelp() {
    // The companion is closed while COM is still running.
    if (m_bOleInitialised && m_bAvailable) CloseCompanionWindows();
    // The construction's start of COM is ended whenever it succeeded, with or without the control.
    if (m_bComStarted) CoUninitialize();
}

void CHHelp::SetMenuText(const wchar_t* text) {
    if (text) lstrcpynW(m_szMenuText.data(), text, static_cast<int>(m_szMenuText.size()));
}

HWND CHHelp::CallLocked(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) {
    const platform::HtmlHelpFunction entry = HtmlHelpEntry();
    if (entry == nullptr) return nullptr;
    bool held = false;
    if (m_hMutex) {
        const DWORD waited = platform::WaitForObject(m_hMutex.get(), kMutexWaitMs);
        // An abandoned mutex is owned by the waiter just like a normal one and must be released.
        // After a time-out of 10 seconds it is not owned, so it is not released, and help still
        // opens.
        held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;  // a time-out goes on without it
    }
    HWND result = entry(caller, file, command, data);
    if (held) ReleaseMutex(m_hMutex.get());
    return result;
}

void CHHelp::Display(WindowKind kind, HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType) {
    if (!m_bAvailable) return;
    const std::optional<std::u16string> topic = FormatHelpTopic(U(file), helpId, U(windowType));
    if (!topic) return;  // a name that does not fit is not cut
    // Window kinds count from 1, hence the index. The result is stored even when it is null, so a
    // failed call clears the earlier handle.
    m_hWindows[kind - 1] = CallLocked(owner, W(topic->c_str()), HH_DISPLAY_TOPIC, 0);
    if ((kind == kMainWindow || kind == kPopupWindow) && m_pfnHook) m_pfnHook(m_pHookData);
}

void CHHelp::Invoke(WindowKind kind, HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType, POINT cursor) {
    if (m_bDummyPending) {
        // The flag must be cleared before SetWindowType runs again, because while it is set the
        // record is built hidden and without the file's strings. Opening the topic in the dummy
        // window first gives the control a chance to load the file's own type.
        m_bDummyPending = false;
        Display(kDummyWindow, owner, file, helpId, W(kHelpTypeDummy));
        SetWindowType(windowType, owner, file, cursor);
    }
    Display(kind, owner, file, helpId, windowType);
}

void CHHelp::SetWindowType(const wchar_t* typeName, HWND owner, const wchar_t* file, POINT cursor) {
    const std::optional<std::u16string> mainName = FormatHelpWindowType(U(file), kHelpTypeOfFile);
    HH_WINTYPE* mainType = nullptr;
    const HWND got = mainName ? CallLocked(owner, W(mainName->c_str()), HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&mainType))
                              : reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
    if (IsFailure(got) || mainType == nullptr) {
        // A dummy window has already been opened and the type still cannot be read, so another
        // dummy would not help. The caller goes on to display the topic without a newly registered
        // type.
        if (m_hWindows[kDummyWindow - 1] != nullptr) return;
        m_bDummyPending = true;
        typeName = W(kHelpTypeDummy);
        mainType = nullptr;
    }
    const bool popup = U(typeName) == std::u16string_view(kHelpTypePopup);

    // The strings of the file's own type are copied before the next call into the control.
    std::wstring caption, toc, index, helpFile, home;
    if (!m_bDummyPending && mainType) {
        caption = TypeText(mainType->pszCaption, mainType->fUniCodeStrings);
        toc = TypeText(mainType->pszToc, mainType->fUniCodeStrings);
        index = TypeText(mainType->pszIndex, mainType->fUniCodeStrings);
        helpFile = TypeText(mainType->pszFile, mainType->fUniCodeStrings);
        home = TypeText(mainType->pszHome, mainType->fUniCodeStrings);
    }
    const std::wstring type = typeName ? typeName : L"";

    HH_WINTYPE record{};
    record.cbStruct = sizeof(record);  // the layout of this build (x64 and x86 differ)
    record.fUniCodeStrings = TRUE;
    record.pszType = AsText(type);
    record.hwndCaller = owner;
    if (!m_bDummyPending) {
        record.pszCaption = AsText(caption);
        record.pszToc = AsText(toc);
        record.pszIndex = AsText(index);
        record.pszFile = AsText(helpFile);
        record.pszHome = AsText(home);
        record.nShowState = SW_RESTORE;
    } else {
        record.nShowState = SW_HIDE;
    }
    const HelpRect r = ComputeHelpWindowRect(popup, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), cursor.x, cursor.y);
    record.rcWindowPos = RECT{r.left, r.top, r.right, r.bottom};
    if (popup) {
        // fsValidMembers tells the control which fields of the record to use. A field newly filled
        // here has no effect until its bit is in the mask, and the popup and main masks differ.
        record.fsValidMembers = 0xD58;
        record.dwExStyles = WS_EX_TOOLWINDOW;
    } else {
        record.fsValidMembers = 0xF52;
        record.fsWinProperties = 0x3520;
        if (!m_bDummyPending && mainType) {
            record.fsToolBarFlags = mainType->fsToolBarFlags;
            record.fNotExpanded = mainType->fNotExpanded;
            record.curNavType = mainType->curNavType;
        }
    }
    const auto order = HelpTabOrder();
    // HelpTabOrder must not return more entries than record.tabOrder holds, as the loop is bounded
    // by the source only.
    for (std::size_t i = 0; i < order.size(); ++i) record.tabOrder[i] = order[i];
    CallLocked(owner, nullptr, HH_SET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&record));
}

HWND CHHelp::ShowTopic(HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType) {
    if (owner == nullptr) owner = GetDesktopWindow();
    POINT cursor{};
    GetCursorPos(&cursor);
    // Only the default type is registered here. A type named by the caller is used as it stands,
    // unless a pending dummy makes Invoke register it.
    if (windowType == nullptr || windowType[0] == 0) {
        windowType = W(kHelpTypeMain);
        SetWindowType(windowType, owner, file, cursor);
    }
    Invoke(kMainWindow, owner, file, helpId, windowType, cursor);
    // When Display gives up early, this is still the handle of an earlier call, or null if there
    // was none.
    return m_hWindows[kMainWindow - 1];
}

int CHHelp::ShowContextHelp(HWND owner, HWND dialog, const wchar_t* file, int trigger, const HelpContextEntry* table) {
    // The cursor is read once for the whole request: the control under it, the menu and the popup
    // window all take that one position. Read again for the window type, a cursor the person (or
    // any other program on the desktop) moved in between put the popup away from the control.
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND under = nullptr;
    if (dialog) {
        POINT client = cursor;
        ScreenToClient(dialog, &client);
        // ChildWindowFromPoint takes client coordinates and also finds disabled controls, which
        // WindowFromPoint passes over, so a greyed control can be explained. It returns the dialog
        // itself where there is no child.
        under = ChildWindowFromPoint(dialog, client);
        if (under == dialog) under = nullptr;
    }
    if (under == nullptr) under = WindowFromPoint(cursor);
    if (!m_bAvailable) return 0;

    // For triggers other than the context menu, the window passed as dialog is itself the one
    // looked up.
    const int controlId = GetDlgCtrlID(trigger == kContextMenuTrigger ? under : dialog);
    int helpId = -1;
    // Control id 0 ends the table, so a control with that id cannot be listed. A null table has no
    // entries, and the first match wins.
    for (const HelpContextEntry* e = table; e && e->controlId != 0; ++e) {
        if (e->controlId == controlId) {
            helpId = e->helpId;
            break;
        }
    }
    // The id of a control without help goes back to the caller; a help id of -1 in the table has
    // the same effect. A 0 covers a completed request, a dismissed menu and unavailable help.
    if (helpId == -1) return controlId;

    if (trigger == kContextMenuTrigger) {
        const platform::UniqueMenu menu(CreatePopupMenu());
        if (!menu) return 0;
        AppendMenuW(menu.get(), MF_STRING, kHelpTextId, m_szMenuText.data());
        // TPM_RETURNCMD hands back the chosen id, or 0 when the menu is dismissed, and
        // TPM_NONOTIFY keeps the choice from reaching the owner as a message.
        const int chosen = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x,
                                          cursor.y, 0, owner ? owner : dialog, nullptr);
        if (chosen != kHelpTextId) return 0;
    }

    HWND popupWindow = m_hWindows[kPopupWindow - 1];
    bool moved = false;
    if (popupWindow && IsWindow(popupWindow)) {
        const std::optional<std::u16string> name = FormatHelpWindowType(U(file), kHelpTypePopup);
        HH_WINTYPE* popupType = nullptr;
        const HWND live = name ? CallLocked(owner, W(name->c_str()), HH_GET_WIN_TYPE, reinterpret_cast<DWORD_PTR>(&popupType)) : nullptr;
        if (!IsFailure(live) && live != nullptr && IsWindow(live)) {
            const HelpRect r = ComputeHelpWindowRect(true, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), cursor.x, cursor.y);
            // A popup that is still open is moved to the cursor instead of having its type
            // registered again. MoveWindow wants a size, so edges of 100 and 400 become a width of
            // 300.
            MoveWindow(live, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            moved = true;
        }
    }
    if (!moved) SetWindowType(W(kHelpTypePopup), owner, file, cursor);
    Invoke(kPopupWindow, owner, file, helpId, W(kHelpTypePopup), cursor);
    return 0;
}

void CHHelp::CloseCompanionWindows() {
    const DWORD process = GetCurrentProcessId();
    // The process id is part of both names, so the search is for this process's own companion.
    const std::u16string className = HelpCompanionName(u"QYECLASS", process);
    const std::u16string title = HelpCompanionName(u"QYEMENU", process);
    HWND companion = FindWindowW(W(className.c_str()), W(title.c_str()));
    if (!companion) return;
    const LRESULT answer = SendMessageW(companion, kHelpCompanionQuery, 0, 0);
    if (LOWORD(answer) == 0) return;
    // The answer names a window: the whole value is its handle, and only a live window is sent to.
    HWND named = reinterpret_cast<HWND>(answer);
    if (IsWindow(named)) SendMessageW(named, kHelpCompanionClose, 0, 0);
}

CQYHelp::CQYHelp(const wchar_t* helpFilePath) {
    // At most 259 characters are kept, which with a terminator fills a MAX_PATH buffer; a longer
    // path is cut. Null leaves the path empty.
    if (helpFilePath) m_szPath.assign(helpFilePath, wcsnlen(helpFilePath, 259));
}

CQYHelp::~CQYHelp() = default;

}  // namespace kv::driverui
