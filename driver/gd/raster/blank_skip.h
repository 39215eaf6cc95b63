// Blank-stretch skipping and the end template: once per pass cycle the line advance looks
// ahead in the ring; a blank stretch in every plane restarts the pass plan below it (the
// paper is fed past it instead of being swept by empty passes), a blank page tail ends the
// plan, and a page whose ink stops in the body passes switches to the end plan.
#pragma once

#include <cstdint>

struct IracJob;

namespace kv::raster {

// IracBlankSkipState, as far as the verified restart needs it (see IracBlankSkipStep).
struct BlankSkipState {
    uint8_t active = 0;
    uint8_t bottomLimitSet = 0;
    int32_t bottomLimit = 0;  // window ends at or beyond this line stop the skipping
    uint8_t endPending = 0;   // the end template is still to be switched to
    // Counted per page, for the tests and the emulator's report.
    int32_t restarts = 0;       // plans restarted below a blank stretch
    int32_t droppedPasses = 0;  // passes left out because only blank lines were left
    uint8_t endSwitched = 0;    // the page ended with the end plan
};

// Page start of blank skipping and of the end template (after the passes are planned).
int IracStartBlankSkip(IracJob* job);
void IracStartEndTemplate(IracJob* job);
// Step 2a of the line advance: the switch to the end plan. *skip is never set; a failure
// code of the replan is returned.
int IracEndTemplateSwitch(IracJob* job);
// Once per pass cycle: *skip tells the line advance not to write the current pass. The blank
// lead and the resume at the window end (IracBlankLead, IracBlankResume) are its verified-restart
// test: one blank run over every plane, then the replan.
int IracBlankSkipStep(IracJob* job, bool* skip);
// Lines from `from` without ink in the listed stored planes, at most count; lines before
// `limit`, above the page and below its end count as blank, lines the ring does not hold
// (not yet arrived or already dropped) count as ink.
int32_t IracBlankRunLength(const IracJob* job, int32_t from, int32_t count, int32_t limit, const int16_t* planes,
                           int32_t planeCount);

}  // namespace kv::raster
