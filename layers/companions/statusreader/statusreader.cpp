// Stand-in of the status-reader program (Tavbsr.exe / Tavbsr32.exe). Started by the driver with
// /FU "argument file"; the file (UTF-16, no byte-order mark) holds
//   /BSR /P "printer" /RP "registry key under HKEY_LOCAL_MACHINE"
// The reader asks the printer for its status reply and leaves, under that key and in both
// registry views, RYX_STATUS (the reply), RYX_TIME (the local time, a SYSTEMTIME, from the clock
// seam) and last RYX_FLAG: 2 when a reply is stored, 1 when none could be had. It deletes the
// argument file.
#include <windows.h>

#include <string>
#include <vector>

#include "layers/companions/common/EmuStatus.h"
#include "platform/clock.h"
#include "platform/handles.h"

namespace {

// The quoted value after option (e.g. L"/P "), or empty.
std::wstring QuotedAfter(const std::wstring& text, const std::wstring& option) {
    const size_t at = text.find(option);
    if (at == std::wstring::npos) return std::wstring();
    const size_t open = text.find(L'"', at + option.size());
    if (open == std::wstring::npos) return std::wstring();
    const size_t close = text.find(L'"', open + 1);
    if (close == std::wstring::npos) return std::wstring();
    return text.substr(open + 1, close - open - 1);
}

bool ReadArgumentFile(const std::wstring& path, std::wstring& text) {
    kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size > 8192) return false;
    std::vector<wchar_t> chars(size / sizeof(wchar_t) + 1, 0);
    DWORD read = 0;
    if (!ReadFile(file.get(), chars.data(), size, &read, nullptr)) return false;
    text.assign(chars.data(), read / sizeof(wchar_t));
    return true;
}

bool WriteValue(const std::wstring& key, const wchar_t* name, const void* data, DWORD size) {
    bool ok = true;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY raw = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &raw,
                            nullptr) != ERROR_SUCCESS) {
            ok = false;
            continue;
        }
        kv::platform::UniqueHKey k(raw);
        ok = RegSetValueExW(k.get(), name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS && ok;
    }
    return ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring line = commandLine ? commandLine : L"";
    const std::wstring argumentFile = QuotedAfter(line, L"/FU");
    std::wstring arguments;
    if (argumentFile.empty() || !ReadArgumentFile(argumentFile, arguments)) return 1;
    DeleteFileW(argumentFile.c_str());
    const std::wstring printer = QuotedAfter(arguments, L"/P ");
    const std::wstring key = QuotedAfter(arguments, L"/RP ");
    if (arguments.rfind(L"/BSR", 0) != 0 || printer.empty() || key.empty()) return 1;

    std::vector<std::uint8_t> reply;
    DWORD state = 1;
    if (kv::companions::QueryPrinterStatus(printer, reply) && !reply.empty()) {
        const SYSTEMTIME now = kv::platform::LocalTimeNow();
        if (WriteValue(key, L"RYX_STATUS", reply.data(), static_cast<DWORD>(reply.size())) &&
            WriteValue(key, L"RYX_TIME", &now, sizeof now)) {
            state = 2;
        }
    }
    return WriteValue(key, L"RYX_FLAG", &state, sizeof state) && state == 2 ? 0 : 1;
}
