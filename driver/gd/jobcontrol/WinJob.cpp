#include "driver/gd/jobcontrol/WinJob.h"

#include <algorithm>

#include <cstring>
#include <new>
#include <vector>

#include "driver/gd/jobcontrol/ColorProfiles.h"
#include "driver/gd/jobcontrol/ColorTranslation.h"
#include "driver/gd/jobcontrol/JobLog.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "driver/gd/jobcontrol/Placement.h"
#include "driver/commonutility/Oakridge.h"
#include "platform/clock.h"
#include "platform/spooler.h"

namespace kv::jobcontrol {

namespace {

CJobConWin* Win(CJobCon* job) { return static_cast<CJobConWin*>(job); }

// The monitor view mapped for one access (null without a mapping or when it cannot be mapped).
kv::platform::UniqueView MapMonitor(JCMonitorBlock* block)
{
    if (block == nullptr || block->hViewMapping.value == nullptr) return {};
    return kv::platform::UniqueView(MapViewOfFile(block->hViewMapping.value, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                                  kViewControl + sizeof(std::int32_t)));
}

std::uint32_t* ViewWord(const kv::platform::UniqueView& view, std::size_t offset)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(view.get()) + offset);
}

using DrvUiGetUiData2 = BOOL(WINAPI*)(void* devmode, JcUiData* data, const wchar_t* driverInfo, const wchar_t* printer);
using DrvUiGetUiData = BOOL(WINAPI*)(void* devmode, JcUiData* data, const wchar_t* driverInfo);

}  // namespace

bool JcQueryUiData(CJobCon* job, JcUiData* data)
{
    if (job->m_pDevMode == nullptr) return false;
    const char16_t* p = job->m_block.m_szDriverInfoPath;
    const std::u16string info(p, std::find(p, p + 260, u'\0'));
    if (info.size() >= 260 || std::find(job->m_block.m_szPrinterName, job->m_block.m_szPrinterName + 260, u'\0') ==
                                  job->m_block.m_szPrinterName + 260)
        return false;   // names without their end (a job block from a file) are not handed on
    std::u16string path;
    if (GetModuleFilePath(kModuleUi, info, &path, SystemProfileReader()) == 0) return false;
    kv::platform::UniqueModule module(LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str())));
    if (!module) return false;
    const auto* infoW = reinterpret_cast<const wchar_t*>(job->m_block.m_szDriverInfoPath);
    if (auto* f2 = reinterpret_cast<DrvUiGetUiData2>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DRVUIGetUIData2"))))
        return f2(job->m_pDevMode, data, infoW, reinterpret_cast<const wchar_t*>(job->m_block.m_szPrinterName)) != FALSE;
    if (auto* f = reinterpret_cast<DrvUiGetUiData>(reinterpret_cast<void*>(GetProcAddress(module.get(), "DRVUIGetUIData"))))
        return f(job->m_pDevMode, data, infoW) != FALSE;
    return false;
}

namespace {

bool QueryUiData(CJobCon* job, JcUiData* data) { return JcQueryUiData(job, data); }

// Step 11 of the start: the UI module's margins and lengths.
void UiMargins(CJobConWin* job)
{
    JcUiData data;
    if (JcWantsUiMargins(*job) && QueryUiData(job, &data)) JcApplyUiMargins(job, data);
}

// Placement's late look-up of the left and top margins.
void PlacementUiMargins(CJobCon* job)
{
    JcUiData data;
    if (!QueryUiData(job, &data)) return;
    job->m_nUiMarginX = To360(data.a, job->m_block.m_wResX);
    job->m_nUiMarginY = To360(data.b, job->m_block.m_wResX);
}

const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

}  // namespace

// ---- Replay services ------------------------------------------------------------------------

JcSheetPage* Win32ReplayServices::AllocPage(CJobCon* job, const JcPageSource& source, std::uint32_t pageFlag,
                                            std::uint32_t cell)
{
    HANDLE heap = Win(job)->m_hPageHeap.get();
    void* block = JobHeapAlloc(sizeof(CJobPage), heap, heap);
    if (block == nullptr) return nullptr;
    // The page lives in the job's page heap, its heap's handle in the 8 bytes in front of it.
    return new (block) CJobPage(job, source.data, source.dataSize, source.path, pageFlag, &job->m_pStoreSlot[cell & 3]);
}

void Win32ReplayServices::ReleasePage(CJobCon*, JcSheetPage* page)
{
    auto* p = static_cast<CJobPage*>(page);
    p->~CJobPage();
    JobHeapFree(p);
    if (!m_retiredHeaps.empty()) DestroyRetiredHeaps(false);
}

void Win32ReplayServices::DestroyRetiredHeaps(bool all)
{
    auto inUse = [&](void* heap) {
        if (all || m_job == nullptr) return false;
        for (JcSheetPage* page : m_job->m_pCellPage)
            if (page != nullptr && static_cast<CJobPage*>(page)->m_hListHeap == heap) return true;
        return false;
    };
    for (auto it = m_retiredHeaps.begin(); it != m_retiredHeaps.end();) {
        if (inUse(*it)) {
            ++it;
            continue;
        }
        kv::platform::UniqueHeap owned(*it);
        it = m_retiredHeaps.erase(it);
    }
}

void Win32ReplayServices::PlacePage(CJobCon* job, std::uint32_t cell, JcSheetPage* page, std::uint32_t cellTable)
{
    job->PlacePage(cell, static_cast<CJobPage*>(page), cellTable, PlacementUiMargins);
}

namespace {

using UiWriteDevmodeFn = BOOL(WINAPI*)(const void* devmode, const wchar_t* path);

std::u16string U16(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// The host's answers from the driver-side utility library, the UI module's DEVMODE writer
// (ordinal 105) and the spooler's level-1 job information.
bool BindHost(CJobCon* job, JcWinOutputModules* m)
{
    std::u16string path;
    if (GetModuleFilePath(kModuleCommonUtility, std::u16string(job->m_block.m_szDriverInfoPath), &path,
                          SystemProfileReader()) == 0)
        return false;
    m->utility.reset(LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str())));
    if (!m->utility) return false;
    auto info = reinterpret_cast<PFN_GetHotFolderInfo>(
        reinterpret_cast<void*>(GetProcAddress(m->utility.get(), "GetHotFolderInfo")));
    auto write = reinterpret_cast<PFN_WriteHotFolderJobInfo>(
        reinterpret_cast<void*>(GetProcAddress(m->utility.get(), "WriteHotFolderJobInfo")));
    if (!info || !write) return false;
    namespace hf = kv::hotfolder;
    m->host.hotFolderInfo = [info](JcHotFolderInfo* out) {
        auto record = std::make_unique<SHotFolderInfo>();
        if (info(record.get()) != 0) return false;
        out->hotFolder = U16(hf::FieldText(record->strHotFolderPath).c_str());
        out->tempRoot = U16(hf::FieldText(record->strExDriverTempPath).c_str());
        out->jobInfoName = U16(hf::FieldText(record->strJobInfoFileName).c_str());
        out->devmodeName = U16(hf::FieldText(record->strDevModeFileName).c_str());
        out->pagePattern = U16(hf::FieldText(record->strPageImageFileNameMacro).c_str());
        out->jobEndName = U16(hf::FieldText(record->strJobEndFileName).c_str());
        out->driverWait = record->nDriverWait;
        return true;
    };
    m->host.jobInfoWriter = [write](const JcHotFolderJobInfo& in) {
        auto record = std::make_unique<SHotFolderJobInfo>();
        auto w = [](const std::u16string& s) { return std::wstring(s.begin(), s.end()); };
        if (!hf::SetField(record->strJobInfoFilePath, w(in.jobInfoPath)) ||
            !hf::SetField(record->strWorkFolderPath, w(in.workFolder)))
            return false;
        hf::SetField(record->strDocumentName, w(in.documentName));
        hf::SetField(record->strDriverQueueName, w(in.queueName));
        std::memcpy(&record->stOrderTime, &in.submitted, sizeof record->stOrderTime);
        record->dwJobID = in.jobId;
        return write(record.get()) == 0;
    };
    // The DEVMODE writer is the UI module's ordinal 105 only where that entry is the module's
    // "ZULWriteDevmode": in a module whose 105 is another entry (edition A's settings API) the
    // call would write into the job's DEVMODE, so there is no writer and the hot-folder job fails.
    FARPROC at105 = GetProcAddress(m->render.UiModule(), MAKEINTRESOURCEA(105));
    if (at105 != nullptr && at105 != GetProcAddress(m->render.UiModule(), "ZULWriteDevmode")) at105 = nullptr;
    auto devmode = reinterpret_cast<UiWriteDevmodeFn>(reinterpret_cast<void*>(at105));
    m->host.devmodeWriter = [devmode](const void* dm, const std::u16string& to) {
        return devmode && dm && devmode(dm, reinterpret_cast<const wchar_t*>(to.c_str())) != FALSE;
    };
    m->host.submitted = [](CJobCon* j, JcSystemTime* time) {
        if (!j->m_pWriter || !j->m_pWriter->hPrinter.value) return false;
        auto& spooler = kv::platform::CurrentSpooler();
        DWORD needed = 0;
        spooler.GetJob(j->m_pWriter->hPrinter.value, j->m_pWriter->dwJobId, 1, nullptr, 0, &needed);
        if (needed < sizeof(JOB_INFO_1W)) return false;
        std::vector<BYTE> buffer(needed);
        if (!spooler.GetJob(j->m_pWriter->hPrinter.value, j->m_pWriter->dwJobId, 1, buffer.data(), needed, &needed))
            return false;
        std::memcpy(time, &reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Submitted, sizeof *time);
        return true;
    };
    // The recovery option: "DTMRECOVER" under the printer software key, through the job's
    // registry-service module; a missing key or value is no option.
    const JcRegModule* reg = &static_cast<CJobConWin*>(job)->m_regModule;
    m->host.recoverOption = [reg] {
        if (!reg->Bound() || !reg->open || !reg->query || !reg->close) return false;
        HKEY key = nullptr;
        if (reg->open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\PRINTER\\WLK", 0, KEY_READ, &key) != 0) return false;
        DWORD type = 0, value = 0, size = sizeof value;
        const bool set = reg->query(key, L"DTMRECOVER", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == 0 &&
                         size == sizeof value && value != 0;
        reg->close(key);
        return set;
    };
    return true;
}

}  // namespace

std::int32_t Win32ReplayServices::DsplStartDoc(CJobCon* job)
{
    // Only hot-folder jobs get an output context (CHotFolderOutput).
    if (!(job->m_block.m_wJobFlags & kJobHotFolder)) return 0;
    auto* j = static_cast<CJobConWin*>(job);
    auto modules = std::make_unique<JcWinOutputModules>();
    const wchar_t* why = nullptr;
    if (!modules->render.Load(std::u16string(job->m_block.m_szDriverInfoPath), &why)) {
        JcLogLine(1, "hotfolder", 0, "DsplStartDoc", L"%ls", why);
        return 0;
    }
    if (!BindHost(job, modules.get())) {
        JcLogLine(1, "hotfolder", 0, "DsplStartDoc", L"#ExDriver# Error @ Load utility library.");
        return 0;
    }
    j->m_outputModules = std::move(modules);
    return kv::jobcontrol::DsplStartDoc(job, j->m_outputModules->host, &j->m_outputModules->render);
}

void* Win32ReplayServices::CreateRecordHeap(std::uint64_t initialSize)
{
    if (initialSize > SIZE_MAX) return nullptr;
    return HeapCreate(0, static_cast<SIZE_T>(initialSize), 0);
}

void Win32ReplayServices::DestroyRecordHeap(void* heap)
{
    // The pages of the sheet still hold their record objects: the heap goes with the last of them.
    if (heap == nullptr) return;
    m_retiredHeaps.push_back(heap);
    DestroyRetiredHeaps(false);
}

std::uint64_t Win32ReplayServices::AvailablePhysicalMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

void Win32ReplayServices::ReadMonitorSheets(JCMonitorBlock* block, std::uint32_t sheets[2])
{
    auto view = MapMonitor(block);
    if (!view) return;
    sheets[0] = *ViewWord(view, kViewSheetsDone);
    sheets[1] = *ViewWord(view, kViewSecondCounter);
}

void Win32ReplayServices::WriteMonitorSheets(JCMonitorBlock* block, const std::uint32_t sheets[2])
{
    auto view = MapMonitor(block);
    if (!view) return;
    *ViewWord(view, kViewSheetsDone) = sheets[0];
    *ViewWord(view, kViewSecondCounter) = sheets[1];
}

void Win32ReplayServices::WriteMonitorProgress(JCMonitorBlock* block, std::uint32_t done, std::uint32_t total)
{
    auto view = MapMonitor(block);
    if (!view) return;
    *ViewWord(view, kViewProgressDone) = done;
    *ViewWord(view, kViewProgressTotal) = total;
}

std::int32_t Win32ReplayServices::ReadMonitorControl(JCMonitorBlock* block)
{
    if (block == nullptr || block->hViewMapping.value == nullptr) return -1;
    HANDLE mutex = block->hViewMutex.value;
    if (mutex == nullptr) return -1;
    const DWORD wait = kv::platform::WaitForObject(mutex, 0);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return -1;
    std::int32_t control = -1;
    if (auto view = MapMonitor(block)) control = static_cast<std::int32_t>(*ViewWord(view, kViewControl));
    ReleaseMutex(mutex);
    return control;
}

void Win32ReplayServices::SetWriterFlags(CJobCon* job, std::uint32_t bits, bool set)
{
    if (Win(job)->m_session) OutputWriterSetFlags(Win(job)->m_session.get(), bits, set ? 1 : 0);
}

void Win32ReplayServices::Sleep(std::uint32_t ms) { kv::platform::SleepMs(ms); }

void Win32ReplayServices::TraceMark(const char* source, const char* marker) { kv::jobcontrol::TraceMark(source, marker); }

bool Win32ReplayServices::HasRedEye(CJobCon* job) { return Win(job)->m_bRedEye; }

void Win32ReplayServices::SetRedEyeReduced(CJobCon* job, bool reduced)
{
    if (CRedEye* redEye = Win(job)->m_redEye.get()) {
        if (reduced) redEye->m_dwFlags |= CRedEye::kSkipImagePath;
        else redEye->m_dwFlags &= ~CRedEye::kSkipImagePath;
    }
}

// ---- Job start and end -------------------------------------------------------------------

CJobConWin::~CJobConWin()
{
    JcReleaseCells(this, m_services, 4);
    // Cached objects live in the cached-object heap and record objects in the record heaps: they
    // go before their heaps.
    m_pObjectTable.reset();
    m_pDateStamp = nullptr;
    if (m_hRecordHeap) m_services.DestroyRecordHeap(std::exchange(m_hRecordHeap, nullptr));
    m_services.DestroyRetiredHeaps(true);
    m_recordState.imageTransform = m_recordState.colourTransform = m_recordState.graphicsTransform = nullptr;
    JcDeleteColorTransforms(m_hTransform);
}

CJobConWin* JcLocalStartDoc(const JCJobBlock* block, void* devmode, JCOutputWriter* writer, JCMonitorBlock* monitor,
                            std::uint32_t startFlags, void* iccLock)
{
    if (block == nullptr) return nullptr;
    auto job = std::make_unique<CJobConWin>();
    job->m_services.m_job = job.get();
    job->m_pMonitor = monitor;
    job->m_pIccLock = iccLock;
    job->m_bLastSheetMono = 1;
    if (!JcCopyJobBlockInto(job.get(), block)) return nullptr;
    job->m_hPageHeap.reset(HeapCreate(0, 704, 0));
    job->m_hObjectHeap.reset(HeapCreate(0, 4088, 0));
    if (!job->m_hPageHeap || !job->m_hObjectHeap) return nullptr;
    job->m_pDevMode = devmode;
    if (!job->m_regModule.Bind(std::u16string(job->m_block.m_szDriverInfoPath))) return nullptr;
    job->m_pWriter = writer;
    if (writer) job->m_session = std::make_unique<JcWriterSession>(writer, &job->m_writerPlatform);
    job->m_pSegmentFiles = &job->m_segmentFiles;
    job->m_pImageFiles = &job->m_imageFiles;
    job->m_pStampFiles = &job->m_stampFiles;
    auto text = [](const char16_t* p, std::size_t n) { return std::u16string(p, std::find(p, p + n, u'\0')); };
    job->m_stampFiles.driverInfoPath = text(job->m_block.m_szDriverInfoPath, 260);
    job->m_stampFiles.printerName = text(job->m_block.m_szPrinterName, 260);
    job->m_stampFiles.regModule = &job->m_regModule;
    job->m_pDateStamp = &job->m_dateStamp;
    // ReadPMFlag reads the poster flag that the start's steps set.
    if (job->m_block.m_dwSettingFlags & kSettingPoster) job->m_words.m_dwRunFlags |= kRunPoster;
    const std::int32_t pmFlag = devmode ? ReadPMFlag(job.get()) : 1;
    JcDeriveStartFlags(job.get(), startFlags, devmode != nullptr, pmFlag);
    if (JcRecordHeapAtStart(*job)) {
        job->m_hRecordHeap = job->m_services.CreateRecordHeap(0x100000);
        if (job->m_hRecordHeap == nullptr) return nullptr;
    }
    UiMargins(job.get());
    JcCreateColorTransforms(job.get(), job->m_hTransform);
    // The record objects translate through them: images, solid colours (the text class), graphics.
    for (int i = 0; i < 3; ++i)
        if (job->m_hTransform[i] != nullptr) job->m_colorTransforms[i] = SystemColorTransform(job->m_hTransform[i]);
    job->m_recordState.imageTransform = job->m_hTransform[0] ? &job->m_colorTransforms[0] : nullptr;
    job->m_recordState.colourTransform = job->m_hTransform[1] ? &job->m_colorTransforms[1] : nullptr;
    job->m_recordState.graphicsTransform = job->m_hTransform[2] ? &job->m_colorTransforms[2] : nullptr;
    const JCJobBlock& b = job->m_block;
    JcLogLine(3, "jcentry", 639, "JCLocalStartDoc",
              L"ICC profile process in GD : wszInputImage=%s, wszInputGraphic=%s, wszInputText=%s, wszOutputImage=%s, "
              L"wszOutputGraphic=%s, wszOutputText=%s,dwIntentImage=%d, dwIntentGraphic=%d, dwIntentText=%d, dwICMFlag=%d",
              Wide(b.m_szInputProfile[0]), Wide(b.m_szInputProfile[1]), Wide(b.m_szInputProfile[2]),
              Wide(b.m_szOutputProfile[0]), Wide(b.m_szOutputProfile[1]), Wide(b.m_szOutputProfile[2]),
              static_cast<int>(b.m_dwIntent[0]), static_cast<int>(b.m_dwIntent[1]), static_cast<int>(b.m_dwIntent[2]),
              static_cast<int>(b.m_dwICMFlags));
    // Per-image correction: the correction parameter resources and the timing marks; the
    // red-eye module when the job asks for removal (a module that cannot be bound leaves the
    // pictures as they are).
    job->m_moduleReader = SystemProfileReader();
    job->m_recordState.trace = &kv::jobcontrol::TraceMark;
    job->m_words.m_dwRunFlags &= ~kRunRedEye;
    if (job->m_block.m_wRedEyeMode != 0) {
        auto redEye = std::make_unique<CRedEye>(&job->m_moduleLoader);
        if (redEye->Load(job->m_stampFiles.driverInfoPath, job->m_block.m_wRedEyeMode, job->m_moduleReader) == 0) {
            job->m_redEye = std::move(redEye);
            job->m_pRedEye = job->m_redEye.get();
            job->m_bRedEye = true;
            job->m_words.m_dwRunFlags |= kRunRedEye;
        }
    }
    return job.release();
}

namespace {

std::uint32_t FinishJob(CJobConWin* job, std::int32_t mode)
{
    std::uint32_t result = job->FlushPages(job->m_services);
    if (job->ReleaseOutputKinds(mode) == 0) result = 0;
    job->m_outputModules.reset();   // the rendering, UI and utility modules go with the context
    // What the document's end put into the writer (band output's job trailer) goes out too; a
    // failure is latched in the session.
    if (job->m_session && job->m_pWriter && (job->m_pWriter->dwFlags & kWriterHasData))
        OutputWriterFlush(job->m_session.get());
    if (job->m_session && job->m_session->Failed()) result = 0;
    job->m_words.m_dwRunFlags &= ~kRunRedEye;
    job->m_regModule.Unbind();
    delete job;
    return result;
}

}  // namespace

std::uint32_t JcEndDoc(CJobConWin* job)
{
    if (job == nullptr) return 1;
    if (job->m_words.m_dwErrorFlags & kErrorDraw) return JcAbortDoc(job);
    return FinishJob(job, 1);
}

std::uint32_t JcAbortDoc(CJobConWin* job)
{
    if (job == nullptr) return 1;
    return FinishJob(job, 2);
}

}  // namespace kv::jobcontrol
