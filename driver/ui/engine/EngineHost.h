// The host seam of the settings engine, beside the model-data host (ModelHost.h): the printer
// the engine is built for (its names and stored DEVMODE), its printer data and the user's locale.
//
// CData is plain C++ over both seams, so it builds and is tested natively (tests, fuzzers,
// benchmarks) as well as under Windows. Win32EngineHost is the Windows form (the spooler and the
// locale functions); MemoryEngineHost (engine/tests) keeps everything in memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/DeviceId.h"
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

// The status-monitor information record (information kind 3 of the status-monitor module's
// TQM_GetInfoW, layout in modeldata/StatusMonitorInfo.h), decoded: strings that do not end inside
// the module's block read as empty.
struct StatusMonitorRecord {
    Text installArgument;   // 0: the value after " /I:" (codes 0 and 1)
    Text readerProgram;     // 8: program of codes 2 and 9
    Text program3;          // 16: program of code 3
    Text monitorProgram;    // 24: the print-time monitor (codes 7 and 8, elevation entry 2)
    Text installerProgram;  // 32: program of codes 0 and 1
    std::uint32_t kind = 0; // 48: 1 or 2
    Text statusModule;      // 60: the status-monitor printer module (code 6)
};

// An entry of the colour directory: its long name and the file system's 8.3 name (empty when it
// has none).
struct ColorDirectoryEntry {
    Text longName;
    Text shortName;
    bool directory = false;
};

// What the colour system reads of one profile: the 128-byte header and the elements of the tags
// asked for that the profile has.
struct ColorProfileData {
    std::vector<std::uint8_t> header;
    std::map<std::uint32_t, std::vector<std::uint8_t>> tags;
};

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
    // Loads the status-monitor module, asks TQM_GetInfoW twice (the size, then the record in a
    // zero-filled global block), unloads it. The module's answer of the second call (0 and 3: no
    // program applies, 2 and others: filled); -1 when the module, its export or the block fail.
    virtual int QueryStatusMonitorRecord(const Text& module, const Text& printer, const Text& driver,
                                         StatusMonitorRecord& record) = 0;
    // IsUsePrintManager of the driver-side utility library (the printer name as UTF-16 text, the
    // default C calling convention, a one-byte bool back); false when the library or the export is
    // missing.
    virtual bool QueryPrintManagerUse(const Text& library, const Text& printer, bool& inUse) = 0;
    // GetExDriverToolPath of the utility library into 1024 wide characters; false unless it
    // answers 0 with a path.
    virtual bool GetPrintManagerToolPath(const Text& library, Text& path) = 0;
    // A new GUID in its 36-character string form (CoCreateGuid); false on failure.
    virtual bool CreateGuidText(Text& guid) = 0;
    // The live device-string sources of a printer's bidirectional-access object.
    virtual std::unique_ptr<IDeviceIdSource> CreateDeviceIdSource() = 0;
    // The system's colour directory (GetColorDirectoryW, no machine), without a closing backslash.
    virtual Text ColorDirectory() = 0;
    // The entries of the colour directory in file-system order (FindFirstFileW "*.*"); false when
    // it cannot be listed.
    virtual bool ListColorDirectory(std::vector<ColorDirectoryEntry>& entries) = 0;
    // Opens a file as a colour profile (read, shared, existing only), checks it is valid and reads
    // its header and the elements of the tags asked for; false when it cannot be opened or is not
    // a valid profile.
    virtual bool ReadColorProfile(const Text& path, const std::vector<std::uint32_t>& tags, ColorProfileData& data) = 0;
    // ANSI text of the system code page as UTF-16 (MultiByteToWideChar CP_ACP).
    virtual Text AnsiToText(const std::string& ansi) = 0;
    // The bytes the characters take in the system ANSI code page (WideCharToMultiByte CP_ACP).
    virtual std::size_t AnsiByteCount(const char16_t* text, std::size_t count) = 0;
};

}  // namespace kv::driverui
