// The output colour profile of each paper definition of a media type: a custom media's from the
// custom-media store of the driver-side utility library (a path in the colour directory), a
// model media's, and a custom media the store has none for, as the settings object chooses it.
#include <cstring>
#include <new>

#include "driver/ui/api/CDataWrapperForYot.h"
#include "driver/ui/api/DevModeForms.h"
#include "driver/ui/api/YotResult.h"
#include "driver/ui/common/DrvLog.h"

namespace kv::driverui {

namespace {

// The driver-information key of the driver-side utility library.
constexpr std::uint16_t kKeyCommonUtility = 120;
constexpr std::size_t kProfileChars = 260;

}  // namespace

std::int32_t CDataWrapperForYot::GetICCMediaProfileSub(std::int32_t mediaId, std::vector<PaperProfileEntry>& list) {
    list.clear();
    try {
        // 1. A settings object; 2. media with paper definitions.
        if (!m_pData) return YOTERROR_NOTREADY;
        CData& e = *m_pData;
        std::int32_t definitions = 0;
        std::int32_t rc = HasPaperDefinitions(definitions);
        if (rc != 0) return rc;
        if (!definitions) return YOTERROR_NODUPLEX;
        // 3. The media's own records, or its base media's.
        const auto id = static_cast<std::uint32_t>(mediaId);
        const bool modelMedia = e.IsModelMediaId(id) != 0;
        std::uint32_t base = 0xFFFFFFFFu;
        if (!e.GetBaseMediaId(id, &base)) base = 0xFFFFFFFFu;
        // 4. Every record of the base media with paper definitions.
        std::uint32_t count = 0;
        if (!e.GetMediaCount(&count)) return YOTERROR_PRINTER;
        for (std::uint32_t r = 0; r < count; ++r) {
            const auto i = static_cast<std::uint16_t>(r);
            std::uint32_t recordMedia = 0;
            if (!e.GetMediaIdAt(i, &recordMedia)) return YOTERROR_PRINTER;
            if (recordMedia != base || !e.HasMediaFlag(i, 0x800)) continue;
            PaperProfileEntry entry;
            bool found = false;
            if (!modelMedia) {
                // a. The custom-media store's profile for the paper definition's level.
                Text module, name;
                int definition = 0;
                unsigned int level = 0;
                if (e.GetModulePathByKey(kKeyCommonUtility, module) && e.GetMediaPaperDefIndex(i, &definition) &&
                    definition >= 0 && e.GetPaperDefLevel(static_cast<std::uint16_t>(definition), &level) &&
                    m_host.Model().GetCustomMediaProfile(module, id, static_cast<int>(level), name) && !name.empty()) {
                    entry.strProfile = m_host.Engine().ColorDirectory() + u"\\" + name;
                    found = true;
                } else {
                    KV_DRV_LOG_W(3, "GetICCMediaProfileSub", L"ICC Profile Undefined in Paper definition file.");
                }
            }
            if (!found) {
                // b. The settings object's choice for the record.
                char16_t buffer[kProfileChars] = {};
                int own = 0;
                e.GetReasonableOutputProfileforYOT(&own, buffer, kProfileChars, base, i);
                entry.strProfile = buffer;
                found = own != 0;
            }
            // c. The marks and the record's value pair.
            entry.bFound = found ? 1 : 0;
            entry.nSource = found ? 1 : 2;
            std::int16_t pair[2] = {};
            if (e.GetMediaValuePair(i, pair, sizeof pair)) {
                entry.nValue1 = pair[0];
                entry.nValue2 = pair[1];
            }
            list.push_back(std::move(entry));
        }
        return YOTERROR_NOERROR;
    } catch (const CYotException& ex) {
        return ex.Code();
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    } catch (...) {
        return YOTERROR_UNEXPECTED;
    }
}

std::int32_t CDataWrapperForYot::GetICCMediaProfileSubA(std::int32_t mediaId, std::vector<PaperProfileEntryA>& list) {
    list.clear();
    std::vector<PaperProfileEntry> wide;
    const std::int32_t rc = GetICCMediaProfileSub(mediaId, wide);
    try {
        for (const PaperProfileEntry& w : wide) {
            PaperProfileEntryA a;
            if (!WideToAnsiText(w.strProfile, a.strProfile)) return YOTERROR_LIMIT;
            a.bFound = w.bFound;
            a.nSource = w.nSource;
            a.nValue2 = w.nValue2;
            a.nValue1 = w.nValue1;
            list.push_back(std::move(a));
        }
    } catch (const std::bad_alloc&) {
        return YOTERROR_OUTOFMEMORY;
    }
    return rc;
}

}  // namespace kv::driverui
