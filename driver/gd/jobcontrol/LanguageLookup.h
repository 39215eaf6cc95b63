// Language-specific file lookup: a file of the driver that exists once per user-interface
// language (the stamp resource module) is taken from the language folder of the language the
// user selected, when that differs from the driver's default language and the file is there.
// The path rules are plain C++; the registry and the probe are Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv::jobcontrol {

// "<programFiles>\Norda\<driver>\Lang\<selectLang as %04x>\"; nothing when `selectLang` is 0,
// `programFiles` is empty or the folder does not fit 259 characters.
std::optional<std::u16string> JcLanguageFolderPath(const std::u16string& programFiles, const std::u16string& driver,
                                                   std::uint32_t selectLang);
// The folder + the file name and extension of `path`; nothing when it does not fit.
std::optional<std::u16string> JcLanguagePath(const std::u16string& folder, const std::u16string& path);

}  // namespace kv::jobcontrol

#ifdef _WIN32
#include <windows.h>

#include "driver/gd/jobcontrol/JobRegistry.h"

namespace kv::jobcontrol {

// OpenLanguageKey: "SOFTWARE\Norda\PRINTER\<driver>\Lang" (with its "LangID" subkey when asked)
// under HKEY_LOCAL_MACHINE for reading through the binding: 13 without its open entry, 87 when
// the name does not fit, else the open's result.
LONG OpenLanguageKey(const std::u16string& driver, HKEY* key, bool withLangId, const JcRegModule* reg);
// ReadLanguageValue: 2 "SelectLang", 3 "DefaultLang"; 0 when missing or for any other `which`.
std::uint32_t ReadLanguageValue(const std::u16string& driver, int which, const JcRegModule* reg);
// GetLanguageFolder: 1 and the folder, 0 otherwise ("ProgramFilesDir" read directly).
std::int32_t GetLanguageFolder(const std::u16string& driver, std::u16string* folder, const JcRegModule* reg);
// LocalizeFilePath for a driver of that name: `path` (at most 259 characters) becomes the
// language folder's file when the languages differ and the file exists; else it stays.
void LocalizeFilePathFor(const std::u16string& driver, std::u16string* path, const JcRegModule* reg);
// LocalizeFilePath: the driver name from the printer (level 2), then as above; the printer
// handle is closed in every case.
void LocalizeFilePath(std::u16string* path, const JcRegModule* reg, HANDLE* printer);

}  // namespace kv::jobcontrol
#endif
