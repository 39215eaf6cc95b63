// A counting stand-in of the driver-side utility library's path functions and print-setting
// check, for the process list's tests where the real library (Oakridge) cannot serve: they count
// calls (a valid list entry answers without one) and script failures. Paths are made of the
// arguments, every call counted (TestUtilityCalls). Test control: KV_TESTUTIL_FAIL set makes every
// function answer 7, and KV_TESTUTIL_EXPANDED=1 reports the expanded BRS file as existing.
// KV_TESTUTIL_CHECK="result media width" scripts the print-setting check's answer (default
// "0 1 1"); TestUtilityLastCheck gives the printer and values it was asked.
#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {
LONG g_calls = 0;
wchar_t g_lastCheck[1024] = {};
bool Failing() { return GetEnvironmentVariableW(L"KV_TESTUTIL_FAIL", nullptr, 0) > 0; }
}  // namespace

extern "C" {

int GetBRSFile(const wchar_t* printer, int media, int quality, wchar_t* compressed, wchar_t* expanded, std::uint8_t* exist) {
    InterlockedIncrement(&g_calls);
    if (Failing() || !printer || !compressed || !expanded || !exist) return 7;
    std::swprintf(compressed, 1024, L"C:\\brs\\%ls_%d_%d.brz", printer, media, quality);
    std::swprintf(expanded, 1024, L"C:\\brs\\%ls_%d_%d.brs", printer, media, quality);
    wchar_t flag[4] = {};
    *exist = GetEnvironmentVariableW(L"KV_TESTUTIL_EXPANDED", flag, 4) > 0 && flag[0] == L'1' ? 1 : 0;
    return 0;
}

int GetColorBaseFile(const wchar_t* printer, int media, int quality, wchar_t* path) {
    InterlockedIncrement(&g_calls);
    if (Failing() || !printer || !path) return 7;
    std::swprintf(path, 1024, L"C:\\cb\\%ls_%d_%d.smb", printer, media, quality);
    return 0;
}

int GetGrayAdjustFilePath(const wchar_t* printer, int media, int quality, wchar_t* module, wchar_t* file) {
    InterlockedIncrement(&g_calls);
    if (Failing() || !printer || !module || !file) return 7;
    std::swprintf(module, 1024, L"C:\\ga\\GrayAdjust.dll");
    std::swprintf(file, 1024, L"C:\\ga\\%ls_%d_%d.gad", printer, media, quality);
    return 0;
}

int CheckPrintSetting(const wchar_t* printer, int mediaType, int paperWidth, std::uint8_t* mediaMatches,
                      std::uint8_t* widthMatches) {
    InterlockedIncrement(&g_calls);
    if (!printer || !mediaMatches || !widthMatches) return 7;
    *mediaMatches = *widthMatches = 0;
    std::swprintf(g_lastCheck, 1024, L"%ls|%d|%d", printer, mediaType, paperWidth);
    wchar_t script[64] = {};
    int result = 0, media = 1, width = 1;
    if (GetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", script, 64) > 0) std::swscanf(script, L"%d %d %d", &result, &media, &width);
    if (result != 0) return result;
    *mediaMatches = static_cast<std::uint8_t>(media);
    *widthMatches = static_cast<std::uint8_t>(width);
    return 0;
}

const wchar_t* TestUtilityLastCheck() { return g_lastCheck; }

LONG TestUtilityCalls() { return g_calls; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
