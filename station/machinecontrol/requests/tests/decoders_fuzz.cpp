// Fuzzes the decoders of printer replies: whatever the printer sends, they stay inside the reply
// and inside their records.
#include "station/machinecontrol/requests/MCReplyDecoders.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MC_JobInfo job;
    MCDecodeJobInfo(data, size, job);
    MC_CsicInfo chip;
    MCDecodeCsicInfo(data, size, chip);
    MC_CsicTCode tcode;
    MCDecodeCsicTCode(data, size, tcode);
    CMCByte bytes;
    MCDecodeLbDataReply(data, size, "0A", bytes);
    const std::string text(reinterpret_cast<const char*>(data), size);
    MC_CsicColorInfo colour;
    MCDecodeCsicColorInfo(text, colour);
    MCCurrentSettingsTexts settings;
    settings.serial = settings.id = settings.totalPrint = settings.cutter = settings.time = text.substr(0, 40);
    settings.nc = settings.eco = text.substr(0, 3);
    MC_CurrentSettings current;
    MCDecodeCurrentSettings(settings, current);
    size_t offset = 0;
    uint32_t length = 0;
    MCFindChainBlock(data, size, 1 + (size % 7), offset, length);
    if (length > 0 && offset + length > size) __builtin_trap();
    CMCByte piece(data, size);
    MCStripPieceTerminator(piece);
    return 0;
}
