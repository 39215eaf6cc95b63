/*
 * Builds the printer commands around the raster data: job header, remote block, page trailer and
 * job trailer. The mode's flag words and the job block's flags choose the commands, which are
 * assembled in the shared commandArea_ and written to the output buffer one by one. Remote
 * commands belong between EnterRemote and LeaveRemote; WriteJobHeader gets there through
 * WriteRemoteBlock, which calls WriteJobTexts. FlushAndMark calls set off the sections in the
 * output.
 */
#include "driver/gd/bandout/command_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace kv::bandout {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFf = 0x0C;

std::uint8_t Lo(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
// With Lo this gives the low 16 bits, low byte first where the two are sent in that order; 32-bit
// values repeat the pair on the value shifted by 16.
std::uint8_t Hi(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }

}  // namespace

CCommandWriter::CCommandWriter(const PRTSTRUCT& jobBlock, const ModeState& modeState, const MediaOption& mediaOption,
                               COutputBuffer& outputBuffer, BandPlatform& platform)
    : jobBlock_(jobBlock), mode_(modeState), mediaOption_(mediaOption), out_(outputBuffer), platform_(platform)
{
}

void CCommandWriter::Log(const std::string& text) { platform_.Log(text); }

// The factor from image dots to command units, in tenths, so callers multiply and then divide by
// 10. A printResolutionY of 720 with 360 image dots gives 20, or 2.0. The 540 case counts in units
// of 5760 and rounds up: 57600 / 720 gives 80. A zero image resolution gives 0 instead of a
// division by zero.
int CCommandWriter::HorizontalScale() const
{
    const int res = jobBlock_.printResolutionY & 0xFFFF;
    const int h = jobBlock_.imageResolutionX;
    if (h == 0) return 0;
    if (jobBlock_.printResolutionY == 540) return (h + 57599) / h;
    return 10 * res / h;
}

int CCommandWriter::VerticalScale() const
{
    const int res = jobBlock_.printResolutionY & 0xFFFF;
    const int v = jobBlock_.imageResolutionY;
    if (v == 0) return 0;
    if (jobBlock_.printResolutionY == 540) return (v + 57599) / v;
    return 10 * res / v;
}

void CCommandWriter::Put(std::initializer_list<std::uint8_t> bytes)
{
    std::size_t n = 0;
    for (std::uint8_t b : bytes) commandArea_[n++] = b;
    out_.Write(commandArea_, static_cast<int>(n));
}

// Two letters, the parameter length with its low byte first, then the parameter: LB with three
// bytes goes out as L, B, 3, 0 and those three. An empty list gives a length of 0.
void CCommandWriter::Remote(const char* letters, std::initializer_list<std::uint8_t> parameter)
{
    std::size_t n = 0;
    commandArea_[n++] = static_cast<std::uint8_t>(letters[0]);
    commandArea_[n++] = static_cast<std::uint8_t>(letters[1]);
    commandArea_[n++] = Lo(static_cast<int>(parameter.size()));
    commandArea_[n++] = Hi(static_cast<int>(parameter.size()));
    for (std::uint8_t b : parameter) commandArea_[n++] = b;
    out_.Write(commandArea_, static_cast<int>(n));
}

// A remote command whose parameter is lead bytes, a text (zero bytes for a null pointer) and
// trail zero bytes. Texts that would not fit the command area, and lengths below 0, are left out
// and logged.
void CCommandWriter::RemoteText(const char* letters, const std::uint8_t* lead, int leadLength, const char* text,
                                int textLength, int trail, int textRoom)
{
    if (textLength < 0) {
        Log(std::string("band output: ") + letters + " left out: text length " + std::to_string(textLength));
        return;
    }
    // Each caller's room is the command area less the 4 header bytes, its lead and its trail: 8
    // less for JS (4 + 3 + 1), 7 for JU and 10 for JH. A change to a lead or trail must change the
    // room too, or the copies below can run past the area.
    if (textLength > textRoom) {
        Log(std::string("band output: ") + letters + " left out: a text of " + std::to_string(textLength) +
            " bytes does not fit the command (at most " + std::to_string(textRoom) + ")");
        return;
    }
    // A JS text of 5 bytes gives 3 + 5 + 1 = 9, and 13 bytes go out with the header.
    const int parameter = leadLength + textLength + trail;
    std::size_t n = 0;
    commandArea_[n++] = static_cast<std::uint8_t>(letters[0]);
    commandArea_[n++] = static_cast<std::uint8_t>(letters[1]);
    commandArea_[n++] = Lo(parameter);
    commandArea_[n++] = Hi(parameter);
    std::memcpy(commandArea_ + n, lead, static_cast<std::size_t>(leadLength));
    n += static_cast<std::size_t>(leadLength);
    // A null text still fills its stated length, so the bytes sent agree with the length in the
    // header.
    if (text) std::memcpy(commandArea_ + n, text, static_cast<std::size_t>(textLength));
    else std::memset(commandArea_ + n, 0, static_cast<std::size_t>(textLength));
    n += static_cast<std::size_t>(textLength);
    std::memset(commandArea_ + n, 0, static_cast<std::size_t>(trail));
    n += static_cast<std::size_t>(trail);
    out_.Write(commandArea_, static_cast<int>(n));
}

void CCommandWriter::EnterRemote()
{
    // The length 8 covers the zero byte and the seven characters of REMOTE1.
    Put({kEsc, '(', 'R', 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'});
}

void CCommandWriter::LeaveRemote() { Put({kEsc, 0x00, 0x00, 0x00}); }

void CCommandWriter::WriteJobHeader()
{
    const std::uint16_t A = mode_.commandFlagsA, B = mode_.commandFlagsB;
    const std::uint32_t C = mode_.commandFlagsC;
    const std::uint32_t f1 = jobBlock_.firstFlags;
    // Modes with flag 0x80 get neither header mark: the start is skipped here and the end by the
    // early return at the bottom.
    if (!(A & 0x80)) out_.FlushAndMark(kMarkJobHeaderStart);
    if (B & 0x4) {
        static const char kExit[] = "\x00\x00\x00\x1B\x01@QTL 1284.4\n@QTL     \n";
        // The length is given outright because the text starts with zero bytes, at which a C
        // string length would stop.
        out_.Write(reinterpret_cast<const std::uint8_t*>(kExit), 27);
    }
    Put({kEsc, '@'});
    if (!(A & 0x400)) WriteRemoteBlock();
    // ESC @ resets the printer, so the settings below have to come after this second reset, not
    // before the remote block.
    Put({kEsc, '@'});
    Put({kEsc, '(', 'G', 0x01, 0x00, 0x01});
    {
        const PRTMediaOpt& mo = mediaOption_.block;
        std::uint8_t n;
        // The media option can only force a 1 here. Without it, bit 2 of the first flag word
        // decides: set gives 0, clear gives 1.
        if (!(A & 0x8000) && mediaOption_.present && mo.version >= 2 && (mo.flags & 0x80) && mo.item7 != 0) n = 1;
        else n = (f1 & 0x4) ? 0 : 1;
        Put({kEsc, 'U', n});
    }
    // Modes with flag 0x8000 skip this form and the dot size after it; they get a three-byte form
    // near the end, once none of the values it needs is 0xFFFF.
    if (!(A & 0x8000)) Put({kEsc, '(', 'i', 0x01, 0x00, static_cast<std::uint8_t>(mode_.inkFlag ? 1 : 0)});
    if (mode_.m11000 != 0xFFFF && !(A & 0x8000)) Put({kEsc, '(', 'e', 0x02, 0x00, 0x00, Lo(mode_.m11000)});
    const int res = jobBlock_.printResolutionY & 0xFFFF;
    if (!(A & 0x800)) {
        // The unit in 1/3600 inch: 720 gives 5, 360 gives 10, and a zero resolution gives 0.
        Put({kEsc, '(', 'U', 0x01, 0x00, static_cast<std::uint8_t>(res ? 3600 / res : 0)});
    } else {
        std::uint16_t g = static_cast<std::uint16_t>(jobBlock_.printResolutionX & 0xFFFF);
        // The long form sends a base and its divisors. With printResolutionX 1440 doubled to 2880
        // and 720 vertically, the base is 2880, the vertical divisor 4 and the horizontal one 1.
        // At 720 by 720 the base stays 1440 and both divisors are 2.
        if (mode_.m11022 == 1) g = static_cast<std::uint16_t>(g * 2);
        else if (mode_.m11026 != 0xFFFF && mode_.m11026 > 1) g = static_cast<std::uint16_t>(g * mode_.m11026);
        const int l = jobBlock_.printResolutionY == 540 ? 5760 : res;
        int m = 1440;
        if (g > 1440 || l > 1440) m = g > l ? g : l;
        const std::uint8_t pv = static_cast<std::uint8_t>(l ? m / l : 0);
        const std::uint8_t ph = static_cast<std::uint8_t>(g ? m / g : 0);
        Put({kEsc, '(', 'U', 0x05, 0x00, pv, pv, ph, Lo(m), Hi(m)});
    }
    if (A & 0x1000) {
        // The product is formed in 64 bits so that a long paper does not overflow before the
        // division by 10. A width of 5760 dots at scale 20 gives 11520, sent as 00 2D 00 00.
        const std::uint32_t w = static_cast<std::uint32_t>(static_cast<std::int64_t>(jobBlock_.paperWidth) * HorizontalScale() / 10);
        const std::uint32_t l = static_cast<std::uint32_t>(static_cast<std::int64_t>(jobBlock_.paperLength) * VerticalScale() / 10);
        Put({kEsc, '(', 'S', 0x08, 0x00, Lo(w), Hi(w), Lo(w >> 16), Hi(w >> 16), Lo(l), Hi(l), Lo(l >> 16), Hi(l >> 16)});
    }
    if (B & 0x2) Put({kEsc, '(', 's', 0x01, 0x00, 0x02});
    if (!(C & 0x20000) && mode_.m11017 < 0 && jobBlock_.colourMode == 0) Put({kEsc, 'r', 0x00});
    if ((A & 0x8000) && mode_.m11027[0] != 0xFFFF && mode_.m11027[1] != 0xFFFF && mode_.m11000 != 0xFFFF) {
        Put({kEsc, '(', 'i', 0x03, 0x00, Lo(mode_.m11027[0]), Lo(mode_.m11027[1]), 0x00});
        Put({kEsc, '(', 'e', 0x02, 0x00, 0x00, Lo(mode_.m11000)});
    }
    if (A & 0x80) {
        // The remaining 27 bytes are zero through the initialiser.
        std::uint8_t tail[28] = {kEsc};
        out_.Write(tail, 28);
        return;
    }
    out_.FlushAndMark(kMarkJobHeaderEnd);
}

// Must run in remote mode. No job identification sends empty texts, whereas a block of version 0
// sends nothing at all, which is why NormalizeJobIdent preserves that 0.
void CCommandWriter::WriteJobTexts()
{
    const std::uint16_t A = mode_.commandFlagsA;
    const std::uint32_t C = mode_.commandFlagsC;
    const PRTJobIdent* ji = jobBlock_.jobIdent;
    if (!ji) {
        Remote("JS", {0, 0, 0, 0});
        if (C & 0x2000) Remote("JH", {0, 0, 0, 0, 0, 0, 0, 0});
        Remote("JU", {0, 0, 0});
        return;
    }
    if (ji->version == 0) return;
    if (A & 0x4) {
        const LocalTime t = platform_.Now();
        // The year goes high byte first, unlike the command lengths: 2000 is sent as 07 D0.
        Remote("TI", {0x00, Hi(t.year), Lo(t.year), Lo(t.month), Lo(t.day), Lo(t.hour), Lo(t.minute), Lo(t.second)});
    }
    static const std::uint8_t kZeros[3] = {0, 0, 0};
    // A length of -2 leaves the text out silently; other negative lengths reach RemoteText, which
    // logs the omission.
    if (ji->documentLength != -2)
        RemoteText("JS", kZeros, 3, ji->documentText, ji->documentLength, 1, kCommandAreaSize - 8);
    if (C & 0x2000) {
        const int h72 = ji->host72;
        if (ji->hostData && ji->hostLength > 0 && ji->host68 >= 0) {
            const std::uint8_t lead[6] = {0x00, Lo(ji->host68), Lo(h72), Hi(h72), Lo(h72 >> 16), Hi(h72 >> 16)};
            RemoteText("JH", lead, 6, reinterpret_cast<const char*>(ji->hostData), ji->hostLength, 0,
                       kCommandAreaSize - 10);
        } else {
            // Without usable host data the command still carries host72, with zeros in place of
            // the data.
            Remote("JH", {0x00, 0x00, Lo(h72), Hi(h72), Lo(h72 >> 16), Hi(h72 >> 16), 0x00, 0x00});
        }
    }
    if (ji->userLength != -2) RemoteText("JU", kZeros, 3, ji->userText, ji->userLength, 0, kCommandAreaSize - 7);
    if (C & 0x40000) {
        const struct {
            const char* text;
            int length;
            std::uint8_t tag;
            int room;
        } fields[2] = {{ji->hostField1, ji->hostField1Length, 1, 40}, {ji->hostField2, ji->hostField2Length, 2, 10}};
        for (const auto& f : fields) {
            // A text too long for its field is skipped, not cut. Shorter ones are padded with
            // spaces to the fixed width: 3 characters in the second field give 7 spaces, a
            // parameter length of 12 and 16 bytes in total.
            if (!f.text || f.length < 1 || f.length > f.room) continue;
            std::size_t n = 0;
            commandArea_[n++] = 'H';
            commandArea_[n++] = 'D';
            commandArea_[n++] = Lo(f.room + 2);
            commandArea_[n++] = 0;
            commandArea_[n++] = 0;
            commandArea_[n++] = f.tag;
            std::memset(commandArea_ + n, ' ', static_cast<std::size_t>(f.room));
            std::memcpy(commandArea_ + n, f.text, static_cast<std::size_t>(f.length));
            n += static_cast<std::size_t>(f.room);
            out_.Write(commandArea_, static_cast<int>(n));
        }
    }
}

void CCommandWriter::WriteRemoteBlock()
{
    const std::uint16_t A = mode_.commandFlagsA, B = mode_.commandFlagsB;
    const std::uint32_t C = mode_.commandFlagsC;
    const std::uint32_t f2 = jobBlock_.secondFlags;
    EnterRemote();
    // Bit 23 of the second flag word suppresses the job texts here and the LD and JE commands in
    // WriteJobTrailer, so both ends of the job agree.
    if ((C & 0x4) && !(f2 & (1u << 23))) WriteJobTexts();
    {
        const PRTMediaOpt& mo = mediaOption_.block;
        const std::uint8_t v = mediaOption_.present && mo.version >= 3 && (mo.flags & (1u << 30))
                                   ? Lo(mo.mediaId)
                                   : Lo(mode_.m10002);
        Remote("LB", {0x00, 0x01, v});
    }
    if (A & 0x10) Remote("NS", {0x00, static_cast<std::uint8_t>(jobBlock_.mediaType == 2 ? 1 : 0)});
    // FP has two ways in: flag 0x1000 of the second word alone, or 0x20 together with 0x4000 of
    // the first. EX needs 0x20.
    if ((A & 0x20) || (B & 0x1000)) {
        if (A & 0x20) {
            const std::uint8_t c = (f2 & 1u) ? 1 : (f2 & (1u << 26)) ? 2 : 0;
            Remote("EX", {0, 0, 0, 0, 0x05, c});
        }
        if ((A & 0x4000) || (B & 0x1000)) {
            std::uint8_t hi = 0, lo = 0;
            // -1 means the mode gives no value; the job flags then choose between EC 00 and 00 00.
            // A mode value goes high byte first.
            if (mode_.v12210 != -1) {
                hi = Hi(mode_.v12210);
                lo = Lo(mode_.v12210);
            } else if (f2 & ((1u << 10) | (1u << 16))) {
                hi = 0xEC;
            }
            Remote("FP", {0x00, hi, lo});
        }
    }
    const PRTRemoteRecord* rec = jobBlock_.remoteRecord;
    // The caller's bytes go out unchanged while remote mode is still on, so they have to be
    // complete remote commands.
    if (rec && rec->data && rec->length > 0) out_.Write(rec->data, rec->length);
    LeaveRemote();
}

// Feeds by the mode's distance in line feeds of at most 255 units. For 600 it sets 255, sends two
// line feeds (510), then sets 90 for the last one. An exact multiple such as 510 needs no
// remainder step. The spacing is left at 60 afterwards, except after the plain two line feeds for
// a negative value.
void CCommandWriter::WriteFeedSequence()
{
    const int v = mode_.m12101;
    if (v < 0) {
        Put({kLf, kLf});
        return;
    }
    if (v <= 255) {
        Put({kEsc, '+', static_cast<std::uint8_t>(v), kLf});
    } else {
        Put({kEsc, '+', 0xFF});
        for (int i = 0; i < v / 255; ++i) Put({kLf});
        if (v % 255) Put({kEsc, '+', static_cast<std::uint8_t>(v % 255), kLf});
    }
    Put({kEsc, '+', 60});
}

// Feeds the whole pages that the lines sent have not covered. With 3 pages of 1000 units and 1200
// sent, (3000 - 1200) / 1000 gives one feed. With nothing sent the result equals the page count
// and the first feed is skipped, leaving two. A page length of 0 or less gives none.
void CCommandWriter::WriteFeedRun(int formFeed)
{
    const int L = VerticalScale() * jobBlock_.areaHeight / 10;
    const long long numerator = static_cast<long long>(pageCount_) * L - linesSent_;
    const int E = L > 0 && numerator > 0 ? static_cast<int>(numerator / L) : 0;
    for (int i = 0; i < E; ++i) {
        if (i == 0 && E == pageCount_) continue;
        Put({kLf});
        if (formFeed) Put({kFf});
    }
}

void CCommandWriter::WritePageTrailer(int formFeed)
{
    const std::uint16_t A = mode_.commandFlagsA;
    const std::uint32_t C = mode_.commandFlagsC;
    const std::uint32_t f2 = jobBlock_.secondFlags;
    const auto bit = [&](int b) { return (f2 >> b) & 1u; };
    const bool joined = bit(0);
    // Only two kinds of discarded page end here with a short trailer; any other falls through to
    // the normal one. The 0x8000 test comes first and so wins when both would match.
    if (discard_) {
        if (A & 0x8000) {
            out_.FlushAndMark(kMarkPageTrailerStart);
            if (A & 0x20) {
                Put({kEsc, '@'});
                EnterRemote();
                Remote("AC", {0x00, 0x41});
                LeaveRemote();
            }
            Put({kFf});
            out_.FlushAndMark(kMarkPageTrailerEnd);
            return;
        }
        if ((A & 0x20) && (A & 0x4000) && joined) {
            out_.FlushAndMark(kMarkPageTrailerStart);
            WriteFeedSequence();
            out_.FlushAndMark(kMarkPageTrailerEnd);
            return;
        }
    }
    out_.FlushAndMark(kMarkPageTrailerStart);
    if (A & 0x8000) {
        // A page without lines gets a line feed ahead of its form feed.
        if (jobBlock_.passValue == 7 && bit(9) && linesSent_ == 0) Put({kLf});
        if (formFeed) Put({kFf});
        if (joined && !bit(11) && bit(9) && padToPageLength_ == 0) WriteFeedRun(formFeed);
        out_.FlushAndMark(kMarkPageTrailerEnd);
        return;
    }
    // Pages that are not joined end with a plain form feed. Joined ones either feed by the mode's
    // distance (bit 11) or catch up on missing pages through WriteFeedRun, unless padding to the
    // page length is on.
    if (!joined) {
        if (bit(9) && linesSent_ == 0) Put({kLf});
        if (formFeed) Put({kFf});
    } else if ((A & 0x20) && (A & 0x4000)) {
        if (bit(11)) {
            WriteFeedSequence();
        } else {
            if (formFeed) Put({kFf});
            if (bit(9) && padToPageLength_ == 0) WriteFeedRun(formFeed);
            if (bit(5) && bit(19)) Put({kEsc, 0x19, 0x43});
        }
    } else if ((C & 0x4000) && formFeed) {
        Put({kFf});
    }
    if (bit(2) && jobBlock_.copies > 1) {
        Put({kEsc, '@'});
        EnterRemote();
        Remote("CE", {0x00});
        LeaveRemote();
        static const std::uint8_t kZeros[45] = {};
        out_.Write(kZeros, 45);
        EnterRemote();
        // The count sent is that of the further copies: 3 copies give 02 00.
        const int n = (jobBlock_.copies & 0xFFFF) - 1;
        Remote("CG", {0x00, Lo(n), Hi(n)});
        LeaveRemote();
        out_.Write(kZeros, 24);
    }
    out_.FlushAndMark(kMarkPageTrailerEnd);
}

// Remote mode is entered and left even when no command goes between, and the resets on both sides
// stay in place.
void CCommandWriter::WriteJobTrailer()
{
    const std::uint16_t B = mode_.commandFlagsB;
    out_.FlushAndMark(kMarkJobTrailerStart);
    Put({kEsc, '@'});
    EnterRemote();
    if ((B & 0x20) && !(jobBlock_.secondFlags & (1u << 23))) {
        Remote("LD", {});
        Remote("JE", {0x00});
    }
    LeaveRemote();
    Put({kEsc, '@'});
    if (B & 0x2000) Put({0, 0, 0});
    out_.FlushAndMark(kMarkJobTrailerEnd);
}

}  // namespace kv::bandout
