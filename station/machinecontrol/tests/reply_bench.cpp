// Status decoding and reply matching, as the status poll runs them for every printer.
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "table_loader.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
std::vector<uint8_t> StatusReply()
{
    const std::vector<uint8_t> body = {0x01, 0x01, 0x04, 0x04, 0x02, 0x10, 0x62, 0x0D, 0x01, 'i', 0x0E, 0x02, 0x00,
                                       0x00, 0x0F, 0x19, 0x04, 0x05, 0, 'i', 80, 0x06, 0, 'i', 80, 0x03, 0, 'w', 20,
                                       0x07, 0, 'i', 80, 0x01, 0, 'i', 80, 0x04, 0, 'r', 0, 0x1F, 0x0A, 'K', 'V', '4',
                                       '7', '0', '0', '0', '0', '0', '1', 0x21, 0x03, 0x00, 0xDC, 0x05, 0x2C, 0x02,
                                       0xB8, 0x0B, 0x2D, 0x02, 0x01, 0x01, 0x34, 0x04, 0x02, 0x00, 0x00, 0x00};
    std::vector<uint8_t> reply(kMCStatusReplyHeader, kMCStatusReplyHeader + kMCStatusReplyHeaderSize);
    reply.push_back(static_cast<uint8_t>(body.size()));
    reply.push_back(0);
    reply.insert(reply.end(), body.begin(), body.end());
    reply.push_back(0x3B);
    reply.push_back(0x0C);
    return reply;
}

void BM_DecodeStatus(benchmark::State& state)
{
    const auto reply = StatusReply();
    QRMPrinterStatusRecord record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MCDecodePrinterStatus(reply.data(), reply.size(), record));
    }
}
BENCHMARK(BM_DecodeStatus);

void BM_FindAndCutStatusReply(benchmark::State& state)
{
    EnsureCommandTable();
    const auto reply = StatusReply();
    for (auto _ : state) {
        uint32_t id = 0;
        size_t length = 0;
        CPrtCtrlCmdDefMgr::FindReply(reply.data(), reply.size(), id, length);
        std::unique_ptr<CPrtCtrlCmd> parsed;
        CPrtCtrlCmdDefMgr::CreateReply(id, parsed);
        benchmark::DoNotOptimize(parsed->ParseReply(nullptr, reply.data(), reply.size()));
    }
}
BENCHMARK(BM_FindAndCutStatusReply);

void BM_BuildCommand(benchmark::State& state)
{
    EnsureCommandTable();
    for (auto _ : state) {
        std::unique_ptr<CPrtCtrlCmd> command;
        CPrtCtrlCmdDefMgr::CreateCommand(0x1000A, command);
        CMCByte bytes;
        command->GetByteData(nullptr, bytes);
        benchmark::DoNotOptimize(bytes.GetSize());
    }
}
BENCHMARK(BM_BuildCommand);
}  // namespace

BENCHMARK_MAIN();
