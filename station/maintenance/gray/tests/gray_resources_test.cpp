// The resource side of the gray engine under Windows: the memory stream as the platform's
// stream interface, the module set and its search order, the authored images decoded from
// GrayAdjustRes.dll, the text drawing, and every chart composed from those images, written as
// BMP and PNG into the build tree.
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/ColorGraph.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GrayResources.h"
#include "station/maintenance/gray/tests/binding_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ZULFolders.h"

using namespace ZULGray;
namespace fs = std::filesystem;

namespace {

// The module tests take their DLLs from the folder of the running test program, so the result
// doesn't depend on the current directory.
std::wstring BinDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path().wstring();
}

// The streams are reference-counted COM objects, so the owning pointer gives up its one reference
// through Release instead of deleting. A unique_ptr doesn't call its deleter for null, so p needs
// no check, and an OpenStream that finds nothing can be held in a StreamPtr as well.
struct Releaser {
    void operator()(IUnknown* p) const { p->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, Releaser>;

// Seek takes its offset as a LARGE_INTEGER by value; the signed QuadPart lets the seek table pass
// negative offsets such as -11 directly.
LARGE_INTEGER Li(long long v) {
    LARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}

// Writes an image as PNG through GDI+.
bool WritePng(const CRgbImage& image, const fs::path& path) {
    // GDI+ has to be running before a Bitmap or an encoder query is made, and a failed start
    // returns before anything needs shutting down.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    // Stays false unless a PNG encoder is found and its Save succeeds. The inner block that
    // follows ends the bitmap's life before GdiplusShutdown, since GDI+ objects must not outlive
    // the session.
    bool ok = false;
    {
        const int w = image.Width(), h = image.Height();
        Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // CRgbImage keeps red in the low byte: 0x0000FF is pure red and 0x7FFFFF is (255,
                // 255, 127). Color takes red, green and blue in that order, so the bytes are
                // passed from the lowest up.
                const std::uint32_t c = image.GetData(x, y);
                bitmap.SetPixel(x, y, Gdiplus::Color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            }
        UINT count = 0, size = 0;
        // The size is in bytes and covers more than count structures, because the strings the
        // entries point to lie in the same block. That is why a byte buffer is allocated and then
        // viewed as an ImageCodecInfo array; it must stay alive while the entries are used.
        Gdiplus::GetImageEncodersSize(&count, &size);
        std::vector<unsigned char> buffer(size);
        auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, encoders);
        for (UINT i = 0; i < count; ++i)
            if (std::wstring(encoders[i].MimeType) == L"image/png")
                ok = bitmap.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

}  // namespace

TEST(GrayMemoryStream, StreamInterface) {
    static const char block[] = "0123456789";
    // The length 10 leaves out the literal's terminating zero. The new stream starts with one
    // reference, which the StreamPtr takes over; the AddRef count further down relies on that.
    StreamPtr s(new IO::Private::MemoryStream(block, 10));
    char buf[16] = {};
    // Starts at a value no read here can return, so the check for 4 proves that Read stored the
    // count.
    ULONG read = 99;
    EXPECT_EQ(S_OK, s->Read(buf, 4, &read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(std::string("0123"), std::string(buf, 4));

    // One step of a running sequence on the same stream: position is where the stream must stand
    // after the step, whether the seek succeeded or not. The rows therefore can't be reordered
    // freely. For example, -10 from the current position gives 0 only because the rows before it
    // left the stream at 10.
    struct SeekCase {
        long long offset;
        DWORD origin;
        HRESULT result;
        unsigned long long position;
    };
    // Offset 10, just past the last byte, is a valid position, while 11 and -1 are refused and
    // leave the stream where it was. An unknown origin gives a different error from a bad offset.
    // The last row leaves the position at 8, which the reads after the loop depend on.
    const SeekCase seeks[] = {
        {10, STREAM_SEEK_SET, S_OK, 10}, {11, STREAM_SEEK_SET, STG_E_INVALIDPOINTER, 10}, {-1, STREAM_SEEK_SET, STG_E_INVALIDPOINTER, 10},
        {-10, STREAM_SEEK_CUR, S_OK, 0}, {-1, STREAM_SEEK_CUR, STG_E_INVALIDPOINTER, 0}, {10, STREAM_SEEK_CUR, S_OK, 10},
        {1, STREAM_SEEK_CUR, STG_E_INVALIDPOINTER, 10}, {0, STREAM_SEEK_END, S_OK, 10}, {-10, STREAM_SEEK_END, S_OK, 0},
        {-11, STREAM_SEEK_END, STG_E_INVALIDPOINTER, 0}, {1, STREAM_SEEK_END, STG_E_INVALIDPOINTER, 0}, {0, 3, E_INVALIDARG, 0},
        {-2, STREAM_SEEK_END, S_OK, 8},
    };
    for (const SeekCase& c : seeks) {
        // Folds offset and origin into one number that differs for each row: -10 with
        // STREAM_SEEK_CUR (1) shows as -99.
        SCOPED_TRACE(c.offset * 10 + c.origin);
        ULARGE_INTEGER pos;
        pos.QuadPart = 12345;
        EXPECT_EQ(c.result, s->Seek(Li(c.offset), c.origin, &pos));
        // The returned position is checked for successful seeks only; after a refused one the test
        // makes no demand on it.
        if (c.result == S_OK) {
            EXPECT_EQ(c.position, pos.QuadPart);
        }
        // A seek by 0 from the current position reports it without moving, which shows that a
        // refused seek didn't shift the stream.
        ULARGE_INTEGER now;
        s->Seek(Li(0), STREAM_SEEK_CUR, &now);
        EXPECT_EQ(c.position, now.QuadPart);
    }
    // From position 8 only two bytes are left, so asking for 16 is a short read that still returns
    // S_OK. S_FALSE comes only once nothing is left to read, and then the count must be 0.
    EXPECT_EQ(S_OK, s->Read(buf, 16, &read));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(S_FALSE, s->Read(buf, 16, &read));  // at the end
    EXPECT_EQ(0u, read);
    // The count pointer may be null, and a request for zero bytes at the end also answers S_FALSE.
    EXPECT_EQ(S_FALSE, s->Read(buf, 0, nullptr));

    ULONG written = 0;
    // The stream is read-only: calls that would change or roll back its content are denied, while
    // Commit and LockRegion answer that they aren't implemented.
    EXPECT_EQ(STG_E_ACCESSDENIED, s->Write("x", 1, &written));
    EXPECT_EQ(STG_E_ACCESSDENIED, s->SetSize(ULARGE_INTEGER{}));
    EXPECT_EQ(STG_E_ACCESSDENIED, s->Revert());
    EXPECT_EQ(E_NOTIMPL, s->Commit(0));
    EXPECT_EQ(E_NOTIMPL, s->LockRegion(ULARGE_INTEGER{}, ULARGE_INTEGER{}, 0));

    STATSTG stat;
    // Filling the structure with a non-zero pattern makes a field that Stat leaves unset fail its
    // check below.
    std::memset(&stat, 0x55, sizeof stat);
    ASSERT_EQ(S_OK, s->Stat(&stat, STATFLAG_DEFAULT));
    EXPECT_EQ(nullptr, stat.pwcsName);
    EXPECT_EQ(3u, stat.type);
    EXPECT_EQ(10u, stat.cbSize.QuadPart);
    EXPECT_EQ(0x20u, stat.grfMode);
    EXPECT_TRUE(IsEqualCLSID(CLSID_NULL, stat.clsid));

    // The source stands at its end here, so reading "012" from the clone also shows that the two
    // keep separate positions. The caller owns the clone's reference, hence the second StreamPtr.
    IStream* raw = nullptr;
    ASSERT_EQ(S_OK, s->Clone(&raw));
    StreamPtr clone(raw);
    EXPECT_EQ(S_OK, clone->Read(buf, 3, &read));
    EXPECT_EQ(std::string("012"), std::string(buf, 3));  // a clone starts at the block's start

    void* object = nullptr;
    // A successful QueryInterface adds a reference. The two Release calls below balance it and the
    // explicit AddRef, leaving the last reference to the StreamPtr.
    EXPECT_EQ(S_OK, s->QueryInterface(IID_ISequentialStream, &object));
    EXPECT_EQ(static_cast<IStream*>(s.get()), object);
    EXPECT_EQ(3u, s->AddRef());  // one of ours, one from QueryInterface, this one
    s->Release();
    s->Release();
    // object still holds the pointer from the successful query, so the null check proves that a
    // failed query clears it.
    EXPECT_EQ(E_NOINTERFACE, s->QueryInterface(IID_IPersist, &object));
    EXPECT_EQ(nullptr, object);
}

// Gives each test its own folder with two resource modules whose names both match
// GrayAdjustRes*.dll, so that the search order between modules can be observed.
class GrayModules : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(graytest::TempDir()) / "modules";
        fs::create_directories(m_dir);
        fs::copy_file(fs::path(BinDir()) / "GrayAdjustRes.dll", m_dir / "GrayAdjustRes.dll", fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(BinDir()) / "grayres-pair" / "GrayAdjustRes_2.dll", m_dir / "GrayAdjustRes_2.dll",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // The error_code form keeps a file that can't be deleted from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Reads at most 64 bytes from the stream's current position, enough for the marks compared
    // below. The count starts at 0, so a read that delivers nothing gives an empty string.
    static std::string ReadAll(IStream* s) {
        std::string text(64, '\0');
        ULONG read = 0;
        s->Read(text.data(), 64, &read);
        text.resize(read);
        return text;
    }
    fs::path m_dir;
};

TEST_F(GrayModules, LastLoadedModuleFirstThenTheBaseFolder) {
    CGrayResourceLoader loader;
    // The wildcard is expanded by the loader, and the return value is the number of modules
    // loaded, here both copies.
    ASSERT_EQ(2, loader.LoadModules((m_dir / "GrayAdjustRes*.dll").wstring()));
    StreamPtr sample(loader.OpenStream(L"GraySampleBase.bmp"));
    ASSERT_TRUE(sample);
    // The first eight bytes tell which data answered: the sample image comes from the overriding
    // module, while the check chart still carries the KVGRAYRS mark.
    EXPECT_EQ("OVERRIDE", ReadAll(sample.get()).substr(0, 8));
    StreamPtr chart(loader.OpenStream(L"GrayCheckChart.bmp"));
    ASSERT_TRUE(chart);
    EXPECT_EQ("KVGRAYRS", ReadAll(chart.get()).substr(0, 8));

    // With no base folder set, a name the modules don't hold gives null. The same name succeeds
    // below once the file exists and SetBaseFolder has been called.
    EXPECT_EQ(nullptr, loader.OpenStream(L"loose.bin"));
    {
        FILE* f = _wfopen((m_dir / "loose.bin").c_str(), L"wb");
        ASSERT_NE(nullptr, f);
        std::fputs("LOOSE FILE", f);
        std::fclose(f);
    }
    loader.SetBaseFolder(m_dir.wstring());
    StreamPtr loose(loader.OpenStream(L"loose.bin"));
    ASSERT_TRUE(loose);
    EXPECT_EQ("LOOSE FILE", ReadAll(loose.get()));
    loose.reset();

    loader.UnloadModules();
    EXPECT_EQ(0u, loader.ModuleCount());
    // A pattern without a match and an empty pattern both count as zero modules loaded.
    EXPECT_EQ(0, loader.LoadModules((m_dir / "NoSuch*.dll").wstring()));
    EXPECT_EQ(0, loader.LoadModules(L""));
}

TEST_F(GrayModules, AuthoredImagesDecode) {
    // Names the single module beside the test program, not the fixture's folder, so the overriding
    // module can't supply the sample image.
    const std::wstring pattern = (fs::path(BinDir()) / "GrayAdjustRes.dll").wstring();
    CRgbImage sample, chart;
    ASSERT_TRUE(LoadResourceImage(sample, pattern, GetSampleBaseImagePath()));
    EXPECT_EQ(200, sample.Width());
    EXPECT_EQ(150, sample.Height());
    EXPECT_EQ(0x808080u, sample.GetData(100, 75));
    ASSERT_TRUE(LoadResourceImage(chart, pattern, GetCheckChartImagePath()));
    EXPECT_EQ(660, chart.Width());
    EXPECT_EQ(460, chart.Height());
    EXPECT_EQ(0x000000u, chart.GetData(10, 50));   // the first gray step
    EXPECT_EQ(0xFFFFFFu, chart.GetData(650, 50));  // the last
    EXPECT_EQ(0x0000FFu, chart.GetData(20, 220));  // red
    EXPECT_EQ(0x7FFFFFu, chart.GetData(130, 300)); // the tint of yellow: (255, 255, 127)

    CRgbImage none;
    // A name that isn't found has to leave the image without pixels, and a pattern without any
    // module fails even for an image name that exists.
    EXPECT_FALSE(LoadResourceImage(none, pattern, L"NoSuchImage.bmp"));
    EXPECT_FALSE(none.HasPixels());
    EXPECT_FALSE(LoadResourceImage(none, (m_dir / "Missing*.dll").wstring(), L"GraySampleBase.bmp"));
}

TEST(GrayText, DrawsOnlyTheGlyphs) {
    CRgbImage image;
    ASSERT_TRUE(image.whiteBoad(200, 80));
    ASSERT_TRUE(image.DrawImageText(L"MR-2", 20, 30));
    // Counts every pixel that is no longer white, and apart those left of x 20 or outside rows 30
    // to 59, the 30 rows from the text's origin down. The right side isn't bounded.
    int inked = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.GetData(x, y) != 0xFFFFFF) {
                ++inked;
                if (x < 20 || y < 30 || y >= 30 + 30) ++outside;
            }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(0, outside);  // the text cell's white background is not applied

    // Over a gray image the text darkens pixels and leaves the rest as it was.
    CRgbImage gray;
    ASSERT_TRUE(gray.whiteBoad(100, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) gray.SetData(x, y, 0x909090);
    // The two pixels checked lie on either side of the text: (5, 5) is before its origin at (10,
    // 10), and (95, 55) is near the far corner. A white text cell painted over them would show.
    gray.DrawImageText(L"N", 10, 10);
    EXPECT_EQ(0x909090u, gray.GetData(95, 55));
    EXPECT_EQ(0x909090u, gray.GetData(5, 5));
}

TEST(GrayCharts, ComposedFromTheAuthoredImages) {
    const std::wstring pattern = (fs::path(BinDir()) / "GrayAdjustRes.dll").wstring();
    CRgbImage sample;
    ASSERT_TRUE(LoadResourceImage(sample, pattern, GetSampleBaseImagePath()));
    // The patterns are computed through the real colour library, so the binding has to be usable
    // before any chart is made.
    CDllGray binding(graytest::LibraryPath());
    ASSERT_TRUE(binding.IsUsable());
    CColorAdjust model;
    // An uneven balance, so the charts are made with a correction other than zero on two of the
    // three values.
    model.SetBalance(1, 0, -1);
    const fs::path out = KV_GRAY_OUTPUT_DIR;
    fs::create_directories(out);

    CRgbImage balance;
    // Room for six samples across and three down, plus 180 rows for the label strips. With the 200
    // by 150 sample the board is 1200 by 630; the density board has five columns and is 1000 wide.
    ASSERT_TRUE(balance.whiteBoad(6 * sample.Width(), 3 * sample.Height() + 180));
    ASSERT_TRUE(model.MakeBalancePattern(&binding, balance, sample, 2));
    CRgbImage density;
    ASSERT_TRUE(density.whiteBoad(5 * sample.Width(), 3 * sample.Height() + 180));
    ASSERT_TRUE(model.MakeDensityPattern(&binding, density, sample));
    CRgbImage gradation;
    ASSERT_TRUE(gradation.whiteBoad(2180, 1100));
    // Three flat gray patches of levels 64, 128 and 192. Multiplying by 0x010101 copies the level
    // into all three channels, so 64 becomes 0x404040. The columns start at x 10, 730 and 1450, a
    // pitch of six patch widths, and the last one ends at 2170 on the 2180 wide board.
    for (int k = 0; k < 3; ++k) {
        const int level = 64 * (k + 1);
        CRgbImage patch;
        ASSERT_TRUE(patch.whiteBoad(120, 150));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 120; ++x) patch.SetData(x, y, static_cast<std::uint32_t>(level * 0x010101));
        ASSERT_TRUE(model.MakeGradationPattern(&binding, gradation, patch, 1, 10 + 720 * k));
        // Puts the label two patch widths into its column, at x 250, 970 and 1690.
        gradation.DrawImageText(L"P" + std::to_wstring(k + 1), 10 + 720 * k + 2 * 120, 355);
    }
    CRgbImage check;
    ASSERT_TRUE(LoadResourceImage(check, pattern, GetCheckChartImagePath()));
    ASSERT_TRUE(model.ApplyCorrection(&binding, check));

    // Labels stand in each board's strip; the patches are corrected.
    EXPECT_NE(balance.GetData(0, 0), balance.GetData(sample.Width() + 5, sample.Height() + 30 + 5));
    // Pairs an output name with a pointer to one of the images above, so the loop writes them
    // without copying.
    struct Chart {
        const char* name;
        const CRgbImage* image;
    };
    for (const Chart& c : {Chart{"balance_chart", &balance}, Chart{"density_chart", &density},
                           Chart{"gradation_chart", &gradation}, Chart{"check_chart", &check}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.image->writeBMP((out / (std::string(c.name) + ".bmp")).wstring()));
        EXPECT_TRUE(WritePng(*c.image, out / (std::string(c.name) + ".png")));
        // A file of more than 100 bytes shows that the encoder wrote content and didn't just
        // create the file.
        EXPECT_GT(fs::file_size(out / (std::string(c.name) + ".png")), 100u);
    }
}

// The gradation graph painted into a memory DC, and as a subclassed static control on screen.
namespace {

// An off-screen drawing surface whose pixels the tests can read directly: a memory DC with a
// 32-bit DIB section selected into it. At turns raw pixels into COLORREFs, and Count and Image are
// built on At.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // CreateDIBSection sets m_bits to the bitmap's own memory, which stays valid only as long
        // as m_bitmap lives. The bitmap previously selected is kept for the destructor.
        m_bitmap.reset(CreateDIBSection(m_dc.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0));
        m_old = SelectObject(m_dc.get(), m_bitmap.get());
    }
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    // The members then go in reverse order, the bitmap before the DC.
    ~Canvas() { SelectObject(m_dc.get(), m_old); }
    HDC Dc() const { return m_dc.get(); }
    COLORREF At(int x, int y) const {
        // GDI may batch drawing calls, so they have to be flushed before the bitmap's memory is
        // read.
        GdiFlush();
        // At 32 bits a pixel the rows have no padding, so y * m_w finds the row. The DIB keeps red
        // in the third byte and COLORREF in the lowest: pure red is 0xFF0000 in memory and becomes
        // 0x0000FF.
        const std::uint32_t v = m_bits[y * m_w + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Counts exact matches only; a blended shade of the colour isn't included.
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) n += At(x, y) == c;
        return n;
    }
    CRgbImage Image() const {
        CRgbImage image;
        image.whiteBoad(m_w, m_h);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                // COLORREF and CRgbImage both keep red in the low byte, so the channels are packed
                // again in the same order.
                const COLORREF c = At(x, y);
                image.SetData(x, y, GetRValue(c) | GetGValue(c) << 8 | GetBValue(c) << 16);
            }
        return image;
    }

private:
    int m_w, m_h;
    kv::platform::UniqueDC m_dc;
    kv::platform::UniqueBitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
    std::uint32_t* m_bits = nullptr;
};

// A straight curve of 256 points whose last value is gain * 255 / 256, just below the gain. With
// gain 0.5, point 200 is about 0.39.
std::vector<float> Ramp(float gain) {
    std::vector<float> v(256);
    for (int i = 0; i < 256; ++i) v[static_cast<std::size_t>(i)] = gain * static_cast<float>(i) / 256.0f;
    return v;
}

}  // namespace

TEST(GrayColorGraph, PaintsGridCurvesMarkerAndCrosshair) {
    const int w = 256, h = 128;
    const COLORREF background = RGB(255, 255, 250), grid = RGB(192, 192, 192), red = RGB(255, 0, 0),
                   blue = RGB(0, 0, 255), marker = RGB(128, 128, 255);
    {
        // The curve is set but m_curveShown keeps its default, which shows that setting a curve
        // alone doesn't draw it. The marker level 0.5 falls on row 64 of 128.
        CGrayAdjustColorGraph graph;
        graph.SetCurve(0, Ramp(1.0f));
        graph.m_pointCount = 256;
        graph.m_markerShown = 1;
        graph.m_markerLevel = 0.5f;
        Canvas c(w, h);
        graph.Paint(c.Dc(), w, h);  // no curve shown: background and grid only; the marker
        EXPECT_EQ(background, c.At(5, 5));
        EXPECT_EQ(grid, c.At(16, 5));   // vertical line 1 of 16
        EXPECT_EQ(grid, c.At(5, 120));  // horizontal line at 128 * 15 / 16
        EXPECT_EQ(0, c.Count(red));
        EXPECT_EQ(marker, c.At(5, 64));

        // With a point count of 0, neither the curves switched on here nor the marker, which is
        // still enabled, may appear.
        graph.m_pointCount = 0;  // nothing drawn from the curves, no marker
        graph.m_curveShown = {1, 1, 1};
        Canvas empty(w, h);
        graph.Paint(empty.Dc(), w, h);
        EXPECT_EQ(0, empty.Count(red));
        EXPECT_EQ(0, empty.Count(marker));
    }
    {
        CGrayAdjustColorGraph graph;
        graph.SetCurve(0, Ramp(1.0f));
        graph.SetCurve(2, Ramp(0.5f));
        graph.m_pointCount = 256;
        // Each curve has its own switch: 0 draws in red and 2 in blue, while curve 1 stays off.
        graph.m_curveShown = {1, 0, 1};
        Canvas c(w, h);
        graph.Paint(c.Dc(), w, h);
        EXPECT_GT(c.Count(red), 100);
        EXPECT_GT(c.Count(blue), 100);
        bool onRamp = false;  // the red ramp passes x 200 near y = (1 - 200/256) * h
        // At x 200 the red ramp should be at row 128 - 200 * 128 / 256 = 28; two rows either way
        // allow for how the line is rasterised. The blue curve has half the value there and lies
        // near row 78, so it can't reach the upper half.
        for (int y = h - 200 * h / 256 - 2; y <= h - 200 * h / 256 + 2; ++y) onRamp = onRamp || c.At(200, y) == red;
        EXPECT_TRUE(onRamp);
        // Upwards: the red ramp is high on the right; the half-gain blue curve stays in the lower half.
        for (int y = 0; y < h / 2 - 2; ++y) EXPECT_NE(blue, c.At(200, y));
        fs::create_directories(KV_GRAY_OUTPUT_DIR);
        EXPECT_TRUE(WritePng(c.Image(), fs::path(KV_GRAY_OUTPUT_DIR) / "color_graph.png"));

        // Orientation 2 (right to left, origin top): the red ramp climbs towards the bottom left.
        graph.m_layout.orientation = 2;
        graph.m_curveShown = {1, 0, 0};
        Canvas flipped(w, h);
        graph.Paint(flipped.Dc(), w, h);
        // A red pixel is counted only in the lower left or the upper right quarter: one at (50,
        // 100) adds 1 to leftBottom, while one at (50, 20) adds nothing.
        int leftBottom = 0, rightTop = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (flipped.At(x, y) == red) (x < w / 2 ? leftBottom : rightTop) += (x < w / 2) == (y >= h / 2);
        EXPECT_GT(leftBottom, 20);
        EXPECT_GT(rightTop, 20);

        // Bars from the baseline.
        graph.m_layout.orientation = 1;
        // In this mode each column is filled from the baseline up to its value. Column 250 is
        // about 125 rows high and covers both row 126 and row 28, while column 10 is only about 5
        // rows high and leaves row 28 free.
        graph.m_drawMode = 1;
        Canvas bars(w, h);
        graph.Paint(bars.Dc(), w, h);
        EXPECT_EQ(red, bars.At(250, h - 2));
        EXPECT_EQ(red, bars.At(250, h - 100));
        EXPECT_NE(red, bars.At(10, h - 100));
    }
    {
        // The crosshair is drawn with no curve set. Both coordinates count from the far edge: 0.25
        // gives x 192 of 256 and y 96 of 128, and each line is probed well away from where they
        // cross.
        CGrayAdjustColorGraph graph;
        graph.m_crosshairEnabled = 1;
        graph.m_crosshairX = 0.25f;
        graph.m_crosshairY = 0.25f;
        Canvas c(w, h);
        graph.Paint(c.Dc(), w, h);
        EXPECT_EQ(RGB(255, 0, 0), c.At(192, 10));  // mirrored: x = (1 - 0.25) * 256
        EXPECT_EQ(RGB(255, 0, 0), c.At(10, 96));
    }
}

TEST(GrayColorGraph, SubclassedStaticControlOnScreen) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 160, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    // The id 1130 given here is how SubclassDlgItem finds the control below.
    HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 256, 128, window,
                                   reinterpret_cast<HMENU>(1130), GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, control);
    {
        // The inner scope ends the graph's life before the parent window is destroyed.
        CGrayAdjustColorGraph graph;
        ASSERT_TRUE(graph.SubclassDlgItem(window, 1130));
        graph.SetCurve(1, Ramp(1.0f));
        graph.m_pointCount = 256;
        graph.m_curveShown = {0, 1, 0};
        graph.m_crosshairEnabled = 1;
        // SendMessage returns only after the handler has run, so the result can be checked at
        // once. The click at (64, 32) gives 1 - 64 / 256 = 0.75 and 1 - 32 / 128 = 0.75, the
        // reverse of the mapping used for painting, which puts the vertical line back at x 64.
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(64, 32));
        EXPECT_FLOAT_EQ(0.75f, graph.m_crosshairX);
        EXPECT_FLOAT_EQ(0.75f, graph.m_crosshairY);
        // No message loop runs here, so UpdateWindow is needed to deliver the paint at once;
        // otherwise the copy below could be taken before the curve and crosshair are drawn.
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
        HDC screen = GetDC(control);
        // Copying the control's screen content into a Canvas lets the same pixel checks be used as
        // for off-screen painting.
        Canvas capture(256, 128);
        BitBlt(capture.Dc(), 0, 0, 256, 128, screen, 0, 0, SRCCOPY);
        ReleaseDC(control, screen);
        EXPECT_EQ(RGB(255, 255, 250), capture.At(3, 3));
        EXPECT_GT(capture.Count(RGB(0, 255, 100)), 100);
        EXPECT_EQ(RGB(255, 0, 0), capture.At(64, 100));  // the crosshair's vertical line
        fs::create_directories(KV_GRAY_OUTPUT_DIR);
        EXPECT_TRUE(WritePng(capture.Image(), fs::path(KV_GRAY_OUTPUT_DIR) / "color_graph_screen.png"));
    }
    DestroyWindow(window);
}

// The engine's paths from the module list: the library (id 6) and the resource-module pattern
// (id 7), which the loader expands.
TEST(GrayPaths, FromTheModuleList) {
    // A temporary tree stands in for the system's folders: once the root is redirected, the list's
    // *ProgramFiles(x86)* token resolves to the ProgramFiles folder below it.
    const fs::path root = fs::path(graytest::TempDir()) / "root";
    const fs::path suite = root / "ProgramFiles" / "Quintara" / "KV470";
    fs::create_directories(suite / "x86");
    // Rewrites the whole module list, with or without the resource entry. The stream closes when
    // the lambda returns, so the content is on disk before a path is looked up.
    const auto writeList = [&](bool withResources) {
        std::ofstream list(suite / "ZULModules.xml", std::ios::trunc);
        list << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZULModules>\n  <module>\n"
                "    <GrayAdjust name=\"Fairholt.dll\" path=\"SuiteX86\"/>\n";
        if (withResources) list << "    <GrayAdjustRes name=\"GrayAdjustRes*.dll\" path=\"SuiteX86\"/>\n";
        list << "  </module>\n  <path>\n"
                "    <SuiteX86 directory01=\"*ProgramFiles(x86)*\" directory02=\"Quintara\" directory03=\"KV470\" directory04=\"x86\"/>\n"
                "  </path>\n</ZULModules>\n";
    };
    ZULSetFolderRootForTests(root.wstring());
    writeList(true);
    // GetResDllPath returns the pattern with its asterisk unexpanded. The one copied module then
    // makes LoadModules count 1.
    const std::wstring dll = GetGrayDllPath(), res = GetResDllPath();
    EXPECT_EQ((suite / "x86" / "Fairholt.dll").wstring(), fs::path(dll).wstring());
    EXPECT_EQ((suite / "x86" / "GrayAdjustRes*.dll").wstring(), fs::path(res).wstring());
    fs::copy_file(fs::path(BinDir()) / "GrayAdjustRes.dll", suite / "x86" / "GrayAdjustRes.dll", fs::copy_options::overwrite_existing);
    CGrayResourceLoader loader;
    EXPECT_EQ(1, loader.LoadModules(res));
    // Windows doesn't delete a DLL that is still loaded, so the module is released before the tree
    // is removed at the end.
    loader.UnloadModules();

    // The paths follow the rewritten list at the next call: the missing entry gives an empty
    // pattern, while the library's path is still found.
    writeList(false);
    EXPECT_EQ(L"", GetResDllPath());
    EXPECT_NE(L"", GetGrayDllPath());
    // The root override outlasts the calls above, so it is cleared before the test ends and other
    // tests see the normal folders. The image names checked next don't depend on it.
    ZULSetFolderRootForTests(L"");
    EXPECT_EQ(L"GrayCheckChart.bmp", GetCheckChartImagePath());
    EXPECT_EQ(L"GraySampleBase.bmp", GetSampleBaseImagePath());
    std::error_code ec;
    fs::remove_all(root, ec);
}
