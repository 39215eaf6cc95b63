#include "layers/rendering/standins/standin_record.h"

#include <cstring>

#include "layers/rendering/standins/standin_control.h"

namespace kvrender::standin {

int CallRecord::Call(int ordinal, const std::string& detail)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!calls_.empty()) calls_ += ';';
    calls_ += std::to_string(ordinal);
    if (!detail.empty()) calls_ += ' ' + detail;
    const auto it = results_.find(ordinal);
    return it == results_.end() ? 0 : it->second;
}

void CallRecord::Inject(int ordinal, int result)
{
    std::lock_guard<std::mutex> guard(lock_);
    results_[ordinal] = result;
}

void CallRecord::Reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
    results_.clear();
}

std::string CallRecord::Calls()
{
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

CallRecord& Record()
{
    static CallRecord* record = new CallRecord();   // kept for the life of the module
    return *record;
}

}  // namespace kvrender::standin

using kvrender::standin::Record;

extern "C" void KvStandInReset(void) { Record().Reset(); }

extern "C" void KvStandInInject(int ordinal, int result) { Record().Inject(ordinal, result); }

extern "C" int KvStandInCalls(char* out, int capacity)
{
    const std::string calls = Record().Calls();
    const int n = static_cast<int>(calls.size());
    if (out && capacity > 0) {
        // Leaves room for the terminator: with 12 characters and a capacity of 8, k is 7 and
        // out[7] ends the text, yet 12 is returned.
        const int k = n < capacity - 1 ? n : capacity - 1;
        std::memcpy(out, calls.data(), static_cast<std::size_t>(k));
        out[k] = '\0';
    }
    return n;
}
