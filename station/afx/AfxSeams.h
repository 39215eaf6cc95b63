// The framework's seams: window timers, popup-menu tracking, the notification-area icon, the file
// and folder choosers, the keys' states, and the observer that learns of every initialised dialog.
//
// Each seam is an interface with a system form (the Windows call) and an installer for the life
// of a scope; the test forms live in the test driver (tests/windriver/AfxTestSeams.h), so a
// deliverable never switches anything itself.
#pragma once

#include "station/afx/AfxDialog.h"

#include <shellapi.h>

namespace afx {

// ---- window timers -------------------------------------------------------------------------------
class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    // SetTimer / KillTimer of the window.
    virtual UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) = 0;
    virtual BOOL Kill(HWND hwnd, UINT_PTR id) = 0;
};
WindowTimers& SystemWindowTimers();
WindowTimers& CurrentWindowTimers();

// ---- popup menus ---------------------------------------------------------------------------------
class PopupMenus {
public:
    virtual ~PopupMenus() = default;
    // TrackPopupMenu: with TPM_RETURNCMD the chosen command (0 none), else TRUE and the command
    // posted to the owner as WM_COMMAND.
    virtual BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* rect) = 0;
};
PopupMenus& SystemPopupMenus();
PopupMenus& CurrentPopupMenus();

// ---- the notification-area icon ------------------------------------------------------------------
class TrayIcons {
public:
    virtual ~TrayIcons() = default;
    // Shell_NotifyIconW.
    virtual BOOL Notify(DWORD message, NOTIFYICONDATAW* data) = 0;
};
TrayIcons& SystemTrayIcons();
TrayIcons& CurrentTrayIcons();
// What the programs call in place of Shell_NotifyIconW.
inline BOOL ShellNotifyIcon(DWORD message, NOTIFYICONDATAW* data) { return CurrentTrayIcons().Notify(message, data); }

// ---- file and folder choosers --------------------------------------------------------------------
struct FileChoice {
    bool open = true;           // open-file, else save-as
    HWND owner = nullptr;
    CString defaultExt;         // without the dot
    CString fileName;           // initial name
    CString filter;             // "Text (*.txt)|*.txt||"
    CString initialFolder;
    DWORD flags = 0;            // OFN_ flags
    CString path;               // out: the chosen path
};
struct FolderChoice {
    HWND owner = nullptr;
    CString title;
    CString initialFolder;      // selected when the browser opens
    UINT flags = 0;             // BIF_ flags
    CString path;               // out: the chosen folder (at most MAX_PATH characters)
};
class FileChoosers {
public:
    virtual ~FileChoosers() = default;
    // true: the user chose choice.path; false: cancelled.
    virtual bool ChooseFile(FileChoice& choice) = 0;
    virtual bool ChooseFolder(FolderChoice& choice) = 0;
};
FileChoosers& SystemFileChoosers();
FileChoosers& CurrentFileChoosers();

// ---- key states ---------------------------------------------------------------------------------
class KeyStates {
public:
    virtual ~KeyStates() = default;
    // GetAsyncKeyState: the high bit set while the key is held down.
    virtual SHORT AsyncKeyState(int virtualKey) = 0;
};
KeyStates& SystemKeyStates();
KeyStates& CurrentKeyStates();
// What the programs call in place of GetAsyncKeyState.
inline SHORT AsyncKeyState(int virtualKey) { return CurrentKeyStates().AsyncKeyState(virtualKey); }

// ---- dialogs -------------------------------------------------------------------------------------
class DialogObserver {
public:
    virtual ~DialogObserver() = default;
    // After OnInitDialog returned (on the dialog's thread).
    virtual void DialogReady(CDialog* dialog, HWND hwnd) = 0;
    // At WM_NCDESTROY.
    virtual void DialogDestroyed(CDialog* dialog, HWND hwnd) = 0;
};
void NotifyDialogReady(CDialog* dialog, HWND hwnd);
void NotifyDialogDestroyed(CDialog* dialog, HWND hwnd);

// Installs a seam's form for the life of the object.
template <class Seam>
class Scoped {
public:
    explicit Scoped(Seam& form);
    ~Scoped();
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    Seam* m_previous;
};
using ScopedWindowTimers = Scoped<WindowTimers>;
using ScopedPopupMenus = Scoped<PopupMenus>;
using ScopedTrayIcons = Scoped<TrayIcons>;
using ScopedFileChoosers = Scoped<FileChoosers>;
using ScopedDialogObserver = Scoped<DialogObserver>;
using ScopedKeyStates = Scoped<KeyStates>;

}  // namespace afx

// The class library's file dialog, through the file-chooser seam.
class CFileDialog : public CDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    // IDOK with the chosen path, else IDCANCEL.
    INT_PTR DoModal() override;
    CString GetPathName() const { return m_choice.path; }
    CString GetFileName() const;
    CString GetFileExt() const;
    // Before DoModal: the folder it opens in.
    void SetInitialFolder(LPCWSTR folder) { m_choice.initialFolder = folder; }

private:
    afx::FileChoice m_choice;
};

// The shell's folder browser through the folder-chooser seam; TRUE with the chosen folder.
BOOL AfxBrowseForFolder(HWND owner, LPCWSTR title, LPCWSTR initialFolder, UINT flags, CString& path);
