// The Windows form of the model-data host seam: files through CQYFile, profile values through
// CQYIniFile, the registry in the view asked for, the spooler's driver information, the user's
// language and the driver-side utility library's custom-media summary.
#pragma once

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata {

// Carries out the model-data host operations on Windows as overrides of IModelHost, so the readers
// work against the interface and reach the one process-wide instance through SystemModelHost. The
// class adds no data members: inputs come in as parameters, and most results go back through
// reference parameters beside a bool, long or int outcome. Key readers, registry services and
// language managers are returned as unique_ptr, so the caller owns them and releases them by
// letting the pointer go.
class Win32ModelHost : public IModelHost {
public:
    bool FileExists(const Text& path) override;
    bool ReadWholeFile(const Text& path, std::vector<std::uint8_t>& bytes) override;
    bool WriteFileReplacing(const Text& path, const std::uint8_t* data, std::size_t size) override;
    bool ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) override;
    bool WriteProfileValue(const Text& file, const Text& section, const Text& key, const Text& value) override;
    bool RemoveFile(const Text& path) override;
    // The long is a status, not a truth value: the in-memory host gives 0 for success and 2 for a
    // missing value, so testing it like a bool would take the failure branch for success.
    long RegRead(RegRoot root, RegView view, const Text& key, const Text& value, RegType& type,
                 std::vector<std::uint8_t>& data) override;
    // With create false the in-memory host refuses a key that does not exist with 2, and does not
    // make it.
    long RegWrite(RegRoot root, RegView view, const Text& key, const Text& value, RegType type,
                  const std::uint8_t* data, std::size_t size, bool create) override;
    bool RegKeyExists(RegRoot root, RegView view, const Text& key) override;
    long RegRemoveValue(RegRoot root, RegView view, const Text& key, const Text& value) override;
    std::unique_ptr<IRegKeyReader> RegOpenKeyForRead(RegRoot root, RegView view, const Text& key) override;
    // Takes no view, unlike RegKeyDelete; the in-memory host treats it as a delete in the native
    // view.
    long RegDeleteKeyDirect(RegRoot root, const Text& key) override;
    long RegKeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) override;
    long RegKeyDelete(RegRoot root, RegView view, const Text& key) override;
    long RegQueryKeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) override;
    long RegEnumSubKeys(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) override;
    std::unique_ptr<IRegistryService> LoadRegistryService(const Text& modulePath) override;
    bool GetDriverFiles(const Text& printer, DriverFiles& files) override;
    bool GetPrinterDataDword(const Text& printer, const Text& value, std::uint32_t& out) override;
    std::uint16_t UserDefaultLangId() override;
    Text UserName() override;
    // An array parameter is a plain pointer in C++, so the compiler does not check the length: the
    // caller must supply room for eight values.
    void LocalTime(std::uint16_t fields[8]) override;
    Text CommonAppDataFolder() override;
    bool CreateFolder(const Text& path, bool everyoneReadWrite) override;
    Text WindowsDirectory() override;
    Text SystemDirectory() override;
    bool LoadResourceString(const Text& module, std::uint32_t id, Text& text) override;
    std::uint16_t ResourceLanguage(const Text& module) override;
    bool CreateTextWatermarkImage(const Text& watermarkModule, const Text& resourceModule, const Text& text,
                                  const Text& imagePath) override;
    bool CreateTempFile(const Text& prefix, Text& path) override;
    bool StartHiddenProgram(const Text& application, const Text& commandLine) override;
    int QueryStatusMonitorInfo(const Text& module, const Text& printer, const Text& driver, Text& readerFile,
                               Text& statusModule, std::uint32_t& value48) override;
    int GetLiveStatusReply(const Text& statusModule, const Text& printer, std::vector<std::uint8_t>& reply, bool& newer,
                           std::uint8_t& genuine) override;
    std::unique_ptr<ILanguageManager> CreateLanguageManager() override;
    bool GetCustomMediaSummary(const Text& modulePath, std::vector<CustomMediaSummary>& records) override;
    PrintCheck CheckPrintSetting(const Text& modulePath, const Text& printer, int mediaType, int paperWidth, int& result,
                                 std::uint8_t& mediaMatches, std::uint8_t& widthMatches) override;
    // True need not mean that a name was found: the in-memory host clears the name first, returns
    // true with it empty when there is no entry, and returns false when the name store fails.
    bool GetCustomMediaName(const Text& modulePath, std::uint32_t mediaNumber, std::uint16_t languageId, Text& name) override;
    bool GetCustomMediaProfile(const Text& modulePath, std::uint32_t mediaNumber, int quality, Text& name) override;
};

// The process's host (one per process; the readers keep a reference).
IModelHost& SystemModelHost();

}  // namespace kv::modeldata
