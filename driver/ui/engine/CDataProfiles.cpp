// The colour-profile catalogue of the settings object: the valid profiles of the colour directory
// (input list) and the printer profiles among them (output list), with the flags of their header
// and private tags and the newest profile made for this driver marked; and the short names the
// DEVMODE stores for them.
#include <algorithm>
#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/IccTags.h"

namespace kv::driverui {

namespace {
// The size test comes first because the subtraction is unsigned: for a name shorter than the tail
// it would wrap to a huge offset and substr would throw.
bool EndsWithNoCase(const Text& name, const Text& tail) {
    return name.size() >= tail.size() && EqualNoCase(name.substr(name.size() - tail.size()), tail);
}

// The capacity must be at least 1, since capacity - 1 would wrap at 0; the getters that take a
// caller's buffer test for that first. Longer text is cut and the result is always terminated:
// with capacity 13, a text of 20 characters leaves 12 and the terminator.
void CopyText(char16_t* out, std::size_t capacity, const Text& text) {
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

constexpr char16_t kSrgb[] = u"sRGB Color Space Profile.icm";
constexpr char16_t kAdobeRgb[] = u"AdobeRGB1998.icc";
constexpr char16_t kColorMatch[] = u"ColorMatchRGB.icc";
}  // namespace

CData::ProfileEntry* CData::InputProfiles() { return static_cast<ProfileEntry*>(m_pInputProfiles.get()); }
CData::ProfileEntry* CData::OutputProfiles() { return static_cast<ProfileEntry*>(m_pOutputProfiles.get()); }

// Runs in two modes. With null entries it only counts the profiles that can be read, so that the
// caller can size a block; with a block it applies the same filters and fills at most capacity
// entries. It returns false only when the directory can't be listed, so an empty directory gives
// true and a count of 0.
bool CData::ScanColorDirectory(ProfileEntry* entries, int capacity, int& count, int withDescriptions) {
    count = 0;
    std::vector<ColorDirectoryEntry> files;
    if (!engine_.ListColorDirectory(files)) return false;
    const Text folder = engine_.ColorDirectory();
    static const std::vector<std::uint32_t> kTags = {kIccTagDesc, kIccTagLuti, kIccTagDrvn, kIccTagMdea};
    for (const ColorDirectoryEntry& f : files) {
        if (f.directory || f.longName == u"." || f.longName == u".." || EndsWithNoCase(f.longName, u".camp") ||
            EndsWithNoCase(f.longName, u".gmmp"))
            continue;
        ColorProfileData profile;
        if (!engine_.ReadColorProfile(folder + u"\\" + f.longName, kTags, profile)) continue;
        // The directory may have grown since the counting pass, so the fill stops at the size that
        // was allocated then.
        if (entries && count >= capacity) break;
        if (entries) {
            ProfileEntry& e = entries[count];
            // Later code relies on the zeroes: flags are only ever ORed in, the description stays
            // empty when it isn't requested, and unused media slots read as 0.
            std::memset(&e, 0, sizeof e);
            CopyText(e.fileName, kProfileTextChars, f.longName);
            Text shortName;
            // A short name has at most 12 characters, the length of an 8.3 name. The long name is
            // taken if it already fits, then the file system's short form, and only then the
            // driver's own alias.
            if (f.longName.size() <= 12) shortName = f.longName;
            else if (!f.shortName.empty() && f.shortName.size() <= 12) shortName = f.shortName;
            else GetShortFileName(f.longName, shortName);
            CopyText(e.shortName, kProfileNameChars, shortName);
            const IccHeaderInfo header = DecodeIccHeader(profile.header.data(), profile.header.size());
            // These two bits decide the list an entry goes to in EnsureProfileCatalogue: 0x100 the
            // input list, 0x200 the output list. A profile with both ends up in both.
            if (header.valid) e.flags |= 0x100;
            if (header.printer) e.flags |= 0x200;
            std::copy_n(header.dateTime, 3, e.dateTime);
            auto tag = [&](std::uint32_t t) -> const std::vector<std::uint8_t>* {
                auto it = profile.tags.find(t);
                return it == profile.tags.end() ? nullptr : &it->second;
            };
            if (tag(kIccTagLuti)) e.flags |= 0x40;
            // 0x80 tells that the profile carries the private driver tag at all; 0x400 that one of
            // the names in it is this driver's, compared without case.
            if (const auto* drvn = tag(kIccTagDrvn)) {
                e.flags |= 0x80;
                for (const std::string& name : DecodeDrvnTag(drvn->data(), drvn->size()))
                    if (EqualNoCase(engine_.AnsiToText(name), Text(GetDriverName()))) e.flags |= 0x400;
                // The media list counts only inside a profile that also has the driver tag; on its
                // own it is ignored and 0x10 stays clear.
                if (const auto* mdea = tag(kIccTagMdea)) {
                    const std::vector<std::uint32_t> ids = DecodeMdeaTag(mdea->data(), mdea->size());
                    std::copy(ids.begin(), ids.end(), e.mediaIds);
                    e.flags |= 0x10;
                    // 0x19 is 0x10, 0x08 and 0x01 together: a profile of this driver with a media
                    // list gets the newest and selectable marks right here.
                    // MarkNewestOutputProfile passes over it, because its rules exclude 0x10 or
                    // 0x80.
                    if (e.flags & 0x400) e.flags |= 0x19;
                }
            }
            if (withDescriptions)
                if (const auto* desc = tag(kIccTagDesc)) CopyText(e.description, kProfileTextChars, engine_.AnsiToText(DecodeDescTag(desc->data(), desc->size())));
            // 0x02 marks the three well-known RGB profiles by file name alone; sRGB gets 0x04 on
            // top.
            if (EqualNoCase(f.longName, kSrgb) || EqualNoCase(f.longName, kAdobeRgb) || EqualNoCase(f.longName, kColorMatch))
                e.flags |= 0x02;
            if (EqualNoCase(f.longName, kSrgb)) e.flags |= 0x04;
        }
        // Stands outside the fill branch so that the counting pass advances too.
        ++count;
    }
    return true;
}

// Marks at most one output profile, on top of those the scan marked for their media list. Without
// an output list it does nothing.
void CData::MarkNewestOutputProfile() {
    ProfileEntry* out = OutputProfiles();
    if (!out) return;
    auto later = [](const ProfileEntry& a, const ProfileEntry& b) {
        // year, month (word 0), then day (high half of word 1); equal dates: the later entry wins.
        if (a.dateTime[0] != b.dateTime[0]) return a.dateTime[0] > b.dateTime[0];
        // Only the day is compared, so the time of day in the low half is ignored. The test is >=
        // because the loop below calls this with the higher index first: if both days are 5, the
        // later entry replaces the best so far.
        return (a.dateTime[1] >> 16) >= (b.dateTime[1] >> 16);
    };
    using Rule = bool (*)(std::uint32_t);
    // In order of preference: this driver's profiles with 0x40 and no media list, then this
    // driver's without a media list, then profiles with 0x40 that have no driver tag.
    const Rule passes[3] = {
        [](std::uint32_t f) { return (f & 0x400) && (f & 0x40) && !(f & 0x10); },
        [](std::uint32_t f) { return (f & 0x400) && !(f & 0x10); },
        [](std::uint32_t f) { return (f & 0x40) && !(f & 0x80); },
    };
    // The first rule that matches any entry ends the search, so an older profile of this driver
    // beats a newer one that only meets the last rule.
    for (Rule rule : passes) {
        int best = -1;
        for (int i = 0; i < m_nOutputProfiles; ++i)
            if (rule(out[i].flags) && (best < 0 || later(out[i], out[best]))) best = i;
        if (best >= 0) {
            out[best].flags |= 0x08 | 0x01;
            return;
        }
    }
}

// Builds both lists once. Returns 3 if anything is already there, 0 if nothing could be built, 1
// for a new catalogue with descriptions and 2 for one without. The first successful call settles
// whether descriptions exist; a later call with withDescriptions set doesn't rebuild.
int CData::EnsureProfileCatalogue(int withDescriptions) {
    if (m_nInputProfiles || m_nOutputProfiles || m_pInputProfiles || m_pOutputProfiles) return 3;
    int count = 0;
    if (!ScanColorDirectory(nullptr, 0, count, withDescriptions) || count == 0) return 0;
    GlobalBlock scan(GlobalAllocLocked(sizeof(ProfileEntry) * static_cast<std::size_t>(count)));
    if (!scan) return 0;
    auto* entries = static_cast<ProfileEntry*>(scan.get());
    int filled = 0;
    // The second scan can find fewer files than the first, so the code below goes by filled and
    // not by count.
    if (!ScanColorDirectory(entries, count, filled, withDescriptions) || filled == 0) return 0;
    int inputs = 0, outputs = 0;
    for (int i = 0; i < filled; ++i) {
        inputs += (entries[i].flags & 0x100) != 0;
        outputs += (entries[i].flags & 0x200) != 0;
    }
    // An empty list keeps a null pointer. If an allocation fails, the copy loop skips that list
    // and its count stays 0, which keeps count and pointer in step.
    if (inputs) m_pInputProfiles.reset(GlobalAllocLocked(sizeof(ProfileEntry) * static_cast<std::size_t>(inputs)));
    if (outputs) m_pOutputProfiles.reset(GlobalAllocLocked(sizeof(ProfileEntry) * static_cast<std::size_t>(outputs)));
    for (int i = 0; i < filled; ++i) {
        // The counters serve as write positions and start at 0, which the test at the top of the
        // method guarantees. Entries are copied by value, so a profile in both lists has two
        // independent sets of flags.
        if ((entries[i].flags & 0x100) && m_pInputProfiles) InputProfiles()[m_nInputProfiles++] = entries[i];
        if ((entries[i].flags & 0x200) && m_pOutputProfiles) OutputProfiles()[m_nOutputProfiles++] = entries[i];
    }
    // Needs the filled output list and its count, so it can't run earlier. The input copy of a
    // marked profile isn't touched.
    MarkNewestOutputProfile();
    CUcf::Save(0);
    return withDescriptions ? 1 : 2;
}

// With ensure 0 this is the count as it stands, which is 0 until some other call has built the
// catalogue.
int CData::GetInputProfileCount(int ensure) {
    if (ensure) EnsureProfileCatalogue(0);
    return m_nInputProfiles;
}

int CData::GetOutputProfileCount(int ensure) {
    if (ensure) EnsureProfileCatalogue(0);
    return m_nOutputProfiles;
}

// The catalogue must be ensured before the count is read, because building it changes the count.
// The result points into the list itself and is null for an index out of range.
const CData::ProfileEntry* CData::ProfileAt(bool output, int index, int ensure) {
    if (ensure) EnsureProfileCatalogue(0);
    const int n = output ? m_nOutputProfiles : m_nInputProfiles;
    if (index < 0 || index >= n) return nullptr;
    return (output ? OutputProfiles() : InputProfiles()) + index;
}

int CData::GetInputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure) {
    const ProfileEntry* e = ProfileAt(false, index, ensure);
    if (!e || !buffer || capacity == 0) return 0;
    CopyText(buffer, capacity, Text(e->fileName));
    return 1;
}

int CData::GetOutputProfileName(int index, char16_t* buffer, std::size_t capacity, int ensure) {
    const ProfileEntry* e = ProfileAt(true, index, ensure);
    if (!e || !buffer || capacity == 0) return 0;
    CopyText(buffer, capacity, Text(e->fileName));
    return 1;
}

// Doesn't build the catalogue. In one made without descriptions the call still returns 1, with an
// empty text.
int CData::GetOutputProfileDescription(int index, char16_t* buffer, std::size_t capacity) {
    const ProfileEntry* e = ProfileAt(true, index, 0);
    if (!e || !buffer || capacity == 0) return 0;
    CopyText(buffer, capacity, Text(e->description));
    return 1;
}

int CData::GetInputProfileDescription(int index, char16_t* buffer, std::size_t capacity) {
    const ProfileEntry* e = ProfileAt(false, index, 0);
    if (!e || !buffer || capacity == 0) return 0;
    CopyText(buffer, capacity, Text(e->description));
    return 1;
}

// The description of the catalogue entry with that file name (the catalogue as built, with
// descriptions when that is how it was made); 0 and an empty text when the name is not listed.
int CData::GetInputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    // Asks for descriptions, which takes effect only if this call is the one that builds the
    // catalogue.
    EnsureProfileCatalogue(1);
    const int i = FindProfile(false, name);
    return i < 0 ? 0 : GetInputProfileDescription(i, buffer, capacity);
}

int CData::GetOutputProfileDescriptionByName(const Text& name, char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    EnsureProfileCatalogue(1);
    const int i = FindProfile(true, name);
    return i < 0 ? 0 : GetOutputProfileDescription(i, buffer, capacity);
}

// One common bit is enough: mask 0x18 gives 1 for flags 0x10. An index out of range gives 0, like
// a clear flag.
int CData::TestInputProfileFlags(int index, std::uint32_t mask) {
    const ProfileEntry* e = ProfileAt(false, index, 0);
    return e && (e->flags & mask) ? 1 : 0;
}

int CData::TestOutputProfileFlags(int index, std::uint32_t mask) {
    const ProfileEntry* e = ProfileAt(true, index, 0);
    return e && (e->flags & mask) ? 1 : 0;
}

// Sets or clears all bits of the mask and leaves the others: flags 0x208 with mask 0x20 become
// 0x228, and 0x208 again with on = 0. Only the catalogue entry in memory changes.
int CData::SetOutputProfileFlags(int index, std::uint32_t mask, int on, int ensure) {
    auto* e = const_cast<ProfileEntry*>(ProfileAt(true, index, ensure));
    if (!e) return 0;
    e->flags = on ? (e->flags | mask) : (e->flags & ~mask);
    return 1;
}

int CData::SetInputProfileFlags(int index, std::uint32_t mask, int on, int ensure) {
    auto* e = const_cast<ProfileEntry*>(ProfileAt(false, index, ensure));
    if (!e) return 0;
    e->flags = on ? (e->flags | mask) : (e->flags & ~mask);
    return 1;
}

// Doesn't ensure the catalogue; before it is built the count is 0 and the null list is never read.
// The first match wins, -1 means not listed.
int CData::FindProfile(bool output, const Text& name) {
    const int n = output ? m_nOutputProfiles : m_nInputProfiles;
    const ProfileEntry* list = output ? OutputProfiles() : InputProfiles();
    for (int i = 0; i < n; ++i)
        if (EqualNoCase(Text(list[i].fileName), name)) return i;
    return -1;
}

// A name that isn't listed gives 0, the same value as a match at the first entry. Callers that
// must tell the two apart need FindProfile or GetKnownInputProfileIndex.
int CData::FindInputProfile(const Text& name) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(false, name);
    return i < 0 ? 0 : i;
}

int CData::FindOutputProfile(const Text& name) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(true, name);
    return i < 0 ? 0 : i;
}

int CData::IsOutputProfileNameAt(int index, const Text& name) {
    const ProfileEntry* e = ProfileAt(true, index, 1);
    return e && EqualNoCase(Text(e->fileName), name);
}

int CData::OutputProfileHasCurrentMedia(int index) {
    const ProfileEntry* e = ProfileAt(true, index, 1);
    if (!e) return 0;
    // Unused slots of mediaIds are 0, so a current media id of 0 would match them; the second test
    // rules that out.
    return std::find(e->mediaIds, e->mediaIds + kProfileMediaIds, GetCurrentMediaId()) != e->mediaIds + kProfileMediaIds &&
           GetCurrentMediaId() != 0;
}

int CData::IsNewestOutputProfile(const Text& name, int requireSelectable) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(true, name);
    if (i < 0) return 0;
    const std::uint32_t f = OutputProfiles()[i].flags;
    return (f & 0x08) && (!requireSelectable || (f & 0x01)) ? 1 : 0;
}

// Reads the catalogue as it stands, so the answer is 0 for every name until it has been built.
int CData::IsSelectableOutputProfile(const Text& name) {
    const int i = FindProfile(true, name);
    return i >= 0 && (OutputProfiles()[i].flags & 0x01) ? 1 : 0;
}

// A listed profile without a media list passes; one with a media list (0x10) passes only if 0x20
// is set as well. The scan never sets 0x20, but SetOutputProfileFlags can.
int CData::CheckOutputProfileMediaMark(const Text& name) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(true, name);
    if (i < 0) return 0;
    const std::uint32_t f = OutputProfiles()[i].flags;
    if (!(f & 0x10)) return 1;
    return (f & 0x20) ? 1 : 0;
}

// When the profile is missing it returns 0 and leaves *index as it was; index may be null.
int CData::GetKnownInputProfileIndex(const char16_t* name, int* index) {
    EnsureProfileCatalogue(0);
    const int i = FindProfile(false, Text(name));
    if (i < 0) return 0;
    if (index) *index = i;
    return 1;
}

int CData::GetSrgbProfileIndex(int* index) { return GetKnownInputProfileIndex(kSrgb, index); }
int CData::GetAdobeRgbProfileIndex(int* index) { return GetKnownInputProfileIndex(kAdobeRgb, index); }
int CData::GetColorMatchProfileIndex(int* index) { return GetKnownInputProfileIndex(kColorMatch, index); }

// Stored names ------------------------------------------------------------------------------------

int CData::ToStoredProfileName(Text& name) {
    if (name.empty()) return 0;
    // The file system's short form of the file in the colour directory.
    std::vector<ColorDirectoryEntry> files;
    Text shortForm = name;
    if (engine_.ListColorDirectory(files))
        for (const ColorDirectoryEntry& f : files)
            if (EqualNoCase(f.longName, name) && !f.shortName.empty()) shortForm = f.shortName;
    // Without a short form from the directory this tests the name itself: "AdobeRGB1998.icc" has
    // 16 characters and goes on to the alias below, a name of 12 or fewer is stored as it is.
    if (shortForm.size() <= 12) {
        name = shortForm;
        return 1;
    }
    Text alias;
    if (EnsureUcfLoaded() && GetShortFileName(name, alias) && !alias.empty()) {
        name = alias;
        return 1;
    }
    EnsureProfileCatalogue(0);
    // Last resort: the short name kept in the catalogue, output list first. If this fails too,
    // name is unchanged and the result is 0.
    for (bool output : {true, false}) {
        const int i = FindProfile(output, name);
        if (i >= 0) {
            name = Text((output ? OutputProfiles() : InputProfiles())[i].shortName);
            return 1;
        }
    }
    return 0;
}

// Returns 0 only for an empty name; a name that nothing matches comes back unchanged with 1.
int CData::ResolveProfileFileName(Text& name) {
    if (name.empty()) return 0;
    // Only names with this prefix are looked up as aliases, first through GetLongFileName and then
    // among the catalogue's short names. If both fail, the directory search below still gets its
    // turn.
    if (name.size() >= 4 && EqualNoCase(name.substr(0, 4), u"ECFN")) {
        Text longName;
        if (GetLongFileName(name, longName) && !longName.empty()) {
            name = longName;
            return 1;
        }
        EnsureProfileCatalogue(0);
        for (bool output : {true, false}) {
            const int n = output ? m_nOutputProfiles : m_nInputProfiles;
            const ProfileEntry* list = output ? OutputProfiles() : InputProfiles();
            for (int i = 0; i < n; ++i)
                if (EqualNoCase(Text(list[i].shortName), name)) {
                    name = Text(list[i].fileName);
                    return 1;
                }
        }
    }
    // The file system's long form of the file in the colour directory.
    std::vector<ColorDirectoryEntry> files;
    if (engine_.ListColorDirectory(files))
        for (const ColorDirectoryEntry& f : files)
            if (EqualNoCase(f.shortName, name) || EqualNoCase(f.longName, name)) {
                name = f.longName;
                break;
            }
    return 1;
}

}  // namespace kv::driverui
