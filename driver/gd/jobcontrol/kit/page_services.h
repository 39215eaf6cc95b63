// Replay services for tests over real page objects and the hot-folder output: the pages are made
// and kept here, the output's document starts over `host` and `render`, and the rest (record
// heaps, the monitor block, writer flags, sleeps, trace marks, red eye) is quiet. A test derives
// to watch pages come and go.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/PageQueue.h"

namespace kv::jobcontrol {

template <class Host, class Render>
class JcPageServices : public JcReplayServices {
public:
    Host host;
    Render render;
    std::vector<std::unique_ptr<CJobPage>> pages;
    JcSheetPage* AllocPage(CJobCon* job, const JcPageSource& s, std::uint32_t flag, std::uint32_t cell) override
    {
        pages.push_back(std::make_unique<CJobPage>(job, s.data, s.dataSize, s.path, flag, &job->m_pStoreSlot[cell]));
        return pages.back().get();
    }
    void ReleasePage(CJobCon*, JcSheetPage* page) override
    {
        for (auto& p : pages)
            if (p.get() == page) p.reset();
    }
    void PlacePage(CJobCon* job, std::uint32_t cell, JcSheetPage* page, std::uint32_t table) override
    {
        job->PlacePage(cell, static_cast<CJobPage*>(page), table);
    }
    std::int32_t DsplStartDoc(CJobCon* job) override { return kv::jobcontrol::DsplStartDoc(job, host, &render); }
    void* CreateRecordHeap(std::uint64_t) override { return this; }  // a token: the plain job keeps no heap
    void DestroyRecordHeap(void*) override {}
    std::uint64_t AvailablePhysicalMemory() override { return 1ull << 32; }
    void ReadMonitorSheets(JCMonitorBlock*, std::uint32_t*) override {}
    void WriteMonitorProgress(JCMonitorBlock*, std::uint32_t, std::uint32_t) override {}
    std::int32_t ReadMonitorControl(JCMonitorBlock*) override { return 0; }
    void WriteMonitorSheets(JCMonitorBlock*, const std::uint32_t*) override {}
    void SetWriterFlags(CJobCon*, std::uint32_t, bool) override {}
    void Sleep(std::uint32_t) override {}
    void TraceMark(const char*, const char*) override {}
    bool HasRedEye(CJobCon*) override { return false; }
    void SetRedEyeReduced(CJobCon*, bool) override {}
};

}  // namespace kv::jobcontrol
