// The bidirectional channel of one printer: opens channels of a kind through the library
// binding, sends commands, reads replies within a time-out, and turns the library's results
// into machine-control results.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/RyxapiIF.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class CPrinterBidi {
public:
    CPrinterBidi() = default;
    virtual ~CPrinterBidi();
    CPrinterBidi(const CPrinterBidi&) = delete;
    CPrinterBidi& operator=(const CPrinterBidi&) = delete;

    virtual int Initialize(const wchar_t* printer);
    virtual void Finalize();
    virtual int GetAvailableChannel(void* printerId, int kind, int& rawResult);
    virtual int Open(uint32_t kind, uint32_t& handle, int& rawResult);
    virtual int Send(uint32_t handle, const CMCByte& bytes, int& rawResult);
    virtual int SendThrough(uint32_t handle, const CMCByte& bytes, int& rawResult);
    virtual int Receive(uint32_t handle, CMCByte& reply, int& rawResult, uint32_t timeoutMs);
    virtual int Close(uint32_t handle);

    static int RYXAPIResult2MC_ERROR(int result, const char* printer = "");
    bool IsInitialized() const { return m_IRyxapi != nullptr; }
    size_t OpenChannelCount() const;
    const std::wstring& PrinterName() const { return m_wideName; }

private:
    std::string m_ansiName;
    std::wstring m_wideName;
    std::shared_ptr<IRyxapiIF> m_IRyxapi;
    std::list<uint32_t> m_openChannels;
    mutable std::recursive_mutex m_lock;
};

// The system tick count as "%02d:%02d.%03d" (minutes not wrapped at 60).
std::string MCFormatElapsedTime();
