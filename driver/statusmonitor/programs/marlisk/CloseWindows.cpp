#include "driver/statusmonitor/programs/marlisk/CloseWindows.h"

#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/RegTemplate.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/clock.h"
#include "platform/handles.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void Close(HWND window) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kStmCloseAnswerMs, &answer);
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameNoCase(const wchar_t* a, size_t aMax, const wchar_t* b) {
    size_t i = 0;
    for (; i < aMax && a[i] != 0; ++i)
        if (b[i] == 0 || Lower(a[i]) != Lower(b[i])) return false;
    return i < aMax ? b[i] == 0 : true;
}

struct MapLayout {
    const wchar_t* name;
    size_t record;
    int slots;
};
constexpr MapLayout kLayouts[] = {{kStmMapV7, kStmMapRecordV7, 4}, {kStmMapV5, kStmMapRecordV5, 3}};
constexpr size_t kHandleOffset = 1042;

// The window handles of the used records that `pick` takes, read under the map's lock (all
// slots, or the first only).
template <class Pick>
std::vector<HWND> MapWindows(const MapLayout& layout, Pick pick, bool firstSlotOnly) {
    std::vector<HWND> windows;
    kv::platform::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, layout.name));
    if (!mapping) return windows;
    const std::wstring lockName = std::wstring(layout.name) + L"_Lock";
    kv::platform::UniqueHandle lock(CreateMutexW(nullptr, FALSE, lockName.c_str()));
    bool locked = false;
    if (lock) {
        const DWORD wait = WaitForSingleObject(lock.get(), kStmMapLockWaitMs);
        locked = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    for (size_t n = 0; n < kStmMapRecords; ++n) {
        const size_t end = (n + 1) * layout.record;
        const kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, end));
        if (!view) break;
        const auto* record = view.as<const uint8_t>() + n * layout.record;
        uint16_t first = 0;
        std::memcpy(&first, record, 2);
        bool stop = first == 255;
        if (!stop && first != 0) {
            std::vector<wchar_t> name(kStmMapNameChars + 1, 0);
            std::memcpy(name.data(), record, kStmMapNameChars * sizeof(wchar_t));
            if (pick(name.data()))
                for (int s = 0; s < (firstSlotOnly ? 1 : layout.slots); ++s) {
                    uint64_t handle = 0;
                    std::memcpy(&handle, record + kHandleOffset + 8 * static_cast<size_t>(s), 8);
                    if (handle != 0) windows.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)));
                }
        }
        if (stop) break;
    }
    if (locked) ReleaseMutex(lock.get());
    return windows;
}

template <class Pick>
void CloseMapWindows(const MapLayout& layout, Pick pick) {
    // Closed outside the lock: the windows take it to leave the map.
    for (HWND window : MapWindows(layout, pick, false)) Close(window);
}

// The DAT file that the driver data file names: its "SADatI" joined to the data file's folder.
std::wstring DatFileOfVif(const std::wstring& vif) {
    if (vif.empty()) return std::wstring();
    wchar_t dat[64] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"SADatI", L"", dat, 64, vif.c_str());
    if (dat[0] == 0) return std::wstring();
    std::wstring upper = vif;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    const size_t slash = vif.rfind(L'\\');
    if (upper.find(L".VIF") != std::wstring::npos && slash != std::wstring::npos) return vif.substr(0, slash + 1) + dat;
    return dat;
}

}  // namespace

std::wstring MonitorMappingName(const wchar_t* printer, const wchar_t* port) {
    std::wstring name = std::wstring(kStmMonitorMapPrefix) + (printer != nullptr && *printer != 0 ? printer : port != nullptr ? port : L"");
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    return name;
}

void ExitPrnStms(const wchar_t* printer, const wchar_t* port) {
    const std::wstring name = MonitorMappingName(printer, port);
    kv::platform::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping) return;
    uint32_t handle = 0;
    {
        const kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(uint32_t)));
        if (!view) return;
        std::memcpy(&handle, view.get(), sizeof handle);
    }
    StmRunLog().Int(L"ExitPrnStms window", handle);
    if (handle != 0) Close(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)));
}

void CloseMapPrinterWindows(const wchar_t* printer, const wchar_t* port) {
    const wchar_t* key = printer != nullptr && *printer != 0 ? printer : port;
    if (key == nullptr || *key == 0) return;
    wchar_t mapName[kStmPathChars] = {};
    if (GetMapFileName(key, mapName) == 0) return;
    for (const MapLayout& layout : kLayouts)
        if (_wcsicmp(layout.name, mapName) == 0)
            CloseMapWindows(layout, [&](const wchar_t* name) { return SameNoCase(name, kStmMapNameChars, key); });
}

void ExitStms() {
    HWND last = nullptr;
    int again = 0;
    for (;;) {
        const HWND window = FindWindowW(kStmMonitorWindowClass, nullptr);
        if (window == nullptr) break;
        if (window == last) {
            if (++again >= kStmCloseRetries) {
                StmRunLog().Text(L"ExitStms: a monitor window does not close");
                break;
            }
            kv::platform::SleepMs(500);
            continue;
        }
        Close(window);
        last = window;
        again = 0;
    }
}

void CloseAllMapWindows() {
    for (const MapLayout& layout : kLayouts) CloseMapWindows(layout, [](const wchar_t*) { return true; });
}

void CloseFY07Trelmo(const CStmParam& param) {
    if (param.m_strModelId.IsEmpty()) {
        StmRunLog().Text(L"failed to CheckModelID");
        return;
    }
    const std::wstring dat = DatFileOfVif(param.m_strVif.c_str());
    if (dat.empty() || param.m_strDriver.IsEmpty()) return;
    CTextFile file;
    if (!file.Load(dat.c_str())) return;
    const size_t slash = dat.rfind(L'\\');
    const CStmString folder(slash == std::wstring::npos ? L"" : dat.substr(0, slash).c_str());
    CRegTemplate regTemplate;
    if (!regTemplate.Parse(file, StmTemplateEnvironment(folder))) return;
    const std::wstring key = std::wstring(L"Software\\Norda\\Ulvex\\Driver\\") + param.m_strDriver.c_str();
    const CStmString library = regTemplate.GetString(key.c_str(), L"SMRT_TRELMO");
    if (library.IsEmpty()) return;
    kv::platform::UniqueModule module(LoadLibraryW(library));
    if (!module) return;
    using Close = void(WINAPI*)();
    if (const auto close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(module.get(), "FY07TrelmoClose"))))
        close();
}

HWND FindMappedStatusWindow(const wchar_t* printer) {
    if (printer == nullptr || *printer == 0) return nullptr;
    wchar_t mapName[kStmPathChars] = {};
    if (GetMapFileName(printer, mapName) == 0) return nullptr;
    for (const MapLayout& layout : kLayouts)
        if (_wcsicmp(layout.name, mapName) == 0) {
            const auto windows =
                MapWindows(layout, [&](const wchar_t* name) { return SameNoCase(name, kStmMapNameChars, printer); }, true);
            return windows.empty() ? nullptr : windows.front();
        }
    return nullptr;
}

void CloseWindows(const CStmParam& param) {
    if (!param.m_strPrinter.IsEmpty() || !param.m_strPort.IsEmpty()) {
        ExitPrnStms(param.m_strPrinter, param.m_strPort);
        CloseMapPrinterWindows(param.m_strPrinter, param.m_strPort);
    } else {
        ExitStms();
        CloseAllMapWindows();
    }
    CloseFY07Trelmo(param);
}
