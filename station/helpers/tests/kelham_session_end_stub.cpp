// Stands in for the print manager in the watchdog's tests: writes the session-end marker into the
// program-data folder of the installation it lies in (<root>\ProgramFiles\Quintara\KV470 ->
// <root>\ProgramData\Quintara\KV470\endsession), as the print manager does at the end of a
// session, and ends with 1 (an abnormal end, which alone would make the watchdog ask).
#include <windows.h>

#include <string>

int wmain() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder = folder.substr(0, folder.find_last_of(L'\\'));  // ...\ProgramFiles\Quintara\KV470
    for (int up = 0; up < 3; ++up) folder = folder.substr(0, folder.find_last_of(L'\\'));
    const std::wstring marker = folder + L"\\ProgramData\\Quintara\\KV470\\endsession";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return 1;
}
