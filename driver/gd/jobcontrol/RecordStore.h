// CRecordStore: random access by record offset to one recorded page, either a chain of segment
// files (each with its 748-byte page header, the next one named at header offset 32) or one
// block of memory laid out like a single segment. One file mapping per segment; a segment's view
// is mapped only while its records are read, unless the job keeps every view.
//
// The chain logic is plain C++ over SegmentFiles, whose Windows form maps real files
// (RecordStoreFiles.h); tests give it files in memory. Recorded pages come from outside the
// module, so the store differs from a blind walk in three ways: a next-segment name must be a
// bare file name (no folder, drive or ".."), the chain may not name a segment twice and holds at
// most kMaxSegments segments, and every address it hands out comes with the bytes readable
// behind it (to the end of its segment), which the record readers stay within.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/JobWords.h"

namespace kv::jobcontrol {

// One segment of the chain: data size (file size - 748), its handles and its view (null while
// unmapped).
struct RecordSegment {
    std::uint64_t dataSize = 0;
    void* file = nullptr;
    void* mapping = nullptr;
    std::uint8_t* view = nullptr;
};

// The file operations of the store.
class SegmentFiles {
public:
    virtual ~SegmentFiles() = default;
    // Opens `path` for reading and writing (shared, existing files only) and gives its size;
    // false when it cannot be opened.
    virtual bool Open(const std::u16string& path, RecordSegment* segment, std::uint64_t* fileSize) = 0;
    // A mapping of the whole file: copy-on-write or read-write. False when it cannot be made.
    virtual bool CreateMapping(RecordSegment* segment, bool copyOnWrite) = 0;
    // A view of the whole file, null when it cannot be made.
    virtual std::uint8_t* MapView(RecordSegment* segment, bool copyOnWrite) = 0;
    virtual void UnmapView(RecordSegment* segment) = 0;
    // Closes the mapping and the file (the view is unmapped first).
    virtual void Close(RecordSegment* segment) = 0;
};

class CRecordStore {
public:
    static constexpr std::size_t kMaxPath = 260;       // characters, terminating zero included
    static constexpr std::size_t kMaxBareName = 32;    // characters, terminating zero included
    static constexpr std::size_t kMaxSegments = 4096;

    CRecordStore(JcJobWords* job, SegmentFiles* files) : m_job(job), m_files(files) {}
    ~CRecordStore();
    CRecordStore(const CRecordStore&) = delete;
    CRecordStore& operator=(const CRecordStore&) = delete;

    // Opens the chain that starts at `path` (at most 259 characters). 1 or 0; segments opened
    // before a failure stay listed until destruction.
    int Open(const std::u16string& path);
    // Memory mode: the page block (header first) and its record size (block size - 748).
    void SetMemory(std::uint8_t* block, std::uint32_t dataSize);

    // The address of the record byte at `offset`, null at or beyond the record size or when a
    // view cannot be made; `available` (if given) receives the bytes readable from there to the
    // end of its segment.
    std::uint8_t* RecordAt(std::uint64_t offset, std::size_t* available = nullptr);
    // The first segment's page header (memory mode: the block), null when there is none.
    std::uint8_t* Header();
    // The page-end record: the last 4 bytes of the last segment's data, null when there is none.
    std::uint8_t* EndRecord();
    // Unmaps every view: 0 when no segment is listed, else 1.
    int UnmapAll();

    // The record size: the block's data size, or the sum of the segments' data sizes.
    std::uint64_t RecordSize() const;
    bool MemoryMode() const { return m_memory != 0; }
    std::size_t SegmentCount() const { return m_segments.size(); }
    const RecordSegment& Segment(std::size_t i) const { return m_segments[i]; }

private:
    bool MapSegment(RecordSegment* s);
    void Release();

    JcJobWords* m_job;
    SegmentFiles* m_files;
    std::vector<RecordSegment> m_segments;
    std::int32_t m_memory = 0;
    std::uint8_t* m_block = nullptr;
    std::uint32_t m_blockDataSize = 0;
};

// True for a name a segment chain may use: not empty, at most 31 characters, no folder or drive
// separator, no control characters, not "." or "..".
bool IsBareSegmentName(const std::u16string& name);

}  // namespace kv::jobcontrol
