// The USB device-list seam: which device interfaces of a class are present. Production code
// enumerates them with SetupAPI; tests (and the printer emulator) install a list of their own,
// since Wine lists no USB printers.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace kv::platform {

struct UsbDeviceInterface {
    std::wstring devicePath;   // the interface's device path ("\\?\usb#vid_...#...#{guid}")
    std::wstring hardwareId;   // first hardware id of the device ("USB\VID_xxxx&PID_xxxx...")
    std::wstring serialNumber; // the instance part of the path, when the device reports one
    std::wstring instanceId{}; // the device instance id ("USB\VID_xxxx&PID_xxxx\SERIAL"), as the
                               // system keeps it (the path's letters are folded to lower case)
};

class UsbDeviceList {
public:
    virtual ~UsbDeviceList() = default;
    // Present interfaces of the class; false when the enumeration itself failed.
    virtual bool Enumerate(const GUID& interfaceClass, std::vector<UsbDeviceInterface>& out) = 0;
};

UsbDeviceList& SystemUsbDeviceList();
// One a test installed, else the emulated platform's when its module is loaded, else SetupAPI.
UsbDeviceList& CurrentUsbDeviceList();

class ScopedUsbDeviceList {
public:
    explicit ScopedUsbDeviceList(UsbDeviceList& list);
    ~ScopedUsbDeviceList();
    ScopedUsbDeviceList(const ScopedUsbDeviceList&) = delete;
    ScopedUsbDeviceList& operator=(const ScopedUsbDeviceList&) = delete;

private:
    UsbDeviceList* m_previous;
};

// Test form: a list that tests fill and change; every class sees the same devices unless a
// device is added for one class only.
class FakeUsbDeviceList : public UsbDeviceList {
public:
    bool Enumerate(const GUID& interfaceClass, std::vector<UsbDeviceInterface>& out) override;
    void Add(const UsbDeviceInterface& device);
    void Add(const GUID& interfaceClass, const UsbDeviceInterface& device);
    void Remove(const std::wstring& devicePath);
    void Clear();
    void SetFailing(bool failing);

private:
    struct Entry {
        bool anyClass;
        GUID interfaceClass;
        UsbDeviceInterface device;
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries;
    bool m_failing = false;
};

}  // namespace kv::platform
#endif
