// Stand-in of the driver's UI module as job control calls it (never shipped): the UI data of a
// job (DRVUIGetUIData2, and DRVUIGetUIData in the older build), custom colour-profile names
// (DRVUIGetICCName), the DEVMODE writer (ordinal 105, ZULWriteDevmode), and for the preview the
// job data (DRVUIGetJobDataEx2) and the print marks (DRVUIExFunc1, operations 3, 7, 4). What each
// answers comes from a control file named by the environment variable KV_DRIVERUI_CONTROL (an
// INI file, read at every call, so a test sets it per process):
//   [UIData]  Result=1  Left= Top= Right= Bottom= (1/360 inch)  Flag=  Width=  Length=
//   [ICC]     <identifier>=<profile file name>
//   [Devmode] Result=1
//   [JobData] Result=1  Left= Top= Right= Bottom= (device pixels)  Length=  AdjustLeft= AdjustTop=
//             AdjustRight= AdjustBottom=
//   [ExFunc]  Result=1 (0: operation 3 fails with 999)  Mark1= Mark2= Mark3= Mark4=
// Every call counts itself under [Calls] of the same file (DRVUIGetUIData2=n, ...), and the
// printer name of the latest DRVUIGetUIData2 goes to [Calls] Printer.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/gd/jobcontrol/JobContext.h"

namespace {

std::wstring ControlFile()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"KV_DRIVERUI_CONTROL", path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(path) : std::wstring();
}

int ReadInt(const std::wstring& file, const wchar_t* section, const wchar_t* key, int fallback)
{
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file.c_str()));
}

void Count(const std::wstring& file, const wchar_t* entry)
{
    const int n = ReadInt(file, L"Calls", entry, 0) + 1;
    WritePrivateProfileStringW(L"Calls", entry, std::to_wstring(n).c_str(), file.c_str());
}

BOOL FillUiData(const wchar_t* entry, void* devmode, kv::jobcontrol::JcUiData* data)
{
    const std::wstring file = ControlFile();
    if (file.empty() || data == nullptr) return FALSE;
    Count(file, entry);
    if (ReadInt(file, L"UIData", L"Result", 0) == 0) return FALSE;
    data->a = ReadInt(file, L"UIData", L"Left", 0);
    data->b = ReadInt(file, L"UIData", L"Top", 0);
    data->c = ReadInt(file, L"UIData", L"Right", 0);
    data->d = ReadInt(file, L"UIData", L"Bottom", 0);
    data->f = static_cast<std::uint16_t>(ReadInt(file, L"UIData", L"Flag", 0));
    data->e = ReadInt(file, L"UIData", L"Width", 0);
    data->g = ReadInt(file, L"UIData", L"Length", 0);
    return TRUE;
}

}  // namespace

extern "C" {

#ifndef KV_DRIVERUI_OLD
BOOL WINAPI DRVUIGetUIData2(void* devmode, kv::jobcontrol::JcUiData* data, const wchar_t*, const wchar_t* printer)
{
    const BOOL result = FillUiData(L"DRVUIGetUIData2", devmode, data);
    const std::wstring file = ControlFile();
    if (!file.empty()) WritePrivateProfileStringW(L"Calls", L"Printer", printer ? printer : L"", file.c_str());
    return result;
}
#endif

BOOL WINAPI DRVUIGetUIData(void* devmode, kv::jobcontrol::JcUiData* data, const wchar_t*)
{
    return FillUiData(L"DRVUIGetUIData", devmode, data);
}

BOOL WINAPI DRVUIGetICCName(void*, HANDLE, wchar_t* buffer, DWORD size, const wchar_t* identifier)
{
    const std::wstring file = ControlFile();
    if (file.empty() || buffer == nullptr || size == 0 || identifier == nullptr) return FALSE;
    Count(file, L"DRVUIGetICCName");
    wchar_t name[MAX_PATH] = {};
    GetPrivateProfileStringW(L"ICC", identifier, L"", name, MAX_PATH, file.c_str());
    if (name[0] == 0) return FALSE;
    lstrcpynW(buffer, name, static_cast<int>(size));
    return TRUE;
}

#ifndef KV_DRIVERUI_OLD
// The job-data record (2132 bytes, version 1 at 0): margins at 4-16, the page length at 540, the
// margin adjustments at 544-556.
BOOL WINAPI DRVUIGetJobDataEx2(void*, std::uint8_t* record, const wchar_t*)
{
    const std::wstring file = ControlFile();
    if (file.empty() || record == nullptr) return FALSE;
    Count(file, L"DRVUIGetJobDataEx2");
    std::uint32_t version = 0;
    std::memcpy(&version, record, 4);
    if (version != 1 || ReadInt(file, L"JobData", L"Result", 1) == 0) return FALSE;
    const wchar_t* margins[4] = {L"Left", L"Top", L"Right", L"Bottom"};
    const wchar_t* adjust[4] = {L"AdjustLeft", L"AdjustTop", L"AdjustRight", L"AdjustBottom"};
    for (int i = 0; i < 4; ++i) {
        const std::int32_t m = ReadInt(file, L"JobData", margins[i], 0), a = ReadInt(file, L"JobData", adjust[i], 0);
        std::memcpy(record + 4 + 4 * i, &m, 4);
        std::memcpy(record + 544 + 4 * i, &a, 4);
    }
    const std::int32_t length = ReadInt(file, L"JobData", L"Length", 0);
    std::memcpy(record + 540, &length, 4);
    return TRUE;
}

// Operation 3 makes a settings handle, 7 fills the 20-byte print-mark record, 4 releases the handle.
DWORD WINAPI DRVUIExFunc1(DWORD operation, DWORD, void* in, void* out)
{
    const std::wstring file = ControlFile();
    if (file.empty()) return 999;
    Count(file, (L"DRVUIExFunc1_" + std::to_wstring(operation)).c_str());
    switch (operation) {
    case 3:
        if (out == nullptr || ReadInt(file, L"ExFunc", L"Result", 1) == 0) return 999;
        *static_cast<void**>(out) = new int(7);
        return 1;
    case 7: {
        if (in == nullptr || out == nullptr) return 999;
        const std::int32_t marks[5] = {ReadInt(file, L"ExFunc", L"Mark1", 0), ReadInt(file, L"ExFunc", L"Mark2", 0),
                                       ReadInt(file, L"ExFunc", L"Mark3", 0), ReadInt(file, L"ExFunc", L"Mark4", 0), 1};
        std::memcpy(out, marks, sizeof marks);
        return 1;
    }
    case 4:
        if (in == nullptr) return 999;
        delete static_cast<int*>(in);
        return 1;
    default:
        return 999;
    }
}
#endif

// Writes the job's private DEVMODE (1016 bytes) to `path`.
BOOL WINAPI ZULWriteDevmode(const void* devmode, const wchar_t* path)
{
    const std::wstring file = ControlFile();
    if (file.empty() || devmode == nullptr || path == nullptr) return FALSE;
    Count(file, L"ZULWriteDevmode");
    if (ReadInt(file, L"Devmode", L"Result", 1) == 0) return FALSE;
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return FALSE;
    DWORD written = 0;
    const BOOL ok = WriteFile(out, devmode, 1016, &written, nullptr) && written == 1016;
    CloseHandle(out);
    return ok;
}

}  // extern "C"
