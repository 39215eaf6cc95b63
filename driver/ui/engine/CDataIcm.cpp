// ICM modes and profile selection: the three profile sets (input profile, output profile,
// intent) the DEVMODE keeps under colour management ICM, their defaults and repairs against the
// colour-profile catalogue, the output profile that suits the current media, and the two answers
// the job builder asks for (the output profile file of a media, the 'LUTI' value).
//
// dwIcmFlags: 0x08 / 0x10 / 0x20 profile set 1 / 2 / 3 enabled, 0x40 / 0x80 / 0x100 its output
// profile follows the media's own, 0x04 any installed profile may be chosen.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {

constexpr std::uint16_t kKeyUtilityModule = 120;
// The count includes the terminator, so a name has at most 259 characters.
constexpr std::size_t kNameChars = 260;
const Text kProfilesSection = u"ZULProfiles";
const Text kMainSection = u"User Mode Printer Driver Information";

// Both tables are indexed by set number minus 1. A follow bit is the enable bit of the same set
// shifted left by three, such as 0x10 and 0x80 for set 2. The combined masks used below are 0x30
// for sets 2 and 3, 0x38 for all three, and 0x80 | 0x100 for the follow bits of sets 2 and 3.
constexpr std::uint32_t kSetEnabled[3] = {0x08, 0x10, 0x20};
constexpr std::uint32_t kSetFollows[3] = {0x40, 0x80, 0x100};

// Copies as much as fits and always terminates; longer text is cut to capacity - 1 characters. A
// null buffer or zero capacity is ignored, so callers can pass theirs on unchecked.
void CopyOut(char16_t* out, std::size_t capacity, const Text& text) {
    if (!out || capacity == 0) return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

Text Decimal(long v) {
    // The longest 64-bit value takes 20 characters with its sign, so 24 leaves room for the
    // terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", v);
    return Text(buffer, buffer + std::strlen(buffer));
}

void OutputNameLog(const char* operation, const Text& name) {
    std::wstring wide(name.begin(), name.end());
    wchar_t text[kNameChars + 32];
    std::swprintf(text, kNameChars + 32, L"out_strFileName:%ls", wide.c_str());
    DbgLogPrintfW(3, kDrvLogLineSize, L"%s%S(%d)\t%S\t%s\n", L"[ZUL]", "cdata", __LINE__, operation, text);
}

}  // namespace

// The media's own output profile ------------------------------------------------------------------

Text CData::OutputProfileKeyOf(std::uint32_t mediaId, std::uint16_t record) {
    // The result of the call below is not looked at. The zeros here give the key a defined form,
    // ending in _0_0_Output, if no values are written.
    std::uint8_t pair[4] = {};
    GetMediaValuePair(record, pair, sizeof pair);
    // The values are signed 16-bit numbers with the low byte first. For media 12 and the bytes 05
    // 00 FF FF, first is 5 and second is -1, which makes the key 12_5_-1_Output.
    const auto first = static_cast<std::int16_t>(pair[0] | (pair[1] << 8));
    const auto second = static_cast<std::int16_t>(pair[2] | (pair[3] << 8));
    Text key = Decimal(static_cast<long>(mediaId)) + u"_" + Decimal(first) + u"_" + Decimal(second) + u"_Output";
    if (key.size() > kNameChars - 1) key.resize(kNameChars - 1);
    return key;
}

// Gives a bare file name, not a path. For the model's own media the driver-information file is
// asked by media key, then for the standard profile. For other media the utility module is asked,
// and there is no standard profile to fall back on. The buffer is therefore empty when no source
// has a name, and callers treat that as no profile of its own.
void CData::GetReasonableOutputProfile(char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return;
    buffer[0] = 0;
    // The name is held to 259 characters even if the caller's buffer is larger.
    const std::size_t limit = std::min(capacity, kNameChars);
    const std::uint32_t media = GetCurrentMediaId();
    Text name;
    if (IsModelMediaNumber(media)) {
        const Text none;
        name = GetDriverInfoString(kProfilesSection, OutputProfileKeyOf(media, GetCurrentMediaIndex()), &none, nullptr);
        if (name.empty()) name = GetDriverInfoString(kMainSection, u"StandardICCProfile", &none, nullptr);
    } else {
        Text utility;
        // A failed request may have left something in name, so it is cleared. If the module path
        // itself is missing, name is still empty from its construction.
        if (GetModulePathByKey(kKeyUtilityModule, utility) &&
            !Host().GetCustomMediaProfile(utility, media, static_cast<std::int16_t>(GetModeWord330()), name))
            name.clear();
    }
    CopyOut(buffer, limit, name);
    OutputNameLog("CData::GetReasonableOutputProfile", Text(buffer));
}

// Unlike GetReasonableOutputProfile this works on the media and record passed in, not on the
// current ones, and gives a full path in the colour directory. *pOwn is 1 for the media's own
// profile and 0 when the standard profile stands in. It is set to 1 before the buffer is checked,
// so a call without a buffer also leaves 1.
void CData::GetReasonableOutputProfileforYOT(int* pOwn, char16_t* buffer, std::size_t capacity, std::uint32_t mediaId,
                                             std::uint16_t record) {
    if (pOwn) *pOwn = 1;
    if (!buffer || capacity == 0) return;
    buffer[0] = 0;
    const Text none;
    Text name = GetDriverInfoString(kProfilesSection, OutputProfileKeyOf(mediaId, record), &none, nullptr);
    if (name.size() > std::min(capacity, kNameChars) - 1) name.resize(std::min(capacity, kNameChars) - 1);
    if (name.empty()) {
        if (pOwn) *pOwn = 0;
        name = GetDriverInfoString(kMainSection, u"StandardICCProfile", &none, nullptr);
    }
    CopyOut(buffer, capacity, engine_.ColorDirectory() + u"\\" + name);
    OutputNameLog("CData::GetReasonableOutputProfileforYOT", Text(buffer));
}

Text CData::ReasonableOutputProfile() {
    char16_t name[kNameChars];
    GetReasonableOutputProfile(name, kNameChars);
    return Text(name);
}

// Profile names -----------------------------------------------------------------------------------

Text CData::GetProfileSetName(int field) {
    // Fields 1 to 3 are the input profiles of sets 1 to 3 and fields 4 to 6 their output profiles,
    // so the output profile of set 2 is field 5. A null from GetProfileName counts as an empty
    // name.
    Text name(GetProfileName(field) ? GetProfileName(field) : u"");
    if (!name.empty()) ResolveProfileFileName(name);
    return name;
}

void CData::StoreProfileSetName(int field, const Text& name) {
    Text stored = name;
    // If the conversion fails, the text may already have been changed, so the name as given is put
    // back and stored.
    if (!stored.empty() && !ToStoredProfileName(stored)) stored = name;
    // A name the DEVMODE cannot hold whole is not stored cut: the field is left empty.
    SetProfileName(field, stored.size() < kProfileNameChars ? stored.c_str() : u"");
}

int CData::GetInputProfile(int set, char16_t* buffer, std::size_t capacity) {
    // A valid set gives 1 even when its name is empty; 0 means that the arguments were refused and
    // the buffer was not written.
    if (set < 1 || set > 3 || !buffer || capacity == 0) return 0;
    CopyOut(buffer, capacity, GetProfileSetName(set));
    return 1;
}

int CData::GetOutputProfile(int set, char16_t* buffer, std::size_t capacity) {
    if (set < 1 || set > 3 || !buffer || capacity == 0) return 0;
    CopyOut(buffer, capacity, GetProfileSetName(set + 3));
    return 1;
}

void CData::SetInputProfile(int set, const Text& name) {
    if (set < 1 || set > 3) return;
    StoreProfileSetName(set, name);
    // In mode 2, driver ICM basic, the input profile of set 1 also serves sets 2 and 3. The
    // copying goes one way: a name given for set 2 or 3 changes that set alone.
    if (set == 1 && GetIcmMode() == 2) {
        StoreProfileSetName(2, name);
        StoreProfileSetName(3, name);
    }
}

// Stores the name alone. Intents, follow bits and the copies for sets 2 and 3 are handled by
// ApplyOutputProfile.
void CData::SetOutputProfile(int set, const Text& name) {
    if (set >= 1 && set <= 3) StoreProfileSetName(set + 3, name);
}

// Stores an output profile together with what depends on it: the intent becomes 2 if the name is
// the current media's own profile, and in mode 2 set 1 is carried over to sets 2 and 3. With any
// other name the intent stays as it was.
void CData::ApplyOutputProfile(int set, const Text& name) {
    if (set < 1 || set > 3) return;
    const bool own = !name.empty() && EqualNoCase(name, ReasonableOutputProfile());
    if (set == 1) {
        if (own) SetIcmIntent(2);  // with driver ICM basic also the intents of sets 2 and 3
        StoreProfileSetName(4, name);
        if (GetIcmMode() == 2) {
            // Sets 2 and 3 take over the follow bit of set 1 as it stands now. A caller that
            // changes 0x40 must do so before this call, as ApplyReasonableOutputProfiles does, or
            // the copies get the old state.
            const int follows = TestBits(Bits::IcmFlags, 0x40);
            SetBits(Bits::IcmFlags, 0x80 | 0x100, follows);
            StoreProfileSetName(5, name);
            StoreProfileSetName(6, name);
        }
        return;
    }
    if (own) SetProfileParam(set, 2);
    StoreProfileSetName(set + 3, name);
}

// ICM modes ---------------------------------------------------------------------------------------

void CData::IcmModeTail(int withDescriptions) {
    // The catalogue comes first because both repairs look profile names up in it. The mode and the
    // enable bits must already be set by the caller, since they decide which sets are filled,
    // emptied or copied.
    EnsureProfileCatalogue(withDescriptions);
    RepairInputProfiles();
    ApplyReasonableOutputProfiles(withDescriptions);
    ApplyDefaultColorMode();
    SetColorModeField(1);
    std::uint32_t id = 0;
    // Media that is not in the list is replaced by the first entry. If no number can be read for
    // the entry, the media type stays as it is.
    const int listed = FindMediaById(GetCurrentMediaId());
    if (GetMediaNumber(static_cast<std::uint16_t>(listed < 0 ? 0 : listed), &id)) SetMediaType(id);
}

// Returns the mode number if that mode was already active and nothing was done, or 0 after a
// switch. The two driver ICM selectors answer the same way with 2 and 3.
int CData::SelectHostIcm(int withDescriptions) {
    if (GetIcmMode() == 1) return 1;
    SetColorManagementField(1);
    SetIcmMode(1);
    SetIcmMethod(2);
    SetBits(Bits::IcmFlags, 0x08, 1);
    // Sets 2 and 3 are only switched off here. The repairs in IcmModeTail then empty the names of
    // disabled sets and clear their follow bits. Clearing 0x04 as well means that set 1 is checked
    // against the flags of its profiles, not just for being installed.
    SetBits(Bits::IcmFlags, 0x30 | 0x04, 0);
    IcmModeTail(withDescriptions);
    return 0;
}

int CData::SelectDriverIcmBasic(int withDescriptions) {
    if (GetIcmMode() == 2) return 2;
    SetColorManagementField(1);
    SetIcmMode(2);
    SetIcmMethod(3);
    // All three sets are enabled at once, so the repairs in IcmModeTail fill each of them.
    SetBits(Bits::IcmFlags, 0x38, 1);
    // Emptied names are what makes IcmModeTail choose anew: an empty input name gets the default,
    // and an empty output name makes NeedsOutputProfile return 1. The names of set 1 are not
    // cleared and stay if they are still usable.
    SetProfileName(2, u"");
    SetProfileName(3, u"");
    SetBits(Bits::IcmFlags, 0x80 | 0x100, 0);
    SetProfileName(5, u"");
    SetProfileName(6, u"");
    IcmModeTail(withDescriptions);
    return 0;
}

int CData::SelectDriverIcmAdvanced(int withDescriptions) {
    if (GetIcmMode() == 3) return 3;
    SetColorManagementField(1);
    SetIcmMode(3);
    SetIcmMethod(3);
    SetBits(Bits::IcmFlags, 0x08, 1);
    // As in SelectHostIcm, sets 2 and 3 are emptied later by the repairs. Bit 0x04 is not touched
    // here, so a choice among all installed profiles carries over.
    SetBits(Bits::IcmFlags, 0x30, 0);
    IcmModeTail(withDescriptions);
    return 0;
}

// Defaults ----------------------------------------------------------------------------------------

int CData::GetDefaultInputProfile(char16_t* buffer, std::size_t capacity) {
    // The buffer is emptied first, so a catalogue without input profiles gives an empty name and
    // 0.
    CopyOut(buffer, capacity, u"");
    EnsureProfileCatalogue(1);
    const int n = GetInputProfileCount(0);
    if (n == 0) return 0;
    // The first profile with flag 0x04 wins, then the first with 0x02, then entry 0. With flags
    // 0x01, 0x02 and 0x04 in that order entry 2 is picked; without the last one it is entry 1.
    int pick = 0;
    auto first = [&](std::uint32_t mask) {
        for (int i = 0; i < n; ++i)
            if (TestInputProfileFlags(i, mask)) return i;
        return -1;
    };
    if (const int s = first(0x04); s >= 0) pick = s;
    else if (const int r = first(0x02); r >= 0) pick = r;
    return GetInputProfileName(pick, buffer, capacity, 0);
}

int CData::GetReasonableOutputProfileName(char16_t* buffer, std::size_t capacity) {
    GetReasonableOutputProfile(buffer, capacity);
    return buffer && capacity && buffer[0] ? 1 : 0;
}

int CData::IsReasonableOutputProfile(const Text& name) {
    const Text own = ReasonableOutputProfile();
    // When the media has no profile of its own nothing matches, not even an empty name.
    return !own.empty() && EqualNoCase(own, name) ? 1 : 0;
}

void CData::GetEffectiveInputProfile(char16_t* buffer, std::size_t capacity) {
    const Text name = GetProfileSetName(1);
    EnsureProfileCatalogue(0);
    // The stored name counts only while set 1 is enabled and the profile is still in the
    // catalogue; otherwise the default input profile is given.
    if (TestBits(Bits::IcmFlags, 0x08) && !name.empty() && FindProfile(false, name) >= 0) return CopyOut(buffer, capacity, name);
    GetDefaultInputProfile(buffer, capacity);
}

int CData::GetEffectiveOutputProfile(char16_t* buffer, std::size_t capacity) {
    const Text name = GetProfileSetName(4);
    EnsureProfileCatalogue(0);
    if (TestBits(Bits::IcmFlags, 0x08) && !name.empty() && FindProfile(true, name) >= 0) {
        CopyOut(buffer, capacity, name);
        // For a stored profile the result is the follow bit of set 1; for the fallback below it is
        // 1 if a name was found. A result of 0 with a filled buffer thus means a profile that does
        // not follow the media.
        return TestBits(Bits::IcmFlags, 0x40);
    }
    return GetReasonableOutputProfileName(buffer, capacity);
}

// With set 1 disabled the answer is 2, the same intent that ApplyOutputProfile sets for the
// media's own profile.
std::uint32_t CData::GetIntent1OrDefault() const { return TestBits(Bits::IcmFlags, 0x08) ? GetProfileParam(1) : 2; }

// Repairs -----------------------------------------------------------------------------------------

void CData::RepairInputProfiles() {
    EnsureProfileCatalogue(1);
    const int any = TestBits(Bits::IcmFlags, 0x04);
    char16_t def[kNameChars];
    bool haveDefault = false;
    for (int set = 1; set <= 3; ++set) {
        // A disabled set must not keep a name, so it is emptied even if the profile is still
        // valid.
        if (!TestBits(Bits::IcmFlags, kSetEnabled[set - 1])) {
            SetProfileName(set, u"");
            continue;
        }
        const Text name = GetProfileSetName(set);
        if (!name.empty() && IsInputProfileSelectable(name, any)) continue;
        // The default is looked up at most once, and only when some set needs it; def has no
        // contents before that. With no input profiles in the catalogue it is empty, and the set's
        // name becomes empty too.
        if (!haveDefault) {
            GetDefaultInputProfile(def, kNameChars);
            haveDefault = true;
        }
        StoreProfileSetName(set, Text(def));
    }
}

void CData::ApplyReasonableOutputProfiles(int withDescriptions) {
    EnsureProfileCatalogue(withDescriptions);
    const Text own = ReasonableOutputProfile();
    for (int set = 1; set <= 3; ++set) {
        // This test also tidies a disabled set, so it has to run for all three sets.
        if (!NeedsOutputProfile(kSetEnabled[set - 1], withDescriptions)) continue;
        // The follow bit is written before the profile is applied because ApplyOutputProfile
        // copies it to sets 2 and 3 in mode 2. If the media has no profile of its own, the bit is
        // cleared and an empty name is stored.
        SetBits(Bits::IcmFlags, kSetFollows[set - 1], own.empty() ? 0 : 1);
        ApplyOutputProfile(set, own);
    }
}

// Returns 1 if the set's output profile should be replaced by the media's own. It is not a pure
// test: for a disabled set it clears the follow bit and the name before returning 0. A bit that
// belongs to no set gives 0 and changes nothing.
int CData::NeedsOutputProfile(std::uint32_t setBit, int withDescriptions) {
    const int set = setBit == 0x08 ? 1 : setBit == 0x10 ? 2 : setBit == 0x20 ? 3 : 0;
    if (set == 0) return 0;
    if (!TestBits(Bits::IcmFlags, setBit)) {
        SetBits(Bits::IcmFlags, kSetFollows[set - 1], 0);
        SetProfileName(set + 3, u"");
        return 0;
    }
    const Text name = GetProfileSetName(set + 3);
    if (name.empty()) return 1;
    EnsureProfileCatalogue(withDescriptions);
    const int i = FindProfile(true, name);
    // A set that follows the media is renewed even if its profile is still installed, so that a
    // change of media reaches it.
    if (i < 0 || TestBits(Bits::IcmFlags, kSetFollows[set - 1])) return 1;
    // With free choice a profile that is installed and does not follow the media is kept, whatever
    // its flags.
    if (TestBits(Bits::IcmFlags, 0x04)) return 0;
    if (GetOutputProfileCount(0) == 0 || !TestOutputProfileFlags(i, 0x01)) return 1;
    // Flag 0x01 is already certain here, so 0x08 decides: a profile with flags 0x09 is replaced,
    // one with 0x01 is kept.
    return TestOutputProfileFlags(i, 0x08) && TestOutputProfileFlags(i, 0x01) ? 1 : 0;
}

// Checks ------------------------------------------------------------------------------------------

int CData::IsInputProfileSelectable(const Text& name, int any) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(false, name);
    // An input profile must be in the catalogue in either case; any merely waives flag 0x02.
    return i >= 0 && (any || TestInputProfileFlags(i, 0x02)) ? 1 : 0;
}

int CData::IsOutputProfileSelectable(const Text& name, int any, int follow) {
    EnsureProfileCatalogue(0);
    if (FindProfile(true, name) < 0) return 0;
    // Being installed is enough only with free choice and no follow bit. A set that follows the
    // media must hold the media's own profile even when any is set.
    if (any && !follow) return 1;
    return IsReasonableOutputProfile(name);
}

int CData::AreProfilesInvalid() {
    if (GetIcmMode() == 0) return 0;
    // With ICM on, a catalogue that yields 0 makes the settings invalid without a look at the
    // sets.
    if (EnsureProfileCatalogue(0) == 0) return 1;
    const int any = TestBits(Bits::IcmFlags, 0x04);
    for (int set = 1; set <= 3; ++set) {
        if (!TestBits(Bits::IcmFlags, kSetEnabled[set - 1])) continue;
        // Disabled sets are skipped, and the first enabled set with an unusable output or input
        // profile ends the check.
        if (!IsOutputProfileSelectable(GetProfileSetName(set + 3), any, TestBits(Bits::IcmFlags, kSetFollows[set - 1])))
            return 1;
        if (!IsInputProfileSelectable(GetProfileSetName(set), any)) return 1;
    }
    return 0;
}

int CData::HasPlainOutputProfile() {
    if (GetIcmMode() == 0 || EnsureProfileCatalogue(0) == 0) return 0;
    for (int set = 1; set <= 3; ++set) {
        if (!TestBits(Bits::IcmFlags, kSetEnabled[set - 1])) continue;
        const int i = FindProfile(true, GetProfileSetName(set + 3));
        // A profile missing from the catalogue is passed over here; AreProfilesInvalid is the
        // method that reports it.
        if (i < 0) continue;
        // Flag 0x10 is enough by itself, whatever 0x40 and 0x80 say.
        if (TestOutputProfileFlags(i, 0x10) || !TestOutputProfileFlags(i, 0x40 | 0x80)) return 1;
    }
    return 0;
}

// Job answers -------------------------------------------------------------------------------------

int CData::GetOutputProfileForMedia(std::uint32_t mediaId, char16_t* buffer, std::uint32_t* pSize) {
    if (!pSize) return 0;
    EnsureProfileCatalogue(1);
    const int n = GetOutputProfileCount(0);
    const ProfileEntry* list = OutputProfiles();
    // Two passes choose the profile. The first wants flags 0x08 and 0x10 and the media in the
    // profile's list; the second takes the first profile with 0x08 but not 0x10. A profile with
    // 0x18 made for other media is thus refused by both, while flags 0x09 can match in the second.
    int pick = -1;
    for (int i = 0; i < n && pick < 0; ++i)
        if ((list[i].flags & 0x18) == 0x18 &&
            std::find(list[i].mediaIds, list[i].mediaIds + kProfileMediaIds, mediaId) != list[i].mediaIds + kProfileMediaIds)
            pick = i;
    for (int i = 0; i < n && pick < 0; ++i)
        if ((list[i].flags & 0x18) == 0x08) pick = i;
    if (pick < 0) return 0;
    const Text path = engine_.ColorDirectory() + u"\\" + Text(list[pick].fileName);
    // The size is counted in ANSI bytes although the buffer receives wide characters. A path of 40
    // characters that needs 44 bytes is reported as 45 with its terminator.
    const std::size_t narrow = engine_.AnsiByteCount(path.c_str(), path.size());
    if (!buffer) {
        *pSize = static_cast<std::uint32_t>(narrow + 1);
        return 1;
    }
    // Equality is refused too, as the terminator needs a place: for those 44 bytes a size of 44
    // fails and 45 passes. *pSize is not changed on this path.
    if (narrow >= *pSize || path.size() >= *pSize) return 0;
    CopyOut(buffer, *pSize, path);
    return 1;
}

int CData::CheckProfileLutiTags() {
    // 99 is the answer when no value is found, here and after the loop.
    if (EnsureProfileCatalogue(0) == 0) return 99;
    for (int set = 1; set <= 3; ++set) {
        if (!TestBits(Bits::IcmFlags, kSetEnabled[set - 1])) continue;
        const int i = FindProfile(true, GetProfileSetName(set + 3));
        // Flag 0x40 is tested first, so the profile file is read only for entries that carry it.
        if (i < 0 || !TestOutputProfileFlags(i, 0x40)) continue;
        ColorProfileData profile;
        // A file that cannot be read does not end the search; the next enabled set is tried.
        if (!engine_.ReadColorProfile(engine_.ColorDirectory() + u"\\" + Text(OutputProfiles()[i].fileName), {kIccTagLuti},
                                      profile))
            continue;
        const auto tag = profile.tags.find(kIccTagLuti);
        std::uint16_t value = 0;
        // The first set whose tag can be decoded gives the answer, and later sets are not compared
        // with it.
        if (tag != profile.tags.end() && DecodeLutiTag(tag->second.data(), tag->second.size(), value)) return value;
    }
    return 99;
}

}  // namespace kv::driverui

// Favourite forms: the same operations on the ICM fields of a favourite's stored settings -------

namespace kv::driverui {

// Runs op with the favourite's settings in place of the current ones, so methods written for the
// current settings work on a favourite unchanged. The result is that of op, or 0 if the favourite
// could not be loaded or written back.
template <typename Op>
int CData::OnFavoriteSettings(int favorite, bool write, Op op) {
    DriverDevMode block;
    // PushDevMode stands last in the chain, so each early return happens with nothing pushed and
    // no PopDevMode owed. The upper bound keeps the cast honest: 65536 would otherwise become
    // favourite 0.
    if (favorite < 0 || favorite > 0xFFFF || !EnsureLoaded() ||
        !GetFavoriteDevMode(static_cast<std::uint16_t>(favorite), &block, sizeof block) || !PushDevMode(&block))
        return 0;
    const int r = op();
    // The settings are taken off before the write because block has to receive what op changed.
    PopDevMode(&block);
    if (write && !SetFavoriteDevMode(static_cast<std::uint16_t>(favorite), &block, sizeof block)) return 0;
    return r;
}

int CData::GetFavoriteInputProfile(int favorite, int set, char16_t* buffer, std::size_t capacity) {
    // Emptied here because op does not run at all if the favourite cannot be loaded.
    if (buffer && capacity) buffer[0] = 0;
    return OnFavoriteSettings(favorite, false, [&] { return GetInputProfile(set, buffer, capacity); });
}

int CData::GetFavoriteOutputProfile(int favorite, int set, char16_t* buffer, std::size_t capacity) {
    if (buffer && capacity) buffer[0] = 0;
    return OnFavoriteSettings(favorite, false, [&] { return GetOutputProfile(set, buffer, capacity); });
}

int CData::SetFavoriteInputProfile(int favorite, int set, const Text& name) {
    // Checked before the favourite is opened: SetInputProfile ignores a bad set silently, so the
    // favourite would be written back unchanged and 1 returned.
    if (set < 1 || set > 3) return 0;
    return OnFavoriteSettings(favorite, true, [&] {
        SetInputProfile(set, name);
        return 1;
    });
}

int CData::SetFavoriteOutputProfile(int favorite, int set, const Text& name) {
    if (set < 1 || set > 3) return 0;
    return OnFavoriteSettings(favorite, true, [&] {
        SetOutputProfile(set, name);
        return 1;
    });
}

int CData::ApplyFavoriteOutputProfile(int favorite, int set, const Text& name) {
    if (set < 1 || set > 3) return 0;
    // The favourite's settings are in force while this runs, so ReasonableOutputProfile answers
    // for the favourite's media, not for that of the current settings.
    return OnFavoriteSettings(favorite, true, [&] {
        // Only the favourite set's own intent becomes 2 for the media's own profile.
        if (!name.empty() && EqualNoCase(name, ReasonableOutputProfile())) SetProfileParam(set, 2);
        StoreProfileSetName(set + 3, name);
        if (set == 1 && GetIcmMode() == 2) {
            // In mode 2 sets 2 and 3 take the follow bit and the name of set 1, as in
            // ApplyOutputProfile.
            SetBits(Bits::IcmFlags, 0x80 | 0x100, TestBits(Bits::IcmFlags, 0x40));
            StoreProfileSetName(5, name);
            StoreProfileSetName(6, name);
        }
        return 1;
    });
}

int CData::AreFavoriteProfilesInvalid(int favorite) {
    // 0 also comes back when the favourite cannot be loaded, so it does not prove that its
    // profiles were checked.
    return OnFavoriteSettings(favorite, false, [&] { return AreProfilesInvalid(); });
}

}  // namespace kv::driverui
