#include "driver/statusmonitor/programs/common/ProgramUtil.h"

#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include "platform/clock.h"
#include "platform/handles.h"

#include <shlobj.h>

#include <string_view>
#include <vector>

static_assert(std::wstring_view(kStmMonitorMapPrefix) == std::wstring_view(kPrintTimeMonitorMapPrefix),
              "the programs and the status module name the monitor mapping alike");

std::wstring StmProgramFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    const size_t slash = folder.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring(L".\\") : folder.substr(0, slash + 1);
}

std::wstring GetDriverModelID(const wchar_t* driver) {
    if (driver == nullptr || *driver == 0) return std::wstring();
    CDatReader reader;
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driver;
    const CStmString id = reader.GetPrivateRegStringByDriver(driver, key.c_str(), L"ModelID");
    return id.c_str();
}

const wchar_t* StmProductCaption() { return kStmProductCaption; }

void CRunLog::Open(const wchar_t* tag, const wchar_t* fileName) {
    m_path.clear();
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kStmLogSwitchKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey key(raw);
    DWORD on = 0, type = 0, size = sizeof on;
    if (RegQueryValueExW(key.get(), tag, nullptr, &type, reinterpret_cast<BYTE*>(&on), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || on == 0)
        return;
    wchar_t common[MAX_PATH] = {};
    std::wstring folder = L"C:\\";
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common))) {
        std::wstring candidate = std::wstring(common) + L"\\Norda\\Ulvex\\";
        if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) folder = candidate;
    }
    m_path = folder + fileName;
}

void CRunLog::Line(const std::wstring& body) {
    if (m_path.empty()) return;
    const uint64_t tick = kv::platform::NowMs();
    wchar_t prefix[64] = {};
    swprintf(prefix, 64, L"%04X;%5u:%02u.%03u; ", static_cast<unsigned>(GetCurrentProcessId()),
             static_cast<unsigned>(tick / 60000), static_cast<unsigned>(tick / 1000 % 60),
             static_cast<unsigned>(tick % 1000));
    const std::wstring line = prefix + body + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    std::vector<char> text(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), text.data(), bytes, nullptr, nullptr);
    kv::platform::UniqueHandle file(CreateFileW(m_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || file.get() == nullptr) return;
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void CRunLog::Text(const wchar_t* text) { Line(text != nullptr ? text : L""); }
void CRunLog::Str(const wchar_t* name, const wchar_t* value) {
    Line(std::wstring(name) + L" : " + (value != nullptr ? value : L""));
}
void CRunLog::Int(const wchar_t* name, long long value) { Line(std::wstring(name) + L" : " + std::to_wstring(value)); }

CRunLog& StmRunLog() {
    static CRunLog log;
    return log;
}

bool StmStartCommandLine(const std::wstring& commandLine) { return StartProcess(commandLine.c_str()); }

std::wstring StmQuoted(const std::wstring& path) {
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') return path;
    return L"\"" + path + L"\"";
}
