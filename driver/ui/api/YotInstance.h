// YotInstance: what one settings-API handle refers to. It holds the printer an instance is
// bound to, the settings wrapper over the settings engine, the printer-type record the binding
// reports and the two function tables it hands out, and does the work behind the binding,
// DEVMODE and write-to-driver exports. Plain C++ over the API's host seam (YotHost.h); the
// three opening tries wait on the clock seam.
//
// An instance is used by one thread at a time; two instances share nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/CYotPresetTxt.h"
#include "driver/ui/api/YotHost.h"
#include "driver/ui/api/YotRecords.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

class YotInstance;

// The preset state of a preset instance: made by a preset binding, freed by the next one or the
// instance's release (YotPresets.cpp).
struct YotPresetState {
    YotInstance* instance = nullptr;
    std::unique_ptr<CYotPresetTxt> reader;
    YotPresetFilter filter{};
    std::int32_t currentColor = 0;   // item 8 when the selection began (colour setting 3)
    bool userPresetsOnly = false;
    std::int32_t listState = 2;      // 2 read without filter, 1 selected by the filter
    std::vector<YotPresetListEntry> list;
    std::int32_t validCount = 0;
    std::vector<YotPresetEntry> presets;
    bool listRead = false;           // a list was read and not dropped since
    std::unique_ptr<IYotPresetHost> host;  // what the reader asks of the instance
    std::int32_t colorApplied = 0;   // cleared whenever a preset's colour setting is applied
    std::int32_t item70 = -1, item71 = -1;  // the duplex items when the list was read
};

class YotInstance {
public:
    YotInstance(IYotHost& host, std::int32_t version);
    ~YotInstance();
    YotInstance(const YotInstance&) = delete;
    YotInstance& operator=(const YotInstance&) = delete;

    // Closes the binding: the wrapper and the printer.
    void Release();

    // Workers of the exports (each a whole worker frame: the result code, nothing thrown).
    std::int32_t PrinterSpecifiesW(YOT_PRINTERTYPEW* out, const char16_t* name);
    std::int32_t PrinterSpecifiesA(YOT_PRINTERTYPE* out, const char* name);
    std::int32_t GetDevModeW(void* buffer, std::int32_t* size);
    std::int32_t GetDevModeA(void* buffer, std::int32_t* size);
    std::int32_t SetDevModeW(const void* devMode);
    std::int32_t SetDevModeA(const void* devMode);
    std::int32_t SetToDriver();
    // The current item records: the settings (set flags cleared; item 3 is 0 for a sheet source)
    // and the ranges (items 10 and 14 as positions; the change marks handed out are cleared).
    std::int32_t GetDataW(char16_t* alert, YotSettingsW* out);
    std::int32_t GetDataA(char* alert, YotSettingsA* out);
    std::int32_t GetRangeW(YotRangeW* out);
    std::int32_t GetRangeA(YotRangeA* out);
    // Applies the items marked in the record, all or nothing: a failure puts the records and the
    // DEVMODE back as they were.
    std::int32_t SetDataW(char16_t* alert, const YotSettingsW* in);
    std::int32_t SetDataA(char* alert, const YotSettingsA* in);
    // The driver's document properties over the current settings: result 1 when the user's
    // changes were taken over, 2 when nothing was.
    std::int32_t PrintDialog(std::int32_t* result);
    // YOT_GetString(W): the display text of a value of kind 1 source, 2 paper, 3 media, 4 quality
    // (a position of item 10's range), 7 colour mode; -1 the printer's current value. The
    // caller's buffer holds 256 characters.
    std::int32_t GetStringW(char16_t* text, std::int32_t kind, std::int32_t value);
    std::int32_t GetStringA(char* text, std::int32_t kind, std::int32_t value);
    // YOT_GetPrintingInfo(W): the page geometry and printing facts of the current settings
    // (YotPrintingInfo.cpp). A failed fill leaves the fields filled so far (the wide form: zero).
    std::int32_t GetPrintingInfoA(YotPrintingInfoA* out);
    std::int32_t GetPrintingInfoW(YotPrintingInfoW* out);
    // YOT_ExtendedCommand: commands 0 to 5 with their fixed records (YotExtendedCommands.cpp).
    std::int32_t ExtendedCommand(std::int32_t command, std::int32_t recordSize, void* record);
    // The preset exports (YotPresets.cpp), each a whole worker frame.
    std::int32_t PresetSpecifiesW(YOT_PRINTERTYPEW* out, const char16_t* name);
    std::int32_t PresetSpecifiesA(YOT_PRINTERTYPE* out, const char* name);
    // `count` in: nothing; out: the number of valid presets. A null filter reads every preset
    // without one (found then by preset id only).
    std::int32_t SelectPresetW(std::int32_t* count, const char16_t* path, YotPresetFilter* filter);
    std::int32_t SelectPresetA(std::int32_t* count, const char* path, YotPresetFilter* filter);
    std::int32_t GetPresetOfIndexA(YotPresetInfo* out, std::int32_t number);
    std::int32_t GetPresetOfIndexW(YotPresetInfoW* out, std::int32_t number);
    std::int32_t SetPresetOfIndex(std::int32_t number, std::int32_t orientation);
    std::int32_t GetPresetOfPresetIDA(YotPresetInfo* out, std::int32_t id);
    std::int32_t GetPresetOfPresetIDW(YotPresetInfoW* out, std::int32_t id);
    std::int32_t SetPresetOfPresetID(std::int32_t id, std::int32_t orientation);
    const YotPresetState* PresetState() const { return m_pPresetState.get(); }

    // The worker of an operation this instance does not offer: the frame's checks (version,
    // binding unless it is a binding), then 11.
    std::int32_t NotOffered(bool needsBinding) {
        return Worker(needsBinding, [] { return std::int32_t(YOTERROR_NOTSUPPORTED); });
    }

    // The custom function of the function tables (word 23); `userData` is the table's word 0.
    static std::int32_t YOT_API CustomFunction(std::int32_t functionId, std::int32_t subId, std::int32_t valueSize,
                                               void* value, std::int32_t outputSize, void* output, void* userData);

    // The function table's entries (YotFunctionTable.cpp): the instance is the table's word 0.
    // Item entries take the callers' table item numbers (MapTableItem).
    static std::int32_t MapTableItem(std::int32_t tableItem, bool itemEntry, bool duplexFeature);
    std::int32_t TableText(bool ansi, void** slot, std::int32_t kind, std::int32_t value);
    std::int32_t TableMediaProfiles(bool ansi, void** array, std::int32_t* count, std::int32_t kind, std::int32_t mediaId);
    std::int32_t TableAddUserPaper(bool ansi, const void* name, const std::int32_t* size, std::int32_t* code,
                                   std::int32_t option);
    std::int32_t TableDeleteUserPaper(std::int32_t code);
    std::int32_t TableColorManagementEx(std::int32_t kind, const void* slot);
    std::int32_t TableSetItem(std::int32_t tableItem, const void* slot);
    std::int32_t TableGetItem(bool ansi, std::int32_t tableItem, void* slot);
    std::int32_t TableGetRange(bool ansi, std::int32_t tableItem, void* header, void** entries);
    std::int32_t TableDialog(YotTableDialogRequest* request);

    // Extended item forms (YotExtendedForms.cpp).
    bool IsOfferedExtended(std::int32_t item) const { return m_ExtSlots.count(item) && m_ExtRanges.count(item); }
    bool UsesExtendedForm(std::int32_t item) const;
    bool HasBothForms(std::int32_t item) const;
    std::int32_t SetExtendedItem(std::int32_t item, const YotItem& slot);
    std::int32_t GetExtendedItem(std::int32_t item, YotItem& out);
    std::int32_t GetExtendedRange(std::int32_t item, YotRangeHeader& header, std::vector<YotRangeEntry>* entries);
    // One item set outside a settings record, in the form chosen; a failure puts everything back.
    std::int32_t SetSingleItem(std::int32_t item, const YotItem& slot, bool useExtended);

    // The saved settings state of printers with the duplex feature (YotSavedState.cpp).
    bool IsSavedStateActive();
    bool HasSavedState() const { return !m_SavedDevMode.empty() && m_pSavedSettings != nullptr; }
    std::int32_t SetDuplexMode(std::int32_t mode);
    std::int32_t SetDuplexOption(std::int32_t value);
    std::int32_t GetDuplexItem(std::int32_t item, std::int32_t& value);
    std::int32_t ExchangeStates();
    std::int32_t SetItemInSavedState(std::int32_t item, const YotItem& slot);
    const YotSettingsW* SavedSettings() const { return m_pSavedSettings.get(); }

    // State the tests and the other operations read.
    std::int32_t Version() const { return m_lVersion; }
    std::uint32_t RequestedExtensions() const { return m_dwExtRequested; }
    bool IsBound() const { return m_pBound != nullptr; }
    const YOT_PRINTERTYPEW& PrinterType() const { return m_PrinterType; }
    const std::u16string& PrinterName() const { return m_strPrinterName; }
    CDataWrapperForYot* Wrapper() { return m_pWrapper.get(); }
    YotFunctionTable& WideTable() { return m_WideTable; }
    YotFunctionTable& AnsiTable() { return m_AnsiTable; }
    std::uint32_t GrantedExtensions() const { return static_cast<std::uint32_t>(m_PrinterType.m_dwExtFunctions); }
    // How often the settings were written to the driver since the instance was made.
    int DriverWrites() const { return m_nDriverWrites; }

private:
    // The worker frame: version, then (unless binding) bound with a wrapper, then the work.
    template <class Work>
    std::int32_t Worker(bool needsBinding, Work&& work) {
        return YotWorker([&]() -> std::int32_t {
            if (!ValidYotVersion(m_lVersion)) return YOTERROR_VERSION;
            if (needsBinding && (!m_pBound || !m_pWrapper)) return YOTERROR_NOTREADY;
            return work();
        });
    }
    std::int32_t Bind(const std::u16string& name);
    bool NeedsNewBinding(const std::u16string& name);
    std::int32_t Initialise(const std::u16string& name);
    std::int32_t FillPrinterType();
    std::int32_t SetDevModeCore(bool ansi, const void* devMode, bool refresh, bool check, bool forceList);
    std::int32_t WriteToDriver();

    // The item engine (YotItemEngine.cpp): the current records kept true to the wrapper.
    enum class RefreshMode { Plain, AfterReread, DropMissing, DropMissingUnheld, FromDriver };
    struct RangeBlock {
        std::int32_t* header = nullptr;   // lChanged, lDataCount, lSubMask ...
        std::uint8_t* entries = nullptr;  // lValue, lEnable ... each `stride` bytes
        std::size_t stride = 0;
        int capacity = 0;
        std::int32_t& Value(int i) const { return *reinterpret_cast<std::int32_t*>(entries + stride * i); }
        std::int32_t& Enable(int i) const { return *reinterpret_cast<std::int32_t*>(entries + stride * i + 4); }
    };
    static bool IsRangedItem(std::int32_t item);
    RangeBlock RangeOf(YotRangeW& range, std::int32_t item);
    YotItem* SlotOf(YotSettingsW& settings, std::int32_t item);
    // The form an operation addresses: the extended maps when UsesExtendedForm, else the records.
    RangeBlock Range(std::int32_t item);
    YotItem* Slot(std::int32_t item);
    bool ExtendedOnly(std::int32_t item) const;
    std::vector<std::int32_t> ItemList(bool all) const;
    std::int32_t ListOfAll(std::int32_t item, std::vector<std::int32_t>& list);
    std::int32_t BuildExtendedRange(std::int32_t item);
    std::int32_t ApplyItemBothForms(std::int32_t item, const YotItem& slot);
    std::int32_t CheckTableItem(std::int32_t item) const;
    void ClearChangeMarks();
    void ReleaseTableData();
    // Saved state and wrappers made anew (YotSavedState.cpp).
    std::int32_t CreateWrapper(std::int32_t kind);
    std::int32_t ApplyInitialValues(std::int32_t kind);
    std::int32_t ResetToSaved();
    std::int32_t OpenSavedState();
    void DropSavedState();
    std::int32_t ApplySourceAfterMargins(std::int32_t source, std::int32_t margins, bool toSaved);
    std::int32_t CurrentDevMode(std::vector<std::uint8_t>& out);
    std::int32_t SetDevModeBytes(const std::vector<std::uint8_t>& devMode);
    std::int32_t ChoiceItem(std::int32_t item) const;
    bool Skipped(std::int32_t item) const;
    std::int32_t BuildRecordRange(std::int32_t item);
    std::int32_t BuildAllRanges();
    std::int32_t RefreshRange(std::int32_t item);
    std::int32_t RefreshRanges();
    // Item 2's lists rebuilt from the model and the user-settings file (only with user-defined
    // pages): its change mark set when any entry or user-paper size differs; with force, a current
    // paper no longer listed (or a user paper whose size changed) becomes the user-defined size
    // of the slot. 15 when the list was cut.
    std::int32_t RefreshPaperList(bool force);
    // Item 2: the code's entry is enabled and, for a user-definable size (0x800), size (height,
    // width) lies within the entry's limits.
    bool IsPaperSelectable(std::int32_t code, const std::int32_t size[2]);
    std::int32_t ReadDriverValue(std::int32_t item, std::int32_t& value, std::int32_t& sub);
    // The printer's default of an item (items 11 and 12: the model's default colour management);
    // -1 with code 0 when the item has none.
    std::int32_t ReadDriverDefault(std::int32_t item, std::int32_t& value);
    // Items 11 and 12: a value equal to the printer's default (a default of 4 counts as none)
    // is reported as 1.
    void DefaultAsOne(std::int32_t item, YotItem& slot);
    // Item 12 towards the printer: 8 as 4 and 9 as 6 while the mappings stand.
    std::int32_t Item12ToPrinter(std::int32_t value) const;
    std::int32_t KeepDefaultColourManagement();
    bool IsValueSelectable(std::int32_t item, std::int32_t value, bool asPosition);
    std::int32_t RefreshValue(std::int32_t item, RefreshMode mode);
    std::int32_t RefreshValues(RefreshMode mode);
    std::int32_t Refresh(RefreshMode mode);
    std::int32_t CodeToPosition(std::int32_t item, std::int32_t code, std::int32_t& position);
    bool IsRollSourceNow();
    std::int32_t GetDataCore(YotSettingsW& out);
    // Applying items (YotApplyItems.cpp).
    struct ExtRange {
        YotRangeHeader header{};
        std::vector<YotRangeEntry> entries;
    };
    struct Snapshot {
        YotSettingsW settings;
        std::unique_ptr<YotRangeW> range;
        std::map<std::int32_t, YotItem> slots;
        std::map<std::int32_t, ExtRange> ranges;
        std::vector<std::uint8_t> devMode;
    };
    std::int32_t TakeSnapshot(Snapshot& s);
    void RestoreSnapshot(const Snapshot& s);
    std::int32_t SetDataCore(const YotSettingsW& in);
    std::int32_t ApplyItem(std::int32_t item, const YotItem& caller);
    std::int32_t WriteDriverValue(std::int32_t item, std::int32_t value, std::int32_t sub);
    // Whether the paper is the user-defined size (256) and its attributes have bit 0x800.
    bool IsUserDefinablePaper(std::int32_t code);
    std::int32_t ResolveAll();
    // Writes the slots the caller keeps (lKeepFlag) again: writeOnly, as they are; else only the
    // values still selectable, marking a slot 2 that cannot be written or that the printer changed.
    std::int32_t ReapplyKeptValues(bool writeOnly);
    std::int32_t ItemText(std::int32_t kind, std::int32_t value, Text& text);
    std::int32_t FillPrintingInfo(YotPrintingInfoA& r);
    std::int32_t TakeOverDevMode(bool ansi, const std::uint8_t* record, std::int32_t recordSize, bool atStartPage);
    bool IsValueDifferent(std::int32_t item, const YotItem& slot);
    // Item 3's write: the paper code, then on a roll a length within item 3's limits as the
    // height of a user-defined size of the paper's width.
    std::int32_t WritePaperAndLength(std::int32_t code, std::int32_t length);
    // Item 3 holds a length while the current source is a roll: the printer's user-defined size
    // stands for item 2's paper cut to that length.
    bool RollLengthHeld();
    // A source whose flags have 0x2 (roll-paper options) and no class bit 0x100 or 0x200 gets
    // item 18 as 1, unless the caller has given the roll option (items 19 and 27).
    std::int32_t CheckRollOption(std::int32_t source);
    std::int32_t GetRangeCore(YotRangeW& out);

    // Presets (YotPresets.cpp).
    friend class YotPresetHost;
    template <class Work>
    std::int32_t PresetWorker(Work&& work);
    template <class Type, class Char>
    std::int32_t PresetSpecifies(Type* out, const Char* name);
    std::int32_t SelectPreset(std::int32_t& count, const std::u16string& path, const YotPresetFilter* filter,
                              std::int32_t mode);
    std::int32_t ApplyPreset(YotPresetEntry& preset, std::int32_t orientation, std::int32_t currentSource);
    std::int32_t ApplyPresetCopy(std::size_t index, std::int32_t orientation);
    bool IsListStale();
    bool HasDuplexFeature() const { return (m_PrinterType.lCapabilities & 0x02) != 0; }
    std::int32_t PresetItemValue(std::int32_t item) { return SlotOf(m_Settings, item)->lValue; }
    bool Offers(std::int32_t item, std::int32_t value) { return IsValueSelectable(item, value, false); }
    bool OffersAny(std::int32_t item);
    std::int32_t SourceAttributes(std::int32_t binId);
    bool IsRollAttributes(std::int32_t attributes) const { return (attributes & (0x4 | 0x8)) != 0; }
    std::int32_t SetPresetItem(YotPresetEntry& preset, std::int32_t item, std::int32_t value);
    std::int32_t ApplyPresetRecord(YotPresetEntry& preset, const YotSettingsA& record);
    std::int32_t ApplySourceOption(YotPresetEntry& preset, bool& taken);
    std::int32_t ApplyDuplexSourceOption(YotPresetEntry& preset, YotSettingsA& record);
    std::int32_t ApplyPriority(YotPresetEntry& preset);
    bool PresetAllowsSource(std::int32_t source, const YotPresetEntry& preset);
    bool SourceFitsPreset(std::int32_t source, const YotPresetEntry& preset);
    void ChooseBestPreset(YotPresetState& state);
    std::int32_t FindPresetById(std::int32_t id, std::size_t& index);
    std::int32_t EnsurePresetList();
    std::int32_t ReadDuplexItem(std::int32_t item);

    IYotHost& m_host;
    std::int32_t m_lVersion;
    std::uint32_t m_dwExtRequested;
    std::int32_t m_bWideBinding = 0;
    YotInstance* m_pBound = nullptr;
    std::unique_ptr<CDataWrapperForYot> m_pWrapper;
    PrinterHandle m_hPrinter = nullptr;
    std::uint32_t m_dwModelIdentity = 0;
    std::u16string m_strRequestedName;
    std::u16string m_strPrinterName;
    YOT_PRINTERTYPEW m_PrinterType{};
    std::int32_t m_bResetDefaults = 0;
    // Item 12's list completed with 8 (for 4) and 9 (for 6) at binding: 8 and 9 then stand for 4
    // and 6 towards the printer.
    std::int32_t m_bMap4To8 = 0;
    std::int32_t m_bMap6To9 = 0;
    YotSettingsW m_Settings{};
    YotRangeW m_Range{};
    bool m_bKeepChangeMarks = false;
    YotFunctionTable m_WideTable{};
    YotFunctionTable m_AnsiTable{};
    std::unique_ptr<YotPresetState> m_pPresetState;
    bool m_bPresetApplying = false;

    // Extended forms: item -> slot, item -> range (complete lists, no capacities).
    std::map<std::int32_t, YotItem> m_ExtSlots;
    std::map<std::int32_t, ExtRange> m_ExtRanges;
    bool m_bUseExtended = false;
    bool m_bTableItemSet = false;
    bool m_bRollOptionGiven = false;
    // The saved settings state (a wide DEVMODE, a settings record, the extended slots).
    std::vector<std::uint8_t> m_SavedDevMode;
    std::unique_ptr<YotSettingsW> m_pSavedSettings;
    std::map<std::int32_t, YotItem> m_SavedExtSlots;
    bool m_bCommitting = false;
    int m_nDriverWrites = 0;
    // What the function table has handed out: six text slots per form, the media profiles, the
    // range entries per table item and form.
    struct TextSlot {
        std::vector<std::uint8_t> text;
        std::uint8_t record[1040] = {};
    };
    TextSlot m_TextSlots[2][6];
    std::vector<std::vector<std::uint8_t>> m_ProfileTexts;
    std::vector<std::uint8_t> m_ProfileArray;
    std::int32_t m_nProfiles = 0;
    std::map<std::int32_t, std::vector<std::uint8_t>> m_TableRanges[2];
};

// The items of a settings record in the order they are applied.
extern const std::int32_t kYotApplyOrder[18];

// Milliseconds between the tries to open a printer, and the number of tries.
inline constexpr std::uint32_t kYotOpenRetryMs = 200;
inline constexpr int kYotOpenTries = 3;

}  // namespace kv::driverui
