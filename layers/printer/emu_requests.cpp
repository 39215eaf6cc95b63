/*
 * Answers requests from the MachineMemory of the named printer and applies the commands that
 * change that memory. AnswerRequests opens the memory and picks the path: D4 splits a request into
 * a two-letter name, a length and parameters and builds the reply itself or hands it to LbCommand,
 * BrsPiece or Factory, while Remote walks a byte stream and changes settings without replying.
 * Several replies read fields that Remote and ApplyJobCommands write, so a new timer, media table
 * entry or NVRAM byte shows in the next query. D4 checks the printer state last.
 */
#include "layers/printer/emu_requests.h"

#include "layers/printer/emu_memory.h"
#include "station/machinecontrol/printercommand/KV470FixedBytes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kv470emu {
namespace {

const char kPs[] = "@BDC PS\r\n";

// The string's own length counts, not a terminator, so zero bytes inside it survive; BrsPiece
// depends on this when its refusal prefix repeats raw request bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
void Append(Bytes& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }

std::string HexText(const uint8_t* p, size_t n)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(d[p[i] >> 4]);
        s.push_back(d[p[i] & 15]);
    }
    return s;
}

std::string Hex2(unsigned v)
{
    char t[8];
    std::snprintf(t, sizeof(t), "%02X", v & 0xFF);
    return t;
}

// A timer value as the printer reports it: its low byte, then its high byte, in hexadecimal.
std::string TimerDigits(uint16_t value) { return Hex2(value & 0xFF) + Hex2(value >> 8); }

// The data reply and its "<prefix>BUSY;" 0C and "<prefix>NA;" 0C forms.
Reply Make(const Bytes& data, const std::string& refusalPrefix)
{
    // All three forms are prepared at once because the state check comes later: D4 then replaces
    // bytes by busy or na without knowing the command's prefix.
    Reply r;
    r.present = true;
    r.bytes = data;
    r.busy = Text(refusalPrefix + "BUSY;\f");
    r.na = Text(refusalPrefix + "NA;\f");
    return r;
}

Reply Ok(const std::string& prefix) { return Make(Text(prefix + "OK;\f"), prefix); }

// Both ends belong to the range. Only the write path in Remote asks this; Factory reads these
// addresses like the others.
bool Protected(uint32_t address) { return address >= 0x0E00 && address <= 0x0FF3; }

// Group 0 sets and is acknowledged with OK whatever the code; the other groups query. The caller
// must pass n >= 2, since group and code are read before n is looked at.
Reply LbCommand(MachineMemory& m, const uint8_t* p, size_t n)
{
    const uint8_t group = p[0];
    const uint8_t code = p[1];
    const std::string codeText = Hex2(code);
    const std::string refusal = "lb:" + codeText + ":";
    if (group == 0x00) {
        if (code == 0x01 && n >= 4) {
            m.prepareM3 = p[2];
            m.prepareM4 = p[3];
        }
        return Ok(refusal);
    }
    Bytes data = Text(std::string(kPs) + "lb:" + codeText);
    switch (code) {
    case 0x01: {
        std::string serial(m.serialText), id(m.usbIdText);
        // Padded with blanks or cut to fixed columns, so the fields behind them start 56
        // characters into the record whatever the stored lengths are.
        serial.resize(20, ' ');
        id.resize(36, ' ');
        char rest[80];
        std::snprintf(rest, sizeof(rest), "%02X%02X%02X%02X", m.totalPrint & 0xFF, (m.totalPrint >> 8) & 0xFF,
                      (m.totalPrint >> 16) & 0xFF, m.totalPrint >> 24);
        Append(data, serial + id + rest + HexText(m.cutter, 7) + HexText(m.clock, 7) + Hex2(m.nozzleCheckOn) +
                         Hex2(m.cleaningOn) + Hex2(m.eco) + Hex2(m.buzzerOn));
        break;
    }
    case 0x02: {
        // Missing parameters count as 0, so a bare request asks for the fatal history. Kind 1 has
        // pages 0 to 3, kind 0 only page 0; other pairs leave pageText null and are refused.
        const uint8_t kind = n > 2 ? p[2] : 0;
        const uint8_t page = n > 3 ? p[3] : 0;
        const char* pageText = kind == 1 && page < 4 ? m.historyNormal[page] : kind == 0 && page == 0 ? m.historyFatal : nullptr;
        if (pageText == nullptr) return Make(Text(refusal + "NA;\f"), refusal);
        // A page without entries is answered in the short form, with nothing to send.
        if (pageText[0] == 0) return Ok(refusal);
        Append(data, pageText);
        break;
    }
    case 0x05: {
        if (n < 8) return Make(Text(refusal + "NA;\f"), refusal);
        const uint32_t offset = p[2] | (p[3] << 8) | (p[4] << 16) | (static_cast<uint32_t>(p[5]) << 24);
        uint32_t count = p[6] | (p[7] << 8);
        ++m.cbExchanges;
        if (offset > kCbCapacity || count > 128) return Make(Text(refusal + "NA;\f"), refusal);
        // A read past the stored data is shortened, not refused, and the reply states the length
        // really sent: with cbSize 300, offset 256 and count 128 it carries "2C00" and 44 raw
        // bytes. From cbSize on it carries "0000" and no data.
        const uint32_t available = offset < m.cbSize ? m.cbSize - offset : 0;
        if (count > available) count = available;
        Append(data, Hex2(count) + Hex2(count >> 8));
        Append(data, m.cb + offset, count);
        break;
    }
    case 0x06:
        Append(data, Hex2(m.paperRemain[0]) + Hex2(m.paperRemain[1]) + Hex2(m.paperRemain[2] & 0xFF) +
                         Hex2(m.paperRemain[2] >> 8) + Hex2(m.paperRemain[3] & 0xFF) + Hex2(m.paperRemain[3] >> 8));
        break;
    case 0x0A: {
        const uint8_t entry = n > 2 ? p[2] : 0xFF;
        if (entry >= 10) return Make(Text(refusal + "NA;\f"), refusal);
        // 112 bytes make 224 digits; each extra byte then lengthens the record by two 'E'
        // characters.
        Append(data, HexText(m.mediaTable[entry], 112) + std::string(m.mediaTableExtraBytes * 2u, 'E'));
        break;
    }
    case 0x0B:
        Append(data, Hex2(m.heaterByte));
        break;
    default:
        return Make(Text(refusal + "NA;\f"), refusal);
    }
    Append(data, ";\f");
    return Make(data, refusal);
}

// Serves one stored block in pieces numbered from 1. Piece 0 carries no data and only tells the
// piece count and piece size, from which a reader learns how many requests to make. brsPieceSize
// must not be 0, as it is the divisor.
Reply BrsPiece(MachineMemory& m, const uint8_t* p, size_t n)
{
    // The four bytes of the request the reply repeats: what came, zero-filled when it was shorter.
    uint8_t echo[4] = {};
    std::memcpy(echo, p, n < 4 ? n : 4);
    Bytes prefix = Text("bz:");
    Append(prefix, echo, 4);
    prefix.push_back(':');
    const std::string refusal(prefix.begin(), prefix.end());
    ++m.brsExchanges;
    const uint16_t piece = n >= 2 ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
    const uint16_t size = m.brsPieceSize;
    const uint16_t count = static_cast<uint16_t>((m.brsSize + size - 1) / size);
    // A piece beyond the last, or the one chosen in brsFailPiece, gets BUSY, not NA. brsFailPiece
    // 0 chooses none.
    if (piece > count || (m.brsFailPiece != 0 && piece == m.brsFailPiece)) {
        return Make(Text(refusal + "BUSY;\f"), refusal);
    }
    Bytes data = Text(std::string(kPs) + "bz:");
    Append(data, echo, 4);
    data.push_back(':');
    data.push_back(static_cast<uint8_t>(count));
    data.push_back(static_cast<uint8_t>(count >> 8));
    data.push_back(static_cast<uint8_t>(size));
    data.push_back(static_cast<uint8_t>(size >> 8));
    Append(data, ";sz:");
    // With 1000 bytes in pieces of 400, count is (1000 + 399) / 400 = 3; piece 3 starts at 800 and
    // has the remaining 200 bytes.
    uint32_t from = piece == 0 ? 0 : (piece - 1u) * size;
    uint32_t length = piece == 0 ? 0 : (m.brsSize - from < size ? m.brsSize - from : size);
    data.push_back(static_cast<uint8_t>(length));
    data.push_back(static_cast<uint8_t>(length >> 8));
    Append(data, ";dt:");
    Append(data, m.brs + from, length);
    Append(data, ";\f");
    return Make(data, refusal);
}

// Serves the NVRAM read, command 5B. For another command, or a block too short for the subcode,
// handled stays false and the request counts as unknown; once it is true, malformed parameters are
// answered with NA.
Reply Factory(MachineMemory& m, const uint8_t* data, size_t size, bool& handled)
{
    handled = false;
    const size_t sub = kv470::kFactorySubcodeSize;
    if (size < 4 + sub) return Reply();
    const uint8_t* code = data + 4;
    const uint8_t command = code[sizeof(kv470::kFactorySubcodePrefix)];
    if (command != 0x5B) return Reply();
    handled = true;
    const std::string refusal = std::string("||:") + static_cast<char>(0x5B) + ":";
    const uint8_t* p = code + sub;
    const size_t n = size - 4 - sub;
    if (n < 3) return Make(Text(refusal + "NA;\f"), refusal);
    const uint32_t address = p[0] | (p[1] << 8);
    const uint32_t count = p[2];
    ++m.nvramReads;
    // The whole range must lie within the NVRAM: address + count may equal kNvramSize but not pass
    // it, so a read is refused, not shortened.
    if (count == 0 || address + count > kNvramSize) return Make(Text(refusal + "NA;\f"), refusal);
    char head[16];
    std::snprintf(head, sizeof(head), "EE:%04X", address);
    Bytes reply = Text(std::string(kPs) + head + HexText(m.nvram + address, count) + ";\f");
    return Make(reply, refusal);
}

// A known name whose parameters do not meet its branch's condition falls to the last branch and
// counts as not handled, just like an unknown name. For "||" the decision is left to Factory.
Reply D4(MachineMemory& m, PrinterState& s, const uint8_t* data, size_t size, bool& handled)
{
    handled = false;
    if (size < 4) return Reply();
    const std::string name(reinterpret_cast<const char*>(data), 2);
    const size_t length = static_cast<size_t>(data[2] | (data[3] << 8));
    const uint8_t* p = data + 4;
    // The parameters end at the shorter of the stated length and what arrived, so branches that
    // check n stay within the buffer.
    const size_t n = size - 4 < length ? size - 4 : length;
    Reply r;
    handled = true;
    if (name == "||") {
        r = Factory(m, data, size, handled);
    } else if (name == "di") {
        std::string text = "@BDC ID\r\n";
        static const char* keys[6] = {"MFG", "CMD", "MDL", "CLS", "DES", "RID"};
        for (int i = 0; i < 6; ++i) text += std::string(keys[i]) + ":" + m.deviceId[i] + ";";
        if (m.deviceFid[0] != 0) text += std::string("FID:") + m.deviceFid + ";";
        r = Make(Text(text + "\f"), "di:");
    } else if (name == "ii" && n >= 2) {
        const uint8_t slot = p[1];
        if (slot < 1 || slot > 6) {
            r = Make(Text(std::string(kPs) + "ii:NA;\f"), "ii:");
        } else {
            r = Make(Text(std::string(kPs) + "ii:" + m.chip[slot - 1] + "\f"), "ii:");
        }
    } else if (name == "ia" && n >= 1) {
        if (p[0] == 0) {
            r = Make(Text(std::string(kPs) + "ia:00;" + m.tcodes + ";\f"), "ia:");
        } else {
            r = Make(Text(std::string(kPs) + "ia:01;" + m.colors + ";\f"), "ia:");
        }
    } else if (name == "ji" && n >= 1) {
        const uint8_t index = p[0];
        if (index < 10 && m.jobPresent[index]) {
            // A printer that ends the record early still pads the reply to its usual length.
            const size_t n = m.jobInfoSendBytes != 0 && m.jobInfoSendBytes < 103 ? m.jobInfoSendBytes : 103;
            // Digits and zeros always add up to 206: with jobInfoSendBytes 50 there are 100
            // digits, the semicolon, then 106 zeros. The n here is the record length and hides the
            // parameter length.
            r = Make(Text(std::string(kPs) + "ji:" + HexText(m.jobInfo[index], n) + ";" + std::string((103 - n) * 2, '0') +
                          "\f"),
                     "ji:");
        } else {
            r = Make(Text("ji:NA;\f"), "ji:");
        }
    } else if (name == "nc") {
        std::string groups;
        for (int i = 0; i < 6; ++i) {
            std::string g(m.nozzleGroups[i]);
            // Five groups of three characters and one of two, padded with '0' or cut, keep the
            // text at 17 characters.
            g.resize(i < 5 ? 3 : 2, '0');
            groups += g;
        }
        r = Make(Text(std::string(kPs) + "nc:" + groups + ";\f"), "nc:00:");
    } else if (name == "ot" && n >= 2 && p[0] == 0x01 && p[1] == 0x01) {
        // A timer of 300 is 0x012C and goes out as "ot:012C01;", the first 01 being fixed text.
        r = Make(Text(std::string(kPs) + "ot:01" + TimerDigits(m.powerOffTimer) + ";\f"), "ot:");
    } else if (name == "ex" && n >= 5 && p[0] == 0x01 && p[4] == 0x34) {
        r = Make(Text(std::string(kPs) + "ex:00000034:" + TimerDigits(m.sleepTimer) + ";\f"), "ex:");
    } else if (name == "bz") {
        r = BrsPiece(m, p, n);
    } else if (name == "lb" && n >= 2) {
        r = LbCommand(m, p, n);
    } else {
        handled = false;
    }
    // Only the reply is exchanged: the command has already run, so its counters and settings have
    // changed even when the answer is BUSY. The identity is answered while busy too.
    if (handled && r.present && s.state == KVEMU_BUSY && name != "di") r.bytes = r.busy;
    if (handled && r.present && s.state == KVEMU_PRINTING && name == "nc") r.bytes = r.na;
    return r;
}

// Each branch checks the bytes left, then moves pos past its command. Bytes that fit no branch end
// the walk, as no length is known to skip them by; what was applied before stays.
void Remote(MachineMemory& m, const uint8_t* data, size_t size)
{
    // Entering and leaving remote mode are merely skipped: no mode is remembered, so the
    // two-letter commands take effect without this sequence too.
    static const uint8_t kRemoteOn[] = {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'};
    size_t pos = 0;
    while (pos < size) {
        const uint8_t* p = data + pos;
        const size_t left = size - pos;
        if (left >= 2 && p[0] == 0x1B && p[1] == 0x40) {
            pos += 2;
        } else if (left >= sizeof(kRemoteOn) && std::memcmp(p, kRemoteOn, sizeof(kRemoteOn)) == 0) {
            pos += sizeof(kRemoteOn);
        } else if (left >= 4 && p[0] == 0x1B && p[1] == 0 && p[2] == 0 && p[3] == 0) {
            pos += 4;
        } else if (left >= 5 && p[0] == 0x1B && p[1] == 0x7C && p[2] == 0x01) {
            const size_t length = static_cast<size_t>(p[3] | (p[4] << 8));
            if (left < 5 + length || length < kv470::kFactorySubcodeSize + 3) break;
            const uint8_t* q = p + 5 + kv470::kFactorySubcodeSize;
            if (p[5 + sizeof(kv470::kFactorySubcodePrefix)] == 0x07) {
                const uint32_t address = q[0] | (q[1] << 8);
                const uint32_t count = q[2];
                // The data must fit the stated length, or nothing is written and nvramWrites does
                // not count the command.
                if (kv470::kFactorySubcodeSize + 3 + count <= length) {
                    ++m.nvramWrites;
                    for (uint32_t i = 0; i < count && address + i < kNvramSize; ++i) {
                        // Protected and stuck bytes silently keep their old value while their
                        // neighbours are written; a later Factory read shows the difference.
                        if (!Protected(address + i) && !m.nvramStuck[address + i]) m.nvram[address + i] = q[3 + i];
                    }
                }
            }
            pos += 5 + length;
        } else if (left >= 4 && p[0] >= 'A' && p[0] <= 'Z' && p[1] >= 'A' && p[1] <= 'Z') {
            const std::string name(reinterpret_cast<const char*>(p), 2);
            const size_t length = static_cast<size_t>(p[2] | (p[3] << 8));
            const uint8_t* d = p + 4;
            // A command cut off by the end of the stream is still applied if the bytes it has meet
            // its own minimum; pos then passes size and the loop ends.
            const size_t n = left - 4 < length ? left - 4 : length;
            if (name == "LB" && n >= 3 && d[0] == 0x00) {
                const uint8_t v = d[2];
                switch (d[1]) {
                case 0x02: m.periodicNozzleCheck = v; break;
                case 0x03: m.nozzleCheckNotPermitted = v; break;
                case 0x04: m.startupCleaning = v; break;
                case 0x05: m.buzzer = v; break;
                case 0x06: m.sleepTime = v; break;
                case 0x07:
                    if (n >= 7) {
                        m.exchangeType = d[2];
                        m.exchangeMax = d[3] | (d[4] << 8);
                        m.exchangeRemain = d[5] | (d[6] << 8);
                    }
                    break;
                case 0x08:
                    if (n >= 5) {
                        m.bid[0] = d[2];
                        m.bid[1] = d[3];
                        m.bid[2] = d[4];
                    }
                    break;
                case 0x09:
                    if (n >= 5) {
                        m.paperFeed[0] = d[2];
                        m.paperFeed[1] = d[3];
                        m.paperFeed[2] = d[4];
                    }
                    break;
                case 0x0A:
                    if (n >= 3 + 112 && d[2] < 10) std::memcpy(m.mediaTable[d[2]], d + 3, 112);
                    break;
                case 0x0B:
                    m.heaterOff = v;
                    // The lb query 0B returns heaterByte, so it has to follow the setting.
                    m.heaterByte = v;
                    break;
                case 0x0C: m.aid = v; break;
                default: break;
                }
            } else if (name == "TI" && n >= 8) {
                std::memcpy(m.timeSet, d + 1, 7);
                ++m.timeSetCount;
            }
            pos += 4 + length;
        } else {
            break;
        }
    }
}

}  // namespace

// A later command of the same kind overrides an earlier one, and the D4 queries "ot" and "ex"
// report the result. Commands that are too short or of other kinds are passed over.
void ApplyJobCommands(const char* printer, const std::vector<RemoteCommand>& commands)
{
    MachineMemory* m = commands.empty() ? nullptr : OpenMemory(printer);
    if (m == nullptr) return;
    for (const RemoteCommand& c : commands) {
        const std::vector<uint8_t>& d = c.parameter;
        // "OT" 00 01 vv vv: power off after vv vv minutes; "EX" 00 00 00 00 34 vv vv: sleep after
        // vv vv seconds (low byte first).
        if (c.name == "OT" && d.size() >= 4 && d[0] == 0x00 && d[1] == 0x01) {
            m->powerOffTimer = static_cast<uint16_t>(d[2] | (d[3] << 8));
        } else if (c.name == "EX" && d.size() >= 7 && d[0] == 0x00 && d[4] == 0x34) {
            m->sleepTimer = static_cast<uint16_t>(d[5] | (d[6] << 8));
        }
    }
}

bool AnswerRequests(const char* printer, PrinterState& state, uint32_t channelKind, const uint8_t* data, size_t size,
                    Reply& out)
{
    if (printer == nullptr || data == nullptr || size == 0) return false;
    MachineMemory* memory = OpenMemory(printer);
    if (memory == nullptr) return false;
    if (channelKind != KVEMU_CHANNEL_D4) {
        // The device id is also asked for on the remote-mode channel, in its D4 form.
        if (size >= 4 && data[0] >= 'a' && data[0] <= 'z' && data[1] >= 'a' && data[1] <= 'z') {
            bool handled = false;
            Reply r = D4(*memory, state, data, size, handled);
            if (handled) out = r;
            return handled;
        }
        Remote(*memory, data, size);
        return false;
    }
    bool handled = false;
    Reply r = D4(*memory, state, data, size, handled);
    if (handled) out = r;
    return handled;
}

}  // namespace kv470emu
