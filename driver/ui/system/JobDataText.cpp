#include "driver/ui/system/JobDataText.h"

namespace kv::driversystem {

namespace {

std::u16string Number(std::uint32_t v) {
    const std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

}  // namespace

std::u16string BuildJobDataText(const JobDataParts& parts) {
    std::u16string text = u"/P " + Quoted(parts.printer) + u"\r\n";
    if (parts.hasJob) text += u"/J " + Quoted(Number(parts.jobId));
    if (parts.monitorKind == 2) text += u"\r\n/EPM " + Quoted(parts.launchMode == 7 ? u"1" : u"0");
    if (parts.hasStamp) text += u"/JI " + Quoted(Number(parts.stamp));
    if (text.size() > 260) text.resize(260);
    return text;
}

std::uint32_t PackSubmitStamp(unsigned day, unsigned hour, unsigned minute, unsigned second, unsigned milliseconds) {
    return (((((day & 31u) << 5 | (hour & 31u)) << 6 | (minute & 63u)) << 6 | (second & 63u)) << 10) | (milliseconds & 1023u);
}

}  // namespace kv::driversystem
