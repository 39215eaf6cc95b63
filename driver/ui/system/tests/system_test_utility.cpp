// A counting stand-in of the driver-side utility library's path functions and print-setting
// check, for the tests where the real library (Oakridge) cannot serve: they count calls (a valid
// list entry answers without one) or script answers and failures (the process list's, the
// edition-B status refresh's). Paths are made of the arguments, every call counted. Test control:
// KV_TESTUTIL_FAIL set makes every function answer 7, and KV_TESTUTIL_EXPANDED=1 reports the
// expanded BRS file as existing; TestUtilityLastBRS gives the compressed path it named last.
// KV_TESTUTIL_CHECK="result media width" scripts the print-setting check's answer (default
// "0 1 1"); TestUtilityLastCheck gives the printer and values it was asked, TestUtilityCheckCalls
// how many checks were asked. ConvertID (not counted) converts the KV470's driver media 700, 701
// and 702 into band output's media 1, 2 and 3, as the data set's print-mode file does.
#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace {
LONG g_calls = 0;
LONG g_checkCalls = 0;
wchar_t g_lastCompressed[1024] = {};
wchar_t g_lastCheck[1024] = {};
bool Failing() { return GetEnvironmentVariableW(L"KV_TESTUTIL_FAIL", nullptr, 0) > 0; }
}  // namespace

extern "C" {

int GetBRSFile(const wchar_t* printer, int media, int quality, wchar_t* compressed, wchar_t* expanded, std::uint8_t* exist) {
    InterlockedIncrement(&g_calls);
    if (Failing() || !printer || !compressed || !expanded || !exist) return 7;
    std::swprintf(compressed, 1024, L"C:\\brs\\%ls_%d_%d.brz", printer, media, quality);
    std::swprintf(expanded, 1024, L"C:\\brs\\%ls_%d_%d.brs", printer, media, quality);
    std::swprintf(g_lastCompressed, 1024, L"%ls", compressed);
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

int ConvertID(int kind, int from, int id, int to, int* out) {
    if (!out || kind != 1 || from != 2 || to != 3 || id < 700 || id > 702) return -1004;
    *out = id - 699;
    return 0;
}

int CheckPrintSetting(const wchar_t* printer, int mediaType, int paperWidth, std::uint8_t* mediaMatches,
                      std::uint8_t* widthMatches) {
    InterlockedIncrement(&g_calls);
    InterlockedIncrement(&g_checkCalls);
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

// The print-setting checks asked so far.
LONG TestUtilityCheckCalls() { return g_checkCalls; }

// The compressed path of the last BRS answer (empty before the first).
const wchar_t* TestUtilityLastBRS() { return g_lastCompressed; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
