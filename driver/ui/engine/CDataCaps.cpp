// The device-capability lists: paper sources, papers, media types and their names, in the two
// passes Windows uses (no buffer: the count; a buffer: the entries, their number returned).
// Names are written at the start of fixed-width entries and cut by bytes of the system ANSI
// code page.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

namespace {
// String resource ids are sums: a source whose name number is 3 takes string 1533, a media type
// whose name number is 5 takes string 1105. Papers have no base; their code or alternative id is
// the string id itself.
constexpr std::uint16_t kSourceNameBase = 1530;
constexpr std::uint16_t kMediaNameBase = 1100;
constexpr std::uint16_t kKeyUtilityModule = 120;

// 1/360 inch and 0.01 inch to 0.1 mm, rounded.
std::int32_t From360(std::int64_t v) { return static_cast<std::int32_t>((v * 254 + 180) / 360); }
// The 64-bit product keeps v * 254 from overflowing, and adding half the divisor rounds instead of
// cutting: 33 gives 8432 / 100 = 84 for 83.82. Both helpers agree on the same length: 8.5 inches
// is 3060 in 1/360 inch or 850 in 0.01 inch, and either gives 2159.
std::int32_t FromHundredthInch(std::int64_t v) { return static_cast<std::int32_t>((v * 254 + 50) / 100); }

std::wstring WideForLog(const Text& text) { return std::wstring(text.begin(), text.end()); }

void MediaNameLog(int level, const wchar_t* message) {
    // In a wide format string on Windows, %S takes a narrow string and %s a wide one, so the
    // argument types must keep this order.
    DbgLogPrintfW(level, kDrvLogLineSize, L"%s%S(%d)\t%S\t%s\n", L"[ZUL]", "cdata", __LINE__, "CData::dwGet_MediaTypeNames",
                  message);
}
}  // namespace

// Cuts the text in place so that its ANSI form, terminator included, fits byteLimit. The capacity
// counts UTF-16 units while the limit counts bytes, so a double-byte code page can cut a text well
// inside its capacity.
void CData::TruncateForAnsi(char16_t* text, std::size_t capacity, std::size_t byteLimit) {
    if (!text || capacity == 0) return;
    std::size_t length = 0;
    while (length < capacity && text[length] != 0) ++length;
    if (length == capacity) text[--length] = 0;  // an unterminated buffer ends at its capacity
    if (engine_.AnsiByteCount(text, length) + 1 <= byteLimit) return;
    std::size_t bytes = 0;
    // The unit that brings the sum up to the limit is dropped, which leaves a byte for the
    // terminator. With a limit of 24, thirty one-byte characters keep 23, and twelve two-byte
    // characters keep 11 (22 bytes).
    for (std::size_t i = 0; i < length; ++i) {
        bytes += engine_.AnsiByteCount(text + i, 1);
        if (bytes >= byteLimit) {
            text[i] = 0;
            return;
        }
    }
}

// The width serves twice, as the entry's size in characters and as the byte limit of its ANSI
// form. The work is done on a copy because the name may be longer than the entry; characters of
// the entry after the terminator are left as they were.
void CData::WriteNameEntry(char16_t* entry, std::size_t width, const Text& name) {
    std::vector<char16_t> cut(width + 1, 0);
    const std::size_t n = std::min(name.size(), width);
    std::copy_n(name.data(), n, cut.data());
    TruncateForAnsi(cut.data(), cut.size(), width);
    std::size_t length = 0;
    while (length < width && cut[length] != 0) ++length;
    // Reached only if the byte counts did not force a cut; the last character then gives way to
    // the terminator, which must stay inside the entry.
    if (length == width) length = width - 1;
    std::copy_n(cut.data(), length, entry);
    entry[length] = 0;
}

// A path given by the caller wins over the driver's own resource module. An empty path or a file
// that does not exist fails, and the name lists then return 0 without writing an entry.
bool CData::ResolveResourceModule(const char16_t* resourceModule, Text& module) {
    if (resourceModule) module = resourceModule;
    else if (!Flnx().GetUIResourceModulePath(module)) return false;
    return !module.empty() && Host().FileExists(module);
}

// A string that cannot be loaded becomes an empty name, so its entry is still written and later
// names keep their positions.
Text CData::ResourceString(const Text& module, std::uint32_t id) {
    Text text;
    if (!Host().LoadResourceString(module, id, text)) text.clear();
    return text;
}

// Sources ----------------------------------------------------------------------------------------

std::vector<std::uint16_t> CData::ListedSources(int currentOnly) {
    std::vector<std::uint16_t> list;
    if (!EnsureLoaded()) return list;
    const bool showAll = IsShowAllSources() != 0;
    // The list shrinks to the default source only when the caller asks for it, the model has the
    // capability and the state bit is set; otherwise the request is ignored.
    const bool onlyCurrent = currentOnly && TestModelCapsE(0x1000000) && TestBits(Bits::State460, 0x40000);
    for (std::uint16_t i = 0; i < SourceCount(); ++i) {
        // This test comes before the default-source test, so a default source with capability
        // 0x8000 is also left out unless all sources are shown, and the list can be empty.
        if (TestSourceCaps(i, 0x8000) && !showAll) continue;
        std::int32_t id = 0;
        GetSourceId(i, &id);
        if (onlyCurrent && id != GetDefaultSource()) continue;
        list.push_back(i);
        if (onlyCurrent) break;
    }
    return list;
}

std::uint32_t CData::dwGet_Bins(std::uint16_t* pIds, int bCurrentOnly) {
    const std::vector<std::uint16_t> sources = ListedSources(bCurrentOnly);
    if (pIds)
        for (std::size_t k = 0; k < sources.size(); ++k) {
            std::int32_t id = 0;
            GetSourceId(sources[k], &id);
            pIds[k] = static_cast<std::uint16_t>(id);
        }
    return static_cast<std::uint32_t>(sources.size());
}

std::uint32_t CData::dwGet_BinNames(char16_t* pNames, const char16_t* resourceModule) {
    // Names follow the current-only list, so they pair by position with the ids dwGet_Bins gives
    // for a nonzero bCurrentOnly.
    const std::vector<std::uint16_t> sources = ListedSources(1);
    if (!pNames) return static_cast<std::uint32_t>(sources.size());
    Text module;
    if (!ResolveResourceModule(resourceModule, module)) return 0;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        std::int32_t number = 0;
        GetSourceNameNumber(sources[k], &number);
        WriteNameEntry(pNames + k * kBinNameChars, kBinNameChars, ResourceString(module, kSourceNameBase + number));
    }
    return static_cast<std::uint32_t>(sources.size());
}

// Papers -----------------------------------------------------------------------------------------

std::vector<CData::ListedPaper> CData::ListedPapers() {
    std::vector<ListedPaper> list;
    if (!EnsureLoaded()) return list;
    const int found = FindSourceById(GetDefaultSource());
    const std::uint16_t source = static_cast<std::uint16_t>(found < 0 ? 0 : found);
    // Each source owns two bits of the 32-bit mask, so index 15 is the last that fits; a larger
    // one would shift past the word.
    if (source >= 16) return list;
    // Source 3 gives 0x40, and 0x80 joins it unless the source has capability 0x2000.
    std::uint32_t mask = 1u << (2 * source);
    if (!TestSourceCaps(source, 0x2000)) mask |= 1u << (2 * source + 1);
    for (std::uint16_t i = 0; i < PaperCount(); ++i)
        if (IsPaperUsable(i, mask)) list.push_back({false, i});
    // User papers only on a source whose user-defined size entry (code 256) has its selection bit.
    const std::uint32_t selection = GetSourceSelectionBit(source);
    const int custom = FindModelPaperByCode(256);
    if (custom < 0 || !IsPaperUsable(static_cast<std::uint16_t>(custom), selection)) return list;
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u)
        if (TestUserPaperAvailability(u, mask)) list.push_back({true, u});
    return list;
}

// Codes, names and sizes all walk ListedPapers, model papers first and user papers after them, so
// entry k is the same paper in all three as long as the settings do not change between the calls.
std::uint32_t CData::dwGet_Papers(std::uint16_t* pCodes) {
    const std::vector<ListedPaper> papers = ListedPapers();
    if (pCodes)
        for (std::size_t k = 0; k < papers.size(); ++k) {
            std::int32_t code = 0;
            if (papers[k].user) GetUserPaperCode(papers[k].index, &code);
            else GetPaperId(papers[k].index, &code);
            pCodes[k] = static_cast<std::uint16_t>(code);
        }
    return static_cast<std::uint32_t>(papers.size());
}

Text CData::UserPaperName(std::uint16_t user) {
    // One character more than an entry holds, so a name of full length still has its terminator
    // before WriteNameEntry cuts it.
    char16_t name[kPaperNameChars + 1] = {};
    GetUserPaperName(user, name, kPaperNameChars + 1);
    name[kPaperNameChars] = 0;
    return Text(name);
}

std::uint32_t CData::dwGet_PaperNames(char16_t* pNames, const char16_t* resourceModule) {
    const std::vector<ListedPaper> papers = ListedPapers();
    if (!pNames) return static_cast<std::uint32_t>(papers.size());
    Text module;
    if (!ResolveResourceModule(resourceModule, module)) return 0;
    // Metric (locale value "0") or unknown: the name by paper code; inch: the alternative string.
    Text measure;
    const bool inch = ReadLocale(kLocaleIMeasure, measure) && measure == u"1";
    for (std::size_t k = 0; k < papers.size(); ++k) {
        Text name;
        if (papers[k].user) {
            name = UserPaperName(papers[k].index);
        } else {
            // A paper without an alternative string (-1) keeps its name by paper code.
            std::int32_t id = 0;
            // The order of the tests matters: the alternative id is asked for only in an inch
            // locale, and a failed or non-positive answer is overwritten by the paper code.
            if (!inch || !GetPaperAltNameId(papers[k].index, &id) || id <= 0) GetPaperId(papers[k].index, &id);
            name = ResourceString(module, static_cast<std::uint32_t>(id));
        }
        WriteNameEntry(pNames + k * kPaperNameChars, kPaperNameChars, name);
    }
    return static_cast<std::uint32_t>(papers.size());
}

// Sizes are in 0.1 mm, two values per paper, so the buffer needs twice the returned count.
std::uint32_t CData::dwGet_PaperSize(std::int32_t* pSizes) {
    const std::vector<ListedPaper> papers = ListedPapers();
    if (!pSizes) return static_cast<std::uint32_t>(papers.size());
    for (std::size_t k = 0; k < papers.size(); ++k) {
        std::int32_t size[2] = {};
        if (papers[k].user) {
            // Unit 1 is already 0.1 mm and stays unconverted; any other unit is taken as 0.01
            // inch.
            std::int32_t unit = 1;
            GetUserPaperExtentRaw(papers[k].index, size, sizeof size);
            GetUserPaperUnit(papers[k].index, &unit);
            if (unit != 1) {
                size[0] = FromHundredthInch(size[0]);
                size[1] = FromHundredthInch(size[1]);
            }
        } else {
            std::int32_t code = 0;
            GetPaperId(papers[k].index, &code);
            // Code 256 is the user-defined size, whose extent comes from the current settings and
            // their unit, not from the paper table.
            if (code == 256) {
                size[0] = static_cast<std::int32_t>(GetUserPaperWidth());
                size[1] = static_cast<std::int32_t>(GetUserPaperHeight());
                if (GetUserPaperUnitField() != 1) {
                    size[0] = FromHundredthInch(size[0]);
                    size[1] = FromHundredthInch(size[1]);
                }
            } else {
                CCfgDat::GetPaperExtent(papers[k].index, size, sizeof size);
                size[0] = From360(size[0]);
                size[1] = From360(size[1]);
            }
        }
        pSizes[2 * k] = size[0];
        pSizes[2 * k + 1] = size[1];
    }
    return static_cast<std::uint32_t>(papers.size());
}

// Media types ------------------------------------------------------------------------------------

std::uint32_t CData::dwGet_MediaTypes(std::uint32_t* pIds) {
    if (!EnsureLoaded()) return 0;
    const std::uint16_t n = AllMediaCount();
    if (pIds)
        for (std::uint16_t i = 0; i < n; ++i) {
            std::uint32_t id = 0;
            GetMediaNumber(i, &id);
            pIds[i] = id;
        }
    return n;
}

// A null buffer gives 0 here, not a count. The result can be smaller than that of
// dwGet_MediaTypes, which is its upper limit, because media without a name are skipped.
std::uint32_t CData::dwGet_MediaTypeNames(char16_t* pNames, const char16_t* resourceModule) {
    if (!pNames || !EnsureLoaded()) return 0;
    Text module, utility;
    if (!ResolveResourceModule(resourceModule, module)) return 0;
    GetModulePathByKey(kKeyUtilityModule, utility);
    const std::uint16_t n = AllMediaCount();
    std::uint32_t written = 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t id = 0;
        GetMediaNumber(i, &id);
        const bool model = IsModelMediaIndex(i) != 0;
        Text name;
        // The utility module is asked first for every media type, model ones included. A failure
        // is only logged; the cleared name then leads to the resource string below.
        if (!Host().GetCustomMediaName(utility, id, GetUiLanguage(), name)) {
            MediaNameLog(0, L"Error @ ZULGetMediaNameInfo");
            name.clear();
        }
        wchar_t line[160];
        std::swprintf(line, 160, L"Media name : %ls ( bIsBaseMedia = %d )", WideForLog(name).c_str(), model ? 1 : 0);
        MediaNameLog(3, line);
        if (name.empty()) {
            // Only model media have a resource string to fall back on. A skipped one does not
            // advance written, so the entries stay contiguous.
            if (!model) continue;
            std::int32_t number = 0;
            GetMediaNameNumber(i, &number);
            name = ResourceString(module, kMediaNameBase + static_cast<std::uint32_t>(number));
        }
        WriteNameEntry(pNames + written * kPaperNameChars, kPaperNameChars, name);
        ++written;
    }
    return written;
}

// Writes a single entry, the name of the current paper, and returns 1, or 0 when neither the model
// nor the user papers know its code. The name by paper code is used in every locale.
std::uint32_t CData::dwGet_MediaReady(char16_t* pName, const char16_t* resourceModule) {
    if (!pName || !EnsureLoaded()) return 0;
    Text module;
    if (!ResolveResourceModule(resourceModule, module)) return 0;
    const int paper = FindModelPaperByCode(GetPaperSize());
    if (paper >= 0) {
        WriteNameEntry(pName, kPaperNameChars, ResourceString(module, static_cast<std::uint32_t>(GetPaperSize())));
        return 1;
    }
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u) {
        std::int32_t code = 0;
        if (GetUserPaperCode(u, &code) && code == GetPaperSize()) {
            WriteNameEntry(pName, kPaperNameChars, UserPaperName(u));
            return 1;
        }
    }
    return 0;
}

int CData::CanSourceTakeUserPaper(int id) {
    // The default source's id stands for the current selection, so its index is taken from the
    // settings; other ids are looked up.
    const int source = id == GetDefaultSource() ? GetSourceIndex() : FindSourceById(id);
    if (source < 0 || source >= SourceCount()) return 0;
    const std::uint32_t bit = GetSourceSelectionBit(source);
    const int custom = FindModelPaperByCode(256);
    // Either condition is enough here: a usable 256 entry, or one stored user paper available on
    // this source. ListedPapers is stricter and lists no user paper without the 256 entry.
    if (custom >= 0 && IsPaperUsable(static_cast<std::uint16_t>(custom), bit)) return 1;
    for (std::uint16_t u = 0; u < UserPaperCount(); ++u)
        if (TestUserPaperAvailability(u, bit)) return 1;
    return 0;
}

}  // namespace kv::driverui
