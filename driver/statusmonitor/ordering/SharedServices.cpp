#include "driver/statusmonitor/ordering/SharedServices.h"

#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/services.h"

#include <shlobj.h>

#include <vector>

namespace {

constexpr int kPollCount = 20;
constexpr uint32_t kPollMs = 500;

bool TokenHasAdministrators(HANDLE token) {
    DWORD needed = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed)) return false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins))
        return false;
    bool found = false;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && !found; ++i) found = EqualSid(groups->Groups[i].Sid, admins) != FALSE;
    FreeSid(admins);
    return found;
}

bool ReadTime(const std::wstring& path, FILETIME& time) {
    kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file || file.get() == INVALID_HANDLE_VALUE) return false;
    return GetFileTime(file.get(), nullptr, nullptr, &time) != FALSE;
}

}  // namespace

std::wstring CSharedService::Source() const {
    wchar_t path[MAX_PATH] = {};
    const BOOL found = ryx ? GetRyxServerPath(path, driver.c_str(), model.c_str(), printer.c_str())
                           : GetStmServerPath(path, driver.c_str(), model.c_str(), printer.c_str());
    return found ? std::wstring(path) : std::wstring();
}

const wchar_t* CSharedService::Name() const {
    if (!internalName.empty()) return internalName.c_str();
    return ryx ? kRyxDefaultServiceName : kStmDefaultServiceName;
}

int CSharedService::Check() const { return ServiceState(Name()); }

int CSharedService::Set(int install) const {
    CStmTrace trace(ryx ? L"CStmEnvDlg::SetRyxSrp" : L"CStmEnvDlg::SetSRP");
    const std::wstring source = Source();
    if (source.empty()) return -1;
    {
        kv::platform::UniqueHandle test(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!test || test.get() == INVALID_HANDLE_VALUE) return -2;
    }
    const std::wstring destination = ServiceDestination(source, !internalName.empty());
    if (destination.empty()) return -1;
    if (install == 1 && !CopyFileW(source.c_str(), destination.c_str(), FALSE))
        trace.Trace(L"CopyFile error %lu\n", GetLastError());
    const std::wstring option = install == 1 ? L"/IS" : L"/R";
    if (destination.size() + 3 + option.size() >= MAX_PATH) return -1;  // "\"path\" /IS" does not fit
    kv::platform::LaunchRequest request;
    request.file = destination;  // started as one quoted path
    request.parameters = option;
    DWORD error = 0;
    if (!kv::platform::Launch(request, &error)) {
        trace.Trace(L"start error %lu\n", error);
        return 0;  // not started: a failure, never reported as a start
    }
    return 1;
}

int CSharedService::GetDestination(const wchar_t* source, wchar_t* out) const {
    if (source == nullptr || out == nullptr) return -1;
    const std::wstring destination = ServiceDestination(source, !internalName.empty());
    if (destination.empty()) return -1;
    FILETIME from{}, to{};
    if (!ReadTime(source, from)) return -3;
    const bool present = ReadTime(destination, to);
    wcsncpy(out, destination.c_str(), MAX_PATH - 1);
    out[MAX_PATH - 1] = 0;
    if (present && CompareFileTime(&from, &to) <= 0) return 0;
    return 1;
}

int CSharedService::Update() const {
    CStmTrace trace(ryx ? L"CStmEnvDlg::UpdateRyxSrp" : L"CStmEnvDlg::UpdateSRP");
    const std::wstring source = Source();
    if (source.empty()) return -1;
    wchar_t destination[MAX_PATH] = {};
    const int current = GetDestination(source.c_str(), destination);
    if (current <= 0) return current;
    if (Set(0) != 1) return 0;  // the old service could not be asked to go
    for (int i = 0; i < kPollCount && Check() >= 0; ++i) kv::platform::SleepMs(kPollMs);
    CopyFileW(source.c_str(), destination, FALSE);
    Set(1);
    return 1;
}

bool IsUserAdmin() {
    kv::platform::UniqueHandle token;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.put()) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return false;
    return TokenHasAdministrators(token.get());
}

int ServiceState(const wchar_t* name) {
    DWORD state = 0;
    const int queried = kv::platform::ServiceCurrentState(name, state);
    if (queried != 1) return queried;  // -2 no service manager, -1 not installed, 0 not queried
    return state == SERVICE_RUNNING ? 2 : 1;
}

std::wstring ServiceDestination(const std::wstring& source, bool named) {
    std::wstring folder;
    if (named) {
        wchar_t common[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common)) && common[0] != 0) {
            folder = std::wstring(common) + L"\\NORDA\\" + kStmSharedServiceFolder;
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            if (folder.size() >= MAX_PATH || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                folder.clear();
        }
    }
    if (folder.empty()) {
        wchar_t system[MAX_PATH] = {};
        const UINT n = GetSystemDirectoryW(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return std::wstring();
        folder = system;
    }
    const size_t slash = source.rfind(L'\\');
    const std::wstring file = slash == std::wstring::npos ? source : source.substr(slash);
    std::wstring destination = folder + (file.empty() || file[0] != L'\\' ? L"\\" : L"") + file;
    if (file.size() <= 1 || destination.size() >= MAX_PATH) return std::wstring();
    return destination;
}

int ServiceStepAfterOk(int state, int mode, int agentResult, bool allowed) {
    if (state == -1) return (agentResult != 0 && mode == 1) || allowed ? 1 : -1;
    return !allowed || (agentResult != 0 && mode == 0) ? 0 : -1;
}

int ServiceStepAtStart(int state, bool allowed) {
    if (state == -1) return allowed ? 1 : -1;
    if (state == 1 || state == 2) return allowed ? 2 : 0;
    return -1;
}

