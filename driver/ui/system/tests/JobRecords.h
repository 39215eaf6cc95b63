// The job-block builder's print and halftone records for a job's inputs, built as the job's start
// builds them (the module versions read first) and released with their owner.
#pragma once

#include "driver/ui/jobblocks/VeskParam.h"

#include <utility>

namespace kv::driversystem::test {

class JobRecords {
public:
    JobRecords(jobblocks::IJobBlockHost& host, const jobblocks::JobSettings& s, const jobblocks::JobModel& m)
        : builder_(host), inputs_{s, m, texts_} {
        builder_.ReadVersions(m);
    }
    ~JobRecords() { Release(); }
    JobRecords(const JobRecords&) = delete;
    JobRecords& operator=(const JobRecords&) = delete;

    // The print record, or null when the builder gives none.
    PRTSTRUCT* Print() {
        if (!print_ && (print_ = builder_.AllocPRTSTRUCT()) != nullptr) builder_.bGetPRTSTRUCT(print_, inputs_);
        return print_;
    }
    // The halftone record, or null when the builder gives none.
    HTSTRUCT* Halftone() {
        if (!halftone_ && (halftone_ = builder_.AllocHTSTRUCT()) != nullptr) builder_.bGetHTSTRUCT(halftone_, inputs_);
        return halftone_;
    }

    // Both records handed back to the builder (a record asked for again is built anew).
    void Release() {
        if (print_) builder_.ReleasePRTSTRUCT(std::exchange(print_, nullptr));
        if (halftone_) builder_.ReleaseHTSTRUCT(std::exchange(halftone_, nullptr));
    }

private:
    jobblocks::CVESKParam builder_;
    const jobblocks::JobTexts texts_;
    const jobblocks::JobInputs inputs_;
    PRTSTRUCT* print_ = nullptr;
    HTSTRUCT* halftone_ = nullptr;
};

}  // namespace kv::driversystem::test
