#include "station/machinecontrol/SpoolerObject.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// A printer handle opened through the spooler interface, closed through it unless released.
class SpoolerPrinter {
public:
    explicit SpoolerPrinter(ISpoolerIF* spooler) : m_spooler(spooler) {}
    ~SpoolerPrinter()
    {
        if (m_handle != nullptr) m_spooler->ClosePrinter(m_handle);
    }
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;
    HANDLE get() const { return m_handle; }
    HANDLE* put() { return &m_handle; }
    [[nodiscard]] HANDLE release() { return std::exchange(m_handle, nullptr); }

private:
    ISpoolerIF* m_spooler;
    HANDLE m_handle = nullptr;
};

}  // namespace

CSpoolerObject::CSpoolerObject(ISpoolerIF* spooler, std::shared_ptr<std::atomic<int>> liveCounter)
    : m_spooler(spooler), m_liveCounter(std::move(liveCounter)) {}

CSpoolerObject::~CSpoolerObject()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_terminate = true;
    m_queue.clear();
}

int CSpoolerObject::LastErrorResult()
{
    switch (m_spooler->GetLastError()) {
    case ERROR_INVALID_HANDLE: return MCERROR_ARGUMENT;
    case ERROR_INVALID_PRINTER_NAME: return MCERROR_INVALID_PRINTER;
    default: return MCERROR_OTHER;
    }
}

int CSpoolerObject::Open(const wchar_t* printer)
{
    if (GetSpoolerIF() == NULL) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != GetSpoolerIF()");
        return MCERROR_NOT_INITIALIZED;
    }
    if (GetPrinterHandle() != NULL) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL == GetPrinterHandle()");
        return MCERROR_PRINTER_ERROR;
    }
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    SpoolerPrinter handle(m_spooler);
    const BOOL bRet = m_spooler->OpenPrinter(const_cast<LPWSTR>(printer), handle.put(), &defaults);
    if (TRUE != bRet) {
        static_cast<void>(handle.release());  // a failed open leaves no handle
        ZULLogCheckBail(__FILE__, __LINE__, "TRUE == bRet");
        return LastErrorResult();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_printer = handle.get();
        m_terminate = false;
        m_queue.push_back(MCSpoolData{MCSpoolData_Begin, {}, ++m_queued});
    }
    m_liveCounter->fetch_add(1);
    try {
        std::thread(&CSpoolerObject::SpoolProc, this).detach();
    } catch (...) {
        ZUL_LOG(1, "MCERROR_NO_ERROR == nResult\t%d", MCERROR_INVALID_PRINTER);
        m_liveCounter->fetch_sub(1);
        std::lock_guard<std::mutex> lock(m_lock);
        m_printer = nullptr;
        m_queue.clear();
        return MCERROR_INVALID_PRINTER;  // the handle is closed on the way out
    }
    // The spool thread closes it with the queue's close item.
    static_cast<void>(handle.release());
    return MCERROR_NO_ERROR;
}

int CSpoolerObject::CheckOpen() const
{
    if (GetSpoolerIF() == NULL) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != GetSpoolerIF()");
        return MCERROR_NOT_INITIALIZED;
    }
    if (GetPrinterHandle() == NULL) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != GetPrinterHandle()");
        return MCERROR_PRINTER_ERROR;
    }
    return MCERROR_NO_ERROR;
}

int CSpoolerObject::AddSpoolData(int32_t type, const void* bytes, uint32_t count)
{
    if (type < MCSpoolData_Begin || type > MCSpoolData_Close) {
        ZUL_LOG(1, "Error in_nType (%d)", type);
        return MCERROR_ARGUMENT;
    }
    try {
        MCSpoolData item;
        item.type = type;
        if (bytes != nullptr && count != 0) {
            const uint8_t* p = static_cast<const uint8_t*>(bytes);
            item.data.assign(p, p + count);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (type == MCSpoolData_Write) {
            m_bufferedBytes += static_cast<uint32_t>(item.data.size());
            if (m_bufferedBytes > m_maxBufferedBytes) m_maxBufferedBytes = m_bufferedBytes;
            if (m_buffering && m_bufferedBytes > m_bufferingThreshold) EndBuffering();
        } else if ((type == MCSpoolData_EndDoc || type == MCSpoolData_Close) && m_buffering) {
            EndBuffering();
        }
        item.sequence = ++m_queued;
        m_queue.push_back(std::move(item));
        m_changed.notify_all();
    } catch (const std::bad_alloc&) {
        ZULLogCheckThrow(__FILE__, __LINE__, "NULL != pAddData", MCERROR_MEMORY);
        return MCERROR_MEMORY;
    }
    return MCERROR_NO_ERROR;
}

void CSpoolerObject::EndBuffering()
{
    m_buffering = false;
    ZUL_LOG(5, "WritePrinter buffering end : Spooled Buffer Size = %u", m_bufferedBytes);
    m_changed.notify_all();
}

int CSpoolerObject::StartDoc(const wchar_t* document)
{
    int nResult = CheckOpen();
    if (nResult != MCERROR_NO_ERROR) return nResult;
    const std::wstring name = document ? document : L"";
    nResult = AddSpoolData(MCSpoolData_StartDoc, name.c_str(), static_cast<uint32_t>((name.size() + 1) * 2));
    if (nResult != MCERROR_NO_ERROR) ZUL_LOG(1, "MCERROR_NO_ERROR == nResult\t%d", nResult);
    return nResult;
}

int CSpoolerObject::StartPage()
{
    int nResult = CheckOpen();
    return nResult != MCERROR_NO_ERROR ? nResult : AddSpoolData(MCSpoolData_StartPage, nullptr, 0);
}

int CSpoolerObject::EndPage()
{
    int nResult = CheckOpen();
    return nResult != MCERROR_NO_ERROR ? nResult : AddSpoolData(MCSpoolData_EndPage, nullptr, 0);
}

int CSpoolerObject::Write(const void* bytes, uint32_t count)
{
    int nResult = CheckOpen();
    if (nResult != MCERROR_NO_ERROR) return nResult;
    // A job whose spooler side already failed takes no more data.
    const int latched = FirstError();
    if (latched != MCERROR_NO_ERROR) return latched;
    nResult = AddSpoolData(MCSpoolData_Write, bytes, count);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "MCERROR_NO_ERROR == nResult\t%d", nResult);
        return nResult;
    }
    ZUL_LOG(5, "AddSpoolData");
    if (++m_writeCounter > m_backoffInterval) {
        int32_t buffered = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            buffered = static_cast<int32_t>(m_bufferedBytes);
        }
        if (buffered < m_fullLevel) {
            m_currentDelay = m_normalDelay;
        } else if (buffered < m_overLevel) {
            m_currentDelay = m_fullDelay;
            ZUL_LOG(5, "Spool buffer full:Wait time=%d\n", m_currentDelay);
        } else {
            m_currentDelay = m_overDelay;
            ZUL_LOG(5, "Spool buffer over!:Wait time=%d\n", m_currentDelay);
        }
        m_writeCounter = 0;
    }
    if (m_currentDelay > 0) kv::platform::SleepMs(m_currentDelay);
    return MCERROR_NO_ERROR;
}

int CSpoolerObject::EndDoc()
{
    int nResult = CheckOpen();
    if (nResult != MCERROR_NO_ERROR) return nResult;
    ZUL_LOG(5, "EndDoc MAX Spool size  = %u", MaxBufferedBytes());
    nResult = AddSpoolData(MCSpoolData_EndDoc, nullptr, 0);
    if (nResult != MCERROR_NO_ERROR) return nResult;
    std::unique_lock<std::mutex> lock(m_lock);
    const uint64_t endItem = m_queued;
    m_changed.wait(lock, [&] { return m_processed >= endItem || m_terminate; });
    return m_firstError;
}

int CSpoolerObject::Close()
{
    const int nResult = CheckOpen();
    return nResult != MCERROR_NO_ERROR ? nResult : AddSpoolData(MCSpoolData_Close, nullptr, 0);
}

int CSpoolerObject::FirstError() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_firstError;
}

void CSpoolerObject::Latch(int error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_firstError == MCERROR_NO_ERROR) m_firstError = error;
}

void CSpoolerObject::SetTransferMode(uint32_t threshold)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_buffering = threshold != 0;
    m_bufferingThreshold = threshold;
    m_changed.notify_all();
}

uint32_t CSpoolerObject::MaxBufferedBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_maxBufferedBytes;
}

void CSpoolerObject::SpoolProc(CSpoolerObject* self)
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    std::shared_ptr<std::atomic<int>> counter = self->m_liveCounter;
    self->Run();
    ZUL_LOG(5, "Terminate");
    delete self;
    counter->fetch_sub(1);
}

void CSpoolerObject::Run()
{
    for (;;) {
        MCSpoolData item;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] {
                return m_terminate ||
                       (!m_queue.empty() && !(m_queue.front().type == MCSpoolData_Write && m_buffering));
            });
            if (m_terminate) break;
            item = std::move(m_queue.front());
            m_queue.pop_front();
            m_bufferedBytes -= std::min<uint32_t>(m_bufferedBytes, static_cast<uint32_t>(item.data.size()));
        }
        const int result = Process(item);
        if (result != MCERROR_NO_ERROR) Latch(result);
        std::lock_guard<std::mutex> lock(m_lock);
        m_processed = item.sequence;
        m_changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.clear();
    m_changed.notify_all();
}

int CSpoolerObject::OnStartDoc(const MCSpoolData& item)
{
    std::wstring name;
    for (size_t i = 0; i + 1 < item.data.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(item.data[i] | (item.data[i + 1] << 8));
        if (c == 0) break;
        name.push_back(c);
    }
    DOC_INFO_1W info = {const_cast<LPWSTR>(name.c_str()), nullptr, const_cast<LPWSTR>(L"RAW")};
    const DWORD dwResult = m_spooler->StartDocPrinter(m_printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (0 == dwResult) {
        ZULLogCheckThrow(__FILE__, __LINE__, "0 != dwResult", MCERROR_INVALID_PRINTER);
        return MCERROR_INVALID_PRINTER;
    }
    m_jobId = dwResult;
    return MCERROR_NO_ERROR;
}

int CSpoolerObject::OnWrite(const MCSpoolData& item)
{
    size_t offset = 0;
    while (offset < item.data.size()) {
        DWORD written = 0;
        const DWORD left = static_cast<DWORD>(item.data.size() - offset);
        const BOOL bRet = m_spooler->WritePrinter(m_printer, const_cast<uint8_t*>(item.data.data() + offset), left,
                                                  &written);
        ZUL_LOG(5, "WritePrinter() Call");
        if (!bRet) {
            ZUL_LOG(1, "WritePrinter() Error -- Windows Last Error Code %d", m_spooler->GetLastError());
            ZULLogCheckBail(__FILE__, __LINE__, "bRet");
            return MCERROR_SPOOL_WRITE;
        }
        offset += written;
        if (offset >= item.data.size()) break;
        ZUL_LOG(1, "MC$$ WritePrinter() Waiting");
        kv::platform::SleepMs(100);
    }
    return MCERROR_NO_ERROR;
}

int CSpoolerObject::Process(const MCSpoolData& item)
{
    switch (item.type) {
    case MCSpoolData_Begin:
        return MCERROR_NO_ERROR;
    case MCSpoolData_StartDoc:
        return OnStartDoc(item);
    case MCSpoolData_StartPage: {
        const BOOL bRet = m_spooler->StartPagePrinter(m_printer);
        const int result = bRet == TRUE ? MCERROR_NO_ERROR : LastErrorResult();
        ZUL_LOG(5, "StartPage to spooler : Return code=%d", result);
        return result;
    }
    case MCSpoolData_Write:
        return OnWrite(item);
    case MCSpoolData_EndPage: {
        const BOOL bRet = m_spooler->EndPagePrinter(m_printer);
        const int result = bRet == TRUE ? MCERROR_NO_ERROR : LastErrorResult();
        ZUL_LOG(5, "EndPage to spooler : Return code=%d", result);
        return result;
    }
    case MCSpoolData_EndDoc: {
        const BOOL bRet = m_spooler->EndDocPrinter(m_printer);
        if (bRet != TRUE) {
            ZULLogCheckBail(__FILE__, __LINE__, "TRUE == bRet");
            return LastErrorResult();
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bufferedBytes == 0) m_maxBufferedBytes = 0;
        return MCERROR_NO_ERROR;
    }
    case MCSpoolData_Close: {
        const BOOL bRet = m_spooler->ClosePrinter(m_printer);
        int result = MCERROR_NO_ERROR;
        if (bRet == TRUE) {
            m_printer = nullptr;
        } else {
            ZULLogCheckBail(__FILE__, __LINE__, "TRUE == bRet");
            result = LastErrorResult();
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_terminate = true;
        return result;
    }
    default:
        ZUL_LOG(1, "%d", item.type);
        std::lock_guard<std::mutex> lock(m_lock);
        m_terminate = true;
        return MCERROR_ARGUMENT;
    }
}
