// The job parameter block that the print-time monitor hands to the status module when it starts
// monitoring: a directory of entries (offset, size, id) and a flag-byte area behind it. Read
// only within the bytes the block holds; an entry, directory or flag area that reaches past
// them is not read.
#pragma once

#include <cstddef>
#include <cstdint>

struct JobParameterInfo {
    bool filePortFlag = false;   // a byte 7 in the flag-byte area
    bool hasJobId = false;       // entry id 10: the spooler job id
    uint32_t jobId = 0;
    bool hasGenuineJobId = false;   // entry id 12: the genuine job id
    uint32_t genuineJobId = 0;
    // The block names a job printed to a file port.
    bool IsFilePortJob() const { return filePortFlag && hasJobId && hasGenuineJobId; }
};

constexpr uint32_t kJobParamEntryJobId = 10;
constexpr uint32_t kJobParamEntryGenuineJobId = 12;

// The block's own size (its first 32-bit value); 0 for a null block or one under 4 bytes.
uint32_t JobParameterBlockSize(const uint8_t* block, size_t available);
// Reads `size` bytes of a block. False when the block is null, says 0 bytes, or is shorter
// than its header (24 bytes); the parts that do not fit are left unread.
bool ParseJobParameterBlock(const uint8_t* block, size_t size, JobParameterInfo& out);
// A decimal UTF-16 text with its terminating zero within `bytes` bytes; false when it has no
// digit, a character other than a digit, no zero within the bytes, or does not fit 32 bits.
bool ParseDecimalText16(const uint8_t* text, size_t bytes, uint32_t& value);
