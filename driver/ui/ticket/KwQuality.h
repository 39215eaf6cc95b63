// PageOutputQuality: the private quality levels (Level0 .. Level9, AdvancedSetting) that the
// mode-entry records of the model data offer for the current media in the current colour mode,
// selected through the settings engine's media and quality resolution.
#pragma once

#include <vector>

#include "driver/ui/ticket/PtFramework.h"
#include "driver/ui/ticket/PtNamespaces.h"

namespace kv::ticket {

inline constexpr std::int32_t kAdvancedQuality = 999;

struct QualityLevelPair {
    std::int32_t level;
    std::int32_t second;
};

class CQYInkPageOutputQuality : public CQYInkPickOneHandler {
public:
    PtHr InitializeRange() override;
    PtHr SetValue(std::int32_t value, std::uint32_t flags) override;
    PtHr GetValue(std::int32_t* value) override;
    PtHr ValueToName(std::int32_t value, PTKeywordName* name) override;
    PtHr NameToValue(const PTKeywordName& name, std::int32_t* value) override;

    // 0, 1 when no record is usable, or a getter's failure.
    PtHr CollectQualityLevels(std::vector<QualityLevelPair>* list);
    // 1 and the first usable record at or after 0 below end (colour may move to 1), else 0.
    int FindMediaModeEntry(int* colour, std::uint32_t media, std::uint16_t end, std::uint16_t* found);
    int IsMediaModeEntryUsable(std::uint32_t mediaId, std::uint16_t modeIndex, int colour);
    void AppendQualityLevels(std::vector<QualityLevelPair>* list, int colour, std::uint32_t media, std::uint16_t start,
                             std::uint16_t end);
    PtHr SelectQuality(std::int32_t value);
};

class CPageOutputQuality : public CPTGenericFeatureManager<CQYInkPageOutputQuality> {
public:
    explicit CPageOutputQuality(CPTHandlerContext* c) : CPTGenericFeatureManager(c, u"PageOutputQuality", kNsKeywords) {}
};

}  // namespace kv::ticket
