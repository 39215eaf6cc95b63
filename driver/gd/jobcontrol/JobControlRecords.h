// The caller's records that job control reads and writes, with their byte layouts pinned. The
// layouts are given for x64; the x86 build keeps every offset by holding each pointer or handle
// in an 8-byte slot (JcSlot). Fields not listed by the format are reserved bytes of the caller.
#pragma once

#include <cstddef>
#include <cstdint>

// One calling convention on x86 for the exports, the rendering entries and the band writers:
// the system's (stdcall) on 32-bit Windows, the platform's own elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define JC_CALL __stdcall
#else
#define JC_CALL
#endif

namespace kv::jobcontrol {

// A pointer or handle in an 8-byte slot on both architectures.
template <typename T>
struct JcSlot {
    T value{};
#if UINTPTR_MAX == 0xFFFFFFFFu
    std::uint32_t high = 0;   // x86: the slot's upper half, always 0
#endif
};
static_assert(sizeof(JcSlot<void*>) == 8, "a pointer slot holds 8 bytes on every architecture");

// The caller's data sink: (user value, data, length, out written) -> nonzero on success.
using JcSinkFn = std::int32_t(JC_CALL*)(std::uintptr_t user, const std::uint8_t* data, std::uint32_t length,
                                        std::uint32_t* written);

// Flags of JCOutputWriter::dwFlags.
constexpr std::uint32_t kWriterHasData = 0x1;              // the buffer holds data
constexpr std::uint32_t kWriterPackets = 0x10;             // the data is a band-output packet stream
constexpr std::uint32_t kWriterAnswerQuery = 0x40;         // write the job-query answer into the stream
constexpr std::uint32_t kWriterToPrinter = 0x40000000;     // write to the printer
constexpr std::uint32_t kWriterPacketsAndSpill = 0x80000000u;  // packet stream and spill files

constexpr std::uint32_t kSpillLimit = 0x4000000;           // 64 MiB of data in one spill file
constexpr std::size_t kSpillHeaderSize = 556;              // the caller's file header at the start of every spill file
constexpr std::size_t kSpillNextPath = 36;                 // bytes 36..555: the next spill file's wide path
constexpr std::size_t kSpillPathChars = 260;

// The printer output writer of the caller (the print processor), `m_pWriter` of the job.
struct JCOutputWriter {
    JcSlot<void*> hPrinter;                 // 0: printer handle of the job
    std::uint32_t reserved8;                // 8
    std::uint32_t nPending;                 // 12: bytes waiting in the buffer
    std::uint32_t reserved16;               // 16
    std::uint32_t dwFlags;                  // 20: kWriter* flags
    JcSlot<std::uint8_t*> pBuffer;          // 24: the buffer
    std::uint8_t reserved32[2760];          // 32
    JcSlot<JcSinkFn> pfnSink;               // 2792: data sink of the caller
    JcSlot<std::uintptr_t> pSinkUser;       // 2800: the sink's user value; the sink is used when both are set
    JcSlot<std::uintptr_t> bSpill;          // 2808: nonzero: spill files are written (with kWriterPacketsAndSpill)
    std::uint8_t reserved2816[16];          // 2816
    std::uint32_t nPacketLeft;              // 2832: data bytes of a packet whose header came in an earlier call
    std::uint32_t reserved2836;             // 2836
    JcSlot<void*> pLock;                    // 2840: critical section around every use of hPrinter
    std::uint8_t reserved2848[8];           // 2848
    JcSlot<void*> hSpillFile;               // 2856: current spill file (at first the caller's own file)
    std::uint32_t nSpillBytes;              // 2864: data bytes in the current spill file
    std::uint32_t nSpillCount;              // 2868: spill files made so far
    char16_t szSpillPath[kSpillPathChars];  // 2872: path of the caller's first file (wide characters)
    std::uint32_t bPairPages;               // 3392: nonzero: the query divisor is 2
    std::uint32_t bFixedCount;              // 3396: nonzero: the query always uses the fixed count
    std::int32_t nFactor;                   // 3400: query factor
    std::uint32_t nDivisor;                 // 3404: query divisor when bPairPages is 0
    std::int32_t nMultiplier;               // 3408: query multiplier
    std::int32_t nFixedCount;               // 3412: fixed count, -1 for none
    std::uint32_t nCountLimit;              // 3416: the spooler's count is used only above this limit
    std::uint32_t nRoundAddend;             // 3420: added before a rounded-up division
    std::int32_t nFixedAddend;              // 3424: added when the fixed count is used
    std::uint32_t reserved3428;             // 3428
    std::int32_t nAddend;                   // 3432: always added
    std::int32_t nDivideMode;               // 3436: above 0 divide (rounding up), otherwise multiply
    std::int32_t nSheetsDone;               // 3440: sheets already finished (set by the replay)
    std::uint32_t dwJobId;                  // 3444: spooler job id
};

static_assert(offsetof(JCOutputWriter, nPending) == 12);
static_assert(offsetof(JCOutputWriter, dwFlags) == 20);
static_assert(offsetof(JCOutputWriter, pBuffer) == 24);
static_assert(offsetof(JCOutputWriter, pfnSink) == 2792);
static_assert(offsetof(JCOutputWriter, pSinkUser) == 2800);
static_assert(offsetof(JCOutputWriter, bSpill) == 2808);
static_assert(offsetof(JCOutputWriter, nPacketLeft) == 2832);
static_assert(offsetof(JCOutputWriter, pLock) == 2840);
static_assert(offsetof(JCOutputWriter, hSpillFile) == 2856);
static_assert(offsetof(JCOutputWriter, nSpillBytes) == 2864);
static_assert(offsetof(JCOutputWriter, nSpillCount) == 2868);
static_assert(offsetof(JCOutputWriter, szSpillPath) == 2872);
static_assert(offsetof(JCOutputWriter, bPairPages) == 3392);
static_assert(offsetof(JCOutputWriter, nFixedCount) == 3412);
static_assert(offsetof(JCOutputWriter, nAddend) == 3432);
static_assert(offsetof(JCOutputWriter, nSheetsDone) == 3440);
static_assert(offsetof(JCOutputWriter, dwJobId) == 3444);
static_assert(sizeof(JCOutputWriter) == 3448);

}  // namespace kv::jobcontrol
