/*
 * Lets the user pick the spool folder and the hot folder and applies whichever differs from the
 * values read when the screen opened. The action handler first has the print manager check the hot
 * folder, then compares both paths with their stored copies, and before each change asks
 * IsEmptyAllSpool whether jobs are waiting. The hot folder is switched in this process, while the
 * spool folder is handed to a separate program whose exit code decides the outcome. The print
 * manager is reached by window messages, with the path to check passed in shared memory.
 */
#include "station/maintenance/SpoolFolderDlg.h"

#include "platform/handles.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintManagerLink.h"
#include "common/ZULRegKey.h"
#include "station/maintenance/MainteUtil.h"
#include "station/stationutil/ZULAccessRightsUtil.h"
#include "station/stationutil/ZULFolderUtil.h"
#include "station/stationutil/ZULHotFolderPath.h"

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

constexpr UINT kCaption = 214;
constexpr int kAdminAccessModule = 11;
constexpr int kSpoolFolderOperation = 1;
constexpr int kPrintManagerCfg = 1023;
// This comes to 201 characters and is compared with the path after the model sub-folder was
// appended: 201 is accepted, 202 refused.
constexpr size_t kHotFolderMaxLength = 260 - 59;

bool IsReparsePoint(const std::wstring& path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a path that cannot be
    // read would count as a reparse point.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

HWND PrintManagerWindow()
{
    HWND window = ::FindWindowW(kZULPrintManagerWindowClass, nullptr);
    if (!window) ZUL_LOG_W(2, L"Not Found. [%s]", kZULPrintManagerWindowClass);
    return window;
}

}  // namespace

bool IsDeletableHotFolder(const std::wstring& folder)
{
    std::wstring path = folder;
    // Trimmed first because filename() is empty for a path that ends in a separator.
    // "D:\Hot\_KV470_\" becomes "D:\Hot\_KV470_" and passes the name test; "D:\Hot" fails it. The
    // comparison is case-sensitive, so "_kv470_" is kept as well.
    TrimTrailingSeparators(path);
    const std::filesystem::path p(path);
    if (path.empty() || p.filename().wstring() != L"_KV470_") return false;
    if (p.has_root_path() && p == p.root_path()) return false;
    if (IsReparsePoint(path) || IsReparsePoint(p.parent_path().wstring())) return false;
    return true;
}

BEGIN_MESSAGE_MAP(CSpoolFolderDlg, CZULBaseDlg)
    ON_BN_CLICKED(1280, &CSpoolFolderDlg::OnBnClickedSelectSpoolFolder)
    ON_BN_CLICKED(1283, &CSpoolFolderDlg::OnBnClickedSelectHotFolder)
    ON_BN_CLICKED(1281, &CSpoolFolderDlg::OnBnClickedButtonSpoolFolderAction)
    ON_BN_CLICKED(1282, &CSpoolFolderDlg::OnBnClickedClose)
END_MESSAGE_MAP()

CSpoolFolderDlg::CSpoolFolderDlg() : CZULBaseDlg(179)
{
    wchar_t path[kZULPathBufferSize] = {};
    // When the configuration file's path is not found, m_nNoDelete keeps its 0, the same value a
    // missing no_del_file key gives.
    const int found = ZULUtilGetModulePath(kPrintManagerCfg, 1, 2, 1, path);
    if (found != 0) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d)", found);
        return;
    }
    m_nNoDelete = static_cast<int>(::GetPrivateProfileIntW(L"config", L"no_del_file", 0, path));
}

void CSpoolFolderDlg::Show(UINT textId) { ShowMessageBox(this, textId, kCaption, MB_OK); }

void CSpoolFolderDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Text(dx, 1012, m_strSpoolFolder);
    DDX_Text(dx, 1013, m_strHotFolder);
}

BOOL CSpoolFolderDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    CZULRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Printers", KEY_READ)) {
        ZUL_LOG(3, "Error : reg.open %d", static_cast<int>(::GetLastError()));
    } else {
        std::wstring spool;
        if (key.GetString(L"DefaultSpoolDirectory", spool)) m_strSpoolFolder = spool.c_str();
        else ZUL_LOG(3, "Error : reg.getString %d", static_cast<int>(::GetLastError()));
    }
    wchar_t hot[1024] = {};
    GetHotFolderPath(hot);
    // These copies are the baseline the action handler compares with. The stored hot folder keeps
    // its model sub-folder, because ChangeHotFolder later deletes exactly that directory; only the
    // displayed text loses it.
    m_strStoredSpoolFolder = m_strSpoolFolder;
    m_strStoredHotFolder = hot;
    m_strHotFolder = RemoveModelSubfolder(hot).c_str();
    UpdateData(FALSE);
    return TRUE;
}

bool CSpoolFolderDlg::SelectFolder(CString& path, UINT labelId, const CString& initial)
{
    CString title;
    GetDlgItemText(labelId, title);
    // Both callers pass the same string as path and initial, so the choice is collected in a
    // separate string and path is written only on success. A cancelled dialog leaves the field as
    // it was.
    CString chosen;
    if (!AfxBrowseForFolder(GetSafeHwnd(), title, initial, 0x41, chosen)) return false;
    path = chosen;
    return true;
}

void CSpoolFolderDlg::OnBnClickedSelectSpoolFolder()
{
    if (SelectFolder(m_strSpoolFolder, 1267, m_strSpoolFolder)) UpdateData(FALSE);
}

void CSpoolFolderDlg::OnBnClickedSelectHotFolder()
{
    if (SelectFolder(m_strHotFolder, 1268, m_strHotFolder)) UpdateData(FALSE);
}

// Returns 0 when the folder is refused or the shared memory cannot be set up, otherwise the print
// manager's answer. The path travels in a named mapping and the message itself carries no data.
LRESULT CSpoolFolderDlg::CheckFolderAccessByPrintManager(const CString& folder)
{
    kv::platform::UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                            kZULFolderCheckMappingSize, kZULFolderCheckMappingName));
    if (!mapping) {
        ZUL_LOG(1, "Error : CreateFileMapping = %d", static_cast<int>(::GetLastError()));
        return 0;
    }
    kv::platform::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, kZULFolderCheckMappingSize));
    if (!view) {
        ZUL_LOG(1, "ERROR : MapViewOfFile = %d", static_cast<int>(::GetLastError()));
        return 0;
    }
    auto* text = view.as<wchar_t>();
    // A mapping of this name that already exists is opened with its old contents, so the text is
    // cleared before the new path is written.
    std::wmemset(text, 0, kZULFolderCheckMappingSize / sizeof(wchar_t));
    const size_t length = folder.GetLength() < 260 ? static_cast<size_t>(folder.GetLength()) : 260;
    std::wmemcpy(text, static_cast<LPCWSTR>(folder), length);
    // Unmapping the view does not lose the text: the mapping handle stays open until this method
    // returns, and SendMessageW returns only after the print manager has handled the message.
    view.reset();
    const HWND window = PrintManagerWindow();
    if (!window) return 1;  // without a print manager the folder counts as usable
    return ::SendMessageW(window, WM_ZUL_PM_CHECK_FOLDER, 0, 0);
}

// True only when the queues could be checked, they are empty and a running print manager reports
// no jobs. It shows the message for each refusal itself, so callers just return.
bool CSpoolFolderDlg::IsEmptyAllSpool()
{
    int empty = 0;
    if (!CheckSpoolEmptyAll(&empty, 1)) {
        Show(514);
        return false;
    }
    if (const HWND window = PrintManagerWindow()) {
        if (::SendMessageW(window, WM_ZUL_PM_JOB_COUNT, 0, 0) != 0) {
            Show(542);
            return false;
        }
    }
    if (empty != 1) {
        Show(542);
        return false;
    }
    return true;
}

// The steps run from new to old: store the path, create the directory, grant the rights, tell the
// print manager, and only then remove the previous directory. A failure in storing or granting
// returns before the old folder is touched.
bool CSpoolFolderDlg::ChangeHotFolder(const CString& newHotFolder)
{
    ZUL_LOG_W(3, L"HotFolder [%s]->", static_cast<LPCWSTR>(m_strStoredHotFolder));
    ZUL_LOG_W(3, L"HotFolder ->[%s]", static_cast<LPCWSTR>(newHotFolder));
    wchar_t buffer[1024] = {};
    // Copies at most 1023 characters, so the last zero of the buffer remains as terminator.
    std::wcsncpy(buffer, newHotFolder, 1023);
    if (!SetHotFolderPath(buffer)) return false;
    ::CreateDirectoryW(buffer, nullptr);
    // Modify rights for everyone (read, write, run, delete inside), not full control: nobody else
    // may change the folder's permissions or owner.
    if (!AddAccessRights(true, buffer, ZULAccountEveryone, ZULAccessMaskHotFolder)) return false;
    // SendMessageW waits for the print manager to handle the change, so it has been told of the
    // new folder before the old one is deleted.
    if (const HWND window = PrintManagerWindow()) ::SendMessageW(window, WM_ZUL_PM_HOTFOLDER_CHANGED, 0, 0);
    // The old folder goes only when it is the model's sub-folder itself, reached without a link.
    const std::wstring old = static_cast<LPCWSTR>(m_strStoredHotFolder);
    if (!IsDeletableHotFolder(old)) {
        ZUL_LOG_W(2, L"Old hot folder kept [%s]", old.c_str());
    } else {
        DeleteFolder(old.c_str(), m_nNoDelete != 0);
    }
    return true;
}

void CSpoolFolderDlg::OnBnClickedButtonSpoolFolderAction()
{
    UpdateData(TRUE);
    // The folder is checked as shown, without the model sub-folder, and before the comparison, so
    // an unusable hot folder also stops a change of the spool folder alone.
    if (CheckFolderAccessByPrintManager(m_strHotFolder) == 0) {
        Show(551);
        ZUL_LOG(3, "Error : ChangeHotFolder");
        return;
    }
    const bool spoolChanged = m_strSpoolFolder.CompareNoCase(m_strStoredSpoolFolder) != 0;
    // The stored path is reduced to its displayed form before comparing. With "D:\Hot\_KV470_"
    // stored, an entry of "D:\Hot" or "d:\hot" counts as unchanged.
    const CString storedShown = RemoveModelSubfolder(static_cast<LPCWSTR>(m_strStoredHotFolder)).c_str();
    const bool hotChanged = m_strHotFolder.CompareNoCase(storedShown) != 0;
    if (!spoolChanged && !hotChanged) {
        Show(513);
        return;
    }
    wchar_t folder[260] = {};
    std::wcsncpy(folder, m_strHotFolder, 259);
    // The copy above holds at most 259 characters, so a longer entry would be cut. The length test
    // marks entries of 259 or more as not appended, and a changed hot folder is then refused with
    // the same message as one that is too long.
    const bool appended = SUCCEEDED(AppendModelSubfolder(folder)) && m_strHotFolder.GetLength() < 259;
    const CString newHotFolder = folder;
    if (hotChanged) {
        if (!IsEmptyAllSpool()) return;
        if (!appended || static_cast<size_t>(newHotFolder.GetLength()) > kHotFolderMaxLength) {
            Show(552);
            return;
        }
        if (!ChangeHotFolder(newHotFolder)) {
            Show(514);
            ZUL_LOG(3, "Error : ChangeHotFolder");
            return;
        }
    }
    if (spoolChanged) {
        // Asked again even if the hot folder was just changed, since jobs may have arrived in the
        // meantime.
        if (!IsEmptyAllSpool()) return;
        wchar_t path[kZULPathBufferSize] = {};
        const int found = ZULUtilGetModulePath(kAdminAccessModule, 2, 1, 1, path);
        if (found != 0) {
            Show(514);
            ZUL_LOG(3, "Error : ZULUtilGetModulePath AdminAccess %d", found);
            return;
        }
        CString parameters;
        // For "D:\Spool" the parameters read: 1 "D:\Spool". The quotes keep a path with blanks
        // together as one argument.
        parameters.Format(L"%d \"%s\"", kSpoolFolderOperation, static_cast<LPCWSTR>(m_strSpoolFolder));
        // The screen is disabled while the other program runs, so the action cannot be started
        // twice, and enabled again before any message box is shown.
        EnableWindow(FALSE);
        DWORD exitCode = 0;
        const bool started = RunApplication(&exitCode, path, parameters);
        EnableWindow(TRUE);
        if (!started) {
            Show(514);
            return;
        }
        // Starting the program is not enough; any exit code other than 0 counts as a failed
        // change, and the stored values stay as they were.
        if (exitCode != 0) {
            Show(514);
            ZUL_LOG(3, "Error : %d", static_cast<int>(exitCode));
            return;
        }
    }
    // The applied values become the new baseline, so pressing the button again without an edit
    // finds no change.
    m_strStoredSpoolFolder = m_strSpoolFolder;
    m_strStoredHotFolder = newHotFolder;
    m_nApplied = 1;
    Show(513);
}
