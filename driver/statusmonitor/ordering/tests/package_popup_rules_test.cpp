// The ink-package pop-up's plain rules: the mutex name the ink monitor tests too, the ink level
// texts, the colour table, the ink table walk within its resource, the picture layouts (and the
// headers that must not be drawn), the drawing place and the printed rectangle, the ordering
// page's address.
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/ordering/PackagePopupRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks the functions behind the ink pop-up with data built in memory: names and colour codes,
// the binary ink table, bitmap headers, and the arithmetic for drawing and printing. Table, Dib
// and Core write the resource bytes by hand, so a test can cut them short or make a header
// disagree with the data behind it. The parsers report refusal through their return value, and
// their output is compared only where the rule defines it. Positions and sizes are worked out in
// the case tables rather than taken from the functions under test.
TEST(PackagePopupRules, MutexNameIsTheInkMonitorsName) {
    struct Case {
        const wchar_t* printer;
        int ink;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"KV470", 3, L"KV47003"},
        {L"\\\\server\\KV470", 12, L"//server/KV47012"},  // two slashes, one more, then the ink
        {L"a\\b\\c", 0, L"a/b/c00"},
    };
    // PackagePopupMutexName takes the ink as text and InkPopupMutexName takes it as a number. The
    // text is therefore made with two digits first, 3 becoming "03". Both functions must give the
    // same name, or one side would look for a mutex that the other never created.
    for (const Case& c : cases) {
        wchar_t digits[8];
        swprintf(digits, 8, L"%.2d", c.ink);
        EXPECT_EQ(PackagePopupMutexName(c.printer, digits), c.expected);
        EXPECT_EQ(PackagePopupMutexName(c.printer, digits), InkPopupMutexName(c.printer, c.ink));
    }
    EXPECT_EQ(ReplaceBackslashes(L"\\x\\\\"), L"/x//");
}

// The two forms differ only for "LH": the first treats it as "End", the second as "Low2". The
// comparison is case-sensitive, and any state other than "L" and "LH" is "End" in both forms.
TEST(PackagePopupRules, InkLevelTextsOfBothForms) {
    struct Case {
        const wchar_t* state;
        const wchar_t* first;
        const wchar_t* second;
    };
    const Case cases[] = {
        {L"L", L"Low", L"Low"}, {L"LH", L"End", L"Low2"}, {L"E", L"End", L"End"}, {L"l", L"End", L"End"}, {L"", L"End", L"End"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackageInkLevel(c.state, false), c.first) << c.state;
        EXPECT_EQ(PackageInkLevel(c.state, true), c.second) << c.state;
    }
}

// The picture number cannot be computed from the ink index: index 10 has picture 31210, but index
// 11 has 31221 and index 99 has 31199. "OR" shares the picture and index of "BL". An unknown code,
// including one in lower case or with a trailing blank, gets the values of "BK" with known set to
// false.
TEST(PackagePopupRules, ColourCodesGivePicturesAndInkIndexes) {
    struct Case {
        const wchar_t* code;
        uint16_t picture, index;
        bool known;
    };
    const Case cases[] = {
        {L"BK", 31200, 0, true},   {L"C", 31201, 1, true},    {L"M", 31202, 2, true},    {L"Y", 31203, 3, true},
        {L"LC", 31204, 4, true},   {L"LM", 31205, 5, true},   {L"DY", 31206, 6, true},   {L"GR", 31207, 7, true},
        {L"PH", 31208, 8, true},   {L"MB", 31209, 9, true},   {L"RD", 31210, 10, true},  {L"BL", 31221, 11, true},
        {L"CLR", 31222, 12, true}, {L"CL", 31199, 99, true},  {L"OR", 31221, 11, true},  {L"LGY", 31223, 13, true},
        {L"bk", 31200, 0, false},  {L"BK ", 31200, 0, false}, {L"", 31200, 0, false},    {L"XX", 31200, 0, false},
    };
    for (const Case& c : cases) {
        const PackageColour colour = PackageColourOf(c.code);
        EXPECT_EQ(colour.picture, c.picture) << c.code;
        EXPECT_EQ(colour.inkIndex, c.index) << c.code;
        EXPECT_EQ(colour.known, c.known) << c.code;
    }
}

// Writes each record as three 16-bit values, low byte first: ink index, picture and text, 6 bytes
// together.
std::vector<uint8_t> Table(std::initializer_list<std::array<uint16_t, 3>> records) {
    std::vector<uint8_t> out;
    for (const auto& r : records)
        for (uint16_t v : r) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    return out;
}

// The walk stops at index 0xFFFF or when fewer than 6 bytes are left. If no record matches, the
// first one is chosen and matched stays false, so a table with at least one record always gives a
// picture.
TEST(PackagePopupRules, TheInkTableIsWalkedWithinItsResource) {
    const std::vector<uint8_t> kv470 = Table({{0, 31200, 31170}, {1, 31201, 31171}, {5, 31205, 31175}, {0xFFFF, 0, 0}});
    // A record after the end record is not seen; a table without an end record ends with its
    // last whole record, and a torn record is not read.
    const std::vector<uint8_t> afterEnd = Table({{0, 31200, 1}, {0xFFFF, 0, 0}, {99, 31199, 2}});
    std::vector<uint8_t> noEnd = Table({{7, 31207, 3}, {99, 31199, 4}});
    std::vector<uint8_t> torn = noEnd;
    // Two bytes of a further record with index 10 follow. They are too few to count, so looking
    // for 10 falls back to the first record.
    torn.push_back(0x0A);
    torn.push_back(0x00);
    std::vector<uint8_t> tornMatch = Table({{1, 31201, 5}});
    // The index and the picture are there but the text is missing. The index would match, so the
    // test fails if the walk checks for less than a whole record.
    tornMatch.insert(tornMatch.end(), {0x0A, 0x00, 0x10, 0x7A});  // index 10, half a record

    struct Case {
        const char* what;
        const std::vector<uint8_t>* table;
        uint16_t index;
        bool ok, matched;
        uint16_t picture, text;
    };
    const Case cases[] = {
        {"match", &kv470, 1, true, true, 31201, 31171},
        {"last before the end", &kv470, 5, true, true, 31205, 31175},
        {"no record for 99: the first", &kv470, 99, true, false, 31200, 31170},
        {"behind the end record", &afterEnd, 99, true, false, 31200, 1},
        {"no end record", &noEnd, 99, true, true, 31199, 4},
        {"torn last record", &torn, 10, true, false, 31207, 3},
        {"half a record is no record", &tornMatch, 10, true, false, 31201, 5},
    };
    for (const Case& c : cases) {
        PackageInkChoice choice;
        ASSERT_EQ(FindPackageInkRecord(c.table->data(), c.table->size(), c.index, choice), c.ok) << c.what;
        EXPECT_EQ(choice.matched, c.matched) << c.what;
        EXPECT_EQ(choice.record.picture, c.picture) << c.what;
        EXPECT_EQ(choice.record.text, c.text) << c.what;
    }
    PackageInkChoice none;
    // The size passed is what counts: the vector is longer, but 5 bytes cannot hold a record.
    EXPECT_FALSE(FindPackageInkRecord(kv470.data(), 5, 0, none));  // less than one record
    EXPECT_FALSE(FindPackageInkRecord(nullptr, 12, 0, none));
}

// A bitmap resource (no file header): a 40-byte header, `table` colour entries, then rows.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t used, uint32_t table, size_t rowsBytes,
                         uint32_t compression = 0, uint16_t planes = 1) {
    // table is the number of colour entries really present, while used is only the count written
    // in the header. Keeping them apart allows headers that claim more than the resource holds.
    std::vector<uint8_t> out(40 + table * 4 + rowsBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    // The offsets are those of BITMAPINFOHEADER: size, width, height, planes, bits per pixel,
    // compression at 16 and colours used at 32. The other fields stay 0.
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    put16(12, planes);
    put16(14, bits);
    put32(16, compression);
    put32(32, used);
    return out;
}

// The older BITMAPCOREHEADER form has 12 bytes, 16-bit width and height, and 3-byte colour
// entries. It has no field for the number of colours used, so the table size follows from the bits
// per pixel.
std::vector<uint8_t> Core(uint16_t width, uint16_t height, uint16_t bits, uint32_t table, size_t rowsBytes) {
    std::vector<uint8_t> out(12 + table * 3 + rowsBytes, 0);
    const uint32_t size = 12;
    std::memcpy(&out[0], &size, 4);
    std::memcpy(&out[4], &width, 2);
    std::memcpy(&out[6], &height, 2);
    const uint16_t planes = 1;
    std::memcpy(&out[8], &planes, 2);
    std::memcpy(&out[10], &bits, 2);
    return out;
}

// Rows are padded to 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, so two rows take 16. The
// rows begin after the header and the table, for 16 colours at 40 + 16 * 4 = 104. A negative
// height means rows from the top down and counts by its amount; INT32_MIN is refused, since its
// amount does not fit in 32 bits. The case with 257 colours has all its entries present, so it is
// refused for the count and not for the size.
TEST(PackagePopupRules, PictureLayoutsAndTheHeadersThatAreNotDrawn) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool ok;
        uint32_t colours, entry;
        size_t bitsOffset, bitsSize;
    };
    const Case cases[] = {
        {"8 bits, no count: 256 entries", Dib(120, 90, 8, 0, 256, 120 * 90), true, 256, 4, 40 + 1024, 120 * 90},
        {"8 bits, 4 used", Dib(120, 90, 8, 4, 4, 120 * 90), true, 4, 4, 56, 120 * 90},
        {"4 bits: 16 entries, rows of 4 bytes", Dib(5, 3, 4, 0, 16, 12), true, 16, 4, 104, 12},
        {"1 bit: 2 entries", Dib(33, 2, 1, 0, 2, 16), true, 2, 4, 48, 16},
        {"24 bits: no table, rows padded", Dib(3, 2, 24, 0, 0, 24), true, 0, 4, 40, 24},
        {"top-down rows", Dib(4, -2, 24, 0, 0, 24), true, 0, 4, 40, 24},
        {"core header: 3-byte entries", Core(4, 2, 8, 256, 8), true, 256, 3, 12 + 768, 8},
        {"core header, 24 bits", Core(4, 2, 24, 0, 24), true, 0, 3, 12, 24},
        {"a used count above 256", Dib(4, 2, 8, 257, 257, 8), false, 0, 0, 0, 0},
        {"a used count beyond the resource", Dib(4, 2, 8, 200, 10, 8), false, 0, 0, 0, 0},
        {"rows beyond the resource", Dib(120, 90, 8, 4, 4, 120 * 90 - 1), false, 0, 0, 0, 0},
        {"a height beyond the rows", Dib(4, 0x7FFF, 24, 0, 0, 16), false, 0, 0, 0, 0},
        {"no width", Dib(0, 2, 24, 0, 0, 16), false, 0, 0, 0, 0},
        {"no height", Dib(4, 0, 24, 0, 0, 16), false, 0, 0, 0, 0},
        {"the lowest height", Dib(4, INT32_MIN, 24, 0, 0, 16), false, 0, 0, 0, 0},
        {"compressed", Dib(4, 2, 8, 0, 256, 8, 1), false, 0, 0, 0, 0},
        {"two planes", Dib(4, 2, 24, 0, 0, 24, 0, 2), false, 0, 0, 0, 0},
        {"2 bits per pixel", Dib(4, 2, 2, 0, 4, 8), false, 0, 0, 0, 0},
        {"core header of 16 bits", Core(4, 2, 16, 0, 16), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PackageDibLayout layout;
        ASSERT_EQ(PackageDibLayoutOf(c.data.data(), c.data.size(), layout), c.ok) << c.what;
        // A refused picture has no layout to compare; the zeros in those rows are only fillers.
        if (!c.ok) continue;
        EXPECT_EQ(layout.colours, c.colours) << c.what;
        EXPECT_EQ(layout.entrySize, c.entry) << c.what;
        EXPECT_EQ(layout.bitsOffset, c.bitsOffset) << c.what;
        EXPECT_EQ(layout.bitsSize, c.bitsSize) << c.what;
    }
    std::vector<uint8_t> header = Dib(4, 2, 24, 0, 0, 24);
    PackageDibLayout layout;
    EXPECT_FALSE(PackageDibLayoutOf(header.data(), 39, layout));  // a torn header
    // The header now claims 4096 bytes in a resource of 64, so an offset computed from it would
    // lie far outside the data.
    const uint32_t big = 0x1000;
    std::memcpy(header.data(), &big, 4);
    EXPECT_FALSE(PackageDibLayoutOf(header.data(), header.size(), layout));  // a header larger than the resource
}

// A count given in the header goes first, even for 24 bits. Without one, depths up to 8 bits have
// 2 to the power of the depth, and 16 and 24 bits have no palette.
TEST(PackagePopupRules, PaletteSizeOfTheDrawing) {
    struct Case {
        uint16_t bits;
        uint32_t used, expected;
    };
    const Case cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {16, 0, 0}, {8, 7, 7}, {24, 3, 3}};
    for (const Case& c : cases) EXPECT_EQ(PackagePaletteColours(c.bits, c.used), c.expected) << c.bits << "/" << c.used;
}

// Each axis is handled alone: half of the spare room, rounded down, or 0 if the picture is larger
// than the control. For 301 by 161 and a picture of 120 by 90 that is 181 / 2 = 90 and 71 / 2 =
// 35.
TEST(PackagePopupRules, ThePictureIsCentredInItsControlOrStartsAtItsCorner) {
    struct Case {
        int32_t cw, ch, pw, ph, x, y;
    };
    const Case cases[] = {
        {300, 160, 120, 90, 90, 35}, {301, 161, 120, 90, 90, 35}, {120, 90, 120, 90, 0, 0},
        {300, 160, 400, 300, 0, 0},  {300, 160, 400, 90, 0, 35},
    };
    for (const Case& c : cases) {
        const PackagePoint p = PackageDrawOrigin(c.cw, c.ch, c.pw, c.ph);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(PackagePopupRules, ThePrintedPictureKeepsItsSizeOnTheScreenCentredIn80By100Millimetres) {
    // pw and ph are the picture in pixels, sdx and sdy the screen's resolution, pdx and pdy the
    // printer's. Across and down are kept apart because either device may differ between them: 96
    // pixels at 48 dpi are 50.8 mm high although 96 pixels at 96 dpi are 25.4 mm wide.
    struct Case {
        const char* what;
        int32_t pw, ph, sdx, sdy, pdx, pdy;
        double widthMm, leftMm, heightMm, topMm;
    };
    const Case cases[] = {
        // 200 pixels at 127 dpi are 40 mm: printed 40 mm wide, 20 mm from the printable origin.
        {"40 mm", 200, 127, 127, 127, 360, 360, 40.0, 20.0, 25.4, 37.3},
        {"other resolutions across", 96, 96, 96, 48, 600, 300, 25.4, 27.3, 50.8, 24.6},
        {"wider than the area: at the origin", 960, 96, 96, 96, 300, 300, 254.0, 0.0, 25.4, 37.3},
    };
    for (const Case& c : cases) {
        PackagePrintRect r;
        ASSERT_TRUE(PackagePrintRectangle(c.pw, c.ph, c.sdx, c.sdy, c.pdx, c.pdy, r)) << c.what;
        // Printer pixels per millimetre turn the rectangle back into millimetres. The tolerance is
        // one printer pixel, since the rectangle holds whole pixels, with 0.05 mm more for the
        // offsets.
        const double mx = c.pdx / 25.4, my = c.pdy / 25.4;
        EXPECT_NEAR(r.width / mx, c.widthMm, 1.0 / mx) << c.what;
        EXPECT_NEAR(r.left / mx, c.leftMm, 1.0 / mx + 0.05) << c.what;
        EXPECT_NEAR(r.height / my, c.heightMm, 1.0 / my) << c.what;
        EXPECT_NEAR(r.top / my, c.topMm, 1.0 / my + 0.05) << c.what;
    }
    PackagePrintRect r;
    // A resolution of 0 or below on either device is refused, as no physical size can be computed
    // from it.
    EXPECT_FALSE(PackagePrintRectangle(10, 10, 0, 96, 300, 300, r));
    EXPECT_FALSE(PackagePrintRectangle(10, 10, 96, 96, 300, -1, r));
}

// The first three "%s" are replaced in the order model, ink, site, by plain text insertion.
// Inserted text is not searched again, so a "%s" in the site number survives. A format with fewer
// than three places gives an empty result. The finished text must still be a web address, which
// rejects a blank brought in by the site as well as a format that is nothing but inserted text.
TEST(PackagePopupRules, TheOrderingPageTakesItsThreeTextsAsTexts) {
    const std::wstring format = L"https://www.example.com/order?model=%s&ink=%s&site=%s";
    struct Case {
        const char* what;
        std::wstring format, model, ink, site, expected;
    };
    const Case cases[] = {
        {"in order", format, L"KV470", L"KV47BK", L"4711", L"https://www.example.com/order?model=KV470&ink=KV47BK&site=4711"},
        {"a format in the site stays text", format, L"KV470", L"KV47BK", L"%s%n%x",
         L"https://www.example.com/order?model=KV470&ink=KV47BK&site=%s%n%x"},
        {"a fourth %s stays", format + L"%s", L"a", L"b", L"c", L"https://www.example.com/order?model=a&ink=b&site=c%s"},
        {"other % stays", L"https://e.com/%d/%s/%s/%s", L"a", L"b", L"c", L"https://e.com/%d/a/b/c"},
        {"two %s are too few", L"https://e.com/%s/%s", L"a", L"b", L"c", L""},
        {"a blank in the site: no address", format, L"KV470", L"KV47BK", L"47 11", L""},
        {"no web address", L"file:///%s/%s/%s", L"a", L"b", L"c", L""},
        {"a command is no address", L"%s%s%s", L"calc.exe", L"", L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(PackageWebAddress(c.format, c.model, c.ink, c.site), c.expected) << c.what;
}

// Slashes of both kinds and the colon are refused, so a name cannot lead out of the folder it is
// joined to. "C:x.dll" has no slash but would still name a file on another drive or folder. "."
// and ".." are refused because they name folders.
TEST(PackagePopupRules, ModuleNamesAreFileNamesOnly) {
    struct Case {
        const wchar_t* name;
        bool ok;
    };
    const Case cases[] = {{L"KvInkPkg.dll", true}, {L"KV470STMUI.dll", true}, {L"", false},        {L"..", false},
                          {L".", false},           {L"..\\x.dll", false},     {L"C:x.dll", false}, {L"a/b.dll", false},
                          {L"\\\\srv\\x.dll", false}};
    for (const Case& c : cases) EXPECT_EQ(IsModuleFileName(c.name), c.ok) << c.ok;
}

}  // namespace
