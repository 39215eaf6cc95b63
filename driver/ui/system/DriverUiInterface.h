// Records and values of the printer-driver user-interface interface that mingw-w64's headers
// lack (winddiui.h declares only the events), laid out as the spooler and GDI pass them. The
// property-sheet records (PROPSHEETUI_INFO and its header) come from compstui.h.
#pragma once

#include <windows.h>
#include <compstui.h>
#include <winddiui.h>

namespace kv::driversystem {

// DrvDocumentPropertySheets' initial parameter (48 bytes in the x64 build, 28 in the x86 build).
struct DocumentPropertyHeader {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut;
    DWORD fMode;
};

// DrvDevicePropertySheets' initial parameter (24 bytes in the x64 build, 12 in the x86 build).
struct DevicePropertyHeader {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

// DrvQueryJobAttributes' blocks, levels 1 and 2.
struct AttributeInfo1 {
    DWORD dwJobNumberOfPagesPerSide;
    DWORD dwDrvNumberOfPagesPerSide;
    DWORD dwNupBorderFlags;
    DWORD dwJobPageOrderFlags;
    DWORD dwDrvPageOrderFlags;
    DWORD dwJobNumberOfCopies;
    DWORD dwDrvNumberOfCopies;
};
struct AttributeInfo2 : AttributeInfo1 {
    DWORD dwColorOptimization;
};

// DrvUpgradePrinter's level-1 information.
struct DriverUpgradeInfo1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

#ifdef _WIN64
static_assert(sizeof(DocumentPropertyHeader) == 48 && sizeof(DevicePropertyHeader) == 24);
#else
static_assert(sizeof(DocumentPropertyHeader) == 28 && sizeof(DevicePropertyHeader) == 12);
#endif
static_assert(sizeof(AttributeInfo1) == 28 && sizeof(AttributeInfo2) == 32);

// Document-properties mode bits beside winuser.h's DM_UPDATE (1), DM_COPY (2), DM_PROMPT (4).
inline constexpr DWORD kDmAdvanced = 0x10;
inline constexpr DWORD kDmNoPermission = 0x20;
// DEVICEPROPERTYHEADER flag: the device sheet opens read-only.
inline constexpr WORD kDpsNoPermission = 0x1;
// DrvConvertDevMode modes.
inline constexpr DWORD kCdmConvert = 1;
inline constexpr DWORD kCdmConvert351 = 2;
inline constexpr DWORD kCdmDriverDefault = 4;
// DrvQueryColorProfile.
inline constexpr ULONG kQcpDeviceProfile = 0;
inline constexpr FLONG kQcpProfileDisk = 2;
// DrvQueryJobAttributes.
inline constexpr DWORD kBorderNoPrint = 1;
inline constexpr DWORD kReversePrint = 1;

}  // namespace kv::driversystem
