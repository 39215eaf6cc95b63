// The stamp mark's picture loaded as the sheets load it: from the picture file of a watermark or
// from the UI resource module, shrunk to its preview, kept as a preview file and taken from that
// file while the picture is unchanged; the working copy in the watermark's colour and density;
// the error box of a picture over 15 MB; and the palette of a picture for palette displays.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/WatermarkBitmap.h"
#include "driver/ui/sheets/WatermarkDib.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds bitmap files byte by byte, makes watermark records point to them, loads them as the
// sheets do and examines what comes out: the picture and working copy in the sheet state, the
// preview file on disk and the settings. A test first calls SetEntry, which stores the record and
// makes it the current one, then writes the picture with WriteAll and calls Load;
// ReloadWatermarkBitmap and PrepareWatermarkPicture take no index and work from the current entry.
// Blocks and files are copied into byte vectors, so whole pictures can be compared. Settings,
// state and a folder of its own come from the fixture for each test; the palette test at the end
// needs none of them.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Reads `n` bytes with the lowest first, the reverse of Put, so it starts at the highest byte and
// shifts down to the first.
std::uint32_t Get(const std::uint8_t* b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// A bitmap file of 8 bits per pixel (table: 0 white, 1 the ink) or of 1 bit (0 the ink, 1 white),
// the left half of every row in the ink, the right half white. `oldHeader`: a 12-byte header with
// 3-byte colour entries.
Bytes PictureFile(int width, int height, int bits, COLORREF ink, bool oldHeader = false) {
    const std::size_t header = oldHeader ? 12 : 40, entry = oldHeader ? 3 : 4, colours = std::size_t{1} << bits;
    // Rows are padded to whole 4-byte units: 40 pixels of 1 bit give (40 + 31) / 32 * 4 = 8 bytes,
    // not 5.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // The zero fill is relied on below: it leaves the compression and colour count at 0, the
    // fourth byte of each colour entry at 0, and the pixels at index 0 until they are set.
    Bytes b(14 + header + entry * colours + stride * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    Put(b, 10, static_cast<std::uint32_t>(14 + header + entry * colours), 4);
    Put(b, 14, static_cast<std::uint32_t>(header), 4);
    // The 12-byte header holds width and height in 2 bytes each, the 40-byte one in 4, so the
    // fields after them shift.
    if (oldHeader) {
        Put(b, 18, width, 2);
        Put(b, 20, height, 2);
        Put(b, 22, 1, 2);
        Put(b, 24, bits, 2);
    } else {
        Put(b, 18, width, 4);
        Put(b, 22, height, 4);
        Put(b, 26, 1, 2);
        Put(b, 28, bits, 2);
    }
    std::uint8_t* table = b.data() + 14 + header;
    const std::size_t inkAt = bits == 1 ? 0 : 1, whiteAt = bits == 1 ? 1 : 0;
    // Colour entries are stored blue first, while COLORREF has red in its lowest byte.
    const std::uint8_t inkBgr[3] = {GetBValue(ink), GetGValue(ink), GetRValue(ink)};
    std::memcpy(table + entry * inkAt, inkBgr, 3);
    std::memset(table + entry * whiteAt, 0xFF, 3);
    std::uint8_t* pixels = table + entry * colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inked = x < width / 2;
            std::uint8_t* row = pixels + y * stride;
            // At 8 bits the inked pixels are written; at 1 bit index 0 is already the ink, so only
            // the white ones are set. The highest bit is the leftmost pixel: x = 9 sets 0x40 in
            // byte 1.
            if (bits == 8) row[x] = inked ? 1 : 0;
            else if (!inked) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return b;
}

// An existing file is replaced, and the stream closes on return, so a load that follows sees the
// whole picture.
void WriteAll(const std::wstring& path, const Bytes& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// A file that cannot be opened reads as empty, which the header check of the callers then reports.
Bytes ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Copies the block while it is locked, so the result stays valid after the state replaces or frees
// the block. A null block gives no bytes.
Bytes BlockBytes(HGLOBAL block) {
    Bytes bytes;
    if (!block) return bytes;
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (p) bytes.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}
// The colour of a DIB's pixel (x, y counted from the top) through its colour table.
COLORREF PixelOf(const Bytes& dib, int x, int y) {
    // A DIB that cannot be read, or one of more than 8 bits with no table to look in, gives
    // CLR_INVALID, which equals none of the expected colours.
    DibLayout l;
    if (!ReadDibLayout(dib.data(), dib.size(), l) || l.bitCount > 8) return CLR_INVALID;
    const std::size_t stride = (static_cast<std::size_t>(l.width) * l.bitCount + 31) / 32 * 4;
    // A positive height means the bottom row is stored first: in a picture 64 high, y = 0 is row
    // 63.
    const int row = l.height > 0 ? l.height - 1 - y : y;
    const std::uint8_t* p = dib.data() + l.headerBytes + l.tableBytes + row * stride;
    // For 1 bit, x = 10 is byte 1, shifted right by 5, since the highest bit is the leftmost
    // pixel.
    const unsigned index = l.bitCount == 8 ? p[x] : (p[x / 8] >> (7 - x % 8)) & 1;
    const std::uint8_t* c = dib.data() + l.headerBytes + 4 * index;
    return RGB(c[2], c[1], c[0]);
}

// Byte offsets of the fields in a watermark record that SetEntry changes. The two paths lie 0x210
// = 528 bytes apart, so the 520 bytes cleared for the first do not reach the second.
constexpr std::size_t kKind = 0x006, kPictureFlag = 0x07C, kColour = 0x1B4, kDensity = 0x1B8, kImagePath = 0x1BA,
                      kSecondPath = 0x3CA;

// Gives each test settings with four built-in watermarks and one user watermark, the UI resources
// and an empty folder for pictures and previews. `state_` carries what the loader works on and
// what it leaves behind.
class WatermarkBitmap : public ::testing::Test {
protected:
    void SetUp() override {
        // The built-in watermarks of the UI module's texts, as the settings read them.
        const modeldata::Text module = modeldata::test::kDriverFolder + u"Taviskres32.dll";
        world_.model.strings[{module, 16090}] = u"4";
        world_.model.strings[{module, 16091}] = u"RBLY";
        // Each built-in entry has three texts at fixed distances: for i = 2 these are 16022 for
        // MARK2, 16102 for Mark 2 and 16122 for TAVWM02.BMP.
        for (std::uint32_t i = 0; i < 4; ++i) {
            world_.model.strings[{module, 16020 + i}] = u"MARK" + modeldata::Text(1, char16_t(u'0' + i));
            world_.model.strings[{module, 16100 + i}] = u"Mark " + modeldata::Text(1, char16_t(u'0' + i));
            world_.model.strings[{module, 16120 + i}] = u"TAVWM0" + modeldata::Text(1, char16_t(u'0' + i)) + u".BMP";
        }
        // release() takes the settings from the pointer that Make returned, as the state keeps
        // them by plain pointer from here on.
        state_.settings = world_.Make().release();
        state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
        ASSERT_TRUE(state_.resources->IsUsable());
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // Process and thread id in the name keep test runs at the same time out of each other's
        // files.
        folder_ = std::wstring(temp) + L"kv_wmbitmap_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                  std::to_wstring(GetCurrentThreadId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        // Built-in entries come first, so their count is also the index of the first user
        // watermark; the tests use `builtIn_` in that sense.
        ASSERT_EQ(Data().GetBuiltInCount(&builtIn_), 1);
        ASSERT_GT(builtIn_, 0u);
        const std::uint32_t users = 1;
        ASSERT_EQ(Data().SetUserCount(&users), 1) << "room for one user watermark";
    }
    // Runs even when an ASSERT ended the test early, so the folder goes with whatever pictures and
    // previews are left in it.
    void TearDown() override {
        state_.Destroy();
        std::filesystem::remove_all(std::filesystem::path(folder_));
    }
    CData& Data() { return *state_.settings; }
    // No owner window is given; the error box test puts its own into the copy it gets.
    WatermarkGroupData Group() { return {nullptr, &state_, state_.settings, state_.resources->UiModule()}; }

    // Makes watermark `index` one of the kind given, its picture at `picture` (a name in the test
    // folder, or empty), in colour `ink` with density `density`, and the current watermark.
    void SetEntry(std::uint32_t index, std::uint32_t kind, const std::wstring& picture, COLORREF ink = RGB(192, 0, 0),
                  int density = 100, int pictureFlag = 1) {
        // The record is read first, so the fields not set here keep what the settings had in them.
        Bytes record(modeldata::kWatRecordSize, 0);
        ASSERT_EQ(Data().GetWatermarkRecord(index, record.data(), record.size()), 1);
        Put(record, kKind, kind, 4);
        Put(record, kPictureFlag, pictureFlag, 2);
        // The record keeps the colour blue first: RGB(200, 40, 0) is stored as 0, 40, 200.
        record[kColour] = GetBValue(ink);
        record[kColour + 1] = GetGValue(ink);
        record[kColour + 2] = GetRValue(ink);
        Put(record, kDensity, density, 2);
        const std::wstring image = picture.empty() ? std::wstring() : folder_ + L"\\" + picture;
        // The second path is the preview's: picture.bmp gets picture.SWB beside it, and an entry
        // without a picture gets entry.SWB.
        std::wstring second = image.empty() ? folder_ + L"\\entry.SWB" : image.substr(0, image.find_last_of(L'.')) + L".SWB";
        // The paths are copied without a terminator, so the zeros put here must end them; they
        // also remove the rest of a longer earlier path. 520 bytes are 260 characters, which
        // leaves room for 259.
        std::memset(record.data() + kImagePath, 0, 520);
        std::memset(record.data() + kSecondPath, 0, 520);
        std::memcpy(record.data() + kImagePath, image.c_str(), 2 * image.size());
        std::memcpy(record.data() + kSecondPath, second.c_str(), 2 * second.size());
        // With the recorded file size at 0, a preview left from an earlier case cannot pass as
        // belonging to the new picture.
        std::memset(record.data() + kWatermarkRecordFileSize, 0, 8);
        ASSERT_EQ(Data().SetWatermarkRecord(index, record.data(), record.size()), 1);
        Data().SetWatermarkIndexField(static_cast<std::uint16_t>(index));
    }
    std::wstring InFolder(const std::wstring& name) const { return folder_ + L"\\" + name; }
    // Takes the path back out of the settings instead of the one the test built, so the stored
    // record is what gets loaded. The cast holds because wchar_t has 16 bits on Windows.
    int Load(std::uint32_t index) {
        char16_t path[260] = {};
        Data().GetWatermarkImagePath(index, path, 260);
        return LoadWatermarkBitmap(Group(), reinterpret_cast<const wchar_t*>(path), 260, index);
    }
    // The preview as the built-in entry's file name names it (the UI module's string 16120 + i).
    std::wstring BuiltInPreview(std::uint32_t index) {
        std::wstring name = state_.resources->LoadUiString(static_cast<int>(16120 + index));
        return InFolder(name.substr(0, name.find_last_of(L'.')) + L".SWB");
    }

    // Members are destroyed in reverse order, so the world from which the settings were made
    // outlives the state.
    test::EngineWorld world_;
    CSheetState state_;
    std::wstring folder_;
    std::uint32_t builtIn_ = 0;
};

// The longer side becomes 128 and the other follows: 256 x 64 gives 128 x 32, and 16 x 8 grows to
// 128 x 64. The aspect is width times 100 over height, so 40 x 80 gives 50. Kind 1 with picture
// flag 0 is the one case that keeps 8 bits.
TEST_F(WatermarkBitmap, PicturesBecomePreviewsOfAtMost128Pixels) {
    struct Case {
        const char* what;
        bool user;
        std::uint32_t kind;
        int pictureFlag;
        Bytes file;  // empty: the UI module's picture
        int width, height, bits;
        int aspect;
    };
    const Case cases[] = {
        {"an 8-bit user picture, wider than high", true, 3, 1, PictureFile(256, 64, 8, RGB(192, 0, 0)), 128, 32, 1, 400},
        {"a 1-bit picture with an old header", true, 3, 1, PictureFile(40, 80, 1, RGB(0, 0, 0), true), 64, 128, 1, 50},
        {"a colour picture keeps 8 bits", true, 1, 0, PictureFile(200, 100, 8, RGB(0, 0, 192)), 128, 64, 8, 200},
        {"picture flag 1 gives 1 bit", true, 1, 1, PictureFile(200, 100, 8, RGB(0, 0, 192)), 128, 64, 1, 200},
        {"a small picture grows to 128", true, 3, 1, PictureFile(16, 8, 8, RGB(0, 0, 0)), 128, 64, 1, 200},
        {"the UI module's built-in picture", false, 2, 1, Bytes(), 128, 64, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t index = c.user ? builtIn_ : 0;
        ASSERT_NO_FATAL_FAILURE(SetEntry(index, c.kind, c.file.empty() ? L"" : L"picture.bmp", RGB(192, 0, 0), 100, c.pictureFlag));
        if (!c.file.empty()) WriteAll(InFolder(L"picture.bmp"), c.file);
        EXPECT_EQ(Load(index), kWatermarkLoaded);
        const Bytes picture = BlockBytes(state_.watermarkPicture);
        DibLayout l;
        ASSERT_TRUE(ReadDibLayout(picture.data(), picture.size(), l));
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.bitCount, c.bits);
        // The block is larger than the layout needs: 128 x 64 at 1 bit takes 40 + 8 + 8192 + 512 =
        // 8752 bytes, though its rows fill only 1024.
        EXPECT_EQ(picture.size(), PreviewDibBytes(c.width, c.height, c.bits)) << "the preview's own size";
        // The left half is the ink, the right half white (a 1-bit preview keeps the ink dark);
        // the module's own picture is the module's drawing.
        const COLORREF left = PixelOf(picture, c.width / 4, c.height / 2), right = PixelOf(picture, 3 * c.width / 4, c.height / 2);
        // The samples lie a quarter of the width in from either side, at x 32 and 96 of 128, clear
        // of the ink's edge in the middle.
        if (!c.file.empty()) {
            EXPECT_EQ(right, RGB(255, 255, 255));
            EXPECT_NE(left, RGB(255, 255, 255));
        }
        ASSERT_NE(state_.watermarkWork, nullptr);
        EXPECT_EQ(GlobalSize(state_.watermarkWork), GlobalSize(state_.watermarkPicture)) << "a working copy of its size";
        // The preview file beside the watermark data holds what was loaded.
        const std::wstring previewFile = c.user ? InFolder(L"picture.SWB") : BuiltInPreview(0);
        const Bytes stored = ReadAll(previewFile);
        ASSERT_TRUE(IsPreviewFileHeader(stored.data(), stored.size()));
        // After its 14-byte file header the preview holds the loaded block byte for byte.
        EXPECT_EQ(Bytes(stored.begin() + 14, stored.end()), picture);
        // Prepared: the settings take the picture's aspect ratio.
        PrepareWatermarkPicture(Group());
        EXPECT_EQ(Data().GetWatermark936(), c.aspect);
        // The cases share file names, so the preview is removed to make the next case write its
        // own.
        std::filesystem::remove(std::filesystem::path(previewFile));
    }
}

TEST_F(WatermarkBitmap, AStoredPreviewIsTakenOnlyWhileThePictureIsUnchanged) {
    // A built-in entry with a picture file: its preview is named after the UI module's text, not
    // after builtin.bmp, hence BuiltInPreview below.
    ASSERT_NO_FATAL_FAILURE(SetEntry(0, 3, L"builtin.bmp"));
    WriteAll(InFolder(L"builtin.bmp"), PictureFile(256, 128, 8, RGB(0, 0, 192)));
    const std::wstring previewFile = BuiltInPreview(0);
    ASSERT_EQ(Load(0), kWatermarkLoaded) << "first load: decoded, preview written";
    const Bytes made = BlockBytes(state_.watermarkPicture);
    std::uint8_t record[modeldata::kWatRecordSize];
    ASSERT_EQ(Data().GetWatermarkRecord(0, record, sizeof record), 1);
    EXPECT_EQ(Get(record, kWatermarkRecordFileSize, 4), ReadAll(InFolder(L"builtin.bmp")).size()) << "the picture's size recorded";
    EXPECT_NE(Get(record, kWatermarkRecordFileTime, 4), 0u) << "and its time";

    // A different preview put in its place is taken as it stands while the picture is unchanged.
    Bytes other = PictureFile(64, 32, 1, RGB(0, 0, 0));
    // PictureFile wrote the true pixel offset here, 14 + 40 + 8 = 62. The value 14 marks a
    // preview, and 62 put back further down turns the same bytes into an ordinary bitmap.
    Put(other, 10, 14, 4);  // a preview's offset field
    Bytes otherDib;
    ASSERT_EQ(DecodeBitmapFile(other.data(), other.size(), otherDib), kWatermarkLoaded);
    WriteAll(previewFile, other);
    ASSERT_EQ(Load(0), kWatermarkLoaded);
    // The replacement is 64 x 32 and stays so. A picture decoded anew would be 128 wide, so
    // equality proves where the bytes came from.
    EXPECT_EQ(BlockBytes(state_.watermarkPicture), otherDib) << "the stored preview";

    // A preview whose offset field is not 14 is none: the picture is decoded again.
    Put(other, 10, 62, 4);
    WriteAll(previewFile, other);
    ASSERT_EQ(Load(0), kWatermarkLoaded);
    EXPECT_EQ(BlockBytes(state_.watermarkPicture), made);
    EXPECT_EQ(ReadAll(previewFile), BuildPreviewFile(made)) << "and its preview written again";

    // A changed picture (size and time): not taken from the preview; the record follows the file.
    Put(other, 10, 14, 4);
    // A valid preview is put back first, so that the picture's change alone can be the reason for
    // not taking it.
    WriteAll(previewFile, other);
    const Bytes bigger = PictureFile(300, 100, 8, RGB(0, 0, 192));
    WriteAll(InFolder(L"builtin.bmp"), bigger);
    ASSERT_EQ(Load(0), kWatermarkLoaded);
    DibLayout l;
    const Bytes remade = BlockBytes(state_.watermarkPicture);
    ASSERT_TRUE(ReadDibLayout(remade.data(), remade.size(), l));
    EXPECT_EQ(l.width, 128);
    // 100 * 128 / 300 is 42.67, and the fraction is dropped.
    EXPECT_EQ(l.height, 42) << "made from the new picture, not from the old preview";
    ASSERT_EQ(Data().GetWatermarkRecord(0, record, sizeof record), 1);
    EXPECT_EQ(Get(record, kWatermarkRecordFileSize, 4), bigger.size());
    EXPECT_EQ(ReadAll(previewFile), BuildPreviewFile(remade)) << "the preview made again";
}

// Each failure has its own result, and the step that fails decides it: three bytes starting with
// BM count as a file that cannot be opened, since no whole file header is there, while a full
// header with a wrong mark counts as no bitmap.
TEST_F(WatermarkBitmap, PicturesThatCannotBeLoadedLeaveNone) {
    Bytes notBitmap = PictureFile(8, 8, 8, RGB(0, 0, 0));
    notBitmap[0] = 'X';
    Bytes badHeader = PictureFile(8, 8, 8, RGB(0, 0, 0));
    Put(badHeader, 14, 52, 4);
    Bytes shortPixels = PictureFile(64, 64, 8, RGB(0, 0, 0));
    // Cuts 100 of the 4096 pixel bytes. Header and table stay whole, so the failure comes only
    // when the pixels are read.
    shortPixels.resize(shortPixels.size() - 100);
    const struct {
        const char* what;
        std::uint32_t kind;
        const wchar_t* name;
        Bytes file;  // empty: no file written
        int result;
    } cases[] = {
        {"missing file", 3, L"missing.bmp", Bytes(), kWatermarkCannotOpen},
        {"no file name", 3, L"", Bytes(), kWatermarkCannotOpen},
        {"shorter than a file header", 3, L"short.bmp", Bytes{'B', 'M', 1}, kWatermarkCannotOpen},
        {"not a bitmap", 3, L"text.bmp", notBitmap, kWatermarkNotBitmap},
        {"a 52-byte header", 3, L"odd.bmp", badHeader, kWatermarkNotBitmap},
        {"pixels cut short", 3, L"cut.bmp", shortPixels, kWatermarkReadError},
        {"no resource for the entry", 2, L"", Bytes(), kWatermarkNoResource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // First a good picture, so that a failure is seen to clear it.
        ASSERT_NO_FATAL_FAILURE(SetEntry(builtIn_, 3, L"good.bmp"));
        WriteAll(InFolder(L"good.bmp"), PictureFile(16, 16, 8, RGB(0, 0, 0)));
        ASSERT_EQ(Load(builtIn_), kWatermarkLoaded);
        ASSERT_NO_FATAL_FAILURE(SetEntry(builtIn_, c.kind, c.name));
        if (!c.file.empty()) WriteAll(InFolder(c.name), c.file);
        EXPECT_EQ(Load(builtIn_), c.result);
        EXPECT_EQ(state_.watermarkPicture, nullptr);
        EXPECT_EQ(state_.watermarkWork, nullptr);
    }
    // Reloading without a picture returns the watermark items to their defaults (the mark off).
    ASSERT_NO_FATAL_FAILURE(SetEntry(builtIn_, 3, L"missing.bmp"));
    // Switched on and checked first, so that the mark found off afterwards is the work of
    // ReloadWatermarkBitmap. That call returns 1 although there is no picture.
    Data().SetWatermarkState(1);
    ASSERT_TRUE(Data().IsWatermarkOn());
    EXPECT_EQ(ReloadWatermarkBitmap(Group()), 1);
    EXPECT_FALSE(Data().IsWatermarkOn());
    // SetEntry had made the user watermark current, so index 0 is a real change.
    EXPECT_EQ(Data().GetWatermarkIndex(), 0);
}

TEST_F(WatermarkBitmap, APictureOver15MegabytesShowsTheErrorBox) {
    ASSERT_NO_FATAL_FAILURE(SetEntry(builtIn_, 3, L"huge.bmp"));
    Bytes huge = PictureFile(2048, 2048, 8, RGB(0, 0, 0));  // 4 MB of pixels ...
    // Header, table and pixels are complete, so nothing but the file's length can be the reason
    // for the refusal.
    huge.resize(16 * 1024 * 1024, 0);                        // ... in a 16 MB file
    WriteAll(InFolder(L"huge.bmp"), huge);
    // The size is reported by the result here, on the test's own thread, where nothing would close
    // a box; the box is expected from ReloadWatermarkBitmap.
    EXPECT_EQ(Load(builtIn_), kWatermarkTooLarge);
    EXPECT_EQ(state_.watermarkPicture, nullptr);

    Data().SetWatermarkState(1);
    std::wstring text;
    // The box holds its caller until it is closed, so the reload runs on a second thread while
    // this one finds the box, reads it and presses OK.
    uidriver::UiThread ui([&] {
        HWND owner = CreateWindowExW(0, L"STATIC", L"Printing Preferences", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        WatermarkGroupData group = Group();
        group.window = owner;
        ReloadWatermarkBitmap(group);
        DestroyWindow(owner);
    });
    HWND box = uidriver::WaitUntilShown(ui.WaitForWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(uidriver::CaptureScreen(box, L"watermark_too_large_16406"));
    // Text and title are read before the click, as the window is gone after it.
    text = uidriver::WindowText(box);
    wchar_t title[64] = {};
    GetWindowTextW(box, title, 64);
    uidriver::ClickDialogButton(box, IDOK);
    // Waits until the reload has returned; the state and the settings are looked at only after
    // that, when the other thread no longer changes them.
    EXPECT_TRUE(ui.Join());
    EXPECT_EQ(text, state_.resources->LoadUiString(16406));
    EXPECT_EQ(std::wstring(title), L"Error");
    EXPECT_EQ(state_.watermarkPicture, nullptr) << "no preview";
    EXPECT_FALSE(Data().IsWatermarkOn()) << "the watermark items return to their defaults";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(InFolder(L"huge.SWB"))));
}

// A channel moves towards white as the density falls: 255 - (255 - c) * density / 100 in whole
// numbers. At density 50 the red 200 becomes 255 - 27 = 228 and the green 40 becomes 255 - 107 =
// 148; black at density 20 becomes 255 - 51 = 204.
TEST_F(WatermarkBitmap, TheWorkingCopyTakesTheWatermarksColourAndDensity) {
    const struct {
        const char* what;
        std::int16_t colourMode;
        COLORREF ink;
        int density;
        COLORREF inked;  // the working copy's colour of the picture's ink
    } cases[] = {
        {"colour, full density", 1, RGB(200, 40, 0), 100, RGB(200, 40, 0)},
        {"colour, half density", 1, RGB(200, 40, 0), 50, RGB(228, 148, 128)},
        {"grayscale prints black", 0, RGB(200, 40, 0), 100, RGB(0, 0, 0)},
        {"grayscale, density 20", 0, RGB(200, 40, 0), 20, RGB(204, 204, 204)},
    };
    // One file serves all the cases. It already has the preview's size and depth, so the colours
    // are not blurred by shrinking.
    WriteAll(InFolder(L"mark.bmp"), PictureFile(128, 64, 1, RGB(0, 0, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetEntry(builtIn_, 3, L"mark.bmp", c.ink, c.density));
        Data().GetDevModeBlock()->wColorMode = static_cast<std::uint16_t>(c.colourMode);
        ASSERT_EQ(Load(builtIn_), kWatermarkLoaded);
        ASSERT_EQ(ReloadWatermarkBitmap(Group()), 1);
        const Bytes work = BlockBytes(state_.watermarkWork);
        // The ink ends at x = 64, so column 10 lies in it and column 100 in the white half.
        EXPECT_EQ(PixelOf(work, 10, 10), c.inked);
        EXPECT_EQ(PixelOf(work, 100, 10), RGB(255, 255, 255));
        EXPECT_EQ(PixelOf(BlockBytes(state_.watermarkPicture), 10, 10), RGB(0, 0, 0)) << "the loaded picture stays as it was";
        EXPECT_EQ(Data().GetWatermark936(), 200);
    }
}

// A palette is used when the device has RC_PALETTE and at most 8 bits per pixel; either condition
// alone is not enough, as the 16-bit and the zero-caps rows show.
TEST(WatermarkPalette, PaletteDisplaysRealiseThePicturesColours) {
    const struct { int bits, caps; bool uses; } displays[] = {
        {8, RC_PALETTE, true}, {4, RC_PALETTE, true}, {1, RC_PALETTE, true}, {16, RC_PALETTE, false}, {8, 0, false}, {24, RC_BITBLT, false},
    };
    for (const auto& d : displays) EXPECT_EQ(DisplayUsesPalette(d.bits, d.caps), d.uses) << d.bits << " bits, caps " << d.caps;

    const Bytes file = PictureFile(8, 8, 8, RGB(10, 20, 30));
    Bytes dib;
    ASSERT_EQ(DecodeBitmapFile(file.data(), file.size(), dib), kWatermarkLoaded);
    platform::UniqueGdi<HPALETTE> palette(CreateDibPalette(dib.data(), dib.size()));
    ASSERT_TRUE(palette);
    PALETTEENTRY entries[256] = {};
    // The file gives no colour count, which at 8 bits means the full 256 entries.
    ASSERT_EQ(GetPaletteEntries(palette.get(), 0, 256, entries), 256u);
    EXPECT_EQ(RGB(entries[0].peRed, entries[0].peGreen, entries[0].peBlue), RGB(255, 255, 255));
    // The table holds 30, 20, 10 for this ink, so blue and red must change places on the way into
    // the palette.
    EXPECT_EQ(RGB(entries[1].peRed, entries[1].peGreen, entries[1].peBlue), RGB(10, 20, 30));
    // A picture of more than 8 bits has no table and no palette.
    Bytes deepDib(40 + 12, 0);
    // A 2 x 1 picture of 24 bits by hand. Its row needs 8 bytes and 12 are there, so the null
    // result comes from the depth and not from missing pixels.
    Put(deepDib, 0, 40, 4);
    Put(deepDib, 4, 2, 4);
    Put(deepDib, 8, 1, 4);
    Put(deepDib, 12, 1, 2);
    Put(deepDib, 14, 24, 2);
    EXPECT_EQ(CreateDibPalette(deepDib.data(), deepDib.size()), nullptr);
}

}  // namespace
}  // namespace kv::driverui
