#include "driver/gd/jobcontrol/PreviewAnalysis.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv::jobcontrol {

namespace {

constexpr char16_t kSignature[] = u"NordaPrintDriver";
constexpr std::uint32_t kSettingTileTurn = 0x1000;

std::uint16_t Turned(std::uint16_t o) { return o == 1 ? 2 : o == 2 ? 1 : o; }

}  // namespace

std::vector<std::uint8_t> JcAnalysisSignature()
{
    std::vector<std::uint8_t> out(kAnalysisHeader);
    std::memcpy(out.data(), kSignature, kAnalysisHeader);
    return out;
}

std::optional<std::vector<std::uint8_t>> JcAnalysisEntry(std::int32_t page, bool blank, const std::u16string& name)
{
    if (name.size() > 31) return std::nullopt;
    std::vector<std::uint8_t> out(kAnalysisEntry, 0);
    const std::int32_t b = blank ? 1 : 0;
    std::memcpy(out.data(), &page, 4);
    std::memcpy(out.data() + 4, &b, 4);
    std::memcpy(out.data() + 8, name.data(), 2 * name.size());
    return out;
}

std::uint64_t JcAnalysisEntryCount(std::uint64_t size)
{
    return size > kAnalysisHeader ? (size - kAnalysisHeader) / kAnalysisEntry : 0;
}

std::optional<JcAnalysisEntryView> JcReadAnalysisEntry(const std::uint8_t* file, std::uint64_t size, std::uint64_t index)
{
    if (file == nullptr || size < kAnalysisHeader || std::memcmp(file, kSignature, kAnalysisHeader) != 0) return std::nullopt;
    if (index >= JcAnalysisEntryCount(size)) return std::nullopt;
    const std::uint8_t* e = file + kAnalysisHeader + index * kAnalysisEntry;
    JcAnalysisEntryView v;
    std::int32_t blank = 0;
    std::memcpy(&v.page, e, 4);
    std::memcpy(&blank, e + 4, 4);
    v.blank = blank == 1;
    for (std::size_t i = 0; i < 32; ++i) {
        char16_t c;
        std::memcpy(&c, e + 8 + 2 * i, 2);
        if (c == 0) break;
        v.name.push_back(c);
    }
    return v;
}

bool JcIsBareFileName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    if (name.find(u"..") != std::u16string::npos) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'\\' || c == u'/' || c == u':' || c < 0x20; });
}

std::u16string JcHeaderJobDataName(const std::uint8_t* header)
{
    std::u16string name;
    for (std::size_t i = 0; i < 32; ++i) {
        char16_t c;
        std::memcpy(&c, header + kHeaderJobDataName + 2 * i, 2);
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

bool JcReadJobData(const std::uint8_t* file, std::uint64_t size, std::uint32_t devmodeLength, JCJobBlock* block,
                   std::vector<std::uint8_t>* devmode)
{
    if (file == nullptr || size < kJobDataDevmodeAt) return false;
    // The DEVMODE lies within the file, and its own sizes say the same length.
    if (kJobDataDevmodeAt + std::uint64_t{devmodeLength} > size || devmodeLength < 72) return false;
    const std::uint8_t* dm = file + kJobDataDevmodeAt;
    std::uint16_t dmSize = 0, dmExtra = 0;
    std::memcpy(&dmSize, dm + 68, 2);
    std::memcpy(&dmExtra, dm + 70, 2);
    if (std::uint32_t{dmSize} + dmExtra != devmodeLength) return false;
    static_assert(kJobDataDevmodeAt - kJobDataBlockAt == sizeof(JCJobBlock));
    std::memcpy(block, file + kJobDataBlockAt, sizeof(JCJobBlock));
    devmode->assign(dm, dm + devmodeLength);
    return true;
}

void JcApplyPreviewLayout(CJobCon* job, JcPreviewLayout* layout)
{
    JCJobBlock& b = job->m_block;
    layout->pagesPerSheet = (b.m_wLayoutKind == 1 || b.m_wLayoutKind == 2) ? 2 : b.m_wLayoutKind == 3 ? 4 : 1;
    switch (b.m_wPosterKind) {
    case -4: job->m_nPosterTiles = 2; break;
    case -3: job->m_nPosterTiles = 16; break;
    case -2: job->m_nPosterTiles = 9; break;
    case -1: job->m_nPosterTiles = 4; break;
    default: job->m_nPosterTiles = 1; break;
    }
    if (layout->pagesPerSheet == 2) std::swap(b.m_nPrintWidth, b.m_nPrintHeight);
    layout->orientation = static_cast<std::uint16_t>(b.m_wOrientation);
    if ((b.m_wLayoutFlags & kLayoutSeveral) && b.m_wLayoutKind != 3)
        b.m_wOrientation = static_cast<std::int16_t>(Turned(static_cast<std::uint16_t>(b.m_wOrientation)));
    std::int32_t* m = layout->margins;
    if (job->m_nPosterTiles == 2) {
        const std::int32_t l = m[0], t = m[1], r = m[2], bt = m[3];
        if (layout->orientation == 1) {
            layout->orientation = 2;
            if (b.m_dwSettingFlags & kSettingTileTurn) b.m_wOrientation = 2;
            if (b.m_wLayoutFlags & kLayoutTurn) m[0] = bt, m[1] = r, m[2] = t, m[3] = l;
            else m[0] = t, m[1] = r, m[2] = bt, m[3] = l;
        } else {
            layout->orientation = 1;
            if (b.m_dwSettingFlags & kSettingTileTurn) b.m_wOrientation = 1;
            m[0] = bt, m[1] = l, m[2] = t, m[3] = r;
        }
        std::swap(b.m_nPrintWidth, b.m_nPrintHeight);
    }
    if (b.m_wLayoutFlags & kLayoutTurn)
        b.m_wOrientation = static_cast<std::int16_t>(Turned(static_cast<std::uint16_t>(b.m_wOrientation)));
}

}  // namespace kv::jobcontrol
