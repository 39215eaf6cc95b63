// The printer writer's packet parser over any bytes, sent in pieces whose sizes come from the
// input: no crash, every byte consumed, and for a stream that band output's de-framer accepts and
// that holds no job query, exactly the de-framed payload printed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/jobcontrol/OutputWriter.h"

using namespace kv::jobcontrol;

namespace {

class Printer : public WriterPlatform {
public:
    std::vector<std::uint8_t> printed;
    std::uint32_t maxWrite = 0xFFFFFFFFu;
    bool WritePrinter(void*, void*, const std::uint8_t* d, std::uint32_t n, std::uint32_t* w) override
    {
        *w = std::min(n, maxWrite);
        printed.insert(printed.end(), d, d + *w);
        return true;
    }
    bool JobPages(void*, void*, std::uint32_t, std::uint32_t* p, std::uint32_t* t) override
    {
        *p = 2, *t = 3;
        return true;
    }
    bool ReadStart(void*, std::uint8_t*, std::uint32_t) override { return false; }
    bool WriteStart(void*, const std::uint8_t*, std::uint32_t) override { return false; }
    bool Write(void*, const std::uint8_t*, std::uint32_t) override { return true; }
    void* CreateSpillFile(const std::u16string&) override { return nullptr; }
    void CloseFile(void*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t pieces = data[0], mode = data[1];
    std::vector<std::uint8_t> stream(data + 2, data + size);
    JCOutputWriter w{};
    Printer printer;
    printer.maxWrite = 1 + (mode >> 4);
    int handle = 0;
    w.hPrinter.value = &handle;
    w.dwFlags = kWriterToPrinter | ((mode & 1) ? kWriterPackets : kWriterPacketsAndSpill) | ((mode & 2) ? kWriterAnswerQuery : 0);
    w.nFactor = 1;
    w.nMultiplier = 1;
    JcWriterSession session(&w, &printer);
    std::vector<std::uint8_t> copy = stream;
    std::size_t pos = 0, consumed = 0;
    std::uint32_t step = 1 + pieces;
    while (pos < copy.size()) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(step, copy.size() - pos));
        std::uint32_t used = 0;
        if (OutputWriterSend(&session, copy.data() + pos, n, &used) == 0) __builtin_trap();
        if (used != n) __builtin_trap();
        consumed += used;
        pos += n;
        step = step * 5 % 251 + 1;
    }
    std::vector<std::uint8_t> payload;
    std::vector<kv::bandout::ControlRecord> records;
    std::string error;
    if (kv::bandout::Deframe(stream, &payload, &records, &error)) {
        bool query = false;
        for (const auto& r : records) query = query || r.type == 13;
        if (!query && payload != printer.printed) __builtin_trap();
    }
    return 0;
}
