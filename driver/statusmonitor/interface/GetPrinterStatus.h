// CGetPrinterStatus: one stand-alone exchange with a printer through a fresh binding of the
// maker's bidirectional library: start (library found through the driver key and initialised),
// model check against the driver's "ModelID", a status channel opened, one status reply read
// into a GlobalAlloc block, the end (channel closed, library released and unloaded). Every call
// into the library is fault-guarded (-99). Also the base of the pass-through channel and the
// other short exchanges of the module. CMCCheckMapFile3TApp keeps the calls of
// PrGetPrinterStatus3 for one printer a second apart across processes.
#pragma once

#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Result codes of the exchanges.
enum : int32_t {
    kGpsBufferSize = -4,
    kGpsNoPrinterName = -50,
    kGpsNoReplyAddress = -51,
    kGpsNoDriverName = -52,
    kGpsNoLibrary = -53,
    kGpsNoEntryPoint = -54,
    kGpsNoChannel = -55,
    kGpsNoMemory = -56,
    kGpsOtherModel = -57,
    kGpsNoThread = -58,
    kGpsFault = -99,
};

using PFN_RyxGetLocal = int32_t(WINAPI*)(const char*);

class CGetPrinterStatus : public CStmObject {
public:
    CGetPrinterStatus() = default;
    ~CGetPrinterStatus() override = default;
    CGetPrinterStatus(const CGetPrinterStatus&) = delete;
    CGetPrinterStatus& operator=(const CGetPrinterStatus&) = delete;

    // Reply length, or a result code; the block is handed out before the second read.
    int32_t ProcMain(const wchar_t* printerName, BYTE** reply, HANDLE printer);
    // The result of RyxInitialize, or a result code (the module is set when one was loaded).
    int32_t StartProc(const wchar_t* printerName, HMODULE* module, HANDLE printer);
    // 1 and the value of the driver key's template (empty when missing), or -52.
    int32_t GetStmDrvRegData(const wchar_t* printerName, const wchar_t* valueName, CStmString& text, HANDLE printer);
    int SetRyxapiFunc(HMODULE module);
    // 1 when the printer's device id names the driver's model (with regard to case).
    int32_t CheckModelID(const wchar_t* printerName, HANDLE printer);
    // Handle of the opened status channel, or a result code.
    int32_t SelectChannel(const wchar_t* printerName);
    int32_t GetPrnStatus(int32_t channelHandle, BYTE** reply);
    void EndProc(HMODULE module, int32_t channelHandle);
    static int CheckOSVersion();
    HMODULE LoadRyxapi(const wchar_t* printerName, HANDLE printer);

    uint32_t Channel() const { return m_dwChannel; }
    uint16_t ChannelMode() const { return m_wChannelMode; }
    int32_t LinkKind() const { return m_nLinkKind; }

protected:
    // The printer's device id (ANSI) in `out`; the library's answer (0 or more) or a code.
    int32_t ReadDeviceId(const char* ansiName, std::string& out);
    // The printer name in the ANSI code page; false when it cannot be converted.
    static bool AnsiName(const wchar_t* printerName, std::string& out);
    // A library call under the fault guard (-99 on a fault).
    template <class F>
    static int32_t Guarded(F&& f) {
        return CallFaultGuarded(std::forward<F>(f));
    }

    int32_t m_nLinkKind = 0;   // 0 library in process; 1 RPC server (not linked here)
    PFN_RyxInitialize m_pRyxInitialize = nullptr;
    PFN_RyxRelease m_pRyxRelease = nullptr;
    PFN_RyxGetAvailableChannel m_pRyxGetAvailableChannel = nullptr;
    PFN_RyxOpenChannel m_pRyxOpenChannel = nullptr;
    PFN_RyxCloseChannel m_pRyxCloseChannel = nullptr;
    PFN_RyxGetStatus m_pRyxGetStatus = nullptr;
    PFN_RyxGetDeviceID m_pRyxGetDeviceID = nullptr;
    PFN_RyxSend m_pRyxSend = nullptr;
    PFN_RyxReceive m_pRyxReceive = nullptr;
    PFN_RyxGetLocal m_pRyxGetLocal = nullptr;
    uint32_t m_dwChannel = 0;
    uint16_t m_wChannelMode = 0;
};

// The single-caller guard of one PrGetPrinterStatus3 call for one printer.
class CMCCheckMapFile3TApp {
public:
    CMCCheckMapFile3TApp() = default;
    ~CMCCheckMapFile3TApp() { Release(); }
    CMCCheckMapFile3TApp(const CMCCheckMapFile3TApp&) = delete;
    CMCCheckMapFile3TApp& operator=(const CMCCheckMapFile3TApp&) = delete;

    // 1 the caller may go on; 0 it has to wait (or the mapping cannot be made).
    int DuplProc(const wchar_t* printerName);
    void Release();
    // "PrGetPrintSt3_" and the name with '\' turned into '/'; empty when it does not fit 260.
    static std::wstring MappingName(const wchar_t* printerName);

    int32_t m_bAlreadyExists = 0;
    kv::platform::UniqueView m_pView;
    kv::platform::UniqueHandle m_hMapping;
};

// The wait of PrGetPrinterStatus3 for its guard: at most this many rounds of 1000 ms while the
// guard cannot even be made, then the call goes on unguarded.
constexpr int kStatus3UnguardedAfterRounds = 5;

