// The printer output writer over a recording platform: packet streams split at every offset
// agree with band output's de-framer, the job query and its answer, sinks, short writes, failed
// flushes and the spill chain at a lowered threshold.
#include "driver/gd/jobcontrol/OutputWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/bandout/packet_deframer.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps printed bytes and spill files in memory. A handle leads to a path and the path to the
// bytes, so a file's content can still be checked after the writer has closed it.
class RecordingPlatform : public WriterPlatform {
public:
    Bytes printed;
    std::uint32_t maxWrite = 0xFFFFFFFFu;   // bytes a WritePrinter call takes at most
    int failWriteAt = 0;                     // the nth printer write fails (0: none)
    int writes = 0;
    bool jobKnown = true;
    std::uint32_t pagesPrinted = 3, totalPages = 5;
    // Counts printer writes and job queries that arrive with a non-null lock.
    int lockedCalls = 0;
    std::map<std::u16string, Bytes> files;   // spill files by path; the caller's first file is "first"
    std::map<void*, std::u16string> handles;
    bool failCreate = false;

    bool WritePrinter(void* lock, void*, const std::uint8_t* data, std::uint32_t length, std::uint32_t* written) override
    {
        lockedCalls += lock != nullptr;
        // The counter is raised before the comparison, so the first write is number 1 and a
        // setting of 0 matches none.
        if (++writes == failWriteAt) {
            *written = 0;
            return false;
        }
        *written = std::min(length, maxWrite);
        // Only the accepted part is recorded. A short write still returns true, so the writer has
        // to look at the written count and not just at the result.
        printed.insert(printed.end(), data, data + *written);
        return true;
    }
    bool JobPages(void* lock, void*, std::uint32_t, std::uint32_t* p, std::uint32_t* t) override
    {
        lockedCalls += lock != nullptr;
        *p = pagesPrinted, *t = totalPages;
        // The page counts are filled in even for an unknown job; only the result tells the writer
        // not to use them.
        return jobKnown;
    }
    bool ReadStart(void* file, std::uint8_t* bytes, std::uint32_t length) override
    {
        Bytes& f = files[handles[file]];
        // A file shorter than the request fails the read as a whole and leaves the caller's bytes
        // alone.
        if (f.size() < length) return false;
        std::copy(f.begin(), f.begin() + length, bytes);
        return true;
    }
    bool WriteStart(void* file, const std::uint8_t* bytes, std::uint32_t length) override
    {
        Bytes& f = files[handles[file]];
        // The file grows when it is too short but is never cut, so rewriting a header at the start
        // keeps the data behind it.
        if (f.size() < length) f.resize(length);
        std::copy(bytes, bytes + length, f.begin());
        return true;
    }
    bool Write(void* file, const std::uint8_t* bytes, std::uint32_t length) override
    {
        Bytes& f = files[handles[file]];
        f.insert(f.end(), bytes, bytes + length);
        return true;
    }
    void* CreateSpillFile(const std::u16string& path) override
    {
        if (failCreate) return nullptr;
        // Adding 1 keeps the first handle from being null, since null is how a failed create is
        // reported.
        void* h = reinterpret_cast<void*>(handles.size() + 1);
        handles[h] = path;
        // Creating a file at a known path empties it, like a create that overwrites.
        files[path].clear();
        return h;
    }
    void CloseFile(void* file) override { handles.erase(file); }
};

// A band-output-like stream: packets of several lengths, control records of types 1, 2 and 9.
Bytes PacketStream()
{
    // The stream has 946 data bytes in five packets, 10 bytes of packet headers and 12 bytes of
    // control records, 968 in all.
    Bytes s;
    auto packet = [&](std::size_t n, std::uint8_t seed) {
        s.push_back(static_cast<std::uint8_t>(n & 0xFF));
        // A packet header is the length's low byte, then its high bits with the top bit set: 300
        // is 0x12C and becomes 0x2C, 0x81. The top bit separates a packet from a control record,
        // which has 0 there.
        s.push_back(static_cast<std::uint8_t>(0x80 | (n >> 8)));
        // The values step by 7 and wrap at 256, so a lost, doubled or shifted byte shows up in the
        // comparison.
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>(seed + i * 7));
    };
    auto record = [&](std::uint16_t type) { s.insert(s.end(), {0, 0, static_cast<std::uint8_t>(type), 0}); };
    record(1);
    packet(5, 10);
    packet(300, 20);
    record(2);
    packet(1, 30);
    record(9);
    packet(40, 40);
    packet(600, 50);
    return s;
}

// The session points at this object's own writer and platform, so a Writer must not be copied or
// moved. The printer and lock values are just non-null addresses; the platform checks the lock for
// null and never follows either.
struct Writer {
    JCOutputWriter w{};
    RecordingPlatform platform;
    JcWriterSession session{&w, &platform};
    int lock = 0;
    Writer(std::uint32_t flags)
    {
        w.hPrinter.value = &platform;
        w.pLock.value = &lock;
        w.dwFlags = flags;
    }
};

TEST(OutputWriter, PacketStreamSplitAtEveryOffsetAgreesWithTheDeframer)
{
    const Bytes stream = PacketStream();
    Bytes expected;
    std::vector<kv::bandout::ControlRecord> records;
    std::string error;
    ASSERT_TRUE(kv::bandout::Deframe(stream, &expected, &records, &error)) << error;
    ASSERT_EQ(3u, records.size());
    // Cuts 0 and 968 are included, so one of the two sends is empty there. The cuts between them
    // fall inside headers, records and packet data, where the writer has to carry its state over
    // to the second send.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        for (std::uint32_t flags : {kWriterToPrinter | kWriterPackets, kWriterToPrinter | kWriterPacketsAndSpill}) {
            Writer t(flags);
            // A fresh copy for each run keeps the reference stream intact whatever the writer does
            // with its input.
            Bytes data = stream;
            std::uint32_t a = 0, b = 0;
            ASSERT_EQ(1, OutputWriterSend(&t.session, data.data(), static_cast<std::uint32_t>(cut), &a)) << cut;
            ASSERT_EQ(1, OutputWriterSend(&t.session, data.data() + cut, static_cast<std::uint32_t>(data.size() - cut), &b));
            // The consumed count covers headers and records too, so it comes to 968 although only
            // 946 bytes are printed.
            EXPECT_EQ(stream.size(), std::size_t{a} + b) << "every byte consumed, cut " << cut;
            ASSERT_EQ(expected, t.platform.printed) << "cut at " << cut;
            // A remainder here would make the next send take the start of a header for packet
            // data.
            EXPECT_EQ(0u, t.w.nPacketLeft);
        }
    }
}

struct Sunk {
    Bytes bytes;
};
// The user value is the Sunk's address as an integer. The function reports the full length as
// taken, so the writer has nothing left to offer again.
std::int32_t JC_CALL TakeIntoSunk(std::uintptr_t user, const std::uint8_t* d, std::uint32_t len, std::uint32_t* w)
{
    auto* s = reinterpret_cast<Sunk*>(user);
    s->bytes.insert(s->bytes.end(), d, d + len);
    *w = len;
    return 1;
}

TEST(OutputWriter, RawDataAndSinks)
{
    Writer t(kWriterToPrinter);
    Bytes data(1000, 0x5A);
    // 1000 bytes at 300 a call take four writes, 300 + 300 + 300 + 100, which is the count of
    // locked calls expected below.
    t.platform.maxWrite = 300;   // a short WritePrinter: the rest is written, never skipped
    std::uint32_t n = 0;
    EXPECT_EQ(1, OutputWriterSend(&t.session, data.data(), 1000, &n));
    EXPECT_EQ(1000u, n);
    EXPECT_EQ(data, t.platform.printed);
    EXPECT_EQ(4, t.platform.lockedCalls) << "every printer write inside the lock";
    // Without the printer flag nothing is printed.
    Writer off(0);
    EXPECT_EQ(1, OutputWriterSend(&off.session, data.data(), 1000, &n));
    EXPECT_TRUE(off.platform.printed.empty());
    // A sink takes everything when both its function and its user value are set.
    Sunk sunk;
    Writer sink(kWriterToPrinter);
    // The printer flag is set as well, so the empty printer output at the end shows that the sink
    // takes the data in place of the printer.
    sink.w.pfnSink.value = &TakeIntoSunk;
    sink.w.pSinkUser.value = reinterpret_cast<std::uintptr_t>(&sunk);
    EXPECT_EQ(1, OutputWriterSend(&sink.session, data.data(), 1000, &n));
    EXPECT_EQ(data, sunk.bytes);
    EXPECT_TRUE(sink.platform.printed.empty());
}

TEST(OutputWriter, JobQueryAnswerAndDroppedRun)
{
    // Query record, then a packet whose sixth data byte takes the answer, a type-2 record.
    Bytes stream = {0, 0, 13, 0, 8, 0x80, 1, 2, 3, 4, 5, 0, 7, 8, 0, 0, 2, 0, 2, 0x80, 9, 9};
    // The cuts fall inside the query record (3), after three data bytes (9), right before the byte
    // that takes the answer (11) and at the end of the stream (22). The pending answer and its
    // position must survive the first three.
    for (std::size_t cut : {std::size_t{3}, std::size_t{9}, std::size_t{11}, std::size_t{22}}) {
        Writer t(kWriterToPrinter | kWriterPackets | kWriterAnswerQuery);
        t.w.nFactor = 1, t.w.nMultiplier = 1, t.w.nSheetsDone = 2;   // (3 + 5) * 1 - 2 - 1 = 5
        Bytes data = stream;
        std::uint32_t n = 0;
        ASSERT_EQ(1, OutputWriterSend(&t.session, data.data(), static_cast<std::uint32_t>(cut), &n));
        ASSERT_EQ(1, OutputWriterSend(&t.session, data.data() + cut, static_cast<std::uint32_t>(data.size() - cut), &n));
        // The sixth data byte was 0 and is now 5, the computed answer; the bytes around it are
        // unchanged and no control record is printed.
        EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 5, 7, 8, 9, 9}), t.platform.printed) << "cut " << cut;
    }
    // No answer (the job is unknown): the run up to the next control record is dropped.
    Writer t(kWriterToPrinter | kWriterPackets | kWriterAnswerQuery);
    t.platform.jobKnown = false;
    Bytes data = stream;
    std::uint32_t n = 0;
    ASSERT_EQ(1, OutputWriterSend(&t.session, data.data(), static_cast<std::uint32_t>(data.size()), &n));
    // The 8-byte packet after the query is gone, and the type-2 record ends the dropping, so the
    // last packet is printed.
    EXPECT_EQ((Bytes{9, 9}), t.platform.printed);
}

TEST(OutputWriter, QueryFormula)
{
    // The rows are filled in by position, so a new field must go in at the same place in each row.
    // An answer of 0 stands for a query that returns no value.
    struct Case {
        std::uint32_t printed, total, limit, pair, fixedFlag, divisor, roundAddend;
        std::int32_t divideMode, multiplier, fixed, fixedAddend, addend, factor, done;
        int answer;
    } cases[] = {
        {3, 5, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 1, 2, 5},       // the worked example
        {300, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 1, 0, 255},   // capped at 255
        {1, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 1, 1, 0},       // 0 or less: no answer
        {7, 0, 0, 1, 0, 0, 0, 1, 1, -1, 0, 0, 1, 0, 3},       // pairs: (7 + 1) / 2 = 4, minus 1
        {7, 0, 0, 0, 0, 3, 2, 1, 1, -1, 0, 1, 2, 0, 7},       // (2 + 7 + 2) / 3 = 3, + 1, * 2, - 1
        {2, 0, 10, 0, 0, 0, 0, 0, 2, 6, 4, 0, 1, 0, 15},      // under the limit: fixed 6 * 2 + 4 - 1
        {2, 0, 10, 0, 0, 0, 0, 0, 2, -1, 4, 0, 1, 0, 0},      // under the limit without fixed count
        {9, 0, 0, 0, 0, 0, 0, 1, 1, -1, 0, 0, 1, 0, 0},       // divide by a divisor of 0: no answer
    };
    for (const Case& c : cases) {
        Writer t(kWriterToPrinter);
        t.platform.pagesPrinted = c.printed, t.platform.totalPages = c.total;
        JCOutputWriter& w = t.w;
        w.nCountLimit = c.limit, w.bPairPages = c.pair, w.bFixedCount = c.fixedFlag, w.nDivisor = c.divisor;
        w.nRoundAddend = c.roundAddend, w.nDivideMode = c.divideMode, w.nMultiplier = c.multiplier;
        w.nFixedCount = c.fixed, w.nFixedAddend = c.fixedAddend, w.nAddend = c.addend, w.nFactor = c.factor;
        w.nSheetsDone = c.done;
        std::uint8_t v = 0;
        const std::int32_t r = OutputWriterQueryJob(&t.session, &v);
        // The output byte is compared only when the call reports an answer.
        EXPECT_EQ(c.answer != 0, r != 0) << c.printed << "/" << c.total;
        if (r) {
            EXPECT_EQ(c.answer, v) << c.printed << "/" << c.total;
        }
    }
}

TEST(OutputWriter, FlushAndFlagsLatchAFailure)
{
    Writer t(kWriterToPrinter | kWriterHasData);
    Bytes buffer = {1, 2, 3, 4, 5, 6, 7, 8};
    t.w.pBuffer.value = buffer.data();
    t.w.nPending = 8;
    // The first write takes bytes 1 to 3 and the second fails, which leaves 8 - 3 = 5 bytes
    // unsent.
    t.platform.maxWrite = 3;
    t.platform.failWriteAt = 2;   // the second write fails after 3 bytes went out
    // Changing the flags flushes the buffer first, under the old mode. The old flags are returned,
    // and the new bit is set even though the flush failed.
    EXPECT_EQ(kWriterToPrinter | kWriterHasData, OutputWriterSetFlags(&t.session, kWriterPackets, 1));
    EXPECT_TRUE(t.session.Failed()) << "the flush failed: latched";
    EXPECT_EQ(5u, t.w.nPending) << "the unsent bytes stay counted";
    // The unsent bytes move to the front, so that the pending count and the buffer's start again
    // describe the data.
    EXPECT_EQ((Bytes{4, 5, 6, 7, 8}), Bytes(buffer.begin(), buffer.begin() + 5)) << "at the buffer's start";
    EXPECT_EQ(0u, t.w.dwFlags & kWriterHasData);
    EXPECT_NE(0u, t.w.dwFlags & kWriterPackets);
    // Once the printer takes data again, the rest goes out in order.
    Writer u(kWriterToPrinter | kWriterHasData);
    Bytes b2 = {9, 8, 7};
    u.w.pBuffer.value = b2.data();
    u.w.nPending = 3;
    // This writer is a new one, because the failure in the first session stays latched.
    EXPECT_EQ(1, OutputWriterFlush(&u.session));
    EXPECT_EQ(0u, u.w.nPending);
    EXPECT_EQ(b2, u.platform.printed);
    EXPECT_FALSE(u.session.Failed());
    EXPECT_EQ(0, OutputWriterFlush(nullptr));
    EXPECT_EQ(0u, OutputWriterSetFlags(nullptr, 1, 1));
}

TEST(OutputWriter, SpillChain)
{
    EXPECT_EQ(u"C:\\s\\000121.tmp", SpillFilePath(u"C:\\s\\00012.SPL", 1));
    EXPECT_EQ(u"C:\\s\\000122.tmp", SpillFilePath(u"C:\\s\\00012.SPL", 2));
    EXPECT_EQ(u"C:\\a.b\\job.x3.tmp", SpillFilePath(u"C:\\a.b\\job.x.SPL", 3)) << "the name's last dot";
    EXPECT_EQ(u"C:\\a.b\\job5.tmp", SpillFilePath(u"C:\\a.b\\job", 5)) << "no dot in the name";
    // 258 characters and the 5 of "1.tmp" make 263, too long for a path buffer; the result is
    // empty and not a cut name, which could hit another file.
    EXPECT_TRUE(SpillFilePath(std::u16string(258, u'x'), 1).empty());

    Writer t(kWriterPacketsAndSpill);
    t.w.bSpill.value = 1;
    // A limit of 1000 bytes lets a few small sends walk through the chain.
    t.session.spillLimit = 1000;
    const std::u16string first = u"C:\\s\\00012.SPL";
    // The writer was zero-initialised, so the copied path is terminated without writing a
    // terminator.
    std::copy(first.begin(), first.end(), t.w.szSpillPath);
    void* own = t.platform.CreateSpillFile(first);
    // The header is 36 bytes and a next path of 260 UTF-16 units: 36 + 520 = 556.
    t.platform.files[first] = Bytes(556, 0xAB);   // the caller's header
    t.w.hSpillFile.value = own;
    // With 744 bytes counted, 255 more make 999 and stay in this file, while 256 more make exactly
    // 1000 and go to a new one.
    t.w.nSpillBytes = 1000 - 256;
    Bytes data(1000, 1);
    std::uint32_t n = 0;
    EXPECT_EQ(1, OutputWriterSpill(&t.session, data.data(), 255, &n)) << "255 bytes fit";
    EXPECT_EQ(0u, t.w.nSpillCount);
    // The 255-byte send raised the counter, so it is set back to test the other side of the limit.
    t.w.nSpillBytes = 1000 - 256;
    EXPECT_EQ(1, OutputWriterSpill(&t.session, data.data(), 256, &n)) << "256 reach the limit: a new file";
    EXPECT_EQ(1u, t.w.nSpillCount);
    // The count restarts with the data of this send; the copied header is not included.
    EXPECT_EQ(256u, t.w.nSpillBytes);
    const Bytes& head = t.platform.files[first];
    std::u16string named;
    // The path is read as little-endian pairs from offset 36 and ends at the first pair that is
    // zero.
    for (std::size_t i = 36; i + 1 < 556 && (head[i] | head[i + 1]); i += 2) named.push_back(static_cast<char16_t>(head[i] | head[i + 1] << 8));
    EXPECT_EQ(u"C:\\s\\000121.tmp", named) << "the first file names the second";
    const Bytes& second = t.platform.files[u"C:\\s\\000121.tmp"];
    ASSERT_EQ(556u + 256u, second.size());
    EXPECT_EQ(0xAB, second[0]) << "a copy of the caller's header";
    EXPECT_EQ(0, second[36]) << "with an empty next path";
    EXPECT_EQ(1, t.platform.handles.count(own)) << "the caller's own file stays open";
    // A third file closes the second; a failed create fails the send.
    EXPECT_EQ(1, OutputWriterSpill(&t.session, data.data(), 800, &n));
    EXPECT_EQ(2u, t.w.nSpillCount);
    EXPECT_EQ(2u, t.platform.handles.size());
    t.platform.failCreate = true;
    // 800 + 900 is over the limit as well and needs a fourth file, which cannot be created.
    EXPECT_EQ(0, OutputWriterSpill(&t.session, data.data(), 900, &n));
}

}  // namespace
}  // namespace kv::jobcontrol
