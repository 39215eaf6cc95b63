// Numbered registry items of the driver: callers ask for an item by number and CReg supplies
// the root, the key path, the value name, the type and the default size.
//
// Keys are built from the printer name (every backslash replaced by a comma) and the driver
// name under "SOFTWARE\Norda\PRINTER\". Machine-hive items are read from the build's own view;
// a write to both views reports 1 when either view fails.
//
// Routing: every access to a key under HKEY_LOCAL_MACHINE "SOFTWARE\Norda" goes through the
// registry-service module (BindRegistryService) with the caller's own rights; without the module
// such an access fails with 13. Keys of the bidirectional library's version-4 tree
// ("SOFTWARE\Norda\RyxPrinter4...") are always reached directly, on every system version.
// No key is given an access entry for everyone: the keys under the driver key name files the
// driver and the spooler load (QYCfgFileName, QYFilesPath).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "driver/ui/modeldata/ModelHost.h"

namespace kv::modeldata {

// One numbered item.
struct RegItem {
    std::uint16_t number;
    RegRoot root;
    std::uint8_t selector;  // key selector (KeyPath)
    RegType type;
    std::uint16_t size;     // default size in bytes that a read reports
    const char* name;       // value name; "" = the key's unnamed value
};

// Item numbers used by the model-data readers.
enum RegItemNumber : std::uint16_t {
    kItemStatusTime = 101,     // RYX_TIME: local time of the stored status (SYSTEMTIME)
    kItemStatusReply = 102,    // RYX_STATUS: the stored status reply
    kItemTempFilePath = 103,   // TempFilePath
    kItemHjfkOption = 104,     // RYX_HJFKOPTION
    kItemFilesPath = 105,      // QYFilesPath: the data-files folder
    kItemInkInfo = 108,        // INKINF: the current device-variant block (32 bytes)
    kItemStatusFlag = 113,     // RYX_FLAG: status-reader state
};

class CReg {
public:
    explicit CReg(IModelHost& host) : host_(host) {}

    // Binds the registry access to the printer and loads the registry-service module at
    // servicePath (the driver directory and key 58, or 57 in the x86 build). 0 when the driver
    // name is empty; otherwise the object is usable and the result is 1 only when the module was
    // loaded (without it every routed access fails with 13). user names the per-user key of
    // selector 21 (GetUserNameW in the Windows builds).
    int Init(const Text& printer, const Text& driver, const Text& user = Text(), const Text& servicePath = Text());
    bool IsInitialised() const { return !driver_.empty(); }
    // Loads (or replaces) the registry-service module once the object is initialised, for a caller
    // that finds the module's path through the object itself; 1 when it loaded.
    int BindRegistryService(const Text& modulePath);
    bool HasRegistryService() const { return service_ != nullptr; }
    // Whether an access to the key goes through the registry-service module.
    static bool IsRoutedToService(RegRoot root, const Text& key);

    // The key path of a selector (0 printer key, 1 driver key, 2 driver key under the user,
    // 3 "SOFTWARE\Norda\PRINTER\", 4 and 30 the spooler's printer keys, 5-19 the bidirectional
    // library's and the sharing agent's keys, 21 the user's key under the driver key); empty for a
    // selector that needs the caller's text or that it does not know.
    Text KeyPath(std::uint8_t selector) const;

    // The item description; null for an unknown number.
    static const RegItem* FindItem(std::uint16_t number);

    // Reads an item: 0 with the value's bytes, 2 when missing, unknown or not initialised.
    long GetItem(std::uint16_t number, std::vector<std::uint8_t>& data) const { return GetItem(number, data, RegView::Native); }
    // The same in one view (View64, View32; anything else reads the default view).
    long GetItem(std::uint16_t number, std::vector<std::uint8_t>& data, RegView view) const;
    long GetItemDword(std::uint16_t number, std::uint32_t& value) const;
    long GetItemString(std::uint16_t number, Text& value) const;
    // Writes an item; view Both writes the 64-bit and the 32-bit view and reports the first
    // failure. create: the key is created when missing.
    long SetItem(std::uint16_t number, const void* data, std::size_t size, RegView view = RegView::Native,
                 bool create = true);
    long SetItemDword(std::uint16_t number, std::uint32_t value, RegView view = RegView::Native);
    long SetItemString(std::uint16_t number, const Text& value, RegView view = RegView::Native);
    // Deletes an item's value (items 103, 105, 111, 114, 135 to 139, 144 and 151); view Both
    // deletes in both views and reports 1 when either fails. 2 for another item.
    long DeleteItem(std::uint16_t number, RegView view = RegView::Native);

    // A value of a key that the caller names (the form of item 100), routed as the items are.
    long GetKeyValue(RegRoot root, const Text& key, const Text& value, std::vector<std::uint8_t>& data) const {
        return Read(root, RegView::Native, key, value, data);
    }
    long SetKeyValue(RegRoot root, const Text& key, const Text& value, RegType type, const std::uint8_t* data,
                     std::size_t size, bool create) {
        return Write(root, RegView::Native, key, value, type, data, size, create);
    }
    bool KeyExists(RegRoot root, const Text& key) const;

    // Opens a key of HKEY_LOCAL_MACHINE with read access, always directly (never through the
    // registry-service module): selector 100 the caller's key; 132 and 133 the driver's
    // "SOFTWARE\Norda\<driver> RIDOZER" and "... TS_URL" keys, each followed directly by the
    // caller's text; 189 the caller's key when it exists, else the first key "SOFTWARE\Norda\N"
    // whose words (split at blanks and tabs) all stand in the caller's text or the other way
    // round, and key then names that key. View Both reads the default view. Null for another
    // selector, before Init, or when the key cannot be opened.
    std::unique_ptr<IRegKeyReader> OpenKey(Text& key, std::uint16_t selector, RegView view = RegView::Native) const;
    // 1 with the name of the key's sub-key at index, 0 on failure (a null key, no such index).
    static int EnumKey(IRegKeyReader* key, std::uint32_t index, Text& name);
    // Closes a key that OpenKey gave: 1, or 0 for a null key.
    static int CloseKey(std::unique_ptr<IRegKeyReader>& key);

    // Driver removal: removes the browser's elevation-policy entry that the driver registered for
    // its utility program 1 ("APP1") or 2 ("APP2") and the driver's record of it. Stores the driver
    // name and marks the object initialised. 1 when done or when there is nothing to remove (no
    // elevation-policy key, no record), 0 when the entry cannot be deleted.
    int DeleteElevationPolicy(const Text& driver, int which);

    // Port keys of the bidirectional library and the sharing agent. Selectors: 5 to 16, 18, 19
    // for create; 5 to 11, 15, 16, 18, 19 for the empty-key delete; 8, 9, 10 for the tree
    // delete; 100 the caller's key for all three. Routed as the items are (the version-4 tree
    // directly); view Both does the 64-bit and then the 32-bit view and reports 1 unless both
    // succeeded. 2 before Init, for another selector or an empty key of selector 100.
    // disposition (when given) becomes 1 created or 2 the key existed.
    long CreatePortKey(const Text& key, int selector, RegView view, std::uint32_t* disposition = nullptr);
    // Deletes the key only when it has neither sub-keys nor values (5 when it has some).
    long DeletePortKeyIfEmpty(const Text& key, int selector, RegView view);
    // Deletes the key and every key below it.
    long DeletePortKeyTree(const Text& key, int selector, RegView view);
    // The same for any key the caller names.
    long DeleteKeyIfEmpty(RegRoot root, const Text& key, RegView view);
    long DeleteKeyTree(RegRoot root, const Text& key, RegView view);
    // Printer attributes changed: deletes the value "QY_DEVSTR" in every key under the driver key
    // (selector 1). 0 when the driver key could be listed (a key without the value is skipped),
    // else the listing's error; 2 before Init.
    long DeleteDeviceStringValues();
    // The driver's removal: deletes the driver key (selector 1, with every key below it) in both
    // views, then "SOFTWARE\Norda\PRINTER" and "SOFTWARE\Norda" when they are empty. 2 before Init.
    long DeleteDriverKeys();

    // Items kept in the maker's application-interface files (the reader of the common
    // application-data folder, made per request with the driver name as its sub-folder). 87 for
    // a missing output or argument, 1 when the reader cannot be made, else the reader's result
    // (234 with the needed size, in characters, when the buffer is missing or short).
    // The colour-calibration manager's flag and file for CCM name + "\XXXXXXXXXXXXXXXXXX".
    long GetCCMFlag(const char16_t* ccmName, int* out) const;
    long GetCCMFilePath(const char16_t* ccmName, char16_t* out, std::uint32_t* size) const;
    // "KeyFile" of the paper solver's file, section "J" for mode 3, else "E".
    long GetSolverKeyFile(int mode, char16_t* out, std::uint32_t* size) const;
    // [PreInstall] DefaultPrinter of the pre-installation file (written only when it exists).
    long GetPreInstallDefaultPrinter(int* out) const;
    long SetPreInstallDefaultPrinter(int value) const;
    // "Flag" / "CalFN" of section first.second of the calibration base file.
    long GetCalibrationFlag(const char16_t* first, const char16_t* second, int* out) const;
    long GetCalibrationFileName(const char16_t* first, const char16_t* second, char16_t* out, std::uint32_t* size) const;
    // 256 "InstallPath" or 257 "EXE" of the remote-panel utility's section of its data file.
    long GetRemotePanelValue(int item, char16_t* out, std::uint32_t* size) const;
    // "SOFTWARE\Norda\PRINTER\CCM\" + name + "\XXXXXXXXXXXXXXXXXX"; 1, or 0 when it does not fit.
    static int MakeCcmKeyPath(char16_t* buffer, std::size_t size, const char16_t* ccmName);

    const Text& PrinterKeyName() const { return printerKey_; }
    const Text& DriverName() const { return driver_; }

private:
    long Read(RegRoot root, RegView view, const Text& key, const Text& value, std::vector<std::uint8_t>& data) const;
    long Write(RegRoot root, RegView view, const Text& key, const Text& value, RegType type, const std::uint8_t* data,
               std::size_t size, bool create);
    long Delete(RegRoot root, RegView view, const Text& key, const Text& value);
    // Key operations on the routed path (registry-service module or directly).
    long KeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition);
    long KeyDelete(RegRoot root, RegView view, const Text& key);
    long KeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) const;
    long KeyEnum(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) const;
    long DeleteTreeInView(RegRoot root, RegView view, const Text& key, int depth);
    long DeleteIfEmptyInView(RegRoot root, RegView view, const Text& key);
    // The key of a port selector (100: the caller's key); empty for a selector not in allowed.
    Text PortKeyPath(const Text& key, int selector, std::initializer_list<int> allowed) const;

    IModelHost& host_;
    std::shared_ptr<IRegistryService> service_;
    Text printerKey_;  // printer name with backslashes replaced by commas
    Text driver_;
    Text user_;
};

}  // namespace kv::modeldata
