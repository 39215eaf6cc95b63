// What the debug-log reader makes of a record's text: the line it writes to the log and the
// module the record names. Plain C++, shared by the logger program and the demo's log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvlayers {

// The record's text without the line ends ("\n", "\r") a writer put at its end.
std::string_view LogLineText(std::string_view text);

// One line of the log: level, process id, thread id and the text without its line ends,
// separated by tabs and closed by one "\n".
std::string FormatLogLine(int level, uint32_t processId, uint32_t threadId, std::string_view text);

// The module a record's text names: its tag ("[ZUL]", at most 17 characters with the
// brackets) and, when "<file>(<line>)" follows the tag, the file's name without its folders
// ("[ZUL] zul_job.cpp"). "(untagged)" for a text without a tag.
std::string LogRecordModule(std::string_view text);

}  // namespace kvlayers
