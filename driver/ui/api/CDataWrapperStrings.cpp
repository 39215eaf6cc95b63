// The settings wrapper's texts: the display names of sources, papers, media, qualities and
// colour modes from the driver's UI resource module (custom media from the custom-media store of
// the driver-side utility library, user papers from the user-settings file), and the driver's
// version texts.
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

namespace {

// Resource ids of the texts.
constexpr std::uint32_t kSourceNames = 1530;
// Base of the media names: the media's name number is added to it, so number 12 is string 1112.
constexpr std::uint32_t kMediaNames = 1100;
// Indexed directly by the colour value, so 0 and 3 are gaps without a string; GetItemString
// refuses those values before it looks here.
constexpr std::uint32_t kColorNames[] = {0, 17018, 17019, 0, 17020};  // by colour value 1, 2, 4
// The driver-information key of the driver-side utility library.
constexpr std::uint16_t kKeyCommonUtility = 120;
// The driver-information key of the preset list file.
constexpr std::uint16_t kKeyPresetList = 44;

// Runs a method's body and turns whatever it throws into a return code. The bodies below can
// therefore use calls and containers that throw, and still report through their std::int32_t
// result.
template <class Work>
std::int32_t Guarded(Work&& work) {
    try {
        return work();
    } catch (const CYotException& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

}  // namespace

// Finds the two module paths the texts are read from and keeps them in m_strUIResource and
// m_strCustomMedia. GetItemString, LoadUIString and GetVersionString call it on demand while
// m_bUIResource is false; SetUILanguage calls it again after a language change.
std::int32_t CDataWrapperForYot::LoadUIResource() {
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        // Cleared first and set again only at the end, so a load that fails part way leaves the
        // wrapper marked as not loaded and the next request tries again.
        m_bUIResource = false;
        Text path;
        if (!m_pData->GetUIResModulePath(path) || path.empty() || path.size() > 260) return YOTERROR_PRINTER;
        m_strUIResource = path;
        // The custom-media store; without it media names cannot be given.
        Text utility;
        // A missing or overlong path is not an error here. It only leaves m_strCustomMedia empty,
        // which makes GetItemString answer YOTERROR_NOTREADY for media (kind 3) while the other
        // kinds keep working.
        if (m_pData->GetModulePathByKey(kKeyCommonUtility, utility) && utility.size() <= 260) m_strCustomMedia = utility;
        else m_strCustomMedia.clear();
        m_bUIResource = true;
        return YOTERROR_NOERROR;
    });
}

// Most kinds work out a string id in the switch and share the load at the end; user papers and
// custom media have no resource string and return their text directly. The text is emptied first,
// so a failure never leaves an earlier answer in it.
std::int32_t CDataWrapperForYot::GetItemString(std::int32_t kind, std::int32_t value, Text& text) {
    text.clear();
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        if (!m_bUIResource) {
            const std::int32_t rc = LoadUIResource();
            if (rc != 0) return rc;
        }
        CData& e = *m_pData;
        std::uint32_t id = 0;
        switch (kind) {
        case 1: {
            // The value is a source id, while the name lookup wants the source's index; a negative
            // index means the model has no such source.
            const int s = e.FindSourceById(value);
            if (s < 0) return YOTERROR_INVALIDARG;
            std::int32_t n = 0;
            if (!e.GetSourceNameNumber(static_cast<std::uint16_t>(s), &n)) return YOTERROR_PRINTER;
            // A name number of 3 gives string 1533.
            id = kSourceNames + static_cast<std::uint32_t>(n);
            break;
        }
        case 2: {
            std::int32_t flags = 0;
            GetPaperFlags(value, flags);
            // The flags start at 0, so a paper for which GetPaperFlags sets nothing is looked up
            // as a model paper below.
            if (flags & 0x1000) {
                // A user paper: its name in the user-settings file.
                std::uint32_t n = 0;
                e.GetUserPaperCount(&n);
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::int32_t code = 0;
                    // An entry whose code cannot be read is passed over like one that does not
                    // match; it does not end the search.
                    if (!e.GetUserPaperCode(static_cast<std::uint16_t>(i), &code) || code != value) continue;
                    // Room for 64 characters and the terminator, the same 64 to which AddUserPaper
                    // cuts a name before storing it.
                    char16_t name[65] = {};
                    if (!e.GetUserPaperName(static_cast<std::uint16_t>(i), name, 65)) return YOTERROR_PRINTER;
                    text = name;
                    return YOTERROR_NOERROR;
                }
                // The paper is flagged as a user paper but is not in the list, so this is reported
                // as a printer error and not as a bad argument.
                return YOTERROR_PRINTER;
            }
            const int p = e.FindModelPaperByCode(value);
            if (p < 0) return YOTERROR_INVALIDARG;
            // A metric locale ("0", or a locale that cannot be read) names papers by their code;
            // otherwise the model's inch name when it has one.
            Text measure;
            const bool metric = !m_host.Engine().ReadLocaleInfo(false, kLocaleIMeasure, measure) || measure == u"0";
            std::int32_t inchName = -1;
            // The inch name needs all three: a locale that is not metric, a successful lookup and
            // an id other than -1. In every other case the paper code itself serves as the string
            // id.
            if (!metric && e.GetPaperAltNameId(static_cast<std::uint16_t>(p), &inchName) && inchName != -1)
                id = static_cast<std::uint32_t>(inchName);
            else
                id = static_cast<std::uint32_t>(value);
            break;
        }
        case 3: {
            if (m_strCustomMedia.empty()) return YOTERROR_NOTREADY;
            Text name;
            if (!m_host.Model().GetCustomMediaName(m_strCustomMedia, static_cast<std::uint32_t>(value),
                                                   e.GetDevModeBlock()->wUiLanguage, name))
                return YOTERROR_PRINTER;
            // The custom store is asked first, so its name wins over the model's. An empty name
            // from a successful call means the store has none, and the model's media list is tried
            // next.
            if (!name.empty()) {
                text = name.substr(0, 260);
                return YOTERROR_NOERROR;
            }
            if (!e.IsMediaListId(static_cast<std::uint32_t>(value))) return YOTERROR_INVALIDARG;
            std::int32_t n = 0;
            if (!e.GetMediaNameNumber(e.FindMediaListIndex(static_cast<std::uint32_t>(value)), &n)) return YOTERROR_INVALIDARG;
            id = kMediaNames + static_cast<std::uint32_t>(n);
            break;
        }
        case 4: {
            std::int32_t number = 0;
            const std::int32_t rc = FindExtendedQualityNumber(value, number);
            if (rc != 0) return rc;
            // The quality's number is already a complete string id; no base is added.
            id = static_cast<std::uint32_t>(number);
            break;
        }
        case 7:
            // Keeps the index inside the five-element table and off its gaps: 2 gives string
            // 17019, while 3 is refused.
            if (value != 1 && value != 2 && value != 4) return YOTERROR_INVALIDARG;
            id = kColorNames[value];
            break;
        default:
            return YOTERROR_INVALIDARG;
        }
        // A string the module does not hold is an empty text.
        Text loaded;
        // The result is still success when the string is missing, so a caller that needs a name
        // has to test the text for being empty as well as the code.
        if (m_host.Model().LoadResourceString(m_strUIResource, id, loaded)) text = loaded.substr(0, 4096);
        return YOTERROR_NOERROR;
    });
}

// Gets the wide text through GetItemString and converts it. YOTERROR_LIMIT comes from the
// conversion; the other errors are passed on from GetItemString unchanged.
std::int32_t CDataWrapperForYot::GetItemStringA(std::int32_t kind, std::int32_t value, std::string& text) {
    text.clear();
    Text wide;
    const std::int32_t rc = GetItemString(kind, value, wide);
    if (rc != 0) return rc;
    return WideToAnsiText(wide, text) ? YOTERROR_NOERROR : YOTERROR_LIMIT;
}

std::int32_t CDataWrapperForYot::GetPresetListPath(Text& path) {
    path.clear();
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        Text found;
        if (!m_pData->Flnx().GetKeyPath(kKeyPresetList, found) || found.empty()) return YOTERROR_PRINTER;
        // A path over 260 characters is refused and not cut, since a shortened path would name a
        // different file. The caller's path is assigned only after both checks.
        if (found.size() > 260) return YOTERROR_PRINTER;
        path = found;
        return YOTERROR_NOERROR;
    });
}

// Gives a string by its id, uncut, loading the UI resource paths first if needed. False covers a
// wrapper without data, a failed load and a string that cannot be read; the caller cannot tell
// them apart.
bool CDataWrapperForYot::LoadUIString(std::uint32_t id, Text& text) {
    text.clear();
    if (!m_pData) return false;
    if (!m_bUIResource && LoadUIResource() != 0) return false;
    return m_host.Model().LoadResourceString(m_strUIResource, id, text);
}

std::int32_t CDataWrapperForYot::GetVersionString(std::int32_t kind, std::int32_t subKind, Text& text) {
    text.clear();
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        // Readiness is checked before the arguments, so when the load fails even an unsupported
        // kind gets the load's error.
        if (!m_bUIResource) {
            const std::int32_t rc = LoadUIResource();
            if (rc != 0) return rc;
        }
        if (kind != 6) return YOTERROR_INVALIDARG;
        if (subKind == 1) {
            Text version;
            if (!m_pData->GetDriverVersion(version)) return YOTERROR_PRINTER;
            text = version.substr(0, 32);
            return YOTERROR_NOERROR;
        }
        if (subKind == 2) {
            Text file, revision;
            // Without the file's path the call fails, whereas a file without the key still
            // succeeds.
            if (!m_pData->GetDriverInfoFilePath(file)) return YOTERROR_PRINTER;
            // A missing key is an empty text.
            if (m_host.Model().ReadProfileString(file, u"VersionInformation", u"DiskRevision", revision))
                text = revision.substr(0, 32);
            return YOTERROR_NOERROR;
        }
        return YOTERROR_INVALIDARG;
    });
}

}  // namespace kv::driverui

namespace kv::driverui {

// User-defined papers -----------------------------------------------------------------------------

std::int32_t CDataWrapperForYot::FindPaperByName(const Text& name, bool user, std::int32_t& code) {
    // The result depends on the flag. For standard papers a match is the error YOTERROR_EXISTS and
    // code is left alone; for user papers a match stores its code. No match is success with code
    // untouched, so the caller must preset code to a value such as -1 to notice it.
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        std::vector<std::int32_t> papers;
        std::int32_t extra = 0;
        std::int32_t rc = GetItemChoices(20, papers, extra, true);
        if (rc != 0) return rc;
        for (std::int32_t paper : papers) {
            // Bit 8 of the kind bits separates user papers from standard ones; papers of the other
            // group are skipped before their name is loaded.
            const bool isUser = (m_pData->GetPaperKindBits(paper) & 8) != 0;
            if (isUser != user) continue;
            Text shown;
            // The comparison is with the name GetItemString gives, which depends on the locale's
            // measure and on the UI resource module. One name that cannot be had ends the whole
            // search with its error.
            if ((rc = GetItemString(2, paper, shown)) != 0) return rc;
            if (shown != name) continue;
            if (!user) return YOTERROR_EXISTS;
            code = paper;
            return YOTERROR_NOERROR;
        }
        return YOTERROR_NOERROR;
    });
}

// Takes the height in size[0] and the width in size[1]. The code stays -1 on every failure and is
// set only once the stored paper has been found again in the paper list.
std::int32_t CDataWrapperForYot::AddUserPaper(const Text& name, const std::int32_t size[2], bool replace, std::int32_t& code) {
    code = -1;
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        if (name.empty() || !size) return YOTERROR_INVALIDARG;
        // 2. Not the name of a standard paper.
        std::int32_t found = -1;
        std::int32_t rc = FindPaperByName(name, false, found);
        if (rc != 0) return rc;
        // 3. The width from the model's list of user widths.
        std::int32_t width = size[1];
        // The model may replace the requested width with one from its list; the height is stored
        // as given.
        if (!m_pData->ChooseUserDefinedWidth(size[1], &width)) return YOTERROR_PRINTER;
        // 4. and 5. The record, stored in the user-settings file.
        modeldata::UserPaperRequest paper;
        // The search after storing uses this shortened name, because a longer one would never
        // equal the name that was stored.
        paper.name = name.substr(0, 64);
        paper.unit = 1;
        paper.width = static_cast<std::uint32_t>(width);
        paper.height = static_cast<std::uint32_t>(size[0]);
        switch (m_pData->AddUserPaper(paper, replace ? 1 : 0, false, 0)) {
        case 0: return YOTERROR_PRINTER;
        case 1: break;
        case 2: return YOTERROR_EXISTS;
        case 3: return YOTERROR_LISTCUT;
        default: return YOTERROR_UNEXPECTED;
        }
        // AddUserPaper of the data class gives only a status, so the new paper's code is found by
        // its name. Here found is still -1 from the first search, which makes a negative value
        // mean that the paper is not listed.
        if ((rc = FindPaperByName(paper.name, true, found)) != 0) return rc;
        if (found < 0) return YOTERROR_PRINTER;
        code = found;
        return YOTERROR_NOERROR;
    });
}

std::int32_t CDataWrapperForYot::AddUserPaperA(const std::string& name, const std::int32_t size[2], bool replace,
                                               std::int32_t& code) {
    // Set here too, because a failed conversion returns before AddUserPaper can do it.
    code = -1;
    Text wide;
    if (!AnsiToWideText(name, wide)) return YOTERROR_LIMIT;
    return AddUserPaper(wide, size, replace, code);
}

}  // namespace kv::driverui

namespace kv::driverui {

namespace {

// An HRESULT's failure bit, read from its 32 bits (a long is wider than an HRESULT natively).
bool Failed(long hr) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(hr)) < 0; }

// A 16-bit answer of the language module.
bool LanguageWord(modeldata::ILanguageManager& lm, int kind, std::uint16_t& value) {
    // Reads into a local and passes it on only when the call succeeded and exactly two bytes came
    // back, so value is unchanged on failure.
    std::uint16_t v = 0;
    std::size_t size = sizeof v;
    if (Failed(lm.GetInformation(kind, nullptr, 0, &v, size)) || size != sizeof v) return false;
    value = v;
    return true;
}

}  // namespace

// Picks a language the module offers, selects it, brings the DEVMODE into line and then loads the
// matching UI resource paths. The order matters: the resource path is asked for only after the new
// language is in force. The flag changed becomes true only when all steps succeeded.
std::int32_t CDataWrapperForYot::SetUILanguage(std::int32_t language, bool& changed) {
    changed = false;
    return Guarded([&]() -> std::int32_t {
        if (!m_pData) return YOTERROR_NOTREADY;
        CData& e = *m_pData;
        modeldata::ILanguageManager* lm = e.Flnx().LanguageManager();
        if (!lm) return YOTERROR_PRINTER;
        // 1. The target among the module's languages: the value, else its primary language,
        //    else the module's default (the DEVMODE's language when that cannot be read).
        std::size_t size = 0;
        std::vector<std::uint16_t> list;
        // The first call has no buffer and only asks for the size in bytes; 6 bytes make three
        // languages. A failure or an odd size leaves the list empty, and the choice falls through
        // to the default.
        if (!Failed(lm->GetInformation(1, nullptr, 0, nullptr, size)) && size >= 2 && size % 2 == 0) {
            list.assign(size / 2, 0);
            // Emptied so that the searches below do not match against the zeros or a partial
            // answer.
            if (Failed(lm->GetInformation(1, nullptr, 0, list.data(), size))) list.clear();
        }
        const auto wanted = static_cast<std::uint16_t>(language);
        std::uint16_t target = 0;
        bool found = false;
        for (std::uint16_t l : list)
            if (l == wanted) found = true, target = l;
        // The low ten bits of a Windows language id are the primary language. If 0x0C09 is wanted
        // and only 0x0409 is listed, both give 0x009 and 0x0409 is taken. The first such entry
        // wins, and only when no exact match was found.
        for (std::size_t i = 0; !found && i < list.size(); ++i)
            if ((list[i] & 0x3FF) == (wanted & 0x3FF)) found = true, target = list[i];
        if (!found) {
            std::uint16_t id = 0;
            char16_t name[64] = {};
            const std::uint16_t request = wanted;
            target = !Failed(e.Flnx().GetLanguageInformation(&request, &request, &id, name, 64)) ? id : e.GetUiLanguage();
        }
        // 2. Already the module's language: nothing changes.
        std::uint16_t current = 0;
        if (!LanguageWord(*lm, 5, current)) return YOTERROR_PRINTER;
        // Success with changed still false; the loaded resource paths are kept, and only
        // m_nLanguage is brought up to date.
        if (current == target) {
            m_nLanguage = target;
            return YOTERROR_NOERROR;
        }
        // 3. The module takes the language; the DEVMODE follows (its watermark texts too).
        if (Failed(lm->SelectLanguage(target)) || !LanguageWord(*lm, 5, current)) return YOTERROR_PRINTER;
        // The DEVMODE is touched only after the module has accepted the language and its current
        // language could be read back.
        DriverDevMode& d = *e.GetDevModeBlock();
        if (target == 0x7FFF) d.dwBidiFlags |= 0x10000u;
        else d.dwBidiFlags &= ~0x10000u;
        e.SetUiLanguage(target);
        if (e.IsWatermarkOn()) {
            e.ResetWatermarkDefaults();
            d.wFavoriteState = 5;
        }
        // 4. The UI resource module of the new language.
        m_nLanguage = current;
        // The paths held so far belong to the previous language and must not be used again.
        m_bUIResource = false;
        const std::int32_t rc = LoadUIResource();
        if (rc != 0) {
            m_nLanguage = 0;
            return rc;
        }
        changed = true;
        return YOTERROR_NOERROR;
    });
}

}  // namespace kv::driverui
