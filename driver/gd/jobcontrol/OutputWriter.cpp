/*
 * Hands a job's output bytes to a sink function or, without one, to the printer, to a chain of
 * spill files, or to both. OutputWriterFlush drains the pending buffer through OutputWriterSend,
 * which picks the destination from the writer's flags. In packet mode SendPackets strips headers
 * and control records, and OutputWriterQueryJob decides whether the data behind a query record is
 * printed. The parsing state lives in the session and the writer, so a packet may be split between
 * sends, but the bytes must arrive in stream order.
 */
#include "driver/gd/jobcontrol/OutputWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kv::jobcontrol {

namespace {

constexpr std::uint16_t kRecordJobQuery = 13;

std::u16string SpillPathOf(const JCOutputWriter& w)
{
    // The search is bounded by the array, so a path that fills it without a null is still read
    // correctly.
    const char16_t* p = w.szSpillPath;
    return std::u16string(p, std::find(p, p + kSpillPathChars, u'\0'));
}

// The query formula over a count x: rounded-up division or multiplication.
std::optional<std::int64_t> QueryBase(const JCOutputWriter& w, std::uint32_t x, std::uint32_t divisor)
{
    // With a round addend of 0, 5 pages and a divisor of 2 give (0 + 5 + 2 - 1) / 2 = 3. In the
    // other mode a multiplier of 2 gives 10.
    if (w.nDivideMode > 0) {
        if (divisor == 0) return std::nullopt;   // no count can be divided by 0
        const std::uint32_t n = w.nRoundAddend + x + divisor - 1;   // unsigned 32-bit, as the counts are
        return static_cast<std::int64_t>(n / divisor);
    }
    return static_cast<std::int64_t>(w.nMultiplier) * x;
}

// Writes `length` bytes of packet data to the printer, putting a pending query answer into its
// byte on the way.
bool WritePacketData(JcWriterSession* s, std::uint8_t* data, std::uint32_t length, std::uint32_t* written)
{
    JCOutputWriter* w = s->Writer();
    // patchAt is a position in the whole stream, and 0 means no answer is pending; a real one is
    // at least 11. With streamPos 100 and patchAt 111, data[11] is replaced. The change is made in
    // the caller's buffer, so the byte keeps its answer if the write fails and it is sent again.
    if (s->patchAt != 0 && s->patchAt >= s->streamPos && s->patchAt < s->streamPos + length) {
        data[s->patchAt - s->streamPos] = s->patchValue;
        s->patchAt = 0;
    }
    return WritePrinterLocked(s->Platform(), w->pLock.value, w->hPrinter.value, data, length, written) != 0;
}

// The packet stream of one send: headers and control records are consumed, data goes to the
// printer. Returns false when a printer write failed; *consumed = input bytes used.
bool SendPackets(JcWriterSession* s, std::uint8_t* data, std::uint32_t length, std::uint32_t* consumed)
{
    JCOutputWriter* w = s->Writer();
    std::uint32_t pos = 0;
    while (pos < length) {
        if (w->nPacketLeft > 0 && s->partialFill == 0) {
            const std::uint32_t m = std::min(w->nPacketLeft, length - pos);
            // Starts at the full amount, so a dropped run counts as consumed although nothing is
            // written.
            std::uint32_t wrote = m;
            const bool ok = s->skippingRun || WritePacketData(s, data + pos, m, &wrote);
            // After a failed write the bytes that did go out still count, which lets the caller
            // resume at the first unsent one.
            if (!ok) wrote = std::min(wrote, m);
            w->nPacketLeft -= wrote;
            pos += wrote;
            s->streamPos += wrote;
            if (!ok) {
                *consumed = pos;
                return false;
            }
            continue;
        }
        // A packet header (2 bytes) or a control record (4 bytes, beginning 00 00), possibly
        // split between sends.
        auto take = [&](std::uint32_t upTo) {
            // Bytes collected by an earlier send stay in partial. If three of four had arrived,
            // take(2) succeeds at once and take(4) fetches just the last.
            while (s->partialFill < upTo && pos < length) {
                s->partial[s->partialFill++] = data[pos++];
                ++s->streamPos;
            }
            return s->partialFill >= upTo;
        };
        if (!take(2)) break;
        if (s->partial[0] == 0 && s->partial[1] == 0) {
            if (!take(4)) break;
            // The low byte comes first: 00 00 0D 00 is type 13.
            const std::uint16_t type = static_cast<std::uint16_t>(s->partial[2] | s->partial[3] << 8);
            const std::uint64_t recordStart = s->streamPos - 4;
            s->partialFill = 0;
            // Any type of control record ends the run, and a query record that does so is not
            // itself asked.
            if (s->skippingRun) {   // the control record that ends a dropped run
                s->skippingRun = false;
                continue;
            }
            if (type == kRecordJobQuery) {
                std::uint8_t answer = 0;
                // A result of 0, from a failed query or a value that is not positive, drops the
                // data up to the next control record.
                if (OutputWriterQueryJob(s, &answer) == 0) {
                    s->skippingRun = true;
                } else if (w->dwFlags & kWriterAnswerQuery) {
                    // For a record at 100, its four bytes end at 103, the packet header takes 104
                    // and 105, and data starts at 106, so the sixth byte is at 111.
                    s->patchAt = recordStart + 11;   // the sixth data byte of the packet behind it
                    s->patchValue = answer;
                }
            }
            continue;
        }
        // The top bit is not part of the length: 05 80 means 5 data bytes. A length of 0 leads
        // straight on to the next header.
        w->nPacketLeft = static_cast<std::uint32_t>((s->partial[0] | s->partial[1] << 8) & 0x7FFF);
        s->partialFill = 0;
    }
    *consumed = pos;
    return true;
}

}  // namespace

std::int32_t WritePrinterLocked(WriterPlatform* platform, void* lock, void* printer, const std::uint8_t* data,
                                std::uint32_t length, std::uint32_t* written)
{
    std::uint32_t done = 0;
    while (done < length) {
        std::uint32_t n = 0;
        // A write that reports success but moves no bytes counts as a failure; otherwise the loop
        // would not end.
        if (!platform->WritePrinter(lock, printer, data + done, length - done, &n) || n == 0) {
            *written = done + std::min(n, length - done);
            return 0;
        }
        done += std::min(n, length - done);
    }
    *written = done;
    return 1;
}

std::int32_t OutputWriterSend(JcWriterSession* s, std::uint8_t* data, std::uint32_t length, std::uint32_t* written)
{
    std::uint32_t dummy = 0;
    if (written == nullptr) written = &dummy;
    *written = 0;
    if (s == nullptr || s->Writer() == nullptr || (data == nullptr && length > 0)) return 0;
    JCOutputWriter* w = s->Writer();
    // A sink replaces every other destination, whatever the flags say, but only when both the
    // function and its user value are set.
    if (w->pfnSink.value != nullptr && w->pSinkUser.value != 0) {
        std::uint32_t n = 0;
        const std::int32_t r = w->pfnSink.value(w->pSinkUser.value, data, length, &n);
        *written = std::min(n, length);
        return r != 0 ? 1 : 0;
    }
    // Spilling comes before SendPackets, so the file receives headers and control records too. A
    // failed spill does not stop printing; it turns the result into 0.
    std::int32_t spilled = 1;
    if ((w->dwFlags & kWriterPacketsAndSpill) && w->bSpill.value != 0) {
        std::uint32_t n = 0;
        spilled = OutputWriterSpill(s, data, length, &n);
    }
    if (!(w->dwFlags & kWriterToPrinter)) {
        *written = length;
        return spilled;
    }
    if (!(w->dwFlags & (kWriterPacketsAndSpill | kWriterPackets))) {
        const std::int32_t r = WritePrinterLocked(s->Platform(), w->pLock.value, w->hPrinter.value, data, length, written);
        return r != 0 && spilled != 0 ? 1 : 0;
    }
    const bool ok = SendPackets(s, data, length, written);
    return ok && spilled != 0 ? 1 : 0;
}

std::int32_t OutputWriterFlush(JcWriterSession* s)
{
    if (s == nullptr || s->Writer() == nullptr) return 0;
    JCOutputWriter* w = s->Writer();
    std::uint8_t* buffer = w->pBuffer.value;
    if (buffer == nullptr || !(w->dwFlags & kWriterHasData)) return 0;
    std::uint32_t pos = 0;
    while (w->nPending > 0) {
        std::uint32_t sent = 0;
        const std::int32_t r = OutputWriterSend(s, buffer + pos, w->nPending, &sent);
        sent = std::min(sent, w->nPending);
        w->nPending -= sent;
        pos += sent;
        // Success with nothing sent is treated as a failure too, so the loop cannot spin.
        if (r == 0 || sent == 0) {
            // Nothing is lost: the unsent bytes move to the buffer's start and stay counted.
            if (w->nPending > 0 && pos > 0) std::memmove(buffer, buffer + pos, w->nPending);
            // With this flag off, later flushes return 0 at once until it is set again, even
            // though nPending still counts the kept bytes.
            w->dwFlags &= ~kWriterHasData;
            s->Latch();
            return 0;
        }
    }
    return 1;
}

std::uint32_t OutputWriterSetFlags(JcWriterSession* s, std::uint32_t bits, std::int32_t set)
{
    if (s == nullptr || s->Writer() == nullptr) return 0;
    JCOutputWriter* w = s->Writer();
    // Taken before the flush, because a failing flush clears kWriterHasData itself.
    const std::uint32_t before = w->dwFlags;
    // Bytes already pending must go out under the old flags, since the flags choose their
    // destination.
    OutputWriterFlush(s);   // a failure is latched in the session
    if (set != 0) w->dwFlags |= bits;
    else w->dwFlags &= ~bits;
    return before;
}

std::int32_t OutputWriterQueryJob(JcWriterSession* s, std::uint8_t* answer)
{
    if (s == nullptr || s->Writer() == nullptr || answer == nullptr) return 0;
    const JCOutputWriter& w = *s->Writer();
    if (w.hPrinter.value == nullptr) return 0;
    std::uint32_t printed = 0, total = 0;
    if (!s->Platform()->JobPages(w.pLock.value, w.hPrinter.value, w.dwJobId, &printed, &total)) return 0;
    const std::uint32_t pages = printed + total;
    // Pairing pages overrides the configured divisor.
    const std::uint32_t divisor = w.bPairPages ? 2 : w.nDivisor;
    std::optional<std::int64_t> base;
    std::int64_t b = 0;
    // The job's own page count is used only above the limit and when no fixed count is asked for.
    // Otherwise the fixed count applies, and -1 there means there is none.
    if (pages > w.nCountLimit && w.bFixedCount == 0) {
        base = QueryBase(w, pages, divisor);
        if (!base) return 0;
        b = *base + w.nAddend;
    } else {
        if (w.nFixedCount == -1) return 0;
        base = QueryBase(w, static_cast<std::uint32_t>(w.nFixedCount), divisor);
        if (!base) return 0;
        b = *base + w.nAddend + w.nFixedAddend;
    }
    // With factor 1, a base of 5, no addends and 2 sheets done, v is 5 - 2 - 1 = 2. Values above
    // 255 are capped to fit the one-byte answer.
    const std::int64_t v = static_cast<std::int64_t>(w.nFactor) * b - w.nSheetsDone - 1;
    if (v <= 0) return 0;
    *answer = static_cast<std::uint8_t>(std::min<std::int64_t>(v, 255));
    return 1;
}

std::u16string SpillFilePath(const std::u16string& first, std::uint32_t count)
{
    std::size_t nameStart = first.size();
    while (nameStart > 0 && first[nameStart - 1] != u'\\' && first[nameStart - 1] != u'/' && first[nameStart - 1] != u':')
        --nameStart;
    // A dot counts only inside the file name: "C:\a.b\job" with count 1 gives "C:\a.b\job1.tmp",
    // and "C:\t\job.spl" with count 2 gives "C:\t\job2.tmp".
    const std::size_t dot = first.rfind(u'.');
    std::u16string path = dot != std::u16string::npos && dot >= nameStart ? first.substr(0, dot) : first;
    for (char c : std::to_string(count)) path.push_back(static_cast<char16_t>(c));
    path += u".tmp";
    if (path.size() >= kSpillPathChars) return {};
    return path;
}

std::int32_t OutputWriterSpill(JcWriterSession* s, const std::uint8_t* data, std::uint32_t length,
                               std::uint32_t* written)
{
    std::uint32_t dummy = 0;
    if (written == nullptr) written = &dummy;
    *written = 0;
    if (s == nullptr || s->Writer() == nullptr) return 0;
    JCOutputWriter* w = s->Writer();
    WriterPlatform* p = s->Platform();
    // The sum is taken in 64 bits so it cannot wrap. The file is changed before the write, so a
    // block is not split: with a limit of 1000 and 900 bytes used, 100 more go to the next file.
    if (static_cast<std::uint64_t>(w->nSpillBytes) + length >= s->spillLimit) {
        // Each name is made from the first path, so the numbers do not pile up.
        const std::u16string next = SpillFilePath(SpillPathOf(*w), w->nSpillCount + 1);
        if (next.empty() || w->hSpillFile.value == nullptr) return 0;
        ++w->nSpillCount;
        std::uint8_t header[kSpillHeaderSize];
        // The old header is read back so that only its next-path field changes; that field links
        // the files into a chain.
        if (!p->ReadStart(w->hSpillFile.value, header, kSpillHeaderSize)) return 0;
        std::memset(header + kSpillNextPath, 0, kSpillHeaderSize - kSpillNextPath);
        for (std::size_t i = 0; i < next.size(); ++i) {
            header[kSpillNextPath + 2 * i] = static_cast<std::uint8_t>(next[i] & 0xFF);
            header[kSpillNextPath + 2 * i + 1] = static_cast<std::uint8_t>(next[i] >> 8);
        }
        if (!p->WriteStart(w->hSpillFile.value, header, kSpillHeaderSize)) return 0;
        if (w->nSpillCount > 1) p->CloseFile(w->hSpillFile.value);   // the caller's own first file stays open
        w->hSpillFile.value = p->CreateSpillFile(next);
        if (w->hSpillFile.value == nullptr) return 0;
        w->nSpillBytes = 0;
        // The new file starts with the same header but an empty next path, which marks it as the
        // last until another file follows.
        std::memset(header + kSpillNextPath, 0, kSpillHeaderSize - kSpillNextPath);
        if (!p->Write(w->hSpillFile.value, header, kSpillHeaderSize)) return 0;
    }
    if (w->hSpillFile.value == nullptr) return 0;
    if (!p->Write(w->hSpillFile.value, data, length)) return 0;
    w->nSpillBytes += length;
    *written = length;
    return 1;
}

}  // namespace kv::jobcontrol
