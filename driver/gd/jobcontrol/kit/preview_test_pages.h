// What preview renderings in tests, the fuzz target and the benchmark share: recorded pages of
// filled boxes, the host's 32-bit image, a rendering module whose every entry succeeds and draws
// nothing, and preview services holding one page in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/PreviewRender.h"
#include "driver/gd/jobcontrol/kit/quiet_render.h"

namespace kv::jobcontrol::preview_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& v, std::int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

// A filled box: left, top, right, bottom and its colour (0x00BBGGRR).
struct Box {
    std::int32_t left, top, right, bottom;
    std::uint32_t colour = 0x0000FF;
};

// A recorded page of filled boxes, then the page end with its size hint and weight byte.
inline Bytes BoxPage(const std::vector<Box>& boxes, std::uint8_t weight = 0, std::uint8_t endFlags = 0,
                     std::uint8_t sizeHint = 7)
{
    Bytes page(kPageHeaderSize);
    page.insert(page.end(), {0x13, 0, 0, 0});
    for (const Box& b : boxes) {
        page.insert(page.end(), {0x22, 0x02, 0, 0});
        for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(page, v);
        page.insert(page.end(), 8, 0);
        for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(page, v);
        Put32(page, static_cast<std::int32_t>(b.colour));
    }
    page.insert(page.end(), {0x14, endFlags, sizeHint, weight});
    return page;
}

// The host's bitmap block: a 52-byte header with width and height, then w x h pixel words.
inline Bytes Image(std::int32_t w, std::int32_t h, std::uint8_t fill = 0)
{
    Bytes image(52 + 4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    std::memcpy(image.data() + 4, &w, 4);
    std::memcpy(image.data() + 8, &h, 4);
    return image;
}

inline JcPreviewTarget TargetOf(Bytes& image)
{
    return JcPreviewTarget{image.data(), static_cast<std::uint32_t>(image.size())};
}

// Every preview entry succeeds and draws nothing.
struct QuietPreviewRender : JcQuietRender {
    int token = 0;
    void* CreatePreviewJob(const JcPreviewBand*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t,
                           std::int32_t) override
    {
        return &token;
    }
    std::int32_t SetScale(void*, float) override { return 0; }
    std::int32_t SetColour(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::int32_t SetBrush(void*, const void*, std::uint32_t) override { return 0; }
    std::int32_t SetRop(void*, std::uint32_t) override { return 0; }
    std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Fill(void*, std::uint32_t) override { return 0; }
    std::int32_t RoundRect(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t) override
    {
        return 0;
    }
    std::int32_t Call(void*, std::uint16_t) override { return 0; }
    std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) override { return 0; }
    std::int32_t CallXY(void*, std::uint16_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Points(void*, std::uint16_t, const std::int32_t*, std::uint32_t) override { return 0; }
    std::int32_t Dashes(void*, const std::uint32_t*, std::uint32_t) override { return 0; }
    std::int32_t Span(void*, const std::int32_t*, std::int32_t, std::uint32_t) override { return 0; }
    std::int32_t Mask(void*, const void*, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Image(void*, const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Palette(void*, const std::uint8_t*, std::uint32_t) override { return 0; }
};

// One recorded page in memory behind every page name (an empty name is a cell without page),
// the quiet module, a record heap that is never refused and no red-eye binding.
struct OnePageServices : JcPreviewServices {
    QuietPreviewRender module;
    Bytes page;
    std::int32_t recordedNumber = 1;
    std::uint64_t physicalMemory = 1ull << 33;
    int heap = 0;

    JcRenderModule* RenderModule(CJobCon*) override { return &module; }
    void AttachRedEye(CJobCon*) override {}
    void DetachRedEye(CJobCon*) override {}
    std::optional<std::int32_t> RecordedPageNumber(const std::u16string&) override { return recordedNumber; }
    CJobPage* AllocPage(CJobCon* job, const std::u16string& name, std::uint32_t cell, CRecordList* kept) override
    {
        if (name.empty()) return new CJobPage(job, nullptr, 0, nullptr, 0, &job->m_pStoreSlot[cell & 3], kept);
        return new CJobPage(job, page.data(), static_cast<std::uint32_t>(page.size()), nullptr, 0,
                            &job->m_pStoreSlot[cell & 3], kept);
    }
    void ReleasePage(CJobCon*, CJobPage* p) override { delete p; }
    void* CreateRecordHeap(std::uint64_t) override { return &heap; }
    std::uint64_t AvailablePhysicalMemory() override { return physicalMemory; }
    void SetRedEyeReduced(CJobCon*, bool) override {}
};

}  // namespace kv::jobcontrol::preview_test
