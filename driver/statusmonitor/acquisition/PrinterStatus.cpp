/*
 * Turns a printer reply and the status row chosen for it into the texts, ink states and ink web
 * address shown to the user. An object holds its own copy of the reply and the row, and a pointer
 * to the model's tables, and its getters read from these. In LoadStatusString the row selects a
 * text, an ink list or a number fills it, and FillTokens then replaces the named placeholders with
 * help from the media, parts and support code methods. Texts are loaded by number through StmTexts
 * and settings come from StmContext. The driver's media name function is shared by all objects and
 * guarded by a lock.
 */
#include "driver/statusmonitor/acquisition/PrinterStatus.h"

#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"
#include "driver/statusmonitor/interface/InkStatusUrl.h"
#include "driver/statusmonitor/interface/StmContext.h"
#ifdef _WIN32
#include "driver/statusmonitor/utilities/YotLoader.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <mutex>

namespace {

constexpr wchar_t kLeftToRightMark[] = L"\x200E";

CStmString Text(uint32_t id) { return StmTexts().LoadText(id); }

// A value put into a text that is then used as a format: every '%' doubled, so it shows as it
// stands.
CStmString FormatSafe(const CStmString& value) {
    CStmString out;
    std::wstring text;
    for (const wchar_t* p = value.c_str(); *p != 0; ++p) {
        text += *p;
        if (*p == L'%') text += L'%';
    }
    return CStmString(text.c_str());
}

// The placeholders filled after the formatting: kept as they stand through a format.
constexpr const wchar_t* kLaterTokens[] = {L"%mnt%", L"%btn%", L"%queuename%", L"%servicerequestcode%",
                                           L"%printerparts%", L"%printerlocation%", L"%medianame%",
                                           L"%mediawidth%", L"%usersupportcode%", L"%ink%"};

// The text with every later placeholder's '%' doubled, to be used as a format.
CStmString AsFormat(const CStmString& text) {
    std::wstring out;
    for (const wchar_t* p = text.c_str(); *p != 0;) {
        bool token = false;
        for (const wchar_t* t : kLaterTokens) {
            // "%mnt%" becomes "%%mnt%%", which formatting turns back into "%mnt%" for FillTokens
            // to find. Other directives, such as %s and %d, are copied unchanged and stay active.
            const size_t n = std::wcslen(t);
            if (std::wcsncmp(p, t, n) == 0) {
                out += L'%';
                out.append(t, n - 1);
                out += L"%%";
                p += n;
                token = true;
                break;
            }
        }
        if (!token) out += *p++;
    }
    return CStmString(out.c_str());
}

bool ListHas(const CByteList& list, uint8_t value) {
    for (const CByteList::Node* n = list.GetHead(); n != nullptr; n = n->next.get())
        if (n->value == value) return true;
    return false;
}

// The range test comes before the shift, because shifting a 64-bit value by 64 or more, or by a
// negative count, is undefined.
bool Bit(uint64_t bits, int index) { return index >= 0 && index < 64 && ((bits >> index) & 1u) != 0; }

struct MediaRow {
    uint8_t media;
    uint8_t second;
    int32_t textId;
};

// The built-in media table, in its order; the two rows of media byte 15 are never matched.
constexpr MediaRow kMediaTable[] = {
    {139, 255, 1940}, {137, 255, 1941}, {138, 255, 1942}, {140, 255, 1943}, {141, 255, 1944}, {11, 255, 1945},
    {12, 255, 1946},  {13, 255, 1947},  {142, 255, 1948}, {143, 255, 1949}, {25, 255, 1950},  {16, 255, 1951},
    {131, 255, 1952}, {39, 255, 1953},  {132, 255, 1954}, {130, 255, 1955}, {15, 3, 1956},    {15, 2, 1957},
    {0, 255, 1958},   {133, 255, 1959}, {135, 255, 1960}, {136, 255, 1961}, {134, 255, 1962}, {144, 255, 1963},
    {145, 255, 1964}, {148, 255, 1965}, {128, 255, 1966}, {29, 255, 1967},  {147, 255, 1968}, {146, 255, 1969},
    {149, 255, 1970}, {150, 255, 1971}, {151, 255, 1972}, {0, 0, -1},
};

// Guards both the replacement and the use of the function below. GetMediaNameSub holds it during
// the call, so the function must not call SetDriverMediaName.
std::mutex g_mediaNameLock;
CPrinterStatus::DriverMediaNameFn& DriverMediaName() {
    static CPrinterStatus::DriverMediaNameFn fn;
    return fn;
}

// Appends b to a, joined by sep when a is not empty.
void Join(CStmString& a, const CStmString& b, const wchar_t* sep) {
    if (!a.IsEmpty()) a += sep;
    a += b;
}

}  // namespace

int32_t BuiltInMediaTextId(uint8_t mediaByte) {
    for (const MediaRow& row : kMediaTable) {
        if (row.textId == -1) break;
        // Rows with another second byte are passed over, so byte 15 gives -1, while byte 25 gives
        // 1950.
        if (row.media == mediaByte && row.second == 255) return row.textId;
    }
    return -1;
}

// Snaps a measured width, in 1/360 inch, to a standard one: 1500 becomes 1446, about 4 inches, and
// 2950 becomes 2976, about 210 mm. Zero stays zero and means no width.
uint32_t StandardMediaWidth(uint32_t w) {
    if (w == 0) return 0;
    if (w < 1623) return 1446;
    if (w < 1977) return 1800;
    if (w < 2516) return 2154;
    if (w < 2927) return 2877;
    return 2976;
}

void CPrinterStatus::SetDriverMediaName(DriverMediaNameFn fn) {
    std::lock_guard<std::mutex> lock(g_mediaNameLock);
    DriverMediaName() = std::move(fn);
}

CPrinterStatus::CPrinterStatus() {
    // The memset below is valid only while the values stay plain bytes; the assertion stops the
    // build if a member with its own copying is added. The Status and Error lists lie outside
    // those bytes and are cleared by their own calls.
    static_assert(std::is_trivially_copyable<StatusReplyValues>::value, "the reply's values are plain bytes");
    std::memset(static_cast<void*>(static_cast<StatusReplyValues*>(&m_Reply)), 0, sizeof(StatusReplyValues));
    m_Reply.Status.Clear();
    m_Reply.Error.Clear();
}

// The tables are kept by address, so they must outlive the object. The other sources are optional,
// and m_bHasReply is set only when a reply was given; without it most getters return empty
// results.
CPrinterStatus::CPrinterStatus(const StatusClassInfo& info, const CPrinterDependTables& tables)
    : m_dwTsType(info.dwType), m_strTsName(info.strTsName), m_hTsResource(info.hTsResource),
      m_wTsParam(info.wTsParam), m_nValue(info.nValue), m_pTables(&tables) {
    if (info.pStatusBuff != nullptr) {
        m_Reply = *info.pStatusBuff;
        m_bHasReply = 1;
    }
    if (info.pStatusInfo != nullptr) m_StatusInfo = *info.pStatusInfo;
    if (info.pPrinterBmp != nullptr) m_PrinterBmp = *info.pPrinterBmp;
}

// The cap of 20 matches the local arrays in GetInkStatusURL. Without tables both counts are 0, so
// the ink loops do nothing.
int32_t CPrinterStatus::InkCountN() const { return m_pTables ? std::min(m_pTables->InkCountRemain(), 20) : 0; }
int32_t CPrinterStatus::InkCountM() const { return m_pTables ? std::min(m_pTables->InkCountMax(), 20) : 0; }

uint32_t CPrinterStatus::GetTroubleShootInfo(TroubleShootInfo& out) const {
    out.dwType = m_dwTsType;
    out.strName = m_strTsName;
    out.hResource = m_hTsResource;
    out.wParam = m_wTsParam;
    return m_dwTsType;
}

// Text 4055 is used only while a fatal error is reported, with its code as two hex digits, so code
// 10 shows as "0A". Otherwise text 3514 takes its place.
size_t CPrinterStatus::LoadStatusMessage(CStmString& out) const {
    const int32_t id = m_StatusInfo.nColumn[4];
    out.Empty();
    if (id != 4055) {
        out = Text(static_cast<uint32_t>(id));
    } else if (m_Reply.FatalError != 0) {
        out = Text(4055);
        CStmString code;
        code.Format(L"%02X", static_cast<unsigned>(m_Reply.FatalErrorCode));
        out.Replace(L"%FatalErrorInfo%", code);
    } else {
        out = Text(3514);
    }
    return out.GetLength();
}

CStmString CPrinterStatus::QueueName() const {
    CStmString name = StmContext().displayName;
    // The invisible mark keeps punctuation after a left-to-right name in its place within
    // right-to-left text.
    if (StmTexts().IsRtlReading()) name += kLeftToRightMark;
    return name;
}

// Lists the inks that status text k is about, one name per line. Each ink owns four bits of
// InkStateBits, so ink 2 uses bits 8 to 11, plus one bit from 44 upwards. Eleven inks fill bits 0
// to 43, which is why the loop ends at index 10.
CStmString CPrinterStatus::InkList(int32_t k) const {
    const StatusReplyValues& r = m_Reply;
    if (k == 2003) return QueueName();
    uint32_t maskBits = 0;
    // A word of all ones means no value; the mask then stays 0 and no ink is listed. The flags for
    // 3197 follow the same rule.
    if (k == 3042 && r.CartridgeMaskWord != 0xFFFFFFFFu && m_pTables && m_pTables->getWRcMask)
        maskBits = m_pTables->getWRcMask(r.CartridgeMaskWord);
    uint32_t flagged = 0;
    if (k == 3197 && m_pTables && r.CartridgeFlags != 0xFFFFFFFFu)
        flagged = m_pTables->NonGenuineInks(r.CartridgeFlags, static_cast<uint32_t>(m_pTables->rcAllColor));
    const uint64_t ink = r.InkStateBits;
    const uint64_t warn = r.WarningBits;
    CStmString list;
    const int32_t m = InkCountM();
    for (int i = 0; i <= 10 && i < m; ++i) {
        bool listed = false;
        switch (k) {
        case 3024: listed = Bit(ink, 4 * i); break;
        case 3026: listed = Bit(ink, 4 * i + 1) || Bit(ink, 4 * i + 2) || Bit(ink, 4 * i + 3) || Bit(ink, 44 + i); break;
        case 3029:
        case 3032: listed = Bit(ink, 4 * i + 1); break;
        case 3042: listed = (maskBits >> i) & 1u; break;
        case 3051: listed = Bit(warn, 4 * i); break;
        case 3052: listed = Bit(warn, 4 * i + 1) && !Bit(ink, 4 * i + 3); break;
        case 3103: listed = Bit(ink, 4 * i + 3); break;
        case 3125: listed = Bit(ink, 44 + i); break;
        case 3187:
        case 3188: listed = Bit(ink, 4 * i + 2); break;
        // Three sources must agree: the state bit, the flag from the tables and the ink's own "not
        // installed" value.
        case 3197: listed = Bit(ink, 4 * i + 3) && ((flagged >> i) & 1u) && r.Ink[i] == kInkNotInstalled; break;
        default: break;
        }
        if (!listed) continue;
        const CStmString name = m_pTables ? m_pTables->InkName(r.InkCode[i]) : CStmString();
        // An ink the tables cannot name is left out, so the list may be empty although a bit was
        // set.
        if (name.IsEmpty()) continue;
        list += name;
        list += L"\r\n";
    }
    return list;
}

// Works in three steps: choose the text by number, fill in its ink list or number, then hand it to
// FillTokens. Texts with a single inserted list set frame and are completed after the switch. The
// result is the text's length, 0 when no text was found.
size_t CPrinterStatus::LoadStatusString(CStmString& out) const {
    const CStmProfileValues& profile = StmContext().profile;
    int32_t k = m_StatusInfo.nColumn[5];
    CStmString text;
    bool frame = false;
    bool emptyList = false;
    switch (k) {
    case 3028: case 3036: case 3065: case 3111: case 3181:
        text = Text(static_cast<uint32_t>(k));
        text.Replace(L"%mnt%", profile.maintenanceBox1);
        break;
    case 3068: case 3086: case 3087: case 3191: {
        CStmString format = Text(static_cast<uint32_t>(k));
        if (format.IsEmpty()) break;
        // The box name enters before the text is used as a format, so a percent sign in it has to
        // be doubled. The later %s takes the first or second box name, depending on the tank
        // number.
        format.Replace(L"%mnt%", FormatSafe(profile.maintenanceBox2));
        text.Format(AsFormat(format), (profile.maintenanceTankNum == 1 ? profile.maintenanceBox1 : profile.maintenanceBox2).c_str());
        break;
    }
    case 3088: case 3089: case 3090: case 3091: case 3092: case 3093: {
        CStmString format = Text(static_cast<uint32_t>(k));
        if (format.IsEmpty()) break;
        // High byte 1 and low byte 44 give 300. Texts 3088 and 3091 show that as metres, "3.0";
        // the other four show the number itself, "300".
        const int c = m_Reply.PaperRemainHigh * 256 + m_Reply.PaperRemainLow;
        CStmString count;
        if (k == 3088 || k == 3091) {
            const double metres = c / 100.0;
            count.Format(L"%.1f", metres);
            format.Replace(L"%cnt%", count);
            // A text may hold %cnt% or a numeric directive; the replacement above serves the first
            // and this call the second.
            text.Format(AsFormat(format), metres);
        } else {
            count.Format(L"%d", c);
            format.Replace(L"%cnt%", count);
            text.Format(AsFormat(format), c);
        }
        break;
    }
    case 3117:
        // The changed k also reaches FillTokens, where 3118 takes button text 35270 and 3117 takes
        // 35273.
        if (profile.loadingLanguage == 1) k = 3118;
        frame = true;
        emptyList = true;
        break;
    case 3187: {
        const CStmString& region = StmContext().regionCode;
        // Only regions 40 and 41 keep text 3187. InkList treats both numbers alike, so the listed
        // inks do not change.
        if (std::wcscmp(region, L"40") != 0 && std::wcscmp(region, L"41") != 0) k = 3188;
        frame = true;
        break;
    }
    case 2003: case 3024: case 3026: case 3029: case 3032: case 3042: case 3051: case 3052:
    case 3103: case 3125: case 3197:
        frame = true;
        break;
    default:
        text = Text(static_cast<uint32_t>(k));
        break;
    }
    if (frame) {
        const CStmString format = Text(static_cast<uint32_t>(k));
        if (!format.IsEmpty()) {
            const CStmString list = emptyList ? CStmString() : InkList(k == 3187 ? 3187 : k);
            text = format;
            // A named placeholder is replaced directly, with no formatting, so percent signs in
            // ink or queue names need no doubling. Only a text without either placeholder is used
            // as a format for the list.
            if (std::wcsstr(text, L"%ink%") != nullptr) text.Replace(L"%ink%", list);
            else if (std::wcsstr(text, L"%queuename%") != nullptr) text.Replace(L"%queuename%", list);
            else text.Format(AsFormat(format), list.c_str());
        }
    }
    if (text.IsEmpty()) {
        out.Empty();
        return 0;
    }
    FillTokens(text, k);
    out = text;
    return out.GetLength();
}

// Without an error the part follows from the service request code. Otherwise warning 0x21 brings
// in the detail bits: a detail of 5 gives texts 41002 and 41005 on two lines.
CStmString CPrinterStatus::PrinterPartsText() const {
    const StatusReplyValues& r = m_Reply;
    if (m_Reply.Error.First() == 0x00) {
        switch (r.ServiceRequestCode) {
        case 0x1102: return Text(41002);
        case 0x1552: return Text(41003);
        case 0x1432: return Text(41005);
        case 0x1412: return Text(41004);
        default: return Text(41001);
        }
    }
    static constexpr struct { uint32_t bit; uint32_t id; } kParts[] = {{1, 41002}, {2, 41003}, {4, 41005}, {8, 41004}};
    CStmString parts;
    for (const CByteList::Node* n = m_Reply.Warning.GetHead(); n != nullptr; n = n->next.get()) {
        if (n->value != 0x21) {
            parts = Text(41001);
            continue;
        }
        for (const auto& p : kParts)
            if (r.ServiceRequestDetail & p.bit) Join(parts, Text(p.id), L"\r\n");
    }
    // Text 41001 is the general answer when no part could be named.
    if (parts.IsEmpty()) parts = Text(41001);
    return parts;
}

CStmString CPrinterStatus::UserSupportCodeText(int32_t k) const {
    const bool rtl = StmTexts().IsRtlReading();
    const CStmString first = Text(40501);
    const CStmString second = Text(40502);
    CStmString codes;
    if (k == 3067) {
        static constexpr struct { uint32_t bit; uint32_t id; } kCodes[] = {{1, 40611}, {2, 40612}, {4, 40613}, {8, 40614}};
        for (const auto& c : kCodes) {
            if ((m_Reply.ServiceRequestDetail & c.bit) == 0) continue;
            const CStmString one = Text(c.id);
            // Right-to-left text is built backwards: codes A and B become "B ,A" instead of "A,
            // B", and the two lead-in texts swap sides below.
            if (rtl) codes = codes.IsEmpty() ? one : one + L" ," + codes;
            else Join(codes, one, L", ");
        }
        // None of the four known bits is set, so a general text stands in for the codes.
        if (codes.IsEmpty()) codes = Text(40800);
    } else {
        codes = Text(static_cast<uint32_t>(m_StatusInfo.nColumn[6]));
    }
    // One missing piece makes the whole result empty, and FillTokens then leaves its placeholder
    // standing.
    if (first.IsEmpty() || second.IsEmpty() || codes.IsEmpty()) return CStmString();
    return rtl ? codes + second + first : first + second + codes;
}

// Must run after all formatting, because the inserted values are not protected against being read
// as format directives. A value is worked out only if its placeholder is in the text.
void CPrinterStatus::FillTokens(CStmString& text, int32_t k) const {
    const StatusReplyValues& r = m_Reply;
    auto has = [&text](const wchar_t* token) { return std::wcsstr(text, token) != nullptr; };
    if (has(L"%mnt%")) text.Replace(L"%mnt%", StmContext().profile.maintenanceBox1);
    if (has(L"%btn%")) text.Replace(L"%btn%", Text(k == 3117 ? 35273 : k == 3176 ? 35271 : 35270));
    if (has(L"%queuename%")) text.Replace(L"%queuename%", QueueName());
    if (has(L"%servicerequestcode%")) {
        CStmString code;
        code.Format(L"%04X", static_cast<unsigned>(r.ServiceRequestCode));
        text.Replace(L"%servicerequestcode%", code);
    }
    if (has(L"%printerparts%")) text.Replace(L"%printerparts%", PrinterPartsText());
    if (has(L"%printerlocation%")) {
        uint32_t id = 42001;
        // Locations 1 to 4 give texts 42002 to 42005, and only under error 4; everything else gets
        // 42001.
        if (m_Reply.Error.First() == 4 && r.PrinterLocation >= 1 && r.PrinterLocation <= 4) id = 42001 + r.PrinterLocation;
        text.Replace(L"%printerlocation%", Text(id));
    }
    if (has(L"%medianame%")) {
        CStmString name;
        GetMediaName(name);
        if (name.IsEmpty()) name = Text(1930);
        text.Replace(L"%medianame%", name);
    }
    if (has(L"%mediawidth%")) {
        CStmString width;
        GetMediaWidth(width);
        text.Replace(L"%mediawidth%", width);
    }
    if (has(L"%usersupportcode%")) {
        const CStmString code = UserSupportCodeText(k);
        if (!code.IsEmpty()) text.Replace(L"%usersupportcode%", code);
    }
}

// Gives the status number whose name matches the state of the remaining paper, or -1 without a
// reply, without a valid value or for an unknown state.
int32_t CPrinterStatus::GetPaperRemainNo() const {
    if (!m_bHasReply || m_Reply.PaperRemainValid != 1) return -1;
    switch (m_Reply.PaperRemainState) {
    case 0: return STATUSNO_PAPERNEAREND_CM;
    case 1: return STATUSNO_PAPERNEAREND_FT;
    case 2: return STATUSNO_PAPERNEAREND_PA;
    default: return -1;
    }
}

int CPrinterStatus::GetInkLowFlag(int32_t i) const {
    if (!m_bHasReply || i < 0 || i >= InkCountM()) return 0;
    // Either warning range marks an ink as low: ink 3 is low on warning 0x13 or 0x33.
    return (ListHas(m_Reply.Warning, static_cast<uint8_t>(0x10 + i)) || ListHas(m_Reply.Warning, static_cast<uint8_t>(0x30 + i)))
               ? 1 : 0;
}

// Fills out with one byte per ink and returns 1. A missing reply, an unknown kind or a buffer that
// is too small returns 0 and writes nothing. Values, letters and extra values cover n inks; states
// and codes cover m.
int CPrinterStatus::GetInkStatus(int32_t kind, uint8_t* out, uint32_t size) const {
    if (!m_bHasReply || out == nullptr) return 0;
    const int32_t n = InkCountN();
    const int32_t m = InkCountM();
    const StatusReplyValues& r = m_Reply;
    switch (kind) {
    case kInkValues:
    case kInkLetters:
    case kInkExtraValues:
        if (size < static_cast<uint32_t>(n)) return 0;
        for (int32_t i = 0; i < n; ++i) {
            uint8_t v = kind == kInkExtraValues ? r.InkExtra[i] : r.Ink[i];
            // Only the four special markers become letters; an ordinary level passes through
            // unchanged.
            if (kind == kInkLetters) {
                switch (v) {
                case kInkReplace: v = 'r'; break;
                case kInkNotInstalled: v = 'i'; break;
                case kInkGenuineUnknown: v = 'g'; break;
                case kInkFault: v = 'f'; break;
                default: break;
                }
            }
            out[i] = v;
        }
        return 1;
    case kInkStates:
        if (size < static_cast<uint32_t>(m)) return 0;
        // Inks beyond n (a module whose m exceeds n) take their own entries of the record.
        for (int32_t i = 0; i < m; ++i) {
            switch (r.Ink[i]) {
            case 0: out[i] = kInkStateEnd; break;
            case kInkFault: out[i] = kInkStateFault; break;
            case kInkGenuineUnknown: out[i] = kInkStateGenuineUnknown; break;
            case kInkNotInstalled: out[i] = kInkStateNotInstalled; break;
            case kInkReplace: out[i] = kInkStateReplace; break;
            // What remains is an ordinary level, and whether it is low is decided by the printer's
            // warnings, not by the number.
            default: out[i] = GetInkLowFlag(i) ? kInkStateLow : kInkStateNormal; break;
            }
        }
        return 1;
    case kInkCodes:
        if (size < static_cast<uint32_t>(m)) return 0;
        // Zeroed first, so inks beyond the reply's entries read as code 0. Only the low byte of
        // each code is handed out.
        std::fill(out, out + m, uint8_t{0});
        for (int32_t i = 0; i < m && i < r.InkEntries; ++i) out[i] = static_cast<uint8_t>(r.InkCode[i] & 0xFF);
        return 1;
    default:
        return 0;
    }
}

// The buffer must be exactly two bytes, one per tank. Kind 0 gives the tank codes, FF FF when
// there are none. Kind 1 gives states: 0 for nothing reported, 1 for a warning and 2 for an error.
int CPrinterStatus::GetMaintenanceTankState(int32_t kind, uint8_t* out, uint32_t size) const {
    if (!m_bHasReply || out == nullptr || size != 2) return 0;
    const StatusReplyValues& r = m_Reply;
    if (kind == 0) {
        if (r.TankCount == 0) {
            out[0] = out[1] = 0xFF;
        } else {
            out[0] = r.TankCode[0];
            if (r.TankCount > 1) out[1] = r.TankCode[1];
        }
        return 1;
    }
    if (kind == 1) {
        out[0] = out[1] = 0;
        const uint8_t error = m_Reply.Error.First();
        // An error on one tank decides the answer alone; the warnings are looked at only when
        // neither tank error is present.
        if (error == 0x10) {
            out[0] = 2;
        } else if (error == 0x2E) {
            out[1] = 2;
        } else {
            if (ListHas(m_Reply.Warning, 0x20)) out[0] = 1;
            if (ListHas(m_Reply.Warning, 0x22)) out[1] = 1;
        }
        return 1;
    }
    return 0;
}

CStmString CPrinterStatus::GetMediaNameSub(uint8_t mediaByte) const {
    // With this setting the name comes from the registered function if there is one, and the
    // built-in table is not consulted at all.
    if (StmContext().profile.getStrFromYot == 1) {
        std::lock_guard<std::mutex> lock(g_mediaNameLock);
        const DriverMediaNameFn& fn = DriverMediaName();
        if (fn) return fn(mediaByte);
#ifdef _WIN32
        return GetDriverMediaNameByYot(StmContext().printerName, mediaByte);
#else
        return CStmString();
#endif
    }
    const int32_t id = BuiltInMediaTextId(mediaByte);
    return id < 0 ? CStmString() : Text(static_cast<uint32_t>(id));
}

void CPrinterStatus::GetMediaName(CStmString& out) const {
    out.Empty();
    if (!m_bHasReply) return;
    const uint8_t kind = m_Reply.MediaKind(), b = m_Reply.MediaNumber();
    // No media, no paper width and number 254 all count as unknown, which is text 1930.
    if ((kind == 0 && b == 0) || m_Reply.PaperWidth() == 0 || (kind == 1 && b == 254)) {
        out = Text(1930);
        return;
    }
    // Number 15 skips the lookup and falls through to text 1930. Kind 2 puts the number itself
    // into text 1931.
    if (kind == 1 && b != 15) {
        out = GetMediaNameSub(b);
    } else if (kind == 2) {
        const CStmString format = Text(1931);
        if (!format.IsEmpty()) out.Format(format, static_cast<int>(b));
    }
    if (out.IsEmpty()) out = Text(1930);
}

void CPrinterStatus::GetMediaWidth(CStmString& out) const {
    out.Empty();
    if (!m_bHasReply) return;
    if (m_Reply.PaperWidth() == 0) {
        out = Text(1932);
        return;
    }
    // A width of 2900 snaps to 2877, shown as 8.0 inches and 203 mm.
    const uint32_t w = StandardMediaWidth(m_Reply.PaperWidth());
    const CStmString inchFormat = Text(1933);
    const CStmString mmFormat = Text(1938);
    CStmString inches, mm;
    if (!inchFormat.IsEmpty()) inches.Format(inchFormat, std::round(w / 360.0 * 10.0) / 10.0);
    if (!mmFormat.IsEmpty()) mm.Format(mmFormat, static_cast<int>(std::lround(w / 360.0 * 25.4)));
    // Both units are shown together or not at all; if either text is missing, the unknown-width
    // text is used.
    if (inches.IsEmpty() || mm.IsEmpty()) {
        out = Text(1932);
        return;
    }
    out = inches + L"(" + mm + L")";
}

void CPrinterStatus::GetPaperRemainText(CStmString& out) const {
    out.Empty();
    if (!m_bHasReply) return;
    if (m_Reply.PaperWidth() == 0) {
        out = Text(1934);
        return;
    }
    const int c = m_Reply.PaperRemainHigh * 256 + m_Reply.PaperRemainLow;
    // Measurement system "1" is the US system in Windows locale data.
    const bool us = std::wcscmp(StmTexts().MeasurementSystem(), L"1") == 0;
    const CStmString format = Text(us ? 1936 : 1935);
    if (format.IsEmpty()) return;
    // The count is in centimetres: 300 gives 3 metres, or 3000 / 304.8, rounded to 10 feet.
    const long value = us ? std::lround(c * 10 / 304.8) : std::lround(c / 100.0);
    out.Format(format, static_cast<int>(value));
}

int CPrinterStatus::GetLogoError() const {
    // Flags of all ones mean that none were reported, which counts as no error.
    if (!m_bHasReply || m_pTables == nullptr || m_Reply.CartridgeFlags == 0xFFFFFFFFu) return 0;
    int32_t results[kCsicCartridgeMax];
    CsicLogoFlagResults(*m_pTables, m_Reply.CartridgeFlags, static_cast<uint32_t>(m_pTables->rcAllColor), results);
    // The limit keeps the loop inside the results array, whatever ink count the tables give.
    const int32_t count = m_pTables->inkCount < kCsicCartridgeMax ? m_pTables->inkCount : kCsicCartridgeMax;
    for (int32_t i = 0; i < count; ++i)
        if (results[i] == 1) return 1;
    return 0;
}

int32_t CPrinterStatus::LookupPrinterTableValue(uint16_t code) const {
    if (m_pTables == nullptr) return 0;
    for (const STM_COLOR_NOTIFY& row : m_pTables->colorNotify) {
        // The match is tested before the end marker, so looking up 255 returns the end row's own
        // value. A code not in the table gives 0.
        if (row.wDefaultCartridgeCode == code) return row.nNotifyValue;
        if (row.wDefaultCartridgeCode == 255) break;
    }
    return 0;
}

// Builds the ink web address from a template, an optional header and one value per ink. The levels
// come from copy, while the low marks come from this object's own reply. The result stays empty
// without a copy, tables or a template.
void CPrinterStatus::GetInkStatusURL(CStmString& out, const CStatusReply* copy, int headerSwitch) const {
    out.Empty();
    if (copy == nullptr || m_pTables == nullptr) return;
    const int32_t n = InkCountN();
    const int32_t m = InkCountM();
    uint8_t values[20];
    // Values from 250 upwards print as "NA", so inks that the loop below does not reach show as
    // unknown.
    std::fill(values, values + 20, uint8_t{252});
    uint8_t codes[20] = {}, colours[20] = {};
    // Both limits matter: the copy's count says what was reported, and n, at most 20, keeps the
    // local arrays in bounds.
    const int32_t collected = std::min<int32_t>(copy->InkCount, n);
    for (int32_t i = 0; i < collected; ++i) {
        values[i] = copy->Ink[i];
        codes[i] = static_cast<uint8_t>(copy->InkCode[i] & 0xFF);
        colours[i] = static_cast<uint8_t>(copy->InkColor[i] & 0xFF);
    }
    CStmString templ;
    if (m_bHasReply) {
        GetInkStatusURL2(*m_pTables, collected, codes, colours, templ);
    } else {
        // The model's own cartridges, in table order. (Printer type 340, whose third ink takes
        // a registered cartridge code, has no table module in this system.)
        const int32_t count = std::min<int32_t>(m, static_cast<int32_t>(m_pTables->cartColorCode.size()));
        for (int32_t i = 0; i < count; ++i) {
            codes[i] = m_pTables->cartColorCode[static_cast<size_t>(i)].bInkCode;
            colours[i] = m_pTables->cartColorCode[static_cast<size_t>(i)].bInkColor;
        }
        GetInkStatusURL2(*m_pTables, count, codes, colours, templ);
    }
    if (templ.IsEmpty()) return;
    const CStmProfileValues& profile = StmContext().profile;
    if (profile.enableStUrlHdr == 1 && headerSwitch == 1) {
        const CStmString headerFormat = Text(31087);
        if (!headerFormat.IsEmpty()) {
            CStmString header;
            // The switch decides how many arguments go in, so text 31087 must hold matching
            // directives: the model alone, or the model and the nation number.
            if (m_pTables->compileSw[2] == 1) header.Format(headerFormat, profile.ioUrlMdl.c_str());
            else header.Format(headerFormat, profile.ioUrlMdl.c_str(), static_cast<int>(StmTexts().UserNation()));
            templ = header + templ;
        }
    }
    uint8_t states[20] = {};
    // Without a reply of its own the object has no states, and no value gets the low mark.
    const bool haveStates = GetInkStatus(kInkStates, states, sizeof(states)) == 1;
    // The placeholders by hand: the first "%d" takes m, then each "%s" one ink's value.
    std::wstring text(templ.c_str());
    // The template's count of %s need not equal m, so each one is replaced singly and the loop
    // ends when either runs out. With m = 3 and values 60, 20 (low) and 252 the text gets 3, then
    // "60", "20,L" and "NA".
    size_t at = text.find(L"%d");
    if (at != std::wstring::npos) {
        const std::wstring count = std::to_wstring(m);
        text.replace(at, 2, count);
        // The search goes on behind the inserted text, so a replacement is not scanned again.
        at += count.size();
    } else {
        at = 0;
    }
    size_t end = std::wstring::npos;
    for (int32_t i = 0; i < m; ++i) {
        const size_t s = text.find(L"%s", at);
        if (s == std::wstring::npos) break;
        std::wstring value;
        if (values[i] >= 250) {
            value = L"NA";
        } else {
            value = std::to_wstring(values[i]);
            if (haveStates && states[i] == kInkStateLow) value += L",L";
        }
        text.replace(s, 2, value);
        at = s + value.size();
        end = at;
    }
    // Cuts everything behind the last filled value, such as the places for inks this model lacks.
    // When nothing was filled in, the text stays whole.
    if (end != std::wstring::npos) text.resize(end);
    out = text.c_str();
}
