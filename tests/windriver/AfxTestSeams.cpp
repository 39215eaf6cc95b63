#include "tests/windriver/AfxTestSeams.h"

#include <algorithm>

namespace afx::testing {

UINT_PTR ManualWindowTimers::Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapseMs = elapseMs;
            return id ? id : 1;
        }
    }
    m_timers.push_back({hwnd, id, elapseMs});
    return id ? id : 1;
}

BOOL ManualWindowTimers::Kill(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) return FALSE;
    m_timers.erase(it);
    return TRUE;
}

std::optional<ManualWindowTimers::Timer> ManualWindowTimers::Find(HWND hwnd, UINT_PTR id) const {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) return t;
    }
    return std::nullopt;
}

std::vector<ManualWindowTimers::Timer> ManualWindowTimers::Running() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timers;
}

namespace {
std::vector<MenuItemView> ViewOf(HMENU menu) {
    std::vector<MenuItemView> items;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        MenuItemView view;
        view.separator = (info.fType & MFT_SEPARATOR) != 0;
        view.text = text;
        view.checked = (info.fState & MFS_CHECKED) != 0;
        view.enabled = (info.fState & (MFS_DISABLED | MFS_GRAYED)) == 0;
        if (info.hSubMenu) {
            view.children = ViewOf(info.hSubMenu);
        } else {
            view.id = info.wID;
        }
        items.push_back(std::move(view));
    }
    return items;
}
}  // namespace

BOOL ScriptedPopupMenus::Track(HMENU menu, UINT flags, int, int, HWND owner, const RECT*) {
    UINT command = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shown.push_back(ViewOf(menu));
        if (!m_answers.empty()) {
            command = m_answers.front();
            m_answers.pop_front();
        }
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command == 0) return FALSE;
    ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

void ScriptedPopupMenus::Answer(UINT command) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_answers.push_back(command);
}

std::vector<std::vector<MenuItemView>> ScriptedPopupMenus::Shown() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shown;
}

BOOL RecordingTrayIcons::Notify(DWORD message, NOTIFYICONDATAW* data) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(message);
    if (m_fail || !data) return FALSE;
    auto it = std::find_if(m_icons.begin(), m_icons.end(), [&](const Icon& i) { return i.hwnd == data->hWnd && i.id == data->uID; });
    switch (message) {
        case NIM_ADD:
            if (it != m_icons.end()) return FALSE;
            m_icons.push_back({data->hWnd, data->uID, (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0,
                               (data->uFlags & NIF_ICON) ? data->hIcon : nullptr, (data->uFlags & NIF_TIP) ? CString(data->szTip) : CString()});
            return TRUE;
        case NIM_MODIFY:
            if (it == m_icons.end()) return FALSE;
            if (data->uFlags & NIF_MESSAGE) it->callbackMessage = data->uCallbackMessage;
            if (data->uFlags & NIF_ICON) it->icon = data->hIcon;
            if (data->uFlags & NIF_TIP) it->tip = data->szTip;
            return TRUE;
        case NIM_DELETE:
            if (it == m_icons.end()) return FALSE;
            m_icons.erase(it);
            return TRUE;
        default:
            return it != m_icons.end();
    }
}

std::vector<RecordingTrayIcons::Icon> RecordingTrayIcons::Icons() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_icons;
}

std::vector<DWORD> RecordingTrayIcons::Calls() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

bool ScriptedFileChoosers::ChooseFile(FileChoice& choice) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_fileRequests.push_back(choice);
    if (m_files.empty() || !m_files.front()) {
        if (!m_files.empty()) m_files.pop_front();
        return false;
    }
    choice.path = *m_files.front();
    m_files.pop_front();
    return true;
}

bool ScriptedFileChoosers::ChooseFolder(FolderChoice& choice) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_folderRequests.push_back(choice);
    if (m_folders.empty() || !m_folders.front()) {
        if (!m_folders.empty()) m_folders.pop_front();
        return false;
    }
    choice.path = *m_folders.front();
    m_folders.pop_front();
    return true;
}

void ScriptedFileChoosers::AnswerFile(std::optional<CString> path) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files.push_back(std::move(path));
}

void ScriptedFileChoosers::AnswerFolder(std::optional<CString> path) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_folders.push_back(std::move(path));
}

std::vector<FileChoice> ScriptedFileChoosers::FileRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fileRequests;
}

std::vector<FolderChoice> ScriptedFileChoosers::FolderRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_folderRequests;
}

SHORT HeldKeys::AsyncKeyState(int virtualKey)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (int key : m_held) {
        if (key == virtualKey) return static_cast<SHORT>(0x8000);
    }
    return 0;
}

void HeldKeys::Hold(int virtualKey)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_held.push_back(virtualKey);
}

void HeldKeys::Release(int virtualKey)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_held.erase(std::remove(m_held.begin(), m_held.end(), virtualKey), m_held.end());
}

}  // namespace afx::testing
