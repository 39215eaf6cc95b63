// GDI's document events of the driver configuration module: the job's DEVMODE as the settings
// object merged it for each device context, the temporary and spool paths when a document
// starts, the per-job status items when it ends, and the print-time monitor once the spooler
// gave the document its job id.
#include <windows.h>
#include <shlobj.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/MonitorLaunch.h"
#include "driver/ui/system/NetworkPortFlag.h"
#include "driver/ui/system/RegistryHelpers.h"
#include "driver/ui/system/SpoolerInfo.h"
#include "driver/ui/system/VirtualizedAppData.h"

using kv::driverui::CData;
using kv::driverui::kDevModeSize;
using kv::modeldata::RegView;
using kv::modeldata::Text;

namespace kv::driversystem {
namespace {

// A copy of the settings' DEVMODE in a block that the matching post event frees; null when the
// settings object or the block cannot be made.
// A port of the comma-separated list begins with "WSD-".
bool HasWsdPort(const wchar_t* ports) {
    if (!ports) return false;
    for (const wchar_t* p = ports; *p;) {
        while (*p == L' ') ++p;
        if (std::wcsncmp(p, L"WSD-", 4) == 0) return true;
        const wchar_t* comma = std::wcschr(p, L',');
        if (!comma) break;
        p = comma + 1;
    }
    return false;
}

DEVMODEW* DevModeForDeviceContext(HANDLE printer, const DEVMODEW* caller) {
    std::unique_ptr<CData> data = MakeSettings(printer, caller, true);
    if (!data) return nullptr;
    // A printer on the network: the network-port rule on the job's settings.
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (!info.empty()) {
        const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p2->Attributes & PRINTER_ATTRIBUTE_NETWORK) ApplyNetworkPortFlag(*data, HasWsdPort(p2->pPortName));
    }
    auto* block = static_cast<DEVMODEW*>(GlobalAlloc(GPTR, kDevModeSize));
    if (block) std::memcpy(block, data->GetDevModeBlock(), kDevModeSize);
    return block;
}

Text ReadString(modeldata::CReg& reg, std::uint16_t item, bool& ok) {
    Text value;
    ok = reg.GetItemString(item, value) == 0;
    return value;
}

// A directory counts as writable when a temporary file can be made in it (deleted at once).
bool IsDirectoryWritable(std::wstring path) {
    if (path.size() == 2 && path[1] == L':') path += L'\\';
    if (path.empty() || path.size() >= MAX_PATH - 14) return false;
    wchar_t file[MAX_PATH] = {};
    if (!GetTempFileNameW(path.c_str(), L"qyw", 0, file)) return false;
    DeleteFileW(file);
    return true;
}

void PrepareSpoolPaths(HANDLE printer, CData& data) {
    wchar_t temp[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return;
    modeldata::CReg& reg = data.Registry();
    const Text tempPath(reinterpret_cast<const char16_t*>(temp));
    bool ok = false;
    if (ReadString(reg, 125, ok) != tempPath || !ok) reg.SetItemString(125, tempPath);
    std::wstring spool = temp;
    wchar_t directory[MAX_PATH] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(L"DefaultSpoolDirectory"), &type, reinterpret_cast<BYTE*>(directory),
                        sizeof directory - sizeof(wchar_t), &needed) == ERROR_SUCCESS &&
        IsDirectoryWritable(directory))
        spool = directory;
    const Text spoolPath(reinterpret_cast<const char16_t*>(spool.c_str()));
    if (ReadString(reg, 103, ok) != spoolPath || !ok) reg.SetItemString(103, spoolPath);
    std::uint32_t state = 0;
    if (reg.GetItemDword(186, state) != 0) reg.SetItemDword(186, 0);
}

// The usage-log files of a virtualised copy of the maker's folder.
void DeleteVirtualizedUsageFiles() {
    const std::wstring base = VirtualizedCommonAppDataFolder();
    if (base.empty()) return;
    for (const wchar_t* file : {L"\\Norda\\PRINTER\\Vantry01.AUB", L"\\Norda\\PRINTER\\Vantry01.AUD"}) {
        const std::wstring path = base + file;
        if (path.size() < MAX_PATH) DeleteFileW(path.c_str());
    }
}

void WriteMinusOne(modeldata::CReg& reg, std::uint16_t item) { reg.SetItemDword(item, 0xFFFFFFFFu, RegView::Both); }

void ResetJobStatusItems(HANDLE printer) {
    std::unique_ptr<CData> data = MakeSettings(printer, nullptr, false);
    if (!data) return;
    modeldata::CReg& reg = data->Registry();
    std::vector<std::uint8_t> status;
    if (reg.GetItem(112, status) == 0 && status.size() >= 20) {
        std::memset(status.data() + 16, 0, 4);  // the fifth 32-bit field
        reg.SetItem(112, status.data(), 20, RegView::Both);
    }
    if (data->HasCapability5(0x4)) reg.SetItemDword(131, 0, RegView::Both);
    static constexpr struct { std::uint32_t mask; std::uint16_t item; } kPairs[] = {
        {2, 128}, {0x1002100, 129}, {4096, 130}};
    for (const auto& p : kPairs)
        if (data->HasCapability3(p.mask)) WriteMinusOne(reg, p.item);
    if (data->HasCapability3(0x80000)) WriteMinusOne(reg, 162);
    std::uint32_t check = 0;
    if (reg.GetItemDword(263, check) == 0) reg.SetItemDword(263, 0, RegView::Both);
}

}  // namespace
}  // namespace kv::driversystem

using namespace kv::driversystem;

extern "C" int WINAPI DrvDocumentEvent(HANDLE printer, HDC, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE: {
        const DEVMODEW* caller = nullptr;
        if (in && event == DOCUMENTEVENT_CREATEDCPRE && inSize >= sizeof(DOCEVENT_CREATEDCPRE))
            caller = static_cast<const DOCEVENT_CREATEDCPRE*>(in)->pdm;
        else if (in && event == DOCUMENTEVENT_RESETDCPRE && inSize >= sizeof(DEVMODEW*))
            caller = *static_cast<DEVMODEW* const*>(in);
        if (!out || outSize < sizeof(DEVMODEW*)) return DOCUMENTEVENT_FAILURE;
        DEVMODEW* block = DevModeForDeviceContext(printer, caller);
        if (!block) return DOCUMENTEVENT_FAILURE;
        *static_cast<DEVMODEW**>(out) = block;
        return DOCUMENTEVENT_SUCCESS;
    }
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
        if (in && inSize >= sizeof(DEVMODEW*)) {
            if (DEVMODEW* block = *static_cast<DEVMODEW* const*>(in)) GlobalFree(block);
        }
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOCPRE: {
        std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, nullptr, true);
        if (!data) return DOCUMENTEVENT_UNSUPPORTED;
        PrepareSpoolPaths(printer, *data);
        DeleteVirtualizedUsageFiles();
        return DOCUMENTEVENT_SUCCESS;
    }
    case DOCUMENTEVENT_ENDDOCPRE:
        ResetJobStatusItems(printer);
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOCPOST: {
        std::unique_ptr<kv::driverui::CData> data = MakeSettings(printer, nullptr, true);
        if (!data) return DOCUMENTEVENT_UNSUPPORTED;
        const DWORD* jobId = in && inSize >= sizeof(DWORD) ? static_cast<const DWORD*>(in) : nullptr;
        LaunchPrintTimeMonitor(printer, jobId, *data);
        return DOCUMENTEVENT_SUCCESS;
    }
    default:
        return DOCUMENTEVENT_UNSUPPORTED;
    }
}
