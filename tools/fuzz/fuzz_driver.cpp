// Bounded fuzz driver for targets written against the libFuzzer entry point.
// Runs every file of the corpus folders given on the command line, then a fixed number of
// inputs mutated from them with a seeded generator, so a run is repeatable and ends by itself.
//   fuzz_target [--runs=N] [--seed=S] [--max-len=L] [corpus folder or file ...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands an input to the target as libFuzzer does: in a buffer of exactly its size, never null
// (an empty input too), so the sanitizers see a read past its end.
void Run(const Bytes& input) {
    std::unique_ptr<uint8_t[]> copy = std::make_unique<uint8_t[]>(input.size());
    if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
    LLVMFuzzerTestOneInput(copy.get(), input.size());
}

void Mutate(Bytes& data, std::mt19937_64& rng, size_t maxLen) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 7) {
        case 0:  // flip a bit
            if (!data.empty()) data[rng() % data.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:  // random byte
            if (!data.empty()) data[rng() % data.size()] = static_cast<uint8_t>(rng());
            break;
        case 2:  // insert bytes
            if (data.size() < maxLen) {
                size_t n = 1 + rng() % 8;
                size_t at = data.empty() ? 0 : rng() % (data.size() + 1);
                for (size_t k = 0; k < n && data.size() < maxLen; ++k)
                    data.insert(data.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
            }
            break;
        case 3:  // erase bytes
            if (!data.empty()) {
                size_t at = rng() % data.size();
                size_t n = std::min<size_t>(1 + rng() % 16, data.size() - at);
                data.erase(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
            }
            break;
        case 4:  // truncate
            if (!data.empty()) data.resize(rng() % data.size());
            break;
        case 5: {  // interesting integers
            static const uint32_t values[] = {0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                              0x7fffffff, 0x80000000u, 0xffffffffu};
            if (data.size() >= 4) {
                uint32_t v = values[rng() % (sizeof(values) / sizeof(values[0]))];
                size_t at = rng() % (data.size() - 3);
                std::memcpy(&data[at], &v, 4);
            }
            break;
        }
        default:  // duplicate a block
            if (!data.empty() && data.size() < maxLen) {
                size_t at = rng() % data.size();
                size_t n = std::min<size_t>(1 + rng() % 32, data.size() - at);
                Bytes block(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
                data.insert(data.begin() + static_cast<long>(rng() % (data.size() + 1)), block.begin(), block.end());
                if (data.size() > maxLen) data.resize(maxLen);
            }
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    long runs = 10000;
    unsigned long long seed = 1;
    size_t maxLen = 1 << 16;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--runs=", 0) == 0) runs = std::atol(arg.c_str() + 7);
        else if (arg.rfind("--seed=", 0) == 0) seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        else if (arg.rfind("--max-len=", 0) == 0) maxLen = std::strtoul(arg.c_str() + 10, nullptr, 10);
        else {
            std::error_code ec;
            std::filesystem::path p(arg);
            if (std::filesystem::is_directory(p, ec)) {
                for (const auto& entry : std::filesystem::directory_iterator(p, ec))
                    if (entry.is_regular_file()) corpus.push_back(ReadFile(entry.path()));
            } else if (std::filesystem::is_regular_file(p, ec)) {
                corpus.push_back(ReadFile(p));
            }
        }
    }
    for (const Bytes& input : corpus) Run(input);
    if (corpus.empty()) corpus.push_back(Bytes{});
    std::mt19937_64 rng(seed);
    for (long i = 0; i < runs; ++i) {
        Bytes input = corpus[rng() % corpus.size()];
        Mutate(input, rng, maxLen);
        Run(input);
        if (i % 64 == 63 && input.size() > 16) corpus.push_back(input);  // grow a little diversity
        if (corpus.size() > 4096) corpus.erase(corpus.begin() + 1);
    }
    std::printf("fuzz: %zu corpus inputs, %ld mutated runs, no crash\n", corpus.size(), runs);
    return 0;
}
