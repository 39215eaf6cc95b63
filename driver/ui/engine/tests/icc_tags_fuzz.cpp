// Fuzz target: the ICC profile parts read from any profile of the colour directory. The first
// byte picks the decoder (header, 'desc', 'LUTI', 'drvn', 'mdea'); the rest is the element in a
// buffer of exactly its size. Every result must fit the field it fills.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/ui/engine/IccTags.h"

using namespace kv::driverui;

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t n = size - 1;
    std::unique_ptr<std::uint8_t[]> element(new std::uint8_t[n ? n : 1]);
    if (n) std::memcpy(element.get(), data + 1, n);
    switch (data[0] % 5) {
    case 0: DecodeIccHeader(element.get(), n); break;
    case 1: Check(DecodeDescTag(element.get(), n).size() < kProfileTextChars, "description fits its field"); break;
    case 2: {
        std::uint16_t v = 0;
        Check(DecodeLutiTag(element.get(), n, v) == (n >= 10), "LUTI needs its value");
        break;
    }
    case 3: {
        std::size_t bytes = 0;
        for (const std::string& name : DecodeDrvnTag(element.get(), n)) {
            Check(name.size() < kProfileTextChars, "driver name fits its field");
            bytes += name.size() + 2;
        }
        Check(bytes <= (n > 10 ? n - 10 : 0), "names come from the element");
        break;
    }
    default: Check(DecodeMdeaTag(element.get(), n).size() <= kProfileMediaIds, "at most ten media ids"); break;
    }
    return 0;
}
