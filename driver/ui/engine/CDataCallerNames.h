// The names by which the entry points, the property sheets, the job-parameter builder and the
// print-ticket provider call operations of the settings object that the engine already has under
// its own name. Each is a forwarder and nothing else: the engine's operation (named in the
// comment) holds the behaviour, and a caller may use either name. The three of the print mode's
// strategy add the change mark (wFavoriteState 5) their callers rely on.
//
// CData takes these as a base (CDataCallerNames<CData>), so CData.h keeps only the engine's own
// operations; the bodies are instantiated with CData complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::driverui {

// The request of a selection check (CData::CheckSelection): eleven 16-bit words in this order.
// A word whose flag is clear is taken from the current settings.
struct SelectionRequest {
    std::uint16_t flags;          // 0x1 mode entry, 0x2 test the favourite, 0x10 media type, 0x20 media,
                                  // 0x40 source, 0x80 printed paper code, 0x100 document paper code
    std::uint16_t modeEntry;
    std::uint16_t favorite;
    std::uint16_t reserved3;
    std::uint16_t documentPaper;  // paper code (dmPaperSize)
    std::uint16_t reserved5;
    std::uint16_t printedPaper;   // paper code of the printed paper (wPaperCode)
    std::uint16_t reserved7;
    std::uint16_t mediaType;      // media-type index
    std::uint16_t media;          // media (mode record) index
    std::uint16_t source;         // source index
};
static_assert(sizeof(SelectionRequest) == 22, "eleven 16-bit words");

// Flags of a SelectionRequest and the conflict bits of the answer.
inline constexpr std::uint16_t kRequestSource = 0x40;
inline constexpr std::uint16_t kRequestPrintedPaper = 0x80;
inline constexpr std::uint16_t kRequestDocumentPaper = 0x100;
inline constexpr std::uint32_t kConflictMedia = 0x10;          // the media type is not accepted
inline constexpr std::uint32_t kConflictQuality = 0x20;        // the media / quality record is not
inline constexpr std::uint32_t kConflictPrintedPaper = 0x40;   // the printed paper is not available
inline constexpr std::uint32_t kConflictDocumentPaper = 0x80;  // the document paper is not available

template <class Data>
class CDataCallerNames {
public:
    // Construction finished and a DEVMODE is held (IsInitialized).
    int IsReady() const { return Self().IsInitialized() && Self().GetDevModeBlock() != nullptr; }

    // Sources and papers -------------------------------------------------------------------------
    // Conflict bits of the request against the current settings (CheckSelection).
    std::uint32_t GetConflicts(const SelectionRequest& request) {
        return Self().CheckSelection(reinterpret_cast<const std::uint16_t*>(&request));
    }
    // The two sources are of the same feed kind (AreSourcesCompatible).
    int IsSameSourceKind(std::uint16_t a, std::uint16_t b) { return Self().AreSourcesCompatible(a, b); }

    // The paper id at a position of the paper list, model papers first (GetPaperCodeByIndex), and
    // the id of the current paper (wPaperIndex).
    int GetPaperIdAtListPosition(int position) { return Self().GetPaperCodeByIndex(position); }
    int GetCurrentPaperId() { return Self().GetPaperCodeByIndex(Self().GetPaperIndex()); }

    // Duplex -------------------------------------------------------------------------------------
    // Method 0 one-sided, 1 two-sided for the binding edge, 2 the same with the automatic form,
    // 3 manual (SetDuplexType).
    void SelectDuplexMethod(int method) { Self().SetDuplexType(method); }
    // Method 1..3 offered by the model (TestModelFeature); HasDuplexKind is the sheets' name.
    int IsDuplexMethodSupported(int method) { return Self().TestModelFeature(method); }
    int HasDuplexKind(int kind) { return Self().TestModelFeature(kind); }
    // The optional duplex unit of driver registry item 265 (GetDuplexUnitInfo).
    int GetDuplexUnitState() { return Self().GetDuplexUnitInfo(); }
    // Printer information through the status-monitor module: the utility command line of `type`
    // (BuildUtilityCommandLine; type 5 builds nothing and answers 4 for a monitor of kind 2, which
    // reports the duplex unit), `flag` a job id (0: none).
    std::int16_t QueryPrinterInfo(char16_t* buffer, std::size_t capacity, std::uint16_t type, std::uint32_t flag) {
        return Self().BuildUtilityCommandLine(buffer, capacity, type, flag ? &flag : nullptr);
    }

    // Setting items and colour management ----------------------------------------------------------
    // The colour-management mode wColorManagement (1 ICM).
    int GetColorManagementMode() const { return Self().GetColorManagement(); }
    // A setting item with its dependent validation (SetSettingItem); item 7 is the
    // colour-management mode.
    void SetItem(std::uint16_t item, std::int16_t value) { Self().SetSettingItem(item, value); }
    // Driver colour management: ICM mode 0 and dmICMMethod 3, 1 under the ICM override
    // (ClearIcmMode).
    void SetIcmMethodDriver() { Self().ClearIcmMode(); }
    // System colour management with its profile and colour items (SelectHostIcm); the answer is
    // 1 when it was already selected.
    int SetIcmMethodSystem(int withDescriptions) { return Self().SelectHostIcm(withDescriptions); }

    // The print mode's strategy and the favourite state --------------------------------------------
    // The settings were changed by hand: wFavoriteState := 5 (SetFavoriteChanged).
    void MarkSettingsEdited() { Self().SetFavoriteChanged(); }
    // wQualityMode, the strategy of the media / quality resolution, through its setter (which
    // re-selects the mode entry for the current colour); a new value also marks the settings as
    // changed.
    void SetDword140AndMark(std::uint16_t value) {
        if (Self().GetQualityMode() == value) return;
        Self().SetQualityMode(value);
        Self().SetFavoriteChanged();
    }
    // The mode selection is the pair (wQualityMode, wModeWord330): selection 0 is (1, 0), the mode
    // entries chosen by quality level with no level; selection 1 or 2 is (2, selection - 1), the
    // entries of the third group. wQualityMode goes through its setter; a change marks the settings
    // as changed. Other selections change nothing.
    void SetModeSelection(int selection) {
        if (selection < 0 || selection > 2) return;
        const std::uint16_t strategy = selection == 0 ? 1 : 2;
        const auto level = static_cast<std::int16_t>(selection == 0 ? 0 : selection - 1);
        const bool changed = Self().GetQualityMode() != strategy || Self().GetModeWord330() != level;
        Self().SetQualityMode(strategy);
        Self().SetModeWord330(level);
        if (changed) Self().SetFavoriteChanged();
    }
    // The first part of the mode selection: wQualityMode (2 for the third group's entries).
    std::uint32_t GetModeSelector() const { return Self().GetQualityMode(); }
    // The settings' auxiliary option word dwOptionFlags288 (bit 0x4 source class 16, bit 0x8 model
    // capability word A bit 0x80; bit 0x1 is carried as this driver's DEVMODE holds it).
    std::uint32_t GetAuxFlags() const { return Self().GetBitsWord(Data::Bits::OptionFlags288); }

    // Page geometry and layout ---------------------------------------------------------------------
    // The trim index (expansion amount) of roll paper: wTrimMode.
    int GetTrimIndex() const { return Self().GetTrimMode(); }
    // The signed page-layout value wLayout (GetLayout): 1 normal, 2 and 3 pages per sheet, below 0
    // posters.
    int GetLayoutMode() const { return Self().GetLayout(); }
    // Bits of dwStateFlags468: 0x8 no left and right margins, 0x1 no top and bottom margins.
    int HasRollFlag(std::uint32_t mask) const { return Self().TestBits(Data::Bits::State468, mask); }
    int TestMarginFlags(std::uint32_t mask) const { return HasRollFlag(mask); }
    // Bits of dwStateFlags456 (flag word A).
    int TestFlagsA(std::uint32_t mask) const { return Self().TestBits(Data::Bits::State456, mask); }
    // Exactly one of bits 2048 and 256 of dwStateFlags456 (IsStateFlag2048XorFlag256).
    int IsRotated180() const { return Self().IsStateFlag2048XorFlag256(); }
    int IsOutputRotated() const { return IsRotated180(); }
    // The stored page geometry in dots: print margins rcArea816 and margin extensions rcArea832
    // (left, top, right, bottom). The paper extent szArea808 is GetPageArea(size, rect, 1).
    void GetPrintMargins(std::int32_t margins[4]) const { CopyArea(816, margins); }
    void GetMarginExtension(std::int32_t margins[4]) const { CopyArea(832, margins); }

    // The print-ticket provider's names ----------------------------------------------------------
    // The model flag word the provider tests (capability word E: 0x800 no monochrome output,
    // 0x8000 advanced black-and-white, 0x4000 duplex follow-ups).
    int TestModelFlags(std::uint32_t mask) { return Self().TestModelCapsE(mask); }
    int HasModelFlag(std::uint32_t mask) { return Self().TestModelCapsE(mask); }
    int TestSourceFlags(std::uint16_t source, std::uint32_t mask) { return Self().TestSourceCaps(source, mask); }
    // The attribute word of a model media type (0x10000 not borderless in monochrome, 0x80 not
    // in monochrome) and of a media-mode record (0x80 not offered), the colour word of a record.
    int TestMediaFlags(std::uint16_t media, std::uint32_t mask) { return Self().TestMediaFlags08(media, mask); }
    int TestMediaModeFlags(std::uint16_t record, std::uint32_t mask) { return Self().HasMediaFlag(record, mask); }
    int TestMediaModeColor(std::uint16_t record, std::uint32_t mask) { return Self().TestQualityColorModes(record, mask); }
    std::uint16_t GetMediaModeCount() { return Self().MediaRecordCount(); }
    // The media-mode record of the current media id and mode word, and the records of its media
    // serving the three colour sub-blocks (0x38, 0x98, 0xF8).
    std::uint16_t GetCurrentMediaModeIndex() { return Self().GetCurrentMediaIndex(); }
    std::uint16_t GetMediaModeIndex1(std::uint16_t r) { return Self().GetMediaIndexForColor1(r); }
    std::uint16_t GetMediaModeIndex2(std::uint16_t r) { return Self().GetMediaIndexForColor0(r); }
    std::uint16_t GetMediaModeIndex3(std::uint16_t r) { return Self().GetMediaIndexForColor2(r); }
    std::uint16_t FindMediaModeIndex(std::uint32_t mediaId, int modeWord) { return Self().FindMediaModeRecord(mediaId, modeWord); }
    // The media index of a media id, 0 when there is none.
    std::uint16_t FindMediaIndex(std::uint32_t mediaId) {
        const int i = Self().FindMediaById(mediaId);
        return static_cast<std::uint16_t>(i < 0 ? 0 : i);
    }
    int GetColorAdjustMode() const { return Self().GetColorManagement(); }
    std::uint32_t GetDevModeFields() const { return Self().GetFields(); }
    // Bit 0x4000 of the flag word: the ICM override.
    int TestFeedFlags(std::uint32_t mask) const { return Self().TestBits(Data::Bits::State456, mask); }
    // Duplex: the status-flag word is dwBindingFlags (0x1 booklet, 0x4 / 0x20 automatic methods,
    // 0x10 metric gutter, 0x80 duplex on).
    int TestStatusFlags(std::uint32_t mask) const { return Self().TestBits(Data::Bits::BindingFlags, mask); }
    void SetStatusFlags(std::uint32_t mask, int on) { Self().SetBits(Data::Bits::BindingFlags, mask, on); }
    int IsDuplexMethod2Or3() const { return Self().IsAutoDuplexOn(); }
    int IsSourceDuplexModeAllowed(std::uint16_t source, int mode) { return Self().SourceAllowsDuplexKind(source, mode); }
    int IsDuplexModeAllowed(int mode) { return Self().CurrentAllowsDuplexKind(mode); }
    int IsSquarePaperCode(int code) { return Self().IsSquarePaper(code); }
    int GetPaperSizeCode() const { return Self().GetPaperCodeField(); }
    int TestPaperFlags(std::uint16_t paper, std::uint32_t mask) { return Self().HasPaperCapability(paper, mask); }
    int TestUserPaperFlags(std::uint16_t user, std::uint32_t mask) { return Self().TestUserPaperFlags14(user, mask); }
    void RefreshDerivedSettings() {
        Self().UpdateResolution();
        Self().UpdatePageLayoutAndScale();
    }
    // Binding: position = wBindingEdge, gutter = wBindingMargin (0.1 mm with status flag 0x10,
    // else 0.01 inch), clamped to the range of its unit.
    void SetBindLeft() { Self().SetBindingEdge0(); }
    void SetBindRight() { Self().SetBindingEdge1(); }
    void SetBindTop() { Self().SetBindingEdge2(); }
    int IsBindRight() const { return Self().IsBindingEdge1(); }
    int IsBindTop() const { return Self().IsBindingEdge2(); }
    int IsGutterMetric() const { return Self().IsBindingMarginMetric(); }
    std::uint16_t GetBindingGutter() const { return Self().GetBindingMarginField(); }
    void SetBindingGutter(std::uint16_t gutter) { Self().SetBindingMargin(gutter); }
    // The value a duplex change re-clamps (the customisation export's ClampQualityValue, after
    // the duplex dependencies and the derived settings, as the ticket's duplex keyword re-clamps
    // its gutter): the binding margin wBindingMargin, stored clamped into the binding-margin range
    // that the duplex settings now allow (SetBindingMargin). Callers pass the current margin.
    void ClampQualityValue(std::uint16_t value) { Self().SetBindingMargin(value); }
    std::uint16_t* GetBindingGutterRange(std::uint16_t range[2], int metric) {
        Self().GetDuplexMarginRange(range, metric == 1 ? 1 : 2);
        return range;
    }
    // Gutter in 0.1 mm stored in 0.01 inch: (g × 100 + 127) / 254, the inch unit kept.
    std::int16_t SetBindingGutterAsInch(std::int32_t gutter) {
        SetStatusFlags(0x10, 0);
        const std::int32_t inch = (gutter * 100 + 127) / 254;
        Self().SetBindingMargin(static_cast<std::uint16_t>(inch < 0 ? 0 : inch > 0xFFFF ? 0xFFFF : inch));
        return static_cast<std::int16_t>(inch);
    }
    // The media id of a DEVMODE media type: the type itself when it is a model or custom media
    // id of the media list; 0 when the list lacks it.
    int MapMediaTypeToId(std::uint32_t type, std::uint32_t* id) {
        if (!id || !Self().IsMediaListId(type)) return 0;
        *id = type;
        return 1;
    }
    // Papers and sources of the media keywords.
    // The print-mode flag word the media keywords test: dwPaperFlags888 (0x1 the printed paper's
    // availability bit applies; 0x2 and 0x8 fit and scale the page to the printed paper).
    std::uint32_t GetPrintModeFlags() const { return Self().GetBitsWord(Data::Bits::PaperFlags888); }
    int TestPaperAvailability(std::uint16_t paper, std::uint32_t mask) { return Self().IsPaperUsable(paper, mask); }
    // The size class of a model paper (1 metric, 2 inch).
    int IsPaperUnitClass(std::uint16_t paper, std::uint32_t cls) {
        std::uint32_t v = 0;
        return Self().GetPaperClass(paper, &v) && (v & cls & 0x3u) != 0;
    }
    int IsOutsideUSAndCanada() { return Self().IsOutsideNorthAmerica(); }
    void SelectPaperCode(int code) { Self().SetPaperSize(static_cast<std::int16_t>(code)); }
    void SelectPaperIndex(int index) { Self().SetPaperIndex(index); }
    void SelectSource(int index, int flag) { Self().SetSourceIndex(index, flag); }
    // N-up: the direction word wLayoutWord874 (low four bits 0 to 3).
    std::uint16_t GetLayoutDirection() const { return Self().GetLayoutWord874(); }
    void SetLayoutDirection(std::uint16_t v) { Self().SetLayoutWord874(v); }

    // The property sheets' names -----------------------------------------------------------------
    // The paper list: its position is wPaperIndex (model papers, then user-defined ones).
    int GetPaperListPosition() const { return Self().GetPaperIndex(); }
    void SetPaperListPosition(int position) { Self().SetPaperIndex(position); }
    // The model paper / user-defined paper of a code for the current source (kind: the
    // availability bits asked for), FindPaperForCurrentSource / FindUserPaperForCurrentSource.
    int FindModelPaperEntry(int kind, int code, std::uint16_t* index) { return Self().FindPaperForCurrentSource(kind, code, index); }
    int FindUserPaperEntry(int kind, int code, std::uint16_t* index) {
        return Self().FindUserPaperForCurrentSource(kind, code, index);
    }
    // The conflict bits of a selection request (CheckSelection).
    std::uint32_t CheckSourceConflicts(const SelectionRequest& request) { return GetConflicts(request); }
    // Selects a source with its source chain when it differs (SetSourceIndex).
    void SelectPaperSource(int index, int onChange) { Self().SetSourceIndex(index, onChange); }
    // The user's measurement system (1 metric, 2 U.S.), outside the United States and Canada, and
    // a model paper of size class 1 (metric) or 2 (inch).
    int GetLocaleMeasure() { return Self().GetMeasurementSystem(); }
    int IsOutsideLetterRegion() { return Self().IsOutsideNorthAmerica(); }
    int IsPaperOfKind(std::uint16_t paper, std::uint32_t kind) { return IsPaperUnitClass(paper, kind); }
    // Papers and media that print two-sided in the current duplex kind (PaperAllowsDuplexKind,
    // UserPaperAllowsDuplexKind and MediaAllowsDuplexKind with GetDuplexKind); the media by its
    // index in the media list.
    int IsModelPaperDuplexCapable(std::uint16_t paper) { return Self().PaperAllowsDuplexKind(paper, Self().GetDuplexKind()); }
    int IsUserPaperDuplexCapable(std::uint16_t user) { return Self().UserPaperAllowsDuplexKind(user, Self().GetDuplexKind()); }
    int IsMediaDuplexCapable(std::uint16_t media) { return Self().MediaAllowsDuplexKind(media, Self().GetDuplexKind()); }
    // The media of a media-list index may be fed from the source of that id (MediaListAllowsSource).
    int IsMediaAvailableForSource(std::uint16_t media, int sourceId) { return Self().MediaListAllowsSource(media, sourceId); }
    // The media-list index of the current media (GetCurrentMediaTypeIndex).
    std::uint16_t GetMediaEntryIndex() { return Self().GetCurrentMediaTypeIndex(); }
    // The colour-control mode the serving media record gives for the colour mode and the
    // colour-management mode (GetDefaultColorMode: 3 without colour adjustment), and setting item
    // 12 made that mode (ApplyDefaultColorMode).
    std::uint16_t GetEffectiveColorControlMode() { return Self().GetDefaultColorMode(); }
    void ResolveMediaDependentMode() { Self().ApplyDefaultColorMode(); }
    // The printed (physical) paper: wPaperCode through its paper chain (SetPaperCode), marked as
    // changed by hand; the fit and scale word dwPaperFlags888 through its chain (SetPaperFlags: 2
    // fit, 8 scale, other values neither).
    void SetPhysicalPaperId(int code) {
        Self().SetPaperCode(static_cast<std::uint16_t>(code));
        Self().SetFavoriteChanged();
    }
    void SetPaperFeedType(int type) { Self().SetPaperFlags(type); }
    // Flag words: C is dwBindingFlags (896), E dwBidiFlags (292; bit 0x10000 the automatic UI
    // language), F dwPaperFlags888.
    std::uint32_t GetFlagsC() const { return Self().GetBitsWord(Data::Bits::BindingFlags); }
    void SetFlagsC(std::uint32_t mask, int on) { Self().SetBits(Data::Bits::BindingFlags, mask, on); }
    int TestFlagsC(std::uint32_t mask) const { return Self().TestBits(Data::Bits::BindingFlags, mask); }
    int TestFlagsE(std::uint32_t mask) const { return Self().TestBits(Data::Bits::BidiFlags, mask); }
    void SetFlagsE(std::uint32_t mask, int on) { Self().SetBits(Data::Bits::BidiFlags, mask, on); }
    std::uint32_t GetFlagsF() const { return Self().GetBitsWord(Data::Bits::PaperFlags888); }
    int TestFlagsF(std::uint32_t mask) const { return Self().TestBits(Data::Bits::PaperFlags888, mask); }
    // The paper-dependent value the paper list keeps in range after a paper change: the binding
    // margin wBindingMargin, its range {minimum, maximum} in the settings' unit for the current
    // paper and binding (GetDuplexMarginRangeForUnit), stored clamped (SetBindingMargin).
    std::uint16_t GetRangedValue() const { return Self().GetBindingMarginField(); }
    void GetPaperDependentRange(std::uint16_t range[2]) { Self().GetDuplexMarginRangeForUnit(range); }
    void SetRangedValue(std::uint16_t value) { Self().SetBindingMargin(value); }
    // The UI language of the settings (wUiLanguage).
    std::uint16_t GetLanguageId() const { return Self().GetUiLanguage(); }
    // The expansion amount of borderless printing (wTrimMode): stored as given; the printed
    // paper's default (GetPaperDefaultTrimMode) and its reset to it (ApplyDefaultTrimMode).
    void SetTrimIndex(int amount) { Self().SetTrimModeField(static_cast<std::uint16_t>(amount)); }
    int GetDefaultTrimIndex() { return Self().GetPaperDefaultTrimMode(); }
    void ResetTrimIndex() { Self().ApplyDefaultTrimMode(); }
    // The full path of the module a driver-information key names (ReadDriverInfoKeyPath), into
    // a buffer of `chars` characters; 0 (and an empty buffer) when the key names none or the path
    // does not fit, which is never cut.
    int GetDriverInfoKeyPath(std::uint16_t key, char16_t* buffer, std::size_t chars) {
        if (!buffer || chars == 0) return 0;
        buffer[0] = 0;
        std::u16string path;
        if (!Self().ReadDriverInfoKeyPath(key, path) || path.size() >= chars) return 0;
        for (std::size_t i = 0; i <= path.size(); ++i) buffer[i] = i < path.size() ? path[i] : u'\0';
        return 1;
    }

private:
    Data& Self() { return static_cast<Data&>(*this); }
    const Data& Self() const { return static_cast<const Data&>(*this); }
    void CopyArea(std::size_t offset, std::int32_t out[4]) const {
        const std::int32_t* v = Self().GetArea(offset);
        for (int i = 0; i < 4; ++i) out[i] = v ? v[i] : 0;
    }
};

}  // namespace kv::driverui
