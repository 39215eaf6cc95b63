// Numbered registry items of the driver: callers ask for an item by number and CReg supplies
// the root, the key path, the value name, the type and the default size.
//
// Keys are built from the printer name (every backslash replaced by a comma) and the driver
// name under "SOFTWARE\Norda\PRINTER\". Machine-hive items are read from the build's own view;
// writes that name both views report failure when either view fails.
#pragma once

#include <cstdint>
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

    // Binds the registry access to the printer; 0 when the driver name is empty. user names the
    // per-user key of selector 21 (GetUserNameW in the Windows builds).
    int Init(const Text& printer, const Text& driver, const Text& user = Text());
    bool IsInitialised() const { return !driver_.empty(); }

    // The key path of a selector (0 printer key, 1 driver key, 2 driver key under the user,
    // 3 "SOFTWARE\Norda\PRINTER\", 4 and 30 the spooler's printer keys, 5-19 the bidirectional
    // library's and the sharing agent's keys, 21 the user's key under the driver key); empty for a
    // selector that needs the caller's text or that it does not know.
    Text KeyPath(std::uint8_t selector) const;

    // The item description; null for an unknown number.
    static const RegItem* FindItem(std::uint16_t number);

    // Reads an item: 0 with the value's bytes, 2 when missing, unknown or not initialised.
    long GetItem(std::uint16_t number, std::vector<std::uint8_t>& data) const;
    long GetItemDword(std::uint16_t number, std::uint32_t& value) const;
    long GetItemString(std::uint16_t number, Text& value) const;
    // Writes an item; view Both writes the 64-bit and the 32-bit view and reports the first
    // failure. create: the key is created when missing.
    long SetItem(std::uint16_t number, const void* data, std::size_t size, RegView view = RegView::Native,
                 bool create = true);
    long SetItemDword(std::uint16_t number, std::uint32_t value, RegView view = RegView::Native);
    long SetItemString(std::uint16_t number, const Text& value, RegView view = RegView::Native);

    const Text& PrinterKeyName() const { return printerKey_; }
    const Text& DriverName() const { return driver_; }

private:
    IModelHost& host_;
    Text printerKey_;  // printer name with backslashes replaced by commas
    Text driver_;
    Text user_;
};

}  // namespace kv::modeldata
