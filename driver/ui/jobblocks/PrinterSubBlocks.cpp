// The media-option, job-identification and head sub-blocks of the printer parameter block.
#include <algorithm>
#include <cstring>

#include "driver/ui/jobblocks/VeskParam.h"

namespace kv::jobblocks {

// Takes over the block: null comes back, with the block freed, when the model has no media-option
// flags or the media id cannot be converted.
PRTMediaOpt* CVESKParam::lpstPRTMediaOpt(const JobInputs& in, PRTMediaOpt* block) {
    if (!block) return nullptr;
    const JobSettings& s = in.settings;
    const JobModel& m = in.model;
    const std::uint32_t model = m.mediaOptionFlags;
    if (model == 0) {
        m_host.FreeBlock(block);
        return nullptr;
    }
    // The bits start from the model's flags and the settings only clear some, so a bit the model
    // lacks can never appear.
    std::uint32_t bits = model;
    if (!(s.mediaOption[0] & 0x1)) bits &= ~0x8u;
    if (s.duplexKind == 2 || s.duplexKind == 3) {
        if (!s.duplexPrinting || s.paperFlag80000) bits &= ~0x201u;
    }
    const bool override = s.mediaOverride == 1;
    // The override must follow the clearing, because it brings back what the duplex rule removed.
    // With model flags 0x209, mediaOption[0] zero, duplexKind 2 and no duplex printing, the bits
    // fall to 0x201, then to 0, and the override restores 0x201.
    if (override && !s.paperFlag80000) bits |= model & 0x201u;
    const std::int32_t p = override ? s.overridePercent : s.mediaOptionPercent;

    block->version = media_opt_version;
    block->flags = bits;
    // A fixed-point factor in which 1024 stands for no change: 0 percent gives 1024, 10 gives 1126
    // and -50 gives 512.
    block->scale = ((p + 100) * 1024) / 100;
    block->item1 = s.mediaOption[1];
    block->item2 = s.mediaOption[2];
    block->item4 = s.mediaOption[4];
    block->item5 = s.mediaOption[5];
    block->item6 = s.mediaOption6;
    block->item3 = s.mediaOption[3];
    if (m.HasCapability3(0x20) || m.HasCapability3(0x40)) {
        std::vector<std::uint8_t> platen;
        // Bit 1 of the first byte becomes 0 or 1. A failed or empty read gives 0 and does not fall
        // back to the settings' value.
        block->item7 = m_host.ReadRegistryItem(kItemPlatenInfo, &platen) && !platen.empty() ? (platen[0] & 0x2) >> 1 : 0;
    } else {
        block->item7 = s.mediaOption[7];
    }
    if (m.HasCapability3(0x4000)) {
        std::vector<std::uint8_t> rt;
        // Two bytes, low byte first: 0x34, 0x12 gives 0x1234. A shorter item gives 0.
        block->item8 = m_host.ReadRegistryItem(kItemRtInfo, &rt) && rt.size() >= 2
                           ? static_cast<std::uint16_t>(rt[0] | (rt[1] << 8))
                           : 0;
    } else {
        block->item8 = s.mediaOption[8];
    }
    block->item9 = override ? s.overrideItem9 : s.mediaOption[9];

    std::int32_t id = 0;
    const int r = m_host.ConvertID(kZulConvertTypeMedia, kZulIdUnitPrinterDriver, s.dmMediaType, kZulIdUnitFW, &id);
    if (r != kZulNoError) {
        // Check only logs, so the release and the null return below are what end the fill.
        Check(r == kHostNoModule ? "hModule != NULL" : r == kHostNoFunction ? "fncConvertID != NULL" : "nRet == ZULERROR_NO_ERROR");
        m_host.Log(0, "CVESKParam::lpstPRTMediaOpt", "Error @ convert  printer media id.");
        m_host.FreeBlock(block);
        return nullptr;
    }
    block->mediaId = id;
    return block;
}

// Needs a bound of at least 2, as the lead-byte test reads index bound - 2. The bound counts the
// terminator, so 63 allows 62 bytes.
std::string CVESKParam::TakeText(const std::wstring& text, std::size_t bound, std::int32_t* length) {
    // A job text is read for at most 260 characters.
    std::string ansi = m_host.ToAnsi(text.substr(0, 260));
    if (ansi.size() > bound - 1) ansi.resize(bound - 1);
    // Cutting at an embedded zero keeps the reported length equal to what a reader of the C string
    // sees.
    const std::size_t zero = ansi.find('\0');
    if (zero != std::string::npos) ansi.resize(zero);
    // A double-byte character cut at the bound loses its lead byte, and the length counts what stays.
    if (ansi.size() == bound - 1 && m_host.IsLeadByte(static_cast<std::uint8_t>(ansi[bound - 2]))) ansi.resize(bound - 2);
    *length = static_cast<std::int32_t>(ansi.size());
    return ansi;
}

PRTJobIdent* CVESKParam::lpstPRTJobIdent(const JobInputs& in, PRTJobIdent* block) {
    if (!block) return nullptr;
    // All three buffers are required. ReleaseJobIdent frees whichever exist along with the record.
    if (!in.model.HasCapability(0x4000) || !block->codes || !block->userText || !block->documentText) {
        ReleaseJobIdent(block);
        return nullptr;
    }
    block->version = job_ident_version;
    auto* codes = const_cast<std::uint8_t*>(block->codes);
    std::int32_t count = 0;
    // The codes are packed without gaps: mask 0x5 stores entries 0 and 2 at positions 0 and 1 with
    // a count of 2. The buffer must hold 16 bytes, one for each possible bit.
    for (int j = 0; j < 16; ++j)
        if (in.model.variantMask & (1u << j)) codes[count++] = in.model.variantId[j];
    block->codeCount = count;
    const auto put = [&](const std::wstring& text, std::size_t bound, const char* buffer, std::int32_t* length) {
        *length = 0;
        // An empty text gives length 0 and leaves the buffer unwritten.
        if (text.empty()) return;
        const std::string taken = TakeText(text, bound, length);
        std::memcpy(const_cast<char*>(buffer), taken.c_str(), taken.size() + 1);
    };
    put(in.job.userText, 63, block->userText, &block->userLength);
    put(in.job.documentText, 127, block->documentText, &block->documentLength);
    return block;
}

// A null result means the block was released, but an unreadable or unfitting registry record does
// not cause that: the block is still returned, with its data left as allocated.
PRTHeadInfo* CVESKParam::lpstPRTHeadInfo(const JobInputs& in, PRTHeadInfo* block) {
    constexpr const char kFn[] = "CVESKParam::lpstPRTHeadInfo";
    if (!block) return nullptr;
    const std::int32_t n = in.model.printerIdLength;
    if (n <= 0 || !(in.model.modelFlags2 & 0x2) || !block->data) {
        ReleaseHeadInfo(block);
        return nullptr;
    }
    if (n > 7) {
        // The record and the buffer hold 8 bytes: a longer ID has no place.
        m_host.Log(1, kFn, "Printer ID longer than the head record.");
        ReleaseHeadInfo(block);
        return nullptr;
    }
    block->version = head_info_version;
    std::vector<std::uint8_t> record;
    // The record is a length byte followed by the ID, so n + 1 bytes are needed and the first must
    // equal n. An ID of 7 fills all 8 bytes.
    if (m_host.ReadRegistryItem(kItemPrinterId, &record) && record.size() >= static_cast<std::size_t>(n) + 1 &&
        record[0] == n) {
        std::memcpy(const_cast<std::uint8_t*>(block->data), record.data(), static_cast<std::size_t>(n) + 1);
        m_host.Log(3, kFn, "Set head info.");
    } else {
        m_host.Log(3, kFn, "Can't set head info.");
    }
    return block;
}

}  // namespace kv::jobblocks
