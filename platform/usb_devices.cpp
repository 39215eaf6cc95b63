#include "platform/usb_devices.h"

#include "platform/emulated_forms.h"

#ifdef _WIN32
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kv::platform {

namespace {

struct DevInfoList {
    HDEVINFO handle;
    explicit DevInfoList(HDEVINFO h) : handle(h) {}
    ~DevInfoList() {
        if (handle != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(handle);
    }
    DevInfoList(const DevInfoList&) = delete;
    DevInfoList& operator=(const DevInfoList&) = delete;
};

std::wstring InstancePart(const std::wstring& path) {
    // \\?\usb#vid_xxxx&pid_xxxx#SERIAL#{guid}: the third '#'-separated field.
    size_t first = path.find(L'#');
    if (first == std::wstring::npos) return {};
    size_t second = path.find(L'#', first + 1);
    if (second == std::wstring::npos) return {};
    size_t third = path.find(L'#', second + 1);
    return path.substr(second + 1, third == std::wstring::npos ? std::wstring::npos : third - second - 1);
}

class SetupApiUsbDeviceList : public UsbDeviceList {
public:
    bool Enumerate(const GUID& interfaceClass, std::vector<UsbDeviceInterface>& out) override {
        out.clear();
        DevInfoList list(SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
        if (list.handle == INVALID_HANDLE_VALUE) return false;
        for (DWORD index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA data{};
            data.cbSize = sizeof(data);
            if (!SetupDiEnumDeviceInterfaces(list.handle, nullptr, &interfaceClass, index, &data)) break;
            DWORD needed = 0;
            SetupDiGetDeviceInterfaceDetailW(list.handle, &data, nullptr, 0, &needed, nullptr);
            if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
            std::vector<unsigned char> buffer(needed);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            SP_DEVINFO_DATA devinfo{};
            devinfo.cbSize = sizeof(devinfo);
            if (!SetupDiGetDeviceInterfaceDetailW(list.handle, &data, detail, needed, nullptr, &devinfo)) continue;
            UsbDeviceInterface device;
            device.devicePath = detail->DevicePath;
            device.serialNumber = InstancePart(device.devicePath);
            wchar_t ids[1024] = {};
            if (SetupDiGetDeviceRegistryPropertyW(list.handle, &devinfo, SPDRP_HARDWAREID, nullptr,
                                                  reinterpret_cast<BYTE*>(ids), sizeof(ids) - sizeof(wchar_t), nullptr))
                device.hardwareId = ids;  // the first string of the multi-string
            wchar_t instance[512] = {};
            if (SetupDiGetDeviceInstanceIdW(list.handle, &devinfo, instance, 511, nullptr))
                device.instanceId = instance;
            out.push_back(std::move(device));
        }
        return true;
    }
};

// The emulated platform's device list.
class FormsUsbDeviceList : public UsbDeviceList {
public:
    bool Enumerate(const GUID& interfaceClass, std::vector<UsbDeviceInterface>& out) override {
        out.clear();
        const KvPlatformForms& forms = CurrentForms();
        std::vector<KvUsbDeviceRecord> records(8);
        for (;;) {
            DWORD count = 0;
            if (forms.EnumUsbInterfaces(&interfaceClass, records.data(), static_cast<DWORD>(records.size()), &count)) {
                records.resize(count);
                break;
            }
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || count <= records.size()) return false;
            records.resize(count);
        }
        for (const auto& r : records) {
            out.push_back({r.devicePath, r.hardwareId, r.serialNumber, r.instanceId});
        }
        return true;
    }
};

std::atomic<UsbDeviceList*> g_current{nullptr};

}  // namespace

UsbDeviceList& SystemUsbDeviceList() {
    static SetupApiUsbDeviceList list;
    return list;
}

UsbDeviceList& CurrentUsbDeviceList() {
    UsbDeviceList* l = g_current.load();
    if (l != nullptr) return *l;
    if (EmulatedForms() != nullptr) {
        static FormsUsbDeviceList emulated;
        return emulated;
    }
    return SystemUsbDeviceList();
}

ScopedUsbDeviceList::ScopedUsbDeviceList(UsbDeviceList& list) : m_previous(g_current.exchange(&list)) {}
ScopedUsbDeviceList::~ScopedUsbDeviceList() { g_current.store(m_previous); }

bool FakeUsbDeviceList::Enumerate(const GUID& interfaceClass, std::vector<UsbDeviceInterface>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    out.clear();
    if (m_failing) return false;
    for (const auto& e : m_entries)
        if (e.anyClass || IsEqualGUID(e.interfaceClass, interfaceClass)) out.push_back(e.device);
    return true;
}

void FakeUsbDeviceList::Add(const UsbDeviceInterface& device) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back({true, GUID{}, device});
}

void FakeUsbDeviceList::Add(const GUID& interfaceClass, const UsbDeviceInterface& device) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back({false, interfaceClass, device});
}

void FakeUsbDeviceList::Remove(const std::wstring& devicePath) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.device.devicePath == devicePath; }),
                    m_entries.end());
}

void FakeUsbDeviceList::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
}

void FakeUsbDeviceList::SetFailing(bool failing) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_failing = failing;
}

}  // namespace kv::platform
#endif
