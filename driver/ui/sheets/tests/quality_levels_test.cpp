// The quality slider's step rules: which position a notification stands for over levels the
// media does not offer, and the labels under the positions.
#include <gtest/gtest.h>

#include "driver/ui/sheets/QualityLevels.h"

namespace kv::driverui {
namespace {

TEST(QualitySlider, StepsOverUnavailableLevels) {
    // Levels 1, 3 and 4 of five are offered (positions 0, 2, 3).
    const std::vector<bool> a = {true, false, true, true, false};
    struct Case { const char* what; int code, thumb, position; int expected; bool moved; };
    const Case cases[] = {
        {"thumb tracking takes the thumb, available or not", 5, 1, 3, 1, false},
        {"line down onto a gap goes on up", 1, 0, 1, 2, true},
        {"line up onto a gap goes on down", 0, 0, 1, 0, true},
        {"page down onto a gap", 3, 0, 1, 2, true},
        {"page up onto a gap", 2, 0, 1, 0, true},
        {"an available position stays", 1, 0, 2, 2, false},
        {"End on an unavailable last level: the nearest below, the bar not moved", 7, 0, 4, 3, false},
        {"Home onto a gap searches below first", 6, 0, 1, 0, true},
        {"line down past the last offered level finds nothing", 1, 0, 4, 4, false},
        {"another code leaves the position", 8, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        const SliderStep s = ResolveSliderStep(a, c.code, c.thumb, c.position);
        EXPECT_EQ(s.position, c.expected) << c.what;
        EXPECT_EQ(s.moveTrack, c.moved) << c.what;
    }
    // Home where nothing is below: the search of step 3 looks above.
    const std::vector<bool> upper = {false, false, true};
    const SliderStep home = ResolveSliderStep(upper, 6, 0, 0);
    EXPECT_EQ(home.position, 2);
    EXPECT_FALSE(home.moveTrack);
    const SliderStep none = ResolveSliderStep({}, 1, 0, 0);
    EXPECT_EQ(none.position, 0) << "no levels: the position is left as it is";
}

TEST(QualitySlider, LabelsUnderTheFirstFivePositions) {
    EXPECT_EQ(QualityLevelLabel(0), 5015);
    EXPECT_EQ(QualityLevelLabel(4), 5019);
    EXPECT_EQ(QualityLevelLabel(5), 0);
    EXPECT_EQ(QualityLevelLabel(-1), 0);
}

}  // namespace
}  // namespace kv::driverui
