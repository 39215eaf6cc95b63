/*
 * Holds the pop-up's decisions as plain computations on texts, numbers and bytes, with no window
 * or registry access. A colour code becomes a picture id and an ink index, and the index then
 * selects a record of the ink table. Picture bytes are measured against their resource size before
 * the sizes go on to the screen and print placement. Functions that can refuse their input return
 * false or an empty text.
 */
#include "driver/statusmonitor/ordering/PackagePopupRules.h"

#include "driver/statusmonitor/ordering/OrderingRules.h"

#include <cstring>

namespace {

// Reads the low byte first and byte by byte, so the data needs no alignment: 34 12 gives 0x1234.
// The caller must have checked the length.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) {
    const uint32_t v = U32(p);
    int32_t out;
    // Copies the bit pattern, so FF FF FF FF becomes -1, as top-down heights need.
    std::memcpy(&out, &v, sizeof(out));
    return out;
}

constexpr uint32_t kMaxColours = 256;
constexpr int32_t kMaxSide = 32767;

}  // namespace

std::wstring ReplaceBackslashes(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c == L'\\') c = L'/';
    return out;
}

// Windows reserves the backslash in mutex names for the namespace prefix, so "\\srv\inkjet" with
// ink "2" becomes "//srv/inkjet2".
std::wstring PackagePopupMutexName(const std::wstring& printer, const std::wstring& inkNumber) {
    return ReplaceBackslashes(printer) + inkNumber;
}

// "LH" counts as "End" in the first form, and so does any unlisted or empty state in both forms.
std::wstring PackageInkLevel(const std::wstring& state, bool secondForm) {
    if (state == L"L") return L"Low";
    if (secondForm && state == L"LH") return L"Low2";
    return L"End";
}

// Accepts a bare file name only, so the name cannot lead to another folder or drive.
bool IsModuleFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

// The comparison is exact, so "bk" is unknown. "BL" and "OR" deliberately give the same result
// here: picture 31221 and index 11.
PackageColour PackageColourOf(const std::wstring& code) {
    struct Row {
        const wchar_t* code;
        uint16_t picture, index;
    };
    static const Row rows[] = {
        {L"BK", 31200, 0},  {L"C", 31201, 1},   {L"M", 31202, 2},    {L"Y", 31203, 3},   {L"LC", 31204, 4},
        {L"LM", 31205, 5},  {L"DY", 31206, 6},  {L"GR", 31207, 7},   {L"PH", 31208, 8},  {L"MB", 31209, 9},
        {L"RD", 31210, 10}, {L"BL", 31221, 11}, {L"CLR", 31222, 12}, {L"CL", 31199, 99}, {L"OR", 31221, 11},
        {L"LGY", 31223, 13},
    };
    for (const Row& row : rows)
        if (code == row.code) return PackageColour{row.picture, row.index, true};
    return PackageColour{};
}

bool FindPackageInkRecord(const uint8_t* table, size_t size, uint16_t inkIndex, PackageInkChoice& out) {
    out = PackageInkChoice{};
    if (table == nullptr || size < 6) return false;
    auto at = [table](size_t i) {
        const uint8_t* p = table + i * 6;
        return PackageInkRecord{U16(p), U16(p + 2), U16(p + 4)};
    };
    // Each record is three 16-bit numbers. A rest shorter than 6 bytes is ignored: 20 bytes make 3
    // records.
    const size_t records = size / 6;
    for (size_t i = 0; i < records; ++i) {
        const PackageInkRecord record = at(i);
        // The end mark is tested before the match, so records behind it are never found.
        if (record.inkIndex == kPackageInkTableEnd) break;
        if (record.inkIndex == inkIndex) {
            out.record = record;
            out.matched = true;
            return true;
        }
    }
    out.record = at(0);
    return true;
}

uint32_t PackagePaletteColours(uint16_t bitCount, uint32_t usedColours) {
    // A count stated in the header wins for every bit depth; otherwise only depths up to 8 bits
    // have a table.
    if (usedColours != 0) return usedColours;
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// The contents of out count only when this returns true; a refusal may leave them half filled.
bool PackageDibLayoutOf(const uint8_t* data, size_t size, PackageDibLayout& out) {
    out = PackageDibLayout{};
    if (data == nullptr || size < 12) return false;
    const uint32_t headerSize = U32(data);
    uint16_t planes = 0;
    uint32_t compression = 0, used = 0;
    // The old 12-byte header has unsigned 16-bit sizes, no compression field and 3-byte colour
    // entries.
    if (headerSize == 12) {
        out.width = U16(data + 4);
        out.height = U16(data + 6);
        planes = U16(data + 8);
        out.bitCount = U16(data + 10);
        out.entrySize = 3;
    } else {
        // At least 40 bytes must be present, which covers the reads below up to byte 35.
        if (headerSize < 40 || headerSize > size) return false;
        out.width = I32(data + 4);
        out.height = I32(data + 8);
        planes = U16(data + 12);
        out.bitCount = U16(data + 14);
        compression = U32(data + 16);
        used = U32(data + 32);
        out.entrySize = 4;
    }
    out.headerSize = headerSize;
    // Only uncompressed data passes, so the row size can be computed from the width alone.
    if (planes != 1 || compression != 0) return false;
    switch (out.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (headerSize == 12 && (out.bitCount == 16 || out.bitCount == 32)) return false;
    // A top-down height of INT32_MIN has no positive twin; every side is bounded first.
    if (out.width <= 0 || out.width > kMaxSide || out.height == 0 || out.height < -kMaxSide || out.height > kMaxSide)
        return false;
    if (headerSize == 12)
        out.colours = out.bitCount == 24 ? 0 : (1u << out.bitCount);
    else
        out.colours = PackagePaletteColours(out.bitCount, used);
    if (out.colours > kMaxColours) return false;
    const uint64_t rows = static_cast<uint64_t>(out.height < 0 ? -out.height : out.height);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 30 bytes and take 32.
    const uint64_t stride = ((static_cast<uint64_t>(out.width) * out.bitCount + 31) / 32) * 4;
    const uint64_t bitsOffset = static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(out.colours) * out.entrySize;
    const uint64_t bitsSize = stride * rows;
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (bitsOffset > size || bitsSize > size - bitsOffset) return false;
    out.bitsOffset = static_cast<size_t>(bitsOffset);
    out.bitsSize = static_cast<size_t>(bitsSize);
    return true;
}

// A control 200 wide places a picture 120 wide at 40. A picture 300 wide would start at -50 and is
// moved to 0, so its left edge stays visible.
PackagePoint PackageDrawOrigin(int32_t controlWidth, int32_t controlHeight, int32_t pictureWidth, int32_t pictureHeight) {
    PackagePoint p;
    p.x = (controlWidth - pictureWidth) / 2;
    p.y = (controlHeight - pictureHeight) / 2;
    if (p.x < 0) p.x = 0;
    if (p.y < 0) p.y = 0;
    return p;
}

bool PackagePrintRectangle(int32_t pictureWidth, int32_t pictureHeight, int32_t screenDpiX, int32_t screenDpiY,
                           int32_t printerDpiX, int32_t printerDpiY, PackagePrintRect& out) {
    out = PackagePrintRect{};
    if (screenDpiX <= 0 || screenDpiY <= 0 || printerDpiX <= 0 || printerDpiY <= 0) return false;
    const double sx = static_cast<double>(printerDpiX) / screenDpiX;
    const double sy = static_cast<double>(printerDpiY) / screenDpiY;
    // Dots per millimetre. The picture keeps its screen size on paper and is centred in a field of
    // 80 by 100 mm: 300 pixels from 96 to 600 dpi become 1875 dots, or 79.375 mm, with left at 7.
    const double mx = printerDpiX / 25.4;
    const double my = printerDpiY / 25.4;
    out.width = static_cast<int32_t>(pictureWidth * sx);
    out.height = static_cast<int32_t>(pictureHeight * sy);
    out.left = static_cast<int32_t>((80.0 - pictureWidth * sx / mx) * 0.5 * mx);
    out.top = static_cast<int32_t>((100.0 - pictureHeight * sy / my) * 0.5 * my);
    if (out.left < 0) out.left = 0;
    if (out.top < 0) out.top = 0;
    return true;
}

std::wstring PackageWebAddress(const std::wstring& format, const std::wstring& model, const std::wstring& inkText,
                               const std::wstring& site) {
    const std::wstring* parts[3] = {&model, &inkText, &site};
    std::wstring out;
    size_t used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // Filled by position: "m=%s&i=%s&n=%s" with X, Y and 7 gives "m=X&i=Y&n=7". Inserted text
        // is not scanned again, and a fourth "%s" stays as it is.
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' && used < 3) {
            out += *parts[used++];
            ++i;
            continue;
        }
        out += format[i];
    }
    // A template with fewer than three places is refused, as is a result that IsOpenableWebAddress
    // rejects.
    if (used < 3 || !IsOpenableWebAddress(out.c_str())) return std::wstring();
    return out;
}
