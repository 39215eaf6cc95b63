#include "driver/statusmonitor/utilities/DatReader.h"

#include "platform/handles.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <string>
#include <vector>

namespace {

constexpr const wchar_t kDriverInfoSection[] = L"User Mode Printer Driver Information";

// The two paths of a driver that locate its files.
struct DriverFiles {
    std::wstring name;
    std::wstring driverPath;
    std::wstring dataFile;
    bool ok = false;
};

DriverFiles FromInfo(const DRIVER_INFO_3W* info) {
    DriverFiles files;
    if (info == nullptr || info->pDriverPath == nullptr) return files;
    files.driverPath = info->pDriverPath;
    files.name = info->pName ? info->pName : L"";
    files.dataFile = info->pDataFile ? info->pDataFile : L"";
    files.ok = true;
    return files;
}

// The driver files of an open queue, asked through the spooler that opened it (the system's, or
// the spooler seam's test form).
DriverFiles ByHandle(kv::platform::Spooler& spooler, HANDLE printer) {
    if (printer == nullptr) return {};
    DWORD needed = 0;
    spooler.GetPrinterDriver(printer, nullptr, 3, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!spooler.GetPrinterDriver(printer, nullptr, 3, buffer.data(), needed, &needed)) return {};
    return FromInfo(reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data()));
}

DriverFiles ByHandle(HANDLE printer) { return ByHandle(kv::platform::CurrentSpooler(), printer); }

// The queue opened for use through the spooler seam.
DriverFiles ByPrinter(const wchar_t* printerName) {
    if (printerName == nullptr || printerName[0] == 0) return {};
    const kv::platform::SpoolerPrinter printer(printerName, PRINTER_ACCESS_USE);
    if (!printer) return {};
    return ByHandle(printer.spooler(), printer.get());
}

DriverFiles ByDriver(const wchar_t* driverName) {
    if (driverName == nullptr || driverName[0] == 0) return {};
    DWORD needed = 0, returned = 0;
    EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &returned);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &returned)) return {};
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (drivers[i].pName != nullptr && wcscmp(drivers[i].pName, driverName) == 0) return FromInfo(&drivers[i]);
    return {};
}

std::wstring DirectoryOf(const DriverFiles& files) {
    const size_t slash = files.driverPath.find_last_of(L'\\');
    return slash == std::wstring::npos ? files.driverPath : files.driverPath.substr(0, slash);
}

std::wstring VifPath(const DriverFiles& files) {
    if (!files.ok || files.dataFile.empty()) return L"";
    if (files.dataFile.find(L'\\') != std::wstring::npos) return files.dataFile;
    return DirectoryOf(files) + L"\\" + files.dataFile;
}

std::wstring DatPath(const DriverFiles& files) {
    const std::wstring vif = VifPath(files);
    if (vif.empty()) return L"";
    wchar_t name[65] = {};
    GetPrivateProfileStringW(kDriverInfoSection, L"SADatI", L"", name, 65, vif.c_str());
    if (name[0] == 0) return L"";
    const std::wstring directory = DirectoryOf(files);
    return directory.empty() ? std::wstring(name) : directory + L"\\" + name;
}

bool Open(const DriverFiles& files, CRegTemplate& t) {
    const std::wstring dat = DatPath(files);
    if (dat.empty()) return false;
    CTextFile file;
    if (!file.Load(dat.c_str())) return false;
    return t.Parse(file, StmTemplateEnvironment(CStmString(DirectoryOf(files).c_str())));
}

bool Empty(const wchar_t* text) { return text == nullptr || text[0] == 0; }

CStmString Lookup(const DriverFiles& files, const wchar_t* keyPath, const wchar_t* valueName) {
    CRegTemplate t;
    if (Empty(keyPath) || Empty(valueName) || !Open(files, t)) return CStmString();
    return t.GetString(keyPath, valueName);
}

int32_t LookupInt(const DriverFiles& files, const wchar_t* keyPath, const wchar_t* valueName) {
    CRegTemplate t;
    if (Empty(keyPath) || Empty(valueName) || !Open(files, t)) return -1;
    return t.GetDWORD(keyPath, valueName);
}

bool Give(const std::wstring& path, CStmString& out) {
    out = path.c_str();
    return !path.empty();
}

}  // namespace

CRegTemplateEnvironment StmTemplateEnvironment(const CStmString& driverDirectory) {
    CRegTemplateEnvironment e;
    e.driverDirectory.assign(driverDirectory.c_str(), driverDirectory.GetLength());
    std::vector<wchar_t> system(64);
    UINT n = GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    if (n >= system.size()) {
        system.resize(n + 1);
        n = GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    }
    e.systemDirectory.assign(system.data(), n < system.size() ? n : 0);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(&version)) {
#pragma GCC diagnostic pop
        e.platformId = version.dwPlatformId;
        e.majorVersion = version.dwMajorVersion;
        e.minorVersion = version.dwMinorVersion;
    }
    e.build64 = sizeof(void*) == 8;
    return e;
}

CStmString CDatReader::GetPrivateRegString(const wchar_t* p, const wchar_t* k, const wchar_t* v) {
    return Empty(p) ? CStmString() : Lookup(ByPrinter(p), k, v);
}
int32_t CDatReader::GetPrivateRegInt(const wchar_t* p, const wchar_t* k, const wchar_t* v) {
    return Empty(p) ? -1 : LookupInt(ByPrinter(p), k, v);
}
CStmString CDatReader::GetPrivateRegStringByDriver(const wchar_t* d, const wchar_t* k, const wchar_t* v) {
    return Empty(d) ? CStmString() : Lookup(ByDriver(d), k, v);
}
int32_t CDatReader::GetPrivateRegIntByDriver(const wchar_t* d, const wchar_t* k, const wchar_t* v) {
    return Empty(d) ? -1 : LookupInt(ByDriver(d), k, v);
}
CStmString CDatReader::GetPrivateRegStringByHandle(HANDLE h, const wchar_t*, const wchar_t* k, const wchar_t* v) {
    return h == nullptr ? CStmString() : Lookup(ByHandle(h), k, v);
}
int32_t CDatReader::GetPrivateRegIntByHandle(HANDLE h, const wchar_t*, const wchar_t* k, const wchar_t* v) {
    return h == nullptr ? -1 : LookupInt(ByHandle(h), k, v);
}

bool CDatReader::GetVifPathByPrinter(const wchar_t* p, CStmString& out) { return Give(VifPath(ByPrinter(p)), out); }
bool CDatReader::GetVifPathByDriver(const wchar_t* d, CStmString& out) { return Give(VifPath(ByDriver(d)), out); }
bool CDatReader::GetVifPathByHandle(HANDLE h, CStmString& out) { return Give(VifPath(ByHandle(h)), out); }
bool CDatReader::GetDatFilePath(const wchar_t* p, CStmString& out) { return Give(DatPath(ByPrinter(p)), out); }
bool CDatReader::GetDatFilePathByDriver(const wchar_t* d, CStmString& out) { return Give(DatPath(ByDriver(d)), out); }
bool CDatReader::GetDatFilePathByHandle(HANDLE h, CStmString& out) { return Give(DatPath(ByHandle(h)), out); }

CStmString CDatReader::GetDriverDirectory(const wchar_t* p) {
    const DriverFiles files = ByPrinter(p);
    return files.ok ? CStmString(DirectoryOf(files).c_str()) : CStmString();
}
CStmString CDatReader::GetDriverName(const wchar_t* p) {
    const DriverFiles files = ByPrinter(p);
    return files.ok ? CStmString(files.name.c_str()) : CStmString();
}
CStmString CDatReader::GetDriverDirectoryByHandle(HANDLE h) {
    const DriverFiles files = ByHandle(h);
    return files.ok ? CStmString(DirectoryOf(files).c_str()) : CStmString();
}
