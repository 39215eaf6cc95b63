// The output-module block over the in-memory host: the module names, the derived resource-module
// names, the writer, and the cases where only the first resource module is named.
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"

namespace kv::jobblocks {
namespace {

using testing::MemoryJobBlockHost;

// The tests compare only its address. The signature has to match the block's writer member.
int KV_BANDOUT_CALL Writer(void*, const std::uint8_t*, std::uint32_t) { return 1; }

// The host is declared before the builder that is constructed on it, so it is built first and
// destroyed last. Each test starts with a fresh pair, which matters because a builder's error
// stays set.
class OutputModule : public ::testing::Test {
protected:
    MemoryJobBlockHost host;
    CVESKParam builder{host};
    JobSettings settings;
    JobModel model;
    JobTexts texts;
    int user = 0;

    void SetUp() override {
        settings.halftoneModulePath = L"C:\\drv\\KVHT64.DLL";
        settings.rasterModulePath = L"C:\\drv\\KVMW64.DLL";
        settings.resourceModulePath = L"C:\\drv\\KVRES0A.DLL";
        texts.writer = &Writer;
        texts.writerUser = &user;
    }
    // The count governs the loop, so a block with no list and a count of 0 gives an empty vector
    // without touching the null pointer.
    std::vector<std::string> Names(const OUTMODSTRUCT& b) {
        std::vector<std::string> names;
        for (int i = 0; i < b.resourceCount; ++i) names.emplace_back(b.resourceModules[i]);
        return names;
    }
};

TEST_F(OutputModule, NamesModulesAndDerivesResourceNames) {
    settings.resourceModuleCount = 3;
    OUTMODSTRUCT* b = builder.AllocOUTMODSTRUCT();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(builder.bGetOUTMODSTRUCT(b, {settings, model, texts}));
    EXPECT_STREQ(b->halftoneModule, "C:\\drv\\KVHT64.DLL");
    EXPECT_STREQ(b->rasterModule, "C:\\drv\\KVMW64.DLL");
    // The further names come from raising the sixth character of the file name: KVRES0A gives
    // KVRES1A and KVRES2A.
    EXPECT_EQ(Names(*b), (std::vector<std::string>{"C:\\drv\\KVRES0A.DLL", "C:\\drv\\KVRES1A.DLL", "C:\\drv\\KVRES2A.DLL"}));
    // The names stand behind the pointers, 520 bytes each, in one block.
    EXPECT_EQ(b->resourceModules[0], reinterpret_cast<const char*>(b->resourceModules + 3));
    // Three names at 520 bytes put the third 1040 bytes behind the first. One allocation holds
    // pointers and names, so they are released together.
    EXPECT_EQ(b->resourceModules[2] - b->resourceModules[0], 2 * 520);
    EXPECT_EQ(b->writer, &Writer);
    EXPECT_EQ(b->writerUser, &user);
    EXPECT_EQ(builder.ReleaseOUTMODSTRUCT(b), 1);
    EXPECT_TRUE(host.live.empty());
}

TEST_F(OutputModule, CountsThatGiveOneOrNoEntry) {
    // A count of 0 or less gives no list. If one of the wanted names cannot be derived, the block
    // falls back to the first name alone and logs it, instead of keeping a partial list: KVRES8A
    // with a count of 3 would need 8, 9 and then a character past 9, so even KVRES9A is left out.
    struct Case {
        std::wstring path;
        std::int32_t count;
        std::vector<std::string> names;
        bool logged;
    } cases[] = {
        {L"C:\\drv\\KVRES0A.DLL", 0, {}, false},
        {L"C:\\drv\\KVRES0A.DLL", -4, {}, false},
        {L"C:\\drv\\KVRES0A.DLL", 1, {"C:\\drv\\KVRES0A.DLL"}, false},
        {L"C:\\drv\\KVRES8A.DLL", 2, {"C:\\drv\\KVRES8A.DLL", "C:\\drv\\KVRES9A.DLL"}, false},
        {L"C:\\drv\\KVRES8A.DLL", 3, {"C:\\drv\\KVRES8A.DLL"}, true},           // past '9'
        {L"C:\\drv\\KVRES0A.DLL", 0x7FFFFFFF, {"C:\\drv\\KVRES0A.DLL"}, true},  // a huge count
        {L"C:\\drv\\KVR.DLL", 2, {"C:\\drv\\KVR.DLL"}, true},                  // no sixth character
        {L"C:\\drv\\KVRES-A.DLL", 2, {"C:\\drv\\KVRES-A.DLL"}, true},          // nothing to raise
        {L"C:\\drv\\KVRESAA.DLL", 2, {"C:\\drv\\KVRESAA.DLL", "C:\\drv\\KVRESBA.DLL"}, false},
    };
    for (const Case& c : cases) {
        // The log is judged per case, so lines from the case before have to go.
        host.log.clear();
        settings.resourceModulePath = c.path;
        settings.resourceModuleCount = c.count;
        OUTMODSTRUCT* b = builder.AllocOUTMODSTRUCT();
        ASSERT_TRUE(builder.bGetOUTMODSTRUCT(b, {settings, model, texts}));
        EXPECT_EQ(Names(*b), c.names) << c.count;
        EXPECT_EQ(b->resourceModules == nullptr, c.names.empty());
        EXPECT_EQ(!host.log.empty(), c.logged) << c.count;
        builder.ReleaseOUTMODSTRUCT(b);
    }
    EXPECT_TRUE(host.live.empty());
}

TEST_F(OutputModule, FailedAllocationsReleaseTheBlock) {
    // AllocOUTMODSTRUCT makes three allocations. Whichever fails, it returns null and frees those
    // already made. The host and builder are new for each round because the error would refuse the
    // next one.
    for (int n = 1; n <= 3; ++n) {
        MemoryJobBlockHost h;
        h.failAt = n;
        CVESKParam b(h);
        EXPECT_EQ(b.AllocOUTMODSTRUCT(), nullptr) << n;
        EXPECT_EQ(b.error, kBuilderOutOfMemory);
        EXPECT_TRUE(h.live.empty()) << n;
    }
    // The resource list failing leaves no list and a count of 0.
    MemoryJobBlockHost h;
    // The fourth allocation is the resource list, made while the block is being filled. Its
    // failure does not fail bGetOUTMODSTRUCT, and the zero count keeps readers from walking a
    // missing list.
    h.failAt = 4;
    CVESKParam b(h);
    settings.resourceModuleCount = 2;
    OUTMODSTRUCT* block = b.AllocOUTMODSTRUCT();
    ASSERT_TRUE(b.bGetOUTMODSTRUCT(block, {settings, model, texts}));
    EXPECT_EQ(block->resourceModules, nullptr);
    EXPECT_EQ(block->resourceCount, 0);
    b.ReleaseOUTMODSTRUCT(block);
    EXPECT_TRUE(h.live.empty());
}

}  // namespace
}  // namespace kv::jobblocks
