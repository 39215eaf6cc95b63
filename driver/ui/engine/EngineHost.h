// The host seam of the settings engine, beside the model-data host (ModelHost.h): the printer
// the engine is built for (its names and stored DEVMODE), its printer data and the user's locale.
//
// CData is plain C++ over both seams, so it builds and is tested natively (tests, fuzzers,
// benchmarks) as well as under Windows. Win32EngineHost is the Windows form (the spooler and the
// locale functions); MemoryEngineHost (engine/tests) keeps everything in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::driverui {

using modeldata::Text;

// An opened printer (HANDLE of OpenPrinterW in the Windows builds); never closed by the engine.
using PrinterHandle = void*;

// What the spooler reports of a printer (GetPrinterW level 2).
struct PrinterInfo {
    Text printerName;
    Text driverName;
    std::vector<std::uint8_t> devMode;  // the printer's stored DEVMODE, dmSize + dmDriverExtra bytes; empty: none
};

// Printer-data value types.
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Locale items the engine asks.
inline constexpr std::uint32_t kLocaleICountry = 0x5;   // LOCALE_ICOUNTRY
inline constexpr std::uint32_t kLocaleIMeasure = 0xD;   // LOCALE_IMEASURE

class IEngineHost {
public:
    virtual ~IEngineHost() = default;

    // GetPrinterW level 2; false when the printer cannot be read.
    virtual bool GetPrinterInfo(PrinterHandle printer, PrinterInfo& info) = 0;
    // GetPrinterDataW / SetPrinterDataW: system error codes (0 success, 2 not found).
    virtual long ReadPrinterData(PrinterHandle printer, const Text& value, std::uint32_t& type,
                                std::vector<std::uint8_t>& data) = 0;
    virtual long WritePrinterData(PrinterHandle printer, const Text& value, std::uint32_t type,
                                const std::uint8_t* data, std::size_t size) = 0;
    // Stores a DEVMODE as the printer's own: OpenPrinterW by name with full access, GetPrinterW
    // and SetPrinterW level 2 with the security left as it is; false when any call fails.
    virtual bool WritePrinterDevMode(const Text& printerName, const std::uint8_t* devMode, std::size_t size) = 0;
    // A binary resource of a module loaded as a data file (LoadLibraryExW with
    // LOAD_LIBRARY_AS_DATAFILE, FindResourceW, LoadResource, LockResource); false when any step fails.
    virtual bool LoadResourceData(const Text& module, std::uint32_t type, std::uint32_t id, std::vector<std::uint8_t>& data) = 0;
    // The user's temporary folder (GetTempPathW), ending in a backslash; empty when unknown.
    virtual Text TempDirectory() = 0;
    // GetLocaleInfoW of the user default locale; with consoleUser, of the user logged on at the
    // console first (false when that cannot be read). False when the item cannot be read.
    virtual bool ReadLocaleInfo(bool consoleUser, std::uint32_t item, Text& value) = 0;
    // The bytes the characters take in the system ANSI code page (WideCharToMultiByte CP_ACP).
    virtual std::size_t AnsiByteCount(const char16_t* text, std::size_t count) = 0;
};

}  // namespace kv::driverui
