#include "station/sdk/QRMSTMCounter.h"

#include "platform/spooler.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"

#include <winspool.h>

std::wstring QRMSTMCounterMutexName(const std::wstring& printer)
{
    return L"Local\\DBEF5AF7-E42E-43b2-8D03-090E23FD5DF3" + printer;
}

std::wstring QRMSTMCounterMappingName(const std::wstring& printer)
{
    return L"Local\\91FABBC0-7BE8-446c-81D4-F381DBD0569C" + printer;
}

CQRMSTMCounter::CQRMSTMCounter(const std::wstring& printerName) : m_strPrinterName(printerName) {}

int CQRMSTMCounter::MakeSTMCounter()
{
    if (m_hMutex && m_hMapping) return QRMERROR_NO_ERROR;
    const wchar_t* name = m_strPrinterName.c_str();
    m_hMutex.reset(CreateMutexW(nullptr, FALSE, QRMSTMCounterMutexName(m_strPrinterName).c_str()));
    if (!m_hMutex) {
        ZUL_LOG_W(1, L"Error : CreateMutex = %d [%ls]", static_cast<int>(GetLastError()), name);
        return QRMERROR_STM_MUTEX;
    }
    WaitForSingleObject(m_hMutex.get(), INFINITE);
    m_hMapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(int32_t),
                                        QRMSTMCounterMappingName(m_strPrinterName).c_str()));
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!m_hMapping) {
        ZUL_LOG_W(1, L"Error : CreateFileMapping = %d [%ls]", static_cast<int>(GetLastError()), name);
        ReleaseMutex(m_hMutex.get());
        m_hMutex.reset();
        return QRMERROR_STM_MAPPING;
    }
    if (!existed) {
        kv::platform::UniqueView view(MapViewOfFile(m_hMapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(int32_t)));
        if (view) {
            *view.as<int32_t>() = 0;
            ZUL_LOG_W(5, L"STM Counter Reset [%ls]", name);
        } else {
            ZUL_LOG_W(1, L"ERROR : MapViewOfFile = %d [%ls]", static_cast<int>(GetLastError()), name);
        }
    }
    ReleaseMutex(m_hMutex.get());
    return QRMERROR_NO_ERROR;
}

int CQRMSTMCounter::STMCounter(bool raise)
{
    if (!m_hMutex || !m_hMapping) return 0;
    WaitForSingleObject(m_hMutex.get(), INFINITE);
    int32_t count = 0;
    {
        kv::platform::UniqueView view(MapViewOfFile(m_hMapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(int32_t)));
        if (view) {
            int32_t& counter = *view.as<int32_t>();
            if (raise) {
                ++counter;
            } else if (counter > 0) {
                --counter;  // never below 0, whatever another process did
            }
            count = counter;
        } else {
            ZUL_LOG_W(1, L"ERROR : MapViewOfFile = %d [%ls]", static_cast<int>(GetLastError()), m_strPrinterName.c_str());
        }
    }
    ReleaseMutex(m_hMutex.get());
    ZUL_LOG_W(5, L"in_bInc = %d, Counter = %d [%ls]", raise ? 1 : 0, count, m_strPrinterName.c_str());
    return count;
}

int CQRMSTMCounter::Count()
{
    if (!m_hMutex || !m_hMapping) return 0;
    WaitForSingleObject(m_hMutex.get(), INFINITE);
    int32_t count = 0;
    {
        kv::platform::UniqueView view(MapViewOfFile(m_hMapping.get(), FILE_MAP_READ, 0, 0, sizeof(int32_t)));
        if (view) count = *view.as<int32_t>();
    }
    ReleaseMutex(m_hMutex.get());
    return count;
}

BOOL CQRMSTMCounter::SetSTMSetting(bool mayRun)
{
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    std::wstring name = m_strPrinterName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!spooler.OpenPrinter(&name[0], &printer, &defaults)) return FALSE;
    const kv::platform::SpoolerPrinter owned(spooler, printer);
    DWORD value = mayRun ? 0 : 2;
    const DWORD rc = spooler.SetPrinterDataEx(printer, L"PrinterDriverData", L"STMSetting", REG_DWORD,
                                              reinterpret_cast<LPBYTE>(&value), sizeof(value));
    return rc == ERROR_SUCCESS;
}

bool CQRMSTMCounter::Holds(uint32_t handle, Reason reason)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_holds.count({handle, reason}) != 0;
}

int CQRMSTMCounter::Hold(uint32_t handle, Reason reason)
{
    const int made = MakeSTMCounter();
    if (made != QRMERROR_NO_ERROR) return made;
    if (!SetSTMSetting(false)) {
        ZUL_LOG_W(1, L"UseStatusMonitor OFF [%ls]", m_strPrinterName.c_str());
        return QRMERROR_SET_INFORMATION;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_holds.insert({handle, reason}).second) STMCounter(true);  // once per holder
    return QRMERROR_NO_ERROR;
}

int CQRMSTMCounter::Release(uint32_t handle, Reason reason)
{
    const int made = MakeSTMCounter();
    if (made != QRMERROR_NO_ERROR) return made;
    int count;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_holds.erase({handle, reason}) == 0) return QRMERROR_NO_ERROR;  // holds nothing: another's hold stays
        count = STMCounter(false);
    }
    if (count == 0 && !SetSTMSetting(true)) {
        ZUL_LOG_W(1, L"UseStatusMonitor ON [%ls]", m_strPrinterName.c_str());
        return QRMERROR_SET_INFORMATION;
    }
    return QRMERROR_NO_ERROR;
}

int CQRMSTMCounter::Switch(uint32_t handle, uint32_t eSTM)
{
    if (eSTM > 1) return QRMERROR_PARAMETER;
    return eSTM == 1 ? Hold(handle, kApplication) : Release(handle, kApplication);
}

int CQRMSTMCounter::HoldForInitialize(uint32_t handle) { return Hold(handle, kInitialize); }

int CQRMSTMCounter::ReleaseHandle(uint32_t handle)
{
    const int application = Release(handle, kApplication);
    const int initialize = Release(handle, kInitialize);
    return application != QRMERROR_NO_ERROR ? application : initialize;
}
