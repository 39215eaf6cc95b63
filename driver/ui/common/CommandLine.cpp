/*
 * Builds a command line piece by piece, refusing a piece that does not fit. QuoteArgument holds
 * backslashes back until it sees what follows them, and AppendQuotedArgument measures its quoted
 * result, so added quotes and backslashes count towards the bound.
 */
#include "driver/ui/common/CommandLine.h"

namespace kv::driverui {

std::wstring QuoteArgument(std::wstring_view argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stay.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');  // they precede the closing quote
    quoted += L'"';
    return quoted;
}

bool AppendCommandLineText(std::wstring& line, std::wstring_view text, std::size_t maxChars) {
    // Both tests come before the append, so a refused piece leaves the line unchanged.
    if (text.find(L'\0') != std::wstring_view::npos || line.size() + text.size() > maxChars) return false;
    line.append(text);
    return true;
}

bool AppendQuotedArgument(std::wstring& line, std::wstring_view argument, std::size_t maxChars) {
    if (argument.find(L'\0') != std::wstring_view::npos) return false;
    return AppendCommandLineText(line, QuoteArgument(argument), maxChars);
}

}  // namespace kv::driverui
