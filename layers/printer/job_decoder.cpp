/*
 * Turns the byte stream of a print job into a record of its settings and a sequence of decoded
 * pages. Feed accepts pieces cut anywhere: CommandLength finds where each command ends, Take acts
 * on it, and an unfinished tail waits for the next piece. Raster commands go through Raster to a
 * decoder owned by the current page, which EndPage measures and hands to the page callback. The
 * remote-mode flag changes how both CommandLength and Take read the bytes. The first error is
 * kept, and from then on Feed and Finish return false.
 */
#include "layers/printer/job_decoder.h"

#include <algorithm>
#include <cstring>

namespace kv470emu {

namespace {

constexpr uint8_t kEsc = 0x1B;
const char kExitText[] = "@QTL 1284.4\n@QTL     \n";   // after 1B 01
constexpr size_t kExitLength = 2 + 22;
const uint8_t kRemoteEnter[8] = {0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1'};

// Little-endian and signed, so FF FF FF FF reads as -1. The top byte is widened to unsigned first,
// because shifting it into the sign bit of an int could overflow.
int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// strchr also finds the string's terminator, so a zero byte has to be excluded separately.
bool IsRasterCommand(uint8_t c) { return std::strchr("DmfdvK$e", c) != nullptr && c != 0; }

}  // namespace

bool Kv470HeadFacts(uint8_t modeCode, HeadFacts* facts)
{
    // The head: six nozzle rows (colour codes 11 02 04 01 12 00); the first, third and fifth sit
    // one raster line (two at 720 lines per inch) above the others.
    int offset;
    // Start line and row offset are counted in raster lines and scale with the resolution: -708
    // lines at 360 per inch is the same distance as -1416 at 720. An unknown code returns before
    // anything is written to *facts.
    switch (modeCode) {
    case 64: *facts = HeadFacts{360, 720, -708, {}, {}}; offset = 1; break;
    case 80: *facts = HeadFacts{720, 720, -1416, {}, {}}; offset = 2; break;
    case 112: *facts = HeadFacts{720, 1440, -1416, {}, {}}; offset = 2; break;
    default: return false;
    }
    facts->rowOffsets = {{0x11, -offset}, {0x04, -offset}, {0x12, -offset}, {0x02, 0}, {0x01, 0}, {0x00, 0}};
    return true;
}

// Collects the lines and columns that hold a dot in at least one colour plane and joins neighbours
// into half-open runs. A page without dots returns with its resolutions set and no runs.
PrintedArea MeasurePrintedArea(const kv::raster::RasterStreamDecoder& raster, int horizontalResolution,
                               int verticalResolution)
{
    PrintedArea area;
    area.horizontalResolution = horizontalResolution;
    area.verticalResolution = verticalResolution;
    // The lines holding a dot (sorted by the planes' maps) and a mark per column holding one.
    std::vector<int32_t> lines;
    std::vector<bool> columns;
    for (const auto& [colour, plane] : raster.planes)
        for (const auto& [line, dots] : plane.dots) {
            bool any = false;
            for (size_t c = 0; c < dots.size(); ++c) {
                if (!dots[c]) continue;
                any = true;
                // Grows only as far as the rightmost dot seen, so blank cells at a line's end add
                // nothing.
                if (columns.size() <= c) columns.resize(c + 1, false);
                columns[c] = true;
            }
            if (any) lines.push_back(line);
        }
    if (lines.empty()) return area;
    // The planes are walked one after another, so the same line can appear once per colour and the
    // order restarts with each plane. The run building below needs ascending lines without
    // repeats.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (int32_t line : lines) {
        if (area.lineRuns.empty() || area.lineRuns.back().second != line) area.lineRuns.emplace_back(line, line + 1);
        else ++area.lineRuns.back().second;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c]) continue;
        const auto column = static_cast<int32_t>(c);
        if (area.columnRuns.empty() || area.columnRuns.back().second != column)
            area.columnRuns.emplace_back(column, column + 1);
        else ++area.columnRuns.back().second;
    }
    // With half-open runs, bottom and right lie one past the last dot.
    area.top = area.lineRuns.front().first;
    area.bottom = area.lineRuns.back().second;
    area.left = area.columnRuns.front().first;
    area.right = area.columnRuns.back().second;
    return area;
}

JobDecoder::JobDecoder(FactsFn facts, PageFn page) : facts_(std::move(facts)), page_(std::move(page)) {}
JobDecoder::~JobDecoder() = default;

// Keeps only the first message, so a later failure cannot hide the cause. offset_ moves on after a
// command has been taken, so it names the start of the failing one. Returning false lets callers
// write "return Fail(...)".
bool JobDecoder::Fail(const std::string& what)
{
    if (error_.empty()) error_ = what + " at byte " + std::to_string(offset_);
    return false;
}

// Returns the length of the command at d, 0 when more bytes are needed and -1 when it is
// malformed. Pass resume only when d is the start of the same command that was incomplete last
// time, because the saved scan position counts from there.
long JobDecoder::CommandLength(const uint8_t* d, size_t n, bool resume)
{
    if (n == 0) return 0;
    if (inRemote_) {
        // Remote mode is left by ESC and three zero bytes; another ESC sequence inside the block
        // is malformed.
        if (d[0] == kEsc) {
            if (n < 4) return 0;
            return d[1] == 0 && d[2] == 0 && d[3] == 0 ? 4 : -1;
        }
        RemoteCommand c;
        size_t used = 0;
        switch (ParseRemoteCommand(d, n, &c, &used)) {
        case RemoteParse::kCommand: return static_cast<long>(used);
        case RemoteParse::kShort: return 0;
        default: return -1;
        }
    }
    switch (d[0]) {
    case 0x00: case 0x0A: case 0x0C: case 0x0D: return 1;
    case kEsc: break;
    default: return -1;
    }
    if (n < 2) return 0;
    switch (d[1]) {
    case '@': return 2;
    case 'U': case 'r': case '+': case 0x19: return n < 3 ? 0 : 3;
    case 0x01: return n < kExitLength ? 0 : static_cast<long>(kExitLength);
    // Five bytes of prefix, then a little-endian count of parameter bytes: 1B 28 47 01 00 01 is
    // six bytes long.
    case '(': {
        if (n < 5) return 0;
        const size_t length = static_cast<size_t>(d[3] | (d[4] << 8));
        return n < 5 + length ? 0 : static_cast<long>(5 + length);
    }
    case 'i': {
        if (n < 9) return 0;
        const int z = d[3], w = d[5] | (d[6] << 8), lines = d[7] | (d[8] << 8);
        // Tested before waiting for the data, so an oversized header is refused at once and its
        // announced bytes are not buffered.
        if (w > 16384 || lines > 1024) return -1;   // beyond the printer's limits (WithinLimits)
        if (!z) {
            const size_t total = 9 + static_cast<size_t>(w) * lines;
            return n < total ? 0 : static_cast<long>(total);
        }
        // The coded lines' length, without decoding them: a control byte c below 128 is followed
        // by c + 1 literal bytes, one above 128 by one byte repeated 257 - c times (128: none).
        // A command not all there yet keeps where its reading stopped, for the next piece.
        CodedScan scan{true, 9, 0, 0};
        // Resuming spares a long coded command from being scanned again from its start with every
        // piece. The saved position is dropped as soon as it is used, so it cannot leak into
        // another command.
        if (resume && codedScan_.valid) scan = codedScan_;
        codedScan_.valid = false;
        const auto incomplete = [&] {
            codedScan_ = scan;   // the line has not all arrived (or is damaged: Finish tells)
            return 0L;
        };
        for (; scan.line < lines; ++scan.line, scan.produced = 0) {
            while (scan.produced < w) {
                if (scan.at >= n) return incomplete();
                const uint8_t c = d[scan.at];
                if (c < 128) {
                    // The scan stays on the control byte until its data is complete, so the next
                    // piece rereads it. For a line of 4 bytes, 03 and four literals fill it, and
                    // so does FD with one byte, since 257 - 253 = 4.
                    if (scan.at + 1 + c + 1 > n) return incomplete();
                    scan.at += 1 + c + 1u;
                    scan.produced += c + 1;
                } else if (c > 128) {
                    if (scan.at + 2 > n) return incomplete();
                    scan.at += 2;
                    scan.produced += 257 - c;
                } else {
                    ++scan.at;
                }
            }
            if (scan.produced != w) return -1;   // a run past the line's end
        }
        return static_cast<long>(scan.at);
    }
    default: return -1;
    }
}

// What the KV470 can print at all: a line of at most 200000 dots (139 inches at 1440 dots per
// inch), raster headers of at most 16384 bytes and 1024 lines, feeds of at most a million lines.
// Commands beyond these are refused, so a damaged stream cannot make the printer's page memory
// grow without bound.
bool WithinLimits(const uint8_t* d, size_t n)
{
    // Single-byte commands such as a carriage return end here, before d[1] is read.
    if (d[0] != 0x1B) return true;
    if (d[1] == 'i') {
        const int w = d[5] | (d[6] << 8), lines = d[7] | (d[8] << 8);
        return w <= 16384 && lines <= 1024;
    }
    // Nine bytes mean a four-byte parameter. The position must not be negative, whereas the feed
    // may go backwards.
    if (d[1] == '(' && n == 9 && (d[2] == '$' || d[2] == 'v')) {
        const int32_t v = I32(d + 5);
        return d[2] == '$' ? v >= 0 && v <= 200000 : v >= -1000000 && v <= 1000000;
    }
    return true;
}

bool JobDecoder::Raster(const uint8_t* d, size_t n)
{
    if (!WithinLimits(d, n)) return Fail("a raster command beyond the printer's limits");
    if (!current_) {
        current_ = std::make_unique<DecodedPage>();
        current_->index = job_.pages;
    }
    // Page and raster are tested separately because ESC ( g can create a page before its first
    // raster command.
    if (!current_->raster) {
        uint8_t mode = 0;
        // (A carriage return is one byte: it, too, is raster data before the mode.)
        if (n >= 6 && d[1] == '(' && d[2] == 'm') mode = d[5];
        else if (n >= 3 && d[1] == '(' && (d[2] == 'e' || d[2] == 'D' || d[2] == 'd' || d[2] == 'f' || d[2] == 'K')) {
            // Commands before the mode is known: kept until ESC ( m names it.
            pending_.insert(pending_.end(), d, d + n);
            return true;
        } else {
            return Fail("raster data before the print mode (ESC ( m)");
        }
        HeadFacts facts;
        if (!facts_ || !facts_(mode, &facts)) return Fail("unknown print mode " + std::to_string(mode));
        current_->modeCode = mode;
        currentFacts_ = facts;
        current_->raster = std::make_unique<kv::raster::RasterStreamDecoder>(facts.verticalResolution,
                                                                             facts.horizontalResolution, facts.startLine);
        current_->raster->rowOffsets = facts.rowOffsets;
        current_->raster->missingNozzles = facts.missingNozzles;
        std::string why;
        // The kept commands are replayed ahead of the mode command itself, so the raster decoder
        // sees them in the job's order.
        if (!pending_.empty() && !current_->raster->Decode(pending_.data(), pending_.size(), &why))
            return Fail("raster command: " + why);
        pending_.clear();
    }
    std::string why;
    if (!current_->raster->Decode(d, n, &why)) return Fail("raster command: " + why);
    job_.rasterBytes += static_cast<int64_t>(n);
    return true;
}

// Closes the current page. It adds one entry to printedAreas on each call, even for an empty page,
// so an entry's position matches the page's index.
void JobDecoder::EndPage()
{
    if (current_ && current_->raster) {
        // This sums hits rather than marked dots, so a spot fired twice counts twice.
        for (const auto& [colour, plane] : current_->raster->planes)
            for (const auto& [line, hits] : plane.hits)
                for (uint8_t h : hits) job_.dotsFired += h;
    }
    if (current_) {
        if (current_->raster)
            current_->printed = MeasurePrintedArea(*current_->raster, currentFacts_.horizontalResolution,
                                                   currentFacts_.verticalResolution);
        job_.printedAreas.push_back(current_->printed);
        // The page is destroyed right after the callback, so what is needed later must be taken
        // out during the call.
        if (page_) page_(*current_);
    } else {
        job_.printedAreas.emplace_back();   // a form feed alone: an empty page
    }
    current_.reset();
    // Commands still waiting for a mode are dropped with their page; the next page has to name its
    // own.
    pending_.clear();
}

// Expects exactly one whole command as measured by CommandLength, which is why it indexes the
// bytes without testing n again.
bool JobDecoder::Take(const uint8_t* d, size_t n)
{
    if (inRemote_) {
        if (d[0] == kEsc) {
            inRemote_ = false;
            return true;
        }
        RemoteCommand c;
        size_t used = 0;
        ParseRemoteCommand(d, n, &c, &used);
        // Feed advances offset_ only after Take returns, so this is where the command starts in
        // the job.
        c.offset = static_cast<size_t>(offset_);
        job_.remoteBlocks.back().push_back(std::move(c));
        return true;
    }
    const auto header = [&](const std::string& name) {
        if (!headerDone_) job_.header.push_back(name);
    };
    switch (d[0]) {
    case 0x00: return true;
    case 0x0A:
        ++job_.lineFeeds;
        if (current_) ++current_->lineFeeds;
        return true;
    case 0x0C:
        ++job_.formFeeds;
        // Counted before EndPage, which does no harm as the page took its index when it was
        // created.
        ++job_.pages;
        EndPage();
        return true;
    case 0x0D: return Raster(d, n);
    default: break;
    }
    switch (d[1]) {
    case '@': ++job_.resets; header("ESC @"); return true;
    case 'U': job_.unidirectional = d[2]; header("ESC U"); return true;
    case 'r': job_.colourSelect = d[2]; header("ESC r"); return true;
    case '+': ++job_.feedUnits; job_.feedUnitLog.push_back(d[2]); return true;
    case 0x19: ++job_.ejects; return true;
    case 0x01:
        if (std::memcmp(d + 2, kExitText, 22) != 0) return Fail("damaged exit from packet mode");
        job_.exitedPacketMode = true;
        return true;
    case 'i': headerDone_ = true; return Raster(d, n);
    default: break;
    }
    // ESC ( X
    const uint8_t c = d[2];
    // Only the ESC ( form gets this far, so n is at least 5 and the subtraction cannot wrap.
    const size_t length = n - 5;
    const uint8_t* p = d + 5;
    if (c == 'R') {
        if (length != 8 || std::memcmp(p, kRemoteEnter, 8) != 0) return Fail("unknown remote mode");
        inRemote_ = true;
        // Opens the block that the following remote commands are appended to; without it, back()
        // would act on an empty list.
        job_.remoteBlocks.emplace_back();
        header("REMOTE1");
        return true;
    }
    // The same command has two roles: before raster data and before a page exists it sets the
    // job's dot size, and after that it goes to the raster decoder.
    if (c == 'e' && !headerDone_ && !current_) {
        if (length != 2) return Fail("bad ESC ( e");
        job_.dotSize = p[1];
        header("ESC ( e");
        return true;
    }
    if (IsRasterCommand(c)) {
        headerDone_ = true;
        return Raster(d, n);
    }
    switch (c) {
    case 'G':
        if (length != 1) return Fail("bad ESC ( G");
        job_.graphicsMode = p[0];
        header("ESC ( G");
        return true;
    case 'i':
        if (length != 1 && length != 3) return Fail("bad ESC ( i");
        job_.inkFlag = p[0];
        header("ESC ( i");
        return true;
    case 'U':
        // With one byte, 5 gives 3600 / 5 = 720 units per inch. With five, a first byte of 4 and a
        // base of 1440 (A0 05) give 360. A zero divisor yields 0 instead of a division by zero.
        if (length != 1 && length != 5) return Fail("bad ESC ( U");
        job_.unit.assign(p, p + length);
        // One byte: the unit in 1/3600 inch; five: the page unit's divisor of the base (bytes 3, 4).
        if (length == 1) job_.pageUnit = p[0] ? 3600 / p[0] : 0;
        else job_.pageUnit = p[0] ? (p[3] | (p[4] << 8)) / p[0] : 0;
        header("ESC ( U");
        return true;
    case 'S':
        if (length != 8) return Fail("bad ESC ( S");
        job_.paperWidth = I32(p);
        job_.paperLength = I32(p + 4);
        header("ESC ( S");
        return true;
    case 's':
        job_.microWeave = true;
        header("ESC ( s");
        return true;
    case 'g':
        if (length != 4) return Fail("bad ESC ( g");
        // The cut length belongs to a page, so one is created if none is open. Should no raster
        // follow, EndPage reports an empty area for it.
        if (!current_) {
            current_ = std::make_unique<DecodedPage>();
            current_->index = job_.pages;
        }
        current_->cutLength = I32(p);
        return true;
    default: return Fail("unknown command ESC ( " + std::string(1, static_cast<char>(c)));
    }
}

bool JobDecoder::Feed(const uint8_t* data, size_t size)
{
    if (!error_.empty()) return false;
    // Whole commands straight from the caller's bytes; a command cut by the end of a piece is
    // kept, and the next pieces are appended to it until it is whole.
    const auto parse = [this](const uint8_t* d, size_t n, size_t* used, bool pending) {
        size_t i = 0;
        while (i < n) {
            // Only the first command of the kept buffer can be the one whose scan was saved; those
            // behind it start fresh.
            const long length = CommandLength(d + i, n - i, pending && i == 0);
            if (length < 0) return Fail("malformed command");
            if (length == 0) break;
            if (!Take(d + i, static_cast<size_t>(length))) return false;
            i += static_cast<size_t>(length);
            offset_ += static_cast<uint64_t>(length);
        }
        *used = i;
        return true;
    };
    size_t used = 0;
    if (pendingCommand_.empty()) {
        // When nothing is left over, commands are parsed in place and only the unfinished tail is
        // copied.
        if (!parse(data, size, &used, false)) return false;
        pendingCommand_.assign(data + used, data + size);
        return true;
    }
    pendingCommand_.insert(pendingCommand_.end(), data, data + size);
    if (!parse(pendingCommand_.data(), pendingCommand_.size(), &used, true)) return false;
    // Removes what was parsed. If the new bytes end inside another command, that one now starts
    // the buffer, as resuming requires.
    pendingCommand_.erase(pendingCommand_.begin(), pendingCommand_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

// Call this once after the last piece. A cut command or an open remote block is an error, while a
// page without a closing form feed is still measured and delivered.
bool JobDecoder::Finish()
{
    if (!error_.empty()) return false;
    if (!pendingCommand_.empty()) return Fail("the job ends inside a command");
    if (inRemote_) return Fail("the job ends inside a remote-mode block");
    if (current_) EndPage();
    return true;
}

}  // namespace kv470emu
