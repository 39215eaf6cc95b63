// CStatusReply: one status reply of the printer in memory, every field the reply conversion
// takes out of the binary or ASCII reply, and the two bit sets derived from it. A plain value:
// built with defaults, filled by one conversion, copied whole.
#pragma once

#include "driver/statusmonitor/acquisition/ByteList.h"

#include <cstdint>

// Ink condition codes of CStatusReply::Ink (0 to 100 is remaining ink in per cent, 0 empty).
constexpr uint8_t kInkNoInformation = 255;  // ASCII "NA"
constexpr uint8_t kInkReplace = 254;        // binary 'n', 'r', 'w'; ASCII "RE", "WE"
constexpr uint8_t kInkNotInstalled = 253;   // binary 'i'; ASCII "CI"
constexpr uint8_t kInkGenuineUnknown = 251; // binary 'g'
constexpr uint8_t kInkFault = 250;          // binary 'f'

// The scalar and array fields, in record order, with their defaults.
struct StatusReplyValues {
    uint8_t InkCount = 0;          // ink entries recognised (binary 0x0F) or "IQ:" values
    uint8_t Ink[20] = {};          // remaining ink per entry or a condition code
    uint8_t InkEntries = 0;        // entries stored in InkCode and InkColor, or "INK:" values
    uint16_t InkCode[20] = {};     // cartridge code per entry
    uint16_t InkColor[20] = {};    // colour code per entry (ASCII "INK:" runs on into these)
    uint64_t InkStateBits = 0;     // four bits per entry i: 4i empty, 4i+1 254, 4i+2 250, 4i+3 253; bit 44+i 251
    uint64_t WarningBits = 0;      // warning 0x10+i sets bit 4i, 0x30+i bit 4i+1
    uint8_t WarningCount = 0;      // number of warning codes
    uint8_t reserved1 = 0;
    uint8_t reserved2 = 0;
    uint16_t reserved3 = 0xFFFF;
    uint8_t ReplyCode = 255;       // ASCII "RC:"
    uint32_t Cancel = 0;           // 1 when the cancel code is 0x81
    uint32_t JobId = 0;            // binary 0x19: the job the printer works on
    uint8_t JobInfo[33] = {};      // binary 0x19 behind the job id
    uint32_t Data06Is2 = 0;
    uint32_t Data06Is1 = 0;
    uint32_t Data06Is3 = 0;
    uint32_t reserved4 = 0;
    uint8_t Data06[8] = {};        // data bytes of binary 0x06
    uint16_t reserved5 = 0;
    uint8_t PaperRemainValid = 0xFF;  // 1 when binary 0x21 was present
    uint8_t PaperRemainState = 0xFF;  // 0, 1, 2: the three paper-remaining states
    uint8_t PaperRemainHigh = 0xFF;   // high byte of the paper-remaining counter
    uint8_t PaperRemainLow = 0xFF;    // low byte of the counter
    uint8_t Code27 = 0;               // binary 0x27: 0x51 or 0x31
    uint8_t ReelFlags = 8;            // binary 0x28; bit 0x20: roll alert
    uint32_t CartridgeFlags = 0xFFFFFFFF;     // binary 0x24
    uint32_t CartridgeFlagMask = 0xFFFFFFFF;  // binary 0x0E
    uint32_t Count1F = 0;                     // length of binary 0x1F
    uint8_t Data1F[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t InkExtra[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t FatalError = 0;        // read by the status message; no conversion fills it
    uint8_t FatalErrorCode = 0;
    uint8_t TankCount = 0;         // number of tank codes (binary 0x0D)
    uint8_t TankCode[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t reserved6 = 0xFFFFFFFF;
    uint32_t reserved7 = 0xFFFFFFFF;
    uint8_t Data2D[10] = {};       // binary 0x2D
    uint8_t Data2C[10] = {};       // binary 0x2C, first two bytes swapped
    uint32_t reserved8 = 0;
    uint32_t reserved9 = 0xFFFFFFFF;
    uint32_t CartridgeMaskWord = 0xFFFFFFFF;  // binary 0x32
    uint8_t reserved10 = 0;
    uint8_t reserved11 = 0;
    uint8_t reserved12[40] = {};
    uint32_t PrinterLocation = 0;       // binary 0x17 (1 to 4: where the error is)
    uint32_t ErrorDetail = 0;           // binary 0x33
    uint32_t ServiceRequestDetail = 0;  // binary 0x25, 32-bit part
    uint32_t ServiceRequestCode = 0;    // binary 0x25, 16-bit part ("%04X" in texts)

    // The loaded paper as the printer reports it. Field 0x2D: its first data byte the media kind
    // (1 a media of the printer, 2 a custom one), its second the media number (machine control
    // reads the same byte as the printer's paper kind), its third the paper source (3 the roll,
    // 1 and 2 the sheet feeds). Field 0x2C: the paper width in 1/360 in, its two bytes swapped
    // into high byte first; 0 when no paper is loaded.
    uint8_t MediaKind() const { return Data2D[0]; }
    uint8_t MediaNumber() const { return Data2D[1]; }
    uint8_t PaperSource() const { return Data2D[2]; }
    uint32_t PaperWidth() const { return static_cast<uint32_t>(Data2C[0]) * 256u + Data2C[1]; }
};

class CStatusReply : public CStmObject, public StatusReplyValues {
public:
    CStatusReply();
    CStatusReply(const CStatusReply& other);
    CStatusReply& operator=(const CStatusReply& other);
    ~CStatusReply() override = default;

    // Every scalar and array field to its default; 255 appended to Status and Error, Warning
    // left alone: for a record just built or right before an assignment of all three lists.
    void Clear();

    CByteList Status;   // printer state codes; the first is the printer state
    CByteList Error;    // error codes; the first is the error code (255: none)
    CByteList Warning;  // warning codes
};
