/*
 * Loads a property list, checks that it suits this model and format, and answers queries about the
 * media it describes. Each public query goes through LoadFile, which keeps the first tree that
 * passes Check, and then reads from that tree. Private helpers raise failures as int codes, and
 * Guarded at the public boundary turns them back into return values. Queries by index use a
 * display order built once by UIOrder, whose entries point into the kept tree, so the order must
 * be dropped whenever the tree is. Nothing here locks, so calls on one parser object must not
 * overlap.
 */
#include "common/ZULCustomMediaParser.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULPListObject.h"
#include "common/ZULPListReader.h"
#include "common/ZULStationUtil.h"

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <list>
#include <new>

#ifdef _WIN32
#include "common/ZULFolders.h"
#endif

namespace {

// Key names exactly as the file spells them; kBiDAdjustment holds a hyphen that its identifier
// lacks.
const wchar_t kDeviceID[] = L"DeviceID";
const wchar_t kMediaVersion[] = L"MediaVersion";
const wchar_t kFormatVersion[] = L"FormatVersion";
const wchar_t kMediaDefinition[] = L"MediaDefinition";
const wchar_t kUINumber[] = L"UINumber";
const wchar_t kIsBaseMedia[] = L"IsBaseMedia";
const wchar_t kBaseMediaID[] = L"BaseMediaID";
const wchar_t kMediaName[] = L"MediaName";
const wchar_t kProfile[] = L"Profile";
const wchar_t kPaperLength[] = L"PaperLength";
const wchar_t kCutCountParameter[] = L"CutCountParameter";
const wchar_t kBiDAdjustment[] = L"Bi-DAdjustment";
const wchar_t kPaperFeedAdjustment[] = L"PaperFeedAdjustment";

// Raises a non-zero result as the routine's result.
void Ok(int result) {
    // Thrown as an int, the type Guarded hands back unchanged, so Ok may only run somewhere
    // beneath a Guarded call.
    if (result != ZULERROR_NO_ERROR) throw result;
}

// Builds the dictionary key of a medium: at least two digits, so 7 gives "07" and 123 gives "123".
// Lookups by number depend on this padding.
std::wstring MediaKey(int32_t number) {
    wchar_t key[32];
    swprintf(key, 32, L"%02d", static_cast<int>(number));
    return key;
}

// Turns a key back into its number, always in base ten, so the leading zero of "07" does not make
// it octal. A key that does not start with a number gives 0.
int32_t KeyNumber(const std::wstring& key) { return static_cast<int32_t>(wcstol(key.c_str(), nullptr, 10)); }

// Runs a body and turns whatever it throws into a result code, so the public methods can return
// int while their helpers throw. An int passes through unchanged, a failed allocation gets its own
// code, and any other exception type becomes ZULERROR_SYSTEM.
template <class Body>
int Guarded(Body body) {
    int nResult = ZULERROR_NO_ERROR;
    try {
        nResult = body();
    } catch (const std::bad_alloc&) {
        nResult = ZULERROR_OUT_OF_MEMORY;
    } catch (int code) {
        nResult = code;
    } catch (...) {
        nResult = ZULERROR_SYSTEM;
    }
    return nResult;
}

// Replaces the map with the dictionary's strings, keyed by language id or by quality number as the
// flag says. One entry with a wrong type or an unknown key fails the whole read, and the map may
// then be partly filled. Two keys that resolve to the same id leave the one visited later.
void ReadStringMap(const CPListDictionary& dict, bool languages, std::map<int32_t, std::wstring>& out) {
    out.clear();
    for (const auto& entry : dict) {
        const IPListObject* pObj = entry.second.get();
        ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Str, ZULERROR_INVALID_TYPE);
        int32_t id = 0;
        if (languages) {
            std::wstring code = entry.first;
            // The file separates the parts of a language code with underscores, while the lookup
            // is given hyphens: "en_US" becomes "en-US". Starting at index 2 skips the two-letter
            // language part.
            for (size_t i = 2; i < code.size(); ++i)
                if (code[i] == L'_') code[i] = L'-';
            int languageId = 0;
            int nRet = ZULUtilGetLanguageID(code.c_str(), &languageId);
            ZUL_CHECK_THROW(nRet == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
            id = languageId;
        } else {
            id = ZULQualityFromName(entry.first);
            ZUL_CHECK_THROW(id != 0, ZULERROR_INVALID_TYPE);
        }
        out[id] = static_cast<const CPListString*>(pObj)->Value();
    }
}

// The integer counterpart of ReadStringMap, keyed by quality number or by the number the key
// spells out.
void ReadIntMap(const CPListDictionary& dict, bool qualities, std::map<int32_t, int32_t>& out) {
    out.clear();
    for (const auto& entry : dict) {
        const IPListObject* pObj = entry.second.get();
        ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Int, ZULERROR_INVALID_TYPE);
        int32_t id = qualities ? ZULQualityFromName(entry.first) : KeyNumber(entry.first);
        // Zero means an unknown name only for qualities; for numeric keys it is an ordinary number
        // and is let through.
        ZUL_CHECK_THROW(!qualities || id != 0, ZULERROR_INVALID_TYPE);
        out[id] = static_cast<const CPListNumber<int>*>(pObj)->Value();
    }
}

}  // namespace

bool CompareFormatVersion(const std::wstring& version) {
    // Four one-digit numbers and three dots make seven characters, so "1.0.0" is refused here
    // before any parsing.
    if (version.size() < 7) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (swscanf(version.c_str(), L"%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
    // "%u" also takes a sign; only plain digits lead the first number.
    if (version[0] < L'0' || version[0] > L'9') return false;
    return a <= 1;
}

int ZULQualityFromName(const std::wstring& name) {
    if (name == L"Draft") return 1;
    if (name == L"Normal") return 2;
    if (name == L"Quality") return 3;
    return 0;
}

CZULCustomMediaParser::CZULCustomMediaParser() = default;
CZULCustomMediaParser::CZULCustomMediaParser(const std::wstring& path) : m_wstrFilePath(path) {}
CZULCustomMediaParser::~CZULCustomMediaParser() = default;

// Takes effect only while no tree is kept, because LoadFile returns early once one is.
void CZULCustomMediaParser::SetFilePath(const std::wstring& path) { m_wstrFilePath = path; }

// Needs a tree that passed the first test in Check; the index and the cast are not verified again
// here.
const CPListDictionary& CZULCustomMediaParser::Root() const {
    return static_cast<const CPListDictionary&>(*(*m_pProperties)[0]);
}

// Takes ownership of a freshly read tree and keeps it only if model, format version and media
// dictionary are all in order. The cached order goes first, since its pointers lead into the tree
// being replaced.
int CZULCustomMediaParser::Check(std::unique_ptr<CPListArray> properties) {
    m_uiOrder.clear();
    m_uiOrderValid = false;
    m_pProperties = std::move(properties);
    int nResult = Guarded([&] {
        // The size is tested before element 0 is touched, and both tests must come before the
        // first use of Root.
        ZUL_CHECK_THROW((0 < m_pProperties->size()) && ((*m_pProperties)[0]->Type() == PListObjectType_Dict), ZULERROR_INVALID_TYPE);
        std::wstring strModel;
        Ok(CZULPListReader::GetPListString(Root(), kDeviceID, strModel));
        ZUL_CHECK_THROW(strModel == ZULModelName, ZULERROR_INVALID_FORMAT);
        std::wstring strVersion;
        Ok(CZULPListReader::GetPListString(Root(), kFormatVersion, strVersion));
        ZUL_CHECK_THROW(CompareFormatVersion(strVersion), ZULERROR_INVALID_FORMAT);
        const CPListDictionary* media = nullptr;
        // Fetched only to prove that the key exists and holds a dictionary; the media inside are
        // checked later, when they are read.
        Ok(CZULPListReader::GetPListDictionary(Root(), kMediaDefinition, media));
        return ZULERROR_NO_ERROR;
    });
    // A refused file is not kept: the next operation loads and reports again.
    if (nResult != ZULERROR_NO_ERROR) m_pProperties.reset();
    return nResult;
}

int CZULCustomMediaParser::LoadFile() {
    // A kept tree answers every later call without touching the disk. After a failure nothing is
    // kept, so the next query tries the file again.
    if (m_pProperties) return ZULERROR_NO_ERROR;
    return Guarded([&] {
        std::wstring path = m_wstrFilePath;
        // Only Windows has a default location; elsewhere an empty path ends in ZULERROR_SYSTEM.
        if (path.empty()) {
#ifdef _WIN32
            std::wstring appData;
            ZUL_CHECK_THROW(ZULGetCommonAppDataFolder(appData) == ZULERROR_NO_ERROR, ZULERROR_SYSTEM);
            path = appData + L"\\" ZULFirmName L"\\" ZULModelName L"\\maintenance\\PaperDefinition.xml";
#else
            ZUL_CHECK_THROW(!path.empty(), ZULERROR_SYSTEM);
#endif
        }
        auto properties = std::make_unique<CPListArray>();
        {
            // The inner block destroys the reader before the tree is checked and kept, so the tree
            // has to stand without it.
            CZULPListReader reader;
            bool bResult = reader.Load(path.c_str());
            ZUL_CHECK_THROW(bResult != false, ZULERROR_EMPTY_VALUE);
            Ok(reader.ReadPList(*properties));
        }
        return Check(std::move(properties));
    });
}

int CZULCustomMediaParser::LoadText(const char* data, size_t size) {
    // The old tree and its order go before the new text is parsed. If the text is refused, the
    // parser holds nothing and the next query falls back to loading the file.
    m_pProperties.reset();
    m_uiOrder.clear();
    m_uiOrderValid = false;
    return Guarded([&] {
        auto properties = std::make_unique<CPListArray>();
        {
            CZULPListReader reader;
            bool bResult = reader.LoadText(data, size);
            ZUL_CHECK_THROW(bResult != false, ZULERROR_EMPTY_VALUE);
            Ok(reader.ReadPList(*properties));
        }
        return Check(std::move(properties));
    });
}

int CZULCustomMediaParser::MediaDefinitions(const CPListDictionary*& out) const {
    return CZULPListReader::GetPListDictionary(Root(), kMediaDefinition, out);
}

// Finds a medium by number rather than by display position: number 7 is looked up as "07". A
// missing media dictionary is thrown, while a missing medium is returned, so callers wrap this in
// Ok.
int CZULCustomMediaParser::Medium(int32_t mediaNumber, const CPListDictionary*& out) const {
    const CPListDictionary* media = nullptr;
    Ok(MediaDefinitions(media));
    return CZULPListReader::GetPListDictionary(*media, MediaKey(mediaNumber), out);
}

// Builds the display order: media with a UINumber of 1 or more in ascending order, then the rest
// as the dictionary yields them. UINumbers 3, 1, 0, 3 give the second medium, the first, the
// fourth and then the third. One entry that is not a dictionary or lacks UINumber fails the whole
// build.
int CZULCustomMediaParser::UIOrder() const {
    if (m_uiOrderValid) return ZULERROR_NO_ERROR;
    const CPListDictionary* media = nullptr;
    Ok(MediaDefinitions(media));
    using Entry = std::pair<int32_t, const CPListDictionary*>;
    std::list<std::pair<int32_t, Entry>> listed;  // (UINumber, entry), by UINumber, equal ones in key order
    std::vector<Entry> unlisted;
    for (const auto& entry : *media) {
        const IPListObject* pObj = entry.second.get();
        ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Dict, ZULERROR_INVALID_TYPE);
        const auto* dict = static_cast<const CPListDictionary*>(pObj);
        uint32_t value = 0;
        Ok(CZULPListReader::GetPListValue(*dict, kUINumber, value));
        // The value arrives unsigned; the cast makes 0xFFFFFFFF read as -1, which puts the medium
        // among the unlisted ones.
        int32_t uiNumber = static_cast<int32_t>(value);
        Entry item{KeyNumber(entry.first), dict};
        if (uiNumber >= 1) {
            // Walks back from the end past strictly larger numbers only, so media with equal
            // numbers keep the order in which they were met.
            auto at = listed.end();
            while (at != listed.begin() && std::prev(at)->first > uiNumber) --at;
            listed.insert(at, {uiNumber, item});
        } else {
            unlisted.push_back(item);
        }
    }
    // Clears what an earlier attempt may have left if it ran out of memory while filling; the
    // valid flag is set only once the list is complete.
    m_uiOrder.clear();
    for (const auto& l : listed) m_uiOrder.push_back(l.second);
    m_uiOrder.insert(m_uiOrder.end(), unlisted.begin(), unlisted.end());
    m_uiOrderValid = true;
    return ZULERROR_NO_ERROR;
}

// Translates a display position into a medium. Hidden media have positions too, behind the listed
// ones. The returned pointer belongs to the kept tree and must not outlive it.
int CZULCustomMediaParser::MediumAt(uint32_t in_unIndex, const CPListDictionary*& medium, int32_t& number) const {
    Ok(UIOrder());
    ZUL_CHECK_THROW_VALUE(in_unIndex < m_uiOrder.size(), ZULERROR_PARAMETER, in_unIndex);
    number = m_uiOrder[in_unIndex].first;
    medium = m_uiOrder[in_unIndex].second;
    return ZULERROR_NO_ERROR;
}

// Fills the three summary fields and raises any failure, by which time some fields may already be
// written.
int CZULCustomMediaParser::Summary(const CPListDictionary& medium, int32_t number, stCustomMediaSummary& out) const {
    out.unFlags = 0;
    out.nMediaNumber = number;
    out.nBaseMediaID = 0;
    uint32_t isBase = 0;
    int nRet = CZULPListReader::GetPListValue(medium, kIsBaseMedia, isBase);
    // IsBaseMedia is optional, and its absence means the same as 0. Any other failure, such as a
    // wrong type, is still raised.
    if (nRet != ZULERROR_XML_NOT_FOUND) Ok(nRet);
    if (nRet == ZULERROR_NO_ERROR && isBase != 0) {
        out.unFlags |= ZULCustomMediaFlag_BaseMedia;
        out.nBaseMediaID = number;
    } else {
        // A medium that is not a base must name the one it derives from, so BaseMediaID is
        // required on this path.
        uint32_t base = 0;
        Ok(CZULPListReader::GetPListValue(medium, kBaseMediaID, base));
        out.nBaseMediaID = static_cast<int32_t>(base);
    }
    uint32_t ui = 0;
    Ok(CZULPListReader::GetPListValue(medium, kUINumber, ui));
    // Compared as signed, so that a negative number hides the medium just as 0 does.
    if (static_cast<int32_t>(ui) <= 0) out.unFlags |= ZULCustomMediaFlag_Hidden;
    return ZULERROR_NO_ERROR;
}

// Extends the summary with names, profiles and, for derived media only, the length and adjustment
// values. A failure midway leaves the output partly filled.
int CZULCustomMediaParser::Definition(const CPListDictionary& medium, int32_t number, stCustomMediaDefinition& out) const {
    stCustomMediaSummary summary{};
    Ok(Summary(medium, number, summary));
    out.nMediaNumber = summary.nMediaNumber;
    out.nBaseMediaID = summary.nBaseMediaID;
    out.unFlags = summary.unFlags;
    // Read again because the summary keeps only the hidden flag, not the number itself.
    Ok(CZULPListReader::GetPListValue(medium, kUINumber, out.unUINumber));
    const CPListDictionary* dict = nullptr;
    Ok(CZULPListReader::GetPListDictionary(medium, kMediaName, dict));
    ReadStringMap(*dict, true, out.mapMediaName);
    Ok(CZULPListReader::GetPListDictionary(medium, kProfile, dict));
    ReadStringMap(*dict, false, out.mapProfileName);
    // Reset for every medium, so that a base medium does not show values left in a reused output
    // object.
    out.mapBiDAdjustment.clear();
    out.mapPaperFeedAdjustment.clear();
    out.unPaperLength = 0;
    out.unCutCountParameter = 0;
    // Derived media must carry all four of these keys; a base medium is not asked for them.
    if ((summary.unFlags & ZULCustomMediaFlag_BaseMedia) == 0) {
        Ok(CZULPListReader::GetPListValue(medium, kPaperLength, out.unPaperLength));
        Ok(CZULPListReader::GetPListValue(medium, kCutCountParameter, out.unCutCountParameter));
        Ok(CZULPListReader::GetPListDictionary(medium, kBiDAdjustment, dict));
        ReadIntMap(*dict, true, out.mapBiDAdjustment);
        Ok(CZULPListReader::GetPListDictionary(medium, kPaperFeedAdjustment, dict));
        ReadIntMap(*dict, false, out.mapPaperFeedAdjustment);
    }
    return ZULERROR_NO_ERROR;
}

// Counts every entry, hidden ones included, without looking inside. Zero can mean an empty
// dictionary or a failure, and only the failure is logged.
uint32_t CZULCustomMediaParser::GetMediaCount() {
    uint32_t count = 0;
    int nResult = Guarded([&] {
        Ok(LoadFile());
        const CPListDictionary* media = nullptr;
        Ok(MediaDefinitions(media));
        count = static_cast<uint32_t>(media->size());
        return ZULERROR_NO_ERROR;
    });
    if (nResult != ZULERROR_NO_ERROR) ZUL_LOG(1, "GetMediaCount : %d", nResult);
    return nResult == ZULERROR_NO_ERROR ? count : 0;
}

// Valid positions run from 0 to GetMediaCount() - 1. The first call also pays for building the
// display order.
int CZULCustomMediaParser::GetMediaSummary(uint32_t in_unIndex, stCustomMediaSummary& out) {
    return Guarded([&] {
        Ok(LoadFile());
        const CPListDictionary* medium = nullptr;
        int32_t number = 0;
        Ok(MediumAt(in_unIndex, medium, number));
        return Summary(*medium, number, out);
    });
}

int CZULCustomMediaParser::GetMediaDefinition(uint32_t in_unIndex, stCustomMediaDefinition& out) {
    return Guarded([&] {
        Ok(LoadFile());
        const CPListDictionary* medium = nullptr;
        int32_t number = 0;
        Ok(MediumAt(in_unIndex, medium, number));
        return Definition(*medium, number, out);
    });
}

// Takes the medium's number, not its display position. The language id must match exactly, with no
// fallback to another language, and the output is left alone on failure.
int CZULCustomMediaParser::GetMediaName(int32_t mediaNumber, int32_t languageId, std::wstring& out) {
    return Guarded([&] {
        Ok(LoadFile());
        const CPListDictionary* medium = nullptr;
        Ok(Medium(mediaNumber, medium));
        const CPListDictionary* dict = nullptr;
        Ok(CZULPListReader::GetPListDictionary(*medium, kMediaName, dict));
        std::map<int32_t, std::wstring> oNameMap;
        // The whole name dictionary is converted before the search, so one unknown language code
        // fails the call even when the wanted language is present.
        ReadStringMap(*dict, true, oNameMap);
        auto foundName = oNameMap.find(languageId);
        ZUL_CHECK_THROW(foundName != oNameMap.cend(), ZULERROR_XML_NOT_FOUND);
        out = foundName->second;
        return ZULERROR_NO_ERROR;
    });
}

// Works as GetMediaName does, but by quality: 2 finds the profile stored under "Normal", and a
// number outside 1 to 3 is reported as not found.
int CZULCustomMediaParser::GetICCProfileName(int32_t mediaNumber, int32_t quality, std::wstring& out) {
    return Guarded([&] {
        Ok(LoadFile());
        const CPListDictionary* medium = nullptr;
        Ok(Medium(mediaNumber, medium));
        const CPListDictionary* dict = nullptr;
        Ok(CZULPListReader::GetPListDictionary(*medium, kProfile, dict));
        std::map<int32_t, std::wstring> oProfileMap;
        ReadStringMap(*dict, false, oProfileMap);
        auto foundName = oProfileMap.find(quality);
        ZUL_CHECK_THROW(foundName != oProfileMap.cend(), ZULERROR_XML_NOT_FOUND);
        out = foundName->second;
        return ZULERROR_NO_ERROR;
    });
}

// Reads every medium straight from the dictionary, without the display order. Entries are added to
// or replaced in the caller's map, which is not cleared first, and those read before a failure
// stay in it.
int CZULCustomMediaParser::GetAllMediaDefinitions(CustomMediaDefinition& out) {
    return Guarded([&] {
        Ok(LoadFile());
        Ok(CZULPListReader::GetPListString(Root(), kDeviceID, out.wstrDeviceID));
        Ok(CZULPListReader::GetPListString(Root(), kMediaVersion, out.wstrMediaVersion));
        const CPListDictionary* media = nullptr;
        Ok(MediaDefinitions(media));
        for (const auto& entry : *media) {
            const IPListObject* pObj = entry.second.get();
            ZUL_CHECK_THROW(pObj->Type() == PListObjectType_Dict, ZULERROR_INVALID_TYPE);
            int32_t number = KeyNumber(entry.first);
            // Declared inside the loop so that each medium starts from default values after the
            // previous one has been moved away.
            stCustomMediaDefinition definition;
            Ok(Definition(static_cast<const CPListDictionary&>(*pObj), number, definition));
            out.mapMedia[number] = std::move(definition);
        }
        return ZULERROR_NO_ERROR;
    });
}
