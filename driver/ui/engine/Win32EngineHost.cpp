#include "driver/ui/engine/Win32EngineHost.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace kv::driverui {

namespace {
std::wstring W(const Text& t) { return std::wstring(t.begin(), t.end()); }
Text T(const wchar_t* w) {
    Text t;
    if (w)
        while (*w) t.push_back(static_cast<char16_t>(*w++));
    return t;
}
}  // namespace

bool Win32EngineHost::GetPrinterInfo(PrinterHandle printer, PrinterInfo& info) {
    DWORD needed = 0;
    GetPrinterW(static_cast<HANDLE>(printer), 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(static_cast<HANDLE>(printer), 2, buffer.data(), needed, &needed)) return false;
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    info.printerName = T(p2->pPrinterName);
    info.driverName = T(p2->pDriverName);
    info.devMode.clear();
    if (p2->pDevMode) {
        const auto* dm = reinterpret_cast<const std::uint8_t*>(p2->pDevMode);
        const std::size_t size = std::size_t(p2->pDevMode->dmSize) + p2->pDevMode->dmDriverExtra;
        // The spooler's copy lies inside the buffer it filled: never read past it.
        const std::size_t room = buffer.data() + buffer.size() - dm;
        if (dm >= buffer.data() && dm < buffer.data() + buffer.size()) info.devMode.assign(dm, dm + (size < room ? size : room));
    }
    return true;
}

long Win32EngineHost::ReadPrinterData(PrinterHandle printer, const Text& value, std::uint32_t& type,
                                     std::vector<std::uint8_t>& data) {
    std::wstring name = W(value);
    DWORD t = 0, needed = 0;
    DWORD rc = GetPrinterDataW(static_cast<HANDLE>(printer), name.data(), &t, nullptr, 0, &needed);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return static_cast<long>(rc);
    data.assign(needed, 0);
    rc = GetPrinterDataW(static_cast<HANDLE>(printer), name.data(), &t, data.data(), needed, &needed);
    if (rc != ERROR_SUCCESS) return static_cast<long>(rc);
    data.resize(needed);
    type = t;
    return 0;
}

long Win32EngineHost::WritePrinterData(PrinterHandle printer, const Text& value, std::uint32_t type,
                                     const std::uint8_t* data, std::size_t size) {
    std::wstring name = W(value);
    return static_cast<long>(SetPrinterDataW(static_cast<HANDLE>(printer), name.data(), type,
                                             const_cast<LPBYTE>(data), static_cast<DWORD>(size)));
}

bool Win32EngineHost::WritePrinterDevMode(const Text& printerName, const std::uint8_t* devMode, std::size_t size) {
    std::wstring name = W(printerName);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!devMode || !OpenPrinterW(name.data(), &h, &defaults)) return false;
    bool ok = false;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    if (needed) {
        std::vector<BYTE> buffer(needed);
        std::vector<std::uint8_t> copy(devMode, devMode + size);
        if (GetPrinterW(h, 2, buffer.data(), needed, &needed)) {
            auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
            p2->pDevMode = reinterpret_cast<DEVMODEW*>(copy.data());
            p2->pSecurityDescriptor = nullptr;  // the security stays as it is
            ok = SetPrinterW(h, 2, buffer.data(), 0) != 0;
        }
    }
    ClosePrinter(h);
    return ok;
}

bool Win32EngineHost::LoadResourceData(const Text& module, std::uint32_t type, std::uint32_t id,
                                       std::vector<std::uint8_t>& data) {
    const std::wstring path = W(module);
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return false;
    bool ok = false;
    if (HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type))) {
        const DWORD size = SizeofResource(m, r);
        HGLOBAL g = LoadResource(m, r);
        const void* p = g ? LockResource(g) : nullptr;
        if (p && size) {
            data.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size);
            ok = true;
        }
    }
    FreeLibrary(m);
    return ok;
}

Text Win32EngineHost::TempDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return Text();
    return T(buffer);
}

bool Win32EngineHost::ReadLocaleInfo(bool, std::uint32_t item, Text& value) {
    wchar_t buffer[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, item, buffer, 16) == 0) return false;
    value = T(buffer);
    return true;
}

std::size_t Win32EngineHost::AnsiByteCount(const char16_t* text, std::size_t count) {
    if (!text || count == 0 || count > 0x7FFFFFFF) return 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), static_cast<int>(count), nullptr, 0,
                                      nullptr, nullptr);
    return n > 0 ? static_cast<std::size_t>(n) : count;
}

IEngineHost& SystemEngineHost() {
    static Win32EngineHost host;
    return host;
}

}  // namespace kv::driverui
