// The sources of the settings object's DEVMODE: the printer's own DEVMODE, the install-default
// record (printer data "InstallDefaultDevmode", else the default DEVMODE file), the built-in
// defaults.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::CfgTable;

namespace {
// A decimal value of an INI file; 0 when it is none.
std::int32_t ParseInt(const Text& text) {
    std::int64_t v = 0;
    bool any = false, negative = false;
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        any = true;
        if (v > 0x7FFFFFFF) return 0;
    }
    return any ? static_cast<std::int32_t>(negative ? -v : v) : 0;
}
constexpr char16_t kInstallDefaultValue[] = u"InstallDefaultDevmode";
constexpr std::uint16_t kItemJobFlag = 266;
constexpr std::uint16_t kKeyDefaultDevModeFile = 67;
}  // namespace

int CData::ReadPrinterDevMode() {
    PrinterInfo info;
    if (engine_.GetPrinterInfo(m_hPrinter, info) && !info.devMode.empty()) {
        // Only this driver's DEVMODE, whole, with the printer's driver name.
        DriverDevMode identity;
        std::memset(&identity, 0, sizeof identity);
        identity.dmSize = kDmPublicSize;
        identity.dmDriverExtra = kDmDriverExtra;
        identity.wPrivVersion = identity.wPrivVersionEnd = kPrivVersion;
        SafeStrCopyU16(identity.szDriverName, kDriverNameChars, info.driverName.c_str());
        if (info.driverName.size() < kDriverNameChars &&
            IsOwnDevModeBytes(info.devMode.data(), info.devMode.size(), identity)) {
            SetDevModeBlock(info.devMode.data());
            FixPrinterDevModeIcm();
            // Its user-defined size stands: the public extent follows it (the invariants below
            // take the user size from the public extent, which a program may have left behind).
            if (GetPaperSize() == 256) StorePublicExtentOfUserSize();
            // The spooler keeps what any program stored: the settings are brought into the model
            // as an import's are.
            EnsureSettingsInvariants();
            NormalizeDevModeValues();
            UpdateImportedStateFlags();
            // The duplex dependencies and the ICM method follow the settings as they stand, as
            // after an import.
            RefreshDuplexDependencies();
            // A user-defined size with an extent is taken as an import of it takes it: brought
            // into the limits of the source and named in the fields.
            if (GetPaperSize() == 256 && GetPaperWidth() > 0 && GetPaperLength() > 0) {
                const DriverDevMode stored = *GetDevModeBlock();
                ApplyForeignPaperSize(stored);
            }
            // A model paper is also the printed paper, as after an import.
            FollowModelPaperWithPrintedPaper();
            // The page is laid out for the settings as they now stand.
            UpdatePageLayoutAndScale();
            // A favourite the settings came from must still be in the file and still match them,
            // as an import checks.
            if (GetFavoriteStateField() == 2 && FindFavoriteById(GetFavoriteId()) < 0) SetFavoriteChanged();
            CheckCurrentFavorite();
            // The ICM method of a DEVMODE that names it (dmFields) follows its colour management
            // and ICM mode as an import sets it: a stored value of any other kind is not kept, so
            // that importing the result again changes nothing.
            const std::uint32_t fields = GetDevModeBlock()->dmFields;
            SetIcmMethodFromDevMode(*GetDevModeBlock(), &fields);
            if (GetIcmMethod() == 3) SetIcmMethod(3);
            return 1;
        }
    }
    return InstallDefaultDevModeForPrinter();
}

void CData::FixPrinterDevModeIcm() {
    if (GetColorManagement() != 1 && GetIcmMethod() == 2)
        Pub().dmICMMethod = TestBits(Bits::State456, 0x4000) ? 1u : 3u;
}

int CData::InstallDefaultDevModeForPrinter() {
    Text driver(GetDriverName());
    const int result = InstallDefaultDevMode(driver.c_str());
    SetDeviceName(m_szPrinterName);
    return result;
}

int CData::InstallDefaultDevMode(const char16_t* pszDriverName) {
    auto record = std::make_unique<InstallDefaultRecord>();
    std::memset(record.get(), 0, sizeof *record);
    if (ReadDefaultDevMode(record.get()) && record->dwValid == 1 && ApplyInstallDefaultRecord(record.get()) == 1)
        return 1;
    return ResetDevModeToDefaults(pszDriverName);
}

int CData::ReadDefaultDevMode(InstallDefaultRecord* pRecord) {
    return GetInstallDefaultDevmode(pRecord) || ReadDefaultDevModeFile(pRecord, 1) || ReadDefaultDevModeFile(pRecord, 0);
}

int CData::GetInstallDefaultDevmode(InstallDefaultRecord* pRecord) {
    if (!pRecord) return 0;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (engine_.ReadPrinterData(m_hPrinter, kInstallDefaultValue, type, data) != 0) return 0;
    // A whole record only: a shorter value would leave the DEVMODE part as whatever was there.
    if (type != kRegBinary || data.size() != kInstallDefaultSize) return 0;
    std::memcpy(pRecord, data.data(), kInstallDefaultSize);
    return 1;
}

int CData::ReadDefaultDevModeFile(InstallDefaultRecord* pRecord, int bDataFolder) {
    if (!pRecord) return 0;
    Text path;
    if (!Flnx().GetKeyPathFromDataFile(kKeyDefaultDevModeFile, path)) return 0;
    if (bDataFolder == 1) {
        Text folder;
        if (!Flnx().GetDataFilesFolder(folder)) return 0;
        path = folder + modeldata::FileNamePart(path);
        if (path.size() > modeldata::kMaxPathChars) return 0;
    }
    std::vector<std::uint8_t> bytes;
    if (!Host().FileExists(path) || !Host().ReadWholeFile(path, bytes) || bytes.size() < kInstallDefaultSize) return 0;
    std::memcpy(pRecord, bytes.data(), kInstallDefaultSize);
    return 1;
}

int CData::ApplyInstallDefaultRecord(InstallDefaultRecord* pRecord) {
    // The record comes from printer data or a file in a folder everyone may write: its DEVMODE is
    // brought in as an import over the built-in defaults, never copied in unchecked.
    Text driver(GetDriverName());
    ResetDevModeToDefaults(driver.c_str());
    ImportDevMode(&pRecord->devmode, kDevModeSize);
    // A user-defined paper of one user's favourites file (code 768 and above) is not installed
    // for every user: the import has put a model paper in its place; the printed paper follows.
    if (TestBits(Bits::PaperFlags888, 0x2 | 0x8) && GetPaperCodeField() >= 768)
        SetPaperCodeField(static_cast<std::uint16_t>(GetPaperSize()));
    if (GetFavoriteStateField() == 2 && GetFavoriteId() != 0) SetFavoriteStateField(5);
    if (IsWatermarkOn()) {
        SetWatermarkState(0);
        SetWatermarkIndexField(0);
    }
    // Written back as checked, so that a record read from the file is found in printer data from
    // then on.
    std::memcpy(&pRecord->devmode, GetDevModeBlock(), kDevModeSize);
    engine_.WritePrinterData(m_hPrinter, kInstallDefaultValue, kRegBinary, reinterpret_cast<const std::uint8_t*>(pRecord),
                           kInstallDefaultSize);
    if (TestBits(Bits::State460, kJobFlagBit)) Registry().SetItemDword(kItemJobFlag, 0);
    return 1;
}

int CData::ResetDevModeToDefaults(const char16_t* pszDriverName) {
    char16_t deviceName[kDriverNameChars];
    std::memcpy(deviceName, Pub().dmDeviceName, sizeof deviceName);
    std::memset(GetDevModeBlock(), 0, kDevModeSize);
    Priv().dwResolutionX = Priv().dwResolutionY = 360;
    std::memcpy(Pub().dmDeviceName, deviceName, sizeof deviceName);
    SetBits(Bits::OptionFlags288, 0x8, TestModelCapsA(0x80));
    const int result = SetDefaultDevMode(pszDriverName);
    SetBits(Bits::State460, kJobFlagBit, 0);
    std::uint32_t caps2 = 0;
    const int s = GetSourceIndex();
    if (s >= 0) GetSourceCaps2(static_cast<std::uint16_t>(s), &caps2);
    const std::uint32_t k = caps2 & 0xF0;
    int on = 0;
    if (IsDuplexOn()) on = 0;
    else if (k == 0x30) on = 1;
    else if (k == 0x40) on = 0;
    else on = TestModelCapsE(0x40000000);
    SetBits(Bits::State456, 0x80, on);
    return result;
}

int CData::SetDefaultDevMode(const char16_t* pszDriverName) {
    // 1. Identity.
    SetDriverName(pszDriverName);
    Pub().dmSize = kDmPublicSize;
    Pub().dmDriverExtra = kDmDriverExtra;
    Pub().dmSpecVersion = kDmSpecVersion;
    Pub().dmDriverVersion = kDmDriverVersion;
    Pub().dmFields = GetModelFieldMask();
    // 2. Orientation and strategy.
    Pub().dmOrientation = 1;
    Priv().wQualityMode = 1;
    // 3. Default media and its default mode entry, selected: the print-mode block is the entry's,
    // so the media, its media-quality record, colour and quality agree from the start.
    const std::uint16_t media = GetDefaultMediaIndex();
    std::uint32_t mediaId = 0;
    if (GetMediaNumber(media, &mediaId)) {
        const int entry = FindDefaultModeEntryOfMedia(mediaId);
        if (entry >= 0) ApplyModeEntry(static_cast<std::uint16_t>(entry));
    }
    SetMediaByIndex(media);
    SetColorField(GetColorMode() == 0 ? 1 : 2);
    // 4. Default source of the media (a bin id), the first paper it can take, then the source
    // chain for that bin.
    std::int32_t s = 0;
    GetMediaTypeWord28(static_cast<std::uint16_t>(std::max(FindMediaById(GetCurrentMediaId()), 0)), &s);
    SetPaperIndex(FindDefaultPaperForMask(GetSourceSelectionBitById(s)));
    SetDefaultSource(s);
    // 5. The region's paper: the first paper whose region flags name the user's region.
    const int region = IsOutsideNorthAmerica() ? 1 : 2;
    for (std::uint16_t i = 0; i < PaperCount(); ++i) {
        std::int32_t flags = 0;
        if (GetPaperRegionFlags(i, &flags) && (flags & region)) {
            SetPaperIndex(i);
            break;
        }
    }
    // 6. User-defined paper size by the measurement system.
    std::int32_t w = GetPaperWidth(), h = GetPaperLength();
    Text info, value;
    std::int32_t ow = 0, oh = 0;
    if (Flnx().GetDataFilePath(info)) {
        if (Host().ReadProfileString(info, u"ZULPaperInfo", u"UserDefineDefaultWidth", value)) ow = ParseInt(value);
        if (Host().ReadProfileString(info, u"ZULPaperInfo", u"UserDefineDefaultHeight", value)) oh = ParseInt(value);
    }
    if (IsMetricLocale()) {
        if (ow > 0) w = (ow * 254 + 180) / 360;
        if (oh > 0) h = (oh * 254 + 180) / 360;
        SetUserPaperWidth(w);
        SetUserPaperHeight(h);
        Priv().wUserPaperUnit = 1;
        SetBits(Bits::BindingFlags, 0x10, 1);
        SetBindingMargin(30);
    } else {
        w = (w * 100 + 127) / 254;
        h = (h * 100 + 127) / 254;
        if (ow > 0) w = (ow * 100 + 180) / 360;
        if (oh > 0) h = (oh * 100 + 180) / 360;
        SetUserPaperWidth(w);
        SetUserPaperHeight(h);
        Priv().wUserPaperUnit = 2;
        SetBits(Bits::BindingFlags, 0x10, 0);
        SetBindingMargin(12);
    }
    // 7. Public words.
    Priv().wRollOption = 0;
    Pub().dmCopies = 1;
    Pub().dmCollate = TestModelCapsE(0x20000000) ? 1 : 0;
    Pub().dmScale = 100;
    Pub().dmTTOption = 0;
    ClearDisplayFields();
    SetFormName(u"");
    // 8. Watermark defaults, one page per sheet.
    ResetWatermarkDefaults();
    Priv().wLayout = 1;
    Priv().wScale = 100;
    // 9. Versions and state.
    Priv().wPrivVersion = kPrivVersion;
    Priv().wPrivVersionEnd = kPrivVersion;
    Priv().dwStateFlags468 = 0;
    Priv().dwStateFlags472 = 0;
    UpdatePageLayoutAndScale();
    // 10. The paper flags rebuilt: fit, scale or plain paper.
    const std::uint32_t paperFlags = Priv().dwPaperFlags888;
    Priv().dwPaperFlags888 = 0;
    SetPaperFlags((paperFlags & 0x2) ? 2 : (paperFlags & 0x8) ? 8 : 0);
    // 11. The page layout, the paper's features, the output paper.
    UpdatePageLayout();
    CheckPaperFeatures();
    SetPaperCode(static_cast<std::uint16_t>(GetPaperSize()));
    // 12. Layout words, simplex, message flags.
    Priv().dwOption796 = 0;
    Priv().dwOption792 = 0;
    Priv().wWatermark936 = 0;
    Priv().dwLayout876 = 0;
    SetLayoutFlags(0);
    SetDuplex(1);
    Priv().dwMessageDialogFlags = 0x20;
    // 13. The model's current device variant, the dependent settings, the page layout.
    StoreCurrentDeviceVariant();
    RecalcDependentSettings();
    UpdatePageLayout();
    // 14. Colour profiles.
    Priv().dwIcmFlags = 0;
    for (int n = 1; n <= 6; ++n) SetProfileName(n, u"");
    for (int n = 1; n <= 3; ++n) SetProfileParam(n, 2);
    Pub().dmICMIntent = 2;  // the public intent is the first profile parameter
    // 15. Dither.
    Pub().dmDitherType = 5;
    // 16. Communication defaults.
    Priv().dwStateFlags460 = TestModelCapsB(0x800000) ? 0x4000u : 0u;
    Priv().dwStateFlags464 = 0;
    Text noBid;
    if (Flnx().GetDataFilePath(info) && Host().ReadProfileString(info, u"ModelInfo", u"NoBidComm", noBid) && ParseInt(noBid) == 1)
        Priv().dwBidiFlags = 0xF;
    else
        Priv().dwBidiFlags = TestModelCapsD(0x1) ? 1u : 0u;
    // 17. The page layout and scale, the paper's trim mode, state and language of the UI
    // resource module.
    UpdatePageLayoutAndScale();
    ApplyDefaultTrimMode();
    SetBits(Bits::State456, 0x10, TestModelCapsA(0x200000));
    Text resModule;
    Priv().wUiLanguage = Flnx().GetUIResModule(resModule) ? Host().ResourceLanguage(resModule) : 1033;
    RefreshDuplexDependencies();
    // 18. Extension list A row 0.
    Priv().wExtAIndex = 0;
    std::uint32_t a2 = 0, a4 = 0;
    if (GetExtListAWord2(0, &a2)) SetMediaOption(0, -static_cast<int>(a2));
    if (GetExtListAWord4(0, &a4)) SetMediaOption(10, static_cast<int>(a4));
    // 20. Colour controls, sRGB; the ICM method and media type follow them, as the media
    // resolution of step 19 leaves them.
    Priv().wColorManagement = 0;
    Priv().wColorControlMode = 1;
    SyncIcmMethodAndMediaType();
    EnsureSettingsInvariants();
    // The defaults lie in the ranges an import brings a DEVMODE into.
    NormalizeDevModeValues();
    return 1;
}

}  // namespace kv::driverui

namespace kv::driverui {

namespace {
constexpr std::uint16_t kItemPlatenSetting = 121;
constexpr std::uint16_t kItemSilentSetting = 127;
constexpr std::uint16_t kItemAutoBinMedia = 276;
constexpr std::uint16_t kItemAutoBinSize = 277;
constexpr std::uint16_t kItemPrintJobFlag = 266;
constexpr std::uint32_t kKept460 = 0x10 | 0x40 | 0x20 | 0x800 | 0x10000;
}  // namespace

int CData::RestoreDefaultSettings() {
    const std::uint32_t kept460 = GetBitsWord(Bits::State460) & kKept460;
    const int bit20000 = TestBits(Bits::State460, 0x20000);
    const int icmOverride = TestBits(Bits::State456, 0x4000);
    const int bit10 = TestBits(Bits::State456, 0x10);
    std::uint32_t m = 0;
    GetMessageDialogFlag(&m);
    m = (m & 0xE42FF9FFu) | 0x20u;
    const std::uint32_t d = (Priv().dwMessageDialogFlags & 0xE42FF9FFu) | 0x20u;
    // The working block is owned here: freed on every path, also when a saved copy already
    // exists and nothing is done.
    GlobalBlock block(GlobalAllocLocked(kDevModeSize));
    if (!block || HasSavedDevMode()) return 0;
    auto* defaults = static_cast<DriverDevMode*>(block.get());
    if (!PushDevMode(defaults)) return 0;
    const int filled = InstallDefaultDevModeForPrinter();
    PopDevMode(defaults);
    if (filled != 1) return 0;
    SetDevModeBlock(defaults);
    Priv().dwMessageDialogFlags = d & 0xE40FF9FFu;
    SetMessageDialogFlag(m & ~0x200000u);
    SetBitsWord(Bits::State460, (GetBitsWord(Bits::State460) & ~kKept460) | kept460);
    SetIcmOverride(icmOverride);
    SetBits(Bits::State460, 0x20000, bit20000);
    SetBits(Bits::State456, 0x10, bit10);
    Registry().SetItemDword(kItemAutoBinMedia, static_cast<std::uint32_t>(GetDefaultAutoBinMedia()));
    Registry().SetItemDword(kItemAutoBinSize, FindDefaultPaperForMask(GetCurrentSourceMask()));
    SetExtAIndex(0);
    std::uint32_t w2 = 0, w4 = 0;
    if (GetExtListAWord2(0, &w2)) SetMediaOption(0, -static_cast<int>(w2));
    if (GetExtListAWord4(0, &w4)) SetMediaOption(10, static_cast<int>(w4));
    // The kept bits can change what the public words must say (the 300/600 dpi mapping).
    EnsureSettingsInvariants();
    return 1;
}

int CData::WriteStatusMonitorSetting(const StatusMonitorSettings* pBlock) {
    if (!pBlock) return 0;
    // Every write is made; the result tells whether all of them were stored.
    bool ok = true;
    std::uint8_t bytes[4];
    modeldata::StoreU32(bytes, pBlock->dwStmSetting);
    ok &= engine_.WritePrinterData(m_hPrinter, u"STMSetting", kRegDword, bytes, sizeof bytes) == 0;
    if (IsModelCapsB8Or16()) ok &= Registry().SetItemDword(kItemPlatenSetting, pBlock->dwPlatenSetting, modeldata::RegView::Both) == 0;
    if (TestModelCapsA(0x3000000) || TestModelCapsE(0xC00))
        ok &= Registry().SetItemDword(kItemSilentSetting, pBlock->dwItem127, modeldata::RegView::Both) == 0;
    if (TestModelCapsE(0x40)) {
        ok &= Registry().SetItemDword(kItemAutoBinMedia, pBlock->dwAutoBinDefMedia) == 0;
        ok &= Registry().SetItemDword(kItemAutoBinSize, pBlock->dwAutoBinDefSize) == 0;
    }
    if (TestBits(Bits::State460, kJobFlagBit)) ok &= Registry().SetItemDword(kItemPrintJobFlag, 0) == 0;
    return ok ? 1 : 0;
}

std::uint16_t CData::FindDefaultPaperForMask(std::uint32_t mask) {
    const int region = IsOutsideNorthAmerica() ? 1 : 2;
    for (std::uint16_t i = 0; i < PaperCount(); ++i)
        if (IsPaperForRegion(i, region) && IsPaperUsable(i, mask)) return i;
    for (std::uint16_t i = 0; i < PaperCount(); ++i)
        if (IsPaperUsable(i, mask)) return i;
    return 0;
}

}  // namespace kv::driverui
