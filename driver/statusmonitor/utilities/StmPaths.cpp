#include "driver/statusmonitor/utilities/StmPaths.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/LanguageSections.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Identity {
    HANDLE handle;
    const wchar_t* driver;
    const wchar_t* model;
    const wchar_t* printer;

    bool Valid() const { return driver != nullptr && *driver != 0 && model != nullptr && *model != 0; }
    bool HasPrinter() const { return printer != nullptr && *printer != 0; }
};

std::wstring DriverKey(const wchar_t* driver) { return std::wstring(kStmDriverKeyPrefix) + driver; }

CStmString ReadString(const Identity& id, const std::wstring& key, const wchar_t* value) {
    CDatReader reader;
    if (id.handle != nullptr) return reader.GetPrivateRegStringByHandle(id.handle, id.printer, key.c_str(), value);
    if (id.HasPrinter()) return reader.GetPrivateRegString(id.printer, key.c_str(), value);
    return reader.GetPrivateRegStringByDriver(id.driver, key.c_str(), value);
}

void Clear(wchar_t* out) {
    if (out != nullptr) *out = 0;
}

// Copies when it fits in chars (with the terminator).
BOOL Put(wchar_t* out, size_t chars, const std::wstring& text) {
    if (out == nullptr || text.size() + 1 > chars) return FALSE;
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return TRUE;
}

BOOL DriverKeyString(const Identity& id, wchar_t* out, const wchar_t* valueName) {
    Clear(out);
    if (out == nullptr || valueName == nullptr || !id.Valid()) return FALSE;
    const CStmString value = ReadString(id, DriverKey(id.driver), valueName);
    if (value.IsEmpty() || value.GetLength() + 1 > kStmPathChars) return FALSE;
    return Put(out, kStmPathChars, value.c_str());
}

BOOL InstallPath(const Identity& id, wchar_t* out) {
    wchar_t value[kStmPathChars];
    Clear(out);
    if (!DriverKeyString(id, value, L"InstallPath")) return FALSE;
    std::wstring folder(value);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty() || !FileExists(folder.c_str())) return FALSE;
    return Put(out, kStmPathChars, folder + L"\\");
}

BOOL DriverFilePath(const Identity& id, wchar_t* out, const wchar_t* valueName, const wchar_t* defaultName) {
    wchar_t value[kStmPathChars];
    Clear(out);
    if (DriverKeyString(id, value, valueName) && FileExists(value)) return Put(out, kStmPathChars, value);
    if (defaultName == nullptr || *defaultName == 0) return FALSE;
    wchar_t folder[kStmPathChars];
    if (!InstallPath(id, folder)) return FALSE;
    const std::wstring path = std::wstring(folder) + defaultName;
    return FileExists(path.c_str()) ? Put(out, kStmPathChars, path) : FALSE;
}

BOOL ProfilePath(const Identity& id, wchar_t* out) {
    Clear(out);
    if (out == nullptr || !id.Valid()) return FALSE;
    if (DriverFilePath(id, out, L"Profile", L"")) return TRUE;
    const CStmString value = ReadString(id, kStmProfileKey, id.model);
    if (value.IsEmpty()) return FALSE;
    // A longer profile value is cut.
    std::wstring text(value.c_str());
    if (text.size() >= kStmPathChars) text.resize(kStmPathChars - 1);
    return Put(out, kStmPathChars, text);
}

bool IsFullPath(const std::wstring& name) {
    return (name.size() >= 2 && name[1] == L':') || (name.size() >= 2 && name[0] == L'\\' && name[1] == L'\\');
}

// Install folder and the profile's file name of the model section. A value that is already a
// full path stands as it is (the callers load it).
BOOL ModuleFromProfile(const Identity& id, wchar_t* out, size_t size, const wchar_t* key) {
    Clear(out);
    if (out == nullptr || size == 0) return FALSE;
    wchar_t profile[kStmPathChars];
    if (!ProfilePath(id, profile)) return FALSE;
    wchar_t name[kStmPathChars] = {};
    GetPrivateProfileStringW(id.model, key, L"", name, kStmPathChars, profile);
    if (name[0] == 0) return FALSE;
    if (IsFullPath(name)) return Put(out, size, name);
    wchar_t folder[kStmPathChars];
    if (!InstallPath(id, folder)) return FALSE;
    return Put(out, size, std::wstring(folder) + name);
}

BOOL ServerPath(const Identity& id, wchar_t* out, const wchar_t* value, const wchar_t* defaultName) {
    Clear(out);
    wchar_t folder[kStmPathChars];
    if (out == nullptr || !InstallPath(id, folder)) return FALSE;
    wchar_t name[kStmPathChars];
    if (!DriverKeyString(id, name, value)) {
        if (defaultName == nullptr) return FALSE;
        std::wcscpy(name, defaultName);
    }
    return Put(out, kStmPathChars, std::wstring(folder) + name);
}

DWORD RyxApiVersion(HANDLE handle, const wchar_t* driver, const wchar_t* printer) {
    wchar_t own[kStmPathChars] = {};
    if ((driver == nullptr || *driver == 0) && printer != nullptr && *printer != 0 &&
        GetPrinterDriverName(printer, own, kStmPathChars))
        driver = own;
    if (driver == nullptr || *driver == 0) return 0;
    CDatReader reader;
    const std::wstring key = DriverKey(driver);
    int32_t v = -1;
    if (handle != nullptr) v = reader.GetPrivateRegIntByHandle(handle, printer, key.c_str(), L"RYXAPI_VERSION");
    else if (printer != nullptr && *printer != 0) v = reader.GetPrivateRegInt(printer, key.c_str(), L"RYXAPI_VERSION");
    else v = reader.GetPrivateRegIntByDriver(driver, key.c_str(), L"RYXAPI_VERSION");
    return v < 0 ? 0 : static_cast<DWORD>(v);
}

std::wstring FolderOf(const wchar_t* path) {
    std::wstring p(path);
    const size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

std::wstring ProfileValue(const wchar_t* section, const wchar_t* key, const wchar_t* profile) {
    wchar_t value[kStmPathChars] = {};
    GetPrivateProfileStringW(section, key, L"", value, kStmPathChars, profile);
    return value;
}

// The chosen section's name, or empty.
std::wstring ChosenSection(uint16_t languageId, const wchar_t* profile) {
    std::vector<wchar_t> text(4096);
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileSectionW(L"Language", text.data(), static_cast<DWORD>(text.size()), profile);
        if (n + 2 < text.size() || text.size() >= (1u << 20)) break;
        text.resize(text.size() * 2);
    }
    const auto entries = ParseLanguageSection(text.data(), n + 1);
    const std::wstring folder = FolderOf(profile);
    const int chosen = ChooseLanguageSection(entries, languageId, [&](const LanguageEntry& e) {
        const std::wstring dll = ProfileValue(e.section.c_str(), L"ResDll", profile);
        return !dll.empty() && FileExists((folder + dll).c_str());
    });
    return chosen < 0 ? std::wstring() : entries[static_cast<size_t>(chosen)].section;
}

int ReadChosen(const wchar_t* key, wchar_t* out, DWORD* sizeBytes, const wchar_t* profile) {
    if (out == nullptr || sizeBytes == nullptr || *sizeBytes < sizeof(wchar_t) || key == nullptr) return -1;
    *out = 0;
    if (profile == nullptr || *profile == 0) return -1;
    const std::wstring section = ChosenSection(GetUserDefaultLangID(), profile);
    if (section.empty()) return -1;
    const std::wstring value = ProfileValue(section.c_str(), key, profile);
    if (value.empty() || (value.size() + 1) * sizeof(wchar_t) > *sizeBytes) return -1;
    std::wmemcpy(out, value.c_str(), value.size() + 1);
    return 0;
}

}  // namespace

bool FileExists(const wchar_t* path) {
    return path != nullptr && *path != 0 && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL GetInstallPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return InstallPath({nullptr, driver, model, printer}, out);
}
BOOL GetDriverKeyString(wchar_t* out, const wchar_t* valueName, const wchar_t* driver, const wchar_t* model,
                        const wchar_t* printer) {
    return DriverKeyString({nullptr, driver, model, printer}, out, valueName);
}
BOOL GetDriverFilePath(wchar_t* out, const wchar_t* valueName, const wchar_t* defaultName, const wchar_t* driver,
                       const wchar_t* model, const wchar_t* printer) {
    return DriverFilePath({nullptr, driver, model, printer}, out, valueName, defaultName);
}
BOOL GetProfilePath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return ProfilePath({nullptr, driver, model, printer}, out);
}
BOOL GetPrnDllPath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return ModuleFromProfile({nullptr, driver, model, printer}, out, size, L"PrnDll");
}
BOOL GetBmpDllPath(wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return ModuleFromProfile({nullptr, driver, model, printer}, out, size, L"BmpDll");
}
BOOL GetStmServerPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return ServerPath({nullptr, driver, model, printer}, out, L"STMSRV_NAME", kStmDefaultServerName);
}
BOOL GetRyxServerPath(wchar_t* out, const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return ServerPath({nullptr, driver, model, printer}, out, L"STMSRV_RYXNAME", nullptr);
}
DWORD GetRyxApiVersion(const wchar_t* driver, const wchar_t* printer) { return RyxApiVersion(nullptr, driver, printer); }

BOOL GetInstallPathByHandle(HANDLE handle, wchar_t* out, const wchar_t* driver, const wchar_t* model,
                            const wchar_t* printer) {
    return InstallPath({handle, driver, model, printer}, out);
}
BOOL GetDriverKeyStringByHandle(HANDLE handle, wchar_t* out, const wchar_t* valueName, const wchar_t* driver,
                                const wchar_t* model, const wchar_t* printer) {
    return DriverKeyString({handle, driver, model, printer}, out, valueName);
}
BOOL GetDriverFilePathByHandle(HANDLE handle, wchar_t* out, const wchar_t* valueName, const wchar_t* defaultName,
                               const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    return DriverFilePath({handle, driver, model, printer}, out, valueName, defaultName);
}
BOOL GetProfilePathByHandle(HANDLE handle, wchar_t* out, const wchar_t* driver, const wchar_t* model,
                            const wchar_t* printer) {
    return ProfilePath({handle, driver, model, printer}, out);
}
BOOL GetBmpDllPathByHandle(HANDLE handle, wchar_t* out, size_t size, const wchar_t* driver, const wchar_t* model,
                           const wchar_t* printer) {
    return ModuleFromProfile({handle, driver, model, printer}, out, size, L"BmpDll");
}
DWORD GetRyxApiVersionByHandle(HANDLE handle, const wchar_t* driver, const wchar_t* printer) {
    return RyxApiVersion(handle, driver, printer);
}

int GetLanguageResDllFor(uint16_t languageId, wchar_t* section, DWORD* size, const wchar_t* profile) {
    if (profile == nullptr || *profile == 0 || size == nullptr) return -1;
    if (section != nullptr && *size > 0) *section = 0;
    const std::wstring chosen = ChosenSection(languageId, profile);
    if (chosen.empty()) return -1;
    if (section == nullptr || chosen.size() + 1 > *size) {
        *size = static_cast<DWORD>(chosen.size() + 1);
        return -4;
    }
    std::wmemcpy(section, chosen.c_str(), chosen.size() + 1);
    return 0;
}

int GetLanguageResDll(wchar_t* section, DWORD* size, const wchar_t* profile) {
    return GetLanguageResDllFor(GetUserDefaultLangID(), section, size, profile);
}

int ReadLanguageResDll(wchar_t* out, DWORD* sizeBytes, const wchar_t* profile) {
    return ReadChosen(L"ResDll", out, sizeBytes, profile);
}

int ReadLanguageValue(const wchar_t* key, wchar_t* out, DWORD* sizeBytes, const wchar_t* profile) {
    return ReadChosen(key, out, sizeBytes, profile);
}
