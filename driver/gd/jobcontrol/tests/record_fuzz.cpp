// Recorded pages from outside: any bytes as a page's record stream, walked record by record with
// the bounded measurer (with the path-segment bounds) and through the record dispatcher (every
// object prepared and group-tested, with and without the scan flag), and as a chain of up to
// four segment files whose headers name each other, opened and read through the record store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/RecordStore.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

using namespace kv::jobcontrol;

namespace {

// Walks the records of a store from offset 0, as the page build does.
void Walk(CRecordStore* store, JcJobWords* words)
{
    std::uint64_t offset = 0;
    const std::uint64_t size = store->RecordSize();
    for (int n = 0; n < 100000 && offset < size; ++n) {
        std::size_t available = 0;
        const std::uint8_t* r = store->RecordAt(offset, &available);
        if (r == nullptr) return;
        const RecordMeasure m = MeasureRecord(r, available);
        if (m.status != MeasureStatus::Ok || m.length == 0) return;
        if (r[0] == kRecPathSegment) {
            std::uint64_t bytes = 0;
            RecordRect bounds;
            PathSegmentData(r, available, &bytes, &bounds);
        }
        volatile std::uint8_t last = r[m.length - 1];   // the whole record is readable
        (void)last;
        offset += m.length;
    }
    // The same page through the dispatcher.
    JcRecordContext context;
    context.words = words;
    context.pageWidth = 2000, context.pageHeight = 3000, context.drawableWidth = 1900, context.drawableHeight = 2900;
    context.target = {0, 0, 1900, 2900};
    CCachedObjectTable table;
    table.m_nCapacity = 16;
    table.m_entries.resize(16);
    context.objectTable = &table;
    context.cacheMaxWidth = context.cacheMaxHeight = 248;
    CRecordStore* slot = store;
    offset = 0;
    for (int n = 0; n < 100000 && offset < size; ++n) {
        std::unique_ptr<CRecord> o = CreateRecord(&context, &slot, offset);
        if (o == nullptr || o->Length() == 0) break;
        o->Prepare();
        o->GroupTest();
        if (context.pendingPathBegin == o.get()) context.pendingPathBegin = nullptr;   // the object goes now
        offset += o->Length();
    }
    if (const std::uint8_t* end = store->EndRecord()) {
        volatile std::uint8_t flags = end[1];
        (void)flags;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    // Memory mode: the bytes after the first are a page block without header room; give them one.
    std::vector<std::uint8_t> block(kPageHeaderSize);
    block.insert(block.end(), data + 1, data + size);
    kv::jobcontrol::testing::MemorySegmentFiles files;
    JcJobWords job;
    job.m_dwRunFlags = (data[0] & 1) ? kRunPreview : 0;
    job.m_dwSecondFlags = (data[0] & 2) ? kSecondKeepMapped : 0;
    job.m_dwErrorFlags = (data[0] & 0x40) ? kErrorScan : 0;
    {
        CRecordStore store(&job, &files);
        store.SetMemory(block.data(), static_cast<std::uint32_t>(size - 1));
        Walk(&store, &job);
    }
    // File mode: the bytes split into up to four files; each file is named by one byte of the
    // selector and the headers' next names are whatever the bytes hold.
    const std::size_t parts = 1 + (data[0] >> 2) % 4;
    const std::size_t chunk = (size - 1) / parts + 1;
    for (std::size_t k = 0; k < parts; ++k) {
        const std::size_t from = 1 + k * chunk;
        if (from > size) break;
        const std::size_t to = std::min(size, from + chunk);
        std::vector<std::uint8_t> file(data + from, data + to);
        if (file.size() < kPageHeaderSize + 8 && k % 2 == 0) file.resize(kPageHeaderSize + 8);
        files.files[u"C:\\spool\\" + std::u16string(1, static_cast<char16_t>(u'a' + k))] = file;
    }
    CRecordStore store(&job, &files);
    store.Open(u"C:\\spool\\a");
    Walk(&store, &job);
    store.Header();
    store.UnmapAll();
    return 0;
}
