// Stand-in of the ordering library (the driver value SMRT_TRELMO names it): its pop-up entry
// points record their arguments, one line per call in KvOrder.log beside the module
// ("entry<TAB>argument<TAB>..."), and answer what the first line of KvOrder.ini beside it says
// (a decimal number; 1 without the file).
#include "layers/companions/common/ModuleFiles.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HMODULE g_self = nullptr;

std::wstring Beside(const wchar_t* name) { return companion::Beside(g_self, name); }
void Record(const std::wstring& line) { companion::AppendLine(g_self, L"KvOrder.log", line); }

int Answer() {
    FILE* f = _wfopen(Beside(L"KvOrder.ini").c_str(), L"rb");
    if (f == nullptr) return 1;
    int value = 1;
    if (std::fscanf(f, "%d", &value) != 1) value = 1;
    std::fclose(f);
    return value;
}

std::wstring Text(const wchar_t* s) { return s != nullptr ? s : L"(null)"; }

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

extern "C" int WINAPI FY09TrelmoPopupW(const wchar_t* printer, const wchar_t* tables, const wchar_t* resources,
                                       const void* info, const BYTE* status, DWORD genuine) {
    Record(L"FY09TrelmoPopupW\t" + Text(printer) + L"\t" + Text(tables) + L"\t" + Text(resources) + L"\t" +
           (info != nullptr ? L"info" : L"(null)") + L"\t" + (status != nullptr ? L"status" : L"(null)") + L"\t" +
           std::to_wstring(genuine));
    return Answer();
}

extern "C" int WINAPI FY07TrelmoPopupW(const wchar_t* printer, const wchar_t* tables, const wchar_t* resources,
                                       const void* info) {
    Record(L"FY07TrelmoPopupW\t" + Text(printer) + L"\t" + Text(tables) + L"\t" + Text(resources) + L"\t" +
           (info != nullptr ? L"info" : L"(null)"));
    return Answer();
}

extern "C" int WINAPI FY09TrelmoMaintenancePopUpW(const wchar_t* printer, const wchar_t* tables,
                                                  const wchar_t* resources) {
    Record(L"FY09TrelmoMaintenancePopUpW\t" + Text(printer) + L"\t" + Text(tables) + L"\t" + Text(resources));
    return Answer();
}

extern "C" int WINAPI FY11TrelmoMaintenancePopUpW(const wchar_t* printer, const wchar_t* tables,
                                                  const wchar_t* resources, const wchar_t* banner) {
    Record(L"FY11TrelmoMaintenancePopUpW\t" + Text(printer) + L"\t" + Text(tables) + L"\t" + Text(resources) + L"\t" +
           Text(banner));
    return Answer();
}

// Closes an open FY07 pop-up (the launcher's "/U"): recorded only.
extern "C" void WINAPI FY07TrelmoClose() { Record(L"FY07TrelmoClose"); }

// The tray's invitation entries answer from section [Invitation] of KvOrderInvite.ini beside the
// module: "Timer" (the invitation period in ms) and "Allow" (the invitation number); 0, no
// invitations, without the file. The deleted printer's close is recorded.
namespace {
uint32_t InvitationAnswer(const wchar_t* key) {
    return static_cast<uint32_t>(GetPrivateProfileIntW(L"Invitation", key, 0, Beside(L"KvOrderInvite.ini").c_str()));
}
}  // namespace

extern "C" uint32_t WINAPI FY08TrelmoIsInvitationTimerW(const wchar_t* printer, const wchar_t* driver) {
    Record(L"FY08TrelmoIsInvitationTimerW\t" + Text(printer) + L"\t" + Text(driver));
    return InvitationAnswer(L"Timer");
}

extern "C" uint32_t WINAPI FY08TrelmoIsAllowInvitationW(const wchar_t* printer, const wchar_t* driver, const wchar_t* model,
                                                        int a, int b, int c) {
    Record(L"FY08TrelmoIsAllowInvitationW\t" + Text(printer) + L"\t" + Text(driver) + L"\t" + Text(model) + L"\t" +
           std::to_wstring(a) + L"\t" + std::to_wstring(b) + L"\t" + std::to_wstring(c));
    return InvitationAnswer(L"Allow");
}

extern "C" int WINAPI FY07TrelmoCloseExW(const wchar_t* printer) {
    Record(L"FY07TrelmoCloseExW\t" + Text(printer));
    return 1;
}
