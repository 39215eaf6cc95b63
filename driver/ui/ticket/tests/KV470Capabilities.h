// What the KV470's default queue offers through the print-ticket provider, shared by the native
// capability table and the Wine test of an installed queue: its bins, borderless choice, pages per
// sheet and papers, and the options that validation resolves against the queue's settings (each
// with what it becomes and why).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/ticket/tests/CapabilityTable.h"

namespace kv::ticket::test {

struct KV470Conflict {
    const char* feature;
    const char* option;
    const char* becomes;  // the option the written-back ticket carries
    const char* why;
};

// The options that asked alone do not stand; validation reports each as a conflict resolved.
inline const KV470Conflict kKV470Conflicts[] = {
    {"JobBPECalibrationDue", "TimeStamp=true", "TimeStamp=false",
     "the driver keeps no calibration state: a calibration is never due"},
    {"JobAPPrinterUtilityPath", "FullyQualifiedPath=", "", "the empty utility path is never written"},
};

inline const KV470Conflict* FindKV470Conflict(const std::string& feature, const std::string& option) {
    for (const KV470Conflict& c : kKV470Conflicts)
        if (feature == c.feature && option == c.option) return &c;
    return nullptr;
}

inline void ExpectKV470Choices(const std::vector<OfferedOption>& offered) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(OptionNames(offered, "PageInputBin"), (Names{"RollPaper", "Manual"})) << "the roll and the sheet feed";
    EXPECT_EQ(OptionNames(offered, "PageBorderless"), (Names{"Borderless", "None"}));
    EXPECT_EQ(OptionNames(offered, "JobNUpAllDocumentsContiguously"),
              (Names{"PagesPerSheet=1", "PagesPerSheet=2", "PagesPerSheet=4"}));
    EXPECT_EQ(OptionNames(offered, "PageMediaSize"),
              (Names{"ISOA4", "ISOA3", "NorthAmericaLetter", "NorthAmericaTabloid", "OtherMetricA3Plus", "ISOA2", "ISOA1",
                     "ISOA0", "JISB4", "JISB3", "JISB2", "JISB1", "NorthAmericaLegal", "NorthAmerica8x10", "Paper11x14",
                     "Paper16x20", "NorthAmericaCSheet", "Paper17x24", "NorthAmericaDSheet", "ArchD", "NorthAmericaESheet",
                     "ArchE", "Panoramic", "LongPaper17x44", "CustomMediaSize"}))
        << "every paper the roll takes";
}

}  // namespace kv::ticket::test
