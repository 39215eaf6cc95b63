// The driver-information file's module keys: a module code (1..120) names a key of section
// "User Mode Printer Driver Information", whose value is a module's file name in the folder of
// the driver-information file (or, for codes 113 and 118, a value of its own).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kv::jobcontrol {

constexpr std::uint16_t kModuleRendering = 27;       // IMMDModule64
constexpr std::uint16_t kModuleUi = 35;              // UIModuleI64
constexpr std::uint16_t kModuleStampResources = 85;  // StampResourceModule64
constexpr std::uint16_t kModuleCorrectionParams = 110;   // TolvRES
constexpr std::uint16_t kModuleRegService = 112;     // Vantry0164
constexpr std::uint16_t kModuleRedEye = 115;         // RedEyeModule
constexpr std::uint16_t kModuleCommonUtility = 120;  // ZULCommonUtility

constexpr std::size_t kModulePathChars = 260;        // buffers of 260 wide characters

// The key name of a module code, null for a code outside the table.
const char16_t* ModuleKeyName(std::uint16_t code);

// Reads a key of section "User Mode Printer Driver Information" of a driver-information file:
// the text read, or the default when the key (or the file) is missing.
using ProfileReader = std::function<std::u16string(const std::u16string& section, const std::u16string& key,
                                                   const std::u16string& fallback, const std::u16string& file)>;

// 1 with the key's value when the code is in the table and the value is present (a value that
// reads "Error" counts as missing), else 0; `value` is left untouched for a code outside the table.
std::int32_t ReadModuleKey(std::uint16_t code, const std::u16string& driverInfoPath, std::u16string* value,
                           const ProfileReader& reader);
// 1 with the module's full path (the value itself for codes 113 and 118), cut to 259 characters;
// 0 for a missing key or a driver-information path that is empty, too long or has no backslash.
std::int32_t GetModuleFilePath(std::uint16_t code, const std::u16string& driverInfoPath, std::u16string* path,
                               const ProfileReader& reader);

#ifdef _WIN32
// The system's private-profile reader (GetPrivateProfileStringW, 260 characters).
ProfileReader SystemProfileReader();
#endif

}  // namespace kv::jobcontrol
