/*
 * Swaps a file path for the file of the same name in a per-language folder, provided that file can
 * be opened. LocalizeFilePath gets the driver name from a printer handle, LocalizeFilePathFor
 * compares the selected and default languages, GetLanguageFolder builds the folder, and a trial
 * open decides. A failure at any step leaves the caller's path as it was. The driver's own key is
 * read through the function table passed in, the Program Files directory straight from the Windows
 * registry.
 */
#include "driver/gd/jobcontrol/LanguageLookup.h"

#include <cstdio>

#ifdef _WIN32
#include <utility>
#include <vector>

#include "platform/handles.h"
#include "platform/spooler.h"
#endif

namespace kv::jobcontrol {

namespace {
constexpr std::size_t kMaxPath = 260;
}

std::optional<std::u16string> JcLanguageFolderPath(const std::u16string& programFiles, const std::u16string& driver,
                                                   std::uint32_t selectLang)
{
    if (programFiles.empty() || selectLang == 0) return std::nullopt;
    char hex[16];
    // Pads to at least four digits: 1033 gives "0409". The largest 32-bit value takes eight
    // digits, which fits the buffer.
    std::snprintf(hex, sizeof hex, "%04x", selectLang);
    std::u16string folder = programFiles + u"\\Norda\\" + driver + u"\\Lang\\";
    for (const char* p = hex; *p; ++p) folder += static_cast<char16_t>(*p);
    folder += u"\\";
    // The size leaves out the terminating null, so 259 characters is the longest accepted folder.
    if (folder.size() >= kMaxPath) return std::nullopt;
    return folder;
}

std::optional<std::u16string> JcLanguagePath(const std::u16string& folder, const std::u16string& path)
{
    // A colon ends the folder part too, so "C:a.dll" yields "a.dll". A path that ends in a
    // separator has no name and gives nothing.
    const std::size_t cut = path.find_last_of(u"\\/:");
    const std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    if (name.empty()) return std::nullopt;
    std::u16string out = folder + name;
    if (out.size() >= kMaxPath) return std::nullopt;
    return out;
}

#ifdef _WIN32

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

LONG OpenLanguageKey(const std::u16string& driver, HKEY* key, bool withLangId, const JcRegModule* reg)
{
    if (reg == nullptr || reg->open == nullptr) return ERROR_INVALID_DATA;   // 13
    std::u16string name = u"SOFTWARE\\Norda\\PRINTER\\" + driver + u"\\Lang";
    if (withLangId) name += u"\\LangID";
    if (name.size() >= kMaxPath) return ERROR_INVALID_PARAMETER;   // 87
    return reg->open(HKEY_LOCAL_MACHINE, W(name), 0, KEY_READ, key);
}

std::uint32_t ReadLanguageValue(const std::u16string& driver, int which, const JcRegModule* reg)
{
    const wchar_t* value = which == 2 ? L"SelectLang" : which == 3 ? L"DefaultLang" : nullptr;
    if (value == nullptr || reg == nullptr || reg->query == nullptr || reg->close == nullptr) return 0;
    HKEY key = nullptr;
    if (OpenLanguageKey(driver, &key, false, reg) != ERROR_SUCCESS) return 0;
    DWORD data = 0, type = REG_DWORD, size = sizeof data;
    const LONG r = reg->query(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
    reg->close(key);
    // A value of another type or size reads as 0, the same as a missing one; callers take 0 to
    // mean that no language is set.
    return r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data ? data : 0;
}

std::int32_t GetLanguageFolder(const std::u16string& driver, std::u16string* folder, const JcRegModule* reg)
{
    wchar_t programFiles[kMaxPath / 2 + 1] = {};   // at most 260 bytes
    // The size is in bytes: 260 bytes fill at most 130 characters, and the array has 131. A longer
    // directory makes the query fail.
    DWORD size = kMaxPath;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    kv::platform::UniqueHKey owned(key);
    if (RegQueryValueExW(key, L"ProgramFilesDir", nullptr, &type, reinterpret_cast<LPBYTE>(programFiles), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return 0;
    // The registry does not promise a terminated string, so the last element is set to null before
    // the text is read as one.
    programFiles[kMaxPath / 2] = 0;
    const std::u16string base(reinterpret_cast<const char16_t*>(programFiles));
    const std::optional<std::u16string> path = JcLanguageFolderPath(base, driver, ReadLanguageValue(driver, 2, reg));
    if (!path) return 0;
    *folder = *path;
    return 1;
}

void LocalizeFilePathFor(const std::u16string& driver, std::u16string* path, const JcRegModule* reg)
{
    if (path == nullptr || path->size() >= kMaxPath) return;
    // Without a usable binding this check is skipped, but ReadLanguageValue then gives 0, so
    // GetLanguageFolder fails and the path stays.
    if (reg != nullptr && reg->close != nullptr) {
        HKEY key = nullptr;
        if (OpenLanguageKey(driver, &key, true, reg) != ERROR_SUCCESS) return;   // no language folders
        // The key was opened just to learn whether it exists; the values are read from its parent
        // key.
        reg->close(key);
        const std::uint32_t select = ReadLanguageValue(driver, 2, reg), fallback = ReadLanguageValue(driver, 3, reg);
        if (select == 0 || fallback == 0 || select == fallback) return;
    }
    std::u16string folder;
    if (GetLanguageFolder(driver, &folder, reg) == 0) return;
    const std::optional<std::u16string> localized = JcLanguagePath(folder, *path);
    if (!localized) return;
    const kv::platform::UniqueHandle probe(
        CreateFileW(W(*localized), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe) return;
    *path = *localized;
}

void LocalizeFilePath(std::u16string* path, const JcRegModule* reg, HANDLE* printer)
{
    if (printer == nullptr || *printer == nullptr) return;
    // The caller's handle, opened through the spooler seam, is this function's to close there; the
    // caller's copy is cleared.
    const kv::platform::SpoolerPrinter owned(kv::platform::CurrentSpooler(), std::exchange(*printer, nullptr));
    DWORD needed = 0;
    // The call with no buffer is expected to fail; it is made for the byte count it leaves in
    // needed.
    GetPrinterDriverW(owned.get(), nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    if (needed > 0 && GetPrinterDriverW(owned.get(), nullptr, 2, info.data(), needed, &needed)) {
        // The structure's strings lie in the same buffer, so the name is copied while info is
        // still alive.
        const auto* d = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
        if (d->pName != nullptr) LocalizeFilePathFor(std::u16string(reinterpret_cast<const char16_t*>(d->pName)), path, reg);
    }
}

#endif

}  // namespace kv::jobcontrol
