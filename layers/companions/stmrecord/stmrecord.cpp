// The recording status module: stands in for Tellvane where a test checks what a program hands
// to the status module's entry points. Every call appends one line to KvStmRecord.log beside
// the module ("entry<TAB>argument<TAB>...", UTF-8) and answers the number that KvStmRecord.ini
// beside it gives for the entry ("[Results]" key = entry name; 1 without one). The pop-up block
// is written as its flag byte and its three items; a window as a decimal number.
//
// Built twice: KvStmRecord.dll with every entry point, and KvStmRecordBare.dll with none (the
// status module of a program that lacks them).
#include "layers/companions/common/ModuleFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

HMODULE g_self = nullptr;

std::wstring Beside(const wchar_t* name) { return companion::Beside(g_self, name); }
void Record(const std::wstring& line) { companion::AppendLine(g_self, L"KvStmRecord.log", line); }

[[maybe_unused]] int Answer(const wchar_t* entry) {
    return static_cast<int>(GetPrivateProfileIntW(L"Results", entry, 1, Beside(L"KvStmRecord.ini").c_str()));
}

[[maybe_unused]] std::wstring T(const wchar_t* s) { return s != nullptr ? s : L"(null)"; }

template <class... Rest>
std::wstring Line(const wchar_t* entry, const Rest&... rest) {
    std::wstring line = entry;
    ((line += L"\t" + std::wstring(rest)), ...);
    return line;
}

// "flag=<n>;<item 0>;<item 1>;<item 2>" from the block's directory, or "(null)".
[[maybe_unused]] std::wstring Block(const BYTE* block, DWORD size) {
    if (block == nullptr) return L"(null)";
    if (size < 89) return L"short";
    std::wstring out = L"flag=" + std::to_wstring(block[88]);
    for (int i = 0; i < 3; ++i) {
        const BYTE* entry = block + 40 + 16 * i;
        const DWORD offset = entry[0] | entry[1] << 8 | entry[2] << 16, bytes = entry[4] | entry[5] << 8;
        out += L";";
        if (offset == 0 || offset + bytes > size || bytes < 2) continue;
        for (DWORD k = 0; k + 2 < bytes; k += 2) out += static_cast<wchar_t>(block[offset + k] | block[offset + k + 1] << 8);
    }
    return out;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

#ifdef KV_STMRECORD_BARE
extern "C" int WINAPI KvStmRecordBare() {
    Record(L"KvStmRecordBare");
    return 0;
}
#else
#define ID(printer, driver, port, model) T(printer), T(driver), T(port), T(model)

extern "C" int WINAPI PrStartView(int view, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model, LPCWSTR profile,
                                  LPCWSTR resource, const BYTE* block, DWORD size) {
    Record(Line(L"PrStartView", std::to_wstring(view), ID(printer, driver, port, model), T(profile), T(resource),
                Block(block, size), std::to_wstring(size)));
    return Answer(L"PrStartView");
}
extern "C" int WINAPI PrStartPreference(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model, LPCWSTR profile,
                                        LPCWSTR resource) {
    Record(Line(L"PrStartPreference", ID(printer, driver, port, model), T(profile), T(resource)));
    return Answer(L"PrStartPreference");
}
extern "C" int WINAPI PrDisplaySpoolJob(LPCWSTR printer, HWND owner) {
    Record(Line(L"PrDisplaySpoolJob", T(printer), std::to_wstring(reinterpret_cast<uintptr_t>(owner))));
    return Answer(L"PrDisplaySpoolJob");
}
extern "C" int WINAPI PrDocumentProperties(LPCWSTR printer) {
    Record(Line(L"PrDocumentProperties", T(printer)));
    return Answer(L"PrDocumentProperties");
}
extern "C" int WINAPI PrIconInstall(LPCWSTR printer, LPCWSTR driver, LPCWSTR model) {
    Record(Line(L"PrIconInstall", T(printer), T(driver), T(model)));
    return Answer(L"PrIconInstall");
}
#define IDENTITY_ENTRY(name)                                                                  \
    extern "C" int WINAPI name(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model) { \
        Record(Line(L## #name, ID(printer, driver, port, model)));                            \
        return Answer(L## #name);                                                             \
    }
IDENTITY_ENTRY(PrEntryIconDlg)
IDENTITY_ENTRY(PrFirstPromoDlg)
IDENTITY_ENTRY(PrPrintNotifyDlg)
extern "C" INT_PTR WINAPI PrMaintenancePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model) {
    Record(Line(L"PrMaintenancePopUp", ID(printer, driver, port, model)));
    return Answer(L"PrMaintenancePopUp");
}
extern "C" INT_PTR WINAPI PrMaintenancePopUpFY11(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model,
                                                 LPCWSTR banner) {
    Record(Line(L"PrMaintenancePopUpFY11", ID(printer, driver, port, model), T(banner)));
    return Answer(L"PrMaintenancePopUpFY11");
}
extern "C" int WINAPI PrTrelmoPopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model, LPCWSTR t, LPCWSTR l,
                                    LPCWSTR n, LPCWSTR ic) {
    Record(Line(L"PrTrelmoPopUp", ID(printer, driver, port, model), T(t), T(l), T(n), T(ic)));
    return Answer(L"PrTrelmoPopUp");
}
struct Parameters {
    LPCWSTR t, l, n, ic, cn, tc;
};
extern "C" INT_PTR WINAPI PrSmrtTrelmoPopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model,
                                            const Parameters* p) {
    if (p == nullptr) Record(Line(L"PrSmrtTrelmoPopUp", ID(printer, driver, port, model), L"(null)"));
    else Record(Line(L"PrSmrtTrelmoPopUp", ID(printer, driver, port, model), T(p->t), T(p->l), T(p->n), T(p->ic), T(p->cn), T(p->tc)));
    return Answer(L"PrSmrtTrelmoPopUp");
}
extern "C" int WINAPI PrPackagePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model, LPCWSTR x, LPCWSTR ps) {
    Record(Line(L"PrPackagePopUp", ID(printer, driver, port, model), T(x), T(ps)));
    return Answer(L"PrPackagePopUp");
}
// The print-time monitor's entry points. PrGetStatus answers line n of "[Status]" for its n-th
// call ("result,print state,simple status,pop-up", the last line again past the end; without
// lines 1,1,1,0); PrCheckModelID answers [Results] (1), PrGetChannel 0 with channel 1 unless
// [Results] says otherwise, PrGetTimerValue [Results] (-1: no answer).
extern "C" int WINAPI PrMonitoringStart(HWND window, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR model,
                                        LPCWSTR profile, LPCWSTR resource, const BYTE* block) {
    Record(Line(L"PrMonitoringStart", std::to_wstring(window != nullptr ? 1 : 0), ID(printer, driver, port, model), T(profile),
                T(resource), Block(block, block != nullptr ? 869 : 0)));
    return Answer(L"PrMonitoringStart");
}
extern "C" int WINAPI PrMonitoringEnd() {
    Record(L"PrMonitoringEnd");
    return Answer(L"PrMonitoringEnd");
}
extern "C" int WINAPI PrCheckModelID() {
    Record(L"PrCheckModelID");
    return Answer(L"PrCheckModelID");
}
extern "C" int WINAPI PrGetChannel(DWORD* channel) {
    Record(L"PrGetChannel");
    if (channel != nullptr) *channel = 1;
    return static_cast<int>(GetPrivateProfileIntW(L"Results", L"PrGetChannel", 0, Beside(L"KvStmRecord.ini").c_str()));
}
extern "C" int WINAPI PrGetTimerValue(DWORD channel, int* network) {
    Record(Line(L"PrGetTimerValue", std::to_wstring(channel)));
    if (network != nullptr) *network = 0;
    return static_cast<int>(GetPrivateProfileIntW(L"Results", L"PrGetTimerValue", -1, Beside(L"KvStmRecord.ini").c_str()));
}
extern "C" int WINAPI PrGetStatus(int enableError, int* popup, int* sound, int* printing, int* fine, int* simple) {
    static int calls = 0;
    ++calls;
    wchar_t line[128] = {};
    const std::wstring ini = Beside(L"KvStmRecord.ini");
    GetPrivateProfileStringW(L"Status", std::to_wstring(calls).c_str(), L"", line, 128, ini.c_str());
    for (int back = calls - 1; line[0] == 0 && back >= 1; --back)
        GetPrivateProfileStringW(L"Status", std::to_wstring(back).c_str(), L"", line, 128, ini.c_str());
    int result = 1, print = 1, status = 1, pop = 0;
    if (line[0] != 0) swscanf(line, L"%d,%d,%d,%d", &result, &print, &status, &pop);
    if (popup != nullptr) *popup = pop;
    if (sound != nullptr) *sound = 0;
    if (printing != nullptr) *printing = print;
    if (fine != nullptr) *fine = status;
    if (simple != nullptr) *simple = status;
    Record(Line(L"PrGetStatus", std::to_wstring(calls), std::to_wstring(enableError), std::to_wstring(print),
                std::to_wstring(status), std::to_wstring(pop)));
    return result;
}
// The status reader's read: the reply "ST2 KV470 emulated" (its size from [Results]
// PrGetPrinterStatus2 when given: 0 or less fails).
extern "C" int WINAPI PrGetPrinterStatus2(LPCWSTR printer, BYTE** reply, BYTE* genuine) {
    Record(Line(L"PrGetPrinterStatus2", T(printer)));
    static const char kReply[] = "ST2 KV470 emulated";
    const int size = static_cast<int>(
        GetPrivateProfileIntW(L"Results", L"PrGetPrinterStatus2", sizeof kReply - 1, Beside(L"KvStmRecord.ini").c_str()));
    if (genuine != nullptr) *genuine = 1;
    if (reply == nullptr || size <= 0) return size;
    *reply = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof kReply));
    if (*reply == nullptr) return 0;
    memcpy(*reply, kReply, sizeof kReply);
    return size < static_cast<int>(sizeof kReply) ? size : static_cast<int>(sizeof kReply - 1);
}
extern "C" void WINAPI PrReleasePrinterStatus(BYTE* reply) {
    Record(L"PrReleasePrinterStatus");
    if (reply != nullptr) GlobalFree(reply);
}
extern "C" int WINAPI PrTrelmSameDrvs(LPCWSTR driver, LPCWSTR model, LPCWSTR t) {
    Record(Line(L"PrTrelmSameDrvs", T(driver), T(model), T(t)));
    return Answer(L"PrTrelmSameDrvs");
}
// The serial id the usage log names its files after: "[Serial]" Cached (with the cache flag)
// or Live of KvStmRecord.ini, as the status module answers (-65 / -60 without one, -59 with the
// size for a missing or small buffer, else the length). Not journaled: the usage log asks it,
// not the program.
extern "C" int WINAPI PrGetSerialID2(LPCWSTR printer, BYTE* buffer, DWORD* size, BYTE* kind, DWORD useCache) {
    if (printer == nullptr || *printer == 0) return -50;
    wchar_t serial[64] = {};
    GetPrivateProfileStringW(L"Serial", useCache ? L"Cached" : L"Live", L"", serial, 64, Beside(L"KvStmRecord.ini").c_str());
    if (serial[0] == 0) return useCache ? -65 : -60;
    const DWORD needed = static_cast<DWORD>(std::wcslen(serial) + 1);
    if (size == nullptr || buffer == nullptr || *size < needed) {
        if (size != nullptr) *size = needed;
        return -59;
    }
    for (DWORD i = 0; i < needed; ++i) buffer[i] = static_cast<BYTE>(serial[i]);  // ASCII digits and capitals
    *size = needed;
    if (kind != nullptr) *kind = 1;
    return static_cast<int>(needed - 1);
}
#endif
