// The binding of the bidirectional communication library: one process-wide object that loads
// the library of the current printer's driver, serialises the calls and caches the printer's
// channel list and device id (CRyxApiBase); a reference-counted attachment through which
// objects reach it (CRyxApi); one printer's channel (CRyxApiChannel).
//
// The library is the driver key's "RYXAPI32" file in the driver's install folder; without that
// value, "RYXAPI.DLL" of the install folder or the driver's directory. It is never looked up by
// bare name through the search path. Every library call runs under the fault guard (-99).
//
// A printer shared from another computer ("\\server\queue", the server not this computer) is
// served by the library's RPC server there (CRyxapiRpcIF), when the driver key names its pipe
// and the two Windows versions fit; otherwise the library is loaded locally.
#pragma once

#include "driver/statusmonitor/acquisition/RyxApiRpc.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// One channel of the printer (8 bytes, as the library fills them).
struct RYX_CHANNEL_ENTRY {
    uint32_t dwChannel;  // channel kind
    uint16_t wMode;      // 0x0003 command, 0x0004 status, 0x8000 the longer status poll
    uint16_t wCardInfo;
};
static_assert(sizeof(RYX_CHANNEL_ENTRY) == 8, "channel entry");

constexpr int32_t RYXER_BUFFERSIZE = -4;
constexpr int32_t RYXER_NODATA = -10;
constexpr int32_t RYXER_NOCHANNEL = -16;
constexpr int32_t RYXER_BUSY = -17;
constexpr int32_t kRyxNoBase = -15;
constexpr uint32_t kRyxReceiveTimeoutMs = 5000;

class CStmCriticalSection {
public:
    ~CStmCriticalSection() { Delete(); }
    bool Init();
    void Lock();
    void Unlock();
    void Delete();
    bool Initialized() const { return m_bInit; }

private:
    CRITICAL_SECTION m_cs{};
    bool m_bInit = false;
    bool m_bEntered = false;
};

// Serialises every call into the library (initialised once by the status module; never deleted).
CStmCriticalSection& RyxapiSection();

// Entry points of the library (name kind: 1 queue name, 0 printer path; ANSI names).
using PFN_RyxInitialize = int32_t(WINAPI*)();
using PFN_RyxRelease = int32_t(WINAPI*)();
using PFN_RyxGetDeviceID = int32_t(WINAPI*)(uint32_t, const char*, void*, uint32_t*);
using PFN_RyxGetAvailableChannel = int32_t(WINAPI*)(uint32_t, const char*, void*, uint32_t*);
using PFN_RyxOpenChannel = int32_t(WINAPI*)(uint32_t, const char*, uint32_t);
using PFN_RyxCloseChannel = int32_t(WINAPI*)(uint32_t);
using PFN_RyxSetOption = int32_t(WINAPI*)(uint32_t, uint32_t, void*);
using PFN_RyxGetOption = int32_t(WINAPI*)(uint32_t, uint32_t, void*);
using PFN_RyxReceiveCancel = int32_t(WINAPI*)(uint32_t);
using PFN_RyxGetStatus = int32_t(WINAPI*)(uint32_t, void*, uint32_t*);
using PFN_RyxReceive = int32_t(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t);
using PFN_RyxSend = int32_t(WINAPI*)(uint32_t, const void*, uint32_t);

class CRyxApiBase : public CStmObject {
public:
    CRyxApiBase();
    ~CRyxApiBase() override;

    int Initialize();
    void Destroy();
    int32_t RyxGetAvailableChannel(uint32_t nameKind, const wchar_t* printer);
    CStmString RyxGetDeviceID(uint32_t nameKind, const wchar_t* printer);
    int32_t RyxOpenChannel(uint32_t nameKind, const wchar_t* printer, uint32_t kind);

    // The library's file for the current printer (empty when none is found).
    static CStmString LibraryPath(const wchar_t* printer, const wchar_t* driver);

    int32_t m_nChannels = -1;
    std::vector<RYX_CHANNEL_ENTRY> m_Channels;
    CStmString m_strDeviceID;
    uint32_t m_bPtp = 0;
    CRyxapiRpcIF m_RpcIF;
    int32_t m_nRefs = 0;
    uint32_t m_bEnable = 0;
    // The library in use: the print server's module value over the RPC road (the server's, never
    // freed here), else m_hLibrary.
    HMODULE m_hInst = nullptr;
    kv::platform::UniqueModule m_hLibrary;  // the library loaded in this process, freed by Destroy
    int32_t m_hRyxApi = -1;
    PFN_RyxInitialize pRyxInitialize = nullptr;
    PFN_RyxRelease pRyxRelease = nullptr;
    PFN_RyxGetDeviceID pRyxGetDeviceID = nullptr;
    PFN_RyxGetAvailableChannel pRyxGetAvailableChannel = nullptr;
    PFN_RyxOpenChannel pRyxOpenChannel = nullptr;
    PFN_RyxCloseChannel pRyxCloseChannel = nullptr;
    PFN_RyxSetOption pRyxSetOption = nullptr;
    PFN_RyxGetOption pRyxGetOption = nullptr;
    PFN_RyxReceiveCancel pRyxReceiveCancel = nullptr;
    PFN_RyxGetStatus pRyxGetStatus = nullptr;
    PFN_RyxReceive pRyxReceive = nullptr;
    PFN_RyxSend pRyxSend = nullptr;
    CStmCriticalSection m_CsRyxGetAvailableChannel;
    CStmCriticalSection m_CsRyxGetDeviceID;

    bool AllEntryPoints() const;

private:
    bool Bind();
};

// The process-wide binding.
CRyxApiBase* RyxApiBase();

class CRyxApi : public CStmObject {
public:
    CRyxApi();
    ~CRyxApi() override;
    CRyxApi(const CRyxApi&) = delete;
    CRyxApi& operator=(const CRyxApi&) = delete;

    int32_t RyxCloseChannel(int32_t handle);
    int32_t RyxSend(int32_t handle, const void* bytes, uint32_t length);
    int32_t RyxReceive(int32_t handle, void* buffer, uint32_t* size);
    int32_t RyxGetStatus(int32_t handle, void* buffer, uint32_t* size);
    int32_t RyxReceiveCancel(int32_t handle);
    CStmString GetDeviceID(uint32_t nameKind, const wchar_t* printer);
    bool Enabled() const { return m_pBase != nullptr && m_pBase->m_bEnable != 0; }

protected:
    CRyxApiBase* m_pBase;
    const RYX_CHANNEL_ENTRY* m_pChannels = nullptr;
    int32_t m_nChannels = -1;
    CStmString m_strDeviceID;
};

class CRyxApiChannel : public CRyxApi {
public:
    // For a channel kind other than 0 the channel is selected with wanted mode 3.
    CRyxApiChannel(uint32_t nameKind, const wchar_t* printer, uint32_t channelKind);
    ~CRyxApiChannel() override;

    int RyxGetAvailableChannel();
    int SelectChannel(uint32_t kind, uint16_t wantedMode);
    static uint32_t EnumStatusChannel(int index);
    int32_t OpenChannel();
    void CloseChannel();

    bool Selected() const { return m_bSelected; }
    const RYX_CHANNEL_ENTRY& SelectedEntry() const { return m_Selected; }
    int32_t Handle() const { return m_hChannel; }
    uint32_t NameKind() const { return m_nNameKind; }
    const CStmString& PrinterName() const { return m_strPrinter; }

protected:
    uint32_t m_nNameKind = 1;
    CStmString m_strPrinter;
    bool m_bSelected = false;
    RYX_CHANNEL_ENTRY m_Selected{};
    int32_t m_hChannel = -1;
};
