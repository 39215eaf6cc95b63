// Preview renderings of any bytes as a recorded page's records: the first 12 bytes choose the
// sheet's layout (pages per sheet, page order, poster tiles and flags, the setting and layout
// flags, the area and the scale), the rest follows a page header. Each input is rendered twice
// (the second time from the kept record list), then as a sheet whose other cells are empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/PreviewRender.h"
#include "driver/gd/jobcontrol/kit/preview_test_pages.h"

using namespace kv::jobcontrol;
using namespace kv::jobcontrol::preview_test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 12) return 0;
    OnePageServices services;
    services.recordedNumber = 2;
    services.physicalMemory = 1ull << 32;
    services.page.assign(kPageHeaderSize, 0);
    services.page.insert(services.page.end(), data + 12, data + size);
    for (int form = 0; form < 2; ++form) {
        CJobCon job;
        JCJobBlock& b = job.m_block;
        b.m_nPageWidth = b.m_nPrintWidth = 100 + data[0] * 4u;
        b.m_nPageHeight = b.m_nPrintHeight = 100 + data[1] * 4u;
        b.m_wResX = b.m_wResY = (data[2] & 1) ? 720 : 360;
        b.m_wOrientation = (data[2] & 2) ? 2 : 1;
        b.m_nCacheCapacity = data[3] & 31;
        b.m_wLayoutFlags = static_cast<std::uint16_t>(data[4] | (data[5] << 8));
        b.m_wLayoutKind = form == 0 ? 0 : data[6] % 4;
        if (form == 1 && b.m_wLayoutKind != 0) b.m_wLayoutFlags |= kLayoutSeveral;
        b.m_wPageOrder = static_cast<std::int16_t>(data[6] >> 4);
        b.m_dwSettingFlags = data[7] & 0x0F;
        b.m_dwPosterFlags = data[8] & 0x7;
        static const std::uint32_t kTiles[] = {1, 2, 4, 9, 16};
        job.m_nPosterTiles = kTiles[data[9] % 5];
        job.m_words.m_dwRunFlags = kRunPreview;
        std::vector<JcAnalysisEntryView> entries;
        for (std::uint32_t t = 0; t < job.m_nPosterTiles; ++t)
            entries.push_back(JcAnalysisEntryView{static_cast<std::int32_t>(1 + t), (data[2] & 4) != 0, u"p"});
        const std::uint32_t perSheet = form == 0 ? 1 : (b.m_wLayoutKind == 3 ? 4 : b.m_wLayoutKind ? 2 : 1);
        JcPreviewSheet sheet{&entries, perSheet, nullptr};
        Bytes image = Image(32, 32);
        const JcPreviewTarget target = TargetOf(image);
        std::int32_t area[4] = {data[10] % 16, data[10] / 16, static_cast<std::int32_t>(b.m_nPrintWidth),
                                static_cast<std::int32_t>(b.m_nPrintHeight)};
        float scale = 0.05f + (data[11] % 8) * 0.05f;
        JcPreviewKeptCells kept;
        const std::int32_t page = 1 + (data[11] >> 6);
        JcPreviewRenderRect(&job, kept, services, sheet, page, target, area, scale);
        JcPreviewRenderRect(&job, kept, services, sheet, page, target, area, scale);
        if (job.m_nPosterTiles > 1) {
            JcPosterSaved saved;
            JcPosterWholeArea(&job, area, &scale, &saved);
            if (scale > 0.0f && scale < 1.0f && area[2] > 0 && area[3] > 0)
                JcPreviewRenderRect(&job, kept, services, sheet, page, target, area, scale);
            JcPosterRestore(&job, saved);
        }
        kept.ForgetAll();
    }
    return 0;
}
