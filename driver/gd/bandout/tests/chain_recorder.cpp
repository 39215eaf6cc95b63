/*
 * Stands between band output and the pass layout, copying what each page start and band call hands
 * over before forwarding it, and reads the print-mode records that a decoder needs to interpret
 * the resulting stream. The job start leaves the line size and plane count in file-wide variables,
 * the page start stamps them on a new page, and the band calls fill that page's lines. The
 * recorder must be set before a recorded page starts.
 */
#include "driver/gd/bandout/tests/chain_recorder.h"

#include <cstring>

#include "driver/gd/bandout/raster_job.h"
#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/mode_record.h"

namespace kvtest {

namespace {

// The replacement functions get no context argument, so their state is file-wide: one recorder
// serves the whole process, jobs recorded at the same time would mix, and it must outlive the
// calls.
ChainRecorder* g_recorder = nullptr;
int g_lineBytes = 0, g_planes = 0;

int RecordStartJob(IracJob** handle, const IracJobParam* job, const IracSizeParam* size, const IracOptionParam* options,
                   int16_t headLines[2], const IracCallbacks* callbacks)
{
    // Kept here because the page start isn't told the geometry.
    g_lineBytes = size->lineBytes;
    g_planes = size->planeCount;
    return IRAC_StartJob(handle, job, size, options, headLines, callbacks);
}

int RecordStartPage(IracJob* job, int32_t left, const uint8_t* keys)
{
    RecordedPage page;
    // Sixteen keys are read whatever the plane count, so the caller's array must hold that many.
    page.colourKeys.assign(keys, keys + 16);
    page.lineBytes = g_lineBytes;
    page.planes = g_planes;
    g_recorder->pages.push_back(std::move(page));
    return IRAC_StartPage(job, left, keys);
}

int RecordDrawData(IracJob* job, const IracBand* band)
{
    ++g_recorder->drawCalls;
    // A band that arrives before any page is counted and forwarded but not copied.
    if (!g_recorder->pages.empty()) {
        RecordedPage& page = g_recorder->pages.back();
        for (int i = 0; i < band->lineCount; ++i) {
            auto& planes = page.lines[band->firstLine + i];
            // A line sent twice keeps its last content instead of gaining extra planes.
            planes.clear();
            for (int k = 0; k < page.planes; ++k) {
                const uint8_t* p = band->lines[i] + static_cast<std::ptrdiff_t>(k) * band->planeStride;
                planes.emplace_back(p, p + page.lineBytes);
            }
        }
    }
    return IRAC_DrawData(job, band);
}

}  // namespace

std::uint8_t RecordedPage::Dot(int line, int plane, int x) const
{
    // Dots are two bits each, four to a byte, leftmost in the top bits: x = 5 reads byte 1 shifted
    // right by 4. A line, plane or column beyond what was recorded reads as 0, a blank dot.
    auto it = lines.find(line);
    if (it == lines.end() || plane >= static_cast<int>(it->second.size())) return 0;
    const auto& bytes = it->second[static_cast<std::size_t>(plane)];
    if (x / 4 >= static_cast<int>(bytes.size())) return 0;
    return (bytes[static_cast<std::size_t>(x / 4)] >> (6 - 2 * (x % 4))) & 3;
}

void RecordRasterCalls(TestPlatform& platform, ChainRecorder* recorder)
{
    g_recorder = recorder;
    auto& ordinals = platform.modules["Radwell.dll"].ordinals;
    ordinals[501] = reinterpret_cast<void*>(&RecordStartJob);
    ordinals[503] = reinterpret_cast<void*>(&RecordStartPage);
    ordinals[505] = reinterpret_cast<void*>(&RecordDrawData);
}

bool ReadModeFacts(TestPlatform& platform, int modeKey, ModeFacts* facts, std::string* error)
{
    const char* names[] = {"Thornbury.dll"};
    kv::bandout::CResourceSet resources(platform, names, 1);
    // The loader reaches these callbacks and the resource set through pointers, so both must live
    // until the record is freed below.
    IracCallbacks cb{kv::bandout::RasterAllocate, kv::bandout::RasterReallocate, kv::bandout::RasterFree,
                     kv::bandout::RasterCopy, kv::bandout::RasterMove, kv::bandout::RasterFill,
                     kv::bandout::LeadingZeroScan, kv::bandout::TrailingZeroScan, nullptr, nullptr,
                     kv::bandout::LoadModeRecord, &resources, kv::bandout::FreeModeRecord, nullptr,
                     kv::bandout::ModeRecordSize};
    kv::raster::CbMemory memory;
    memory.callbacks = &cb;
    kv::raster::IracModeRecord* record = nullptr;
    const IracJobParam jp{modeKey, 3};
    const int rc = kv::raster::IracLoadModeRecord(&memory, jp, &record);
    if (rc != 0 || !record) {
        *error = "print-mode record " + std::to_string(modeKey) + ": " + std::to_string(rc);
        return false;
    }
    facts->head.horizontalResolution = record->horizontalResolution;
    facts->head.verticalResolution = record->verticalResolution;
    facts->head.startLine = record->summary.variantOffset;
    // The sign is flipped, so a stored offset of 5 becomes -5; the shorter list sets the limit.
    for (int k = 0; k < record->summary.rowColourCodes.size() && k < record->summary.rowLineOffsets.size(); ++k)
        facts->head.rowOffsets[record->summary.rowColourCodes[k]] = -record->summary.rowLineOffsets[k];
    for (int k = 0; k < record->colourCount && k < record->colourKeys.size() && k < record->colourCodes.size(); ++k)
        facts->colourOfKey[record->colourKeys[k]] = record->colourCodes[k];
    facts->modeCode = record->raster.modeCode;
    // The facts hold copies by now, so the record can go.
    kv::raster::IracFreeModeRecord(&memory, record);
    return true;
}

kv470emu::JobDecoder::FactsFn ShippedFacts(TestPlatform& platform)
{
    // A mode whose record can't be read is left out, and the lookup then answers false for its
    // code.
    std::map<std::uint8_t, kv470emu::HeadFacts> byCode;
    for (int key : {64, 80, 112}) {
        ModeFacts f;
        std::string error;
        if (ReadModeFacts(platform, key, &f, &error)) byCode[f.modeCode] = f.head;
    }
    // The map is captured by value, so the returned function stays usable after this call ends.
    return [byCode](std::uint8_t code, kv470emu::HeadFacts* facts) {
        auto it = byCode.find(code);
        if (it == byCode.end()) return false;
        *facts = it->second;
        return true;
    };
}

}  // namespace kvtest
