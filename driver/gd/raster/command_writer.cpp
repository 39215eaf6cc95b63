/*
 * Turns the pass layout's steps into printer command bytes and hands them to the job's output
 * callback. Create must come first, because the other calls work through the callbacks and options
 * it keeps. A raster header fixes the line length, the coding choice and the coded blank line, and
 * the raster data calls after it rely on these. Feeds are sent as distances from the line last
 * reached, which the writer tracks. Each kind of command returns its own error code when the
 * callback refuses it.
 */
#include "driver/gd/raster/command_writer.h"

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/packbits.h"

namespace kv::raster {
namespace {

// Writes the value low byte first; a negative value goes out in two's complement.
void PutU32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

}  // namespace

int IracCommandWriter::Create(CbMemory* mem, const IracRasterOptions* options, int32_t lineBufferBytes) {
    mem_ = mem;
    options_ = options;
    // The coders get room for twice the line plus two bytes: a line buffer of 100 bytes gives 202.
    // The raster header checks its line length against this figure before it allows coding.
    capacity_ = 2 * lineBufferBytes + 2;
    bytesPerLine = lineBufferBytes;
    if (!codedLine_.Allocate(mem, capacity_) || !codedBlank_.Allocate(mem, capacity_)) return kIracAllocWriterBuffers;
    return kIracOk;
}

int IracCommandWriter::Out(const uint8_t* bytes, int len, int flush, int code) {
    const IracCallbacks* cb = mem_->callbacks;
    return cb->output(cb->outputUser, bytes, len, flush) ? kIracOk : code;
}

// The sign of the run parameter picks the coder, and its magnitude is passed on. Zero means no
// coding, which the raster header rules out before it calls this.
int IracCommandWriter::Code(const uint8_t* in, int len, uint8_t* out) const {
    const int8_t r = options_->runParameter;
    const CopyBytesFn copy = mem_->callbacks->copy;
    return r > 0 ? IracPackBits(in, len, r, out, copy) : IracPackBitsNeg(in, len, -r, out, copy);
}

int IracCommandWriter::IracPackedSize(const uint8_t* bytes, int len) const {
    return IracPackedSizeFor(options_->runParameter, bytes, len);
}

int IracCommandWriter::IracWritePageSetup(int32_t firstLine, bool markNow) {
    const IracRasterOptions& o = *options_;
    // Resolutions are sent as divisors of the base unit: a base of 1440 with 360 rows gives 4.
    // Both resolutions must be nonzero.
    const uint16_t base = static_cast<uint16_t>(o.baseUnit);
    const uint8_t res[] = {0x1B, 0x28, 0x44, 0x04, 0x00, static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8),
                           static_cast<uint8_t>(o.baseUnit / o.rowResolution),
                           static_cast<uint8_t>(o.baseUnit / o.columnResolution)};
    int code = Out(res, sizeof res, 0, kIracOutResolution);
    if (code) return code;
    const uint8_t mode[] = {0x1B, 0x28, 0x6D, 0x01, 0x00, o.modeCode};
    if ((code = Out(mode, sizeof mode, 0, kIracOutPrintMode))) return code;
    if (o.payloadLength > 0 && (code = IracWriteFCommand())) return code;
    const uint8_t dot[] = {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, o.dotSizeCode};
    if ((code = Out(dot, sizeof dot, 0, kIracOutDotSize))) return code;
    if (markNow) return IracWriteFeedAndMark(firstLine);
    return kIracOk;
}

int IracCommandWriter::IracWriteFCommand() {
    const IracRasterOptions& o = *options_;
    if (o.payloadLength <= 0) return kIracOk;
    // The length counts the 0x01 byte that ends the header as well as the payload, so a payload of
    // 3 bytes announces 4.
    const int n = o.payloadLength + 1;
    const uint8_t head[] = {0x1B, 0x28, 0x66, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x01};
    int code = Out(head, sizeof head, 0, kIracOutSetupHeader);
    if (code) return code;
    return Out(o.payload, o.payloadLength, 0, kIracOutSetupPayload);
}

int IracCommandWriter::IracWriteFeedAndMark(int32_t line) {
    int code = IracWriteFeed(line);
    if (code) return code;
    // The mark goes out with the flush argument set, unlike the feed before it.
    static const uint8_t mark[] = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    return Out(mark, sizeof mark, 1, kIracOutFirstInk);
}

int IracCommandWriter::IracWriteFeed(int32_t line) {
    int32_t f;
    // A pending explicit feed replaces the computed distance and is sent even when the line does
    // not change.
    if (explicitFeed != 0) {
        f = explicitFeed;
    } else {
        f = line - currentLine;
        if (f == 0) return kIracOk;
    }
    uint8_t cmd[9] = {0x1B, 0x28, 0x76, 0x04, 0x00};
    PutU32(cmd + 5, f);
    const int code = Out(cmd, sizeof cmd, 0, kIracOutFeed);
    if (code) return code;
    // The state changes only after the output succeeded, so a failed feed leaves both the pending
    // distance and the old line in place.
    explicitFeed = 0;
    currentLine = line;
    return kIracOk;
}

int IracCommandWriter::WriteZeroFeed() {
    static const uint8_t cmd[] = {0x1B, 0x28, 0x76, 0x04, 0x00, 0, 0, 0, 0};
    return Out(cmd, sizeof cmd, 0, kIracOutZeroFeed);
}

int IracCommandWriter::IracWriteHPosition(int32_t x) {
    if (x < 0) return kIracNegativePosition;
    if (x == 0) return kIracOk;
    uint8_t cmd[9] = {0x1B, 0x28, 0x24, 0x04, 0x00};
    PutU32(cmd + 5, x);
    return Out(cmd, sizeof cmd, 0, kIracOutPosition);
}

int IracCommandWriter::IracWriteRasterHeader(const IracRasterHeader& h, const uint8_t* blankLine) {
    // Both figures travel in two bytes, and the limit keeps them within a positive 16-bit value.
    if (h.bytesPerLine > 32767 || h.lineCount > 32767 || h.bytesPerLine < 0 || h.lineCount < 0)
        return kIracHeaderTooLarge;
    const IracRasterOptions& o = *options_;
    uint8_t c = h.colour, b = o.bitsPerDot;
    // The first matching key wins; its replacement colour goes out with 3 in the bits field
    // instead of the job's own bits per dot.
    for (int16_t i = 0; i < o.remapCount; ++i)
        if (o.remapKeys[i] == c) {
            c = o.remapValues[i];
            b = 3;
            break;
        }
    const bool z = h.compress && o.runParameter != 0 && 2 * h.bytesPerLine + 2 <= capacity_;
    compressing = z;
    bytesPerLine = h.bytesPerLine;
    // The blank line is coded once per header, so the blank lines that follow cost no coding.
    if (z) codedBlankBytes_ = Code(blankLine, h.bytesPerLine, codedBlank_.data());
    const uint8_t cmd[] = {0x1B, 0x69, c, static_cast<uint8_t>(z ? 1 : 0), b,
                           static_cast<uint8_t>(h.bytesPerLine), static_cast<uint8_t>(h.bytesPerLine >> 8),
                           static_cast<uint8_t>(h.lineCount), static_cast<uint8_t>(h.lineCount >> 8)};
    return Out(cmd, sizeof cmd, 0, kIracOutRasterHeader);
}

// The blank flag matters only while coding; otherwise the given line itself is sent, so it must
// hold bytesPerLine bytes even when blank.
int IracCommandWriter::IracWriteRasterData(const uint8_t* line, bool isBlank) {
    if (!compressing) return Out(line, bytesPerLine, 0, kIracOutRasterLine);
    if (isBlank) return Out(codedBlank_.data(), codedBlankBytes_, 0, kIracOutRasterLine);
    const int n = Code(line, bytesPerLine, codedLine_.data());
    return Out(codedLine_.data(), n, 0, kIracOutRasterLine);
}

int IracCommandWriter::WriteEndOfPass() {
    static const uint8_t cr[] = {0x0D};
    return Out(cr, 1, 1, kIracOutEndOfPass);
}

int IracCommandWriter::IracWriteKCommand(uint8_t m) {
    const uint8_t cmd[] = {0x1B, 0x28, 0x4B, 0x02, 0x00, 0x00, m};
    return Out(cmd, sizeof cmd, 0, kIracOutInkSet);
}

}  // namespace kv::raster
