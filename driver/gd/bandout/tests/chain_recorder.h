// The pass layout as the tests load it: the linked module with its page start and band calls
// recorded, so a test can compare what band output handed over with what the printer decodes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layers/printer/job_decoder.h"
#include "driver/gd/bandout/kit/test_platform.h"

namespace kvtest {

struct RecordedPage {
    std::vector<std::uint8_t> colourKeys;                       // IRAC_StartPage's keys
    int lineBytes = 0, planes = 0;
    std::map<int, std::vector<std::vector<std::uint8_t>>> lines;  // page line -> planes' bytes
    std::uint8_t Dot(int line, int plane, int x) const;
};

struct ChainRecorder {
    std::vector<RecordedPage> pages;
    int drawCalls = 0;
};

// Replaces ordinals 501, 503 and 505 of the test platform's Radwell.dll with recording ones.
void RecordRasterCalls(TestPlatform& platform, ChainRecorder* recorder);

// The head facts and colour list of the shipped print modes, read from the print-mode records.
struct ModeFacts {
    kv470emu::HeadFacts head;
    std::uint8_t modeCode = 0;
    std::map<std::uint8_t, std::uint8_t> colourOfKey;
};
bool ReadModeFacts(TestPlatform& platform, int modeKey, ModeFacts* facts, std::string* error);
// A facts function over the three shipped modes.
kv470emu::JobDecoder::FactsFn ShippedFacts(TestPlatform& platform);

}  // namespace kvtest
