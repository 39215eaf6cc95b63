// The printer-information SDK of the x86 station programs: class CYotLink, which binds the
// printer-information module of a printer's driver and hands its records through. The records
// are raw blocks here, of the sizes below (x86 layouts); their fields are the driver settings
// API's (driver/ui/api/YotRecords.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#ifdef KV_YOTLINK_BUILD
#define KV_YOTLINK_API __declspec(dllexport)
#else
#define KV_YOTLINK_API __declspec(dllimport)
#endif

// ---- Constants ---------------------------------------------------------------------------

constexpr size_t kYotLinkPrinterTypeSize = 268;   // YOT_PRINTERTYPEW (x86)
constexpr size_t kYotLinkRangeSize = 18000;       // YOT_RANGEINFW
constexpr size_t kYotLinkPrinterNameChars = 512;  // the printer-name buffer
constexpr size_t kYotLinkStringChars = 256;       // what a caller gives YOT_GetString
constexpr size_t kYotLinkTableOffset = 28;        // the function table's pointer in the printer type
constexpr size_t kYotLinkTableSetOffset = 40;     // in the table: the item set function
constexpr size_t kYotLinkTableQueryOffset = 92;   // in the table: the query (custom) function
constexpr size_t kYotLinkPrintInfoSize = 1848;    // the printing information
constexpr size_t kYotLinkItemsSize = 1864;        // the settings items (YotSettings)
constexpr size_t kYotLinkResultSize = 2048;       // what an item write reports

constexpr int32_t kYotLinkNoModule = 5;   // the printer-information module could not be loaded
constexpr int32_t kYotLinkBadArgument = 100;

// ---- Class -------------------------------------------------------------------------------

class KV_YOTLINK_API CYotLink {
public:
    // Binds the printer-information module of the driver directory and makes an instance of
    // the given interface version.
    explicit CYotLink(int32_t version);
    ~CYotLink();
    CYotLink(const CYotLink&) = delete;
    CYotLink& operator=(const CYotLink&) = delete;

    // Binds the printer: fills the printer-type record (268 bytes) from the printer's name.
    int32_t YOT_PrinterSpecifies(void* printerType, const wchar_t* printerName);
    // Fills the range record (18000 bytes) of the bound printer.
    int32_t YOT_GetRange(void* range);
    // The display text of a value of a kind (kind 3: a media id) into `text` (256 characters).
    int32_t YOT_GetString(wchar_t* text, int32_t kind, int32_t value);
    // Writes the settings items (1864 bytes, value and flag pairs) into the bound printer's
    // device mode; `result` (2048 bytes) takes the module's alert text of a refusal.
    int32_t YOT_SetItems(void* result, const void* items);
    // The printing information of the device mode (1848 bytes): at 0 the orientation, at 12 and
    // 16 the printable height and width in dots, at 36 and 40 the resolutions in dots per inch;
    // as the printer's device context reports them for that device mode.
    int32_t YOT_GetPrintInfo(void* info);
    // Hands the device mode of the written items to the driver (checked as the driver takes it).
    int32_t YOT_ApplyToDriver();
    // The device mode: its size into *size with a null buffer, else the bytes (*size at least).
    int32_t YOT_GetDevMode(void* buffer, uint32_t* size);

private:
    HMODULE m_module = nullptr;
    void* m_handle[2] = {nullptr, nullptr};  // the module's handle record (kind, instance)
    FARPROC m_functions[8] = {};
    wchar_t m_printer[kYotLinkPrinterNameChars] = {};  // the bound printer
    int32_t m_created = kYotLinkNoModule;  // the result of making the instance
};
