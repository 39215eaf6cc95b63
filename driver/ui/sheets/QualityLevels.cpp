/*
 * Works out the position a track-bar notification stands for: tracking takes the thumb as it is,
 * while line, page, Home and End codes that land on a level not offered search for the nearest
 * offered one.
 */
#include "driver/ui/sheets/QualityLevels.h"

namespace kv::driverui {

namespace {

bool Available(const std::vector<bool>& a, int p) { return p >= 0 && p < static_cast<int>(a.size()) && a[p]; }

int Below(const std::vector<bool>& a, int p) {
    for (int i = p - 1; i >= 0; --i)
        if (Available(a, i)) return i;
    return -1;
}

int Above(const std::vector<bool>& a, int p) {
    for (int i = p + 1; i < static_cast<int>(a.size()); ++i)
        if (Available(a, i)) return i;
    return -1;
}

}  // namespace

SliderStep ResolveSliderStep(const std::vector<bool>& available, int code, int thumb, int position) {
    SliderStep step{code == 5 ? thumb : position, false};
    if (code == 5) return step;
    int& p = step.position;
    if (!Available(available, p)) {
        int found = -1;
        if (code == 0 || code == 2 || code == 6) found = Below(available, p);
        else if (code == 1 || code == 3 || code == 7) found = Above(available, p);
        if (found >= 0) {
            p = found;
            step.moveTrack = true;
        }
    }
    // Home at position 0 with only 2 and 3 offered finds nothing below, so Above gives 2.
    // moveTrack stays false here, so the caller sends no position for this step.
    if (!Available(available, p)) {
        const int found = code == 6 ? Above(available, p) : code == 7 ? Below(available, p) : -1;
        if (found >= 0) p = found;
    }
    return step;
}

int QualityLevelLabel(int position) { return position >= 0 && position <= 4 ? 5015 + position : 0; }

}  // namespace kv::driverui
