// The gray engine over the real colour-correction library: the binding, the facade, the model
// and its step tables, the gray-adjustment file, the RGB image and the pattern charts.
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/ColorGraphGeometry.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GraySerializer.h"
#include "station/maintenance/gray/MemoryStreamRange.h"
#include "station/maintenance/gray/RgbImage.h"
#include "station/maintenance/gray/tests/binding_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <cstdint>
#include <vector>

using namespace ZULGray;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// vector, so callers check the size before they index.
std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream closes on return, so the code under test sees all the bytes.
void WriteBytes(const fs::path& p, const std::vector<unsigned char>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Packs three channels or three levels into one value, so that a single comparison covers them and
// a failure prints all three.
std::vector<int> V(int a, int b, int c) { return {a, b, c}; }

}  // namespace

TEST(GrayBinding, UsableOnlyWithAllSixNames) {
    CDllGray full(graytest::LibraryPath());
    EXPECT_TRUE(full.IsLoaded());
    EXPECT_TRUE(full.IsUsable());
    int kind = 5;
    // The file is absent, yet the call returns 0: a usable binding reports a missing file as
    // success.
    EXPECT_EQ(0, full.GetPaperKind(&kind, (graytest::TempDir() + L"/none.dat").c_str()));

    // This library lacks one of the six names. It loads, but a single missing name makes the whole
    // binding unusable.
    CDllGray five(graytest::FiveNamesLibraryPath());
    EXPECT_TRUE(five.IsLoaded());
    EXPECT_FALSE(five.IsUsable());
    CDllGray missing(graytest::MissingLibraryPath());
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.IsUsable());
    // A library that loaded in part and one that never loaded must behave alike: each of the six
    // calls returns -3000, including those whose names were found.
    for (CDllGray* b : {&five, &missing}) {
        const int density = 1;
        int bal[3], den, grad[18];
        unsigned char px[3] = {1, 2, 3};
        EXPECT_EQ(-3000, b->Init(nullptr, &density, nullptr));
        EXPECT_EQ(-3000, b->DoEnhance(1, px, px));
        EXPECT_EQ(-3000, b->Exit());
        EXPECT_EQ(-3000, b->ColorBaseUpdate(0, L"x"));
        EXPECT_EQ(-3000, b->GetParameter(bal, &den, grad, L"x"));
        EXPECT_EQ(-3000, b->GetPaperKind(&kind, L"x"));
    }
}

TEST(GrayFacade, OneModelUntilDeleted) {
    // The instance is shared by the whole process, so one left by an earlier test is dropped
    // first.
    ApplicationFacade::DeleteInstance();
    ApplicationFacade* a = ApplicationFacade::GetInstance();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, ApplicationFacade::GetInstance());
    EXPECT_EQ(a->ColorAdjust(), ApplicationFacade::GetInstance()->ColorAdjust());
    const int density = 4;
    a->ColorAdjust()->SetDensity(&density);
    ApplicationFacade::DeleteInstance();
    ApplicationFacade* b = ApplicationFacade::GetInstance();
    ASSERT_NE(nullptr, b);
    // The new instance is recognised by its empty model, not by its address, because the allocator
    // may hand out the same address again.
    EXPECT_FALSE(b->ColorAdjust()->HasDensity());
    EXPECT_EQ(0, b->ColorAdjust()->GetDensity());
    ApplicationFacade::DeleteInstance();
}

TEST(ColorAdjustModel, Setters) {
    CColorAdjust m;
    EXPECT_TRUE(m.GetInputLevelsR().empty());
    EXPECT_TRUE(m.GetOutputLevelsB().empty());
    EXPECT_EQ(0, m.GetBalanceR());

    // As a signed char 200 wraps to 200 - 256 = -56, and the model keeps that value without
    // clamping it.
    m.SetBalance(static_cast<signed char>(200), 0, 0);
    EXPECT_EQ(-56, m.GetBalanceR());

    // Points 0 to 2 are the input levels and 3 to 5 the output levels, with one value each for
    // red, green and blue. Index 3 is therefore the first output level, and values are clamped to
    // 0..255: 300 becomes 255 and -4 becomes 0.
    m.SetGradationPoint(3, 300, -4, 128);
    EXPECT_EQ(V(255, 0, 0), m.GetOutputLevelsR());
    EXPECT_EQ(V(0, 0, 0), m.GetOutputLevelsG());
    EXPECT_EQ(V(128, 0, 0), m.GetOutputLevelsB());
    m.SetGradationPoint(7, 1, 1, 1);  // changes nothing
    EXPECT_EQ(V(0, 0, 0), m.GetInputLevelsR());

    const int mr = 12, b = 9, three = 3, two = 2;
    // Setting from a pattern replaces the old balance, so the -56 is gone. Code 12 raises red and
    // lowers green by the shift.
    m.SetBalanceFromPattern(&mr, &three);
    EXPECT_EQ(V(3, -3, 0), V(m.GetBalanceR(), m.GetBalanceG(), m.GetBalanceB()));
    // Adding a pattern keeps what is there: code 9 touches blue alone, so (3, -3, 0) becomes (3,
    // -3, 2).
    m.AddBalancePattern(&b, &two);
    EXPECT_EQ(V(3, -3, 2), V(m.GetBalanceR(), m.GetBalanceG(), m.GetBalanceB()));

    const int gc = 6, five = 5, level = 64, none = 0, zero = 0, l2 = 128, l3 = 191;
    // Each level becomes an input point in all channels, and the shift moves only the outputs.
    // Code 6 with shift 5 at 64 gives red 64 - 5 = 59 and green 64 + 5 = 69. Code 0 with shift 0
    // leaves output equal to input.
    m.SetGradationFromPatterns(&gc, &five, &level, &none, &zero, &l2, &none, &zero, &l3);
    EXPECT_EQ(V(64, 128, 191), m.GetInputLevelsR());
    EXPECT_EQ(V(64, 128, 191), m.GetInputLevelsB());
    EXPECT_EQ(V(59, 128, 191), m.GetOutputLevelsR());
    EXPECT_EQ(V(69, 128, 191), m.GetOutputLevelsG());
    EXPECT_EQ(V(64, 128, 191), m.GetOutputLevelsB());

    m.ReleaseAll();
    EXPECT_FALSE(m.HasBalance() || m.HasDensity() || m.HasGradation());
}

TEST(ColorAdjustModel, ApplyCorrection) {
    CColorAdjust m;
    CRgbImage image;
    ASSERT_TRUE(image.whiteBoad(3, 2));
    image.SetData(0, 0, 0x808080);
    // Red is the lowest byte, so this pixel is 128 in red and zero elsewhere. It shows that
    // channels are corrected separately and that zero stays zero.
    image.SetData(2, 1, 0x000080);
    // A null binding is a failure, unlike the loaded but unusable one further down, which succeeds
    // and changes nothing.
    EXPECT_FALSE(m.ApplyCorrection(nullptr, image));

    const int density = 10;
    m.SetDensity(&density);
    CDllGray binding(graytest::LibraryPath());
    ASSERT_TRUE(m.ApplyCorrection(&binding, image));
    EXPECT_EQ(0x6C6C6Cu, image.GetData(0, 0));  // 128 -> 108 in every channel
    EXPECT_EQ(0x00006Cu, image.GetData(2, 1));
    EXPECT_EQ(0xFFFFFFu, image.GetData(1, 1));

    // Without a usable library the image stays and the call still succeeds.
    CDllGray five(graytest::FiveNamesLibraryPath());
    // The source is already corrected, so a second correction would move the pixel away from
    // 0x6C6C6C and the comparison would catch it.
    CRgbImage copy(image);
    ASSERT_TRUE(m.ApplyCorrection(&five, copy));
    EXPECT_EQ(image.GetData(0, 0), copy.GetData(0, 0));
}

// Gives each test a file named after the test, so tests sharing the temporary folder don't
// overwrite each other's data.
class GrayFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = graytest::TempDir();
        m_path = m_dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".dat");
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    fs::path m_dir, m_path;
    CDllGray m_binding{graytest::LibraryPath()};
};

TEST_F(GrayFile, NewFileReadsDefaultsAndWritesTheKind) {
    // The file has to exist before anything is saved, since writing doesn't create one. 26 zero
    // bytes are enough for the whole record.
    WriteBytes(m_path, std::vector<unsigned char>(26, 0));
    CColorAdjust m;
    CSerializer reader(&m_binding, m_path.wstring());
    ASSERT_TRUE(m.Load(reader));
    EXPECT_EQ(V(0, 0, 0), V(m.GetBalanceR(), m.GetBalanceG(), m.GetBalanceB()));
    EXPECT_EQ(0, m.GetDensity());
    // With no data in the file the gradation comes back as the identity, output equal to input at
    // 64, 128 and 191, rather than as zeros.
    EXPECT_EQ(V(64, 128, 191), m.GetInputLevelsG());
    EXPECT_EQ(V(64, 128, 191), m.GetOutputLevelsB());
    EXPECT_EQ(-1, reader.GetPaperKind());

    // Only the balance is changed. Density and gradation come from the load above, and the
    // serializer refuses a model that lacks either.
    m.SetBalance(-2, 0, 3);
    const int kind = 1;
    CSerializer writer(&m_binding, m_path.wstring());
    ASSERT_TRUE(m.Save(writer, &kind));
    const auto bytes = ReadBytes(m_path);
    ASSERT_EQ(26u, bytes.size());
    // Byte 0 is a fixed 'G' and byte 1 the paper kind, here 'L' for kind 1. The balance follows
    // from byte 4 as signed bytes, so -2 is stored as 0xFE.
    EXPECT_EQ('G', bytes[0]);
    EXPECT_EQ('L', bytes[1]);
    EXPECT_EQ(0xFE, bytes[4]);
    EXPECT_EQ(0x00, bytes[5]);
    EXPECT_EQ(0x03, bytes[6]);

    CColorAdjust back;
    CSerializer again(&m_binding, m_path.wstring());
    ASSERT_TRUE(back.Load(again));
    EXPECT_EQ(V(-2, 0, 3), V(back.GetBalanceR(), back.GetBalanceG(), back.GetBalanceB()));
    EXPECT_EQ(1, again.GetPaperKind());
}

TEST_F(GrayFile, KindBytesAndTail) {
    // The file is longer than the 26-byte record and filled with a marker, so any write past the
    // record would show.
    std::vector<unsigned char> longer(40, 0x5A);
    WriteBytes(m_path, longer);
    CColorAdjust m;
    m.SetBalance(1, 2, 3);
    const int d = -3;
    m.SetDensity(&d);
    // Gives 64, 128 and 191 for i % 3 = 0, 1 and 2; the last is 64 * 3 - 1. As i runs over 0 to 5,
    // inputs and outputs get the same values, which is the identity gradation.
    for (int i = 0; i < 6; ++i) m.SetGradationPoint(i, 64 * (i % 3 + 1) - (i % 3 == 2), 64 * (i % 3 + 1) - (i % 3 == 2), 64 * (i % 3 + 1) - (i % 3 == 2));
    struct Case {
        int kind;
        unsigned char byte;
        int readBack;
    };
    // Kind 7 is written as 'G' and so reads back as 0, while -1 has its own byte '-' and survives
    // the round trip. All cases reuse one file, so each write must replace the kind left by the
    // one before.
    for (const Case& c : {Case{0, 'G', 0}, Case{1, 'L', 1}, Case{-1, '-', -1}, Case{7, 'G', 0}}) {
        CSerializer s(&m_binding, m_path.wstring());
        ASSERT_TRUE(s.Write(m, c.kind));
        const auto bytes = ReadBytes(m_path);
        ASSERT_EQ(40u, bytes.size());
        EXPECT_EQ(c.byte, bytes[1]);
        // Byte 7 holds the density as a signed byte: -3 is 0xFD.
        EXPECT_EQ(0xFD, bytes[7]);
        // Writing updates the record in place and neither truncates the file nor touches what
        // follows.
        for (std::size_t i = 26; i < 40; ++i) EXPECT_EQ(0x5A, bytes[i]);
        CColorAdjust r;
        CSerializer reader(&m_binding, m_path.wstring());
        ASSERT_TRUE(reader.Read(r));
        EXPECT_EQ(c.readBack, reader.GetPaperKind());
        EXPECT_EQ(-3, r.GetDensity());
    }
}

TEST_F(GrayFile, WhatIsNotWritten) {
    WriteBytes(m_path, std::vector<unsigned char>(26, 0));
    CColorAdjust partial;
    partial.SetBalance(1, 1, 1);
    CSerializer s(&m_binding, m_path.wstring());
    // A model must have balance, density and gradation to be written. The refusal comes before the
    // file is changed, as the comparison below shows.
    EXPECT_FALSE(s.Write(partial, 0));  // no density, no gradation
    EXPECT_EQ(std::vector<unsigned char>(26, 0), ReadBytes(m_path));

    CColorAdjust full;
    CSerializer reader(&m_binding, m_path.wstring());
    // Loading fills all three parts, so the refusals that follow can't be blamed on an incomplete
    // model.
    ASSERT_TRUE(full.Load(reader));
    CSerializer missing(&m_binding, (m_dir / "absent.dat").wstring());
    EXPECT_FALSE(missing.Write(full, 0));
    EXPECT_FALSE(fs::exists(m_dir / "absent.dat"));
    // Without a binding both directions fail. With an unusable one only writing fails, and reading
    // still succeeds.
    CSerializer unbound(nullptr, m_path.wstring());
    EXPECT_FALSE(unbound.Write(full, 0));
    EXPECT_FALSE(unbound.Read(full));
    CDllGray five(graytest::FiveNamesLibraryPath());
    CSerializer notUsable(&five, m_path.wstring());
    EXPECT_FALSE(notUsable.Write(full, 0));
    // Reading without a usable library gives zeros everywhere.
    ASSERT_TRUE(notUsable.Read(full));
    // The model held 64, 128 and 191 from the load, so zeros here mean that the read really
    // replaced them.
    EXPECT_EQ(V(0, 0, 0), full.GetOutputLevelsR());
    // The kind tells two all-zero results apart: -1 without a usable library, 0 for a missing file
    // read through a working one.
    EXPECT_EQ(-1, notUsable.GetPaperKind());

    // A missing file reads as zeros with the kind "G".
    CColorAdjust m;
    CSerializer absent(&m_binding, (m_dir / "absent.dat").wstring());
    ASSERT_TRUE(absent.Read(m));
    EXPECT_EQ(V(0, 0, 0), m.GetInputLevelsR());
    EXPECT_EQ(0, absent.GetPaperKind());
}

TEST(RgbImage, AccessAndDiagnostics) {
    CRgbImage image;
    ::testing::internal::CaptureStdout();
    // An image without pixels answers every access with zero or false and prints one line naming
    // the method. The captured text checks both the messages and their order.
    EXPECT_EQ(0u, image.GetData(0, 0));
    EXPECT_FALSE(image.SetData(0, 0, 1));
    EXPECT_EQ(0, image.GetDataR(0));
    CRgbImage other;
    EXPECT_FALSE(other.Assign(image));
    EXPECT_FALSE(image.writeBMP(L"never.bmp"));
    EXPECT_EQ("FALSE VALUE!! (GetData)\nFALSE VALUE!! (SetData)\nFALSE VALUE!! (GetDataR)\nNO DATA!! (=)\nNO DATA!! (writeBMP)\n",
              ::testing::internal::GetCapturedStdout());

    ASSERT_TRUE(image.whiteBoad(2, 2));
    // Colours are 0xBBGGRR: this pixel is red 1, green 2, blue 3, as the channel getters confirm
    // below.
    image.SetData(0, 0, 0x030201);
    image.SetData(1, 1, 0x0A0B0C);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, image.GetData(-1, 0));
    EXPECT_EQ(0u, image.GetData(2, 0));
    // The channel getters take one running index, y * width + x. A 2 x 2 image ends at index 3, so
    // 4 is the first one out of range, and 3 is the pixel at (1, 1).
    EXPECT_EQ(0, image.GetDataB(4));
    EXPECT_EQ("FALSE VALUE!! (GetData)\nFALSE VALUE!! (GetData)\nFALSE VALUE!! (GetDataB)\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, image.GetDataR(0));
    EXPECT_EQ(3, image.GetDataB(0));
    EXPECT_EQ(0x0B, image.GetDataG(3));

    // Growing the canvas keeps the old pixels at their coordinates in the top-left corner and
    // fills the rest with white. The running index of a pixel in a lower row changes with the
    // width.
    image.ResizeCanvas(6, 3);
    EXPECT_EQ(6, image.Width());
    EXPECT_EQ(18, image.Count());
    int white = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) white += image.GetData(x, y) == 0xFFFFFF;
    EXPECT_EQ(16, white);  // the two white pixels of the old 2 x 2 and the fourteen new ones
    EXPECT_EQ(0x030201u, image.GetData(0, 0));
    EXPECT_EQ(0x0A0B0Cu, image.GetData(1, 1));

    CRgbImage copy(image);
    copy.SetData(0, 0, 0);
    EXPECT_EQ(0x030201u, image.GetData(0, 0));  // no shared pixels
    // Discards the 6 x 3 content and leaves an image of 256 x 1.
    ASSERT_TRUE(copy.blackBoad());
    EXPECT_EQ(256, copy.Count());
    EXPECT_EQ(1, copy.Height());
    copy.ReleaseAll();
    EXPECT_EQ(0, copy.Width());
    EXPECT_FALSE(copy.HasPixels());
    ::testing::internal::CaptureStdout();
    // The pixel count alone, 4.9 billion, is past 32 bits. The size has to be checked in wider
    // arithmetic, or it would wrap to a smaller number and the allocation could succeed.
    EXPECT_FALSE(copy.whiteBoad(70000, 70000));  // more than 32 bits of bytes
    EXPECT_EQ("CAN'T GET MEMORY !! (whiteBoad)\n", ::testing::internal::GetCapturedStdout());
}

TEST(RgbImage, Bitmaps) {
    const fs::path dir = graytest::TempDir();
    struct Case {
        int width, height;
        std::size_t size;
    };
    // Sizes are the 54 header bytes plus rows padded to a multiple of 4. Width 1 needs 3 bytes and
    // takes 4, width 4 fills 12 exactly, width 3 pads 9 to 12 and width 2 pads 6 to 8.
    for (const Case& c : {Case{1, 1, 58}, Case{4, 1, 66}, Case{3, 2, 54 + 2 * 12}, Case{2, 3, 54 + 3 * 8}}) {
        CRgbImage image;
        ASSERT_TRUE(image.whiteBoad(c.width, c.height));
        image.SetData(0, 0, 0x332211);                           // top-left: red 0x11
        // In the 1 x 1 case this is the same pixel as the one above and overwrites it, which is
        // why the top-left check further down is skipped there.
        image.SetData(c.width - 1, c.height - 1, 0x665544);      // bottom-right
        const fs::path p = dir / "image.bmp";
        ASSERT_TRUE(image.writeBMP(p.wstring()));
        const auto b = ReadBytes(p);
        ASSERT_EQ(c.size, b.size());
        // Reads a little-endian header field byte by byte, so the test depends neither on the
        // alignment nor on the byte order of the machine.
        const auto le32 = [&b](std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
        EXPECT_EQ('B', b[0]);
        EXPECT_EQ('M', b[1]);
        EXPECT_EQ(c.size, static_cast<std::size_t>(le32(2)));
        EXPECT_EQ(54, le32(10));
        EXPECT_EQ(40, le32(14));
        EXPECT_EQ(c.width, le32(18));
        // A positive height is what marks a bitmap as stored bottom-up, which the pixel checks
        // below rely on.
        EXPECT_EQ(c.height, le32(22));
        EXPECT_EQ(24, b[28]);
        // The row length including padding: for 3 x 2 it is 24 / 2 = 12, so the top image row
        // starts at 54 + 12 = 66.
        const std::size_t row = (c.size - 54) / static_cast<std::size_t>(c.height);
        EXPECT_EQ(c.size - 54, static_cast<std::size_t>(le32(34)));
        // Rows bottom-up, blue first: the last image row is the first file row.
        const std::size_t last = 54 + static_cast<std::size_t>(c.width - 1) * 3;
        EXPECT_EQ(0x66, b[last]);
        EXPECT_EQ(0x44, b[last + 2]);
        const std::size_t top = 54 + row * static_cast<std::size_t>(c.height - 1);
        if (c.width * c.height > 1) {
            EXPECT_EQ(0x33, b[top]);
            EXPECT_EQ(0x11, b[top + 2]);
        }
        fs::remove(p);
    }
    CRgbImage image;
    ASSERT_TRUE(image.whiteBoad(1, 1));
    ::testing::internal::CaptureStdout();
    // Writing doesn't create missing folders; it fails with a message of its own.
    EXPECT_FALSE(image.writeBMP((dir / "no-such-folder" / "x.bmp").wstring()));
    EXPECT_EQ("CAN'T OPEN FILE!! (writeBMP)\n", ::testing::internal::GetCapturedStdout());
}

// The charts, with the labels recorded where they are drawn.
namespace {

// One drawn text with its position and the size of the image it was drawn on, which shows whether
// that was a single patch's board or the whole canvas.
struct Label {
    std::wstring text;
    int x, y, width, height;
};
// Global because RecordLabel is a free function and has no object to store into. The fixture
// empties it before each test.
std::vector<Label> g_labels;

// Records the text and draws nothing, so label areas stay white and can be checked as such.
bool RecordLabel(CRgbImage& image, const std::wstring& text, int x, int y) {
    g_labels.push_back({text, x, y, image.Width(), image.Height()});
    return true;
}

// The text renderer is static state of CRgbImage, so the fixture puts the previous one back;
// otherwise later tests would keep recording labels instead of drawing them.
class Charts : public ::testing::Test {
protected:
    void SetUp() override {
        g_labels.clear();
        m_previous = CRgbImage::SetTextRenderer(&RecordLabel);
    }
    void TearDown() override { CRgbImage::SetTextRenderer(m_previous); }
    static CRgbImage Gray(int w, int h, int level) {
        CRgbImage image;
        image.whiteBoad(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.SetData(x, y, static_cast<std::uint32_t>(level * 0x010101));
        return image;
    }
    // The colour the library makes of gray 128 with one balance.
    std::uint32_t Balanced(int r, int g, int b, int level = 128) {
        // Only the balance is set, so the result has no density or gradation in it. Charts are
        // compared with what the library itself returns, not with fixed numbers.
        CColorAdjust m;
        m.SetBalance(static_cast<signed char>(r), static_cast<signed char>(g), static_cast<signed char>(b));
        CRgbImage px = Gray(1, 1, level);
        m.ApplyCorrection(&m_binding, px);
        return px.GetData(0, 0);
    }
    CDllGray m_binding{graytest::LibraryPath()};
    CRgbImage::TextRenderer m_previous = nullptr;
};

}  // namespace

TEST_F(Charts, BalanceChart) {
    CColorAdjust m;
    m.SetBalance(1, 1, 1);
    const CRgbImage sample = Gray(40, 20, 128);
    CRgbImage canvas;
    ASSERT_TRUE(canvas.whiteBoad(6 * 40, 3 * 20 + 180));
    ASSERT_TRUE(m.MakeBalancePattern(&m_binding, canvas, sample, 2));
    ASSERT_EQ(13u, g_labels.size());
    // The position in this list is the pattern code used by the setters: 6 is GC, 9 is B, 12 is
    // MR. The dash only separates name and shift, so GC-2 means red -2 and green +2.
    const wchar_t* names[] = {L"N", L"R-2", L"RY-2", L"Y-2", L"YG-2", L"G-2", L"GC-2", L"C-2", L"CB-2", L"B-2", L"BM-2", L"M-2", L"MR-2"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(names[i], g_labels[static_cast<std::size_t>(i)].text);
        // Label positions are relative to the patch's own board, which is the 20-row sample plus
        // 30 rows for the label. Rows of the chart are therefore 50 apart.
        EXPECT_EQ(10, g_labels[static_cast<std::size_t>(i)].x);
        EXPECT_EQ(20, g_labels[static_cast<std::size_t>(i)].y);
        EXPECT_EQ(50, g_labels[static_cast<std::size_t>(i)].height);  // on the board, below the patch
    }
    // GC-2 (column 5, row 1) with balance (-2, 2, 0), not added to the model's (1, 1, 1).
    EXPECT_EQ(Balanced(-2, 2, 0), canvas.GetData(5 * 40 + 3, 50 + 3));
    EXPECT_EQ(Balanced(0, 0, 0), canvas.GetData(3, 3));
    // Row 25 of the board lies below the 20 sample rows.
    EXPECT_EQ(0xFFFFFFu, canvas.GetData(5 * 40 + 3, 50 + 25));  // the label strip
    EXPECT_EQ(V(1, 1, 1), V(m.GetBalanceR(), m.GetBalanceG(), m.GetBalanceB()));
    // The folder must exist first, since writeBMP won't create it.
    fs::create_directories(KV_GRAY_OUTPUT_DIR);
    canvas.writeBMP(fs::path(KV_GRAY_OUTPUT_DIR "/balance_chart_test.bmp").wstring());
}

TEST_F(Charts, DensityChart) {
    CColorAdjust m;
    const int d = 2;
    m.SetDensity(&d);
    const CRgbImage sample = Gray(30, 20, 128);
    CRgbImage canvas;
    ASSERT_TRUE(canvas.whiteBoad(5 * 30, 3 * 20 + 180));
    ASSERT_TRUE(m.MakeDensityPattern(&m_binding, canvas, sample));
    // The neutral patch, then five steps up and five steps down.
    ASSERT_EQ(11u, g_labels.size());
    EXPECT_EQ(L" N", g_labels[0].text);
    EXPECT_EQ(L"D+1", g_labels[1].text);
    EXPECT_EQ(L"D-5", g_labels[10].text);
    EXPECT_EQ(2, m.GetDensity());
    // D+5 at column 4, row 1 is darker than N, D-5 at column 4, row 2 lighter.
    const std::uint32_t n = canvas.GetData(3, 3), dark = canvas.GetData(4 * 30 + 3, 50 + 3), light = canvas.GetData(4 * 30 + 3, 100 + 3);
    // The neutral patch ignores the model's density of 2 and shows the sample unchanged, so the
    // steps are absolute and not added to the model.
    EXPECT_EQ(0x808080u, n);
    EXPECT_LT(dark & 0xFF, 128u);
    EXPECT_GT(light & 0xFF, 128u);
}

TEST_F(Charts, GradationChartGeometry) {
    CColorAdjust m;
    m.SetBalance(1, 1, 1);
    const int gc = 6, shift = 3, l1 = 64, l2 = 128, l3 = 191;
    m.SetGradationFromPatterns(&gc, &shift, &l1, &gc, &shift, &l2, &gc, &shift, &l3);
    // These are copies taken before the chart is made. Drawing must leave the model's gradation
    // and balance as they were, and the comparisons after the call depend on having the old
    // values.
    const auto outR = m.GetOutputLevelsR(), outG = m.GetOutputLevelsG(), outB = m.GetOutputLevelsB();
    CRgbImage canvas;
    ASSERT_TRUE(canvas.whiteBoad(2180, 1100));
    const CRgbImage sample = Gray(120, 150, 64);
    ASSERT_TRUE(m.MakeGradationPattern(&m_binding, canvas, sample, 2, 10));
    EXPECT_EQ(outR, m.GetOutputLevelsR());
    EXPECT_EQ(outG, m.GetOutputLevelsG());
    EXPECT_EQ(outB, m.GetOutputLevelsB());
    EXPECT_EQ(V(1, 1, 1), V(m.GetBalanceR(), m.GetBalanceG(), m.GetBalanceB()));
    ASSERT_EQ(13u, g_labels.size());
    EXPECT_EQ(L"N", g_labels[0].text);
    EXPECT_EQ(L"GC-2", g_labels[6].text);
    EXPECT_EQ(120, g_labels[6].y);

    // The top-left corner of a patch. Columns are 120 apart from x = 10 and rows 150 apart from y
    // = 325, so GC in column 5, row 1 is at 10 + 600 = 610 and 325 + 150 = 475.
    struct Patch {
        int x0, y0;
    };
    // N, MR and GC patches: 120 x 150 each, a 120-row square, then white; the last column white.
    for (const Patch& p : {Patch{10, 325}, Patch{10, 625}, Patch{610, 475}}) {
        // Puts the position into any failure message, for example 6100475 for the patch at (610,
        // 475).
        SCOPED_TRACE(p.x0 * 10000 + p.y0);
        EXPECT_NE(0xFFFFFFu, canvas.GetData(p.x0, p.y0));
        // The last coloured pixel: column 118 of 0 to 119 and row 119 of the square. One step
        // further in either direction is white.
        EXPECT_NE(0xFFFFFFu, canvas.GetData(p.x0 + 118, p.y0 + 119));
        EXPECT_EQ(0xFFFFFFu, canvas.GetData(p.x0 + 119, p.y0));
        EXPECT_EQ(0xFFFFFFu, canvas.GetData(p.x0, p.y0 + 120));
        EXPECT_EQ(0xFFFFFFu, canvas.GetData(p.x0 - 1, p.y0 + 10));  // the canvas, or the white column before
    }
    EXPECT_EQ(0xFFFFFFu, canvas.GetData(10, 324));
    // The N patch is the sample with the model's balance and the identity gradation.
    EXPECT_EQ(Balanced(1, 1, 1, 64), canvas.GetData(10, 325));
    // Here the shift is added to the model's balance, giving (-1, 3, 1), whereas the balance chart
    // uses its shifts alone.
    EXPECT_EQ(Balanced(1 - 2, 1 + 2, 1, 64), canvas.GetData(610, 475));  // GC-2 over the model's balance
}

TEST(GrayMemoryStreamRange, ReadAndSeekRules) {
    const std::uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    IO::Private::MemoryStreamRange r(block, 6);
    std::uint8_t buf[8] = {};
    std::uint32_t read = 99;
    EXPECT_EQ(IO::Private::kStreamOk, r.Read(buf, 4, &read));
    EXPECT_EQ(4u, read);
    // Only two bytes are left, and a short read still counts as success. The next read finds
    // nothing and reports that with its own code and a count of 0.
    EXPECT_EQ(IO::Private::kStreamOk, r.Read(buf, 4, &read));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(5, buf[0]);
    EXPECT_EQ(IO::Private::kStreamNothingRead, r.Read(buf, 4, &read));
    EXPECT_EQ(0u, read);
    std::uint64_t pos = 77;
    EXPECT_EQ(IO::Private::kStreamBadOrigin, r.Seek(0, 3, &pos));
    // A rejected seek leaves the caller's variable alone.
    EXPECT_EQ(77u, pos);
    // Origin 1 counts from the current position and 2 from the end. Targets before the start are
    // refused, and 6 + INT64_MAX would overflow, so the limit has to be tested without doing that
    // addition. The position stays at 6 throughout.
    EXPECT_EQ(IO::Private::kStreamBadSeek, r.Seek(INT64_MIN, 1, &pos));
    EXPECT_EQ(IO::Private::kStreamBadSeek, r.Seek(INT64_MAX, 1, &pos));
    EXPECT_EQ(IO::Private::kStreamBadSeek, r.Seek(INT64_MIN, 2, &pos));
    EXPECT_EQ(6u, r.Position());
    EXPECT_EQ(IO::Private::kStreamOk, r.Seek(-6, 2, &pos));
    EXPECT_EQ(0u, pos);
    // A null block counts as empty whatever size is passed with it.
    IO::Private::MemoryStreamRange empty(nullptr, 100);
    EXPECT_EQ(0u, empty.Size());
    EXPECT_EQ(IO::Private::kStreamNothingRead, empty.Read(buf, 1, &read));
}

TEST(ColorGraphGeometry, CurvePointsGridAndCrosshair) {
    GraphLayout layout;  // orientation 1, x range 256, 16 x 16
    std::vector<float> values(256, 0.5f);
    values[0] = 0.0f;
    values[255] = 1.0f;
    values[10] = 1.7f;
    values[11] = -0.2f;
    const int w = 512, h = 300;
    auto points = CurvePoints(layout, values.data(), 256, w, h);
    ASSERT_EQ(256u, points.size());
    // x is index * width / 256, so the last point is at 510 and not on the right edge at 512.
    EXPECT_EQ(w * 255 / 256, points[255].x);
    EXPECT_EQ(0, points[255].y);
    EXPECT_EQ(h, points[0].y);
    EXPECT_EQ(0, points[10].y);   // 1.7 drawn as 1.0
    EXPECT_EQ(h, points[11].y);   // -0.2 drawn as 0
    EXPECT_EQ(150, points[100].y);
    EXPECT_TRUE(CurvePoints(layout, values.data(), 0, w, h).empty());

    GraphLayout mirrored;
    // Against orientation 1, 2 flips both axes and 3 flips only the horizontal one, so value 1.0
    // is at the bottom for 2 and at the top for 3.
    mirrored.orientation = 2;  // right to left, top-left vertical origin
    points = CurvePoints(mirrored, values.data(), 256, w, h);
    EXPECT_EQ(w, points[0].x);
    EXPECT_EQ(0, points[0].y);
    EXPECT_EQ(h, points[255].y);
    mirrored.orientation = 3;
    points = CurvePoints(mirrored, values.data(), 256, w, h);
    EXPECT_EQ(w * 1 / 256, points[255].x);
    EXPECT_EQ(0, points[255].y);

    // Lines are 16 units apart on a range of 256, which is 32 pixels at width 512. Sixteen lines
    // run from 0 to 480, with none on the right edge.
    const auto xs = VerticalGridX(layout, w);
    ASSERT_EQ(16u, xs.size());
    EXPECT_EQ(0, xs[0]);
    EXPECT_EQ(32, xs[1]);
    const auto ys = HorizontalGridY(layout, h);
    ASSERT_EQ(16u, ys.size());
    EXPECT_EQ(h, ys[0]);
    layout.gridOffset = 8;  // half a step of 16 units
    // The offset is in graph units, not pixels: 8 * 512 / 256 = 16.
    EXPECT_EQ(16, VerticalGridX(layout, w)[0]);

    // In orientation 1 the crosshair is measured from the right and the bottom: 400 - 100 = 300
    // and 200 - 20 = 180. In orientation 0 x counts from the left and is 100.
    const GraphPoint cross = CrosshairPoint(GraphLayout{}, 0.25f, 0.1f, 400, 200);
    EXPECT_EQ(300, cross.x);
    EXPECT_EQ(180, cross.y);
    GraphLayout topLeft;
    topLeft.orientation = 0;
    EXPECT_EQ(100, CrosshairPoint(topLeft, 0.25f, 0.1f, 400, 200).x);
}

TEST(ColorGraphGeometry, RampCurvesThroughTheModel) {
    CColorAdjust m;
    const int density = 10;
    m.SetDensity(&density);
    CDllGray binding(graytest::LibraryPath());
    const auto curves = RampCurves(m, &binding);
    ASSERT_EQ(256u, curves[0].size());
    // The curves divide by 256 and not 255, so white ends just below 1.0. The 108 is what density
    // 10 makes of 128 in ApplyCorrection too.
    EXPECT_FLOAT_EQ(108.0f / 256.0f, curves[0][128]);
    EXPECT_FLOAT_EQ(255.0f / 256.0f, curves[2][255]);
    EXPECT_FLOAT_EQ(0.0f, curves[1][0]);
}
