// Watermark selection and placement: the watermark-list entry copied into the DEVMODE's watermark
// block, its validation against the list, and the placement rectangle from the size, the
// position code and the aspect ratio of the watermark's bitmap.
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
constexpr std::uint32_t kWatermarkResourceType = 16000;
constexpr std::uint32_t kWatermarkResourceBase = 16001;
}  // namespace

void CData::SetWatermarkState(std::uint16_t state) {
    std::uint32_t kind = 0;
    const int index = GetWatermarkIndex();
    if (!GetWatermarkValue06(static_cast<std::uint32_t>(index), &kind)) kind = 0;
    Priv().dwWatermarkFlags = state;
    if (state == 1) Priv().dwWatermarkFlags |= kind == 0 ? 0x2u : kind == 1 ? 0x4u : kind == 2 ? 0x8u : 0x10u;
}

void CData::SelectWatermark(std::int16_t index) {
    SetWatermarkIndexField(static_cast<std::uint16_t>(index));
    // An entry outside the list reads as zeros (dwWatermark928 stays).
    const auto i = static_cast<std::uint32_t>(static_cast<std::uint16_t>(index));
    std::uint8_t block[16] = {};
    std::int32_t word906 = 0, value932 = 0, value934 = 0;
    std::uint32_t state = 0, aspect = 0;
    if (index < 0 || !GetWatermarkValue07A(i, &word906)) word906 = 0;
    if (index < 0 || !GetWatermarkBlock(i, block, sizeof block)) std::memset(block, 0, sizeof block);
    if (index < 0 || !GetWatermarkValue1AA(i, &value932)) value932 = 0;
    if (index < 0 || !GetWatermarkValue07C(i, &state)) state = 0;
    SetWatermarkWord906(static_cast<std::uint16_t>(word906));
    std::memcpy(Priv().abWatermark912, block, sizeof block);
    SetWatermark932(static_cast<std::int16_t>(value932));
    SetWatermarkState(static_cast<std::uint16_t>(state));
    std::uint8_t colour[4] = {};
    if (index >= 0 && GetWatermarkColour(i, colour, sizeof colour))
        SetWatermark928(std::uint32_t(colour[0]) | (std::uint32_t(colour[1]) << 8) | (std::uint32_t(colour[2]) << 16) |
                        (std::uint32_t(colour[3]) << 24));
    if (index < 0 || !GetWatermarkValue1B8(i, &value934)) value934 = 0;
    if (index < 0 || !GetWatermarkAspect(i, &aspect)) aspect = 0;
    SetWatermark934(static_cast<std::int16_t>(value934));
    SetWatermark936(static_cast<std::int16_t>(aspect));
}

void CData::ValidateWatermark() {
    if (!IsWatermarkOn()) return;
    const auto i = static_cast<std::int16_t>(GetWatermarkIndex());
    std::uint32_t n = 0, a = 0, b = 0;
    GetTotalCount(&n);
    GetBuiltInCount(&a);
    GetUserCount(&b);
    // An index at or past the end of the list names no entry: the watermark goes off (i = n was
    // kept on, pointing past the list).
    if (i < 0 || static_cast<std::uint32_t>(i) >= n || static_cast<std::uint32_t>(i) > a + b) {
        SetWatermarkState(0);
        return;
    }
    SelectWatermark(i);
    SetWatermarkState(1);
}

void CData::UpdateWatermarkAspect() {
    const auto index = static_cast<std::uint32_t>(GetWatermarkIndex());
    std::uint32_t kind = 0;
    if (!GetWatermarkValue06(index, &kind)) return;
    std::vector<std::uint8_t> image;
    bool read = false;
    if (kind == 2) {
        Text module;
        read = Flnx().GetUIResModule(module) &&
               engine_.LoadResourceData(module, kWatermarkResourceType, kWatermarkResourceBase + index, image);
    } else {
        char16_t path[260] = {};
        read = GetWatermarkImagePath(index, path, 260) && path[0] && Host().ReadWholeFile(path, image);
    }
    // A bitmap that cannot be read, is no bitmap, or has no aspect ratio (height or width 0)
    // turns the watermark off; the placement then runs with the old ratio.
    const std::uint16_t aspect = read ? static_cast<std::uint16_t>(BitmapAspect(image)) : 0;
    if (aspect == 0) {
        SetWatermarkState(0);
        return;
    }
    SetWatermark936(static_cast<std::int16_t>(aspect));
}

void CData::UpdateWatermarkPlacement() {
    const std::int32_t* doc = GetArea(848);
    const std::int32_t* off = GetArea(856);
    const std::int64_t w = std::int64_t(doc[0]) - off[2] - off[0];
    const std::int64_t h = std::int64_t(doc[1]) - off[3] - off[1];
    const bool landscape = GetOrientation() == 2;
    const std::int64_t x = landscape ? h : w, y = landscape ? w : h;
    UpdateWatermarkAspect();
    const std::int32_t a = GetWatermark936();
    // No printable page or no aspect ratio: a rectangle of zero size at the position.
    if (x <= 0 || y <= 0 || a == 0 || x > 0x7FFFFFFF / 100 || y > 0x7FFFFFFF / 100) {
        SetWatermarkRect(0, 0);
        return;
    }
    const std::int64_t s = std::int64_t(GetWatermark932()) * 100;
    const auto k = static_cast<std::int16_t>((x * 100) / y);
    if (a < k) SetWatermarkRect(static_cast<std::int32_t>(a * ((s * y) / x) / 100), static_cast<std::int32_t>(s));
    else SetWatermarkRect(static_cast<std::int32_t>(s), static_cast<std::int32_t>(((s * x) / y) * 100 / a));
}

void CData::SetWatermarkRect(std::int32_t w, std::int32_t h) {
    std::int32_t r[4] = {};
    std::memcpy(r, Priv().abWatermark912, sizeof r);
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    switch (GetWatermarkWord906()) {
    case 1: left = 0; top = 0; right = w; bottom = h; break;
    case 2: left = (10000 - w) / 2; top = 0; right = 10000 - left; bottom = h; break;
    case 3: left = 10000 - w; top = 0; right = 10000; bottom = h; break;
    case 4: left = 0; top = (10000 - h) / 2; right = w; bottom = 10000 - top; break;
    case 5: left = 10000 - w; top = (10000 - h) / 2; right = 10000; bottom = 10000 - top; break;
    case 6: left = 0; top = 10000 - h; right = w; bottom = 10000; break;
    case 7: left = (10000 - w) / 2; top = 10000 - h; right = 10000 - left; bottom = 10000; break;
    case 8: left = 10000 - w; top = 10000 - h; right = 10000; bottom = 10000; break;
    case 9: {
        const std::int64_t l = r[0] + (std::int64_t(r[2]) - r[0]) / 2 - w / 2;
        const std::int64_t t = r[1] + (std::int64_t(r[3]) - r[1]) / 2 - h / 2;
        left = static_cast<std::int32_t>(l);
        top = static_cast<std::int32_t>(t);
        right = static_cast<std::int32_t>(l + w);
        bottom = static_cast<std::int32_t>(t + h);
        break;
    }
    default: left = (10000 - w) / 2; top = (10000 - h) / 2; right = 10000 - left; bottom = 10000 - top; break;
    }
    const std::int32_t out[4] = {left, top, right, bottom};
    std::memcpy(Priv().abWatermark912, out, sizeof out);
}

}  // namespace kv::driverui
