// The log deleter's rules, without the file system: which log files go (the oldest, so that at
// most a number of files and a total size remain) and which names from the logger's data file
// may be joined to the log folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One log file: its last-write time in whole seconds, its full path and its size in bytes.
struct LogFileEntry {
    int64_t time = 0;
    std::wstring path;
    uint64_t size = 0;
};

struct LogPruningPlan {
    size_t byCount = 0;      // files beyond the maximum count
    size_t bySize = 0;       // files from the first one that makes the total exceed the maximum
    uint64_t maxBytes = 0;   // the maximum in bytes (megabytes x 1048576, in 64 bits)
    size_t ToDelete() const { return byCount > bySize ? byCount : bySize; }
};

// Orders the files by last-write time, oldest first; equal times keep the order they were found.
void SortLogFilesByAge(std::vector<LogFileEntry>& files);

// The plan for files ordered oldest first. The newest file is kept whatever its size. onWalk, if
// set, sees each step of the size walk (files walked so far, total bytes), newest first, and
// onExceed the total and maximum where the walk stopped.
LogPruningPlan PlanLogPruning(const std::vector<LogFileEntry>& oldestFirst, int maxCount, int maxMegabytes,
                              const std::function<void(int count, uint64_t total)>& onWalk = {},
                              const std::function<void(uint64_t total, uint64_t max)>& onExceed = {});

// A name from the logger's data file that may be joined to the log folder: not empty, no folder
// separators, no drive, no "..". Anything else could name a file outside the folder.
bool IsPlainLogFileName(const std::wstring& name);
