// Watermark selection, validation and placement on the KV470 model with built-in watermarks of
// the resource texts: the rectangle by position code, the size and aspect shares, an unusable
// bitmap turning the watermark off, and indices outside the list.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

const Text kRes = kDriverFolder + u"Taviskres32.dll";

class WatermarkPlacement : public EngineTest {
protected:
    void SetUp() override {
        // Two built-in text watermarks; the watermark module draws 400 x 200 images.
        w.model.strings[{kRes, 16090}] = u"2";
        w.model.strings[{kRes, 16091}] = u"RB";
        for (std::uint32_t i = 0; i < 2; ++i) {
            w.model.strings[{kRes, 16020 + i}] = u"TEXT" + Text(1, char16_t(u'0' + i));
            w.model.strings[{kRes, 16100 + i}] = u"Name " + Text(1, char16_t(u'0' + i));
            w.model.strings[{kRes, 16120 + i}] = u"WM" + Text(1, char16_t(u'0' + i)) + u".BMP";
        }
        w.model.imageWidth = 400;
        w.model.imageHeight = 200;
        data = w.Make();
        ASSERT_TRUE(data);
        // A square printable page.
        D().szArea848[0] = D().szArea848[1] = 1000;
        std::memset(D().rcArea856, 0, sizeof D().rcArea856);
    }
    // Replaces the image of watermark 0 by a bitmap header of width x height.
    void PutImage(std::int32_t width, std::int32_t height) {
        char16_t path[260] = {};
        ASSERT_EQ(data->GetWatermarkImagePath(0, path, 260), 1);
        std::vector<std::uint8_t> bmp(54, 0);
        bmp[0] = 'B';
        bmp[1] = 'M';
        modeldata::StoreU32(&bmp[14], 40);
        modeldata::StoreU32(&bmp[18], static_cast<std::uint32_t>(width));
        modeldata::StoreU32(&bmp[22], static_cast<std::uint32_t>(height));
        w.model.files[path] = bmp;
    }
    std::vector<std::int32_t> Rect() {
        std::int32_t r[4];
        std::memcpy(r, D().abWatermark912, sizeof r);
        return {r[0], r[1], r[2], r[3]};
    }
};

TEST_F(WatermarkPlacement, RectangleByPositionCode) {
    struct Case { std::uint16_t code; std::vector<std::int32_t> rect; };
    const Case cases[] = {
        {1, {0, 0, 5000, 2500}},       {2, {2500, 0, 7500, 2500}},     {3, {5000, 0, 10000, 2500}},
        {4, {0, 3750, 5000, 6250}},    {5, {5000, 3750, 10000, 6250}}, {6, {0, 7500, 5000, 10000}},
        {7, {2500, 7500, 7500, 10000}}, {8, {5000, 7500, 10000, 10000}}, {0, {2500, 3750, 7500, 6250}},
        {42, {2500, 3750, 7500, 6250}},
    };
    for (const Case& c : cases) {
        D().wWatermarkWord906 = c.code;
        data->SetWatermarkRect(5000, 2500);
        EXPECT_EQ(Rect(), c.rect) << "code " << c.code;
    }
    // Code 9 keeps the centre of the current rectangle.
    const std::int32_t current[4] = {1000, 1000, 3000, 2000};
    std::memcpy(D().abWatermark912, current, sizeof current);
    D().wWatermarkWord906 = 9;
    data->SetWatermarkRect(1000, 500);
    EXPECT_EQ(Rect(), (std::vector<std::int32_t>{1500, 1250, 2500, 1750}));
}

TEST_F(WatermarkPlacement, SizeAndAspectGiveTheShares) {
    data->SelectWatermark(0);
    ASSERT_EQ(data->IsWatermarkOn(), 1) << "a built-in watermark is on when selected";
    EXPECT_EQ(D().wWatermark932, 50);
    D().wWatermarkWord906 = 1;
    data->UpdateWatermarkPlacement();
    EXPECT_EQ(D().wWatermark936, 200) << "the 400 x 200 image";
    EXPECT_EQ(Rect(), (std::vector<std::int32_t>{0, 0, 5000, 2500}));
    // A tall image: aspect 50.
    ASSERT_NO_FATAL_FAILURE(PutImage(100, -200));  // top-down: the same aspect as bottom-up
    data->UpdateWatermarkPlacement();
    EXPECT_EQ(D().wWatermark936, 50);
    EXPECT_EQ(Rect(), (std::vector<std::int32_t>{0, 0, 2500, 5000}));
}

TEST_F(WatermarkPlacement, ZeroPageOrUnusableBitmap) {
    data->SelectWatermark(0);
    D().wWatermarkWord906 = 2;
    D().szArea848[0] = 0;
    data->UpdateWatermarkPlacement();
    EXPECT_EQ(Rect(), (std::vector<std::int32_t>{5000, 0, 5000, 0})) << "a zero printable width";
    EXPECT_EQ(data->IsWatermarkOn(), 1);
    // A bitmap of height 0 has no aspect ratio: the watermark goes off, the old ratio stays.
    D().szArea848[0] = 1000;
    ASSERT_NO_FATAL_FAILURE(PutImage(400, 0));
    const std::int16_t before = D().wWatermark936;
    data->UpdateWatermarkPlacement();
    EXPECT_EQ(data->IsWatermarkOn(), 0);
    EXPECT_EQ(D().wWatermark936, before);
}

TEST_F(WatermarkPlacement, ValidationAgainstTheList) {
    data->ValidateWatermark();
    EXPECT_EQ(data->IsWatermarkOn(), 0) << "off stays off";
    struct Case { std::int16_t index; int on; };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{-1, 0}, Case{7, 0}}) {
        data->SelectWatermark(0);
        D().wWatermarkIndex = static_cast<std::uint16_t>(c.index);
        data->ValidateWatermark();
        EXPECT_EQ(data->IsWatermarkOn(), c.on) << "index " << c.index << " of 2 entries";
        if (c.on) EXPECT_EQ(D().dwWatermarkFlags, 0x11u) << "on, kind bit of a text watermark (kind 3)";
        else EXPECT_EQ(D().dwWatermarkFlags, 0u) << "every kind bit cleared as well";
    }
    data->SelectWatermark(5);
    EXPECT_EQ(D().dwWatermarkFlags, 0u) << "an entry outside the list reads as zeros";
    EXPECT_EQ(D().wWatermark932, 0);
}

}  // namespace
}  // namespace kv::driverui::test
