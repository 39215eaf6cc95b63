// Objects, run-time classes and message maps of the framework.
//
// A message map is a table of entries, each with the message (or WM_COMMAND / WM_NOTIFY with a
// notification code and a control-id range) and a thunk that calls the handler with its typed
// arguments. A class's map chains to its base class's map; dispatch walks from the most derived
// map to CCmdTarget's empty one and calls the first entry that matches.
//
//   class CMyDlg : public CDialogEx {
//       DECLARE_MESSAGE_MAP()
//       void OnBnClickedStart();
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialogEx)
//       ON_BN_CLICKED(1001, &CMyDlg::OnBnClickedStart)
//   END_MESSAGE_MAP()
//
// Handler signatures are those of the usual class library (see each ON_ macro below); a wrong
// signature is a compile error, not a crash.
#pragma once

#include <windows.h>

class CObject;
class CCmdTarget;

// ---- run-time classes ------------------------------------------------------------------------

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject
    CObject* (*m_pfnCreateObject)();             // null unless dynamically creatable

    bool IsDerivedFrom(const CRuntimeClass* base) const;
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static const CRuntimeClass classCObject;
    static const CRuntimeClass* _GetBaseClass() { return nullptr; }
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                      \
public:                                                                  \
    static const CRuntimeClass class##class_name;                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                    \
    DECLARE_DYNAMIC(class_name)                                          \
    static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create)        \
    const CRuntimeClass class_name::class##class_name = {                \
        #class_name, static_cast<int>(sizeof(class_name)),               \
        []() -> const CRuntimeClass* { return RUNTIME_CLASS(base_name); }, create}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                       \
    CObject* class_name::CreateObject() { return new class_name; }       \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)

// ---- message maps ----------------------------------------------------------------------------

// Calls one handler. Returns TRUE when the message was handled; *result is its result.
using AFX_MSG_THUNK = BOOL (*)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // window message; WM_COMMAND or WM_NOTIFY for control notifications
    UINT nCode;      // notification code (WM_COMMAND, WM_NOTIFY)
    UINT nID;        // first control id (WM_COMMAND, WM_NOTIFY)
    UINT nLastID;    // last control id of the range
    AFX_MSG_THUNK pfn;  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                            \
protected:                                                               \
    static const AFX_MSGMAP* GetThisMessageMap();                        \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                    \
        using ThisClass = theClass;                                      \
        using TheBaseClass = baseClass;                                  \
        static_assert(sizeof(ThisClass) > 0, "");                        \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                \
            {0, 0, 0, 0, nullptr}};                                      \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                              \
    }

// The thunk of one entry: "call" is a statement over "self" (the object), wParam, lParam and
// *result, inside a lambda that has the class's access.
#define AFX_THUNK(call)                                                                     \
    [](CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) -> BOOL { \
        auto* self = static_cast<ThisClass*>(target);                                        \
        (void)self; (void)message; (void)wParam; (void)lParam; (void)result;                 \
        call;                                                                                \
        return TRUE;                                                                         \
    }

// Commands and control notifications: void handler() unless stated.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK((self->*(memberFxn))())},
// void handler(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK((self->*(memberFxn))(LOWORD(wParam)))},
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK((self->*(memberFxn))())},
// void handler(UINT id)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK((self->*(memberFxn))(LOWORD(wParam)))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// void handler(NMHDR* header, LRESULT* result)
#define ON_NOTIFY(code, id, memberFxn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
    AFX_THUNK(*result = 0; (self->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam), result))},
// void handler(UINT id, NMHDR* header, LRESULT* result)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), \
    AFX_THUNK(*result = 0; (self->*(memberFxn))(static_cast<UINT>(reinterpret_cast<NMHDR*>(lParam)->idFrom), reinterpret_cast<NMHDR*>(lParam), result))},

// User and registered messages: LRESULT handler(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) {static_cast<UINT>(message), 0, 0, 0, AFX_THUNK(*result = (self->*(memberFxn))(wParam, lParam))},
// nMessageVariable is read when the map is first used.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) {static_cast<UINT>(nMessageVariable), 0, 0, 0, AFX_THUNK(*result = (self->*(memberFxn))(wParam, lParam))},

// Window messages.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AFX_THUNK(*result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_THUNK(self->OnDestroy())},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_THUNK(self->OnClose())},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_THUNK(self->OnTimer(static_cast<UINT_PTR>(wParam)))},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_THUNK(self->OnPaint())},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AFX_THUNK(*result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))},
#define ON_WM_CTLCOLOR() {WM_CTLCOLORDLG, 0, 0, 0, AFX_THUNK(*result = AfxCtlColorThunk(self, message, wParam, lParam))}, \
    {WM_CTLCOLORSTATIC, 0, 0, 0, AFX_THUNK(*result = AfxCtlColorThunk(self, message, wParam, lParam))}, \
    {WM_CTLCOLOREDIT, 0, 0, 0, AFX_THUNK(*result = AfxCtlColorThunk(self, message, wParam, lParam))}, \
    {WM_CTLCOLORBTN, 0, 0, 0, AFX_THUNK(*result = AfxCtlColorThunk(self, message, wParam, lParam))}, \
    {WM_CTLCOLORLISTBOX, 0, 0, 0, AFX_THUNK(*result = AfxCtlColorThunk(self, message, wParam, lParam))},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AFX_THUNK(self->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))))},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AFX_THUNK(self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))},
#define AFX_MOUSE_THUNK(fn) AFX_THUNK(self->fn(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, AFX_MOUSE_THUNK(OnLButtonDown)},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, AFX_MOUSE_THUNK(OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, AFX_MOUSE_THUNK(OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, AFX_MOUSE_THUNK(OnRButtonDown)},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, AFX_MOUSE_THUNK(OnRButtonUp)},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, AFX_MOUSE_THUNK(OnMouseMove)},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, AFX_THUNK(*result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)))},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, AFX_THUNK(self->OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))))},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, AFX_THUNK(self->OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))))},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, AFX_THUNK(self->OnSysCommand(static_cast<UINT>(wParam), lParam))},
#define ON_WM_QUERYENDSESSION() {WM_QUERYENDSESSION, 0, 0, 0, AFX_THUNK(*result = self->OnQueryEndSession())},
#define ON_WM_ENDSESSION() {WM_ENDSESSION, 0, 0, 0, AFX_THUNK(self->OnEndSession(static_cast<BOOL>(wParam)))},
#define ON_WM_DEVICECHANGE() {WM_DEVICECHANGE, 0, 0, 0, AFX_THUNK(*result = self->OnDeviceChange(static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam)))},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, AFX_THUNK(self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))},
#define ON_WM_GETMINMAXINFO() {WM_GETMINMAXINFO, 0, 0, 0, AFX_THUNK(self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))},
#define ON_WM_WINDOWPOSCHANGING() {WM_WINDOWPOSCHANGING, 0, 0, 0, AFX_THUNK(self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))},
#define ON_WM_COPYDATA() {WM_COPYDATA, 0, 0, 0, AFX_THUNK(*result = self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam)))},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AFX_THUNK(self->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AFX_THUNK(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AFX_THUNK(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AFX_THUNK(self->OnNcDestroy())},

class CCmdTarget : public CObject {
public:
    DECLARE_DYNAMIC(CCmdTarget)
    // Dispatches a command or control notification through the message maps.
    virtual BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    // The first entry for the message (and, for WM_COMMAND / WM_NOTIFY, code and id), or null.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};
