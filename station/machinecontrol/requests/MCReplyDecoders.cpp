#include "station/machinecontrol/requests/MCReplyDecoders.h"

#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCTextConvert.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to `count` characters read as one hex number, as far as the digits go ("%x" of a piece).
uint32_t ScanHex(const std::string& text, size_t pos, size_t count)
{
    uint32_t value = 0;
    for (size_t i = pos; i < text.size() && i < pos + count; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

uint32_t ScanHexAll(const std::string& text) { return ScanHex(text, 0, 8); }

// Pairs of characters (a last single character alone) into bytes, at most `capacity`.
void PairsToBytes(const std::string& text, uint8_t* out, size_t capacity)
{
    for (size_t i = 0, k = 0; i < text.size() && k < capacity; i += 2, ++k) {
        out[k] = static_cast<uint8_t>(ScanHex(text, i, 2));
    }
}

bool StartsWith(const uint8_t* data, size_t length, const std::string& prefix)
{
    return length >= prefix.size() && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

const std::string kHeaderPS = std::string("@BDC PS\r\n");

}  // namespace

int64_t MCPrinterTimeToTime(const uint8_t* bytes, size_t length)
{
    std::tm t{};
    if (bytes != nullptr && (length == 6 || length == 7)) {
        size_t i = 0;
        if (length == 6) {
            t.tm_year = 2000 + bytes[i++] - 1900;
        } else {
            t.tm_year = (bytes[0] | (bytes[1] << 8)) - 1900;
            i = 2;
        }
        t.tm_mon = bytes[i++] - 1;
        t.tm_mday = bytes[i++];
        t.tm_hour = bytes[i++];
        t.tm_min = bytes[i++];
        t.tm_sec = bytes[i++];
    }
    t.tm_isdst = 0;
    return static_cast<int64_t>(std::mktime(&t));
}

void MCAnsiToSlot(const char* text, size_t length, char16_t* slot, size_t units)
{
    if (slot == nullptr || units == 0) return;
    std::fill(slot, slot + units, u'\0');
    if (text == nullptr || length == 0) return;
    const size_t limit = units - 1;
#ifdef _WIN32
    const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, static_cast<int>(length), &wide[0], n);
    for (size_t i = 0; i < wide.size() && i < limit && wide[i] != L'\0'; ++i) slot[i] = static_cast<char16_t>(wide[i]);
#else
    for (size_t i = 0; i < length && i < limit && text[i] != '\0'; ++i)
        slot[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
#endif
}

std::vector<std::string> MCSplitString(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(delimiter, start);
        if (pos == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

namespace {
void JobName(const std::vector<uint8_t>& b, size_t from, size_t count, char16_t* slot, size_t units)
{
    bool blanks = true;
    for (size_t i = from; i < from + count; ++i) blanks = blanks && b[i] == 0x20;
    if (blanks) return;
    size_t n = 0;
    while (n < count && b[from + n] != 0) ++n;
    MCAnsiToSlot(reinterpret_cast<const char*>(&b[from]), n, slot, units);
}
uint16_t BigEndian16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
}  // namespace

int MCDecodeJobInfo(const uint8_t* text, size_t length, MC_JobInfo& out)
{
    if (text == nullptr) return MCERROR_RESULT_OTHER;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(text, ';', length));
    if (end == nullptr) return MCERROR_RESULT_OTHER;
    CMCByte decoded;
    const int err = ConvertAscii2Bytes(reinterpret_cast<const char*>(text), static_cast<size_t>(end - text), decoded);
    if (err != MCERROR_NO_ERROR) return err;
    // The record is made of 103 decoded bytes; a shorter reply is refused rather than read past.
    if (decoded.GetSize() < MCJobInfo_DecodedSize) return MCERROR_RESULT_OTHER;
    const std::vector<uint8_t>& b = decoded.Bytes();

    MC_JobInfo r{};
    r.byType = b[0];
    r.bySecond = b[1];
    r.usJobId = BigEndian16(b, 2);
    r.nKind = b[4] == 2 ? 1 : (b[4] == 6 ? 2 : 0);
    r.nState = (b[5] >= 1 && b[5] <= 5) ? b[5] - 1 : MCJobState_None;
    JobName(b, 6, 16, r.wstrFirstName, 32);
    JobName(b, 22, 32, r.wstrJobName, 64);
    JobName(b, 54, 16, r.wstrThirdName, 32);
    r.dwCode = b[70];
    for (int i = 0; i < 6; ++i) r.nCounters[i] = static_cast<uint16_t>(b[71 + 2 * i] | (b[72 + 2 * i] << 8));
    r.nCounters[6] = BigEndian16(b, 85);
    r.nCounters[7] = BigEndian16(b, 83);
    r.tmStart = MCPrinterTimeToTime(&b[87], 6);
    r.tmEnd = MCPrinterTimeToTime(&b[93], 6);
    r.dwValue = BigEndian16(b, 99);
    r.dwPictureCount = BigEndian16(b, 101);
    out = r;
    return MCERROR_NO_ERROR;
}

namespace {
int64_t TextTime(const std::string& text)
{
    std::vector<uint8_t> bytes(text.size() / 2);
    if (!bytes.empty()) ConvertHex2Bytes(text.c_str(), text.size(), bytes.data(), bytes.size());
    if (bytes.size() >= 2) std::swap(bytes[0], bytes[1]);
    return MCPrinterTimeToTime(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}
}  // namespace

void MCDecodeCurrentSettings(const MCCurrentSettingsTexts& in, MC_CurrentSettings& out)
{
    MC_CurrentSettings r{};
    if (!in.serial.empty() && in.serial.size() <= 20) PairsToBytes(in.serial, r.bySerial, sizeof(r.bySerial));
    if (!in.id.empty() && in.id.size() <= 36) PairsToBytes(in.id, r.byUsbId, sizeof(r.byUsbId));
    if (!in.totalPrint.empty() && in.totalPrint.size() <= 8) {
        uint8_t b[4] = {};
        PairsToBytes(in.totalPrint, b, 4);
        r.dwTotalPrint = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    if (!in.cutter.empty()) r.tmCutter = TextTime(in.cutter);
    if (!in.time.empty()) r.tmClock = TextTime(in.time);
    r.byNozzleCheck = !in.nc.empty() && ScanHexAll(in.nc) != 0 ? 1 : 0;
    r.byCleaning = !in.ch.empty() && ScanHexAll(in.ch) != 0 ? 1 : 0;
    r.dwEco = in.eco.empty() ? 0 : ScanHexAll(in.eco);
    r.byBuzzer = !in.buzzer.empty() && ScanHexAll(in.buzzer) != 0 ? 1 : 0;
    out = r;
}

void MCDecodeUsbId(const std::string& idText, uint8_t (&out)[18])
{
    std::memset(out, 0, sizeof(out));
    if (!idText.empty() && idText.size() <= 36) PairsToBytes(idText, out, sizeof(out));
}

namespace {
constexpr size_t kReplyHeaderCheckSize = 15;

// The characters between "KEY:" and the next ';' of the text; false when either is missing.
bool FieldText(const std::string& text, const char* key, std::string& value)
{
    const std::string tag = std::string(key) + ":";
    const size_t at = text.find(tag);
    if (at == std::string::npos) return false;
    const size_t from = at + tag.size();
    const size_t semi = text.find(';', from);
    if (semi == std::string::npos) return false;
    value = text.substr(from, semi - from);
    return true;
}
}  // namespace

int MCDecodeCsicInfo(const uint8_t* reply, size_t length, MC_CsicInfo& out)
{
    if (reply == nullptr || length < kReplyHeaderCheckSize) return MCERROR_RESULT_OTHER;
    if (StartsWith(reply, length, kHeaderPS + "ii:NA;")) return MCERROR_RESULT_NA;
    MC_CsicInfo r{};
    const char code[3] = {static_cast<char>(reply[12]), static_cast<char>(reply[13]), '\0'};
    r.nReplyCode = static_cast<int32_t>(std::strtol(code, nullptr, 10));
    if (r.nReplyCode == 3) {
        const size_t dataSize = length - kReplyHeaderCheckSize;
        if (dataSize <= 1) return MCERROR_RESULT_OTHER;
        const std::string text(reinterpret_cast<const char*>(reply + kReplyHeaderCheckSize), dataSize - 1);
        struct Key {
            const char* name;
            int value;
            int flag;
        };
        static const Key keys[] = {{"PDY", 1, 1}, {"PDM", 2, 2}, {"IC1", 9, 9}};
        for (const Key& k : keys) {
            std::string v;
            if (FieldText(text, k.name, v)) {
                r.dwValue[k.value] = ConvertAscii2DWord(v.c_str());
                r.byPresent[k.flag] = 1;
            }
        }
        std::string log;
        if (FieldText(text, "LOG", log)) {
            // The slot holds 15 characters and the terminating zero; a longer text is cut.
            MCAnsiToSlot(log.data(), std::min<size_t>(log.size(), 255), r.wstrText[2], 16);
            r.byPresent[19] = 1;
        }
    }
    out = r;
    return MCERROR_NO_ERROR;
}

int MCDecodeCsicTCode(const uint8_t* reply, size_t length, MC_CsicTCode& out)
{
    if (reply == nullptr || length < kReplyHeaderCheckSize) return MCERROR_RESULT_OTHER;
    const std::string header = kHeaderPS + "ia:00;";
    for (size_t i = 0; i < kReplyHeaderCheckSize; ++i) {
        if (std::tolower(reply[i]) != std::tolower(static_cast<unsigned char>(header[i]))) return MCERROR_RESULT_NA;
    }
    const size_t dataSize = length - kReplyHeaderCheckSize;
    if (dataSize <= 2) return MCERROR_RESULT_OTHER;
    const std::string text(reinterpret_cast<const char*>(reply + kReplyHeaderCheckSize), dataSize - 2);
    MC_CsicTCode r{};
    const std::vector<std::string> pieces = MCSplitString(text, ',');
    for (size_t i = 0; i < pieces.size() && i < MCInkCart_Count; ++i) {
        MCAnsiToSlot(pieces[i].data(), pieces[i].size(), r.wstrTCode[i], 16);
    }
    out = r;
    return MCERROR_NO_ERROR;
}

void MCDecodeCsicColorInfo(const std::string& text, MC_CsicColorInfo& out)
{
    MC_CsicColorInfo r{};
    const std::vector<std::string> pieces = MCSplitString(text, ',');
    for (size_t i = 0; i < pieces.size() && i < MCInkCart_Count; ++i) {
        const uint32_t c = static_cast<uint32_t>(std::strtoul(pieces[i].c_str(), nullptr, 16));
        r.nColor[i][0] = c & 0xFF;
        r.nColor[i][1] = (c >> 8) & 0xFF;
        r.nColor[i][2] = (c >> 16) & 0xFF;
    }
    out = r;
}

void MCDecodeNozzleResult(const std::string (&groups)[6], uint8_t (&flags)[6])
{
    for (int i = 0; i < 6; ++i) flags[i] = groups[i].find("01") != std::string::npos ? 1 : 0;
}

void MCDecodePaperRemain(const std::string (&m)[4], MC_PaperRemain& out)
{
    MC_PaperRemain r{};
    if (!m[0].empty()) r.nValue[0] = static_cast<int32_t>(ScanHexAll(m[0]));
    if (!m[1].empty()) r.nValue[1] = static_cast<int32_t>(ScanHexAll(m[1]));
    for (int i = 2; i < 4; ++i) {
        if (m[i].empty()) continue;
        const uint32_t v = ScanHexAll(m[i]);
        r.nValue[i] = static_cast<int32_t>((v / 256) + (v % 256) * 256);
    }
    out = r;
}

MC_ErrorHistoryEntry MCDecodeErrorHistoryEntry(const std::string (&m)[7])
{
    MC_ErrorHistoryEntry e{};
    if (!m[0].empty() && m[0].size() <= 4) {
        uint8_t b[2] = {};
        PairsToBytes(m[0], b, 2);
        e.usErrorCode = static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    for (int i = 1; i < 7; ++i) e.byValue[i - 1] = static_cast<uint8_t>(ScanHexAll(m[i]) & 0xFF);
    return e;
}

int MCDecodeLbDataReply(const uint8_t* reply, size_t length, const char* code, CMCByte& out)
{
    if (reply == nullptr || code == nullptr) return MCERROR_RESULT_OTHER;
    const std::string data = kHeaderPS + "lb:" + code;
    if (!StartsWith(reply, length, data)) {
        if (StartsWith(reply, length, std::string("lb:") + code + ":NA;\x0C")) return MCERROR_RESULT_NA;
        if (StartsWith(reply, length, std::string("lb:") + code + ":BUSY;\x0C")) return MCERROR_RESULT_BUSY;
        return MCERROR_RESULT_OTHER;
    }
    const uint8_t* head = reply + data.size();
    const size_t rest = length - data.size();
    const uint8_t* tail = static_cast<const uint8_t*>(std::memchr(head, ';', rest));
    if (tail == nullptr) return MCERROR_RESULT_OTHER;
    return ConvertAscii2Bytes(reinterpret_cast<const char*>(head), static_cast<size_t>(tail - head), out);
}

bool MCNvramRangeValid(uint32_t start, uint32_t count)
{
    // 64-bit sum: a start and count near the top of their range cannot wrap past the check.
    return static_cast<uint64_t>(start) + count <= NVRAM_Size;
}

bool MCNvramInVerificationGap(uint32_t address)
{
    return (address >= 0x0E00 && address <= 0x0FF3) || (address >= 0x2E00 && address <= 0x2FF3);
}

int MCNvramCompare(uint32_t start, const uint8_t* written, size_t count, const CMCByte& readBackText,
                   MCNvramMismatch* mismatch)
{
    const CMCByte read = CMCByte::FromHex(readBackText.ToString());
    if (read.GetSize() != count) {
        if (mismatch) *mismatch = MCNvramMismatch{start, 0, 0};
        return MCERROR_SPOOL_WRITE;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t address = start + static_cast<uint32_t>(i);
        if (read.Bytes()[i] != written[i] && !MCNvramInVerificationGap(address)) {
            if (mismatch) *mismatch = MCNvramMismatch{address, read.Bytes()[i], written[i]};
            return MCERROR_SPOOL_WRITE;
        }
    }
    return MCERROR_NO_ERROR;
}

int MCParseNvramFile(const std::string& content, std::vector<uint8_t>& out)
{
    if (content.size() / 2 != NVRAM_Size) return MCERROR_DATA_INCONSISTENT;
    out.assign(NVRAM_Size, 0);
    for (size_t i = 0; i < NVRAM_Size; ++i) out[i] = static_cast<uint8_t>(ScanHex(content, 2 * i, 2));
    return MCERROR_NO_ERROR;
}

int MCFindChainBlock(const uint8_t* area, size_t total, int n, size_t& offset, uint32_t& length)
{
    if (n <= 0) return MCERROR_ARGUMENT;
    size_t at = 0;
    for (int k = 1;; ++k) {
        if (area == nullptr || total < 4 || at > total - 4) return MCERROR_DATA_INCONSISTENT;
        const uint32_t l = area[at] | (area[at + 1] << 8) | (area[at + 2] << 16) | (static_cast<uint32_t>(area[at + 3]) << 24);
        if (l == 0 || l > total - at) return MCERROR_DATA_INCONSISTENT;
        if (k == n) {
            offset = at;
            length = l;
            return MCERROR_NO_ERROR;
        }
        at += l;
    }
}

int MCStripPieceTerminator(CMCByte& data)
{
    const size_t n = static_cast<size_t>(data.GetSize());
    if (n < 3) return MCERROR_NO_ERROR;
    const uint8_t* p = data.GetDataPtr();
    if (p[n - 2] != 0x3B || p[n - 1] != 0x0C) return MCERROR_UNEXPECTED_REPLY;
    data = CMCByte(p, n - 2);
    return MCERROR_NO_ERROR;
}
