// The sheets' HTML help: `CHHelp` wraps the HTML help control for the pages and dialogs (topics
// in the main help window, context help in a popup window at the cursor, the dummy display
// while the help file's own window type cannot be read, the help companion's windows), and
// `CQYHelp` is the help object of one property sheet: a `CHHelp` that keeps the help file's
// path. Every call into the control goes through one locked call, serialised across threads and
// processes by the named help mutex. The control comes through the HTML help seam
// (platform/html_help.h). Windows builds only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <array>
#include <string>

#include "platform/handles.h"

namespace kv::driverui {

// One pair of a context-help table: a control id and its help id (-1: none). A table ends with
// a control id of 0.
struct HelpContextEntry {
    int controlId;
    int helpId;
};

// The companion's messages: the question to its window, the close request to the window named
// in the answer.
inline constexpr UINT kHelpCompanionQuery = 0x800A;
inline constexpr UINT kHelpCompanionClose = 0x800C;
inline constexpr int kContextMenuTrigger = 10;

class CHHelp {
public:
    // Called with its data after each display in the main or popup window.
    using DisplayHook = void (*)(void* data);
    enum WindowKind { kMainWindow = 1, kPopupWindow = 2, kDummyWindow = 3 };

    CHHelp();
    virtual ~CHHelp();
    CHHelp(const CHHelp&) = delete;
    CHHelp& operator=(const CHHelp&) = delete;

    // Shows a help topic in the main help window (owner null: the desktop; an empty or null type:
    // "QYHelpType1", defined first). The help window, or null.
    virtual HWND ShowTopic(HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType);
    // Context help of the control under the cursor (trigger 10: the context menu, with its one
    // item; else the help key on `dialog`'s control) looked up in `table`. 0 when help was
    // shown or nothing was to be done; the control id when it has no help id.
    virtual int ShowContextHelp(HWND owner, HWND dialog, const wchar_t* file, int trigger, const HelpContextEntry* table);
    // Asks the help companion of this process to close its windows.
    virtual void CloseCompanionWindows();

    // Every call into the control: waits for the help mutex at most 10000 ms (on the clock seam),
    // calls, releases the mutex when it was taken. Null when the control cannot be bound (it is
    // then never looked for again in this process).
    HWND CallLocked(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data);

    void SetMenuText(const wchar_t* text);
    void SetDisplayHook(DisplayHook hook, void* data) {
        m_pfnHook = hook;
        m_pHookData = data;
    }
    bool Available() const { return m_bAvailable; }
    bool OleInitialised() const { return m_bOleInitialised; }
    bool DummyPending() const { return m_bDummyPending; }
    const wchar_t* MenuText() const { return m_szMenuText.data(); }
    const wchar_t* CompanionProgram() const { return m_szCompanion.data(); }
    HWND WindowOf(WindowKind kind) const { return m_hWindows[kind - 1]; }

protected:
    void Display(WindowKind kind, HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType);
    // `cursor`: the request's cursor position, read once by the request (the popup type is placed
    // there).
    void Invoke(WindowKind kind, HWND owner, const wchar_t* file, int helpId, const wchar_t* windowType, POINT cursor);
    void SetWindowType(const wchar_t* typeName, HWND owner, const wchar_t* file, POINT cursor);

private:
    bool m_bAvailable = false;
    bool m_bOleInitialised = false;
    bool m_bDummyPending = false;
    bool m_bComStarted = false;
    std::array<wchar_t, 260> m_szCompanion{};
    std::array<wchar_t, 260> m_szMenuText{};
    std::array<HWND, 3> m_hWindows{};
    platform::UniqueHandle m_hMutex;
    DisplayHook m_pfnHook = nullptr;
    void* m_pHookData = nullptr;
};

// The help object of a property sheet: its help file's path (at most 259 characters).
class CQYHelp : public CHHelp {
public:
    explicit CQYHelp(const wchar_t* helpFilePath);
    ~CQYHelp() override;
    const wchar_t* HelpFilePath() const { return m_szPath.c_str(); }
    bool HasPath() const { return !m_szPath.empty(); }

private:
    std::wstring m_szPath;
};

}  // namespace kv::driverui
#endif
