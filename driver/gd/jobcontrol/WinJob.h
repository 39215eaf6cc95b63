// The job context of the module on Windows: CJobCon with the job's private heaps, the
// registry-service binding, the writer session, the mapped segment files and the replay's
// services (page objects in the page heap, record heaps, the caller's monitor view through its
// mapping and mutex, the clock seam for the pause poll, timing marks). JcLocalStartDoc,
// JcEndDoc and JcAbortDoc are the bodies of the module's job exports.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <vector>

#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/JobRegistry.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/WinHotFolder.h"
#include "driver/gd/jobcontrol/WinRender.h"
#include "driver/gd/jobcontrol/ColorTranslation.h"
#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/WinPlatform.h"
#include "platform/handles.h"

namespace kv::jobcontrol {

class Win32ReplayServices : public JcReplayServices {
public:
    JcSheetPage* AllocPage(CJobCon* job, const JcPageSource& source, std::uint32_t pageFlag, std::uint32_t cell) override;
    void ReleasePage(CJobCon* job, JcSheetPage* page) override;
    void PlacePage(CJobCon* job, std::uint32_t cell, JcSheetPage* page, std::uint32_t cellTable) override;
    std::int32_t DsplStartDoc(CJobCon* job) override;
    void* CreateRecordHeap(std::uint64_t initialSize) override;
    void DestroyRecordHeap(void* heap) override;
    std::uint64_t AvailablePhysicalMemory() override;
    void ReadMonitorSheets(JCMonitorBlock* block, std::uint32_t sheets[2]) override;
    void WriteMonitorProgress(JCMonitorBlock* block, std::uint32_t done, std::uint32_t total) override;
    std::int32_t ReadMonitorControl(JCMonitorBlock* block) override;
    void WriteMonitorSheets(JCMonitorBlock* block, const std::uint32_t sheets[2]) override;
    void SetWriterFlags(CJobCon* job, std::uint32_t bits, bool set) override;
    void Sleep(std::uint32_t ms) override;
    void TraceMark(const char* source, const char* marker) override;
    bool HasRedEye(CJobCon* job) override;
    void SetRedEyeReduced(CJobCon* job, bool reduced) override;

    // A sheet's record heap goes once no page of the cells holds record objects from it (all of
    // them with `all`, at the job's end).
    void DestroyRetiredHeaps(bool all);
    CJobCon* m_job = nullptr;
    std::vector<void*> m_retiredHeaps;
};

// What a hot-folder output context was given on Windows: its host, the rendering and UI modules
// bound by the driver-information file, and the driver-side utility library (module key 120)
// whose hot-folder functions the host calls.
struct JcWinOutputModules {
    Win32HotFolderHost host;
    CRenderBinding render;
    kv::platform::UniqueModule utility;
};

struct CJobConWin : CJobCon {
    kv::platform::UniqueHeap m_hPageHeap;      // page objects (initial 704 bytes)
    kv::platform::UniqueHeap m_hObjectHeap;    // cached objects (initial 4088 bytes)
    JcRegModule m_regModule;
    Win32SegmentFiles m_segmentFiles;
    Win32ImageFiles m_imageFiles;
    Win32StampFiles m_stampFiles;
    JcGdiDateRenderer m_dateRenderer;
    CDateStamp m_dateStamp{&m_dateRenderer};
    Win32WriterPlatform m_writerPlatform;
    std::unique_ptr<JcWriterSession> m_session;
    Win32ReplayServices m_services;
    void* m_hTransform[3] = {};                // colour transforms for images, text, graphics
    JcColorTransform m_colorTransforms[3];     // their translate functions for the record objects
    bool m_bRedEye = false;
    Win32ModuleLoader m_moduleLoader;
    std::unique_ptr<CRedEye> m_redEye;         // the red-eye binding, when the job has one
    std::unique_ptr<JcWinOutputModules> m_outputModules;   // the hot-folder output's modules

    void* RecordHeapHandle() const override { return m_hRecordHeap; }
    void* PageHeapHandle() const override { return m_hPageHeap.get(); }
    void* ObjectHeapHandle() const override { return m_hObjectHeap.get(); }

    ~CJobConWin() override;
};

// The UI module's data of a job (DRVUIGetUIData2, else DRVUIGetUIData, of the module of key 35):
// false without a DEVMODE, module, function or a nonzero answer.
bool JcQueryUiData(CJobCon* job, JcUiData* data);

// JCLocalStartDoc: the job context, or null when the block is null or refused, a heap cannot be
// made or the registry-service module cannot be bound.
CJobConWin* JcLocalStartDoc(const JCJobBlock* block, void* devmode, JCOutputWriter* writer, JCMonitorBlock* monitor,
                            std::uint32_t startFlags, void* iccLock);
// JCEndDoc and JCAbortDoc: the final flush's result (0 too when an output kind failed to end or
// the writer failed); the job is freed.
std::uint32_t JcEndDoc(CJobConWin* job);
std::uint32_t JcAbortDoc(CJobConWin* job);

}  // namespace kv::jobcontrol
#endif
