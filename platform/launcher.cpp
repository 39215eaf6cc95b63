#include "platform/launcher.h"

#include "platform/clock.h"
#include "platform/emulated_forms.h"

#include <shellapi.h>

namespace kv::platform {

UniqueHandle Launch(const LaunchRequest& request, DWORD* error) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | request.mask;
    info.hwnd = request.owner;
    info.lpVerb = request.verb.empty() ? nullptr : request.verb.c_str();
    info.lpFile = request.file.c_str();
    info.lpParameters = request.parameters.empty() ? nullptr : request.parameters.c_str();
    info.lpDirectory = request.directory.empty() ? nullptr : request.directory.c_str();
    info.nShow = request.show;
    if (!CurrentForms().ShellExecuteExW(&info) || info.hProcess == nullptr) {
        const DWORD code = GetLastError();
        if (error) *error = code != 0 ? code : ERROR_FILE_NOT_FOUND;
        if (info.hProcess) CloseHandle(info.hProcess);
        return UniqueHandle();
    }
    if (error) *error = 0;
    return UniqueHandle(info.hProcess);
}

bool LaunchAndWait(const LaunchRequest& request, DWORD& exitCode, DWORD timeoutMs, DWORD* error) {
    UniqueHandle process = Launch(request, error);
    if (!process) return false;
    if (WaitForObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
        if (error) *error = WAIT_TIMEOUT;
        return false;
    }
    return GetExitCodeProcess(process.get(), &exitCode) != FALSE;
}

HWND OpenHelpTopic(HWND owner, const std::wstring& file, DWORD topic, bool html) {
    return CurrentForms().OpenHelpTopic(owner, file.c_str(), topic, html ? TRUE : FALSE);
}

}  // namespace kv::platform
