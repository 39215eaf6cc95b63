// The monitor block's view and mutex under Wine, as job control's replay services read them.
#include "layers/printprocessor/monitor_block.h"

#include <gtest/gtest.h>

namespace kv::printprocessor {
namespace {

TEST(MonitorBlock, ViewWordsAndControl)
{
    MonitorBlock monitor;
    ASSERT_TRUE(monitor.Ready());
    EXPECT_NE(monitor.Get()->hViewMapping.value, nullptr);
    EXPECT_NE(monitor.Get()->hViewMutex.value, nullptr);
    monitor.SetControl(kv::jobcontrol::kViewPause);
    EXPECT_EQ(monitor.Word(kv::jobcontrol::kViewControl), 1u);
    monitor.SetWord(kv::jobcontrol::kViewSheetsDone, 9);
    EXPECT_EQ(monitor.Word(kv::jobcontrol::kViewSheetsDone), 9u);
}

}  // namespace
}  // namespace kv::printprocessor
