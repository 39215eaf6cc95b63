// Stand-in of the maker's URL-service module (named by "GoNordaModuleI32" / "GoNordaModuleI"
// of the driver's data file). Every call is recorded in KvGoNorda.log beside the module, one
// line each ("entry<TAB>category<TAB>name<TAB>additional"; "VQ_freeW"). The address of a
// category is the value of that number in section [Urls] of KvGoNorda.ini beside it; a
// category without one answers length 0. Section [Reply] makes the answer malformed on
// request: "Length" replaces the length reported (any number, also 0 or negative), and
// "Unterminated=1" hands out the address without a terminator within its length.
// The text is a global-memory block, so a caller may free it with GlobalFree when the module
// exports no VQ_freeW (the KvGoNordaV1 form).
#include "layers/companions/common/ModuleFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HMODULE g_self = nullptr;

std::wstring Beside(const wchar_t* name) { return companion::Beside(g_self, name); }
void Record(const std::wstring& line) { companion::AppendLine(g_self, L"KvGoNorda.log", line); }

std::wstring Text(const wchar_t* s) { return s != nullptr ? s : L"(null)"; }

int Answer(const wchar_t* entry, BYTE category, const wchar_t* name, const wchar_t* additional, wchar_t** url) {
    Record(std::wstring(entry) + L"\t" + std::to_wstring(category) + L"\t" + Text(name) + L"\t" + Text(additional));
    if (url == nullptr) return 0;
    *url = nullptr;
    const std::wstring ini = Beside(L"KvGoNorda.ini");
    wchar_t value[4096] = {};
    GetPrivateProfileStringW(L"Urls", std::to_wstring(category).c_str(), L"", value, 4096, ini.c_str());
    const std::wstring address(value);
    if (address.empty()) return 0;
    const bool unterminated = GetPrivateProfileIntW(L"Reply", L"Unterminated", 0, ini.c_str()) == 1;
    // Room past the address; an unterminated answer fills it with letters and ends it far off.
    const size_t room = address.size() + 64;
    auto* text = static_cast<wchar_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (room + 1) * sizeof(wchar_t)));
    if (text == nullptr) return 0;
    std::memcpy(text, address.c_str(), address.size() * sizeof(wchar_t));
    if (unterminated)
        for (size_t i = address.size(); i < room; ++i) text[i] = L'x';
    *url = text;
    wchar_t length[32] = {};
    GetPrivateProfileStringW(L"Reply", L"Length", L"", length, 32, ini.c_str());
    return length[0] != 0 ? _wtoi(length) : static_cast<int>(address.size());
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

extern "C" int WINAPI VQ_GetURL2W(BYTE category, const wchar_t* printer, const wchar_t* additional, wchar_t** url) {
    return Answer(L"VQ_GetURL2W", category, printer, additional, url);
}

extern "C" int WINAPI VQ_GetURLW(BYTE category, const wchar_t* model, const wchar_t* additional, wchar_t** url) {
    return Answer(L"VQ_GetURLW", category, model, additional, url);
}

extern "C" void WINAPI VQ_freeW(wchar_t* url) {
    Record(L"VQ_freeW");
    if (url != nullptr) GlobalFree(url);
}
