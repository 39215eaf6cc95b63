// The print-quality level slider's rules, plain C++: which position a track-bar notification
// stands for when it lands on a level the media does not offer.
#pragma once

#include <vector>

namespace kv::driverui {

struct SliderStep {
    int position;      // the position p that the notification stands for
    bool moveTrack;    // the search of the line and page codes moved the track bar to p
};

// code: the notification code (0 line up, 1 line down, 2 page up, 3 page down, 5 thumb tracking,
// 6 top, 7 bottom, others); thumb: the thumb position of code 5; position: the track bar's
// position for every other code. Levels not in `available` are never stepped onto by the line and
// page codes; Home and End look the other way when nothing is found their own way.
SliderStep ResolveSliderStep(const std::vector<bool>& available, int code, int thumb, int position);

// The label controls under the positions: 5015-5019 for positions 0 to 4, none (0) beyond.
int QualityLevelLabel(int position);

}  // namespace kv::driverui
