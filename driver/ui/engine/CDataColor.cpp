// Colour-management modes and their defaults, and the print resolution of the media in use.
#include <algorithm>
#include <cstring>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/ModelDataLayout.h"

namespace kv::driverui {

namespace quality = modeldata::quality;

namespace {
// Derives colour-management state and page resolution from the quality data of the current medium
// and colour mode. Switching the management mode writes the management field, looks up the
// matching default control mode, adjusts the ICM words and ends by laying the page out again. The
// lookups read the current settings, so a field has to be stored before the default that depends
// on it is fetched. The resolution half turns the medium's dpi into public DEVMODE words and
// private device words, which can differ from each other.
constexpr char kZulPrefix[] = "[ZUL]";
constexpr char kValidateFile[] = "validate";

// The slot of a colour-management mode among the six default colour-control modes; -1 none.
int ManagementSlot(int cm) {
    switch (cm) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    // Modes 6 and 7 follow directly after 3 in the table, so the slot is not the mode number: mode
    // 6 gives slot 4, read 8 bytes past the start of the defaults.
    case 6: return 4;
    case 7: return 5;
    default: return -1;
    }
}

void ValidationRecord(int line, const char* operation) {
    DebugLogPrintfA(0, kDrvLogLineSize, "%s%s(%d)\t%s\t%s\n", kZulPrefix, kValidateFile, line, operation, "");
}
}  // namespace

// Mode 4 has no table slot and is fixed at control mode 3. An unlisted management mode or a failed
// read gives 0.
std::uint16_t CData::GetDefaultColorMode() {
    const int cm = GetColorManagement();
    if (cm == 4) return 3;
    const int slot = ManagementSlot(cm);
    std::uint32_t v = 0;
    if (slot < 0 || !ReadSubBlockWord(GetMediaIndexForColor(GetColorMode()), GetColorMode(),
                                      quality::kSubDefaultControl + 2 * static_cast<std::size_t>(slot), &v))
        return 0;
    return static_cast<std::uint16_t>(v);
}

// Works from the stored management mode, so callers changing that mode set its field first;
// otherwise the default of the old mode would be applied.
void CData::ApplyDefaultColorMode() { SetSettingItem(12, static_cast<std::int16_t>(GetDefaultColorMode())); }

void CData::ReapplyDefaultColorManagementMode() {
    std::uint32_t v = 0;
    // A record that cannot be read counts as management mode 0.
    if (!ReadSubBlockWord(GetMediaIndexForColor(GetColorMode()), GetColorMode(), quality::kSubDefaultManagement, &v)) v = 0;
    SetColorManagementMode(static_cast<int>(v));
}

// Takes the first mode entry whose medium, colour mode and management mode all equal the current
// ones. Without a match the settings stay as they are.
void CData::ApplyModeEntryColorDefaults() {
    const int n = ModeEntryCount();
    for (int e = 0; e < n; ++e) {
        const auto entry = static_cast<std::uint16_t>(e);
        std::uint32_t media = 0, cm = 0;
        std::int32_t colour = -1;
        if (!GetModeEntryMediaId(entry, &media) || media != GetCurrentMediaId() || !GetModeEntryColorMode(entry, &colour) ||
            colour != GetColorMode() || !GetModeEntryCmMode(entry, &cm) || cm != GetColorManagement())
            continue;
        std::uint8_t block[modeldata::kModeEntrySize];
        if (!GetModeEntry(entry, block, sizeof block)) return;
        // Comes before the entry's gamma and adjustments, so that the values written last are the
        // entry's own.
        ApplyDefaultColorMode();
        // The entry has the layout of the print-mode block: gamma and the thirteen adjustments.
        constexpr std::size_t kGamma = offsetof(DriverDevMode, wGamma) - offsetof(DriverDevMode, wModeWord328);
        constexpr std::size_t kAdjust = offsetof(DriverDevMode, sColorAdjust) - offsetof(DriverDevMode, wModeWord328);
        SetGammaField(modeldata::LoadU16(block + kGamma));
        for (int i = 0; i < 6; ++i) SetColorAdjust(i + 1, static_cast<std::int16_t>(modeldata::LoadU16(block + kAdjust + 2 * i)));
        // The thirteen words lie back to back: six at offset 0 to 10, this one at 12, then the six
        // of the B set from 14 to 24.
        SetColorAdjust(7, static_cast<std::int16_t>(modeldata::LoadU16(block + kAdjust + 12)));
        for (int i = 0; i < 6; ++i)
            SetColorAdjustB(i + 1, static_cast<std::int16_t>(modeldata::LoadU16(block + kAdjust + 14 + 2 * i)));
        return;
    }
}

void CData::SetColorManagementMode(int mode) {
    const int current = GetColorManagement();
    switch (mode) {
    case 0:
        // Control mode 3 is the default of management mode 4, so finding it here under mode 0
        // means the two disagree, and the defaults are applied again. Case 4 makes the opposite
        // check.
        if (current != 0 || GetColorControlMode() == 3) {
            SetColorManagementField(0);
            ClearIcmMode();
            ApplyDefaultColorMode();
            // Must follow both calls above: it picks the input profile by the control mode just
            // applied, and it sets the ICM mode again after the clearing.
            vValidate_ColCtrlICM();
        }
        break;
    case 1: SelectIcmMode(); break;
    case 2:
        if (current != 2) {
            // Colour mode comes first because the default control mode is looked up under the
            // current colour mode.
            SetColorModeField(1);
            SetColorField(2);
            SetColorManagementField(2);
            ApplyDefaultColorMode();
            ClearIcmMode();
            SetBits(Bits::ModeFlags370, 0x1, 0);
        }
        break;
    case 3:
        if (current != 3) {
            SetColorManagementField(3);
            ClearIcmMode();
            ApplyDefaultColorMode();
        }
        break;
    case 4:
        if (current != 4 || GetColorControlMode() != 3) {
            SetColorManagementField(4);
            ClearIcmMode();
            ApplyDefaultColorMode();
            std::memset(Bytes() + 422, 0, 2);
        }
        break;
    case 6:
        if (current != 6) {
            SetColorManagementField(6);
            ApplyDefaultColorMode();
            ClearIcmMode();
        }
        break;
    default: break;
    }
    // Runs even for an unknown or unchanged mode, since the resolution depends on the colour mode
    // a case may have changed.
    UpdatePageLayout();
}

void CData::SelectIcmMode() {
    if (GetColorManagement() == 1) return;
    SetColorManagementField(1);
    ApplyDefaultColorMode();
    SetColorModeField(1);
    SetColorField(2);
    SetIcmMethod(2);
    Pub().dmICMIntent = 2;
    SetDefaultColCtrlICMForStep2();
    std::uint32_t id = 0;
    const int listed = FindMediaById(GetCurrentMediaId());
    // A medium missing from the list falls back to the one at index 0; if that has no number
    // either, the media type is left alone.
    if (GetMediaNumber(static_cast<std::uint16_t>(listed < 0 ? 0 : listed), &id)) SetMediaType(id);
}

void CData::vValidate_ColCtrlICM() {
    ValidationRecord(__LINE__, "CData::vValidate_ColCtrlICM");
    // The input profile of the colour mode (sRGB or Adobe RGB), the output profile of the media.
    const int mode = GetColorControlMode();
    // Control modes other than 1 and 10 have no input key, and an empty name is stored for them.
    const Text key = mode == 1 ? u"sRGBInput" : mode == 10 ? u"AdobeRGBInput" : u"";
    const Text none;
    Text input = key.empty() ? Text() : GetDriverInfoString(u"ZULProfiles", key, &none, nullptr);
    // Leaves room for a terminator in 260 characters, the size also used for the output profile.
    if (input.size() > 259) input.resize(259);
    StoreProfileSetName(1, input);
    char16_t output[260];
    GetReasonableOutputProfile(output, 260);
    StoreProfileSetName(4, Text(output));
    SetIcmMode(2);
    SetIcmIntent(GetProfileParam(1));  // driver ICM basic: the three profile sets share the intent
    SetIcmMethod(3);
    SetBits(Bits::IcmFlags, 0x38, 1);
}

void CData::SetDefaultColCtrlICMForStep2() {
    ValidationRecord(__LINE__, "CData::SetDefaultColCtrlICMForStep2");
    SetIcmMode(2);
    // Set before the validation, which therefore looks up the sRGB input profile.
    SetColorControlModeField(1);
    vValidate_ColCtrlICM();
    SetBits(Bits::IcmFlags, 0x1C0, 1);
    SetBits(Bits::IcmFlags, 0x4, 0);
}

// Resolution -------------------------------------------------------------------------------------

int CData::GetMediaResolution(std::uint32_t* x, std::uint32_t* y) {
    std::uint32_t h = 0, v = 0;
    const std::uint16_t r = GetCurrentMediaIndex();
    ReadSubBlockWord(r, GetColorMode(), quality::kSubResolution, &h);
    ReadSubBlockWord(r, GetColorMode(), quality::kSubResolution + 2, &v);
    // Both axes must be present: 720 by 0 yields 360 by 360 and a result of 0, so the outputs are
    // usable without checking the result.
    const bool found = h != 0 && v != 0;
    *x = found ? h : 360;
    *y = found ? v : 360;
    return found;
}

void CData::UpdateResolution() {
    std::uint32_t x = 0, y = 0;
    GetMediaResolution(&x, &y);
    // Kept before mapping and halving, so the private words hold the medium's own resolution.
    const std::uint32_t deviceX = x, deviceY = y;
    if (TestBits(Bits::State460, 0x20000)) {
        // Maps to the 300/600 dpi family: 360 becomes 300, 720 becomes 600, and values below 300
        // pass unchanged.
        auto map = [](std::uint32_t v) { return v > 299 ? (v < 600 ? 300u : 600u) : v; };
        x = map(x);
        y = map(y);
    }
    std::uint32_t publicX = x, publicY = y;
    // Only the public words are halved. With mapping on, 720 becomes 600 and then 300, while the
    // device words stay at 720.
    if (GetLayout() < 0 && x == y && (x == 720 || x == 600 || x == 540)) {
        publicX /= 2;
        publicY /= 2;
    }
    SetPrintQuality(static_cast<std::int16_t>(publicX));
    SetYResolution(static_cast<std::int16_t>(publicY));
    if (deviceX && deviceY) {
        Priv().dwResolutionX = deviceX;
        Priv().dwResolutionY = deviceY;
    }
    Priv().ptArea800[0] = static_cast<std::int32_t>(deviceX);
    Priv().ptArea800[1] = static_cast<std::int32_t>(deviceY);
}

void CData::UpdatePageLayout() {
    std::uint32_t x = 0, y = 0;
    GetMediaResolution(&x, &y);
    const bool mapped = TestBits(Bits::State460, 0x20000) != 0;
    if (mapped) {
        auto map = [](std::uint32_t v) { return v > 299 ? (v < 600 ? 300u : 600u) : v; };
        x = map(x);
        y = map(y);
    }
    if (GetLayout() < 0 && x == y) {
        if (x == 720) x = y = 360;
        else if (x == 540) x = y = 270;
        else if (x == 600) x = y = 300;
    }
    SetPrintQuality(static_cast<std::int16_t>(x));
    SetYResolution(static_cast<std::int16_t>(y));
    // Taken after halving, unlike in UpdateResolution: an unmapped 720 with a negative layout is
    // stored here as 360.
    std::uint32_t deviceX = x, deviceY = y;
    if (mapped) {
        std::uint32_t mediaX = 0, mediaY = 0;
        GetMediaResolution(&mediaX, &mediaY);
        // Leads back from the mapped family to the device's: 300 gives 360 and 600 gives 720,
        // while a value below 300 takes the medium's own resolution.
        deviceX = x > 299 ? (x < 600 ? 360u : 720u) : mediaX;
        deviceY = y > 299 ? (y < 600 ? 360u : 720u) : mediaY;
    }
    Priv().dwResolutionX = deviceX;
    Priv().dwResolutionY = deviceY;
    // The page geometry of the papers, then the scale in percent. A fixed scale is laid out at
    // the percentage it is kept with (10 to 400), so that the stored geometry matches it.
    if (TestBits(Bits::PaperFlags888, 0x8))
        SetScalePercent(static_cast<std::uint16_t>(std::clamp<int>(GetScalePercent(), 10, 400)));
    PageGeometry geometry;
    ComputePageMetrics(geometry);
    StorePageMetrics(geometry);
    UpdatePageScale();
}

}  // namespace kv::driverui
