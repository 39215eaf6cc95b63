// kvpatterns: writes the maintenance patterns the print-job SDK sends as raw jobs.
//
//   kvpatterns PRINTMODE_DIR OUT_DIR
//
// PRINTMODE_DIR holds the print-mode records as the record generator writes them
// (printmode_256.bin, the directory, and printmode_<mode>.bin); OUT_DIR receives
// NozzleCheck.prn, GapAdjust.prn and PfAdjust.prn.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "station/sdk/patterns/pattern_jobs.h"

namespace {

// Replaces the buffer with the whole file. An empty file counts as a failure, so the caller
// reports it the same way as one that cannot be opened.
bool Read(const std::string& path, kv::patterns::Bytes* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes->empty();
}

bool Write(const std::string& path, const kv::patterns::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open sets the stream's fail bit and turns the write into a no-op, so this one test
    // covers both steps.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvpatterns PRINTMODE_DIR OUT_DIR\n");
        return 2;
    }
    const std::string records = argv[1], out = argv[2];
    // The same key picks the record's file name and the directory entry, so the two always
    // describe one mode.
    const int mode = kv::patterns::kPatternModeKey;
    kv::patterns::Bytes directory, record;
    if (!Read(records + "/printmode_256.bin", &directory) ||
        !Read(records + "/printmode_" + std::to_string(mode) + ".bin", &record)) {
        std::fprintf(stderr, "kvpatterns: the print-mode records are missing in %s\n", records.c_str());
        return 1;
    }
    kv::patterns::PatternHead head;
    std::string error;
    if (!kv::patterns::ReadPatternHead(directory, record, mode, &head, &error)) {
        std::fprintf(stderr, "kvpatterns: %s\n", error.c_str());
        return 1;
    }
    // All three jobs are built in memory before the first file is opened.
    const struct {
        const char* name;
        kv::patterns::Bytes bytes;
    } files[] = {{"NozzleCheck.prn", kv::patterns::NozzleCheckJob(head)},
                 {"GapAdjust.prn", kv::patterns::GapAdjustJob(head)},
                 {"PfAdjust.prn", kv::patterns::PaperFeedJob(head)}};
    for (const auto& f : files) {
        // An empty job is how the builders report failure. Testing it first keeps an existing file
        // from being truncated for nothing; files already written in this loop stay in place.
        if (f.bytes.empty() || !Write(out + "/" + f.name, f.bytes)) {
            std::fprintf(stderr, "kvpatterns: cannot write %s\n", f.name);
            return 1;
        }
    }
    return 0;
}
