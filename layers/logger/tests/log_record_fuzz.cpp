// Fuzzes the path of a debug-log record from the channel to the log: the input is the shared
// buffer as a writer left it (the bytes past the input are those of an earlier, longer record,
// so a text without its zero runs to the record's end), read as the reader reads it, made
// into the logger's line and the demo's module name. The same bytes are also parsed with
// their exact size, so a read past them is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "layers/logger/log_channel.h"
#include "layers/logger/log_line.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void FollowRecord(const kvlayers::ParsedLogRecord& r, size_t limit) {
    // The text ends at its zero or at the end of the bytes that hold it.
    Check(r.textLength <= limit - kvlayers::kLogTextOffset && r.textLength <= kvlayers::kLogTextCapacity);
    Check(std::memchr(r.text, 0, r.textLength) == nullptr);
    Check(kvlayers::kLogTextOffset + r.textLength == limit || r.text[r.textLength] == '\0');

    const std::string_view text(r.text, r.textLength);
    const std::string_view shown = kvlayers::LogLineText(text);
    Check(text.substr(0, shown.size()) == shown);
    Check(shown.empty() || (shown.back() != '\n' && shown.back() != '\r'));

    const std::string line = kvlayers::FormatLogLine(r.level, r.processId, r.threadId, text);
    const std::string head = std::to_string(r.level) + '\t' + std::to_string(r.processId) + '\t' +
                             std::to_string(r.threadId) + '\t';
    Check(line.size() == head.size() + shown.size() + 1);
    Check(line.compare(0, head.size(), head) == 0);
    Check(line.compare(head.size(), shown.size(), shown) == 0 && line.back() == '\n');

    const std::string module = kvlayers::LogRecordModule(shown);
    if (module != "(untagged)") {
        // "[TAG]" as the text starts, then the file's name when the text names one.
        const size_t close = module.find(']');
        Check(module[0] == '[' && close != std::string::npos && shown.substr(0, close + 1) == module.substr(0, close + 1));
        if (close + 1 < module.size())
            Check(module[close + 1] == ' ' && shown.find(module.substr(close + 2)) != std::string_view::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvlayers::ParsedLogRecord exact;
    const bool parsed = kvlayers::ParseLogRecord(data, size, exact);
    Check(parsed == (size >= kvlayers::kLogTextOffset));
    if (parsed) FollowRecord(exact, size < kvlayers::kLogRecordSize ? size : kvlayers::kLogRecordSize);

    std::vector<unsigned char> buffer(kvlayers::kLogRecordSize, 'x');
    std::memcpy(buffer.data(), data, size < buffer.size() ? size : buffer.size());
    kvlayers::ParsedLogRecord taken;
    Check(kvlayers::ParseLogRecord(buffer.data(), buffer.size(), taken));
    FollowRecord(taken, buffer.size());
    if (parsed) {
        Check(taken.level == exact.level && taken.processId == exact.processId && taken.threadId == exact.threadId);
        Check(taken.textLength >= exact.textLength &&
              std::memcmp(taken.text, exact.text, exact.textLength) == 0);
    }
    return 0;
}
