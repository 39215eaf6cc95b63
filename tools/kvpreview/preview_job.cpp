/*
 * Writes small recorded jobs to disk and draws recorded page files into RGB pictures through a
 * job-control module the caller has loaded. Writing leaves one job.dat and numbered page files
 * beside it, each page naming job.dat in its header. Rendering goes the other way: the first page
 * leads to the job data, which gives the pages per sheet and the poster tiles; then the pages are
 * analysed in order on one preview handle, and each sheet number that comes back is drawn.
 * Failures come back as false or an empty list, with the reason in the caller's error string.
 */
#include "tools/kvpreview/preview_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/gd/jobcontrol/PreviewAnalysis.h"
#include "driver/gd/jobcontrol/PreviewRender.h"
#include "layers/printprocessor/job_description.h"
#include "layers/printprocessor/page_writer.h"

namespace kv::kvpreview {

namespace jc = kv::jobcontrol;

namespace {

// kDevmode is the 220 and 8 bytes WriteRecordedJob stores as the DEVMODE's two sizes; change them
// together.
constexpr std::size_t kHeader = 748, kDevmode = 228;

bool WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes)
{
    // Binary mode keeps 0x0A bytes from being expanded to CR LF. After a failed open the write
    // does nothing and the result is false.
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> ReadFile(const std::wstring& path)
{
    // A file that cannot be opened reads as empty, so callers find it by its size.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put32(std::vector<std::uint8_t>& v, std::int32_t x)
{
    // Lowest byte first: 0x0102 is stored as 02 01 00 00. The unsigned cast comes before the
    // shift, so a negative value gives its two's complement bytes.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

std::wstring Folder(const std::wstring& path)
{
    // The separator is kept, so a file name can be appended directly. A path without one gives an
    // empty folder, which means the current directory.
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// The job block of the job-data file the first page names, laid out as the preview shows it.
bool PreviewJob(const std::wstring& firstPage, jc::CJobCon* job, std::uint32_t* pagesPerSheet, std::string* error)
{
    const std::vector<std::uint8_t> page = ReadFile(firstPage);
    if (page.size() < kHeader) return *error = "the first page has no header", false;
    const std::u16string name = jc::JcHeaderJobDataName(page.data());
    if (!jc::JcIsBareFileName(name)) return *error = "the first page names no job-data file", false;
    std::uint32_t devmodeLength = 0;
    std::memcpy(&devmodeLength, page.data() + jc::kHeaderDevmodeLength, 4);
    // The job data is looked for beside the first page, so the two must be moved together.
    const std::vector<std::uint8_t> data = ReadFile(Folder(firstPage) + std::wstring(name.begin(), name.end()));
    std::vector<std::uint8_t> devmode;
    if (!jc::JcReadJobData(data.data(), data.size(), devmodeLength, &job->m_block, &devmode))
        return *error = "the job-data file cannot be read", false;
    jc::JcPreviewLayout layout;
    // Works on the job itself as well as the layout; RenderJob takes the poster tile count from
    // the job afterwards.
    jc::JcApplyPreviewLayout(job, &layout);
    *pagesPerSheet = layout.pagesPerSheet;
    return true;
}

std::uint32_t Scaled(std::int32_t v, float scale)
{
    // Halves round away from zero and the result is at least one pixel: at 0.25, 2100 gives 525,
    // 2970 (742.5) gives 743, and 1 still gives 1.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(1, std::llround(static_cast<double>(v) * scale)));
}

}  // namespace

std::vector<std::wstring> WriteRecordedJob(const std::wstring& folder, const std::string& description,
                                           const std::vector<std::vector<SampleBox>>& pages, std::string* error)
{
    jc::JCJobBlock block{};
    // Parsed before the disk is touched, so a bad description leaves no folder behind.
    if (!kv::printprocessor::ParseJobDescription(description, &block, error)) return {};
    // The result is not needed: the folder may exist already, and one that could not be made shows
    // when job.dat fails to open.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring dir = folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
    std::vector<std::uint8_t> data(jc::kJobDataDevmodeAt + kDevmode, 0);
    std::memcpy(data.data() + jc::kJobDataBlockAt, &block, sizeof block);
    // Offsets 68 and 70 are dmSize and dmDriverExtra in a DEVMODEW; the rest of the structure
    // stays zero.
    const std::uint16_t dmSize = 220, dmExtra = 8;
    std::memcpy(data.data() + jc::kJobDataDevmodeAt + 68, &dmSize, 2);
    std::memcpy(data.data() + jc::kJobDataDevmodeAt + 70, &dmExtra, 2);
    if (!WriteFile(dir + L"job.dat", data)) return *error = "the job-data file cannot be written", std::vector<std::wstring>{};
    std::vector<std::wstring> out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kv::printprocessor::RecordedPageWriter writer;
        writer.PageBegin();
        for (const SampleBox& b : pages[i]) {
            if (b.mask) {
                writer.Color(b.colour);
                // Takes a width and height where the box holds edges: 1980 to 2220 becomes 240.
                writer.CachedObject(b.left, b.top, 0, b.right - b.left, b.bottom - b.top);
                continue;
            }
            // A 48-byte record: 4 bytes of head, the rectangle (16), 8 zero bytes, the same
            // rectangle again (16) and the colour (4).
            std::vector<std::uint8_t> r = {0x22, 0x02, 0, 0};
            for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(r, v);
            r.insert(r.end(), 8, 0);
            for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) Put32(r, v);
            Put32(r, static_cast<std::int32_t>(b.colour));
            writer.Raw(r);
        }
        writer.PageEnd(0, 1, 0);
        std::vector<std::uint8_t> page = writer.Block();
        // The header fields the preview reads: the job-data name, the page number and the
        // DEVMODE's length.
        const std::u16string name = u"job.dat";
        std::memcpy(page.data() + jc::kHeaderJobDataName, name.data(), 2 * name.size());
        const std::int32_t number = static_cast<std::int32_t>(i + 1);
        std::memcpy(page.data() + 716, &number, 4);
        const std::uint32_t length = kDevmode;
        // Must equal the DEVMODE length in job.dat, since PreviewJob passes this value to
        // JcReadJobData.
        std::memcpy(page.data() + jc::kHeaderDevmodeLength, &length, 4);
        wchar_t file[32];
        swprintf(file, 32, L"page%03u.spl", static_cast<unsigned>(i + 1));
        if (!WriteFile(dir + file, page)) return *error = "a page file cannot be written", std::vector<std::wstring>{};
        out.push_back(dir + file);
    }
    return out;
}

std::wstring WriteSampleDriverInfo(const std::wstring& binFolder)
{
    const std::wstring dir = binFolder.empty() || binFolder.back() == L'\\' ? binFolder : binFolder + L"\\";
    const std::wstring path = dir + L"kvpreview.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(std::filesystem::path(path)) << "[User Mode Printer Driver Information]\nIMMDModule64="
                        << (sizeof(void*) == 8 ? "KvRender64.dll" : "KvRender32.dll") << "\n";
    return path;
}

// The module must stay loaded throughout the call. Pictures are appended to `out` as they are
// drawn, so those finished before a failure remain there.
bool RenderJob(HMODULE northcott, const std::vector<std::wstring>& pages, float scale, std::vector<Picture>* out,
               std::string* error)
{
    // The exports are found by ordinal, so nothing checks the signatures below against the module;
    // each ordinal must keep its type.
    auto at = [&](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(northcott, MAKEINTRESOURCEA(ordinal))); };
    using InitFn = void*(JC_CALL*)(const wchar_t*);
    using FreeFn = void(JC_CALL*)(void*);
    using AnalyzeFn = DWORD(JC_CALL*)(void*, const wchar_t*);
    using RenderFn = DWORD(JC_CALL*)(void*, std::int32_t, const jc::JcPreviewTarget*, void*, const std::int32_t*, float);
    using RenderExFn = DWORD(JC_CALL*)(void*, std::int32_t, const jc::JcPreviewTarget*, void*, std::int32_t*, float, DWORD);
    using PageDataFn = DWORD(JC_CALL*)(void*, std::int32_t, std::uint8_t*, std::uint8_t*);
    auto init = reinterpret_cast<InitFn>(at(20));
    auto release = reinterpret_cast<FreeFn>(at(21));
    auto analyze = reinterpret_cast<AnalyzeFn>(at(22));
    auto render = reinterpret_cast<RenderFn>(at(32));
    auto renderEx = reinterpret_cast<RenderExFn>(at(39));
    auto pageData = reinterpret_cast<PageDataFn>(at(40));
    if (!init || !release || !analyze || !render || !renderEx || !pageData)
        return *error = "the job-control module lacks a preview export", false;
    if (pages.empty()) return *error = "no pages", false;
    jc::CJobCon job;
    std::uint32_t perSheet = 1;
    if (!PreviewJob(pages.front(), &job, &perSheet, error)) return false;
    // At least one, so the tile loop also runs for a job that is no poster.
    const std::uint32_t tiles = std::max<std::uint32_t>(job.m_nPosterTiles, 1);

    void* handle = init(nullptr);
    if (handle == nullptr) return *error = "no preview handle", false;
    // Frees the handle on every return from here on, the failing ones included.
    struct Release {
        FreeFn f;
        void* h;
        ~Release() { f(h); }
    } releaseAtEnd{release, handle};
    // analyze gives 0 while a sheet still has room and the sheet's number once it is full. With
    // two pages a sheet, three pages give 0, a number, 0; one call without a page then closes the
    // second sheet.
    std::vector<std::int32_t> sheets;
    DWORD last = 0;
    for (const std::wstring& p : pages) {
        last = analyze(handle, p.c_str());
        if (last != 0) sheets.push_back(static_cast<std::int32_t>(last));
    }
    // A last sheet that is not full ends with counted places.
    for (std::uint32_t k = 1; last == 0 && k < perSheet; ++k)
        if ((last = analyze(handle, nullptr)) != 0) sheets.push_back(static_cast<std::int32_t>(last));
    if (sheets.empty()) return *error = "the pages make no sheet", false;

    auto picture = [&](const std::wstring& name, std::uint32_t w, std::uint32_t h, auto draw) {
        // 52 bytes of head, then 4 bytes a pixel: 525 x 743 takes 1,560,352 bytes. The target only
        // points into this block, so it is valid just while draw runs.
        std::vector<std::uint8_t> block(52 + 4 * static_cast<std::size_t>(w) * h, 0);
        std::memcpy(block.data() + 4, &w, 4);
        std::memcpy(block.data() + 8, &h, 4);
        const jc::JcPreviewTarget target{block.data(), static_cast<std::uint32_t>(block.size())};
        if (!draw(target)) return false;
        Picture p{name, w, h, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(w) * h)};
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
            const std::uint8_t* cell = block.data() + 52 + 4 * i;   // blue, green, red, 0
            p.rgb[3 * i] = cell[2], p.rgb[3 * i + 1] = cell[1], p.rgb[3 * i + 2] = cell[0];
        }
        out->push_back(std::move(p));
        return true;
    };
    // Both counters run across the whole job, so names stay unique: with four tiles, sheet-001 to
    // sheet-004 and poster-001 are followed by sheet-005.
    unsigned sheetIndex = 0, posterIndex = 0;
    for (const std::int32_t first : sheets) {
        std::int32_t areaTile[4] = {};
        for (std::uint32_t t = 0; t < tiles; ++t) {
            const std::int32_t number = first + static_cast<std::int32_t>(t);
            std::uint8_t data[jc::kPageDataSize] = {};
            if (!pageData(handle, number, data, nullptr)) return *error = "no page data", false;
            // Left and top stay 0; the first eight bytes of the page data are the width and
            // height.
            std::int32_t area[4] = {0, 0, 0, 0};
            std::memcpy(&area[2], data, 4);
            std::memcpy(&area[3], data + 4, 4);
            // Checked before Scaled, which would turn a size of zero or less into one pixel.
            if (area[2] <= 0 || area[3] <= 0) return *error = "a sheet of no size", false;
            std::copy(area, area + 4, areaTile);
            wchar_t name[32];
            swprintf(name, 32, L"sheet-%03u", ++sheetIndex);
            if (!picture(name, Scaled(area[2], scale), Scaled(area[3], scale), [&](const jc::JcPreviewTarget& target) {
                    return render(handle, number, &target, nullptr, area, scale) == 1;
                }))
                return *error = "a sheet did not render", false;
        }
        if (tiles < 2) continue;
        // The whole poster: its size and scale as the module will take them.
        jc::CJobCon geometry;
        // A separate job takes the preview flag and the poster calculation, so `job` stays as it
        // was for the next sheet.
        geometry.m_block = job.m_block;
        geometry.m_nPosterTiles = job.m_nPosterTiles;
        geometry.m_words.m_dwRunFlags = jc::kRunPreview;
        std::int32_t whole[4] = {areaTile[0], areaTile[1], areaTile[2], areaTile[3]};
        float wholeScale = scale;
        jc::JcPosterSaved saved;
        jc::JcPosterWholeArea(&geometry, whole, &wholeScale, &saved);
        wchar_t name[32];
        swprintf(name, 32, L"poster-%03u", ++posterIndex);
        // The module gets the last tile's area and the scale as requested; `whole` and
        // `wholeScale` serve only to size the bitmap.
        std::int32_t area[4] = {areaTile[0], areaTile[1], areaTile[2], areaTile[3]};
        if (!picture(name, Scaled(whole[2], wholeScale), Scaled(whole[3], wholeScale), [&](const jc::JcPreviewTarget& target) {
                return renderEx(handle, first, &target, nullptr, area, scale, 1) == 1;
            }))
            return *error = "the whole poster did not render", false;
    }
    return true;
}

}  // namespace kv::kvpreview
