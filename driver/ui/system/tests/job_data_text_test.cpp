// The job-data text of the print-time monitor and the packed submission stamp.
#include <gtest/gtest.h>

#include "driver/ui/system/JobDataText.h"

namespace kv::driversystem {
namespace {

TEST(JobDataText, PartsInTheirOrder) {
    struct Case { const char* what; JobDataParts parts; const char16_t* expected; };
    // The line break after /P stays even when nothing follows; the one after /J comes only with
    // /EPM, and /JI is joined on without a separator. For kind 2, mode 7 gives /EPM "1" and mode 8
    // gives "0".
    const Case cases[] = {
        {"printer P, job 7, kind 2, mode 7, stamp 5", {u"P", true, 7, 2, 7, true, 5},
         u"/P \"P\"\r\n/J \"7\"\r\n/EPM \"1\"/JI \"5\""},
        {"kind 2, mode 8", {u"P", true, 7, 2, 8, false, 0}, u"/P \"P\"\r\n/J \"7\"\r\n/EPM \"0\""},
        {"kind 1: no /EPM", {u"Studio KV470", true, 4294967295u, 1, 7, true, 0},
         u"/P \"Studio KV470\"\r\n/J \"4294967295\"/JI \"0\""},
        {"no job id, no stamp", {u"P", false, 0, 1, 8, false, 0}, u"/P \"P\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_TRUE(BuildJobDataText(c.parts) == c.expected) << c.what;
    // The 300-character name alone exceeds the limit, so only the length is checked, not which
    // parts survive.
    JobDataParts longName{std::u16string(300, u'x'), true, 1, 2, 7, true, 1};
    EXPECT_EQ(BuildJobDataText(longName).size(), 260u) << "at most 260 characters";
}

TEST(JobDataText, PackedSubmissionStamp) {
    EXPECT_EQ(PackSubmitStamp(0, 0, 0, 0, 5), 5u);
    // Fields take 5, 5, 6, 6 and 10 bits from the top, 32 in all; 999 stays below 1024, so it
    // cannot spill into the field above. Unsigned operands keep 31 << 27 from overflowing a signed
    // int.
    EXPECT_EQ(PackSubmitStamp(31, 23, 59, 59, 999), (31u << 27) | (23u << 22) | (59u << 16) | (59u << 10) | 999u);
    EXPECT_EQ(PackSubmitStamp(19, 16, 7, 30, 250), (19u << 27) | (16u << 22) | (7u << 16) | (30u << 10) | 250u);
}

}  // namespace
}  // namespace kv::driversystem
