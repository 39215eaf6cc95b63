#include "station/machinecontrol/PrinterBidi.h"

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"

#include <cstdio>
#include <vector>

std::string MCFormatElapsedTime()
{
    const unsigned long long ticks = GetTickCount64();
    char text[64];
    std::snprintf(text, sizeof(text), "%02llu:%02llu.%03llu", ticks / 60000, (ticks / 1000) % 60, ticks % 1000);
    return text;
}

CPrinterBidi::~CPrinterBidi() { Finalize(); }

int CPrinterBidi::RYXAPIResult2MC_ERROR(int result, const char* printer)
{
    if (result >= 0) return MCERROR_NO_ERROR;
    switch (result) {
    case -30:
    case -6: return MCERROR_INVALID_PRINTER;
    case -16: return MCERROR_RETRY;
    case -15: return MCERROR_ARGUMENT;
    case -13: return MCERROR_NOT_INITIALIZED;
    case -9: return MCERROR_LIBRARY;
    case -7: return MCERROR_PRINTER_ERROR;
    case -5:
    case -3: return MCERROR_NO_CHANNEL;
    default:
        ZUL_LOG(1, "Not define RyxapiError %d [%s]", result, printer ? printer : "");
        return MCERROR_OTHER;
    }
}

int CPrinterBidi::Initialize(const wchar_t* printer)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (printer == nullptr) {
        return MCERROR_ARGUMENT;
    }
    m_wideName = printer;
    const int size = WideCharToMultiByte(CP_ACP, 0, printer, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return MCERROR_NOT_INITIALIZED;
    }
    std::vector<char> ansi(static_cast<size_t>(size) + 1, 0);
    WideCharToMultiByte(CP_ACP, 0, printer, -1, ansi.data(), size, nullptr, nullptr);
    m_ansiName = ansi.data();
    ZUL_LOG_W(5, L"[%S] PrinterName(%s)", MCFormatElapsedTime().c_str(), printer);
    int result = MCERROR_NO_ERROR;
    try {
        std::shared_ptr<IRyxapiIF> binding;
        const int ryxapiResult = CRyxapiIF::Load(printer, binding);
        ZUL_CHECK_THROW_VALUE(ryxapiResult == RYXAPI_EXCEPTION_NOERROR, MCERROR_NO_RESOURCE, ryxapiResult);
        ZUL_CHECK_THROW(NULL != binding, MCERROR_NO_RESOURCE);
        m_IRyxapi = binding;
        m_IRyxapi->RyxInitialize();
    } catch (int code) {
        Finalize();
        result = code;
    } catch (...) {
        Finalize();
        result = MCERROR_OTHER;
    }
    m_openChannels.clear();
    return result;
}

void CPrinterBidi::Finalize()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_IRyxapi) {
        for (uint32_t handle : m_openChannels) {
            m_IRyxapi->RyxCloseChannel(handle);
        }
    }
    m_openChannels.clear();
    if (m_IRyxapi) {
        m_IRyxapi->RyxRelease();
        m_IRyxapi.reset();
    }
}

size_t CPrinterBidi::OpenChannelCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_openChannels.size();
}

int CPrinterBidi::GetAvailableChannel(void* printerId, int kind, int& rawResult)
{
    std::shared_ptr<IRyxapiIF> binding = m_IRyxapi;
    if (!binding) return MCERROR_NOT_INITIALIZED;
    uint32_t size = 0;
    rawResult = binding->RyxGetAvailableChannel(1, printerId, nullptr, &size);
    if (rawResult < 0 && rawResult != RYXER_BUFFERSIZE) {
        ZUL_LOG(1, "[%s] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), rawResult, m_ansiName.c_str());
        return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
    }
    std::vector<uint32_t> entries((size / 8) * 2 + 2, 0);
    rawResult = binding->RyxGetAvailableChannel(1, printerId, entries.data(), &size);
    if (rawResult < 0) {
        ZUL_LOG(1, "[%s] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), rawResult, m_ansiName.c_str());
        return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
    }
    const size_t count = std::min<size_t>(static_cast<size_t>(rawResult), entries.size() / 2);
    for (size_t i = 0; i < count; ++i) {
        if (entries[i * 2] == static_cast<uint32_t>(kind)) {
            return MCERROR_NO_ERROR;
        }
    }
    return MCERROR_NO_CHANNEL;
}

int CPrinterBidi::Open(uint32_t kind, uint32_t& handle, int& rawResult)
{
    std::shared_ptr<IRyxapiIF> binding = m_IRyxapi;
    if (!binding) return MCERROR_NOT_INITIALIZED;
    rawResult = binding->RyxOpenChannel(1, m_ansiName.c_str(), kind);
    if (rawResult < 0) {
        ZUL_LOG_W(1, L"[%S] CPrinterBidi::Open RyxapiCallError Error = %d [%s]", MCFormatElapsedTime().c_str(),
                  rawResult, m_wideName.c_str());
        return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_openChannels.push_back(static_cast<uint32_t>(rawResult));
    handle = static_cast<uint32_t>(rawResult);
    return MCERROR_NO_ERROR;
}

int CPrinterBidi::Send(uint32_t handle, const CMCByte& bytes, int& rawResult)
{
    std::shared_ptr<IRyxapiIF> binding = m_IRyxapi;
    if (!binding) return MCERROR_NOT_INITIALIZED;
    const uint32_t count = static_cast<uint32_t>(bytes.GetSize());
    rawResult = binding->RyxSend(handle, bytes.GetDataPtr(), count);
    if (rawResult < 0) {
        ZUL_LOG_W(1, L"[%S] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), rawResult, m_wideName.c_str());
        if (rawResult == -16 || rawResult == -15) {
            std::string dump;
            for (uint8_t b : bytes.Bytes()) {
                char item[8];
                std::snprintf(item, sizeof(item), " %02x", b);
                dump += item;
            }
            ZUL_LOG(1, "Error command:%s [%s]", dump.c_str(), m_ansiName.c_str());
        }
    } else if (static_cast<uint32_t>(rawResult) != count) {
        ZUL_LOG(1, "Send size not equal RYXAPI return nRet[%d] DataSize[%d] [%s]", rawResult, count,
                m_ansiName.c_str());
    }
    return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
}

int CPrinterBidi::SendThrough(uint32_t handle, const CMCByte& bytes, int& rawResult)
{
    std::shared_ptr<IRyxapiIF> binding = m_IRyxapi;
    if (!binding) return MCERROR_NOT_INITIALIZED;
    const uint32_t count = static_cast<uint32_t>(bytes.GetSize());
    rawResult = binding->RyxSendThrough(handle, bytes.GetDataPtr(), count);
    if (rawResult < 0) {
        ZUL_LOG_W(1, L"[%S] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), rawResult, m_wideName.c_str());
    } else if (static_cast<uint32_t>(rawResult) != count) {
        ZUL_LOG(1, "Send size not equal RYXAPI return [%s]", m_ansiName.c_str());
    }
    return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
}

int CPrinterBidi::Receive(uint32_t handle, CMCByte& reply, int& rawResult, uint32_t timeoutMs)
{
    std::shared_ptr<IRyxapiIF> binding = m_IRyxapi;
    if (!binding) return MCERROR_NOT_INITIALIZED;
    uint32_t size = 0;
    rawResult = binding->RyxReceive(handle, nullptr, &size, timeoutMs);
    if (rawResult < 0 && rawResult != RYXER_BUFFERSIZE) {
        ZUL_LOG_W(1, L"[%S] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), rawResult, m_wideName.c_str());
        return RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
    }
    if (size == 0) {
        return MCERROR_NO_ERROR;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size);
    } catch (...) {
        return MCERROR_MEMORY;
    }
    uint32_t read = size;
    rawResult = binding->RyxReceive(handle, buffer.data(), &read, 4000);
    const int result = RYXAPIResult2MC_ERROR(rawResult, m_ansiName.c_str());
    if (result != MCERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"[%S] RyxapiCallError %d [%s]", MCFormatElapsedTime().c_str(), result, m_wideName.c_str());
        return result;
    }
    buffer.resize(std::min(read, size));
    reply = CMCByte(std::move(buffer));
    return MCERROR_NO_ERROR;
}

int CPrinterBidi::Close(uint32_t handle)
{
    std::shared_ptr<IRyxapiIF> binding;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_openChannels.remove(handle);
        binding = m_IRyxapi;
    }
    if (handle == 0 || !binding) {
        return MCERROR_NO_ERROR;
    }
    return RYXAPIResult2MC_ERROR(binding->RyxCloseChannel(handle), m_ansiName.c_str());
}
