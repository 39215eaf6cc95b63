#include "driver/statusmonitor/programs/common/ParamBlock.h"

ParamBlock::ParamBlock(uint8_t request) {
    Put32(0, kParamBlockSize);
    Put32(4, kParamBlockHeader);
    Put32(8, kParamBlockDirectory);
    Put32(12, kParamBlockSlot);
    Put32(16, kParamBlockItems);
    Put32(20, 1);
    m_bytes[kParamBlockFlagOffset] = request;
}

void ParamBlock::Put32(size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool ParamBlock::AddItem(size_t slot, const std::u16string& text, uint32_t id) {
    const size_t size = (text.size() + 1) * 2;
    if (slot >= kParamBlockItems || size > kParamBlockSlot) return false;
    const size_t offset = kParamBlockSlotsOffset + slot * kParamBlockSlot;
    for (size_t i = 0; i < text.size(); ++i) {
        m_bytes[offset + 2 * i] = static_cast<uint8_t>(text[i]);
        m_bytes[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    m_bytes[offset + 2 * text.size()] = m_bytes[offset + 2 * text.size() + 1] = 0;
    const size_t entry = kParamBlockHeader + slot * 16;
    Put32(entry, static_cast<uint32_t>(offset));
    Put32(entry + 4, static_cast<uint32_t>(size));
    Put32(entry + 8, id);
    Put32(entry + 12, 0);
    return true;
}

bool ParamBlock::AddItem(size_t slot, const wchar_t* text, uint32_t id) {
    std::u16string units;
    for (const wchar_t* p = text != nullptr ? text : L""; *p != 0; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        if (c >= 0x10000 && c <= 0x10FFFF) {  // native wide text is UTF-32
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return AddItem(slot, units, id);
}

void ParamBlock::AddJobItems(const wchar_t* jobId, const wchar_t* epm, const wchar_t* genuineJobId) {
    AddItem(0, jobId, kParamItemJobId);
    AddItem(1, epm, kParamItemEpm);
    AddItem(2, genuineJobId, kParamItemGenuineJobId);
}
