// The emulated platform's launcher: every shell open of the process goes into the launch
// journal (this process's and the shared one); a program a test answered runs as a stand-in
// that exits with the chosen code, any other starts as an ordinary child. With the journal's
// control functions.
#include "layers/platformemu/emu_launch.h"

#include "layers/platformemu/emu_journal.h"
#include "layers/platformemu/platformemu_control.h"

#include "platform/handles.h"

#include <mutex>
#include <string>
#include <vector>

namespace kvpe {

namespace {

std::mutex g_launchLock;
std::vector<KvPeLaunch>& Launches()
{
    static auto* launches = new std::vector<KvPeLaunch>();  // kept for the life of the process
    return *launches;
}
// An answered program: by file name, and for one command line only when parameters are named.
struct LaunchAnswer {
    std::wstring first;       // the file name
    DWORD second = 0;         // the exit code
    bool byParameters = false;
    std::wstring parameters;
};
std::vector<LaunchAnswer>& LaunchAnswers()
{
    static auto* answers = new std::vector<LaunchAnswer>();
    return *answers;
}

std::wstring FileNameOf(const WCHAR* path)
{
    std::wstring name = path ? path : L"";
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    return name;
}

// Starts a command line as an ordinary child (never elevated); the process handle or null.
HANDLE StartChild(std::wstring commandLine, const WCHAR* directory, bool hidden)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(hidden ? SW_HIDE : SW_SHOWNORMAL);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, hidden ? CREATE_NO_WINDOW : 0, nullptr,
                        directory, &startup, &process))
        return nullptr;
    const kv::platform::UniqueHandle thread(process.hThread);
    return process.hProcess;
}

}  // namespace

HWND WINAPI EmuOpenHelpTopic(HWND owner, LPCWSTR file, DWORD topic, BOOL html)
{
    KvPeLaunch record{};
    lstrcpynW(record.verb, html ? L"htmlhelp" : L"winhelp", 16);
    lstrcpynW(record.file, file ? file : L"", 260);
    lstrcpynW(record.parameters, std::to_wstring(topic).c_str(), 1024);
    record.show = SW_SHOWNORMAL;
    record.answered = TRUE;
    record.owner = reinterpret_cast<ULONG_PTR>(owner);
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        Launches().push_back(record);
    }
    JournalSharedLaunch(record);
    return nullptr;
}

BOOL WINAPI EmuShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW) || info->lpFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KvPeLaunch record{};
    lstrcpynW(record.verb, info->lpVerb ? info->lpVerb : L"", 16);
    lstrcpynW(record.file, info->lpFile, 260);
    lstrcpynW(record.parameters, info->lpParameters ? info->lpParameters : L"", 1024);
    lstrcpynW(record.directory, info->lpDirectory ? info->lpDirectory : L"", 260);
    record.show = info->nShow;
    record.owner = reinterpret_cast<ULONG_PTR>(info->hwnd);
    record.mask = info->fMask;
    bool answered = false;
    DWORD exitCode = 0;
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        const std::wstring name = FileNameOf(info->lpFile);
        const std::wstring parameters = info->lpParameters ? info->lpParameters : L"";
        bool exact = false;  // an answer for these parameters beats one for the file alone
        for (const auto& answer : LaunchAnswers()) {
            if (lstrcmpiW(answer.first.c_str(), name.c_str()) != 0) continue;
            if (answer.byParameters && answer.parameters != parameters) continue;
            if (exact && !answer.byParameters) continue;
            answered = true;
            exact = answer.byParameters;
            exitCode = answer.second;
        }
    }
    // A process's own answers go before those of the control folder.
    if (!answered) answered = SharedLaunchAnswer(info->lpFile, info->lpParameters, exitCode);
    record.answered = answered;
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        Launches().push_back(record);
    }
    JournalSharedLaunch(record);
    const bool hidden = info->nShow == SW_HIDE;
    kv::platform::UniqueHandle process;
    if (answered) {
        PROCESS_INFORMATION child{};
        if (StartAnsweredProcess(exitCode, child)) {
            const kv::platform::UniqueHandle thread(child.hThread);
            process.reset(child.hProcess);
        }
    } else {
        std::wstring line = L"\"" + std::wstring(info->lpFile) + L"\"";
        if (info->lpParameters && info->lpParameters[0]) line += L" " + std::wstring(info->lpParameters);
        process.reset(StartChild(line, info->lpDirectory, hidden));
    }
    if (!process) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(33);
    // Asked for, the process handle is the caller's to close.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = process.release();
    return TRUE;
}

}  // namespace kvpe

using namespace kvpe;

extern "C" int KvPeLaunchCount(void)
{
    std::lock_guard<std::mutex> lock(g_launchLock);
    return static_cast<int>(Launches().size());
}

extern "C" int KvPeGetLaunch(DWORD index, KvPeLaunch* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    if (index >= Launches().size()) return KVPE_NOT_FOUND;
    *out = Launches()[index];
    return KVPE_OK;
}

extern "C" int KvPeClearLaunches(void)
{
    std::lock_guard<std::mutex> lock(g_launchLock);
    Launches().clear();
    LaunchAnswers().clear();
    return KVPE_OK;
}

extern "C" int KvPeAnswerLaunch(const WCHAR* fileName, DWORD exitCode)
{
    if (fileName == nullptr || fileName[0] == L'\0') return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    LaunchAnswers().push_back({FileNameOf(fileName), exitCode, false, L""});
    return KVPE_OK;
}

extern "C" int KvPeAnswerLaunchWith(const WCHAR* fileName, const WCHAR* parameters, DWORD exitCode)
{
    if (fileName == nullptr || fileName[0] == L'\0' || parameters == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    LaunchAnswers().push_back({FileNameOf(fileName), exitCode, true, parameters});
    return KVPE_OK;
}
