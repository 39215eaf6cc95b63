/*
 * Works out where a driver's redirected application-data folder lies and asks the shell to delete
 * it. The driver name is read from the spooler through the settings object's printer handle,
 * checked, and appended to a base built from two shell folders. An empty string stands for failure
 * at each step and ends the deletion before the shell is called.
 */
#include "driver/ui/system/VirtualizedAppData.h"

#include <shellapi.h>
#include <shlobj.h>
#include <winspool.h>

#include <vector>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

namespace {

bool IsPlainFolderName(const std::wstring& name) {
    // An empty name would make the path end at the maker's folder itself, and ".." would climb out
    // of it. Two dots anywhere are refused, so "a..b" fails too.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos &&
           name.find(L"..") == std::wstring::npos;
}

}  // namespace

std::wstring QueueDriverName(HANDLE printer) {
    DWORD needed = 0;
    // The first call only asks for the size, which covers the structure and the strings it points
    // to.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return std::wstring();
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return std::wstring();
    const wchar_t* name = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pName;
    // The name points into the local buffer, so it is copied into the returned string.
    return name ? name : L"";
}

std::wstring VirtualizedCommonAppDataFolder() {
    wchar_t cache[MAX_PATH] = {}, common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, cache)) ||
        FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common)))
        return std::wstring();
    const std::wstring data = common;
    const std::size_t colon = data.find(L':');
    if (colon == std::wstring::npos) return std::wstring();
    // For "C:\ProgramData" the colon is at 1, so "C" and "\ProgramData" are joined after
    // "\virtualized\".
    return std::wstring(cache) + L"\\virtualized\\" + data.substr(0, colon) + data.substr(colon + 1);
}

std::wstring VirtualizedAppDataFolder(const std::wstring& driverName) {
    if (!IsPlainFolderName(driverName)) return std::wstring();
    const std::wstring base = VirtualizedCommonAppDataFolder();
    if (base.empty()) return std::wstring();
    const std::wstring path = base + L"\\Norda\\" + driverName;
    // At most 259 characters pass, which leaves two zeros at the end of the 261-character list
    // built for the deletion.
    return path.size() < MAX_PATH ? path : std::wstring();
}

void DeleteVirtualizedAppData(driverui::CData* settings) {
    if (!settings || !settings->GetPrinterHandle()) return;
    const std::wstring folder = VirtualizedAppDataFolder(QueueDriverName(settings->GetPrinterHandle()));
    if (folder.empty()) return;
    // Zero-filled: the operation's list ends in a double terminator.
    wchar_t from[MAX_PATH + 1] = {};
    folder.copy(from, folder.size());
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.fFlags = 0x1614;  // no recursion, silent, no confirmation, no error UI, no mkdir confirmation
    SHFileOperationW(&operation);
}

}  // namespace kv::driversystem
