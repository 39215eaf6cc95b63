/*
 * Prints a document as bitmap files in a hot folder: each page is drawn band by band through the
 * rendering module, written to a file in a temp folder and moved into the job's own folder when
 * finished. DsplStartDoc makes the output, hands it to the job and prepares the folders;
 * StartPage, then FeedLines and SetOrigin for each band, then EndPage follow per page, and EndDoc
 * or AbortDoc ends the document. Finished cells come back through DeliverBand into m_page, which
 * holds the headers, row counts and file. The job end file marks a complete job: EndDoc creates it
 * last, and without it RemoveUnfinished deletes what was made.
 */
#include "driver/gd/jobcontrol/HotFolderOutput.h"

#include <cstdio>
#include <cstring>

namespace kv::jobcontrol {

namespace {

constexpr std::size_t kMaxPath = 259;   // characters without the terminator
constexpr std::uint32_t kSettingWholeArea = 0x400000;
constexpr std::uint32_t kOutputRenderFlag = 0x4, kOutputFlipA = 0x1000000, kOutputFlipB = 0x4000000;

// For log texts only: a UTF-16 unit outside ASCII becomes '?', so a surrogate pair gives two of
// them.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Widens char by char without decoding, which is right for ASCII; the callers pass decimal digits.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Text beyond 255 characters is cut, not overrun; the overload for names below cuts at 639.
std::string Format(const char* format, long value)
{
    char line[256];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

std::string Format(const char* format, const std::u16string& text)
{
    char line[640];
    std::snprintf(line, sizeof line, format, Narrow(text).c_str());
    return line;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) { return folder + u"\\" + name; }

// Reads a fixed-size field of the job block: stops at the terminator or after max characters, so a
// completely filled field without terminator is still read within its bounds.
std::u16string BlockString(const char16_t* s, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && s[n] != 0) ++n;
    return std::u16string(s, n);
}

// memcpy because header fields may lie at offsets that are not aligned for their size; the bytes
// go out in machine order, which on x86 and x64 is the little-endian order a BMP needs.
void Put16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// Expands the single %d or %u of a page name pattern by hand, so the pattern never reaches printf.
// "p%04u.bmp" with 7 gives "p0007.bmp"; a number longer than the width is not cut. Returns false
// and leaves *name alone for no '%', a second one (also "%%") or another conversion letter.
bool JcFormatPageName(const std::u16string& pattern, std::uint32_t number, std::u16string* name)
{
    const std::size_t at = pattern.find(u'%');
    if (at == std::u16string::npos || pattern.find(u'%', at + 1) != std::u16string::npos) return false;
    std::size_t i = at + 1;
    bool zero = false;
    if (i < pattern.size() && pattern[i] == u'0') zero = true, ++i;
    // Digits are taken only while the width is below 100, so it ends at 999 at most and cannot
    // overflow.
    std::size_t width = 0;
    while (i < pattern.size() && pattern[i] >= u'0' && pattern[i] <= u'9' && width < 100) width = width * 10 + (pattern[i++] - u'0');
    if (i >= pattern.size() || (pattern[i] != u'd' && pattern[i] != u'u')) return false;
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), zero ? '0' : ' ');
    *name = pattern.substr(0, at) + Wide(digits) + pattern.substr(i + 1);
    return true;
}

// Fills row sizes and headers for a 24-bit BMP; false for an empty page or one too large, with
// nothing changed.
bool JcBuildBitmapHeaders(JcDataOutPage* p)
{
    const std::uint64_t w = static_cast<std::uint32_t>(p->nPageWidth), h = static_cast<std::uint32_t>(p->nPageHeight);
    if (p->nPageWidth <= 0 || p->nPageHeight <= 0) return false;
    // Computed in 64 bits so that the size check below sees the true value. Rows are padded to 4
    // bytes: width 5 gives 15 bytes, pad 1, stride 16; with 10 rows the image is 160 bytes and the
    // file 214.
    const std::uint64_t pad = (4 - (3 * w) % 4) % 4, stride = 3 * w + pad, image = h * stride;
    if (54 + image > 0xFFFFFFFFu) return false;   // sizes of the headers would wrap
    p->nRowPad = static_cast<std::uint32_t>(pad);
    p->nRowStride = static_cast<std::uint32_t>(stride);
    std::memset(p->bfhPage, 0, sizeof p->bfhPage);
    std::memset(p->bihPage, 0, sizeof p->bihPage);
    Put16(p->bfhPage, 0x4D42);
    Put32(p->bfhPage + 2, static_cast<std::uint32_t>(54 + image));
    // Pixels start after the 14-byte file header and the 40-byte info header.
    Put32(p->bfhPage + 10, 54);
    Put32(p->bihPage, 40);
    Put32(p->bihPage + 4, static_cast<std::uint32_t>(p->nPageWidth));
    // A negative height marks the rows as stored from the top down, the order in which the page is
    // written.
    Put32(p->bihPage + 8, static_cast<std::uint32_t>(-p->nPageHeight));
    Put16(p->bihPage + 12, 1);
    Put16(p->bihPage + 14, 24);
    Put32(p->bihPage + 20, static_cast<std::uint32_t>(image));
    return true;
}

// Derives the band count from the page size. Width 5000 gives 1398101 / 5000 = 279 lines, rounded
// down to 256; a height of 7000 then gives (7000 + 256) / 256 = 28 bands. The height is never
// below 64, also for a page without width. StartPage divides by this count, so it runs first
// there.
void CHotFolderOutput::ComputeBandPlan()
{
    std::uint32_t bh = m_page.nPageWidth > 0 ? 1398101u / static_cast<std::uint32_t>(m_page.nPageWidth) : 64;
    bh = bh > 64 ? bh - bh % 64 : 64;
    m_wBandCount = static_cast<std::uint16_t>((static_cast<std::uint32_t>(m_page.nPageHeight) + bh) / bh);
}

// Returns 1, or 0 when the document cannot start. A job without the hot-folder flag is turned away
// before anything is made.
std::int32_t DsplStartDoc(CJobCon* job, JcHotFolderHost& host, JcRenderModule* render)
{
    if (job == nullptr || !(job->m_block.m_wJobFlags & kJobHotFolder)) return 0;
    const JCJobBlock& b = job->m_block;
    const std::u16string queue = BlockString(b.m_szPrinterName, 260);
    host.Log(3, "DsplStartDoc", "#ExDriver# " + Narrow(queue));
    if (render == nullptr) return 0;   // the rendering module could not be loaded
    auto owned = std::make_unique<CHotFolderOutput>(host, *render);
    CHotFolderOutput* o = owned.get();
    o->m_bSwapAxes = b.m_wRotateSel;
    std::int32_t w = static_cast<std::int32_t>(b.m_nPrintWidth), h = static_cast<std::int32_t>(b.m_nPrintHeight);
    // The two swaps cancel out when both apply: 1000 x 2000 turns into 2000 x 1000 for another
    // orientation than 1, and back into 1000 x 2000 with swapped axes.
    if (b.m_wOrientation != 1) std::swap(w, h);
    if (o->m_bSwapAxes) std::swap(w, h);
    o->m_page.nPageWidth = w;
    o->m_page.nPageHeight = h;
    o->m_page.wResX = b.m_wResX;
    o->m_page.wResY = b.m_wResY;
    o->m_page.wOrientation = static_cast<std::uint16_t>(b.m_wOrientation);
    o->m_page.bSkipTop = (b.m_dwSettingFlags & kSettingWholeArea) && !job->m_words.Preview() ? 1 : 0;
    o->ComputeBandPlan();
    // The job owns the output from here on, also when a later step fails; o stays valid because
    // moving the unique_ptr does not move the object.
    job->m_pOutputKind[1] = std::move(owned);

    std::u16string uuid;
    if (!host.CreateUuid(&uuid)) {
        host.Log(1, "DsplStartDoc", "#ExDriver# Error @ UuidCreate.");
        return 0;
    }
    // Common exit for the failures below. LastError is read for the log before the cleanup, whose
    // own calls could change it.
    auto fail = [&](const std::string& why) {
        host.Log(1, "DsplStartDoc", why);
        host.Log(1, "DsplStartDoc", Format("#ExDriver# Error @ StartDoc process.[LastError=%d]", static_cast<long>(host.LastError())));
        o->RemoveUnfinished();
        return 0;
    };
    if (uuid.size() > kMaxPath) return fail("#ExDriver# Error @ StringCchCopy pMyData->wstrUuid.");
    o->m_wstrUuid = uuid;
    JcHotFolderInfo info;
    // The length checks that follow all come before the first folder is made, so a refused setting
    // leaves nothing on disk.
    if (!host.GetHotFolderInfo(&info)) return fail("#ExDriver# GetHotFolderInfo error.");
    if (info.pagePattern.size() > kMaxPath) return fail("#ExDriver# Error @ StringCchCopy pMyData->wstrPageImageFileNameMacro.");
    if (info.jobEndName.size() > kMaxPath) return fail("#ExDriver# Error @ StringCchCopy pMyData->wstrJobEndFileName.");
    if (info.hotFolder.size() > kMaxPath) return fail("#ExDriver# Error @ StringCchCopy pMyData->wstrHotFolderPath.");
    o->m_wstrPageImageFileNameMacro = info.pagePattern;
    o->m_wstrJobEndFileName = info.jobEndName;
    o->m_wstrJobInfoName = info.jobInfoName;
    o->m_wstrDevmodeName = info.devmodeName;
    o->m_nDriverWait = info.driverWait;
    o->m_wstrHotFolderPath = info.hotFolder;
    const std::uint32_t jobId = job->m_pWriter ? job->m_pWriter->dwJobId : 0;
    // The job number is appended without a separator, so tempRoot has to end with one if the
    // folder is to lie inside it. A folder that already exists is used again.
    o->m_wstrTempDirPath = info.tempRoot + Wide(std::to_string(jobId));
    if (!host.Exists(o->m_wstrTempDirPath) && !host.MakeFolder(o->m_wstrTempDirPath))
        return fail(Format("#ExDriver# Can't create hotfolder temp directory.[LastError=%d]", static_cast<long>(host.LastError())));
    o->m_wstrJobDirPath = Join(o->m_wstrHotFolderPath, o->m_wstrUuid);
    if (o->m_wstrJobDirPath.size() > kMaxPath || !host.MakeFolder(o->m_wstrJobDirPath))
        return fail(Format("#ExDriver# Can't create job directory.[LastError=%d]", static_cast<long>(host.LastError())));
    // Set only once the folder really exists: RemoveUnfinished touches the job folder only with
    // this flag.
    o->m_bFolderMade = true;
    JcHotFolderJobInfo record;
    record.jobInfoPath = Join(o->m_wstrJobDirPath, info.jobInfoName);
    record.workFolder = o->m_wstrTempDirPath;
    record.queueName = queue;
    record.jobId = jobId;
    // The submission time from the host is preferred; the one in the job block is the fallback.
    if (!host.JobSubmitted(job, &record.submitted)) record.submitted = b.m_stSubmitted;
    host.Log(3, "DsplStartDoc", Format("#ExDriver# JobStartFile write : Output path=%s", record.jobInfoPath));
    host.Log(3, "DsplStartDoc", Format("#ExDriver# JobStartFile write : DocumentName=%s", record.documentName));
    host.Log(3, "DsplStartDoc", Format("#ExDriver# JobStartFile write : QueueName=%s", record.queueName));
    host.Log(3, "DsplStartDoc", Format("#ExDriver# JobStartFile write : JobID=%d", static_cast<long>(jobId)));
    if (!host.WriteJobInfo(record)) return fail("#ExDriver# WriteHotFolderJobInfo error.");
    // A sheet whose bitmap would pass 4 GiB cannot be written.
    if (!JcBuildBitmapHeaders(&o->m_page)) return fail("#ExDriver# Error @ bitmap size.");
    // Written in the temp folder first and moved only after the write succeeded, so a failed write
    // leaves no partial file in the job folder. A failed move deletes the temp copy.
    const std::u16string work = Join(o->m_wstrTempDirPath, info.devmodeName), target = Join(o->m_wstrJobDirPath, info.devmodeName);
    if (!host.WriteDevmode(job->m_pDevMode, work))
        return fail(Format("#ExDriver# Error @ Write devmode file.[LastError=%d]", static_cast<long>(host.LastError())));
    host.Log(3, "DsplStartDoc", Format("#ExDriver# Move devmode file from %s", work));
    host.Log(3, "DsplStartDoc", Format("#ExDriver# Move devmode file to   %s", target));
    if (!host.Move(work, target)) {
        host.Delete(work);
        return fail(Format("#ExDriver# Error @ Move devmode file.[LastError=%d]", static_cast<long>(host.LastError())));
    }
    o->m_dwRenderFlags = (b.m_dwOutputFlags & kOutputRenderFlag) ? 0x243F : 0x203F;
    o->m_wOrientation = static_cast<std::uint16_t>(b.m_wOrientation);
    o->m_wFlip = (b.m_wLayoutFlags & kLayoutFeedToggle) ? 1 : 0;
    o->m_wFeedDir = static_cast<std::uint16_t>(b.m_wFeedDir);
    if (host.RecoverOption()) o->m_wOptions |= 1;
    return 1;
}

// Opens a page and returns its band count; 0 means failure. The plan's band is left empty, since
// FeedLines supplies the rectangles.
std::uint32_t CHotFolderOutput::StartPage(CJobCon* job, JcBandPlan* plan)
{
    if (job == nullptr) return 0;
    const JCJobBlock& b = job->m_block;
    Log(3, "DsplStartPage", "#ExDriver# " + Narrow(BlockString(b.m_szPrinterName, 260)));
    // Made with the first page and kept for the following ones until EndDoc or AbortDoc; the
    // margin is added on both sides of the sheet.
    if (m_hRenderJob == nullptr) {
        m_hRenderJob = m_render.CreateJob(this, m_dwRenderFlags | 0x40000, m_page.wResX, m_page.nPageWidth + 2 * m_nMargin,
                                          m_page.nPageHeight + 2 * m_nMargin, 64);
        if (m_hRenderJob == nullptr) return 0;
    }
    m_wColourMode = (job->m_words.m_dwRunFlags & kRunBanded) ? 2 : 3;
    ComputeBandPlan();
    if (m_render.StartPage(m_hRenderJob, m_wColourMode) != 0) return 0;
    // Bit 0 says that a page is open in the module; AbortDoc uses it to decide whether the page
    // must be aborted before the job is ended.
    m_dwState |= 1;
    m_render.PageOption(m_hRenderJob, 0);
    // With kLayoutRollTurn the flip is worked out afresh for each page. Without it the value of
    // the page before stays, and kOutputFlipB below toggles that.
    if (b.m_wLayoutFlags & kLayoutRollTurn) {
        m_wFlip = (b.m_wLayoutFlags & kLayoutFeedToggle) ? 1 : 0;
        if (b.m_dwOutputFlags & kOutputFlipA) m_wFlip ^= 1;
    }
    if (b.m_dwOutputFlags & kOutputFlipB) m_wFlip ^= 1;
    const std::int32_t m = m_nMargin, W = m_page.nPageWidth, H = m_page.nPageHeight;
    const bool portrait = m_wOrientation == 1;
    // Rows of the table: (swap, portrait, flip) -> transform and placement.
    const int row = (m_bSwapAxes ? 4 : 0) + (portrait ? 0 : 2) + (m_wFlip ? 1 : 0);
    // Six transform values (x' = a*x + c*y + tx, y' = b*x + d*y + ty), then the placement, which
    // tells FeedLines from which edge the bands advance. No swap, landscape and flip give row 3:
    // x' = -y + m + W - 1, y' = x + m, so the origin lands at the top right corner and the bands
    // run along x from the left. Transform and placement must be changed together.
    const std::int32_t table[8][7] = {
        {1, 0, 0, 1, m, m, 1},         {-1, 0, 0, -1, m + W - 1, m + H - 1, 2},
        {0, -1, 1, 0, m, m + H - 1, 4}, {0, 1, -1, 0, m + W - 1, m, 3},
        {0, 1, -1, 0, m + W - 1, m, 3}, {0, -1, 1, 0, m, m + H - 1, 4},
        {1, 0, 0, 1, m, m, 1},         {-1, 0, 0, -1, m + W - 1, m + H - 1, 2},
    };
    std::memcpy(m_xfPage, table[row], sizeof m_xfPage);
    m_wPlacement = static_cast<std::uint16_t>(table[row][6]);
    if (m_render.SetTransform(m_hRenderJob, m_xfPage) != 0) return 0;
    // Page length in the direction the bands advance: vertical for placements 1 and 2, horizontal
    // for 3 and 4.
    const std::uint32_t length = (m_wPlacement <= 2 ? b.m_nPrintHeight : b.m_nPrintWidth) + static_cast<std::uint32_t>(m);
    const std::uint32_t step = m_wBandCount ? length / m_wBandCount : 0;
    std::uint32_t units = 1;
    if (step < 64) {
        m_nBandStep = 64;
    } else {
        // Rounds the step up to whole units of 64 lines: a length of 7016 in 28 bands gives 250,
        // hence 4 units and a step of 256.
        units = (step + 63) / 64;
        m_nBandStep = 64 * units;
    }
    plan->bandHeight = static_cast<std::int32_t>(m_nBandStep);
    plan->band = {};
    // Band states: 1 before the first band, 2 between bands, 3 after the last one.
    m_wBandState = 1;
    m_rcBand = {};
    m_drawing.SetResolution(m_page.wResX, m_page.wResY);
    m_drawing.ResetPage();
    m_nOriginX = m_nOriginY = 0;
    m_page.nFirstBandTop = 0;
    m_page.nRowsWritten = 0;
    std::u16string name;
    if (!JcFormatPageName(m_wstrPageImageFileNameMacro, m_nPagesDone + 1, &name)) {
        Log(1, "DsplStartPage", "#ExDriver# StartPage error.[LastError=0]");
        return 0;
    }
    m_wstrPageFilePath = Join(m_wstrJobDirPath, name);
    m_wstrPageTempPath = Join(m_wstrTempDirPath, name);
    if (m_wstrPageFilePath.size() > kMaxPath || m_wstrPageTempPath.size() > kMaxPath ||
        !(m_file = m_host.CreatePageFile(m_wstrPageTempPath))) {
        Log(1, "DsplStartPage", Format("#ExDriver# StartPage error.[LastError=%d]", static_cast<long>(m_host.LastError())));
        return 0;
    }
    // Borrowed pointer for the band writing; m_file owns the file, so EndPage and AbortDoc clear
    // this one before closing.
    m_page.file = m_file.get();
    Log(3, "DsplStartPage", Format("#ExDriver# DsplStartPage : Retcode=%d", m_wBandCount));
    return m_wBandCount;
}

std::int32_t CHotFolderOutput::DeliverBand(std::uint16_t band, std::uint8_t* cells)
{
    return DataOutBand(&m_page, band, cells, [this](int level, const std::string& m) { Log(level, "QYDataOut", m); });
}

// Completes the page file and moves it into the job folder; 1 only if every step succeeded. When
// the module fails at the start, the page file stays open and is left to AbortDoc.
std::int32_t CHotFolderOutput::EndPage(CJobCon* job, std::int32_t)
{
    if (job == nullptr) return 0;
    if (!m_drawing.CloseClipLevels() || m_render.EndPage(m_hRenderJob) != 0) return 0;
    m_dwState &= ~1u;
    Log(3, "DsplEndPage", "#ExDriver# " + Narrow(BlockString(job->m_block.m_szPrinterName, 260)));
    bool failed = m_file == nullptr;
    // Fills a page that received too few rows, so the file matches the size in its headers: 960 of
    // 1000 rows written means 40 white ones here. With no row written at all, the headers have to
    // go out first.
    if (!failed && m_page.nRowsWritten < static_cast<std::uint32_t>(m_page.nPageHeight)) {
        if (m_page.nRowsWritten == 0)
            failed = !m_file->Write(m_page.bfhPage, sizeof m_page.bfhPage) || !m_file->Write(m_page.bihPage, sizeof m_page.bihPage);
        if (m_page.whiteRow.size() != m_page.nRowStride) m_page.whiteRow.assign(m_page.nRowStride, 0xFF);
        while (!failed && m_page.nRowsWritten < static_cast<std::uint32_t>(m_page.nPageHeight)) {
            failed = !m_file->Write(m_page.whiteRow.data(), m_page.nRowStride);
            ++m_page.nRowsWritten;
        }
    }
    // Counted before the flush and the move, so RemoveUnfinished also tries the name of a page
    // that failed there.
    if (!failed) ++m_nPagesDone;
    std::int32_t result = 0;
    if (m_file) {
        m_page.file = nullptr;
        const bool flushed = m_host.ClosePageFile(std::move(m_file));
        Log(3, "DsplEndPage", Format("#ExDriver# FlushFileBuffers end(return %d)", flushed ? 1 : 0));
        failed = failed || !flushed;   // a page whose bytes may not have reached the disk is not handed on
    }
    if (!failed) {
        Log(3, "DsplEndPage", Format("#ExDriver# Move bitmap file from %s", m_wstrPageTempPath));
        Log(3, "DsplEndPage", Format("#ExDriver# Move bitmap file to   %s", m_wstrPageFilePath));
        if (m_host.Move(m_wstrPageTempPath, m_wstrPageFilePath)) {
            result = 1;
        } else {
            Log(1, "DsplEndPage", Format("#ExDriver# Error @ Move bitmap failed.[LastError=%d]", static_cast<long>(m_host.LastError())));
            m_host.Delete(m_wstrPageTempPath);
        }
    } else {
        m_host.Delete(m_wstrPageTempPath);
    }
    Log(3, "DsplEndPage", Format("#ExDriver# DsplEndPage process end.Sleep=%d[msec]", m_nDriverWait));
    // A negative wait time means no wait.
    if (m_nDriverWait >= 0) m_host.Wait(static_cast<std::uint32_t>(m_nDriverWait));
    Log(3, "DsplEndPage", Format("#ExDriver# DsplEndPage : Retcode=%d", result));
    if (result == 0) m_host.RemoveFolder(m_wstrTempDirPath);
    return result;
}

// Moves on to the next band and opens it in the module. Returns 1 for a band with more to come, 2
// for the last one, 1 with an empty rectangle once all are done, and 0 on failure.
std::int32_t CHotFolderOutput::FeedLines(CJobCon* job, RecordRect* band, std::int32_t height)
{
    if (job == nullptr) return 0;
    const std::int32_t step = height > 0 ? height : static_cast<std::int32_t>(m_nBandStep);
    // Clip levels belong to the band just drawn and must be closed before the module starts
    // another.
    if (!m_drawing.CloseClipLevels()) return 0;
    const std::int32_t P = static_cast<std::int32_t>(job->m_block.m_nPrintWidth), Q = static_cast<std::int32_t>(job->m_block.m_nPrintHeight);
    const std::int32_t m = m_nMargin;
    RecordRect& r = m_rcBand;
    bool last = false;
    if (m_wBandState == 1 || m_wBandState == 2) {
        const bool first = m_wBandState == 1;
        switch (m_wPlacement) {
        case 1:
            // The first band is shorter by the margin, which takes up its first lines on the
            // sheet. With step 256, margin 16 and Q 1000 the bands end at 240, 496, 752 and 1008,
            // the last cut to 1000. The other placements do the same from their own edge.
            r = first ? RecordRect{0, 0, P, step - m} : RecordRect{0, r.bottom, P, r.bottom + step};
            if (r.bottom >= Q) r.bottom = Q, last = true;
            break;
        case 2:
            r = first ? RecordRect{0, m - step + Q, P, Q} : RecordRect{0, r.top - step, P, r.top};
            if (r.top <= 0) r.top = 0, last = true;
            break;
        case 3:
            r = first ? RecordRect{0, 0, step - m, Q} : RecordRect{r.right, 0, r.right + step, Q};
            if (r.right >= P) r.right = P, last = true;
            break;
        default:
            r = first ? RecordRect{m - step + P, 0, P, Q} : RecordRect{r.left - step, 0, r.left, Q};
            if (r.left <= 0) r.left = 0, last = true;
            break;
        }
        // The first band counts with the full step because its margin lines are rendered too. The
        // last band of the example above has 248 lines, which rounds up to 4 units.
        const std::int32_t extent = first ? step : (m_wPlacement <= 2 ? r.bottom - r.top : r.right - r.left);
        const std::uint32_t units = extent > 0 ? static_cast<std::uint32_t>((extent + 63) / 64) : 0;
        m_wBandState = last ? 3 : 2;
        *band = r;
        if (m_render.StartBand(m_hRenderJob, units) != 0) return 0;
        m_drawing.ResetBand();
        return last ? 2 : 1;
    }
    if (m_wBandState == 3) {
        *band = r = RecordRect{};
        return 1;
    }
    return 0;
}

// Places the next page object at `offset` on the sheet. The module takes relative shifts, so the
// offset is turned by the page transform and the origin already set is subtracted: with a, b, c, d
// = 0, 1, -1, 0 and a zero origin, (100, 50) becomes (-50, 100).
std::int32_t CHotFolderOutput::SetOrigin(CJobCon*, JcPoint offset)
{
    if (!m_drawing.CloseClipLevels()) return 0;
    const std::int32_t dx = m_xfPage[0] * offset.x + m_xfPage[2] * offset.y - m_nOriginX;
    const std::int32_t dy = m_xfPage[1] * offset.x + m_xfPage[3] * offset.y - m_nOriginY;
    if (m_render.ShiftOrigin(m_hRenderJob, dx, dy) != 0) return 0;
    // Updated only after the module accepted the shift, otherwise the next difference would start
    // from a wrong origin.
    m_nOriginX += dx;
    m_nOriginY += dy;
    m_drawing.ResetObject();
    // The band as this page object's records see it (the page lies at `offset` on the sheet).
    const RecordRect& b = m_rcBand;
    // A band from 240 to 496 and an offset of 300 down give -60 to 196. An empty band stays empty
    // instead of being shifted.
    m_drawing.SetBand(b.Empty() ? RecordRect{}
                                : RecordRect{b.left - offset.x, b.top - offset.y, b.right - offset.x, b.bottom - offset.y});
    return 1;
}

// Ends the render job before the end file is created, so a job whose rendering failed to end is
// not announced. In that case the handle is kept and AbortDoc can still try to end it.
std::int32_t CHotFolderOutput::EndDoc(CJobCon* job)
{
    if (job == nullptr) return 0;
    Log(3, "DsplEndDoc", "#ExDriver# " + Narrow(BlockString(job->m_block.m_szPrinterName, 260)));
    if (m_hRenderJob != nullptr && m_render.EndJob(m_hRenderJob) != 0) return 0;
    m_hRenderJob = nullptr;
    m_page.whiteRow.clear();
    std::int32_t result = 1;
    if (m_bFolderMade && !m_host.CreateEmptyFile(Join(m_wstrJobDirPath, m_wstrJobEndFileName))) {
        // Without "jobend.dat" the print manager never takes the job: the job fails.
        Log(1, "DsplEndDoc", Format("#ExDriver# Error @ Create job end file.[LastError=%d]", static_cast<long>(m_host.LastError())));
        result = 0;
    }
    // A temp folder left behind is only logged; it does not fail a job already handed over.
    if (!m_host.RemoveFolder(m_wstrTempDirPath))
        Log(1, "DsplEndDoc", Format("#ExDriver# Couldn't remove exdriver temp directory.[LastError=%d]", static_cast<long>(m_host.LastError())));
    Log(3, "DsplEndDoc", "EndDoc conclude #ExDriver#");
    return result;
}

// Carries on after a module failure, which only turns the result to 0, so that the files are
// cleaned up in any case.
std::int32_t CHotFolderOutput::AbortDoc(CJobCon* job)
{
    if (job == nullptr) return 0;
    Log(3, "DsplAbortDoc", "");
    std::int32_t result = 1;
    if (m_hRenderJob != nullptr && (m_dwState & 1)) {
        if (m_render.AbortPage(m_hRenderJob) != 0) result = 0;
        m_dwState &= ~1u;
    }
    if (m_hRenderJob != nullptr && m_render.EndJob(m_hRenderJob) != 0) result = 0;
    m_hRenderJob = nullptr;
    // A page was still being written: its file is closed before it is deleted.
    if (m_file) {
        m_page.file = nullptr;
        m_host.ClosePageFile(std::move(m_file));
        m_host.Delete(m_wstrPageTempPath);
    }
    RemoveUnfinished();
    return result;
}

// Takes back a job that was not completed; a job folder with its end file is left alone. Works on
// a half-started document, since unset paths and flags skip their part, and may be called again
// after a failed start.
void CHotFolderOutput::RemoveUnfinished()
{
    if (m_bFolderMade && !m_host.Exists(Join(m_wstrJobDirPath, m_wstrJobEndFileName))) {
        m_host.Delete(Join(m_wstrJobDirPath, m_wstrJobInfoName));
        m_host.Delete(Join(m_wstrJobDirPath, m_wstrDevmodeName));
        for (std::uint32_t n = 1; n <= m_nPagesDone; ++n) {
            std::u16string name;
            if (JcFormatPageName(m_wstrPageImageFileNameMacro, n, &name)) m_host.Delete(Join(m_wstrJobDirPath, name));
        }
        if (!m_host.RemoveFolder(m_wstrJobDirPath))
            Log(1, "DsplAbortDoc", Format("#ExDriver# Job directory left behind: %s", m_wstrJobDirPath));
        // Cleared even if the folder could not be removed, so a second call does not try the job
        // folder again.
        m_bFolderMade = false;
    }
    if (!m_wstrTempDirPath.empty()) m_host.RemoveFolder(m_wstrTempDirPath);
}

}  // namespace kv::jobcontrol
