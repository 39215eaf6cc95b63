// The customisation interface for outside applications: one entry point with an operation code
// opens a settings session for a printer, reads and writes its DEVMODE, and lists, reads, sets and
// names the values of a fixed set of print-setting items with the validation of the driver's own
// user interface. Windows builds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "platform/handles.h"

namespace kv::driverui {
class CQYRes;
}

namespace kv::driversystem {

// Result codes of the interface.
enum CustomizeResult : unsigned {
    kCustomizeOk = 0,
    kCustomizeFailed = 1,       // no or incomplete session, bad argument, value the model lacks
    kCustomizeSmallBuffer = 2,  // buffer too small (a null buffer receives the size needed)
    kCustomizeUnknownItem = 3,
    kCustomizeNotAllowed = 4,   // supported by the model, not with the current settings
};

// Items and operations.
enum CustomizeItem : unsigned {
    kItemCopies = 0, kItemDuplex = 1, kItemColorMode = 2, kItemLayout = 3, kItemLayoutOption = 4,
    kItemFlag40 = 5, kItemBinding = 6, kItemCollate = 7, kItemReverseOrder = 8, kItemInterfaceVersion = 100,
    kItemMedia = 20000, kItemColorText = 20001, kItemPassThrough = 20002,
};
enum CustomizeOperation : unsigned {
    kOpOpen = 0, kOpSetDevMode = 1, kOpGetDevMode = 2, kOpAllowedValues = 3, kOpAllValues = 4,
    kOpGetValue = 5, kOpSetValue = 6, kOpValueText = 7, kOpClose = 8,
};
inline constexpr std::uint32_t kCustomizeInterfaceVersion = 0x10001;

// A value list: the allowed values, or (range) the minimum and the maximum.
struct ValueList {
    bool range = false;
    std::vector<std::int32_t> values;
    bool Contains(std::int32_t v) const;
};

// The texts of item values, from the settings' resource set (media, quality and colour names).
class CSettingText {
public:
    CSettingText(driverui::CData& data, driverui::CQYRes& resources) : data_(data), resources_(resources) {}
    // Item 20001: "Grayscale" / "Color"; item 20000: "<media>,<quality>" of a media record.
    // false for a value without a text.
    bool ValueText(unsigned item, std::int32_t value, std::wstring& text) const;

private:
    driverui::CData& data_;
    driverui::CQYRes& resources_;
};

// One session: owned by the caller from the open operation to the close operation.
struct CustomizeSession {
    std::unique_ptr<driverui::CData> data;
    std::unique_ptr<driverui::CQYRes> resources;
    std::unique_ptr<CSettingText> text;
    platform::UniquePrinter printer;
    std::wstring printerName;
};

// The item operations over a session's settings (exposed for tests).
unsigned GetItemValues(CustomizeSession& session, unsigned item, bool currentOnly, ValueList& list);
unsigned GetItemValue(CustomizeSession& session, unsigned item, std::int32_t& value);
unsigned SetItemValue(CustomizeSession& session, unsigned item, std::int32_t value);

// The size protocol: writes `bytes` into `out` when `*size` allows; see the interface's codes.
unsigned CopyOut(const void* bytes, DWORD needed, void* out, DWORD* size);

}  // namespace kv::driversystem

// The exported entry point (also by name in the module's .def).
extern "C" unsigned WINAPI DRVUICustomizeFunc(void* session, unsigned operation, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c,
                                              void* out, DWORD* size, void* p, DWORD* q);
