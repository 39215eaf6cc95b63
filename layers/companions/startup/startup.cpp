// Stand-in of a driver's start-up module (the INF's "KickModule" entries name it): started with
// "/FU" and a parameter file, it appends one line to KvStartup.log beside itself (its command
// line, a tab, the file's text) and deletes the file, as the set-up program expects.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring line = commandLine != nullptr ? commandLine : L"";
    std::wstring file;
    const size_t fu = line.find(L"/FU \"");
    if (fu != std::wstring::npos) {
        const size_t end = line.find(L'"', fu + 5);
        if (end != std::wstring::npos) file = line.substr(fu + 5, end - fu - 5);
    }
    std::wstring text;
    if (!file.empty()) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            std::vector<wchar_t> buffer(4096, 0);
            DWORD read = 0;
            ReadFile(h, buffer.data(), static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t)), &read, nullptr);
            CloseHandle(h);
            text = buffer.data();
            DeleteFileW(file.c_str());
        }
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring log(self);
    log = log.substr(0, log.rfind(L'\\') + 1) + L"KvStartup.log";
    const std::wstring entry = line + L"\t" + text + L"\n";
    const int n = WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    if (FILE* f = _wfopen(log.c_str(), L"ab")) {
        std::fwrite(bytes.data(), 1, bytes.size() - 1, f);
        std::fclose(f);
    }
    return 0;
}
