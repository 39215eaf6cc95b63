// The print manager's start-up rules that need no Windows API: its command line, the names of
// its named objects and marker files, the names of the folders in its hot folder, and the
// driver language id of a DEVMODE. Plain C++: builds natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace garroway {

// Process exit codes of the start.
enum : int {
    kExitHandedOver = -100,     // "STM" and a printer name: handed to the running print manager
    kExitExecuted = -101,       // another print manager runs, or the marker could not be made
    kExitHotFolder = -102,      // the hot folder is not accessible
    kExitNoDriverEx = -103,     // no edition-B queue (or none linked)
    kExitFailed = -1000,        // program name, SDK start or print controller
};

// Named objects and files ("KV470" is appended without a separator).
inline constexpr wchar_t kWindowClass[] = L"GarrowayWindowClassKV470";
inline constexpr wchar_t kLocalMutexName[] = L"Local\\Garroway Local MutexKV470";
inline constexpr wchar_t kHandOverMutexName[] = L"Local\\Garroway Disp STMKV470";
inline constexpr wchar_t kMarkerPrefix[] = L"procid";
inline constexpr wchar_t kEndSessionName[] = L"endsession";
inline constexpr wchar_t kConfigSection[] = L"config";
inline constexpr wchar_t kKeyDispPrinter[] = L"dispprinter";
inline constexpr wchar_t kKeyNoDelFile[] = L"no_del_file";
// The message that asks the running print manager to show one printer's status.
constexpr unsigned kMessageShowPrinter = 0x401;
// The driver language id when none was read.
constexpr uint32_t kNoDriverLangId = 2048;
// The edition-B list is asked for at most this often, 1000 ms apart, while the spooler lists
// no printer at all.
constexpr int kPrinterListTries = 180;
constexpr uint32_t kPrinterListRetryMs = 1000;
constexpr uint32_t kHandOverWaitMs = 5000;

// What the command line asks for.
struct GarrowayOptions {
    bool stm = false;          // "STM"
    std::wstring printerName;  // after the first "P:", its case kept
    // A hand-over: the status option with a printer name.
    bool HandOver() const { return stm && !printerName.empty(); }
};

// Arguments after the program's name, each taken separately: one counts only when it starts
// with "-" or "/"; the rest is compared without regard to case ("STM", "P:" and a name).
GarrowayOptions AnalyzeOption(const std::vector<std::wstring>& arguments);

// "procid" and the decimal process id.
std::wstring MarkerFileName(uint32_t processId);
// The process id a marker's file name carries ("procid%d" as the C library reads it: leading
// digits after the prefix, compared without regard to case); none when the name is not one.
std::optional<uint32_t> MarkerProcessId(const std::wstring& fileName);

// A job folder's name: a UUID in its text form (8-4-4-4-12 hexadecimal digits, any case).
bool IsJobFolderName(const std::wstring& name);
// A work folder of the driver below HOT\temp: "exdriver" (any case) and the job id.
bool IsWorkFolderName(const std::wstring& name);

// The driver language id of a DEVMODE: the 16-bit value at byte 222 (byte 2 of the driver's
// private part); kNoDriverLangId when the bytes do not reach it.
uint32_t DriverLangIdOf(const uint8_t* devMode, size_t size);

// Text comparison without regard to case (ASCII letters), as the start-up uses it.
bool SameTextNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace garroway
