#include "driver/ui/modeldata/StatusReply.h"

#include <algorithm>
#include <cstring>

namespace kv::modeldata {

namespace {

int Hex(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint8_t Upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }

// The number of inks the fields of a reply are laid out for.
std::size_t InkSlots(const InkLayoutBlock* layout, std::size_t reported) {
    if (!layout) return reported;
    return std::min<std::size_t>(layout->inkCount, 64);
}

std::uint32_t StateOfLetter(std::uint8_t b, std::uint8_t* level) {
    switch (b) {
    case 'g':
    case 'i': *level = 255; return kInkCI;
    case 'n': *level = 255; return kInkNA;
    case 'r': *level = 255; return kInkRE;
    case 'w': *level = 255; return kInkWE;
    default: break;
    }
    if (b > 100) {
        *level = 255;
        return kInkCI;
    }
    *level = b;
    return kInkLevel;
}

bool IsStateLetter(std::uint8_t b) { return b == 'g' || b == 'i' || b == 'n' || b == 'r' || b == 'w'; }

void ParseBinaryField(std::uint8_t code, const std::uint8_t* p, std::size_t n, const InkLayoutBlock* layout, StatusFields& f) {
    auto byte = [&](Field<std::uint8_t>& field) {
        if (n >= 1) field = {true, p[0]};
    };
    auto list = [&](Field<std::vector<std::uint8_t>>& field) { field = {true, std::vector<std::uint8_t>(p, p + n)}; };
    switch (code) {
    case 0x01: byte(f.status); break;
    case 0x02: byte(f.error); break;
    case 0x14: byte(f.byte14); break;
    case 0x18: byte(f.byte18); break;
    case 0x1C: byte(f.byte1C); break;
    case 0x1D: byte(f.byte1D); break;
    case 0x27: byte(f.byte27); break;
    case 0x31: byte(f.byte31); break;
    case 0x44: byte(f.duplexUnit44); break;
    case 0x45: byte(f.remoteChannel45); break;
    case 0x04: list(f.warnings); break;
    case 0x0E: list(f.replacement); break;
    case 0x15: list(f.list15); break;
    case 0x1B: list(f.binStatus1B); break;
    case 0x24: list(f.list24); break;
    case 0x29: list(f.list29); break;
    case 0x2A: list(f.list2A); break;
    case 0x39: list(f.list39); break;
    case 0x06:
        if (n >= 2) f.paperPath = {true, {p[0], p[1]}};
        break;
    case 0x0A:
        if (n >= 1 && p[0] == 3 && n >= 10) {
            DeviceRecord d;
            d.kind = 3;
            d.a = static_cast<std::uint16_t>((p[1] << 8) | p[2]);
            d.b = p[3];
            d.c = p[4];
            d.d = static_cast<std::uint16_t>((p[5] << 8) | p[6]);
            d.e = p[7];
            d.f = p[8];
            d.g = p[9];
            f.device = {true, d};
        }
        break;
    case 0x0B: {
        if (n < 1 || !layout) break;
        f.cartridgeHead = p[0];
        const std::size_t count = static_cast<std::uint8_t>(layout->inkCount * (layout->rowCount & 0xFFFF));
        if (n - 1 < count) break;
        f.cartridge = {true, std::vector<std::uint8_t>(p + 1, p + 1 + count)};
        if (n != count + 1 && n >= count + 2) f.cartridgeTrailing = {true, p[1 + count]};
        break;
    }
    case 0x0F: {
        if (n < 1) break;
        const std::size_t size = p[0];
        if (size < 3) break;  // no room for a code and a state: refused, nothing divides by it
        const std::size_t entries = (n - 1) / size;
        const std::size_t slots = InkSlots(layout, entries);
        std::vector<std::uint32_t> codes(slots, 0), states(slots, 0);
        std::vector<std::uint8_t> levels(slots, 255);
        const bool reverse = layout && layout->reverse;
        for (std::size_t k = 1; k <= entries; ++k) {
            const std::uint8_t* e = p + 1 + (k - 1) * size;
            if (k > slots) break;
            const std::size_t index = reverse ? slots - k : k - 1;
            codes[index] = static_cast<std::uint32_t>((e[0] << 8) | e[1]);
            std::uint8_t level = 255;
            // Four-byte entries: a normal cartridge ('i') or a byte that is no letter leaves its
            // level to the fourth byte; the other letters are the ink's state.
            const std::uint8_t b = (size >= 4 && (e[2] == 'i' || !IsStateLetter(e[2]))) ? e[3] : e[2];
            states[index] = StateOfLetter(b, &level);
            levels[index] = level;
        }
        f.inkCodes = {true, codes};
        f.inkStates = {true, states};
        f.inkLevels = {true, levels};
        break;
    }
    case 0x10: {
        std::vector<std::uint32_t> v;
        for (std::size_t i = 0; i + 3 <= n; i += 3) v.push_back(p[i] | (p[i + 1] << 8) | (std::uint32_t(p[i + 2]) << 16));
        f.threeByteValues = {true, v};
        break;
    }
    case 0x12: f.binText = {true, "SB:" + std::string(reinterpret_cast<const char*>(p), n)}; break;
    case 0x1F: f.serial = {true, std::string(reinterpret_cast<const char*>(p), n)}; break;
    case 0x20: {
        // The field as it stands in the reply: its code, its length, its n bytes.
        std::vector<std::uint8_t> r(2 + n);
        r[0] = code;
        r[1] = static_cast<std::uint8_t>(n);
        std::copy(p, p + n, r.begin() + 2);
        f.record20 = {true, r};
        break;
    }
    case 0x28:
        if (n >= 4) f.value28 = {true, std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24)};
        break;
    default: break;
    }
}

bool ParseBinary(const std::uint8_t* body, std::size_t length, const InkLayoutBlock* layout, StatusFields& f) {
    if (length < 2) return false;
    const std::size_t t = body[0] | (body[1] << 8);
    if (t == 0) return false;
    const std::size_t end = std::min(2 + t, length);
    std::size_t pos = 2;
    while (pos + 2 <= end) {
        const std::uint8_t code = body[pos];
        const std::size_t n = body[pos + 1];
        if (pos + 2 + n > end) break;
        if (code == 0x0F) {
            f.inkField0F = {true, std::vector<std::uint8_t>(body + pos, body + pos + 2 + n)};
        }
        ParseBinaryField(code, body + pos + 2, n, layout, f);
        pos += 2 + n;
    }
    return true;
}

// Cursor over the text body.
struct TextCursor {
    const std::uint8_t* p;
    std::size_t n;
    std::size_t pos = 0;
    bool AtEnd() const { return pos >= n || p[pos] == 0x0C; }
    // Characters before the next semicolon (or the end), not counting commas.
    std::size_t DataLength() const {
        std::size_t c = 0;
        for (std::size_t i = pos; i < n && p[i] != ';' && p[i] != 0x0C; ++i)
            if (p[i] != ',') ++c;
        return c;
    }
    bool Hh(std::uint8_t& out) {
        if (pos + 2 > n) return false;
        const int a = Hex(p[pos]), b = Hex(p[pos + 1]);
        if (a < 0 || b < 0) return false;
        out = static_cast<std::uint8_t>(a * 16 + b);
        pos += 2;
        return true;
    }
    bool Is(const char* text) const {
        const std::size_t len = std::strlen(text);
        if (pos + len > n) return false;
        for (std::size_t i = 0; i < len; ++i)
            if (Upper(p[pos + i]) != static_cast<std::uint8_t>(text[i])) return false;
        return true;
    }
    void SkipComma() {
        if (pos < n && p[pos] == ',') ++pos;
    }
    void ToSemicolon() {
        while (pos < n && p[pos] != ';' && p[pos] != 0x0C) ++pos;
        if (pos < n && p[pos] == ';') ++pos;
    }
};

bool ParseText(const std::uint8_t* body, std::size_t length, const InkLayoutBlock* layout, StatusFields& f) {
    TextCursor c{body, length};
    while (!c.AtEnd()) {
        if (c.Is("ST:") || c.Is("ER:")) {
            Field<std::uint8_t>& field = c.Is("ST:") ? f.status : f.error;
            c.pos += 3;
            std::uint8_t v;
            if (!c.Hh(v)) return false;
            field = {true, v};
            c.ToSemicolon();
        } else if (c.Is("WR:")) {
            c.pos += 3;
            const std::size_t count = c.DataLength() / 2;
            if (count == 0) return false;
            std::vector<std::uint8_t> codes;
            for (std::size_t i = 0; i < count; ++i) {
                c.SkipComma();
                std::uint8_t v;
                if (!c.Hh(v)) return false;
                codes.push_back(v);
            }
            f.warnings = {true, codes};
            c.ToSemicolon();
        } else if (c.Is("IQ:")) {
            c.pos += 3;
            const std::size_t count = std::min(c.DataLength() / 2, InkSlots(layout, c.DataLength() / 2));
            std::vector<std::uint8_t> levels(count, 255);
            std::vector<std::uint32_t> states(count, 0);
            for (std::size_t i = 0; i < count; ++i) {
                if (c.Is("NA")) states[i] = kInkNA, c.pos += 2;
                else if (c.Is("RE")) states[i] = kInkRE, c.pos += 2;
                else if (c.Is("WE")) states[i] = kInkWE, c.pos += 2;
                else if (c.Is("CI")) states[i] = kInkCI, c.pos += 2;
                else {
                    std::uint8_t v;
                    if (!c.Hh(v)) return false;
                    states[i] = kInkLevel;
                    levels[i] = std::min<std::uint8_t>(v, 100);
                }
            }
            f.inkLevels = {true, levels};
            f.inkStates = {true, states};
            c.ToSemicolon();
        } else if (c.Is("PP:")) {
            c.pos += 3;
            if (c.pos < c.n && c.p[c.pos] == ';') return false;
            if (c.pos + 4 > c.n) return false;
            std::uint8_t a, b;
            if (!c.Hh(a) || !c.Hh(b)) return false;
            f.paperPath = {true, (a <= 2) ? std::array<std::uint8_t, 2>{a, b} : std::array<std::uint8_t, 2>{255, 255}};
            c.ToSemicolon();
        } else if (c.Is("CD:")) {
            c.pos += 3;
            DeviceRecord d;
            auto byteColumn = [&](std::uint8_t& out) {
                if (c.Is("NA")) {
                    out = 255;
                    c.pos += 2;
                    return true;
                }
                return c.Hh(out);
            };
            auto wordColumn = [&](std::uint16_t& out) {
                if (c.Is("NAVL")) {
                    out = 0;
                    c.pos += 4;
                    return true;
                }
                std::uint8_t hi, lo;
                if (!c.Hh(hi) || !c.Hh(lo)) return false;
                out = static_cast<std::uint16_t>((hi << 8) | lo);
                return true;
            };
            if (!byteColumn(d.kind) || !wordColumn(d.a) || !byteColumn(d.b) || !byteColumn(d.c) || !wordColumn(d.d) ||
                !byteColumn(d.e) || !byteColumn(d.f) || !byteColumn(d.g))
                return false;
            f.device = {true, d};
            c.ToSemicolon();
        } else if (c.Is("AI:")) {
            c.pos += 3;
            while (c.pos < c.n && c.p[c.pos] != ';' && c.p[c.pos] != 0x0C) {
                if (c.Is("MI:")) {
                    c.pos += 3;
                    std::uint8_t v;
                    if (!c.Hh(v)) return false;
                    f.cartridgeTrailing = {true, v};
                } else if (c.Is("CW:")) {
                    c.pos += 3;
                    std::uint8_t head;
                    if (!c.Hh(head)) return false;
                    f.cartridgeHead = head;
                    const std::size_t count = c.DataLength() / 2;
                    std::vector<std::uint8_t> values;
                    for (std::size_t i = 0; i < count; ++i) {
                        c.SkipComma();
                        std::uint8_t v;
                        if (c.Is("NA")) {
                            v = '2';
                            c.pos += 2;
                        } else if (!c.Hh(v)) {
                            return false;
                        }
                        values.push_back(v);
                    }
                    f.cartridge = {true, values};
                    break;
                } else {
                    ++c.pos;
                }
                c.SkipComma();
            }
            c.ToSemicolon();
        } else if (c.Is("RC:")) {
            c.pos += 3;
            std::uint8_t v;
            if (!c.Hh(v)) return false;
            f.replacement = {true, {v}};
            c.ToSemicolon();
        } else if (c.Is("INK:")) {
            c.pos += 4;
            std::vector<std::uint32_t> codes;
            while (c.pos < c.n && c.p[c.pos] != ';' && c.p[c.pos] != 0x0C) {
                std::uint32_t v = 0;
                int digits = 0;
                while (digits < 4 && c.pos < c.n && Hex(c.p[c.pos]) >= 0) {
                    v = v * 16 + static_cast<std::uint32_t>(Hex(c.p[c.pos++]));
                    ++digits;
                }
                if (digits > 0 && codes.size() < InkSlots(layout, 64)) codes.push_back(v);
                if (c.pos < c.n && c.p[c.pos] != ';') ++c.pos;  // separator
            }
            f.inkCodes = {true, codes};
            c.ToSemicolon();
        } else if (c.Is("IG:")) {
            c.pos += 3;
            std::vector<std::uint32_t> values;
            while (c.pos < c.n && c.p[c.pos] != ';' && c.p[c.pos] != 0x0C) {
                std::uint8_t b0, b1, b2;
                if (!c.Hh(b0) || !c.Hh(b1) || !c.Hh(b2)) return false;
                values.push_back(b0 | (b1 << 8) | (std::uint32_t(b2) << 16));
                c.SkipComma();
            }
            f.threeByteValues = {true, values};
            c.ToSemicolon();
        } else if (c.Is("SB:")) {
            c.pos += 3;
            std::string text = "SB:";
            while (c.pos < c.n && c.p[c.pos] != ';' && c.p[c.pos] != 0x0C && c.p[c.pos] != ',') text.push_back(static_cast<char>(c.p[c.pos++]));
            f.binText = {true, text};
            c.ToSemicolon();
        } else {
            ++c.pos;
        }
    }
    return true;
}

}  // namespace

DuplexUnitRecord DuplexUnitOf(const StatusFields& fields) {
    if (!fields.duplexUnit44.present) return {};
    return {1, fields.duplexUnit44.value};
}

ConnectionRecord ConnectionOf(const StatusFields& fields) {
    if (!fields.remoteChannel45.present) return {};
    return {1, fields.remoteChannel45.value};
}

int ParseStatusReply(const std::uint8_t* reply, std::size_t length, const InkLayoutBlock* layout, StatusFields& fields, bool& binary) {
    fields = StatusFields{};
    fields.paperPath.value = {255, 255};
    fields.cartridgeTrailing.value = 255;
    binary = false;
    if (!reply) return -1;
    if (length >= 8 && std::memcmp(reply, "@BDC ST2", 8) == 0) binary = true;
    else if (!(length >= 7 && std::memcmp(reply, "@BDC ST", 7) == 0)) return -1;
    const std::uint8_t* cr = static_cast<const std::uint8_t*>(std::memchr(reply, '\r', length));
    if (!cr) return -1;
    std::size_t bodyStart = static_cast<std::size_t>(cr - reply) + 1;
    if (bodyStart < length && reply[bodyStart] == '\n') ++bodyStart;
    const std::uint8_t* body = reply + bodyStart;
    const std::size_t bodyLength = length - bodyStart;
    const bool ok = binary ? ParseBinary(body, bodyLength, layout, fields) : ParseText(body, bodyLength, layout, fields);
    if (!ok) return -1;
    if (!fields.status.present || (fields.status.value == 0 && !fields.error.present)) return -1;
    if (!fields.paperPath.present) fields.paperPath.value = {255, 255};
    if (!fields.device.present) fields.device.value = DeviceRecord{};
    return 0;
}

namespace {

bool IsInkSelected(const StatusFields& f, bool binary, std::size_t index, std::uint32_t mask) {
    if (!binary) return index == 0;
    if (!f.inkCodes.present) return false;
    if (mask == 0) return index < f.inkCodes.value.size() && (f.inkCodes.value[index] & 0xFF) == 0;
    return index <= f.inkCodes.value.size() && index < 32 && (mask & (1u << index)) != 0;
}

}  // namespace

std::uint32_t InkErrorFlags(const StatusFields& f, bool binary, const InkLayoutBlock* layout, std::uint32_t mask) {
    std::uint32_t flags = 0;
    auto put = [&](std::size_t index, std::uint32_t bit) { flags |= IsInkSelected(f, binary, index, mask) ? bit : bit << 16; };
    if (f.inkLevels.present) {
        for (std::size_t i = 0; i < f.inkLevels.value.size(); ++i)
            if (f.inkLevels.value[i] == 0) put(i, 2);
    }
    if (f.warnings.present) {
        const std::size_t count = f.inkLevels.present ? f.inkLevels.value.size() : (layout ? layout->inkCount : 16);
        for (std::uint8_t code : f.warnings.value) {
            if (code < 0x10 || code > 0x1F) continue;
            std::size_t index = (code & 0x0F) + 1u;
            if (layout && layout->reverse && index <= count) index = count - index + 1;
            put(index, 1);
        }
    }
    return flags;
}

void FillInkLevels(const StatusFields& f, const InkLayoutBlock* layout, InkRecord& r) {
    if (f.cartridge.present && layout) {
        r.valid = 1;
        const std::size_t inks = std::min<std::size_t>(layout->inkCount, 10);
        r.inkCount = static_cast<std::uint32_t>(inks);
        for (std::size_t i = 0; i < inks && i < f.cartridge.value.size(); ++i) r.firstRow[i] = f.cartridge.value[i];
        if ((layout->rowCount & 0xFFFF) > 1)
            for (std::size_t i = 0; i < inks && layout->inkCount + i < f.cartridge.value.size(); ++i)
                r.secondRow[i] = f.cartridge.value[layout->inkCount + i];
    } else {
        r.valid = 0;
    }
    const DeviceRecord& d = f.device.value;
    r.extraFlag = d.g ? 1 : 0;
    r.extraValue = d.g;
    if (f.paperPath.value[0] != 255) {
        r.paperPathFlag = 1;
        r.paperPathValue = 1;
    }
}

bool IsStoredReplyFresh(const std::uint16_t stored[8], const std::uint16_t now[8]) {
    if (stored[0] != now[0] || stored[1] != now[1] || stored[3] != now[3]) return false;
    std::uint16_t minutes;
    if (stored[4] == now[4]) minutes = static_cast<std::uint16_t>(now[5] - stored[5]);
    else if (static_cast<std::uint16_t>(stored[4] + 1) == now[4]) minutes = static_cast<std::uint16_t>(now[5] + 60 - stored[5]);
    else return false;
    return minutes <= 2;
}

std::u16string StatusReaderArguments(const std::u16string& printer, const std::u16string& driver) {
    return u"/BSR /P \"" + printer + u"\" /RP \"SOFTWARE\\Norda\\PRINTER\\" + driver + u"\\" + printer + u"\"";
}

}  // namespace kv::modeldata
