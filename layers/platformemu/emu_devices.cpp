// The emulated platform's USB device list: the devices a test plugs (a KV470 printer by its
// queue, vendor, product and serial number) in the shared state, the list the USB seam reads,
// and the device-change messages every plug and unplug sends. A printer's device and the
// emulated printer behind its queue are one machine: unplugging the device takes the printer
// off its cable, so the printer's library no longer reaches it either, and plugging it in
// again brings it back.
#include "layers/platformemu/emu_devices.h"

#include "layers/platformemu/emu_shared.h"
#include "layers/platformemu/emu_spooler_state.h"
#include "layers/printer/kv470emu_control.h"

#include <dbt.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace kvpe {

namespace {

const GUID kUsbPrintClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// Device-change messages: every top-level window hears that the device nodes changed; the
// windows of this process also get the arrival or removal of the interface itself (its record
// cannot cross to other processes through a broadcast).
void AnnounceDevice(const KvUsbDeviceRecord& device, bool arrived)
{
    PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    std::vector<BYTE> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + sizeof(device.devicePath));
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    b->dbcc_size = static_cast<DWORD>(buffer.size());
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = device.interfaceClass;
    lstrcpynW(b->dbcc_name, device.devicePath, static_cast<int>(sizeof(device.devicePath) / sizeof(WCHAR)));
    struct Context {
        WPARAM event;
        LPARAM data;
    } context{arrived ? static_cast<WPARAM>(DBT_DEVICEARRIVAL) : static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE),
              reinterpret_cast<LPARAM>(b)};
    struct Each {
        static BOOL CALLBACK Window(HWND window, LPARAM param)
        {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId()) {
                const auto* c = reinterpret_cast<const Context*>(param);
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(window, WM_DEVICECHANGE, c->event, c->data, SMTO_ABORTIFHUNG, 2000, &ignored);
            }
            return TRUE;
        }
    };
    EnumWindows(Each::Window, reinterpret_cast<LPARAM>(&context));
}

// The emulated printer of a printer's device goes on or off its cable with the device.
void ConnectPrinter(const KvUsbDeviceRecord& device, bool connected)
{
    if (device.printerName[0] == L'\0') return;
    KvEmuSetConnected(Narrow(device.printerName).c_str(), connected ? 1 : 0);
}

}  // namespace

BOOL WINAPI EmuEnumUsbInterfaces(const GUID* interfaceClass, KvUsbDeviceRecord* out, DWORD capacity, DWORD* count)
{
    if (interfaceClass == nullptr || count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    DWORD n = 0;
    for (DWORD i = 0; i < s->deviceCount; ++i) {
        const KvUsbDeviceRecord& d = s->devices[i];
        if (!IsEqualGUID(d.interfaceClass, GUID_NULL) && !IsEqualGUID(d.interfaceClass, *interfaceClass)) continue;
        if (out != nullptr && n < capacity) out[n] = d;
        ++n;
    }
    *count = n;
    if (n > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

int KvPePlugDevice(const KvUsbDeviceRecord* device)
{
    if (device == nullptr || device->devicePath[0] == L'\0') return KVPE_BAD_ARGUMENT;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        DWORD i = 0;
        while (i < s->deviceCount && lstrcmpiW(s->devices[i].devicePath, device->devicePath) != 0) ++i;
        if (i == s->deviceCount) {
            if (s->deviceCount >= kMaxDevices) return KVPE_FULL;
            ++s->deviceCount;
        }
        s->devices[i] = *device;
    }
    ConnectPrinter(*device, true);
    AnnounceDevice(*device, true);
    return KVPE_OK;
}

int KvPePlugPrinter(const WCHAR* printer, WORD vendorId, WORD productId, const WCHAR* serial)
{
    if (printer == nullptr || serial == nullptr || serial[0] == L'\0') return KVPE_BAD_ARGUMENT;
    KvUsbDeviceRecord d{};
    d.interfaceClass = kUsbPrintClass;
    swprintf(d.devicePath, 260, L"\\\\?\\usb#vid_%04x&pid_%04x#%ls#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", vendorId,
             productId, serial);
    swprintf(d.hardwareId, 128, L"USB\\VID_%04X&PID_%04X", vendorId, productId);
    lstrcpynW(d.serialNumber, serial, 64);
    swprintf(d.instanceId, 192, L"USB\\VID_%04X&PID_%04X\\%ls", vendorId, productId, serial);
    lstrcpynW(d.printerName, printer, 128);
    return KvPePlugDevice(&d);
}

int KvPeUnplug(const WCHAR* devicePathOrPrinter)
{
    if (devicePathOrPrinter == nullptr) return KVPE_BAD_ARGUMENT;
    std::vector<KvUsbDeviceRecord> gone;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        for (DWORD i = 0; i < s->deviceCount;) {
            const KvUsbDeviceRecord& d = s->devices[i];
            if (lstrcmpiW(d.devicePath, devicePathOrPrinter) == 0 || lstrcmpiW(d.printerName, devicePathOrPrinter) == 0) {
                gone.push_back(d);
                std::memmove(&s->devices[i], &s->devices[i + 1], (s->deviceCount - i - 1) * sizeof(KvUsbDeviceRecord));
                --s->deviceCount;
            } else {
                ++i;
            }
        }
    }
    for (const auto& d : gone) {
        ConnectPrinter(d, false);
        AnnounceDevice(d, false);
    }
    return gone.empty() ? KVPE_NOT_FOUND : KVPE_OK;
}

DWORD KvPeDeviceCount(void)
{
    SharedAccess access;
    return access.state() ? access.state()->deviceCount : 0;
}

}  // extern "C"
