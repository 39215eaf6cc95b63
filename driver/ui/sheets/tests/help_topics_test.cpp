// The help binding's names and arithmetic: template help ids, topic and window-type names (never
// cut), the help windows' rectangles, the tab order and the mutex and companion names.
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/sheets/HelpTopics.h"

namespace kv::driverui {
namespace {

// Checks the help functions against tables of fixed inputs and expected results. The formatters
// return an optional, so the table test asserts that a value is there before it reads the text,
// and an empty optional stands for refusal. Results are UTF-16 and are narrowed for comparison by
// casting each unit to one char. That gives the right text for ASCII but not for other characters,
// so expected strings must stay ASCII.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(HelpTopics, TemplatesHaveTheirHelpIds) {
    struct Case { int templateId, helpId; };
    // Several templates may share one help id, as 902 and 909 do. A template without help gives 0,
    // which the last three rows check.
    const Case cases[] = {{900, 0x2000}, {901, 0x4000}, {902, 0x5000}, {909, 0x5000}, {2960, 0x6000}, {5060, 0x2300},
                          {5540, 0x2800}, {6050, 0x4301}, {6230, 0x5100}, {6750, 0x5100}, {6500, 0x2900},
                          {6380, 0}, {0, 0}, {31108, 0}};
    for (const Case& c : cases) EXPECT_EQ(HelpIdForTemplate(c.templateId), c.helpId) << c.templateId;
}

TEST(HelpTopics, TopicNamesCarryTheFileTheIdAndTheWindowType) {
    struct Case { std::u16string file; int id; std::u16string type; std::string expected; };
    // The id is written as upper-case hex padded to four digits, so 0xab becomes 0X00AB. An empty
    // type leaves out the part from the > on.
    const Case cases[] = {
        {u"C:\\drv\\KV470.chm", 0x2800, kHelpTypeMain, "C:\\drv\\KV470.chm::/html/0X2800.htm>QYHelpType1"},
        {u"C:\\drv\\KV470.chm", 0x4301, u"", "C:\\drv\\KV470.chm::/html/0X4301.htm"},
        {u"h.chm", 0xab, kHelpTypePopup, "h.chm::/html/0X00AB.htm>QYHelpType2"},
        {u"h.chm", 0x12345, u"", "h.chm::/html/0X2345.htm"},  // four digits: the id's low 16 bits
    };
    for (const Case& c : cases) {
        const auto topic = FormatHelpTopic(c.file, c.id, c.type);
        ASSERT_TRUE(topic.has_value()) << c.expected;
        EXPECT_EQ(Utf8(*topic), c.expected);
    }
    EXPECT_EQ(Utf8(*FormatHelpWindowType(u"h.chm", kHelpTypeOfFile)), "h.chm>main");
    // A path that would not fit is refused, not cut.
    const std::u16string longPath(kHelpTopicChars, u'p');
    EXPECT_FALSE(FormatHelpTopic(longPath, 0x2000, kHelpTypeMain).has_value());
    EXPECT_FALSE(FormatHelpWindowType(longPath, kHelpTypeOfFile).has_value());
    // The suffix has 18 characters, so path and suffix together come to kHelpTopicChars - 1, the
    // longest topic accepted.
    const std::u16string fits(kHelpTopicChars - 1 - std::u16string(u"::/html/0X2000.htm").size(), u'p');
    EXPECT_TRUE(FormatHelpTopic(fits, 0x2000, u"").has_value()) << "the longest that fits";
    EXPECT_FALSE(FormatHelpTopic(fits + u"p", 0x2000, u"").has_value()) << "one more does not";
}

TEST(HelpTopics, HelpWindowsArePlacedOnTheScreen) {
    struct Case { const char* what; bool popup; int cx, cy; HelpRect expected; };
    // On a 1280 x 1024 screen a popup is 320 x 256. At x 1200 its right edge would be 1520, past
    // the screen, so it ends at the cursor instead: 1200 - 320 = 880.
    const Case cases[] = {
        {"the main window at the right edge", false, 5, 5, {1280 - 426 - 1, 10, 1279, 512 + 10}},
        {"a popup at the cursor", true, 100, 200, {100, 200, 420, 456}},
        {"a popup near the right edge flips left", true, 1200, 200, {880, 200, 1200, 456}},
        {"a popup near the bottom flips up", true, 100, 900, {100, 644, 420, 900}},
        {"both", true, 1100, 1000, {780, 744, 1100, 1000}},
    };
    for (const Case& c : cases) EXPECT_TRUE(ComputeHelpWindowRect(c.popup, 1280, 1024, c.cx, c.cy) == c.expected) << c.what;
}

TEST(HelpTopics, TabOrderAndNames) {
    const auto order = HelpTabOrder();
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i >= 5 && i <= 10 ? 255 : i) << i;
    EXPECT_EQ(Utf8(HelpMutexName()), "norda.chhelp.1.mutex");
    // Unlike the topic's id, this number is not padded: 255 gives FF.
    EXPECT_EQ(Utf8(HelpCompanionName(u"QYECLASS", 0x1A2B)), "NORDA.QYECLASS.1A2B");
    EXPECT_EQ(Utf8(HelpCompanionName(u"QYEMENU", 255)), "NORDA.QYEMENU.FF");
}

}  // namespace
}  // namespace kv::driverui
