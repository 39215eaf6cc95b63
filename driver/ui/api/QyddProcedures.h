// What several setting commands of the driver-data command API share, over the settings object
// bound to a caller's block and its DEVMODE: the search for a print-mode entry of the model and
// its application (the automatic selection, the media that follows a source change), the
// selection of a paper, the follow-up of a paper-source change, and the paper and rendering
// areas. Answers are the command API's: 0, -2 refused or nothing fits, -9 not expressible.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/engine/CData.h"

namespace kv::driverui::qydd {

// A search over the model's print-mode entries.
struct ModeSearch {
    enum : std::uint32_t {
        kCollect = 0x1,     // every match instead of the first
        kPlain = 0x2,       // entries of kind 0 or 6 only
        kEntryId = 0x4,     // the entry id must be entryId
        kQualityWord = 0x8, // the quality word (1 -> 2, 2 -> 1) must be level
        kModeLevel = 0x10,  // the media mode's quality value of the entry's colour must be level
    };
    std::uint32_t flags = 0;
    int start = 0, end = 0;  // entry indexes, end excluded
    int color = 1;           // API colour: 1, 2 or 256
    std::uint32_t mediaId = 0;
    int entryId = 0;
    int level = 0;
    int found = -1;
    int matches = 0;
    std::vector<std::uint32_t> media;  // with kCollect: the media ids of the matches
};

bool FindModeEntry(CData& e, ModeSearch& s);
// Whether the media type and its media-mode record of a mode entry are offered by the source at
// index `source` (colour: the entry's model colour).
bool IsEntryUsableOn(CData& e, std::uint32_t mediaId, int modeCode, int modelColor, int source);
// The highest quality word among the plain entries of the first two groups; `count` their number.
int HighestLevel(CData& e, int& count);
// 0 with the entry found and applied, -2 when none fits.
int AutoSelect(CData& e, int level, std::uint32_t mediaId, int color);
void ApplyModeEntry(CData& e, std::uint16_t entry);
// The API colour of wColorMode (1, 2, 256; 0 for any other).
int ApiColor(const DriverDevMode& d);

int SelectPaper(CData& e, int code, std::int32_t width, std::int32_t length);
void PaperHandlingChoice(CData& e);
// The source change after its id was found: 0, or -2 when no media fits the new source.
int ChangeSource(CData& e, std::uint16_t id);

struct PaperArea {
    std::int32_t paperWidth, paperLength, printableWidth, printableLength, left, top;
};
void GetPaperArea(CData& e, PaperArea& a);
// The rendering area into the eight values of a QYDD_AREA at offsets 8 to 36: 0, or -9 when
// the layout has more than one page per sheet.
int GetRenderingArea(CData& e, std::int32_t values[8]);

}  // namespace kv::driverui::qydd
