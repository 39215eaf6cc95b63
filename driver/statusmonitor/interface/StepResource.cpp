#include "driver/statusmonitor/interface/StepResource.h"

namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ReadStepResource(const uint8_t* data, size_t size, StepResource& out) {
    out = StepResource{};
    if (data == nullptr || size < 2) return false;
    const size_t count = Word(data);
    if (count * 8 > size - 2) return false;
    out.pages.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* page = data + 2 + 8 * i;
        out.pages.push_back(StepPage{Word(page), Word(page + 2), Word(page + 4), Word(page + 6)});
    }
    for (size_t at = 2 + 8 * count; at < size && data[at] != 0; ++at) out.title.push_back(static_cast<char>(data[at]));
    return true;
}

StepButtons StepButtonsOf(uint16_t flags) {
    StepButtons b;
    b.nextShown = (flags & 0x2) != 0;
    b.closeAsNext = !b.nextShown && (flags & 0x1) != 0;
    b.backEnabled = (flags & 0x4) != 0;
    b.extraShown = (flags & 0x8) != 0;
    return b;
}
