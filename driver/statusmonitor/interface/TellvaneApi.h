// The status module's exported interface (Tellvane.dll / Tellvane32.dll): every export's
// prototype in one convention (WINAPI; undecorated in the x86 build through the module's .def
// file) for the module and the programs that bind it by name (the status-window launcher, the
// tray icon, the driver's configuration module), and the records that cross the module boundary,
// pinned in both builds. Memory handed out comes back through the module's release exports.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// ---- Records ---------------------------------------------------------------------------------
// The x64 layouts are the interface's; the x86 build keeps the same fields in natural
// alignment (pointers of 4 bytes), fixed here once.

// The status monitor's own information: timing, versions, CSIC items (PrGetStmSpec, level 1).
struct StmMonitorInfo {
    DWORD dwTimeOut;             // always 20
    wchar_t szVersion[16];       // QYWVER of the model section
    wchar_t szDriverName[260];   // DRVNAME of the model section
    BYTE byCsicSupport;          // 1 when IInum of CSIC is nonzero
    BYTE byCsicItems;            // IInum
    BYTE byMaintenanceTanks;     // MaintenanceTankNum
    BYTE byReserved;
};

// One ink of the static ink information (PrGetStaticInkInfo, level 1).
struct StaticInkInfo {
    wchar_t szName[20];
    DWORD dwColorCode;   // bits of the colour table
};

// One row of the ink array of PrGetInkStatus.
struct IcStatus {
    wchar_t szName[20];
    DWORD dwColorCode;
    BYTE byRemain;
    BYTE byCondition;
    BYTE byGenuine;
    BYTE byCapacity;
};

// PrGetInkStatus, level 1.
struct InkStatusInfo {
    DWORD bCsicResult;   // 1 when the cartridge check produced results
    DWORD dwInkSize;     // in: room of pInk in bytes; out: used
    IcStatus* pInk;
    BYTE bySerial[10];   // the serial number as the status reports it
    DWORD dwTankSize;    // in: room of pTank in bytes; out: used
    BYTE* pTank;         // two bytes per maintenance tank; may be null
};

// One row of PrGetInkStatusEx.
struct IcStatusEx {
    BYTE byGenuine;
    wchar_t Logo[20];
    wchar_t szName[20];
    DWORD dwColorCode;
    BYTE byYear;
    BYTE byMonth;
    BYTE byReserved[2];
};

// PrGetInkStatusEx, level 1.
struct InkStatusInfoEx {
    DWORD bCsicResult;
    DWORD dwSize;   // in: room of pRows in bytes; out: used
    IcStatusEx* pRows;
};

// PrGetPrinterUsage, level 1.
struct PrinterUsageInfo {
    DWORD dwNumOfPrint;        // rear plus front
    DWORD dwNumOfPrintRear;
    DWORD dwNumOfPrintFront;
    DWORD dwNumOfPrintCD;
};

#pragma pack(push, 1)
// One cartridge of the genuine-cartridge detail record.
struct CsicCartridgeEntry {
    BYTE byType;     // cartridge-type code of the reply's ink field
    BYTE byColor;    // colour code
    BYTE byReserved[2];
    DWORD dwNotGenuine;
};
// The detail record of the genuine-cartridge check: fields without padding.
struct CsicDetailInfo {
    DWORD dwCount;                  // the model's ink count
    CsicCartridgeEntry* pEntries;   // the entries field of this record
    CsicCartridgeEntry entries[20];
};
#pragma pack(pop)

// The answer value of the genuine-cartridge check.
struct CsicAnswerInfo {
    DWORD bNotGenuine;   // 1 when a cartridge is marked as not genuine
    DWORD dwAnswer;      // 2 the user cancelled in the warning, else 1
};

// The launcher's pop-up parameters of PrSmrtTrelmoPopUp (options /T, /L, /N, /IC, /CN, /TC).
struct IoParamInfo2 {
    const wchar_t* lpMode;
    const wchar_t* lpLevels;
    const wchar_t* lpTrelmColor;
    const wchar_t* lpCodes;
    const wchar_t* lpConditions;
    const wchar_t* lpTrelmTcode;
};

// A cartridge of the ordering library's pop-up record.
struct IoIcInfo {
    BYTE nM1;
    BYTE nM2;
    BYTE nM4;
    BYTE nRem;
    BYTE nNotyfyColor;
    BYTE byCondition;
    BYTE byReserved[2];
    const wchar_t* lpTCode;
    DWORD dwReserved;
    DWORD dwInkSelect;
};

// The pop-up record handed to the ordering library.
struct IoSmrtInfo {
    const wchar_t* lpMode;
    DWORD dwTwelve;   // 12
    DWORD dwCount;
    IoIcInfo* pInfo;
};

#ifdef _WIN64
static_assert(sizeof(InkStatusInfo) == 40 && offsetof(InkStatusInfo, bySerial) == 16 &&
                  offsetof(InkStatusInfo, dwTankSize) == 28 && offsetof(InkStatusInfo, pTank) == 32,
              "ink status record");
static_assert(sizeof(InkStatusInfoEx) == 16, "extended ink status record");
static_assert(sizeof(CsicDetailInfo) == 172 && offsetof(CsicDetailInfo, entries) == 12, "detail record");
static_assert(sizeof(IoSmrtInfo) == 24 && sizeof(IoIcInfo) == 24 && offsetof(IoIcInfo, lpTCode) == 8, "pop-up record");
static_assert(offsetof(IoSmrtInfo, dwTwelve) == 8 && offsetof(IoSmrtInfo, dwCount) == 12 &&
                  offsetof(IoSmrtInfo, pInfo) == 16 && offsetof(IoIcInfo, dwReserved) == 16 &&
                  offsetof(IoIcInfo, dwInkSelect) == 20,
              "pop-up record fields");
static_assert(sizeof(IoParamInfo2) == 48, "pop-up parameters");
#else
static_assert(sizeof(InkStatusInfo) == 32 && offsetof(InkStatusInfo, bySerial) == 12 &&
                  offsetof(InkStatusInfo, dwTankSize) == 24 && offsetof(InkStatusInfo, pTank) == 28,
              "ink status record");
static_assert(sizeof(InkStatusInfoEx) == 12, "extended ink status record");
static_assert(sizeof(CsicDetailInfo) == 168 && offsetof(CsicDetailInfo, entries) == 8, "detail record");
// The 32-bit layout of the pop-up record: the same fields in order, pointers of four bytes.
static_assert(sizeof(IoSmrtInfo) == 16 && sizeof(IoIcInfo) == 20 && offsetof(IoIcInfo, lpTCode) == 8, "pop-up record");
static_assert(offsetof(IoSmrtInfo, dwTwelve) == 4 && offsetof(IoSmrtInfo, dwCount) == 8 &&
                  offsetof(IoSmrtInfo, pInfo) == 12 && offsetof(IoIcInfo, dwReserved) == 12 &&
                  offsetof(IoIcInfo, dwInkSelect) == 16,
              "pop-up record fields");
static_assert(sizeof(IoParamInfo2) == 24, "pop-up parameters");
#endif
static_assert(sizeof(StmMonitorInfo) == 560 && offsetof(StmMonitorInfo, szDriverName) == 36 &&
                  offsetof(StmMonitorInfo, byCsicSupport) == 556,
              "status monitor information");
static_assert(sizeof(StaticInkInfo) == 44, "static ink row");
static_assert(sizeof(IcStatus) == 48 && offsetof(IcStatus, dwColorCode) == 40 && offsetof(IcStatus, byCapacity) == 47,
              "ink row");
static_assert(sizeof(IcStatusEx) == 92 && offsetof(IcStatusEx, szName) == 42 && offsetof(IcStatusEx, dwColorCode) == 84 &&
                  offsetof(IcStatusEx, byYear) == 88,
              "extended ink row");
static_assert(sizeof(PrinterUsageInfo) == 16, "usage record");
static_assert(sizeof(CsicAnswerInfo) == 8, "answer value");
static_assert(sizeof(CsicCartridgeEntry) == 8, "cartridge entry");
// The job-progress record (600 bytes in both builds) is pinned with its type in
// driver/statusmonitor/acquisition/ProgressMeter.h.

// ---- Exports -----------------------------------------------------------------------------------

#ifdef KV_TELLVANE_BUILD
#define TELLVANE_API extern "C"
#else
#define TELLVANE_API extern "C" __declspec(dllimport)
#endif

// Table values of the model (the table manager is made on first use).
TELLVANE_API int WINAPI GetPrinterTypeID();
TELLVANE_API int WINAPI GetCountryID();
TELLVANE_API int WINAPI GetInkGrayOut();
TELLVANE_API int WINAPI GetInkSelectNumber(int32_t* first, int32_t* second);
TELLVANE_API int WINAPI GetPrinterModel();

// Monitoring (the print-time monitor) and the per-user defaults of a printer.
TELLVANE_API int WINAPI PrSetRegDefaultValue(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                             LPCWSTR profile);
TELLVANE_API int WINAPI PrReleaseRegistry(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId);
TELLVANE_API int WINAPI PrMonitoringStart(HWND monitor, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                          LPCWSTR profile, LPCWSTR resourcePath, const BYTE* jobParameters);
TELLVANE_API int WINAPI PrGetChannel(DWORD* channel);
TELLVANE_API int WINAPI PrCheckModelID();
TELLVANE_API int WINAPI PrGetStatus(int iEnableGetStatusErr, int* pbPopup, int* pbSoundPlay, int* bPrinting,
                                    int* pnRealStatusNo, int* pnSimpleStatusNo);
TELLVANE_API int WINAPI PrMonitoringEnd();
TELLVANE_API int WINAPI PrGetTimerValue(DWORD channel, int* network);

// Window start.
TELLVANE_API int WINAPI PrStartView(int viewType, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                    LPCWSTR profile, LPCWSTR resourcePath, const BYTE* request, DWORD requestSize);
TELLVANE_API int WINAPI PrStartPreference(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                          LPCWSTR profile, LPCWSTR resourcePath);
TELLVANE_API int WINAPI PrDisplaySpoolJob(LPCWSTR printer, HWND owner);
TELLVANE_API int WINAPI PrDocumentProperties(LPCWSTR printer);
TELLVANE_API int WINAPI PrIconInstall(LPCWSTR printer, LPCWSTR driver, LPCWSTR modelId);

// Level-based status and ink queries (only level 1 exists).
TELLVANE_API int WINAPI PrGetStmSpec(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                                     DWORD* lpdwData);
TELLVANE_API int WINAPI PrGetStaticInkInfo(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                                           DWORD* lpdwData);
TELLVANE_API int WINAPI PrGetInkStatus(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                                       DWORD* lpdwData);
TELLVANE_API int WINAPI PrGetInkStatusEx(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                                         DWORD* lpdwData);
TELLVANE_API int WINAPI PrGetPrinterUsage(LPCWSTR FriendlyName, DWORD Level, DWORD* lpdwSupportLevel, void* lpData,
                                          DWORD* lpdwData);
TELLVANE_API int WINAPI PrGetStmMonitorTimer(LPCWSTR printer, int32_t* network, int32_t* seconds);
TELLVANE_API int WINAPI PrGetInkName(LPCWSTR printer, DWORD colorCode, wchar_t* name, DWORD* length);

// Status getter: the reply block comes from GlobalAlloc.
TELLVANE_API int WINAPI PrGetPrinterStatus(const char* printer, BYTE** reply);
TELLVANE_API int WINAPI PrGetPrinterStatus2(LPCWSTR printer, BYTE** reply, BYTE* genuine);
TELLVANE_API int WINAPI PrGetPrinterStatus3(LPCWSTR printer, BYTE** reply, BYTE* genuine, HANDLE printerHandle);
TELLVANE_API void WINAPI PrReleasePrinterStatus(BYTE* reply);

// Device identity and pass-through commands.
TELLVANE_API int WINAPI PrGetDeviceID(LPCWSTR printer, char* deviceId, DWORD* size);
TELLVANE_API int WINAPI PrGetModelIdByComminication(LPCWSTR printer, wchar_t* model, DWORD* chars);
TELLVANE_API int WINAPI PrSendReceiveD4Command(LPCWSTR printer, const BYTE* command, DWORD length, BYTE** reply,
                                               DWORD* replyLength);
TELLVANE_API int WINAPI PrGetD4CommandResponse(LPCWSTR printer, const BYTE* command, DWORD length, BYTE** reply,
                                               DWORD* replyLength);
TELLVANE_API void WINAPI PrD4ReplyFree(BYTE* reply);
TELLVANE_API int WINAPI PrGetFirmwareVersion(LPCWSTR printer, BYTE* version, DWORD* size);

// Genuine cartridges.
TELLVANE_API int WINAPI PrCheckGenuineCartridgeA(const char* printer, CsicAnswerInfo* answer, CsicDetailInfo* detail,
                                                 DWORD* size);
TELLVANE_API int WINAPI PrCheckGenuineCartridgeW(LPCWSTR printer, CsicAnswerInfo* answer, CsicDetailInfo* detail,
                                                 DWORD* size);
TELLVANE_API int WINAPI PrCheckGenuineCartridge2A(const char* printer, CsicAnswerInfo* answer, CsicDetailInfo* detail,
                                                  DWORD* size);
TELLVANE_API int WINAPI PrCheckGenuineCartridge2W(LPCWSTR printer, CsicAnswerInfo* answer, CsicDetailInfo* detail,
                                                  DWORD* size);
TELLVANE_API int WINAPI PrGetGenuineCartridge(LPCWSTR printer, BYTE** reply, DWORD* mask);

// Applet information.
TELLVANE_API int WINAPI PrGetAppletInfo(LPCWSTR printer, BYTE* applet, DWORD* appletSize, BYTE* expansion,
                                        DWORD* expansionSize, DWORD expansionId, DWORD* dataId);
TELLVANE_API int WINAPI PrGetAppletInfo2(LPCWSTR printer, BYTE* applet, DWORD* appletSize, BYTE* expansion,
                                         DWORD* expansionSize, DWORD expansionId, DWORD* appletDataId,
                                         DWORD* expansionDataId);
TELLVANE_API int WINAPI PrGetAppletInfoExBlock(LPCWSTR printer, DWORD firstBlock, DWORD blocks, DWORD* size,
                                               BYTE* buffer, DWORD* dataId);

// Serial id.
TELLVANE_API int WINAPI PrGetSerialID(LPCWSTR printer, BYTE* serial, DWORD* size, BYTE* kind);
TELLVANE_API int WINAPI PrGetSerialID2(LPCWSTR printer, BYTE* serial, DWORD* size, BYTE* kind, int keptOnly);
TELLVANE_API int WINAPI PrSetSerialData(LPCWSTR serial);

// Region and support URL for the driver.
TELLVANE_API int WINAPI PrGetREGION(LPCWSTR printer, wchar_t* region, DWORD* size);
TELLVANE_API int WINAPI PrGetGoNordaUrlForDriver(LPCWSTR printer, DWORD category, DWORD counter, DWORD* length,
                                                 wchar_t** url);
TELLVANE_API void WINAPI PrGoNordaUrlFree(wchar_t* url);
TELLVANE_API void WINAPI PrGoNordaUrlFreeForDriver(wchar_t* url);

// Pop-ups and ordering.
TELLVANE_API INT_PTR WINAPI PrSmrtTrelmoPopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                              const IoParamInfo2* parameters);
TELLVANE_API INT_PTR WINAPI PrMaintenancePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId);
TELLVANE_API INT_PTR WINAPI PrMaintenancePopUpFY11(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                                                   LPCWSTR banner);
TELLVANE_API INT_PTR WINAPI PrBuyInkMsgDlg(HMODULE texts, LPCWSTR printer);
TELLVANE_API INT_PTR WINAPI PrBuyInkMsgDlg2(HWND parent, HMODULE texts, LPCWSTR printer);
TELLVANE_API INT_PTR WINAPI PrBuyInkMsgDlgEx(HMODULE texts, LPCWSTR printer, int mode);
TELLVANE_API INT_PTR WINAPI PrBuyInkMsgDlg2Ex(HWND parent, HMODULE texts, LPCWSTR printer, int mode);
// Kept for the launcher's "/A" start: takes its eight texts and does nothing.
TELLVANE_API int WINAPI PrTrelmoPopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR mode,
                                      LPCWSTR levels, LPCWSTR colours, LPCWSTR codes);

// Promotion.
TELLVANE_API int WINAPI PrIsRetryPromotion(LPCWSTR printer);
TELLVANE_API int WINAPI PrIsAcceptPromotion(LPCWSTR printer);
TELLVANE_API int WINAPI PrIsAcceptPromotion2(LPCWSTR printer, int kind);
TELLVANE_API int WINAPI PrResetPromotionCondition(LPCWSTR printer);
TELLVANE_API int WINAPI PrQyPromoMsgDlg(HINSTANCE instance, LPCWSTR printer);
TELLVANE_API int WINAPI PrQyPromoMsgDlg2(HWND parent, HINSTANCE instance, LPCWSTR printer);
TELLVANE_API int WINAPI PrFirstPromoDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId);

// URL lookup and launchers.
TELLVANE_API int WINAPI PrGetGoNordaUrl(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, DWORD category,
                                        LPCWSTR additional, DWORD* size, wchar_t* buffer);
TELLVANE_API int WINAPI PrGetGoNordaUrl2(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, DWORD category,
                                         LPCWSTR additional, DWORD* size, wchar_t** block);
TELLVANE_API int WINAPI PrEntryIconDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId);
TELLVANE_API int WINAPI PrPrintNotifyDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId);
TELLVANE_API int WINAPI PrPackagePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR package,
                                       LPCWSTR site);
TELLVANE_API int WINAPI PrTrelmSameDrvs(LPCWSTR driver, LPCWSTR modelId, LPCWSTR mode);
