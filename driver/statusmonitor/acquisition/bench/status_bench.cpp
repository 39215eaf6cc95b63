// A 200-byte binary status reply of the KV470 to its status selection (record, status number,
// row, buttons, picture): what every poll of a status channel pays.
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> Reply200() {
    std::vector<uint8_t> data = {0x01, 1, 0x00, 0x02, 1, 0x05, 0x04, 3, 0x31, 0x12, 0x45};
    const uint8_t inks[] = {3, 5, 3, 50, 6, 4, 0, 3, 1, 'i', 7, 5, 'n', 1, 0, 90, 4, 2, 'g'};
    data.push_back(0x0F);
    data.push_back(sizeof(inks));
    data.insert(data.end(), inks, inks + sizeof(inks));
    const uint8_t more[] = {0x24, 4, 1, 2, 3, 4, 0x0E, 2, 0x3F, 0, 0x25, 6, 2, 0x11, 0, 0, 0, 0, 0x21, 3, 1, 2, 3,
                            0x0D, 3, 'n', 'i', 'w', 0x19, 8, 1, 1, 2, 3, 4, 'j', 'o', 'b'};
    data.insert(data.end(), more, more + sizeof(more));
    while (data.size() < 188) {  // filler fields of a type the conversion skips
        const size_t n = std::min<size_t>(188 - data.size() - 2, 30);
        data.push_back(0x40);
        data.push_back(static_cast<uint8_t>(n));
        data.insert(data.end(), n, 0xAA);
    }
    const uint8_t head[] = {'@', 'B', 'D', 'C', ' ', 'S', 'T', '2', '\r', '\n', static_cast<uint8_t>(data.size()), 0};
    std::vector<uint8_t> out(sizeof(head) + data.size());
    std::copy(head, head + sizeof(head), out.begin());
    std::copy(data.begin(), data.end(), out.begin() + sizeof(head));
    return out;
}

void ReplyToStatus(benchmark::State& state) {
    const CPrinterDependTables tables = kv470::Tables();
    const CStatusInfo info(tables, 6);
    const std::vector<uint8_t> reply = Reply200();
    for (auto _ : state) {
        StatusSelection s;
        benchmark::DoNotOptimize(info.SelectStatus(kChannelLocalStatus, reply.data(), static_cast<int32_t>(reply.size()), 0,
                                                   0, 0, nullptr, s));
        benchmark::DoNotOptimize(s.info.nColumn[1]);
    }
    state.SetLabel(std::to_string(reply.size()) + " bytes");
}
BENCHMARK(ReplyToStatus)->Unit(benchmark::kMicrosecond);

// The whole road to the status object the windows are given.
void ReplyToStatusObject(benchmark::State& state) {
    const CPrinterDependTables tables = kv470::Tables();
    const CStatusInfo info(tables, 6);
    const std::vector<uint8_t> reply = Reply200();
    for (auto _ : state) {
        auto status = info.CreateStatusObject(kChannelLocalStatus, reply.data(), static_cast<int32_t>(reply.size()), 0, 0, 0);
        benchmark::DoNotOptimize(status.get());
    }
    state.SetLabel(std::to_string(reply.size()) + " bytes");
}
BENCHMARK(ReplyToStatusObject)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
