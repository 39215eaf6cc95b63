// The host seam of the model-data readers: files, private-profile (INI) values, the registry,
// the spooler, the user's language and the driver-side utility library's custom-media summary.
//
// The readers (CCfgDat, CFlnx, CReg, CUcf, CWat) are plain C++ over this interface, so they build
// and are tested natively as well as under Windows. The Windows form (Win32ModelHost) works
// through CQYFile / CQYIniFile, the registry functions and the spooler; MemoryModelHost
// (modeldata/tests) keeps everything in memory for the native tests, the fuzzers and the
// benchmarks. Text is UTF-16 (char16_t), never the native wchar_t.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::modeldata {

using Text = std::u16string;

// Registry roots the readers use.
enum class RegRoot : std::uint8_t { LocalMachine, CurrentUser, Users };

// Registry views: the 64-bit view, the 32-bit view, or both (a write to both reports failure when
// either fails).
enum class RegView : std::uint8_t { Native = 0, View64 = 1, View32 = 2, Both = 4 };

// Registry value types as the items name them.
enum class RegType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

// What the spooler reports of a printer's driver (level-2 driver information).
struct DriverFiles {
    Text driverName;
    Text driverPath;   // the configuration module (Tavisk64.dll) with its folder
    Text dataFile;     // the driver-information file with its folder
};

// What RegQueryInfoKeyW reports of a key that the key operations use.
struct RegKeyCounts {
    std::uint32_t subKeys = 0;
    std::uint32_t values = 0;
};

// The registry-service module of the driver family (driver-information keys 58 / 57): the
// registry functions bound by ordinal, through which the driver reaches HKEY_LOCAL_MACHINE
// "SOFTWARE\Norda" with the caller's own rights. Results are system registry codes; a function
// the module does not export answers 13 (ERROR_INVALID_DATA).
class IRegistryService {
public:
    virtual ~IRegistryService() = default;
    // Open (4), query (11), close (7).
    virtual long Read(RegView view, const Text& key, const Text& value, RegType& type, std::vector<std::uint8_t>& data) = 0;
    // Open for writing (4), else create (2) when create is set; set (15); close (7).
    virtual long Write(RegView view, const Text& key, const Text& value, RegType type, const std::uint8_t* data,
                       std::size_t size, bool create) = 0;
    // Open (4), delete value (13), close (7).
    virtual long DeleteValue(RegView view, const Text& key, const Text& value) = 0;
    virtual bool KeyExists(RegView view, const Text& key) = 0;
    // Create (2), close (7); disposition: 1 created, 2 it existed.
    virtual long CreateKey(RegView view, const Text& key, std::uint32_t& disposition) = 0;
    // Open the parent (4), delete the last part of the path under it (6), close (7). A key that
    // still has sub-keys is not deleted.
    virtual long DeleteKey(RegView view, const Text& key) = 0;
    // Open (4), query the counts (19), close (7).
    virtual long QueryKeyCounts(RegView view, const Text& key, RegKeyCounts& counts) = 0;
    // Open (4), enumerate from index 0 until the enumeration fails (9), close (7).
    virtual long EnumSubKeys(RegView view, const Text& key, std::vector<Text>& names) = 0;
};

// A registry key open for reading, closed when destroyed.
class IRegKeyReader {
public:
    virtual ~IRegKeyReader() = default;
    // The name of the sub-key at index (RegEnumKeyExW): 0, or a system registry code (259 when
    // there are no more).
    virtual long EnumSubKey(std::uint32_t index, Text& name) = 0;
};

// An HRESULT's 32 bits as the signed value the system gives it: failures (severity bit set) are
// negative in every build, also where `long` is 64 bits wide.
constexpr long HresultFromBits(std::uint32_t bits) {
    return bits <= 0x7FFFFFFFu ? static_cast<long>(bits) : -static_cast<long>(~bits) - 1;
}

// HRESULT values of the language manager's results.
inline constexpr long kHrOk = 0;                                      // S_OK
inline constexpr long kHrFalse = 1;                                   // S_FALSE: a size-only answer
inline constexpr long kHrFail = HresultFromBits(0x80004005u);         // E_FAIL
inline constexpr long kHrInvalidArg = HresultFromBits(0x80070057u);   // E_INVALIDARG
inline constexpr long kHrOutOfMemory = HresultFromBits(0x8007000Eu);  // E_OUTOFMEMORY
static_assert(kHrFail < 0 && kHrInvalidArg < 0 && kHrOutOfMemory < 0, "failures are negative");
static_assert(static_cast<std::uint32_t>(kHrFail) == 0x80004005u, "the system's bits");

// The driver's language manager (CQYMLManager over the language module that key "LMWModuleI" of
// the driver-information file names). It loads the module on first use; every result is an
// HRESULT (0 or more: success).
class ILanguageManager {
public:
    virtual ~ILanguageManager() = default;
    // For the printer of that name, with the caller's handle of its queue when there is one (null:
    // none; the manager borrows it and never closes it). The region operations read and write the
    // queue's printer data through that handle.
    virtual long Initialize(const Text& driver, const Text& infoFile, const Text& printer, void* printerHandle) = 0;
    // The language-specific file of a key of section "User Mode Printer Driver Information"
    // (LMWGetLibraryPath), a full path.
    virtual long GetLibraryPath(const Text& key, Text& path) = 0;
    // The same through the module's LMWGetLibraryPath2, which the reader asks for "CfgFileI".
    virtual long GetLibraryPath2(const Text& key, Text& path) = 0;
    // Information request kind (3 language information, 4 watermark file path, 7 region letter):
    // the request's bytes in, the answer's bytes out (at most capacity bytes).
    virtual long GetInformation(int kind, const void* request, std::size_t requestSize, void* out,
                                std::size_t& size) = 0;
    // Makes a language (0xFFFF: the module's default) the one the later answers are for; a
    // manager that cannot choose answers a failure and keeps its language.
    virtual long SelectLanguage(std::uint16_t) { return -1; }
    // The module's own language change in place (LMWChangeLanguage) for a language id (0x7FFF:
    // the automatic choice).
    virtual long ChangeLanguage(std::uint16_t) { return kHrFail; }
    // Removes the module's region and language information (LMWDestroyLangInfomation).
    virtual long DestroyLangInformation() { return kHrFail; }
    // The manager holds a printer handle (it was initialised with a queue's handle).
    virtual bool HoldsPrinter() const { return false; }
    // The printer events' region and shortcut operations (CQYMLManager): the installer's region,
    // applied once unless `always`; the program shortcuts, leaving out the kinds of skipKinds
    // (501-503); their removal; the language information of the installer's language.
    virtual long UpdateInstalledRegion(int /*always*/) { return kHrFail; }
    virtual long UpdateShortcuts(const int* /*skipKinds*/, int /*count*/) { return kHrFail; }
    virtual long RemoveShortcuts() { return kHrFail; }
    virtual long CreateLangInformation() { return kHrFail; }
};

class IModelHost {
public:
    virtual ~IModelHost() = default;

    // Files. Paths are at most 259 characters; longer ones are refused, never cut.
    virtual bool FileExists(const Text& path) = 0;
    virtual bool ReadWholeFile(const Text& path, std::vector<std::uint8_t>& bytes) = 0;
    // Writes a temporary file beside the target and replaces the target with it, so that a
    // reader in another process sees either the old or the new file, never a part.
    virtual bool WriteFileReplacing(const Text& path, const std::uint8_t* data, std::size_t size) = 0;

    // Private-profile value; false when the file or the key is missing.
    virtual bool ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) = 0;
    // Writes a private-profile value (a UTF-16 file that begins with its byte-order mark stays
    // UTF-16); false when it cannot be written.
    virtual bool WriteProfileValue(const Text& file, const Text& section, const Text& key, const Text& value) = 0;
    virtual bool RemoveFile(const Text& path) = 0;

    // Registry values. Results are system registry codes: 0 success, 2 not found, 5 denied.
    virtual long RegRead(RegRoot root, RegView view, const Text& key, const Text& value, RegType& type,
                         std::vector<std::uint8_t>& data) = 0;
    virtual long RegWrite(RegRoot root, RegView view, const Text& key, const Text& value, RegType type,
                          const std::uint8_t* data, std::size_t size, bool create) = 0;
    virtual bool RegKeyExists(RegRoot root, RegView view, const Text& key) = 0;
    virtual long RegRemoveValue(RegRoot root, RegView view, const Text& key, const Text& value) = 0;
    // Opens a key with read access (KEY_READ), directly; null when it cannot be opened.
    virtual std::unique_ptr<IRegKeyReader> RegOpenKeyForRead(RegRoot root, RegView view, const Text& key) = 0;
    // Opens a key of the default view with KEY_ALL_ACCESS and deletes it (RegDeleteKeyW), directly:
    // a key that has sub-keys is not deleted (5).
    virtual long RegDeleteKeyDirect(RegRoot root, const Text& key) = 0;
    // Key operations, directly, in the view asked for (the default view for Native and Both):
    // create (disposition 1 created, 2 it existed), delete a key without sub-keys (5 when it has
    // some), the sub-key and value counts, the sub-key names in enumeration order.
    virtual long RegKeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) = 0;
    virtual long RegKeyDelete(RegRoot root, RegView view, const Text& key) = 0;
    virtual long RegQueryKeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) = 0;
    virtual long RegEnumSubKeys(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) = 0;
    // Loads the registry-service module at modulePath; null when it cannot be loaded.
    virtual std::unique_ptr<IRegistryService> LoadRegistryService(const Text& modulePath) = 0;

    // Spooler: the driver files of a printer, a 32-bit printer-data value.
    virtual bool GetDriverFiles(const Text& printer, DriverFiles& files) = 0;
    virtual bool GetPrinterDataDword(const Text& printer, const Text& value, std::uint32_t& out) = 0;

    // The local time as a SYSTEMTIME: year, month, day of week, day, hour, minute, second, ms.
    virtual void LocalTime(std::uint16_t fields[8]) = 0;

    // The name of the user the process runs as (GetUserNameW).
    virtual Text UserName() = 0;

    // The user's default UI language (GetUserDefaultLangID).
    virtual std::uint16_t UserDefaultLangId() = 0;

    // The common application-data folder (CSIDL_COMMON_APPDATA), without a final backslash.
    virtual Text CommonAppDataFolder() = 0;
    // Creates a folder when missing; with everyoneReadWrite a new folder is given an access entry
    // that lets everyone read and write files in it. False when it neither exists nor was made.
    virtual bool CreateFolder(const Text& path, bool everyoneReadWrite) = 0;

    // Windows and system directories, each ending in a backslash.
    virtual Text WindowsDirectory() = 0;
    virtual Text SystemDirectory() = 0;

    // A string of a resource module loaded as data; false when the module or the string is missing.
    virtual bool LoadResourceString(const Text& module, std::uint32_t id, Text& text) = 0;
    // The first translation of the module's version information; 1033 when it has none.
    virtual std::uint16_t ResourceLanguage(const Text& module) = 0;
    // Asks the watermark module to draw the image file of a text watermark at imagePath, with the
    // texts of the resource module; false when the module or its functions fail.
    virtual bool CreateTextWatermarkImage(const Text& watermarkModule, const Text& resourceModule, const Text& text,
                                          const Text& imagePath) = 0;

    // A new, empty temporary file in the temporary folder (GetTempFileNameW with the prefix).
    virtual bool CreateTempFile(const Text& prefix, Text& path) = 0;
    // Starts a program hidden, without waiting for it; false when it does not start.
    virtual bool StartHiddenProgram(const Text& application, const Text& commandLine) = 0;
    // Asks the status-monitor information module (ZUV_GetInfoW, information kind 3) for the file
    // names of the status-reader program and of the status module and for its value at 48. The
    // module's answer: -1 failure, 0 no information, otherwise the record was filled.
    virtual int QueryStatusMonitorInfo(const Text& module, const Text& printer, const Text& driver, Text& readerFile,
                                       Text& statusModule, std::uint32_t& value48) = 0;
    // Asks the status module (loaded by its full path) for the printer's status reply:
    // PrGetPrinterStatus3 when exported, else PrGetPrinterStatus2 with PrReleasePrinterStatus, else
    // the older PrGetPrinterStatus. The reply's length, 0 or less when there is none; newer tells
    // whether one of the newer calls was used and genuine holds the byte they return.
    virtual int GetLiveStatusReply(const Text& statusModule, const Text& printer, std::vector<std::uint8_t>& reply,
                                   bool& newer, std::uint8_t& genuine) = 0;

    // A new language manager, not yet initialised; null when none can be made.
    virtual std::unique_ptr<ILanguageManager> CreateLanguageManager() = 0;

    // The custom-media summary of the driver-side utility library at modulePath; false when the
    // module or its definition file is missing.
    virtual bool GetCustomMediaSummary(const Text& modulePath, std::vector<CustomMediaSummary>& records) = 0;
    // The name of a media (model or custom) in a UI language from the custom-media store of the
    // utility library at modulePath; false when the store reports failure (name then empty).
    virtual bool GetCustomMediaName(const Text& modulePath, std::uint32_t mediaNumber, std::uint16_t languageId,
                                    Text& name) = 0;
    // The output-profile file name of a custom media for a quality word from the custom-media
    // store of the utility library at modulePath; false when the store reports failure.
    virtual bool GetCustomMediaProfile(const Text& modulePath, std::uint32_t mediaNumber, int quality, Text& name) = 0;
    // The print-setting check of the utility library at modulePath (loaded for the call and freed):
    // whether the printer's loaded media type and paper width match the driver's. Called when the
    // library loaded and has the check; result is then the check's own answer (0 success).
    enum class PrintCheck { NoModule, NoFunction, Called };
    virtual PrintCheck CheckPrintSetting(const Text& modulePath, const Text& printer, int mediaType, int paperWidth,
                                         int& result, std::uint8_t& mediaMatches, std::uint8_t& widthMatches) = 0;
};

// Helpers for UTF-16 text.
inline Text ToText(const char* ascii) {
    Text t;
    while (*ascii) t.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii++)));
    return t;
}

}  // namespace kv::modeldata
