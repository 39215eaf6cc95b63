/*
 * Prints one page of a job and reports its end to the application. CreatePage stores the image
 * source and options, SetParentJob ties the page to its job and fills the completion data, and
 * DoPrint draws it through DoPrintForImageFile and DrawImage on the document's device context. An
 * uncompressed 24-bit BMP is copied from its bytes in bands, other images are decoded by GDI+.
 * Status changes then lead to DoNotify, which hands the application a copy of the completion data.
 * The print ID, end flag, transfer size and completion data each have their own lock, while
 * drawing is serialized by the document's recursive mutex.
 */
#include "station/sdk/QRMPage.h"

#include "platform/device_context.h"
#include "platform/handles.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMApplicationCall.h"
#include "station/sdk/QRMDevmodeRules.h"
#include "station/sdk/QRMDocument.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMImageBands.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMNJob.h"
#include "station/sdk/QRMPrinter.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// GDI+ is started once, on the first decode (never while the loader lock is held).
bool StartGdiplus()
{
    // call_once makes a second thread wait until the first has finished, so started is read only
    // after it was set. A failed start is remembered and not tried again. The token is dropped, so
    // GDI+ stays up until the process ends.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    });
    return started;
}

// A decoded image as a DIB section (24-bit), or null with the GDI+ status.
struct Decoded {
    kv::platform::UniqueBitmap bitmap;
    int width = 0;
    int height = 0;
    int status = 0;
};

// Gives a bitmap with status Ok, or no bitmap with another status. The caller tests the bitmap and
// uses the status for the log.
Decoded Decode(uint32_t kind, const std::wstring& path, IStream* stream)
{
    Decoded d;
    if (!StartGdiplus()) {
        d.status = Gdiplus::GdiplusNotInitialized;
        return d;
    }
    Gdiplus::GpBitmap* image = nullptr;
    Gdiplus::GpStatus status = kind == QRM_PRINT_IMAGE_SOURCE_STREAM
                                   ? Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &image)
                                   : Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &image);
    if (status == Gdiplus::Ok && image != nullptr) {
        UINT w = 0, h = 0;
        Gdiplus::DllExports::GdipGetImageWidth(image, &w);
        Gdiplus::DllExports::GdipGetImageHeight(image, &h);
        HBITMAP bitmap = nullptr;
        // The last argument is an opaque white background, so transparent parts of an image come
        // out white like the paper.
        status = Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(image, &bitmap, 0xFFFFFFFF);
        if (status == Gdiplus::Ok) {
            d.bitmap.reset(bitmap);
            d.width = static_cast<int>(w);
            d.height = static_cast<int>(h);
        }
    }
    // The GDI+ image is disposed of on the failure paths too; the HBITMAP is a separate object and
    // lives on in d.
    if (image != nullptr) Gdiplus::DllExports::GdipDisposeImage(image);
    // Ok without a bitmap becomes GenericError, so a missing bitmap is never logged as a success.
    d.status = status == Gdiplus::Ok && !d.bitmap ? Gdiplus::GenericError : status;
    return d;
}

// The bytes of the page's image, from its file or its stream, read at an offset. A stream is
// read from its beginning (as GDI+ reads it) and left where it was found.
class ImageBytes {
public:
    ImageBytes(uint32_t kind, const std::wstring& path, IStream* stream)
    {
        if (kind == QRM_PRINT_IMAGE_SOURCE_STREAM) {
            if (stream == nullptr) return;
            STATSTG stat{};
            LARGE_INTEGER zero{};
            // A seek by zero from the current position only asks where the stream stands. m_stream
            // is set after both calls have succeeded; otherwise Open() is false and Restore()
            // leaves the stream alone. STATFLAG_NONAME spares a name string that would have to be
            // freed.
            if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
                FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &m_streamStart)))
                return;
            m_stream = stream;
            m_size = stat.cbSize.QuadPart;
        } else {
            // Others may read, rename or delete the file meanwhile, but not write to it. If a
            // writer already has it open, this open fails, Open() is false and the image goes the
            // GDI+ way.
            m_file.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            LARGE_INTEGER size{};
            if (!m_file || !GetFileSizeEx(m_file.get(), &size)) {
                m_file.reset();
                return;
            }
            m_size = static_cast<uint64_t>(size.QuadPart);
        }
    }
    // Runs after DrawImage has finished with the image, so a stream is put back a second time once
    // GDI+ has read it, and a later print of the same stream starts at the same place.
    ~ImageBytes() { Restore(); }
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    bool Open() const { return m_stream != nullptr || static_cast<bool>(m_file); }
    // Before GDI+ reads the image: the file let go (GDI+ opens it by its path), the stream back
    // where it was found.
    void Restore()
    {
        m_file.reset();
        if (m_stream == nullptr) return;
        LARGE_INTEGER start{};
        start.QuadPart = static_cast<LONGLONG>(m_streamStart.QuadPart);
        m_stream->Seek(start, STREAM_SEEK_SET, nullptr);
    }
    uint64_t Size() const { return m_size; }

    // Exactly `count` bytes at `offset`, or false.
    bool ReadAt(uint64_t offset, void* buffer, size_t count)
    {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(offset);
        auto* out = static_cast<uint8_t*>(buffer);
        if (m_stream != nullptr) {
            if (FAILED(m_stream->Seek(at, STREAM_SEEK_SET, nullptr))) return false;
            while (count > 0) {
                ULONG read = 0;
                // The API takes a 32-bit count, so a larger request is split into pieces of at
                // most 1 GiB.
                const ULONG chunk = static_cast<ULONG>(std::min<size_t>(count, 1u << 30));
                if (FAILED(m_stream->Read(out, chunk, &read)) || read == 0) return false;
                out += read;
                count -= read;
            }
            return true;
        }
        if (!m_file || !SetFilePointerEx(m_file.get(), at, nullptr, FILE_BEGIN)) return false;
        while (count > 0) {
            DWORD read = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
            if (!ReadFile(m_file.get(), out, chunk, &read, nullptr) || read == 0) return false;
            out += read;
            count -= read;
        }
        return true;
    }

private:
    kv::platform::UniqueHandle m_file;
    IStream* m_stream = nullptr;
    ULARGE_INTEGER m_streamStart{};
    uint64_t m_size = 0;
};

// The layout of the image when it is an uncompressed 24-bit BMP that can be copied band by
// band; false for any other image (GDI+ decodes those).
bool BandedLayout(ImageBytes& bytes, qrmimage::BmpLayout* layout)
{
    if (!bytes.Open()) return false;
    uint8_t header[qrmimage::kBmpHeaderBytes] = {};
    const size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.Size(), sizeof(header)));
    // 14 bytes of file header and 40 of info header are the least a BMP of this kind has. A
    // shorter source, or one that can't be read, is left to GDI+ and is not an error here.
    if (count < 14 + 40 || !bytes.ReadAt(0, header, count)) return false;
    return qrmimage::ParseBmp24(header, count, bytes.Size(), layout);
}

// Copies the image's rows unscaled to (left, top), a band at a time; what lies wholly outside
// the area is skipped (the device context would clip it away). False when a read or a copy failed.
bool CopyBands(HDC dc, ImageBytes& bytes, const qrmimage::BmpLayout& layout, int left, int top, int areaWidth,
               int areaHeight)
{
    // The image lies wholly beside the area, so there is nothing to read and this counts as
    // success. With left -500 and width 400 the right edge is at -100. The sum is 64-bit because
    // left comes from the application and could overflow an int.
    if (left >= areaWidth || static_cast<int64_t>(left) + layout.width <= 0) return true;
    const int32_t band = qrmimage::BandRows(layout);
    // One buffer serves all bands, so memory use depends on the band size and not on the height of
    // the image.
    std::vector<uint8_t> rows(static_cast<size_t>(band) * layout.stride);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = layout.width;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    for (int32_t y = 0; y < layout.height; y += band) {
        // The last band may be shorter: a height of 250 with bands of 100 gives 100, 100 and 50.
        const int32_t count = std::min(band, layout.height - y);
        const int64_t at = static_cast<int64_t>(top) + y;
        // A band wholly above or below the area is skipped before its bytes are read. The test
        // also keeps the band's position within int range for the cast below.
        if (at + count <= 0 || at >= areaHeight) continue;
        const size_t size = static_cast<size_t>(count) * layout.stride;
        if (!bytes.ReadAt(qrmimage::BandOffset(layout, y, count), rows.data(), size)) return false;
        // The sign tells GDI the row order: positive for rows stored from the bottom up, negative
        // for top down. It is set anew for each band because the row count can change.
        info.bmiHeader.biHeight = layout.bottomUp ? count : -count;
        info.bmiHeader.biSizeImage = static_cast<DWORD>(size);
        const int copied = StretchDIBits(dc, left, static_cast<int>(at), layout.width, count, 0, 0, layout.width, count,
                                         rows.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        if (copied <= 0) return false;  // 0 or GDI_ERROR
    }
    return true;
}

}  // namespace

CQRMPage::CQRMPage(CQRMPrintProcessor* processor, CQRMPrinter* printer, const DEVMODEW* devmode)
    : CQRMPrintRequestBase(processor, printer, devmode)
{
}

// Builds the page from the application's arguments and hands ownership to the caller. No exception
// leaves it: each one is logged and gives null, and the unique_ptr deletes a half-built page.
CQRMPage* CQRMPage::CreatePage(CQRMPrintProcessor* processor, CQRMPrinter* printer, uint32_t kind, const void* image,
                               const RECT* position, uint64_t copies, const DEVMODEW* devmode, bool callbackOnly,
                               QRMOptionalDrawCallback draw, void* context)
{
    try {
        std::unique_ptr<CQRMPage> page(new CQRMPage(processor, printer, devmode));
        page->m_nKind = kind;
        // A page that only calls the application back keeps no image source, whatever was passed.
        // A file page without a path keeps an empty one and fails later, when it is drawn.
        if (!callbackOnly && kind == QRM_PRINT_IMAGE_SOURCE_FILE && image != nullptr)
            page->m_strPath = static_cast<const wchar_t*>(image);
        if (!callbackOnly && kind == QRM_PRINT_IMAGE_SOURCE_STREAM)
            page->m_pStream = static_cast<IStream*>(const_cast<void*>(image));
        // Without a position the page keeps its default placement. With one, DrawImage uses only
        // left and top: the image is not scaled to right and bottom.
        if (position != nullptr) {
            page->m_bCentred = false;
            page->m_position[0] = position->left;
            page->m_position[1] = position->top;
            page->m_position[2] = position->right;
            page->m_position[3] = position->bottom;
        }
        // Two numbers are packed into copies: the low half is this copy, the high half the total.
        // 0x0000000300000001 is copy 1 of 3.
        page->m_nCopy = static_cast<uint32_t>(copies & 0xFFFFFFFFu);
        page->m_nCopies = static_cast<uint32_t>(copies >> 32);
        page->m_bCallbackOnly = callbackOnly;
        page->m_pDraw = draw;
        page->m_pContext = context;
        // Read for every new page, so a changed settings file takes effect with the next page. The
        // two coefficients go to CalcPageTimeout; with no settings file the members keep their
        // initial values.
        const std::wstring settings = QRMSdkSettingsFile();
        if (!settings.empty()) {
            page->m_nDrawPrintID = static_cast<int32_t>(GetPrivateProfileIntW(L"Page", L"DrawPrintID", 0, settings.c_str()));
            page->m_nCoefficient1 =
                static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutCoefficient1", 85, settings.c_str()));
            page->m_nCoefficient2 =
                static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutCoefficient2", 1600, settings.c_str()));
        }
        return page.release();
    } catch (const std::bad_alloc&) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pNewPage", QRMERROR_CREATE_OBJECT);
    } catch (...) {
        ZUL_LOG_W(1, L"CreatePage fail. [%ls]", printer ? printer->PrinterName().c_str() : L"");
    }
    return nullptr;
}

uint32_t CQRMPage::GetPrintID() const
{
    std::shared_lock<std::shared_mutex> lock(m_idLock);
    return m_nPrintID;
}
void CQRMPage::SetPrintID(uint32_t id)
{
    std::unique_lock<std::shared_mutex> lock(m_idLock);
    m_nPrintID = id;
}
bool CQRMPage::IsEndPage() const
{
    std::shared_lock<std::shared_mutex> lock(m_endLock);
    return m_bEndPage;
}
void CQRMPage::SetEndPage(bool end)
{
    std::unique_lock<std::shared_mutex> lock(m_endLock);
    m_bEndPage = end;
}
uint32_t CQRMPage::GetTransferSize() const
{
    std::shared_lock<std::shared_mutex> lock(m_transferLock);
    return m_nTransferSize;
}

// 0 stands for "not attached" here and in NJobID, so logs and completion data can be filled before
// a job is known.
uint32_t CQRMPage::ParentJobID() const { return m_pParentJob ? m_pParentJob->GetJobID() : 0; }
uint32_t CQRMPage::NJobID() const { return m_pNJob ? m_pNJob->GetNJobID() : 0; }

// Estimates the page's data as 3 bytes for each pixel that fits the area; the position is not
// taken into account. An image of 5000 x 7000 on an area of 4800 x 6800 counts 4800 * 6800 * 3 =
// 97920000 bytes.
void CQRMPage::SetTransferSize(int imageWidth, int imageHeight, int areaWidth, int areaHeight)
{
    const int64_t w = std::max(0, std::min(imageWidth, areaWidth));
    const int64_t h = std::max(0, std::min(imageHeight, areaHeight));
    const uint64_t bytes = static_cast<uint64_t>(w * h * 3);
    {
        std::unique_lock<std::shared_mutex> lock(m_transferLock);
        // The member has 32 bits, so a larger size is held at the maximum instead of wrapping:
        // 40000 x 40000 pixels would be 4800000000 bytes.
        m_nTransferSize = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
    }
    ZUL_LOG_W(5, L"SetTransferSize[%d,%d][%d,%d] => [%u](%d * %d * 3) [%ls]", imageWidth, imageHeight, areaWidth,
              areaHeight, static_cast<unsigned>(bytes), static_cast<int>(w), static_cast<int>(h), PrinterName());
}

// Attaches the page to its job and gives it its first state. The NJob and the print ID must be set
// before, because the handle and both IDs are copied into the completion data here and not looked
// up again in DoNotify.
void CQRMPage::SetParentJob(CQRMJob* job)
{
    m_pParentJob = job;
    {
        // The ID locks are taken inside this one, so code that holds an ID lock must not then wait
        // for m_completionLock. The block ends before the status calls below, since a shared_mutex
        // can't be locked twice by one thread.
        std::unique_lock<std::shared_mutex> lock(m_completionLock);
        m_stCompletion.Handle = m_pNJob ? m_pNJob->GetHandle() : nullptr;
        m_stCompletion.eCompleteObject = 1;
        m_stCompletion.nNJobID = NJobID();
        m_stCompletion.nPageID = GetPrintID();
        m_stCompletion.stPrintProgress[0] = m_nCopy;
        m_stCompletion.stPrintProgress[1] = m_nCopies;
    }
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    // The order decides the result: a cancel of the NJob wins over an abort of the job, so such a
    // page is reported as canceled and not as failed.
    if (m_pNJob && (m_pNJob->IsCancelRequested() || m_pNJob->IsCanceling())) {
        UpdateStatusPrintCompleteCancel();
        ZUL_LOG_W(3, L"Page Initial State [Cancel]. NJobID[%d] JobID[%d] PrintID[%d] Copies[%d/%d] [%ls]", n, j, id,
                  m_nCopy, m_nCopies, PrinterName());
    } else if (job && job->IsAbortEvent()) {
        UpdateStatusPrintCompleteError();
        ZUL_LOG_W(1, L"Page Initial State [Error]. NJobID[%d] JobID[%d] PrintID[%d] Copies[%d/%d] [%ls]", n, j, id,
                  m_nCopy, m_nCopies, PrinterName());
    } else if (GetApplicationDevMode() != nullptr && GetInnerYotAdjustDevMode() == nullptr) {
        ZUL_LOG_W(1,
                  L"Page Initial State [Error]. Page Innner DEVMODE Create Failed. NJobID[%d] JobID[%d] PrintID[%d] "
                  L"Copies[%d/%d] [%ls]",
                  n, j, id, m_nCopy, m_nCopies, PrinterName());
        UpdateStatusPrintCompleteError();
    } else {
        ZUL_LOG_W(3, L"Page Initial State [Normal]. NJobID[%d] JobID[%d] PrintID[%d] Copies[%d/%d] [%ls]", n, j, id,
                  m_nCopy, m_nCopies, PrinterName());
    }
}

// Draws the page and moves it to SPOOLING. A result of 0 doesn't mean that it was printed: after a
// job event it is 0 with *printed false, so the caller has to look at both.
int CQRMPage::DoPrint(bool* printed)
{
    *printed = false;
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    if (m_pParentJob && m_pParentJob->IsEventOccured()) {
        ZUL_LOG_W(3, L"No Print. NJobID[%d] JobID[%d] PrintID[%d] Copies[%d/%d] [%ls]", n, j, id, m_nCopy, m_nCopies,
                  PrinterName());
        return 0;
    }
    if (m_nKind == QRM_PRINT_IMAGE_SOURCE_FILE || m_nKind == QRM_PRINT_IMAGE_SOURCE_STREAM) {
        const int result = DoPrintForImageFile();
        if (result != 0) {
            // While the job waits to print again, the failed page keeps its status, so that it is
            // not reported as an error before the next try. The error code is returned in either
            // case.
            if (!(m_pParentJob && m_pParentJob->IsWaitRePrint())) {
                UpdateStatusPrintCompleteError();
                ZUL_LOG_W(1, L"Failed to print. NJobID[%d] JobID[%d] PrintID[%d] Copies[%d/%d] [%ls]", n, j, id,
                          m_nCopy, m_nCopies, PrinterName());
            }
            return result;
        }
    }
    SetStatus(REQ_STATUS_SPOOLING);
    *printed = true;
    return 0;
}

// Switches the device context to the page's own DEVMODE. True means that it was changed and has to
// be set back with RestoreDC; a page without a DEVMODE gives false and prints with the settings in
// force.
bool CQRMPage::ResetDCW(HDC dc)
{
    const DEVMODEW* inner = GetInnerYotAdjustDevMode();
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    if (inner == nullptr) {
        ZUL_LOG_W(5, L"Page DEVMODE is NULL. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] [%ls]", n, j, id, m_nCopy,
                  PrinterName());
        return false;
    }
    if (kv::platform::ResetPrinterDC(dc, inner) != nullptr) {
        ZUL_LOG_W(5,
                  L"Success Set Page DEVMODE. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] / "
                  L"DEVMODE.dmPaperSize[%d] / DEVMODE.dmPaperWidth[%d] / DEVMODE.dmPaperLength[%d] [%ls]",
                  n, j, id, m_nCopy, inner->dmPaperSize, inner->dmPaperWidth, inner->dmPaperLength, PrinterName());
        return true;
    }
    ZUL_LOG_W(1,
              L"Failed Set Page DEVMODE. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] / DEVMODE.dmPaperSize[%d] / "
              L"DEVMODE.dmPaperWidth[%d] / DEVMODE.dmPaperLength[%d] / GetLastError[%lu] [%ls]",
              n, j, id, m_nCopy, inner->dmPaperSize, inner->dmPaperWidth, inner->dmPaperLength, GetLastError(),
              PrinterName());
    return false;
}

// Puts the job's DEVMODE back, so that a following page without its own doesn't inherit this
// page's paper size. Failure is only logged, as the page itself is already done.
void CQRMPage::RestoreDC(HDC dc)
{
    const DEVMODEW* jobDevmode = m_pParentJob ? m_pParentJob->GetInnerYotAdjustDevMode() : nullptr;
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    if (jobDevmode && kv::platform::ResetPrinterDC(dc, jobDevmode) != nullptr) {
        ZUL_LOG_W(5, L"Success ::ResetDC. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] [%ls]", n, j, id, m_nCopy,
                  PrinterName());
    } else {
        ZUL_LOG_W(1, L"Failed ::ResetDC. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] / GetLastError[%lu] [%ls]", n,
                  j, id, m_nCopy, GetLastError(), PrinterName());
    }
}

int CQRMPage::DoPrintForImageFile()
{
    if (m_pDocument == nullptr) return -202;
    // Held from the change of the DEVMODE until it is set back, so no other thread that takes this
    // mutex draws in between. It also covers the application's draw function: that may enter again
    // on this thread, but other threads wait until it returns.
    std::lock_guard<std::recursive_mutex> drawing(m_pDocument->GetCriticalSection());
    HDC dc = m_pDocument->GetPrintDC();
    if (dc == nullptr) return -202;
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    // Has to come before StartPage: GDI refuses ResetDC between StartPage and EndPage. For the
    // same reason RestoreDC waits until the page has ended.
    const bool changed = ResetDCW(dc);
    int result = 0;
    const int started = kv::platform::StartPrinterPage(dc);
    if (started <= 0) {
        ZUL_LOG_W(1, L"Failed ::StartPage()[%d] / GetLastError[%lu] [%ls]", started, GetLastError(), PrinterName());
        result = -202;
    } else {
        if (!m_bCallbackOnly) {
            result = DrawImage(dc);
            if (result != 0) ZUL_LOG_W(1, L"DrawImage()[%d] [%ls]", result, PrinterName());
        }
        // The application draws over the image, inside the same page. After a failed image it is
        // not called.
        if (m_pDraw != nullptr && result == 0) {
            ZUL_LOG_W(3, L"Begin Application OptionalDraw. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] [%ls]", n,
                      j, id, m_nCopy, PrinterName());
            QRMOptionalDrawData data{};
            data.Handle = m_pNJob ? m_pNJob->GetHandle() : nullptr;
            data.hPrintDC = dc;
            data.nNJobID = NJobID();
            data.nPrintID = GetPrintID();
            data.pContext = m_pContext;
            QRMCallCdecl("OptionalDraw", m_pDraw, &data);
            ZUL_LOG_W(3, L"End Application OptionalDraw. NJobID[%d] / JobID[%d] / PrintID[%d] / Copies[%d] [%ls]", n, j,
                      id, m_nCopy, PrinterName());
        }
        // A started page is ended even when drawing failed, since GDI needs the pair before the
        // next StartPage. A failure here replaces the earlier result.
        const int ended = kv::platform::EndPrinterPage(dc);
        if (ended <= 0) {
            ZUL_LOG_W(1, L"Failed. ::EndPage()[%d] / GetLastError[%lu] [%ls]", ended, GetLastError(), PrinterName());
            result = -202;
        }
    }
    // Also reached when StartPage failed, because the DEVMODE had been changed by then.
    if (changed) RestoreDC(dc);
    return result;
}

int CQRMPage::DrawImage(HDC dc)
{
    // An uncompressed 24-bit BMP goes to the device context band by band from its bytes: no
    // decoded copy of the page and no converted one. Any other image is decoded by GDI+.
    ImageBytes bytes(m_nKind, m_strPath, m_pStream);
    qrmimage::BmpLayout layout;
    const bool banded = BandedLayout(bytes, &layout);
    Decoded image;
    int width = layout.width, height = layout.height;
    if (!banded) {
        // GDI+ opens the file itself and reads a stream from where it stands. After the header was
        // read for the BMP test, the stream would otherwise be at the wrong place.
        bytes.Restore();
        image = Decode(m_nKind, m_strPath, m_pStream);
        if (!image.bitmap) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "SUCCEEDED(nResultTmp)", image.status);
            return -202;
        }
        width = image.width;
        height = image.height;
    }
    // Printable size in device pixels, asked after ResetDCW so that it matches the page's own
    // paper.
    const int areaWidth = kv::platform::PrinterDeviceCaps(dc, HORZRES);
    const int areaHeight = kv::platform::PrinterDeviceCaps(dc, VERTRES);
    int left = m_position[0], top = m_position[1];
    if (m_bCentred) {
        // A larger image gets a negative origin and loses the same amount on both sides: (4800 -
        // 5000) / 2 = -100.
        left = (areaWidth - width) / 2;
        top = (areaHeight - height) / 2;
    }
    BOOL copied = FALSE;
    DWORD lastError = 0;
    if (banded) {
        copied = CopyBands(dc, bytes, layout, left, top, areaWidth, areaHeight) ? TRUE : FALSE;
        lastError = GetLastError();
    } else {
        const kv::platform::UniqueDC source(CreateCompatibleDC(dc));
        // Declared after the DC, so it is destroyed first: the bitmap is deselected before the DC
        // is deleted, and the bitmap itself outlives both.
        const kv::platform::SelectedObject selected(source.get(), image.bitmap.get());
        copied = source ? BitBlt(dc, left, top, width, height, source.get(), 0, 0, SRCCOPY) : FALSE;
        // Taken right after the copy, as later calls can overwrite the thread's error code before
        // it is logged.
        lastError = GetLastError();
    }
    const std::wstring document = m_pDocument ? m_pDocument->GetDocumentName() : L"";
    const int n = static_cast<int>(NJobID()), j = static_cast<int>(ParentJobID()), id = static_cast<int>(GetPrintID());
    // Set by DrawPrintID in the settings file: writes the IDs and the document name onto the page,
    // over the image. A text too long for the buffer makes swprintf negative and is left out.
    if (m_nDrawPrintID != 0) {
        wchar_t line[1024];
        const int a = swprintf(line, 1024, L"PrintID(%d) Copies[%d/%d] NJobID[%d] JobID[%d]", id, m_nCopy, m_nCopies, n, j);
        if (a > 0) TextOutW(dc, 50, 400, line, a);
        const int b = swprintf(line, 1024, L"DocName[%ls]", document.c_str());
        if (b > 0) TextOutW(dc, 200, 450, line, b);
    }
    int result = -202;
    if (copied) {
        SetTransferSize(width, height, areaWidth, areaHeight);
        result = 0;
    }
    ZUL_LOG_W(3,
              L"BitBlt : NJobID[%d] JobID[%d] DocName[%ls] PrintID[%d] Copies[%d/%d] DstPt[%d,%d] / DstSize[%d,%d] / "
              L"SrcPt[%d,%d] / ImgSize[%d,%d] / bRet[%d] / ::GetLastError[%lu] [%ls]",
              n, j, document.c_str(), id, m_nCopy, m_nCopies, left, top, width, height, 0, 0, width,
              height, copied, lastError, PrinterName());
    return result;
}

// Both outputs are zeroed first, so a page without an adjusted DEVMODE gives length 0 and timeout
// 0 and the caller never reads old values.
void CQRMPage::CalcTimeout(int32_t* length, int32_t* timeout)
{
    *length = 0;
    *timeout = 0;
    const DEVMODEW* inner = GetInnerYotAdjustDevMode();
    if (inner == nullptr) {
        ZUL_LOG_W(1, L"DEVMODE is NULL. PrintID[%d] [%ls]", static_cast<int>(GetPrintID()), PrinterName());
        return;
    }
    // The driver's private data follows the public part in memory, so the size of the whole
    // DEVMODE is dmSize plus dmDriverExtra.
    const qrmdevmode::DevmodeView view(reinterpret_cast<const uint8_t*>(inner),
                                       static_cast<size_t>(inner->dmSize) + inner->dmDriverExtra);
    const qrmdevmode::PageTimeout t = qrmdevmode::CalcPageTimeout(view, m_nCoefficient1, m_nCoefficient2);
    ZUL_LOG_W(5, L"PrintID[%d] nTimeout[%d] nWidth[%d] nLength[%d] nQuality[%d] Coefficient1[%d] Coefficient2[%d] [%ls]",
              static_cast<int>(GetPrintID()), t.timeoutMs, t.widthMm, t.lengthMm, t.quality, m_nCoefficient1,
              m_nCoefficient2, PrinterName());
    *length = t.lengthMm;
    *timeout = t.timeoutMs;
}

// Reacts only to the printing state; other states of the job information leave the page as it is.
void CQRMPage::UpdateStatusJI(const MC_JobInfo& info)
{
    if (info.nState != MCJobState_Printing) return;
    UpdateStatusPrinting();
    const std::wstring document = m_pDocument ? m_pDocument->GetDocumentName() : L"";
    ZUL_LOG_W(3, L"Detect Printing. NJobID[%d] JobID[%d] DocName[%ls] PrintID[%d] Copies[%d/%d] [%ls]",
              static_cast<int>(NJobID()), static_cast<int>(ParentJobID()), document.c_str(),
              static_cast<int>(GetPrintID()), m_nCopy, m_nCopies, PrinterName());
}

// Takes the page back to its state before printing. If a cancel of its NJob was requested and the
// NJob hasn't ended, the page becomes canceled instead of getting status 0 and with it another
// chance to print.
void CQRMPage::ResetStatus()
{
    {
        std::unique_lock<std::shared_mutex> lock(m_transferLock);
        m_nTransferSize = 0;
    }
    if (m_pNJob && (m_pNJob->GetStatus() & REQ_STATUS_CANCEL_REQUEST) && !m_pNJob->IsEnded()) {
        UpdateStatusPrintCompleteCancel();
    } else {
        SetStatus(0);
    }
}

void CQRMPage::UpdateStatusPrintCompleteCancel()
{
    // The base class sets the status; the qualified name is needed, as a plain call would enter
    // this method again.
    CQRMPrintRequestBase::UpdateStatusPrintCompleteCancel();
    const std::wstring document = m_pDocument ? m_pDocument->GetDocumentName() : L"";
    ZUL_LOG_W(3, L"PrintCompleteCancel NJobID[%d] JobID[%d] DocName[%ls] PrintID[%d] Copies[%d/%d] [%ls]",
              static_cast<int>(NJobID()), static_cast<int>(ParentJobID()), document.c_str(),
              static_cast<int>(GetPrintID()), m_nCopy, m_nCopies, PrinterName());
}

// Reports the finished page to the application, if it is waiting for that. A page without an NJob
// or completion function skips the call but is still marked as notified.
int CQRMPage::DoNotify()
{
    if (!IsWaitingNotify()) return 0;
    QRMPrintCompletionCallback callback = m_pNJob ? m_pNJob->GetNotifyCallback() : nullptr;
    if (callback != nullptr) {
        QRMPrintCompletionData copy;
        {
            std::shared_lock<std::shared_mutex> lock(m_completionLock);
            copy = m_stCompletion;
        }
        const std::wstring document = m_pDocument ? m_pDocument->GetDocumentName() : L"";
        ZUL_LOG_W(3, L"Complete Notify. eCompleteResult[%d], NJobID[%d] JobID[%d] DocName[%ls] PrintID[%d] Copies[%d/%d] [%ls]",
                  copy.eCompleteResult, static_cast<int>(NJobID()), static_cast<int>(ParentJobID()), document.c_str(),
                  static_cast<int>(GetPrintID()), m_nCopy, m_nCopies, PrinterName());
        ZUL_LOG_W(3,
                  L"Application Callback Begin. Handle[%d] nNJobID[%d] nPageID[%d] eCompleteObject[%d] "
                  L"eCompleteResult[%d] stPrintProgress[%d/%d] [%ls]",
                  static_cast<int>(reinterpret_cast<uintptr_t>(copy.Handle)), copy.nNJobID, copy.nPageID,
                  copy.eCompleteObject, copy.eCompleteResult, copy.stPrintProgress[0], copy.stPrintProgress[1],
                  PrinterName());
        // Called on a copy, with no lock of the page held: the function may print again or
        // cancel from inside.
        QRMCallCdecl("completion", callback, &copy);
        ZUL_LOG(3, "Application Callback End.");
    }
    // Marked only after the function has returned, so the page isn't counted as reported while the
    // application is still handling it.
    UpdateStatusNotified();
    return 0;
}
