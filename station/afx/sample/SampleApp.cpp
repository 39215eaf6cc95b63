/*
 * Runs a tray-icon dialog application whose command line can instead end it with an exit code
 * before the dialog appears. InitInstance reads the options, sets up the framework, then stores
 * m_exitCode directly or after running CSampleDlg modally; ExitInstance hands the code on. The
 * dialog's message map routes buttons, timer, tray and worker messages to handlers that mostly
 * report through SetStatus. The worker thread reads its input from the dialog object and posts its
 * result back, so the dialog must outlive it.
 */
#include "station/afx/sample/SampleApp.h"

#include "station/afx/sample/SampleResource.h"
#include "platform/handles.h"

#include <cstdarg>
#include <cwchar>

// ---- modeless ------------------------------------------------------------------------------------

std::atomic<int> CSampleModelessDlg::s_live{0};

IMPLEMENT_DYNAMIC(CSampleModelessDlg, CDialogEx)

CSampleModelessDlg::CSampleModelessDlg() : CDialogEx(IDD_MODELESS) { ++s_live; }
CSampleModelessDlg::~CSampleModelessDlg() { --s_live; }

// ---- main dialog ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSampleDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CSampleDlg, CDialogEx)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_ADD, &CSampleDlg::OnBnClickedAdd)
    ON_BN_CLICKED(IDC_WORKER, &CSampleDlg::OnBnClickedWorker)
    ON_BN_CLICKED(IDC_ASK, &CSampleDlg::OnBnClickedAsk)
    ON_BN_CLICKED(IDC_MODELESS, &CSampleDlg::OnBnClickedModeless)
    ON_BN_CLICKED(IDC_TIMER, &CSampleDlg::OnBnClickedTimer)
    ON_BN_CLICKED(IDC_BROWSE, &CSampleDlg::OnBnClickedBrowse)
    ON_COMMAND(IDM_TRAY_OPTION, &CSampleDlg::OnTrayOption)
    ON_CBN_SELCHANGE(IDC_CHOICE, &CSampleDlg::OnCbnSelchangeChoice)
    ON_MESSAGE(WM_SAMPLE_WORKER_DONE, &CSampleDlg::OnWorkerDone)
    ON_MESSAGE(WM_SAMPLE_TRAY, &CSampleDlg::OnTray)
END_MESSAGE_MAP()

CSampleDlg::CSampleDlg(CWnd* parent) : CDialogEx(IDD_SAMPLE, parent) {}

CSampleDlg::~CSampleDlg() {
    // The worker uses this object, so it must have ended before the members go. With m_bAutoDelete
    // off, the thread object is ours to delete.
    if (m_worker) {
        ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
        delete m_worker;
    }
}

void CSampleDlg::DoDataExchange(CDataExchange* dx) {
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_list);
    DDX_Control(dx, IDC_CHOICE, m_choices);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_SPIN, m_spin);
    DDX_Control(dx, IDC_LEVEL, m_slider);
    DDX_Text(dx, IDC_NAME, m_name);
    // Each DDV check follows the DDX_Text that fills its member, so a save tests the fresh value:
    // at most 20 characters here, 0 to 9 for m_count.
    DDV_MaxChars(dx, m_name, 20);
    DDX_Check(dx, IDC_OPTION, m_option);
    DDX_CBIndex(dx, IDC_CHOICE, m_choice);
    DDX_Slider(dx, IDC_LEVEL, m_level);
    DDX_Text(dx, IDC_COUNT, m_count);
    DDV_MinMaxInt(dx, m_count, 0, 9);
}

BOOL CSampleDlg::OnInitDialog() {
    // The controls exist before the members reach them.
    HWND choice = ::GetDlgItem(m_hWnd, IDC_CHOICE);
    // Raw messages are needed because m_choices is bound only by the exchange in
    // CDialogEx::OnInitDialog. That exchange also selects index m_choice, which needs a filled
    // list.
    for (const wchar_t* item : {L"Matte", L"Gloss", L"Satin"}) {
        ::SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    ::SendDlgItemMessageW(m_hWnd, IDC_LEVEL, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    ::SendDlgItemMessageW(m_hWnd, IDC_SPIN, UDM_SETRANGE32, 0, 9);
    CDialogEx::OnInitDialog();

    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    m_list.InsertColumn(1, L"Paper", LVCFMT_LEFT, 80);
    m_progress.SetMarquee(TRUE, 30);

    CString title;
    title.LoadString(IDS_TITLE);
    SetWindowText(title);

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = m_hWnd;
    // The window and this id together name the icon; OnDestroy passes the same pair to remove it.
    icon.uID = 0;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_SAMPLE_TRAY;
    icon.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // Copies at most 127 characters, so the last element of the zeroed szTip stays the terminator.
    wcsncpy(icon.szTip, title, 127);
    afx::ShellNotifyIcon(NIM_ADD, &icon);
    return TRUE;
}

BOOL CSampleDlg::PreTranslateMessage(MSG* msg) {
    // Returning TRUE stops the key here, before dialog handling can turn it into IDCANCEL or IDOK.
    if (m_keysBlocked && msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CSampleDlg::OnDestroy() {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = m_hWnd;
    icon.uID = 0;
    // Done while the window handle is still valid, since the icon is identified by it.
    afx::ShellNotifyIcon(NIM_DELETE, &icon);
    KillTimer(kSampleTimerId);
    CDialogEx::OnDestroy();
}

void CSampleDlg::SetStatus(const wchar_t* format, ...) {
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    SetDlgItemText(IDC_STATUS, text);
}

void CSampleDlg::OnBnClickedAdd() {
    // A failed check, such as a count of 12, ends the click without adding a row.
    if (!UpdateData(TRUE)) return;
    // The returned index, not the old count, is used below, as a sorting list may place the item
    // elsewhere.
    int row = m_list.InsertItem(m_list.GetItemCount(), m_name);
    CString paper;
    // With nothing selected m_choice is -1 and the paper column stays empty.
    if (m_choice >= 0) m_choices.GetLBText(m_choice, paper);
    m_list.SetItemText(row, 1, paper);
    SetStatus(L"%d rows", m_list.GetItemCount());
}

// Runs on the worker thread. The result is posted, not sent: the dialog's thread may be blocked
// waiting for this thread, and a sent message would then deadlock.
UINT CSampleDlg::WorkerMain(LPVOID self) {
    auto* dlg = static_cast<CSampleDlg*>(self);
    // The work: the sum of the name's character codes.
    UINT sum = 0;
    // For example, "AB" gives 65 + 66 = 131.
    for (int i = 0; i < dlg->m_workerInput.GetLength(); ++i) sum += dlg->m_workerInput[i];
    ::PostMessageW(dlg->m_hWnd, WM_SAMPLE_WORKER_DONE, sum, 0);
    return 0;
}

void CSampleDlg::OnBnClickedWorker() {
    // The button is enabled again by a posted message, which can arrive just before the old thread
    // ends; the wait covers that gap before its object is deleted.
    if (m_worker) {
        ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
        delete m_worker;
        m_worker = nullptr;
    }
    // Copied before the thread starts, so the worker needs no access to the control.
    GetDlgItemText(IDC_NAME, m_workerInput);
    GetDlgItem(IDC_WORKER)->EnableWindow(FALSE);
    SetStatus(L"Working");
    // Starts suspended so that m_bAutoDelete is cleared before the thread can finish; otherwise it
    // could delete itself and leave m_worker dangling.
    m_worker = AfxBeginThread(&CSampleDlg::WorkerMain, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_worker) {
        SetStatus(L"No worker");
        GetDlgItem(IDC_WORKER)->EnableWindow(TRUE);
        return;
    }
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
}

LRESULT CSampleDlg::OnWorkerDone(WPARAM result, LPARAM) {
    SetStatus(L"Worker %u", static_cast<UINT>(result));
    GetDlgItem(IDC_WORKER)->EnableWindow(TRUE);
    return 0;
}

void CSampleDlg::OnBnClickedAsk() {
    CString question;
    question.LoadString(IDS_ASK);
    int answer = AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION);
    SetStatus(answer == IDYES ? L"Yes" : L"No");
}

void CSampleDlg::OnBnClickedModeless() {
    // Owned by the desktop; it deletes itself when its window goes.
    auto* dlg = new CSampleModelessDlg;
    if (!dlg->Create(IDD_MODELESS, nullptr)) {
        delete dlg;
        SetStatus(L"No modeless window");
    }
}

void CSampleDlg::OnBnClickedTimer() {
    SetTimer(kSampleTimerId, kSampleTimerMs);
    SetStatus(L"Timer set");
}

void CSampleDlg::OnTimer(UINT_PTR id) {
    if (id == kSampleTimerId) {
        // Window timers repeat, so killing it on the first tick makes it fire once per click.
        KillTimer(id);
        SetStatus(L"Timer %u", static_cast<UINT>(id));
        return;
    }
    CDialogEx::OnTimer(id);
}

void CSampleDlg::OnBnClickedBrowse() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"Paper Type Files (*.paper)|*.paper||", this);
    if (dialog.DoModal() != IDOK) {
        SetStatus(L"Cancelled");
        return;
    }
    // Changes only the control; m_name follows at the next UpdateData(TRUE).
    SetDlgItemText(IDC_NAME, dialog.GetPathName());
}

void CSampleDlg::OnTrayOption() {
    // Saves pending edits first, because the load after the toggle writes all bound members back
    // to the controls.
    UpdateData(TRUE);
    m_option = m_option ? 0 : 1;
    UpdateData(FALSE);
}

void CSampleDlg::OnCbnSelchangeChoice() {
    CString paper;
    // Asks the control, since m_choice keeps the old index until the next data exchange.
    m_choices.GetLBText(m_choices.GetCurSel(), paper);
    SetStatus(L"Paper %s", paper.GetString());
}

LRESULT CSampleDlg::OnTray(WPARAM, LPARAM mouse) {
    // A press of either button opens the menu; other mouse messages, such as moves, are ignored.
    if (mouse != WM_RBUTTONDOWN && mouse != WM_LBUTTONDOWN) return 0;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, IDM_TRAY_SHOW, L"Show");
    menu.AppendMenu(MF_STRING | (IsDlgButtonChecked(IDC_OPTION) ? MF_CHECKED : MF_UNCHECKED), IDM_TRAY_OPTION, L"Option");
    POINT at{};
    ::GetCursorPos(&at);
    // Without the foreground, the menu would not close when the user clicks outside it.
    SetForegroundWindow();
    // TPM_RETURNCMD gives the chosen id instead of posting a command, and 0 when the menu is
    // dismissed; the id is then sent through the message map as WM_COMMAND.
    UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, this));
    if (command) SendMessage(WM_COMMAND, command);
    return 0;
}

// ---- application ---------------------------------------------------------------------------------

CSampleApp::CSampleApp() : CWinApp(L"Framework Sample") {}

BOOL CSampleApp::InitInstance() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    // Frees the argument block on every return; the strings in argv are valid only until then.
    kv::platform::UniqueLocal argvBlock(reinterpret_cast<HLOCAL>(argv));
    bool langCheck = false, profile = false;
    CString profileKey = L"KV470 Framework Sample";
    int exitAt = -1;
    for (int i = 1; argv && i < argc; ++i) {
        CString arg(argv[i]);
        // Only this copy is upper-cased for matching; option values are taken from argv with their
        // case intact.
        arg.MakeUpper();
        if (arg == L"/EXIT" && i + 1 < argc) {
            exitAt = _wtoi(argv[++i]);
        } else if (arg == L"/LANG" && i + 1 < argc) {
            // Read as hexadecimal: "409" becomes 1033.
            m_nLangResourceLCID = static_cast<LCID>(wcstoul(argv[++i], nullptr, 16));
        } else if (arg == L"/LANGCHECK") {
            langCheck = true;
        } else if (arg == L"/PROFILE") {
            profile = true;
            // An argument starting with a slash is taken as the next option, not as the key.
            if (i + 1 < argc && argv[i + 1][0] != L'/') profileKey = argv[++i];
        }
    }

    // Called after the parsing so that a language given by /lang is already set.
    CWinApp::InitInstance();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    EnableControlContainer();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    AfxRegisterDialogClass(SAMPLE_MODELESS_CLASS);

    // The order of these tests decides when options are combined: /exit wins over /langcheck,
    // which wins over /profile.
    if (exitAt >= 0) {
        m_exitCode = exitAt;
        return FALSE;
    }
    if (langCheck) {
        CString id;
        id.LoadString(IDS_LANGUAGE);
        m_exitCode = _wtoi(id);
        return FALSE;
    }
    if (profile) {
        SetRegistryKey(profileKey);
        // A missing value reads as 0, so the first run under a key ends with 1.
        int count = static_cast<int>(GetProfileInt(L"Runs", L"Count", 0)) + 1;
        WriteProfileInt(L"Runs", L"Count", count);
        m_exitCode = count;
        return FALSE;
    }
    CSampleDlg dlg;
    m_pMainWnd = &dlg;
    INT_PTR result = dlg.DoModal();
    // Cleared because dlg is a local object and the pointer must not outlive it.
    m_pMainWnd = nullptr;
    if (result == IDOK) m_lastName = dlg.m_name;
    m_exitCode = result == IDOK ? 1 : 2;
    // FALSE skips the application's message loop; DoModal has already run its own.
    return FALSE;
}

int CSampleApp::ExitInstance() {
    int framework = CWinApp::ExitInstance();
    // A zero m_exitCode, as after "/exit 0", gives way to the base class's result.
    return m_exitCode ? m_exitCode : framework;
}
