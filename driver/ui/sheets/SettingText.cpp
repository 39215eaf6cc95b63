/*
 * Turns print settings into label and value texts, for the live settings or a stored favourite. A
 * source below 0 means the live DEVMODE, any other number a favourite's index; Read copies the
 * chosen block into a Values snapshot, so both run through the same code. GetValueText composes
 * names, numbers, dates and sizes through its helpers and leaves the other items to ValueStringId,
 * whose string id LoadText then loads. Some answers also need the engine behind m_data, which is
 * told the source or knows only the live settings. A result of 0 means that there is no value to
 * show.
 */
#include "driver/ui/sheets/SettingText.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/ui/engine/CData.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv::driverui {

namespace {

// kUnknown is the id ValueStringId starts with, so an item that is answered without a matching
// case shows this text.
constexpr int kUnknown = 17032, kOn = 17021, kOff = 17022;

// Each row holds the item id, its label's string id and the shown flag. Rows are not in id order,
// so an item must be looked up with FindItem, never by index. The size 38 is also part of the type
// Items() returns.
const std::array<CSettingText::Item, 38> kItems = {{
    {0, 17000, false},  {1, 17001, false},  {2, 17002, false},  {1000, 2970, true}, {3, 17003, true},
    {4, 17004, true},   {24, 2975, true},   {22, 2976, true},   {25, 17066, true},  {40, 17067, true},
    {41, 17068, true},  {5, 17005, true},   {8, 17008, true},   {13, 17013, true},  {15, 17015, true},
    {14, 17014, true},  {16, 17016, true},  {39, 17038, true},  {17, 17017, true},  {26, 17036, true},
    {27, 17037, true},  {42, 17071, true},  {11, 17011, true},  {10, 17010, true},  {12, 17012, true},
    {1001, 2981, true}, {23, 17039, true},  {28, 17040, true},  {9, 17009, true},   {30, 17041, true},
    {31, 17042, true},  {32, 17043, true},  {33, 17044, true},  {34, 17045, true},  {35, 17046, true},
    {36, 17047, true},  {37, 17048, true},  {38, 17049, true},
}};

const CSettingText::Item* FindItem(int id) {
    for (const auto& item : kItems)
        if (item.id == id) return &item;
    return nullptr;
}

void Cut(std::u16string& s) {
    // Keeps one place free for a terminating null, so the text fits a buffer of kTextChars
    // characters.
    if (s.size() >= CSettingText::kTextChars) s.resize(CSettingText::kTextChars - 1);
}

std::u16string Decimal(long long v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", v);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

}  // namespace

// The DEVMODE fields the texts read, from the live settings or a favourite's copy.
struct CSettingText::Values {
    // Not initialised: the fields may be read only after Read has returned true.
    std::uint8_t b[kDevModeSize];
    int favorite = -1;
    // Copied bytewise because the byte array promises no alignment for wider types.
    std::int16_t S16(std::size_t at) const { std::int16_t v; std::memcpy(&v, b + at, 2); return v; }
    std::uint16_t U16(std::size_t at) const { std::uint16_t v; std::memcpy(&v, b + at, 2); return v; }
    std::uint32_t U32(std::size_t at) const { std::uint32_t v; std::memcpy(&v, b + at, 4); return v; }
    // Offsets 76 to 100 are those of the public DEVMODEW members from orientation to collate; for
    // duplex, 1 is one-sided and 2 and 3 are the two-sided kinds.
    int Orientation() const { return S16(76); }
    int PaperSize() const { return U16(78); }
    int Copies() const { return U16(86); }
    int SourceId() const { return U16(88); }
    bool Duplex() const { return U16(94) == 2 || U16(94) == 3; }
    int Collate() const { return S16(100); }
    int SourceIndex() const { return U16(324); }
    int QualityId() const { return U16(334); }
    std::uint32_t MediaId() const { return U32(336); }
    int ColorMode() const { return U16(340); }
    int Method() const { return U16(344); }
    int ControlMode() const { return U16(346); }
    int CorrectionMode() const { return static_cast<int>(U32(352)); }
    std::uint32_t Flags428() const { return U32(428); }
    std::uint32_t Flags456() const { return U32(456); }
    std::uint32_t Flags468() const { return U32(468); }
    int Expansion() const { return U16(476); }
    int OutputPaper() const { return U16(778); }
    // Read as signed because the layouts include -1 to -4, which an unsigned read would turn into
    // 65535 and below.
    int Layout() const { return S16(872); }
    bool Scaling() const { return (U32(888) & (2 | 8)) != 0; }
    std::uint32_t Flags896() const { return U32(896); }
};

const std::array<CSettingText::Item, 38>& CSettingText::Items() { return kItems; }

CSettingText::CSettingText(ISettingTextSource* texts, CData* data) : m_texts(texts), m_data(data) {
#ifdef _WIN32
    m_formatter = FormatSettingsDateTime;
#endif
}

// Fills v from the live block or a favourite's. The live block must exist even for a favourite,
// and after false v holds nothing usable.
bool CSettingText::Read(int source, Values& v) {
    if (!m_data || !m_data->GetDevModeBlock()) return false;
    if (source < 0) {
        std::memcpy(v.b, m_data->GetDevModeBlock(), kDevModeSize);
        v.favorite = -1;
        return true;
    }
    std::uint32_t count = 0;
    // The range is checked on the full number before the cast below narrows it to 16 bits, where
    // 65536 would become favourite 0.
    if (!m_data->GetFavoriteCount(&count) || static_cast<std::uint32_t>(source) >= count) return false;
    if (m_data->GetFavoriteDevMode(static_cast<std::uint16_t>(source), v.b, kDevModeSize) != 1) return false;
    v.favorite = source;
    return true;
}

int CSettingText::LoadText(int id, std::u16string& out) {
    out.clear();
    // An empty string counts as missing, so a result of 1 guarantees some text, and 0 leaves out
    // empty.
    if (!m_texts || !m_texts->LoadText(id, out) || out.empty()) {
        out.clear();
        return 0;
    }
    Cut(out);
    return 1;
}

int CSettingText::GetItemLabel(int item, std::u16string& out, bool* shown) {
    out.clear();
    const Item* row = FindItem(item);
    if (!row) return 0;
    // Left untouched for an unknown item, which has returned above.
    if (shown) *shown = row->shown;
    std::u16string text;
    const int loaded = LoadText(row->label, text);
    // A heading labelled Page becomes <Page>. The brackets are added even when the label did not
    // load, so the result, not the text, tells whether it did. They also make the second Cut
    // necessary, as they can push a full-length label over the limit.
    out = item >= kHeadingFirst ? u"<" + text + u">" : text;
    Cut(out);
    return loaded;
}

int CSettingText::GetMediaTypeTextId(std::uint32_t mediaId, int* id) {
    if (!id || !m_data) return 0;
    std::uint32_t count = 0;
    m_data->GetMediaCountEx(&count, 0);
    // Stays 0 when no record carries the id, so such a media takes the name of the first record. A
    // name number of 7 gives string 1107.
    std::uint16_t record = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t n = 0;
        if (m_data->GetMediaNumber(i, &n) && n == mediaId) {
            record = i;
            break;
        }
    }
    std::int32_t number = 0;
    m_data->GetMediaNameNumber(record, &number);
    *id = 1100 + number;
    return 1;
}

namespace {

// The media-quality entry of a media id and quality id among the entries that are not hidden;
// -1 when none matches.
int FindMediaQualityEntry(CData& data, std::uint32_t media, int quality) {
    std::uint32_t count = 0;
    data.GetMediaCount(&count);
    for (std::uint16_t q = 0; q < count; ++q) {
        std::int32_t value = 0;
        std::uint32_t number = 0;
        // An entry whose ids cannot be read is skipped like a hidden one; otherwise the zeros set
        // above could match a quality or media id of 0.
        if (data.HasMediaFlag(q, 0x80) || !data.GetQualityModeId(q, &value) || !data.GetMediaIdAt(q, &number)) continue;
        if (value == quality && number == media) return q;
    }
    return -1;
}

// The quality word of an entry's colour-mode sub-block: the quality's name number.
bool QualityNumber(CData& data, std::uint16_t entry, int colorMode, std::uint32_t& number) {
    // The same mapping as EntryLevel in the quality dialog: mode 0 reads _1 and mode 1 reads _0.
    // The two must stay alike, or list and dialog would name different levels.
    switch (colorMode) {
        case 1: return data.GetMediaModeWord3C_0(entry, &number) != 0;
        case 2: return data.GetMediaModeWord3C_2(entry, &number) != 0;
        default: return data.GetMediaModeWord3C_1(entry, &number) != 0;
    }
}

}  // namespace

// Picks the string id of an item's value. The result 0 means the item does not apply to these
// settings or this model, and *out is then left as it was.
int CSettingText::ValueStringId(int item, int source, int* out) {
    Values v;
    if (!out || !m_data || !Read(source, v)) return 0;
    CData& d = *m_data;
    int id = kUnknown;
    auto onOff = [&](bool on) { id = on ? kOn : kOff; return 1; };
    const int selected = d.FindSourceById(v.SourceId());
    // -1 marks a kind that does not exist, since 0 is a valid source index. The three also stay -1
    // when the stored source id is not found.
    int plain = -1, expanding = -1, borderless = -1;
    if (selected >= 0) d.FindCompatibleSources(&plain, &expanding, &borderless, static_cast<std::uint16_t>(selected));
    const bool roll = selected >= 0 && d.HasSourceCapability(static_cast<std::uint16_t>(selected), 0x4000);
    const bool banner = (v.Flags468() & 256) != 0;
    int answered = 0;
    switch (item) {
        case 3:
            answered = GetMediaTypeTextId(v.MediaId(), &id);
            break;
        case 4:
            if (v.ColorMode() < 0 || v.ColorMode() > 2) return 0;
            id = v.ColorMode() == 0 ? 17019 : v.ColorMode() == 1 ? 17018 : 17020;
            answered = 1;
            break;
        case 25:
            // Only a source with at least one borderless relative has this value. For the
            // expanding one the amount picks the text: 1 gives 17051, and an amount above 2 stays
            // at kUnknown.
            if (selected < 0 || (expanding < 0 && borderless < 0)) return 0;
            if (selected == plain) id = kOff;
            else if (selected == borderless) id = kOn;
            else if (selected == expanding) {
                static constexpr int kExpansion[] = {17050, 17051, 17052};
                if (v.Expansion() >= 0 && v.Expansion() <= 2) id = kExpansion[v.Expansion()];
            }
            answered = 1;
            break;
        case 40:
            // Items 40 and 41 exclude each other: both need a roll, but this one needs the banner
            // bit set and the next needs it clear, and each reads its own flag bit.
            if (!roll || !banner) return 0;
            answered = onOff(v.Flags468() & 32);
            break;
        case 41:
            if (!roll || banner) return 0;
            answered = onOff(v.Flags468() & 64);
            break;
        case 5: {
            const int entry = FindMediaQualityEntry(d, v.MediaId(), v.QualityId());
            std::uint32_t number = 0;
            if (entry < 0 || !QualityNumber(d, static_cast<std::uint16_t>(entry), v.ColorMode(), number)) return 0;
            // The name number is added to the base of the quality names, so number 3 gives string
            // 1403.
            id = 1400 + static_cast<int>(number);
            answered = 1;
            break;
        }
        case 8: {
            // The availability follows the current settings' source, the value the source's flag.
            const int current = d.GetSourceIndex();
            if (current >= 0 && d.HasSourceCapability2(static_cast<std::uint16_t>(current), 512)) return 0;
            answered = onOff(v.Flags428() & 4);
            break;
        }
        case 13:
            switch (v.Method()) {
                case 0: id = 17026; break;
                case 1: id = 17029; break;
                case 2: id = 17028; break;
                case 4: id = 17027; break;
                // Without the capability the item is still answered, with kUnknown, whereas a
                // method not listed here gives no value at all.
                case 7: if (d.HasCapability3(0x8000)) id = 17026; break;
                default: return 0;
            }
            answered = 1;
            break;
        case 15: {
            // Colour control has a value only in colour mode 1 with method 0, and not on models
            // with this capability.
            if (d.HasCapability(0x8000000) || v.ColorMode() != 1 || v.Method() != 0) return 0;
            const int m = v.ControlMode();
            // For these modes the string follows the number, so mode 10 gives 1510. Mode 4 is
            // apart because its text depends on the model.
            if ((m >= 0 && m <= 3) || m == 5 || m == 7 || m == 10 || m == 14) id = 1500 + m;
            else if (m == 4) id = d.HasCapability2(0x2000000) ? 1529 : 1504;
            // 6, 8 and 9 stand for the mode the current media gives; the settings engine answers
            // that for the current settings only, so a favourite's shows no value.
            else if ((m == 6 || m == 8 || m == 9) && v.favorite < 0) id = 1500 + d.GetEffectiveColorControlMode();
            else return 0;
            answered = 1;
            break;
        }
        case 16:
            if (v.Method() != 0) return 0;
            answered = 1;
            id = (source < 0 ? d.IsColorAdjustDefault() : d.IsFavoriteColorAdjustDefault(source)) ? 17030 : 17031;
            break;
        case 39: {
            int equal = 0, valid = 0;
            // Both results count: the call must succeed and report the comparison as valid before
            // equal means anything.
            if (!d.IsColorBalanceDefault(&equal, &valid, source < 0 ? 0 : 1, source) || !valid) return 0;
            id = equal ? 17030 : 17031;
            answered = 1;
            break;
        }
        case 17: {
            if (d.HasCapability3(0x8000) || v.Method() != 2) return 0;
            int region = d.GetRegion();
            // An unknown region is treated as region 3, where correction modes 8 and 9 show the
            // default text 2039 instead of their own.
            if (region <= 0) region = 3;
            switch (v.CorrectionMode()) {
                case 3: id = 1703; break;
                case 5: id = d.HasCapability3(0x200) ? 2005 : 2039; break;
                case 6: id = 1706; break;
                case 7: id = 1704; break;
                case 8: id = region == 3 ? 2039 : 1708; break;
                case 9: id = region == 3 ? 2039 : 1709; break;
                case 10: id = 1710; break;
                case 11: id = 1711; break;
                case 12: id = 1712; break;
                default: id = 2039; break;
            }
            answered = 1;
            break;
        }
        case 26:
            if (v.Method() != 2) return 0;
            // A non-zero field at 356 means off and wins over the kind at 360, which counts only
            // when 356 is 0.
            if (v.U32(356) != 0) id = kOff;
            else if (v.U32(360) == 2) id = 17053;
            else if (v.U32(360) == 3) id = 17054;
            else return 0;
            answered = 1;
            break;
        case 27: {
            const int mode = v.CorrectionMode();
            if (v.Method() != 2 || mode == 7 || mode == 8 || mode == 9) return 0;
            static constexpr int kLevels[] = {kOff, 17055, 17056};
            const std::uint32_t level = v.U32(364);
            // The level is unsigned, so this single test keeps the index inside the three-entry
            // table.
            if (level > 2) return 0;
            id = kLevels[level];
            answered = 1;
            break;
        }
        case 42: answered = onOff(v.U16(422) != 0); break;
        case 11: answered = onOff(v.U16(370) & 1); break;
        case 10:
            if (d.HasCapability(8)) return 0;
            // The finest-detail value of the media-quality entry the settings print with.
            answered = onOff(d.GetMediaRecordModeValue(d.FindMediaModeRecord(v.MediaId(), v.QualityId())) != 0);
            break;
        case 12:
            if (!d.HasCapability3(1024)) return 0;
            // The bits are tested in this order and the first one set decides: with 512 and 2048
            // both set, the text is that of 512.
            id = (v.Flags428() & 512) ? kOn : (v.Flags428() & 1024) ? 17024 : (v.Flags428() & 2048) ? 17025 : kOff;
            answered = 1;
            break;
        case 23: id = v.Orientation() == 1 ? 2983 : 2984; answered = 1; break;
        case 28: answered = onOff(v.Flags456() & 256); break;
        case 9: answered = onOff(v.Flags428() & 8); break;
        case 31: answered = onOff(v.Collate() == 1); break;
        case 32: answered = onOff(v.Flags456() & 128); break;
        case 35:
            switch (v.Layout()) {
                case 2: id = 17059; break;
                case 3: id = 17060; break;
                case -4: id = 17061; break;
                case -1: id = 17062; break;
                case -2: id = 17063; break;
                case -3: id = 17064; break;
                default: id = kOff; break;
            }
            answered = 1;
            break;
        case 36:
            if (!d.HasCapability(1024)) return 0;
            // The bit in Flags896 only chooses between the two duplex texts; one-sided printing
            // shows off even when the bit is set.
            id = v.Duplex() ? ((v.Flags896() & 4) ? 17024 : 17065) : kOff;
            answered = 1;
            break;
        case 37:
            if (!d.HasCapability(1024)) return 0;
            answered = onOff((v.Flags896() & 1) && v.Duplex());
            break;
        default:
            return 0;
    }
    if (answered) *out = id;
    return answered;
}

int CSettingText::PaperSizeText(int code, const Values& v, std::u16string& out) {
    // Codes below 768 are themselves the string ids of their names. From 768 on the code belongs
    // to a user paper, whose name comes from the engine.
    if (code < 768) return LoadText(code, out);
    std::uint16_t user = 0;
    if (!m_data->FindUserPaperForMode(0, code, &user, v.SourceIndex() & 0xFF)) return 0;
    char16_t name[65] = {};
    if (!m_data->GetUserPaperName(user, name, 65) || !name[0]) return 0;
    out = name;
    return 1;
}

int CSettingText::PaperSourceText(const Values& v, std::u16string& out) {
    CData& d = *m_data;
    const int selected = d.FindSourceById(v.SourceId());
    if (selected < 0) return 0;
    int plain = -1;
    d.FindCompatibleSources(&plain, nullptr, nullptr, static_cast<std::uint16_t>(selected));
    // A borderless source is shown under the name of its plain relative; without one, the selected
    // source stands for itself.
    if (plain < 0) plain = selected;
    const auto p = static_cast<std::uint16_t>(plain);
    std::int32_t number = 0;
    if (!d.GetSourceNameNumber(p, &number) || !LoadText(1530 + number, out)) return 0;
    if (d.HasCapability2(0x10000) && !d.HasCapability4(4) && d.HasSourceCapability2(p, 0x20000)) {
        const int code = v.OutputPaper();
        std::uint16_t index = 0;
        int tray = 0;
        // The output paper is sought among the standard papers first and then among the user
        // papers, as the flags naming its tray are kept separately for each.
        if (d.FindPaperForMode(0, code, &index, plain)) {
            tray = d.HasPaperCapability(index, 0x100000) ? 17075 : d.HasPaperCapability(index, 0x200000) ? 17076 : 0;
        } else if (d.FindUserPaperForMode(0, code, &index, plain)) {
            tray = d.TestUserPaperFlags14(index, 0x100000) ? 17075 : d.TestUserPaperFlags14(index, 0x200000) ? 17076 : 0;
        }
        // LoadText clears out first, so the tray text replaces the source name rather than
        // following it, and a tray text that does not load drops the whole value.
        if (tray && !LoadText(tray, out)) return 0;
    }
    // For a roll source the mode follows in brackets, the banner bit choosing which of the two
    // texts it is.
    if (d.HasSourceCapability(p, 0x4000)) {
        std::u16string mode;
        if (!LoadText((v.Flags468() & 256) ? 17069 : 17070, mode)) return 0;
        out += u" (" + mode + u")";
    }
    Cut(out);
    return 1;
}

int CSettingText::GammaText(int source, std::u16string& out) {
    CData& d = *m_data;
    const int engineSource = source < 0 ? 0 : 1;
    if (!d.IsGammaModeAvailable(engineSource, source)) return 0;
    std::u16string separator;
    // A missing separator string does not cost the value; a point is used instead.
    if (!LoadText(14995, separator)) separator = u".";
    out = FormatGamma(d.GetGamma(0, engineSource, source), separator);
    return 1;
}

// Formats a gamma given in hundredths, dropping one trailing zero: 220 has the remainder 20, shown
// as 2, and gives 2.2; 225 gives 2.25; 200 gives 2.0.
std::u16string CSettingText::FormatGamma(int g, std::u16string separator) {
    const int r = g % 100;
    const int f = r % 10 == 0 ? r / 10 : r;
    if (separator.size() > 16) separator.resize(16);
    char digits[16];
    // A remainder of 1 to 9 needs its leading zero: 205 must read 2.05, since 2.5 would stand for
    // 250.
    std::snprintf(digits, sizeof digits, (r > 0 && r < 10) ? "%02d" : "%d", f);
    return Decimal(g / 100) + separator + std::u16string(digits, digits + std::strlen(digits));
}

int CSettingText::StampText(const Values& v, std::u16string& out) {
    if (!(v.U32(908) & 1)) return LoadText(kOff, out);
    std::u16string on;
    char16_t name[33] = {};
    // A stamp that is on but has no name gives no value at all, rather than a bare "on".
    if (!LoadText(kOn, on) || !m_data->GetWatermarkName(v.U16(904), name, 33) || !name[0]) return 0;
    out = on + u" (" + name + u")";
    Cut(out);
    return 1;
}

int CSettingText::FormatDateTime(const std::uint16_t time[8], std::u16string& out) {
    out.clear();
    if (!time || !m_formatter || !m_data || !m_data->GetDevModeBlock()) return 0;
    std::uint16_t language = 0;
    // The language comes from the live block, also when the time belongs to a favourite. Offset
    // 222 lies past the 220 bytes of the public DEVMODEW.
    std::memcpy(&language, reinterpret_cast<const std::uint8_t*>(m_data->GetDevModeBlock()) + 222, 2);
    if (!m_formatter(time, language, out)) {
        out.clear();
        return 0;
    }
    Cut(out);
    return 1;
}

// The block is read before the item is looked at, so a favourite index out of range gives 0 for
// every item, headings included.
int CSettingText::GetValueText(int item, int source, std::u16string& out) {
    out.clear();
    Values v;
    if (!m_data || !Read(source, v)) return 0;
    switch (item) {
        case 0:
        case 1:
        case 2: {
            // Title, name and time belong to a stored favourite, so the live settings have none of
            // the three.
            if (source < 0) return 0;
            const auto f = static_cast<std::uint16_t>(source);
            if (item == 2) {
                std::uint16_t time[8] = {};
                if (!m_data->GetFavoriteTimeStamp(f, time, sizeof time)) return 0;
                return FormatDateTime(time, out);
            }
            char16_t text[257] = {};
            const int ok = item == 0 ? m_data->GetFavoriteTitle(f, text, 257) : m_data->GetFavoriteName(f, text, 257);
            if (!ok) return 0;
            out = text;
            Cut(out);
            return 1;
        }
        case 14: return GammaText(source, out);
        case 22: return PaperSizeText(v.PaperSize(), v, out);
        case 24: return PaperSourceText(v, out);
        case 30: out = Decimal(v.Copies()); return 1;
        case 33: return v.Scaling() ? PaperSizeText(v.OutputPaper(), v, out) : 0;
        case 34:
            if (!v.Scaling()) return 0;
            // The field holds whole per cent, so 85 is shown as 85%. Like the output paper in item
            // 33, it has a value only while scaling is on.
            out = Decimal(v.U16(892)) + u"%";
            return 1;
        case 38: return StampText(v, out);
        default: break;
    }
    // A heading answers 1 with an empty text, so a caller must not take 1 as a promise of
    // characters.
    if (item >= kHeadingFirst) return FindItem(item) ? 1 : 0;
    int id = 0;
    if (!FindItem(item) || !ValueStringId(item, source, &id)) return 0;
    return LoadText(id, out);
}

#ifdef _WIN32
// Gives date and time in the fixed format of the language's locale. On failure out is not touched,
// as it is assigned only once both parts are ready.
bool FormatSettingsDateTime(const std::uint16_t time[8], std::uint16_t language, std::u16string& out) {
    SYSTEMTIME st;
    // SYSTEMTIME is eight 16-bit words, so the array must hold them in its order: year, month, day
    // of the week, day, hour, minute, second, milliseconds.
    std::memcpy(&st, time, sizeof st);
    const LCID locale = MAKELCID(language, SORT_DEFAULT);
    auto format = [&](bool date, std::wstring& text) {
        // The call without a buffer returns the length including the terminating null; no user
        // override means the user's own regional changes do not alter the text.
        const int n = date ? GetDateFormatW(locale, LOCALE_NOUSEROVERRIDE, &st, nullptr, nullptr, 0)
                           : GetTimeFormatW(locale, LOCALE_NOUSEROVERRIDE, &st, nullptr, nullptr, 0);
        if (n <= 0) return false;
        std::vector<wchar_t> buffer(static_cast<std::size_t>(n));
        const int m = date ? GetDateFormatW(locale, LOCALE_NOUSEROVERRIDE, &st, nullptr, buffer.data(), n)
                           : GetTimeFormatW(locale, LOCALE_NOUSEROVERRIDE, &st, nullptr, buffer.data(), n);
        if (m != n) return false;  // a length that changed between the calls
        // Assigned as a null-terminated string, which leaves out the null that n counts.
        text.assign(buffer.data());
        return true;
    };
    std::wstring date, clock;
    if (!format(true, date) || !format(false, clock)) return false;
    const std::wstring joined = date + L" " + clock;
    out.assign(joined.begin(), joined.end());
    return true;
}
#endif

}  // namespace kv::driverui
