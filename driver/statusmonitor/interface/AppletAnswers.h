// The printer's answers to the applet-information command ("cd" 01 00 n) and to the expansion
// block command ("cd" 02 00 and a 16-bit block number) as the status module reads them: refusal
// and busy forms, the format generation (data id) from the version byte, the data and the
// 128-byte blocks. Every read stays within the answer's bytes; an answer whose stated size
// reaches past its end yields nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// 1 when the answer ends in ":NA;" 0C or ":BUSY;" 0C.
int IsParamError(const uint8_t* answer, size_t length);
// The data id of the version byte (at length - 3): for the applet information, or for the
// expansion data (`expansion`), where 0x29 and unknown bytes leave the id as it was. 0 when
// the answer or the out address is missing or the answer is under 3 bytes.
int CheckVersion(const uint8_t* answer, size_t length, uint32_t* dataId, bool expansion);
// The data of an applet answer: the 16-bit size at sizeOffset, the data from dataOffset. A
// smaller caller's size gets the size needed (0); no buffer: 0; else the data copied (1; the
// caller's size unchanged). Data past the answer's end: 0 and nothing stored.
int GetData(uint8_t* buffer, uint32_t* size, const uint8_t* answer, size_t length, size_t sizeOffset,
            size_t dataOffset);
// One 128-byte expansion block (from offset 21) into the buffer: 0 for a room under 128, no
// buffer or a short answer; else the size becomes 128 and 1.
int GetDataEx(uint8_t* buffer, uint32_t* size, const uint8_t* answer, size_t length);
// The number of expansion blocks of a block-0 answer (16 bits at offset 15); false when short.
bool ExpansionBlockCount(const uint8_t* answer, size_t length, uint32_t& count);

// The expansion areas by id (1 to 9; 0 and 10 or more: none).
struct ExpansionArea {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t Bytes() const { return first == 0 ? 0 : (last - first + 1) * 128; }
};
ExpansionArea ExpansionAreaOf(uint32_t expansionId);
