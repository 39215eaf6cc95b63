// The binding of the maker's bidirectional library. The library of a printer queue is named
// by the queue's printer data and loaded from the queue driver's directory; its thirteen
// functions are bound by name. Each library file is loaded and bound once per process, under a
// lock, and shared by every printer whose queue names it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// Results of the library as the callers read them: 0 or more success, negative errors.
enum : int {
    RYXER_NOT_BOUND = -13,   // our binding's answer for a function the library does not offer
    RYXER_BUFFERSIZE = -4,
    RYXER_BUSY = -17,
};

// Failure type of the loading (returned by Load, never thrown).
enum RYXAPI_EXCEPTION : int {
    RYXAPI_EXCEPTION_NOERROR = 0,
    RYXAPI_EXCEPTION_NOT_LOADED = 1,       // library not named, refused, not found or not loadable
    RYXAPI_EXCEPTION_FUNCTION_MISSING = 2  // a function is missing
};

class IRyxapiIF {
public:
    virtual ~IRyxapiIF() = default;
    virtual int RyxInitialize() = 0;
    virtual int RyxRelease() = 0;
    virtual int RyxGetDeviceID(uint32_t a, void* b, void* c, void* d) = 0;
    virtual int RyxGetAvailableChannel(uint32_t selector, void* printer, void* entries, uint32_t* size) = 0;
    virtual int RyxOpenChannel(uint32_t selector, const char* printer, uint32_t kind) = 0;
    virtual int RyxCloseChannel(uint32_t handle) = 0;
    virtual int RyxSend(uint32_t handle, const void* data, uint32_t length) = 0;
    virtual int RyxSendThrough(uint32_t handle, const void* data, uint32_t length) = 0;
    virtual int RyxReceive(uint32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs) = 0;
    virtual int RyxGetStatus(uint32_t handle, void* a, void* b) = 0;
    virtual int RyxReceiveCancel(uint32_t handle) = 0;
    virtual int RyxSetOption(uint32_t a, uint32_t b, void* c) = 0;
    virtual int RyxGetOption(uint32_t a, uint32_t b, void* c, void* d) = 0;
    virtual int Spare1(uint32_t, void*, void*, void*) { return 2; }
    virtual int Spare2(uint32_t, void*, void*, void*) { return 2; }
    virtual int Spare3(void*) { return 2; }
    virtual int Spare4(void*, uint32_t, void*, void*, void*) { return 2; }
    virtual int Spare5(void*, uint32_t, void*, void*, void*) { return 2; }
    // Sends the data to the queue's printer through the spooler's bidirectional interface.
    virtual int SendThroughSpooler(const wchar_t* printer, const void* data, int length) = 0;
};

class CRyxapiIF : public IRyxapiIF {
public:
    // Finds, loads (once per library file) and binds the library of a queue.
    // 0, 1 (not named, refused, not found, not loadable) or 2 (a function missing).
    static int Load(const wchar_t* printer, std::shared_ptr<IRyxapiIF>& out);
    // The library file a queue names, checked: a bare file name in the driver's directory.
    // 0 with the full path, or 1.
    static int LibraryPath(const wchar_t* printer, std::wstring& path);

    ~CRyxapiIF() override;

    int RyxInitialize() override;
    int RyxRelease() override;
    int RyxGetDeviceID(uint32_t a, void* b, void* c, void* d) override;
    int RyxGetAvailableChannel(uint32_t selector, void* printer, void* entries, uint32_t* size) override;
    int RyxOpenChannel(uint32_t selector, const char* printer, uint32_t kind) override;
    int RyxCloseChannel(uint32_t handle) override;
    int RyxSend(uint32_t handle, const void* data, uint32_t length) override;
    int RyxSendThrough(uint32_t handle, const void* data, uint32_t length) override;
    int RyxReceive(uint32_t handle, void* buffer, uint32_t* size, uint32_t timeoutMs) override;
    int RyxGetStatus(uint32_t handle, void* a, void* b) override;
    int RyxReceiveCancel(uint32_t handle) override;
    int RyxSetOption(uint32_t a, uint32_t b, void* c) override;
    int RyxGetOption(uint32_t a, uint32_t b, void* c, void* d) override;
    int SendThroughSpooler(const wchar_t* printer, const void* data, int length) override;

private:
    CRyxapiIF() = default;
    int Bind();

    using Fn0 = int(WINAPI*)();
    using FnDeviceId = int(WINAPI*)(uint32_t, void*, void*, void*);
    using FnAvailable = int(WINAPI*)(uint32_t, void*, void*, uint32_t*);
    using FnOpen = int(WINAPI*)(uint32_t, const char*, uint32_t);
    using FnHandle = int(WINAPI*)(uint32_t);
    using FnSetOption = int(WINAPI*)(uint32_t, uint32_t, void*);
    using FnGetOption = int(WINAPI*)(uint32_t, uint32_t, void*, void*);
    using FnStatus = int(WINAPI*)(uint32_t, void*, void*);
    using FnSend = int(WINAPI*)(uint32_t, const void*, uint32_t);
    using FnReceive = int(WINAPI*)(uint32_t, void*, uint32_t*, uint32_t);

    HMODULE m_library = nullptr;  // kept for the process: never freed (see the destructor)
    Fn0 m_initialize = nullptr;
    Fn0 m_release = nullptr;
    FnDeviceId m_getDeviceId = nullptr;
    FnAvailable m_getAvailableChannel = nullptr;
    FnOpen m_openChannel = nullptr;
    FnHandle m_closeChannel = nullptr;
    FnSetOption m_setOption = nullptr;
    FnGetOption m_getOption = nullptr;
    FnHandle m_receiveCancel = nullptr;
    FnStatus m_getStatus = nullptr;
    FnSend m_send = nullptr;
    FnReceive m_receive = nullptr;
    FnSend m_sendThrough = nullptr;
};
