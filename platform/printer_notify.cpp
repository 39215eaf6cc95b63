#include "platform/printer_notify.h"

#ifdef _WIN32
#include <winspool.h>

#include <atomic>

namespace kv::platform {

namespace {

class SpoolerWatch : public PrinterChangeWatch {
public:
    explicit SpoolerWatch(UniquePrinterChangeNotification h) : m_handle(std::move(h)) {}
    HANDLE Handle() const override { return m_handle.get(); }
    bool Next(DWORD* changes) override {
        DWORD c = 0;
        BOOL ok = FindNextPrinterChangeNotification(m_handle.get(), &c, nullptr, nullptr);
        if (changes) *changes = c;
        return ok != FALSE;
    }

private:
    UniquePrinterChangeNotification m_handle;
};

class SpoolerNotifier : public PrinterChangeNotifier {
public:
    std::unique_ptr<PrinterChangeWatch> Watch(HANDLE printer, DWORD filter) override {
        UniquePrinterChangeNotification h(FindFirstPrinterChangeNotification(printer, filter, 0, nullptr));
        if (!h) return nullptr;
        return std::make_unique<SpoolerWatch>(std::move(h));
    }
};

std::atomic<PrinterChangeNotifier*> g_current{nullptr};

}  // namespace

class FakeWatch : public PrinterChangeWatch {
public:
    explicit FakeWatch(FakePrinterChangeNotifier& owner) : m_owner(owner) { ++m_owner.m_watches; }
    ~FakeWatch() override { --m_owner.m_watches; }
    HANDLE Handle() const override { return m_owner.m_event.get(); }
    bool Next(DWORD* changes) override {
        LONG c = InterlockedExchange(&m_owner.m_changes, 0);
        if (changes) *changes = static_cast<DWORD>(c);
        return true;
    }

private:
    FakePrinterChangeNotifier& m_owner;
};

PrinterChangeNotifier& SystemPrinterChangeNotifier() {
    static SpoolerNotifier notifier;
    return notifier;
}

PrinterChangeNotifier& CurrentPrinterChangeNotifier() {
    PrinterChangeNotifier* n = g_current.load();
    return n ? *n : SystemPrinterChangeNotifier();
}

ScopedPrinterChangeNotifier::ScopedPrinterChangeNotifier(PrinterChangeNotifier& notifier)
    : m_previous(g_current.exchange(&notifier)) {}
ScopedPrinterChangeNotifier::~ScopedPrinterChangeNotifier() { g_current.store(m_previous); }

FakePrinterChangeNotifier::FakePrinterChangeNotifier() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
FakePrinterChangeNotifier::~FakePrinterChangeNotifier() = default;

std::unique_ptr<PrinterChangeWatch> FakePrinterChangeNotifier::Watch(HANDLE, DWORD) {
    return std::make_unique<FakeWatch>(*this);
}

void FakePrinterChangeNotifier::Notify(DWORD changes) {
    InterlockedOr(&m_changes, static_cast<LONG>(changes));
    SetEvent(m_event.get());
}

}  // namespace kv::platform
#endif
