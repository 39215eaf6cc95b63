/*
 * Turns a parsed print-mode record into three raw print jobs: a nozzle check, a gap pattern and a
 * paper-feed pattern. ReadPatternHead fills the PatternHead from which the geometry functions and
 * the job builders work. A builder appends the job header to a byte buffer, sends its passes
 * through a PageWriter whose output callback appends to that same buffer, then adds the trailer,
 * so the order of calls is the order of the bytes. A failed pass makes the builder return an empty
 * buffer instead of a partial job.
 */
#include "station/sdk/patterns/pattern_jobs.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "driver/gd/raster/command_writer.h"
#include "driver/gd/raster/mode_record.h"

namespace kv::patterns {

namespace {

using kv::raster::CbMemory;
using kv::raster::IracCommandWriter;
using kv::raster::IracModeRecord;
using kv::raster::IracRasterHeader;

// The callbacks the pass layout's parsers and command writer call: the heap, and the job's bytes.
void* Allocate(std::uint32_t bytes) { return std::malloc(bytes); }
void* Reallocate(void* block, std::uint32_t bytes) { return std::realloc(block, bytes); }
int Free(void* block)
{
    std::free(block);
    return 1;
}
void* Copy(void* to, const void* from, int length) { return std::memcpy(to, from, static_cast<std::size_t>(length)); }
void* Move(void* to, const void* from, std::uint32_t length) { return std::memmove(to, from, length); }
void* Fill(void* to, int value, std::uint32_t length) { return std::memset(to, value, length); }
// Returns the full length for an all-zero run; the bytes 0, 0, 5 give 2.
int LeadingZeros(const std::uint8_t* bytes, int length)
{
    int n = 0;
    while (n < length && bytes[n] == 0) ++n;
    return n;
}
// On an all-zero line this and LeadingZeros both return the length, so their sum can exceed the
// line.
int TrailingZeros(const std::uint8_t* bytes, int length)
{
    int n = 0;
    while (n < length && bytes[length - 1 - n] == 0) ++n;
    return n;
}
// The user pointer is the buffer given to Callbacks and is used without a null test, so a writer
// that produces output needs a real one.
int Output(void* user, const std::uint8_t* bytes, int length, int)
{
    Bytes* out = static_cast<Bytes*>(user);
    out->insert(out->end(), bytes, bytes + length);
    return 1;
}

// Only the address of the buffer is kept, so the buffer must outlive whatever uses these
// callbacks. A null buffer suits parsing, where nothing is output.
IracCallbacks Callbacks(Bytes* out)
{
    IracCallbacks cb{};
    cb.allocate = Allocate;
    cb.reallocate = Reallocate;
    cb.free = Free;
    cb.copy = Copy;
    cb.move = Move;
    cb.fill = Fill;
    cb.leadingZeros = LeadingZeros;
    cb.trailingZeros = TrailingZeros;
    cb.output = Output;
    cb.outputUser = out;
    return cb;
}

// The variant of the records band output prints the KV470's jobs with.
constexpr int kJobVariant = 3;

void Put(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
// Takes an explicit length because the text may contain zero bytes.
void Put(Bytes& out, const char* text, std::size_t n) { out.insert(out.end(), text, text + n); }

// The two bytes after the command letter are a length, low byte first: 8 covers the zero byte and
// the seven characters of the name.
void EnterRemote(Bytes& out) { Put(out, {0x1B, '(', 'R', 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'}); }
void LeaveRemote(Bytes& out) { Put(out, {0x1B, 0x00, 0x00, 0x00}); }

// The job header as band output writes it for the KV470: the exit from packet mode, a reset, the
// remote-mode block (job start, paper), a reset, graphics mode, direction, ink, dot size and unit.
void JobHeader(Bytes& out, const PatternHead& head, bool unidirectional)
{
    // The literal starts with zero bytes, so its length cannot be measured as a C string: 5
    // control bytes, 12 for the first text line and 10 for the second make 27. The \x01 escape
    // ends at '@' because that is not a hex digit.
    Put(out, "\x00\x00\x00\x1B\x01@QTL 1284.4\n@QTL     \n", 27);
    Put(out, {0x1B, '@'});
    EnterRemote(out);
    Put(out, {'J', 'S', 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    Put(out, {'L', 'B', 0x03, 0x00, 0x00, 0x01, 0x00});
    LeaveRemote(out);
    Put(out, {0x1B, '@'});
    Put(out, {0x1B, '(', 'G', 0x01, 0x00, 0x01});
    Put(out, {0x1B, 'U', static_cast<std::uint8_t>(unidirectional ? 1 : 0)});
    Put(out, {0x1B, '(', 'i', 0x01, 0x00, 0x00});
    Put(out, {0x1B, '(', 'e', 0x02, 0x00, 0x00, head.dotSizeCode});
    // The unit is sent in 1/3600 inch: a vertical resolution of 720 gives 5, and 360 gives 10.
    // ReadPatternHead has already refused a resolution of zero or less, which keeps this division
    // valid.
    Put(out, {0x1B, '(', 'U', 0x01, 0x00, static_cast<std::uint8_t>(3600 / head.verticalResolution)});
}

// The page trailer (a form feed) and the job trailer: a reset, the remote-mode block that ends
// the job, a reset.
void JobTrailer(Bytes& out)
{
    Put(out, {0x0C});
    Put(out, {0x1B, '@'});
    EnterRemote(out);
    Put(out, {'L', 'D', 0x00, 0x00});
    Put(out, {'J', 'E', 0x01, 0x00, 0x00});
    LeaveRemote(out);
    Put(out, {0x1B, '@'});
}

// One raster line of 2-bit dots from column `origin`, `dots` wide.
class DotLine {
public:
    // Four dots share a byte and the size rounds up, so 5 dots take 10 bits and 2 bytes. The line
    // starts blank.
    DotLine(std::int32_t origin, std::int32_t dots) : origin_(origin), bytes_((dots * 2 + 7) / 8, 0) {}
    // Columns are page columns, made relative to the origin here. The leftmost dot of a byte sits
    // in its top two bits: relative column 5 lands in byte 1 with a shift of 4, so value 3 sets
    // 0x30. Values are merged with OR, so a dot set twice keeps the bits of both, and a value
    // above 3 would spill into its neighbour.
    void Set(std::int32_t column, std::uint8_t value = 3)
    {
        const std::int32_t x = column - origin_;
        // Dots outside the line are dropped silently. The negative test has to stand by itself,
        // because -1 / 4 truncates to 0 and would pass as byte 0.
        if (x < 0 || x / 4 >= static_cast<std::int32_t>(bytes_.size())) return;
        bytes_[x / 4] |= static_cast<std::uint8_t>(value << (6 - 2 * (x % 4)));
    }
    // The end column is exclusive.
    void Span(std::int32_t first, std::int32_t end)
    {
        for (std::int32_t x = first; x < end; ++x) Set(x);
    }
    std::int32_t Origin() const { return origin_; }
    const Bytes& bytes() const { return bytes_; }

private:
    std::int32_t origin_;
    Bytes bytes_;
};

// One colour's part of a pass: its lines from nozzle 0 on (line k is nozzle k's), at a column.
struct PassPart {
    std::uint8_t colour = 0;
    std::int32_t origin = 0;
    // The lines of a part must have equal length, because Pass takes the width in the raster
    // header from the first one.
    std::vector<Bytes> lines;
};

// The page's raster commands through the pass layout's command writer: the page set-up, then each
// pass with its feed, its colours' positions and raster headers, and its end.
class PageWriter {
public:
    // The members are wired together by address: memory_ points at callbacks_, and the writer is
    // created with memory_ and options_. A copied PageWriter would still have its memory_ pointing
    // into the original, so keep it in place. The caller's buffer must outlive it.
    explicit PageWriter(const PatternHead& head, Bytes& out)
        : callbacks_(Callbacks(&out))
    {
        memory_.callbacks = &callbacks_;
        options_.dotSizeCode = head.dotSizeCode;
        options_.modeCode = head.modeCode;
        options_.runParameter = head.runParameter;
        options_.baseUnit = head.baseUnit;
        options_.columnResolution = head.columnResolution;
        options_.rowResolution = head.rowResolution;
        options_.bitsPerDot = head.bitsPerDot;
        ok_ = writer_.Create(&memory_, &options_, kLineBuffer) == 0;
        writer_.currentLine = head.startLine;
    }
    // The line is where nozzle 0 stands for this pass. The first call sets up the page at that
    // line, and later calls feed to it. Failure is sticky: once ok_ is false, further calls write
    // nothing and return false.
    bool Pass(std::int32_t line, const std::vector<PassPart>& parts)
    {
        if (!ok_) return false;
        if (first_) {
            ok_ = writer_.IracWritePageSetup(line, true) == 0;
            first_ = false;
        } else {
            ok_ = writer_.IracWriteFeed(line) == 0;
        }
        for (const PassPart& part : parts) {
            // Empty parts are skipped because the code below reads lines[0].
            if (!ok_ || part.lines.empty()) continue;
            IracRasterHeader h;
            h.colour = part.colour;
            h.bytesPerLine = static_cast<std::int32_t>(part.lines[0].size());
            h.lineCount = static_cast<std::int32_t>(part.lines.size());
            h.compress = 1;
            // An all-zero line of the part's width serves twice: it goes with the raster header,
            // and it is the yardstick for flagging blank lines below.
            const Bytes blank(part.lines[0].size(), 0);
            // The position goes out before the header, and the header is not attempted if the
            // position fails. The header announces lineCount lines, so exactly that many must
            // follow.
            ok_ = writer_.IracWriteHPosition(part.origin) == 0 && writer_.IracWriteRasterHeader(h, blank.data()) == 0;
            for (const Bytes& l : part.lines) {
                if (!ok_) break;
                ok_ = writer_.IracWriteRasterData(l.data(), l == blank) == 0;
            }
        }
        if (ok_) ok_ = writer_.WriteEndOfPass() == 0;
        return ok_;
    }
    bool Ok() const { return ok_; }

private:
    static constexpr std::int32_t kLineBuffer = 4096;
    IracCallbacks callbacks_;
    CbMemory memory_;
    kv::raster::IracRasterOptions options_;
    // Declared after the callbacks, memory and options it is created with, so it is destroyed
    // before them.
    IracCommandWriter writer_;
    bool ok_ = false;
    bool first_ = true;
};

// Gives the first row with this colour, or -1 if the head has none. GapAdjustJob then leaves the
// colour out, while PaperFeedJob gives up.
int RowOf(const PatternHead& head, std::uint8_t colour)
{
    for (std::size_t r = 0; r < head.rowColours.size(); ++r)
        if (head.rowColours[r] == colour) return static_cast<int>(r);
    return -1;
}

// The line a pass's nozzle 0 must stand on for row `row`'s nozzle 0 to print page line `line`.
std::int32_t HeadLineFor(const PatternHead& head, int row, std::int32_t line)
{
    return line + head.rowLineOffsets[static_cast<std::size_t>(row)];
}

std::int32_t NozzleBlockWidth() { return kNozzleSteps * kNozzleStepWidth + kNozzleBlockGap; }

std::int32_t GapSetWidth()
{
    // GapBarColumn uses the same width per block, so a change to the block spacing must be made in
    // both.
    return static_cast<std::int32_t>(kGapOffsets.size()) * (kGapBars * kGapBarPitch + kGapBlockGap) + kGapColourGap;
}

constexpr int kFeedBandNozzleShare = 2;   // a band prints with the upper half of the nozzles

}  // namespace

// Fills *head only when every check has passed, and *error only on failure. The directory is
// parsed first, into the same record object that the mode's own record then completes.
bool ReadPatternHead(const Bytes& directory, const Bytes& record, int modeKey, PatternHead* head, std::string* error)
{
    IracCallbacks callbacks = Callbacks(nullptr);
    CbMemory memory;
    memory.callbacks = &callbacks;
    IracModeRecord rec;
    kv::raster::IracModeDirectory info;
    // The directory is looked up by the low byte of the key, while the head keeps the whole key.
    int code = kv::raster::ParseDirectory(&memory, directory.data(), static_cast<std::int64_t>(directory.size()),
                                          modeKey & 0xFF, &rec, &info);
    if (code != 0) return *error = "the print-mode directory does not read (" + std::to_string(code) + ")", false;
    code = kv::raster::ParsePrintModeRecord(&memory, record.data(), static_cast<std::int64_t>(record.size()),
                                            kJobVariant, &rec);
    if (code != 0) return *error = "the print-mode record does not read (" + std::to_string(code) + ")", false;
    const auto& s = rec.summary;
    const auto& o = rec.raster;
    // The positive tests come first so that the remainder at the end never divides by zero.
    if (o.rowResolution <= 0 || o.baseUnit <= 0 || rec.verticalResolution <= 0 || s.nozzlesPerRow <= 0 ||
        rec.rowCount <= 0 || rec.verticalResolution % o.rowResolution != 0)
        return *error = "the print-mode record has no usable head", false;
    PatternHead h;
    h.modeKey = modeKey;
    h.horizontalResolution = rec.horizontalResolution;
    h.verticalResolution = rec.verticalResolution;
    h.nozzles = s.nozzlesPerRow;
    // The distance in page lines between neighbouring nozzles of a row: 720 over 180 gives 4. The
    // remainder test above makes this exact.
    h.pitchLines = rec.verticalResolution / o.rowResolution;
    h.startLine = s.variantOffset;
    // The two lists run in parallel: index r means the same row in both.
    for (int r = 0; r < rec.rowCount; ++r) {
        h.rowColours.push_back(s.rowColourCodes.data()[r]);
        h.rowLineOffsets.push_back(s.rowLineOffsets.data()[r]);
    }
    h.modeCode = o.modeCode;
    h.dotSizeCode = o.dotSizeCode;
    h.bitsPerDot = o.bitsPerDot;
    h.runParameter = o.runParameter;
    h.baseUnit = o.baseUnit;
    h.rowResolution = o.rowResolution;
    h.columnResolution = o.columnResolution;
    if (o.columnResolution <= 0 || o.baseUnit % o.columnResolution != 0 || o.baseUnit % o.rowResolution != 0)
        return *error = "the print-mode record's raster units do not divide its base unit", false;
    *head = h;
    return true;
}

// Dashes form a staircase that steps right with each nozzle and starts again at the left after
// kNozzleSteps nozzles. Each row gets its own block to the right of the previous one.
Dash NozzleCheckDash(const PatternHead& head, int row, int nozzle)
{
    Dash d;
    // A positive row offset moves the dash up the page. NozzleCheckJob uses only the columns from
    // here; the line holds because its single pass stands at kPatternTop, so the two must change
    // together.
    d.line = kPatternTop + nozzle * head.pitchLines - head.rowLineOffsets[static_cast<std::size_t>(row)];
    d.firstColumn = kPatternLeft + row * NozzleBlockWidth() + (nozzle % kNozzleSteps) * kNozzleStepWidth;
    d.endColumn = d.firstColumn + kNozzleDash;
    return d;
}

// Upper bars stand at their nominal columns, and lower bars are shifted by their block's entry in
// kGapOffsets. The block index must therefore stay within that table.
std::int32_t GapBarColumn(int set, int block, int bar, bool lower)
{
    const std::int32_t blockLeft =
        kPatternLeft + set * GapSetWidth() + block * (kGapBars * kGapBarPitch + kGapBlockGap);
    return blockLeft + bar * kGapBarPitch + (lower ? kGapOffsets[static_cast<std::size_t>(block)] : 0);
}

std::int32_t GapHalfLines(const PatternHead& head) { return head.nozzles * head.pitchLines; }

FeedBand FeedBlockBand(const PatternHead& head, int block, int band)
{
    FeedBand b;
    b.nozzles = head.nozzles / kFeedBandNozzleShare;
    const std::int32_t height = b.nozzles * head.pitchLines;
    const std::int32_t top = kPatternTop + block * (2 * height + kFeedBlockGap);
    // With a correction of 0 the second band starts one full height below the first; a negative
    // value pulls it closer and a positive one pushes it away. For 180 nozzles at a pitch of 4, a
    // band has 90 nozzles and is 360 lines high, so a correction of 2 starts it 362 lines below
    // the block's top.
    b.firstLine = top + (band == 0 ? 0 : height + kFeedCorrections[static_cast<std::size_t>(block)]);
    return b;
}

Bytes NozzleCheckJob(const PatternHead& head)
{
    Bytes out;
    JobHeader(out, head, true);
    PageWriter page(head, out);
    // One pass, its nozzle 0 on page line kPatternTop (the rows that sit higher print above it).
    std::vector<PassPart> parts;
    for (std::size_t r = 0; r < head.rowColours.size(); ++r) {
        PassPart part;
        part.colour = head.rowColours[r];
        // Nozzle 0 is on the leftmost step, so its column is the left edge for the whole row.
        part.origin = NozzleCheckDash(head, static_cast<int>(r), 0).firstColumn;
        for (int n = 0; n < head.nozzles; ++n) {
            DotLine line(part.origin, kNozzleSteps * kNozzleStepWidth);
            const Dash d = NozzleCheckDash(head, static_cast<int>(r), n);
            line.Span(d.firstColumn, d.endColumn);
            part.lines.push_back(line.bytes());
        }
        parts.push_back(std::move(part));
    }
    // Returning an empty buffer drops the header already written, which lets the caller tell a
    // failed job from a finished one.
    if (!page.Pass(kPatternTop, parts)) return {};
    JobTrailer(out);
    return out;
}

Bytes GapAdjustJob(const PatternHead& head)
{
    Bytes out;
    JobHeader(out, head, false);
    PageWriter page(head, out);
    const std::int32_t half = GapHalfLines(head);
    // Each half is printed in pitchLines passes, one line apart, so the bars are solid.
    for (int lower = 0; lower < 2; ++lower) {
        for (int s = 0; s < head.pitchLines; ++s) {
            std::vector<PassPart> parts;
            for (std::size_t set = 0; set < kGapColours.size(); ++set) {
                // A colour the head lacks leaves its place blank; the other sets keep their
                // columns because those depend on the set index.
                if (RowOf(head, kGapColours[set]) < 0) continue;
                PassPart part;
                part.colour = kGapColours[set];
                // Starting 8 columns left of the first bar leaves room for a negative offset in
                // the lower half. A bar shifted further left than that would be clipped by
                // DotLine.
                part.origin = GapBarColumn(static_cast<int>(set), 0, 0, false) - 8;
                DotLine line(part.origin, GapSetWidth());
                for (std::size_t block = 0; block < kGapOffsets.size(); ++block)
                    for (int bar = 0; bar < kGapBars; ++bar) {
                        const std::int32_t x = GapBarColumn(static_cast<int>(set), static_cast<int>(block), bar, lower != 0);
                        line.Span(x, x + kGapBarWidth);
                    }
                // The bars are vertical, so every nozzle prints the same line.
                part.lines.assign(static_cast<std::size_t>(head.nozzles), line.bytes());
                parts.push_back(std::move(part));
            }
            // Row offsets are not corrected here. They move a colour's upper and lower halves by
            // the same amount, so the two still meet.
            if (!page.Pass(kPatternTop + lower * half + s, parts)) return {};
        }
    }
    JobTrailer(out);
    return out;
}

Bytes PaperFeedJob(const PatternHead& head)
{
    Bytes out;
    const int row = RowOf(head, kFeedColour);
    // Checked before the header is written, so a head without this colour yields an empty job.
    if (row < 0) return out;
    JobHeader(out, head, true);
    PageWriter page(head, out);
    for (std::size_t block = 0; block < kFeedCorrections.size(); ++block) {
        for (int band = 0; band < 2; ++band) {
            // Both bands use the same nozzles, so the feed between them is the band height plus
            // the block's correction.
            const FeedBand b = FeedBlockBand(head, static_cast<int>(block), band);
            PassPart part;
            part.colour = kFeedColour;
            part.origin = kPatternLeft;
            DotLine line(part.origin, kFeedBandWidth);
            line.Span(kPatternLeft, kPatternLeft + kFeedBandWidth);
            part.lines.assign(static_cast<std::size_t>(b.nozzles), line.bytes());
            // HeadLineFor cancels the row's offset, so the band starts on the page line
            // FeedBlockBand chose. Each band is a single pass, which leaves its lines pitchLines
            // apart.
            if (!page.Pass(HeadLineFor(head, row, b.firstLine), {part})) return {};
        }
    }
    JobTrailer(out);
    return out;
}

}  // namespace kv::patterns
