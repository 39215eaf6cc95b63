// What the gray-adjustment and calibration stand-ins share: the calls they were given, in order,
// and the results a test injected, by ordinal. Each stand-in DLL holds one record (its module's
// own); the test reaches it through the DLL's control exports (standin_control.h).
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace kvrender::standin {

class CallRecord {
public:
    // Notes a call ("7", "2 1536", ...) and gives the result injected for the ordinal (0 when none).
    int Call(int ordinal, const std::string& detail = std::string());
    void Inject(int ordinal, int result);
    void Reset();
    // The calls so far, separated by ';'.
    std::string Calls();

private:
    std::mutex lock_;
    std::string calls_;
    std::map<int, int> results_;
};

CallRecord& Record();

}  // namespace kvrender::standin
