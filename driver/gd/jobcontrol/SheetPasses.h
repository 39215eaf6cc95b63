// Records the job builds itself: the sheet passes (frames, overlap marks, cutting guides, cut
// lines, the target mark, the blanking of the roll margin and the cutter reserve) and the page
// area are made as records of the recorded-page format in memory and executed one by one
// through record objects of their kinds, exactly like recorded drawing. JcPassRecords is that
// memory; the passes themselves are CJobPage's members (JobPage.h). Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "driver/gd/jobcontrol/RecordObjects.h"

namespace kv::jobcontrol {

// The memory a job's pass records are built and drawn in, kept from band to band: a buffer for
// each pass being built at one time (a pass may be built while an outer one waits, as the
// decorations inside CJobPage::DrawPasses are). The first band grows the buffers; a later band
// builds in the same ones and allocates nothing.
class JcPassMemory {
public:
    static constexpr std::size_t kDepth = 4;
    static constexpr std::size_t kPassRoom = 4096;   // bytes each buffer holds from its first use
    JcPassMemory() = default;
    JcPassMemory(const JcPassMemory&) = delete;
    JcPassMemory& operator=(const JcPassMemory&) = delete;

private:
    friend class JcPassRecords;
    std::vector<std::uint8_t> m_buffers[kDepth];
    std::size_t m_inUse = 0;
};

class JcPassRecords {
public:
    // Records in memory of their own, or in a buffer of the job's pass memory while this object
    // lives (memory of its own when every buffer is in use).
    JcPassRecords();
    explicit JcPassRecords(JcPassMemory& memory);
    ~JcPassRecords();
    JcPassRecords(const JcPassRecords&) = delete;
    JcPassRecords& operator=(const JcPassRecords&) = delete;

    // Mix record: foreground and background mix 13 (copy).
    JcPassRecords& Mix();
    // Brush record: solid, in `colour` (0x00BBGGRR).
    JcPassRecords& SolidBrush(std::uint32_t colour);
    // Pen record: style byte and the byte behind it, width, first and second colour; a dash
    // list for the user-dashed style (7).
    JcPassRecords& Pen(std::uint8_t style, std::uint8_t next, std::uint16_t width, std::uint32_t first,
                       std::uint32_t second, std::initializer_list<std::uint32_t> dashes = {});
    JcPassRecords& PathBegin();                    // flag byte 0x80: no bounds
    JcPassRecords& PathEnd(std::uint8_t flags);    // 4 stroked, 8 filled
    // Path-segment record: flag byte (bit 7: 32-bit points, else 16-bit), kind, points as x, y.
    JcPassRecords& Segment(std::uint8_t flags, std::uint16_t kind, std::initializer_list<std::int32_t> xy);
    // Clip-area record (0x51, flags 0x81) with the rectangle.
    JcPassRecords& Clip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    // Executes the records in order through record objects of their kinds, each drawn in slot 1
    // (clip-area records with `clipArgument`), then empties the memory. The objects are made one
    // at a time in a room on the stack (JcRecordRoom), not on the heap. Results are not looked
    // at; the count of records drawn with result 1 is returned.
    std::uint32_t Execute(JcRecordContext* context, JcDrawEntries& out, std::int32_t clipArgument = 0);

    // The records built so far.
    struct View {
        const std::uint8_t* bytes;
        std::size_t count;
        const std::uint8_t* data() const { return bytes; }
        std::size_t size() const { return count; }
    };
    View Bytes() const;

private:
    void U8(std::uint8_t v) { m_bytes->push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void Colour(std::uint32_t c);

    // The records behind an empty page header, as a store in memory mode reads them.
    std::vector<std::uint8_t> m_own;
    std::vector<std::uint8_t>* m_bytes = &m_own;
    JcPassMemory* m_memory = nullptr;
};

}  // namespace kv::jobcontrol
