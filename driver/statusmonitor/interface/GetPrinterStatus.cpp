#include "driver/statusmonitor/interface/GetPrinterStatus.h"

#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/interface/ReplyFields.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"

#include <winspool.h>

#include <cwchar>
#include <vector>

namespace {

constexpr wchar_t kDefaultLibrary[] = L"RYXAPI.DLL";

// The driver name of an open printer (GetPrinterW level 2).
CStmString DriverOfHandle(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return CStmString();
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return CStmString();
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return CStmString(p2->pDriverName != nullptr ? p2->pDriverName : L"");
}

bool HasFolder(const wchar_t* name) { return std::wcspbrk(name, L"\\/:") != nullptr; }

}  // namespace

bool CGetPrinterStatus::AnsiName(const wchar_t* printerName, std::string& out) {
    const size_t length = std::wcslen(printerName);
    std::vector<char> buffer(length * 2 + 1, '\0');
    if (WideToMultiByte(buffer.data(), printerName, static_cast<int>(buffer.size())) <= 0 && length != 0) return false;
    out.assign(buffer.data());
    return true;
}

int32_t CGetPrinterStatus::ProcMain(const wchar_t* printerName, BYTE** reply, HANDLE printer) {
    CStmTrace trace(L"CGetPrinterStatus::ProcMain");
    if (printerName == nullptr || *printerName == 0) return kGpsNoPrinterName;
    if (reply == nullptr) return kGpsNoReplyAddress;
    HMODULE module = nullptr;
    const int32_t started = StartProc(printerName, &module, printer);
    if (started < 0) {
        const kv::platform::UniqueModule loaded(module);  // a start that failed after the load: the library goes
        return started;
    }
    int32_t result = CheckModelID(printerName, printer);
    if (result <= 0) {
        EndProc(module, 0);
        return result;
    }
    const int32_t handle = SelectChannel(printerName);
    if (handle <= 0) {
        EndProc(module, 0);
        return handle;
    }
    result = GetPrnStatus(handle, reply);
    if (result > 0 && *reply != nullptr) TraceHexDump(trace, *reply, result, L"Binary_Data:");
    EndProc(module, handle);
    return result;
}

int32_t CGetPrinterStatus::StartProc(const wchar_t* printerName, HMODULE* module, HANDLE printer) {
    CStmTrace trace(L"CGetPrinterStatus::StartProc");
    *module = nullptr;
    // A printer shared by another computer would be served by the library's RPC server; that
    // link is not available in this build, so every printer is served by the library here.
    m_nLinkKind = 0;
    *module = LoadRyxapi(printerName, printer);
    if (*module == nullptr) return kGpsNoLibrary;
    if (!SetRyxapiFunc(*module)) return kGpsNoEntryPoint;
    return Guarded([this] { return m_pRyxInitialize(); });
}

int32_t CGetPrinterStatus::GetStmDrvRegData(const wchar_t* printerName, const wchar_t* valueName, CStmString& text,
                                            HANDLE printer) {
    text.Empty();
    CStmString driver;
    if (printer != nullptr) {
        driver = DriverOfHandle(printer);
    } else {
        CQyOpenPrinter opener;
        HANDLE opened = nullptr;
        if (opener.QyOpenPrinter(printerName, &opened, nullptr) == 1 && opened != nullptr) {
            driver = DriverOfHandle(opened);
            opener.QyClosePrinter(opened);
        }
    }
    if (driver.IsEmpty()) return kGpsNoDriverName;
    const CStmString key = CStmString(kStmDriverKeyPrefix) + driver;
    CDatReader reader;
    text = printer != nullptr ? reader.GetPrivateRegStringByHandle(printer, printerName, key, valueName)
                              : reader.GetPrivateRegString(printerName, key, valueName);
    return 1;
}

int CGetPrinterStatus::CheckOSVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (info.dwMinorVersion != 0) return 3;
        return (info.dwBuildNumber & 0xFFFF) <= 1000 ? 1 : 2;
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (info.dwMajorVersion >= 5) return 6;
        if (info.dwMajorVersion == 4) return 5;
        if (info.dwMajorVersion == 3 && info.dwMinorVersion > 50) return 4;
    }
    return 0;
}

HMODULE CGetPrinterStatus::LoadRyxapi(const wchar_t* printerName, HANDLE printer) {
    CStmTrace trace(L"CGetPrinterStatus::LoadRyxapi");
    CStmString file;
    if (GetStmDrvRegData(printerName, L"RYXAPI32", file, printer) != 1) return nullptr;
    if (file.IsEmpty()) file = kDefaultLibrary;
    CStmString path;
    if (HasFolder(file)) {
        path = file;  // the driver's own full path
    } else {
        // Always from the driver's install folder: a bare name would let the system's search
        // order pick up any library of that name.
        CStmString install;
        GetStmDrvRegData(printerName, L"InstallPath", install, printer);
        if (install.IsEmpty()) {
            trace.Trace(L"Error : Get Driver Directory\n");
            return nullptr;
        }
        path = install;
        if (path.GetLength() > 0 && path.c_str()[path.GetLength() - 1] != L'\\') path += L"\\";
        path += file;
    }
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

int CGetPrinterStatus::SetRyxapiFunc(HMODULE module) {
    m_pRyxInitialize = nullptr;
    m_pRyxRelease = nullptr;
    m_pRyxGetAvailableChannel = nullptr;
    m_pRyxOpenChannel = nullptr;
    m_pRyxCloseChannel = nullptr;
    m_pRyxGetStatus = nullptr;
    m_pRyxGetDeviceID = nullptr;
    m_pRyxSend = nullptr;
    m_pRyxReceive = nullptr;
    m_pRyxGetLocal = nullptr;
    auto bind = [module](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return fn != nullptr;
    };
    if (!bind(m_pRyxInitialize, "RyxInitialize") || !bind(m_pRyxRelease, "RyxRelease") ||
        !bind(m_pRyxGetAvailableChannel, "RyxGetAvailableChannel") || !bind(m_pRyxOpenChannel, "RyxOpenChannel") ||
        !bind(m_pRyxCloseChannel, "RyxCloseChannel") || !bind(m_pRyxGetStatus, "RyxGetStatus") ||
        !bind(m_pRyxGetDeviceID, "RyxGetDeviceID") || !bind(m_pRyxSend, "RyxSend") || !bind(m_pRyxReceive, "RyxReceive"))
        return 0;
    bind(m_pRyxGetLocal, "RyxGetLocal");  // optional
    return 1;
}

int32_t CGetPrinterStatus::ReadDeviceId(const char* ansiName, std::string& out) {
    out.clear();
    uint32_t size = 0;
    int32_t answer = Guarded([&] { return m_pRyxGetDeviceID(1, ansiName, nullptr, &size); });
    if (answer != kGpsBufferSize) return answer;
    if (static_cast<int32_t>(size) <= 0) return kGpsBufferSize;
    std::vector<char> buffer;
    try {
        buffer.assign(static_cast<size_t>(size) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return kGpsNoMemory;
    }
    answer = Guarded([&] { return m_pRyxGetDeviceID(1, ansiName, buffer.data(), &size); });
    if (answer < 0) return answer;
    // The text as far as the library said it wrote, never past the buffer.
    const size_t written = size < buffer.size() ? size : buffer.size() - 1;
    out.assign(buffer.data(), strnlen(buffer.data(), written));
    return answer;
}

int32_t CGetPrinterStatus::CheckModelID(const wchar_t* printerName, HANDLE printer) {
    CStmTrace trace(L"CGetPrinterStatus::CheckModelID");
    std::string name;
    if (!AnsiName(printerName, name)) return kGpsNoMemory;
    CStmString modelId;
    const int32_t read = GetStmDrvRegData(printerName, L"ModelID", modelId, printer);
    if (read < 0) return read;
    std::string deviceId;
    const int32_t answer = ReadDeviceId(name.c_str(), deviceId);
    if (answer < 0) return answer;
    const std::string model = DeviceIdModel(deviceId.data(), deviceId.size());
    const CStmString wideModel(model.c_str());
    trace.Trace(L"ModelID = %s, device model = %s\n", modelId.c_str(), wideModel.c_str());
    return !model.empty() && std::wcscmp(wideModel, modelId) == 0 ? 1 : kGpsOtherModel;
}

int32_t CGetPrinterStatus::SelectChannel(const wchar_t* printerName) {
    std::string name;
    if (!AnsiName(printerName, name)) return kGpsNoMemory;
    uint32_t size = 0;
    int32_t answer = Guarded([&] { return m_pRyxGetAvailableChannel(1, name.c_str(), nullptr, &size); });
    if (answer != kGpsBufferSize) return answer;
    std::vector<uint8_t> list;
    try {
        list.assign(static_cast<size_t>(size) + 1, 0);
    } catch (const std::bad_alloc&) {
        return kGpsNoMemory;
    }
    uint32_t room = size;
    answer = Guarded([&] { return m_pRyxGetAvailableChannel(1, name.c_str(), list.data(), &room); });
    if (answer <= 0) return answer;
    ChannelChoice choice;
    if (!ChooseChannel(list.data(), size, answer, kStatusGetterChannels, 5, 0x0004, choice)) return kGpsNoChannel;
    m_dwChannel = choice.channel;
    m_wChannelMode = choice.mode;
    return Guarded([&] { return m_pRyxOpenChannel(1, name.c_str(), choice.channel); });
}

int32_t CGetPrinterStatus::GetPrnStatus(int32_t channelHandle, BYTE** reply) {
    uint32_t size = 0;
    const int32_t answer = Guarded([&] { return m_pRyxGetStatus(static_cast<uint32_t>(channelHandle), nullptr, &size); });
    if (answer != kGpsBufferSize) return answer;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(size) + 1);
    if (block == nullptr) return kGpsNoMemory;
    *reply = static_cast<BYTE*>(block);
    uint32_t room = size;
    const int32_t read = Guarded([&] { return m_pRyxGetStatus(static_cast<uint32_t>(channelHandle), block, &room); });
    // A library claiming more than the room it was given is cut to that room.
    return read > static_cast<int32_t>(size) ? static_cast<int32_t>(size) : read;
}

void CGetPrinterStatus::EndProc(HMODULE module, int32_t channelHandle) {
    CStmTrace trace(L"CGetPrinterStatus::EndProc");
    if (module == nullptr) return;
    const kv::platform::UniqueModule library(module);  // StartProc's library, unloaded after the release
    if (channelHandle != 0 && m_pRyxCloseChannel != nullptr &&
        Guarded([&] { return m_pRyxCloseChannel(static_cast<uint32_t>(channelHandle)); }) == kGpsFault)
        trace.Trace(L"Exception Error : RyxCloseChannel;\n");
    if (m_pRyxRelease != nullptr && Guarded([&] { return m_pRyxRelease(); }) == kGpsFault)
        trace.Trace(L"Exception Error : RyxRelease\n");
}

// ---- The single-caller guard -------------------------------------------------------------------

std::wstring CMCCheckMapFile3TApp::MappingName(const wchar_t* printerName) {
    if (printerName == nullptr) return std::wstring();
    std::wstring name(printerName, std::wcslen(printerName) < 259 ? std::wcslen(printerName) : 259);
    for (auto& ch : name)
        if (ch == L'\\') ch = L'/';
    name = L"PrGetPrintSt3_" + name;
    return name.size() < 260 ? name : std::wstring();
}

void CMCCheckMapFile3TApp::Release() {
    m_pView.reset();
    m_hMapping.reset();
}

int CMCCheckMapFile3TApp::DuplProc(const wchar_t* printerName) {
    Release();
    const std::wstring name = MappingName(printerName);
    if (name.empty()) return 0;
    {
        kv::platform::UniqueHandle token;
        const bool impersonating =
            OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE, TRUE, token.put()) != FALSE;
        if (impersonating) SetThreadToken(nullptr, nullptr);
        m_hMapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name.c_str()));
        m_bAlreadyExists = m_hMapping && GetLastError() == ERROR_ALREADY_EXISTS;
        if (impersonating) SetThreadToken(nullptr, token.get());
    }
    if (!m_hMapping) return 0;
    m_pView.reset(MapViewOfFile(m_hMapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!m_pView) {
        m_hMapping.reset();
        return 0;
    }
    auto* content = m_pView.as<volatile LONG>();
    if (!m_bAlreadyExists) {
        *content = 0;
        return 1;
    }
    if (*content != 0) return 0;
    Sleep(1000);
    if (*content != 0) return 0;
    m_bAlreadyExists = 0;
    return 1;
}
