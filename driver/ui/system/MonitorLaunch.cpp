#include "driver/ui/system/MonitorLaunch.h"

#include <winspool.h>

#include <cstring>
#include <vector>

#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/system/JobDataText.h"
#include "driver/ui/system/SpoolerInfo.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/spooler.h"

using kv::driverui::CData;

namespace kv::driversystem {

namespace {

constexpr std::uint16_t kItemStmSetting = 151;
constexpr std::size_t kCommandChars = 260;
constexpr wchar_t kDriverDataKey[] = L"PrinterDriverData";
constexpr wchar_t kStmValue[] = L"STMSetting";

std::wstring PrinterName(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    const auto* p2 = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return p2 && p2->pPrinterName ? std::wstring(p2->pPrinterName) : std::wstring();
}

std::wstring ToWide(const modeldata::Text& text) { return std::wstring(text.begin(), text.end()); }

void DeleteJobDataFile(const std::wstring& file) {
    if (!file.empty()) platform::CurrentFiles().DeleteFile(file.c_str());
}

// The job-data file: a new temporary file "qyi…" holding the text in UTF-16 without byte-order
// mark or terminator; empty when it cannot be made or written (nothing is left behind).
std::wstring WriteJobDataFile(const std::u16string& text) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    wchar_t name[MAX_PATH] = {};
    if (n == 0 || n >= MAX_PATH || GetTempFileNameW(folder, L"qyi", 0, name) == 0) return std::wstring();
    platform::Files& files = platform::CurrentFiles();
    platform::UniqueHandle file(files.CreateFile(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        files.DeleteFile(name);
        return std::wstring();
    }
    const DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
    DWORD written = 0;
    const bool ok = files.WriteFile(file.get(), text.data(), size, &written, nullptr) && written == size;
    file.reset();
    if (!ok) {
        files.DeleteFile(name);
        return std::wstring();
    }
    return name;
}

}  // namespace

std::wstring StmLaunch::CommandLine() const { return L"\"" + program + L"\"" + arguments; }

int GetSTMSetting(HANDLE printer, CData&, DWORD* value) {
    *value = 0;
    DWORD type = 0, needed = 0, stored = 0;
    if (platform::CurrentSpooler().GetPrinterDataEx(printer, kDriverDataKey, kStmValue, &type,
                                                    reinterpret_cast<LPBYTE>(&stored), sizeof stored,
                                                    &needed) != ERROR_SUCCESS ||
        needed == 0) {
        return 0;
    }
    *value = stored;
    return 1;
}

int SetSTMSetting(HANDLE printer, CData&, DWORD value) {
    const std::wstring name = PrinterName(printer);
    if (name.empty()) return 0;
    platform::SpoolerPrinter all(name.c_str(), PRINTER_ALL_ACCESS);
    if (!all) return 0;
    return all.spooler().SetPrinterDataEx(all.get(), kDriverDataKey, kStmValue, REG_DWORD,
                                          reinterpret_cast<LPBYTE>(&value), sizeof value) == ERROR_SUCCESS
               ? 1
               : 0;
}

void SyncSTMSetting(HANDLE printer, CData& data, DWORD* flags, DWORD* value) {
    DWORD setting = 0;
    if (!GetSTMSetting(printer, data, &setting)) {
        std::uint32_t item = 0;
        setting = data.Registry().GetItemDword(kItemStmSetting, item) == 0 ? item : 0;
    }
    if (SetSTMSetting(printer, data, setting))
        *flags &= ~1u;
    else
        *flags |= 1u;
    *value = setting;
}

DWORD ReadJobOptions(HANDLE printer, DWORD jobId, CData& data) {
    const std::vector<BYTE> job = ReadJobInfo2(printer, jobId);
    if (job.empty()) return 1;
    const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(job.data());
    if (const DEVMODEW* dm = j2->pDevMode) {
        const std::size_t available = static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra;
        data.ImportDevMode(dm, available);
    }
    DWORD flags = 0;
    if (data.TestBits(CData::Bits::State460, 0x80)) flags |= 2;
    if (data.TestBits(CData::Bits::State460, 0x40)) flags |= 1;
    return flags;
}

bool GetJobSubmitStamp(HANDLE printer, DWORD jobId, std::uint32_t* stamp) {
    const std::vector<BYTE> job = ReadJobInfo2(printer, jobId);
    if (job.empty()) return false;
    const SYSTEMTIME& t = reinterpret_cast<const JOB_INFO_2W*>(job.data())->Submitted;
    *stamp = PackSubmitStamp(t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return true;
}

int BuildStmLaunchCommand(StmLaunch& launch, HANDLE printer, int mode, const DWORD* jobId, CData& data) {
    launch = StmLaunch{};
    const std::vector<BYTE> driver = ReadDriverInfo2(printer);
    const auto* d2 = driver.empty() ? nullptr : reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
    const std::wstring printerName = PrinterName(printer);
    if (!d2 || !d2->pName || !*d2->pName || printerName.empty()) return -1;
    // The status-monitor information module of this build, asked for the queue and its driver.
    driverui::StatusMonitorRecord info;
    modeldata::Text module;
    if (!data.Flnx().GetStatusInfoModulePath(module) || module.empty()) return -1;
    const int answer = driverui::SystemEngineHost().QueryStatusMonitorRecord(
        module, modeldata::Text(printerName.begin(), printerName.end()), modeldata::Text(d2->pName, d2->pName + wcslen(d2->pName)),
        info);
    if (answer == -1) return -1;
    if (answer == 0 || answer == 3) return 1;
    const int result = answer == 2 ? 2 : info.kind == 1 ? 3 : 4;
    std::wstring directory = d2->pDriverPath ? d2->pDriverPath : L"";
    directory.resize(directory.find_last_of(L'\\') == std::wstring::npos ? 0 : directory.find_last_of(L'\\') + 1);
    if (mode == 0) {
        launch.program = directory + ToWide(info.installerProgram);
        launch.arguments = L" /I:\"" + ToWide(info.installArgument) + L"\"";
    } else if ((mode == 7 || mode == 8) && !(mode == 8 && info.kind == 1)) {
        JobDataParts parts;
        parts.printer = std::u16string(printerName.begin(), printerName.end());
        parts.hasJob = jobId != nullptr;
        parts.jobId = jobId ? *jobId : 0;
        parts.monitorKind = static_cast<int>(info.kind);
        parts.launchMode = mode;
        parts.hasStamp = jobId != nullptr && GetJobSubmitStamp(printer, *jobId, &parts.stamp);
        launch.program = directory + ToWide(info.monitorProgram);
        launch.jobDataFile = WriteJobDataFile(BuildJobDataText(parts));
        if (launch.jobDataFile.empty()) return -1;
        launch.arguments = L" /MON /FU \"" + launch.jobDataFile + L"\"";
    } else {
        return result;
    }
    // A command that does not fit is not cut: a cut one would name another file or program.
    if (launch.CommandLine().size() >= kCommandChars) {
        DeleteJobDataFile(launch.jobDataFile);
        launch = StmLaunch{};
        return -1;
    }
    return result;
}

int RunProgram(const StmLaunch& launch) {
    platform::LaunchRequest request;
    request.file = launch.program;
    request.parameters = launch.arguments.empty() || launch.arguments[0] != L' ' ? launch.arguments
                                                                                 : launch.arguments.substr(1);
    request.show = SW_SHOW;
    const bool started = !launch.program.empty() && static_cast<bool>(platform::Launch(request));
    if (!started) DeleteJobDataFile(launch.jobDataFile);
    return started ? 1 : 0;
}

void LaunchPrintTimeMonitor(HANDLE printer, const DWORD* jobId, CData& data) {
    DWORD flags = 0, setting = 0;
    SyncSTMSetting(printer, data, &flags, &setting);
    const DWORD options = jobId ? ReadJobOptions(printer, *jobId, data) : 1;
    const int mode = (options & 1) ? 7 : 8;
    StmLaunch launch;
    const int result = BuildStmLaunchCommand(launch, printer, mode, jobId, data);
    if (result == 4 || ((result == 2 || result == 3) && mode == 7))
        RunProgram(launch);
    else
        DeleteJobDataFile(launch.jobDataFile);
}

}  // namespace kv::driversystem
