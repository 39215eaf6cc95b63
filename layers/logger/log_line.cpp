#include "layers/logger/log_line.h"

namespace kvlayers {

std::string_view LogLineText(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string FormatLogLine(int level, uint32_t processId, uint32_t threadId, std::string_view text) {
    std::string line = std::to_string(level);
    line += '\t';
    line += std::to_string(processId);
    line += '\t';
    line += std::to_string(threadId);
    line += '\t';
    line += LogLineText(text);
    line += '\n';
    return line;
}

std::string LogRecordModule(std::string_view text) {
    if (text.empty() || text[0] != '[') return "(untagged)";
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close > 16) return "(untagged)";
    const std::string tag(text.substr(0, close + 1));
    // "<file>(<line>)": a name without blanks, then the line number in parentheses.
    const size_t paren = text.find('(', close);
    if (paren == std::string_view::npos || paren == close + 1) return tag;
    std::string_view file = text.substr(close + 1, paren - close - 1);
    if (file.find_first_of(" \t") != std::string_view::npos) return tag;
    // Some lines name the source by its whole path: the module is the file.
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string_view::npos) file = file.substr(slash + 1);
    if (file.empty()) return tag;
    size_t digit = paren + 1;
    while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9') ++digit;
    if (digit == paren + 1 || digit >= text.size() || text[digit] != ')') return tag;
    return tag + " " + std::string(file);
}

}  // namespace kvlayers
