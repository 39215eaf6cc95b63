// The server part of client-side rendered printer names.
#include "driver/ui/system/CsrNameParse.h"

#include <gtest/gtest.h>

namespace kv::driversystem {
namespace {

// Result 13 means the name lacks the "\\CSR|" prefix. Result 87 means a null name, or a prefix
// whose server part is empty or has no backslash after it.
TEST(CsrNames, ServerOrTheError) {
    struct Case {
        const char16_t* name;
        std::uint32_t result;
        const char16_t* server;
    };
    const Case cases[] = {
        {u"\\\\CSR|print-01\\KV470", 0, u"print-01"},
        {u"\\\\CSR|s\\", 0, u"s"},
        {u"\\\\CSR|\\KV470", 87, u""},       // no server
        {u"\\\\CSR|print-01", 87, u""},      // no backslash after it
        {u"\\\\CSR", 13, u""},
        {u"\\\\server\\KV470", 13, u""},
        {u"KV470", 13, u""},
        {u"", 13, u""},
        {nullptr, 87, u""},
    };
    for (const Case& c : cases) {
        // Starting from "old" makes the failing rows prove that the output is emptied, not left
        // alone.
        std::u16string server = u"old";
        EXPECT_EQ(c.result, ParseCsrServer(c.name, server));
        EXPECT_EQ(std::u16string(c.server), server);
    }
}

}  // namespace
}  // namespace kv::driversystem
