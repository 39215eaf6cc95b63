// CDevMode: the accessors of the driver's private DEVMODE (PrivateDevMode.h), the first base of
// the settings object CData. One small operation per field and kind, reading or writing the block
// in place; both view pointers always designate the same 1016-byte block.
//
// Setters store the value unchanged except where the DEVMODE's rules say otherwise: orientation,
// colour and collate accept only their values, copies are clamped to 1..9999, duplex stores 1
// for a value it does not know; the resolution and user-paper pairs write only usable halves; a
// few words are written only when they change. Repairs of values the model does not offer belong
// to the item setters of CData, not here.
#pragma once

#include <cstdint>
#include <cstring>

#include "driver/ui/common/SafeString.h"
#include "driver/ui/engine/PrivateDevMode.h"

namespace kv::driverui {


// Both view pointers name one block: Pub() reaches the public DEVMODE fields and Priv() the
// private ones behind them. No inline accessor tests the pointers, so a block must be in place
// before any field is read or written; only the pointer getter, HasSavedDevMode and the pure
// pointer casts work without one. The virtual setters let a derived class add its own rules to a
// field while the plain ones go straight to the block.
class CDevMode {
public:
    // A view of block (may be null until a block is set or allocated).
    explicit CDevMode(DriverDevMode* block = nullptr) : m_pDevModePublic(block), m_pDevModePrivate(block) {}
    // Virtual because the class is used as a base with virtual setters: deleting a derived object
    // through a CDevMode pointer must run the derived destructor too.
    virtual ~CDevMode();
    // A member-wise copy would leave two objects holding the same raw block and saved-block
    // pointers, so copying is ruled out.
    CDevMode(const CDevMode&) = delete;
    CDevMode& operator=(const CDevMode&) = delete;

    // Block management ---------------------------------------------------------------------------
    DriverDevMode* GetDevModeBlock() const { return m_pDevModePrivate; }
    int AllocDevModeBlock();
    void FreeDevModeBlock();
    int PushDevMode(const DriverDevMode* devMode);
    int PopDevMode(DriverDevMode* out);
    bool HasSavedDevMode() const { return m_pSavedDevMode != nullptr; }
    // Overwrites the whole existing block, public and private, and leaves the pointers as they
    // are. The source must supply kDevModeSize readable bytes and must not overlap the block,
    // since this is a plain memcpy with no validation of versions or sizes.
    void SetDevModeBlock(const void* source) { std::memcpy(m_pDevModePrivate, source, kDevModeSize); }
    // Replaces only the first kDmPublicSize bytes, so the private settings behind them survive.
    // The version, size and extra-size fields lie in that range and are overwritten as well.
    void CopyPublicDevMode(const void* source) { std::memcpy(m_pDevModePublic, source, kDmPublicSize); }

    // Public fields ------------------------------------------------------------------------------
    std::uint16_t GetSpecVersion() const { return Pub().dmSpecVersion; }
    // IsOwnDevModeBytes compares a block's version with a constant, so a block that carries
    // another value here is not recognised as this driver's own.
    void SetSpecVersion(std::uint16_t v) { Pub().dmSpecVersion = v; }
    std::uint16_t GetDriverVersion() const { return Pub().dmDriverVersion; }
    void SetDriverVersion(std::uint16_t v) { Pub().dmDriverVersion = v; }
    std::uint16_t GetSize() const { return Pub().dmSize; }
    // The own-block test needs an incoming dmSize that equals both this field and kDmPublicSize.
    // If this field holds any other number, no incoming block can pass the test and private
    // settings are no longer taken over.
    void SetSize(std::uint16_t v) { Pub().dmSize = v; }
    std::uint16_t GetDriverExtra() const { return Pub().dmDriverExtra; }
    // Follows the same rule as dmSize: the own-block test compares it with kDmDriverExtra. It is
    // also the second term of the sum that limits how many bytes of a block may be read.
    void SetDriverExtra(std::uint16_t v) { Pub().dmDriverExtra = v; }
    std::uint32_t GetFields() const { return Pub().dmFields; }
    // Replaces the whole mask, so a caller adding one bit has to merge it with GetFields() first.
    // The inline field setters here do not touch dmFields; marking a field as present is a
    // separate step.
    void SetFields(std::uint32_t v) { Pub().dmFields = v; }
    std::int16_t GetOrientation() const { return Pub().dmOrientation; }
    // 1 is portrait and 2 landscape in the DEVMODE. Any other value leaves the old orientation in
    // place and gives the caller no sign of it.
    void SetOrientation(std::int16_t v) { if (v == 1 || v == 2) Pub().dmOrientation = v; }
    std::int16_t GetPaperSize() const { return Pub().dmPaperSize; }
    // Writes the public paper number only. The private paper code and paper index are separate
    // words that do not follow, so a caller changing the paper has to keep them in step.
    void SetPaperSizeField(std::int16_t v) { Pub().dmPaperSize = v; }
    std::int16_t GetPaperLength() const { return Pub().dmPaperLength; }
    // The DEVMODE counts paper length and width in tenths of a millimetre, so A4 is 2970 by 2100.
    // The signed 16-bit field ends at 32767, which is about 3.27 metres.
    void SetPaperLength(std::int16_t v) { Pub().dmPaperLength = v; }
    std::int16_t GetPaperWidth() const { return Pub().dmPaperWidth; }
    void SetPaperWidth(std::int16_t v) { Pub().dmPaperWidth = v; }
    std::int16_t GetScale() const { return Pub().dmScale; }
    // This is the public dmScale; the private wScale behind SetScalePercent is stored apart, and
    // neither setter updates the other.
    void SetScale(std::int16_t v) { Pub().dmScale = v; }
    std::int16_t GetCopies() const { return Pub().dmCopies; }
    // The parameter is an int so that the clamp runs before the narrowing cast: 40000 becomes
    // 9999, whereas casting first would turn it into -25536. Zero and negative counts become 1.
    void SetCopies(int v) { Pub().dmCopies = static_cast<std::int16_t>(v < 1 ? 1 : v > 9999 ? 9999 : v); }
    std::int16_t GetDefaultSource() const { return Pub().dmDefaultSource; }
    void SetDefaultSourceField(std::int16_t v) { Pub().dmDefaultSource = v; }
    std::int16_t GetPrintQuality() const { return Pub().dmPrintQuality; }
    // The field is signed because the DEVMODE uses negative numbers for the predefined qualities
    // and positive ones for dots per inch; code that reads it must keep the sign.
    void SetPrintQuality(std::int16_t v) { Pub().dmPrintQuality = v; }
    std::int16_t GetColor() const { return Pub().dmColor; }
    // Takes the public values, 1 for monochrome and 2 for colour, not the private colour mode.
    // Passing private mode 0 directly would be ignored; DmColorOf turns it into 1 first.
    void SetColorField(std::int16_t v) { if (v == 1 || v == 2) Pub().dmColor = v; }
    std::int16_t GetDuplex() const { return Pub().dmDuplex; }
    // The DEVMODE's own duplex setter: 1, 2 and 3, 1 for anything else (CData adds its rules).
    virtual void SetDuplex(int v) { Pub().dmDuplex = static_cast<std::int16_t>(v >= 1 && v <= 3 ? v : 1); }
    std::int16_t GetYResolution() const { return Pub().dmYResolution; }
    // Sets the public vertical resolution alone; the private pair written by SetResolution is not
    // changed.
    void SetYResolution(std::int16_t v) { Pub().dmYResolution = v; }
    std::int16_t GetTTOption() const { return Pub().dmTTOption; }
    void SetTTOption(std::int16_t v) { Pub().dmTTOption = v; }
    std::int16_t GetCollate() const { return Pub().dmCollate; }
    // 0 and 1 are the two collate values; anything else keeps the stored one.
    void SetCollateField(std::int16_t v) { if (v == 0 || v == 1) Pub().dmCollate = v; }
    std::uint32_t GetIcmMethod() const { return Pub().dmICMMethod; }
    // Virtual like SetDuplex, so a call through a CDevMode reference reaches a derived class's
    // version. The base version stores the value without checking it.
    virtual void SetIcmMethod(std::uint32_t v) { Pub().dmICMMethod = v; }
    std::uint32_t GetIcmIntent() const { return Pub().dmICMIntent; }
    void SetIcmIntent(std::uint32_t v) { Pub().dmICMIntent = v; }
    std::uint32_t GetMediaType() const { return Pub().dmMediaType; }
    void SetMediaType(std::uint32_t v) { Pub().dmMediaType = v; }
    std::uint32_t GetDitherType() const { return Pub().dmDitherType; }
    void SetDitherType(std::uint32_t v) { Pub().dmDitherType = v; }
    // dmLogPixels .. dmDisplayFrequency, all zero in the driver's settings.
    void ClearDisplayFields();
    // The pointer leads into the block itself: it shows later changes to the name and must not be
    // used after the block is freed or replaced. CopyFormName gives the caller a text of its own.
    const char16_t* GetFormName() const { return Pub().dmFormName; }
    // The capacity passed on is that of the destination field, counted in characters, so the
    // length of the caller's text cannot widen the write.
    void SetFormName(const char16_t* text) { SafeStrCopyU16(Pub().dmFormName, kFormNameChars, text); }
    void CopyFormName(char16_t* out, std::size_t capacity) const { SafeStrCopyU16(out, capacity, Pub().dmFormName); }
    void SetDeviceName(const char16_t* text) { SafeStrCopyU16(Pub().dmDeviceName, kDriverNameChars, text); }
    void CopyDeviceName(char16_t* out, std::size_t capacity) const { SafeStrCopyU16(out, capacity, Pub().dmDeviceName); }

    // Private fields -----------------------------------------------------------------------------
    const char16_t* GetDriverName() const { return Priv().szDriverName; }
    // IsOwnDevModeBytes compares this name character by character, with case, against the current
    // block's. Changing it here therefore changes which incoming blocks count as the driver's own.
    void SetDriverName(const char16_t* text) { SafeStrCopyU16(Priv().szDriverName, kDriverNameChars, text); }
    std::uint16_t GetPrivVersion() const { return Priv().wPrivVersion; }
    // An incoming block must match this word and wPrivVersionEnd before its private bytes are
    // accepted, so the two have to be set together.
    void SetPrivVersion(std::uint16_t v) { Priv().wPrivVersion = v; }
    std::uint16_t GetPrivVersionEnd() const { return Priv().wPrivVersionEnd; }
    void SetPrivVersionEnd(std::uint16_t v) { Priv().wPrivVersionEnd = v; }
    std::int16_t GetLayout() const { return Priv().wLayout; }
    // Stores the layout word alone; wLayoutWord874 and dwLayout876 have their own setters and keep
    // their old values until those are called.
    void SetLayoutField(std::int16_t v) { Priv().wLayout = v; }
    std::uint16_t GetLayoutWord874() const { return Priv().wLayoutWord874; }
    void SetLayoutWord874(std::uint16_t v) { Priv().wLayoutWord874 = v; }
    std::uint32_t GetLayout876() const { return Priv().dwLayout876; }
    void SetLayout876(std::uint32_t v) { Priv().dwLayout876 = v; }
    std::uint16_t GetScalePercent() const { return Priv().wScale; }
    void SetScalePercent(std::uint16_t v) { Priv().wScale = v; }
    std::uint16_t GetUserPaperUnitField() const { return Priv().wUserPaperUnit; }
    void SetUserPaperUnitField(std::uint16_t v) { Priv().wUserPaperUnit = v; }
    std::uint32_t GetResolutionX() const { return Priv().dwResolutionX; }
    std::uint32_t GetResolutionY() const { return Priv().dwResolutionY; }
    // Writes each half only when it is not zero.
    void SetResolution(std::uint32_t x, std::uint32_t y) {
        // Zero means "keep this half": SetResolution(600, 0) changes only the horizontal value. A
        // zero can therefore not be stored through this setter.
        if (x) Priv().dwResolutionX = x;
        if (y) Priv().dwResolutionY = y;
    }
    std::uint16_t GetPaperCodeField() const { return Priv().wPaperCode; }
    // The code and the paper index are independent words, and neither is derived from the other
    // here.
    void SetPaperCodeField(std::uint16_t v) { Priv().wPaperCode = v; }
    std::uint32_t GetOption796() const { return Priv().dwOption796; }
    void SetOption796(std::uint32_t v) { Priv().dwOption796 = v; }
    std::uint32_t GetOption792() const { return Priv().dwOption792; }
    void SetOption792(std::uint32_t v) { Priv().dwOption792 = v; }
    std::uint32_t GetOption780() const { return Priv().dwOption780; }
    void SetOption780(std::uint32_t v) { Priv().dwOption780 = v; }
    std::int16_t GetPaperIndex() const { return Priv().wPaperIndex; }
    void SetPaperIndexField(std::int16_t v) { Priv().wPaperIndex = v; }
    std::int16_t GetSourceIndex() const { return Priv().wSourceIndex; }
    void SetSourceIndexField(std::int16_t v) { Priv().wSourceIndex = v; }
    std::uint16_t GetQualityMode() const { return Priv().wQualityMode; }
    // The result is the same as a plain store; the comparison only avoids writing to a block that
    // already holds the value. The other compare-first setters below work the same way.
    void SetQualityMode(std::uint16_t v) { if (Priv().wQualityMode != v) Priv().wQualityMode = v; }
    std::int16_t GetOption762() const { return Priv().wOption762; }
    void SetOption762(std::int16_t v) { Priv().wOption762 = v; }
    std::uint32_t GetUserPaperWidth() const { return Priv().dwUserPaperWidth; }
    std::uint32_t GetUserPaperHeight() const { return Priv().dwUserPaperHeight; }
    // Both only when both are positive; the single setters only a positive value.
    void SetUserPaperSize(std::int32_t w, std::int32_t h) {
        // The test covers both sides before either is written, so a call such as (2100, 0) keeps
        // the old pair instead of mixing two sizes. It also runs on the signed values, because -1
        // would otherwise be stored as 4294967295.
        if (w > 0 && h > 0) { Priv().dwUserPaperWidth = std::uint32_t(w); Priv().dwUserPaperHeight = std::uint32_t(h); }
    }
    // Changes one side and leaves the other, so a caller moving to a new size needs both single
    // setters or SetUserPaperSize.
    void SetUserPaperWidth(std::int32_t w) { if (w > 0) Priv().dwUserPaperWidth = std::uint32_t(w); }
    void SetUserPaperHeight(std::int32_t h) { if (h > 0) Priv().dwUserPaperHeight = std::uint32_t(h); }
    std::uint32_t GetBindingFlags() const { return Priv().dwBindingFlags; }
    // Replaces the whole word: flags missing from v are cleared. To change one flag and keep the
    // rest, use SetBits.
    void SetBindingFlags(std::uint32_t v) { if (Priv().dwBindingFlags != v) Priv().dwBindingFlags = v; }
    std::uint16_t GetBindingEdge() const { return Priv().wBindingEdge; }
    void SetBindingEdgeField(std::uint16_t v) { Priv().wBindingEdge = v; }
    std::uint16_t GetBindingMarginField() const { return Priv().wBindingMargin; }
    void SetBindingMarginField(std::uint16_t v) { Priv().wBindingMargin = v; }
    // The getter clears bit 0x20 of the stored word first, so it never reports it.
    std::uint32_t GetMessageDialogFlags() { Priv().dwMessageDialogFlags &= ~0x20u; return Priv().dwMessageDialogFlags; }
    // The value is stored unfiltered, bit 0x20 included, and the getter takes that bit out later.
    // After storing 0x21 the next GetMessageDialogFlags() returns 1 and leaves 1 in the block,
    // which is why that getter is not const.
    void SetMessageDialogFlags(std::uint32_t v) { if (Priv().dwMessageDialogFlags != v) Priv().dwMessageDialogFlags = v; }
    // The printer-check flag word (bit 2: the paper width differs from the printer's, bit 4: the
    // media type differs), brought up to date by the printer-status refresh.
    std::uint32_t GetPrePrintFlags() const { return Priv().dwPrePrintFlags; }
    // Overwrites all check results at once, so code that refreshes a single check must merge its
    // bit with the current word.
    void SetPrePrintFlags(std::uint32_t v) { Priv().dwPrePrintFlags = v; }
    std::uint16_t GetOption326() const { return Priv().wOption326; }
    void SetOption326(std::uint16_t v) { if (Priv().wOption326 != v) Priv().wOption326 = v; }
    std::uint16_t GetTrimMode() const { return Priv().wTrimMode; }
    void SetTrimModeField(std::uint16_t v) { Priv().wTrimMode = v; }
    std::uint16_t GetRollOption() const { return Priv().wRollOption; }
    void SetRollOption(std::uint16_t v) { Priv().wRollOption = v; }
    std::uint16_t GetFeedModeField() const { return Priv().wFeedMode; }
    void SetFeedModeField(std::uint16_t v) { Priv().wFeedMode = v; }
    std::uint16_t GetOption760() const { return Priv().wOption760; }
    void SetOption760(std::uint16_t v) { Priv().wOption760 = v; }
    std::uint16_t GetUiLanguage() const { return Priv().wUiLanguage; }
    void SetUiLanguage(std::uint16_t v) { Priv().wUiLanguage = v; }

    // Print-mode block fields.
    std::int16_t GetModeWord328() const { return Priv().wModeWord328; }
    void SetModeWord328(std::int16_t v) { Priv().wModeWord328 = v; }
    std::int16_t GetModeWord330() const { return Priv().wModeWord330; }
    void SetModeWord330(std::int16_t v) { Priv().wModeWord330 = v; }
    std::int16_t GetModeWord332() const { return Priv().wModeWord332; }
    void SetModeWord332(std::int16_t v) { Priv().wModeWord332 = v; }
    std::int16_t GetMediaModeId() const { return Priv().wMediaModeId; }
    void SetMediaModeId(std::int16_t v) { Priv().wMediaModeId = v; }
    std::uint32_t GetCurrentMediaId() const { return Priv().dwMediaId; }
    void SetCurrentMediaId(std::uint32_t v) { Priv().dwMediaId = v; }
    std::int16_t GetColorMode() const { return Priv().wColorMode; }
    // Sets the private mode only. dmColor does not follow, and a caller wanting both in agreement
    // passes DmColorOf(mode) to SetColorField: mode 0 gives 1, mode 2 gives 2.
    void SetColorModeField(std::int16_t v) { Priv().wColorMode = v; }
    std::uint16_t GetColorSubMode() const { return Priv().wColorSubMode; }
    void SetColorSubMode(std::uint16_t v) { Priv().wColorSubMode = v; }
    std::uint16_t GetColorManagement() const { return Priv().wColorManagement; }
    void SetColorManagementField(std::uint16_t v) { Priv().wColorManagement = v; }
    std::uint16_t GetColorControlMode() const { return Priv().wColorControlMode; }
    void SetColorControlModeField(std::uint16_t v) { Priv().wColorControlMode = v; }
    std::uint16_t GetModeWord348() const { return Priv().wModeWord348; }
    void SetModeWord348(std::uint16_t v) { Priv().wModeWord348 = v; }
    std::uint16_t GetGammaField() const { return Priv().wGamma; }
    // wGamma and wEffectiveGamma are two stored words; writing one does not recompute the other.
    void SetGammaField(std::uint16_t v) { Priv().wGamma = v; }
    std::uint32_t GetQuality() const { return Priv().dwQuality; }
    void SetQuality(std::uint32_t v) { Priv().dwQuality = v; }
    std::uint32_t GetModeDword356() const { return Priv().dwModeDword356; }
    void SetModeDword356(std::uint32_t v) { Priv().dwModeDword356 = v; }
    std::uint32_t GetModeDword360() const { return Priv().dwModeDword360; }
    void SetModeDword360(std::uint32_t v) { Priv().dwModeDword360 = v; }
    std::uint32_t GetModeDword364() const { return Priv().dwModeDword364; }
    void SetModeDword364(std::uint32_t v) { Priv().dwModeDword364 = v; }
    std::uint32_t GetModeDword424() const { return Priv().dwModeDword424; }
    void SetModeDword424(std::uint32_t v) { Priv().dwModeDword424 = v; }
    // Colour adjustments: n 1..6 of the first set, 7 the seventh value; SetB / GetB the second set.
    std::int16_t GetColorAdjust(int n) const { return n == 7 ? Priv().sColorAdjust7 : (n >= 1 && n <= 6) ? Priv().sColorAdjust[n - 1] : 0; }
    // The seventh value has a field of its own and is not an array element, so it is tested first.
    // Numbers 1 to 6 are shifted down by one: n = 3 writes sColorAdjust[2]. Any other n, such as 0
    // or 8, writes nothing, and the getter answers 0 for it.
    void SetColorAdjust(int n, std::int16_t v) {
        if (n == 7) Priv().sColorAdjust7 = v;
        else if (n >= 1 && n <= 6) Priv().sColorAdjust[n - 1] = v;
    }
    // The second set has no seventh value, so n = 7 reads as 0 here and is ignored by
    // SetColorAdjustB. A returned 0 can mean a stored zero or a number out of range.
    std::int16_t GetColorAdjustB(int n) const { return (n >= 1 && n <= 6) ? Priv().sColorAdjustB[n - 1] : 0; }
    void SetColorAdjustB(int n, std::int16_t v) { if (n >= 1 && n <= 6) Priv().sColorAdjustB[n - 1] = v; }
    std::uint16_t GetColorBalanceExtra() const { return Priv().wColorBalanceExtra; }
    void SetColorBalanceExtra(std::uint16_t v) { Priv().wColorBalanceExtra = v; }
    // Media option bytes 0..10 (0 and 1 signed).
    int GetMediaOption(int n) const;
    void SetMediaOption(int n, int v);
    // A signed byte, unlike its neighbour bOption765: the bit pattern 0xFF reads back as -1 here
    // and as 255 there.
    std::int8_t GetOption764() const { return Priv().bOption764; }
    void SetOption764(std::int8_t v) { Priv().bOption764 = v; }
    std::uint8_t GetOption765() const { return Priv().bOption765; }
    void SetOption765(std::uint8_t v) { Priv().bOption765 = v; }
    std::uint16_t GetFavoriteStateField() const { return Priv().wFavoriteState; }
    void SetFavoriteStateField(std::uint16_t v) { Priv().wFavoriteState = v; }
    std::uint32_t GetFavoriteId() const { return Priv().dwFavoriteId; }
    void SetFavoriteId(std::uint32_t v) { Priv().dwFavoriteId = v; }
    std::uint16_t GetExtAIndex() const { return Priv().wExtAIndex; }
    void SetExtAIndex(std::uint16_t v) { Priv().wExtAIndex = v; }
    std::uint16_t GetEffectiveGamma() const { return Priv().wEffectiveGamma; }
    void SetEffectiveGamma(std::uint16_t v) { Priv().wEffectiveGamma = v; }
    std::uint16_t GetSpecialPaperModeField() const { return Priv().wSpecialPaperMode; }
    void SetSpecialPaperModeField(std::uint16_t v) { Priv().wSpecialPaperMode = v; }
    std::uint32_t GetStartPageMarker() const { return Priv().dwStartPageMarker; }
    void SetStartPageMarker(std::uint32_t v) { Priv().dwStartPageMarker = v; }

    // Watermark fields.
    std::uint16_t GetWatermarkIndex() const { return Priv().wWatermarkIndex; }
    void SetWatermarkIndexField(std::uint16_t v) { Priv().wWatermarkIndex = v; }
    std::uint16_t GetWatermarkWord906() const { return Priv().wWatermarkWord906; }
    void SetWatermarkWord906(std::uint16_t v) { Priv().wWatermarkWord906 = v; }
    std::uint32_t GetWatermark928() const { return Priv().dwWatermark928; }
    void SetWatermark928(std::uint32_t v) { Priv().dwWatermark928 = v; }
    std::int16_t GetWatermark932() const { return Priv().wWatermark932; }
    void SetWatermark932(std::int16_t v) { Priv().wWatermark932 = v; }
    std::int16_t GetWatermark934() const { return Priv().wWatermark934; }
    void SetWatermark934(std::int16_t v) { Priv().wWatermark934 = v; }
    std::int16_t GetWatermark936() const { return Priv().wWatermark936; }
    void SetWatermark936(std::int16_t v) { Priv().wWatermark936 = v; }

    // Page geometry (four-value rectangles, two-value pairs).
    const std::int32_t* GetArea(std::size_t offset) const;
    void SetArea(std::size_t offset, const std::int32_t* values);

    // Strings and blocks -------------------------------------------------------------------------
    const char16_t* GetProfileName(int n) const { return (n >= 1 && n <= 6) ? Priv().szProfile[n - 1] : nullptr; }
    // A number outside 1 to 6 is dropped without notice; this range check is what keeps the write
    // inside the szProfile array.
    void SetProfileName(int n, const char16_t* text) { if (n >= 1 && n <= 6) SafeStrCopyU16(Priv().szProfile[n - 1], kProfileNameChars, text); }
    // There are three parameters against six names, so the numbers 4 to 6 are valid for a name but
    // read as 0 here.
    std::uint32_t GetProfileParam(int n) const { return (n >= 1 && n <= 3) ? Priv().dwProfileParam[n - 1] : 0; }
    void SetProfileParam(int n, std::uint32_t v) { if (n >= 1 && n <= 3) Priv().dwProfileParam[n - 1] = v; }
    std::uint32_t GetIcmMode() const { return Priv().dwIcmMode; }
    void SetIcmMode(std::uint32_t v) { Priv().dwIcmMode = v; }
    // Copies the region as raw bytes, so out must have room for kPrintModeSize bytes. Together
    // with SetPrintModeBlock it saves and restores the whole region in one step.
    void GetPrintModeBlock(void* out) const { std::memcpy(out, Bytes() + kPrintModeOffset, kPrintModeSize); }
    // Replaces every byte of the region at once and bypasses the checks of the single setters, so
    // the input should come from GetPrintModeBlock or follow the same layout and rules.
    void SetPrintModeBlock(const void* in) { std::memcpy(Bytes() + kPrintModeOffset, in, kPrintModeSize); }
    // Turns memcmp around: 1 means equal and 0 different. The comparison is by bytes, so a
    // difference anywhere in the region counts, whether or not a field accessor exists for it.
    int ComparePrintModeBlock(const void* other) const { return std::memcmp(Bytes() + kPrintModeOffset, other, kPrintModeSize) == 0; }
    void GetDmWatermarkBlock(void* out) const { std::memcpy(out, Bytes() + kWatermarkOffset, kWatermarkSize); }
    // Raw replacement of the whole watermark region; no field is checked, and the source must
    // supply kWatermarkSize bytes.
    void SetDmWatermarkBlock(const void* in) { std::memcpy(Bytes() + kWatermarkOffset, in, kWatermarkSize); }
    // Has the same sense as ComparePrintModeBlock, with 1 for equal.
    int CompareWatermarkBlock(const void* other) const { return std::memcmp(Bytes() + kWatermarkOffset, other, kWatermarkSize) == 0; }
    void GetProfileBlock(void* out) const { std::memcpy(out, Bytes() + kProfileBlockOffset, kProfileBlockSize); }
    // Copies kProfileBlockSize bytes without the range check and bounded string copy of
    // SetProfileName, so names inside the input must already end within their fields.
    void SetProfileBlock(const void* in) { std::memcpy(Bytes() + kProfileBlockOffset, in, kProfileBlockSize); }
    // The caller's size must be 16, else nothing happens and the result is 0.
    int GetDevModeVariantId(void* out, std::size_t size) const;
    int SetDevModeVariantId(const void* in, std::size_t size);

    // Bit words ----------------------------------------------------------------------------------
    // Which word a bit operation works on.
    enum class Bits : std::uint8_t {
        OptionFlags288, BidiFlags, ModeFlags368, ModeFlags370, QualityFlags, ModeFlags432, ModeFlags436,
        // State460 cannot be handled as a plain word: its bit 0x80 is kept in dwJobFlagGuard, so
        // code that reads or changes it has to go through the bit operations below.
        ModeDword424, State456, State460, State464, State468, State472, IcmFlags, LayoutFlags880,
        LayoutFlags884, PaperFlags888, BindingFlags, WatermarkFlags, MessageDialogFlags,
    };
    // Sets the mask when on is non-zero, clears it when on is zero; LayoutFlags880, PaperFlags888
    // and MessageDialogFlags set only when on is exactly 1. Bit 0x80 of State460 lives in
    // dwJobFlagGuard: setting it writes the marker, clearing it writes 1.
    void SetBits(Bits word, std::uint32_t mask, int on);
    // 1 when any bit of the mask is set (bit 0x80 of State460: the marker is in dwJobFlagGuard).
    int TestBits(Bits word, std::uint32_t mask) const;
    std::uint32_t GetBitsWord(Bits word) const;
    // Stores a whole word (State460: bit 0x80 goes to dwJobFlagGuard as the bit operations do).
    void SetBitsWord(Bits word, std::uint32_t value);

    // Raw bytes of the block (for the copy operations of the engine).
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(m_pDevModePrivate); }
    // The const form lets const readers such as GetPrintModeBlock and the compare methods use the
    // same byte offsets. Offsets count from the start of the public part, not from the private
    // one.
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(m_pDevModePrivate); }

protected:
    // Dereferences without a test; calling any field accessor while the view is null is undefined
    // behaviour.
    DriverDevMode& Pub() { return *m_pDevModePublic; }
    const DriverDevMode& Pub() const { return *m_pDevModePublic; }
    // Returns the same structure type as Pub(). The split shows only which half a method means to
    // touch, and it works because both pointers are kept equal.
    DriverDevMode& Priv() { return *m_pDevModePrivate; }
    const DriverDevMode& Priv() const { return *m_pDevModePrivate; }
    // Moves both pointers in one step, which keeps the rule that they name the same block. It
    // neither frees the former block nor copies its contents, so the caller must settle those
    // first.
    void SetView(DriverDevMode* block) { m_pDevModePublic = m_pDevModePrivate = block; }

    // Change this pointer and m_pDevModePrivate only together; if they differed, public and
    // private settings would be read from different blocks.
    DriverDevMode* m_pDevModePublic;
    DriverDevMode* m_pDevModePrivate;
    // Null means that nothing is saved, and HasSavedDevMode relies on exactly that.
    DriverDevMode* m_pSavedDevMode = nullptr;

private:
    // Hands out a reference into the block, so writes through it take effect at once. It stays
    // private because a bare reference cannot carry the special treatment of bit 0x80 of State460.
    std::uint32_t& Word(Bits word);
};

}  // namespace kv::driverui
