// The set-up program's shared service programs: one copy of each in the status monitor's folder
// of the common program files, replaced when the driver brings a newer file, and stopped (its
// file deleted by the one-second timer) at uninstall unless another driver still names it.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/ostrel/MainFrame.h"
#include "driver/statusmonitor/programs/ostrel/SetupLog.h"
#include "driver/statusmonitor/programs/ostrel/UserProc.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/RegTemplate.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/services.h"

#include <shlobj.h>
#include <winspool.h>

#include <vector>

namespace {

// <common program files>\Norda\Ulvex (created); empty when the folder is unknown.
std::wstring ServiceFolder() {
    wchar_t common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common)) || common[0] == 0) return std::wstring();
    std::wstring folder = std::wstring(common) + L"\\Norda";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + std::wstring(kSetupServiceFolder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool WriteTime(const std::wstring& path, DWORD share, FILETIME& time) {
    kv::platform::UniqueHandle f(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
    return f && f.get() != INVALID_HANDLE_VALUE && GetFileTime(f.get(), nullptr, nullptr, &time);
}

}  // namespace

int CMainFrame::CheckStmService(const std::wstring& name) {
    DWORD state = 0;
    const int queried = kv::platform::ServiceCurrentState(name.c_str(), state);
    if (queried < 0) return queried;
    return queried == 1 && state == SERVICE_RUNNING ? 1 : 0;
}

int CMainFrame::IsUpdateStmService(const std::wstring& source, const std::wstring& copy) {
    FILETIME from{}, to{};
    if (!WriteTime(source, 0, from)) return -1;
    if (!WriteTime(copy, FILE_SHARE_READ | FILE_SHARE_WRITE, to)) return 1;
    return CompareFileTime(&to, &from) >= 0 ? 0 : 1;
}

void CMainFrame::CopyStmService(const wchar_t* fileValue, const wchar_t* serviceValue) {
    std::wstring file = DriverKeyValue(fileValue, false), service = DriverKeyValue(serviceValue, false);
    if (service.empty()) {
        file = TemplateValue(fileValue, false);
        service = TemplateValue(serviceValue, false);
    }
    SetupLog(L"CMainFrame::CopyStmService() %s, %s\n", file.c_str(), service.c_str());
    if (file.empty() || service.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) return;
    const std::wstring folder = ServiceFolder();
    if (folder.empty()) return;
    const std::wstring source = std::wstring(m_csDriverDir.c_str()) + L"\\" + file, copy = folder + L"\\" + file;
    if (IsUpdateStmService(source, copy) != 1) return;
    CQYUserProc user;
    if (CheckStmService(service) == 1) {
        if (!user.WinExec((StmQuoted(copy) + L" /R").c_str(), false)) {
            SetupLog(L"CMainFrame::CopyStmService() error start /R\n");
            return;
        }
        for (int i = 0; i < 5; ++i) {
            kv::platform::SleepMs(3000);
            if (CheckStmService(service) != 1) {
                kv::platform::SleepMs(3000);
                CopyFileW(source.c_str(), copy.c_str(), FALSE);
                break;
            }
        }
        user.WinExec((StmQuoted(copy) + L" /IS").c_str(), false);
        return;
    }
    if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) SetupLog(L"CMainFrame::CopyStmService() error CopyFile %lu\n", GetLastError());
}

void CMainFrame::StopStmService(const wchar_t* fileValue, bool bidirectional) {
    const std::wstring file = TemplateValue(fileValue, true);
    if (file.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) return;
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed > 0 ? needed : 1);
    if (needed == 0 || !EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        SetSetupResult(7, 2, GetLastError());
        count = 0;
    }
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (drivers[i].pName == nullptr || drivers[i].pDataFile == nullptr) continue;
        if (std::wstring(drivers[i].pName) == m_csDriverName.c_str()) continue;
        std::wstring vif = drivers[i].pDataFile, upper = vif;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
        if (upper.find(L".VIF") == std::wstring::npos) continue;
        if (TemplateValueOfDriver(vif, drivers[i].pName, fileValue) == file) {
            SetupLog(L"CMainFrame::StopStmService() %s is used by %s\n", file.c_str(), drivers[i].pName);
            return;
        }
    }
    const std::wstring folder = ServiceFolder();
    if (folder.empty()) return;
    const std::wstring path = folder + L"\\" + file;
    CQYUserProc user;
    if (!user.WinExec((StmQuoted(path) + L" /R").c_str(), false)) return;
    if (bidirectional) {
        m_bRyxWait = 1;
        m_strRyxWaitFile = path;
    } else {
        m_bStmWait = 1;
        m_strStmWaitFile = path;
    }
}

namespace {

bool TemplateOfVif(const std::wstring& vif, CRegTemplate& regTemplate) {
    wchar_t dat[64] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"SADatI", L"", dat, 64, vif.c_str());
    if (dat[0] == 0) return false;
    const size_t slash = vif.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : vif.substr(0, slash);
    CTextFile file;
    if (!file.Load((folder + L"\\" + dat).c_str())) return false;
    return regTemplate.Parse(file, StmTemplateEnvironment(CStmString(folder.c_str())));
}

}  // namespace

std::wstring TemplateValueOfDriver(const std::wstring& vif, const std::wstring& driver, const wchar_t* value) {
    CRegTemplate regTemplate;
    if (!TemplateOfVif(vif, regTemplate)) return std::wstring();
    return regTemplate.GetString((std::wstring(kStmDriverKeyPrefix) + driver).c_str(), value).c_str();
}

int32_t TemplateDwordOfDriver(const std::wstring& vif, const std::wstring& driver, const wchar_t* value) {
    CRegTemplate regTemplate;
    if (!TemplateOfVif(vif, regTemplate)) return -1;
    return regTemplate.GetDWORD((std::wstring(kStmDriverKeyPrefix) + driver).c_str(), value);
}
