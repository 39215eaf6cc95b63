#include "driver/statusmonitor/utilities/StmUtil.h"

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/launcher.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace {
std::mutex g_rpcLock;
bool g_rpcOn = false;
std::wstring g_rpcPath;

int AppendRpcLine(const std::wstring& line) {
    std::lock_guard<std::mutex> lock(g_rpcLock);
    if (!g_rpcOn || g_rpcPath.empty()) return 0;
    FILE* f = _wfopen(g_rpcPath.c_str(), L"a");
    if (f == nullptr) return 0;
    const uint64_t tick = kv::platform::NowMs();
    char prefix[48];
    std::snprintf(prefix, sizeof(prefix), "%04X;%5u:%02u.%03u; ", static_cast<unsigned>(GetCurrentProcessId()),
                  static_cast<unsigned>(tick / 60000), static_cast<unsigned>(tick / 1000 % 60), static_cast<unsigned>(tick % 1000));
    std::string text(prefix);
    const int n = WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        std::string narrow(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), &narrow[0], n, nullptr, nullptr);
        text += narrow;
    }
    const int written = std::fputs(text.c_str(), f) >= 0 ? static_cast<int>(text.size()) : 0;
    fclose(f);
    return written;
}
}  // namespace

namespace {
bool NamesFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
}  // namespace

bool SplitCommandLine(const wchar_t* commandLine, std::wstring& program, std::wstring& parameters) {
    program.clear();
    parameters.clear();
    if (commandLine == nullptr) return false;
    std::wstring line(commandLine);
    size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return false;
    size_t rest = std::wstring::npos;
    if (line[start] == L'"') {
        const size_t close = line.find(L'"', start + 1);
        program = line.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
        rest = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        size_t blank = line.find_first_of(L" \t", start);
        const size_t first = blank;
        while (blank != std::wstring::npos) {
            const std::wstring candidate = line.substr(start, blank - start);
            if (NamesFile(candidate) || NamesFile(candidate + L".exe")) break;
            blank = line.find_first_of(L" \t", blank + 1);
        }
        if (blank == std::wstring::npos && !NamesFile(line.substr(start)) && !NamesFile(line.substr(start) + L".exe"))
            blank = first;
        program = line.substr(start, blank == std::wstring::npos ? std::wstring::npos : blank - start);
        rest = blank == std::wstring::npos ? line.size() : blank;
    }
    const size_t from = line.find_first_not_of(L" \t", rest);
    if (from != std::wstring::npos) parameters = line.substr(from);
    return !program.empty();
}

bool StartProcess(const wchar_t* commandLine) {
    kv::platform::LaunchRequest request;
    if (!SplitCommandLine(commandLine, request.file, request.parameters)) return false;
    DWORD error = 0;
    return static_cast<bool>(kv::platform::Launch(request, &error));
}

bool HasRightToLeftChars(const wchar_t* text) {
    if (text == nullptr) return false;
    const size_t length = wcslen(text);
    if (length >= static_cast<size_t>(INT_MAX)) return false;
    if (length == 0) return false;
    std::vector<WORD> types;
    try {
        types.resize(length);
    } catch (...) {
        return false;
    }
    if (!GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE2, text, static_cast<int>(length), types.data())) return false;
    for (WORD t : types)
        if (t == C2_RIGHTTOLEFT) return true;
    return false;
}

UINT StmMessageBoxType(const wchar_t* text, const wchar_t* caption, UINT type) {
    if (HasRightToLeftChars(text) || HasRightToLeftChars(caption)) type |= MB_RTLREADING | MB_RIGHT;
    return type;
}

int StmMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption, StmMessageBoxType(text, caption, type));
}

bool IsChmFile(const wchar_t* path) {
    if (path == nullptr) return false;
    const wchar_t* dot = wcsrchr(path, L'.');
    return dot != nullptr && wcslen(dot) == 4 && _wcsicmp(dot, L".chm") == 0;
}

int CompareNoCaseA(const char* a, const char* b, int count) {
    if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
    auto widen = [](const char* s) {
        const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
        std::wstring w(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
        return w;
    };
    return _wcsnicmp(widen(a).c_str(), widen(b).c_str(), static_cast<size_t>(count < 0 ? 0 : count));
}

int WideToMultiByte(char* out, const wchar_t* text, int size) {
    if (text == nullptr) return 0;
    if (out == nullptr) return WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 0;
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        out[0] = '\0';
        return 0;
    }
    std::string all(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &all[0], needed, nullptr, nullptr);
    // What fits, the last byte written a zero.
    const int n = needed < size ? needed : size;
    std::memcpy(out, all.data(), static_cast<size_t>(n));
    out[n - 1] = '\0';
    return n;
}

void StmSetRpcClientTrace(bool on, const wchar_t* path) {
    std::lock_guard<std::mutex> lock(g_rpcLock);
    g_rpcOn = on;
    g_rpcPath = path ? path : L"";
}

int RpcClientTrace(const wchar_t* text) { return text ? AppendRpcLine(std::wstring(text) + L"\n") : 0; }

int RpcClientTraceStr(const wchar_t* name, const wchar_t* text) {
    if (name == nullptr || text == nullptr) return 0;
    return AppendRpcLine(std::wstring(name) + L" : " + text + L"\n");
}

int RpcClientTraceInt(const wchar_t* name, int number) {
    if (name == nullptr) return 0;
    return AppendRpcLine(std::wstring(name) + L" : " + std::to_wstring(number) + L"\n");
}
