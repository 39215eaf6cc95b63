// The module's debug-log client and timing trace: log lines of the system's form
// ("[ZUL]<source>(<line>)\t<function>\t<message>\n", each part cut to 512 wide characters) onto
// the shared debug-log channel through a client of the module's own, and timing marks
// ("JobCon, <marker>, <ms>\n") on the debugger output. Windows only.
#pragma once

#ifdef _WIN32
#include <cstdarg>

namespace kv::jobcontrol {

constexpr int kJcLogLineSize = 512;

// Formats into a buffer of `size` wide characters and writes the line at `level`: the characters
// formatted, a negative value when the text was cut, 0 without format or for a size of 0 or less.
int JcLogPrintf(int level, int size, const wchar_t* format, ...);
// A heap buffer (free()) of 512 wide characters holding the formatted message, or null.
wchar_t* JcLogFormat(const wchar_t* format, ...);
// One record on the channel through the module's client; dropped without a logger.
void DbgLogWriteW(int level, const wchar_t* text);
// A line of the system's form: source (file name without folder and extension), line, function
// and the formatted message.
void JcLogLine(int level, const char* source, int line, const char* function, const wchar_t* format, ...);
// One timing mark on the debugger output; the module name in the line is always "JobCon".
void TraceMark(const char* module, const char* marker);

}  // namespace kv::jobcontrol
#endif
