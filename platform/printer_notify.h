// The printer change-notification seam. Wine's FindFirstPrinterChangeNotification fails, so code
// that waits for spooler changes takes its notifications from here: production code gets the
// spooler's own notification handle; tests get an event they signal themselves.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include "platform/handles.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::platform {

// A job item of a change notification: the job and the fields the notification carried.
struct PrinterJobItem {
    DWORD jobId = 0;
    bool hasStatus = false;
    DWORD status = 0;          // JOB_STATUS_* bits
    bool hasDocument = false;
    std::wstring document;
    bool hasTotalBytes = false;
    DWORD totalBytes = 0;      // bytes spooled so far
};

// One registration for changes of a printer; the handle is waitable.
class PrinterChangeWatch {
public:
    virtual ~PrinterChangeWatch() = default;
    virtual HANDLE Handle() const = 0;
    // Re-arms the watch after the handle was signalled; the changes seen (PRINTER_CHANGE_*).
    virtual bool Next(DWORD* changes) = 0;
    // As Next, and the job items the notification carried (status, document name, total
    // bytes), for watches made with job fields; a form without items gives none.
    virtual bool Next(DWORD* changes, std::vector<PrinterJobItem>& items) {
        items.clear();
        return Next(changes);
    }
};

class PrinterChangeNotifier {
public:
    virtual ~PrinterChangeNotifier() = default;
    // Null when the platform cannot watch the printer (the caller polls instead).
    virtual std::unique_ptr<PrinterChangeWatch> Watch(HANDLE printer, DWORD filter) = 0;
};

PrinterChangeNotifier& SystemPrinterChangeNotifier();
// One a test installed, else the emulated platform's when its module is loaded, else the
// spooler's (which Wine does not serve).
PrinterChangeNotifier& CurrentPrinterChangeNotifier();

// The same notifications through a forms record, with the job fields status, document and
// total bytes requested when the filter names job changes.
PrinterChangeNotifier& EmulatedPrinterChangeNotifier();

class ScopedPrinterChangeNotifier {
public:
    explicit ScopedPrinterChangeNotifier(PrinterChangeNotifier& notifier);
    ~ScopedPrinterChangeNotifier();
    ScopedPrinterChangeNotifier(const ScopedPrinterChangeNotifier&) = delete;
    ScopedPrinterChangeNotifier& operator=(const ScopedPrinterChangeNotifier&) = delete;

private:
    PrinterChangeNotifier* m_previous;
};

// Test form: every watch shares one auto-reset event; Notify signals it with the given changes.
class FakePrinterChangeNotifier : public PrinterChangeNotifier {
public:
    FakePrinterChangeNotifier();
    ~FakePrinterChangeNotifier() override;
    std::unique_ptr<PrinterChangeWatch> Watch(HANDLE printer, DWORD filter) override;
    void Notify(DWORD changes);
    int WatchCount() const { return m_watches; }

private:
    friend class FakeWatch;
    UniqueHandle m_event;
    volatile LONG m_changes = 0;
    int m_watches = 0;
};

}  // namespace kv::platform
#endif
