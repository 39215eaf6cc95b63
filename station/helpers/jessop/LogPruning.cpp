#include "station/helpers/jessop/LogPruning.h"

#include <algorithm>

void SortLogFilesByAge(std::vector<LogFileEntry>& files) {
    std::stable_sort(files.begin(), files.end(), [](const LogFileEntry& a, const LogFileEntry& b) { return a.time < b.time; });
}

LogPruningPlan PlanLogPruning(const std::vector<LogFileEntry>& oldestFirst, int maxCount, int maxMegabytes,
                              const std::function<void(int, uint64_t)>& onWalk,
                              const std::function<void(uint64_t, uint64_t)>& onExceed) {
    LogPruningPlan plan;
    const size_t n = oldestFirst.size();
    const size_t keep = maxCount > 0 ? static_cast<size_t>(maxCount) : 0;
    plan.byCount = n > keep ? n - keep : 0;
    plan.maxBytes = static_cast<uint64_t>(maxMegabytes > 0 ? maxMegabytes : 0) * 1048576u;
    uint64_t total = 0;
    for (size_t walked = 0; walked < n; ++walked) {
        const size_t index = n - 1 - walked;  // newest first
        total += oldestFirst[index].size;
        if (onWalk) onWalk(static_cast<int>(walked + 1), total);
        if (total > plan.maxBytes && walked != 0) {
            if (onExceed) onExceed(total, plan.maxBytes);
            plan.bySize = index + 1;  // this file and every older one
            break;
        }
    }
    return plan;
}

bool IsPlainLogFileName(const std::wstring& name) {
    if (name.empty()) return false;
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return false;
    if (name.find(L"..") != std::wstring::npos) return false;
    return true;
}
