// Stand-in of the language module (Tavlmw.dll, one file name in both builds: the driver-information
// key "LMWModuleI" has no x64 partner). It knows the languages that section "LanguageModule" of
// the driver-information file lists ("Languages" = ids, "Default" = the id taken when the asked
// or the user's language is not listed), and for each language section "LanguageModule.<id>":
// the language-specific file of any driver key, "Name", the region letter "Region" and the
// watermark file "WatFileI". Library paths are the driver directory followed by that file; a key
// the language section lacks is taken from the main section.
//
// Strings (information kind 5 with a request) come from the file's sections too, for the shortcut
// macros. Region information is created only for a region letter that a language section names.
//
// The settings object's language questions ask without a request: kind 1 the languages (16-bit
// ids, listed order), kind 2 the language asked for
// (0x7FFF: the automatic choice), kind 3 the module's default language, kind 5 the current
// language (each 16-bit), kind 7 with a 4-byte answer whether the language may be changed in
// place (key "ChangeInPlace" of section "LanguageModule", 1 when missing), kind 8 the current
// language's name. Kind 7 with a larger answer is the region letter, as before. LMWChangeLanguage
// makes another listed language (or the automatic choice) the current one.
//
// Kind 3 with a request of two texts, the first naming a maker key ("SOFTWARE\Norda\<driver>
// IO_URL"), the second a value ("INK_OrderURL"), answers the language id and that value of
// HKEY_LOCAL_MACHINE, read first from the language's sub-key "<key>\<id>", then from the key
// (no value: failure); a request of other pointers keeps the answer of the language id and name.
// The status monitor asks for the same value in the address form: its size first (no buffer:
// -6 and the size in characters), then the value alone, as text; its 32-bit build's request
// holds the two pointers in 4-byte slots.
//
// Test control: the environment variable KV_LMW_LANGUAGE (a decimal id) stands for the user's UI
// language.
#include <windows.h>

#include <cstdlib>
#include <cwctype>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/system/LanguageModuleRecord.h"

namespace {

using namespace kv::driversystem;

struct Context {
    std::wstring driver;
    std::wstring infoFile;
    std::wstring folder;  // the driver directory, ending in a backslash
    std::uint16_t language = 0;
    std::uint16_t asked = 0xFFFF;  // the language asked for; 0xFFFF or 0x7FFF: the automatic choice
    // The texts of the last address whose size was asked (the address form's first call).
    const void* sizedKey = nullptr;
    const void* sizedName = nullptr;
};

int Word(std::uint32_t value, std::size_t bytes, void* out, DWORD* size) {
    if (!out || *size < bytes) {
        *size = static_cast<DWORD>(bytes);
        return kLmwSizeOnly;
    }
    std::memcpy(out, &value, bytes);  // little-endian: the low bytes
    *size = static_cast<DWORD>(bytes);
    return kLmwOk;
}

std::wstring Profile(const std::wstring& file, const std::wstring& section, const wchar_t* key) {
    wchar_t buffer[MAX_PATH] = {};
    GetPrivateProfileStringW(section.c_str(), key, L"", buffer, MAX_PATH, file.c_str());
    return buffer;
}

bool IsListed(const std::wstring& list, std::uint16_t id) {
    const std::wstring text = L"," + list + L",";
    return id != 0 && text.find(L"," + std::to_wstring(id) + L",") != std::wstring::npos;
}

std::uint16_t ChooseLanguage(const std::wstring& file, std::uint16_t asked) {
    const std::wstring list = Profile(file, L"LanguageModule", L"Languages");
    std::uint16_t wanted = asked;
    if (wanted == 0xFFFF) {
        wchar_t value[16] = {};
        wanted = GetEnvironmentVariableW(L"KV_LMW_LANGUAGE", value, 16) > 0
                     ? static_cast<std::uint16_t>(std::wcstoul(value, nullptr, 10))
                     : static_cast<std::uint16_t>(GetUserDefaultUILanguage());
    }
    if (IsListed(list, wanted)) return wanted;
    return static_cast<std::uint16_t>(std::wcstoul(Profile(file, L"LanguageModule", L"Default").c_str(), nullptr, 10));
}

std::wstring LanguageSection(const Context& c) { return L"LanguageModule." + std::to_wstring(c.language); }

// The value of a key for the context's language, else of the main section.
std::wstring LanguageValue(const Context& c, const wchar_t* key) {
    std::wstring v = Profile(c.infoFile, LanguageSection(c), key);
    if (v.empty()) v = Profile(c.infoFile, L"User Mode Printer Driver Information", key);
    return v;
}

// Copies text into out (size in characters): 1, or -6 with the size needed.
int Answer(const std::wstring& text, wchar_t* out, DWORD* size) {
    if (!size) return kLmwInvalidArgument;
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!out || *size < needed) {
        *size = needed;
        return kLmwSizeOnly;
    }
    std::memcpy(out, text.c_str(), needed * sizeof(wchar_t));
    *size = needed;
    return kLmwOk;
}

// Whether a request's first text names a key of the maker's registry tree ("SOFTWARE\..."),
// compared unit by unit so that a request pointing at a number reads no further than its first
// differing unit.
bool NamesMakerKey(const wchar_t* text) {
    static constexpr wchar_t kPrefix[] = L"software\\";
    for (std::size_t i = 0; kPrefix[i]; ++i)
        if (!text[i] || std::towlower(text[i]) != kPrefix[i]) return false;
    return true;
}

// A maker value: the non-empty text value `name` of HKEY_LOCAL_MACHINE `key`, the language's
// own sub-key "<key>\<language id>" first; empty when neither holds one.
std::wstring MakerValue(const Context& c, const wchar_t* key, const wchar_t* name) {
    for (const std::wstring& k : {std::wstring(key) + L"\\" + std::to_wstring(c.language), std::wstring(key)}) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, k.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) continue;
        DWORD type = 0, bytes = 0;
        std::wstring value;
        if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ) && bytes >= sizeof(wchar_t)) {
            std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, 0);
            if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) == ERROR_SUCCESS)
                value = buffer.data();
        }
        RegCloseKey(h);
        if (!value.empty()) return value;
    }
    return {};
}

int LibraryPath(void* context, const wchar_t* key, wchar_t* out, DWORD* size) {
    auto* c = static_cast<Context*>(context);
    if (!c || !key) return kLmwInvalidArgument;
    const std::wstring value = LanguageValue(*c, key);
    if (value.empty()) return kLmwFailed;
    return Answer(c->folder + value, out, size);
}

}  // namespace

extern "C" {

int WINAPI LMWInitialize(int mode, const void* record, void** context) {
    if (!record || !context || (mode != kLmwForDriver && mode != kLmwForPrinter)) return kLmwInvalidArgument;
    const auto* r = static_cast<const LmwInitRecord*>(record);
    if (!r->driverName || !r->infoFilePath) return kLmwInvalidArgument;
    if (GetFileAttributesW(r->infoFilePath) == INVALID_FILE_ATTRIBUTES) return kLmwFailed;
    auto* c = new (std::nothrow) Context;
    if (!c) return kLmwOutOfMemory;
    c->driver = r->driverName;
    c->infoFile = r->infoFilePath;
    c->folder = c->infoFile.substr(0, c->infoFile.find_last_of(L'\\') + 1);
    c->language = ChooseLanguage(c->infoFile, r->languageId);
    c->asked = r->languageId;
    if (c->language == 0) {
        delete c;
        return kLmwFailed;
    }
    *context = c;
    return kLmwOk;
}

int WINAPI LMWUnInitialize(void* context) {
    delete static_cast<Context*>(context);
    return kLmwOk;
}

int WINAPI LMWGetLibraryPath(void* context, const wchar_t* /*section*/, const wchar_t* key, wchar_t* out, DWORD* size) {
    return LibraryPath(context, key, out, size);
}

int WINAPI LMWGetLibraryPath2(void* context, const wchar_t* /*section*/, const wchar_t* key, wchar_t* out, DWORD* size) {
    return LibraryPath(context, key, out, size);
}

int WINAPI LMWGetInformation(void* context, int type, const void* request, int requestSize, void* out, DWORD* size) {
    auto* c = static_cast<Context*>(context);
    if (!c || !size) return kLmwInvalidArgument;
    const bool plain = !request && requestSize == 0;  // the settings object's questions
    switch (type) {
    case 2:
        return Word(c->asked == 0xFFFF ? 0x7FFF : c->asked, 2, out, size);
    case 8: {
        DWORD chars = *size / 2;
        const int rc = Answer(Profile(c->infoFile, LanguageSection(*c), L"Name"), static_cast<wchar_t*>(out), &chars);
        *size = chars * 2;
        return rc;
    }
    case kLmwInfoLanguageId:
        if (plain) {
            // Without a request: the module's languages, 16-bit ids in their listed order.
            const std::wstring list = Profile(c->infoFile, L"LanguageModule", L"Languages") + L",";
            std::vector<std::uint16_t> ids;
            for (std::size_t at = 0, comma; (comma = list.find(L',', at)) != std::wstring::npos; at = comma + 1)
                if (comma > at) ids.push_back(static_cast<std::uint16_t>(std::wcstoul(list.substr(at, comma - at).c_str(), nullptr, 10)));
            const DWORD bytes = static_cast<DWORD>(ids.size() * 2);
            if (ids.empty()) return kLmwFailed;
            if (!out || *size < bytes) {
                *size = bytes;
                return kLmwSizeOnly;
            }
            std::memcpy(out, ids.data(), bytes);
            *size = bytes;
            return kLmwOk;
        }
        if (!out || *size < 2) {
            *size = 2;
            return kLmwSizeOnly;
        }
        std::memcpy(out, &c->language, 2);
        *size = 2;
        return kLmwOk;
    case kLmwInfoLanguage: {
        if (plain)
            return Word(static_cast<std::uint16_t>(std::wcstoul(Profile(c->infoFile, L"LanguageModule", L"Default").c_str(), nullptr, 10)),
                        2, out, size);
        // The request: two text pointers, in 8-byte slots (the driver's, both builds) or, from a
        // 32-bit caller, in its own 4-byte ones (the status monitor's address request).
        std::uint64_t a = 0, b = 0;
        if (request && requestSize == 16) {
            std::memcpy(&a, request, 8);
            std::memcpy(&b, static_cast<const std::uint8_t*>(request) + 8, 8);
        } else if (request && requestSize == 8 && sizeof(void*) == 4) {
            std::uint32_t a32 = 0, b32 = 0;
            std::memcpy(&a32, request, 4);
            std::memcpy(&b32, static_cast<const std::uint8_t*>(request) + 4, 4);
            a = a32;
            b = b32;
        } else {
            return kLmwInvalidArgument;
        }
        if (!a || !b) return kLmwInvalidArgument;
        const auto* first = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(a));
        const auto* second = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(b));
        const bool maker = NamesMakerKey(first);
        // The address form (the status monitor's): a maker key and a value name asked first
        // without a buffer are answered -6 with the address's size in characters; the same
        // request with a buffer then gets the address as plain text. A 4-byte-slot request is
        // always of this form.
        if (maker && (!out || requestSize == 8 || (c->sizedKey == first && c->sizedName == second))) {
            const std::wstring address = MakerValue(*c, first, second);
            if (address.empty()) return kLmwFailed;
            if (!out) {
                c->sizedKey = first;
                c->sizedName = second;
                *size = static_cast<DWORD>(address.size() + 1);
                return kLmwSizeOnly;
            }
            c->sizedKey = c->sizedName = nullptr;
            return Answer(address, static_cast<wchar_t*>(out), size);
        }
        // The driver's form. The answer: the id, then the name; for a request naming a maker key
        // and a value, the language id, then that value (the address a caller asks for), cut to
        // the room there is; no value fails.
        if (!out || *size < 2) return kLmwInvalidArgument;
        const std::wstring name = maker ? MakerValue(*c, first, second) : Profile(c->infoFile, LanguageSection(*c), L"Name");
        if (maker && name.empty()) return kLmwFailed;
        std::memcpy(out, &c->language, 2);
        const DWORD chars = (*size - 2) / 2;
        const DWORD n = static_cast<DWORD>(name.size()) < chars ? static_cast<DWORD>(name.size()) : chars;
        std::memcpy(static_cast<std::uint8_t*>(out) + 2, name.c_str(), n * sizeof(wchar_t));
        *size = 2 + n * 2;
        return kLmwOk;
    }
    case kLmwInfoWatermarkFile: {
        const std::wstring file = LanguageValue(*c, L"WatFileI");
        if (file.empty()) return kLmwFailed;
        DWORD chars = *size / 2;
        const int rc = Answer(c->folder + file, static_cast<wchar_t*>(out), &chars);
        *size = chars * 2;
        return rc;
    }
    case kLmwInfoRegion: {
        if (plain && *size == 4) {
            const std::wstring inPlace = Profile(c->infoFile, L"LanguageModule", L"ChangeInPlace");
            return Word(inPlace != L"0" ? 1u : 0u, 4, out, size);
        }
        const std::wstring region = Profile(c->infoFile, LanguageSection(*c), L"Region");
        if (region.empty() || region.size() > 32) return kLmwFailed;
        DWORD chars = *size / 2;
        const int rc = Answer(region, static_cast<wchar_t*>(out), &chars);
        *size = chars * 2;
        return rc;
    }
    case kLmwInfoString: {
        if (plain) return Word(c->language, 2, out, size);
        // The request: the section and the name, pointers in 8-byte slots; the answer in
        // characters. The language's own section "<section>.<id>" is asked first.
        if (!request || requestSize != 16) return kLmwInvalidArgument;
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, request, 8);
        std::memcpy(&b, static_cast<const std::uint8_t*>(request) + 8, 8);
        if (!a || !b) return kLmwInvalidArgument;
        const std::wstring section = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(a));
        const wchar_t* name = reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(b));
        std::wstring value = Profile(c->infoFile, section + L"." + std::to_wstring(c->language), name);
        if (value.empty()) value = Profile(c->infoFile, section, name);
        if (value.empty()) return kLmwFailed;
        return Answer(value, static_cast<wchar_t*>(out), size);
    }
    default:
        return kLmwFailed;
    }
}

int WINAPI LMWCreateLangInformation(void* context, unsigned /*language*/) { return context ? kLmwOk : kLmwFailed; }
// A region is a letter the driver-information file's language sections name; none fails.
int WINAPI LMWCreateRegionInformation(void* context, const wchar_t* region) {
    auto* c = static_cast<Context*>(context);
    if (!c || !region || !*region) return kLmwFailed;
    const std::wstring list = Profile(c->infoFile, L"LanguageModule", L"Languages") + L",";
    for (std::size_t at = 0, comma; (comma = list.find(L',', at)) != std::wstring::npos; at = comma + 1)
        if (comma > at && Profile(c->infoFile, L"LanguageModule." + list.substr(at, comma - at), L"Region") == region)
            return kLmwOk;
    return kLmwFailed;
}
int WINAPI LMWDestroyLangInfomation(void* context) { return context ? kLmwOk : kLmwFailed; }
// Another language in place: a listed one, or the automatic choice for 0x7FFF and 0xFFFF; an id
// the module does not know falls back to its default, as at initialisation.
int WINAPI LMWChangeLanguage(void* context, unsigned language) {
    auto* c = static_cast<Context*>(context);
    if (!c || language > 0xFFFF) return kLmwInvalidArgument;
    const auto asked = static_cast<std::uint16_t>(language);
    const std::uint16_t chosen = ChooseLanguage(c->infoFile, asked == 0x7FFF ? 0xFFFF : asked);
    if (chosen == 0) return kLmwFailed;
    c->language = chosen;
    c->asked = asked;
    return kLmwOk;
}
int WINAPI LMWCleanUp(void* context) { return context ? kLmwOk : kLmwFailed; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

}  // extern "C"
