// Test forms of the framework's seams (AfxSeams.h). The dialog driver installs all of them.
#pragma once

#include "station/afx/afxwin.h"

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace afx::testing {

// Window timers that never fire by themselves: Set and Kill are recorded, and the driver fires
// a timer by id (DialogDriver::FireTimer). Differs from the system in that time never passes.
class ManualWindowTimers : public WindowTimers {
public:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT elapseMs;
    };
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) override;
    BOOL Kill(HWND hwnd, UINT_PTR id) override;
    // The running timer of that window and id.
    std::optional<Timer> Find(HWND hwnd, UINT_PTR id) const;
    std::vector<Timer> Running() const;

private:
    mutable std::mutex m_lock;
    std::vector<Timer> m_timers;
};

// One item of a tracked menu, as the user would see it.
struct MenuItemView {
    UINT id = 0;           // 0 for separators and sub-menus
    CString text;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<MenuItemView> children;  // a sub-menu's items
};

// Popup menus answered by the test: each Track takes the next queued command (0: the menu is
// dismissed) and keeps a view of the menu as it was shown. Differs from the system in that no
// menu window appears.
class ScriptedPopupMenus : public PopupMenus {
public:
    BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* rect) override;
    void Answer(UINT command);
    // The menus tracked so far, oldest first.
    std::vector<std::vector<MenuItemView>> Shown() const;

private:
    mutable std::mutex m_lock;
    std::deque<UINT> m_answers;
    std::vector<std::vector<MenuItemView>> m_shown;
};

// The notification area: icons are kept by (window, id) with their tip and callback message;
// nothing reaches the shell.
class RecordingTrayIcons : public TrayIcons {
public:
    struct Icon {
        HWND hwnd;
        UINT id;
        UINT callbackMessage;
        HICON icon;
        CString tip;
    };
    BOOL Notify(DWORD message, NOTIFYICONDATAW* data) override;
    std::vector<Icon> Icons() const;
    // NIM_ADD, NIM_MODIFY, NIM_DELETE ... in the order they came.
    std::vector<DWORD> Calls() const;
    // Make the next calls fail (as the shell does before the taskbar exists).
    void FailCalls(bool fail) { m_fail = fail; }

private:
    mutable std::mutex m_lock;
    std::vector<Icon> m_icons;
    std::vector<DWORD> m_calls;
    bool m_fail = false;
};

// File and folder choosers answered by the test: each request takes the next queued answer
// (nullopt: Cancel); the requests are kept.
class ScriptedFileChoosers : public FileChoosers {
public:
    bool ChooseFile(FileChoice& choice) override;
    bool ChooseFolder(FolderChoice& choice) override;
    void AnswerFile(std::optional<CString> path);
    void AnswerFolder(std::optional<CString> path);
    std::vector<FileChoice> FileRequests() const;
    std::vector<FolderChoice> FolderRequests() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::optional<CString>> m_files, m_folders;
    std::vector<FileChoice> m_fileRequests;
    std::vector<FolderChoice> m_folderRequests;
};

// Keys held down as the test says: a key is down from Hold until Release, and nothing the
// display does changes that.
class HeldKeys : public KeyStates {
public:
    SHORT AsyncKeyState(int virtualKey) override;
    void Hold(int virtualKey);
    void Release(int virtualKey);

private:
    mutable std::mutex m_lock;
    std::vector<int> m_held;
};

}  // namespace afx::testing
