// Stand-in of the ordering library (the driver value SMRT_TRELMO names it): its pop-up entry
// points record their arguments, one line per call in KvOrder.log beside the module
// ("entry<TAB>argument<TAB>..."), and answer what the first line of KvOrder.ini beside it says
// (a decimal number; 1 without the file). The ink pop-ups also record the pop-up record they
// received: a line "IoSmrtInfo<TAB>mode<TAB>12<TAB>count<TAB>zero" (zero: 1 when every entry
// past the count is all zero) and per entry "IoIcInfo<TAB>index<TAB>the first eight bytes in
// hex<TAB>text with line feeds as \n<TAB>the field at the ink select number's place"; when
// KvOrder.ini has a second line, it names a key under HKEY_CURRENT_USER where the pop-up writes
// "SO_INKREPLACED" 1, as the ordering service does when the user replaced a cartridge.
#include "layers/companions/common/ModuleFiles.h"
#include "driver/statusmonitor/interface/TellvaneApi.h"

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

// The key path of the second line of KvOrder.ini, if any.
std::wstring ReplacedKey() {
    FILE* f = _wfopen(Beside(L"KvOrder.ini").c_str(), L"rb");
    if (f == nullptr) return {};
    char line[512] = {};
    std::string second;
    if (std::fgets(line, sizeof(line), f) != nullptr && std::fgets(line, sizeof(line), f) != nullptr) second = line;
    std::fclose(f);
    while (!second.empty() && (second.back() == '\r' || second.back() == '\n')) second.pop_back();
    return std::wstring(second.begin(), second.end());
}

void RecordPopup(const IoSmrtInfo* info) {
    if (info == nullptr) return;
    bool zero = true;
    if (info->pInfo != nullptr) {
        for (DWORD i = info->dwCount; i < 20; ++i) {
            const BYTE* b = reinterpret_cast<const BYTE*>(&info->pInfo[i]);
            for (size_t k = 0; k < sizeof(IoIcInfo); ++k) zero = zero && b[k] == 0;
        }
    }
    Record(L"IoSmrtInfo\t" + Text(info->lpMode) + L"\t" + std::to_wstring(info->dwTwelve) + L"\t" +
           std::to_wstring(info->dwCount) + L"\t" + (zero ? L"1" : L"0"));
    for (DWORD i = 0; info->pInfo != nullptr && i < info->dwCount && i < 20; ++i) {
        const IoIcInfo& e = info->pInfo[i];
        const BYTE* b = reinterpret_cast<const BYTE*>(&e);
        wchar_t hex[17] = {};
        for (int k = 0; k < 8; ++k) swprintf(hex + 2 * k, 3, L"%02X", b[k]);
        std::wstring text;
        for (const wchar_t* p = e.lpTCode; p != nullptr && *p != 0; ++p) text += *p == L'\n' ? std::wstring(L"\\n") : std::wstring(1, *p);
        Record(L"IoIcInfo\t" + std::to_wstring(i) + L"\t" + hex + L"\t" + (e.lpTCode ? text : L"(null)") + L"\t" +
               std::to_wstring(e.dwReserved) + L"\t" + std::to_wstring(e.dwInkSelect));
    }
    const std::wstring key = ReplacedKey();
    if (!key.empty()) {
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) ==
            ERROR_SUCCESS) {
            const DWORD one = 1;
            RegSetValueExW(h, L"SO_INKREPLACED", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
            RegCloseKey(h);
        }
    }
}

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
    RecordPopup(static_cast<const IoSmrtInfo*>(info));
    return Answer();
}

extern "C" int WINAPI FY07TrelmoPopupW(const wchar_t* printer, const wchar_t* tables, const wchar_t* resources,
                                       const void* info) {
    Record(L"FY07TrelmoPopupW\t" + Text(printer) + L"\t" + Text(tables) + L"\t" + Text(resources) + L"\t" +
           (info != nullptr ? L"info" : L"(null)"));
    RecordPopup(static_cast<const IoSmrtInfo*>(info));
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
