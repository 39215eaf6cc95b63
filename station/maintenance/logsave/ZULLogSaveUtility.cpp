#include "station/maintenance/logsave/ZULLogSaveUtility.h"

#include "platform/handles.h"
#include "platform/launcher.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <windows.h>
#include <rpc.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>

int ZULUtilGetSystemTempDir(wchar_t* out)
{
    if (out == nullptr) return ZULERROR_PARAMETER;
    wchar_t path[kZULPathBufferSize] = {};
    const int result = ZULUtilGetModulePath(ZULDataID_SystemTempDir, ZULArch_x86, ZULModuleKind_Data, ZULPath_Full, path);
    if (result != ZULERROR_NO_ERROR) {
        ZUL_LOG(1, "ZULUtilGetModulePath() ZULDataID_SystemTempDir (%d) bail", result);
        return ZULERROR_FILE_NOT_EXISTS;
    }
    std::error_code error;
    const std::filesystem::path folder(path);
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (!std::filesystem::is_directory(folder, error)) {
            ZUL_LOG_W(1, L"create folder [%s] bail", path);
            return ZULERROR_FILE_OPERATION;
        }
    }
    wcsncpy(out, path, kZULPathBufferSize - 1);
    out[kZULPathBufferSize - 1] = L'\0';
    return ZULERROR_NO_ERROR;
}

int ZULUtilCreateUuidString(wchar_t* out)
{
    if (out == nullptr) return ZULERROR_PARAMETER;
    UUID uuid{};
    if (UuidCreate(&uuid) != RPC_S_OK) return ZULERROR_SYSTEM;
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&uuid, &text) != RPC_S_OK || text == nullptr) return ZULERROR_SYSTEM;
    wcsncpy(out, reinterpret_cast<const wchar_t*>(text), kZULUuidBufferSize - 1);
    out[kZULUuidBufferSize - 1] = L'\0';
    RpcStringFreeW(&text);
    return ZULERROR_NO_ERROR;
}

int ZULUtilCreateTempFilePath(wchar_t* out)
{
    if (out == nullptr) return ZULERROR_PARAMETER;
    wchar_t folder[kZULPathBufferSize] = {};
    int result = ZULUtilGetSystemTempDir(folder);
    if (result != ZULERROR_NO_ERROR) return result;
    wchar_t uuid[kZULUuidBufferSize] = {};
    result = ZULUtilCreateUuidString(uuid);
    if (result != ZULERROR_NO_ERROR) return result;
    if (swprintf(out, kZULPathBufferSize, L"%ls%ls", folder, uuid) < 0) return ZULERROR_SYSTEM;
    return ZULERROR_NO_ERROR;
}

int ZULUtilExecuteCommand(const wchar_t* commandLine)
{
    if (commandLine == nullptr) return ZULERROR_PARAMETER;
    try {
        // The launcher seam takes the program and its parameters apart: the first word (or the
        // quoted first part) is the program.
        const std::wstring line(commandLine);
        const size_t start = line.find_first_not_of(L' ');
        if (start == std::wstring::npos) return ZULERROR_LOGSAVE_COMMAND;
        size_t end;
        std::wstring program;
        if (line[start] == L'"') {
            end = line.find(L'"', start + 1);
            if (end == std::wstring::npos) return ZULERROR_LOGSAVE_COMMAND;
            program = line.substr(start + 1, end - start - 1);
            ++end;
        } else {
            end = line.find(L' ', start);
            if (end == std::wstring::npos) end = line.size();
            program = line.substr(start, end - start);
        }
        kv::platform::LaunchRequest request;
        request.file = program;
        const size_t rest = line.find_first_not_of(L' ', end);
        if (rest != std::wstring::npos) request.parameters = line.substr(rest);
        request.show = SW_HIDE;
        DWORD exitCode = 0, error = 0;
        kv::platform::UniqueHandle process = kv::platform::Launch(request, &error);
        if (!process) {
            ZUL_LOG_W(1, L"Launch [%s] (%d) bail", commandLine, static_cast<int>(error));
            return ZULERROR_LOGSAVE_COMMAND;
        }
        // No time limit: the commands end on their own.
        WaitForSingleObject(process.get(), INFINITE);
        GetExitCodeProcess(process.get(), &exitCode);
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}

int ZULUtilIsTemporaryFile(const wchar_t* path, bool& out)
{
    if (path == nullptr) return ZULERROR_PARAMETER;
    try {
        out = ZULIsTemporaryFilePath(path);
        return ZULERROR_NO_ERROR;
    } catch (...) {
        return ZULERROR_SYSTEM;
    }
}

int ZULUtilRemoveTemporaryFile(const wchar_t* path)
{
    if (path == nullptr) return ZULERROR_PARAMETER;
    bool temporary = false;
    const int result = ZULUtilIsTemporaryFile(path, temporary);
    if (result != ZULERROR_NO_ERROR) return result;
    if (!temporary) {
        ZUL_LOG_W(3, L"Not Temporary file.[%s]", path);
        return ZULERROR_NO_ERROR;
    }
    const BOOL removed = DeleteFileW(path);
    const DWORD error = removed ? 0 : GetLastError();
    ZUL_LOG_W(3, L"Remove Temporary file.[%s] bRet[%d] GetLastErr[%d]", path, removed ? 1 : 0, static_cast<int>(error));
    return removed ? static_cast<int>(ZULERROR_NO_ERROR) : static_cast<int>(ZULERROR_LOGSAVE_DELETE_FILE);
}

int ZULUtilGetRegistryValue(const wchar_t* valueName, wchar_t* out)
{
    if (valueName == nullptr || out == nullptr) return ZULERROR_PARAMETER;
    kv::platform::UniqueHKey owned;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\DrWatson", 0, KEY_READ, owned.put()) != ERROR_SUCCESS) {
        ZUL_LOG(1, "RegOpenKeyExW bail");
        return ZULERROR_LOGSAVE_REGISTRY_KEY;
    }
    const HKEY key = owned.get();
    int result = ZULERROR_NO_ERROR;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > kZULRegistryValueBytes || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        result = ZULERROR_LOGSAVE_REGISTRY_VALUE;
    } else {
        std::memset(out, 0, kZULRegistryValueBytes);
        DWORD read = kZULRegistryValueBytes;
        if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(out), &read) != ERROR_SUCCESS)
            result = ZULERROR_LOGSAVE_REGISTRY_VALUE;
        // A value stored without its terminator still ends inside the buffer.
        out[kZULRegistryValueBytes / sizeof(wchar_t) - 1] = L'\0';
    }
    owned.reset();
    if (result != ZULERROR_NO_ERROR) ZUL_LOG_W(1, L"RegQueryValueExW [%s] bail", valueName);
    return result;
}
