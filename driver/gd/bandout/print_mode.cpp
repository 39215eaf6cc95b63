#include "driver/gd/bandout/print_mode.h"

#include <cstring>

#include "driver/gd/bandout/band_errors.h"

namespace kv::bandout {

namespace {

int Bit(std::uint32_t word, int bit) { return static_cast<int>((word >> bit) & 1u); }

bool Is205xx(int id) { return id == 20500 || id == 20520 || id == 20540; }
bool IsLater(int id)
{
    return id == 25020 || id == 25040 || id == 25060 || id == 26000 || id == 27000 || id == 27500;
}
bool IsKnown(int id) { return id == 20000 || id == 20050 || Is205xx(id) || id == 21000 || id == 25000 || IsLater(id); }

std::int32_t Sext16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

}  // namespace

ModeState::ModeState()
{
    for (auto& p : pairs12200) p[0] = p[1] = -1;
    for (auto& p : pairs12250) p[0] = p[1] = -1;
    for (auto& p : codes12300) p[0] = p[1] = -1;
    for (auto& b : bytes12221) b = -1;
    std::memset(commandData, 0xFF, sizeof commandData);
}

int PlaneCountOf(int colourMode)
{
    switch (colourMode) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 3;
    case 3: case 8: case 11: case 13: return 6;
    case 4: case 6: case 7: case 12: case 24: case 25: return 7;
    case 9: case 10: case 14: case 15: return 8;
    default: return 0;
    }
}

CPrintMode::CPrintMode(const PRTSTRUCT& prt, const ResourceFinder& resources) : resources_(resources), prt_(prt)
{
    if (prt.mediaOpt) {
        media_.block = *prt.mediaOpt;
        media_.present = 1;
    }
    ModeState& s = state_;
    s.planeCount = PlaneCountOf(prt.colourMode);
    if (s.planeCount == 0) throw kIllegalParameterException;
    const std::uint32_t f1 = prt.firstFlags, f2 = prt.secondFlags;
    for (int b = 0; b < 11; ++b) s.firstBit[b] = Bit(f1, b);
    const bool firstOk = (Bit(f1, 4) || (!Bit(f1, 5) && !Bit(f1, 6))) && (Bit(f1, 7) || !Bit(f1, 9));
    if (!firstOk) throw kIllegalParameterException;
    for (int b = 0; b < 28; ++b) s.secondBit[b] = Bit(f2, b);
    s.secondBit31 = Bit(f2, 31);
    if ((Bit(f2, 12) && Bit(f2, 22)) || (Bit(f2, 21) && Bit(f2, 24)) || (Bit(f2, 0) && Bit(f2, 26)) || !Bit(f2, 31))
        throw kIllegalParameterException;
    s.pass279 = prt.passValue == 279;
    s.recordIndex = prt.colourMode == 0 ? 0 : Bit(f1, 7) ? 2 : 1;
    s.passValue = prt.passValue;

    LoadOrThrow(20050);
    LoadOrThrow(20000);
    LoadOrThrow(prt.colourMode == 0 ? 20520 : Bit(f1, 7) ? 20540 : 20500);
    s.flagsABit11 = (s.commandFlagsA >> 11) & 1;
    s.inkFlag = Bit(f1, 0) && s.m11001 == 0;
    LoadOrThrow(21000);

    const auto closing = [&] {
        if (s.commandFlagsC & 0x8) LoadOrThrow(27000);
        else if (s.commandFlagsC & 0x40) LoadOrThrow(27500);
    };
    if (s.commandFlagsB & 0x4000) {
        if (s.m12600 == -1) {
            s.commandFlagsA = static_cast<std::uint16_t>(s.commandFlagsA - 1);
            s.commandFlagsB = static_cast<std::uint16_t>(s.commandFlagsB & ~0x4000);
            return;
        }
        LoadOrThrow(25000);
        if (s.m20000[3] == -1) LoadOrThrow(25060);
        LoadOrThrow(25020);
        LoadOrThrow(25040);
        if (s.m12600 == 0) {
            s.recordIndex = 0;
            LoadOrThrow(26000);
            s.recordIndex = 1;
            LoadOrThrow(26000);
            return;
        }
        if (s.m12600 == 8) {
            if (prt.passValue == 7) {
                s.passValue = 1;
                LoadOrThrow(26000);
                s.passValue = 2;
                LoadOrThrow(26000);
                s.commandPasses = 2;
            } else {
                LoadOrThrow(26000);
                s.commandPasses = 1;
            }
        } else {
            LoadOrThrow(26000);
        }
        closing();
        return;
    }
    if (!(s.commandFlagsC & 0x1800)) {
        if (s.commandFlagsC & 0x8000) LoadOrThrow(25000);
        return;
    }
    LoadOrThrow(25000);
    if (s.m10002 == -1 || s.m20000[0] == -1) throw kLoadResourceException;
    if (!(s.commandFlagsC & 0x1000)) return;
    if (s.m12600 == -1 || s.m12601 == 0xFFFF) throw kLoadResourceException;
    if (s.m20000[3] == -1) LoadOrThrow(25060);
    LoadOrThrow(25020);
    LoadOrThrow(25040);
    LoadOrThrow(26000);
    closing();
}

void CPrintMode::LoadOrThrow(int tableId)
{
    if (!LoadModeTable(tableId)) throw kLoadResourceException;
}

std::int32_t CPrintMode::Query(int tableId, std::int32_t p) const
{
    const PRTSTRUCT& prt = prt_;
    const ModeState& s = state_;
    const std::uint32_t f1 = prt.firstFlags, f2 = prt.secondFlags;
    const bool later = IsLater(tableId);
    const PRTMediaOpt* mo = media_.present ? &media_.block : nullptr;
    switch (p) {
    case 1: return prt.mediaType;
    case 2: return prt.mediaCode;
    case 3: return prt.printResolutionX;
    case 4: return prt.printResolutionY;
    case 5: return later ? s.passValue : prt.passValue;
    case 6: return prt.bitsPerDot;
    case 7: return Bit(f1, 0);
    case 8: return Bit(f1, 1);
    case 9: return Bit(f1, 2);
    case 10: return prt.colourMode;
    case 11: return prt.colourMode2;
    case 12: return prt.value120;
    case 13: return Bit(f2, 10) || Bit(f2, 16);
    case 14: return mo && mo->version >= 1 && (mo->flags & 0x20) ? mo->item6 : -1;
    case 15: case 16: case 17: case 18: case 19: case 20: case 21: {
        const PRTJobIdent* ji = prt.jobIdent;
        if (!ji || !ji->codes || ji->codeCount < 1 || ji->codeCount > 7) return -1;
        const int i = p - 15;
        return i < ji->codeCount ? ji->codes[i] : -1;
    }
    case 47: return 0;
    case 48: return Bit(f2, 21);
    case 49: return Bit(f2, 12) ? 1 : Bit(f2, 22) ? 2 : 0;
    case 50: return s.alwaysOne;
    case 51: return Bit(f2, 24);
    case 52: return Bit(f1, 3);
    case 53: return mo && mo->version > 1 && (mo->flags & 0x80) ? mo->item7 : 0;
    case 54: return mo && mo->version > 1 && (mo->flags & 0x100) ? mo->item8 : 0;
    case 55: return Bit(f1, 8);
    case 56: return Bit(f2, 18);
    case 57: return Bit(f1, 10);
    case 10101: return tableId == 20000 || tableId == 21000 || later ? s.m10101 : -1;
    case 10000: return Is205xx(tableId) ? s.m10000 : -1;
    case 10102: return Is205xx(tableId) ? s.m10102 : -1;
    case 10100: return tableId == 21000 || later ? s.m10100 : -1;
    case 11000: return tableId == 21000 ? s.m11000 : -1;
    case 11018: return tableId == 21000 ? (prt.statusReply ? s.m11018 : 0) : -1;
    case 11019: return tableId == 21000 ? s.m11019 : -1;
    case 11021: return tableId == 21000 ? s.m11021 : -1;
    case 11025: return tableId == 21000 ? s.m11025 : -1;
    case 11020: return later ? s.m11020 : -1;
    case 0: return later ? s.recordIndex : -1;
    case 10002: return later ? s.m10002 : -1;
    case 20000: case 20001: case 20002: case 20003: return later ? s.m20000[p - 20000] : -1;
    case 20004: return later ? s.m12602 : -1;
    default: return -1;
    }
}

bool CPrintMode::LoadModeTable(int tableId)
{
    if (!IsKnown(tableId)) return false;
    const ModeTableEngine engine(resources_);
    auto list = engine.LoadModeTable(tableId, [this, tableId](std::int32_t p) { return Query(tableId, p); });
    if (!list) return false;
    return ApplyModeTable(tableId, *list);
}

bool CPrintMode::ApplyModeTable(int tableId, ModeValueList& list)
{
    ModeState& s = state_;
    const auto v = [&](int key) { return list.Lookup(key); };
    switch (tableId) {
    case 20000:
        s.m10000 = Sext16(v(10000));
        if (v(10000) == -1) return false;
        s.m10001 = v(10001) == -1 ? -1 : Sext16(v(10001));
        s.m10002 = v(10002) == -1 ? -1 : Sext16(v(10002));
        s.m10003 = static_cast<std::uint16_t>(v(10003));
        s.m10004 = static_cast<std::uint16_t>(v(10004));
        s.m10005 = v(10005) == 1;
        return true;
    case 20050:
        if (v(10100) == -1) return false;
        s.m10100 = Sext16(v(10100));
        s.m10101 = v(10101) == -1 ? -1 : Sext16(v(10101));
        s.m10102 = v(10102) == -1 ? -1 : Sext16(v(10102));
        return true;
    case 20500: case 20520: case 20540: return Apply205xx(list);
    case 21000: return Apply21000(list);
    case 25000:
        s.m20000[0] = v(20000) == -1 ? -1 : Sext16(v(20000));
        s.m20000[3] = v(20003) == -1 ? -1 : Sext16(v(20003));
        if (!(s.commandFlagsB & 0x4000) && !(s.commandFlagsC & (0x800 | 0x1000 | 0x8000))) return true;
        return s.m20000[0] != -1;
    case 25020: case 25040: case 25060: {
        const int key = tableId == 25020 ? 20001 : tableId == 25040 ? 20002 : 20003;
        if (v(key) == -1) return false;
        s.m20000[key - 20000] = Sext16(v(key));
        return true;
    }
    case 26000: return FillCommandData(list);
    case 27000:
        s.m24000 = static_cast<std::uint8_t>(v(24000));
        s.m24001 = static_cast<std::uint16_t>(v(24001));
        s.m24002 = static_cast<std::uint16_t>(v(24002));
        s.m24003 = static_cast<std::uint8_t>(v(24003));
        return true;
    case 27500:
        s.m24100 = static_cast<std::uint8_t>(v(24100));
        s.m24101 = static_cast<std::uint8_t>(v(24101));
        s.m24102 = static_cast<std::uint16_t>(v(24102));
        s.m24103 = static_cast<std::uint16_t>(v(24103));
        s.m24104 = static_cast<std::uint8_t>(v(24104));
        s.m24105 = static_cast<std::uint8_t>(v(24105));
        return true;
    default: return false;
    }
}

bool CPrintMode::Apply205xx(ModeValueList& list)
{
    ModeState& s = state_;
    const auto v = [&](int key) { return list.Lookup(key); };
    s.m11000 = static_cast<std::uint16_t>(v(11000));
    s.m11001 = static_cast<std::uint16_t>(v(11001));
    s.commandFlagsA = static_cast<std::uint16_t>(v(11002) * 256 + v(11003));
    if (v(11002) == -1 || v(11003) == -1) s.commandFlagsA = 0xFFFF;
    s.commandFlagsB = static_cast<std::uint16_t>(v(11004) * 256 + v(11005));
    if (v(11004) == -1 || v(11005) == -1) s.commandFlagsB = 0xFFFF;
    s.commandFlagsC = (static_cast<std::uint32_t>(Sext16(v(11006))) << 24) +
                      (static_cast<std::uint32_t>(Sext16(v(11007))) << 16) +
                      (static_cast<std::uint32_t>(Sext16(v(11008))) << 8) + static_cast<std::uint32_t>(Sext16(v(11009)));
    s.m11010 = static_cast<std::uint16_t>(v(11010));
    s.m11011 = static_cast<std::uint16_t>(v(11011));
    if (s.commandFlagsA == 0xFFFF) return false;
    if ((s.commandFlagsB & 0x4000) && (s.commandFlagsC & 0x1800)) return false;
    for (int i = 0; i < 5; ++i) s.m11012[i] = static_cast<std::uint16_t>(v(11012 + i));
    const std::int32_t m17 = v(11017);
    if (m17 != -1 && Sext16(m17) >= 0) {
        s.m11017 = static_cast<std::int16_t>(m17);
    } else if (s.commandFlagsB & 0x1) {
        s.m11017 = 1;
    } else if (!(s.commandFlagsC & 0x1C00)) {
        s.m11017 = -1;
    } else {
        s.m11017 = prt_.colourMode == 0 ? 1 : 2;
    }
    s.m11018 = v(11018) == 1;
    s.m11019 = static_cast<std::uint16_t>(v(11019));
    s.m11020 = static_cast<std::uint16_t>(v(11020));
    s.m11021 = static_cast<std::uint16_t>(v(11021));
    s.m11022 = v(11022) == 1;
    s.m11026 = static_cast<std::uint16_t>(v(11026));
    if (s.m11022 == 1 && v(11026) != -1 && s.m11026 > 1) return false;
    if (v(11023) != -1) media_.scale = static_cast<std::int16_t>(v(11023));
    if (v(11024) != -1) media_.byte11024 = static_cast<std::uint8_t>(v(11024));
    s.m11025 = static_cast<std::uint16_t>(v(11025));
    for (int i = 0; i < 4; ++i) s.m11027[i] = static_cast<std::uint16_t>(v(11027 + i));
    return true;
}

bool CPrintMode::Apply21000(ModeValueList& list)
{
    ModeState& s = state_;
    const PRTSTRUCT& prt = prt_;
    if (list.Lookup(12000) == -1 || list.Lookup(12001) == -1 || list.Lookup(12002) == -1 || list.Lookup(12003) == -1)
        return false;
    s.m12000 = static_cast<std::uint16_t>(list.Lookup(12000));
    s.m12001 = static_cast<std::uint16_t>(list.Lookup(12001));
    s.m12002 = static_cast<std::uint16_t>(list.Lookup(12002) * 256 + list.Lookup(12003));
    const bool b16 = (prt.secondFlags >> 16) & 1, b10 = (prt.secondFlags >> 10) & 1;
    const auto scaled = [](std::int32_t value, std::int32_t resolution, bool on) {
        return on && value >= 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(value) * resolution / 360) : 0;
    };
    ModeEntry e;
    while (list.Next(&e)) {
        const std::int32_t value = Sext16(e.value);
        const auto partner = [&](int key, std::int32_t* out) {
            ModeEntry p;
            if (!list.Next(&p) || p.key != key) return false;
            *out = Sext16(p.value);
            return true;
        };
        std::int32_t second = 0;
        switch (e.key) {
        case 12004: s.marginRect[1] = scaled(value, prt.imageResolutionY, b16); break;
        case 12005: s.marginRect[3] = scaled(value, prt.imageResolutionY, b16); break;
        case 12006: s.marginRect[0] = scaled(value, prt.imageResolutionX, b16 || b10); break;
        case 12007: s.marginRect[2] = scaled(value, prt.imageResolutionX, b16 || b10); break;
        case 12100: s.m12100 = scaled(value, prt.printResolutionY, b16); break;
        case 12101: s.m12101 = value; break;
        case 12103: s.m12103 = value; break;
        case 12600: s.m12600 = value; break;
        case 12601: s.m12601 = e.value; break;
        case 12602: s.m12602 = ((prt.secondFlags >> 21) & 1) ? 0 : ((prt.secondFlags >> 24) & 1) ? 1 : value; break;
        case 12102:
            if (value < 0) return false;
            s.m12102 = e.value;
            break;
        case 12200:
        case 12250: {
            if (!partner(static_cast<std::int16_t>(e.key + 1), &second)) return false;
            auto& pairs = e.key == 12200 ? s.pairs12200 : s.pairs12250;
            auto& count = e.key == 12200 ? s.pairs12200Count : s.pairs12250Count;
            if (count >= kModeListSlots) return false;
            pairs[count][0] = value;
            pairs[count][1] = second;
            ++count;
            break;
        }
        case 12240:
            if (!partner(12241, &second)) return false;
            s.pair12240[0] = value;
            s.pair12240[1] = second;
            break;
        case 12210:
            if (!partner(12211, &second)) return false;
            s.v12210 = value * 256 + second;
            break;
        case 12220:
            for (std::int32_t i = 0; i < value; ++i) {
                ModeEntry b;
                if (!list.Next(&b)) return false;   // a count past the end of the list
                if (b.key >= 12221 && b.key <= 12228) {
                    s.bytes12221[b.key - 12221] = b.value & 0xFF;
                    if (b.key - 12221 + 1 > s.bytes12221Count) s.bytes12221Count = b.key - 12221 + 1;
                }
            }
            break;
        case 12300: case 12301: case 12302: case 12303: case 12304:
        case 12500: {
            std::int32_t code = e.key == 12303 ? 128 : e.key == 12304 ? 129 : e.key - 12300;
            if (e.key == 12500) {
                if (!partner(12501, &second)) return false;
                code = value;
            } else {
                second = value;
            }
            if (s.codes12300Count >= kModeListSlots) return false;
            s.codes12300[s.codes12300Count][0] = code;
            s.codes12300[s.codes12300Count][1] = second;
            ++s.codes12300Count;
            break;
        }
        default: break;
        }
    }
    return true;
}

bool CPrintMode::FillCommandData(ModeValueList& list)
{
    ModeState& s = state_;
    const PRTSTRUCT& prt = prt_;
    const std::uint32_t f2 = prt.secondFlags;
    const bool bit14 = s.commandFlagsB & 0x4000;
    if (!bit14 && !(s.commandFlagsC & 0x1000)) return true;
    const int length = s.m12601;
    if (length < 3 || length > kCommandRecordSize) return false;
    const int variant = s.m12600;
    int start = 0;
    if (bit14 && variant == 0) start = (length / 2) * s.recordIndex;
    else if (bit14 && variant == 8) start = kCommandRecordSize + (prt.passValue == 7 && s.passValue == 2 ? kCommandRecordSize : 0);
    std::uint8_t* rec = s.commandData + start;
    ModeEntry e;
    while (list.Next(&e)) {
        const std::int32_t key = e.key;
        if (e.value == 0xFFFF) return false;
        int offset, width;
        if (key >= 21000 && key < 21050) offset = 2 * (key - 21000), width = 2;
        else if (key >= 22000 && key < 22100) offset = key - 22000, width = 1;
        else if (key >= 23001 && key <= 23025) offset = 2 * (key - 23000) - 1, width = 2;
        else return false;
        if (start + offset + width > kCommandDataSize || offset + width > length) return false;
        rec[offset] = static_cast<std::uint8_t>(e.value & 0xFF);
        if (width == 2) rec[offset + 1] = static_cast<std::uint8_t>(e.value >> 8);
    }
    const auto bit = [&](int b) { return static_cast<int>((f2 >> b) & 1); };
    const int byte6Plain = bit(12) ? (bit(13) ? 2 : 1) : 0;
    const int byte6Later = bit(12) ? (bit(13) ? 2 : 1) : bit(22) ? 3 : 0;
    const int byte8 = bit(16) ? 3 : 0;
    const auto set = [&](int offset, int value) {
        if (offset < length) rec[offset] = static_cast<std::uint8_t>(value);
    };
    bool sum = true;
    if (!bit14) {
        // Command data without bit 14: the record as the table gives it.
    } else if (variant == 0) {
        set(6, byte6Plain);
        set(8, 0);
        sum = false;
    } else if (variant >= 1 && variant <= 7 && variant != 5) {
        set(6, byte6Plain);
        set(8, byte8);
    } else {
        set(6, byte6Later);
        set(8, byte8);
        set(10, s.m12602 == -1 ? 0 : s.m12602 & 0xFF);
        if (variant == 8) set(11, (s.commandFlagsC & 0x80) ? 1 : 0);
        else set(11, (s.commandFlagsC & 0x80) ? 1 : (s.commandFlagsC & 0x100) ? 0 : bit(25));
    }
    if (sum) {
        std::uint16_t total = 0;
        for (int i = 0; i < length - 2; ++i) total = static_cast<std::uint16_t>(total + rec[i]);
        rec[length - 2] = static_cast<std::uint8_t>(total & 0xFF);
        rec[length - 1] = static_cast<std::uint8_t>(total >> 8);
    }
    return true;
}

}  // namespace kv::bandout
