#include "driver/ui/engine/CData.h"

#include <algorithm>
#include <cstring>

namespace kv::driverui {

using modeldata::CfgTable;
using modeldata::LoadU32;
using modeldata::StoreU32;

namespace {

constexpr std::uint16_t kItemMessageDialog = 120;  // MESDLG_FLAG, 4 bytes, current user
constexpr std::uint16_t kItemJobFlag = 266;
constexpr std::uint16_t kKeyDefaultDevModeFile = 67;

// Roll-type source capabilities (capability word 1).
constexpr std::uint32_t kRollCaps = 0x400000 | 0x40000;

}  // namespace

// Construction and destruction ------------------------------------------------------------------

CData::CData(IModelHost& model, IEngineHost& engine, DriverDevMode* pDevMode, PrinterHandle hPrinter,
             const char16_t* pszPrinterName, const char16_t* pszDriverName, int bServiceContext,
             int bCreateLanguageManager)
    : CCfgDat(model), CDevMode(pDevMode), CModelData(model), engine_(engine), m_bServiceContext(bServiceContext) {
    if (!hPrinter) return;
    if (!pDevMode) {
        if (!AllocDevModeBlock()) return;
        m_bOwnDevMode = 1;
        std::memset(GetDevModeBlock(), 0, kDevModeSize);
    }
    m_hPrinter = hPrinter;
    Text printerName = pszPrinterName ? Text(pszPrinterName) : Text();
    Text driverName = pszDriverName ? Text(pszDriverName) : Text();
    if (!pszPrinterName || !pszDriverName) {
        PrinterInfo info;
        if (!engine_.GetPrinterInfo(hPrinter, info)) {
            if (m_bOwnDevMode) FreeDevModeBlock();
            m_bOwnDevMode = 0;
            return;
        }
        printerName = info.printerName.substr(0, 260);
        driverName = info.driverName.substr(0, 260);
    }
    SafeStrCopyU16(m_szPrinterName, 260, printerName.c_str());
    SetDriverName(driverName.c_str());
    // The driver-information reader with its registry access (and the language manager when
    // asked, holding the queue's handle the object was given), by the whole driver name: the
    // registry keys are named by it, as the driver's removal names them; only szDriverName is cut
    // to 31 characters.
    Flnx().Init(m_szPrinterName, driverName.substr(0, 259), bCreateLanguageManager != 0, m_hPrinter);
    if (m_bOwnDevMode && !ReadPrinterDevMode()) {
        FreeDevModeBlock();
        m_bOwnDevMode = 0;
        return;
    }
    std::uint32_t flags = 0;
    if (RegGetDword(kItemMessageDialog, flags) == 0) Priv().dwMessageDialogFlags = flags;
    m_bInitialized = 1;
}

CData::~CData() {
    if (m_bOwnDevMode) FreeDevModeBlock();
}

std::unique_ptr<CData> CreateCData(IModelHost& model, IEngineHost& engine, DriverDevMode* pDevMode,
                                   PrinterHandle hPrinter, const char16_t* pszPrinterName,
                                   const char16_t* pszDriverName, int bCreateLanguageManager) {
    auto data = std::make_unique<CData>(model, engine, pDevMode, hPrinter, pszPrinterName, pszDriverName, 0,
                                        bCreateLanguageManager);
    if (!data->IsInitialized()) return nullptr;
    return data;
}

long CData::RegGetDword(std::uint16_t item, std::uint32_t& value) { return Registry().GetItemDword(item, value); }

int CData::ReadLocale(std::uint32_t item, Text& value) {
    return engine_.ReadLocaleInfo(m_bServiceContext != 0, item, value) ? 1 : 0;
}

// Model data ------------------------------------------------------------------------------------

int CData::ReadIgnoreTrimSetting() {
    std::vector<std::uint8_t> data;
    // The driver name the object was bound to (szDriverName may be cleared while the defaults
    // are written, and the first table access can fall into that moment).
    const Text key = u"SOFTWARE\\Norda\\" + Flnx().GetDriverName() + u" Custom";
    if (Registry().GetKeyValue(modeldata::RegRoot::LocalMachine, key, u"IgnoreTrim", data) != 0) return 0;
    // Exactly "ON" (case-sensitive), with its terminator or without, within 260 characters.
    Text value;
    for (std::size_t i = 0; i + 1 < data.size() && value.size() < 260; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        value.push_back(c);
    }
    return value == u"ON";
}

int CData::LoadCfgData(int flag) {
    m_bIgnoreTrim = static_cast<std::uint32_t>(ReadIgnoreTrimSetting());
    const int result = CCfgDat::Load(flag);
    if (!result || m_bIgnoreTrim == 0) return result;
    // The loaded copy of capability words D and E.
    if (std::uint8_t* header = LoadedHeader()) {
        StoreU32(header + modeldata::dat_header::kCaps3, LoadU32(header + modeldata::dat_header::kCaps3) | 0x8);
        StoreU32(header + modeldata::dat_header::kCaps4, LoadU32(header + modeldata::dat_header::kCaps4) | 0x1);
    }
    const std::uint16_t n = CCfgDat::Count(CfgTable::Source);
    for (std::uint16_t i = 0; i < n; ++i) {
        if (!IsRollSource(i)) continue;
        const std::uint16_t alt = FindAlternativeSource(i);
        if (alt != i) MakeSourcesEquivalent(i, alt);
    }
    return result;
}

void CData::MakeSourcesEquivalent(std::uint16_t i, std::uint16_t d) {
    std::uint8_t* ri = CCfgDat::Record(CfgTable::Source, i);
    std::uint8_t* rd = CCfgDat::Record(CfgTable::Source, d);
    std::uint32_t fi = LoadU32(ri + 0x08), fd = LoadU32(rd + 0x08);
    std::uint32_t gi = LoadU32(ri + 0x0C), gd = LoadU32(rd + 0x0C);
    // An empty side of a nibble takes the other side's bits and loses the rest of its nibble.
    auto takeOver = [](std::uint32_t& a, std::uint32_t& b, std::uint32_t bits, std::uint32_t nibble) {
        const bool hasA = (a & bits) != 0, hasB = (b & bits) != 0;
        if (hasB && !hasA) a = (a & ~nibble) | (b & bits);
        else if (hasA && !hasB) b = (b & ~nibble) | (a & bits);
    };
    takeOver(fi, fd, 0x3, 0xF);
    takeOver(fi, fd, 0x30, 0xF0);
    takeOver(fi, fd, 0x300, 0xF00);
    auto both = [](std::uint32_t& a, std::uint32_t& b, std::uint32_t bit, bool set) {
        if ((a & bit) == (b & bit)) return;
        if (set) { a |= bit; b |= bit; }
        else { a &= ~bit; b &= ~bit; }
    };
    both(fi, fd, 0x10000, false);
    both(fi, fd, 0x100000, true);
    for (std::uint32_t bit : {0x800000u, 0x1000000u, 0x2000000u, 0x4000000u, 0x8000000u}) both(fi, fd, bit, false);
    both(gi, gd, 0x20, false);
    both(gi, gd, 0x200, false);
    both(gi, gd, 0x8000, true);
    both(gi, gd, 0x200000, false);
    StoreU32(ri + 0x08, fi);
    StoreU32(rd + 0x08, fd);
    StoreU32(ri + 0x0C, gi);
    StoreU32(rd + 0x0C, gd);
    // Availability pairs (two bits per source) in the four tables.
    if (i >= 16 || d >= 16) return;
    auto unite = [&](std::uint8_t* word, bool onlyWhenPrinted) {
        std::uint32_t w = LoadU32(word);
        const std::uint32_t u = ((w >> (2 * i)) | (w >> (2 * d))) & 0x3;
        if (onlyWhenPrinted && !(u & 0x1)) return false;
        w |= (u << (2 * i)) | (u << (2 * d));
        if (onlyWhenPrinted) w = (w & ~((0x3u << (2 * i)) | (0x3u << (2 * d)))) | (u << (2 * i)) | (u << (2 * d));
        StoreU32(word, w);
        return true;
    };
    for (std::uint16_t k = 0; k < CCfgDat::Count(CfgTable::Paper); ++k) unite(CCfgDat::Record(CfgTable::Paper, k) + 0x10, true);
    for (std::uint16_t k = 0; k < CCfgDat::Count(CfgTable::Media); ++k) {
        std::uint8_t* r = CCfgDat::Record(CfgTable::Media, k);
        unite(r + 0x04, false);
        StoreU32(r + 0x08, LoadU32(r + 0x08) & ~0x10000u);
    }
    for (std::uint16_t k = 0; k < CCfgDat::Count(CfgTable::Quality); ++k) {
        std::uint8_t* r = CCfgDat::Record(CfgTable::Quality, k);
        unite(r + 0x10, false);
        for (std::size_t sub : {modeldata::quality::kSubMode1, modeldata::quality::kSubMode0, modeldata::quality::kSubMode2})
            StoreU32(r + sub + 0x04, LoadU32(r + sub + 0x04) & ~0x1u);
    }
    for (std::uint16_t k = 0; k < CCfgDat::Count(CfgTable::ModeEntry); ++k) unite(CCfgDat::Record(CfgTable::ModeEntry, k) + 0x60, false);
}

std::uint32_t CData::GetModelFieldMask() {
    // Every field the driver keeps; duplex only where the model offers it. Collate is a setting
    // of every model (capability word E 0x20000000 only makes it the default), which the paper
    // source's collate mode decides.
    std::uint32_t mask = kDmOrientation | kDmPaperSize | kDmPaperLength | kDmPaperWidth | kDmScale | kDmCopies |
                         kDmDefaultSource | kDmPrintQuality | kDmColor | kDmYResolution | kDmTTOption | kDmCollate |
                         kDmIcmMethod | kDmIcmIntent | kDmMediaType | kDmDitherType;
    if (TestModelCapsA(0x400) || TestModelCapsE(0x4 | 0x8)) mask |= kDmDuplex;
    return mask;
}

// Table queries ----------------------------------------------------------------------------------

std::uint16_t CData::SourceCount() { return EnsureLoaded() ? CCfgDat::Count(CfgTable::Source) : 0; }
std::uint16_t CData::PaperCount() { return EnsureLoaded() ? CCfgDat::Count(CfgTable::Paper) : 0; }
std::uint16_t CData::MediaListCount() { return EnsureLoaded() ? CCfgDat::Count(CfgTable::Media) : 0; }

int CData::IsRollSource(std::uint16_t index) { return TestSourceCaps(index, kRollCaps); }

int CData::AreSourcesCompatible(std::uint16_t a, std::uint16_t b) {
    auto cls = [&](std::uint16_t s, std::uint32_t bit) { return TestSourceCaps2(s, bit) != 0; };
    auto cap = [&](std::uint16_t s, std::uint32_t bit) { return TestSourceCaps(s, bit) != 0; };
    if (cls(a, 128) && cls(b, 128)) return 1;
    if (cls(a, 64) && cls(b, 64)) return 1;
    if (cls(a, 16) && cls(b, 16)) return cls(a, 64) ? 0 : !cls(b, 64);
    if (cls(a, 8192) && cls(b, 8192)) return 1;
    if (cap(a, 0x4000) && cap(b, 0x4000)) {
        if (!TestModelCapsD(512)) return 1;
        if (cap(a, 0x80000) && cap(b, 0x80000)) return 1;
        return (cls(a, 8) && cls(b, 8)) ? 1 : 0;
    }
    for (std::uint32_t bit : {1u, 4u, 2u, 0x20000u, 0x40000u, 0x80000u, 0x2000000u, 0x400000u, 0x800000u})
        if (cls(a, bit) && cls(b, bit)) return 1;
    return (cls(a, 0x1000000) && cls(b, 0x1000000)) ? 1 : 0;
}

std::uint16_t CData::FindAlternativeSource(std::uint16_t start) {
    const bool roll = IsRollSource(start) != 0;
    const std::uint16_t n = SourceCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        if (!AreSourcesCompatible(start, i)) continue;
        const bool otherRoll = IsRollSource(i) != 0;
        if (otherRoll != roll) return i;
    }
    return start;
}

int CData::FindSourceById(int id) {
    const std::uint16_t n = SourceCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t v = 0;
        if (GetSourceId(i, &v) && v == id) return i;
    }
    return -1;
}

int CData::FindModelPaperByCode(int code) {
    const std::uint16_t n = PaperCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::int32_t v = 0;
        if (GetPaperId(i, &v) && v == code) return i;
    }
    return -1;
}

int CData::FindMediaById(std::uint32_t id) {
    const std::uint16_t n = MediaListCount();
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t v = 0;
        if (GetMediaNumber(i, &v) && v == id) return i;
    }
    return -1;
}

int CData::GetDefaultMediaIndex() {
    const std::uint16_t n = MediaListCount();
    for (std::uint16_t i = 0; i < n; ++i)
        if (TestMediaFlags08(i, 0x20000000)) return i;
    return 0;
}

int CData::GetMeasurementSystem() {
    Text v;
    return (ReadLocale(kLocaleIMeasure, v) && v == u"1") ? 2 : 1;
}

int CData::IsOutsideNorthAmerica() {
    Text v;
    if (!ReadLocale(kLocaleICountry, v)) return 1;
    return !(v == u"1" || v == u"2");
}

// Setters ---------------------------------------------------------------------------------------

void CData::SetPaperIndex(int index) {
    std::int32_t code = 0;
    if (index >= PaperCount()) {
        // A user paper of the favourites file: its code and its size in 0.1 mm.
        const int user = index - PaperCount();
        std::int32_t raw[2] = {}, unit = 1;
        if (user >= UserPaperCount() || !GetUserPaperCode(static_cast<std::uint16_t>(user), &code) || code < 768) return;
        SetPaperIndexField(static_cast<std::int16_t>(index));
        SetPaperSizeField(static_cast<std::int16_t>(code));
        if (GetUserPaperExtentRaw(static_cast<std::uint16_t>(user), raw, sizeof raw) && raw[0] > 0 && raw[1] > 0) {
            GetUserPaperUnit(static_cast<std::uint16_t>(user), &unit);
            auto tenth = [&](std::int64_t v) {
                return static_cast<std::int16_t>(std::min<std::int64_t>(unit == 1 ? v : (v * 254 + 50) / 100, 32767));
            };
            SetPaperWidth(tenth(raw[0]));
            SetPaperLength(tenth(raw[1]));
        }
        return;
    }
    if (index < 0 || !GetPaperId(static_cast<std::uint16_t>(index), &code)) return;
    SetPaperIndexField(static_cast<std::int16_t>(index));
    SetPaperSizeField(static_cast<std::int16_t>(code));
    // The public paper extent follows a model paper of fixed size (1/360 inch to 0.1 mm), as the
    // paper chain writes it for the settings (widened under a borderless roll layout).
    std::int32_t extent[2] = {};
    if (CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(index), extent, sizeof extent) && extent[0] > 0 && extent[1] > 0) {
        SetPaperWidth(static_cast<std::int16_t>(std::min<std::int64_t>((std::int64_t(extent[0]) * 254 + 180) / 360, 32767)));
        SetPaperLength(static_cast<std::int16_t>(std::min<std::int64_t>((std::int64_t(extent[1]) * 254 + 180) / 360, 32767)));
        SettlePublicPaperExtent();
    }
}

void CData::SetColorMode(int mode) {
    if (mode < 0 || mode > 2) return;
    SetColorModeField(static_cast<std::int16_t>(mode));
    SetColorField(DmColorOf(mode));
}

int CData::FindDefaultModeEntryOfMedia(std::uint32_t id) {
    // The media's default mode entry (flag 0x80), else its first; -1 when it has none.
    std::uint32_t entries = 0;
    GetModeEntryCount(&entries);
    int first = -1;
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t media = 0;
        if (!GetModeEntryMediaId(static_cast<std::uint16_t>(e), &media) || media != id) continue;
        if (first < 0) first = static_cast<int>(e);
        if (TestModeEntryFlags6C(static_cast<std::uint16_t>(e), 0x80)) return static_cast<int>(e);
    }
    return first;
}

void CData::SetMediaByIndex(int index) {
    std::uint32_t id = 0;
    if (index < 0 || !GetMediaNumber(static_cast<std::uint16_t>(index), &id)) return;
    SetCurrentMediaId(id);
    SetMediaType(id);
    // The media's default mode entry; without one the current block stays.
    const int chosen = FindDefaultModeEntryOfMedia(id);
    if (chosen < 0) return;
    std::int32_t colour = 0;
    if (GetModeEntryColorMode(static_cast<std::uint16_t>(chosen), &colour)) SetColorMode(colour);
    std::int32_t quality = 0;
    if (GetModeEntryQualityMode(static_cast<std::uint16_t>(chosen), &quality)) SetQuality(static_cast<std::uint32_t>(quality));
}

int CData::CheckSettingsInvariants() {
    if (!EnsureLoaded()) return 0;
    const int s = GetSourceIndex();
    std::int32_t id = 0;
    if (s < 0 || s >= SourceCount() || !GetSourceId(static_cast<std::uint16_t>(s), &id) || id != GetDefaultSource()) return 0;
    if (!IsCurrentPaperIndexValid()) return 0;
    if (FindMediaById(GetCurrentMediaId()) < 0 || GetMediaType() != GetCurrentMediaId()) return 0;
    if (GetColorMode() < 0 || GetColorMode() > 2 || GetColor() != DmColorOf(GetColorMode())) return 0;
    if (GetCopies() < 1 || GetCopies() > 9999) return 0;
    if (GetOrientation() != 1 && GetOrientation() != 2) return 0;
    if (GetDuplex() < 1 || GetDuplex() > 3) return 0;
    if (!IsDuplexOn() && (GetBindingFlags() & 0x265)) return 0;
    if (GetCollate() != 0 && GetCollate() != 1) return 0;
    if (GetFeedModeField() > 3) return 0;
    if (GetResolutionX() == 0 || GetResolutionY() == 0) return 0;
    if (GetIcmIntent() != GetProfileParam(1)) return 0;
    if (GetIcmMode() == 2 && (GetProfileParam(2) != GetProfileParam(1) || GetProfileParam(3) != GetProfileParam(1))) return 0;
    if (std::uint32_t(GetPrintQuality()) != PublicResolutionOf(GetResolutionX()) ||
        std::uint32_t(GetYResolution()) != PublicResolutionOf(GetResolutionY()))
        return 0;
    return 1;
}

void CData::EnsureSettingsInvariants() {
    if (!EnsureLoaded()) return;
    // Source: the index must name a source; dmDefaultSource is its id.
    int s = GetSourceIndex();
    if (s < 0 || s >= SourceCount()) s = FindSourceById(GetDefaultSource());
    if (s < 0) s = 0;
    StoreSourceIndex(s);
    // Paper: the index must name a model paper, or a user paper of the favourites file, whose
    // code is dmPaperSize.
    int p = GetPaperIndex();
    if (!IsCurrentPaperIndexValid()) {
        p = FindModelPaperByCode(GetPaperSize());
        if (p < 0) p = 0;
    }
    // The public paper extent follows the paper (a paper of fixed size, a user paper).
    SetPaperIndex(p);
    // Media: a media of the list; the public media type follows it.
    if (FindMediaById(GetCurrentMediaId()) < 0) SetMediaByIndex(GetDefaultMediaIndex());
    SetMediaType(GetCurrentMediaId());
    // Colour mode and its DEVMODE colour.
    if (GetColorMode() < 0 || GetColorMode() > 2) SetColorModeField(1);
    SetColorField(DmColorOf(GetColorMode()));
    SetCopies(GetCopies());
    if (GetOrientation() != 1 && GetOrientation() != 2) Pub().dmOrientation = 1;
    if (GetDuplex() < 1 || GetDuplex() > 3) SetDuplex(1);
    // Simplex carries no duplex binding bits.
    if (!IsDuplexOn()) Priv().dwBindingFlags &= ~0x265u;
    if (GetCollate() != 0 && GetCollate() != 1) Pub().dmCollate = 1;
    if (GetResolutionX() == 0 || GetResolutionY() == 0) Priv().dwResolutionX = Priv().dwResolutionY = 360;
    SetPrintQuality(static_cast<std::int16_t>(PublicResolutionOf(GetResolutionX())));
    SetYResolution(static_cast<std::int16_t>(PublicResolutionOf(GetResolutionY())));
    // The public ICM intent is the first profile parameter; under driver ICM basic the three
    // profile sets share it.
    Pub().dmICMIntent = GetProfileParam(1);
    if (GetIcmMode() == 2) {
        SetProfileParam(2, GetProfileParam(1));
        SetProfileParam(3, GetProfileParam(1));
    }
    StoreCurrentDeviceVariant();
    // The user-defined size (code 256) is the public extent, in the user-paper unit.
    if (GetPaperSize() == 256 && GetPaperWidth() > 0 && GetPaperLength() > 0) {
        if (GetUserPaperUnitField() == 2)
            SetUserPaperSize((GetPaperWidth() * 100 + 127) / 254, (GetPaperLength() * 100 + 127) / 254);
        else
            SetUserPaperSize(GetPaperWidth(), GetPaperLength());
    }
    // Roll-paper bits only on a model with roll handling (capability word D 0x200).
    if (!TestModelCapsD(0x200) && TestBits(Bits::PaperFlags888, 0x40)) Priv().dwPaperFlags888 &= ~0x4Fu;
    // A watermark that is on names an entry of the list and is placed on the page.
    if (IsWatermarkOn()) {
        ValidateWatermark();
        UpdateWatermarkPlacement();
    }
    // The resolved gamma of the settings.
    SetEffectiveGamma(GetGamma(0, 0, -1));
}

std::uint32_t CData::PublicResolutionOf(std::uint32_t device) const {
    // With bit 0x20000 of dwStateFlags460 the public resolution is mapped to 300 / 600 dpi.
    if (TestBits(Bits::State460, 0x20000) && device > 299) return device < 600 ? 300 : 600;
    return std::min<std::uint32_t>(device, 32767);
}

int CData::IsCurrentPaperIndexValid() {
    const int p = GetPaperIndex();
    if (p < 0) return 0;
    std::int32_t code = 0;
    if (p < PaperCount()) return GetPaperId(static_cast<std::uint16_t>(p), &code) && code == GetPaperSize();
    const int user = p - PaperCount();
    return user < UserPaperCount() && GetUserPaperCode(static_cast<std::uint16_t>(user), &code) && code == GetPaperSize() &&
           code >= 768;
}

void CData::StoreCurrentDeviceVariant() {
    std::uint8_t variant[16] = {};
    std::uint32_t current = 0;
    if (GetDefaultVariantIndex(&current) && GetDeviceVariantId(static_cast<std::uint16_t>(current), variant))
        SetDevModeVariantId(variant, sizeof variant);
}

}  // namespace kv::driverui
