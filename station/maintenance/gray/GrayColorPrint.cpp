/*
 * Prints one chart bitmap as a one-page document. Print loads the file as an OLE picture, sends
 * the paper, mode and orientation settings through CYotLink, opens a printer DC with the resulting
 * DEVMODE and draws the picture on the page. The order is fixed: the paper size is computed from
 * the loaded picture, and the printable area is read after the settings have been applied.
 * m_pPicture and m_hDC carry the state between the steps and are null when nothing is held.
 */
#include "station/maintenance/gray/GrayColorPrint.h"

#include "layers/printerinfosdk/YotLink.h"
#include "platform/device_context.h"
#include "platform/handles.h"
#include "common/ZULLog.h"
#include "station/maintenance/YotItemList.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/stationutil/ZULLengthUtil.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ZULGray {

namespace {

constexpr int kPrintFailed = -1999;
constexpr int32_t kSdkVersion = 2600;
constexpr int32_t kUserDefinedSize = 256;
constexpr size_t kPrinterRecordSize = 268;
constexpr size_t kRangeSize = 18000;
constexpr size_t kPrintInfoSize = 1848;
constexpr size_t kItemSize = 1864;
constexpr size_t kResultSize = 2048;
constexpr size_t kTableExtended = 92;
constexpr int32_t kExtendedCommand = 2001;
constexpr int32_t kExtendedSubCommand = 1;

// Copies the bytes instead of casting, as the blocks are plain byte buffers that promise no
// alignment for their fields; the caller keeps offset + 4 inside the block.
int32_t Get32(const uint8_t* block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, block + offset, 4);
    return value;
}

void Put32(uint8_t* block, size_t offset, int32_t value) { std::memcpy(block + offset, &value, 4); }

}  // namespace

CGrayAdjustColorPrint::~CGrayAdjustColorPrint()
{
    ReleasePicture();
    if (m_hDC != nullptr) kv::platform::DeletePrinterDC(m_hDC);
}

void CGrayAdjustColorPrint::ReleasePicture()
{
    if (m_pPicture != nullptr) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
}

int CGrayAdjustColorPrint::Print(const CString& queueName, const GrayChartJobInfo& info, int printKind)
{
    CYotLink sdk(kSdkVersion);
    if (!LoadPicture(info.wszBitmapPath)) return kPrintFailed;
    if (!SetPrintSettings(sdk, queueName, info, printKind) || !StartPrint(sdk, info, queueName)) {
        ReleasePicture();
        return kPrintFailed;
    }
    const bool printed = PrintPage(sdk);
    // The document is ended even after a failed page. The caller then gets the failure code and,
    // as m_documentStarted stays true, can have the job deleted.
    kv::platform::EndPrinterDoc(m_hDC);
    kv::platform::DeletePrinterDC(m_hDC);
    m_hDC = nullptr;
    ReleasePicture();
    return printed ? 0 : kPrintFailed;
}

bool CGrayAdjustColorPrint::LoadPicture(const wchar_t* path)
{
    // A second load is refused while a picture is held, since overwriting m_pPicture would lose
    // its reference.
    if (path == nullptr || std::wcslen(path) > MAX_PATH || m_pPicture != nullptr) return false;
    std::wstring file(path);
    void* picture = nullptr;
    const HRESULT hr = ::OleLoadPicturePath(const_cast<LPOLESTR>(file.c_str()), nullptr, 0, 0, IID_IPicture, &picture);
    if (FAILED(hr) || picture == nullptr) {
        ZUL_LOG(3, "OleLoadPicturePath : 0x%08lx", static_cast<unsigned long>(hr));
        return false;
    }
    m_pPicture = static_cast<IPicture*>(picture);
    return true;
}

bool CGrayAdjustColorPrint::GetPictureSize(int& width, int& height) const
{
    if (m_pPicture == nullptr) return false;
    OLE_XSIZE_HIMETRIC x = 0;
    OLE_YSIZE_HIMETRIC y = 0;
    m_pPicture->get_Width(&x);
    m_pPicture->get_Height(&y);
    const auto screen = kv::platform::UniqueWindowDC::Get(nullptr);
    const int dpiX = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    // HIMETRIC counts 2540 units to the inch: 25400 units on a 96 dpi screen give 960. The callers
    // use these screen pixels as printer dots.
    width = ::MulDiv(x, dpiX, 2540);
    height = ::MulDiv(y, dpiY, 2540);
    return true;
}

// Works in tenths of a millimetre and holds width and length within the limits. Paper 152 mm wide
// is 1520, about 1795 dots at 300 dpi. A picture 1240 dots wide fits across it and gets
// orientation 1, with its height along the feed; one of 2000 dots gets orientation 2, with its
// width along the feed. An extent of 1800 dots at 300 dpi is 1524, and the added 50 makes the
// length 1574.
ChartPaper CGrayAdjustColorPrint::FitChartPaper(const UserSizeLimits& limits, int32_t paperWidthMm, int32_t crossDpi,
                                                int32_t feedDpi, int pictureWidth, int pictureHeight)
{
    ChartPaper paper;
    const int64_t wanted = static_cast<int64_t>(paperWidthMm) * 10;
    paper.width = wanted >= limits.minWidth ? static_cast<int32_t>(std::min<int64_t>(wanted, limits.maxWidth)) : limits.minWidth;
    const int32_t cross = crossDpi == 0 ? 360 : crossDpi;
    const int32_t widthDots = ZULUtilMulRound(static_cast<int64_t>(paper.width) * cross, 1.0 / 254.0);
    paper.orientation = pictureWidth < widthDots ? 1 : 2;
    const int32_t extent = paper.orientation == 1 ? pictureHeight : pictureWidth;
    // ZULUtilDotsToTenthMM counts a resolution of 0 as 360 dpi too.
    const int64_t length = static_cast<int64_t>(ZULUtilDotsToTenthMM(extent, feedDpi)) + 50;
    paper.length = length >= limits.minLength ? static_cast<int32_t>(std::min<int64_t>(length, limits.maxLength))
                                              : limits.minLength;
    return paper;
}

bool CGrayAdjustColorPrint::SetPrintSettings(CYotLink& sdk, const CString& queueName, const GrayChartJobInfo& info,
                                             int printKind)
{
    std::vector<uint8_t> printerRecord(kPrinterRecordSize, 0);
    wchar_t name[kYotLinkPrinterNameChars] = {};
    lstrcpynW(name, static_cast<LPCWSTR>(queueName), static_cast<int>(kYotLinkPrinterNameChars));
    if (sdk.YOT_PrinterSpecifies(printerRecord.data(), name) != 0) return false;
    std::vector<uint8_t> range(kRangeSize, 0);
    if (sdk.YOT_GetRange(range.data()) != 0) return false;
    const uint8_t* entry = FindYotRangePaperSize(range.data(), range.size(), kUserDefinedSize);
    // Without an entry for the user-defined size there are no limits to fit the paper to, so the
    // print fails here.
    if (entry == nullptr) return false;
    const int32_t minLength = Get32(entry, 8), minWidth = Get32(entry, 12);
    const int32_t maxLength = Get32(entry, 16), maxWidth = Get32(entry, 20);
    if (minLength < 0 || minWidth < 0 || maxLength < 0 || maxWidth < 0) return false;

    const UserSizeLimits limits{minLength, minWidth, maxLength, maxWidth};
    std::vector<uint8_t> printInfo(kPrintInfoSize, 0);
    if (sdk.YOT_GetPrintInfo(printInfo.data()) != 0) return false;
    // The fields at 36 and 40 trade roles with the current orientation, so that cross is the
    // resolution across the paper and feed the one along it.
    const bool portrait = Get32(printInfo.data(), 0) == 1;
    const int32_t cross = portrait ? Get32(printInfo.data(), 40) : Get32(printInfo.data(), 36);
    const int32_t feed = portrait ? Get32(printInfo.data(), 36) : Get32(printInfo.data(), 40);
    int pictureWidth = 0, pictureHeight = 0;
    if (!GetPictureSize(pictureWidth, pictureHeight)) return false;
    const ChartPaper paper = FitChartPaper(limits, info.nPaperWidth, cross, feed, pictureWidth, pictureHeight);
    const int32_t width = paper.width, length = paper.length, orientation = paper.orientation;

    struct Item {
        size_t offset;
        int32_t value;
    };
    int32_t quality = 1;
    // One inner list per YOT_SetItems call, as byte offsets into the item block and the values to
    // put there. Paper size and type go before the print mode, whose range is read after them.
    const std::vector<std::vector<Item>> calls = {
        {{60, 1}, {64, 1}},
        {{180, kUserDefinedSize}, {184, 1}, {204, length}, {208, width}},
        {{420, info.nPaperType}, {424, 1}},
        {},  // the print mode, after the range is read again
        {{960, 1}, {964, 1}},
        {{300, orientation}, {304, 1}},
    };
    for (size_t call = 0; call < calls.size(); ++call) {
        std::vector<uint8_t> items(kItemSize, 0);
        std::vector<uint8_t> result(kResultSize, 0);
        if (call == 3) {
            std::fill(range.begin(), range.end(), 0);
            if (sdk.YOT_GetRange(range.data()) != 0) return false;
            // With nPrintMode 2, a range field of 3 sends 2 and another value sends 1.
            quality = Get32(range.data(), kYotRangePrintModeOffset) == 3 ? info.nPrintMode : 1;
            Put32(items.data(), 480, quality);
            Put32(items.data(), 484, 1);
        }
        for (const Item& item : calls[call]) Put32(items.data(), item.offset, item.value);
        if (sdk.YOT_SetItems(result.data(), items.data()) != 0) return false;
    }
    // The balance pattern comes with kind 1 and takes this step; the check chart, kind 0, skips
    // it.
    if (printKind != 0) {
        void* table = nullptr;
        std::memcpy(&table, printerRecord.data() + kYotLinkTableOffset, sizeof(table));
        if (table == nullptr) return false;
        void* function = nullptr;
        // kTableExtended counts bytes, hence the byte pointer. The table's first pointer is read
        // next and handed to the function as its context.
        std::memcpy(&function, static_cast<uint8_t*>(table) + kTableExtended, sizeof(function));
        void* context = nullptr;
        std::memcpy(&context, table, sizeof(context));
        if (function == nullptr) return false;
        int32_t value = 1;
        using Extended = int32_t(__cdecl*)(int32_t, int32_t, int32_t, void*, int32_t, void*, void*);
        if (reinterpret_cast<Extended>(function)(kExtendedCommand, kExtendedSubCommand, 4, &value, 0, nullptr, context) != 0)
            return false;
    }
    return true;
}

bool CGrayAdjustColorPrint::StartPrint(CYotLink& sdk, const GrayChartJobInfo& info, const CString& queueName)
{
    if (sdk.YOT_ApplyToDriver() != 0) return false;
    uint32_t size = 0;
    // The first call asks for the size, the second for the data. Less than a DEVMODEW is refused
    // because the buffer is passed on as one.
    if (sdk.YOT_GetDevMode(nullptr, &size) != 0 || size < sizeof(DEVMODEW)) return false;
    m_devmode.assign(size, 0);
    if (sdk.YOT_GetDevMode(m_devmode.data(), &size) != 0) return false;
    const LPCWSTR queue = static_cast<LPCWSTR>(queueName);
    m_hDC = kv::platform::CreatePrinterDC(queue, queue, reinterpret_cast<const DEVMODEW*>(m_devmode.data()));
    if (m_hDC == nullptr) return false;
    DOCINFOW doc{};
    doc.cbSize = sizeof(doc);
    // The frame compares this name with the print-finished notification, and RemoveJob deletes by
    // it, so the document must carry the name the frame has stored.
    doc.lpszDocName = info.wszJobName;
    if (kv::platform::StartPrinterDoc(m_hDC, &doc) <= 0) {
        // Print's failure path releases just the picture, so the DC has to go here.
        kv::platform::DeletePrinterDC(m_hDC);
        m_hDC = nullptr;
        return false;
    }
    m_documentStarted = true;
    return true;
}

bool CGrayAdjustColorPrint::PrintPage(CYotLink& sdk)
{
    std::vector<uint8_t> printInfo(kPrintInfoSize, 0);
    if (sdk.YOT_GetPrintInfo(printInfo.data()) != 0) return false;
    if (kv::platform::StartPrinterPage(m_hDC) <= 0) return false;
    const bool rendered = RenderPicture(printInfo.data());
    // The page is closed even when drawing failed; either failure fails the print.
    const bool ended = kv::platform::EndPrinterPage(m_hDC) > 0;
    return rendered && ended;
}

bool CGrayAdjustColorPrint::RenderPicture(const uint8_t* printInfo)
{
    if (m_pPicture == nullptr || m_hDC == nullptr) return false;
    int width = 0, height = 0;
    if (!GetPictureSize(width, height)) return false;
    OLE_XSIZE_HIMETRIC sourceWidth = 0;
    OLE_YSIZE_HIMETRIC sourceHeight = 0;
    m_pPicture->get_Width(&sourceWidth);
    m_pPicture->get_Height(&sourceHeight);
    const int32_t printableHeight = Get32(printInfo, 12);
    const int32_t printableWidth = Get32(printInfo, 16);
    // A picture that fits keeps its size. Otherwise the cross products, in 64 bits against
    // overflow, find the tighter side: for a 2000 x 3000 picture on 1800 x 2400 dots, 2400 * 2000
    // is less than 1800 * 3000, so the height becomes 2400 and the width 1600.
    if (width > printableWidth || height > printableHeight) {
        if (static_cast<int64_t>(printableHeight) * sourceWidth > static_cast<int64_t>(printableWidth) * sourceHeight) {
            width = printableWidth;
            height = static_cast<int>(static_cast<int64_t>(printableWidth) * sourceHeight / sourceWidth);
        } else {
            height = printableHeight;
            width = static_cast<int>(static_cast<int64_t>(printableHeight) * sourceWidth / sourceHeight);
        }
    }
    // The source rectangle runs from the bottom up in HIMETRIC: an upright picture.
    const HRESULT hr = m_pPicture->Render(m_hDC, 0, 0, width, height, 0, sourceHeight, sourceWidth, -sourceHeight, nullptr);
    if (FAILED(hr)) ZUL_LOG(3, "IPicture::Render : 0x%08lx", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr);
}

}  // namespace ZULGray
