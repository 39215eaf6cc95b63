#include "station/afx/AfxSeams.h"

#include "platform/notify_icon.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <vector>

namespace afx {
namespace {

class SystemTimersForm : public WindowTimers {
public:
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) override { return ::SetTimer(hwnd, id, elapseMs, proc); }
    BOOL Kill(HWND hwnd, UINT_PTR id) override { return ::KillTimer(hwnd, id); }
};

class SystemPopupMenusForm : public PopupMenus {
public:
    BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* rect) override {
        return ::TrackPopupMenu(menu, flags, x, y, 0, owner, rect);
    }
};

class SystemTrayIconsForm : public TrayIcons {
public:
    // Through the platform's notification-icon seam, which the emulated platform stands in for.
    BOOL Notify(DWORD message, NOTIFYICONDATAW* data) override {
        return data != nullptr && kv::platform::NotifyIcon(message, *data);
    }
};

// "A (*.a)|*.a||" -> "A (*.a)\0*.a\0\0"
std::vector<wchar_t> FilterBuffer(const CString& filter) {
    std::vector<wchar_t> buffer(filter.GetString(), filter.GetString() + filter.GetLength());
    for (auto& c : buffer) {
        if (c == L'|') c = 0;
    }
    buffer.push_back(0);
    buffer.push_back(0);
    return buffer;
}

int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

class SystemFileChoosersForm : public FileChoosers {
public:
    bool ChooseFile(FileChoice& choice) override {
        std::vector<wchar_t> file(32768, 0);
        wcsncpy(file.data(), choice.fileName, file.size() - 1);
        std::vector<wchar_t> filter = FilterBuffer(choice.filter);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = choice.owner;
        ofn.lpstrFilter = choice.filter.IsEmpty() ? nullptr : filter.data();
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrInitialDir = choice.initialFolder.IsEmpty() ? nullptr : choice.initialFolder.GetString();
        ofn.lpstrDefExt = choice.defaultExt.IsEmpty() ? nullptr : choice.defaultExt.GetString();
        ofn.Flags = choice.flags | OFN_EXPLORER;
        BOOL ok = choice.open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
        if (!ok) return false;
        choice.path = file.data();
        return true;
    }

    bool ChooseFolder(FolderChoice& choice) override {
        HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        BROWSEINFOW info{};
        info.hwndOwner = choice.owner;
        info.lpszTitle = choice.title;
        info.ulFlags = choice.flags;
        info.lpfn = &BrowseCallback;
        info.lParam = choice.initialFolder.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(choice.initialFolder.GetString());
        PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
        bool chosen = false;
        if (item) {
            wchar_t path[MAX_PATH] = {};
            if (::SHGetPathFromIDListW(item, path)) {
                choice.path = path;
                chosen = true;
            }
            ::CoTaskMemFree(item);
        }
        if (SUCCEEDED(com)) ::CoUninitialize();
        return chosen;
    }
};

class SystemKeyStatesForm : public KeyStates {
public:
    SHORT AsyncKeyState(int virtualKey) override { return ::GetAsyncKeyState(virtualKey); }
};

template <class Seam>
std::atomic<Seam*>& Current();

SystemTimersForm g_timers;
SystemPopupMenusForm g_menus;
SystemTrayIconsForm g_tray;
SystemFileChoosersForm g_choosers;
SystemKeyStatesForm g_keys;

std::atomic<WindowTimers*> g_currentTimers{&g_timers};
std::atomic<PopupMenus*> g_currentMenus{&g_menus};
std::atomic<TrayIcons*> g_currentTray{&g_tray};
std::atomic<FileChoosers*> g_currentChoosers{&g_choosers};
std::atomic<KeyStates*> g_currentKeys{&g_keys};
std::atomic<DialogObserver*> g_observer{nullptr};

template <>
std::atomic<WindowTimers*>& Current<WindowTimers>() { return g_currentTimers; }
template <>
std::atomic<PopupMenus*>& Current<PopupMenus>() { return g_currentMenus; }
template <>
std::atomic<TrayIcons*>& Current<TrayIcons>() { return g_currentTray; }
template <>
std::atomic<FileChoosers*>& Current<FileChoosers>() { return g_currentChoosers; }
template <>
std::atomic<DialogObserver*>& Current<DialogObserver>() { return g_observer; }
template <>
std::atomic<KeyStates*>& Current<KeyStates>() { return g_currentKeys; }

}  // namespace

WindowTimers& SystemWindowTimers() { return g_timers; }
WindowTimers& CurrentWindowTimers() { return *g_currentTimers.load(); }
PopupMenus& SystemPopupMenus() { return g_menus; }
PopupMenus& CurrentPopupMenus() { return *g_currentMenus.load(); }
TrayIcons& SystemTrayIcons() { return g_tray; }
TrayIcons& CurrentTrayIcons() { return *g_currentTray.load(); }
FileChoosers& SystemFileChoosers() { return g_choosers; }
FileChoosers& CurrentFileChoosers() { return *g_currentChoosers.load(); }
KeyStates& SystemKeyStates() { return g_keys; }
KeyStates& CurrentKeyStates() { return *g_currentKeys.load(); }

void NotifyDialogReady(CDialog* dialog, HWND hwnd) {
    if (DialogObserver* o = g_observer.load()) o->DialogReady(dialog, hwnd);
}

void NotifyDialogDestroyed(CDialog* dialog, HWND hwnd) {
    if (DialogObserver* o = g_observer.load()) o->DialogDestroyed(dialog, hwnd);
}

template <class Seam>
Scoped<Seam>::Scoped(Seam& form) : m_previous(Current<Seam>().exchange(&form)) {}
template <class Seam>
Scoped<Seam>::~Scoped() {
    Current<Seam>().store(m_previous);
}

template class Scoped<WindowTimers>;
template class Scoped<PopupMenus>;
template class Scoped<TrayIcons>;
template class Scoped<FileChoosers>;
template class Scoped<DialogObserver>;
template class Scoped<KeyStates>;

}  // namespace afx

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL) {
    m_pParentWnd = parent;
    m_choice.open = openFileDialog != FALSE;
    m_choice.defaultExt = defaultExt ? defaultExt : L"";
    m_choice.fileName = fileName ? fileName : L"";
    m_choice.flags = flags;
    m_choice.filter = filter ? filter : L"";
}

INT_PTR CFileDialog::DoModal() {
    m_choice.owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : ::GetActiveWindow();
    return afx::CurrentFileChoosers().ChooseFile(m_choice) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
    const CString& path = m_choice.path;
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

BOOL AfxBrowseForFolder(HWND owner, LPCWSTR title, LPCWSTR initialFolder, UINT flags, CString& path) {
    afx::FolderChoice choice;
    choice.owner = owner;
    choice.title = title ? title : L"";
    choice.initialFolder = initialFolder ? initialFolder : L"";
    choice.flags = flags;
    if (!afx::CurrentFileChoosers().ChooseFolder(choice)) return FALSE;
    path = choice.path;
    return TRUE;
}
