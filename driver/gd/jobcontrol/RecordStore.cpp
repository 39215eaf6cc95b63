/*
 * Turns record offsets into addresses, either inside a chain of segment files or inside one memory
 * block, both laid out as a page header followed by record data. Open walks the chain once,
 * mapping each segment just long enough to read the next name from its header, and lists the
 * segments for later reads to map again on demand. RecordAt unmaps the segments it passes, so
 * reading forward keeps few views alive unless the job keeps them all. Failed opens and mappings
 * are also noted in the job's error word.
 */
#include "driver/gd/jobcontrol/RecordStore.h"

#include <algorithm>
#include <limits>
#include <set>

#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Segment names compare as the file system does: without regard to ASCII case.
std::u16string Folded(const std::u16string& name)
{
    std::u16string f = name;
    for (char16_t& c : f)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return f;
}

std::size_t Clamped(std::uint64_t v)
{
    // Where size_t is narrower than 64 bits, a huge count stays at the largest value instead of
    // wrapping to a small one.
    return v > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                        : static_cast<std::size_t>(v);
}

}  // namespace

bool IsBareSegmentName(const std::u16string& name)
{
    if (name.empty() || name.size() >= CRecordStore::kMaxBareName || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c < 0x20 || IsSeparator(c) || c == u':') return false;
    return true;
}

CRecordStore::~CRecordStore() { Release(); }

void CRecordStore::Release()
{
    // m_files is touched only for listed segments, so a store used in memory mode alone may have a
    // null one, as in JcPassRecords::Execute.
    for (RecordSegment& s : m_segments) m_files->Close(&s);
    m_segments.clear();
}

int CRecordStore::Open(const std::u16string& path)
{
    if (path.size() >= kMaxPath) return 0;
    // The folder part and the bare name (file name and extension) of the first segment.
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1]) && path[cut - 1] != u':') --cut;
    // The separator stays with the folder, so folder + name is a full path: "D:\jobs\p1.seg" gives
    // "D:\jobs\" and "p1.seg".
    const std::u16string folder = path.substr(0, cut), first = path.substr(cut);
    if (!IsBareSegmentName(first)) return 0;
    m_memory = 0;
    std::set<std::u16string> seen{Folded(first)};
    std::u16string name = first;
    const bool preview = m_job->Preview();
    for (;;) {
        const std::u16string full = folder + name;
        if (full.size() >= kMaxPath) return 0;   // does not fit: no error bit
        RecordSegment s;
        std::uint64_t fileSize = 0;
        if (!m_files->Open(full, &s, &fileSize)) {
            m_job->m_dwErrorFlags |= kErrorOpenSegment;
            return 0;
        }
        if (!m_files->CreateMapping(&s, preview) || m_files->MapView(&s, preview) == nullptr) {
            m_job->m_dwErrorFlags |= kErrorMapping;
            m_files->Close(&s);
            return 0;
        }
        if (fileSize < kPageHeaderSize) {   // not a segment
            m_files->Close(&s);
            return 0;
        }
        // The size check above keeps this from wrapping; a file of just the header gives 0, and
        // RecordAt steps over such a segment.
        s.dataSize = fileSize - kPageHeaderSize;
        std::u16string next;
        const bool named = HeaderNextSegment(s.view, &next);
        m_files->UnmapView(&s);
        // From here the list owns the handles, so the failure returns below leave the closing to
        // Release.
        m_segments.push_back(s);
        if (!named) return 0;
        if (next.empty()) return 1;   // the chain is complete
        if (!IsBareSegmentName(next) || !seen.insert(Folded(next)).second || m_segments.size() >= kMaxSegments)
            return 0;
        name = next;
    }
}

void CRecordStore::SetMemory(std::uint8_t* block, std::uint32_t dataSize)
{
    m_memory = 1;
    m_block = block;
    m_blockDataSize = block != nullptr ? dataSize : 0;
}

bool CRecordStore::MapSegment(RecordSegment* s)
{
    if (s->view != nullptr) return true;
    if (m_files->MapView(s, m_job->Preview()) != nullptr) return true;
    m_job->m_dwErrorFlags |= kErrorMapping;
    return false;
}

// With data sizes 1000 and 500, offset 1200 skips the first segment and lands 200 bytes into the
// second's data, with 300 available. Unless views are kept, that read also ends the addresses
// handed out earlier for the first segment.
std::uint8_t* CRecordStore::RecordAt(std::uint64_t offset, std::size_t* available)
{
    if (available != nullptr) *available = 0;
    if (m_memory) {
        if (m_block == nullptr || offset >= m_blockDataSize) return nullptr;
        if (available != nullptr) *available = Clamped(m_blockDataSize - offset);
        return m_block + kPageHeaderSize + offset;
    }
    const bool keep = m_job->KeepsSegmentsMapped();
    std::uint64_t start = 0;
    for (RecordSegment& s : m_segments) {
        const std::uint64_t end = start + s.dataSize;
        if (end <= offset) {   // wholly before the offset: the reader has moved past it
            if (s.view != nullptr && !keep) m_files->UnmapView(&s);
            start = end;
            continue;
        }
        if (!MapSegment(&s)) return nullptr;
        if (available != nullptr) *available = Clamped(end - offset);
        return s.view + kPageHeaderSize + (offset - start);
    }
    return nullptr;
}

std::uint8_t* CRecordStore::Header()
{
    if (m_memory) return m_block;
    if (m_segments.empty()) return nullptr;
    RecordSegment& s = m_segments.front();
    // Going back to the front drops the other views first, so addresses into them are no longer
    // valid after this call.
    if (s.view == nullptr && !m_job->KeepsSegmentsMapped()) UnmapAll();
    return MapSegment(&s) ? s.view : nullptr;
}

std::uint8_t* CRecordStore::EndRecord()
{
    if (m_memory) return m_block != nullptr && m_blockDataSize >= 4 ? m_block + kPageHeaderSize + m_blockDataSize - 4 : nullptr;
    if (m_segments.empty()) return nullptr;
    RecordSegment& s = m_segments.back();
    if (s.dataSize < 4) return nullptr;
    if (s.view == nullptr && !m_job->KeepsSegmentsMapped()) UnmapAll();
    return MapSegment(&s) ? s.view + kPageHeaderSize + s.dataSize - 4 : nullptr;
}

int CRecordStore::UnmapAll()
{
    if (m_segments.empty()) return 0;
    for (RecordSegment& s : m_segments)
        if (s.view != nullptr) m_files->UnmapView(&s);
    return 1;
}

std::uint64_t CRecordStore::RecordSize() const
{
    if (m_memory) return m_blockDataSize;
    std::uint64_t sum = 0;
    for (const RecordSegment& s : m_segments) sum += s.dataSize;
    return sum;
}

}  // namespace kv::jobcontrol
