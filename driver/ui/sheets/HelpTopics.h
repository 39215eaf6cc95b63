// What the sheets' HTML help needs that is plain text and arithmetic: the help id of each page and
// dialog template, the topic name of a help id, the rectangle of a help window, the navigation
// tab order of a window type and the names of the help mutex and of the help companion's window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::driverui {

inline constexpr char16_t kHelpTypeMain[] = u"QYHelpType1";
inline constexpr char16_t kHelpTypePopup[] = u"QYHelpType2";
inline constexpr char16_t kHelpTypeDummy[] = u"QYDUMMY";
inline constexpr char16_t kHelpTypeOfFile[] = u"main";
// The longest topic name handed to the help control, terminator included.
inline constexpr std::size_t kHelpTopicChars = 600;

// The help id of a template; 0 for a template without one.
int HelpIdForTemplate(int templateId);

// "<file>::/html/0X<id, four upper-case hex digits>.htm", then ">" and the window type when one
// is given; none when the name would not fit kHelpTopicChars (nothing is cut).
std::optional<std::u16string> FormatHelpTopic(std::u16string_view file, int helpId, std::u16string_view windowType);
// "<file>><type>", the name HH_GET_WIN_TYPE takes; none when it would not fit.
std::optional<std::u16string> FormatHelpWindowType(std::u16string_view file, std::u16string_view windowType);

struct HelpRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const HelpRect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};
// The popup type: a quarter of the screen at the cursor, flipped left or up where it would leave
// the screen; any other type: a third of the width and half the height at the right edge.
HelpRect ComputeHelpWindowRect(bool popup, int screenWidth, int screenHeight, int cursorX, int cursorY);

// The navigation tab order of a window type: entry i is i, entries 5 to 10 are 255.
std::array<std::uint8_t, 20> HelpTabOrder();

// "norda.chhelp.1.mutex", and the help companion's window class, title and share names of a
// process ("NORDA.QYECLASS.<pid in hex>", "NORDA.QYEMENU.<pid>", "NORDA.QYSHARE.<pid>").
std::u16string HelpMutexName();
std::u16string HelpCompanionName(std::u16string_view kind, std::uint32_t processId);

}  // namespace kv::driverui
