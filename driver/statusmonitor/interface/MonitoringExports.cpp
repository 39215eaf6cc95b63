// The print-time monitor's exports: monitoring start with the job's parameter block, the status
// channel, the model check, the status at each tick (written into the printer's target key for
// the status window and the tray icon), the polling period and the end; and the per-user
// defaults of a printer's target key.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/JobParameterBlock.h"
#include "driver/statusmonitor/interface/NotifySettings.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/ReplyFields.h"
#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kLocalName = 1;
constexpr uint32_t kNetworkName = 2;

// The channel state of the print-time monitor (one per loaded module).
struct CMonitorBuffer : CStmObject {
    explicit CMonitorBuffer(HWND window) : hMonitor(window) {}
    uint32_t dwStatusChannel = 0;
    uint16_t wChannelMode = 0;
    int32_t hChannel = 0;
    HWND hMonitor = nullptr;
};

CMonitorBuffer* Buffer() { return static_cast<CMonitorBuffer*>(TellvaneApp().m_pMonitorBuffer); }
CBaseInfo& Info() { return TellvaneApp().m_BaseInfo; }
bool Empty(const wchar_t* s) { return s == nullptr || *s == 0; }

// The open name and its form: the printer (local) or, without one, the port (network).
uint32_t OpenName(CStmString& name) {
    if (!Info().PrinterName().IsEmpty()) {
        name = Info().PrinterName();
        return kLocalName;
    }
    name = Info().PortName();
    return kNetworkName;
}

const CPrinterDependTables* Tables() {
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(Info().PrinterName(), nullptr);
    return manager != nullptr ? &manager->Tables() : nullptr;
}

// The status object of a reply, or of a forced status number without one.
std::unique_ptr<CPrinterStatus> StatusObject(uint32_t channel, const uint8_t* reply, int32_t size, uint32_t forced,
                                             int32_t network) {
    const CPrinterDependTables* tables = Tables();
    if (tables == nullptr) return nullptr;
    CStatusInfo info(*tables, TellvaneApp().m_nInkColorNum);
    return info.CreateStatusObject(channel, reply, size, forced, network, 0);
}

int32_t RealStatusNo(const CPrinterStatus& s) { return s.StatusInfoRow().nColumn[1]; }
int32_t SimpleStatusNo(const CPrinterStatus& s) { return s.StatusInfoRow().nColumn[2]; }
int32_t NotifyId(const CPrinterStatus& s) { return s.StatusInfoRow().nColumn[3]; }

void NotifyFlags(int32_t id, int* popup, int* sound) {
    int32_t p = 0, s = 0;
    const CPrinterDependTables* tables = Tables();
    static const std::vector<STM_MONITOR_SETTING> kNone;
    GetSoundNotifySetting(Info().PrinterName(), Info().PortName(), id, &s, &p, tables ? tables->monitorSetting : kNone);
    if (popup != nullptr) *popup = p;
    if (sound != nullptr) *sound = s;
}

// Waits for a job printed to a file port: the job-progress monitor watches it and its worker
// ends by itself once the job has left the queue.
void WaitForFilePortJob(const JobParameterInfo& job) {
    CProgressMeter meter;
    if (meter.Initialize(Info().PrinterName(), Info().PortName()) != 1) return;
    meter.SetOption(2, ~uintptr_t{0});
    meter.AddPMJob(job.genuineJobId, 0, job.jobId);
    meter.WaitForWorker(INFINITE);
    meter.Destroy();
}

}  // namespace

int WINAPI PrSetRegDefaultValue(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR profile) {
    CStmTrace trace(L"PrSetRegDefaultValue");
    wchar_t found[MAX_PATH] = {};
    if (Empty(profile) && !Empty(modelId) && GetProfilePath(found, driver, modelId, printer) && found[0] != 0)
        profile = found;
    CTellvaneApp& app = TellvaneApp();
    if (ServesOtherPrinter(printer)) return 1;
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, profile, nullptr, nullptr) < 0) return 1;
    wchar_t key[MAX_PATH] = {};
    bool have = false;
    if (!Empty(printer)) {
        have = GetTargetPrnKey(printer, false, key, MAX_PATH) == 0;
    } else if (!Empty(port)) {
        have = GetTargetPrnKey(port, true, key, MAX_PATH) == 0;
    } else {
        trace.Trace(L"ERROR : PrinterName/PortName is NULL\n");
        return 1;
    }
    if (!have) {
        trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        return 1;
    }
    int result = 0;
    {
        CStmRegKey target;
        if (!target.Open(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS)) return 1;
        for (const wchar_t* name : {L"SoundNotifyEnable", L"TrayIconEnable", L"TrayIconSelected"}) {
            const UINT value = Empty(profile) ? 0 : GetPrivateProfileIntW(modelId, name, 0, profile);
            target.SetDWORD(name, value);
        }
        CStmRegKey notify;
        const bool existed = notify.Open(target.Handle(), L"Notify", KEY_READ);
        notify.Close();
        bool written = false;
        if (!InitNotifyItems(key, modelId, profile, &written)) {
            result = 4;
        } else if (!existed) {
            CStmRegKey now;
            if (now.Open(target.Handle(), L"Notify", KEY_READ)) app.m_bRegDefaults = 1;
        }
    }
    if (app.m_bRegDefaults == 1 && !Empty(printer)) {
        CDisableStmFunc disable;
        if (disable.Load(printer) == 0) {
            disable.ApplyNotifyDefaults(key);
            disable.ApplyIoPopupDefault(key);
            if (disable.D4 == 0) disable.ApplyTrayIconDefault(key);
        }
        disable.LoadUpdateFlag(printer);
    }
    app.m_bRegDefaults = 0;
    return result;
}

int WINAPI PrReleaseRegistry(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId) {
    return Info().SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0 ? 1 : 0;
}

int WINAPI PrMonitoringStart(HWND monitor, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId,
                             LPCWSTR profile, LPCWSTR resourcePath, const BYTE* jobParameters) {
    CStmTrace trace(L"PrMonitoringStart");
    CTellvaneApp& app = TellvaneApp();
    if (ServesOtherPrinter(printer)) {
        trace.Trace(L"PrMonitoringStart : another printer is served by this module\n");
        return 1;
    }
    const int info = app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, profile, resourcePath, nullptr);
    app.FillContext(StmContext());
    if (jobParameters != nullptr) {
        const uint32_t size = JobParameterBlockSize(jobParameters, 4);
        if (size != 0) {
            // The block as its own size says, copied before it is read.
            const std::vector<uint8_t> block(jobParameters, jobParameters + size);
            JobParameterInfo job;
            ParseJobParameterBlock(block.data(), block.size(), job);
            trace.Trace(job.IsFilePortJob() ? L"IsPrintingPortFile TRUE \n" : L"IsPrintingPortFile FALSE \n");
            if (job.IsFilePortJob()) {
                WaitForFilePortJob(job);
                return 1;
            }
        }
    }
    {
        CRyxApi library;
        if (!library.Enabled()) return 1;
        ++RyxApiBase()->m_nRefs;  // the library stays loaded until PrMonitoringEnd
    }
    if (info < 0) return 1;
    if (app.m_pMonitorBuffer == nullptr) app.m_pMonitorBuffer = new CMonitorBuffer(monitor);
    return 0;
}

int WINAPI PrGetChannel(DWORD* channel) {
    CStmTrace trace(L"PrGetChannel");
    if (channel != nullptr) *channel = 0;
    CMonitorBuffer* buffer = Buffer();
    if (buffer == nullptr) {
        trace.Trace(L"PrGetChannel : error : NULL == pMonitorBuffer\n");
        return 1;
    }
    if (Info().IsEnablePrnInfo() < 0) {
        trace.Trace(L"PrGetChannel : error : channel is disable\n");
        return 1;
    }
    CStmString name;
    const uint32_t form = OpenName(name);
    CRyxApiChannel channels(form, name, 0);
    if (!channels.Enabled()) return 1;
    uint32_t kind = 0;
    for (int i = 0; (kind = CRyxApiChannel::EnumStatusChannel(i)) != 0; ++i)
        if (channels.SelectChannel(kind, 4) == 1) break;
    if (kind == 0) {
        trace.Trace(L"PrGetChannel : error : 0 == dwStatusChannelNo\n");
        return 1;
    }
    if (channel != nullptr) *channel = kind;
    const uint16_t mode = channels.Selected() ? channels.SelectedEntry().wMode : 0;
    const int32_t handle = RyxApiBase()->RyxOpenChannel(form, name, kind);
    if (handle <= 0) {
        trace.Trace(L"PrGetChannel : error : 0 >= (int)dwStatusChannelHandle\n");
        return 1;
    }
    buffer->dwStatusChannel = kind;
    buffer->wChannelMode = mode;
    buffer->hChannel = handle;
    return 0;
}

int WINAPI PrCheckModelID() {
    if (Buffer() == nullptr || Info().IsEnablePrnInfo() < 0) return 0;
    CRyxApi library;
    if (!library.Enabled()) return 0;
    CStmString name;
    const uint32_t form = OpenName(name);
    const CStmString id = library.GetDeviceID(form, name);
    std::string ansi;
    for (const wchar_t* p = id.c_str(); *p != 0; ++p) ansi += static_cast<char>(*p < 0x80 ? *p : '?');
    const std::string model = DeviceIdModel(ansi.data(), ansi.size());
    if (model.empty()) return 0;
    const CStmString wide(model.c_str());
    return _wcsicmp(wide, Info().ModelId()) == 0 ? 1 : 2;
}

int WINAPI PrGetStatus(int iEnableGetStatusErr, int* pbPopup, int* pbSoundPlay, int* bPrinting, int* pnRealStatusNo,
                       int* pnSimpleStatusNo) {
    CStmTrace trace(L"PrGetStatus");
    for (int* out : {pbPopup, pbSoundPlay, bPrinting, pnRealStatusNo})
        if (out != nullptr) *out = 0;
    CMonitorBuffer* buffer = Buffer();
    if (buffer == nullptr) {
        trace.Trace(L"PrGetStatus : error : NULL == pMonitorBuffer\n");
        return 1;
    }
    if (Info().IsEnablePrnInfo() < 0) return 1;
    CRyxApi library;
    if (!library.Enabled()) return 1;
    const wchar_t* printer = Info().PrinterName();
    const wchar_t* port = Info().PortName();
    const int32_t network = (buffer->wChannelMode & 0x8000) != 0 ? 1 : 0;

    // One reply: the size, then the bytes. 0: no status now; -1: give up this time; else a failure.
    std::vector<uint8_t> reply;
    const int32_t read = [&]() -> int32_t {
        if (buffer->dwStatusChannel == 0 || buffer->hChannel == 0) return -2;
        uint32_t size = 0;
        int32_t answer = library.RyxGetStatus(buffer->hChannel, nullptr, &size);
        if (answer == 0) return 0;
        if (answer == -17) return -1;
        if (answer != -4) return -2;
        try {
            reply.assign(static_cast<size_t>(size) + 1, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        uint32_t room = size;
        answer = library.RyxGetStatus(buffer->hChannel, reply.data(), &room);
        if (answer == 0) return 0;
        if (answer == -17) return -1;
        if (answer < 0) return -2;
        reply.resize(static_cast<size_t>(answer) < size ? static_cast<size_t>(answer) : size);
        return 1;
    }();
    if (read == 0 || read == -1) return read;
    std::unique_ptr<CPrinterStatus> status;
    if (read == 1) {
        status = StatusObject(buffer->dwStatusChannel, reply.data(), static_cast<int32_t>(reply.size()), 0, network);
        if (status != nullptr) {
            const int32_t real = RealStatusNo(*status);
            if (real == 21 || real == 22 || real == 111) {
                trace.Trace(L"PrGetStatus : ERROR!! : CStatusInfo::COMMUNICATION_ERROR\n");
                status.reset();
            }
        }
    }
    if (status != nullptr) {
        SetRegStatus(printer, port, reply.data(), static_cast<uint32_t>(reply.size()), buffer->dwStatusChannel);
        SetRegComStatus1(printer, port, 1);
        SetRegComStatus2(printer, port, 1);
        SetRegComStatus3(printer, port, 1);
        const int32_t real = RealStatusNo(*status), simple = SimpleStatusNo(*status);
        if (pnRealStatusNo != nullptr) *pnRealStatusNo = real;
        if (pnSimpleStatusNo != nullptr) *pnSimpleStatusNo = simple;
        const CStatusReply& r = status->Reply();
        // The job field (0x19): the job id, then its state byte.
        const int printing = r.JobId == 0 ? 0 : (r.JobInfo[0] == 3 ? 2 : 1);
        if (bPrinting != nullptr) *bPrinting = printing;
        CTellvaneApp& app = TellvaneApp();
        if (printing == 1 && simple == 13 && real == app.m_nLastRealStatus) {
            if (pbPopup != nullptr) *pbPopup = 0;
            if (pbSoundPlay != nullptr) *pbSoundPlay = 0;
        } else {
            app.m_nLastRealStatus = real;
            NotifyFlags(NotifyId(*status), pbPopup, pbSoundPlay);
        }
        return 1;
    }

    // The failure becomes a status of its own for the monitor to show.
    uint32_t forced;
    if (buffer->dwStatusChannel != 0 && buffer->hChannel != 0) {
        SetRegComStatus1(printer, port, iEnableGetStatusErr > 0 ? 4 : 0);
        forced = iEnableGetStatusErr > 0 ? 22 : 21;
    } else {
        forced = GetComStatus(printer, port) == 3 ? 16 : (iEnableGetStatusErr > 0 ? 22 : 21);
    }
    status = StatusObject(buffer->dwStatusChannel, nullptr, 0, forced, network);
    if (status == nullptr) {
        trace.Trace(L"PrGetStatus() : Error : status object == NULL\n");
        return -1;
    }
    const int32_t simple = SimpleStatusNo(*status);
    if (pnSimpleStatusNo != nullptr) *pnSimpleStatusNo = simple;
    NotifyFlags(simple, pbPopup, pbSoundPlay);
    return 1;
}

int WINAPI PrMonitoringEnd() {
    {
        CRyxApi library;
        if (!library.Enabled() && RyxApiBase()->m_hInst == nullptr) return 1;
        if (RyxApiBase()->m_nRefs > 1) --RyxApiBase()->m_nRefs;  // the count PrMonitoringStart raised
        CMonitorBuffer* buffer = Buffer();
        if (buffer != nullptr) {
            if (buffer->hChannel > 0) library.RyxCloseChannel(buffer->hChannel);
            delete buffer;
            TellvaneApp().m_pMonitorBuffer = nullptr;
        }
    }
    return 0;
}

int WINAPI PrGetTimerValue(DWORD channel, int* network) {
    if (Info().IsEnablePrnInfo() < 0) return -1;
    CMonitorBuffer* buffer = Buffer();
    if (buffer == nullptr) return -1;
    uint16_t mode = buffer->wChannelMode;
    if (channel != 0 && mode == 0) {
        CRyxApiChannel channels(kLocalName, Info().PrinterName(), 0);
        if (!channels.Enabled() || channels.SelectChannel(channel, 4) != 1) return -1;
        mode = channels.SelectedEntry().wMode;
    }
    const bool networked = (mode & 0x8000) != 0;
    if (network != nullptr) *network = networked ? 1 : 0;
    CDatReader reader;
    const CStmString key = CStmString(kStmDriverKeyPrefix) + Info().DriverName();
    CStmString text = reader.GetPrivateRegString(Info().PrinterName(), key,
                                                 networked ? L"NetworkMonitoringTimer" : L"LocalMonitoringTimer");
    if (!text.IsEmpty()) {
        const long seconds = std::wcstol(text, nullptr, 10);  // the part before a ',' counts
        return seconds == 0 ? -1 : static_cast<int>(seconds);
    }
    const CStmString resource = Info().UiResourcePath();
    int length = 0;
    wchar_t number[32] = {};
    {
        const kv::platform::UniqueModule module(
            resource.IsEmpty() ? nullptr : LoadLibraryExW(resource, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!module) return -1;
        length = LoadStringW(module.get(), 1340, number, 32);
    }
    if (length <= 0) return 0;
    long seconds = std::wcstol(number, nullptr, 10);
    if (channel != 0 && networked) seconds *= 3;
    return static_cast<int>(seconds);
}
