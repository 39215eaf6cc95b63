// Fuzzes the gray data record: the input is the file's bytes. The three readers and the
// update run on it in memory (each with exactly the input's bytes, so a read past them is
// caught), the values read build a correction (also from the raw bytes taken as any 32-bit
// values, which no screen makes) and correct a ramp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "station/colorcorrection/GrayLibrary.h"

using namespace fairholt;

namespace {

class FuzzFile : public CGrayFileAccess {
public:
    FuzzFile(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
    bool ReadAll(std::vector<std::uint8_t>& out) override {
        out = bytes;
        return true;
    }
    bool WriteBack(const std::vector<std::uint8_t>& in) override {
        if (in.size() < bytes.size()) std::abort();  // the file never shrinks
        bytes = in;
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

void Correct(const int* balance, const int* density, const int* gradation) {
    CColorCorrector* cc = nullptr;
    if (GavrilInit(balance, density, gradation, &cc) != 0) std::abort();
    std::uint8_t ramp[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) ramp[i] = static_cast<std::uint8_t>(i / 3);
    GavrilDoEnhance(cc, 256, ramp, ramp);
    GavrilExit(cc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile file(data, size);
    int balance[3], density, gradation[18];
    const int read = GavrilGetParameter(balance, &density, gradation, &file);
    if (read != 0 && read != GAVRIL_ERR_NO_RECORD) std::abort();
    int kind = 0x7FFF;
    GavrilGetPaperKind(&kind, &file);
    if (size >= 2 ? kind != static_cast<std::int8_t>(data[1]) : kind != 0x7FFF) std::abort();
    // One corrector of the values read corrects a ramp and writes them back (its tables cost
    // the most of a run: they are built once).
    CColorCorrector* cc = nullptr;
    if (GavrilInit(balance, &density, gradation, &cc) != 0) std::abort();
    std::uint8_t ramp[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) ramp[i] = static_cast<std::uint8_t>(i / 3);
    GavrilDoEnhance(cc, 256, ramp, ramp);
    if (GavrilColorBaseUpdate(cc, size > 0 ? data[0] : 0, &file) != 0) std::abort();
    GavrilExit(cc);
    if (file.bytes.size() < kGrayDataSize || file.bytes.size() < size) std::abort();
    // The tail stays.
    for (std::size_t i = kGrayDataSize; i < size; ++i)
        if (file.bytes[i] != data[i]) std::abort();
    int b2[3], d2, g2[18];
    if (GavrilGetParameter(b2, &d2, g2, &file) != 0) std::abort();
    if (std::memcmp(b2, balance, sizeof b2) != 0 || d2 != density || std::memcmp(g2, gradation, sizeof g2) != 0) std::abort();

    // Any 32-bit values: density at and above 50, falling or equal inputs, levels out of range.
    if (size >= 22 * 4) {
        int raw[22];
        std::memcpy(raw, data, sizeof raw);
        Correct(raw, raw + 3, raw + 4);
    }
    return 0;
}
