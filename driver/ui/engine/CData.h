// CData: the settings engine of the driver configuration module. One object joins, for one
// printer and one call, the model data (CCfgDat with the user-settings file CUcf and the
// watermark file CWat, through CModelData), the driver's private DEVMODE (CDevMode) and the
// printer's registry and printer-data items; it fills the DEVMODE from the printer or the
// defaults, brings DEVMODEs from outside into the driver's form, and keeps the settings
// consistent with the model.
//
// Lifetime: an entry point builds one per call (CreateCData), the settings API one per instance.
// The model data is loaded on the first table access (EnsureLoaded -> LoadCfgData); nothing of it
// outlives the object. A DEVMODE given by the creator is the creator's: it is read and changed in
// place, and must be a whole 1016-byte block (a caller's shorter block is imported, never used in
// place). CData is used by the thread that made it; it takes no lock and starts no thread.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/ui/engine/CDataCallerNames.h"
#include "driver/ui/engine/CDevMode.h"
#include "driver/ui/engine/DeviceId.h"
#include "driver/ui/engine/EngineHost.h"
#include "driver/ui/engine/GlobalMemory.h"
#include "driver/ui/engine/IccTags.h"
#include "driver/ui/engine/DevModeImport.h"
#include "driver/ui/modeldata/CUcf.h"
#include "driver/ui/modeldata/CWat.h"

namespace kv::driverui {

using modeldata::CCfgDat;
using modeldata::IModelHost;

// The model-data aggregate: the user-settings file and the watermark file over one CCfgDat.
class CModelData : public modeldata::CUcf, public modeldata::CWat {
public:
    explicit CModelData(IModelHost& host) : CCfgDat(host), CUcf(host), CWat(host) {}
};

// Equality of two names with ASCII letters compared without case (file names of profiles).
inline bool EqualNoCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The DEVMODE colour of a private colour mode: 1 for grayscale (0), 2 for colour and grayscale
// as a colour job.
inline std::int16_t DmColorOf(int colourMode) { return colourMode == 0 ? 1 : 2; }

// The names other modules call some operations by are in CDataCallerNames.h.
class CData : public CDevMode, public CModelData, public CDataCallerNames<CData> {
public:
    // pDevMode null: the object allocates its block and fills it from the printer. Names null:
    // read from the printer. Construction failures leave IsInitialized() 0.
    CData(IModelHost& model, IEngineHost& engine, DriverDevMode* pDevMode, PrinterHandle hPrinter,
          const char16_t* pszPrinterName, const char16_t* pszDriverName, int bServiceContext,
          int bCreateLanguageManager);
    ~CData() override;

    int IsInitialized() const { return m_bInitialized; }
    std::uint16_t GetSheetState() const { return m_wSheetState; }
    void SetSheetState(std::uint16_t v) { m_wSheetState = v; }
    const char16_t* GetPrinterName() const { return m_szPrinterName; }
    PrinterHandle GetPrinterHandle() const { return m_hPrinter; }
    // The engine's host (printer data of the queue, locale) for the sheets.
    IEngineHost& Engine() { return engine_; }
    int OwnsDevMode() const { return m_bOwnDevMode; }

    // Model-data loading: IgnoreTrim, then the model, then the roll / sheet equivalence.
    int Load(int flag) override { return LoadCfgData(flag); }
    int LoadCfgData(int flag);
    int ReadIgnoreTrimSetting();
    // The DEVMODE field mask of the model (dmFields of the driver's DEVMODE).
    std::uint32_t GetModelFieldMask();

    // Sources and defaults -----------------------------------------------------------------------
    int ReadPrinterDevMode();
    int InstallDefaultDevModeForPrinter();
    int InstallDefaultDevMode(const char16_t* pszDriverName);
    int ReadDefaultDevMode(InstallDefaultRecord* pRecord);
    int GetInstallDefaultDevmode(InstallDefaultRecord* pRecord);
    int ReadDefaultDevModeFile(InstallDefaultRecord* pRecord, int bDataFolder);
    int ApplyInstallDefaultRecord(InstallDefaultRecord* pRecord);
    int ResetDevModeToDefaults(const char16_t* pszDriverName);
    int SetDefaultDevMode(const char16_t* pszDriverName);
    void FixPrinterDevModeIcm();
    // Replaces the settings by the printer's install defaults, keeping the state and message bits
    // the defaults must not change; 0 when nothing was replaced.
    int RestoreDefaultSettings();
    // The status-monitor settings block of the property sheets.
    struct StatusMonitorSettings {
        std::uint64_t reserved;
        std::uint32_t dwStmSetting;
        std::uint32_t dwPlatenSetting;
        std::uint32_t dwItem127;
        std::uint32_t dwAutoBinDefMedia;
        std::uint32_t dwAutoBinDefSize;
    };
    // Writes the block to printer data "STMSetting" and the registry items the model has; 1 when
    // every write was stored, 0 when one failed (the others are still made).
    int WriteStatusMonitorSetting(const StatusMonitorSettings* pBlock);
    // The region's user-defined entry available for the mask, else the first available paper, else 0.
    std::uint16_t FindDefaultPaperForMask(std::uint32_t mask);

    // Import and merge ---------------------------------------------------------------------------
    // Imports a DEVMODE of any origin that the caller guarantees `available` bytes of (the block
    // is read for no more than min(available, dmSize + dmDriverExtra)); 0 when the staging block
    // cannot be allocated (nothing changes), else 1.
    int ImportDevMode(const void* pCaller, std::size_t available);
    int MergeImportedDevMode(const DriverDevMode* pStage, int own, bool apiMerge = false);
    // The state and roll-paper flags an import recomputes after the merge, and the resolved gamma.
    void UpdateImportedStateFlags();
    // The settings API's merge of a caller's DEVMODE of `available` guaranteed bytes: staged as an
    // import (never read past min(available, dmSize + dmDriverExtra), never written), merged with
    // the API's differences; 0 for a null DEVMODE or when the stage cannot be allocated. The
    // object's own printer is the one the API bound.
    int MergeDevMode(const void* pDevMode, std::size_t available, PrinterHandle hPrinter);
    int IsOwnDevMode(const void* other, std::size_t size) const { return IsOwnDevModeBytes(other, size, Priv()); }

    // Queries the sources and defaults use --------------------------------------------------------
    int IsRollSource(std::uint16_t index);
    int AreSourcesCompatible(std::uint16_t a, std::uint16_t b);
    std::uint16_t FindAlternativeSource(std::uint16_t start);
    int FindSourceById(int id);              // index, -1 none
    int FindModelPaperByCode(int code);      // index, -1 none
    int FindMediaById(std::uint32_t id);     // index in the media list, -1 none
    int GetDefaultMediaIndex();
    int GetMeasurementSystem();              // 2 U.S. units, 1 metric
    int IsOutsideNorthAmerica();             // 1 unless the country code is 1 or 2
    int IsMetricLocale() { return GetMeasurementSystem() != 2; }
    int IsDuplexOn() const { return GetDuplex() == 2 || GetDuplex() == 3; }
    std::uint16_t SourceCount();
    std::uint16_t PaperCount();
    std::uint16_t MediaListCount();

    // Setters used here --------------------------------------------------------------------------
    // The source by index with its bin id, nothing else (the import, the defaults, the invariants).
    void StoreSourceIndex(int index);
    void SetPaperIndex(int index);            // model paper index: wPaperIndex and dmPaperSize
    void SetColorMode(int mode);              // wColorMode with dmColor
    // dmDuplex := v (1 to 3, else 1); bit 0x80 of dwBindingFlags := duplex on.
    void SetDuplex(int v) override {
        SetBits(Bits::BindingFlags, 0x80, v == 2 || v == 3);
        CDevMode::SetDuplex(v);
    }
    void SetMediaByIndex(int index);          // media-list entry and its default mode entry
    // wBindingMargin := v clamped to the binding-margin range of the current unit.
    void SetBindingMargin(std::uint16_t v);
    // The ICM intent: dwProfileParam1 and dmICMIntent, with driver ICM basic also parameters 2
    // and 3.
    void SetIcmIntent(std::uint32_t n) {
        SetProfileParam(1, n);
        Pub().dmICMIntent = n;
        if (GetIcmMode() == 2) {
            SetProfileParam(2, n);
            SetProfileParam(3, n);
        }
    }
    // Brings the settings into the model: source, paper, media, colour and the public words.
    void EnsureSettingsInvariants();

    // The dmPrintQuality / dmYResolution of a device resolution.
    std::uint32_t PublicResolutionOf(std::uint32_t device) const;
    // 1 when wPaperIndex names a model paper or a user paper whose code is dmPaperSize.
    int IsCurrentPaperIndexValid();
    // abDeviceVariantId := the identifier of the model's current device variant.
    void StoreCurrentDeviceVariant();
    // The invariants EnsureSettingsInvariants keeps; 1 when all hold (tests and fuzzers).
    int CheckSettingsInvariants();

    // Small operations (CDataSmallOps.cpp) ----------------------------------------------------
    int IsFavoriteChanged() const { return GetFavoriteStateField() == 5; }
    int IsFavoriteApplied() const { return GetFavoriteStateField() == 2; }
    int IsCollateOn() const { return GetCollate() == 1; }
    int IsWatermarkOn() const { return TestBits(Bits::WatermarkFlags, 0x1); }
    int IsStateFlag456Bit16() const { return TestBits(Bits::State456, 16); }
    int IsStateFlag456Bit32() const { return TestBits(Bits::State456, 32); }
    int IsStateFlag456Bit128() const { return TestBits(Bits::State456, 128); }
    int IsStateFlag456Bit256() const { return TestBits(Bits::State456, 256); }
    int IsStateFlag460Bit256() const { return TestBits(Bits::State460, 256); }
    int IsStateFlag2048XorFlag256() const { return TestBits(Bits::State456, 2048) ^ TestBits(Bits::State456, 256); }
    int IsModelCapsB8Or16() { return TestModelCapsB(8 | 16); }
    int IsModelCapsB32Or64() { return TestModelCapsB(32 | 64); }
    int IsModelCapsB4000() { return TestModelCapsB(0x4000); }
    int IsModelCapsD32() { return TestModelCapsD(32); }
    int IsModelCapsE1() { return TestModelCapsE(1); }
    int IsModelCapsA2000000() { return TestModelCapsA(0x2000000); }
    int TestModelFeature(int n);
    int IsModeValue6Or8Or9() const;
    static int IsValue2(int n) { return n == 2; }
    static int MapValue12To2(int n) { return (n == 1 || n == 2) ? 2 : 1; }
    int GetPosterSheetCount() const;
    int GetPosterGridSize() const;
    int GetColorPathKind() const;
    int IsOwnDevMode(const CData& other) const { return IsOwnDevModeBytes(other.GetDevModeBlock(), kDevModeSize, Priv()); }
    int IsOrientationForArea() const;
    // Duplex option words of dwBindingFlags.
    int GetDuplexKind() const;
    int GetDuplexOption() const;
    int SetDuplexOption(int n);
    // Registry-backed switches.
    int GetItem115Setting(std::uint32_t* pValue);
    int GetItem127Setting();
    int GetItem127OrCapsE1024();
    void SetItem127(std::uint32_t n);
    void ResetItem127() { SetItem127(IsModelCapsA2000000()); }
    void ResetItem127FromCapsE() { SetItem127(TestModelCapsE(1024)); }
    int GetRegistryItem185();
    // Index lookups (0 when nothing matches).
    std::uint16_t FindMediaModeRecord(std::uint32_t mediaId, int modeCode);
    std::uint16_t GetCurrentMediaIndex() { return FindMediaModeRecord(GetCurrentMediaId(), GetMediaModeId()); }
    std::uint16_t GetCurrentMediaIndexAlias() { return GetCurrentMediaIndex(); }
    int ValidateMediaModeCode(int code);
    std::uint16_t FindSourceIndexById(int id);
    std::uint16_t GetCurrentMediaTypeIndex();
    int GetCurrentMediaTypeWord28();
    std::uint16_t GetOption326Value() const { return static_cast<std::uint16_t>(GetOption326() & ~0x8000u); }
    int GetColorAdjustValue(int i) const;
    int GetPaperMarginEntry(std::uint16_t paper, void* entry);
    int GetSourceFeedFlags(std::uint16_t source);
    // Settings changes.
    void CopyModeEntry(std::uint16_t index);
    int ComputeFitScale();
    void ResetWatermarkDefaults();
    // The stamp mark's aspect ratio in the settings (its picture's width x 100 / height), as the
    // sheets store it after loading the picture; the list's own setter stays visible.
    void SetWatermarkAspect(std::uint16_t aspect) { SetWatermark936(static_cast<std::int16_t>(aspect)); }
    using modeldata::CWat::SetWatermarkAspect;

    // Duplex, binding, state-flag and favourite operations --------------------------------------
    int IsDuplexOnWithoutBooklet() const { return IsDuplexOn() && !TestBits(Bits::BindingFlags, 0x1); }
    int IsBookletOn() const { return IsDuplexOn() && TestBits(Bits::BindingFlags, 0x1); }
    int IsAutoDuplexOn() const { return IsDuplexOn() && TestBits(Bits::BindingFlags, 0x4 | 0x20); }
    int IsBindingEdge0() const { return IsDuplexOn() && GetBindingEdge() == 0; }
    int IsBindingEdge1() const { return IsDuplexOn() && GetBindingEdge() == 1; }
    int IsBindingEdge2() const { return IsDuplexOn() && GetBindingEdge() == 2; }
    int IsBindingMarginInch() const { return !TestBits(Bits::BindingFlags, 0x10); }
    int IsBindingMarginMetric() const { return TestBits(Bits::BindingFlags, 0x10); }
    void SetAutoDuplexFlag(int on) { SetBits(Bits::BindingFlags, 0x4, on); }
    std::int16_t ConvertBindingMarginToInch(std::int16_t m);
    std::int16_t ConvertBindingMarginToMetric(std::int16_t m);
    void SetStateFlag472Bit1(int on) { SetBits(Bits::State472, 0x1, on); }
    void SetStateFlag472Bit2(int on) { SetBits(Bits::State472, 0x2, on); }
    void SetStateFlag472Bit8(int on) { SetBits(Bits::State472, 0x8, on); }
    void SetStateFlag468Bit2(int on) { SetBits(Bits::State468, 0x2, on); }
    void SetStateFlag468Bit4(int on) { SetBits(Bits::State468, 0x4, on); }
    void SetStateFlag468Bit64(int on) { SetBits(Bits::State468, 0x40, on); }
    void SetStateFlag468Bit32(int on) { SetBits(Bits::State468, 0x20, on); }
    void SetStateFlag468Bit256Inverse(int on);
    void SetStateFlag456Bit64(int on) { SetBits(Bits::State456, 0x40, on); }
    int IsStateFlag456Bit64() const { return TestBits(Bits::State456, 0x40); }
    void SetFavoriteChanged() { SetFavoriteStateField(5); }
    void SetFavoriteApplied() { SetFavoriteStateField(2); }
    void SetFavoriteState0() { SetFavoriteStateField(0); }
    void SetFavoriteState1() { SetFavoriteStateField(1); }
    void SetFavoriteState3() { SetFavoriteStateField(3); }
    void SetFavoriteState4() { SetFavoriteStateField(4); }
    int IsFavoriteState0() const { return GetFavoriteStateField() == 0; }
    int IsFavoriteState1Or4() const { return GetFavoriteStateField() == 1 || GetFavoriteStateField() == 4; }
    void SetColorAdjustValue(int i, std::int16_t v);
    std::uint16_t GetColorProcessWord() const;
    void GetPageArea(std::int32_t size[2], std::int32_t rect[4], int which) const;
    void GetAreaPair16(std::uint16_t pair[2], int which) const;
    int IsPosterLayout() const { return GetLayout() < 0; }
    int IsModeDword364Set() const { return GetModeDword364() != 0; }
    int IsShowAllSources();
    std::uint16_t CountPapersForMask(std::uint32_t mask, int includeUser);

    // Paper and paper-source selection (CDataPaper.cpp) ----------------------------------------
    std::uint16_t UserPaperCount();
    int FindPaperForMode(int kind, int code, std::uint16_t* index, int source);
    int FindUserPaperForMode(int kind, int code, std::uint16_t* index, int source);
    int FindPaperForCurrentSource(int kind, int code, std::uint16_t* index) { return FindPaperForMode(kind, code, index, GetSourceIndex()); }
    int FindUserPaperForCurrentSource(int kind, int code, std::uint16_t* index) { return FindUserPaperForMode(kind, code, index, GetSourceIndex()); }
    int IsUserPaperSelected() { return GetPaperIndex() >= PaperCount(); }
    std::uint16_t GetUserPaperIndex() { return IsUserPaperSelected() ? static_cast<std::uint16_t>(GetPaperIndex() - PaperCount()) : 0; }
    std::int16_t GetPaperCodeByIndex(int i);
    std::uint16_t FindPaperIndexByCode(int code);
    std::uint16_t FindCurrentPaper(int* kind);
    std::uint32_t GetSourceSelectionBit(int source);
    std::uint32_t GetSourceSelectionBitById(int id) { const int i = FindSourceById(id); return GetSourceSelectionBit(i < 0 ? 0 : i); }
    std::uint32_t GetCurrentSourceMask() const { return GetSourceIndex() >= 0 && GetSourceIndex() < 16 ? 1u << (2 * GetSourceIndex()) : 0; }
    int IsPaperAvailable(std::uint16_t i, std::uint32_t mask) { return IsPaperUsable(i, mask); }
    int IsPaperCode(int code, std::uint16_t i);
    int IsPaperForRegion(std::uint16_t i, int regions);
    int GetPaperGroupFlags(int code);
    int CheckSourceFlag800();
    int IsRollTrimAvailable();
    int IsSourceFlag400000Mode1();
    int HasSourceWithoutFlag800000();
    int CheckSourceFlag800000();
    void ApplyForeignPaperSize(const DriverDevMode& other);
    void SetUserPaperUnit(int unit);
    void ConvertUserPaperUnit(int unit);
    // The model's user-defined width list ("UserDefineWidth" of "ZULPaperInfo"), kept widths in
    // 0.1 mm within the limits; 1 when the list was read to its end.
    int ChooseUserDefinedWidth(int nDefault, std::int32_t* width);
    int GetPaperExtent(int code, std::int32_t extent[2]);
    // Width and length limits of user-defined papers on the current source, 0.1 mm.
    int GetUserPaperLimits(std::int32_t minimum[2], std::int32_t maximum[2]);
    // wMediaModeId := word 0x1E of the current media record when a record of dwMediaId has that
    // mode code (the synchronised state then shows hidden records), then the media re-validation; 1
    // when found.
    int SyncMediaModeFromTable();
    // Codes of the model papers, then the user-defined papers, available on the current source.
    std::uint32_t GetPaperCodesForSource(std::uint32_t* pCodes);

    // Driver-information file, module paths, printer data and registry items (CDataItems.cpp) --
    // A value of the driver-information file (or of file); "ERROR_DEFAULT" when missing and no
    // fallback is given.
    Text GetDriverInfoString(const Text& section, const Text& key, const Text* fallback, const Text* file);
    int GetDriverInfoInt(const Text& section, const Text& key, int fallback, const Text* file);
    int GetDriverVersion(Text& version);
    // 1 when the whole locale id is one of the ids of the "AvoidClip" list.
    int IsAvoidClipLocale(const Text& locale);
    int ReadDriverInfoKeyPath(std::uint16_t key, Text& path);
    int GetOutputModuleDorvPath(Text& path) { return ReadDriverInfoKeyPath(12, path); }
    int GetMWModulePath(Text& path) { return ReadDriverInfoKeyPath(13, path); }
    int GetHalftoneEnginePath(Text& path) { return ReadDriverInfoKeyPath(14, path); }
    int GetOutputResourcePath(Text& path) { return ReadDriverInfoKeyPath(0, path); }
    int GetOutputResourceNumber(std::int32_t* number);
    int GetWatermarkDialogPath(Text& path) { return GetModulePathByKey(16, path); }
    int GetInkDisplayControlPath(Text& path) { return GetModulePathByKey(17, path); }
    int GetPrePrintUtilityPath(Text& path) { return GetModulePathByKey(18, path); }
    int GetUtilityProgramPath(Text& path) { return GetModulePathByKey(50, path); }
    int GetStatusMonitorModulePath(Text& path) { return GetModulePathByKey(53, path); }
    int GetModulePathByKey(std::uint16_t key, Text& path);
    void ReadResourceLanguage();
    int ReadStatusMonitorSetting(std::uint32_t* value);
    int GetPrinterAndDriverName(Text& printer, Text& driver);
    int GetPrinterDevMode(DriverDevMode* out);
    int SetPrinterDevMode(const DriverDevMode& devMode);
    // The temporary folder: registry item 114 when stored, else the user's temporary folder
    // (nothing is stored then); always 1.
    int GetTempFolder(Text& folder);
    int IsHjfkOptionSet();
    long SetHjfkOption(std::uint32_t value);
    long GetMessageDialogFlag(std::uint32_t* value);
    long SetMessageDialogFlag(std::uint32_t value);
    long GetPlatenInfo(std::uint32_t* value);
    long SetPlatenInfo(std::uint32_t value);
    int GetIwfInfo(std::uint8_t out[8]) { return GetInfoBlock(146, out); }
    int SetIwfInfo(const std::uint8_t block[8]) { return SetInfoBlock(146, block); }
    int GetHtInfo(std::uint8_t out[8]) { return GetInfoBlock(147, out); }
    int SetHtInfo(const std::uint8_t block[8]) { return SetInfoBlock(147, block); }
    // Makes the printer's registry key (the key of the printer items, "SOFTWARE\Norda\PRINTER\"
    // driver "\" printer with its backslashes as commas) when it is missing: scope 1 in the
    // 64-bit view, 2 in the 32-bit view, any other value in both. 1 when the key is there
    // afterwards in each view asked, else 0.
    int EnsurePrinterRegistryKey(int scope);
    std::uint32_t GetRtInfo();
    int SetRtInfo(std::uint32_t value);
    int GetDuplexUnitInfo();
    int GetDuplexUnitInfoAlias() { return GetDuplexUnitInfo(); }
    long SetDuplexUnitInfo(std::uint32_t value);
    std::uint32_t GetRegistryItem276();
    int GetDefaultAutoBinMedia();
    int IsDeviceVariantChanged();
    long WriteDeviceVariantBlock(const modeldata::CurrentDevice& block);
    int SelectDeviceVariant(std::uint16_t index);
    // Converts the printer's stored DEVMODE to the device variant of a 40-byte variant record; the
    // current-variant item INKINF is put back as it was on every path.
    int SwitchDeviceVariant(const std::uint8_t* variantRecord);

    // Source, media and printed-paper queries (CDataSourceQueries.cpp) ---------------------------
    // The source of dmDefaultSource is a roll and the user paper (flag 0x20000) / the media record
    // (flag 0x80000) is a roll paper.
    int IsRollUserPaper(std::uint16_t user);
    int IsRollMedia(std::uint16_t record);
    std::uint16_t FindAlternativeForCurrentSource();
    int IsMediaListFlag128(std::uint16_t entry);
    int IsSpecialMediaWithState4();
    int IsMediaModeFlag100();
    int IsSpecialQualityMode();
    // The current paper (wPaperCode when fitting, else the paper of wPaperIndex): a model paper's
    // index with 1, a user-defined paper's with 0, neither 0 with 1.
    int GetCurrentPaperIndex(std::uint16_t* out);
    int IsSpecialFeedPaper();
    // The user-defined size as the size of the custom-size paper (the model data in memory).
    void StoreUserPaperSize();
    int MediaListAllowsSourceIndex(std::uint16_t entry, int sourceIndex);
    int IsDuplexKind3();
    // Kinds 1 and 2: the first media type whose second flag word lacks the kind's bit and has 4 /
    // 8; other kinds the first media type; 0 when none.
    std::uint32_t GetDuplexDefaultMediaId(int kind);
    // The source standing in for source index (0xFFFF the current one) by the model's class
    // exclusions (capability E 64: class 64; E 0x10000: class 0x20000): the first source of the
    // same roll state without the excluded class and with the wanted one; else the index. 0xFFFF
    // for an index outside the table.
    std::uint16_t FindMatchingSourceVariant(int index);
    int IsModeFlag436Bit32() const { return TestBits(Bits::ModeFlags436, 32); }
    void SetModeFlag436Bit32(int on) { SetBits(Bits::ModeFlags436, 32, on); }
    void SetMessageDialogFlagsBit8(int on) { SetBits(Bits::MessageDialogFlags, 8, on); }
    int SaveUserSettings();

    // Forwarders and printer-wide items (CDataForwarders.cpp). Path operations: 1 with a path of
    // at most 260 characters, or 0 with an empty path when the key is missing.
    int GetDriverInfoFilePath(Text& path);
    int GetWatermarkFilePath(Text& path);      // through the language module when it answers
    int GetUIResModulePath(Text& path);        // the language module's "UIRESModuleI64", else the data file
    int GetUIResModuleName(Text& path);        // the data file's UI resource module
    int GetHelpFilePath(Text& path);           // the language module's "HelpFile", else the driver's
    int GetDriverHelpFilePath(Text& path);     // "HelpFile" or "HelpFileS" by the UI language
    int GetModelName(Text& name);
    int GetUIModulePath(Text& path, int bFullPath);
    int GetOutputModulePath(Text& path);
    int GetUtilityModulePath(Text& path);
    int GetPreviewModulePath(Text& path);
    std::uint16_t CreateTextWatermarkFile(std::uint8_t* record);
    // m_szPrinterName := at most 259 characters of the name.
    void SetPrinterName(const char16_t* pName);
    // CReg's item operations, unchanged arguments and results.
    long RegGetItem(std::uint16_t item, std::vector<std::uint8_t>& data);
    long RegSetItem(std::uint16_t item, const void* data, std::size_t size, modeldata::RegView view);
    long RegGetItemDword(std::uint16_t item, std::uint32_t& value);
    long RegSetItemDword(std::uint16_t item, std::uint32_t value, modeldata::RegView view = modeldata::RegView::Native);
    // A value of a key of the machine hive (selector 100); 2 for another selector.
    long RegQueryValue(const Text& key, const Text& value, int selector, std::vector<std::uint8_t>& data);
    long RegSetValue(const Text& key, const Text& value, int selector, modeldata::RegType type,
                     const std::uint8_t* data, std::size_t size);
    // Port keys by selector (tree: 5 to 11, 15, 16, 18, 19; key: 8 to 10) or a machine-hive key
    // (100); 2 for other selectors, a null path or before the registry is initialised.
    long RegDeleteKeyTree(const char16_t* pPath, int selector, modeldata::RegView views);
    long RegDeleteKey(const char16_t* pPath, int selector, modeldata::RegView views);
    int GetCcmKeyPath(char16_t* buffer, std::size_t size, const char16_t* pName);
    // Value "Flag" of the colour-calibration key of the name (machine hive).
    long GetCcmFlag(const char16_t* pName, std::vector<std::uint8_t>& data);
    // Item 119 has no entry in the item table: both report 2 (not found).
    long GetRegistryItem119(std::uint32_t* pValue);
    long SetRegistryItem119(std::uint32_t value);
    // Item 184 "DLGPOS" (16 bytes, user hive, both views); a missing value reads 16 zero bytes.
    long GetDialogPosition(std::uint8_t position[16]);
    long SetDialogPosition(const std::uint8_t position[16]);
    long GetRegistryItem259(std::uint32_t* pValue);
    long SetRegistryItem259(std::uint32_t value);
    // Item 277, else the default paper for the current source's mask.
    std::uint32_t GetRegistryItem277();
    // Items 276 and 277 name the current media type and the current paper (model papers first,
    // then user-defined papers; 0 for a paper in neither list).
    int IsAutoBinDefault();
    // Printer data of a printer: system codes; 2 for a null argument (for a string value, a null
    // name or data), 234 with *pNeeded when the buffer is short.
    long GetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t* pType, std::uint8_t* pData,
                             std::uint32_t size, std::uint32_t* pNeeded);
    long SetPrinterDataValue(PrinterHandle hPrinter, const char16_t* pName, std::uint32_t type, const std::uint8_t* pData,
                             std::uint32_t size);
    // The string value of "SOFTWARE\Norda\" + driver name + suffix (machine hive), cut at the
    // capacity; 1 found, 0 not.
    int ReadMakerKeyValueFromRegistry(const Text& suffix, const Text& valueName, char16_t* buffer, std::size_t capacity);
    // The system / Windows directory with a trailing backslash; 1.
    int GetSystemFolder(Text& folder);
    int GetWindowsFolder(Text& folder);
    // The restore-defaults command of the property sheets.
    int ResetToDefaults();

    // Watermark selection and placement (CDataWatermark.cpp) ------------------------------------
    void SetWatermarkState(std::uint16_t state);
    void SelectWatermark(std::int16_t index);
    void ValidateWatermark();
    void UpdateWatermarkPlacement();
    void UpdateWatermarkAspect();
    void SetWatermarkRect(std::int32_t w, std::int32_t h);

    // Gamma and colour context (CDataGamma.cpp); source 0 the current settings, 1 a favourite.
    struct GammaChoiceState {
        std::uint32_t value;
        std::uint32_t enabled;
    };
    int GetColorContext(std::uint16_t* mediaIndex, int* colorSetting, int* colorManagement, int* colorMode, int* fixed,
                        int source, int favorite);
    std::uint16_t GetDefaultGamma(int* fixed, int source, int favorite);
    int GetGammaChoices(std::uint32_t* count, const std::uint16_t** values, int* isFiveList, int source, int favorite);
    int GetGammaChoiceStates(std::uint32_t* count, GammaChoiceState* states);
    std::uint16_t GetGamma(int keepStored, int source, int favorite);
    int IsGammaModeAvailable(int source, int favorite);
    // The current gamma := the default of the current settings when the offered list holds it.
    void SelectDefaultGamma();

    // Media, colour mode and quality resolution (CDataMedia.cpp) -------------------------------
    // Arguments of -1 keep the current value. With pRecordOut null the result is written into the
    // settings; else nothing is written and the chosen media-table record is returned through it.
    int ResolveMediaQuality(std::int32_t mediaId, int level, int qualityId, int colorMode, int qualityMode,
                            int modeValue, std::uint16_t* pRecordOut);
    int SelectMedia(std::int32_t mediaId, int colorMode);
    int SelectMediaQuality(int qualityId);
    int GetMediaQualityList(int qualityId);
    int IsQualityAvailable(int qualityId);
    int GetQualityLevelFlags(std::uint32_t mediaId, int colorMode);
    // The distinct quality ids of the media's visible records allowing the colour mode, in table
    // order; pOut (when not null) must hold as many entries as the media table has records.
    int GetQualityListForMedia(std::uint32_t mediaId, int colorMode, std::uint32_t* pOut);
    int ValidateMediaQuality();
    std::uint16_t FindMediaListIndex(std::uint32_t mediaId);
    std::uint16_t GetMediaListIndexOfRecord(std::uint16_t i);
    void SelectMediaRecord(std::uint16_t i);
    // Media-table records and media-list entries.
    std::uint16_t MediaRecordCount();
    std::uint16_t AllMediaCount();                              // model and custom media
    int IsMediaRecordVisible(std::uint16_t i);
    int MediaRecordAllowsColor(std::uint16_t i, int colorMode);
    int GetMediaRecordQualityId(std::uint16_t i, int colorMode);
    int GetMediaRecordLevel(std::uint16_t i);
    int GetMediaRecordKind(std::uint16_t i, int colorMode);
    int GetMediaRecordModeId(std::uint16_t i);
    int GetMediaRecordModeValue(std::uint16_t i);
    std::uint32_t GetMediaRecordMediaId(std::uint16_t i);
    std::uint32_t BaseMediaIdOf(std::uint32_t mediaId);
    int GetMediaDefaultQuality(std::uint32_t mediaId, int colorMode);
    // 1 when the media cannot print the colour mode (way 1: no mode entry of that media and colour).
    int IsColorUnavailableForMedia(std::uint32_t mediaId, int colorMode, int way);
    int MediaAllowsSource(std::uint16_t record, int sourceId);
    int MediaAllowsSourceIndex(std::uint16_t record, int sourceIndex);
    int ModeEntryCount();
    // dmICMMethod: a request for 3 stores 1 while bit 0x4000 of dwStateFlags456 is set.
    void SetIcmMethod(std::uint32_t v) override {
        CDevMode::SetIcmMethod(v == 3 && TestBits(Bits::State456, 0x4000) ? 1u : v);
    }
    void SetIcmOverride(int on);

    // Setting items and their repair chains (CDataSettingItems.cpp) ----------------------------
    void SetSettingItem(std::uint16_t id, std::int16_t value);
    void SetQualityMode(std::uint16_t v);
    void SetColor(int v);
    // Replaces the print-mode block keeping the media option bytes the model marks, then the
    // media-index check.
    void SetPrintModeBlock(const void* block);
    void ClearModeFlags368() { Priv().wModeFlags368 = 0; }
    // Copies a 128-byte block over the print-mode block, keeping the media option bytes whose
    // keep bit is set in model capability word C.
    void CopyPrintModeKeepingOptions(const void* block);
    void CheckMediaIndex();
    // Media, colour and quality items.
    void ChangeColorOrMedia(int kind, std::int16_t v);
    void SelectModeEntryByLevel(int v, int kind);
    void SelectModeEntryGroup2(int v, int kind);
    void SelectModeEntryGroup3(int v, int kind);
    void SelectModeEntryForColorMedia(int c, int m);
    void RestorePreviousColor();
    void ChangeColorForMediaRecord(int kind, int v);
    int SelectMediaForColor(int v);
    void ChangeMediaKeepingOptions(int kind, int v);
    void SetColorFromMediaEntry(int m);
    int FindMediaRecordForOptions(std::uint32_t mask, std::uint32_t wanted, int media, int definition, int modeValue,
                                  std::uint16_t defaultRecord);
    // The thirteen option words of the colour sub-block of the record serving the current colour.
    struct MediaColorOptions {
        std::uint16_t word[13];
    };
    int GetMediaColorOptions(MediaColorOptions* out);
    void RecalcDependentSettings() { RevalidateMediaSettings(1); }
    void RevalidateMediaSettings(int kind);
    void ApplyRecordOptionFlags();
    void ApplyQualityFlagRules(int kind);
    void ApplyQualityFlag4Rule(int setUp);
    void ApplyMediaQualityFlags();
    void ApplyQualityFlag8();
    void ApplyQualityFlag8FromOptions(const MediaColorOptions& o);
    void ApplyColorSubMode(const MediaColorOptions& o);
    void CheckColorManagementForMedia(const MediaColorOptions& o);
    void RefreshColorSubMode();
    void SetMediaOption14(int v);
    void SetMediaOption15(int v);
    void SetMediaOption16(int v);
    void SetMediaOption17(int v);
    void SyncIcmMethodAndMediaType();
    // The group of a mode entry (1, 2, 3; 0 outside the first three groups) and the media-list
    // index of the record it prints with.
    int GetModeEntryGroup(std::uint16_t e);
    std::uint16_t GetModeEntryMediaTypeIndex(std::uint16_t e);
    std::uint16_t GetMediaIndexForColor(int colorMode);      // record serving the colour, current media
    int GetModeEntryRecordQuality(std::uint16_t e);

    // Colour defaults and resolution (CDataColor.cpp) ------------------------------------------
    std::uint16_t GetDefaultColorMode();
    void ApplyDefaultColorMode();
    void ApplyModeEntryColorDefaults();
    void ReapplyDefaultColorManagementMode();
    void SetColorManagementMode(int mode);
    void SelectIcmMode();
    void vValidate_ColCtrlICM();
    void SetDefaultColCtrlICMForStep2();
    void ClearIcmMode() { SetIcmMode(0); SetIcmMethod(3); }
    int IsColorModeAutomaticGroup() const { const int m = GetColorControlMode(); return m == 4 || m == 5 || m == 7; }
    void UpdateResolution();
    void UpdatePageLayout();
    int FixScaleForFit() { return 0; }
    int GetMediaResolution(std::uint32_t* x, std::uint32_t* y);

    // Page layout scaling and normalisation (CDataLayoutScale.cpp) -----------------------------
    // The page geometry of one layout pass, device dots (the order of the record).
    struct PageGeometry {
        std::int32_t outputSize[2];
        std::int32_t outputMargins[4];
        std::int32_t marginDifference;
        std::int32_t secondMargins[4];
        std::int32_t documentSize[2];
        std::int32_t documentMargins[4];
        std::int32_t logicalSize[2];
        std::int32_t logicalOffsets[4];
        std::int32_t logical[2];   // the scale pair: the resolution means 100 %
        std::int32_t scaled[2];    // the scaled document size
    };
    // The 16-bit word that classifies the page layout (fit, N-up, poster, duplex, roll group).
    std::uint16_t GetLayoutFlags();
    std::int32_t GetBindingMarginIn360() const;
    // The scale pair S and the scaled size O of printable document size P on printable paper size
    // Q for the layout word; written into the geometry too when it is given. Sizes or resolutions
    // of 0 or less give 100 % (S the resolution, O 0 x 0).
    // The computations of ComputeLayoutScale (P the printable page, Q the printable paper, out the
    // scale pair S and the scaled size O, device dots); the caller has checked the sizes.
    void ScaleToFit(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleToCover(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleNUp(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleNUpPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScalePoster(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScalePosterPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleFixedPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleBindingHalf(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleBindingHalfPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ComputeLayoutScale(const std::int32_t P[2], const std::int32_t Q[2], PageGeometry* geometry,
                            std::int32_t S[2], std::int32_t O[2]);
    // Brings every value of a merged DEVMODE into the ranges the model allows; 1.
    int NormalizeDevModeValues();

    // Page geometry (CDataPageLayout.cpp); sizes in 1/360 inch, the geometry in device dots -------
    // The size of a paper code (the user-defined size, a user paper, a model paper, else A4) with
    // the borderless additions of the layout word; outputPaper 1 for the output paper. 1.
    int GetPaperSize(int code, std::int32_t size[2], int outputPaper);
    using CDevMode::GetPaperSize;  // dmPaperSize
    // which 0 the document paper, 1 the output paper, 255 nothing: size, margins, the binding
    // margin's increase and the margin difference of symmetric margins. 1.
    int GetPaperSizeAndMargins(std::int32_t size[2], std::int32_t margins[4], std::int32_t second[4],
                               std::int32_t* extra, int which);
    void ComputePageMetrics(PageGeometry& geometry);
    int GetMaxPosterLayout();
    int GetPosterLimit();

    // Duplex chains and layout setters (CDataDuplexChain.cpp) ------------------------------------
    // The binding-margin range (minimum, maximum) in unit 1 (0.1 mm) or another (0.01 inch).
    void GetDuplexMarginRange(std::uint16_t range[2], int unit);
    void GetDuplexMarginRangeForUnit(std::uint16_t range[2]);
    void ChangeDuplex(int v);
    void UpdateDuplexSettings();
    void SetDuplexMode(int keepManual);
    void FixBookletBindingEdge();
    // 0 simplex, 1 manual, 2 automatic, 3 the second automatic kind; 1 done, 0 other n.
    int SetDuplexType(int n);
    void UpdatePageLayoutAndScale();
    void SetPageStateFlag(int on);
    void SetLayoutFlags(std::uint32_t value);
    void ToggleLayoutFlags(std::uint32_t mask);
    void ModifyLayoutFlags(std::uint32_t mask, int on);
    void SetStateFlags472(std::uint32_t value);
    void SetDuplexOptionFlags(int n);
    // wLayout := layout when it differs, then the layout chain.
    void SetLayout(std::int16_t layout);
    // dmOrientation := 1 or 2 (other values change nothing), then the orientation chain: booklet
    // edge, watermark placement, the N-up page order, binding margin and edge.
    void SetOrientation(std::int16_t v);
    // wBindingMargin clamped into the binding-margin range of the current unit.
    void ClampBindingMargin();
    void SetBookletDuplex();
    void SetStandardDuplex();
    // wBindingEdge := 0, 1 or 2, the duplex value for it, the page layout.
    void SetBindingEdge(std::uint16_t edge);
    void SetBindingEdge0() { SetBindingEdge(0); }
    void SetBindingEdge1() { SetBindingEdge(1); }
    void SetBindingEdge2() { SetBindingEdge(2); }

    // Paper chains (CDataPaperChain.cpp) ----------------------------------------------------------
    // kind 12 document paper code set, 13 paper index set, 14 output paper code set.
    void ValidatePaperChange(int kind);
    void SetPaperSize(std::int16_t code);
    void SetPaperCode(std::uint16_t code);
    void FindPaperIndexForSize();
    void UpdatePaperDimensions();
    void UpdateOutputPaper();
    void SelectPaperForSource(std::uint32_t mask);
    void CheckPaperAvailable();
    // which 2: the output paper, else the document paper; 0.1 mm. 1.
    int GetPaperSizeInTenthMm(std::int32_t size[2], int which);
    std::uint32_t GetCurrentPaperCode();        // class of the document paper
    std::uint32_t GetCurrentPaperAttribute();   // class of the output paper, 0 none
    void CheckPaperFeatures();
    void ApplyOutputPaperCapabilities();
    // 2 fit to the output paper, 8 scale to a percentage, anything else neither.
    void SetPaperFlags(int mode);
    // The paper bit of a source for re-selecting the paper: 2s with capability 0x2000, else 2s + 1.
    std::uint32_t GetSourcePaperMask(int source);

    // User-defined paper upkeep and the merge's paper checks (CDataUserPaper.cpp) -------------------
    // The size range of the source whose bin id is dmDefaultSource, unit 1 (0.1 mm) or 2 (0.01
    // inch); 0 when no source has the id.
    int GetUserPaperLimitsForUnit(std::int32_t minimum[2], std::int32_t maximum[2], int unit);
    // A user-defined paper outside the source's size range gets its defaults.
    void CheckUserPaperLimit();
    // The region's paper for the source and its size as the user-defined size, in the unit of the
    // measurement system ("0" metric, "1" U.S.; any other value changes nothing).
    void ResetUserPaperDefaults();
    // Makes the paper a DEVMODE view names fit the current source (printed, else document paper).
    void MatchPaperToSource(const DriverDevMode& view);
    void ApplyPaperCapabilityResets(int code);

    // Region (CDataRegion.cpp): A 1, W 2, J 3, P 4, L and B 5 ---------------------------------------
    int GetRegion();
    // Region 1 or 5, answered once for the life of the object.
    int IsRegionAOrL();
    int IsRegionAOrLNow();
    int IsRegionWJP();
    // 1 when the printer's region id ("RID:" of the device string) is a piece of the "AOWSF" list
    // of section "Region Setting"; *found := whether the id was known (untouched for an empty
    // list). The list goes into buffer when one is given.
    int ReadRegionAowsf(int* found, char16_t* buffer, std::size_t capacity);
    // 1 when the printer's id is not in the list; without an id, unless the list is "1".
    int IsOutsideAowsfList();

    // Language (CDataLanguage.cpp): questions to the language module, HRESULTs (E_FAIL without a
    // language manager, E_INVALIDARG for a null output). Kinds 1 and 8 fill the caller's buffer
    // (*size bytes in, the answer's size out); 2, 3 and 5 are 16-bit (5 the module's current
    // language); the flag of kind 7 (the language may change in place) is 0 on any failure.
    long GetLanguageInformation1(void* buffer, std::uint32_t* size);
    long GetLanguageInformation2(std::uint16_t* out);
    long GetLanguageInformation3(std::uint16_t* out);
    long GetLanguageInformation5(std::uint16_t* out);
    std::uint32_t GetLanguageFlag7();
    long GetLanguageInformation8(void* buffer, std::uint32_t* size);
    // A value of the maker's key "SOFTWARE\\Norda\\" + driver name + keySuffix under
    // HKEY_LOCAL_MACHINE (view 1 the 64-bit view, 2 the 32-bit view, any other the default view),
    // as text into out (chars characters with the terminator, longer values cut). 1 when found;
    // an empty value, a missing one, one that is not a string or a null buffer gives 0. The
    // localised form asks the language manager first (information kind 3, the key and the value
    // name as the request), then the registry; the plain form reads the registry only.
    int ReadLocalizedMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars,
                                int view);
    int ReadMakerValue(const char16_t* keySuffix, const char16_t* valueName, char16_t* out, std::size_t chars, int view);
    // Makes `value` (0x7FFF: the automatic choice) the UI language: way 1 re-initialises the
    // module for it, way 2 changes it in place; the DEVMODE's wUiLanguage follows (with the
    // watermark's language-dependent defaults). 0 when nothing changes.
    long ApplyLanguageSetting(std::uint16_t value, int way);
    // The printer events' forwards to the language manager (E_FAIL, or nothing, without one).
    long UpdateInstalledRegion(int always);
    long UpdateShortcuts(const int* skipKinds, int count);
    long RemoveShortcuts();
    long CreateLangInformation();
    // Removes the module's region information; when it did and the manager holds a printer,
    // printer data "ActiveRegionInfo" := 0.
    void ResetActiveRegionInfo();

    // Small queries and masks of the settings API (CDataQueries.cpp) -----------------------------
    // The printed paper's size, sorted w <= l: w < l < 2w.
    int IsPaperRatioBelowTwo();
    // The printed paper longer across than down for the orientation.
    int IsPaperLongerThanWide();
    int IsMediaListId(std::uint32_t id);          // model or custom media
    int MediaListAllowsSource(std::uint16_t entry, int sourceId);
    // 50 the media-list entry refuses the source, 51 the current media record does, else 0.
    int CheckMediaSource(std::uint16_t entry, int sourceId);
    // The kind of the first mode entry of the media as a bit (0 -> 1 .. 3 -> 8); 0 none.
    int GetModeKindBit(std::uint32_t mediaId);
    // The alternate of a code (pairs of codes; some only with capability word D 0x200).
    int MapAlternateCode(int code);
    static int MapCodeAlias(int code) { return code == 7 ? 259 : code == 256 ? 257 : code; }
    // Colour adjustments equal to the mode entry's defaults (grayscale: the first two); a
    // favourite's (0 when it cannot be read).
    int IsColorAdjustDefault();
    int IsFavoriteColorAdjustDefault(int favorite);
    // Colour balance (adjustments 4-6) of the current settings (source 0) or favourite i (1):
    // *valid 1 when it was compared, *result 1 when its sum is the default's; 0 only when the
    // favourite cannot be read.
    int IsColorBalanceDefault(int* result, int* valid, int source, int favorite);
    // The last compatible sheet, roll (0x400000) and other (0x40000) source of a source; -1 none.
    int FindCompatibleSources(int* sheet, int* roll, int* other, std::uint16_t source);
    // Bit 256 of dwStateFlags456, then the page layout and scale.
    void SetPrintableAreaFlag(int on);
    // Bit 512 of dwStateFlags456: set only for plain colour settings at their defaults.
    void UpdateAutoFlag512();
    // Poster steps the paper allows (-3 7, -2 3, -1 1) plus 8 for a ratio below two; 0 while the
    // layout must be reset or duplex is on.
    std::uint32_t GetLayoutStepMaskNow();
    // The current source's option word where the source and media have options, else 0.
    std::uint32_t GetSourceOptionMaskNow();
    // GetRollKindMaskAll without the roll bit where no compatible roll source can take the settings.
    std::uint32_t GetModeBits();
    // Borderless masks (CDataBorderless.cpp): bit 1 with margins, bit 2 without, bit 4 a source of
    // the borderless option classes (0x100, 0x200 of its capability bits 0xF00). All: what the
    // model offers; now: the current state (0 to 3) plus the current source's bit 4.
    std::uint32_t GetBorderlessMaskAll();
    std::uint32_t GetBorderlessStateNow();
    std::uint32_t GetBorderlessMaskNow();
    // The margin-entry number of model paper `paper` for a trim mode (1 to 4; any other: mode 0).
    int GetMarginEntryNumber(int trim, std::uint16_t paper, std::int32_t* entry);
    // The number of a model or user-defined paper for wTrimMode (with capability word A 0x8000),
    // else for trim mode 0.
    int GetMarginEntryIndex(std::int32_t* entry, std::uint16_t paper, int modelPaper);

    // Mode-entry searches (CDataModeEntries.cpp) --------------------------------------------------
    int IsModeEntryHidden(std::uint16_t e);
    std::uint16_t FindFirstModeEntry80();       // 0 when none
    int ModeEntryAllowsSource(std::uint16_t e, int sourceId);
    int SourceAllowsModeEntry(int sourceId, std::uint16_t e) { return ModeEntryAllowsSource(e, sourceId); }
    int UserPaperAllowsSource(std::uint16_t u, int sourceId);
    // The first entry of the first two groups with that mode word for the current media type and
    // colour; -1 none. FindModeEntryForSettings uses wModeWord328.
    int FindModeEntryForValue(int word);
    int FindModeEntryForSettings() { return FindModeEntryForValue(GetModeWord328()); }
    // 0 when the settings' entry allows the source; else 2 for bins 256 and 257, 4 for 259, 0.
    int CheckModeSource(int sourceId);
    // Visible entries after and before an entry within the current media and colour.
    void CountModeNeighbours(int* up, int* down, int index);
    // A visible entry the source allows within the kind's window (15: the neighbours), upward from
    // the entry first; 1 and *index when found.
    int FindNearbyModeEntry(int kind, std::uint16_t* index, int sourceId);
    void ApplyModeEntry(std::uint16_t e) { CopyModeEntry(e); }
    // wOption326 (low 15 bits) 15: the entry's code.
    void ApplyModeEntryOption(std::uint16_t e);
    // From the entry of wOption326's kind (2: of the settings, only for favourite states 0, 1, 4)
    // to the nearby entry the source allows; 1 when one was applied.
    int SelectNearbyModeEntry(int sourceId);
    int SelectNearbyModeEntry2(int sourceId);

    // Favourites and selection checks (CDataFavorites.cpp) -----------------------------------------
    // The favourite with that id, -1 none.
    int FindFavoriteById(std::uint32_t id);
    // The name of the favourite dwFavoriteId names; 0 when there is none.
    int GetCurrentFavoriteName(char16_t* name, std::size_t chars);
    // A favourite's settings that no longer match the current ones mark them changed (state 5).
    void CheckCurrentFavorite();
    // Takes the settings of a 2064-byte favourite record (its DEVMODE at 0, id at 0x808, quality
    // mode at 0x80C), keeping the state bits no favourite changes; 0 when its DEVMODE is not this
    // driver's (nothing changes).
    int ApplyFavoriteRecord(const std::uint8_t* record);
    // Applies favourite `index` of the favourites file; 0 for an index outside the list.
    int ApplyFavorite(int index);
    // The mode entry of the group of `kind` (0, 1, 4, 6) equal to the print-mode block.
    int FindModeEntryOfKind(int kind, std::uint16_t* index);
    // Result bits of failed checks: 1 mode entry, 2 favourite, 4 model paper, 8 user paper,
    // 0x10 media type, 0x20 media, 0x40 printed paper, 0x80 document paper. Records of 8 and
    // 11 16-bit fields.
    std::uint32_t CheckSelectionByIndex(const std::uint16_t* selection);
    std::uint32_t CheckSelection(const std::uint16_t* selection);
    // Deletes user-defined paper `code`, turning the favourites that use it into custom-size (or,
    // on a roll, model-paper) favourites and renumbering the others; 1 when the paper existed.
    int DeleteUserPaper(int code);
    void RepairFavoritesForDeletedPaper(int code);
    // Brings the favourites that use user-defined paper `code` to its changed size and sources.
    void SyncUserPaperSelection(int code);

    // Paper-source queries by bin id (CDataSources.cpp) -------------------------------------------
    int IsRollSourceId(int id);
    int IsSourceCap4000(int id);
    int IsRollSourceIdEx(int id);
    int IsSheetSource4000(int id);
    int IsRollSource4000(int id);
    int IsSource4000(int id);
    int IsSourceClass1(int id);
    std::uint16_t GetCurrentSourceIndex();
    std::uint16_t GetCurrentSourceIndex2() { return GetCurrentSourceIndex(); }
    int HasManualFeed();
    int HasCompatibleRollSource(std::uint16_t index);
    // The class family: the current source for dmDefaultSource, else the first with the id; 0 none.
    int SourceHasClass16(int id);
    int SourceHasClass4(int id);
    int SourceHasClass2(int id);
    int SourceHasClass1(int id);
    int SourceHasClass64(int id);
    int SourceHasClass8(int id);
    int SourceHasCap4000(int id);
    int SourceHasCap40000(int id);
    int SourceHasCap400000(int id);
    // The current media, source and papers of wPaperCode allow the duplex kind.
    int CurrentAllowsDuplexKind(int kind);
    int IsDuplexKind1Available();
    int IsDuplexKind2Available();

    // The paper-source chain (CDataSourceChain.cpp) ------------------------------------------------
    // dmDefaultSource := binId, then the chain; a bin id no source has selects the default source.
    void SetDefaultSource(int binId, int onChange = 1);
    // wSourceIndex := index when it differs, then the chain; an index past the table: the default.
    void SetSourceIndex(int index, int onChange = 1);
    // The default source of the current media entry (its word 0x28), 0 when that names none.
    std::uint16_t GetDefaultSourceIndex();
    // kind 11 bin id set (previous: the old bin id), 15 index set (previous: the old index).
    void ValidateSourceChange(int kind, int previous, int onChange);
    void ApplySourceCapabilities();
    void ApplySourceOptions(int same);
    void ApplySourceFollowUp(int onChange);
    void CheckSourceLayoutSupport(int onChange);
    void ApplyRollSourceSettings(int onChange);
    int HasSameSourceCapabilities(int source);
    void UpdatePaperStateFlag();
    // The printed paper's default trim mode (its trim word's low four bits minus 1; 0 none).
    int GetPaperDefaultTrimMode();
    void ApplyDefaultTrimMode();
    void ResetModelDefaults();
    // The one-page-per-sheet reset of papers and sources that allow no multi-page layout.
    void ResetLayoutForPaper();
    int IsLayoutResetNeeded();

    // Duplex, binding edge, collate and special paper mode (CDataDuplex.cpp) ----------------------
    int IsOutputPaperTall();
    int GetDuplexForBindingEdge();
    void ChooseDuplexForBindingEdge();
    void FixBindingEdgeForLayout();
    int CheckBindingCombination(int duplex, int edge, int orientation, int kind);
    void SetCollate(int onChange);
    void ApplySourceOptionClass(int onChange);
    void UpdateDuplexDependencies(std::int32_t = -1, std::int32_t = -1, std::int32_t = -1);
    void RefreshDuplexDependencies() { UpdateDuplexDependencies(-1, -1, -1); }
    int IsSourceAllowedForMedia(int binId);
    int IsDuplexValueAllowed(int d);
    int IsSpecialPaperModeAvailable();
    void SetSpecialPaperMode(int v);
    void SelectSpecialPaperExtension(int d);
    // The 1-based row of the second extension list the current media record names for its colour.
    int GetModeEntryIndex(std::uint16_t* index);
    void ApplyExtListBDefaults();

    // Device-capability lists (CDataCaps.cpp); the first argument null: the count only. A null
    // resource module: the UI resource module of the driver-information file.
    static constexpr std::size_t kBinNameChars = 24;
    static constexpr std::size_t kPaperNameChars = 64;
    std::uint32_t dwGet_Bins(std::uint16_t* pIds, int bCurrentOnly);
    std::uint32_t dwGet_BinNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_Papers(std::uint16_t* pCodes);
    std::uint32_t dwGet_PaperNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_PaperSize(std::int32_t* pSizes);
    std::uint32_t dwGet_MediaTypes(std::uint32_t* pIds);
    std::uint32_t dwGet_MediaTypeNames(char16_t* pNames, const char16_t* resourceModule);
    std::uint32_t dwGet_MediaReady(char16_t* pName, const char16_t* resourceModule);
    int CanSourceTakeUserPaper(int id);
    // Cuts a terminated name so that it and its terminator take at most byteLimit bytes in the
    // system ANSI code page.
    void TruncateForAnsi(char16_t* text, std::size_t capacity, std::size_t byteLimit);

    // Utility command lines (CDataUtility.cpp). The result: -1 failure, 1 no program applies, 2 the
    // module answered 2, else 3 (status-monitor kind 1) or 4 (kind 2); a line built with 2..4.
    std::int16_t BuildUtilityCommandLine(char16_t* buffer, std::size_t capacity, std::uint16_t code,
                                         const std::uint32_t* jobId);
    int GetStatusMonitorProgram(char16_t* buffer, std::size_t capacity);
    // Registers utility 1 (the pre-print utility) or 2 (the print-time monitor) with the browser's
    // elevation policy; 1 registered or nothing to do, 0 failure.
    int RegisterElevationPolicy(int entry);

    // Capability queries of the settings API (CDataCapsApi.cpp); lists: null buffer, the count.
    std::uint32_t GetAllSourceIds(std::uint16_t* pIds);
    std::uint32_t GetUsableSourceIds(std::uint16_t* pIds);
    std::uint32_t GetAllPaperCodes(std::uint32_t* pCodes);
    std::uint32_t GetUsablePaperCodes(std::uint32_t* pCodes);
    std::uint32_t GetAllPaperCodesWithUser(std::uint32_t* pCodes);
    std::uint32_t GetUsablePaperCodesWithUser(std::uint32_t* pCodes);
    std::uint32_t GetAllMediaTypeIds(std::uint32_t* pIds);
    std::uint32_t GetUsableMediaTypeIds(std::uint32_t* pIds);
    std::uint32_t GetUsableMediaTypeIdsForColor(std::uint32_t* pIds, int nColor);
    std::uint32_t GetAvailableColorModes();
    std::uint32_t GetColorModesForSource();
    std::uint32_t GetRollKindMaskAll();
    std::uint32_t GetRollKindMaskNow();
    std::uint32_t GetAllowedLayoutBits() const;
    std::uint32_t GetPaperKindBits(int nCode);
    int HasPaperOfOtherKind();
    int GetSourceFeedKind(std::uint16_t iSource);
    int IsRollOptionSource();
    // Colour masks of the media-mode records (CDataCapsMasks.cpp): the colour-management word is
    // option word 4 of a colour sub-block, the colour-control word its allowed control modes.
    std::uint32_t GetAllMediaColorManagementBits();
    std::uint32_t GetMediaColorManagementBits();
    std::uint32_t GetMediaColorControlBits();
    // The colour-control modes of every media-mode record (all three colour sub-blocks), or-ed.
    std::uint32_t GetAllMediaColorControlBits();
    // The default colour-control mode that the record serving the current colour keeps for a
    // colour-management mode (0, 1, 2, 3, 6 or 7); 1 found, 0 none (output unchanged).
    int GetMediaDefaultControlMode(int management, std::uint16_t* mode);
    int IsSourceOptionChangeable();
    // The media option choices (the gloss option): 0 and *selected := 3 without model capability
    // word B 0x400; else the number of choices 0..3 that bits 1, 2, 4, 8 of the option word of
    // the serving record's sub-block name. *selected := the last present choice k asked for by
    // bit 0x10 << k of `request`, else the default (0, or the last present choice k whose bit
    // 0x10 << k the word itself sets); *word := the word's low byte.
    int GetMediaOptionChoices(std::uint32_t request, int* selected, std::uint32_t* word);
    // The choice bits (1, 2, 4, 8) of that option word of a media-mode record for colour mode 0,
    // 1 or 2 (the sheets' three gloss-option accessors, one per colour mode); 0 when the record
    // or its sub-block does not exist.
    int GetGlossOptionFlags(std::uint16_t record, int colourMode, std::uint32_t* flags);
    // The colour-management mode and colour-control mode (entry words 0x10, 0x12) of the mode
    // entry that fits the current settings; 1 found, 0 none (outputs unchanged).
    int FindModeEntryValues(std::uint16_t* pValue1, std::uint16_t* pValue2);
    // The borderless class byte of a model paper (0 and 3 both page edges, 1 without margins, 2
    // with margins); -1 for no paper.
    int GetPaperBorderlessClass(std::uint16_t paper);
    // The borderless class byte of the printed paper (wPaperCode, kind 0: the model paper first,
    // then the user-defined paper, whose record keeps the byte where a model paper has it); -1
    // for none.
    int GetPrintedPaperClass();
    // The printed paper has paper flag 0x400 and borderless class 0 or 3 (both page edges).
    int IsPrintedPaperBorderlessEither();
    // Duplex kinds 1-3 (other kinds are always allowed) and square papers.
    int PaperAllowsDuplexKind(std::uint16_t paper, int kind);
    int UserPaperAllowsDuplexKind(std::uint16_t user, int kind);
    int MediaAllowsDuplexKind(std::uint16_t media, int kind);

    // Choices of the property sheets' borderless group and paper list ----------------------------
    // The enlargement method of borderless printing is wRollOption: 0 "Auto Expand" (the page is
    // enlarged over the paper's edges by the expansion amount wTrimMode), 1 "Retain Size" (the
    // paper's trim rectangle, no expansion amount: IsSourceFlag400000Mode1, IsRollTrimAvailable).
    // The setter takes 0 or 1 (other values change nothing); a change re-validates page layout
    // and scale.
    int GetEnlargementMethod() const { return GetRollOption(); }
    void SetEnlargementMethod(int method);
    // The feed mode of roll paper (0 to 3; 3 for a paper cut to single sheets, 2 for the other
    // cut kinds), kept in wFeedMode, which DEVMODEs written before it existed hold as 0. The
    // setter takes 0 to 3 (other values change nothing); a change re-validates page layout and
    // scale. A stored value above 3 reads as 0 and is cleared when a DEVMODE is brought into
    // range (NormalizeDevModeValues).
    int GetFeedMode() const;
    void SetFeedMode(int mode);
    // Two-sided printing is chosen (dmDuplex 2 or 3).
    int IsDuplexSelected() const { return IsDuplexOn(); }
    // The model prints two-sided (duplex kind 2 or 3) and its duplex unit is built in (driver
    // registry item 265 holds 3).
    int IsDuplexStateFixed();
    // Two-sided printing is chosen on a built-in duplex unit, so nothing may switch it off (the
    // borderless box, which would print one-sided, is disabled).
    int IsDuplexLocked();
    int SourceAllowsDuplexKind(std::uint16_t source, int kind);
    int IsSquarePaper(int code);
    int HasDuplexFeature();
    // The optional duplex unit of item 265 (kind 0: any duplex kind): 1 when the printer has the
    // unit and the current paper source and paper allow a duplex kind.
    int IsDuplexUnitUsable(int kind);
    // The optional duplex unit kept in item 265: 0 without a duplex feature; with the model's
    // device-id test (capability E 0x80000) 1 unless the device id reports the unit absent; else
    // item 265 (written from capability E 32 when missing) is 1, or bForce is 1.
    int CheckOption265(int bForce);

    // Printed-paper margins and page geometry (CDataMargins.cpp); margins m0..m3 in 1/360 inch --
    // The margin entry of the printed paper (kind 2, else the custom-size paper, else the last
    // model paper) for a trim mode (-1: the paper's first margin entry); 0 when it has none.
    int GetMarginsForTrimMode(std::int32_t margins[4], int trim);
    int GetMarginsForTrimModeInPixels(std::int32_t margins[4], int trim);
    // For wTrimMode on a roll source of a model with capability B 0x8000, else for trim mode 0.
    int GetCurrentMarginEntry(std::int32_t margins[4]);
    // The margin entry of wPaperCode (model paper kind 2, else user-defined paper kind 2).
    int GetPaperMargins(std::int32_t margins[4]);
    // Horizontal and vertical margin offsets of the layout word, device pixels.
    int GetLayoutMarginOffsets(std::int32_t pair[2]);
    // The feed adjustment of the layout word, page pixels (0, 0 with capability D 512).
    int GetFeedAdjustment(std::int32_t pair[2]);
    // The printable origin, device pixels: rcArea856 off a roll, computed on a roll.
    int GetPrintableOrigin(std::int32_t origin[2]);
    int ComputeRollPrintableOrigin(std::int32_t origin[2]);
    // Bit 512 of dwStateFlags460: the printable paper is longer than wide, the roll state bit 4 of
    // dwStateFlags468 is set and nLength (0.1 mm) reaches the printable length.
    void UpdateRollFlag512(std::int32_t nLength);
    // The printed paper (kind 0, model paper first) has a flag bit of the mask.
    int TestPrintedPaperFlags(std::uint32_t mask);
    // Largest (bMax) or smallest user-paper size of the source of dmDefaultSource, 0.1 mm; a paper
    // outside both lists gives the largest. 1.
    int GetSourceSizeLimits(int bMax, std::int32_t size[2]);
    // The media-mode record serving colour setting 1 / 0 / 2 of record i (0 when none).
    std::uint16_t GetMediaIndexForColor1(std::uint16_t i) { return MediaIndexForColorOf(i, 1); }
    std::uint16_t GetMediaIndexForColor0(std::uint16_t i) { return MediaIndexForColorOf(i, 0); }
    std::uint16_t GetMediaIndexForColor2(std::uint16_t i) { return MediaIndexForColorOf(i, 2); }
    // nCode when a mode entry of group kind 0 / 4 of dwMediaId has it as its media mode code, else
    // the first such entry's code (nCode when there is none).
    int ValidateModeValueGroup0(int code) { return ValidateModeValueGroup(0, code); }
    int ValidateModeValueGroup4(int code) { return ValidateModeValueGroup(4, code); }
    std::uint16_t GetMediaTypeStringIdOfMedia(std::uint16_t record);
    std::uint16_t GetCurrentMediaTypeStringId();
    std::uint16_t GetCurrentMediaWord4();
    // A mode entry below the mode-entry count is copied in, a higher index applies favourite
    // index - count.
    int ApplyModeEntryOrFavorite(int index);
    void SetIcmIntent2(std::uint32_t n) { SetProfileParam(2, n); }
    void SetIcmIntent3(std::uint32_t n) { SetProfileParam(3, n); }
    // With bit 0x800000 of *pFlags: dmICMMethod := 2 when the other settings use colour management
    // 1 with ICM mode 1, else 3.
    void SetIcmMethodFromOther(const CData& other, const std::uint32_t* pFlags);
    // The same from another DEVMODE's colour-management and ICM modes (the import's view).
    void SetIcmMethodFromDevMode(const DriverDevMode& other, const std::uint32_t* pFlags);
    // Step 13 of the merge of a caller's DEVMODE: its duplex, binding edge and margin.
    void MergeDuplex(const DriverDevMode& p, bool apiMerge);

    // Device identification string (CDataDeviceString.cpp).
    CQYMSBIDI* GetBidiAccess();
    // buffer null: *pCapacity := 260, 1. Else 1 when found in a cache or (live 1) from the printer.
    int GetDeviceString(char16_t* buffer, std::size_t* pCapacity, int live);
    void RefreshDeviceString();
    // Question 1: the duplex unit is absent ("FID:" DP N); question 2: the "RID:" value.
    int QueryCachedDeviceId(int question, char16_t* buffer, std::size_t capacity);
    int IsDuplexUnitAbsentByDeviceId();

    // Colour-profile catalogue (CDataProfiles.cpp) ---------------------------------------------
    struct ProfileEntry {
        char16_t fileName[kProfileTextChars];
        char16_t description[kProfileTextChars];
        char16_t shortName[kProfileNameChars];
        std::uint32_t flags;
        std::uint32_t mediaIds[kProfileMediaIds];
        std::uint32_t dateTime[3];
    };
    // 0 failed (no profile, no memory), 3 built before, else built now: 1 with descriptions, 2 without.
    int EnsureProfileCatalogue(int withDescriptions);
    int GetInputProfileCount(int ensure);
    int GetOutputProfileCount(int ensure);
    int GetInputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure);
    int GetOutputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure);
    int GetInputProfileDescription(int index, char16_t* buffer, std::size_t capacity);
    int GetOutputProfileDescription(int index, char16_t* buffer, std::size_t capacity);
    // By file name (no case); 0 with an empty text when the name is not in the list.
    int GetInputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity);
    int GetOutputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity);
    int TestInputProfileFlags(int index, std::uint32_t mask);
    int TestOutputProfileFlags(int index, std::uint32_t mask);
    int SetInputProfileFlags(int index, std::uint32_t mask, int on, int ensure);
    int SetOutputProfileFlags(int index, std::uint32_t mask, int on, int ensure);
    int IsOutputProfileNameAt(int index, const Text& name);
    int FindInputProfile(const Text& name);   // index, 0 when not found
    int FindOutputProfile(const Text& name);
    int OutputProfileHasCurrentMedia(int index);
    int IsNewestOutputProfile(const Text& name, int requireSelectable);
    int IsSelectableOutputProfile(const Text& name);
    int CheckOutputProfileMediaMark(const Text& name);
    int GetSrgbProfileIndex(int* index);
    int GetAdobeRgbProfileIndex(int* index);
    int GetColorMatchProfileIndex(int* index);
    // A profile file name into the short name the DEVMODE stores, and back, in place.
    int ToStoredProfileName(Text& name);
    int ResolveProfileFileName(Text& name);

    // ICM modes and profile selection (CDataIcm.cpp); sets 1..3, names are file names -----------
    // A select that finds its mode already chosen returns the mode and changes nothing.
    int SelectHostIcm(int withDescriptions);
    int SelectDriverIcmBasic(int withDescriptions);
    int SelectDriverIcmAdvanced(int withDescriptions);
    int GetInputProfile(int set, char16_t* buffer, std::size_t capacity);
    int GetOutputProfile(int set, char16_t* buffer, std::size_t capacity);
    void SetInputProfile(int set, const Text& name);   // set 1 under driver ICM basic: all three
    void SetOutputProfile(int set, const Text& name);
    // Stores an output profile; the media's own profile sets the set's intent to 2 (contrast).
    void ApplyOutputProfile(int set, const Text& name);
    int GetInputProfile1(char16_t* b, std::size_t n) { return GetInputProfile(1, b, n); }
    int GetInputProfile2(char16_t* b, std::size_t n) { return GetInputProfile(2, b, n); }
    int GetInputProfile3(char16_t* b, std::size_t n) { return GetInputProfile(3, b, n); }
    int GetOutputProfile1(char16_t* b, std::size_t n) { return GetOutputProfile(1, b, n); }
    int GetOutputProfile2(char16_t* b, std::size_t n) { return GetOutputProfile(2, b, n); }
    int GetOutputProfile3(char16_t* b, std::size_t n) { return GetOutputProfile(3, b, n); }
    void SetInputProfile1(const Text& name) { SetInputProfile(1, name); }
    void SetInputProfile2(const Text& name) { SetInputProfile(2, name); }
    void SetInputProfile3(const Text& name) { SetInputProfile(3, name); }
    void SetOutputProfile1(const Text& name) { SetOutputProfile(1, name); }
    void SetOutputProfile2(const Text& name) { SetOutputProfile(2, name); }
    void SetOutputProfile3(const Text& name) { SetOutputProfile(3, name); }
    void ApplyOutputProfile1(const Text& name) { ApplyOutputProfile(1, name); }
    void ApplyOutputProfile2(const Text& name) { ApplyOutputProfile(2, name); }
    void ApplyOutputProfile3(const Text& name) { ApplyOutputProfile(3, name); }
    // Favourite forms over favourite index f's stored settings (0 when f names no favourite). The
    // setters store the favourite; the intent-aware one sets only that set's intent to 2.
    int GetFavoriteInputProfile(int f, int set, char16_t* buffer, std::size_t capacity);
    int GetFavoriteOutputProfile(int f, int set, char16_t* buffer, std::size_t capacity);
    int SetFavoriteInputProfile(int f, int set, const Text& name);
    int SetFavoriteOutputProfile(int f, int set, const Text& name);
    int ApplyFavoriteOutputProfile(int f, int set, const Text& name);
    int GetFavoriteInputProfile1(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 1, b, n); }
    int GetFavoriteInputProfile2(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 2, b, n); }
    int GetFavoriteInputProfile3(int f, char16_t* b, std::size_t n) { return GetFavoriteInputProfile(f, 3, b, n); }
    int GetFavoriteOutputProfile1(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 1, b, n); }
    int GetFavoriteOutputProfile2(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 2, b, n); }
    int GetFavoriteOutputProfile3(int f, char16_t* b, std::size_t n) { return GetFavoriteOutputProfile(f, 3, b, n); }
    int SetFavoriteInputProfile1(int f, const Text& name) { return SetFavoriteInputProfile(f, 1, name); }
    int SetFavoriteInputProfile2(int f, const Text& name) { return SetFavoriteInputProfile(f, 2, name); }
    int SetFavoriteInputProfile3(int f, const Text& name) { return SetFavoriteInputProfile(f, 3, name); }
    int SetFavoriteOutputProfile1(int f, const Text& name) { return SetFavoriteOutputProfile(f, 1, name); }
    int SetFavoriteOutputProfile2(int f, const Text& name) { return SetFavoriteOutputProfile(f, 2, name); }
    int SetFavoriteOutputProfile3(int f, const Text& name) { return SetFavoriteOutputProfile(f, 3, name); }
    int ApplyFavoriteOutputProfile1(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 1, name); }
    int ApplyFavoriteOutputProfile2(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 2, name); }
    int ApplyFavoriteOutputProfile3(int f, const Text& name) { return ApplyFavoriteOutputProfile(f, 3, name); }
    // AreProfilesInvalid on favourite f's settings; 0 when it has no ICM mode or is no favourite.
    int AreFavoriteProfilesInvalid(int f);
    int GetDefaultInputProfile(char16_t* buffer, std::size_t capacity);
    int GetReasonableOutputProfileName(char16_t* buffer, std::size_t capacity);
    int IsReasonableOutputProfile(const Text& name);
    void GetEffectiveInputProfile(char16_t* buffer, std::size_t capacity);
    int GetEffectiveOutputProfile(char16_t* buffer, std::size_t capacity);
    std::uint32_t GetIntent1OrDefault() const;
    void RepairInputProfiles();
    void ApplyReasonableOutputProfiles(int withDescriptions);
    int NeedsOutputProfile(std::uint32_t setBit, int withDescriptions);
    int IsInputProfileSelectable(const Text& name, int any);
    int IsOutputProfileSelectable(const Text& name, int any, int follow);
    int AreProfilesInvalid();
    int HasPlainOutputProfile();
    // The output profile file (colour directory path) for a media. buffer null: *pSize := the
    // path's ANSI length + 1. Else the path when that length is below *pSize.
    int GetOutputProfileForMedia(std::uint32_t mediaId, char16_t* buffer, std::uint32_t* pSize);
    // The 'LUTI' value of the first enabled set's output profile that has one; 99 none.
    int CheckProfileLutiTags();
    // The output profile file name for the current media (ZULProfiles "<id>_<a>_<b>_Output",
    // else "StandardICCProfile"; a custom media asks the custom-media store); empty when none.
    void GetReasonableOutputProfile(char16_t* buffer, std::size_t capacity);
    // The same for an explicit media and media-table record, as a colour-directory path; *pOwn 1
    // when the media has an entry of its own, 0 for the standard profile.
    void GetReasonableOutputProfileforYOT(int* pOwn, char16_t* buffer, std::size_t capacity, std::uint32_t mediaId,
                                          std::uint16_t record);

private:
    template <typename Op> int OnFavoriteSettings(int favorite, bool write, Op op);
    int MarginPaperIndex();
    int IsCurrentSourceRollById();
    // 1 model paper, 2 user-defined paper, 0 neither (index 0).
    int FindCurrentPaperRef(std::uint16_t* index);
    std::uint16_t MediaIndexForColorOf(std::uint16_t record, int colorSetting);
    int ValidateModeValueGroup(int kind, int code);
    std::uint32_t CheckSelectionCommon(std::uint16_t flags, std::uint16_t modeEntry, std::uint16_t favorite,
                                       std::uint16_t mediaType, std::uint16_t media, std::uint16_t source,
                                       std::uint32_t* selectionBit);
    std::uint16_t DefaultUserPaperIndex();
    int CurrentModelPaperCode();
    bool ReadUserPaperSize(int code, std::int32_t size[2], std::uint16_t* unit);
    template <typename Edit> void EditFavoritesUsing(int code, Edit edit);
    bool PrintedPaperSize(std::int64_t& w, std::int64_t& l);
    int GetUserMarginEntryNumber(int trim, std::uint16_t user, std::int32_t* entry);
    int SelectNearbyFrom(int start, int kind, int sourceId);
    int FindModeEntryForMediaColor(std::uint32_t mediaId, int colour);
    void GetModeEntryAdjustDefaults(int entry, std::int32_t defaults[6]);
    int ColorAdjustMatchesDefaults(const DriverDevMode& d);
    int SourceForId(int id);
    int SourceForIdHasCaps(int id, std::uint32_t caps);
    int SourceForIdHasClass(int id, std::uint32_t cls);
    void StoreDeviceStringCaches(const char16_t* text, std::size_t capacity, bool registry, bool printerData);
    std::uint32_t AnySourceMask(bool bothBits);
    std::uint32_t ColorModesOfRecords(std::uint32_t sourceMask, bool anySource);
    // The media-mode record serving the current colour setting for the current media; false when
    // that record does not exist or the colour setting has no sub-block.
    bool FindServingMediaRecord(std::uint16_t* record);
    std::uint32_t CollectPaperCodes(std::uint32_t* pCodes, bool usable, bool withUser);
    ProfileEntry* InputProfiles();
    ProfileEntry* OutputProfiles();
    const ProfileEntry* ProfileAt(bool output, int index, int ensure);
    int FindProfile(bool output, const Text& name);  // -1 none
    int GetKnownInputProfileIndex(const char16_t* name, int* index);
    bool ScanColorDirectory(ProfileEntry* entries, int capacity, int& count, int withDescriptions);
    void MarkNewestOutputProfile();
    int QueryStatusMonitor(StatusMonitorRecord& record);
    struct ListedPaper {
        bool user;
        std::uint16_t index;
    };
    std::vector<std::uint16_t> ListedSources(int currentOnly);
    std::vector<ListedPaper> ListedPapers();
    Text UserPaperName(std::uint16_t user);
    void WriteNameEntry(char16_t* entry, std::size_t width, const Text& name);
    bool ResolveResourceModule(const char16_t* resourceModule, Text& module);
    Text ResourceString(const Text& module, std::uint32_t id);
    struct MediaRequest;
    struct RecordMatch {
        int index;
        int score;
    };
    void CompleteMediaRequest(MediaRequest& r);
    // Completes the request; one that changes nothing only stores its media and colour (false).
    bool CompleteChangedMediaRequest(MediaRequest& r);
    int ResolveByModeEntries(MediaRequest r, std::uint16_t* pRecordOut);
    int ResolveByMediaRecords(MediaRequest r, std::uint16_t* pRecordOut);
    int FindModeEntryForQuality(std::uint32_t media, int quality, int level, int colour, bool byQualityId);
    RecordMatch FindMediaRecordForQuality(std::uint32_t media, int colour, int quality, int level, int modeValue);
    int RecordAllowsControlMode(std::uint16_t i, int colour, int controlMode);
    int ReadSubBlockWord(std::uint16_t record, int colour, std::size_t offset, std::uint32_t* out);
    void SetQualityFlag(std::uint32_t bit, int on, bool mirror);

    bool ReadColorSource(int source, int favorite, DriverDevMode& out);
    int GetInfoBlock(std::uint16_t item, std::uint8_t* out);
    int SetInfoBlock(std::uint16_t item, const std::uint8_t* block);
    int ReadLocale(std::uint32_t item, Text& value);
    long RegGetDword(std::uint16_t item, std::uint32_t& value);
    void MakeSourcesEquivalent(std::uint16_t i, std::uint16_t d);
    int MediaOptionFromExtLists(bool first, int* value);
    struct PaperMarginRecord {
        enum Kind { None, Model, User } kind = None;
        std::uint16_t index = 0;
        bool found = false;
        std::int32_t margins[4] = {0, 0, 0, 0};
    };
    PaperMarginRecord GetPaperMarginRecord(int code);
    std::int32_t PaperWidthIn360(const PaperMarginRecord& r, int code);
    void GetPaperMargins(int code, int kind, std::int32_t margins[4], std::int32_t second[4], std::int32_t* extra);
    int FindUserPaperByCode(int code, std::uint16_t* index);
    void StorePageMetrics(const PageGeometry& geometry);
    void UpdatePageScale();
    int IsDuplexKindAvailable(int kind);
    int IsOutputPaperDuplexBlocked();
    std::uint32_t StrictSourceMask() const;
    std::uint32_t PairSourceMask() const;
    void StorePublicPaperSize(std::int64_t width, std::int64_t length);
    void StorePublicExtentOfUserSize();
    std::uint32_t UserDefinedPaperClass();
    Text OutputProfileKeyOf(std::uint32_t mediaId, std::uint16_t record);
    Text ReasonableOutputProfile();
    Text GetProfileSetName(int field);
    void StoreProfileSetName(int field, const Text& name);
    void IcmModeTail(int withDescriptions);

    IEngineHost& engine_;
    int m_bServiceContext = 0;
    std::uint16_t m_wSheetState = 0;
    char16_t m_szPrinterName[260] = {};
    int m_bOwnDevMode = 0;
    PrinterHandle m_hPrinter = nullptr;
    int m_bInitialized = 0;
    int m_bMediaModeSynced = 0;
    std::int32_t m_nPrevColorMode = 0;
    std::unique_ptr<CQYMSBIDI> m_pBidi;
    int m_nMediaCheckDepth = 0;
    int m_nRegionAOrL = 0;
    int m_bRegionAOrLKnown = 0;
    int m_nInputProfiles = 0;
    GlobalBlock m_pInputProfiles;
    int m_nOutputProfiles = 0;
    GlobalBlock m_pOutputProfiles;
};

// Builds a settings object for a normal (non-service) context; null when it is not initialised.
std::unique_ptr<CData> CreateCData(IModelHost& model, IEngineHost& engine, DriverDevMode* pDevMode,
                                   PrinterHandle hPrinter, const char16_t* pszPrinterName,
                                   const char16_t* pszDriverName, int bCreateLanguageManager);

}  // namespace kv::driverui
