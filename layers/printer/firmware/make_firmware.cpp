// Writes a KV470 firmware image of our layout (firmware_image.h):
//   kv_make_firmware OUTPUT VERSION [LENGTH [SEED]]
// VERSION reads "KVnn.nn"; LENGTH is at least 1769518 (the default). Exit 0, or 1 with a message.
#include "layers/printer/firmware/firmware_image.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    auto arg = [&](int i) {
        std::string out;
        for (const wchar_t* p = argv[i]; *p; ++p) out.push_back(static_cast<char>(*p < 128 ? *p : '?'));
        return out;
    };
#else
int main(int argc, char** argv)
{
    auto arg = [&](int i) { return std::string(argv[i]); };
#endif
    using namespace kv470emu::firmware;
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: kv_make_firmware OUTPUT VERSION [LENGTH [SEED]]\n");
        return 1;
    }
    try {
        const size_t length = argc > 3 ? std::stoul(arg(3)) : kMinimumLength;
        const uint32_t seed = argc > 4 ? static_cast<uint32_t>(std::stoul(arg(4))) : 1;
        const auto image = MakeImage(arg(2), length, seed);
        FILE* f = std::fopen(arg(1).c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", arg(1).c_str());
            return 1;
        }
        const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
        if (std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "cannot write %s\n", arg(1).c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv_make_firmware: %s\n", e.what());
        return 1;
    }
    return 0;
}
