#include "platform/printer_notify.h"

#ifdef _WIN32
#include <winspool.h>

#include "platform/emulated_forms.h"

#include <atomic>

namespace kv::platform {

namespace {

class FormsWatch : public PrinterChangeWatch {
public:
    FormsWatch(const KvPlatformForms& forms, HANDLE h) : m_f(forms), m_handle(h) {}
    ~FormsWatch() override { m_f.FindClosePrinterChangeNotification(m_handle); }
    HANDLE Handle() const override { return m_handle; }
    bool Next(DWORD* changes) override {
        DWORD c = 0;
        BOOL ok = m_f.FindNextPrinterChangeNotification(m_handle, &c, nullptr, nullptr);
        if (changes) *changes = c;
        return ok != FALSE;
    }
    bool Next(DWORD* changes, std::vector<PrinterJobItem>& items) override {
        items.clear();
        DWORD c = 0;
        PPRINTER_NOTIFY_INFO info = nullptr;
        BOOL ok = m_f.FindNextPrinterChangeNotification(m_handle, &c, nullptr, reinterpret_cast<LPVOID*>(&info));
        if (changes) *changes = c;
        if (info != nullptr) {
            for (DWORD i = 0; i < info->Count; ++i) {
                const PRINTER_NOTIFY_INFO_DATA& d = info->aData[i];
                if (d.Type != JOB_NOTIFY_TYPE) continue;
                PrinterJobItem* item = nullptr;
                for (auto& existing : items) {
                    if (existing.jobId == d.Id) item = &existing;
                }
                if (item == nullptr) {
                    items.push_back({});
                    item = &items.back();
                    item->jobId = d.Id;
                }
                switch (d.Field) {
                case JOB_NOTIFY_FIELD_STATUS:
                    item->hasStatus = true;
                    item->status = d.NotifyData.adwData[0];
                    break;
                case JOB_NOTIFY_FIELD_DOCUMENT:
                    item->hasDocument = true;
                    if (d.NotifyData.Data.pBuf != nullptr) {
                        const auto* text = static_cast<const wchar_t*>(d.NotifyData.Data.pBuf);
                        size_t n = d.NotifyData.Data.cbBuf / sizeof(wchar_t);
                        while (n > 0 && text[n - 1] == L'\0') --n;
                        item->document.assign(text, n);
                    }
                    break;
                case JOB_NOTIFY_FIELD_TOTAL_BYTES:
                    item->hasTotalBytes = true;
                    item->totalBytes = d.NotifyData.adwData[0];
                    break;
                default:
                    break;
                }
            }
            m_f.FreePrinterNotifyInfo(info);
        }
        return ok != FALSE;
    }

private:
    // Closed through the forms that made it (an emulated watch is not the spooler's).
    const KvPlatformForms& m_f;
    HANDLE m_handle;
};

class FormsNotifier : public PrinterChangeNotifier {
public:
    explicit FormsNotifier(bool emulated) : m_emulated(emulated) {}
    std::unique_ptr<PrinterChangeWatch> Watch(HANDLE printer, DWORD filter) override {
        const KvPlatformForms& forms = m_emulated ? CurrentForms() : SystemForms();
        WORD fields[] = {JOB_NOTIFY_FIELD_STATUS, JOB_NOTIFY_FIELD_DOCUMENT, JOB_NOTIFY_FIELD_TOTAL_BYTES};
        PRINTER_NOTIFY_OPTIONS_TYPE type{};
        type.Type = JOB_NOTIFY_TYPE;
        type.Count = 3;
        type.pFields = fields;
        PRINTER_NOTIFY_OPTIONS options{};
        options.Version = 2;
        options.Count = 1;
        options.pTypes = &type;
        const bool jobs = (filter & PRINTER_CHANGE_JOB) != 0;
        HANDLE h = forms.FindFirstPrinterChangeNotification(printer, filter, 0, jobs ? &options : nullptr);
        if (h == INVALID_HANDLE_VALUE || h == nullptr) return nullptr;
        return std::make_unique<FormsWatch>(forms, h);
    }

private:
    bool m_emulated;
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
    static FormsNotifier notifier(false);
    return notifier;
}

PrinterChangeNotifier& EmulatedPrinterChangeNotifier() {
    static FormsNotifier notifier(true);
    return notifier;
}

PrinterChangeNotifier& CurrentPrinterChangeNotifier() {
    PrinterChangeNotifier* n = g_current.load();
    if (n != nullptr) return *n;
    if (EmulatedForms() != nullptr) return EmulatedPrinterChangeNotifier();
    return SystemPrinterChangeNotifier();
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
