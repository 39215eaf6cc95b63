// How long reading a paper-definition file of many media takes (the SDK reads it at start-up,
// the driver's cache on every change).
#include "common/ZULCustomMediaParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds a property list in memory with the given number of media, keyed "01", "02" and so on;
// from 100 the key simply grows to three digits.
std::string PaperFile(int media) {
    std::string body;
    for (int i = 1; i <= media; ++i) {
        char key[16];
        snprintf(key, sizeof(key), "%02d", i);
        // UINumber runs against file order: with 10 media, key "01" gets 9 and key "10" gets 0.
        // The numbers thus cover 0 to media - 1 without gaps or duplicates.
        body += std::string("<key>") + key + "</key><dict><key>UINumber</key><integer>" + std::to_string(media - i) +
                "</integer><key>BaseMediaID</key><integer>80</integer>"
                "<key>MediaName</key><dict><key>en</key><string>Custom paper</string><key>ja</key><string>Paper</string>"
                "<key>zh_CN</key><string>Z</string></dict>"
                "<key>Profile</key><dict><key>Draft</key><string>d.icc</string><key>Normal</key><string>n.icc</string>"
                "<key>Quality</key><string>q.icc</string></dict>"
                "<key>PaperLength</key><integer>1000</integer><key>CutCountParameter</key><integer>3</integer>"
                "<key>Bi-DAdjustment</key><dict><key>Draft</key><integer>-2</integer><key>Normal</key><integer>1</integer></dict>"
                "<key>PaperFeedAdjustment</key><dict><key>10</key><integer>5</integer><key>20</key><integer>-1</integer></dict>"
                "</dict>";
    }
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>DeviceID</key><string>KV470</string>"
           "<key>MediaVersion</key><string>1</string><key>FormatVersion</key><string>1.0.0.0</string>"
           "<key>MediaDefinition</key><dict>" +
           body + "</dict></dict></plist>";
}

// Parser construction, parsing, reading and destruction all lie inside the timed loop; only
// building the text is left out.
void BM_ReadAllMedia(benchmark::State& state) {
    const std::string text = PaperFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CZULCustomMediaParser parser;
        parser.LoadText(text.data(), text.size());
        CustomMediaDefinition all;
        benchmark::DoNotOptimize(parser.GetAllMediaDefinitions(all));
    }
    // Widened to 64 bits before multiplying, so long runs don't overflow; the library derives
    // bytes per second from the total.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAllMedia)->Arg(10)->Arg(100);

// The text is parsed once, before timing starts, so only the look-ups are measured. One iteration
// asks for every number from 0 to media - 1, so with Arg(100) the reported time covers 100 calls,
// not one.
void BM_SummariesInUiOrder(benchmark::State& state) {
    const int media = static_cast<int>(state.range(0));
    const std::string text = PaperFile(media);
    CZULCustomMediaParser parser;
    parser.LoadText(text.data(), text.size());
    for (auto _ : state) {
        for (int i = 0; i < media; ++i) {
            stCustomMediaSummary summary{};
            // Consuming the result keeps the compiler from dropping the call as unused.
            benchmark::DoNotOptimize(parser.GetMediaSummary(static_cast<uint32_t>(i), summary));
        }
    }
}
BENCHMARK(BM_SummariesInUiOrder)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
