// Job descriptions: fields by name, numbers in both bases and at their limits, comments, the
// hot-folder switch, and errors that name the line.
#include "layers/printprocessor/job_description.h"

#include "driver/gd/jobcontrol/JobContext.h"

#include <gtest/gtest.h>

namespace kv::printprocessor {
namespace {

using kv::jobcontrol::JCJobBlock;

TEST(JobDescription, FieldsAndNumbers)
{
    // One description covers a whole comment line, a trailing comment, an equals sign with and
    // without spaces, decimal, hexadecimal and negative numbers, a value with a space inside, and
    // a CR LF line end.
    kv::jobcontrol::CJobCon job;   // a block where the job context keeps it
    JCJobBlock& b = job.m_block;
    std::string error;
    ASSERT_TRUE(ParseJobDescription("# a four-up hot-folder job\n"
                                    "hot_folder = 1\n"
                                    "print_width = 4800   # pixels\n"
                                    "print_height=0x1A00\n"
                                    "layout_flags = 0x8\n"
                                    "layout_kind = 3\n"
                                    "poster_kind = -4\n"
                                    "printer_name = KV470 queue\n"
                                    "printer_key = KV470\r\n",
                                    &b, &error))
        << error;
    // The hot_folder switch has no field of its own here: 1 shows up as a flag in the job flags
    // word.
    EXPECT_EQ(b.m_wJobFlags, kv::jobcontrol::kJobHotFolder);
    EXPECT_EQ(b.m_nPrintWidth, 4800u);
    EXPECT_EQ(b.m_nPrintHeight, 0x1A00u);
    EXPECT_EQ(b.m_wLayoutFlags, 0x8);
    EXPECT_EQ(b.m_wLayoutKind, 3);
    EXPECT_EQ(b.m_wPosterKind, -4);
    // The inner space of the name survives, and the key below must come back without the carriage
    // return that ended its line.
    EXPECT_EQ(std::u16string(b.m_szPrinterName), u"KV470 queue");
    EXPECT_EQ(std::u16string(b.m_szPrinterKey), u"KV470");
    // The text gave no extra_size, so this is the default, equal to the largest value accepted.
    EXPECT_EQ(b.m_wExtraSize, 1176);
    // The same block is parsed into again, now with values at their limits: 65535 fills an
    // unsigned 16-bit field, -2147483648 is the lowest signed 32-bit number.
    ASSERT_TRUE(ParseJobDescription("extra_size = 0\nres_x = 65535\ncut_reserve = -2147483648\n", &b, &error)) << error;
    EXPECT_EQ(b.m_wExtraSize, 0);
    EXPECT_EQ(b.m_wResX, 65535);
    EXPECT_EQ(b.m_nCutReserve, INT32_MIN);
    EXPECT_EQ(b.m_nPrintWidth, 0u) << "each description starts from a zero block";
}

TEST(JobDescription, ErrorsNameTheLine)
{
    // The messages are compared whole, with lines counted from 1. The numbers sit just past a
    // limit (65536, -32769), hold no digits or trailing letters, or run to 20 digits, more than 64
    // bits hold. The key has 33 characters, and the accented name is UTF-8 outside ASCII. The
    // extra_size message alone carries no line number.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"print_width = 10\nno equals sign\n", "line 2: expected name = value"},
        {"colour = 1\n", "line 1: unknown field \"colour\""},
        {"res_x = 65536\n", "line 1: value of res_x does not fit: \"65536\""},
        {"orientation = -32769\n", "line 1: value of orientation does not fit: \"-32769\""},
        {"print_width = 12abc\n", "line 1: value of print_width does not fit: \"12abc\""},
        {"print_width = 0x\n", "line 1: value of print_width does not fit: \"0x\""},
        {"print_width = 99999999999999999999\n", "line 1: value of print_width does not fit: \"99999999999999999999\""},
        {"printer_key = ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n", "line 1: value of printer_key does not fit: \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\""},
        {"printer_name = caf\xC3\xA9\n", "line 1: value of printer_name does not fit: \"caf\xC3\xA9\""},
        {"hot_folder = 2\n", "line 1: hot_folder is 0 or 1"},
        {"extra_size = 1177\n", "extra_size above 1176"},
    };
    for (const auto& c : cases) {
        // A new job for each case keeps one failed parse from affecting the next.
        kv::jobcontrol::CJobCon job;
        std::string error;
        JCJobBlock& b = job.m_block;
        EXPECT_FALSE(ParseJobDescription(c.text, &b, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace kv::printprocessor
