// The words of the job context that the record store, the record objects and the output writer
// read and write: the run flags, the second flag word and the error word. The job context holds
// one of these; plain C++ so the cores that use it build natively too.
#pragma once

#include <cstdint>

namespace kv::jobcontrol {

// Run flags.
constexpr std::uint32_t kRunColorPage = 0x1;              // clear: compound and cached records add 0x48000
constexpr std::uint32_t kRunWatermark = 0x200;            // set/cleared by header field 100
constexpr std::uint32_t kRunKeepMapped1 = 0x1000;         // jobs that jump through a page keep every view
constexpr std::uint32_t kRunBanded = 0x20000;
constexpr std::uint32_t kRunBandAll = 0x40000;
constexpr std::uint32_t kRunPoster = 0x100000;
constexpr std::uint32_t kRunPreview = 0x400000;           // copy-on-write views, no colour translation
constexpr std::uint32_t kRunKeepMapped2 = 0x40000000;
// Second flag word.
constexpr std::uint32_t kSecondKeepMapped = 0x20;
constexpr std::uint32_t kSecondNoBlankTest = 0x40;
// Error word.
constexpr std::uint32_t kErrorMapping = 0x1;              // a file mapping or view could not be made
constexpr std::uint32_t kErrorDraw = 0x4;                 // a page pass failed
constexpr std::uint32_t kErrorOpenSegment = 0x8;          // a segment file could not be opened
constexpr std::uint32_t kErrorScan = 0x100;               // the blank-page scan is measuring

struct JcJobWords {
    std::uint32_t m_dwRunFlags = 0;
    std::uint32_t m_dwSecondFlags = 0;
    std::uint32_t m_dwErrorFlags = 0;

    bool Preview() const { return (m_dwRunFlags & kRunPreview) != 0; }
    bool KeepsSegmentsMapped() const
    {
        return (m_dwRunFlags & (kRunKeepMapped1 | kRunKeepMapped2)) != 0 || (m_dwSecondFlags & kSecondKeepMapped) != 0;
    }
};

}  // namespace kv::jobcontrol
