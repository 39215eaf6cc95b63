#include "driver/ui/sheets/HelpTopics.h"

#include <cstdio>

namespace kv::driverui {

namespace {

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

}  // namespace

int HelpIdForTemplate(int templateId) {
    struct Entry { int templateId, helpId; };
    static constexpr Entry kIds[] = {
        {900, 0x2000}, {901, 0x4000}, {902, 0x5000}, {909, 0x5000}, {2960, 0x6000}, {5010, 0x2200},
        {5060, 0x2300}, {5400, 0x2400}, {5500, 0x2700}, {5540, 0x2800}, {5700, 0x2500}, {5810, 0x2600},
        {5850, 0x4100}, {5960, 0x4200}, {6050, 0x4301}, {6150, 0x5200}, {6230, 0x5100}, {6750, 0x5100},
        {6400, 0x4500}, {6500, 0x2900},
    };
    for (const Entry& e : kIds)
        if (e.templateId == templateId) return e.helpId;
    return 0;
}

std::optional<std::u16string> FormatHelpTopic(std::u16string_view file, int helpId, std::u16string_view windowType) {
    char page[32];
    std::snprintf(page, sizeof page, "::/html/0X%04X.htm", static_cast<unsigned>(helpId) & 0xFFFFu);
    std::u16string topic(file);
    topic += Ascii(page);
    if (!windowType.empty()) {
        topic += u'>';
        topic += windowType;
    }
    if (topic.size() + 1 > kHelpTopicChars) return std::nullopt;
    return topic;
}

std::optional<std::u16string> FormatHelpWindowType(std::u16string_view file, std::u16string_view windowType) {
    std::u16string name(file);
    name += u'>';
    name += windowType;
    if (name.size() + 1 > kHelpTopicChars) return std::nullopt;
    return name;
}

HelpRect ComputeHelpWindowRect(bool popup, int screenWidth, int screenHeight, int cursorX, int cursorY) {
    HelpRect r;
    if (popup) {
        const int w = screenWidth / 4, h = screenHeight / 4;
        r.left = cursorX + w > screenWidth ? cursorX - w : cursorX;
        r.top = cursorY + h > screenHeight ? cursorY - h : cursorY;
        r.right = r.left + w;
        r.bottom = r.top + h;
        return r;
    }
    const int w = screenWidth / 3, h = screenHeight / 2;
    r.left = screenWidth - w - 1;
    r.right = screenWidth - 1;
    r.top = 10;
    r.bottom = h + 10;
    return r;
}

std::array<std::uint8_t, 20> HelpTabOrder() {
    std::array<std::uint8_t, 20> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i >= 5 && i <= 10 ? 255 : i);
    return order;
}

std::u16string HelpMutexName() {
    char name[48];
    std::snprintf(name, sizeof name, "norda.chhelp.%x.mutex", 1u);
    return Ascii(name);
}

std::u16string HelpCompanionName(std::u16string_view kind, std::uint32_t processId) {
    char id[16];
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(processId));
    std::u16string name = u"NORDA.";
    name += kind;
    name += u'.';
    name += Ascii(id);
    return name;
}

}  // namespace kv::driverui
