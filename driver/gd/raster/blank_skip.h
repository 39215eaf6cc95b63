// Blank-stretch skipping and the end template: once per pass cycle the line advance looks
// ahead in the ring; passes that would print only blank lines are dropped, a blank stretch
// ahead restarts the pass plan below it, and the end of the page can switch to the end plan.
#pragma once

#include <cstdint>

struct IracJob;

namespace kv::raster {

constexpr int kMaxBlankGroups = 16;

// The planes that share one line offset of the pass state; their lines are tested at
// line + offset.
struct BlankPlaneGroup {
    int32_t planeCount = 0;
    int32_t offset = 0;
    int16_t planes[kMaxBlankGroups] = {};
};

// IracBlankSkipState. The groups are fixed arrays inside the job (one per plane at most), so
// the page start allocates nothing for them.
struct BlankSkipState {
    uint8_t active = 0;
    uint8_t bottomLimitSet = 0;
    int32_t bottomLimit = 0;
    int32_t searchFrom = 0;  // 0: the window start; -1: no search
    uint8_t restartPending = 0;
    int32_t subState = 0;    // 1 searching, 2 waiting for the window end to clear
    int32_t runStart = 0;    // lines before it count as blank in the run scans
    int32_t groupCount = 0;
    BlankPlaneGroup groups[kMaxBlankGroups];
    int32_t lastResume = -1;
    uint8_t endPending = 0;
    // Counted per page, for the tests and the emulator's report.
    int32_t restarts = 0;        // plans restarted below a blank stretch
    int32_t droppedPasses = 0;   // passes left out because they would print only blank lines
    uint8_t endSwitched = 0;     // the page ended with the end plan
};

// Page start of blank skipping and of the end template (after the passes are planned).
int IracStartBlankSkip(IracJob* job);
void IracStartEndTemplate(IracJob* job);
// Step 2a of the line advance: the switch to the end plan. *skip is never set; a failure
// code of the replan is returned.
int IracEndTemplateSwitch(IracJob* job);
// Once per pass cycle: *skip tells the line advance not to write the current pass.
int IracBlankSkipStep(IracJob* job, bool* skip);
// Lines from `from` without ink in the listed stored planes, at most count; lines before
// `limit` and above the page count as blank, lines the ring does not hold count as ink.
int32_t IracBlankRunLength(const IracJob* job, int32_t from, int32_t count, int32_t limit, const int16_t* planes,
                           int32_t planeCount);

}  // namespace kv::raster
