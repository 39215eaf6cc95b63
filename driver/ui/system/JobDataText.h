// The job-data text that the driver hands the status monitor's program in print-time monitor
// mode (a UTF-16 little-endian file without byte-order mark or terminator), and the packed
// submission stamp of a job. Plain C++.
#pragma once

#include <cstdint>
#include <string>

namespace kv::driversystem {

struct JobDataParts {
    std::u16string printer;
    bool hasJob = false;
    std::uint32_t jobId = 0;
    int monitorKind = 1;        // 2 adds the /EPM switch
    int launchMode = 7;         // 7: /EPM "1", 8: /EPM "0"
    bool hasStamp = false;
    std::uint32_t stamp = 0;
};

// "/P "<printer>"" CR LF, then "/J "<job>"", then for monitor kind 2 CR LF and "/EPM "1"" (mode 7)
// or "/EPM "0"", then "/JI "<stamp>""; at most 260 characters.
std::u16string BuildJobDataText(const JobDataParts& parts);

// (((day << 5 | hour) << 6 | minute) << 6 | second) << 10 | milliseconds.
std::uint32_t PackSubmitStamp(unsigned day, unsigned hour, unsigned minute, unsigned second, unsigned milliseconds);

}  // namespace kv::driversystem
