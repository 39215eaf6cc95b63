#include "driver/ui/system/DeviceIdSources.h"

#include <windows.h>
#include <bidispl.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/SnmpDeviceId.h"
#include "driver/ui/system/WinSnmpSession.h"
#include "platform/handles.h"
#include "platform/spooler.h"

namespace kv::driversystem {

namespace {

// The spooler's bidirectional interface (bidispl.h declares the identities without values).
constexpr CLSID kClsidBidiSpl = {0x2A614240, 0xA4C5, 0x4C33, {0xBD, 0x87, 0x1B, 0xC7, 0x09, 0x33, 0x16, 0x39}};
constexpr IID kIidBidiSpl = {0xD580DC0E, 0xDE39, 0x4649, {0xBA, 0xA8, 0xBF, 0x0B, 0x85, 0xA0, 0x3A, 0x97}};
constexpr CLSID kClsidBidiRequest = {0xB9162A23, 0x45F9, 0x47CC, {0x80, 0xF5, 0xFE, 0x0F, 0xE9, 0xB9, 0xE1, 0xA2}};
constexpr IID kIidBidiRequest = {0x8F348BD7, 0x4B47, 0x4755, {0x8A, 0x9D, 0x0F, 0x42, 0x2D, 0xF3, 0xDC, 0x89}};
constexpr DWORD kBidiAccessAdministrator = 0x1;
constexpr DWORD kBidiAccessUser = 0x2;
constexpr DWORD kBidiNull = 0, kBidiString = 4, kBidiText = 5, kBidiBlob = 7;

template <class T>
struct ComRelease {
    void operator()(T* p) const {
        if (p) p->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

bool CopyOut(const std::wstring& text, char16_t* buffer, std::size_t capacity) {
    if (text.empty() || text.size() >= capacity) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

std::wstring FromAnsi(const char* text, int length) {
    const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, wide.data(), n);
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    return wide;
}

// One schema's answer: 1 a device id, 0 no entry (go on), -1 an answer of another type (stop).
int AskSchema(IBidiSpl& bidi, IBidiRequest& request, const wchar_t* schema, std::wstring& id) {
    if (FAILED(request.SetSchema(schema)) || FAILED(request.SetInputData(kBidiNull, nullptr, 0)) ||
        FAILED(bidi.SendRecv(L"Get", &request))) {
        return 0;
    }
    DWORD count = 0;
    if (FAILED(request.GetEnumCount(&count)) || count == 0) return 0;
    LPWSTR name = nullptr;
    DWORD type = 0;
    BYTE* data = nullptr;
    ULONG size = 0;
    if (FAILED(request.GetOutputData(0, &name, &type, &data, &size))) return 0;
    int result = -1;
    if ((type == kBidiString || type == kBidiText) && data) {
        id.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
        while (!id.empty() && id.back() == L'\0') id.pop_back();
        result = 1;
    } else if (type == kBidiBlob && data) {
        id = FromAnsi(reinterpret_cast<const char*>(data), static_cast<int>(size));
        result = 1;
    }
    CoTaskMemFree(name);
    CoTaskMemFree(data);
    return result;
}

}  // namespace

DriverDeviceIdSource::~DriverDeviceIdSource() {
    if (m_comInitialized) CoUninitialize();
}

bool DriverDeviceIdSource::Initialize(const modeldata::Text& printer) {
    if (printer.empty()) return false;
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return false;
    m_comInitialized = SUCCEEDED(hr);
    m_printer.assign(printer.begin(), printer.end());
    if (m_printer.size() >= driverui::kDeviceIdChars) m_printer.resize(driverui::kDeviceIdChars - 1);
    return true;
}

bool DriverDeviceIdSource::GetDeviceIdByBidi(char16_t* buffer, std::size_t capacity) {
    IBidiSpl* raw = nullptr;
    if (FAILED(CoCreateInstance(kClsidBidiSpl, nullptr, CLSCTX_INPROC_SERVER, kIidBidiSpl, reinterpret_cast<void**>(&raw))))
        return false;
    ComPtr<IBidiSpl> bidi(raw);
    HRESULT bound = bidi->BindDevice(m_printer.c_str(), kBidiAccessAdministrator);
    if (bound == E_ACCESSDENIED) bound = bidi->BindDevice(m_printer.c_str(), kBidiAccessUser);
    if (FAILED(bound)) return false;
    IBidiRequest* rawRequest = nullptr;
    bool found = false;
    if (SUCCEEDED(CoCreateInstance(kClsidBidiRequest, nullptr, CLSCTX_INPROC_SERVER, kIidBidiRequest,
                                   reinterpret_cast<void**>(&rawRequest)))) {
        ComPtr<IBidiRequest> request(rawRequest);
        static const wchar_t* const kSchemas[] = {L"\\Printer.NORDA_SCHEMA:GetDeviceID",
                                                  L"\\Printer.DeviceInfo:IEEE1284DeviceId",
                                                  L"\\Printer.NORDASCHEMA.PrinterMetaData.DeviceID1:DeviceID"};
        for (const wchar_t* schema : kSchemas) {
            std::wstring id;
            const int answer = AskSchema(*bidi, *request, schema, id);
            if (answer == 1) found = CopyOut(id, buffer, capacity);
            if (answer != 0) break;
        }
    }
    bidi->UnbindDevice();
    return found;
}

bool DriverDeviceIdSource::GetDeviceIdBySnmp(char16_t* buffer, std::size_t capacity) {
    platform::SpoolerPrinter printer(m_printer.c_str(), PRINTER_ACCESS_USE);
    if (!printer) return false;
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer.get(), 2, info.data(), needed, &needed)) return false;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!p2->pPortName || !*p2->pPortName) return false;
    const int n = WideCharToMultiByte(CP_ACP, 0, p2->pPortName, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return false;
    std::string port(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, p2->pPortName, -1, port.data(), n, nullptr, nullptr);
    port.resize(static_cast<std::size_t>(n - 1));
    // The device-id object is a setting of the driver information ("DeviceIdOid"), with a default.
    std::string oid = kDefaultDeviceIdOid;
    if (std::unique_ptr<driverui::CData> data = MakeSettings(printer.get(), nullptr, false)) {
        const driverui::Text fallback(oid.begin(), oid.end());
        const driverui::Text value = data->GetDriverInfoString(driverui::Text(u"User Mode Printer Driver Information"),
                                                               driverui::Text(u"DeviceIdOid"), &fallback, nullptr);
        if (!value.empty() && value.size() < 128) oid.assign(value.begin(), value.end());
    }
    std::string address;
    if (GetPortAddress(port, address, m_printer) != 0 || address.empty()) return false;
    std::unique_ptr<ISnmpSession> session = MakeWinSnmpSession();
    std::string id;
    if (!SnmpDeviceId(*session, address, oid, id)) return false;
    return CopyOut(FromAnsi(id.c_str(), -1), buffer, capacity);
}

bool DriverDeviceIdSource::GetDeviceIdByStm(char16_t* buffer, std::size_t capacity) {
    // The status module as the status-monitor information module names it (installed: 3 or 4).
    platform::SpoolerPrinter printer(m_printer.c_str(), PRINTER_ACCESS_USE);
    if (!printer) return false;
    std::unique_ptr<driverui::CData> data = MakeSettings(printer.get(), nullptr, false);
    if (!data) return false;
    char16_t path[MAX_PATH] = {};
    const int answer = data->BuildUtilityCommandLine(path, MAX_PATH, 6, nullptr);
    data.reset();
    if ((answer != 3 && answer != 4) || path[0] == 0) return false;
    platform::UniqueModule module(LoadLibraryW(reinterpret_cast<const wchar_t*>(path)));
    if (!module) return false;
    using DeviceIdFn = BOOL(WINAPI*)(const wchar_t*, char*, DWORD*);
    auto getDeviceId = reinterpret_cast<DeviceIdFn>(GetProcAddress(module.get(), "PrGetDeviceID"));
    if (!getDeviceId) return false;
    DWORD size = 0;
    if (!getDeviceId(m_printer.c_str(), nullptr, &size) || size == 0 || size >= capacity) return false;
    std::vector<char> ansi(size + 1, '\0');
    if (!getDeviceId(m_printer.c_str(), ansi.data(), &size)) return false;
    return CopyOut(FromAnsi(ansi.data(), -1), buffer, capacity);
}

std::unique_ptr<driverui::IDeviceIdSource> DriverEngineHost::CreateDeviceIdSource() {
    return std::make_unique<DriverDeviceIdSource>();
}

driverui::IEngineHost& TheDriverEngineHost() {
    static DriverEngineHost host;
    return host;
}

}  // namespace kv::driversystem
