// Command lines built by the driver for the programs it starts: each argument is quoted under
// the rules the C run-time and CommandLineToArgvW split a command line by (backslashes are
// literal unless they precede a quote; a quote inside is written as \"), so the program gets
// exactly the text given. A line that would pass its bound is refused, never cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::driverui {

// Appends one blank-free piece as it stands (" /P" and similar switches).
bool AppendCommandLineText(std::wstring& line, std::wstring_view text, std::size_t maxChars);
// Appends the argument in double quotes; false (line unchanged) when the result would hold more
// than maxChars characters or the argument holds a zero character.
bool AppendQuotedArgument(std::wstring& line, std::wstring_view argument, std::size_t maxChars);
// The argument as the splitting rules give it back from a quoted form (tests and fuzzing).
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace kv::driverui
