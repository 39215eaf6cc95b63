// The spooler seam: the printer-queue operations of the Windows spooler that machine control
// uses. The production form calls Win32; the fake keeps printers, jobs, their states and bytes
// in memory and can be made to fail, take partial writes or hang, for tests (Wine's spooler
// lacks job enumeration and change notifications).
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kv::platform {

class Spooler {
public:
    virtual ~Spooler() = default;
    virtual BOOL OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) = 0;
    virtual BOOL ClosePrinter(HANDLE printer) = 0;
    virtual DWORD StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) = 0;
    virtual BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written) = 0;
    virtual BOOL EndDocPrinter(HANDLE printer) = 0;
    virtual BOOL StartPagePrinter(HANDLE printer) = 0;
    virtual BOOL EndPagePrinter(HANDLE printer) = 0;
    virtual BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) = 0;
    virtual BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) = 0;
    virtual BOOL SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command) = 0;
    virtual BOOL EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                          LPDWORD needed, LPDWORD returned) = 0;
    virtual BOOL GetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) = 0;
    // Printer data of the queue (results are Win32 error codes, as the system's).
    virtual DWORD GetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                                   LPDWORD needed) = 0;
    virtual DWORD SetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data,
                                   DWORD size) = 0;
    // Queues and ports of the machine, and the port monitor's commands ("AddPort" on
    // ",XcvMonitor Local Port").
    virtual BOOL EnumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                              LPDWORD returned) = 0;
    // A new queue (closed with ClosePrinter of this spooler).
    virtual HANDLE AddPrinter(LPWSTR server, DWORD level, LPBYTE buffer) = 0;
    virtual BOOL DeletePrinter(HANDLE printer) = 0;
    virtual BOOL EnumPorts(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                           LPDWORD returned) = 0;
    virtual BOOL XcvData(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                         PDWORD needed, PDWORD status) = 0;
    // The calling thread's last error of this spooler's calls.
    virtual DWORD GetLastError() = 0;
    // The queue's driver information (GetPrinterDriverW): the system's in every form, since the
    // emulated platform keeps Wine's queues and drivers.
    virtual BOOL GetPrinterDriver(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                  LPDWORD needed)
    {
        return ::GetPrinterDriverW(printer, environment, level, buffer, size, needed);
    }
    // The driver's document settings of an open queue (DocumentPropertiesW: IDOK, IDCANCEL, a
    // size for mode 0, or below 0 on failure). A spooler without a driver answers -1.
    virtual LONG DocumentProperties(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                    DWORD mode)
    {
        (void)owner, (void)printer, (void)device, (void)output, (void)input, (void)mode;
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
};

Spooler& SystemSpooler();
// The spooler in force: one a test installed, else the emulated platform's when its module is
// loaded (platform/emulated_forms.h), else the system's.
Spooler& CurrentSpooler();

// A queue, the port monitor or the server, opened through a spooler and closed through the same
// one (the seam's test forms keep track of their open handles).
class SpoolerPrinter {
public:
    SpoolerPrinter() = default;
    // Opens name with the access through the spooler in force, or through the one given.
    SpoolerPrinter(const wchar_t* name, ACCESS_MASK access);
    SpoolerPrinter(Spooler& spooler, const wchar_t* name, ACCESS_MASK access);
    // Takes over a handle that spooler gave the caller (OpenPrinter with defaults of the caller's,
    // AddPrinter); null holds nothing.
    SpoolerPrinter(Spooler& spooler, HANDLE owned) noexcept : m_spooler(&spooler), m_handle(owned) {}
    ~SpoolerPrinter();
    SpoolerPrinter(SpoolerPrinter&& other) noexcept;
    SpoolerPrinter& operator=(SpoolerPrinter&& other) noexcept;
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // The spooler the handle belongs to (its calls report errors through its GetLastError); the
    // spooler in force for an owner that never opened anything.
    Spooler& spooler() const { return m_spooler ? *m_spooler : CurrentSpooler(); }
    void reset();
    // Gives the handle up without closing it.
    [[nodiscard]] HANDLE release() noexcept
    {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    Spooler* m_spooler = nullptr;
    HANDLE m_handle = nullptr;
};

class ScopedSpooler {
public:
    explicit ScopedSpooler(Spooler& spooler);
    ~ScopedSpooler();
    ScopedSpooler(const ScopedSpooler&) = delete;
    ScopedSpooler& operator=(const ScopedSpooler&) = delete;

private:
    Spooler* m_previous;
};

// In-memory spooler for tests.
class FakeSpooler : public Spooler {
public:
    enum class Op { Open, StartDoc, Write, EndDoc, StartPage, EndPage, Close, GetPrinter, SetPrinter, SetJob, EnumJobs,
                    GetJob, PrinterData, EnumPrinters, AddPrinter, DeletePrinter, EnumPorts, XcvData };

    struct Job {
        DWORD id = 0;
        std::wstring printer;
        std::wstring document;
        std::wstring datatype;
        DWORD status = 0;      // JOB_STATUS_* bits
        bool ended = false;    // EndDocPrinter was called
        int pages = 0;
        std::vector<uint8_t> bytes;
    };

    // Printers that OpenPrinter knows.
    void AddPrinter(const std::wstring& name);
    // The queue's PRINTER_INFO_2 Attributes and Status (SetPrinter level 2 stores the
    // attributes; PRINTER_CONTROL_PAUSE and _RESUME set and clear PRINTER_STATUS_PAUSED).
    void SetPrinterState(const std::wstring& name, DWORD attributes, DWORD status);
    std::pair<DWORD, DWORD> PrinterState(const std::wstring& name) const;
    // The next call of op fails with the error (count calls; 0: every call until cleared).
    void FailNext(Op op, DWORD error, int count = 1);
    void ClearFailures();
    // WritePrinter takes at most this many bytes per call (0: all).
    void SetWriteLimit(DWORD bytes);
    // Calls of op block until Release() (for tests of waits on a busy spooler).
    void HoldCalls(Op op);
    void Release();
    // Called with every written piece (for handing job bytes to an emulated printer).
    void SetWriteSink(std::function<void(const std::wstring& printer, const uint8_t* data, DWORD size)> sink);

    std::vector<Job> Jobs() const;
    size_t OpenHandles() const;
    int Calls(Op op) const;

    BOOL OpenPrinter(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) override;
    BOOL ClosePrinter(HANDLE printer) override;
    DWORD StartDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) override;
    BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written) override;
    BOOL EndDocPrinter(HANDLE printer) override;
    BOOL StartPagePrinter(HANDLE printer) override;
    BOOL EndPagePrinter(HANDLE printer) override;
    BOOL GetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override;
    BOOL SetPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) override;
    BOOL SetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command) override;
    BOOL EnumJobs(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                  LPDWORD needed, LPDWORD returned) override;
    BOOL GetJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) override;
    DWORD GetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                           LPDWORD needed) override;
    DWORD SetPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size) override;
    // AddPrinter (level 2) and DeletePrinter change the known printers; the fake keeps no
    // ports and lists nothing: EnumPrinters, EnumPorts and XcvData fail with
    // ERROR_NOT_SUPPORTED (queue registration is tested over the emulated platform).
    BOOL EnumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                      LPDWORD returned) override;
    HANDLE AddPrinter(LPWSTR server, DWORD level, LPBYTE buffer) override;
    BOOL DeletePrinter(HANDLE printer) override;
    BOOL EnumPorts(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) override;
    BOOL XcvData(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                 PDWORD needed, PDWORD status) override;
    DWORD GetLastError() override;

private:
    struct DataValue {
        DWORD type = 0;
        std::vector<uint8_t> bytes;
    };
    struct Handle {
        std::wstring printer;
        DWORD job = 0;  // the document in progress
    };
    struct Failure {
        DWORD error;
        int count;
    };
    // Takes the lock, waits while op is held, and answers a queued failure (false: fail).
    bool Enter(Op op, std::unique_lock<std::mutex>& lock);
    BOOL Fail(DWORD error);
    Handle* Find(HANDLE printer);

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    std::vector<std::wstring> m_printers;
    std::map<uintptr_t, Handle> m_handles;
    uintptr_t m_nextHandle = 0x1000;
    DWORD m_nextJob = 1;
    std::vector<Job> m_jobs;
    std::map<Op, Failure> m_failures;
    std::map<Op, int> m_calls;
    DWORD m_writeLimit = 0;
    std::map<Op, bool> m_held;
    std::function<void(const std::wstring&, const uint8_t*, DWORD)> m_sink;
    std::map<std::wstring, DataValue> m_data;  // "printer\key\value"
    std::map<std::wstring, std::pair<DWORD, DWORD>> m_states;  // attributes, status
};

}  // namespace kv::platform
#endif
