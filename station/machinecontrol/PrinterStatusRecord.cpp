/*
 * Turns a printer's binary status reply into a fixed-layout record. Walk clears the record, steps
 * through the header/size/value fields of the reply body and hands each one to DecodeField, which
 * fills the matching members by way of the small byte-to-code tables. The full decode visits every
 * field it can reach and reports whether all of them were understood; the state-only decode stops
 * at field 01. Framing errors end the walk, while a short or unknown field only marks the result
 * as failed. No state is kept between calls.
 */
#include "station/machinecontrol/PrinterStatusRecord.h"

#include "common/ZULLog.h"

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
struct Pair {
    uint8_t byte;
    int32_t code;
};

// Linear search in which the first match wins. The caller picks the answer for a missing byte,
// because 0 is a real code in some tables (state 0 is MCPrtStt_Error) and a "nothing" in others
// (warnings).
int32_t Lookup(const Pair* table, size_t count, uint8_t value, int32_t other)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].byte == value) {
            return table[i].code;
        }
    }
    return other;
}

// Ink slot of a colour code, for the value as received; -1 where no state is read.
int SlotOfColor(uint8_t color)
{
    switch (color) {
    case 0x05: return 0;
    case 0x06: return 1;
    case 0x03: return 2;
    case 0x07: return 3;
    case 0x01: return 4;
    case 0x04: return 5;
    default: return -1;
    }
}

// Reads little-endian, so bytes 34 12 give 0x1234. It reads two bytes unconditionally; callers
// check the field size first.
uint16_t U16(const uint8_t* v) { return static_cast<uint16_t>(v[0] | (v[1] << 8)); }

// Writes each byte as two digits and a space, so 0x4A becomes "4A ". The cap of 160 bytes keeps a
// log line to at most 480 characters.
std::string HexDump(const uint8_t* data, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const size_t shown = length > 160 ? 160 : length;
    for (size_t i = 0; i < shown; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
        out.push_back(' ');
    }
    return out;
}

// Replaces the whole name. At most 63 units are written into the 64-unit array, so the cleared
// last unit always remains as the terminator.
void StoreJobName(QRMPrinterStatusRecord& record, const uint8_t* text, size_t length)
{
    if (length > 63) {
        length = 63;
    }
    std::memset(record.jobName, 0, sizeof(record.jobName));
#ifdef _WIN32
    // The bytes are taken as text in the system's ANSI code page. Double-byte characters give
    // fewer units than bytes, and a failed conversion returns 0, which leaves the name empty.
    wchar_t wide[64] = {};
    const int n = length == 0 ? 0
                              : MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(text),
                                                    static_cast<int>(length), wide, 63);
    for (int i = 0; i < n && i < 63; ++i) {
        record.jobName[i] = static_cast<uint16_t>(wide[i]);
    }
#else
    for (size_t i = 0; i < length; ++i) {
        record.jobName[i] = text[i];
    }
#endif
}

// Decodes one field's value (v, size bytes, size > 0). False when the value is shorter than
// its decoder needs (the field is then left as far as it was read).
bool DecodeField(QRMPrinterStatusRecord& r, uint8_t header, const uint8_t* v, size_t size, bool& known)
{
    known = true;
    switch (header) {
    case 0x01: {
        const int32_t state = MCStateCodeOfByte(v[0]);
        // An unlisted byte still overwrites eState, with kMCStatusNotKnown, and clears
        // stStateValid. Readers need that flag, since a cleared record has eState 0, which equals
        // MCPrtStt_Error.
        r.eState = state;
        r.stStateValid = state != kMCStatusNotKnown;
        return true;
    }
    case 0x02: {
        const int32_t code = MCErrorCodeOfByte(v[0]);
        r.errorCode = code;
        r.errorValid = code != kMCStatusNotKnown;
        // Depends on field order: the code is logged only when an Error state was decoded earlier
        // in the same reply. The flag test keeps the zeroed eState from passing as an error.
        if (r.stStateValid && r.eState == MCPrtStt_Error) {
            ZUL_LOG(1, "Error Code=0x%x", v[0]);
        }
        return true;
    }
    case 0x04:
        r.warningsPresent = 1;
        // Each byte of the value is one warning. Bytes without a code take no slot: 10 99 45
        // stores 4 and 10 and raises the count by 2. The count carries on over repeated 04 fields,
        // so the limit of 16, the array's size, holds for the whole reply.
        for (size_t i = 0; i < size; ++i) {
            if (r.warningCount >= 16) {
                ZUL_LOG(2, "Too many warnings.");
                break;
            }
            const int32_t code = MCWarningCodeOfByte(v[i]);
            if (code != 0) {
                r.warningCodes[r.warningCount++] = code;
            }
        }
        return true;
    case 0x0C:
        if (size < 2) return false;
        r.cleaningTime = U16(v);
        return true;
    case 0x0D: {
        const int32_t letter = MCLetterCode(v[0]);
        r.tankState = letter;
        // The raw byte is kept only when it is none of the known letters, so tankRawValue has a
        // meaning only while tankState is 0.
        if (letter == 0) {
            r.tankRawValue = v[0];
        }
        return true;
    }
    case 0x0E:
        if (size < 2) return false;
        for (int i = 0; i < 6; ++i) {
            // Keeps the masked bit itself, not 0 or 1: a first byte of 0x05 gives slot 0 the value
            // 1 and slot 2 the value 4. Test for nonzero rather than for 1.
            r.ink[i].replaceFlag = static_cast<uint8_t>(v[0] & (1u << i));
        }
        return true;
    case 0x0F: {
        const size_t elementSize = v[0];
        // The first byte is the length of one element and is the divisor below, so zero has to be
        // refused here.
        if (elementSize == 0) {
            ZUL_LOG(1, "Invalid AddData in ink info. value=0x%02X", v[0]);
            return false;
        }
        // With size 19 and element size 3 there are (19 - 1) / 3 = 6 elements, starting at offsets
        // 1, 4, 7 and so on. Leftover bytes that fill no whole element are ignored, as are
        // elements past the sixth.
        const size_t elements = (size - 1) / elementSize;
        for (size_t k = 0; k < elements && k < 6; ++k) {
            const uint8_t* e = v + 1 + k * elementSize;
            const uint8_t color = e[0];
            r.ink[k].colorCode = color;
            if (color >= 1 && color <= 7 && color != 2) {
                // The letter is the element's third byte, so a shorter element would make e[2]
                // read beyond it. Slots filled before this point keep their values.
                if (elementSize < 3) {
                    return false;
                }
                const int32_t letter = MCLetterCode(e[2]);
                r.ink[k].state = letter;
                if (letter == 0) {
                    const int slot = SlotOfColor(color);
                    if (slot >= 0) {
                        r.ink[slot].rawValue = e[2];
                    }
                }
            }
        }
        return true;
    }
    case 0x13:
    {
        static const Pair kCancel[] = {{0x01, 0}, {0xA1, 1}, {0x81, 2}};
        r.cancelCode = Lookup(kCancel, 3, v[0], kMCStatusNotKnown);
        return true;
    }
    case 0x17:
        // Shifts 1..4 down to 0..3. Since the record starts zeroed, 0 stands for byte 1 as well as
        // for a reply without this field.
        r.paperJamCode = (v[0] >= 1 && v[0] <= 4) ? v[0] - 1 : kMCStatusNotKnown;
        return true;
    case 0x19:
        // Five leading bytes precede the name. Five zeros mean there is no job name; with anything
        // else, the rest of the value is the name. A value of five bytes or fewer changes nothing
        // and still counts as understood.
        if (size > 5) {
            if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0 && v[4] == 0) {
                r.jobNamePresent = 0;
                ZUL_LOG(5, "JobInfo. Type=%02X, m2=%02X, m3=%02X, m4=%02X, m5=%02X, JobName=%s", v[0], v[1], v[2],
                        v[3], v[4], "");
            } else {
                r.jobNamePresent = 1;
                StoreJobName(r, v + 5, size - 5);
            }
        }
        return true;
    case 0x1B:
        r.headGradient = v[0];
        return true;
    case 0x1F:
        // A serial of ten bytes fills the array and leaves no terminator, so readers must limit
        // themselves to its size.
        std::memcpy(r.serial, v, size < 10 ? size : 10);
        return true;
    case 0x20:
        if (v[0] == 1) {
            // Walk rejects empty values, so size - 1 cannot wrap below zero. One byte goes to the
            // leading marker, and at most 60 of the rest fit the array.
            const size_t n = size - 1 < 60 ? size - 1 : 60;
            std::memcpy(r.highPrecisionId, v + 1, n);
            r.highPrecisionPresent = 1;
        }
        return true;
    case 0x21:
        if (v[0] == 0) {
            if (size < 3) return false;
            r.paperRemain = U16(v + 1);
        }
        return true;
    case 0x24: {
        if (size < 4) return false;
        const uint16_t first = U16(v);
        const uint16_t second = U16(v + 2);
        // Spreads two 16-bit masks over the slots, bit i to slot i. A first mask of 0x0005 sets
        // info2First to 1 in slots 0 and 2 and to 0 in the others.
        for (int i = 0; i < 6; ++i) {
            r.ink[i].info2First = static_cast<uint8_t>((first >> i) & 1);
            r.ink[i].info2Second = static_cast<uint8_t>((second >> i) & 1);
        }
        return true;
    }
    case 0x25:
        if (size < 6) return false;
        r.fatalServiceCode = U16(v);
        // Each byte is widened to unsigned before shifting, because a top byte of 0x80 or more
        // would otherwise shift into the sign bit of an int. Bytes 78 56 34 12 give 0x12345678.
        r.fatalMainteCode = static_cast<int32_t>(static_cast<uint32_t>(v[2]) | (static_cast<uint32_t>(v[3]) << 8) |
                                                 (static_cast<uint32_t>(v[4]) << 16) |
                                                 (static_cast<uint32_t>(v[5]) << 24));
        if (r.fatalServiceCode != 0) {
            ZUL_LOG(1, "Fatal Error Code(ServiceCode)=0x%X", r.fatalServiceCode);
        }
        if (r.fatalMainteCode != 0) {
            ZUL_LOG(1, "Fatal Error Code(MainteCode)=0x%X", r.fatalMainteCode);
        }
        return true;
    case 0x2C:
        if (size < 2) return false;
        r.paperWidth = U16(v);
        return true;
    case 0x2D:
        if (v[0] == 1) {
            if (size < 2) return false;
            r.paperKind = v[1];
        }
        return true;
    case 0x33:
        r.aidStop = v[0] <= 7 ? v[0] : kMCStatusNotKnown;
        return true;
    case 0x34:
        if (size < 4) return false;
        r.jobCounter1 = U16(v);
        r.jobCounter2 = U16(v + 2);
        return true;
    case 0x3A:
        r.formExchange = v[0] == 1;
        return true;
    default:
        // An unknown header is not a decoding error here; Walk reads this flag, marks the reply as
        // not fully understood and goes on with the next field.
        known = false;
        return true;
    }
}

// Walks the fields of the body. With stateOnly, stops after the state field.
bool Walk(const uint8_t* reply, size_t length, QRMPrinterStatusRecord& record, bool stateOnly, bool& stateSeen)
{
    // Cleared before the length check, so even a refused reply leaves no values from an earlier
    // decode.
    std::memset(&record, 0, sizeof(record));
    stateSeen = false;
    if (reply == nullptr || length < kMCStatusReplyBodyOffset) {
        ZUL_LOG(1, "status reply too short (%u bytes)", static_cast<unsigned>(length));
        return false;
    }
    bool ok = true;
    size_t bodyLength = static_cast<size_t>(reply[10]) | (static_cast<size_t>(reply[11]) << 8);
    const size_t present = length - kMCStatusReplyBodyOffset;
    // A stated length beyond the received bytes is cut to what arrived. For a 20-byte reply
    // claiming 100, the 8 bytes present are still decoded, but the result is already a failure.
    if (bodyLength > present) {
        bodyLength = present;
        ok = false;
    }
    const uint8_t* body = reply + kMCStatusReplyBodyOffset;
    size_t offset = 0;
    while (offset < bodyLength) {
        // A field needs its header and size bytes; a single leftover byte ends the walk. After any
        // framing error the start of the next field is unknown, so there is no resuming.
        if (offset + 2 > bodyLength) {
            ZUL_LOG(1, "(nOffset + 2 <= usReplyDataSize)\tbail");
            return false;
        }
        const uint8_t header = body[offset];
        const size_t size = body[offset + 1];
        if (offset + 2 + size > bodyLength) {
            ZUL_LOG(1, "(nOffset + bySize <= usReplyDataSize)\tbail\t[%u]", static_cast<unsigned>(bodyLength));
            return false;
        }
        // The decoders read v[0] without a check of their own, so an empty value must never reach
        // them.
        if (size == 0) {
            ZUL_LOG(1, "bySize > 0\tbail");
            return false;
        }
        const uint8_t* value = body + offset + 2;
        if (stateOnly) {
            if (header == 0x01) {
                bool known = false;
                DecodeField(record, header, value, size, known);
                stateSeen = true;
                return ok;
            }
        } else {
            bool known = false;
            if (!DecodeField(record, header, value, size, known)) {
                ok = false;
            }
            if (!known) {
                ok = false;
            }
            if (header == 0x01) {
                stateSeen = true;
            }
        }
        // Body 01 01 04 shows one step: header 01, size 1, value 04 gives state 3 (Idle), and the
        // offset moves from 0 to 3.
        offset += 2 + size;
    }
    return ok;
}
}  // namespace

int32_t MCStateCodeOfByte(uint8_t value)
{
    static const Pair kStates[] = {{0x00, 0}, {0x02, 1}, {0x03, 2}, {0x04, 3},
                                   {0x07, 5}, {0x09, 8}, {0x0C, 6}, {0x0F, 7}};
    return Lookup(kStates, sizeof(kStates) / sizeof(kStates[0]), value, kMCStatusNotKnown);
}

int32_t MCErrorCodeOfByte(uint8_t value)
{
    static const Pair kErrors[] = {{0x00, 1},  {0x02, 10}, {0x04, 30}, {0x05, 20}, {0x06, 31}, {0x0A, 32}, {0x0C, 36},
                                   {0x10, 40}, {0x17, 33}, {0x18, 34}, {0x1A, 12}, {0x20, 13}, {0x22, 41}, {0x24, 60},
                                   {0x25, 11}, {0x28, 50}, {0x29, 35}, {0x3C, 42}, {0x3D, 21}, {0x40, 70}};
    return Lookup(kErrors, sizeof(kErrors) / sizeof(kErrors[0]), value, kMCStatusNotKnown);
}

// The fallback is 0 because byte 0x00 is itself a warning, with code 1. DecodeField relies on 0 to
// skip a byte.
int32_t MCWarningCodeOfByte(uint8_t value)
{
    static const Pair kWarnings[] = {{0x00, 1}, {0x10, 4}, {0x11, 3}, {0x12, 2},  {0x13, 5}, {0x14, 6},
                                     {0x15, 7}, {0x20, 8}, {0x21, 11}, {0x45, 10}, {0x62, 12}};
    return Lookup(kWarnings, sizeof(kWarnings) / sizeof(kWarnings[0]), value, 0);
}

int32_t MCLetterCode(uint8_t value)
{
    switch (value) {
    case 'i': return 1;
    case 'w': return 2;
    case 'r': return 3;
    case 'n': return 4;
    case 'g': return 5;
    default: return 0;
    }
}

bool MCDecodePrinterStatus(const uint8_t* reply, size_t length, QRMPrinterStatusRecord& record)
{
    bool stateSeen = false;
    const bool ok = Walk(reply, length, record, false, stateSeen);
    if (ok) {
        ZUL_LOG(5, "Status analysis success.");
    } else {
        ZUL_LOG(1, "Status analysis failed.");
        // A null reply has nothing to dump; the test keeps HexDump from reading through it.
        ZUL_LOG(1, "st Error: %s", reply ? HexDump(reply, length).c_str() : "");
    }
    return ok;
}

bool MCDecodePrinterState(const uint8_t* reply, size_t length, QRMPrinterStatusRecord& record)
{
    bool stateSeen = false;
    // The walk's own result is dropped on purpose: a truncated reply still answers true if its
    // state field arrived whole. Fields ahead of 01 are stepped over without being decoded.
    Walk(reply, length, record, true, stateSeen);
    return stateSeen;
}
