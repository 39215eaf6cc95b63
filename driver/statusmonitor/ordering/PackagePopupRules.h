// The plain rules of the ink-package pop-up, in every build: its mutex name, the ink level
// text of each form, the colour codes' pictures and ink indexes, the ink table of the UI
// resource module, the layout of a picture (header, colour table, pixel bits) bounded by the
// resource that holds it, where the picture is drawn in its control and where it is printed on
// the page, and the ordering page's address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Names and texts ------------------------------------------------------------------------

// A copy of the text with every "\" as "/".
std::wstring ReplaceBackslashes(const std::wstring& text);
// The pop-up's mutex name: the printer name with every "\" as "/", then the ink number as given
// (the ink monitor tests the same name before it starts the pop-up).
std::wstring PackagePopupMutexName(const std::wstring& printer, const std::wstring& inkNumber);
// The ink level text of a state: "Low" for "L"; "Low2" for "LH" in the second form; "End"
// for every other state (the first form also for "LH").
std::wstring PackageInkLevel(const std::wstring& state, bool secondForm);

// Whether a module name of the profile may be loaded from the install folder: a file name only
// (not empty, no "\", "/" or ":", not "." or "..").
bool IsModuleFileName(const std::wstring& name);

// ---- Colour codes ---------------------------------------------------------------------------

struct PackageColour {
    uint16_t picture = 31200;  // the first form's picture
    uint16_t inkIndex = 0;     // the second form's ink index
    bool known = false;        // false: "Color Type = unknown" (picture 31200, index 0)
};
// The colour code, compared exactly ("BK", "C", "M", "Y", "LC", "LM", "DY", "GR", "PH", "MB",
// "RD", "BL", "CLR", "CL", "OR", "LGY").
PackageColour PackageColourOf(const std::wstring& code);

// ---- Ink table ------------------------------------------------------------------------------

// One record of the ink table: three 16-bit little-endian values.
struct PackageInkRecord {
    uint16_t inkIndex = 0;
    uint16_t picture = 0;
    uint16_t text = 0;  // string id of the ink text
};
constexpr uint16_t kPackageInkTableEnd = 0xFFFF;

struct PackageInkChoice {
    PackageInkRecord record;
    bool matched = false;  // "Target info found !!"; else the first record
};
// The record of the ink index: the first whole record before the end record (index 0xFFFF)
// whose index matches, else the first record. Only whole records within `size` bytes are read:
// a table without an end record ends with its last whole record. False when the table holds no
// whole record.
bool FindPackageInkRecord(const uint8_t* table, size_t size, uint16_t inkIndex, PackageInkChoice& out);

// ---- Pictures -------------------------------------------------------------------------------

// Where the parts of a device-independent bitmap resource lie (offsets from its start).
struct PackageDibLayout {
    int32_t width = 0;
    int32_t height = 0;         // as stored (negative: top row first)
    uint16_t bitCount = 0;
    uint32_t headerSize = 0;
    uint32_t colours = 0;       // entries of the colour table
    uint32_t entrySize = 4;     // bytes of one entry (3 with a 12-byte header)
    size_t bitsOffset = 0;      // the pixel bits
    size_t bitsSize = 0;        // rows of 4-byte-aligned pixels
};

// The palette's size as the drawing counts it: the header's used-colour count, or when that is
// 0: 2 for 1 bit, 16 for 4 bits, 256 for 8 bits per pixel, none otherwise.
uint32_t PackagePaletteColours(uint16_t bitCount, uint32_t usedColours);

// The layout of a bitmap resource of `size` bytes, its colour table counted as the printing
// counts it (a 12-byte header: 3-byte entries, none for 24 bits, else 2 to the power of the bit
// count; a larger header: 4-byte entries, the used-colour count, or when that is 0 the same
// power of two; none above 8 bits without a count). False, and nothing is drawn or printed, when
// the header, a colour table of more than 256 entries or the pixel rows do not fit in the
// resource, the size is 0 or beyond 32767 pixels, the planes are not 1, the bit count is not 1,
// 4, 8, 16, 24 or 32, or the bits are compressed.
bool PackageDibLayoutOf(const uint8_t* data, size_t size, PackageDibLayout& out);

// The picture's place in its control: centred, each coordinate rounded toward zero, a negative
// one 0 (a picture larger than its control starts at the control's corner).
struct PackagePoint {
    int32_t x = 0, y = 0;
};
PackagePoint PackageDrawOrigin(int32_t controlWidth, int32_t controlHeight, int32_t pictureWidth, int32_t pictureHeight);

// The printed picture: its on-screen physical size at the printer's resolution, centred in an
// area 80 mm wide and 100 mm high at the page's printable origin (a negative place is 0).
struct PackagePrintRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// False when a resolution is not positive.
bool PackagePrintRectangle(int32_t pictureWidth, int32_t pictureHeight, int32_t screenDpiX, int32_t screenDpiY,
                           int32_t printerDpiX, int32_t printerDpiY, PackagePrintRect& out);

// ---- Ordering page --------------------------------------------------------------------------

// The ordering page's address from the web-address template (string 31139): its first three
// "%s" replaced by the model id, the ink text and the site number, in this order, each once and
// as text (a "%" in them or any other "%" of the template stays as it is). Empty when the
// template has fewer than three "%s" or the result is no address the shell may open
// (IsOpenableWebAddress).
std::wstring PackageWebAddress(const std::wstring& format, const std::wstring& model, const std::wstring& inkText,
                               const std::wstring& site);
