// The printer command stream: the job header, the remote-mode block, the page and job trailers.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/gd/bandout/command_writer.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/kit/test_platform.h"

using namespace kv::bandout;
using namespace kvtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
Bytes Text(const char* t) { return Bytes(t, t + std::strlen(t)); }
const Bytes kEnter = Cat({{0x1B, 0x28, 0x52, 0x08, 0x00, 0x00}, Text("REMOTE1")});
const Bytes kLeave = {0x1B, 0x00, 0x00, 0x00};

struct Writer {
    PRTSTRUCT prt{};
    ModeState mode;
    MediaOption media;
    WriterSink sink;
    TestPlatform platform;
    Bytes payload;
    std::vector<int> records;

    Writer()
    {
        prt.version = 100;
        prt.colourMode = 1;
        prt.imageResolutionX = prt.imageResolutionY = 720;
        prt.printResolutionX = prt.printResolutionY = 720;
        prt.secondFlags = 0x80000002u;   // packet mode
        mode.commandFlagsA = mode.commandFlagsB = 0;
        mode.commandFlagsC = 0;
        mode.m10002 = 7;
    }
    template <typename F>
    void Run(F f)
    {
        COutputBuffer out(SinkWriter, &sink, (prt.secondFlags & 2) != 0);
        CCommandWriter w(prt, mode, media, out, platform);
        f(w);
        out.Flush();
        std::vector<ControlRecord> r;
        std::string error;
        ASSERT_TRUE(Deframe(sink.All(), &payload, &r, &error)) << error;
        for (const auto& c : r) records.push_back(c.type);
    }
};

TEST(CommandWriter, PlainJobHeader)
{
    Writer w;
    w.mode.m11000 = 0x21;
    w.Run([](CCommandWriter& c) { c.WriteJobHeader(); });
    const Bytes lb = {'L', 'B', 0x03, 0x00, 0x00, 0x01, 0x07};
    EXPECT_EQ(w.payload, Cat({{0x1B, 0x40}, kEnter, lb, kLeave, {0x1B, 0x40}, {0x1B, 0x28, 0x47, 0x01, 0x00, 0x01},
                              {0x1B, 0x55, 0x01}, {0x1B, 0x28, 0x69, 0x01, 0x00, 0x00},
                              {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x21}, {0x1B, 0x28, 0x55, 0x01, 0x00, 0x05}}));
    EXPECT_EQ(w.records, (std::vector<int>{9, 10}));
}

TEST(CommandWriter, UnitCommand)
{
    const struct {
        int h, v;
        std::int32_t m11022;
        std::uint16_t m11026;
        Bytes unit;
    } cases[] = {
        {1440, 720, 0, 0xFFFF, {0x1B, 0x28, 0x55, 0x05, 0x00, 0x02, 0x02, 0x01, 0xA0, 0x05}},
        {720, 720, 0, 0xFFFF, {0x1B, 0x28, 0x55, 0x05, 0x00, 0x02, 0x02, 0x02, 0xA0, 0x05}},
        {1440, 720, 1, 0xFFFF, {0x1B, 0x28, 0x55, 0x05, 0x00, 0x04, 0x04, 0x01, 0x40, 0x0B}},   // g 2880
        {720, 540, 0, 0xFFFF, {0x1B, 0x28, 0x55, 0x05, 0x00, 0x01, 0x01, 0x08, 0x80, 0x16}},    // l 5760
    };
    for (const auto& c : cases) {
        Writer w;
        w.mode.commandFlagsA = 0x800;
        w.mode.m11022 = c.m11022;
        w.mode.m11026 = c.m11026;
        w.prt.printResolutionX = c.h;
        w.prt.printResolutionY = c.v;
        w.Run([](CCommandWriter& cw) { cw.WriteJobHeader(); });
        EXPECT_NE(std::search(w.payload.begin(), w.payload.end(), c.unit.begin(), c.unit.end()), w.payload.end())
            << c.h << " x " << c.v;
    }
}

TEST(CommandWriter, FeedSequences)
{
    const struct {
        int v;
        Bytes feed;
    } cases[] = {
        {300, {0x1B, 0x2B, 0xFF, 0x0A, 0x1B, 0x2B, 0x2D, 0x0A, 0x1B, 0x2B, 0x3C}},
        {510, {0x1B, 0x2B, 0xFF, 0x0A, 0x0A, 0x1B, 0x2B, 0x3C}},
        {255, {0x1B, 0x2B, 0xFF, 0x0A, 0x1B, 0x2B, 0x3C}},
        {-1, {0x0A, 0x0A}},
    };
    for (const auto& c : cases) {
        Writer w;
        w.mode.commandFlagsA = 0x20 | 0x4000;
        w.mode.m12101 = c.v;
        w.prt.secondFlags |= 1u | (1u << 11);   // joined pages, feed only
        w.Run([](CCommandWriter& cw) { cw.WritePageTrailer(1); });
        EXPECT_EQ(w.payload, c.feed) << c.v;
        EXPECT_EQ(w.records, (std::vector<int>{3, 4}));
    }
}

TEST(CommandWriter, JoinedPageFeedRun)
{
    const struct {
        int linesSent;
        int formFeed;
        Bytes run;
    } cases[] = {
        {1500, 1, {0x0C, 0x0A, 0x0C}},   // the trailer's FF, then one extra page
        {0, 0, {0x0A, 0x0A}},             // E = 3 = pageCount: two extra LFs
        {3000, 1, {0x0C}},
    };
    for (const auto& c : cases) {
        Writer w;
        w.mode.commandFlagsA = 0x20 | 0x4000;
        w.prt.secondFlags |= 1u | (1u << 9);
        w.prt.areaHeight = 1000;
        w.Run([&](CCommandWriter& cw) {
            cw.SetPageEnd(0, 3, c.linesSent, 0);
            cw.WritePageTrailer(c.formFeed);
        });
        EXPECT_EQ(w.payload, c.run) << c.linesSent;
    }
}

TEST(CommandWriter, CopiesBlock)
{
    for (int copies : {1, 3}) {
        Writer w;
        w.prt.secondFlags |= 1u << 2;
        w.prt.copies = copies;
        w.Run([](CCommandWriter& cw) { cw.WritePageTrailer(1); });
        if (copies == 1) {
            EXPECT_EQ(w.payload, (Bytes{0x0C}));
            continue;
        }
        const Bytes expected = Cat({{0x0C, 0x1B, 0x40}, kEnter, {'C', 'E', 0x01, 0x00, 0x00}, kLeave, Bytes(45, 0),
                                    kEnter, {'C', 'G', 0x03, 0x00, 0x00, 0x02, 0x00}, kLeave, Bytes(24, 0)});
        EXPECT_EQ(w.payload, expected);
    }
}

TEST(CommandWriter, JobTexts)
{
    Writer w;
    w.mode.commandFlagsA = 0x4;           // TI
    w.mode.commandFlagsC = 0x4 | 0x2000 | 0x40000;
    const char* doc = "Photo";
    const char* user = "ann";
    const std::string long41(41, 'x');
    PRTJobIdent ji{};
    ji.version = 3;
    ji.documentText = doc;
    ji.documentLength = 5;
    ji.userText = user;
    ji.userLength = 3;
    ji.host72 = 0x01020304;
    ji.host68 = -1;
    ji.hostField1 = long41.c_str();
    ji.hostField1Length = 41;
    ji.hostField2 = "abc";
    ji.hostField2Length = 3;
    w.prt.jobIdent = &ji;
    w.Run([](CCommandWriter& c) { c.WriteJobHeader(); });
    const Bytes ti = {'T', 'I', 0x08, 0x00, 0x00, 0x07, 0xEA, 12, 19, 10, 30, 5};
    const Bytes js = Cat({{'J', 'S', 0x09, 0x00, 0, 0, 0}, Text("Photo"), {0}});
    const Bytes jh = {'J', 'H', 0x08, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00};
    const Bytes ju = Cat({{'J', 'U', 0x06, 0x00, 0, 0, 0}, Text("ann")});
    const Bytes hd2 = Cat({{'H', 'D', 0x0C, 0x00, 0x00, 0x02}, Text("abc       ")});
    const Bytes lb = {'L', 'B', 0x03, 0x00, 0x00, 0x01, 0x07};
    const Bytes block = Cat({kEnter, ti, js, jh, ju, hd2, lb, kLeave});
    EXPECT_NE(std::search(w.payload.begin(), w.payload.end(), block.begin(), block.end()), w.payload.end());

    // Texts that do not fit the command area, and negative lengths, are left out and logged.
    Writer v;
    v.mode.commandFlagsC = 0x4;
    const std::string huge(249, 'y');
    PRTJobIdent big{};
    big.version = 3;
    big.documentText = huge.c_str();
    big.documentLength = 249;
    big.userText = "u";
    big.userLength = -3;
    v.prt.jobIdent = &big;
    v.Run([](CCommandWriter& c) { c.WriteJobHeader(); });
    const Bytes onlyLb = Cat({kEnter, lb, kLeave});
    EXPECT_NE(std::search(v.payload.begin(), v.payload.end(), onlyLb.begin(), onlyLb.end()), v.payload.end());
    ASSERT_EQ(v.platform.log.size(), 2u);
    EXPECT_NE(v.platform.log[0].find("JS left out"), std::string::npos) << v.platform.log[0];
    EXPECT_NE(v.platform.log[1].find("JU left out"), std::string::npos) << v.platform.log[1];
    // 248 bytes still fit.
    Writer f;
    f.mode.commandFlagsC = 0x4;
    const std::string fits(248, 'z');
    big.documentText = fits.c_str();
    big.documentLength = 248;
    big.userLength = -2;   // JU left out without a word
    f.prt.jobIdent = &big;
    f.Run([](CCommandWriter& c) { c.WriteJobHeader(); });
    EXPECT_TRUE(f.platform.log.empty());
    const Bytes jsHead = {'J', 'S', 0xFC, 0x00, 0, 0, 0};
    EXPECT_NE(std::search(f.payload.begin(), f.payload.end(), jsHead.begin(), jsHead.end()), f.payload.end());
}

TEST(CommandWriter, JobTrailer)
{
    Writer w;
    w.mode.commandFlagsB = 0x20 | 0x2000;
    w.Run([](CCommandWriter& c) { c.WriteJobTrailer(); });
    EXPECT_EQ(w.payload, Cat({{0x1B, 0x40}, kEnter, {'L', 'D', 0, 0, 'J', 'E', 1, 0, 0}, kLeave, {0x1B, 0x40, 0, 0, 0}}));
    EXPECT_EQ(w.records, (std::vector<int>{1, 2}));
}

}  // namespace
