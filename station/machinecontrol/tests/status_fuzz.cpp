// Fuzzes the status decoders: any bytes behind the status header.
#include "station/machinecontrol/PrinterStatusRecord.h"

#include <cstring>
#include <vector>

// Runs the status decoders on arbitrary input: both behind a valid header, so that field parsing
// is reached, and the full decoder once more on the bare bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> reply(kMCStatusReplyHeader, kMCStatusReplyHeader + kMCStatusReplyHeaderSize);
    reply.insert(reply.end(), data, data + size);
    QRMPrinterStatusRecord record;
    MCDecodePrinterStatus(reply.data(), reply.size(), record);
    MCDecodePrinterState(reply.data(), reply.size(), record);
    MCDecodePrinterStatus(data, size, record);
    return 0;
}
