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
//
// The class's members are declared by area: the core below (construction, loading, sources and
// defaults, the import and merge, the basic queries and setters, the small operations), then one
// header of members per area, included into the class body, then the private helpers and data.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/ui/engine/CDataCallerNames.h"
#include "driver/ui/engine/CDevMode.h"
#include "driver/ui/engine/CModelData.h"
#include "driver/ui/engine/DeviceId.h"
#include "driver/ui/engine/EngineHost.h"
#include "driver/ui/engine/GlobalMemory.h"
#include "driver/ui/engine/IccTags.h"
#include "driver/ui/engine/DevModeImport.h"

namespace kv::driverui {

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
    int FindDefaultModeEntryOfMedia(std::uint32_t mediaId);  // flag 0x80, else its first; -1 none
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

    // The members of each area.
#include "driver/ui/engine/CDataPaperMembers.h"
#include "driver/ui/engine/CDataSourceMembers.h"
#include "driver/ui/engine/CDataMediaMembers.h"
#include "driver/ui/engine/CDataLayoutMembers.h"
#include "driver/ui/engine/CDataItemMembers.h"
#include "driver/ui/engine/CDataCapsMembers.h"
#include "driver/ui/engine/CDataProfileMembers.h"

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
