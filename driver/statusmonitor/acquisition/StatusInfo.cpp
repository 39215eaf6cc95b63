#include "driver/statusmonitor/acquisition/StatusInfo.h"

#include <algorithm>
#include <cstring>

#include "driver/statusmonitor/interface/StmContext.h"

#ifdef _WIN32
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "platform/handles.h"
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr uint8_t kBinaryHeader[] = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n'};
constexpr uint8_t kAsciiHeader[] = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '\r', '\n'};
static_assert(sizeof(kBinaryHeader) == BINARY_STATUS_HEADER_S && sizeof(kAsciiHeader) == ASCII_STATUS_HEADER_S, "headers");

// Appends the codes to a list whose first value gives way once more than one is held.
void AppendCodes(CByteList& list, const uint8_t* codes, size_t n) {
    for (size_t i = 0; i < n; ++i) list.AddTail(codes[i]);
    if (list.GetCount() > 1) list.RemoveHead();
}

uint32_t BigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

uint32_t LittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// The ASCII reply read item by item; every read is bounded by the reply's end.
class AsciiCursor {
public:
    AsciiCursor(const uint8_t* p, size_t n, size_t at) : m_p(p), m_n(n), m_at(at) {}
    bool AtEnd() const { return m_at >= m_n; }
    uint8_t Peek() const { return m_p[m_at]; }
    size_t Position() const { return m_at; }
    void Skip() { ++m_at; }
    bool Tag(const char* tag) {
        const size_t len = std::strlen(tag);
        if (m_n - m_at < len) return false;
        for (size_t i = 0; i < len; ++i)
            if (Upper(m_p[m_at + i]) != static_cast<uint8_t>(tag[i])) return false;
        m_at += len;
        return true;
    }
    bool Hex(size_t digits, uint32_t& value) {
        if (m_n - m_at < digits) return false;
        value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const int d = HexDigit(m_p[m_at + i]);
            if (d < 0) return false;
            value = value << 4 | static_cast<uint32_t>(d);
        }
        m_at += digits;
        return true;
    }
    bool Take(uint8_t c) {
        if (AtEnd() || m_p[m_at] != c) return false;
        ++m_at;
        return true;
    }
    bool TakeTwo(uint8_t& a, uint8_t& b) {
        if (m_n - m_at < 2) return false;
        a = m_p[m_at];
        b = m_p[m_at + 1];
        m_at += 2;
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_at;
};

uint8_t AsciiInkValue(uint8_t a, uint8_t b) {
    a = Upper(a);
    b = Upper(b);
    if (a == 'N' && b == 'A') return kInkNoInformation;
    if ((a == 'R' || a == 'W') && b == 'E') return kInkReplace;
    if (a == 'C' && b == 'I') return kInkNotInstalled;
    const int hi = HexDigit(a), lo = HexDigit(b);
    if (hi < 0 || lo < 0) return 100;
    return static_cast<uint8_t>(std::min(hi * 16 + lo, 100));
}

uint8_t BinaryInkValue(uint8_t b) {
    switch (b) {
    case 'n': case 'r': case 'w': return kInkReplace;
    case 'i': return kInkNotInstalled;
    case 'g': return kInkGenuineUnknown;
    case 'f': return kInkFault;
    default: return b <= 100 ? b : 100;
    }
}

bool Matches(uint16_t pattern, uint8_t value) { return pattern == STM_PATTERN_ANY || (pattern & 0xFF) == value; }

}  // namespace

uint16_t SourceKindOfChannel(uint32_t channelId) {
    switch (channelId) {
    case kChannelStatus:
    case kChannelLocalStatus:
    case kChannelStatus3:
    case kChannelStatus4:
        return 1;
    case kChannelPrinterInfo:
        return 2;
    default:
        return 0;
    }
}

bool CStatusInfo::InkEntryCode(uint8_t cartridge, uint8_t colour, size_t m, uint16_t& code) const {
    const auto& table = m_tables.cartColorCode;
    for (const auto& row : table)
        if (row.bInkCode == cartridge) {
            code = cartridge;
            return true;
        }
    // The colour code, from the entry's own row on, wrapping around once.
    for (size_t k = 0; k < table.size(); ++k) {
        const auto& row = table[(m + k) % table.size()];
        if (row.bInkColor == colour) {
            code = row.bInkCode;
            return true;
        }
    }
    return false;
}

int CStatusInfo::ConvertBinaryStatus(CStatusReply& r, const uint8_t* reply, int32_t length) const {
    if (reply == nullptr || length <= 11) return 0;
    const size_t declared = static_cast<size_t>(reply[10]) | static_cast<size_t>(reply[11]) << 8;
    if (declared == 0) return 0;
    const uint8_t* data = reply + 12;
    const size_t available = static_cast<size_t>(length) - 12;
    bool hadState = false;
    size_t off = 0;
    while (off < declared) {
        if (off + 2 > available) return 0;
        const uint8_t type = data[off];
        size_t len = data[off + 1];
        // Three fields are taken at their fixed size whatever their length byte says.
        if (type == 0x21) len = 3;
        else if (type == 0x27) len = 1;
        else if (type == 0x28) len = 4;
        if (off + 2 + len > available) return 0;
        const uint8_t* d = data + off + 2;
        switch (type) {
        case 0x01:
            AppendCodes(r.Status, d, len);
            hadState = true;
            break;
        case 0x02:
            AppendCodes(r.Error, d, len);
            break;
        case 0x04:
            r.WarningCount = static_cast<uint8_t>(len);
            for (size_t i = 0; i < len; ++i) r.Warning.AddTail(d[i]);
            break;
        case 0x06:
            std::memcpy(r.Data06, d, std::min<size_t>(len, sizeof(r.Data06)));
            if (len > 0) {
                if (m_tables.checkBeforePrinting[3] != 0) r.Data06Is3 = d[0] == 3;
                if (m_tables.checkBeforePrinting[9] != 0) {
                    r.Data06Is2 = d[0] == 2;
                    r.Data06Is1 = d[0] == 1;
                }
            }
            break;
        case 0x0D:
            r.TankCount = static_cast<uint8_t>(len);
            std::memcpy(r.TankCode, d, std::min<size_t>(len, sizeof(r.TankCode)));
            break;
        case 0x0E:
            r.CartridgeFlagMask = len == 2 ? static_cast<uint32_t>(d[0] | d[1] << 8) : BigEndian(d, len);
            break;
        case 0x0F: {
            if (len == 0) break;
            const size_t size = d[0] == 4 ? 4 : 3;
            size_t m = 0;
            for (size_t e = 1; e + size <= len; e += size, ++m) {
                uint16_t code = 0;
                if (!InkEntryCode(d[e], d[e + 1], m, code)) return 0;
                if (m >= 20) return 0;
                ++r.InkCount;
                r.InkCode[m] = code;
                ++r.InkEntries;
                r.InkColor[m] = d[e + 1];
                r.Ink[m] = BinaryInkValue(d[e + 2]);
                if (size == 4) r.InkExtra[m] = d[e + 3];
            }
            break;
        }
        case 0x13:
            r.Cancel = (len > 0 && d[0] == 0x81) ? 1 : 0;
            break;
        case 0x17:
            r.PrinterLocation = len == 1 ? d[0] : 0;
            break;
        case 0x19:
            if (len >= 5 && d[0] <= 3) {
                r.JobId = LittleEndian32(d + 1);
                std::memcpy(r.JobInfo, d + 5, std::min<size_t>(len - 5, sizeof(r.JobInfo)));
            }
            break;
        case 0x1F:
            r.Count1F = static_cast<uint32_t>(len);
            std::memcpy(r.Data1F, d, std::min<size_t>(len, sizeof(r.Data1F)));
            break;
        case 0x21:
            r.PaperRemainValid = 1;
            r.PaperRemainState = d[0];
            r.PaperRemainHigh = d[2];
            r.PaperRemainLow = d[1];
            break;
        case 0x24:
            r.CartridgeFlags = len == 4 ? (static_cast<uint32_t>(d[1]) << 24) + (static_cast<uint32_t>(d[0]) << 16) +
                                              (static_cast<uint32_t>(d[3]) << 8) + d[2]
                                        : BigEndian(d, len);
            break;
        case 0x25:
            if (len == 6) {
                r.ServiceRequestCode = static_cast<uint32_t>(d[0] | d[1] << 8);
                r.ServiceRequestDetail = LittleEndian32(d + 2);
            }
            break;
        case 0x27:
            r.Code27 = d[0] == 0x51 ? 0x51 : 0x31;
            break;
        case 0x28:
            r.ReelFlags = d[0];
            break;
        case 0x2C:
            std::memcpy(r.Data2C, d, std::min<size_t>(len, sizeof(r.Data2C)));
            std::swap(r.Data2C[0], r.Data2C[1]);
            break;
        case 0x2D:
            std::memcpy(r.Data2D, d, std::min<size_t>(len, sizeof(r.Data2D)));
            break;
        case 0x32:
            r.CartridgeMaskWord = len == 0 ? 0 : (static_cast<uint32_t>(d[len - 1]) << 8) | (len >= 2 ? d[len - 2] : 0);
            break;
        case 0x33:
            r.ErrorDetail = len == 1 ? d[0] : 0;
            break;
        default:
            break;
        }
        off += 2 + len;
    }
    return hadState ? 1 : 0;
}

int CStatusInfo::ConvertAsciiStatus(CStatusReply& r, const uint8_t* reply, int32_t length) const {
    if (reply == nullptr || length < static_cast<int32_t>(ASCII_STATUS_HEADER_S)) return 0;
    AsciiCursor c(reply, static_cast<size_t>(length), ASCII_STATUS_HEADER_S);
    bool hadState = false;
    for (;;) {
        if (c.AtEnd()) return 0;  // the reply ends without its end byte
        if (c.Peek() == 0x0C || c.Peek() == 0xFF) return hadState ? 1 : 0;
        uint32_t v = 0;
        if (c.Tag("ST:")) {
            if (!c.Hex(2, v) || !c.Take(';')) return 0;
            const uint8_t b = static_cast<uint8_t>(v);
            AppendCodes(r.Status, &b, 1);
            hadState = true;
        } else if (c.Tag("ER:")) {
            if (!c.Hex(2, v) || !c.Take(';')) return 0;
            const uint8_t b = static_cast<uint8_t>(v);
            AppendCodes(r.Error, &b, 1);
        } else if (c.Tag("IQ:")) {
            size_t n = 0;
            while (!c.Take(';')) {
                uint8_t a = 0, b = 0;
                if (n == sizeof(r.Ink) || !c.TakeTwo(a, b)) return 0;
                r.Ink[n++] = AsciiInkValue(a, b);
            }
            r.InkCount = static_cast<uint8_t>(n);
        } else if (c.Tag("WR:")) {
            size_t n = 0;
            while (!c.Take(';')) {
                // WarningCount is one byte: more codes than it can count are refused.
                if (n == 255 || !c.Hex(2, v)) return 0;
                r.Warning.AddTail(static_cast<uint8_t>(v));
                ++n;
                c.Take(',');
            }
            r.WarningCount = static_cast<uint8_t>(n);
        } else if (c.Tag("RC:")) {
            if (!c.Hex(2, v) || !c.Take(';')) return 0;
            r.ReplyCode = static_cast<uint8_t>(v);
        } else if (c.Tag("INK:")) {
            size_t n = 0;
            while (!c.Take(';')) {
                if (n == 40 || !c.Hex(4, v)) return 0;
                (n < 20 ? r.InkCode[n] : r.InkColor[n - 20]) = static_cast<uint16_t>(v);
                ++n;
                c.Take(',');
            }
            r.InkEntries = static_cast<uint8_t>(n);
        } else if (c.Tag("CA:")) {
            if (!c.Hex(2, v) || !c.Take(';')) return 0;
            r.Cancel = v == 0x81 ? 1 : 0;
        } else {
            c.Skip();
        }
    }
}

uint64_t CStatusInfo::GetInkStateBits(const CStatusReply& r) const {
    uint64_t bits = 0;
    const int32_t n = std::min<int32_t>(std::max<int32_t>(m_nInkColorNum, 0), 11);
    for (int32_t i = 0; i < n; ++i) {
        switch (r.Ink[i]) {
        case 0: bits |= 1ull << (4 * i); break;
        case kInkReplace: bits |= 1ull << (4 * i + 1); break;
        case kInkFault: bits |= 1ull << (4 * i + 2); break;
        case kInkNotInstalled: bits |= 1ull << (4 * i + 3); break;
        case kInkGenuineUnknown: bits |= 1ull << (44 + i); break;
        default: break;
        }
    }
    return bits;
}

uint64_t CStatusInfo::GetWarningBits(const CStatusReply& r) {
    uint64_t bits = 0;
    for (const CByteList::Node* n = r.Warning.GetHead(); n != nullptr; n = n->next.get()) {
        if (n->value >= 0x10 && n->value <= 0x1A) bits |= 1ull << (4 * (n->value - 0x10));
        if (n->value >= 0x30 && n->value <= 0x3A) bits |= 1ull << (4 * (n->value - 0x30) + 1);
    }
    return bits;
}

uint8_t CStatusInfo::PrincipalWarning(const CStatusReply& r) {
    if (r.WarningCount == 0 || r.Warning.IsEmpty()) return 0;
    static const uint8_t kClassOrder[] = {0, 6, 4, 1, 2, 3};
    for (uint8_t cls : kClassOrder) {
        bool has20 = false, has21 = false;
        for (const CByteList::Node* n = r.Warning.GetHead(); n != nullptr; n = n->next.get()) {
            if ((n->value >> 4) != cls) continue;
            if (cls == 2 && n->value == 0x20) has20 = true;
            else if (cls == 2 && n->value == 0x21) has21 = true;
            else return n->value;
        }
        if (has20) return 0x20;
        if (has21) return 0x21;
    }
    return r.Warning.First();
}

bool CStatusInfo::DetailMatches(const STM_STATUS_CODE& row, const CStatusReply& r, bool& genuineStop) const {
    const uint64_t detail = row.qwDetail;
    if (detail == 0) return true;
    const uint16_t error = row.wPattern[1];
    auto tankTest = [&](uint8_t code) {
        if (detail == 6) return code == 'n' || code == 'i';
        if (detail == 7) return code == 'w' || code == 'r';
        return false;
    };
    switch (error) {
    case 0x00:
        return detail == r.ServiceRequestCode;
    case 0x04:
        return detail == r.PrinterLocation;
    case 0x05: {
        // A reply without the cartridge flag word (field 0x24) flags no cartridge, as every other
        // reader of the word takes it: a missing cartridge there is not a third-party one.
        const uint32_t flagged =
            r.CartridgeFlags == 0xFFFFFFFFu ? 0u : m_tables.NonGenuineInks(r.CartridgeFlags, r.CartridgeFlagMask);
        for (int32_t i = 0; i < m_tables.inkCount && i < 20; ++i)
            if ((flagged & (1u << i)) && r.Ink[i] == kInkNotInstalled) {
                genuineStop = true;
                return false;
            }
        const uint64_t low = detail & ((1ull << 55) - 1);
        return low != 0 && (low & r.InkStateBits) != 0;
    }
    case 0x22:
        return tankTest(r.TankCode[0]);
    case 0x2D:
        // Tank code number TankCount; past the ten stored, the last stored one.
        if (r.TankCount == 0) return false;
        return tankTest(r.TankCode[std::min<size_t>(r.TankCount, sizeof(r.TankCode)) - 1]);
    case 0x28:
        return detail == r.ErrorDetail;
    default:
        return row.wPattern[2] == 0x45 ? detail == r.ErrorDetail : true;
    }
}

uint16_t CStatusInfo::GetStatusNo(const CStatusReply& r) const {
    const auto& t = m_tables;
    if (t.statusCodeCount <= 0 || t.statusCodeBytes / static_cast<uint32_t>(t.statusCodeCount) != sizeof(STM_STATUS_CODE))
        return 0;
    const uint8_t principal = PrincipalWarning(r);
    const size_t rows = std::min<size_t>(static_cast<size_t>(t.statusCodeCount), t.statusCode.size());
    for (size_t i = 0; i < rows; ++i) {
        const STM_STATUS_CODE& row = t.statusCode[i];
        if (!Matches(row.wPattern[0], r.Status.First()) || !Matches(row.wPattern[1], r.Error.First())) continue;
        const uint16_t w = row.wPattern[2];
        if (w == STM_PATTERN_NONE ? r.WarningCount != 0
                                  : (w != STM_PATTERN_ANY && (r.WarningCount == 0 || (w & 0xFF) != principal)))
            continue;
        if (row.wPattern[6] != STM_PATTERN_ANY && ((row.wPattern[6] & 0xFF) != r.PaperRemainState || r.PaperRemainValid == 0))
            continue;
        bool genuineStop = false;
        const bool match = DetailMatches(row, r, genuineStop);
        if (genuineStop) return 168;
        if (match) return row.wStatusNumber;
    }
    return 0;
}

int32_t CStatusInfo::SearchStatusInfo(uint16_t sourceKind, int32_t statusNumber) const {
    const auto& rows = m_tables.statusInfo;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t kind = rows[i].nColumn[0], number = rows[i].nColumn[1];
        if (kind == 0 && number == -1) return (sourceKind == 0 && statusNumber == -1) ? static_cast<int32_t>(i) : -1;
        if (kind == sourceKind && number == statusNumber) return static_cast<int32_t>(i);
    }
    return -1;
}

bool CStatusInfo::SelectStatus(uint32_t channelId, const uint8_t* reply, int32_t length, uint32_t forcedStatusNo,
                               int32_t networkFlag, int32_t value, const QueueJobBytes& queueJobBytes,
                               StatusSelection& out) const {
    const uint16_t kind = SourceKindOfChannel(channelId);
    int32_t number = -1;
    out.reply.reset();
    if (kind == 1 && reply != nullptr) {
        auto record = std::make_unique<CStatusReply>();
        int ok = 0;
        if (length >= static_cast<int32_t>(BINARY_STATUS_HEADER_S) && std::memcmp(reply, kBinaryHeader, sizeof(kBinaryHeader)) == 0)
            ok = ConvertBinaryStatus(*record, reply, length);
        else if (length >= static_cast<int32_t>(ASCII_STATUS_HEADER_S) && std::memcmp(reply, kAsciiHeader, sizeof(kAsciiHeader)) == 0)
            ok = ConvertAsciiStatus(*record, reply, length);
        if (!ok) return false;
        // The derived bits first: the ink rows of the status-code table test InkStateBits.
        record->WarningBits = GetWarningBits(*record);
        record->InkStateBits = GetInkStateBits(*record);
        number = GetStatusNo(*record);
        out.reply = std::move(record);
    }
    if (forcedStatusNo != 0) number = static_cast<int32_t>(forcedStatusNo);
    int32_t index = SearchStatusInfo(kind, number);
    if (index < 0) index = SearchStatusInfo(kind, -1);
    if (index < 0) return false;
    out.infoIndex = index;
    out.statusNumber = number;
    STM_STATUS_INFO& row = out.info;
    row = m_tables.statusInfo[static_cast<size_t>(index)];
    int32_t& mainButton = row.nColumn[12];
    int32_t& subButton = row.nColumn[13];
    const bool useMain = m_tables.compileSw[3] == 1;
    const int32_t working = useMain ? mainButton : subButton;
    if (working == kButtonOffline) {
        const int64_t bytes = queueJobBytes ? queueJobBytes() : -1;
        if (bytes == 0) {  // "Job Not found"
            if (useMain) mainButton = kButtonNone;
            else subButton = 0;
        }
    } else if ((networkFlag != 0 || (channelId != 0 && channelId != kChannelLocalStatus)) &&
               row.nColumn[1] != 85 && row.nColumn[1] != 86 && row.nColumn[1] != 87 && row.nColumn[1] != 109 &&
               !(mainButton == kButtonNone && subButton == 0)) {
        // "Button info changing"
        if (value == 0 || mainButton == kButtonCancelJob) mainButton = kButtonCancel;
        subButton = 0;
    }
    if (!m_tables.hasPrinterBmp) return false;
    out.hasPrinterBmp = false;
    for (const auto& bmp : m_tables.printerBmp)
        if (bmp.nPictureKind == row.nColumn[7]) {
            out.printerBmp = bmp;
            out.hasPrinterBmp = true;
            break;
        }
    return true;
}

int CStatusInfo::SetProfilePath(const wchar_t* path) {
    if (path == nullptr) {
        m_strProfile.Empty();
        return 1;
    }
    m_strProfile = path;
#ifdef _WIN32
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".HTM", 0, KEY_READ, key.put()) == ERROR_SUCCESS) m_bHtmlAssociated = 1;
#endif
    return 1;
}

#ifdef _WIN32
namespace {

using PFN_UT_IS_SUPPORT_TYPE = BOOL(WINAPI*)(LPCWSTR printer, LPCWSTR driver, int type);

// The printer-utility module's choice for a status number; false when no entry was chosen.
bool ChoosePrinterUtility(int32_t status, bool localChannel, int32_t column8, int32_t compileSw5, StatusClassInfo& info) {
    const CStmContext& context = StmContext();
    if (context.utilityPath.IsEmpty()) return false;
    // By its full path only, never through the search path.
    const kv::platform::UniqueModule owned(LoadLibraryExW(context.utilityPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!owned) return false;
    const HMODULE module = owned.get();
    auto has = [module](const char* name) { return GetProcAddress(module, name) != nullptr; };
    auto support = reinterpret_cast<PFN_UT_IS_SUPPORT_TYPE>(
        reinterpret_cast<void*>(GetProcAddress(module, "UtIsSupportTypeW")));
    auto supports = [&](int type) { return support != nullptr && support(context.printerName, context.driverName, type) != 0; };
    const uint16_t param = static_cast<uint16_t>(column8 & 0xFFFF);
    const bool supportNumber =
        status == 64 || (status >= 88 && status <= 93) || status == 95 || (status >= 99 && status <= 101);
    bool chosen = false;
    if (status == 6) {
        chosen = supports(4) && has("WndMethodPaperJamW");
        if (chosen) info.dwType = kTsPaperJam;
    } else if (status == 14) {
        chosen = has("WndMethodRescueFatalW");
        if (chosen) info.dwType = kTsRescueFatal;
    } else if (status == 19 && localChannel && context.profile.setupUtility != 0) {
        chosen = has("UtSetupfromStmW");
        if (chosen) info.dwType = kTsSetup;
    } else if (supportNumber) {
        chosen = supports(3);
        if (chosen)
            info.dwType = ((status == 90 || status == 91 || status == 100) && compileSw5 == 2) ? kTsSupport2 : kTsSupport;
    } else {
        // Every other number: the ink replacement, by the utility's own form on a local channel.
        const bool typeZero = localChannel && support != nullptr && support(context.printerName, context.driverName, 0) == 0;
        if (localChannel && !typeZero && has("UtInkReplacementW")) {
            info.dwType = kTsUtInkReplacement;
            chosen = true;
        } else if ((!localChannel || typeZero) && has("WndInkReplacementW")) {
            info.dwType = kTsWndInkReplacement;
            info.wTsParam = param;
            chosen = true;
        }
    }
    return chosen;
}

}  // namespace
#endif

void CStatusInfo::SetTroubleDialogInfo(StatusClassInfo& info, bool localChannel) const {
    info.dwType = kTsNone;
    info.strTsName.Empty();
    info.hTsResource = nullptr;
    if (info.pStatusInfo == nullptr) return;
    const STM_STATUS_INFO& row = *info.pStatusInfo;
    const int32_t status = row.nColumn[1];
    if (status == 72 && info.pStatusBuff != nullptr) {
        info.dwType = kTs72;
        return;
    }
    if (status == 110) {
        info.dwType = kTs110;
        return;
    }
#ifdef _WIN32
    // The profile's language section for the user may switch the dialog of column 9 off.
    wchar_t key[24];
    swprintf(key, 24, L"TSS%03d", row.nColumn[9]);
    wchar_t section[128];
    DWORD size = 128;
    if (GetLanguageResDll(section, &size, m_strProfile) >= 0 && GetPrivateProfileIntW(section, key, 0, m_strProfile) == 0)
        return;
    if (static_cast<int16_t>(row.nColumn[8] & 0xFFFF) >= 0 &&
        ChoosePrinterUtility(status, localChannel, row.nColumn[8], m_tables.compileSw[5], info))
        return;
    HMODULE resources = static_cast<HMODULE>(StmContext().uiResourceModule);
    if (resources != nullptr) {
        const WORD id = static_cast<WORD>(11010 + (row.nColumn[9] & 0xFFFF));
        HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_RCDATA));
        if (found != nullptr) {
            info.dwType = kTsDialogResource;
            info.hTsResource = found;
        }
    }
#else
    (void)localChannel;
#endif
}

std::unique_ptr<CPrinterStatus> CStatusInfo::CreateStatusObject(uint32_t channelId, const uint8_t* reply, int32_t length,
                                                                uint32_t forcedStatusNo, int32_t networkFlag, int32_t value,
                                                                const QueueJobBytes& queueJobBytes) const {
    StatusSelection selection;
    if (!SelectStatus(channelId, reply, length, forcedStatusNo, networkFlag, value, queueJobBytes, selection))
        return nullptr;
    StatusClassInfo info;
    info.pStatusBuff = selection.reply.get();
    info.pStatusInfo = &selection.info;
    info.pPrinterBmp = selection.hasPrinterBmp ? &selection.printerBmp : nullptr;
    info.nValue = value;
    if (!m_strProfile.IsEmpty()) SetTroubleDialogInfo(info, channelId == kChannelLocalStatus && networkFlag == 0);
    return std::make_unique<CPrinterStatus>(info, m_tables);
}
