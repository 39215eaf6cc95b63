// The two character forms of a DEVMODE: the ANSI form's public part is 156 bytes (the device
// and form names 32 bytes each), the wide form's 220 (32 UTF-16 characters each); the
// driver's private bytes (dmDriverExtra of them) follow either. Plain C++ over byte blocks;
// the names are converted in the ANSI code page (MultiByteToWideChar on Windows, Latin-1
// natively).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::driverui {

enum : std::size_t {
    kDevModeAnsiPublic = 156,
    kDevModeWidePublic = 220,
};

// ANSI text to UTF-16 and back in the ANSI code page; false when the conversion fails.
bool AnsiToWideText(const std::string& ansi, std::u16string& wide);
bool WideToAnsiText(const std::u16string& wide, std::string& ansi);

// `wide` receives 220 + dmDriverExtra bytes, `ansi` 156 + dmDriverExtra (dmDriverExtra read from
// the input). 0; 5 for a null pointer; 10 when a name cannot be converted.
std::int32_t DevModeAnsiToWide(void* wide, const void* ansi);
std::int32_t DevModeWideToAnsi(void* ansi, const void* wide);

}  // namespace kv::driverui
